#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "dicbuild/edict.h"
#include "engine/cf_particle.h"
#include "engine/sem.h"
#include "engine/val.h"
#include "dicbuild/source.h"
#include "dicbuild/textconv.h"
#include "dicbuild/vocab.h"
#include "test_util.h"
#include "wordnet_fixture.h"

namespace dicbuild {

namespace {

struct Fixture {
  WordNet wn;
  LexfileTable lex;
  EnglishForms forms;
  Fixture() {
    test::MiniWordNet m;
    m.load(wn);
    forms.addVerbExceptions(m.verbExc);
    forms.addNounExceptions(m.nounExc);
    forms.addAdjExceptions(m.adjExc);
    std::string err;
    EXPECT_TRUE(lex.load(test::sourceDir() + "/data/wordnet_lexfiles.tsv", err)) << err;
  }
};

// One English item written compactly: "$1", "eat:英動詞", with forms after '='.
std::string itemText(const EnglishWord& w) {
  if (!w.hasText) return "$" + std::to_string(w.caseNo);
  std::string s = u8(w.text) + ":" + u8(w.epos);
  if (!w.count.empty()) s += ":" + u8(w.count);
  if (!w.number.empty()) s += ":" + u8(w.number);
  if (!w.forms.empty()) {
    s += "=";
    for (size_t i = 0; i < w.forms.size(); ++i) s += (i ? "," : "") + u8(w.forms[i]);
  }
  return s;
}
std::string items(const Translation& t) {
  std::string s;
  for (const EnglishWord& w : t.words) {
    if (!s.empty()) s += ' ';
    s += itemText(w);
  }
  return s;
}
std::string slots(const Sense& s) {
  std::string out;
  for (const CaseSlot& c : s.slots) out += u8(c.particle) + (c.optional ? "?" : "");
  return out;
}

TEST(EdictTags, MapOntoPartsOfSpeechAndInflectionTypes) {
  struct Case {
    const char* tag;
    const char* head;
    const char* pos;
    const char* infl;
    const char* suffix;
  };
  const Case cases[] = {
      {"n", "本", "名詞", "無活用", ""},           {"n-t", "今日", "名詞", "無活用", ""},
      {"v1", "食べる", "動詞", "一段", ""},        {"v5k", "書く", "動詞", "カ行五段", ""},
      {"v5k-s", "行く", "動詞", "カ変１", ""},     {"v5g", "泳ぐ", "動詞", "ガ行五段", ""},
      {"v5s", "話す", "動詞", "サ行五段", ""},     {"v5t", "待つ", "動詞", "タ行五段", ""},
      {"v5n", "死ぬ", "動詞", "ナ行五段", ""},     {"v5b", "遊ぶ", "動詞", "バ行五段", ""},
      {"v5m", "読む", "動詞", "マ行五段", ""},     {"v5r", "帰る", "動詞", "ラ行五段", ""},
      {"v5r-i", "ある", "動詞", "ラ行五段", ""},   {"v5u", "買う", "動詞", "ワ行五段", ""},
      {"v5u-s", "問う", "動詞", "ワ行五段", ""},   {"vk", "来る", "動詞", "カ変２", ""},
      {"vk", "やってくる", "動詞", "カ変３", ""}, {"vs", "勉強", "動詞", "サ変１", "する"},
      {"vs-s", "愛する", "動詞", "サ変２", ""},    {"vz", "信ずる", "動詞", "ザ変１", ""},
      {"adj-i", "速い", "形容詞", "形容詞型", ""}, {"adj-na", "静か", "形容詞", "形容動詞型", "な"},
      {"adj-t", "堂々", "形容詞", "形容動詞たる型", "たる"}, {"adv", "とても", "副詞", "無活用", ""},
      {"adj-no", "空", "形容詞", "形容動詞の型", "の"},
      {"conj", "しかし", "接続詞", "無活用", ""}, {"int", "ああ", "感動詞", "無活用", ""},
      {"pn", "彼", "名詞", "無活用", ""},       {"ctr", "本", "助数詞", "無活用", ""},
      {"suf", "さん", "接尾語", "無活用", ""},     {"pref", "お", "接頭語", "無活用", ""},
      {"exp", "といった", "", "", ""},            {"prt", "が", "", "", ""},
      {"aux-v", "たい", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    TagMapping m = mapEdictTag(c.tag, c.head);
    EXPECT_EQ(m.pos, c.pos);
    EXPECT_EQ(m.infl, c.infl);
    EXPECT_EQ(m.suffix, c.suffix);
    if (!m.pos.empty()) {
      // Every mapping gives a head word the inflection patterns accept.
      std::string head = std::string(c.head) + m.suffix;
      EXPECT_GE(endingLength(head, m.pos, m.infl), 0) << u8(head);
    }
  }
}

TEST(EdictGloss, EnglishItemShapes) {
  Fixture f;
  struct Case {
    const char* gloss;
    const char* pos;
    bool vt;
    const char* slots;
    const char* items;  // empty: the gloss gives nothing
  };
  const Case cases[] = {
      {"to eat", "動詞", true, "がを", "$1 eat:英動詞=ate,eaten,eating,eats $2"},
      {"to go (somewhere)", "動詞", false, "が", "$1 go:英動詞=went,gone,going,goes"},
      {"to read", "動詞", true, "がを", "$1 read:英動詞=read,read,reading,reads $2"},
      {"to walk", "動詞", false, "が", "$1 walk:英動詞"},
      {"to watch", "動詞", true, "がを", "$1 watch:英動詞=watched,watched,watching,watches $2"},
      {"to wait for someone", "動詞", true, "がを", "$1 wait:英動詞 for:英前置詞 $2"},
      {"to look after", "動詞", true, "がを", "$1 look:英動詞 after:英前置詞 $2"},
      {"to get up", "動詞", false, "が", "$1 get:英動詞=got,gotten,getting,gets up:英副詞小辞"},
      {"to take place", "動詞", false, "が", "$1 take:英動詞=took,taken,taking,takes place:英無品詞"},
      {"to be tired", "動詞", false, "が", "$1 be:英動詞 tired:英形容詞"},
      {"beautiful", "形容詞", false, "が", "$1 be:英動詞 beautiful:英形容詞"},
      {"pretty (e.g. flower)", "形容詞", false, "が", "$1 be:英動詞 pretty:英形容詞=prettier,prettiest"},
      {"to be quiet", "形容詞", false, "が", "$1 be:英動詞 quiet:英形容詞"},
      {"student (esp. a university student)", "名詞", false, "", "student:英名詞:可算"},
      {"a newspaper", "名詞", false, "", "newspaper:英名詞:可算"},
      // Mass nouns stay uncountable whatever file a later sense lies in
      // (information as a group) or the first one (furniture as an artifact).
      {"information", "名詞", false, "", "information:英名詞:非可算"},
      {"furniture", "名詞", false, "", "furniture:英名詞:非可算"},
      {"sun", "名詞", false, "", "sun:英名詞:可算"},
      {"water", "名詞", false, "", "water:英名詞:非可算"},
      {"mouse", "名詞", false, "", "mouse:英名詞:可算=mice"},
      // A plural form names several things; a plural WordNet lists as a
      // mass noun of its own does not (data, in a countable file).
      {"chopsticks", "名詞", false, "", "chopsticks:英名詞:可算:複数"},
      {"teeth", "名詞", false, "", "teeth:英名詞:可算:複数"},
      {"data", "名詞", false, "", "data:英名詞:非可算"},
      {"telephone call", "名詞", false, "", "telephone call:英名詞"},
      {"Tokyo", "名詞", false, "", "Tokyo:英名詞"},
      {"slowly", "副詞", false, "", "slowly:英副詞"},
      {"\"diff\"", "名詞", false, "", "diff:英名詞"},
      {"... street", "名詞", false, "", "street:英名詞"},
      {"to be ...-ing", "動詞", false, "", ""},
      {"how ...!", "副詞", false, "", ""},
      {"(something)", "名詞", false, "", ""},
      {"to run", "名詞", false, "", ""},
      {"cafe\xc3\xa9", "名詞", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gloss);
    Sense s;
    bool ok = glossToSense(c.gloss, c.pos, c.vt, !c.vt, &f.wn, &f.lex, &f.forms, s);
    if (!*c.items) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(slots(s), u8(c.slots));
    ASSERT_EQ(s.translations.size(), 1u);
    EXPECT_EQ(items(s.translations[0]), u8(c.items));
  }
  // Categories come from the head noun's lexicographer file.
  Sense s;
  ASSERT_TRUE(glossToSense("Tokyo", "名詞", false, false, &f.wn, &f.lex, &f.forms, s));
  EXPECT_EQ(s.attr.nounType, "固有名詞");
  EXPECT_EQ(s.attr.feat, std::vector<std::string>{"地名"});
  ASSERT_TRUE(glossToSense("student", "名詞", false, false, &f.wn, &f.lex, &f.forms, s));
  EXPECT_EQ(s.attr.feat, std::vector<std::string>{"人間"});
  ASSERT_TRUE(glossToSense("telephone call", "名詞", false, false, &f.wn, &f.lex, &f.forms, s));
  EXPECT_EQ(s.attr.feat, std::vector<std::string>{"知的生産物"});
  // A named day is a date (on Monday), a named month a month (in January);
  // other times keep their file's category.
  for (const auto& [gloss, feat] : {std::pair{"Monday", "日にち"}, {"January", "年月"}, {"hour", "時間"}}) {
    ASSERT_TRUE(glossToSense(gloss, "名詞", false, false, &f.wn, &f.lex, &f.forms, s)) << gloss;
    EXPECT_EQ(s.attr.feat, std::vector<std::string>{feat}) << gloss;
  }
}

// Reads the EDICT fixture (UTF-8 in the tree, EUC-JP like the real file).
struct Imported {
  std::vector<Entry> entries;
  ImportReport report;
  const Entry* find(const char* head, const char* pos) const {
    for (const Entry& e : entries)
      if (e.head == head && e.pos == pos) return &e;
    return nullptr;
  }
};

Imported importText(const Fixture& f, const std::string& utf8) {
  EdictImporter imp(&f.wn, &f.lex, &f.forms);
  std::istringstream in(utf8);
  std::string line;
  while (std::getline(in, line)) {
    std::string euc;
    EXPECT_TRUE(utf8ToEucjp(line, euc)) << line;
    imp.addLine(euc);
  }
  Imported r;
  r.entries = imp.finish();
  r.report = imp.report();
  return r;
}

Imported importFixture(const Fixture& f) {
  return importText(f, test::readFile(test::sourceDir() + "/data/edict_sample.txt"));
}

TEST(EdictImport, FixtureEntries) {
  Fixture f;
  Imported im = importFixture(f);
  const ImportReport& rep = im.report;
  EXPECT_NE(rep.attribution.find("Electronic Dictionary Research"), std::string::npos);
  EXPECT_EQ(rep.linesRead, 24);
  EXPECT_EQ(rep.entriesRead, 23);
  EXPECT_EQ(rep.skipped.at("malformed line"), 1);
  // 学生 がくしょう: a rare reading of the common 学生 がくせい.
  EXPECT_EQ(rep.skipped.at("rare reading of a common spelling"), 1);
  EXPECT_EQ(rep.skipped.at("part of speech not imported (expression, particle, auxiliary ...)"), 1);
  EXPECT_EQ(rep.merged, 0);  // 行く ゆく gives the entry ゆく (and merges into 行く いく)
  EXPECT_EQ(rep.entriesWritten, static_cast<long>(im.entries.size()));

  const Entry* taberu = im.find("食べる", "動詞");
  ASSERT_NE(taberu, nullptr);
  EXPECT_EQ(taberu->infl, "一段");
  EXPECT_EQ(taberu->reading, "たべる");
  EXPECT_EQ(taberu->keys, std::vector<std::string>{"たべる"});
  ASSERT_EQ(taberu->senses.size(), 2u);
  EXPECT_EQ(slots(taberu->senses[0]), u8("がを"));
  EXPECT_EQ(items(taberu->senses[0].translations[0]), u8("$1 eat:英動詞=ate,eaten,eating,eats $2"));
  EXPECT_EQ(taberu->senses[1].translations.size(), 3u);

  const Entry* iku = im.find("行く", "動詞");
  ASSERT_NE(iku, nullptr);
  EXPECT_EQ(iku->infl, "カ変１");
  EXPECT_EQ(iku->keys, (std::vector<std::string>{"いく"}));
  EXPECT_EQ(slots(iku->senses[0]), u8("が"));
  // ゆく is no spelling the 行く type's patterns find: it is a カ行五段 entry.
  const Entry* yuku = im.find("ゆく", "動詞");
  ASSERT_NE(yuku, nullptr);
  EXPECT_EQ(yuku->infl, "カ行五段");
  EXPECT_EQ(items(yuku->senses[0].translations[0]), items(iku->senses[0].translations[0]));

  const Entry* gakusei = im.find("学生", "名詞");
  ASSERT_NE(gakusei, nullptr);
  EXPECT_EQ(gakusei->reading, "がくせい");
  EXPECT_EQ(items(gakusei->senses[0].translations[0]), u8("student:英名詞:可算"));
  EXPECT_EQ(gakusei->senses[0].attr.feat, std::vector<std::string>{"人間"});

  const Entry* tokyo = im.find("東京", "名詞");
  ASSERT_NE(tokyo, nullptr);
  EXPECT_EQ(tokyo->senses[0].attr.feat, std::vector<std::string>{"地名"});

  const Entry* shizuka = im.find("静かな", "形容詞");
  ASSERT_NE(shizuka, nullptr);
  EXPECT_EQ(shizuka->infl, "形容動詞型");
  EXPECT_EQ(shizuka->reading, "しずかな");
  EXPECT_EQ(shizuka->ending, 1);
  EXPECT_EQ(items(shizuka->senses[0].translations[0]), u8("$1 be:英動詞 quiet:英形容詞"));

  ASSERT_NE(im.find("電話", "名詞"), nullptr);
  const Entry* denwasuru = im.find("電話する", "動詞");
  ASSERT_NE(denwasuru, nullptr);
  EXPECT_EQ(denwasuru->infl, "サ変１");
  EXPECT_EQ(denwasuru->keys, std::vector<std::string>{"でんわする"});
  EXPECT_EQ(items(denwasuru->senses[0].translations[0]), u8("$1 telephone:英動詞 $2"));

  const Entry* yomu = im.find("読む", "動詞");
  ASSERT_NE(yomu, nullptr);
  EXPECT_EQ(items(yomu->senses[0].translations[0]), u8("$1 read:英動詞=read,read,reading,reads $2"));

  const Entry* hayai = im.find("速い", "形容詞");
  ASSERT_NE(hayai, nullptr);
  EXPECT_EQ(hayai->infl, "形容詞型");
  const Entry* matsu = im.find("待つ", "動詞");
  ASSERT_NE(matsu, nullptr);
  EXPECT_EQ(items(matsu->senses[0].translations[0]), u8("$1 wait:英動詞 for:英前置詞 $2"));
  const Entry* nezumi = im.find("鼠", "名詞");
  ASSERT_NE(nezumi, nullptr);
  EXPECT_EQ(items(nezumi->senses[0].translations[0]), u8("mouse:英名詞:可算=mice"));
  const Entry* kuru = im.find("来る", "動詞");
  ASSERT_NE(kuru, nullptr);
  EXPECT_EQ(kuru->infl, "カ変２");
  ASSERT_NE(im.find("ゆっくり", "副詞"), nullptr);
  EXPECT_EQ(im.find("ゆっくり", "名詞"), nullptr);
  ASSERT_NE(im.find("お早う", "感動詞"), nullptr);
  const Entry* hon = im.find("本", "名詞");
  ASSERT_NE(hon, nullptr);
  EXPECT_EQ(items(hon->senses[0].translations[0]), u8("book:英名詞:可算"));
  EXPECT_EQ(hon->senses[0].translations.size(), 3u);

  // Pronouns: English pronouns with person and sex; a personal pronoun is a
  // person, whatever WordNet says of the noun its gloss spells (I as iodine).
  const Entry* watashi = im.find("私", "名詞");
  ASSERT_NE(watashi, nullptr);
  ASSERT_EQ(watashi->senses.size(), 2u);
  EXPECT_EQ(items(watashi->senses[0].translations[0]), u8("I:英人称代名詞"));
  EXPECT_EQ(items(watashi->senses[0].translations[1]), u8("me:英人称代名詞"));
  EXPECT_EQ(watashi->senses[0].attr.feat, std::vector<std::string>{"人間"});
  EXPECT_EQ(watashi->senses[0].attr.person, "一人称");
  EXPECT_EQ(items(watashi->senses[1].translations[0]), u8("private affairs:英名詞"));
  const Entry* kanojo = im.find("彼女", "名詞");
  ASSERT_NE(kanojo, nullptr);
  EXPECT_EQ(kanojo->senses[0].attr.person, "三人称");
  EXPECT_EQ(kanojo->senses[0].attr.sex, "女性");
  EXPECT_EQ(kanojo->senses[1].attr.feat, std::vector<std::string>{"人間"});

  // Common (P) entries come first; every entry reads back from its source line.
  for (const Entry& e : im.entries) {
    Entry back;
    bool isEntry = false;
    ParseError err;
    std::string text = formatEntry(e);
    ASSERT_TRUE(parseSourceLine(text, "x", 1, back, isEntry, err)) << err.text();
    EXPECT_TRUE(back == e) << text;
  }
}

// A word in 語 names a language, not the people WordNet's first sense of
// its English names; the people's own word, and a 語 read otherwise (語り
// "teller"), keep the person.
TEST(EdictImport, LanguageWordsAreNoPersons) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(u8"日本語 [にほんご] /(n) Japanese (language)/(P)/\n"
                                                              u8"ドイツ語 [ドイツご] /(n) German (language)/(P)/\n"
                                                              u8"日本人 [にほんじん] /(n) Japanese/(P)/\n"
                                                              u8"学生語 [がくせいがたり] /(n) student/\n"));
  struct Case {
    const char* head;
    const char* feat;
  };
  for (const Case& c : {Case{"日本語", "知的生産物"}, Case{"ドイツ語", "知的生産物"}, Case{"日本人", "人間"},
                       Case{"学生語", "人間"}}) {
    const Entry* e = im.find(c.head, "名詞");
    ASSERT_NE(e, nullptr) << c.head;
    EXPECT_EQ(e->senses[0].attr.feat, std::vector<std::string>{c.feat}) << c.head;
  }
}

// Kana that running text holds as particles, auxiliaries and verb forms
// does not become a word that does not inflect.
TEST(EdictImport, KanaSpellingsThatReadAsFunctionWords) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(u8"で /(conj) and then/\n"
                                                              u8"ね /(int) hey/\n"
                                                              u8"から /(n) emptiness/\n"
                                                              u8"鱒 [ます] /(n) trout/(P)/\n"
                                                              u8"下 [した] /(n) bottom/(P)/\n"
                                                              u8"沢山 [たくさん] /(adv,n) (uk) many/\n"
                                                              u8"分かる [わかる] /(v5r) to understand/(P)/\n"
                                                              u8"ごみ [ゴミ] /(n) rubbish/\n"));
  EXPECT_EQ(im.report.skipped.at("kana head word read as a particle or auxiliary"), 3);
  EXPECT_EQ(im.find("で", "接続詞"), nullptr);
  EXPECT_EQ(im.find("ね", "感動詞"), nullptr);
  EXPECT_EQ(im.find("から", "名詞"), nullptr);
  // A kanji noun keeps its reading but is not looked up by it, unless EDICT
  // says it is usually written in kana; inflecting words keep their kana keys.
  struct Keys {
    const char* head;
    const char* pos;
    std::vector<std::string> keys;
  };
  const Keys cases[] = {
      {"鱒", "名詞", {}},
      {"下", "名詞", {}},
      {"沢山", "副詞", {"たくさん"}},
      {"沢山", "名詞", {"たくさん"}},
      {"分かる", "動詞", {"わかる"}},
      {"ごみ", "名詞", {"ゴミ"}},
  };
  for (const Keys& c : cases) {
    SCOPED_TRACE(u8(c.head));
    const Entry* e = im.find(c.head, c.pos);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->keys, c.keys);
  }
  EXPECT_EQ(im.find("鱒", "名詞")->reading, "ます");
}

