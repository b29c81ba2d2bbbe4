/*
 * Checks the step that turns paragraphs into lines of one sentence each, along with the character,
 * period and line-head rules below it and the tables that carry HTML tags around a translation.
 * Shaping rewrites the caller's buffer in place: an input line starts with an indentation
 * character, an output line with a two-character header. Most rules come in an editor and a server
 * form, chosen by serverRevision. A ShapeState passes separator words, indentation levels and
 * statistics from one paragraph to the next, so tests that need a clean start make a new one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/range_marks.h"
#include "textlib/sentence.h"
#include "textlib/server_sentence.h"

using namespace textlib;

namespace {
// Shapes a paragraph with a fresh state of the given revision.
std::string Shape(const std::string& para, bool server = false, int* result = nullptr, long size = 65536) {
  ShapeState st;
  st.serverRevision = server;
  std::string buf = para;
  // The result may be longer than the input, so the buffer is padded with zeros up to the size
  // announced. When that size is smaller than the text, the buffer still holds the text and its
  // NUL, and size acts purely as the limit told to the shaper.
  buf.resize(static_cast<std::size_t>(size) > para.size() + 1 ? static_cast<std::size_t>(size) : para.size() + 1);
  long len = -1;
  int r = ShapeTranslatedText(st, buf.data(), size, &len);
  if (result) *result = r;
  std::string out(buf.c_str());
  // The reported length includes the closing NUL; a negative result promises no length.
  if (r >= 0) {
    EXPECT_EQ(len, static_cast<long>(out.size() + 1));
  }
  return out;
}

// A last line without a line end still counts, and a final line end adds no empty line.
std::vector<std::string> Lines(const std::string& shaped) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < shaped.size();) {
    std::size_t nl = shaped.find('\n', i);
    if (nl == std::string::npos) nl = shaped.size();
    v.push_back(shaped.substr(i, nl - i));
    i = nl + 1;
  }
  return v;
}
}  // namespace

TEST(SentenceClass, Table) {
  struct Case { const char* text; int cls; };
  // The class depends on the start of the text alone. A closing bracket lies a fixed step above
  // its opening one: 4 for single-byte brackets, as 20 and 24, and 20 for double-byte ones, as 63
  // and 83. The two-character marks that begin with a backslash start at 101, and a protected
  // closing A tag has its own class in either letter case.
  const Case cases[] = {
      {"", 0},       {"\n", 0},     {" ", 1},      {"\x85", 1},    {"\xb1", 1},    {"\t", 2},     {"7", 3},
      {"Q", 4},      {"q", 5},      {",", 6},      {".", 7},       {"'", 8},       {"`", 9},      {"\"", 10},
      {"-", 15},     {"_", 15},     {"#", 16},     {"+", 16},      {"%", 17},      {"/", 17},     {"?", 18},
      {"@", 19},     {"(", 20},     {"<", 23},     {")", 24},      {">", 27},      {"　", 41},    {"５", 42},
      {"Ｂ", 43},    {"ｂ", 44},    {"あ", 45},    {"カ", 46},     {"ー", 46},     {"漢", 47},    {"α", 47},
      {"Д", 47},     {"、", 48},    {"，", 48},    {"．", 49},     {"‘", 50},      {"“", 51},     {"’", 52},
      {"”", 53},     {"―", 54},     {"～", 54},    {"－", 54},     {"＝", 54},     {"・", 55},    {"※", 56},
      {"★", 56},     {"。", 58},    {"！", 58},    {"（", 63},     {"【", 71},     {"）", 83},    {"】", 91},
      {"「", 69},    {"」", 89},    {"〒", 59},    {"\\[x", 101},  {"\\{", 102},   {"\\]", 103},  {"\\}", 104},
      {"\\|", 105},  {"\\[</A>\\]", 106}, {"\\[</a>\\]", 106}, {"\\n", 109},
  };
  for (const auto& c : cases) EXPECT_EQ(SjisCharClass(c.text), c.cls) << c.text;
}

TEST(SentencePeriod, EditorRules) {
  // wordLen covers the word, its period and closing quotes or brackets, so said." counts 6. The
  // pairs show what decides: "No." ends a sentence before a capital but not before a digit,
  // "done." does not before a small letter, and "Jan." is a known short form while "Jane." is not.
  struct Case { const char* text; int wordLen; int want; };
  // word, then the text after it (starting with the blank).
  const Case cases[] = {
      {"Dr. Smith", 3, 0},      {"Hi. There", 3, 1},     {"No. This", 3, 1},    {"No. 5", 3, 0},
      {"Jan. 5", 4, 0},         {"Jane. She", 5, 1},     {"Mary. She", 5, 1},   {"approx. The", 7, 0},
      {"done. The", 5, 1},      {"done. the", 5, 0},     {"A. Smith", 2, 0},    {"etc. ", 4, 1},
      {"U.S. Army", 4, 0},      {"Prof. X", 5, 0},       {"e.g. This", 4, 0},   {"pm. He", 3, 1},
      {"cf. Ref", 3, 0},        {"(a). Then", 4, 1},     {"3. The", 2, 1},      {"end.", 4, 1},
      {"said.\" Then", 6, 1},   {"Mrs.) Then", 5, 0},    {"Page. 3", 5, 0},     {"Page.3", 5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSentenceEndAfterPeriod(c.text, c.wordLen), c.want) << c.text;
}

TEST(SentencePeriod, ServerRules) {
  struct Case { const char* text; int wordLen; int want; };
  // "approx. The" is the one input found in both tables with a different answer: the server ends
  // the sentence there and the editor does not.
  const Case cases[] = {
      {"Dr. Smith", 3, 0},     {"No. This", 3, 1},      {"approx. The", 7, 1},  {"Mrs. Smith", 4, 0},
      {"Prof. Kay", 5, 0},     {"i.e. the", 4, 0},      {"i.e. The", 4, 0},     {"Jan. 5", 4, 0},
      {"Jane. She", 5, 1},     {"pm. He", 3, 1},        {"pm. he", 3, 0},       {"at. 漢字", 3, 1},
      {"a. b", 2, 1},          {"said.\" Then", 6, 1},  {"word. ", 5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSentenceEndAfterPeriodServer(c.text, c.wordLen), c.want) << c.text;
}

TEST(SentenceRules, Runs) {
  // Two rule characters are enough when the text ends after them, but with something else behind
  // them it takes three: "--a" gives 0 and "---a" gives 3.
  EXPECT_EQ(MeasureRuleRun("----- x"), 5);
  EXPECT_EQ(MeasureRuleRun("--a"), 0);
  EXPECT_EQ(MeasureRuleRun("---a"), 3);
  EXPECT_EQ(MeasureRuleRun("==!"), 0);
  EXPECT_EQ(MeasureRuleRun("=="), 2);
  // Lengths are in bytes, so three double-byte dashes give 6. Single-byte symbols are not counted
  // by this function.
  EXPECT_EQ(MeasureSymbolRun("－－－x"), 6);
  EXPECT_EQ(MeasureSymbolRun("-x"), 0);
  EXPECT_EQ(MeasureSymbolRun("★ "), 2);
  // The whole line must consist of rule characters and blanks, with at least one rule character.
  // Blanks between them count, and measuring stops at the line end.
  EXPECT_EQ(RuleLineLength("-- == ##"), 8);
  EXPECT_EQ(RuleLineLength("-- a"), 0);
  EXPECT_EQ(RuleLineLength("   "), 0);
  EXPECT_EQ(RuleLineLength("――\nxx"), 4);
}

TEST(SentenceHeads, ListHeads) {
  ShapeState editor, server;
  server.serverRevision = true;
  struct Case { const char* text; int editorLen, editorBullet, serverLen; };
  // Lengths are bytes of the head without the blank after it. The period in "1.5" is followed by a
  // digit and makes no head, and a short text in corner brackets is one only when a blank follows.
  // The server also takes the bracketed company mark, while the editor alone accepts the row of
  // full-width dashes.
  const Case cases[] = {
      {"1. 日本語", 2, 0, 2},   {"12) item", 3, 0, 3},   {"(a) item", 3, 0, 3},     {"a. item", 2, 0, 2},
      {"ab. item", 0, 0, 0},    {"・項目", 2, 1, 2},      {"※※ 注意", 4, 1, 4},     {"* item", 1, 1, 1},
      {"$5 price", 0, 0, 0},    {"（株）名前", 0, 0, 6},  {"(株)名前", 0, 0, 4},     {"－－－－", 8, 1, 0},
      {"------", 6, 1, 6},      {"1.5 million", 0, 0, 0}, {"1\tcell", 1, 1, 1},      {"「あ」 x", 6, 0, 6},
      {"「あ」x", 0, 0, 0},     {"plain text", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh -1 for each case keeps a value left by the case before from passing the check.
    int bullet = -1;
    EXPECT_EQ(MeasureLineHeadToken(editor, c.text, &bullet), c.editorLen) << c.text;
    // The bullet flag is checked only where a head was found, because a length of 0 says nothing
    // about it.
    if (c.editorLen) {
      EXPECT_EQ(bullet, c.editorBullet) << c.text;
    }
    EXPECT_EQ(MeasureLineHeadToken(server, c.text, &bullet), c.serverLen) << c.text;
  }
}

TEST(SentenceClassify, LineFlags) {
  struct Case { const char* line; int level; int want; };
  const Case cases[] = {
      {"日本語の文です", 0, 8},
      {"日本語のとても長い文章がここに書かれていますがまだ続きます。さらに続く", 0, 8},
      {"短い文。", 0, 8 | 0x40},
      {"This is English text that goes on and on and on for quite a while.", 0, 2 | 0x40},
      {"THE SUMMARY", 0, 0x10 | 2},
      {"Title Of The Section", 0, 0x10 | 2},
      {"12 34 56", 0, 1},
      {"漢字 and English", 0, 0},
      {"lower words (with brackets)", 0, 4},
  };
  for (const auto& c : cases) {
    ShapeState st;
    EXPECT_EQ(ClassifyLine(st, c.level, c.line), c.want) << c.line;
  }
  ShapeState server;
  server.serverRevision = true;
  EXPECT_EQ(ClassifyLine(server, 0, "短い文"), 8 | 0x40);  // no sentence end needed there
}

TEST(SentenceShape, SeparatorWordsParagraph) {
  ShapeState st;
  // The first line makes this paragraph a definition, so it is used up and leaves no text. A bar
  // after a word asks for a break behind it and a bar in front for a break before it; the empty
  // last line adds no word.
  std::string def = "0%define sepaword%\n0and|\n0|but\n0so,\n0\n";
  def.resize(256);
  long len = -1;
  EXPECT_EQ(ShapeTranslatedText(st, def.data(), 256, &len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_STREQ(def.c_str(), "");
  ASSERT_EQ(st.wordCount, 3);
  EXPECT_STREQ(st.pool + st.words[0].offset, "and");
  EXPECT_TRUE(st.words[0].breakAfter);
  EXPECT_STREQ(st.pool + st.words[1].offset, "but");
  EXPECT_FALSE(st.words[1].breakAfter);
  // Lines made by a split get a header of two blanks, so just the first keeps the P.
  EXPECT_TRUE(st.words[2].breakAfter);  // ends with a comma
  // The words split finished lines.
  EXPECT_EQ(SplitAtSeparatorWords(st, " Pcats and dogs but birds\n", 1000), " Pcats and\n  dogs\n  but birds\n");
  EXPECT_EQ(SplitAtSeparatorWords(st, " Pbut birds\n", 1000), " Pbut birds\n");  // already starts the line
  EXPECT_EQ(SplitAtSeparatorWords(st, " Pcats and   \n", 1000), " Pcats and   \n");  // only blanks follow
}

TEST(SentenceShape, EditorCases) {
  struct Case { std::string para; std::vector<std::string> want; };
  const std::string longA = "これは長い日本語の文章で、行の途中で折り返されて";
  const std::string longB = "いますが一つの文としてまとめられるべきものです。";
  // In the expected header, the first character is i for lines not to be translated and L for a
  // list head; the second is P at the start of a paragraph and S for a column after a wide gap.
  // longA stops in mid-sentence, so the line after it is joined on without a blank, while an
  // English line that ends with a period stays apart. After a short closing line, the next one
  // starts a new P.
  const Case cases[] = {
      {"0" + longA + "\n0" + longB + "\n", {" P" + longA + longB}},
      {"0This is an English line.\n0And another one here.\n", {"iPThis is an English line.", "iPAnd another one here."}},
      {"01. 日本語の文です\n", {"LP1.", "  日本語の文です"}},
      {"0" + std::string(20, '-') + "\n", {"iP" + std::string(20, '-')}},
      {"0" + longA + "\n0" + std::string(20, '-') + "\n", {" P" + longA, "i " + std::string(20, '-')}},
      {"0" + longA + "\n0短い行です。\n0次の段落。\n", {" P" + longA + "短い行です。", " P次の段落。"}},
      {"0（株）日本商事の説明をここに書いています。まだ続きます。\n", {" P（株）日本商事の説明をここに書いています。", "  まだ続きます。"}},
      {"0日本語の文です。次の文です。\n", {" P日本語の文です。", "  次の文です。"}},
      {"0左の列　　右の列\n", {" P左の列", " S右の列"}},
      {"0「かぎかっこの中」と言った\n", {" P「かぎかっこの中」", "  と言った"}},
      {"0" + longA + "\n0－－－－－－－－－－\n", {" P" + longA, "i －－－－－－－－－－"}},
      {"0" + longA + "\\[<IMG src=x>\\]です。\n", {" P" + longA + "\\[<IMG src=x>\\]です。"}},
      {"0\n\n", {}},
  };
  for (const auto& c : cases) {
    auto got = Lines(Shape(c.para));
    EXPECT_EQ(got, c.want) << c.para;
  }
}

TEST(SentenceShape, ServerDifferences) {
  const std::string longA = "これは長い日本語の文章で、行の途中で折り返されて";
  // The server cuts off the bracketed company mark as a list head of 6 bytes, the same length the
  // list head test expects.
  EXPECT_EQ(Lines(Shape("0（株）日本商事の説明をここに書いています。まだ続きます。\n", true)),
            (std::vector<std::string>{"LP（株）", "  日本商事の説明をここに書いています。", "  まだ続きます。"}));
  // Full-width dashes are no rule line to the server, so they are joined to the unfinished
  // sentence before them.
  EXPECT_EQ(Lines(Shape("0" + longA + "\n0－－－－－－－－－－\n", true)),
            (std::vector<std::string>{" P" + longA + "－－－－－－－－－－"}));
  EXPECT_EQ(Lines(Shape("0It is approx. The end.\n", true)), (std::vector<std::string>{"iPIt is approx.", "i The end."}));
  EXPECT_EQ(Lines(Shape("0It is approx. The end.\n", false)), (std::vector<std::string>{"iPIt is approx. The end."}));
  // Lines not to be translated keep their protect marks in the server.
  EXPECT_EQ(Lines(Shape("0See \\[<b>\\]this.\n", true)), (std::vector<std::string>{"iPSee \\[<b>\\]this."}));
  // The editor drops the protect marks on such a line but keeps the tag between them.
  EXPECT_EQ(Lines(Shape("0See \\[<b>\\]this.\n", false)), (std::vector<std::string>{"iPSee <b>this."}));
}

TEST(SentenceShape, RoomAndMemory) {
  std::string para;
  for (int i = 0; i < 200; ++i) para += "0これは日本語の文です。次の文もあります。\n";
  int r = -5;
  // The limit of 600 is far below the text, so the call returns 1 for output cut short. What is
  // there still ends with a complete line.
  std::string out = Shape(para, false, &r, 600);
  EXPECT_EQ(r, 1);
  EXPECT_LT(out.size(), 600u);
  EXPECT_EQ(out.back(), '\n');
  // Whole output: 0.
  Shape("0短い。\n", false, &r);
  EXPECT_EQ(r, 0);
  // Absent text resets the statistics.
  ShapeState st;
  // A value other than the default of 70 proves that the call without text resets it.
  st.averageLength = 3;
  EXPECT_EQ(ShapeTranslatedText(st, nullptr, 0, nullptr), 0);
  EXPECT_EQ(st.averageLength, 70);
}

TEST(SentenceShape, LongLineIsCutAtCommaOrBlank) {
  std::string words;
  while (words.size() < 3000) words += "word, ";
  auto lines = Lines(Shape("0" + words + "\n"));
  ASSERT_GT(lines.size(), 2u);
  // The cut may fall after a comma or a blank or at the end of a word, so a line that ended inside
  // "word" would fail here.
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 1024u);
    EXPECT_EQ(l.back() == ',' || l.back() == ' ' || l.back() == 'd', true) << l;
  }
}

TEST(SentenceShape, IndentationLevelsCarryOver) {
  ShapeState st;
  std::string para = "0first line of text here that is long enough to join with\n4deeper line of text\n";
  para.resize(4096);
  long len = 0;
  ShapeTranslatedText(st, para.data(), 4096, &len);
  EXPECT_EQ(st.levelCount, 2);
  EXPECT_EQ(st.levels[1], 4);
  auto lines = Lines(para.c_str());
  ASSERT_GE(lines.size(), 1u);
  // The state still knows the levels 0 and 4 from the first paragraph. Coming back to indentation
  // 2 replaces the 4, so the count stays at 2.
  std::string next = "2back\n";
  next.resize(64);
  ShapeTranslatedText(st, next.data(), 64, &len);
  EXPECT_EQ(st.levelCount, 2);
  EXPECT_EQ(st.levels[1], 2);
}

TEST(SentenceServer, StateIsPerClient) {
  ShapeState a = NewServerShapeState(), b = NewServerShapeState();
  std::string def = "0%define sepaword%\n0and|\n";
  def.resize(128);
  long len = 0;
  // The word list is stored in state a and used in its later calls. State b receives the same
  // sentence and must leave it in one piece.
  EXPECT_EQ(SeparateSentence(a, def.data(), 128, &len), 0);
  std::string t1 = "0cats and dogs\n", t2 = t1;
  t1.resize(128);
  t2.resize(128);
  SeparateSentence(a, t1.data(), 128, &len);
  SeparateSentence(b, t2.data(), 128, &len);
  EXPECT_STREQ(t1.c_str(), "iPcats and\n  dogs\n");
  EXPECT_STREQ(t2.c_str(), "iPcats and dogs\n");
  // The call-local form never keeps words.
  std::string d2 = def;
  SeparateSentence(d2.data(), 128, &len);
  std::string t3 = "0cats and dogs\n";
  t3.resize(128);
  SeparateSentence(t3.data(), 128, &len);
  EXPECT_STREQ(t3.c_str(), "iPcats and dogs\n");
  // The editor's process-wide state is untouched.
  EXPECT_EQ(EditorShapeState().wordCount, 0);
}

TEST(SentenceServer, UnterminatedBufferStaysInside) {
  char buf[16];
  // No NUL is written anywhere, so the size argument is the single limit on reading. The
  // two-character header does not fit on top of the text either, and the result has to be
  // shortened to leave room for its own NUL.
  std::memset(buf, 'a', sizeof buf);
  buf[0] = '0';
  long len = 0;
  int r = SeparateSentence(buf, sizeof buf, &len);
  EXPECT_GE(r, 0);
  EXPECT_LE(len, 16);
  EXPECT_EQ(buf[len - 1], 0);
}

TEST(SentenceTags, ScanAndRestore) {
  struct Case {
    const char* sentence;
    const char* plain;
    std::vector<SentenceTagEntry> entries;
    const char* translation;
    const char* restored;
  };
  // An entry holds the first and last byte of its span in the plain text, so "click" is 0 to 4. An
  // empty link gets a null placeholder of six bytes, 3 to 8, as there would be nothing to mark
  // otherwise. A link that is never closed runs to the end of the sentence, and restoring does not
  // invent a closing tag.
  const Case cases[] = {
      {"<A HREF=\"x\">click</A> here", "click here", {{0, 4, 0, 0}}, "click here", "<A HREF=\"x\">click</A> here"},
      {"go <a href=\"y\"></a>now", "go <null>now", {{3, 8, 0, 0}}, "go <null>now", "go <a href=\"y\"></a>now"},
      {"an <IMG SRC=\"p.gif\"> picture", "an <IMG> picture", {{3, 7, 0, 0}}, "an <IMG> picture",
       "an <IMG SRC=\"p.gif\"> picture"},
      {"\\[&amp;\\] and \\[x\\]", "\\[&amp;\\] and x", {}, "", ""},
      {"open <a href=\"z\">end", "open end", {{5, 7, 0, 0}}, "open end", "open <a href=\"z\">end"},
  };
  for (const auto& c : cases) {
    SentenceTagTable t;
    char plain[256];
    int n = HtmlScanTag(c.sentence, plain, sizeof plain, &t, nullptr, 0);
    EXPECT_STREQ(plain, c.plain) << c.sentence;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.plain)));
    ASSERT_EQ(t.count, static_cast<int>(c.entries.size())) << c.sentence;
    for (int k = 0; k < t.count; ++k) {
      EXPECT_EQ(t.entries[k].start, c.entries[static_cast<std::size_t>(k)].start) << c.sentence;
      EXPECT_EQ(t.entries[k].end, c.entries[static_cast<std::size_t>(k)].end) << c.sentence;
    }
    // An empty translation means the case tests scanning alone.
    if (!*c.translation) continue;
    char out[256];
    RestoreTags(c.translation, out, sizeof out, &t, nullptr);
    EXPECT_STREQ(out, c.restored) << c.sentence;
  }
}

TEST(SentenceTags, MarksTravelWithTheTranslation) {
  SentenceTagTable t;
  char plain[128];
  HtmlScanTag("<a href=\"u\">click</a> here", plain, sizeof plain, &t, nullptr, 0);
  std::uint8_t marks[common::kRangeMarksBytes];
  ASSERT_EQ(TagTableToMarks(&t, marks, sizeof marks), 200);
  common::RangeMarks m = common::decodeRangeMarks(marks, sizeof marks);
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.marks[0].kind, 15);
  // The server maps the span onto the English "Click".
  m.marks[0].start = 6;
  m.marks[0].end = 10;
  common::encodeRangeMarks(m, marks, sizeof marks);
  // The marks carry kinds and positions but no tag text. The table has to be the one filled by the
  // scan, because RestoreTags takes the link's address from it.
  ASSERT_EQ(TagTableFromMarks(marks, sizeof marks, &t), 0);
  char out[128];
  // The last argument wraps the whole sentence: what stands before the tab goes in front and what
  // follows it goes behind.
  RestoreTags("Here, Click.", out, sizeof out, &t, "<p>\t</p>");
  EXPECT_STREQ(out, "<p>Here, <a href=\"u\">Click</a>.</p>");
  common::RangeMarks none;
  common::encodeRangeMarks(none, marks, sizeof marks);
  EXPECT_EQ(TagTableFromMarks(marks, sizeof marks, &t), -1);
}

TEST(SentenceTags, TrailingTagsAndLimits) {
  SentenceTagTable t;
  char plain[512], trailing[512];
  // With a trailing buffer, simple tags leave the plain text and are gathered there after a tab.
  // Without one, as in the next call, the tag stays in the sentence.
  HtmlScanTag("text <b>bold</b> end", plain, sizeof plain, &t, trailing, sizeof trailing);
  EXPECT_STREQ(plain, "text bold end");
  EXPECT_STREQ(trailing, "\t<b></b>");
  HtmlScanTag("a <b> c", plain, sizeof plain, &t, nullptr, 0);
  EXPECT_STREQ(plain, "a <b> c");
  // More than 31 images: the rest keep their placeholders, nothing overflows.
  std::string many;
  // Each tag is 52 bytes long, so 19 of them come to 988 and the 1,024-byte pool can run out well
  // before the 31 entries do. Both limits have to hold.
  for (int i = 0; i < 40; ++i) many += "<img src=\"" + std::string(40, 'x') + "\">";
  std::string big(4096, '\0');
  HtmlScanTag(many.c_str(), big.data(), big.size(), &t, nullptr, 0);
  EXPECT_LE(t.count, 31);
  EXPECT_LE(t.poolUsed, 1024);
  // A plain buffer too small is filled up to its size.
  char tiny[8];
  HtmlScanTag("a long sentence without tags", tiny, sizeof tiny, &t, nullptr, 0);
  EXPECT_EQ(std::strlen(tiny), 7u);
  CopyWithoutTags("<b>x</b>", plain, sizeof plain, &t, trailing, sizeof trailing);
  EXPECT_STREQ(plain, "<b>x</b>");
  EXPECT_EQ(t.count, 0);
  char stripped[64];
  // The second byte of the katakana in Shift_JIS is 0x5C, the same as a backslash. The copy has to
  // step over whole characters, or it would take that byte for the start of a mark. Four single
  // bytes and one double-byte character make 6.
  EXPECT_EQ(StripProtectMarkersCopy("a\\[<b>\\]ソ\\]", stripped), 6);
  EXPECT_STREQ(stripped, "a<b>ソ");
}

TEST(SentenceTags, InsertKeepsOrder) {
  SentenceTagTable t;
  EXPECT_EQ(TagTableInsert(&t, 5, 9, 0), 0);
  EXPECT_EQ(TagTableInsert(&t, 1, 3, 0), 0);
  // The result is the place taken in the table. With equal starts the shorter span goes first, so
  // 5 to 9 moves to place 2. The loop then fills the table to its 31 entries, and one more is
  // refused with -1.
  EXPECT_EQ(TagTableInsert(&t, 5, 6, 0), 1);
  EXPECT_EQ(t.entries[2].end, 9);
  for (int i = 3; i < 31; ++i) TagTableInsert(&t, 20 + i, 21 + i, 0);
  EXPECT_EQ(TagTableInsert(&t, 0, 0, 0), -1);
}

TEST(SentenceClaims, IntroductionSetsClaimMode) {
  ShapeState st;
  // The introduction counts only when claimSwitch is on; the same words leave a state without it
  // unchanged.
  st.claimSwitch = true;
  DetectClaimIntro(st, "What is claimed is:");
  EXPECT_TRUE(st.claimMode);
  ShapeState off;
  DetectClaimIntro(off, "What is claimed is:");
  EXPECT_FALSE(off.claimMode);
  ShapeState st2;
  st2.claimSwitch = true;
  std::string para = "0We claim:\n01. A device comprising a part.\n";
  para.resize(1024);
  long len = 0;
  ShapeTranslatedText(st2, para.data(), 1024, &len);
  auto lines = Lines(para.c_str());
  ASSERT_GE(lines.size(), 2u);
  // The introduction takes effect while its own paragraph is being shaped, so the very next line
  // already has C in its header.
  EXPECT_EQ(lines[1][0], 'C');
}
