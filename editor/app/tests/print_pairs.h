// A document for the printing tests: sentence pairs, each its own paragraph.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "editor_app/print_layout.h"

namespace printtest {

// Answers the print layout's questions from a plain vector that a test fills, counting sentences
// from 1.
class Pairs : public editor::PrintText {
 public:
  std::vector<std::pair<std::string, std::string>> s;
  std::string title = "kiji.jdp";
  int SentenceCount() const override { return static_cast<int>(s.size()); }
  std::string Sentence(int n, int side) const override {
    const auto& p = s.at(static_cast<std::size_t>(n - 1));
    return side ? p.second : p.first;
  }
  // Steps *sentence on by one, so a caller looping over paragraphs moves forward; 0 means no
  // heading or list flags.
  int Paragraph(int side, int* sentence, int, std::string* text) const override {
    *text += Sentence(*sentence, side);
    ++*sentence;
    return 0;
  }
  std::string Title() const override { return title; }
};

}  // namespace printtest
