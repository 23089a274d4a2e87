#pragma once
// The user of the picture-text question, scripted: each question takes the next answer
// (skip once they run out) and is recorded with the text its box held.
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/show_img.h"

class Picture_Script_Ui : public Kv_Headless_Ui, public Picture_Text_Ui {
public:
  struct Answer {
    int result;
    std::string text;
  };
  std::vector<Answer> answers;
  std::vector<std::string> asked;   // the picture file of each question
  std::vector<std::string> preset;  // the text box as each question found it

  int ask_picture_text(const std::string& file, const std::vector<std::string>&, std::string& text) override {
    asked.push_back(file);
    preset.push_back(text);
    if (answers.empty()) return picture_answer_skip;
    Answer a = answers.front();
    answers.erase(answers.begin());
    text = a.text;
    return a.result;
  }
};
