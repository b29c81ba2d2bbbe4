// A message presenter that records what the editor shows and answers every
// box with a chosen button (IDCANCEL is what a box's close box gives).
// Installed while it lives.
#pragma once
#include <string>
#include <vector>

#include "editor_app/messages.h"

namespace editortest {

struct RecordingPresenter : editor::MessagePresenter {
  struct Box {
    std::string text;
    unsigned style;
  };
  std::vector<Box> boxes;
  std::vector<std::string> statuses;
  int answer = editor::IDOK;
  bool mainWindow = true;

  RecordingPresenter() { previous_ = editor::SetMessagePresenter(this); }
  ~RecordingPresenter() override { editor::SetMessagePresenter(previous_); }
  int ShowBox(std::string_view text, unsigned style) override {
    boxes.push_back({std::string(text), style});
    return answer;
  }
  bool ShowStatus(std::string_view text) override {
    if (mainWindow) statuses.emplace_back(text);
    return mainWindow;
  }
  // Texts of the boxes shown so far, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Box& b : boxes) t.push_back(b.text);
    return t;
  }

 private:
  editor::MessagePresenter* previous_ = nullptr;
};

}  // namespace editortest
