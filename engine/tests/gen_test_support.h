// Hand-built analyses for the generation tests. A sentence goes through the
// real driver: input preparation, the morphology over system dictionaries
// compiled from data/base.src, and phrase preparation. The analysis stage is
// the test's own: it receives the prepared nodes and arranges them into a
// dependency tree with chosen readings and filled case slots, as the search
// would. Generation then runs as installed (genGenerate by default) and the
// words of the result block are read back.
//
//   TEST_F(GenFixture, Example) {
//     EXPECT_EQ(translate("私は本を読む。", [&](Nodes& n) {
//       PrsNode* read = n("読む");
//       fill(read, 0, n("私は"));
//       fill(read, 1, n("本を"));
//       return top({read, n("。")});
//     }), "I read a book .");
//   }
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "engine/dic.h"
#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/jdc.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/prs.h"
#include "engine/prs_prep.h"
#include "engine/prs_search.h"
#include "engine/trn.h"
#include "engine/wf.h"
#include "platform/fs.h"
#include "platform/sjis.h"
#include "wf_test_support.h"

namespace gentest {

inline std::string sourceDir() {
  const char* d = std::getenv("WELM_SOURCE_DIR");
  return d ? d : ".";
}

// The prepared nodes of one sentence, found by the source text they cover.
class Nodes {
 public:
  // The first node (of any alternative) whose span is exactly `text`
  // (Shift-JIS, as the literals of the tests are), optionally of a class.
  PrsNode* operator()(const char* text, int cls = -1) const {
    for (PrsNode* n : all_)
      if (span(n) == text && (cls < 0 || n->phrase.cls == cls)) return n;
    ADD_FAILURE() << "no prepared node covers the text (" << text << ")";
    return nullptr;
  }
  // The first node covering `text` that satisfies `accept`.
  PrsNode* where(const char* text, const std::function<bool(const PrsNode*)>& accept) const {
    for (PrsNode* n : all_)
      if (span(n) == text && accept(n)) return n;
    ADD_FAILURE() << "no prepared node of that kind covers the text (" << text << ")";
    return nullptr;
  }
  // The first node whose span starts with `text`.
  PrsNode* starting(const char* text) const {
    for (PrsNode* n : all_)
      if (span(n).rfind(text, 0) == 0) return n;
    ADD_FAILURE() << "no prepared node starts with the text (" << text << ")";
    return nullptr;
  }
  const std::vector<PrsNode*>& all() const { return all_; }
  static std::string span(const PrsNode* n) {
    int a = n->phrase.start, b = n->phrase.end;
    if (a < 0 || b > gTrnInput.sourceLength || b <= a) return "";
    return std::string(gTrnInput.sourceCopy + a, static_cast<size_t>(b - a));
  }
  void collect() {
    all_.clear();
    for (int a = 0; a <= gPrep.lastAlt; ++a) {
      int walked = 0;
      for (PrsNode* n = gPrep.alts[a].first; n && walked < 64; n = n->nextInAlternative, ++walked) all_.push_back(n);
    }
  }

