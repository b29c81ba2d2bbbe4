// Printing a view to PDF through its printing virtuals, a job that cannot
// start, and the preview with its buttons, as pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "ext_test_app.h"
#include "platform/afx/afxprint.h"
#include "platform/sjis.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

// Prints a two-page view and previews it, then judges the result from outside: with PDF tools
// whose output the shell helper collects, with counters the view keeps in its printing virtuals,
// and with pixels counted in snapshots. The fixture makes a folder and names it in WELM_PRINT_DIR
// before the test body runs. Preview buttons are posted as commands, so a test pumps messages
// before it looks at their effect. The on-screen variant repeats the preview headless and under
// Xvfb.
std::string run(const std::string& cmd) {
  std::string out;
  // A pipe that cannot be opened gives an empty string, so the failure shows up in the caller's
  // search for expected text.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Two pages of Japanese and English, a line of text a page and a rule.
class CTwoPageView : public CView {
 public:
  int begun = 0, ended = 0, previewPrints = 0;
  std::string output;   // where the job writes (else the dialog's default)
  HFONT font = nullptr;
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    // The page range has to be in the info before DoPreparePrinting works with it.
    info->SetMaxPage(2);
    if (!output.empty()) info->m_pPD->m_strOutput = output.c_str();
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC* dc, CPrintInfo*) override {
    ++begun;
    // Multiplying before dividing keeps the integer result: at 600 dots per inch 12 * 600 / 72 is
    // 100, whereas 12 / 72 first would be 0.
    int h = 12 * dc->GetDeviceCaps(LOGPIXELSY) / 72;   // 12 points
    // A negative height asks for the height of the characters, not of the line cell. The font is
    // made once for the job and lives until OnEndPrinting.
    font = CreateFontA(-h, 0, 0, 0, FW_NORMAL, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ 明朝");
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    HGDIOBJ old = dc->SelectObject(font);
    CString line;
    line.Format("第%u頁 日本語の文章です。 English text on page %u.", info->m_nCurPage, info->m_nCurPage);
    int margin = info->m_rectDraw.Width() / 10;
    // The eight lines stand a twelfth of the height apart. On a sheet of 600 by 1200 the margin is
    // 60 and the lines start at 60, 160 and so on to 760, which leaves the lower part white.
    for (int i = 0; i < 8; ++i) dc->TextOut(margin, margin + i * info->m_rectDraw.Height() / 12, line);
    dc->MoveTo(margin, margin / 2);
    dc->LineTo(info->m_rectDraw.Width() - margin, margin / 2);
    // The font must not stay selected, since OnEndPrinting deletes it and a selected font is still
    // in use by the DC.
    dc->SelectObject(old);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override {
    ++ended;
    if (font) DeleteObject(font);
    font = nullptr;
  }
  void OnPreviewPrint() override {
    ++previewPrints;   // the application's hook, then the class library's
    CView::OnPreviewPrint();
  }
};

class Printing : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    AfxTest::SetUp();
    dir = exttest::folder("print");
    setenv("WELM_PRINT_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WELM_PRINT_DIR");
    AfxTest::TearDown();
  }
  std::string dir;
};

TEST_F(Printing, TwoPagesOfJapaneseBecomeAPdfWithTheTextAndNoTemporaryLeft) {
  CTwoPageView view;
  view.OnFilePrintDirect();
  EXPECT_EQ(view.begun, 1);
  EXPECT_EQ(view.ended, 1);
  // The program's strings are converted to UTF-8 before they reach the file system or a shell
  // command.
  std::string pdf = plat::toUtf8(dir + "/文書.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::string info = run("pdfinfo '" + pdf + "' 2>&1");
  size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  // The offset 6 skips the word "Pages:", and atoi passes over the blanks before the number.
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
  EXPECT_NE(info.find("595.276 x 841.89"), std::string::npos) << info;   // A4
  std::string text = run("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find(plat::toUtf8("第1頁 日本語の文章です。")), std::string::npos) << text;
  EXPECT_NE(text.find("English text on page 2."), std::string::npos);
  std::string fonts = run("pdffonts '" + pdf + "' 2>&1");
  EXPECT_NE(fonts.find("CID Type 0C       Identity-H       yes"), std::string::npos) << fonts;   // embedded
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(plat::toUtf8(dir))) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(Printing, AJobThatCannotWriteItsFolderIsReportedAndLeavesNothing) {
  // "plain" is a regular file, so nothing can be created beneath it and the job has no place for
  // its output.
  exttest::touch(dir + "/plain");
  CTwoPageView view;
  view.output = dir + "/plain/out.pdf";
  view.OnFilePrintDirect();
  ASSERT_EQ(afxtest::boxes.size(), 1u);
  EXPECT_STREQ(afxtest::boxes[0].text, "印刷を開始できませんでした。出力先を確認してください。");
  // The failure is found before OnBeginPrinting, so no font is made and none has to be released.
  EXPECT_EQ(view.begun, 0);
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(plat::toUtf8(dir))) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);   // "plain" alone
}

