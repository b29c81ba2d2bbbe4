// The view's print and preview commands through the print framework: the
// range dialog, the print dialog and a three-page PDF read back with
// poppler; a printable area too small; the preview under Xvfb, its pages as
// pictures, and its print button printing without a second dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor_app/messages.h"
#include "editor_app/profile.h"
#include "editor_app/view_printer.h"
#include "message_double.h"
#include "platform/sjis.h"
#include "print_pairs.h"
#include "test_env.h"
#include "ui_test_util.h"
#include "xvfb.h"

namespace {

using editor::PrintRange;
using editor::ViewPrinter;

LOGFONTA bodyFont() {
  LOGFONTA body;
  body.lfHeight = -16;
  body.lfCharSet = SHIFTJIS_CHARSET;
  std::snprintf(body.lfFaceName, sizeof body.lfFaceName, "%s", "ＭＳ 明朝");
  return body;
}

// A view printing a document of pairs as the editor's view does.
class CPairsView : public CView {
 public:
  printtest::Pairs doc;
  ViewPrinter printer;
  int begun = 0;
  BOOL OnPreparePrinting(CPrintInfo* info) override { return DoPreparePrinting(info); }
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    ++begun;
    printer.BeginPrinting(dc, info, doc, bodyFont(), "System");
  }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override { printer.PrepareDC(dc, info); }
  void OnPrint(CDC* dc, CPrintInfo* info) override { printer.Print(dc, info, doc); }
  void OnEndPrinting(CDC*, CPrintInfo*) override { printer.EndPrinting(); }
  void OnPreviewPrint() override { printer.PreviewPrint(this); }
  PrintRange all() const {
    auto n = static_cast<unsigned>(doc.SentenceCount());
    return editor::InitPrintRange(0, 1, n, n);
  }
};

// A document of as many sentences as make three printer pages in two columns.
void threePages(printtest::Pairs* doc) {
  HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  editor::PrintJob job;
  editor::PrintSettings s;
  s.bodyFont = bodyFont();
  s.systemFace = "System";
  for (int n = 1; n <= 400; ++n) {
    doc->s.push_back({"今日は良い天気ですので、公園まで散歩に出かけることにしました。",
                      "Since the weather is fine today, I decided to go for a walk, number " + std::to_string(n) + "."});
    s.last = n;
    if (job.Begin(dc, *doc, s) == 0 && job.PageCount() == 4) {
      doc->s.pop_back();
      break;
    }
  }
  DeleteDC(dc);
}

void pressEnter() {
  PostMessage(0, WM_KEYDOWN, VK_RETURN, 0);
  PostMessage(0, WM_KEYUP, VK_RETURN, 0);
}

std::string pdfText(const std::string& pdf) { return uitest::runCommand("pdftotext -layout '" + pdf + "' - 2>&1"); }
int pdfPages(const std::string& pdf) {
  std::string info = uitest::runCommand("pdfinfo '" + pdf + "' 2>&1");
  std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

class ViewPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/pdfinfo", X_OK) != 0) GTEST_SKIP() << "poppler-utils is not installed: test skipped";
    if (!onXvfb_) ::unsetenv("DISPLAY");
    AfxSetDriven(TRUE);
    dir_ = folders_.root() + "/print";
    std::filesystem::create_directories(dir_);
    setenv("WELM_PRINT_DIR", dir_.c_str(), 1);
    pdf_ = dir_ + "/" + plat::toUtf8("文書.pdf");
    threePages(&view_.doc);
  }
  void TearDown() override {
    unsetenv("WELM_PRINT_DIR");
    AfxSetDriven(FALSE);
  }
  bool onXvfb_ = false;
  testenv::PrivateFolders folders_;
  editortest::RecordingPresenter boxes_;
  std::string dir_, pdf_;
  CPairsView view_;
};