// The first equivalent of an entry: what the translation uses.
std::string firstItems(const Imported& im, const char* head, const char* pos) {
  const Entry* e = im.find(head, pos);
  if (!e || e->senses.empty() || e->senses[0].translations.empty()) return "(none)";
  return items(e->senses[0].translations[0]);
}

TEST(EdictImport, SuruVerbsTakeTheVerbOfTheirNounGloss) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"確認 [かくにん] /(n,vs) confirmation/check/(P)/\n"
                                  u8"削除 [さくじょ] /(n,vs) deletion/(P)/\n"
                                  u8"指定 [してい] /(n,vs) designation/\n"
                                  u8"説明 [せつめい] /(n,vs) explanation/exposition/(P)/\n"
                                  u8"抹消 [まっしょう] /(n,vs) striking out/\n"
                                  u8"設定 [せってい] /(n,vs) (1) establishment/(n,vs) (2) (comp) options setting/configuration/(P)/\n"
                                  u8"保存 [ほぞん] /(n,vs) (1) preservation/(n,vs) (2) (comp) saving (e.g. to disk)/(P)/\n"
                                  u8"電話 [でんわ] /(n,vs) telephone call/(P)/\n"
                                  u8"待機 [たいき] /(n,vs) standby/\n"
                                  u8"認識 [にんしき] /(n,vs) recognition/\n"
                                  u8"変換 [へんかん] /(n,vs) conversion/\n"
                                  u8"拡大 [かくだい] /(n,vs) expansion/\n"
                                  u8"保守 [ほしゅ] /(n,vs) maintenance/\n"
                                  u8"格納 [かくのう] /(n,vs) storage/\n"
                                  u8"許可 [きょか] /(n,vs) permission/\n"
                                  u8"圧縮 [あっしゅく] /(n,vs) compression/\n"));
  struct Case {
    const char* head;
    const char* items;
  };
  const Case cases[] = {
      {"確認する", "$1 confirm:英動詞 $2"},  // -ation
      {"削除する", "$1 delete:英動詞 $2"},   // -ion + e
      {"指定する", "$1 designate:英動詞 $2"},  // -ation + ate before the bare stem (design)
      {"説明する", "$1 explain:英動詞 $2"},  // -anation
      {"抹消する", "$1 strike:英動詞 out:英副詞小辞 $2"},
      // The computing sense comes first; a two-word noun gives its head's verb.
      {"設定する", "$1 set:英動詞=set,set,setting,sets $2"},
      {"保存する", "$1 save:英動詞 $2"},
      {"電話する", "$1 telephone:英動詞 $2"},
      {"認識する", "$1 recognize:英動詞 $2"}, {"変換する", "$1 convert:英動詞 $2"},
      {"拡大する", "$1 expand:英動詞 $2"},    {"保守する", "$1 maintain:英動詞 $2"},
      {"格納する", "$1 store:英動詞 $2"},     {"許可する", "$1 permit:英動詞 $2"},
      {"圧縮する", "$1 compress:英動詞 $2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(firstItems(im, c.head, "動詞"), u8(c.items));
  }
  // No verb behind the noun: no suru verb entry, the noun stays.
  EXPECT_EQ(im.find("待機する", "動詞"), nullptr);
  EXPECT_NE(im.find("待機", "名詞"), nullptr);
  // The noun's computing sense comes first too, its one-word gloss first.
  EXPECT_EQ(firstItems(im, "設定", "名詞"), u8("configuration:英名詞"));
  EXPECT_EQ(im.find("設定する", "動詞")->senses.size(), 2u);
}

