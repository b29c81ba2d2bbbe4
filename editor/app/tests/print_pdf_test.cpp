// A two-column document printed on the PDF printer with the real fonts and
// read back with poppler's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor_app/print_layout.h"
#include "platform/sjis.h"
#include "print_pairs.h"
#include "platform/ui/print.h"
#include "test_env.h"
#include "ui_test_util.h"

using namespace editor;

namespace {

using printtest::Pairs;

// Lays out sentence pairs with PrintJob, draws the pages to a PDF file and runs command-line tools
// on that file to check its text, and in the longer test also the page count and word positions.
// Begin has to succeed before pages are counted or drawn, and EndDoc comes before the file is
// read. Both tests share the font settings and are skipped when the tool they look for is missing.
std::string run(const std::string& cmd) { return uitest::runCommand(cmd); }

PrintSettings mincho(int last) {
  PrintSettings s;
  s.layout = kPrintBoth;
  s.first = 1;
  s.last = last;
  s.bodyFont.lfHeight = -16;
  s.bodyFont.lfCharSet = SHIFTJIS_CHARSET;
  std::snprintf(s.bodyFont.lfFaceName, sizeof s.bodyFont.lfFaceName, "%s", "ＭＳ 明朝");
  s.systemFace = "System";
  return s;
}

// The x of the first word box of pdftotext -bbox whose text is word.
double wordX(const std::string& bbox, const std::string& word) {
  // The brackets around the text make the whole word match, so a search for 1 does not stop at 10.
  std::size_t at = bbox.find(">" + word + "</word>");
  if (at == std::string::npos) return -1;
  // The nearest xMin before the text belongs to the same word's tag; the 6 added below skips the
  // attribute name, equals sign and quote.
  std::size_t x = bbox.rfind("xMin=\"", at);
  return x == std::string::npos ? -1 : std::atof(bbox.c_str() + x + 6);
}

}  // namespace

TEST(PrintPdf, AThreePageTwoColumnDocument) {
  if (::access("/usr/bin/pdfinfo", X_OK) != 0) GTEST_SKIP() << "poppler-utils is not installed: test skipped";
  testenv::PrivateFolders folders;
  const char* keep = std::getenv("WELM_KEEP_PDF");
  std::string out = (keep ? std::string(keep) : folders.root()) + "/kiji.pdf";
  HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);

  // As many sentences as make three pages.
  Pairs doc;
  PrintJob job;
  // Adds one sentence at a time and lays everything out again until a fourth page appears, then
  // takes the last one back. The result is the longest such document that still fits three pages.
  for (int n = 1; n <= 400; ++n) {
    doc.s.push_back({"今日は良い天気ですので、公園まで散歩に出かけることにしました。",
                     "Since the weather is fine today, I decided to go for a walk to the park number " +
                         std::to_string(n) + "."});
    ASSERT_EQ(job.Begin(dc, doc, mincho(n)), 0);
    if (job.PageCount() == 4) {
      doc.s.pop_back();
      break;
    }
  }
  // The job still holds the four-page layout, so it is laid out again for the shortened document.
  ASSERT_EQ(job.Begin(dc, doc, mincho(doc.SentenceCount())), 0);
  ASSERT_EQ(job.PageCount(), 3);

  DOCINFOA di;
  di.lpszDocName = "kiji.jdp";
  di.lpszOutput = out.c_str();
  ASSERT_GT(StartDocA(dc, &di), 0);
  for (int p = 1; p <= job.PageCount(); ++p) {
    ASSERT_GT(StartPage(dc), 0);
    job.DrawPage(dc, doc, p);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  std::string info = run("pdfinfo '" + out + "'");
  std::size_t pagesAt = info.find("Pages:");
  ASSERT_NE(pagesAt, std::string::npos) << info;
  // The 6 skips the label itself, and atoi passes over the blanks before the number.
  EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 3) << info;
  std::string text = run("pdftotext -layout '" + out + "' -");
  for (const char* footer : {"Page: 1/3", "Page: 2/3", "Page: 3/3"}) EXPECT_NE(text.find(footer), std::string::npos) << footer;
  EXPECT_NE(text.find("kiji.jdp"), std::string::npos);
  std::string last = std::to_string(doc.SentenceCount());
  // The tool's output is searched as UTF-8, so the Japanese literal is converted first.
  EXPECT_NE(text.find(plat::toUtf8("今日は良い天気")), std::string::npos);
  EXPECT_NE(text.find("number " + last + "."), std::string::npos) << text;

  // The numbers at the left margin, the source left of the middle, the
  // English right of it.
  std::string bbox = run("pdftotext -bbox -f 1 -l 1 '" + out + "' -");
  // A4 width in points: 210 / 25.4 * 72 = 595.276, which puts the middle at 297.638.
  double pageWidth = 595.276, middle = pageWidth / 2;
  double one = wordX(bbox, "1"), since = wordX(bbox, "Since");
  ASSERT_GE(one, 0) << bbox.substr(0, 2000);
  ASSERT_GE(since, 0);
  EXPECT_LT(one, pageWidth * 0.12);
  EXPECT_GT(since, middle);
  // "%4ld": the one-digit number stands right-aligned where "  10" ends.
  double ten = wordX(bbox, "10");
  ASSERT_GE(ten, 0);
  EXPECT_GT(one, ten);
  std::size_t jp = bbox.find(plat::toUtf8("今日"));
  // The position is checked only when the two characters come out together in the tool's output.
  if (jp != std::string::npos) {
    std::size_t x = bbox.rfind("xMin=\"", jp);
    EXPECT_LT(std::atof(bbox.c_str() + x + 6), middle);
  }
}

TEST(PrintPdf, TheTranslationAloneHasNoNumbers) {
  if (::access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "poppler-utils is not installed: test skipped";
  testenv::PrivateFolders folders;
  std::string out = folders.root() + "/trn.pdf";
  Pairs doc;
  for (int n = 1; n <= 5; ++n) doc.s.push_back({"日本語の文です。", "English sentence " + std::to_string(n) + ". "});
  HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
  PrintSettings s = mincho(5);
  s.layout = kPrintTranslation;
  PrintJob job;
  ASSERT_EQ(job.Begin(dc, doc, s), 0);
  ASSERT_EQ(job.PageCount(), 1);
  // One side alone is set without a number column, so its width is 0.
  EXPECT_EQ(job.numberWidth(), 0);
  DOCINFOA di;
  di.lpszOutput = out.c_str();
  ASSERT_GT(StartDocA(dc, &di), 0);
  StartPage(dc);
  job.DrawPage(dc, doc, 1);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string text = run("pdftotext '" + out + "' -");
  EXPECT_NE(text.find("Page: 1/1"), std::string::npos) << text;
  EXPECT_NE(text.find("English sentence 1."), std::string::npos) << text;
  EXPECT_NE(text.find("English sentence 5."), std::string::npos) << text;
  // The source text must not reach the page when only the translation is printed.
  EXPECT_EQ(text.find(plat::toUtf8("日本語")), std::string::npos) << text;
}
