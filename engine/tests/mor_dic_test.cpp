// The morphology over real system dictionaries: a fixture vocabulary compiled
// from data/morph_fixture.src into an installation folder, opened as the
// engine does at start-up, and sentences read through it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "engine/dic.h"
#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/num.h"
#include "engine/rec.h"
#include "engine/val.h"
#include "engine/wordnode.h"
#include "platform/fs.h"
#include "test_support.h"

namespace {

std::string sourceDir() {
  const char* d = std::getenv("WELM_SOURCE_DIR");
  return d ? d : ".";
}

// Compiles UTF-8 source text into base (.jdc/.idx) as a dictionary of the
// kind (a system dictionary unless told otherwise).
void compileSource(const std::string& text, const std::string& base, int kind = JDC_KIND_SYSTEM) {
  std::vector<dicbuild::Entry> entries;
  dicbuild::ParseError perr;
  ASSERT_TRUE(dicbuild::parseSourceText(text, base, entries, perr)) << perr.text();
  dicbuild::CompileOptions opt;
  opt.kind = kind;
  opt.buildTime = 981172800;
  dicbuild::CompileReport rep;
  std::string err;
  ASSERT_TRUE(dicbuild::compileDictionary(entries, base, opt, rep, err)) << err;
}

std::string readFile(const std::string& path) {
  std::optional<std::string> data = plat::readFile(path);
  EXPECT_TRUE(data.has_value()) << path;
  return data.value_or("");
}

// An installation folder: viruz2 from the source, an empty jesys and the
// smallest word-form dictionary start-up accepts.
void makeInstall(const std::string& folder, const std::string& source) {
  ASSERT_TRUE(plat::makeDirs(folder + "/sys"));
  compileSource(source, folder + "/sys/viruz2");
  compileSource("", folder + "/sys/jesys");
  std::string idx(16, '\0');
  idx.replace(4, 4, "~~~~");
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/sys/gendic.idx", idx));
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/sys/gendic.dic", std::string(1024, '\0')));
}

void startEngine(const std::string& folder) {
  ASSERT_EQ(dicOpenSystem(folder.c_str()), 1);
  ASSERT_EQ(dicApplySpec("S"), 0);
  morSetDicHooks(nullptr);  // the dictionary hooks
  morSetPosRemap(nullptr);
  morSetExpandFlag(1);
  morResetPreload();
}

void stopEngine() {
  dicCloseAll();
  dicCloseSlots();
}

const EnglishWordInfo* headEnglish(const WordNode* w) {
  if (!w || w->senseCount <= 0 || !w->senses) return nullptr;
  const WordSense& s = w->senses[0];
  if (s.translationCount <= 0 || !s.translations) return nullptr;
  const WordTranslation& t = s.translations[0];
  if (t.head < 0 || t.head >= t.wordCount || !t.words) return nullptr;
  return t.words[t.head].info;
}

class MorDicTest : public ::testing::Test {
 protected:
  static std::string root_;
  static bool ready_;
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/mordic-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    makeInstall(root_ + "/main", readFile(sourceDir() + "/data/morph_fixture.src"));
    // The source format is UTF-8, whatever the literals' code page.
    const auto* other = reinterpret_cast<const char*>(u8"__unknown_n - 名詞 : = thing/E_N\nほん - 名詞 : = volume/E_N\n");
    makeInstall(root_ + "/other", other);
    ready_ = !::testing::Test::HasFailure();
  }
  static void TearDownTestSuite() {
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  void SetUp() override {
    ASSERT_TRUE(ready_) << "the fixture dictionaries were not built";
    startEngine(root_ + "/main");
  }
  void TearDown() override { stopEngine(); }

  PhraseNode* analyse(const std::string& text, int type = 0) {
    text_ = text;
    morSetText(text_.c_str(), static_cast<int>(text_.size()));
    if (start(0, static_cast<int>(text_.size()), type) != 0) return nullptr;
    MorphEndInfo end{};
    return morBuildTree(&end);
  }
  std::string span(const PhraseNode* p, bool contentOnly = false) {
    char buf[256];
    return morSpanText(p, text_.c_str(), buf, sizeof buf, contentOnly ? 1 : 0);
  }
  // The chain as "span:class" items, symbol phrases as "span:SYM".
  std::string chain(const std::string& text) {
    std::string s;
    for (PhraseNode* p = analyse(text); p; p = p->right) {
      if (!s.empty()) s += ' ';
      s += span(p) + ':' + (p->cls == 224 ? "SYM" : morClassName(p->cls));
    }
    return s;
  }
  std::string text_;
};
std::string MorDicTest::root_;
bool MorDicTest::ready_ = false;

struct SentenceCase {
  const char* text;
  const char* chain;
};

// Sentences of many kinds and the chains a Japanese reader accepts for them.
const SentenceCase kSentences[] = {
    {"私は本を読む。", "私は:N 本を:N 読む:V 。:SYM"},
    {"子供に野菜を食べさせられなかった。", "子供に:N 野菜を:N 食べさせられなかった:V 。:SYM"},
    {"彼は手紙を書いています。", "彼は:N 手紙を:N 書いています:V 。:SYM"},
    {"本を読めば分かる。", "本を:N 読めば:V 分かる:V 。:SYM"},
    {"一緒に映画を見に行こう。", "一緒に:N 映画を:N 見に:V 行こう:V 。:SYM"},
    {"この部屋はとても静かだ。", "この:0x41 部屋は:N とても:D 静かだ:A 。:SYM"},
    {"山が美しい。", "山が:N 美しい:A 。:SYM"},
    {"昨日は寒かった。", "昨日は:N 寒かった:A 。:SYM"},
    {"彼女は先生です。", "彼女は:N 先生です:N 。:SYM"},
    {"駅は遠くない。", "駅は:N 遠くない:A 。:SYM"},
    {"「行きます」と彼は言った。", "「:SYM 行きます」と:V 彼は:N 言った:V 。:SYM"},
    {"コンピュータでメールを送りました。", "コンピュータで:N メールを:N 送りました:V 。:SYM"},
    {"PCでWebページを見る。", "PCで:N Web:N ページを:N 見る:V 。:SYM"},
    {"東京に住んでいる。", "東京に:N 住んでいる:V 。:SYM"},
    {"雨が降っている。", "雨が:N 降っている:V 。:SYM"},
    {"日本語を勉強しています。", "日本語を:N 勉強しています:V 。:SYM"},
    {"彼は元気な人だ。", "彼は:N 元気な:A 人だ:N 。:SYM"},
    {"水を飲みたい。", "水を:N 飲みたい:V 。:SYM"},
    {"窓を開けてください。", "窓を:N 開けてください:V 。:SYM"},
    {"友達と公園で遊んだ。", "友達と:N 公園で:N 遊んだ:V 。:SYM"},
    {"明日は雨が降るでしょう。", "明日は:N 雨が:N 降るでしょう:V 。:SYM"},
    {"駅まで歩いて行きました。", "駅まで:N 歩いて行きました:V 。:SYM"},
    {"この本は面白くなかった。", "この:0x41 本は:N 面白くなかった:A 。:SYM"},
    {"静かな部屋で寝る。", "静かな:A 部屋で:N 寝る:V 。:SYM"},
    {"彼が来るかどうか分からない。", "彼が:N 来るかどうか:V 分からない:V 。:SYM"},
    {"新しいパソコンを買った。", "新しい:A パソコンを:N 買った:V 。:SYM"},
    {"私はコーヒーが好きです。", "私は:N コーヒーが:N 好きです:A 。:SYM"},
    {"先生に質問された。", "先生に:N 質問された:V 。:SYM"},
    {"手紙を書ける。", "手紙を:N 書ける:V 。:SYM"},
    {"電車が遅れたので、会議に遅れた。", "電車が:N 遅れたので、:V 会議に:N 遅れた:V 。:SYM"},
    {"車を運転しない。", "車を:N 運転しない:V 。:SYM"},
    {"彼はテニスが上手だ。", "彼は:N テニスが:N 上手だ:A 。:SYM"},
    {"田中さんは東京に行った。", "田中さんは:N 東京に:N 行った:V 。:SYM"},
    {"猫が死んだ。", "猫が:N 死んだ:V 。:SYM"},
    {"もう泳げない。", "もう:D 泳げない:V 。:SYM"},
    {"ABC社の社員は3人です。", "ABC:N 社の:N 社員は:N 3人です:N 。:SYM"},
    // Nouns the dictionary does not mark as サ変 verbs (メール, 会議) still take
    // する; a marked one (質問) reads as its own verb.
    {"友達にメールします。", "友達に:N メールします:V 。:SYM"},
    {"先生にメールしました。", "先生に:N メールしました:V 。:SYM"},
    {"友達にメールしてください。", "友達に:N メールしてください:V 。:SYM"},
    {"先生からメールされた。", "先生から:N メールされた:V 。:SYM"},
    {"社員が会議しています。", "社員が:N 会議しています:V 。:SYM"},
    {"明日は会議しない。", "明日は:N 会議しない:V 。:SYM"},
    {"先生に質問します。", "先生に:N 質問します:V 。:SYM"},
    // Without a サ変 ending the word stays a noun.
    {"会議に遅れた。", "会議に:N 遅れた:V 。:SYM"},
    {"メールが来た。", "メールが:N 来た:V 。:SYM"},
};

TEST_F(MorDicTest, SentencesGiveChainsAReaderAccepts) {
  for (const SentenceCase& c : kSentences) EXPECT_EQ(chain(c.text), c.chain) << c.text;
}

// Head word, inflection and phrase flags of single phrases.
struct HeadCase {
  const char* text;
  int phrase;        // index in the chain
  const char* head;  // content text
  int cls;
  int infType;       // -1: not checked
  uint32_t flags;    // flags that must be set
  const char* funcs; // attached function words, "|" between
};
const HeadCase kHeads[] = {
    {"手紙を書ける。", 1, "書ける", LC_VERB, 2, PF_CAN, ""},
    {"もう泳げない。", 1, "泳げ", LC_VERB, 3, PF_CAN, "ない"},
    {"日本語を勉強しています。", 1, "勉強し", LC_VERB, 14, PF_SAHEN, "てい|ます"},
    {"この部屋はとても静かだ。", 3, "静かだ", LC_ADJ, 19, PF_KEIDOU, ""},
    {"子供に野菜を食べさせられなかった。", 2, "食べ", LC_VERB, 1, 0, "させ|られ|なかっ|た"},
    {"一緒に映画を見に行こう。", 3, "行こ", LC_VERB, -1, 0, "う"},
    {"本を読めば分かる。", 1, "読め", LC_VERB, -1, 0, "ば"},
    {"田中さんは東京に行った。", 0, "田中さん", LC_NOUN, -1, PF_LOCT, "は"},
    {"新しいパソコンを買った。", 1, "パソコン", LC_NOUN, -1, PF_UNKNOWN, "を"},
    // サ変 reading of an unmarked noun: the noun's own word with the endings;
    // a marked noun reads as its verb entry.
    {"友達にメールします。", 1, "メールし", LC_VERB, 0, PF_SAHEN, "ます"},
    {"社員が会議しています。", 1, "会議し", LC_VERB, 0, PF_SAHEN, "てい|ます"},
    {"先生に質問します。", 1, "質問し", LC_VERB, 14, PF_SAHEN, "ます"},
};

TEST_F(MorDicTest, HeadsCarryTheirFormAndFunctionWords) {
  for (const HeadCase& c : kHeads) {
    PhraseNode* p = analyse(c.text);
    for (int i = 0; p && i < c.phrase; ++i) p = p->right;
    ASSERT_NE(p, nullptr) << c.text;
    EXPECT_EQ(span(p, true), c.head) << c.text;
    EXPECT_EQ(p->cls, c.cls) << c.text;
    if (c.infType >= 0) {
      ASSERT_NE(p->word, nullptr) << c.text;
      EXPECT_EQ(p->word->type, c.infType) << c.text;
    }
    EXPECT_EQ(p->flags & c.flags, c.flags) << c.text;
    std::string funcs;
    for (int i = 0; i < p->funcCount; ++i) {
      const int to = i + 1 < p->funcCount ? p->funcPos[i + 1] : p->end;
      if (i) funcs += '|';
      funcs += text_.substr(static_cast<size_t>(p->funcPos[i]), static_cast<size_t>(to - p->funcPos[i]));
    }
    EXPECT_EQ(funcs, c.funcs) << c.text;
  }
}

TEST_F(MorDicTest, DictionaryHeadsAreDecodedRecords) {
  PhraseNode* p = analyse("私は本を読む。");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->right, nullptr);
  const WordNode* book = p->right->word;
  ASSERT_NE(book, nullptr);
  EXPECT_NE(book->record, nullptr);
  EXPECT_STREQ(book->head, "本");
  EXPECT_EQ(book->pos, LC_NOUN);
  const EnglishWordInfo* e = headEnglish(book);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->text, "book");
  const WordNode* read = p->right->right->word;
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->head, "読");  // the stored stem
  EXPECT_EQ(read->pos, LC_VERB);
}