// Numerals and quantity words: a numeral in words names a number (category 数), a
// numeral's line gives no noun beside it, a power of ten past the trillions
// is left to the number grammar, and an article in parentheses stays with
// its word ("(a) few" is "a few", not "few").
TEST(EdictImport, NumeralsAndQuantityWords) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"一つ [ひとつ] /(num) (1) one/(n) (2) for one thing/(n) (3) only/(P)/\n"
                                  u8"三つ [みっつ] /(num) (1) three/(n) (2) three years of age/(P)/\n"
                                  u8"兆 [ちょう] /(num) 10^12/trillion/(P)/\n"
                                  u8"正 [せい] /(num) 10^40/ten thousand undecillion/\n"
                                  u8"少し [すこし] /(adv) (a) little/\n"
                                  u8"２ [に] /(num) two/\n"));
  for (const char* head : {"一つ", "三つ", "兆"}) {
    SCOPED_TRACE(u8(head));
    const Entry* e = im.find(head, "数詞");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->senses[0].attr.feat, std::vector<std::string>{"数"});
    EXPECT_EQ(im.find(head, "名詞"), nullptr);
  }
  EXPECT_EQ(firstItems(im, "一つ", "数詞"), u8("one:英無品詞"));
  // A number in digits is mostly a label (version 2): no category.
  ASSERT_NE(im.find("２", "数詞"), nullptr);
  EXPECT_TRUE(im.find("２", "数詞")->senses[0].attr.feat.empty());
  EXPECT_EQ(im.find("正", "数詞"), nullptr);
  EXPECT_EQ(im.report.skipped.at("numeral of a power of ten past the trillions"), 1);
  EXPECT_EQ(firstItems(im, "少し", "副詞"), u8("a little:英副詞"));
  struct Case {
    const char* gloss;
    const char* pos;
    const char* items;
  };
  const Case cases[] = {
      {"(a) few", "副詞", "a few:英副詞"},
      {"(the) first", "副詞", "the first:英副詞"},
      {"(a) few", "数詞", "a few:英無品詞"},
      // Other notes in parentheses go, as before.
      {"few (in number)", "副詞", "few:英副詞"},
      {"(usu.) rarely", "副詞", "rarely:英副詞"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gloss);
    Sense s;
    ASSERT_TRUE(glossToSense(c.gloss, c.pos, false, true, &f.wn, &f.lex, &f.forms, s));
    EXPECT_EQ(items(s.translations[0]), u8(c.items));
  }
}

