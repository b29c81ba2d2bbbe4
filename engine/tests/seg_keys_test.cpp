// Segment keys over small word lists, and over small system and user
// dictionaries to show that only the system ones are consulted.
#include "engine/seg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/err.h"
#include "engine/mem.h"
#include "engine/wordnode.h"
#include "mor_test_support.h"
#include "platform/sjis.h"
#include "test_support.h"

namespace {

using Strings = std::vector<std::string>;

// Every key of a NUL-separated key buffer of size bytes.
Strings splitKeys(const char* buf, int size) {
  Strings keys;
  for (int at = 0; at < size;) {
    std::string k(buf + at);
    keys.push_back(k);
    at += static_cast<int>(k.size()) + 1;
  }
  return keys;
}

struct Keys {
  int result;
  int32_t count;
  int32_t size;
  Strings keys;
};

Keys segKeys(int mode, const std::string& text, int bufSize = 8194) {
  std::vector<char> buf(static_cast<size_t>(bufSize > 0 ? bufSize : 1), '\x7f');
  Keys k{};
  k.size = bufSize;
  k.result = trnGetSegKeys(mode, text.c_str(), &k.count, &k.size, buf.data());
  k.keys = splitKeys(buf.data(), k.size);
  // Nothing is written past the bytes reported.
  for (int i = k.size; i < bufSize; ++i) EXPECT_EQ(buf[static_cast<size_t>(i)], '\x7f') << "byte " << i;
  return k;
}

std::string show(const Strings& keys) {
  std::string s;
  for (const std::string& k : keys) s += "[" + plat::toUtf8(k) + "]";
  return s;
}

// Suru-verbs are type 16 (サ変３) here: 勉強 and 再起動 as verbs, コピー as a
// type-14 noun; 出来 is 一段 (type 1), 書 カ行五段 (2), 読 マ行五段 (8).
const char* const kWords =
    "本\t16\t0\n"
    "英語\t16\t0\n"
    "読\t33\t8\n"
    "書\t33\t2\n"
    "出来\t33\t1\n"
    "勉強\t33\t16\n"
    "再起動\t33\t16\n"
    "ダブルクリック\t33\t16\n"
    "コピー\t16\t14\n"
    "ありがとうございます\t48\t0\n"
    "す\t33\t16\n";

class SegKeysTest : public mortest::MorFixture {
 protected:
  void SetUp() override {
    MorFixture::SetUp();
    useWords(kWords);
  }
};

struct KeyCase {
  const char* text;
  Strings shortSet;
  Strings fullSet;
};

}  // namespace