// Everything a decoded word holds, as text; every pointer of the tree but its
// head and record must lie in [from, to) when from is given.
std::string dumpWord(const WordNode* w, const void* from = nullptr, const void* to = nullptr) {
  std::string s;
  bool outside = false;
  auto in = [&](const void* p) {
    if (p && from && (p < from || p >= to)) outside = true;
  };
  auto num = [&](long v) { s += std::to_string(v) + ','; };
  auto text = [&](const char* t) {
    in(t);
    s += t ? std::string("\"") + t + "\"," : std::string("null,");
  };
  auto codes = [&](const short* c, int n) {
    in(c);
    s += '[';
    for (int i = 0; i < n && c; ++i) num(c[i]);
    s += ']';
  };
  num(w->pos), num(w->type), num(w->senseCount);
  s += std::string("head=") + (w->head ? w->head : "null") + ',';
  in(w->english);
  text(w->english);
  in(w->senses);
  for (int i = 0; i < w->senseCount && w->senses; ++i) {
    const WordSense& x = w->senses[i];
    s += "{sense ";
    codes(x.features, x.featureCount), codes(x.restrictions, x.restrictionCount);
    num(x.attrA), num(x.attrB), num(x.attrC), num(x.special);
    in(x.caseSlots);
    for (int k = 0; k < x.caseSlotCount && x.caseSlots; ++k) {
      const WordCaseSlot& c = x.caseSlots[k];
      s += "{slot ";
      num(c.fillerPos), num(c.optional);
      codes(c.features, c.featureCount), codes(c.particles, c.particleCount), codes(c.restrictions, c.restrictionCount);
      s += '}';
    }
    in(x.translations);
    for (int k = 0; k < x.translationCount && x.translations; ++k) {
      const WordTranslation& t = x.translations[k];
      s += "{tr ";
      num(t.head);
      codes(t.restrictions, t.restrictionCount);
      in(t.words);
      for (int e = 0; e < t.wordCount && t.words; ++e) {
        const WordEnglish& we = t.words[e];
        num(we.caseNo);
        codes(we.generation, we.generationCount);
        in(we.info);
        if (const EnglishWordInfo* f = we.info) {
          text(f->text), text(f->forms), text(f->withDe), text(f->withNi);
          num(f->pos), num(f->inflects), num(f->countability), num(f->adjectivePosition);
          num(f->number), num(f->definite), num(f->indefinite), num(f->takesAn);
        }
      }
      s += '}';
    }
    s += '}';
  }
  return outside ? "pointer outside its buffer: " + s : s;
}

