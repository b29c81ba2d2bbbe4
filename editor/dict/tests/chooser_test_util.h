// What the chooser tests share: fake metrics, an item buffer, a dialog that
// runs a script once it is up, and the check of its picture.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dict/chooser.h"
#include "platform/ui/winuser.h"
#include "test_env.h"
#include "ui_test_util.h"

namespace choosertest {

// Fixed font: 6 pixels a byte, 12 high; list font: listByte a byte, rows
// 16 high, descent 3; the platform's frame metrics; an 800 x 600 desktop.
struct FakeMetrics : dict::EquivMetrics {
  int listByte = 7;
  int leading = 0;
  SIZE fixedText(std::string_view s) const override { return SIZE{static_cast<LONG>(s.size() * 6), 12}; }
  SIZE listText(std::string_view s) const override { return SIZE{static_cast<LONG>(s.size()) * listByte, 16}; }
  int listExternalLeading() const override { return leading; }
  int listDescent() const override { return 3; }
  int itemHeight() const override { return 16; }
  int metric(int sm) const override {
    switch (sm) {
      case SM_CXVSCROLL: return 17;
      case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
      case SM_CXBORDER: case SM_CYBORDER: return 1;
      case SM_CYCAPTION: return 19;
      default: return 0;
    }
  }
  RECT desktop() const override { return RECT{0, 0, 800, 600}; }
};

// Alternatives as the server hands them over: NUL-terminated, one after another.
struct Items {
  explicit Items(const std::vector<std::string>& v) : count(static_cast<short>(v.size())) {
    for (const std::string& s : v) bytes += s + std::string(1, '\0');
  }
  void fill(dict::CEquivDlg& d) const {
    d.m_pszItems = bytes.data();
    d.m_nItemsBytes = bytes.size();
    d.m_nCount = count;
  }
  std::string bytes;
  short count;
};

inline void key(WPARAM vk) {
  PostMessage(0, WM_KEYDOWN, vk, 0);
  PostMessage(0, WM_KEYUP, vk, 0);
}

// The chooser with a script run at the end of OnInitDialog and a hook run
// when Enter is accepted, before the dialog closes.
class ScriptedDlg : public dict::CEquivDlg {
 public:
  ScriptedDlg(CWnd* parent, testenv::PrivateFolders* folders) : CEquivDlg(parent), folders_(folders) {
    m_pszCaption = "犬";
  }
  ~ScriptedDlg() override {
    if (font_) DeleteObject(font_);
  }
  std::function<void(ScriptedDlg&)> script;
  std::function<void(ScriptedDlg&)> onOk;
  BOOL OnInitDialog() override {
    BOOL r = CEquivDlg::OnInitDialog();
    if (script) script(*this);
    return r;
  }
  void OnOK() override {
    if (onOk && dict::equivChoose(m_list.GetCurSel(), layout()).accepted) onOk(*this);
    CEquivDlg::OnOK();
  }
  // The fixed-metric test font, 16 high (8 pixels a byte), as the list font.
  HFONT testFont() {
    if (!font_) font_ = CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, ui::kTestFontFace);
    return font_;
  }
  const RECT& placed() const { return m_rcWindow; }
  // The face's point in the middle of a row's text.
  POINT rowPoint(int row) const {
    POINT o = clientOrigin();
    return POINT{o.x + 10, o.y + layout().marginY / 2 + (row - topRow()) * layout().itemHeight + layout().itemHeight / 2};
  }
  // The face's rectangle of a visible row.
  RECT rowRect(int row) const {
    POINT o = clientOrigin();
    int y = o.y + layout().marginY / 2 + (row - topRow()) * layout().itemHeight;
    return RECT{o.x, y, o.x + m_nListWidth - (layout().scroll ? 17 : 0), y + layout().itemHeight};
  }
  POINT origin() const { return clientOrigin(); }
  std::string snapshot(const std::string& name) {
    paintNow();
    std::string path = folders_->root() + "/chooser-" + name + ".png";
    return ui::snapshotPng(faceWindow(), path) ? path : std::string();
  }

 private:
  testenv::PrivateFolders* folders_;
  HFONT font_ = nullptr;
};

// The picture of a chooser: each visible row's text has ink where its
// characters are (as wide as the list font measures them) and none after
// them, the selected row is highlighted, the caption and the "英和" button
// carry text.
inline void expectPicture(const std::string& png, const ScriptedDlg& d, const std::vector<std::string>& rows,
                          int selected) {
  uitest::Image img(png);
  ASSERT_TRUE(img.ok()) << png;
  EXPECT_EQ(img.width(), d.placed().right - d.placed().left);
  EXPECT_EQ(img.height(), d.placed().bottom - d.placed().top);
  const COLORREF window = GetSysColor(COLOR_WINDOW), high = GetSysColor(COLOR_HIGHLIGHT);
  dict::PlatformEquivMetrics listFont(d.m_pFont);
  for (int r = d.topRow(); r < static_cast<int>(rows.size()) && r < d.topRow() + dict::kEquivVisibleRows; ++r) {
    SCOPED_TRACE(rows[static_cast<std::size_t>(r)]);
    RECT row = d.rowRect(r);
    int textLeft = row.left + d.layout().marginX;
    int textRight = textLeft + listFont.listText(rows[static_cast<std::size_t>(r)]).cx;
    RECT text{textLeft, row.top, textRight, row.bottom};
    RECT after{textRight + 1, row.top, row.right, row.bottom};
    COLORREF bg = r == selected ? high : window;
    EXPECT_GT(img.countNot(text, bg), 2 * static_cast<int>(rows[static_cast<std::size_t>(r)].size()));
    EXPECT_EQ(img.countNot(after, bg), 0);
    EXPECT_EQ(img.countIs(RECT{row.left, row.top, textLeft, row.bottom}, bg),
              (textLeft - row.left) * (row.bottom - row.top));
  }
  POINT o = d.origin();
  RECT caption{o.x, o.y - 19, d.placed().right - d.placed().left - o.x, o.y};
  EXPECT_GT(img.countIs(caption, GetSysColor(COLOR_CAPTIONTEXT)), 10);
  RECT look;
  d.m_lookUp.GetWindowRect(&look);
  OffsetRect(&look, o.x, o.y);
  InflateRect(&look, -2, -2);
  EXPECT_GT(img.countIs(look, GetSysColor(COLOR_BTNTEXT)), 10);
}

}  // namespace choosertest
