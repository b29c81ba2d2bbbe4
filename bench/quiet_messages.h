// The editor's message output kept quiet in a benchmark: boxes get the
// unattended answer, status texts go nowhere. Installed by including this.
#pragma once
#include "editor_app/messages.h"

namespace benchdata {

struct QuietBoxes : editor::MessagePresenter {
  int ShowBox(std::string_view, unsigned style) override { return editor::UnattendedAnswer(style); }
  bool ShowStatus(std::string_view) override { return false; }
};
inline QuietBoxes quietBoxes;
inline const bool quietInstalled = (editor::SetMessagePresenter(&quietBoxes), true);

}  // namespace benchdata
