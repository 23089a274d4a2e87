// The PNG writer: a picture large enough to be deflated in several strips (and on
// several threads) reads back, through libpng, as exactly the pixels written, in each of
// the two forms the device writes; the file is the same at every write, and when its
// rows are handed over while it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "pdf/picture_file.h"
#include "support/temp_dir.h"

namespace {

// Noise with smooth parts, so that deflate finds both matches and none.
std::vector<std::uint8_t> pixels(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < bytes; ++i)
    out[i] = (i / 4096) % 3 == 0 ? static_cast<std::uint8_t>(i / 4096) : static_cast<std::uint8_t>(random());
  return out;
}

}  // namespace

TEST(PictureFile, LargePicturesReadBackAsThePixelsWritten) {
  test_support::Temp_Dir dir;
  const struct {
    const char* name;
    int width, height;
  } sizes[] = {{"one row", 1, 1}, {"one strip", 33, 17}, {"many strips, odd width", 1091, 727}, {"tall", 7, 20000}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.name);
    // RGB.
    const std::size_t row = static_cast<std::size_t>(s.width) * 3;
    const std::vector<std::uint8_t> rgb = pixels(row * static_cast<std::size_t>(s.height), 1);
    const std::string path = dir.file("rgb.png");
    ASSERT_TRUE(save_png(path, s.width, s.height, row, rgb.data(), 24, 2, nullptr, 0).ok());
    Rgb_Picture back;
    ASSERT_TRUE(read_picture(path, back));
    EXPECT_EQ(back.width, s.width);
    EXPECT_EQ(back.height, s.height);
    EXPECT_TRUE(back.rgb == rgb);
    const std::string first = test_support::read_file(path);
    ASSERT_TRUE(save_png(path, s.width, s.height, row, rgb.data(), 24, 2, nullptr, 0).ok());
    EXPECT_EQ(test_support::read_file(path), first) << "the same bytes at every write";
    // The rows handed over a few at a time by another thread while the file is written:
    // no strip is deflated before its rows are there.
    std::vector<std::uint8_t> filling(rgb.size(), 0);
    std::atomic<int> rows_ready{0};
    std::thread reader([&] {
      constexpr int rows_at_once = 37;
      for (int y = 0; y < s.height; y += rows_at_once) {
        const int n = std::min(rows_at_once, s.height - y);
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // slower than the deflating
        std::memcpy(filling.data() + static_cast<std::size_t>(y) * row, rgb.data() + static_cast<std::size_t>(y) * row,
                    static_cast<std::size_t>(n) * row);
        rows_ready.store(y + n, std::memory_order_release);
        rows_ready.notify_all();
      }
    });
    const Kv_Status handed_over =
        save_png(path, s.width, s.height, row, filling.data(), 24, 2, nullptr, 0, nullptr, &rows_ready);
    reader.join();
    ASSERT_TRUE(handed_over.ok());
    EXPECT_EQ(test_support::read_file(path), first) << "the rows handed over as they come";

    // One bit a pixel, palette white then black.
    const std::size_t bit_row = (static_cast<std::size_t>(s.width) + 7) / 8;
    const std::vector<std::uint8_t> bits = pixels(bit_row * static_cast<std::size_t>(s.height), 2);
    const Png_Palette_Entry palette[2] = {{255, 255, 255}, {0, 0, 0}};
    ASSERT_TRUE(save_png(path, s.width, s.height, bit_row, bits.data(), 1, 3, palette, 2).ok());
    ASSERT_TRUE(read_picture(path, back));
    ASSERT_EQ(back.rgb.size(), static_cast<std::size_t>(s.width) * s.height * 3);
    int wrong = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const bool set =
            (bits[static_cast<std::size_t>(y) * bit_row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
        wrong += back.rgb[(static_cast<std::size_t>(y) * s.width + x) * 3] != (set ? 0 : 255);
      }
    EXPECT_EQ(wrong, 0);
  }
}
