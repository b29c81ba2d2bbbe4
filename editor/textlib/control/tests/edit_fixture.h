// What the control's window tests share: a recorder of the messages by
// number, an owner window with the control filling it, and reading a side.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "afx_test_support.h"
#include "src/uiglue.h"
#include "textlib/control/wedit.h"
#include "ui_bridge.h"
#include "xvfb.h"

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
  void StatusText(unsigned id, std::initializer_list<long> args, const char* text) override {
    Status(id, args);
    log.back() += std::string(" ") + text;
  }
  void ClearStatus() override { log.push_back("clear"); }
  std::vector<std::string> log;
};

// A top-level owner of w x h at the screen's corner, the control filling it
// in the test font, with the keyboard focus.
inline void ShowInOwner(CWnd& owner, WEdit& edit, EditMessages* messages, int w, int h,
                        std::uint16_t style = kEditorStyle) {
  RECT rc{0, 0, w, h};
  ASSERT_TRUE(owner.CreateEx(0, "WEditTestOwner", "", WS_POPUP, rc, nullptr, 0, nullptr));
  uiglue::ShowWithStyle(owner.m_hWnd, WS_POPUP, 0, 0, w, h);
  ASSERT_NE(edit.Create(&owner, style, 0, 0, 0, 0), 0u);
  if (messages) edit.SetMessages(messages);
  edit.SetFont(bridge::TestFont(), 0);
  uiglue::Focus(edit.m_hWnd);
}

inline std::string TextOf(WEdit& edit, std::uint32_t s, int side = 0) {
  char buf[1100];
  edit.GetText(s, buf, side);
  return buf;
}

// The top of display row r with the test font: margin 3, pitch 16.
constexpr int RowTop(int r) { return 3 + (r - 1) * 16; }

// A sentence of HTML text after sentence `after`: its tags become a tag
// list and numbered phrases, as the HTML import makes them.
inline void InsertTagged(WEdit& edit, std::uint32_t after, const char* html, const char* translation) {
  LineString tagged, trn(translation);
  const int list = edit.Phrases().ParseTaggedText(html, &tagged);
  ASSERT_GT(list, 0);
  SentenceItem item{0, 0};
  ASSERT_EQ(edit.Store().InsertPair(static_cast<int>(after), &tagged, &trn, &item, 2, static_cast<std::int16_t>(list)), 0);
}

// A control that records its number clicks.
class NumberedEdit : public WEdit {
 public:
  void OnSentenceNumberClick(std::uint32_t s) override { clicked.push_back(s); }
  std::vector<std::uint32_t> clicked;
};

// A window test: the control filling a w x h owner with the focus,
// headless or on a private X server (skipped where there is none).
template <class Edit = WEdit>
class EditTest : public afxtest::AfxTest {
 protected:
  EditTest(int w, int h, bool onX = false) : w_(w), h_(h), onX_(onX) {}
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    if (onX_) {
      UITEST_REQUIRE_XVFB(x_);
    } else {
      bridge::Headless();
    }
    ASSERT_NO_FATAL_FAILURE(ShowInOwner(owner, edit, &messages, w_, h_));
    bridge::Pump();
  }
  void TearDown() override {
    if (edit.m_hWnd) edit.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    bridge::Pump();
    afxtest::AfxTest::TearDown();
  }
  std::string Text(std::uint32_t s, int side = 0) { return TextOf(edit, s, side); }
  bool CaretIs(std::uint32_t s, int pos, int side = 0) {
    std::uint32_t cs;
    int cp, cd;
    edit.GetCaret(&cs, &cp, &cd);
    return cs == s && cp == pos && cd == side;
  }
  void ExpectCaret(std::uint32_t s, int pos, int side = 0) {
    EXPECT_TRUE(CaretIs(s, pos, side)) << "caret not at sentence " << s << ", position " << pos << ", side " << side;
  }
  int w_, h_;
  bool onX_;
  uitest::Xvfb x_;
  CWnd owner;
  Edit edit;
  Recorder messages;
};

}  // namespace textlib::edittest