 private:
  std::vector<PrsNode*> all_;
};

using Arrange = std::function<PrsNode*(Nodes&)>;

// The analysis as text, one node a line, indented by depth: span (UTF-8),
// class, state, relation, chosen reading and its slot fillers' spans.
std::string dump(const PrsNode* n, int depth = 0);
inline std::string dump(const PrsNode* n, int depth) {
  std::string s;
  if (!n || depth > 32) return s;
  char line[256];
  std::string span = Nodes::span(n);
  std::string utf8 = plat::toUtf8(span);
  PrsFrame* f = genChosenFrame(n);
  std::snprintf(line, sizeof line, "%*s%s cls=%d state=%d rel=%d reltype=%d relf=0x%X bf=0x%X nf=0x%X reading=%d",
                depth * 2, "", utf8.c_str(), n->phrase.cls, n->state, n->relation, n->relationType,
                static_cast<unsigned>(n->relationFlags), static_cast<unsigned>(n->builderFlags),
                static_cast<unsigned>(n->nodeFlags), n->currentReading);
  s += line;
  for (int k = 0; f && k < f->slotCount; ++k)
    s += " [" + std::to_string(k + 1) + ":" + (f->slots[k].filler ? plat::toUtf8(Nodes::span(f->slots[k].filler)) : "-") + "]";
  s += "\n";
  for (PrsNode* d = prsFirstDependent(n); d; d = prsNextDependent(d)) s += dump(d, depth + 1);
  return s;
}

// The English tree as text: kind, text, marker, person/number, forms.
std::string dumpTree(const GenNode* n, int depth = 0);
inline std::string dumpTree(const GenNode* n, int depth) {
  std::string s;
  if (!n || n->kind < 0 || depth > 40) return s;
  char line[256];
  std::snprintf(line, sizeof line, "%*s%d \"%s\" m=%d p=%d n=%d c=%d role=%d form=%d f=0x%X f2=0x%X\n", depth * 2, "",
                n->kind, n->text ? n->text : "", n->marker, n->person, n->number, n->countability, n->caseRole,
                n->verbForm, static_cast<unsigned>(n->flags), static_cast<unsigned>(n->flags2));
  s += line;
  for (const GenNode* c = n->head ? n->head->next : nullptr; c && c->kind >= 0; c = c->next) s += dumpTree(c, depth + 1);
  return s;
}

// A Japanese sentence and the English expected of it.
struct SentenceCase {
  const char* japanese;
  const char* english;
};

// Compares the English that translate(text, &result) gives for each case; a
// mismatch shows the analysis and the English tree of its result.
template <class Translate>
void expectSentences(const SentenceCase* cases, size_t count, Translate translate) {
  for (size_t i = 0; i < count; ++i) {
    const TrnResult* r = nullptr;
    std::string got = translate(cases[i].japanese, &r);
    EXPECT_EQ(got, cases[i].english) << cases[i].japanese << "\n"
                                     << dump(r ? r->analysis : nullptr)
                                     << dumpTree(r ? r->englishTree : nullptr);
  }
}


class GenFixture : public ::testing::Test {
 protected:
  static std::string& root() {
    static std::string r;
    return r;
  }
  static bool& ready() {
    static bool b = false;
    return b;
  }
  // Extra dictionary lines (UTF-8 source format) a test suite may add.
  static std::string extraSource() { return ""; }