// A gloss whose verb is only the first word of a phrase (joint ownership ->
// joint, spring forth -> spring) gives way to one whose verb is the whole
// (sharing -> share, occurrence -> occur); a suru verb whose English verb
// mostly takes no object may go without one.
TEST(EdictImport, SuruVerbsTakeAWholeVerbAndItsObjects) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"分有 [ぶんゆう] /(n,vs) joint ownership/sharing/\n"
                                  u8"勃発 [ぼっぱつ] /(n,vs) outbreak/spring forth/occurrence/\n"
                                  u8"論争 [ろんそう] /(n,vs) contention/dispute/\n"
                                  u8"実在 [じつざい] /(n,vs) existence/\n"
                                  u8"不首尾 [ふしゅび] /(n,vs) failure/\n"
                                  u8"移転 [いてん] /(n,vs) moving/\n"
                                  u8"出現 [しゅつげん] /(n,vs,vt) occurrence/\n"
                                  u8"帰着 [きちゃく] /(n,vs) return of something/repayment/\n"));
  struct Case {
    const char* head;
    const char* slots;
    const char* items;
  };
  const Case cases[] = {
      {"分有する", "がを", "$1 share:英動詞 $2"},
      // -ence with its doubled consonant undone; occur takes no object.
      {"勃発する", "がを?", "$1 occur:英動詞 $2"},
      {"論争する", "がを", "$1 contend:英動詞 $2"},  // not content
      {"実在する", "がを?", "$1 exist:英動詞 $2"},
      // Only the most frequent two senses count: fail's third takes an object.
      {"不首尾する", "がを?", "$1 fail:英動詞 $2"},
      // The second sense of move takes one: the verb takes an object.
      {"移転する", "がを", "$1 move:英動詞 $2"},
      // EDICT's own marking wins.
      {"出現する", "がを", "$1 occur:英動詞 $2"},
      // A verb with a preposition and an object word is whole (not repay).
      {"帰着する", "がを", "$1 return:英動詞 $2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const Entry* e = im.find(c.head, "動詞");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(slots(e->senses[0]), u8(c.slots));
    EXPECT_EQ(items(e->senses[0].translations[0]), u8(c.items));
  }
}

// An adjective's stem with すぎる is left to the analysis ("too" and the
// adjective); a stem that also begins a サ変 or ザ変 verb keeps its entry, and
// a verb's stem with すぎる (食べ過ぎる "overeat") is a word of its own.
TEST(EdictImport, ExcessOfAnAdjectiveIsLeftToTheAnalysis) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"多い [おおい] /(adj-i) many/numerous/(P)/\n"
                                  u8"多すぎる [おおすぎる] /(v1) to be too numerous/to be too much/\n"
                                  u8"多過ぎる [おおすぎる] /(v1) to be too numerous/to be too much/\n"
                                  u8"大きい [おおきい] /(adj-i) big/large/(P)/\n"
                                  u8"大きすぎる [おおきすぎる] /(v1) to be oversized/\n"
                                  u8"長い [ながい] /(adj-i) long/(P)/\n"
                                  u8"長ずる [ちょうずる] /(vz,vi) to grow up/\n"
                                  u8"長すぎる [ながすぎる] /(v1) to be too long/\n"
                                  u8"食べる [たべる] /(v1,vt) to eat/(P)/\n"
                                  u8"食べ過ぎる [たべすぎる] /(v1,vt) to overeat/(P)/\n"));
  for (const char* head : {"多すぎる", "多過ぎる", "大きすぎる"}) {
    SCOPED_TRACE(head);
    EXPECT_EQ(im.find(head, "動詞"), nullptr);
  }
  EXPECT_EQ(im.report.skipped.at("excess of an adjective"), 3);
  EXPECT_NE(im.find("長すぎる", "動詞"), nullptr);
  EXPECT_NE(im.find("食べ過ぎる", "動詞"), nullptr);
  EXPECT_NE(im.find("多い", "形容詞"), nullptr);
}

TEST(EdictImport, WordsThatTheAnalysisReadsBetterWithoutTheirEntry) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"使用 [しよう] /(n,vs) use/(P)/\n"
                                  u8"使用できる [しようできる] /(v1) available/fit for use/\n"
                                  u8"頼りにできる [たよりにできる] /(v1) dependable/\n"
                                  u8"本 [ほん] /(n) (1) book/(pref) (2) this/(suf,ctr) (3) counter for long cylindrical things/(P)/\n"
                                  u8"枚 [まい] /(ctr) counter for flat things/(P)/\n"));
  // できる after a suru noun is the potential the analysis builds (can use).
  EXPECT_EQ(im.find("使用できる", "動詞"), nullptr);
  EXPECT_EQ(im.report.skipped.at("potential of a suru verb"), 1);
  EXPECT_EQ(firstItems(im, "使用する", "動詞"), u8("$1 use:英動詞 $2"));
  // A verb glossed by an adjective says its subject is so.
  EXPECT_EQ(firstItems(im, "頼りにできる", "動詞"), u8("$1 be:英動詞 dependable:英形容詞"));
  // A noun that is also a counter is read as the noun; "counter for ..." is
  // kept only by a word that is nothing but a counter.
  EXPECT_EQ(firstItems(im, "本", "名詞"), u8("book:英名詞:可算"));
  EXPECT_EQ(im.find("本", "助数詞"), nullptr);
  EXPECT_EQ(im.find("本", "接尾語"), nullptr);
  EXPECT_EQ(firstItems(im, "本", "接頭語"), u8("this:英無品詞"));
  EXPECT_NE(im.find("枚", "助数詞"), nullptr);
}

TEST(EdictImport, KanjiSpellingOfAKanaWordIsLeftToTheCommonWord) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"彼 [あれ] /(pn) (1) (uk) that/that thing/(n) (2) (col) period/(P)/\n"
                                  u8"彼 [かれ] /(pn) (1) he/him/(n) (2) boyfriend/(P)/\n"
                                  u8"彼の [あの] /(adj-pn) (uk) that/those/(P)/\n"
                                  u8"宜しい [よろしい] /(adj-i) (uk) good/(P)/\n"));
  auto hasKey = [&](const char* key) {
    return std::any_of(im.entries.begin(), im.entries.end(), [&](const Entry& e) {
      return e.head == key || std::find(e.keys.begin(), e.keys.end(), key) != e.keys.end();
    });
  };
  // 彼 is "he" however the lines are ordered; 彼の is 彼 with の.
  EXPECT_EQ(firstItems(im, "彼", "名詞"), u8("he:英人称代名詞"));
  EXPECT_EQ(firstItems(im, "あれ", "名詞"), u8("that:英代名詞"));
  EXPECT_FALSE(hasKey("彼の"));
  EXPECT_EQ(firstItems(im, "あの", "連体詞"), u8("that:英無品詞"));
  // A kanji spelling no other word has stays the head word.
  EXPECT_NE(im.find("宜しい", "形容詞"), nullptr);
}

TEST(EdictImport, ParticleAndVerbExpressionIsAFrameOfTheVerb) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"成る [なる] /(v5r,vi) (1) (uk) to become/(P)/\n"
                                  u8"から成る [からなる] /(exp) (uk) consists of/comprises/is made up of/\n"
                                  u8"から見て [からみて] /(exp) judging from/\n"));
  const Entry* naru = im.find("成る", "動詞");
  ASSERT_NE(naru, nullptr);
  ASSERT_EQ(naru->senses.size(), 2u);
  EXPECT_EQ(slots(naru->senses[0]), u8("が"));
  const Sense& frame = naru->senses[1];
  EXPECT_EQ(slots(frame), u8("がから"));
  ASSERT_EQ(frame.translations.size(), 3u);
  EXPECT_EQ(items(frame.translations[0]), u8("$1 consist:英動詞 of:英前置詞 $2"));
  EXPECT_EQ(items(frame.translations[1]), u8("$1 comprise:英動詞 $2"));
  EXPECT_EQ(im.find("から成る", "動詞"), nullptr);
  EXPECT_EQ(im.report.merged, 1);
}

TEST(EdictImport, RareReadingOfACommonSpellingIsLeftOut) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"生成 [きなり] /(n) unbleached cloth/(adj-na) unbleached/\n"
                                  u8"生成 [せいせい] /(n,vs) creation/generation/(P)/\n"
                                  u8"生成 [せいせい] /(n) formation/\n"
                                  u8"鼠 [ねずみ] /(n) mouse/\n"
                                  u8"兵 [つわもの] /(n) (arch) warrior/\n"));
  EXPECT_EQ(im.report.skipped.at("archaic, obsolete or vulgar senses only"), 1);
  EXPECT_EQ(im.find("生成な", "形容詞"), nullptr);
  EXPECT_EQ(im.report.skipped.at("rare reading of a common spelling"), 1);
  const Entry* seisei = im.find("生成", "名詞");
  ASSERT_NE(seisei, nullptr);
  EXPECT_EQ(seisei->senses.size(), 2u);  // the rare line of the same reading merges
  EXPECT_EQ(items(seisei->senses[0].translations[0]), u8("creation:英名詞"));
  EXPECT_NE(im.find("鼠", "名詞"), nullptr);  // rare, but the only word of its spelling
}

