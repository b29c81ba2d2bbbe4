// The input method's composition drawn at its point and its result as
// WM_CHAR bytes; printing Japanese to a two-page A4 PDF.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/sjis.h"
#include "platform/ui/imm.h"
#include "platform/ui/print.h"
#include "test_env.h"
#include "ui_test_util.h"

namespace {

// Follows Japanese text through two outputs: an injected composition on its way into a window, and
// a print DC on its way into a PDF file. For the first, the window procedure logs each message and
// paints plain white, so a snapshot shows the composition alone and the log shows what the result
// turned into. For the second, pages are drawn with ordinary GDI calls and the finished file is
// examined with outside PDF tools. A document has to run through StartDoc, StartPage, EndPage and
// EndDoc before its file exists.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Global because a window procedure has no other way to reach the test; SetUp empties it, so
// messages from an earlier test do not count.
std::vector<std::pair<unsigned, WPARAM>> g_log;

// Logs before handling, so painting is recorded too. BeginPaint and EndPaint must enclose the fill
// even though it is plain white, because they validate the window; without them WM_PAINT would
// keep coming.
LRESULT whiteProc(HWND h, unsigned msg, WPARAM wp, LPARAM lp) {
  g_log.push_back({msg, wp});
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

LOGFONTA gothic(int h) { return uitest::logfont("ＭＳ ゴシック", h); }

class Ime : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::headless();
    g_log.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = whiteProc;
    wc.lpszClassName = "UiImeTest";
    RegisterClass(&wc);
  }
  testenv::PrivateFolders folders_;
};

TEST_F(Ime, CompositionShowsAtItsPointAndTheResultArrivesAsCharBytes) {
  HWND h = CreateWindowExA(0, "UiImeTest", "ime", WS_VISIBLE, 0, 0, 300, 100, 0, nullptr, nullptr, nullptr);
  // The inject calls below name no window, so h takes the focus first.
  SetFocus(h);
  uitest::pump();
  HIMC imc = ImmGetContext(h);
  ASSERT_NE(imc, 0u);
  COMPOSITIONFORM cf;
  cf.dwStyle = CFS_POINT;
  cf.ptCurrentPos = POINT{40, 30};
  EXPECT_TRUE(ImmSetCompositionWindow(imc, &cf));
  LOGFONTA lf = gothic(-16);
  EXPECT_TRUE(ImmSetCompositionFontA(imc, &lf));
  ImmReleaseContext(h, imc);

  ui::injectImeComposition("にほん");
  uitest::pump();
  char buf[32] = {};
  imc = ImmGetContext(h);
  // The length is in bytes: three characters of two Shift-JIS bytes each. The zeroed buffer
  // supplies the NUL that the comparison needs.
  EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "にほん");
  // The composition's box: three double-width characters of the set font.
  HDC mem = CreateCompatibleDC(nullptr);
  HFONT f = CreateFontIndirectA(&lf);
  SelectObject(mem, f);
  SIZE sz;
  GetTextExtentPoint32A(mem, "にほん", 6, &sz);
  // The DC goes first, as the font is still selected into it and a selected object cannot be
  // deleted.
  DeleteDC(mem);
  DeleteObject(f);
  RECT box{40, 30, 40 + sz.cx, 30 + sz.cy};
  uitest::Image img = uitest::snapshot(h, folders_.root());
  ASSERT_TRUE(img.ok());
  EXPECT_GT(img.countNot(box, kWhite), 100);
  // Equal counts over the whole client area and over the box mean that no ink lies outside it.
  EXPECT_EQ(img.countNot(RECT{0, 0, 300, 100}, kWhite), img.countNot(box, kWhite)) << "drawn outside its box";

  ui::injectImeResult("日本");
  uitest::pump();
  std::vector<WPARAM> chars;
  bool started = false, ended = false;
  for (auto& [m, wp] : g_log) {
    if (m == WM_CHAR) chars.push_back(wp);
    started = started || m == WM_IME_STARTCOMPOSITION;
    ended = ended || m == WM_IME_ENDCOMPOSITION;
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(ended);
  // 日 is 93 FA and 本 is 96 7B in Shift-JIS; each byte is a WM_CHAR of its own, lead byte first.
  EXPECT_EQ(chars, (std::vector<WPARAM>{0x93, 0xFA, 0x96, 0x7B}));
  EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_RESULTSTR, buf, sizeof buf), 4);
  // The composition window is gone once the window repaints.
  img = uitest::snapshot(h, folders_.root());
  EXPECT_EQ(img.countNot(RECT{0, 0, 300, 100}, kWhite), 0);
  DestroyWindow(h);
  EXPECT_EQ(ImmGetContext(h), 0u);
}

