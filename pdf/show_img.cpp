/*
 * Finds the text a picture stands for among the answers given before, and asks the user only when
 * none fits. recognise searches by object number first, since that needs no pixels, then by
 * signature, and asks last; learn stores the answer, skips included, for later searches. The text
 * found stays in text_, which is also the preset of the next question.
 */
#include "pdf/show_img.h"

#include <algorithm>
#include <cstdlib>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/picture_file.h"

namespace {

bool has_black(const Picture_Signature& counts) {
  return std::any_of(counts.begin(), counts.end(), [](std::int32_t c) { return c != 0; });
}

}  // namespace

Picture_Signature picture_signature(int width, int height, const std::function<bool(int, int)>& black) {
  Picture_Signature counts{};
  if (width <= 0 || height <= 0) return counts;
  // Nearest-pixel stretch into 100 x 100, as drawing the picture into a bitmap does.
  for (int y = 0; y < 100; ++y) {
    // The last index is 99, so the result stays below the height: for 250 rows it is 99 * 250 /
    // 100 = 247. The wide product keeps a huge height from overflowing.
    int sy = static_cast<int>(static_cast<long long>(y) * height / 100);
    for (int x = 0; x < 100; ++x) {
      int sx = static_cast<int>(static_cast<long long>(x) * width / 100);
      // A point at x 30, y 80 falls in column 1, row 3: cell 1 * 4 + 3 = 7.
      if (black(sx, sy)) ++counts[(x / 25) * 4 + y / 25];
    }
  }
  return counts;
}

Picture_Signature picture_signature(int width, int height, const std::uint8_t* rgb) {
  if (!rgb) return {};
  return picture_signature(width, height, [&](int x, int y) {
    const std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  });
}

int signature_matches(const Image_Text& entry, const Picture_Signature& counts) {
  if (!has_black(entry.counts) || !has_black(counts)) return -1;
  // For the default area 625 / 3 gives 208: against a learned 300, a count of 508 passes and 509
  // does not.
  int limit = entry.cell_area / 3;
  for (int i = 0; i < 16; ++i)
    if (std::abs(entry.counts[i] - counts[i]) > limit) return -1;
  return 1;
}

int Tfrm_show_img::recognise(const std::string& picture_file, std::int32_t object_number,
                             const Picture_Signature* signature) {
  if (skip_all_) return picture_answer_skip;
  auto* ask = dynamic_cast<Picture_Text_Ui*>(&kv_ui());
  // Without windows nothing is ever learned: no file needs reading.
  if (!ask && learned_.empty()) return picture_answer_skip;
  // Pictures without a reference share the number 0, so it must not be looked up.
  if (object_number != 0) {
    for (const Image_Text& entry : learned_) {
      if (entry.object_number != object_number) continue;
      if (entry.skipped) return picture_answer_skip;
      text_ = entry.text;
      return picture_answer_known;
    }
  }
  Picture_Signature counts{};
  if (signature) {
    counts = *signature;
  } else {
    Rgb_Picture picture;
    if (!read_picture(picture_file, picture)) return picture_answer_skip;
    counts = picture_signature(picture.width, picture.height, picture.rgb.data());
  }
  for (const Image_Text& entry : learned_) {
    if (signature_matches(entry, counts) != 1) continue;
    if (entry.skipped) return picture_answer_skip;
    text_ = entry.text;
    return picture_answer_known;
  }
  if (!ask) return picture_answer_skip;  // nobody to ask: never guess
  // The dialog gets a copy, so text typed before a skip does not reach text_.
  std::string typed = text_;
  int answer = ask->ask_picture_text(picture_file, known_texts_, typed);
  // Any other dialog result counts as a skip of this picture alone.
  if (answer != picture_answer_known && answer != picture_answer_skip_all) answer = picture_answer_skip;
  if (answer == picture_answer_skip_all) skip_all_ = true;
  if (answer == picture_answer_known) {
    text_ = typed;
    // Inserting at the lower bound keeps the list sorted and free of duplicates.
    auto at = std::lower_bound(known_texts_.begin(), known_texts_.end(), text_);
    if (at == known_texts_.end() || *at != text_) known_texts_.insert(at, text_);
  }
  learn(object_number, counts, answer);
  return answer;
}

// Call it after text_ is updated, since the entry takes its text from there.
void Tfrm_show_img::learn(std::int32_t object_number, const Picture_Signature& counts, int answer) {
  Image_Text entry;
  entry.object_number = object_number;
  entry.counts = counts;
  entry.skipped = answer != picture_answer_known;
  if (!entry.skipped) entry.text = text_;
  learned_.push_back(std::move(entry));
}