// A word decoded again comes from the kept decoding: it reads as a decoding
// made in place (one into a buffer that the kept one cannot serve), points
// only into its own buffer, and a buffer too small gives what fits, as ever.
TEST_F(MorDicTest, KeptDecodingsReadAsFreshOnes) {
  const std::string text = "私は本を読む。東京に行く。子供に野菜を食べさせる。彼女は先生です。";
  recResetAll();
  std::vector<RecHandle*> records;
  for (size_t at = 0; at < text.size(); at += 2) {
    DicPrefixScan scan{};
    const auto* t = reinterpret_cast<const unsigned char*>(text.data() + at);
    while (RecHandle* h = dicLookupLongest(t, static_cast<int>(text.size() - at), &scan)) records.push_back(h);
  }
  ASSERT_GT(records.size(), 8u);
  alignas(8) static unsigned char aligned[2][16384];
  alignas(8) static unsigned char raw[16384 + 8];
  unsigned char* odd = raw + 4;  // not a multiple of 8: decoded in place
  int slots = 0;
  for (RecHandle* h : records) {
    WordNode* fresh = nullptr;
    ASSERT_NE(recToWordNode(h, odd, 16384, &fresh), nullptr);
    const std::string want = dumpWord(fresh);
    for (int round = 0; round < 2; ++round) {
      WordNode* kept = nullptr;
      unsigned char* end = recToWordNode(h, aligned[round], sizeof aligned[round], &kept);
      ASSERT_NE(end, nullptr);
      ASSERT_EQ(kept, reinterpret_cast<WordNode*>(aligned[round]));
      EXPECT_EQ(kept->record, h);
      EXPECT_EQ(dumpWord(kept, aligned[round], end), want) << fresh->head;
      EXPECT_EQ(recDecodedLength(h), end - aligned[round]);
    }
    for (int i = 0; i < fresh->senseCount; ++i) slots += fresh->senses[i].caseSlotCount;
    // Too small a buffer: the node and what fitted.
    const int length = recDecodedLength(h);
    WordNode* part = nullptr;
    unsigned char* end = recToWordNode(h, aligned[0], length, &part);
    ASSERT_NE(end, nullptr);
    EXPECT_LT(end - aligned[0], length);
    EXPECT_EQ(part->pos, fresh->pos);
  }
  EXPECT_GT(slots, 0);  // verbs with case slots were among them
}

