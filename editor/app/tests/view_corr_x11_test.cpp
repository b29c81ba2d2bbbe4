// The correspondence and the chooser as the user sees them, on a private X
// server and headless: the highlight on both sides of a real translation,
// then the chooser filled by GetWord open under the word; each picture
// checked where the marks and the text must be.
#include <gtest/gtest.h>

#include "platform/ui/winuser.h"
#include "ui_test_util.h"
#include "view_tools_util.h"
#include "xvfb.h"

namespace {

class ViewCorrPictures : public viewtest::ViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UITEST_USE_BACKEND(x_, GetParam());
    ASSERT_NO_FATAL_FAILURE(SetUpView(GetParam(), 900, 200));
    edit_.SetFont(uitest::logfont("ＭＳ ゴシック", 16), 0);
  }
  std::string Snapshot(HWND h, const char* name) {
    uitest::pump();
    const std::string path = folders_.root() + "/" + name + ".png";
    if (!ui::snapshotPng(h, path)) return "";
    if (const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS"))
      ui::snapshotPng(h, std::string(keep) + "/view-" + name + (GetParam() ? "-x11" : "-headless") + ".png");
    return path;
  }
  // The rectangle of characters first..last of a side of sentence 1.
  RECT Chars(int side, int first, int last) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    edit_.PlaceToPoint(1, 2 * first, side, &x0, &y0);
    edit_.PlaceToPoint(1, 2 * last + 1, side, &x1, &y1);
    const int h = edit_.Layout()->Metrics().lineHeight;
    return RECT{x0, y0, x1, y0 + h};
  }
  uitest::Xvfb x_;
};

TEST_P(ViewCorrPictures, TheHighlightOnBothSidesAndTheChooserUnderTheWord) {
  if (GetParam()) {
    EXPECT_TRUE(ui::usingX11());
  }
  const std::string english = Translate(1, "写真を見た。");
  // The first English word with alternatives, clicked on the English side.
  int pos = 0;
  for (int p = 1; p <= static_cast<int>(english.size()) && !pos; ++p) {
    if (p > 1 && english[p - 2] != ' ') continue;
    edit_.Layout()->ClearSelection();
    edit_.MoveCaret(1, p, 1);
    corr_->OnWordCorrespondence();
    char list[10240];
    editor::LONG count = 0, len = sizeof list;
    if (corr_->m_corrWord >= 0 && q_->GetWord(corr_->m_corrWord, &count, &len, list) >= 2) pos = p;
  }
  ASSERT_GT(pos, 0) << english;
  textlib::DisplayLayout* l = edit_.Layout();
  ASSERT_GT(l->CorrespondenceCount(0), 0);
  ASSERT_GT(l->CorrespondenceCount(1), 0);
  edit_.Redraw(1);
  const std::string highlight = Snapshot(edit_.m_hWnd, "correspondence");
  ASSERT_FALSE(highlight.empty());
  uitest::Image img(highlight);
  ASSERT_TRUE(img.ok());
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const textlib::CharSpan sp = l->CorrespondenceSpan(side, 0);
    const RECT span = Chars(side, sp.start, sp.start + sp.extent);
    const int area = (span.right - span.left) * (span.bottom - span.top);
    ASSERT_GT(area, 0);
    // The marked characters stand on another background than the window's.
    EXPECT_GT(img.countNot(span, window), area / 2);
    // Past the side's last character the row is the window's colour.
    const int n = edit_.GetLineLength(1, side);
    const RECT end = Chars(side, n, n);
    RECT after{end.right + 2, span.top, edit_.TextLeft(side) + (side == 0 ? l->SourceWidth() : l->TranslationWidth()) - 8,
               span.bottom};
    if (after.right > after.left) {
      EXPECT_EQ(img.countNot(after, window), 0);
    }
  }

  // The chooser opened from the same word: under it, its rows inked.
  std::string chooser;
  RECT placed{}, view{};
  std::vector<std::string> rows;
  HFONT listFont = nullptr;
  corr_->runChooser = [&](dict::CEquivDlg& d) {
    listFont = d.m_pFont;
    EXPECT_TRUE(d.Create(dict::kEquivDialogId, d.GetParent()));
    rows = d.layout().rows;
    GetWindowRect(d.faceWindow(), &placed);
    d.paintNow();
    chooser = Snapshot(d.faceWindow(), "chooser");
    d.m_list.SetCurSel(1);
    d.OnOK();
    return IDOK;
  };
  edit_.Layout()->ClearSelection();
  edit_.MoveCaret(1, pos, 1);
  view_.GetWindowRect(&view);
  corr_->OnChangeTranslation();
  ASSERT_FALSE(chooser.empty());
  ASSERT_GE(rows.size(), 2u);
  // Under the word: below the row of the English text, not left of the view.
  EXPECT_GE(placed.top, view.top + Chars(1, pos, pos).bottom);
  EXPECT_GE(placed.left, view.left);
  uitest::Image pic(chooser);
  ASSERT_TRUE(pic.ok());
  const int fx = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
  const int fy = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(listFont, edit_.GetEditorFont()) << "the list is in the editor's font";
  dict::PlatformEquivMetrics m(listFont);
  const int item = m.itemHeight();
  for (std::size_t r = 0; r < rows.size() && r < dict::kEquivVisibleRows; ++r) {
    SCOPED_TRACE(rows[r]);
    const int top = fy + static_cast<int>(r) * item;
    const RECT text{fx + 2, top + 2, fx + 2 + m.listText(rows[r]).cx, top + item};
    EXPECT_GT(pic.countDark(text) + pic.countIs(text, GetSysColor(COLOR_HIGHLIGHTTEXT)), 5);
  }
  // The choice went through: another English, the sentence locked.
  EXPECT_NE(Side(1, 1), english);
  EXPECT_EQ(edit_.GetSentenceStatus(1), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewCorrPictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

}  // namespace
