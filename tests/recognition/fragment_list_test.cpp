/*
 * Runs the same scripted steps on a Fragment_List and on a std::vector and compares the two after
 * each step. The vector serves as the model, so no expected contents are written out by hand. Each
 * script is chosen to cross the point where the list changes its way of storing.
 */
#include "recognition/fragment_list.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Stand-ins for fragments: only their addresses are kept, never read.
std::array<char, 16> fragments;
// Each index below 16 gives a distinct address, which is all the comparison needs. The pointers
// must never be dereferenced, as no Pdf_Text lives there.
Pdf_Text* fragment(int i) { return reinterpret_cast<Pdf_Text*>(&fragments[static_cast<size_t>(i)]); }

struct Step {
  enum Kind { PUSH, INSERT, ERASE, ERASE_RANGE, RESIZE, CLEAR, RESERVE } kind;
  int at = 0;   // position (INSERT, ERASE, ERASE_RANGE), size (RESIZE, RESERVE)
  int end = 0;  // ERASE_RANGE
};

// A template, so that list and vector go through the very same calls. next numbers the fragments
// handed out and moves on only for PUSH and INSERT.
template <class List>
void apply(List& list, const Step& s, int& next) {
  switch (s.kind) {
    case Step::PUSH:
      list.push_back(fragment(next++));
      break;
    case Step::INSERT:
      list.insert(list.begin() + s.at, fragment(next++));
      break;
    case Step::ERASE:
      list.erase(list.begin() + s.at);
      break;
    case Step::ERASE_RANGE:
      // The end is exclusive: 0 to 3 on four fragments leaves just the last one.
      list.erase(list.begin() + s.at, list.begin() + s.end);
      break;
    case Step::RESIZE:
      // Used only to shrink; the scripts never grow a list this way.
      list.resize(static_cast<size_t>(s.at));
      break;
    case Step::CLEAR:
      list.clear();
      break;
    case Step::RESERVE:
      list.reserve(static_cast<size_t>(s.at));
      break;
  }
}

// The list answers as a vector would after every step, across the move from the one
// fragment kept in place to a buffer and back down.
TEST(Fragment_List, FollowsAVectorThroughEveryStep) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"one fragment, then a second", {{Step::PUSH}, {Step::PUSH}, {Step::PUSH}}},
      {"insert before the only fragment", {{Step::PUSH}, {Step::INSERT, 0}, {Step::INSERT, 1}, {Step::INSERT, 3}}},
      {"erase down to one and grow again",
       {{Step::PUSH}, {Step::PUSH}, {Step::PUSH}, {Step::ERASE, 0}, {Step::ERASE, 1}, {Step::PUSH}, {Step::INSERT, 0}}},
      {"erase a range, keep the last",
       {{Step::PUSH}, {Step::PUSH}, {Step::PUSH}, {Step::PUSH}, {Step::ERASE_RANGE, 0, 3}}},
      {"shrink, clear, start again",
       {{Step::PUSH}, {Step::PUSH}, {Step::PUSH}, {Step::RESIZE, 1}, {Step::CLEAR}, {Step::PUSH}, {Step::PUSH}}},
      {"reserve before inserting", {{Step::RESERVE, 5}, {Step::PUSH}, {Step::INSERT, 0}, {Step::INSERT, 1}}},
      {"empty list erased to nothing", {{Step::PUSH}, {Step::ERASE, 0}, {Step::INSERT, 0}, {Step::ERASE_RANGE, 0, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fragment_List list;
    std::vector<Pdf_Text*> expected;
    // Each container has its own counter, so both receive the same fragment at the same step.
    int next_list = 0;
    int next_expected = 0;
    for (size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(i);
      apply(list, row.steps[i], next_list);
      apply(expected, row.steps[i], next_expected);
      EXPECT_EQ(std::vector<Pdf_Text*>(list.begin(), list.end()), expected);
      EXPECT_EQ(list.size(), expected.size());
      EXPECT_EQ(list.empty(), expected.empty());
      EXPECT_GE(list.capacity(), list.size());
      // front, back and rbegin may not be read on an empty vector, and some scripts pass through
      // an empty state.
      if (!expected.empty()) {
        EXPECT_EQ(list.front(), expected.front());
        EXPECT_EQ(list.back(), expected.back());
        EXPECT_EQ(*list.rbegin(), expected.back());
      }
    }
  }
}

}  // namespace