class Print : public ::testing::Test {
 protected:
  std::string run(const std::string& cmd) { return uitest::runCommand(cmd); }
  void SetUp() override {
    dir_ = folders_.root() + "/out";
    plat::makeDirs(dir_);
  }
  // Drops only the two directory entries, so a leftover temporary file of whatever name shows up
  // in the comparison.
  std::vector<std::string> files() {
    std::vector<std::string> r;
    for (const std::string& n : plat::listDir(dir_))
      if (n != "." && n != "..") r.push_back(n);
    return r;
  }
  testenv::PrivateFolders folders_;
  std::string dir_;
};

TEST_F(Print, TwoPagesOfJapaneseBecomeATwoPageA4Pdf) {
  if (::access("/usr/bin/pdfinfo", X_OK) != 0) GTEST_SKIP() << "poppler-utils is not installed: test skipped";
  std::string out = dir_ + "/doc.pdf";
  HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), kA4WidthDots);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), kA4HeightDots);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  DOCINFOA di;
  di.lpszDocName = "印刷テスト";
  di.lpszOutput = out.c_str();
  ASSERT_GT(StartDocA(dc, &di), 0);
  // At 600 dots per inch, 100 dots are a sixth of an inch, which is 12 points.
  LOGFONTA lf = gothic(-100);
  HFONT f = CreateFontIndirectA(&lf);
  const char* pages[] = {"一頁目の日本語", "二頁目の日本語"};
  for (const char* text : pages) {
    ASSERT_GT(StartPage(dc), 0);
    HGDIOBJ old = SelectObject(dc, f);
    // 600 dots put the text one inch from the left and the top.
    TextOutA(dc, 600, 600, text, static_cast<int>(std::strlen(text)));
    MoveToEx(dc, 600, 800, nullptr);
    LineTo(dc, 4000, 800);
    // Restored on each page, so the font is no longer selected when it is deleted after the
    // document.
    SelectObject(dc, old);
    ASSERT_GT(EndPage(dc), 0);
    // Nothing under the final name until the document ends.
    EXPECT_FALSE(plat::fileExists(out));
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  DeleteObject(f);
  EXPECT_EQ(files(), std::vector<std::string>{"doc.pdf"}) << "a temporary file was left";
  std::string info = run("pdfinfo '" + out + "'");
  std::size_t pagesAt = info.find("Pages:");
  ASSERT_NE(pagesAt, std::string::npos) << info;
  // "Pages:" has six characters; atoi then skips the blanks before the number.
  EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 2) << info;
  // A4 is 210 x 297 mm; 210 / 25.4 x 72 = 595.276 points.
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  std::string text = run("pdftotext '" + out + "' -");
  // The source text is Shift-JIS and pdftotext writes UTF-8, hence the conversion.
  EXPECT_NE(text.find(plat::toUtf8(pages[0])), std::string::npos) << text;
  EXPECT_NE(text.find(plat::toUtf8(pages[1])), std::string::npos) << text;
  std::string fonts = run("pdffonts '" + out + "'");
  EXPECT_NE(fonts.find("Identity-H       yes"), std::string::npos) << "fonts not embedded:\n" << fonts;
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "a font is not embedded:\n" << fonts;
}

TEST_F(Print, AnAbandonedDocumentLeavesNoFile) {
  std::string out = dir_ + "/gone.pdf";
  // The output path is given with the DC here, which is why StartDocA can do without a DOCINFOA,
  // also for the second document after the abort.
  HDC dc = CreateDCA(nullptr, "PDF", out.c_str(), nullptr);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 100, 100, "途中", 4);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(files().empty());
  // DeleteDC in the middle of a document abandons it too.
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  DeleteDC(dc);
  EXPECT_TRUE(files().empty());
  // No output file at all: the document does not start.
  HDC none = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  // Failure to start is a result of zero or less, both without a path and with one whose folder
  // does not exist.
  EXPECT_LE(StartDocA(none, nullptr), 0);
  std::string bad = dir_ + "/no/such/folder/x.pdf";
  DOCINFOA di;
  di.lpszOutput = bad.c_str();
  EXPECT_LE(StartDocA(none, &di), 0);
  DeleteDC(none);
}

}  // namespace