  static void compileSource(const std::string& text, const std::string& base) {
    ASSERT_EQ(dicbuild::compileSourceText(text, base, JDC_KIND_SYSTEM, 981172800), "");
  }

  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/gen-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    root() = made;
    ASSERT_TRUE(plat::makeDirs(root() + "/sys"));
    std::optional<std::string> base = plat::readFile(sourceDir() + "/data/base.src");
    ASSERT_TRUE(base.has_value());
    // Words the generation tests need beyond the base vocabulary (the source
    // text is UTF-8, hence u8).
    static const char8_t kTestWords[] =
        u8"足りる たりる 動詞/一段 +たりる : @が:名詞 = $1 be/E_V sufficient/E_A\n"
        // An equivalent that brings its own subject: the が phrase is not said.
        u8"日 ひ 名詞 : feat=TIM = day/E_N/C\n"
        u8"暮れる くれる 動詞/一段 : @が:名詞:TIM = it/E_NOPOS darken/E_V\n"
        // Adnominals as the EDICT import writes them: English without a part
        // of speech.
        u8"この - 連体詞/無活用 : = this/E_NOPOS\n"
        u8"その - 連体詞/無活用 : = that/E_NOPOS\n"
        u8"大きな おおきな 連体詞/無活用 : = big/E_NOPOS\n"
        // A verb of the import's shape: one frame for its transitive and
        // intransitive uses.
        u8"完了する かんりょうする 動詞/サ変１ +かんりょうする : @が:名詞 @を:名詞 = $1 complete/E_V $2\n"
        // Quantity words as the EDICT import writes them: numerals, quantity
        // nouns, an adjective of the の type, a prefix.
        u8"二つ ふたつ 数詞 : = two/E_NOPOS\n"
        u8"一つ ひとつ 数詞 : = one/E_NOPOS\n"
        u8"複数の ふくすうの 形容詞/形容動詞の型 +ふくすうの : @が:名詞 = $1 be/E_V plural/E_A ; "
        u8"$1 be/E_V multiple/E_A ; $1 be/E_V several/E_A\n"
        u8"複数 ふくすう 名詞 : = plural/E_N/UC ; multiple/E_N/C ; several/E_N\n"
        u8"全て すべて 名詞 +すべて : = everything/E_N ; all/E_N ; whole/E_N/C\n"
        u8"全て すべて 副詞 +すべて : = entirely/E_D ; completely/E_D\n"
        u8"一部 いちぶ 名詞 : = some/E_N ; \"one part\"/E_N/C\n"
        u8"皆 みんな 名詞 +みな : feat=HUM = everyone/E_N/UC ; all/E_N\n"
        u8"各 かく 接頭語 : = each/E_NOPOS ; every/E_NOPOS\n"
        u8"両 りょう 接頭語 : = both/E_NOPOS\n"
        u8"二番目 にばんめ 名詞 : = second/E_N\n"
        u8"別の べつの 形容詞/形容動詞の型 +べつの : @が:名詞 = $1 be/E_V separate/E_A ; $1 be/E_V another/E_A\n"
        u8"少数の しょうすうの 形容詞/形容動詞の型 +しょうすうの : @が:名詞 = $1 be/E_V few/E_A ; "
        u8"$1 be/E_V several/E_A\n"
        // A second verbal noun to join with 削除する, and the noun 削除.
        u8"変更する へんこうする 動詞/サ変１ +へんこうする : @が:名詞 @を:名詞 = $1 change/E_V $2\n"
        u8"削除 さくじょ 名詞 +さくじょ : feat=ACT = deletion/E_N/UC\n"
        u8"幾つかの いくつかの 形容詞/形容動詞の型 +いくつかの : @が:名詞 = $1 be/E_V some/E_A ; "
        u8"$1 be/E_V several/E_A ; $1 be/E_V \"a few\"/E_A\n"
        u8"以上 いじょう 名詞 : = \"not less than\"/E_N ; \"more than\"/E_N\n"
        u8"以下 いか 名詞 : = \"not exceeding\"/E_N ; below/E_N\n"
        // Letters as the EDICT import writes them: both cases in one entry.
        u8"ｙ - 名詞 : = Y/E_N ; y/E_N\n"
        u8"Ｎ - 名詞 : = N/E_N ; n/E_N\n"
        // Words of messages and manuals, the verbs as the EDICT import writes
        // them: no category on the subject slot.
        u8"ファイル - 名詞 : = file/E_N/C\n"
        u8"ボタン - 名詞 : = button/E_N/C\n"
        u8"再起動 さいきどう 名詞 : feat=ACT = restart/E_N/UC\n"
        u8"押す おす 動詞/サ行五段 +おす : @が:名詞 @を:名詞 = $1 press/E_V $2\n"
        u8"保存する ほぞんする 動詞/サ変１ +ほぞんする : @が:名詞 @を:名詞 = $1 save/E_V $2\n"
        u8"開く ひらく 動詞/カ行五段 +ひらく : @が:名詞 @を:名詞 = $1 open/E_V $2\n"
        u8"エラー - 名詞 : = error/E_N/C\n"
        // One-kanji words with a noun and a prefix entry, as the EDICT import
        // writes them, and nouns they are written before.
        u8"非 ひ 名詞 : = fault/E_N/C ; error/E_N/C\n"
        u8"非 ひ 接頭語 : = non-/E_NOPOS ; un-/E_NOPOS\n"
        u8"全 ぜん 接頭語 : = all/E_NOPOS ; whole/E_NOPOS\n"
        u8"全 ぜん 名詞 : = complete/E_N\n"
        u8"新 しん 接頭語 : = new/E_NOPOS\n"
        u8"新 しん 名詞 : = newness/E_N/UC\n"
        u8"未 ひつじ 名詞 : = Sheep/E_N\n"
        u8"未 み 接頭語 : = \"not yet\"/E_NOPOS ; un-/E_NOPOS\n"
        u8"旧 きゅう 接頭語 : = old/E_NOPOS ; former/E_NOPOS\n"
        u8"旧 きゅう 名詞 : = \"the old\"/E_N\n"
        u8"汎 はん 名詞 : = pan-/E_N\n"
        u8"汎 はん 接頭語 : = pan-/E_NOPOS\n"
        u8"標準 ひょうじゅん 名詞 : = standard/E_N/C\n"
        u8"タグ - 名詞 : = tag/E_N/C\n"
        u8"ユーザー - 名詞 : = user/E_N/C\n"
        u8"バージョン - 名詞 : = version/E_N/C\n"
        u8"シンボル - 名詞 : = symbol/E_N/C\n"
        u8"値 あたい 名詞 : = value/E_N/C\n"
        u8"形式 けいしき 名詞 : = format/E_N/C\n"
        u8"対応 たいおう 名詞 : = support/E_N/UC\n"
        // The bound nouns 付き and 無し as the EDICT import writes them.
        u8"付き つき 名詞 +つき : = including/E_N ; \"furnished with\"/E_N\n"
        u8"無し なし 名詞 +なし : = without/E_N\n"
        u8"引数 ひきすう 名詞 : = argument/E_N/C\n"
        u8"オプション - 名詞 : = option/E_N/C\n"
        u8"認める みとめる 動詞/一段 +みとめる : @が:名詞 @を:名詞 = $1 admit/E_V $2\n"
        u8"検出する けんしゅつする 動詞/サ変１ +けんしゅつする : @が:名詞 @を:名詞 = $1 detect/E_V $2\n"
        // Verbs of action, of state and of change, for the aspect of ている.
        u8"指定する していする 動詞/サ変１ +していする : @が:名詞 @を:名詞 = $1 specify/E_V $2\n"
        u8"インストールする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 install/E_V $2\n"
        u8"含む ふくむ 動詞/マ行五段 +ふくむ : @が:名詞 @を:名詞 = $1 contain/E_V $2\n"
        u8"サポートする - 動詞/サ変１ : @が:名詞 @を:名詞 = $1 support/E_V $2\n"
        u8"起動する きどうする 動詞/サ変１ +きどうする : @が:名詞 = $1 start/E_V\n"
        u8"サーバー - 名詞 : = server/E_N/C\n"
        u8"パッケージ - 名詞 : = package/E_N/C\n"
        u8"対象 たいしょう 名詞 : = object/E_N/C\n"
        // Words of messages that report on a thing, as the EDICT import writes
        // them: states and failures, changes, appearance and existence.
        u8"パスワード - 名詞 : = password/E_N/C\n"
        u8"ソース - 名詞 : = source/E_N/C\n"
        u8"画面 がめん 名詞 : = screen/E_N/C\n"
        u8"ウィンドウ - 名詞 : = window/E_N/C\n"
        u8"間違う まちがう 動詞/ワ行五段 +まちがう : @が:名詞 = $1 be/E_V incorrect/E_A\n"
        u8"見つかる みつかる 動詞/ラ行五段 +みつかる : @が:名詞 = $1 be/E_V found/E_A\n"
        u8"壊れる こわれる 動詞/一段 +こわれる : @が:名詞 = $1 be/E_V broken/E_A\n"
        u8"閉じる とじる 動詞/一段 +とじる : @が:名詞 @を:名詞 = $1 close/E_V $2\n"
        u8"存在する そんざいする 動詞/サ変１ +そんざいする : @が:名詞 @を?:名詞 = $1 exist/E_V $2\n"
        u8"発生する はっせいする 動詞/サ変１ +はっせいする : @が:名詞 @を?:名詞 = $1 occur/E_V/forms=occurred,occurred,occurring,occurs $2\n"
        // Verbal nouns the import gives a を slot though English uses them
        // without an object.
        u8"応答する おうとうする 動詞/サ変１ +おうとうする : @が:名詞 @を:名詞 = $1 reply/E_V $2 ; $1 answer/E_V $2\n"
        u8"通信する つうしんする 動詞/サ変１ +つうしんする : @が:名詞 @を:名詞 = $1 communicate/E_V $2\n"
        u8"変換する へんかんする 動詞/サ変１ +へんかんする : @が:名詞 @を:名詞 = $1 convert/E_V $2\n"
        u8"警告する けいこくする 動詞/サ変１ +けいこくする : @が:名詞 @を:名詞 = $1 warn/E_V $2\n"
        u8"テキスト - 名詞 : = text/E_N/UC\n";
    compileSource(*base + reinterpret_cast<const char*>(kTestWords), root() + "/sys/viruz2");
    compileSource("", root() + "/sys/jesys");
    // A word-form dictionary with the irregular words the tests print.
    GendicFiles g = buildGendic({
        {"I", 'C', 2, {1, 2, 3, 19}},
        {"do", 'G', 0, {33, 98, 1, 1}},
        {"have", 'G', 0, {24, 24, 20, 2}},
        {"he", 'C', 0, {9, 10, 9, 21}},
        {"she", 'C', 0, {11, 12, 11, 22}},
        {"they", 'C', 0, {14, 15, 16, 24}},
        {"we", 'C', 0, {4, 5, 6, 23}},
        {"young", 'K', 0, {1, 1, 0, 0}},
    });
    ASSERT_TRUE(writeGendic(root() + "/sys", g));
    ready() = !::testing::Test::HasFailure();
  }
  static void TearDownTestSuite() {
    if (!root().empty()) std::system(("rm -rf '" + root() + "'").c_str());
  }