TEST(EdictImport, FieldSenseThatNarrowsTheFirstStaysBehind) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"アドレス /(n) (1) address/(n) (2) (comp) email address/(P)/\n"
                                  u8"保存 [ほぞん] /(n,vs) (1) preservation/(n,vs) (2) (comp) saving/(P)/\n"
                                  u8"拡張 [かくちょう] /(n,vs) (1) expansion/extension/(n,vs) (2) (comp) escape/ESC/(P)/\n"
                                  u8"ウエーブ /(n) (1) wave/(n) (2) (comp) WAV/\n"
                                  u8"ボーン /(n) (1) bone/(n) (2) (comp) Bourne (shell)/\n"
                                  u8"移行 [いこう] /(n,vs) (1) migration/(n,vs) (2) (comp) moving data to a system of another kind/\n"));
  EXPECT_EQ(firstItems(im, "アドレス", "名詞"), u8("address:英名詞"));
  EXPECT_EQ(firstItems(im, "保存", "名詞"), u8("saving:英名詞"));
  // A field sense that names a thing of its own (an acronym, a name) or only
  // explains stays behind the general one.
  EXPECT_EQ(firstItems(im, "拡張", "名詞"), u8("expansion:英名詞"));
  EXPECT_EQ(firstItems(im, "拡張する", "動詞"), u8("$1 expand:英動詞 $2"));
  EXPECT_EQ(firstItems(im, "ウエーブ", "名詞"), u8("wave:英名詞"));
  EXPECT_EQ(firstItems(im, "ボーン", "名詞"), u8("bone:英名詞"));
  EXPECT_EQ(firstItems(im, "移行", "名詞"), u8("migration:英名詞"));
}

TEST(EdictImport, LineThatTheFieldUsesLeadsItsSpelling) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"バイト /(n) (comp) byte/octet/\n"
                                  u8"バイト /(n,vs) (abbr) part-time job/side job/(P)/\n"
                                  u8"ソース /(n) (1) (food) sauce/(P)/\n"
                                  u8"ソース /(n) (1) source/origin/(n) (2) (comp) source program/source code/\n"
                                  u8"ロック /(n) (1) rock/stone/(P)/\n"
                                  u8"ロック /(n) roc/\n"));
  // The field's line comes first whether its field sense leads it (byte) or
  // only compounds its first sense (source, source program).
  EXPECT_EQ(firstItems(im, "バイト", "名詞"), u8("byte:英名詞"));
  const Entry* source = im.find("ソース", "名詞");
  ASSERT_NE(source, nullptr);
  std::vector<std::string> firsts;
  for (const Sense& s : source->senses) firsts.push_back(items(s.translations[0]));
  EXPECT_EQ(firsts, (std::vector<std::string>{u8("source:英名詞"), u8("sauce:英名詞"), u8("source program:英名詞")}));
  // Lines of no field keep the order of the file.
  EXPECT_EQ(firstItems(im, "ロック", "名詞"), u8("rock:英名詞"));
}

TEST(EdictImport, OneWordEquivalentsBeforeExplanations) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"使用感 [しようかん] /(n) one's impression of a product after trying it out/usability/\n"
                                  u8"単語 [たんご] /(n) vocabulary item/word/(P)/\n"
                                  u8"電話 [でんわ] /(n) telephone call/phone call/(P)/\n"
                                  u8"認証トークン [にんしょうトークン] /(n) authentication token/token/\n"
                                  u8"参照 [さんしょう] /(n) reference/bibliographical reference/consultation/(P)/\n"
                                  u8"乃至 [ないし] /(conj) from ... to/or/\n"
                                  u8"とる /(v5r,aux-v) to be ...-ing/\n"));
  // A word that ends a phrase given before it is that phrase shortened.
  EXPECT_EQ(firstItems(im, "認証トークン", "名詞"), u8("authentication token:英名詞"));
  // A word given before a phrase it ends is the plain equivalent.
  EXPECT_EQ(firstItems(im, "参照", "名詞"), u8("reference:英名詞"));
  EXPECT_EQ(firstItems(im, "使用感", "名詞"), u8("usability:英名詞"));
  EXPECT_EQ(firstItems(im, "単語", "名詞"), u8("word:英名詞"));
  // Among phrases EDICT's order stays.
  EXPECT_EQ(firstItems(im, "電話", "名詞"), u8("telephone call:英名詞"));
  // A gloss around a gap is an explanation; one with a gap in a word is none.
  EXPECT_EQ(firstItems(im, "乃至", "接続詞"), u8("or:英無品詞"));
  EXPECT_EQ(im.find("とる", "動詞"), nullptr);
  EXPECT_EQ(im.find("単語", "名詞")->senses[0].translations.size(), 2u);
}

// A sense given both as a noun and as a na-adjective lists one set of
// equivalents: each reading takes those of its own part of speech.
TEST(EdictImport, NounAndAdjectiveReadingsTakeTheirOwnGlosses) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"不公平 [ふこうへい] /(adj-na,n) injustice/unfairness/partiality/\n"
                                  u8"危険 [きけん] /(n,adj-na) danger/peril/(P)/\n"
                                  u8"多様 [たよう] /(adj-na,n) diversity/variety/\n"
                                  u8"不変 [ふへん] /(adj-na,n) eternal/constant/\n"
                                  u8"乱調 [らんちょう] /(adj-na,n) unfairness/irregular/\n"
                                  u8"次 [つぎ] /(n,adj-no) next/following/(P)/\n"));
  struct Case {
    const char* head;
    const char* pos;
    const char* items;
  };
  const Case cases[] = {
      // The adjective made from a quality noun (-ness), the noun as it is.
      {"不公平な", "形容詞", "$1 be:英動詞 unfair:英形容詞"},
      {"不公平", "名詞", "injustice:英名詞:非可算"},
      {"危険な", "形容詞", "$1 be:英動詞 dangerous:英形容詞"},
      {"危険", "名詞", "danger:英名詞"},
      // -ity: the stem with e first (diverse, not divers).
      {"多様な", "形容詞", "$1 be:英動詞 diverse:英形容詞"},
      // A gloss that is an adjective too (constant) is no better noun.
      {"不変", "名詞", "eternal:英名詞"},
      // One made from a noun keeps EDICT's place of that noun.
      {"乱調な", "形容詞", "$1 be:英動詞 unfair:英形容詞"},
      // A noun that takes の is no adjective reading: its order stays.
      {"次", "名詞", "next:英名詞"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(firstItems(im, c.head, c.pos), u8(c.items));
  }
}

// Of a British and an American spelling of one word, the American one comes
// first; a British spelling without its American pair stays.
TEST(EdictImport, AmericanSpellingFirst) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"色彩 [しきさい] /(n) colouring/coloring/hue/\n"
                                  u8"中心 [ちゅうしん] /(n) centre/center/middle/(P)/\n"
                                  u8"問合せる [といあわせる] /(v1,vt) to enquire/to inquire/\n"
                                  u8"旅行中 [りょこうちゅう] /(n) travelling/traveling/\n"
                                  u8"色合 [いろあい] /(n) colour/hue/\n"));
  struct Case {
    const char* head;
    const char* pos;
    const char* items;
  };
  const Case cases[] = {
      {"色彩", "名詞", "coloring:英名詞"},
      {"中心", "名詞", "center:英名詞"},
      {"問合せる", "動詞", "$1 inquire:英動詞 $2"},
      {"旅行中", "名詞", "traveling:英名詞"},
      {"色合", "名詞", "colour:英名詞"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(firstItems(im, c.head, c.pos), u8(c.items));
  }
}

// A noun that takes の (adj-no) reads with it as an adjective from its first
// such sense, when that is one of the word's first two senses, of no other
// field, and gives an adjective.
TEST(EdictImport, NounsThatTakeNoReadAsAdjectives) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"遠隔 [えんかく] /(adj-no) remote/\n"
                                  u8"空 [から] /(n,adj-no) emptiness/vacuum/(P)/\n"
                                  u8"値 [あたい] /(n,adj-no) (1) price/cost/(n,adj-no) (2) value/worth/(P)/\n"
                                  u8"再帰 [さいき] /(n) (1) recursion/(adj-no) (2) (ling) reflective/\n"
                                  u8"最後 [さいご] /(n) (1) end/(adj-no) (2) last/final/(P)/\n"
                                  u8"縦 [たて] /(n) (1) height/(n) (2) length/(n,adj-no) (3) vertical/\n"
                                  u8"休息 [きゅうそく] /(n,adj-no) rest/\n"));
  struct Case {
    const char* head;
    const char* items;  // "(none)": no such entry
  };
  const Case cases[] = {
      {"遠隔の", "$1 be:英動詞 remote:英形容詞"},  // a word EDICT gives as adj-no only
      {"空の", "$1 be:英動詞 empty:英形容詞"},     // made from the quality noun
      {"最後の", "$1 be:英動詞 last:英形容詞"},
      {"値の", "(none)"},    // its first adj-no sense gives no adjective
      {"再帰の", "(none)"},  // a sense of linguistics
      {"縦の", "(none)"},    // the third sense
      {"休息の", "(none)"},  // rest is no restful
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(firstItems(im, c.head, "形容詞"), u8(c.items));
  }
  const Entry* kara = im.find("空の", "形容詞");
  ASSERT_NE(kara, nullptr);
  EXPECT_EQ(kara->infl, "形容動詞の型");
  EXPECT_EQ(kara->reading, "からの");
  // The nouns stay as they were.
  EXPECT_EQ(firstItems(im, "空", "名詞"), u8("emptiness:英名詞"));
  EXPECT_EQ(firstItems(im, "値", "名詞"), u8("price:英名詞"));
}