// The cells' nodes and category words of a text's lattice, every cell
// expanded, and where the record buffer ends, as text.
std::string latticeDump(const std::string& text) {
  recResetAll();
  if (morBuildLattice(text.c_str(), 0, 0, nullptr, 0) != 0) return "no lattice";
  std::string s;
  for (int i = 0; i < morCellCount(); ++i) {
    LatticeCell* cell = morCell(i);
    morExpandCell(cell, 0);
    s += '|';
    for (LatticeNode* n = cell->head.next; n != &cell->head; n = n->next) {
      s += std::to_string(n->cls) + ':' + std::to_string(n->length) + ':' + std::to_string(n->infType) + ':' +
           std::to_string(n->formBits) + ':' + std::to_string(n->dicSlot) + ':' + std::to_string(n->priority);
      if (n->word) {
        s += std::string(":") + (n->word->head ? n->word->head : "null");
        if (n->word->record) s += '@' + std::to_string(n->word->record->bytes - gRecPools.buffer);
      }
      s += ' ';
    }
    for (const WordNode* w = cell->categoryWords; w; w = w->categoryLink) s += std::string("cat:") + w->head + ' ';
  }
  return s + "| cursor " + std::to_string(recGetCursor() - gRecPools.buffer);
}

// Every dictionary word of a lattice's nodes, decoded in full.
std::string latticeWords() {
  std::string s;
  for (int i = 0; i < morCellCount(); ++i) {
    LatticeCell* cell = morCell(i);
    for (LatticeNode* n = cell->head.next; n != &cell->head; n = n->next)
      if (n->word && n->word->record) s += dumpWord(n->word) + '\n';
  }
  return s;
}