TEST_F(SegKeysTest, ContentWordsInDictionaryFormWithFunctionWordKeys) {
  const KeyCase cases[] = {
      {"本を読んだ", {"本", "読む"}, {"本", "読む"}},
      {"書いた", {"書く"}, {"書く"}},
      // A suru-noun followed by した: the noun followed by する.
      {"勉強した", {"勉強する"}, {"勉強する"}},
      // Rewritten before the analysis: できる after の is 出来る.
      {"英語のできる", {"英語", "出来る"}, {"英語", "出来る"}},
      // A compound particle of 4 bytes or more is a "～" key; a one-character
      // particle never is.
      {"本について", {"本", "～について"}, {"本", "～について"}},
      // Potential form: the written form; the full set adds the head word's
      // own dictionary form; the auxiliary gives its dictionary form.
      {"書けます", {"書ける", "～ます"}, {"書ける", "～ます", "書く"}},
      // The full set: ありがとう and 有難う for a longer form that begins so.
      {"ありがとうございます。", {"ありがとうございます"}, {"ありがとうございます", "ありがとう", "有難う"}},
      // A long verb: its leading katakana (else kanji) run alone in the full set.
      {"ダブルクリックした", {"ダブルクリックする"}, {"ダブルクリックする", "ダブルクリック"}},
      {"再起動する", {"再起動する"}, {"再起動する", "再起動"}},
      // A type-14 noun keeps its bare form.
      {"コピーする", {"コピー"}, {"コピー"}},
      // No repeats; the single hiragana と is no key.
      {"本と本", {"本"}, {"本"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(plat::toUtf8(c.text));
    Keys s = segKeys(0, c.text);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(show(s.keys), show(c.shortSet));
    EXPECT_EQ(s.count, static_cast<int32_t>(s.keys.size()));
    Keys f = segKeys(kSegModeFull, c.text);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(show(f.keys), show(c.fullSet));
    EXPECT_EQ(f.count, static_cast<int32_t>(f.keys.size()));
  }
}

TEST_F(SegKeysTest, SuruAfterAPositionWithoutContentIsNoKey) {
  EXPECT_EQ(show(segKeys(0, "する").keys), show({"する"}));
  EXPECT_EQ(segKeys(0, "…する").count, 0);
  EXPECT_EQ(segKeys(kSegModeFull, "…する").count, 0);
}

TEST_F(SegKeysTest, BufferTooSmallKeepsWhatFitted) {
  Keys one = segKeys(0, "本を読んだ", 1);
  EXPECT_EQ(one.result, -1000);
  EXPECT_EQ(one.count, 0);
  EXPECT_EQ(one.size, 0);
  // Room for "本" and its NUL only.
  Keys first = segKeys(0, "本を読んだ", 3);
  EXPECT_EQ(first.result, -1000);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(first.size, 3);
  EXPECT_EQ(show(first.keys), show({"本"}));
  // Exactly enough for both.
  Keys both = segKeys(0, "本を読んだ", 3 + 5);
  EXPECT_EQ(both.result, 0);
  EXPECT_EQ(both.count, 2);
  EXPECT_EQ(both.size, 8);
}

TEST_F(SegKeysTest, BadArgumentsAreRefused) {
  char buf[16];
  int32_t count = 7, size = sizeof buf;
  EXPECT_EQ(trnGetSegKeys(0, nullptr, &count, &size, buf), -1001);
  EXPECT_EQ(trnGetSegKeys(0, "本", nullptr, &size, buf), -1001);
  EXPECT_EQ(trnGetSegKeys(0, "本", &count, nullptr, buf), -1001);
  EXPECT_EQ(trnGetSegKeys(0, "本", &count, &size, nullptr), -1001);
  // An empty text and a negative size are no error: no keys, no bytes.
  size = -5;
  EXPECT_EQ(trnGetSegKeys(0, "", &count, &size, buf), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
}

TEST_F(SegKeysTest, LongTextIsCutOnACharacterBoundary) {
  // 'a' then 150 × 本: byte 254 would split a character.
  std::string text = "a";
  for (int i = 0; i < 150; ++i) text += "本";
  Keys k = segKeys(kSegModeFull, text);
  EXPECT_EQ(k.result, 0);
  for (const std::string& key : k.keys) EXPECT_LE(key.size(), static_cast<size_t>(kSegWordMax));
}

namespace {
// A look-up that fails the way an exhausted heap does inside the analysis.
int failingLookup(const unsigned char*, int, MorDicScan*, MorDicHit*) { errNoMemory(); }
}  // namespace

TEST_F(SegKeysTest, AFailedAnalysisReturnsItsCode) {
  MorDicHooks hooks = *morWordListHooks();
  hooks.lookup = failingLookup;
  morSetDicHooks(&hooks);
  Keys k = segKeys(0, "本を読んだ");
  EXPECT_EQ(k.result, -1000);
  EXPECT_EQ(k.count, 0);
  EXPECT_EQ(k.size, 0);
  EXPECT_EQ(gMemArena.onExhausted, nullptr);
  EXPECT_EQ(gErrRecoveryDepth, 0);
  // The next query works again.
  morSetDicHooks(morWordListHooks());
  EXPECT_EQ(show(segKeys(0, "本を読んだ").keys), show({"本", "読む"}));
}

// ---- Rules over hand-made phrase chains ----
namespace {

// Phrases over one registered text, with their words.
class Chain {
 public:
  explicit Chain(std::string text) : text_(std::move(text)) {}
  // A phrase of bytes [start, end) with a word of that head and type.
  PhraseNode* phrase(int start, int end, int cls, const char* head, int infType, uint16_t headForm = 0,
                     uint16_t connForm = 0, uint32_t flags = 0) {
    words_.push_back(std::make_unique<WordNode>());
    WordNode* w = words_.back().get();
    w->head = head;
    w->type = static_cast<short>(infType);
    w->pos = static_cast<short>(cls);
    phrases_.push_back(std::make_unique<PhraseNode>());
    PhraseNode* p = phrases_.back().get();
    p->start = static_cast<int16_t>(start);
    p->end = static_cast<int16_t>(end);
    p->cls = static_cast<int16_t>(cls);
    p->headForm = headForm;
    p->connForm = connForm;
    p->flags = flags;
    p->word = w;
    return p;
  }
  Strings keys(int mode, const PhraseNode* first) {
    char buf[256];
    int32_t count = 0, size = sizeof buf;
    EXPECT_EQ(trnCollectSegKeys(mode, first, text_.c_str(), &count, &size, buf), 0);
    return splitKeys(buf, size);
  }

 private:
  std::string text_;
  std::vector<std::unique_ptr<WordNode>> words_;
  std::vector<std::unique_ptr<PhraseNode>> phrases_;
};

}  // namespace

TEST(SegChain, VerbInIIsPassedOverWhileAnotherReadingGivesAKey) {
  Chain c("買い");
  PhraseNode* verb = c.phrase(0, 4, LC_VERB, "買", 10, 0x40, 2);
  PhraseNode* noun = c.phrase(0, 4, LC_NOUN, "買い", 0);
  verb->left = noun;
  EXPECT_EQ(show(c.keys(0, verb)), show({"買い"}));
  // Alone, the second pass takes it.
  verb->left = nullptr;
  EXPECT_EQ(show(c.keys(0, verb)), show({"買う"}));
}

TEST(SegChain, TachiAfterANounIsNoVerb) {
  Chain c("子供たち");
  PhraseNode* noun = c.phrase(0, 4, LC_NOUN, "子供", 0);
  noun->right = c.phrase(4, 8, LC_VERB, "た", 5, 0x40, 2);
  EXPECT_EQ(show(c.keys(0, noun)), show({"子供"}));
}

TEST(SegChain, PotentialReadingIsPassedOverOnceAKeyWasAdded) {
  Chain c("書ける");
  PhraseNode* ichidan = c.phrase(0, 6, LC_VERB, "書け", 1, 0x180);
  PhraseNode* potential = c.phrase(0, 6, LC_VERB, "書", 2, 0x180, 0, PF_CAN);
  ichidan->left = potential;
  EXPECT_EQ(show(c.keys(kSegModeFull, ichidan)), show({"書ける"}));
  // First in line, the potential reading gives its keys.
  potential->left = nullptr;
  EXPECT_EQ(show(c.keys(kSegModeFull, potential)), show({"書ける", "書く"}));
}

TEST(SegChain, EveryWordOfTheReadingGivesItsHeadInTheFullSet) {
  Chain c("かける");
  PhraseNode* p = c.phrase(0, 6, LC_VERB, "かけ", 1, 0x180);
  WordNode second{};
  second.head = "掛け";
  second.type = 1;
  WordNode third{};
  third.head = "賭け";
  third.type = 1;
  p->word->next = &second;
  second.next = &third;
  EXPECT_EQ(show(c.keys(kSegModeFull, p)), show({"かける", "掛ける", "賭ける"}));
  // The short set: the head word's form (all hiragana written forms only
  // win over a head that is not).
  EXPECT_EQ(show(c.keys(0, p)), show({"かける"}));
}

TEST(SegChain, ShortSetTakesAHiraganaWrittenFormOverAKanjiHead) {
  Chain kana("かけた");
  EXPECT_EQ(show(kana.keys(0, kana.phrase(0, 4, LC_VERB, "掛け", 1, 0x10))), show({"かける"}));
  Chain kanji("掛けた");
  EXPECT_EQ(show(kanji.keys(0, kanji.phrase(0, 4, LC_VERB, "掛け", 1, 0x10))), show({"掛ける"}));
  Chain mixed("書いた");
  EXPECT_EQ(show(mixed.keys(0, mixed.phrase(0, 4, LC_VERB, "かく", 0, 0x10))), show({"かく"}));
}

TEST(SegChain, PunctuationHeadsGiveNoContentKey) {
  for (const char* head : {"～", "…", "、", "，", "。", "．"}) {
    Chain c(head);
    EXPECT_TRUE(c.keys(kSegModeFull, c.phrase(0, 2, LC_NOUN, head, 0)).empty()) << plat::toUtf8(head);
  }
}

TEST(SegPrepare, RewritesAndBlanksBeforeTheAnalysis) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"英語のできる", "英語の出来る"},
      {"木からできた", "木から出来た"},
      {"机にできて", "机に出来て"},
      {"本じゃない", "本ではない"},
      {"行くんじゃない", "行くのではない"},
      {"行くんじゃありません", "行くのではありません"},
      {"思うところです", "思う ところです"},
      {"思うところ", "思うところ"},  // at the very end: no blank
      {"法に従います", "法に 従います"},
      {"どうもありがとうね", "どうも ありがとうね"},
      {"どうも有難うね", "どうも 有難うね"},
  };
  morSetDicHooks(morWordListHooks());
  for (const auto& c : cases) {
    char text[kSegTextRoom] = {};
    std::strcpy(text, c.in);
    trnAnalyzeWord(kSegTextRoom, text);
    EXPECT_STREQ(text, c.out) << plat::toUtf8(c.in);
  }
  morSetDicHooks(nullptr);
}