  void SetUp() override {
    ASSERT_TRUE(ready()) << "the fixture dictionaries were not built";
    ASSERT_EQ(dicOpenSystem(root().c_str()), 1);
    ASSERT_EQ(dicApplySpec("S"), 0);
    morSetDicHooks(morDictionaryHooks());
    morSetPosRemap(nullptr);
    morSetExpandFlag(1);
    ASSERT_EQ(wfOpenGendic((root() + "/sys/").c_str()), 0);
    optReset();
    contraction_ = optGetContraction();
    optSetContraction(0);
    oldWalker_ = outSetWalker(outWalkWords);
    current() = this;
    oldStages_ = trnSetStages(TrnStages{analyzeStage, genGenerate});
    trnSetTemplate(nullptr);
    trnFreeWork();
  }
  void TearDown() override {
    for (TrnResult* r : results_) outFreeResult(r);
    results_.clear();
    trnFreeWork();
    trnSetStages(oldStages_);
    outSetWalker(oldWalker_);
    optSetContraction(contraction_);
    optReset();
    current() = nullptr;
    wfCloseGendic();
    dicCloseAll();
    dicCloseSlots();
  }

  // ---- Building the analysis (inside an Arrange) ----
  // The analysis top node over the given top-level dependents, in order.
  PrsNode* top(std::initializer_list<PrsNode*> dependents) {
    PrsNode* t = poolNewNode();
    t->state = PRS_ROOT;
    attach(t, dependents);
    return t;
  }
  // Makes `dependents` (in sentence order) the last dependents of head.
  void attach(PrsNode* head, std::initializer_list<PrsNode*> dependents) {
    for (PrsNode* d : dependents)
      if (d) attachLast(head, d);
  }
  // Appends one dependent after the existing ones.
  void attachLast(PrsNode* head, PrsNode* dependent) {
    std::vector<PrsNode*> v;
    for (PrsNode* d = prsFirstDependent(head); d; d = prsNextDependent(d)) v.push_back(d);
    for (PrsNode* d : v) prsDetach(d);
    v.push_back(dependent);
    if (dependent->head) prsDetach(dependent);
    for (auto it = v.rbegin(); it != v.rend(); ++it) prsAttach(*it, head);
  }
  // Chooses reading r (and translation t of its sense) as the analysis would:
  // the current reading and a frame copy in use.
  PrsFrame* choose(PrsNode* node, int reading = 0, int translation = 0) {
    if (!node || !node->readings || reading >= node->readingCount) {
      ADD_FAILURE() << "no such reading";
      return nullptr;
    }
    prsResetReading(node, reading);
    if (!node->currentFrame) node->currentFrame = poolNewFrame(1);
    PrsFrame* keep = node->currentFrame;
    *keep = node->readings[reading];
    keep->freeLink = 0;
    keep->nextFree = nullptr;
    node->readingMarks[0] = static_cast<short>(translation);
    return keep;
  }
  PrsFrame* frame(PrsNode* node) {
    if (!node->currentFrame) choose(node);
    return node->currentFrame;
  }
  // Fills slot k (0-based) of the chosen frame with `filler`, which becomes a
  // dependent of the head.
  void fill(PrsNode* head, int k, PrsNode* filler) {
    PrsFrame* f = frame(head);
    ASSERT_TRUE(f && k < f->slotCount) << "no slot " << k;
    f->slots[k].filler = filler;
    if (filler) {
      if (!frameChosen(filler)) choose(filler);
      attachLast(head, filler);
      filler->attached = static_cast<short>(k + 1);
    }
  }
  // A dependent that fills no slot.
  void modify(PrsNode* head, PrsNode* dependent) {
    if (!frameChosen(dependent)) choose(dependent);
    attachLast(head, dependent);
  }
  static bool frameChosen(const PrsNode* n) { return n && n->currentFrame; }