// Kept decodings dropped while a lattice stands (the dictionaries change, or
// the store fills up) stay readable by its words until the next lattice.
TEST_F(MorDicTest, LatticeWordsOutliveDroppedKeptDecodings) {
  const std::string text = "私は本を読む。東京に行く。子供に野菜を食べさせる。";
  for (int pass = 0; pass < 2; ++pass) {  // the second reads kept decodings
    recResetAll();
    ASSERT_EQ(morBuildLattice(text.c_str(), 0, 0, nullptr, 0), 0);
    for (int i = 0; i < morCellCount(); ++i) morExpandCell(morCell(i), 0);
  }
  const std::string before = latticeWords();
  ASSERT_NE(before.find("sense"), std::string::npos);
  ++gRecGeneration;  // drops every kept decoding at the next look-up
  DicPrefixScan scan{};
  const auto* t = reinterpret_cast<const unsigned char*>("本");
  RecHandle* h = dicLookupLongest(t, 2, &scan);
  ASSERT_NE(h, nullptr);
  EXPECT_GE(recDecodedLength(h), 0);
  EXPECT_EQ(latticeWords(), before);
  recResetAll();
  ASSERT_EQ(morBuildLattice(text.c_str(), 0, 0, nullptr, 0), 0);
}

int forwardedLookup(const unsigned char* text, int length, MorDicScan* scan, MorDicHit* hit) {
  return morDictionaryHooks()->lookup(text, length, scan, hit);
}

// Hits the dictionary look-up passes over before reading them (no ending
// fits, a one-kana spelling, a category word while not expanding) leave the
// lattice and the record buffer as reading and dropping them does: the same
// look-up behind another hook is asked nothing in advance.
TEST_F(MorDicTest, HitsPassedOverUnreadLeaveTheLatticeAsDropped) {
  MorDicHooks forwarded = *morDictionaryHooks();
  forwarded.lookup = forwardedLookup;
  std::vector<std::string> texts = {"田中さんは東京に行った。", "きのう検索できないと言った。", "てきとうに来てください。"};
  for (const SentenceCase& c : kSentences) texts.push_back(c.text);
  for (int expand : {1, 0}) {
    morSetExpandFlag(expand);
    for (const std::string& t : texts) {
      morSetDicHooks(nullptr);
      const std::string own = latticeDump(t);
      morSetDicHooks(&forwarded);
      EXPECT_EQ(latticeDump(t), own) << t << " expand " << expand;
    }
  }
  morSetDicHooks(nullptr);
  morSetExpandFlag(1);
}

TEST_F(MorDicTest, EqualReadingsShareOneNode) {
  std::string text = "はしを渡る";
  ASSERT_EQ(morBuildLattice(text.c_str(), static_cast<int>(text.size()), static_cast<int>(text.size()), nullptr, 0), 0);
  LatticeCell* cell = morCell(1);
  morExpandCell(cell, 0);
  int nouns = 0;
  for (LatticeNode* n = cell->head.next; n != &cell->head; n = n->next) {
    if (n->cls != LC_NOUN || n->length != 2 || !n->word) continue;
    ++nouns;
    EXPECT_EQ(n->mergedWords, 1);
    ASSERT_NE(n->word->next, nullptr);
    EXPECT_EQ(n->word->next, n->lastMerged);
    const EnglishWordInfo* a = headEnglish(n->word);
    const EnglishWordInfo* b = headEnglish(n->word->next);
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->text, "chopsticks");
    EXPECT_STREQ(b->text, "bridge");
    EXPECT_EQ(n->dicSlot, kDicSystemSlotFirst);
  }
  EXPECT_EQ(nouns, 1);
}

TEST_F(MorDicTest, CategoryCodedWordsGoOnTheCellOnlyWhileExpanding) {
  std::string text = "田中さん";
  for (int flag : {1, 0}) {
    morSetExpandFlag(flag);
    ASSERT_EQ(morBuildLattice(text.c_str(), 0, 0, nullptr, 0), 0);
    LatticeCell* cell = morCell(1);
    morExpandCell(cell, 0);
    if (flag) {
      ASSERT_NE(cell->categoryWords, nullptr);
      EXPECT_EQ(cell->categoryWords->pos, -1);
      EXPECT_EQ(cell->categoryWords->type, 9);  // family name
      EXPECT_STREQ(cell->categoryWords->english, "Tanaka");
    } else {
      EXPECT_EQ(cell->categoryWords, nullptr);
    }
    // Category-coded words make no node of their own.
    for (LatticeNode* n = cell->head.next; n != &cell->head; n = n->next) EXPECT_FALSE(n->word && n->word->pos == -1);
  }
  morSetExpandFlag(1);
}