TEST(SegPrepare, ReplacementsMatchWholeCharactersOnly) {
  // 0x8A82 is a kanji whose trail byte is the lead byte of じ; 0xB6 a
  // half-width katakana: byte-wise, "じゃない" would be found across them.
  char text[] = "\x8A\x82\xB6" "ゃない";
  const std::string before = text;
  trnReplaceAll(text, "じゃない", "ではない");
  EXPECT_EQ(std::string(text), before);
  char plain[] = "じゃないじゃない";
  trnReplaceAll(plain, "じゃない", "ではない");
  EXPECT_STREQ(plain, "ではないではない");
}

TEST(SegPrepare, BlanksStopWhenTheRoomIsUsed) {
  char text[kSegTextRoom] = {};
  std::string s;
  while (s.size() + 6 <= 252) s += "ところ";
  s += "ab";  // 254 bytes, no occurrence at the very end
  std::strcpy(text, s.c_str());
  const int room = kSegTextRoom - static_cast<int>(s.size());
  EXPECT_EQ(trnInsertBlanks(room, text, "ところ", 0), 1);
  EXPECT_EQ(std::strlen(text), s.size() + 1);
  EXPECT_EQ(text[0], ' ');
  // No room beyond the NUL: nothing inserted.
  EXPECT_EQ(trnInsertBlanks(1, text, "ところ", 0), 1);
  EXPECT_EQ(std::strlen(text), s.size() + 1);
}