// A sense with several tags of one part of speech (n, n-suf) is one sense of
// that entry, not one for each tag that would crowd out the senses after it.
TEST(EdictImport, SenseWithTwoNounTagsIsKeptOnce) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"形 [かた] /(n) (1) model/(n,n-suf) (2) type/style/(n) (3) mold/template/(n) (4) form/\n"));
  const Entry* e = im.find("形", "名詞");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->senses.size(), 3u);
  EXPECT_EQ(items(e->senses[1].translations[0]), u8("type:英名詞"));
  EXPECT_EQ(items(e->senses[2].translations[0]), u8("mold:英名詞"));
}

// Two common lines of one spelling are both usual readings of it: each
// line's first sense comes before the further senses of either.
TEST(EdictImport, CommonLinesOfOneSpellingShareTheLead) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"札 [ふだ] /(n) (1) card/(n) (2) label/(n) (3) charm/(P)/\n"
                                  u8"札 [さつ] /(n) bill/banknote/(P)/\n"
                                  u8"札 [さね] /(n) scale of armor/\n"
                                  u8"面 [おもて] /(n) (1) face/(n) (2) mask/(n) (3) (comp) surface/(P)/\n"
                                  u8"面 [めん] /(n) (1) side/aspect/(n) (2) page/(P)/\n"
                                  u8"字 [あざ] /(n) section of village/(P)/\n"
                                  u8"字 [じ] /(n) (1) character/letter/(n) (2) handwriting/(P)/\n"));
  struct Case {
    const char* head;
    std::vector<std::string> firsts;  // first translation of each sense
  };
  const Case cases[] = {
      // The second line's first sense comes second, the first line's
      // further senses after it; the rare line of another reading is left out.
      {"札", {"card:英名詞", "bill:英名詞", "label:英名詞"}},
      // A field sense moved up from deep in one line gives the lead to the
      // other line's first sense.
      {"面", {"side:英名詞", "surface:英名詞", "face:英名詞"}},
      // A word of its own leads before a phrase naming a narrow thing.
      {"字", {"character:英名詞", "section of village:英名詞", "handwriting:英名詞"}},
  };
  for (const Case& c : cases) {
    const Entry* e = im.find(c.head, "名詞");
    ASSERT_NE(e, nullptr) << c.head;
    std::vector<std::string> firsts, want;
    for (const Sense& s : e->senses) firsts.push_back(items(s.translations[0]));
    for (const std::string& w : c.firsts) want.push_back(u8(w.c_str()));
    EXPECT_EQ(firsts, want) << c.head;
  }
}

// A time of day is the number grammar's reading of a numeral with 時: the
// word's other senses come first; a word that is only a time keeps it.
TEST(EdictImport, TimeOfDaySensesGoLast) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"一時 [いちじ] /(n-t) (1) one o'clock/(n-adv) (2) once/formerly/(P)/\n"
                                  u8"九時 [くじ] /(n) nine o'clock/\n"));
  const Entry* ichiji = im.find("一時", "名詞");
  ASSERT_NE(ichiji, nullptr);
  ASSERT_EQ(ichiji->senses.size(), 2u);
  EXPECT_EQ(items(ichiji->senses[0].translations[0]), u8("once:英名詞"));
  EXPECT_EQ(items(ichiji->senses[1].translations[0]), u8("one o'clock:英名詞"));
  EXPECT_EQ(firstItems(im, "九時", "名詞"), u8("nine o'clock:英名詞"));
}

TEST(EdictImport, RareSensesGoBehindTheUsualOnes) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"書物 [しょもつ] /(n) (1) (rare) volume/(n) (2) book/(P)/\n"
                                  u8"古書 [こしょ] /(n) (rare) script/\n"));
  const Entry* e = im.find("書物", "名詞");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->senses.size(), 2u);
  EXPECT_EQ(items(e->senses[0].translations[0]), u8("book:英名詞:可算"));
  EXPECT_EQ(items(e->senses[1].translations[0]), u8("volume:英名詞"));
  // A word that is only rare keeps its sense.
  EXPECT_EQ(firstItems(im, "古書", "名詞"), u8("script:英名詞"));
}

// A temporal noun is marked as an adverbial that stays out of compounds; an
// ordinary noun and an adverbial noun that is no time word are not.
TEST(EdictImport, TemporalNounsAreMarkedAdverbial) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"毎朝 [まいあさ] /(n-adv,n-t) every morning/(P)/\n"
                                  u8"全部 [ぜんぶ] /(n-adv,n) all/entire/(P)/\n"
                                  u8"駅 [えき] /(n) station/(P)/\n"));
  const std::vector<std::string> mark = {"NO_CASE"};
  for (const auto& [head, marked] : {std::pair{"毎朝", true}, {"全部", false}, {"駅", false}}) {
    const Entry* e = im.find(head, "名詞");
    ASSERT_NE(e, nullptr) << u8(head);
    ASSERT_FALSE(e->senses.empty());
    EXPECT_EQ(e->senses[0].rinfo == mark, marked) << u8(head);
  }
}

// Among equivalents of one shape, the one the preferred field uses in three
// or more senses elsewhere in EDICT comes first.
TEST(EdictImport, TheFieldsOwnWordAmongEquivalents) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"認定 [にんてい] /(n) certification/attestation/authentication/(P)/\n"
                                  u8"検定 [けんてい] /(n) (comp) authentication/\n"
                                  u8"利用者認定 [りようしゃにんてい] /(n) (comp) user authentication/\n"
                                  u8"認定局 [にんていきょく] /(n) (1) office/(n) (2) (comp) authentication server/authentication/\n"
                                  u8"警報 [けいほう] /(n) warning/advice/\n"
                                  u8"助言 [じょげん] /(n) (comp) advice/\n"
                                  u8"忠告 [ちゅうこく] /(n) (comp) advice/\n"));
  EXPECT_EQ(firstItems(im, "認定", "名詞"), u8("authentication:英名詞"));
  const Entry* e = im.find("認定", "名詞");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->senses[0].translations.size(), 3u);
  EXPECT_EQ(items(e->senses[0].translations[1]), u8("certification:英名詞"));
  // Two uses in the field are too few to tell; one sense counts once.
  EXPECT_EQ(firstItems(im, "警報", "名詞"), u8("warning:英名詞"));
}

// The equivalent that the field's compounds of a word use for it (更新:
// 自動更新 automatic update, 遅延更新 deferred update, 更新履歴 update
// history) leads the word's equivalents of its shape; too few compounds, compounds that use two equivalents as
// often, and compounds of a spelling that is a part of no other tell nothing.
TEST(EdictImport, TheEquivalentTheFieldsCompoundsUse) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"更新 [こうしん] /(n,vs) renewal/update/innovation/(P)/\n"
                                  u8"自動更新 [じどうこうしん] /(n) (comp) automatic update/automatic renewal/\n"
                                  u8"遅延更新 [ちえんこうしん] /(n) (comp) deferred update/\n"
                                  u8"更新履歴 [こうしんりれき] /(n) (comp) change log/update history/\n"
                                  u8"最大 [さいだい] /(n,adj-no) biggest/greatest/largest/maximum/(P)/\n"
                                  u8"最大値 [さいだいち] /(n) (comp) maximum value/\n"
                                  u8"最大長 [さいだいちょう] /(n) (comp) maximum length/\n"
                                  u8"最大数 [さいだいすう] /(n) (comp) maximum number/\n"
                                  u8"警報 [けいほう] /(n) warning/alarm/(P)/\n"
                                  u8"警報音 [けいほうおん] /(n) (comp) alarm sound/\n"
                                  u8"警報器 [けいほうき] /(n) (comp) alarm device/\n"
                                  u8"平均 [へいきん] /(n) average/mean/(P)/\n"
                                  u8"平均値 [へいきんち] /(n) (comp) mean value/average value/\n"
                                  u8"平均時間 [へいきんじかん] /(n) (comp) mean time/average time/\n"
                                  u8"平均長 [へいきんちょう] /(n) (comp) mean length/average length/\n"
                                  u8"色 [いろ] /(n) colour/color/hue/(P)/\n"
                                  u8"色調 [しきちょう] /(n) (comp) colour tone/\n"
                                  u8"色数 [しきすう] /(n) (comp) colour count/\n"
                                  u8"色空間 [いろくうかん] /(n) (comp) colour space/\n"));
  // Two compounds are too few (警報); two equivalents used alike tell nothing
  // (平均); a one-character word is part of too many words, and the American
  // spelling stays first (色).
  const std::pair<const char*, const char*> firsts[] = {
      {"更新", "update:英名詞"}, {"最大", "maximum:英名詞"}, {"警報", "warning:英名詞"},
      {"平均", "average:英名詞"}, {"色", "color:英名詞"},
  };
  for (const auto& [head, want] : firsts) EXPECT_EQ(firstItems(im, head, "名詞"), u8(want)) << u8(head);
}

