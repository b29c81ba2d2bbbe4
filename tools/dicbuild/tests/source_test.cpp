/*
 * Checks how a line of dictionary source becomes an Entry, and what is reported when it cannot.
 * Single lines go through parseSourceLine and the result is compared field by field: head, reading
 * and attributes, then senses with their case slots and translations. Refused lines are checked
 * through the text of the ParseError. Further tests cover stems and the room keys take in a
 * record, then whole texts and files, which add line joining and line numbers. The last test
 * formats each entry of the base vocabulary and parses it again, so the parser and formatEntry
 * have to change together.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dicbuild/source.h"
#include "dicbuild/textconv.h"
#include "dicbuild/vocab.h"
#include "test_util.h"

namespace dicbuild {
namespace {

// Source lines are UTF-8; narrow literals in this file are Shift-JIS, so a
// source line is written as u8"..." and passed through this.
std::string line(const char8_t* s) { return reinterpret_cast<const char*>(s); }

Entry parseOk(const std::string& text) {
  Entry e;
  bool isEntry = false;
  ParseError err;
  EXPECT_TRUE(parseSourceLine(text, "t.src", 1, e, isEntry, err)) << err.text();
  EXPECT_TRUE(isEntry);
  return e;
}

TEST(SourceLine, VerbWithCaseFrameAndItems) {
  Entry e = parseOk(line(u8"読む よむ 動詞/マ行五段 +讀む : @が:名詞:HUM @を?:N:CON,INT = $1 read/E_V/forms=read,read,reading,reads $2"));
  EXPECT_EQ(e.head, "読む");
  EXPECT_EQ(e.reading, "よむ");
  EXPECT_EQ(e.pos, "動詞");
  EXPECT_EQ(e.infl, "マ行五段");
  // The ending is counted in characters, not Shift-JIS bytes: む is 1 here, and する in a later case
  // is 2.
  EXPECT_EQ(e.ending, 1);
  ASSERT_EQ(e.keys.size(), 1u);
  // The + only marks an extra key and is dropped; the key keeps its inflection ending at this
  // stage.
  EXPECT_EQ(e.keys[0], "讀む");
  ASSERT_EQ(e.senses.size(), 1u);
  const Sense& s = e.senses[0];
  ASSERT_EQ(s.slots.size(), 2u);
  EXPECT_EQ(s.slots[0].particle, "が");
  EXPECT_EQ(s.slots[0].pos, "名詞");
  // Code names such as HUM are stored as the Japanese value they stand for, so comparisons are
  // made against that value and not the code.
  EXPECT_EQ(s.slots[0].feat, std::vector<std::string>{"人間"});
  EXPECT_FALSE(s.slots[0].optional);
  EXPECT_EQ(s.slots[1].particle, "を");
  // The ? directly after the particle makes the slot optional; が above has none and stays
  // required.
  EXPECT_TRUE(s.slots[1].optional);
  EXPECT_EQ(s.slots[1].pos, "名詞");  // the code name N
  EXPECT_EQ(s.slots[1].feat, (std::vector<std::string>{"具体物", "知的生産物"}));
  ASSERT_EQ(s.translations.size(), 1u);
  const auto& w = s.translations[0].words;
  ASSERT_EQ(w.size(), 3u);
  // A $ number becomes a word of its own with caseNo set and no text, while a literal word has
  // text and caseNo 0. So "$1 read $2" gives three words, with read at index 1.
  EXPECT_EQ(w[0].caseNo, 1);
  EXPECT_FALSE(w[0].hasText);
  EXPECT_TRUE(w[1].hasText);
  EXPECT_EQ(w[1].caseNo, 0);
  EXPECT_EQ(w[1].text, "read");
  EXPECT_EQ(w[1].epos, "英動詞");
  EXPECT_EQ(w[1].forms, (std::vector<std::string>{"read", "read", "reading", "reads"}));
  EXPECT_EQ(w[2].caseNo, 2);
}

TEST(SourceLine, EveryKindOfValue) {
  struct Case {
    const char8_t* text;
    std::function<void(const Entry&)> check;
  };
  // Each line packs several notations together, and its check looks only at what that line adds.
  // Attributes before the colon land in e.attr, those after it in the sense's own attr.
  const Case cases[] = {
      {u8"静かな しずかな 形容詞/形容動詞型 : @が:名詞 = $1 be/英動詞 quiet/英形容詞/usage=PRED/aloc=PREP",
       [](const Entry& e) {
         EXPECT_EQ(e.ending, 1);
         // Index 2, since $1 is word 0 and be is word 1.
         const EnglishWord& a = e.senses[0].translations[0].words[2];
         EXPECT_EQ(a.usage, "述語用法");
         EXPECT_EQ(a.aloc, "前置");
       }},
      {u8"電車 でんしゃ 名詞 feat=GON : = train/E_N/C/de=by/ni=\"on board\" ; \"railway train\"/E_N/UC/SL/indef=NOINDEF/def=DEF_ALWAYS/an",
       [](const Entry& e) {
         EXPECT_EQ(e.attr.feat, std::vector<std::string>{"バス・電車"});
         const auto& t = e.senses[0].translations;
         // A semicolon separates translations inside one sense; the | used in a later case starts
         // a new sense with its own slots.
         ASSERT_EQ(t.size(), 2u);
         EXPECT_EQ(t[0].words[0].count, "可算");
         EXPECT_TRUE(t[0].words[0].hasDe);
         EXPECT_EQ(t[0].words[0].de, "by");
         // Quotes let an option value contain a space, as they do for the English text itself.
         EXPECT_EQ(t[0].words[0].ni, "on board");
         EXPECT_EQ(t[1].words[0].text, "railway train");
         EXPECT_EQ(t[1].words[0].count, "非可算");
         EXPECT_EQ(t[1].words[0].number, "単数");
         EXPECT_EQ(t[1].words[0].indefinite, "不定冠詞なし");
         EXPECT_EQ(t[1].words[0].definite, "定冠詞常用");
         EXPECT_TRUE(t[1].words[0].an);
       }},
      {u8"神奈川 かながわ 名詞 cat=CAT_KEN : = Kanagawa",
       [](const Entry& e) {
         EXPECT_EQ(e.catcode, "CAT_県");
         EXPECT_EQ(e.senses[0].translations[0].words[0].text, "Kanagawa");
         // Without a slash part the word is still accepted and its part of speech stays empty.
         EXPECT_EQ(e.senses[0].translations[0].words[0].epos, "");
       }},
      {u8"全然 ぜんぜん 副詞 mpos=M_V fneg=否定と呼応 tense=TENSE_PAST : unmod jaat=JAAT jspec=12 = \"at all\"/E_D/dloc=sentend",
       [](const Entry& e) {
         EXPECT_EQ(e.attr.mpos, "動詞修飾");
         // Written in Japanese in the source line, unlike mpos and tense beside it: a value may be
         // given directly instead of by code name.
         EXPECT_EQ(e.attr.fneg, "否定と呼応");
         EXPECT_EQ(e.attr.tense, "過去");
         EXPECT_TRUE(e.senses[0].attr.unmodified);
         EXPECT_EQ(e.senses[0].attr.jaat, "日限定用法のみ");
         EXPECT_EQ(e.senses[0].attr.jspec, 12);
         EXPECT_EQ(e.senses[0].translations[0].words[0].dloc, "文末");
       }},
      {u8"彼女 かのじょ 名詞 person=THI sex=FEM type=COMMON : feat=HUM = she/E_I",
       [](const Entry& e) {
         EXPECT_EQ(e.attr.person, "三人称");
         EXPECT_EQ(e.attr.sex, "女性");
         EXPECT_EQ(e.attr.nounType, "普通名詞");
         EXPECT_EQ(e.senses[0].attr.feat, std::vector<std::string>{"人間"});
       }},
      {u8"思う おもう 動詞/ワ行五段 : rinfo=STAT @が:名詞:!NEG,PST @を?:名詞 = rinfo=FUT $1 think/E_V/infl $2/g=that,to | @が:名詞 = $1 believe/E_V",
       [](const Entry& e) {
         ASSERT_EQ(e.senses.size(), 2u);
         EXPECT_EQ(e.senses[0].rinfo, std::vector<std::string>{"STAT"});
         // rinfo can be set in three places: on the sense, on a slot after '!', and on a
         // translation after '='. The codes are kept as written, not turned into Japanese as feat
         // values are.
         EXPECT_EQ(e.senses[0].slots[0].rinfo, (std::vector<std::string>{"NEG", "PST"}));
         EXPECT_EQ(e.senses[0].translations[0].rinfo, std::vector<std::string>{"FUT"});
         EXPECT_TRUE(e.senses[0].translations[0].words[1].inflects);
         EXPECT_EQ(e.senses[0].translations[0].words[2].ginfo, (std::vector<std::string>{"that", "to"}));
       }},
      {u8"勉強する べんきょうする 動詞/S1 +べんきょうする : @が:名詞 = $1 study/E_V/no=0",
       [](const Entry& e) {
         EXPECT_EQ(e.infl, "サ変１");
         // The code S1 selects サ変１, whose ending する is two characters, leaving 勉強 as the stem.
         EXPECT_EQ(e.ending, 2);
       }},
      {u8"__unknown_v - 動詞 : @が:名詞 @を:名詞 = $1 unknown/E_V $2",
       [](const Entry& e) {
         EXPECT_EQ(e.ending, 0);
         // A lone - in the reading column means no reading and is stored as an empty string.
         EXPECT_EQ(e.reading, "");
       }},
      {u8"彼 - 代名詞 : = \"he \\\"himself\\\"\"/E_PN  # a comment",
       [](const Entry& e) { EXPECT_EQ(e.senses[0].translations[0].words[0].text, "he \"himself\""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(line(c.text));
    c.check(parseOk(line(c.text)));
  }
}

// Each line breaks one rule, and the message has to name what was expected at that point.
// Rewording a parser message means changing the matching text here.
TEST(SourceLine, MalformedLinesGiveFileLineAndWhatWasExpected) {
  struct Case {
    const char8_t* text;
    const char8_t* expected;  // part of the message (UTF-8, as printed)
  };
  // The limit on a $ number is the sense's own slot count: one slot gives "up to 1", no slots "up
  // to 0". Extra keys are checked against the inflection as well, so いく passes for 行く while ゆく is
  // refused.
  const Case cases[] = {
      {u8"読む よむ", u8"expected: head word, reading"},
      {u8"読む よむ 動詞/マ行五段 @が:名詞 = $1 read", u8"expected +key, cat=, an attribute or ':'"},
      {u8"読む よむ 動詞/マ行五段 :", u8"expected at least one sense"},
      {u8"読む よむ 動詞/マ行五段 : @が:名詞 $1 read", u8"expected a sense attribute, a case slot"},
      {u8"読む よむ 名刺 : = read", u8"expected a part of speech (a POS value), got '名刺'"},
      {u8"読む よむ 動詞/五段 : = read", u8"expected an inflection type"},
      {u8"読む よむ 動詞/一段 : = read/E_V", u8"expected a head word whose ending fits 動詞/一段"},
      {u8"読む よむ 動詞/マ行五段 : @が:名詞 = $2 read/E_V", u8"expected a case-slot number up to 1"},
      {u8"読む よむ 動詞/マ行五段 : @ぬ:名詞 = $1 read/E_V", u8"expected a case particle"},
      {u8"本 ほん 名詞 : feat=BOOK = book", u8"expected a semantic category"},
      {u8"本 ほん 名詞 : = book/E_X", u8"expected an English part of speech"},
      {u8"本 ほん 名詞 : = \"book", u8"expected a closing double quote"},
      {u8"本 ほん 名詞 : = book |", u8"expected a sense after '|'"},
      {u8"本 ほん 名詞 : = book ;", u8"expected at least one English item"},
      {u8"本 ほん 名詞 : =", u8"expected the English of the sense"},
      {u8"本 ほん 名詞 +a +b +c +d +e +f +g : = book", u8"expected at most 6 extra keys"},
      {u8"本 ほん 名詞 cat=CAT_XX : = book", u8"expected a category code"},
      {u8"本 ほん 名詞 cat=CAT_KEN : = $1", u8"expected a case-slot number up to 0"},
      {u8"本 ほん 名詞 : = 𠮷/E_N", u8"Shift-JIS"},
      {u8"本 ほん 名詞 : jspec=x = book", u8"expected a special number"},
      {u8"行く いく 動詞/カ変１ +いく +ゆく : @が:名詞 = $1 go/E_V", u8"expected an extra key whose ending fits 動詞/カ変１, got 'ゆく'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(line(c.text));
    Entry e;
    bool isEntry = false;
    ParseError err;
    EXPECT_FALSE(parseSourceLine(line(c.text), "fix.src", 7, e, isEntry, err));
    // rfind with position 0 tests for a prefix: the message must begin with the file name and line
    // passed in.
    EXPECT_EQ(err.text().rfind("fix.src:7: ", 0), 0u) << err.text();
    EXPECT_NE(err.message.find(line(c.expected)), std::string::npos) << err.message;
  }
  // A NUL would cut a stored key short.
  Entry e;
  bool isEntry = false;
  ParseError err;
  // The length 22 is given explicitly because a plain char pointer would end the string at the
  // NUL, after 7 bytes, and the parser would never see it.
  EXPECT_FALSE(parseSourceLine(std::string("\xE6\x9C\xAC \xE3\x81\xBB\0\xE3\x82\x93 N : = book", 22), "fix.src", 7, e,
                               isEntry, err));
  EXPECT_EQ(err.text(), "fix.src:7: expected text without NUL bytes");
}

TEST(SourceLine, KeysMustEndWithinTheFirst128RecordBytes) {
  // 16 header bytes; head stem (2 + NUL), reading stem (4 + NUL), then keys.
  std::string keys;
  for (int i = 0; i < 6; ++i) keys += " +" + std::string(16, 'k');  // 17 bytes each
  Entry ok = parseOk(line(u8"本 ほん 名詞") + keys + " : = book");
  // Each string counts its bytes plus a NUL: 16 + 3 + 5 + 102 = 126, just inside the limit of 128.
  EXPECT_EQ(keyAreaEnd(ok), 16 + 3 + 5 + 6 * 17);  // 126
  // Swaps the last 16-byte key for one of 21 bytes; cutting 16 characters leaves its " +" in
  // place. The key area would then end at 24 + 5 * 17 + 22 = 131, past the limit.
  std::string longer = line(u8"本 ほん 名詞") + keys.substr(0, keys.size() - 16) + std::string(21, 'k') + " : = book";
  Entry e;
  bool isEntry = false;
  ParseError err;
  EXPECT_FALSE(parseSourceLine(longer, "k.src", 3, e, isEntry, err));
  EXPECT_NE(err.message.find("first 128 bytes"), std::string::npos) << err.message;
}

TEST(SourceLine, StemsDropTheInflectionEnding) {
  struct Case {
    const char* head;
    const char* pos;
    const char* infl;
    // Characters to cut from the head, 0 for words that do not inflect, or -1 when the head does
    // not fit the part of speech and inflection.
    int ending;
    const char* stem;
  };
  const Case cases[] = {
      {"食べる", "動詞", "一段", 1, "食べ"},       {"来る", "動詞", "カ変２", 1, "来"},
      {"行く", "動詞", "カ変１", 1, "行"},         {"勉強する", "動詞", "サ変１", 2, "勉強"},
      {"信じる", "動詞", "ザ変１", 2, "信"},       {"美しい", "形容詞", "形容詞型", 1, "美し"},
      {"静かな", "形容詞", "形容動詞型", 1, "静か"}, {"学生", "名詞", "無活用", 0, "学生"},
      {"とても", "副詞", "無活用", 0, "とても"},   {"彼", "代名詞", "無活用", 0, "彼"},
      {"読む", "動詞", "一段", -1, ""},            {"静か", "形容詞", "形容動詞型", -1, ""},
      {"彼", "代名詞", "一段", -1, ""},
      // する is all inflection: its record is keyed by the stem す (the
      // other stems are records of their own); a longer word is サ変１.
      {"する", "動詞", "サ変３", 1, "す"},         {"愛する", "動詞", "サ変３", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(u8(c.head));
    int n = endingLength(c.head, c.pos, c.infl);
    EXPECT_EQ(n, c.ending);
    // A refused combination has no stem, so stemOf is called only with a length of 0 or more.
    if (n >= 0) {
      EXPECT_EQ(stemOf(c.head, n), c.stem);
    }
  }
}

TEST(SourceText, ContinuationCommentsAndLineNumbers) {
  std::string text = line(u8"# heading\n\n行く いく 動詞/カ変１ : @が:名詞 = \\\n   $1 go/E_V\r\n本 ほん 名詞 : = book\n本 ほん 名刺 : = book\n");
  std::vector<Entry> out;
  ParseError err;
  EXPECT_FALSE(parseSourceText(text, "c.src", out, err));
  EXPECT_EQ(err.line, 6);
  // Entries read before the failing line stay in the output.
  ASSERT_EQ(out.size(), 2u);
  // A joined entry takes the number of its first physical line, 3, not that of its continuation.
  EXPECT_EQ(out[0].line, 3);
  EXPECT_EQ(out[0].senses[0].translations[0].words[1].text, "go");
  EXPECT_EQ(out[1].line, 5);
}

TEST(SourceText, UnreadableFileIsAnError) {
  std::vector<Entry> out;
  ParseError err;
  EXPECT_FALSE(parseSourceFile("/nonexistent/x.src", out, err));
  EXPECT_EQ(err.text(), "/nonexistent/x.src:0: cannot be read");
}

// Every entry of the base vocabulary reads back unchanged from its formatted line.
TEST(SourceText, BaseVocabularyParsesAndRoundTrips) {
  std::vector<Entry> entries;
  ParseError err;
  ASSERT_TRUE(parseSourceFile(test::sourceDir() + "/data/base.src", entries, err)) << err.text();
  EXPECT_GT(entries.size(), 250u);
  int templates = 0, categories = 0;
  for (const Entry& e : entries) {
    if (e.head.rfind("__unknown_", 0) == 0) ++templates;
    if (!e.catcode.empty()) ++categories;
    Entry back;
    bool isEntry = false;
    std::string text = formatEntry(e);
    ASSERT_TRUE(parseSourceLine(text, "rt", 1, back, isEntry, err)) << err.text() << "\n" << text;
    EXPECT_TRUE(back == e) << text;
  }
  // An exact count: adding or removing an __unknown_ head in base.src has to be matched here,
  // while the other totals are only lower bounds.
  EXPECT_EQ(templates, 5);
  EXPECT_GT(categories, 50);
}

}  // namespace
}  // namespace dicbuild