TEST(SegAddKey, EmptySingleHiraganaAndRepeatsAreNoKeys) {
  char buf[32];
  int32_t keys = 0, used = 0;
  const struct {
    const char* key;
    int result;
    int32_t keysAfter;
  } steps[] = {
      {"", 0, 0},     {"の", 0, 0},      {"のの", 0, 1},       {"本", 0, 2},
      {"のの", 0, 2}, {"カ", 0, 3},      {"～について", 0, 4}, {"0123456789012345", -1000, 4},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(trnAddKey(&keys, &used, sizeof buf, buf, s.key), s.result) << plat::toUtf8(s.key);
    EXPECT_EQ(keys, s.keysAfter) << plat::toUtf8(s.key);
  }
  EXPECT_EQ(show(splitKeys(buf, used)), show({"のの", "本", "カ", "～について"}));
}

TEST(SegAddKey, AllHiragana) {
  const struct {
    const char* text;
    int all;
  } cases[] = {{"", 0}, {"ひらがな", 1}, {"ひら仮名", 0}, {"カナ", 0}, {"a", 0}, {"ー", 0}, {"ぁゑ", 1}};
  for (const auto& c : cases) EXPECT_EQ(trnAllHiragana(c.text), c.all) << plat::toUtf8(c.text);
}