// An equivalent the compounds move to the front names the word as the field
// uses it; the word keeps the categories of the meaning EDICT gives first.
TEST(EdictImport, AnEquivalentTheCompoundsMoveKeepsTheCategoriesOfTheFirst) {
  Fixture f;
  Imported im = importText(f, reinterpret_cast<const char*>(
                                  u8"予定 [よてい] /(n) call/hour/(P)/\n"
                                  u8"予定表 [よていひょう] /(n) (comp) hour table/\n"
                                  u8"予定日 [よていび] /(n) (comp) hour date/\n"
                                  u8"予定時 [よていじ] /(n) (comp) hour mark/\n"
                                  u8"呼出 [よびだし] /(n) call/(P)/\n"
                                  u8"時 [じ] /(n) hour/(P)/\n"));
  EXPECT_EQ(firstItems(im, "予定", "名詞"), u8("hour:英名詞"));
  const Entry* moved = im.find("予定", "名詞");
  const Entry* call = im.find("呼出", "名詞");
  const Entry* hour = im.find("時", "名詞");
  ASSERT_TRUE(moved && call && hour);
  ASSERT_FALSE(call->senses.empty() || hour->senses.empty() || moved->senses.empty());
  ASSERT_NE(call->senses[0].attr.feat, hour->senses[0].attr.feat);
  EXPECT_EQ(moved->senses[0].attr.feat, call->senses[0].attr.feat);
}

TEST(EdictImport, UnreadableFile) {
  Fixture f;
  EdictImporter imp(&f.wn, &f.lex, &f.forms);
  std::string err;
  EXPECT_FALSE(imp.addFile("/nonexistent/edict", err));
  EXPECT_EQ(err, "/nonexistent/edict: cannot be read");
}

// --- the program, as a real process --------------------------------------

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/dicbuild-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

int run(const std::string& args, std::string* errText = nullptr, const std::string& dir = "/tmp") {
  std::string errFile = dir + "/stderr.txt";
  std::string cmd = "'" + test::binDir() + "/dicbuild' " + args + " >'" + dir + "/stdout.txt' 2>'" + errFile + "'";
  int st = std::system(cmd.c_str());
  if (errText) *errText = test::readFile(errFile);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(DicbuildProgram, ImportWritesSourceAndLicenceAndKeepsThemOnFailure) {
  TempDir t;
  test::MiniWordNet().writeTo(t.path);
  std::string utf8 = test::readFile(test::sourceDir() + "/data/edict_sample.txt");
  std::string euc;
  ASSERT_TRUE(utf8ToEucjp(utf8, euc));
  test::writeFile(t.path + "/edict", euc);
  std::string out = t.path + "/jesys.src";
  ASSERT_EQ(run("import-edict '" + t.path + "/edict' '" + t.path + "' '" + out + "'", nullptr, t.path), 0);
  std::string src = test::readFile(out);
  EXPECT_NE(src.find(u8("食べる たべる 動詞/一段")), std::string::npos);
  EXPECT_NE(test::readFile(t.path + "/EDICT.COPYING").find("CC BY-SA"), std::string::npos);
  std::string report = test::readFile(t.path + "/stdout.txt");
  EXPECT_NE(report.find("entries read: 23"), std::string::npos) << report;
  EXPECT_NE(report.find("malformed line: 1"), std::string::npos) << report;
  // The output is a valid source.
  std::string errText;
  EXPECT_EQ(run("check '" + out + "'", &errText, t.path), 0) << errText;

  // An unreadable EDICT file: an error, the previous output stays as it was.
  EXPECT_EQ(run("import-edict '" + t.path + "/missing' '" + t.path + "' '" + out + "'", &errText, t.path), 1);
  EXPECT_NE(errText.find("missing: cannot be read"), std::string::npos) << errText;
  EXPECT_EQ(test::readFile(out), src);
  std::string listing;
  FILE* p = popen(("ls '" + t.path + "'").c_str(), "r");
  char buf[256];
  while (p && fgets(buf, sizeof buf, p)) listing += buf;
  if (p) pclose(p);
  EXPECT_EQ(listing.find(".tmp."), std::string::npos) << listing;
}

TEST(DicbuildProgram, CheckReportsTheBadLine) {
  TempDir t;
  test::writeFile(t.path + "/bad.src", u8("本 ほん 名詞 : = book/E_N\n\n読む よむ 動詞/マ行五段 : @が:名詞 = $3 read\n"));
  std::string errText;
  EXPECT_EQ(run("check '" + t.path + "/bad.src'", &errText, t.path), 1);
  EXPECT_NE(errText.find(t.path + "/bad.src:3: expected a case-slot number up to 1"), std::string::npos) << errText;
}

}  // namespace
}  // namespace dicbuild

namespace dicbuild {
namespace {

// A frame may be given for one word of a synset only (W_NUM); a verb whose
// synset line cannot be found tells nothing.
TEST(WordNetVerbs, IntransitiveFromTheFramesOfItsOwnWord) {
  WordNet wn;
  wn.loadTexts("", "",
               "occur v 2 0 2 0 00000000 00000095\nhappen v 1 0 1 0 00000000\nvanish v 1 0 1 0 00000061\n"
               "arrive v 1 0 1 0 99999999\n",
               "",
               "00000000 30 v 02 occur 0 happen 0 000 02 + 01 00 + 08 02 | g\n"
               "00000061 30 v 01 vanish 0 000 | g\n"
               "00000095 30 v 01 occur 0 000 01 + 04 00 | g\n");
  EXPECT_TRUE(wn.isIntransitive("occur"));    // frame 8 is happen's only
  EXPECT_FALSE(wn.isIntransitive("happen"));  // "Somebody ----s something"
  EXPECT_FALSE(wn.isIntransitive("vanish"));  // no frames
  EXPECT_FALSE(wn.isIntransitive("arrive"));  // offset past the data
  EXPECT_FALSE(wn.isIntransitive("depart"));  // not a verb
}

TEST(WordNetGlosses, CountabilityFromHowTheGlossesUseANoun) {
  WordNet wn;
  wn.loadTexts("set n 1 0 1 0 00000000\nor n 1 0 1 0 00000000\n", "", "fuel v 1 0 1 0 00000000\n",
               "fine a 1 0 1 0 00000000\n");
  std::string data;
  auto gloss = [&](const std::string& text, int times) {
    for (int i = 0; i < times; ++i) data += "00000000 00 a 01 x 0 000 | " + text + "\n";
  };
  gloss("full of money and wisdom", 11);
  gloss("a money order", 1);  // one article in twelve uses
  gloss("the moon rose", 12);                             // never bare
  gloss("read by a clerk", 12);
  gloss("in a fine style; \"styles\"", 12);              // an adjective between
  gloss("a gadget", 2);       // seldom, but never bare
  gloss("made of gravel", 3);  // seldom and bare: too seldom to tell
  gloss("a gravel path; \"the gravel\"", 1);
  gloss("of ships and a ship", 10);
  gloss("a data set", 6);           // a noun before a noun modifies it
  gloss("data or facts", 10);
  gloss("fuel or oil", 10);
  gloss("a fine knowledge of music", 3);  // "a" behind an adjective
  gloss("knowledge and skill", 8);
  gloss("a pump that fuels the engine; \"it fuels\"", 2);  // the verb after a subject
  data += " 1 a header line about the money\n";
  wn.countGlossWords(data);
  using G = WordNet::GlossCount;
  struct Case {
    const char* noun;
    const char* plural;
    G expected;
  };
  const Case cases[] = {
      {"money", "monies", G::Mass},     {"wisdom", "wisdoms", G::Mass}, {"moon", "moons", G::Unknown},
      {"clerk", "clerks", G::Countable}, {"style", "styles", G::Countable}, {"gadget", "gadgets", G::Countable},
      {"gravel", "gravels", G::Unknown},
      {"ship", "ships", G::Countable},  {"nothing", "nothings", G::Unknown}, {"data", "datas", G::Mass},
      {"fuel", "fuels", G::Mass},       {"knowledge", "knowledges", G::Mass},
  };
  for (const Case& c : cases) EXPECT_EQ(wn.glossCountability(c.noun, c.plural), c.expected) << c.noun;
}

// The equivalent the engine's table gives で (case particle 0x104) after a
// noun of the category: the first row with a category at or above it.
std::string deEquivalent(const std::string& featSjis) {
  const ValuePair* v = valFind(featSjis.c_str());
  if (!v || !v->def) return "?";
  const int category = v->def->id;  // the next look-up overwrites the pair
  const CfParticleEntry* e = cfFindParticle(nullptr, 0x104);
  if (!e) return "?";
  const CfRow* fallback = nullptr;
  for (int r = 0; r < e->rowCount; ++r) {
    const CfRow& row = e->rows[r];
    if (row.deFlag) continue;
    if (!row.categories[0]) {
      if (!fallback) fallback = &row;
      continue;
    }
    for (int c = 0; c < 4 && row.categories[c]; ++c)
      if (semMatch(row.categories[c], category) > 0) return row.equivalents[0].text;
  }
  return fallback ? fallback->equivalents[0].text : "?";
}

TEST(LexfileTable, CategoriesReadWithDeAsTheirNounsAre) {
  LexfileTable t;
  std::string err;
  ASSERT_TRUE(t.load(test::sourceDir() + "/data/wordnet_lexfiles.tsv", err)) << err;
  // In a document, in Japanese, in this rule, in shell mode; with a tool; by
  // an action.
  struct Case {
    int file;
    const char* name;
    const char* de;
  };
  const Case cases[] = {
      {10, "noun.communication", "in"}, {9, "noun.cognition", "in"}, {15, "noun.location", "in"},
      {7, "noun.attribute", "in"},      {6, "noun.artifact", "with"},  {4, "noun.act", "by"},
  };
  for (const Case& c : cases) {
    const LexfileRow* row = t.find(c.file);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(deEquivalent(row->feat), c.de) << c.name;
  }
}

TEST(LexfileTable, ReadsTheTreeTableAndRejectsBadLines) {
  LexfileTable t;
  std::string err;
  ASSERT_TRUE(t.load(test::sourceDir() + "/data/wordnet_lexfiles.tsv", err)) << err;
  ASSERT_NE(t.find(18), nullptr);
  EXPECT_EQ(t.find(18)->name, "noun.person");
  EXPECT_EQ(t.find(18)->feat, "人間");
  EXPECT_EQ(t.find(18)->count, "可算");
  EXPECT_EQ(t.find(27)->count, "非可算");
  EXPECT_EQ(t.find(15)->count, "");
  EXPECT_EQ(t.find(44), nullptr);
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"18 noun.person HUM\n", "lex.tsv:1: expected NUMBER LEXFILE FEAT COUNT"},
      {"# c\nx noun.person HUM C\n", "lex.tsv:2: expected a lexicographer file number, got 'x'"},
      {"18 noun.person HUMAN C\n", "lex.tsv:1: expected a semantic category, got 'HUMAN'"},
      {"18 noun.person HUM X\n", "lex.tsv:1: expected C, UC or -, got 'X'"},
      {"18 noun.person HUM C extra\n", "lex.tsv:1: expected NUMBER LEXFILE FEAT COUNT"},
  };
  for (const Case& c : cases) {
    LexfileTable bad;
    EXPECT_FALSE(bad.parse(c.text, "lex.tsv", err));
    EXPECT_EQ(err, c.message);
  }
  EXPECT_FALSE(t.load("/nonexistent.tsv", err));
}

