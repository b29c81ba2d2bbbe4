// File translation to HTML through a stub translator that keeps mark
// positions: heads, block ends, links, bilingual output, refusals that
// leave an existing output alone, cancels, failed sentences and the trace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "platform/sjis.h"
#include "filetrans_stub.h"
#include "test_util.h"
#include "textlib/filetrans.h"
#include "textlib/htmlblock.h"

using namespace textlib;
using namespace textlib_test;

namespace {

struct Translated {
  int result = 0;
  std::string out;
};

// Writes the input into the folder, runs one translation and returns the result code with whatever
// the output file then holds. Tests that make sentences fail or look at the counters pass their
// own stub; the others get a fresh one.
Translated TranslateIn(const TempDir& dir, const std::string& input, const char* base = nullptr, int bilingual = 0,
                       FileProgressCallback progress = nullptr, StubTranslator* stub = nullptr, int flags = kHtmlOutsideText) {
  StubTranslator own;
  StubTranslator& s = stub ? *stub : own;
  const std::string in = dir.File("in.txt", input), out = dir.Path("out.htm");
  // A refused run leaves an existing output alone, so without this the text read back could come
  // from an earlier call in the same folder.
  std::remove(out.c_str());
  FileTranslateSetup setup = s.Setup();
  setup.bilingual = bilingual;
  setup.color = 0x12AB34;
  Translated t;
  // The stub is also the progress callback's data, which StopAtThird casts back to count its
  // calls.
  t.result = TranslateFileToHtml(in.c_str(), out.c_str(), base, nullptr, progress, &s, flags, setup);
  t.out = ReadFile(out);
  return t;
}

TEST(FileTranslate, PlainTextGetsItsHeadAndAnEmptyLineAfterEachBlock) {
  TempDir dir;
  Translated t = TranslateIn(dir, "犬が走る。猫が鳴く。\n\n鳥が飛ぶ。\n");
  ASSERT_EQ(t.result, 1);
  // Five double-byte characters become ten w's. Both sentences of the first block get a line of
  // their own, and the empty line comes once after the block.
  EXPECT_EQ(t.out, "<PLAINTEXT>\nEN(wwwwwwwwww)\nEN(wwwwwwwwww)\n\nEN(wwwwwwwwww)\n\n");
}

// A UTF-8 file translates as its Shift-JIS twin does (long enough for the
// file's pieces to cut characters), text and HTML alike.
TEST(FileTranslate, AUtf8FileTranslatesAsItsShiftJisTwin) {
  TempDir dir;
  std::string text;
  // Sentences 0, 5, 10 and so on end a paragraph. The whole comes to about 80,000 bytes in
  // Shift-JIS.
  for (int i = 0; i < 3000; ++i) text += "第" + std::to_string(i) + "の文では犬が走ります。" + (i % 5 ? "" : "\n\n");
  const std::string page = "<HTML><HEAD><META charset=\"utf-8\"></HEAD><BODY><P>犬が走る。</P><P>" + text +
                           "</P></BODY></HTML>\n";
  // The page claims utf-8 in both runs, so the Shift-JIS twin also shows that the bytes decide the
  // encoding and not the META tag.
  for (const std::string& sjis : {text, page}) {
    Translated twin = TranslateIn(dir, sjis, nullptr, 1);
    ASSERT_EQ(twin.result, 1);
    Translated utf8 = TranslateIn(dir, plat::toUtf8(sjis), nullptr, 1);
    ASSERT_EQ(utf8.result, 1);
    EXPECT_EQ(utf8.out, twin.out);
    // Two outputs cut off at the same place would still be equal, so the last sentence is looked
    // for as well. Bilingual mode is what puts the source text into the output.
    EXPECT_NE(twin.out.find("第2999の文"), std::string::npos);
  }
}

TEST(FileTranslate, HtmlHeadsWithAndWithoutABaseHref) {
  TempDir dir;
  const std::string page = "<HTML><BODY><P>犬が走る。</P></BODY></HTML>\n";
  Translated with = TranslateIn(dir, page, "http://example.org/");
  ASSERT_EQ(with.result, 1);
  const std::string body = "<HTML>\n<BODY>\n<P>\nEN(wwwwwwwwww)\n</P>\n</BODY>\n</HTML>\n";
  // The BASE line goes in front of the whole page, even before the HTML tag; the rest is the same
  // as without a base.
  EXPECT_EQ(with.out, "<BASE HREF=\"http://example.org/\">\n" + body);
  Translated without = TranslateIn(dir, page);
  EXPECT_EQ(without.out, body);
}

// The stub keeps positions, so the link markup goes around the words that
// stand for the link text.
TEST(FileTranslate, ALinkComesBackAroundItsWords) {
  TempDir dir;
  Translated t = TranslateIn(dir, "<HTML><BODY><P>ここで<A HREF=\"a.htm\">犬</A>が走る。</P></BODY></HTML>\n");
  ASSERT_EQ(t.result, 1);
  // The link word stands at bytes 6 and 7 of the sentence and, after the stub's three-byte prefix,
  // at 9 and 10. Marks that were not moved along would put the anchor around the wrong letters.
  EXPECT_NE(t.out.find("<A HREF=\"a.htm\">ww</A>"), std::string::npos) << t.out;
}

TEST(FileTranslate, BilingualHtmlShowsTheSourceThenTheColouredTranslation) {
  TempDir dir;
  Translated t = TranslateIn(dir, "<HTML><BODY><P>犬が走る。</P></BODY></HTML>\n", nullptr, 1);
  ASSERT_EQ(t.result, 1);
  // The stub turns double-byte characters into w's, so the Japanese sentence found here can only
  // be the source. The colour 0x12AB34 is written as six lower-case hex digits, red first.
  const std::size_t src = t.out.find("犬が走る。"), font = t.out.find("\n<BR><FONT COLOR=\"#12ab34\">\n"),
                    en = t.out.find("EN(wwwwwwwwww)\n</FONT>\n");
  ASSERT_NE(src, std::string::npos) << t.out;
  ASSERT_NE(font, std::string::npos) << t.out;
  ASSERT_NE(en, std::string::npos) << t.out;
  EXPECT_LT(src, font);
  EXPECT_LT(font, en);
}

TEST(FileTranslate, BinaryOrEmptyInputIsRefusedAndAnOldOutputStays) {
  TempDir dir;
  const std::string out = dir.File("out.htm", "the old output");
  // The zero bytes far outweigh the ten bytes of real text at the end, so the readable tail must
  // not rescue the file.
  std::string binary(3000, '\0');
  binary += "犬が走る。";
  StubTranslator stub;
  const std::string cases[] = {binary, "", std::string("\x01\x02\x03", 3)};
  for (const std::string& input : cases) {
    const std::string in = dir.File("in.bin", input);
    EXPECT_EQ(TranslateFileToHtml(in.c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr, 0, stub.Setup()),
              common::kErrFileFormat);
    EXPECT_EQ(ReadFile(out), "the old output");
    // A refusal must not leave a part file beside the old output either.
    EXPECT_FALSE(std::filesystem::exists(out + kFileTransPartSuffix));
  }
  EXPECT_EQ(TranslateFileToHtml(dir.Path("none.txt").c_str(), out.c_str(), nullptr, nullptr, nullptr, nullptr, 0,
                                stub.Setup()),
            common::kErrFileOpen);
  EXPECT_EQ(ReadFile(out), "the old output");
  const std::string in = dir.File("in.txt", "犬。\n");
  // The input is fine here and the output folder is missing, which gives the same error as an
  // input that cannot be opened.
  EXPECT_EQ(TranslateFileToHtml(in.c_str(), dir.Path("no/such/out.htm").c_str(), nullptr, nullptr, nullptr, nullptr,
                                0, stub.Setup()),
            common::kErrFileOpen);
  // One stub serves all the refusals above, so a count of zero shows that none of them got as far
  // as sending a sentence.
  EXPECT_EQ(stub.calls, 0);
}

int StopAtOnce(int, void*) { return 1; }
// A nonzero return asks for the stop. The count lives in the stub, so a run with a fresh stub
// starts from zero and goes through two calls before the third ends it.
int StopAtThird(int, void* data) { return ++static_cast<StubTranslator*>(data)->progressCalls >= 3; }

// A cancel keeps what was written, with the cancel line; it returns 1.
TEST(FileTranslate, ACancelKeepsTheHeadAndTheCancelLine) {
  TempDir dir;
  Translated t = TranslateIn(dir, "犬が走る。\n", nullptr, 0, StopAtOnce);
  EXPECT_EQ(t.result, 1);
  // The head is already written when progress is first asked, and no sentence follows it.
  EXPECT_EQ(t.out, std::string("<PLAINTEXT>\n") + kCancelLine);
  Translated h = TranslateIn(dir, "<HTML><BODY><P>犬。</P><P>猫。</P><P>鳥。</P></BODY></HTML>\n", nullptr, 0, StopAtThird);
  EXPECT_EQ(h.result, 1);
  EXPECT_NE(h.out.find(std::string("<hr>\n<blink>") + kCancelLine + "</blink>\n"), std::string::npos) << h.out;
  // The page's own closing tags are not written after a cancel, yet the output has its final name
  // and no part file remains.
  EXPECT_EQ(h.out.find("</HTML>"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.htm") + kFileTransPartSuffix));
}

TEST(FileTranslate, AFailedSentenceIsWrittenUntranslatedAndTheRunGoesOn) {
  TempDir dir;
  StubTranslator stub;
  // The stub returns an error for the middle sentence only. That sentence appears in the source
  // language on its own line, its neighbours are translated, and the run still returns 1.
  stub.failOn = "猫";
  Translated t = TranslateIn(dir, "犬が走る。猫が鳴く。鳥が飛ぶ。\n", nullptr, 0, nullptr, &stub);
  ASSERT_EQ(t.result, 1);
  EXPECT_EQ(t.out, "<PLAINTEXT>\nEN(wwwwwwwwww)\n猫が鳴く。\nEN(wwwwwwwwww)\n\n");
}

TEST(FileTranslate, TheTraceGoesToTheCurrentFolder) {
  TempDir dir;
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Translated t = TranslateIn(dir, "犬が走る。\n", nullptr, 0, nullptr, nullptr, kFileTransTrace);
  const std::string trace = ReadFile(dir.Path(kFileTransTraceName));
  // Going back comes before the checks. The working folder belongs to the whole process, so ending
  // the test between the two chdir calls would leave later tests in the temporary folder.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(t.result, 1);
  EXPECT_EQ(trace, "--\nS:犬が走る。\nP:犬が走る。\nA:EN(wwwwwwwwww)\nO:EN(wwwwwwwwww)\n");
}

TEST(FileTranslate, FilterParagraphText) {
  struct Case {
    const char* in;
    int indent, markers, links, images;
    const char* out;
  } cases[] = {
      {"0abc\n2def\n", 1, 0, 0, 0, "abc\ndef\n"},
      {"0abc\n", 0, 0, 0, 0, "0abc\n"},
      {"0a\\[<B>\\]b\n", 1, 1, 0, 0, "a<B>b\n"},
      {"0a\\[&amp;\\]b\\[<I>\\]\n", 1, 2, 0, 0, "a\\[&amp;\\]b<I>\n"},
      {"0x<A HREF=\"y\">link</A><img src=\"i.png\">z\n", 1, 0, 1, 0, "xlink<img src=\"i.png\">z\n"},
      {"0x<A HREF=\"y\">link</A><img src=\"i.png\">z\n", 1, 0, 1, 1, "xlinkz\n"},
      {"0<ABBR>犬\n", 1, 0, 1, 0, "<ABBR>犬\n"},
  };
  for (const Case& c : cases) {
    // The filter only takes bytes away, so the input's length plus the terminator is enough room.
    std::vector<char> out(std::strlen(c.in) + 1);
    EXPECT_EQ(FilterParagraphText(c.in, out.data(), c.indent, c.markers, c.links, c.images),
              static_cast<int>(std::strlen(c.out)));
    EXPECT_STREQ(out.data(), c.out) << c.in;
  }
}

}  // namespace