// ---- Only the system dictionaries ----
namespace {

// A look-up over the open dictionaries (from the search start on) that makes
// each hit a noun whose head word is the record's key, marked "user:" when
// the record comes from a user dictionary.
DicPrefixScan gScan;
int dictionaryLookup(const unsigned char* text, int length, MorDicScan* scan, MorDicHit* hit) {
  if (!scan->started) gScan = DicPrefixScan{};
  if (!dicLookupLongest(text, length, &gScan)) return 0;
  auto* w = static_cast<WordNode*>(memAlloc(sizeof(WordNode)));
  const std::string key = (gScan.slot < kDicSystemSlotFirst ? "user:" : "") +
                          std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(gScan.matched));
  char* head = static_cast<char*>(memAlloc(static_cast<unsigned>(key.size()) + 1));
  std::memcpy(head, key.c_str(), key.size());
  w->head = head;
  w->pos = LC_NOUN;
  hit->keyLength = gScan.matched;
  hit->cls = LC_NOUN;
  hit->infType = 0;
  hit->slot = gScan.slot;
  hit->word = w;
  return 1;
}
void chainWord(WordNode* tail, WordNode* word) { tail->next = word; }

class SegSystemDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDict(dir.file("sys"), JDC_KIND_SYSTEM, {"本"});
    makeDict(dir.file("user"), JDC_KIND_USER, {"本棚"});
    ASSERT_EQ(dicOpen(dir.file("sys").c_str()), 18);
    ASSERT_EQ(dicOpen(dir.file("user").c_str()), 0);
    MorDicHooks hooks = *morWordListHooks();
    hooks.lookup = dictionaryLookup;
    hooks.chainWord = chainWord;
    morSetPosRemap(nullptr);
    morSetDicHooks(&hooks);
  }
  void TearDown() override {
    morSetDicHooks(nullptr);
    dicCloseSlots();
  }
  static void makeDict(const std::string& base, int kind, const Strings& heads) {
    DicContext c;
    ASSERT_NE(jdcOpen(&c, base.c_str(), "w", -1, kind, 1), nullptr) << base;
    for (const std::string& h : heads) ASSERT_GE(appendRecord(&c, h), 0);
    jdcClose(&c);
  }
  TempDir dir;
};

}  // namespace

TEST_F(SegSystemDictTest, UserDictionariesAreNotConsulted) {
  // The morphology itself sees the user's 本棚 ...
  std::string text = "本棚";
  morSetText(text.c_str(), static_cast<int>(text.size()));
  ASSERT_EQ(start(0, static_cast<int>(text.size()), 0), 0);
  MorphEndInfo end{};
  PhraseNode* p = morBuildTree(&end);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->word, nullptr);
  EXPECT_STREQ(p->word->head, "user:本棚");
  // ... the keys come from the system's 本 alone.
  for (int mode : {0, kSegModeFull}) {
    Keys k = segKeys(mode, "本棚");
    EXPECT_EQ(k.result, 0);
    ASSERT_FALSE(k.keys.empty());
    for (const std::string& key : k.keys) EXPECT_EQ(key.find("user:"), std::string::npos) << plat::toUtf8(key);
  }
  EXPECT_EQ(show(segKeys(0, "本を").keys), show({"本"}));
  // The search is back to every dictionary afterwards.
  DicPrefixScan scan{};
  ASSERT_NE(dicLookupLongest(reinterpret_cast<const unsigned char*>("本棚"), 4, &scan), nullptr);
  EXPECT_EQ(scan.slot, 0);
}