TEST(EnglishForms, PrincipalPartsFromExceptionLists) {
  test::MiniWordNet m;
  EnglishForms f;
  f.addVerbExceptions(m.verbExc);
  // Pairs where both forms end in -n or neither does: the u form is the participle.
  f.addVerbExceptions("began begin\nbegun begin\nbeginning begin\nspun spin\nspan spin\nrang ring\nrung ring\n");
  f.addNounExceptions(m.nounExc);
  struct Case {
    const char* base;
    const char* parts;  // past pp -ing 3sg
  };
  const Case cases[] = {
      {"go", "went gone going goes"},     {"eat", "ate eaten eating eats"},
      {"swim", "swam swum swimming swims"}, {"stop", "stopped stopped stopping stops"},
      {"run", "ran run running runs"},    {"read", "read read reading reads"},
      {"come", "came come coming comes"}, {"walk", "walked walked walking walks"},
      {"try", "tried tried trying tries"}, {"bake", "baked baked baking bakes"},
      {"die", "died died dying dies"},    {"agree", "agreed agreed agreeing agrees"},
      {"watch", "watched watched watching watches"},
      {"begin", "began begun beginning begins"}, {"spin", "span spun spinning spins"},
      {"ring", "rang rung ringing rings"},
  };
  for (const Case& c : cases) {
    VerbForms v = f.verb(c.base);
    EXPECT_EQ(v.past + " " + v.pastParticiple + " " + v.ing + " " + v.third, c.parts);
  }
  EXPECT_EQ(f.plural("child"), "children");
  EXPECT_EQ(f.plural("church"), "churches");
  EXPECT_EQ(f.plural("city"), "cities");
  EXPECT_EQ(f.plural("day"), "days");
  EXPECT_EQ(f.plural("sheep"), "sheep");
  EXPECT_EQ(f.plural("person"), "people");
  EXPECT_TRUE(f.hasIrregularPlural("person"));
  EXPECT_FALSE(f.hasIrregularPlural("church"));
}

// A one-kanji word with a (pref) sense gets a prefix entry of its own beside
// the noun where the prefix leads its line or is a bound form: the prefix
// keeps EDICT's order of equivalents, "non-" before "un-", and leaves out
// what only explains it.
TEST(EdictImport, PrefixSensesMakeAPrefixEntry) {
  Fixture f;
  Imported im = importText(
      f, reinterpret_cast<const char*>(
             u8"非 [ひ] /(n) (1) fault/error/mistake/(n) (2) going poorly/(pref) (3) un-/non-/an-/(P)/\n"
             u8"全 [ぜん] /(pref) (1) all/whole/entire/complete/total/(n) (2) complete (set)/in total/(P)/\n"
             u8"合計 [ごうけい] /(n,vs) (1) sum total/(n,vs) (2) (comp) total/(P)/\n"
             u8"総計 [そうけい] /(n,vs) (comp) total/grand total/\n"
             u8"集計 [しゅうけい] /(n,vs) (comp) total/aggregate/\n"
             u8"未 [み] /(pref) not yet/un-/(P)/\n"
             u8"不 [ふ] /(pref) un-/non-/negative prefix/\n"
             u8"第 [だい] /(pref) prefix for forming ordinal numbers/(P)/\n"
             u8"青 [あお] /(n) (1) blue/azure/(n) (2) green/(pref) (3) immature/unripe/young/(P)/\n"
             u8"草 [くさ] /(n) (1) grass/weed/herb/(pref) (2) not genuine/substandard/(P)/\n"
             u8"本 [ほん] /(n) (1) book/volume/(pref) (2) this/present/(P)/\n"));
  struct Case {
    const char* head;
    const char* pos;
    const char* first;  // the first sense's equivalents
  };
  const Case cases[] = {
      {"非", "接頭語", "non-:英無品詞|un-:英無品詞|an-:英無品詞"},
      {"非", "名詞", "fault:英名詞|error:英名詞|mistake:英名詞"},
      {"全", "接頭語", "all:英無品詞|whole:英無品詞|entire:英無品詞"},
      {"未", "接頭語", "not yet:英無品詞|un-:英無品詞"},
      {"不", "接頭語", "non-:英無品詞|un-:英無品詞"},
      // An explanation alone stays: the word is still met as a prefix.
      {"第", "接頭語", "prefix for forming ordinal numbers:英無品詞"},
      // Behind the noun senses, but a determiner.
      {"本", "接頭語", "this:英無品詞|present:英無品詞"},
  };
  for (const Case& c : cases) {
    const Entry* e = im.find(c.head, c.pos);
    ASSERT_NE(e, nullptr) << u8(c.head) << " " << u8(c.pos);
    EXPECT_EQ(e->infl, "無活用");
    ASSERT_FALSE(e->senses.empty());
    std::string got;
    // Each equivalent's word and English part of speech (countability
    // aside: the WordNet fixture knows few of these nouns).
    for (const Translation& t : e->senses[0].translations)
      for (const EnglishWord& w : t.words) got += (got.empty() ? "" : "|") + u8(w.text) + ":" + u8(w.epos);
    EXPECT_EQ(got, u8(c.first)) << u8(c.head) << " " << u8(c.pos);
  }
  // A prefix sense behind the word's usual senses, in English that stands
  // alone, makes no prefix entry: 青成分 stays "blue component".
  for (const char* head : {"青", "草"}) {
    EXPECT_EQ(im.find(head, "接頭語"), nullptr) << u8(head);
    EXPECT_NE(im.find(head, "名詞"), nullptr) << u8(head);
  }
}

}  // namespace
}  // namespace dicbuild
