#pragma once
// Picture texts: some printouts draw text as pictures. When the text-layout XML is
// written, every picture is offered here; a known one comes back with its text, an
// unknown one is shown to the user, who types what it says. Answers are learned by the
// picture's PDF object number and by a coarse 4 x 4 signature of its black pixels, so a
// repeated picture is asked for once. Without windows nobody is asked: an unknown
// picture is skipped, never guessed.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Answers of the question, as the dialog's buttons give them.
enum Picture_Answer : int {
  picture_answer_known = 1,     // "OK": the text is known
  picture_answer_skip = 2,      // "Pomiń"
  picture_answer_skip_all = 5,  // "Pomiń wszystkie"
};

using Picture_Signature = std::array<std::int32_t, 16>;  // black pixels per cell, index column x 4 + row

// The question put to the user. The windows implement it on the object they install as
// the current Kv_Ui; a Kv_Ui without it (headless) asks nobody.
class Picture_Text_Ui {
public:
  virtual ~Picture_Text_Ui() = default;
  // Shows the picture (caption "Przepisz tekst z obrazka", "Przepisz widoczny tekst:")
  // with text preset and known_texts in the drop-down list; text receives what the user
  // typed (Windows-1250). Returns one of Picture_Answer.
  virtual int ask_picture_text(const std::string& picture_file, const std::vector<std::string>& known_texts,
                               std::string& text) = 0;
};

// One learned picture.
struct Image_Text {
  std::int32_t object_number = 0;  // 0 for a picture without a reference
  std::string text;                // Windows-1250
  std::int32_t cell_area = 625;    // pixels per signature cell (25 x 25)
  Picture_Signature counts{};
  bool skipped = false;            // the user skipped it: it stays unwritten, with no text
};

class Tfrm_show_img {
public:
  Tfrm_show_img() = default;
  Tfrm_show_img(const Tfrm_show_img&) = delete;
  Tfrm_show_img& operator=(const Tfrm_show_img&) = delete;

  // picture_answer_known when the picture's text is known (then text() holds it),
  // otherwise picture_answer_skip or picture_answer_skip_all. signature, when given, is
  // the picture's own (made from its pixels when it was saved), so the file is not read
  // back; without it the file is read. A picture file that cannot be read counts as
  // skipped. With nobody to ask and nothing learned, nothing is looked at.
  int recognise(const std::string& picture_file, std::int32_t object_number,
                const Picture_Signature* signature = nullptr);

  const std::string& text() const { return text_; }
  bool skip_all() const { return skip_all_; }
  const std::vector<Image_Text>& learned() const { return learned_; }
  const std::vector<std::string>& known_texts() const { return known_texts_; }

private:
  void learn(std::int32_t object_number, const Picture_Signature& counts, int answer);

  bool skip_all_ = false;                // "Pomiń wszystkie" was pressed
  std::string text_;                     // the text box: the last text put into it
  std::vector<std::string> known_texts_; // the drop-down list, sorted
  std::vector<Image_Text> learned_;      // in learning order
};

// Black pixels (value 0) of the picture stretched to 100 x 100, counted in 4 x 4 cells.
Picture_Signature picture_signature(int width, int height, const std::uint8_t* rgb);
// The same for any pixel store: black(x, y) tells whether that pixel is black.
Picture_Signature picture_signature(int width, int height, const std::function<bool(int, int)>& black);
// 1 when each of the 16 counts lies within the entry's cell area / 3 of the entry's,
// else -1. A signature without any black pixel tells nothing and matches nothing.
int signature_matches(const Image_Text& entry, const Picture_Signature& counts);
