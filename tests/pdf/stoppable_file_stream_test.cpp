// The loader's file stream reads the file's kept blocks, not a buffer of its own: it must
// give the core what Poppler's own FileStream gives, position for position, whatever the
// core asks in whatever order (sub-streams, reads across blocks, seeks from the end,
// reset and close, a moved start), and end at once when the stop flag is set.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pdf/stoppable_file_stream.h"
#include "support/temp_dir.h"

namespace {

// What a stream answers to one step of a script.
struct Step_Answer {
  int value = 0;
  Goffset pos = 0;
  Goffset start = 0;
  std::string bytes;
  bool operator==(const Step_Answer&) const = default;
};

void PrintTo(const Step_Answer& a, std::ostream* out) {
  *out << "value " << a.value << " at " << a.pos << " (start " << a.start << "), " << a.bytes.size() << " bytes";
}

// One step on a stream: which step, and a number it takes.
Step_Answer step(Stream* s, int kind, std::uint32_t n) {
  Step_Answer a;
  switch (kind) {
    case 0: a.value = s->getChar(); break;
    case 1: a.value = s->lookChar(); break;
    case 2: {  // a run, often across a block's end
      std::vector<unsigned char> buffer(n % 70'000 + 1);
      a.value = s->doGetChars(int(buffer.size()), buffer.data());
      a.bytes.assign(reinterpret_cast<char*>(buffer.data()), size_t(std::max(a.value, 0)));
      break;
    }
    case 3: s->setPos(Goffset(n % 200'000), 0); break;
    case 4: s->setPos(Goffset(n % 200'000), -1); break;
    case 5: s->reset(); break;
    case 6: s->close(); break;
    case 7: static_cast<BaseStream*>(s)->moveStart(Goffset(n % 64)); break;
  }
  a.pos = s->getPos();
  a.start = static_cast<BaseStream*>(s)->getStart();
  return a;
}

class Stoppable_File_Stream_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // Three blocks and a part of one, of bytes that tell their place.
    std::mt19937 random(7);
    bytes.resize(3 * 65536 + 1234);
    for (char& c : bytes) c = char(random());
    path = dir.file("plik.bin");
    test_support::write_file(dir.path() / "plik.bin", bytes);
  }
  test_support::Temp_Dir dir;
  std::string bytes, path;
};

TEST_F(Stoppable_File_Stream_Test, ReadsAsPopplersFileStreamWhateverTheCoreAsks) {
  std::unique_ptr<GooFile> theirs_file = GooFile::open(path);
  ASSERT_TRUE(theirs_file);
  Stoppable_File ours_file;
  const bool stop = false;
  std::unique_ptr<BaseStream> ours_base(ours_file.open(path, &stop));
  ASSERT_TRUE(ours_base);
  // The whole file, sub-streams unlimited and limited (one to past the file's end), as
  // the core cuts them for its objects.
  struct Cut {
    Goffset start;
    bool limited;
    Goffset length;
  };
  const Cut cuts[] = {{0, false, 0}, {65530, true, 20}, {65536 * 2 - 3, true, 65536 + 9},
                      {100, false, 0}, {3 * 65536, true, 5000}, {0, true, Goffset(bytes.size())}};
  std::mt19937 random(11);
  for (const Cut& cut : cuts) {
    std::unique_ptr<Stream> theirs(
        FileStream(theirs_file.get(), 0, false, theirs_file->size(), Object(objNull))
            .makeSubStream(cut.start, cut.limited, cut.length, Object(objNull)));
    std::unique_ptr<Stream> ours(ours_base->makeSubStream(cut.start, cut.limited, cut.length, Object(objNull)));
    std::string steps;  // the script so far, for the message
    for (int i = 0; i < 3000; ++i) {
      const int kind = int(random() % 15);
      const std::uint32_t n = random();
      // Reads are most of what the core does; the other steps come now and then.
      const int k = kind < 5 ? 0 : kind < 7 ? 1 : kind < 10 ? 2 : kind - 7;
      if (k > 1) steps += " " + std::to_string(k) + ":" + std::to_string(n % 200'000);
      ASSERT_EQ(step(ours.get(), k, n), step(theirs.get(), k, n))
          << "cut at " << cut.start << ", step " << i << " (" << k << ") after" << steps;
    }
  }
}

TEST_F(Stoppable_File_Stream_Test, TheStopFlagEndsEveryStreamAtOnce) {
  Stoppable_File file;
  bool stop = false;
  std::unique_ptr<BaseStream> base(file.open(path, &stop));
  std::unique_ptr<Stream> sub(base->makeSubStream(65000, false, 0, Object(objNull)));
  base->reset();
  sub->reset();
  EXPECT_EQ(base->getChar(), static_cast<unsigned char>(bytes[0]));
  EXPECT_EQ(sub->getChar(), static_cast<unsigned char>(bytes[65000]));
  stop = true;
  unsigned char buffer[100];
  EXPECT_EQ(base->getChar(), EOF);
  EXPECT_EQ(sub->lookChar(), EOF);
  EXPECT_EQ(sub->doGetChars(100, buffer), 0);
  stop = false;
  EXPECT_EQ(sub->getChar(), static_cast<unsigned char>(bytes[65001])) << "the stop ends the reading, not the stream";
}

TEST(Stoppable_File, AFileThatDoesNotOpenGivesNoStream) {
  Stoppable_File file;
  const bool stop = false;
  EXPECT_EQ(file.open("/nonexistent/plik.pdf", &stop), nullptr);
}

}  // namespace