TEST_F(MorDicTest, NameGrammarGetsCategoryWordsAndPlaceNouns) {
  struct Item {
    int length, code;
    std::string english;
  };
  auto items = [](const std::string& text) {
    std::vector<Item> v;
    int length = 0, code = 0;
    char out[128];
    while (morNumDictLookup(text.c_str(), static_cast<int>(text.size()), &length, &code, out, sizeof out) == 1)
      v.push_back({length, code, out});
    return v;
  };
  std::vector<Item> tanaka = items("田中さん");
  ASSERT_EQ(tanaka.size(), 1u);
  EXPECT_EQ(tanaka[0].length, 4);
  EXPECT_EQ(tanaka[0].code, 9);
  EXPECT_EQ(tanaka[0].english, "Tanaka");
  std::vector<Item> tokyo = items("東京都");
  ASSERT_EQ(tokyo.size(), 2u);
  EXPECT_EQ(tokyo[0].code, 1);  // CAT_都
  EXPECT_EQ(tokyo[1].code, 15); // a noun with the place-name feature
  EXPECT_EQ(tokyo[1].english, "Tokyo");
  EXPECT_TRUE(items("本を").empty());
  // Nothing of the look-ups stays in the record pool.
  unsigned char* before = recGetCursor();
  for (int i = 0; i < 3000; ++i) items("東京都");
  EXPECT_EQ(recGetCursor(), before);
}

// What the name grammar found is kept for the texts asked again, but only
// while the same dictionaries are open.
TEST_F(MorDicTest, NameItemsFollowTheDictionariesInForce) {
  auto count = [](const std::string& text) {
    int n = 0, length = 0, code = 0;
    char out[128];
    while (morNumDictLookup(text.c_str(), static_cast<int>(text.size()), &length, &code, out, sizeof out) == 1) ++n;
    return n;
  };
  const std::string text = "東京都";
  EXPECT_EQ(count(text), 2);
  EXPECT_EQ(count(text), 2);
  stopEngine();
  startEngine(root_ + "/other");
  EXPECT_EQ(count(text), 0);
  stopEngine();
  startEngine(root_ + "/main");
  EXPECT_EQ(count(text), 2);
}

// The name grammar's items at the text as "length:code:English " each.
std::string nameItems(const std::string& text) {
  std::string s;
  int length = 0, code = 0;
  char out[128];
  while (morNumDictLookup(text.c_str(), static_cast<int>(text.size()), &length, &code, out, sizeof out) == 1)
    s += std::to_string(length) + ":" + std::to_string(code) + ":" + out + " ";
  return s;
}

// The kept items of a text serve every text that begins with the bytes its
// look-up read: texts sharing a beginning, prefixes of one another and
// texts longer than the look-up window get what a look-up of their own gives
// (also where a single byte decided the look-up).
TEST_F(MorDicTest, KeptNameItemsServeOnlyTextsTheyHoldFor) {
  std::mt19937 rng(77);
  std::vector<std::string> texts = {"東京", "東京都", "日本", "日本語", "日本人", "田中", "田中さん", "東"};
  for (const std::string& t : randomPieceTexts({"東京", "東", "京", "都", "日本", "日本語", "日", "本", "田中", "田",
                                                "さん", "人", "山", "駅", "を", "に", "の", "会議", "子供", "ア",
                                                "x", "A", "1", "ｱ"},
                                               400, 12, rng))
    texts.push_back(t);
  // Each alone: a changed generation forgets what was kept.
  std::vector<std::string> alone;
  for (const std::string& t : texts) {
    recTouchGeneration();
    alone.push_back(nameItems(t));
  }
  int named = 0;
  for (const std::string& a : alone) named += !a.empty();
  EXPECT_GT(named, 50);
  // All together, in changing orders.
  recTouchGeneration();
  inShuffledOrders(texts.size(), 3, rng, [&](size_t i) { EXPECT_EQ(nameItems(texts[i]), alone[i]) << texts[i]; });
}

TEST_F(MorDicTest, UnknownWordsCopyTheTemplates) {
  morSetText("x", 1);  // the preload
  for (int k = 0; k < MOR_TPL_COUNT; ++k) EXPECT_NE(morTemplateWord(k), nullptr) << k;
  PhraseNode* p = analyse("パソコンをログインした。");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->word, nullptr);
  EXPECT_EQ(p->word->record, nullptr);
  EXPECT_STREQ(p->word->head, "パソコン");
  const EnglishWordInfo* e = headEnglish(p->word);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->text, "Pasokon");  // no dictionary knows it: romanized
  // The template itself keeps its own English.
  EXPECT_STREQ(headEnglish(morTemplateWord(MOR_TPL_NOUN))->text, "unknown");
  PhraseNode* verb = p->right;
  ASSERT_NE(verb, nullptr);
  EXPECT_EQ(verb->cls, LC_VERB);
  ASSERT_NE(verb->word, nullptr);
  EXPECT_STREQ(verb->word->head, "ログイン");  // the stem without し
  EXPECT_EQ(verb->word->type, 14);
  ASSERT_NE(headEnglish(verb->word), nullptr);
  EXPECT_STREQ(headEnglish(verb->word)->text, "roguin");  // a verb keeps a small letter
  EXPECT_EQ(verb->word->senses[0].caseSlotCount, 2);
}

