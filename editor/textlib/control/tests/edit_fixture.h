// What the control's window tests share: a recorder of the messages by
// number, an owner window with the control filling it, and reading a side.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "afx_test_support.h"
#include "src/uiglue.h"
#include "textlib/control/wedit.h"
#include "textlib/workstore.h"
#include "ui_bridge.h"

namespace textlib::edittest {

// Messages by number, as the application's output would get them.
class Recorder : public EditMessages {
 public:
  void Beep() override { log.push_back("beep"); }
  void Status(unsigned id, std::initializer_list<long> args) override {
    std::string s = std::to_string(id);
    for (long a : args) s += " " + std::to_string(a);
    log.push_back(s);
  }
  void StatusText(unsigned id, std::initializer_list<long> args, const std::string& text) override {
    Status(id, args);
    log.back() += " " + text;
  }
  void ClearStatus() override { log.push_back("clear"); }
  std::vector<std::string> log;
};

// A top-level owner of w x h at the screen's corner, the control filling it
// in the test font, with the keyboard focus.
inline void ShowInOwner(CWnd& owner, WEdit& edit, EditMessages* messages, int w, int h) {
  RECT rc{0, 0, w, h};
  ASSERT_TRUE(owner.CreateEx(0, "WEditTestOwner", "", WS_POPUP, rc, nullptr, 0, nullptr));
  uiglue::ShowWithStyle(owner.m_hWnd, WS_POPUP, 0, 0, w, h);
  ASSERT_NE(edit.Create(&owner, kEditorStyle, 0, 0, 0, 0), 0u);
  if (messages) edit.SetMessages(messages);
  edit.SetFont(bridge::TestFont(), 0);
  uiglue::Focus(edit.m_hWnd);
}

// Work files of controls with a server client go to root's "work" folder.
inline void UseWorkFolder(const std::string& root) {
  ::mkdir((root + "/work").c_str(), 0700);
  WorkStoreSetFolder(root.c_str());
}

inline std::string TextOf(WEdit& edit, std::uint32_t s, int side = 0) {
  char buf[1100];
  edit.GetText(s, buf, side);
  return buf;
}

// What random input must never break: a sentence is there, the caret is on
// one and within its line, every line keeps within its 1024 bytes.
inline void CheckEditInvariants(WEdit& edit) {
  ASSERT_GE(edit.GetSentenceCount(), 1);
  std::uint32_t s;
  int p, d;
  ASSERT_EQ(edit.GetCaret(&s, &p, &d), 0);
  ASSERT_GE(s, 1u);
  ASSERT_LE(static_cast<int>(s), edit.GetSentenceCount());
  ASSERT_GE(p, 1);
  ASSERT_LE(p, edit.GetLineLength(s, d) + 1);
  for (int i = 1; i <= edit.GetSentenceCount(); ++i)
    for (int side = 0; side < 2; ++side)
      ASSERT_LE(edit.Store().GetByteLength(i, 1, side), 1024) << i << " " << side;
}

// The top of display row r with the test font: margin 3, pitch 16.
constexpr int RowTop(int r) { return 3 + (r - 1) * 16; }

}  // namespace textlib::edittest