  // ---- Running ----
  // Translates the text through the driver with the given arrangement; the
  // English words joined by blanks (empty words left out).
  std::string translate(const std::string& text, Arrange arrange, int mode = 0,
                        const common::RangeMarks* marks = nullptr) {
    arrange_ = std::move(arrange);
    buffer_.assign(text.begin(), text.end());
    buffer_.push_back(0);
    if (trnPrepareInput(buffer_.data(), static_cast<int>(text.size()), marks) != 0) return "<prepare failed>";
    TrnResult* r = nullptr;
    int rc = trnTranslateRange(buffer_.data(), 0, static_cast<int>(text.size()), nullptr, 0, mode, &r);
    if (r) results_.push_back(r);
    if (rc != 0 || !r) return "<translate " + std::to_string(rc) + ">";
    last_ = r;
    return joined(r);
  }
  static std::string joined(const TrnResult* r) {
    std::string s;
    for (int i = 0; r && i < r->wordCount; ++i) {
      const char* t = r->words[i].text;
      if (!t || !t[0]) continue;
      if (!s.empty()) s += ' ';
      s += t;
    }
    return s;
  }
  // Every node of the prepared sentence gets its first reading unless the
  // arrangement chose another; readings of symbols are left alone.
  static PrsNode* analyzeStage(PhraseNode* chain, int, int partsPresent, int templateMerged, TrnMarks* marks) {
    GenFixture* self = current();
    gPrep.partsMode = partsPresent != 0;
    gPrep.templateMode = templateMerged != 0;
    gPrep.leadingBracket = 0;
    prsSetChoices(nullptr, 0);
    common::RangeMarks rm;
    for (int i = 0; marks && i < marks->count && i < common::kRangeMarksMax; ++i)
      rm.marks[rm.count++] = common::RangeMark{marks->marks[i].kind, marks->marks[i].start, marks->marks[i].end};
    if (prsPreparePhrases(chain, rm.count ? &rm : nullptr) != 0) return nullptr;
    self->nodes_.collect();
    PrsNode* t = self->arrange_ ? self->arrange_(self->nodes_) : nullptr;
    self->analysis_ = t;
    return t;
  }
  static GenFixture*& current() {
    static GenFixture* f = nullptr;
    return f;
  }