TEST_F(MorDicTest, NumericWordsCarryCategoryAndNumberCodes) {
  PhraseNode* p = analyse("社員は3人です。");
  ASSERT_NE(p, nullptr);
  p = p->right;
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->flags & PF_LOCT);
  ASSERT_NE(p->word, nullptr);
  const EnglishWordInfo* e = headEnglish(p->word);
  ASSERT_NE(e, nullptr);
  EXPECT_GT(std::strlen(e->text), 0u);
  // valFind hands back one static pair: each id is read before the next call.
  auto codeOf = [](const char* name) {
    const ValuePair* v = valFind(name);
    return v && v->def ? valCanonical(v->def->id) : -1;
  };
  const int plCode = codeOf("PL"), slCode = codeOf("SL");
  ASSERT_NE(plCode, slCode);
  EXPECT_TRUE(e->number == plCode || e->number == slCode) << e->number;
  // The template's feature became the expression's category.
  const WordSense& s = p->word->senses[0];
  ASSERT_EQ(s.featureCount, 1);
  bool known = false;
  for (int c = 1; c < NUM_CAT_COUNT; ++c) {
    const ValuePair* v = valFind(numCategoryName(c));
    if (v && v->def && valCanonical(v->def->id) == s.features[0]) known = true;
  }
  EXPECT_TRUE(known) << s.features[0];
}

TEST_F(MorDicTest, EmptySpanGivesOneEmptyNounFromTheTemplate) {
  for (const char* text : {"", "   ", "\r\n"}) {
    PhraseNode* p = analyse(text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->right, nullptr);
    EXPECT_EQ(p->cls, LC_NOUN);
    EXPECT_EQ(p->start, p->end);
    ASSERT_NE(p->word, nullptr) << '"' << text << '"';
    EXPECT_STREQ(p->word->head, "");
  }
}

TEST_F(MorDicTest, RestartWithOtherDictionariesRefreshesTheTemplates) {
  morSetText("x", 1);
  EXPECT_STREQ(headEnglish(morTemplateWord(MOR_TPL_NOUN))->text, "unknown");
  stopEngine();
  startEngine(root_ + "/other");
  PhraseNode* p = analyse("パソコン");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(headEnglish(morTemplateWord(MOR_TPL_NOUN))->text, "thing");
  EXPECT_EQ(morTemplateWord(MOR_TPL_VERB), nullptr);
  // Without a verb template the built word has the fall-back shape.
  p = analyse("ログインした");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->cls, LC_VERB);
  ASSERT_NE(p->word, nullptr);
  const WordSense& s = p->word->senses[0];
  ASSERT_EQ(s.caseSlotCount, 2);
  ASSERT_EQ(s.translationCount, 1);
  ASSERT_EQ(s.translations[0].wordCount, 3);
  EXPECT_EQ(s.translations[0].head, 1);
  EXPECT_EQ(s.translations[0].words[0].caseNo, 1);
  EXPECT_EQ(s.translations[0].words[2].caseNo, 2);
  EXPECT_STREQ(s.translations[0].words[1].info->text, "roguin");
  stopEngine();
  startEngine(root_ + "/main");
}

}  // namespace

namespace {

// Words that make no node (a stem that no ending follows) give their records
// back, so a long span does not use up the record pool before its end.
TEST_F(MorDicTest, LongSpanKeepsFindingWordsToItsEnd) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += "書を";
  text += "本を読む。";
  PhraseNode* p = analyse(text);
  PhraseNode* last = nullptr;
  PhraseNode* beforeLast = nullptr;
  for (; p; p = p->right) {
    beforeLast = last;
    last = p;
  }
  ASSERT_TRUE(last && beforeLast);
  // ... 本を / 読む / 。
  PhraseNode* book = nullptr;
  for (PhraseNode* q = analyse(text); q; q = q->right)
    if (span(q) == "本を") book = q;
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(book->flags & PF_UNKNOWN);
  ASSERT_NE(book->word, nullptr);
  EXPECT_NE(book->word->record, nullptr);
  EXPECT_EQ(span(beforeLast), "読む");
  EXPECT_FALSE(beforeLast->flags & PF_UNKNOWN);
}