TEST_F(Printing, ThePreviewShowsEachPageAndItsPrintButtonIsTheApplications) {
  CTwoPageView view;
  view.OnFilePrintPreview();
  CPreviewWnd* preview = AfxGetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->currentPage(), 1u);
  EXPECT_FALSE(preview->GetDlgItem(AFX_ID_PREVIEW_PREV)->IsWindowEnabled());
  std::string one = dir + "/preview1.png", two = dir + "/preview2.png";
  ASSERT_TRUE(AfxSnapshotWindow(preview, one));
  exttest::post(preview, AFX_ID_PREVIEW_NEXT);
  afxtest::pump();
  EXPECT_EQ(preview->currentPage(), 2u);
  EXPECT_FALSE(preview->GetDlgItem(AFX_ID_PREVIEW_NEXT)->IsWindowEnabled());
  CString title;
  preview->GetWindowText(title);
  EXPECT_STREQ(title, "印刷プレビュー - 2 / 2 ページ");
  ASSERT_TRUE(AfxSnapshotWindow(preview, two));
  uitest::Image a(one), b(two);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_FALSE(a.samePixels(b));
  // The sheet is white with dark text lines in its upper part.
  int w = a.width();
  // The sample is 300 by 180, or 54000 pixels; the two limits ask for a good part of it white and
  // for enough other pixels to be text.
  CRect sheet(w / 2 - 150, 120, w / 2 + 150, 300);
  EXPECT_GT(a.countIs(sheet, RGB(255, 255, 255)), 10000);
  EXPECT_GT(a.countNot(sheet, RGB(255, 255, 255)), 300);
  // The command reaches the view's override, which counts the call and then hands over to CView.
  exttest::post(preview, AFX_ID_PREVIEW_PRINT);
  afxtest::pump();
  EXPECT_EQ(view.previewPrints, 1);
  EXPECT_EQ(AfxGetPreview(), nullptr);   // closed
  EXPECT_EQ(view.ended, 1);
}

// The preview as a user meets it: its real window, headless and on a
// private Xvfb, the page's text in the sheet and the buttons above it.
class PreviewOnScreen : public Printing, public ::testing::WithParamInterface<bool> {
 protected:
  uitest::Xvfb x_;
};

TEST_P(PreviewOnScreen, ThePreviewWindowShowsTheSheetWithItsTextAndTurnsThePage) {
  // The backend has to be chosen before the first window is made.
  UITEST_USE_BACKEND(x_, GetParam());
  CTwoPageView view;
  view.OnFilePrintPreview();
  CPreviewWnd* preview = AfxGetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(ui::usingX11(), GetParam());
  afxtest::pump();
  uitest::Image a = uitest::snapshotNow(preview->m_hWnd, dir, "preview-1.png");
  exttest::post(preview, AFX_ID_PREVIEW_NEXT);
  afxtest::pump();
  uitest::Image b = uitest::snapshotNow(preview->m_hWnd, dir, "preview-2.png");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_FALSE(a.samePixels(b));
  // A white sheet in the middle with dark text lines in its upper part.
  int w = a.width();
  // The sample follows the height of the picture: at a height of 600 it covers rows 150 to 300,
  // 200 pixels wide.
  CRect sheet(w / 2 - 100, a.height() / 4, w / 2 + 100, a.height() / 2);
  EXPECT_GT(a.countIs(sheet, RGB(255, 255, 255)), 5000);
  EXPECT_GT(a.countDark(sheet), 200);
  // The buttons' captions at the top.
  RECT wr, next;
  ::GetWindowRect(preview->m_hWnd, &wr);
  ::GetWindowRect(preview->GetDlgItem(AFX_ID_PREVIEW_NEXT)->m_hWnd, &next);
  // Screen coordinates become picture coordinates by taking off the window's corner. The inset of
  // 3 leaves out the button's border, so the dark pixels counted belong to the caption.
  EXPECT_GT(a.countDark(RECT{next.left - wr.left + 3, next.top - wr.top + 3, next.right - wr.left - 3, next.bottom - wr.top - 3}),
            10);
  exttest::post(preview, AFX_ID_PREVIEW_CLOSE);
  afxtest::pump();
  EXPECT_EQ(AfxGetPreview(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, PreviewOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Xvfb" : "Headless"; });

TEST(PrintFormats, DatesAndTimesOfPageHeaders) {
  struct tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026.
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  EXPECT_STREQ(AfxFormatDate(t), "2026/03/05");
  // The hour has no leading zero, while minutes and seconds are padded to two digits.
  EXPECT_STREQ(AfxFormatTime(t), "7:08:09");
  t.tm_hour = 23;
  EXPECT_STREQ(AfxFormatTime(t), "23:08:09");
}

}  // namespace