TEST_F(ViewPrinting, ThePrintCommandAsksTheRangeAndThePrinterAndWritesThreePages) {
  pressEnter();   // the range dialog: both sides, every sentence
  pressEnter();   // the print dialog: its PDF file
  view_.printer.PrintCommand(&view_, view_.doc, view_.all());
  EXPECT_EQ(view_.begun, 1);
  ASSERT_TRUE(std::filesystem::exists(pdf_));
  EXPECT_EQ(pdfPages(pdf_), 3);
  std::string text = pdfText(pdf_);
  for (const char* footer : {"Page: 1/3", "Page: 2/3", "Page: 3/3"}) EXPECT_NE(text.find(footer), std::string::npos) << footer;
  EXPECT_NE(text.find(plat::toUtf8("今日は良い天気")), std::string::npos);
  EXPECT_NE(text.find("number " + std::to_string(view_.doc.SentenceCount()) + "."), std::string::npos);
  EXPECT_NE(text.find("kiji.jdp"), std::string::npos);
  EXPECT_FALSE(view_.printer.job().ready());   // freed at the end
}

TEST_F(ViewPrinting, MarginsThatLeaveNoRoomStopThePrintWith40700) {
  ASSERT_TRUE(editor::Profile::Write("PRINT", {editor::ProfileValue::Int("LEFT", 2400), editor::ProfileValue::Int("RIGHT", 2400)}));
  view_.printer.state.layout = editor::kPrintBoth;
  view_.printer.state.last = view_.doc.SentenceCount();
  view_.OnFilePrintDirect();
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "プリンタの設定が異常です。印刷ができません。");
  EXPECT_FALSE(view_.printer.job().ready());
}

class PreviewOnXvfb : public ViewPrinting {
 protected:
  void SetUp() override {
    onXvfb_ = true;
    if (!x_.start(&why_)) GTEST_SKIP() << why_;
    ViewPrinting::SetUp();
  }
  uitest::Xvfb x_;
  std::string why_;
};

TEST_F(PreviewOnXvfb, ThePreviewShowsThePagesAndItsPrintButtonPrintsWithoutASecondDialog) {
  pressEnter();   // the range dialog of the preview
  view_.printer.PreviewCommand(&view_, view_.doc, view_.all());
  CPreviewWnd* preview = AfxGetPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(uitest::pumpUntil([&] { return preview->IsWindowVisible(); }));
  const char* keep = std::getenv("WELM_KEEP_SNAPSHOTS");
  const std::string shots = keep ? keep : dir_;
  uitest::Image one = uitest::snapshotNow(preview->m_hWnd, shots, "preview-page1.png");
  preview->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, BN_CLICKED), 0);
  EXPECT_EQ(preview->currentPage(), 2u);
  uitest::Image two = uitest::snapshotNow(preview->m_hWnd, shots, "preview-page2.png");
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_FALSE(one.samePixels(two));
  // The sheet is white with the text's ink on it.
  int w = one.width();
  CRect sheet(w / 2 - 150, 100, w / 2 + 150, 400);
  EXPECT_GT(one.countIs(sheet, RGB(255, 255, 255)), 20000);
  EXPECT_GT(one.countDark(sheet), 500);
  CString title;
  preview->GetWindowText(title);
  char want[64];
  std::snprintf(want, sizeof want, "印刷プレビュー - 2 / %d ページ", view_.printer.job().PageCount());
  EXPECT_STREQ(title.c_str(), want);

  // The print button: the preview closes, the print command follows and
  // prints at once (no range dialog, no print dialog: nothing answers them).
  preview->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_PRINT, BN_CLICKED), 0);
  EXPECT_EQ(AfxGetPreview(), nullptr);
  EXPECT_TRUE(view_.printer.state.skipDialog);
  view_.printer.PrintCommand(&view_, view_.doc, view_.all());
  EXPECT_FALSE(view_.printer.state.skipDialog);
  ASSERT_TRUE(std::filesystem::exists(pdf_));
  EXPECT_EQ(pdfPages(pdf_), 3);
}

}  // namespace