// Words are decoded once and kept: a word written to the user dictionary
// between two sentences is read in the second, one deleted is gone, and
// another dictionary in the same slot, with its word at the same offset and
// of the same length, is not mistaken for the first.
TEST_F(MorDicTest, UserDictionaryChangesReachTheNextSentence) {
  auto append = [](int slot, const char* head, const char* english) {
    RecSpec spec;
    spec.head = head;
    spec.pos = 4;  // 名詞
    auto value = [&](int id) { spec.items.push_back({VAL_TAG_VALUE, static_cast<unsigned>(id), ""}); };
    auto number = [&](unsigned n) { spec.items.push_back({VAL_TAG_NUMBER, n, ""}); };
    value(VAL_PATTERN_NO), number(1), value(VAL_PATTERN_BEGIN);
    value(VAL_YAKU_NO), number(1), value(VAL_YAKU_BEGIN);
    value(VAL_EKAKU_NO), number(1), value(VAL_EKAKU_BEGIN);
    value(VAL_EWORD);
    spec.items.push_back({VAL_TAG_STRING, 0, english});
    value(VAL_EKAKU_END), value(VAL_YAKU_END), value(VAL_PATTERN_END);
    std::vector<unsigned char> rec(512);
    const int n = recBuild(dicGetContext(slot), spec, rec.data(), static_cast<int>(rec.size()));
    ASSERT_GT(n, 0);
    ASSERT_EQ(dicAppendRecord(slot, head, rec.data(), n), 0);
  };
  const std::string text = "ぴよぽこを読む。";
  // The English of the dictionary word read as ぴよぽこ, "?" for none.
  auto english = [&] {
    for (PhraseNode* p = analyse(text); p; p = p->right) {
      if (span(p, true) != "ぴよぽこ" || !p->word || !p->word->record) continue;
      const EnglishWordInfo* e = headEnglish(p->word);
      return std::string(e && e->text ? e->text : "");
    }
    return std::string("?");
  };
  ASSERT_EQ(dicApplySpec("S\tW" + root_ + "/user-a"), 0);
  const int slot = gDicSet.registrationSlot;
  ASSERT_GE(slot, 0);
  EXPECT_EQ(english(), "?");
  append(slot, "ぴよぽこ", "piyo");
  EXPECT_EQ(english(), "piyo");
  EXPECT_EQ(english(), "piyo");
  dicDeleteHeadword(slot, "ぴよぽこ");
  EXPECT_EQ(english(), "?");
  append(slot, "ぴよぽこ", "poko");
  EXPECT_EQ(english(), "poko");

  ASSERT_EQ(dicApplySpec("S\tW" + root_ + "/user-b"), 0);
  ASSERT_EQ(gDicSet.registrationSlot, slot);
  EXPECT_EQ(english(), "?");
  append(slot, "ぴよぽこ", "fuwa");
  EXPECT_EQ(english(), "fuwa");

  // The first dictionary again: its word as it was written.
  ASSERT_EQ(dicApplySpec("S\tW" + root_ + "/user-a"), 0);
  EXPECT_EQ(english(), "poko");
  ASSERT_EQ(dicApplySpec("S"), 0);
  EXPECT_EQ(english(), "?");
}

// Arbitrary bytes over the real dictionaries: an ordered chain inside the
// text, whatever the input.
TEST_F(MorDicTest, RandomTextGivesAnOrderedChain) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const char* pieces[] = {"本", "を", "読", "む", "東京", "田中", "さん", "3", "A", " ", "\r\n", "ー", "ン", "。", "「"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = static_cast<int>(next() % 40);
    for (int i = 0; i < n; ++i) {
      if (next() % 4 == 0) text += static_cast<char>(next() & 0xFF);
      else text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
    }
    PhraseNode* p = analyse(text);
    ASSERT_NE(p, nullptr);
    int at = 0;
    for (; p; p = p->right) {
      EXPECT_GE(p->start, at);
      EXPECT_LE(p->start, p->end);
      EXPECT_LE(p->end, static_cast<int>(text.size()));
      at = p->end;
    }
  }
}

// The kept name items are those of the search start they were found from:
// a read-only dictionary before the system ones is searched from start 0
// only, and switching the start back and forth (as the example-key
// queries do for every call) gives each start its own items.
TEST_F(MorDicTest, KeptNameItemsFollowTheSearchStart) {
  const std::string tech = root_ + "/tech";
  compileSource(reinterpret_cast<const char*>(u8"大阪 おおさか 名詞 type=固有名詞 : feat=PLN = Osaka/E_N\n"), tech,
                JDC_KIND_READONLY);
  ASSERT_EQ(dicApplySpec("O" + tech + "\tS"), 0);
  EXPECT_EQ(nameItems("大阪府"), "4:15:Osaka ");
  EXPECT_EQ(nameItems("東京都"), "4:1:Tokyo 4:15:Tokyo ");
  for (int round = 0; round < 3; ++round) {
    dicSetSearchStart(1);
    EXPECT_EQ(nameItems("大阪府"), "");
    EXPECT_EQ(nameItems("東京都"), "4:1:Tokyo 4:15:Tokyo ");
    dicSetSearchStart(0);
    EXPECT_EQ(nameItems("大阪府"), "4:15:Osaka ");
  }
  // The set without the read-only dictionary: its items go.
  ASSERT_EQ(dicApplySpec("S"), 0);
  EXPECT_EQ(nameItems("大阪府"), "");
}

}  // namespace
