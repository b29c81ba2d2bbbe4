// The editor control's numbered messages, beeps and wait cursor through the
// editor's message output: status texts to the status bar, boxes by their
// style, error codes by their text and severity.
#pragma once
#include <initializer_list>
#include <string>

#include "textlib/control/wedit.h"

namespace editor {

class ControlMessages : public textlib::EditMessages {
 public:
  void Beep() override;
  void Status(unsigned id, std::initializer_list<long> args) override;
  void ClearStatus() override;
  int Box(unsigned id, unsigned style) override;
  void WaitCursor(bool on) override;
  void StatusText(unsigned id, std::initializer_list<long> args, const std::string& text) override;
  void Error(long code, unsigned fallbackId) override;
};

}  // namespace editor