  Nodes nodes_;
  Arrange arrange_;
  PrsNode* analysis_ = nullptr;
  TrnResult* last_ = nullptr;
  std::vector<char> buffer_;
  std::vector<TrnResult*> results_;
  TrnStages oldStages_{};
  OutWalker oldWalker_ = nullptr;
  int contraction_ = 0;
};

// The structure search and generation installed as the driver's stages; the
// subject mode is put back after each test.
class SearchGenFixture : public GenFixture {
 public:
  void SetUp() override {
    GenFixture::SetUp();
    trnSetStages(TrnStages{prsAnalyzeStage, genGenerate});
    savedMode_ = optGetSubjectMode();
  }
  void TearDown() override {
    optSetSubjectMode(savedMode_);
    GenFixture::TearDown();
  }
  // The English of each case in the given subject mode.
  void expectEnglish(int mode, std::initializer_list<SentenceCase> cases) {
    optSetSubjectMode(mode);
    SCOPED_TRACE("subject mode " + std::to_string(mode));
    expectSentences(cases.begin(), cases.size(), [&](const char* text, const TrnResult** r) {
      last_ = nullptr;
      std::string s = translate(text, nullptr);
      *r = last_;
      return s;
    });
  }

 private:
  int savedMode_ = 1;
};

}  // namespace gentest
