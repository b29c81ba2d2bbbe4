// Queries and edits of a finished translation over hand-built analyses: the
// sentence goes through the real driver and phrase preparation, the test
// arranges the analysis, and a small generation stage writes one English word
// per node from its chosen equivalent (and the preposition of its case
// particle), so that a choice shows in the regenerated words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cf_particle.h"
#include "engine/lrn.h"
#include "engine/prs_search.h"
#include "engine/trn_query.h"
#include "gen_test_support.h"

namespace {

using gentest::GenFixture;
using gentest::Nodes;

// What the test generator adds besides one word per node.
struct GenExtras {
  bool article = false;    // an "a" (kind R) before the first noun
  bool pronoun = false;    // a supplied subject pronoun in a subject group
  bool relative = false;   // a relative word "that" (kind T)
};
GenExtras gExtras;
PrsNode* gAnalysis = nullptr;

PrsNode* storedAnalysis(int n) { return n == 0 ? gAnalysis : nullptr; }

GenNode* word(int kind, const char* text, PrsNode* source, int code, GenNode* parent) {
  GenNode* w = genNewNode();
  w->kind = static_cast<short>(kind);
  w->letter = static_cast<short>(kind);
  w->text = text;
  w->source = source;
  w->sourceCode = static_cast<short>(code);
  genAppendChild(w, parent);
  return w;
}

// The chosen equivalent, the learned place after the sense's own included.
const char* chosenText(const PrsNode* n, int* pos) {
  const WordSense* s = cfCurrentSense(n);
  if (!s || !s->translations) return nullptr;
  int t = n->readingMarks[0];
  if (t < 0 || t > s->translationCount || (t == s->translationCount && !n->readingMarkBytes[2])) t = 0;
  const WordTranslation& tr = s->translations[t];
  for (int i = 0; tr.words && i < tr.wordCount; ++i) {
    const WordEnglish& e = tr.words[i];
    if (e.caseNo == 0 && e.info && e.info->text && std::strcmp(e.info->text, "be") != 0) {
      *pos = e.info->pos;
      return e.info->text;
    }
  }
  return nullptr;
}

void emitNode(PrsNode* n, GenNode* root, bool* articleDone) {
  for (PrsNode* d = prsFirstDependent(n); d; d = prsNextDependent(d)) emitNode(d, root, articleDone);
  if (n->state != PRS_IN_USE || n->phrase.cls >= 0xE0) return;  // symbols: no word
  int pos = 0;
  const char* text = chosenText(n, &pos);
  if (text) {
    if (gExtras.article && !*articleDone && pos == 'A') {
      word('R', "a", nullptr, 0, root);
      *articleDone = true;
    }
    word(pos ? pos : 'A', text, n, 0, root);
  }
  for (int i = 0; i < n->phrase.funcCount; ++i) {
    int code = n->phrase.funcCodes[i];
    if ((code & 0xF00) != 0x100 || code == 257 || code == 258) continue;
    const CfChoice* c = cfChoosePreposition(n, nullptr, 0);
    if (c && c->text) word('N', c->text, n, code, root);
  }
}

GenNode* testGenerate(PrsNode* analysis) {
  GenNode* root = genNewNode();
  root->kind = GEN_ROOT;
  if (gExtras.pronoun) {
    GenNode* subject = genNewNode();
    subject->kind = GEN_SUBJECT;
    genAppendChild(subject, root);
    GenNode* phrase = genNewNode();
    phrase->kind = GEN_NOUN_PHRASE;
    genAppendChild(phrase, subject);
    GenNode* p = word('C', optGetSubject(), nullptr, 0, phrase);
    p->marker = GENM_SUPPLIED_SUBJECT;
  }
  if (gExtras.relative) word('T', "that", nullptr, 0, root);
  bool articleDone = false;
  for (PrsNode* n = analysis ? prsFirstDependent(analysis) : nullptr; n; n = prsNextDependent(n))
    emitNode(n, root, &articleDone);
  return root;
}

std::string words(const TrnResult* r) {
  std::string s;
  for (int i = 0; r && i < r->wordCount; ++i) {
    const char* t = r->words[i].text;
    if (!t || !t[0]) continue;
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

class QueryFixture : public GenFixture {
 protected:
  void SetUp() override {
    GenFixture::SetUp();
    if (HasFatalFailure()) return;
    gExtras = GenExtras{};
    gAnalysis = nullptr;
    trnSetStages(TrnStages{analyzeStage, testGenerate});
    outSetWalker(nullptr);
    oldGetter_ = outSetAnalysisGetter(nullptr);
    trnInit();
    outSetAnalysisGetter(storedAnalysis);
    trnSetLearnActive(0);
  }
  void TearDown() override {
    outSetAnalysisGetter(oldGetter_);
    trnResetLists();
    GenFixture::TearDown();
  }

  // Translates with the arrangement; the block stays owned by the fixture
  // (its slot is `slot_`, which choices replace).
  TrnResult* run(const char* text, gentest::Arrange arrange) {
    std::string english = translate(text, [&, arrange](Nodes& n) {
      gAnalysis = arrange(n);
      return gAnalysis;
    });
    EXPECT_EQ(english.rfind("<", 0), std::string::npos) << english;
    slot_ = last_;
    return slot_;
  }
  // Keeps the fixture's list of blocks in step with the slot.
  int choose(int n) {
    TrnResult* before = slot_;
    int rc = trnSetWord(&slot_, n);
    if (slot_ != before) {
      for (TrnResult*& r : results_)
        if (r == before) r = slot_;
    }
    return rc;
  }
  TrnWord* find(const char* text) {
    for (int i = 0; slot_ && i < slot_->wordCount; ++i)
      if (slot_->words[i].text && std::strcmp(slot_->words[i].text, text) == 0) return &slot_->words[i];
    ADD_FAILURE() << "no word " << text << " in: " << words(slot_);
    return nullptr;
  }
  std::vector<std::string> list(TrnWord* w, int maximum = kTrnListMax) {
    const char* texts[kTrnListMax] = {};
    int n = trnListEquivalents(w, maximum, texts);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(texts[i]);
    return out;
  }

  // "家を見る。": the house, seen.
  TrnResult* houseSentence() {
    return run("家を見る。", [this](Nodes& n) {
      PrsNode* see = n("見る");
      fill(see, 1, n("家を"));
      return top({see, n("。")});
    });
  }

  TrnResult* slot_ = nullptr;
  OutAnalysisGetter oldGetter_ = nullptr;
};

// ---- Dictionary lists and choices ----

TEST_F(QueryFixture, EveryEquivalentListedCurrentFirstAndChoiceRegenerates) {
  houseSentence();
  ASSERT_EQ(words(slot_), "house see");
  TrnWord* house = find("house");
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(list(house), (std::vector<std::string>{" house", " home"}));
  EXPECT_EQ(trnIsSpecialList(), 0);
  TrnResult* old = slot_;
  ASSERT_EQ(choose(1), 0);
  EXPECT_NE(slot_, old);
  EXPECT_EQ(words(slot_), "home see");
  // The new block has the same range and still leads back to the analysis.
  EXPECT_EQ(slot_->rangeStart, 0);
  EXPECT_EQ(slot_->rangeLength, static_cast<short>(std::strlen("家を見る。")));
  EXPECT_EQ(slot_->analysis, gAnalysis);
  // Listed again, the choice is now the current translation and comes first.
  EXPECT_EQ(list(find("home")), (std::vector<std::string>{" home", " house"}));
}

TEST_F(QueryFixture, OtherSenseOfAVerbIsTakenUpWithItsFillers) {
  houseSentence();
  TrnWord* see = find("see");
  ASSERT_NE(see, nullptr);
  // "$1 see $2" with only slot 2 filled: the filler shows as "*".
  // The other sense's reading has no filler of its own in this hand-built
  // analysis, so its object shows no "*".
  EXPECT_EQ(list(see), (std::vector<std::string>{" see *", " watch"}));
  ASSERT_EQ(choose(1), 0);
  EXPECT_EQ(words(slot_), "house watch");
  PrsNode* node = find("watch")->segment->analysisNode;
  PrsFrame* f = node->currentFrame;
  ASSERT_NE(f, nullptr);
  // The object stays in the new reading's "を" slot.
  bool filled = false;
  for (int i = 0; i < f->slotCount; ++i) filled = filled || f->slots[i].filler != nullptr;
  EXPECT_TRUE(filled);
}

TEST_F(QueryFixture, ChoiceOutsideTheListIsRefusedAndTheBlockStays) {
  houseSentence();
  TrnWord* house = find("house");
  int n = static_cast<int>(list(house).size());
  ASSERT_EQ(n, 2);
  TrnResult* old = slot_;
  for (int bad : {n, -1, kTrnListMax}) {
    EXPECT_EQ(choose(bad), -1001) << bad;
    EXPECT_EQ(slot_, old);
    EXPECT_EQ(words(slot_), "house see");
  }
}

TEST_F(QueryFixture, MaximumCutsTheList) {
  houseSentence();
  EXPECT_EQ(list(find("house"), 1), (std::vector<std::string>{" house"}));
  EXPECT_EQ(choose(1), -1001);
}

TEST_F(QueryFixture, NothingListedYetRefusesAChoice) {
  houseSentence();
  trnResetLists();
  EXPECT_EQ(choose(0), -1001);
  EXPECT_EQ(trnSetWord(nullptr, 0), -1001);
}

TEST_F(QueryFixture, BadWordsGiveBadArgument) {
  houseSentence();
  EXPECT_EQ(trnListEquivalents(nullptr, 10, nullptr), -1001);
  TrnWord orphan{};
  EXPECT_EQ(trnListEquivalents(&orphan, 10, nullptr), -1001);
  TrnSegment bare{};
  TrnWord noNode{};
  noNode.segment = &bare;
  EXPECT_EQ(trnListEquivalents(&noNode, 10, nullptr), -1001);
}

TEST_F(QueryFixture, ChoiceOnABlockWhoseAnalysisIsGoneIsRefused) {
  houseSentence();
  TrnWord* house = find("house");
  ASSERT_EQ(list(house).size(), 2u);
  trnFreeWork();  // the analysis goes; the block's words stay readable
  EXPECT_EQ(choose(1), -1001);
  EXPECT_EQ(words(slot_), "house see");
}

TEST_F(QueryFixture, ChoiceWithoutMemoryForTheNewBlockChangesNothing) {
  houseSentence();
  ASSERT_EQ(list(find("house")).size(), 2u);
  OutBlockAllocator old = outSetBlockAllocator([](int, int) -> void* { return nullptr; });
  TrnResult* before = slot_;
  EXPECT_EQ(choose(1), -1000);
  outSetBlockAllocator(old);
  EXPECT_EQ(slot_, before);
  EXPECT_EQ(words(slot_), "house see");
  // The node keeps its translation: the list still starts with it.
  EXPECT_EQ(list(find("house")), (std::vector<std::string>{" house", " home"}));
}

TEST_F(QueryFixture, TranslationsOfAUserDictionaryNameIt) {
  std::vector<dicbuild::Entry> entries;
  dicbuild::ParseError perr;
  std::string base = root() + "/mywords";
  // The source format is UTF-8 text.
  std::string source = reinterpret_cast<const char*>(u8"家 いえ 名詞 +いえ : feat=POI = mansion/E_N/C\n");
  ASSERT_TRUE(dicbuild::parseSourceText(source, base, entries, perr)) << perr.text();
  dicbuild::CompileOptions opt;
  opt.kind = JDC_KIND_USER;
  opt.buildTime = 981172800;
  dicbuild::CompileReport rep;
  std::string err;
  ASSERT_TRUE(dicbuild::compileDictionary(entries, base, opt, rep, err)) << err;
  ASSERT_EQ(dicApplySpec("S\tU" + base), 0);
  houseSentence();
  TrnWord* w = nullptr;
  for (int i = 0; i < slot_->wordCount && !w; ++i)
    if (slot_->words[i].segment && slot_->words[i].text[0]) w = &slot_->words[i];
  ASSERT_NE(w, nullptr);
  std::vector<std::string> l = list(w);
  int named = 0;
  for (const std::string& c : l) {
    if (c.rfind(" mansion << ", 0) == 0) ++named;
    if (c == " house" || c == " home") continue;
    EXPECT_EQ(c.rfind(" mansion << ", 0), 0u) << c;
  }
  EXPECT_EQ(named, 1) << ::testing::PrintToString(l);
  dicApplySpec("S");
}

// ---- Particle, pronoun and relative-word lists ----

TEST_F(QueryFixture, ParticleEquivalentsListedAndChosen) {
  run("東京で見る。", [this](Nodes& n) {
    PrsNode* see = n("見る");
    modify(see, n("東京で"));
    return top({see, n("。")});
  });
  std::string before = words(slot_);
  ASSERT_EQ(before.rfind("Tokyo ", 0), 0u) << before;
  TrnWord* prep = &slot_->words[1];
  ASSERT_NE(prep->segment, nullptr);
  ASSERT_EQ(prep->segment->particleCode, 260);
  std::vector<std::string> l = list(prep);
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(trnIsSpecialList(), 1);
  for (size_t i = 0; i < l.size(); ++i)
    for (size_t j = i + 1; j < l.size(); ++j) EXPECT_NE(l[i], l[j]);
  ASSERT_EQ(choose(1), 0);
  EXPECT_EQ(std::string(" ") + slot_->words[1].text, l[1]);
}

TEST_F(QueryFixture, PronounListWithOmittedEntryAndChoice) {
  optSetSubjects(0, "I,we,,they");
  gExtras.pronoun = true;
  houseSentence();
  ASSERT_EQ(words(slot_), "I house see");
  TrnWord* pronoun = &slot_->words[0];
  EXPECT_EQ(list(pronoun), (std::vector<std::string>{" I ", " we ", " <省略> ", " they "}));
  EXPECT_EQ(trnIsSpecialList(), 1);
  GenNode* node = pronoun->englishNode;
  ASSERT_EQ(choose(3), 0);
  EXPECT_EQ(words(slot_), "they house see");
  EXPECT_EQ(node->person, 3);
  EXPECT_EQ(node->number, 2);
  GenNode* phrase = genOwnerOf(node);
  EXPECT_EQ(phrase->number, 2);
  EXPECT_EQ(genOwnerOf(phrase)->number, 2);  // the subject group too
  // The tree is kept: the same node now shows the choice.
  EXPECT_EQ(slot_->words[0].englishNode, node);
  ASSERT_EQ(list(&slot_->words[0]).size(), 4u);
  ASSERT_EQ(choose(2), 0);
  EXPECT_EQ(words(slot_), "house see");
}

TEST_F(QueryFixture, RelativeWordListAndChoiceInPlace) {
  gExtras.relative = true;
  houseSentence();
  TrnWord* rel = &slot_->words[0];
  ASSERT_STREQ(rel->text, "that");
  EXPECT_EQ(list(rel), (std::vector<std::string>{" that", " why", " how", " where", " when", " who", " whose",
                                                 " whom", " which"}));
  TrnResult* old = slot_;
  ASSERT_EQ(choose(8), 0);
  EXPECT_EQ(slot_, old);
  EXPECT_STREQ(rel->text, "which");
  EXPECT_EQ(choose(9), -1001);
  EXPECT_STREQ(rel->text, "which");
}

TEST_F(QueryFixture, ArticleHasNoListButTakesItsFormOnSetWord) {
  gExtras.article = true;
  houseSentence();
  ASSERT_EQ(words(slot_), "a house see");
  TrnWord* article = &slot_->words[0];
  const char* forms[kTrnFormMax];
  ASSERT_EQ(trnGetInflList(article, forms), 3);
  EXPECT_STREQ(forms[2], " the ");
  EXPECT_EQ(trnListEquivalents(article, 50, nullptr), 0);
  EXPECT_EQ(trnIsSpecialList(), 0);
  ASSERT_EQ(choose(2), 0);
  EXPECT_STREQ(article->text, "the");
  EXPECT_EQ(choose(3), -1001);
}

// ---- Forms ----

struct FormRow {
  int letter;
  const char* word;
  std::vector<std::string> forms;
};

TEST_F(QueryFixture, FormListsByLetter) {
  const FormRow rows[] = {
      {'Q', nullptr, {" a ", " an ", " the "}},
      {'H', "be", {" be ", " am ", " are ", " is ", " was ", " were ", " been ", " being "}},
      {'A', "book", {" book ", " books "}},
      {'G', "have", {" have ", " had ", " had ", " having ", " has "}},
      {'A', "take-@", {" take- ", " take-s "}},
      {'X', "word", {" word "}},
      {'A', nullptr, {}},
      {'A', "", {}},
  };
  for (const FormRow& r : rows) {
    const char* forms[kTrnFormMax] = {};
    int n = trnListForms(r.letter, r.word, forms);
    std::vector<std::string> got(forms, forms + n);
    EXPECT_EQ(got, r.forms) << static_cast<char>(r.letter) << " " << (r.word ? r.word : "(null)");
  }
  const char* forms[kTrnFormMax] = {};
  EXPECT_EQ(trnListForms('C', "I", forms), 5);
  EXPECT_STREQ(forms[0], " I ");
  EXPECT_EQ(trnListForms('K', "tall", forms), 3);
  EXPECT_STREQ(forms[0], " tall ");
}

TEST_F(QueryFixture, InflectionOfAWordChosenInPlace) {
  houseSentence();
  TrnWord* house = find("house");
  const char* forms[kTrnFormMax];
  ASSERT_EQ(trnGetInflList(house, forms), 2);
  EXPECT_STREQ(forms[1], " houses ");
  ASSERT_EQ(trnSetInfl(slot_, house, 1), 0);
  EXPECT_EQ(words(slot_), "houses see");
  EXPECT_EQ(trnSetInfl(slot_, house, 2), -1001);
  EXPECT_EQ(trnSetInfl(slot_, house, -1), -1001);
  TrnWord stranger{};
  EXPECT_EQ(trnSetInfl(slot_, &stranger, 0), -1001);
  EXPECT_EQ(trnGetInflList(&stranger, forms), -1001);
  EXPECT_EQ(trnGetInflList(nullptr, forms), -1001);
}

TEST_F(QueryFixture, ConjugationListCopiesWholeFormsOnly) {
  char buffer[256];
  int size = sizeof buffer;
  ASSERT_EQ(trnGetConjList("V", "be", &size, buffer), 8);
  EXPECT_STREQ(buffer, " be ");
  int total = size;
  EXPECT_EQ(buffer[total], 0);
  // Room for two forms and a bit: the count stays, the bytes are two forms.
  std::memset(buffer, 'x', sizeof buffer);
  size = 4 + 1 + 4 + 1 + 3 + 1;  // " be ", " am ", then 3 bytes of room left
  ASSERT_EQ(trnGetConjList("V", "be", &size, buffer), 8);
  EXPECT_EQ(size, 10);
  EXPECT_STREQ(buffer, " be ");
  EXPECT_STREQ(buffer + 5, " am ");
  EXPECT_EQ(buffer[10], 0);
  EXPECT_EQ(buffer[11], 'x');
  // Kinds: adjectives and adverbs compare, verbs inflect, anything else is a noun.
  size = sizeof buffer;
  EXPECT_EQ(trnGetConjList("Adj", "tall", &size, buffer), 3);
  size = sizeof buffer;
  EXPECT_EQ(trnGetConjList("V", "have", &size, buffer), 5);
  size = sizeof buffer;
  EXPECT_EQ(trnGetConjList("N", "book", &size, buffer), 2);
  size = sizeof buffer;
  EXPECT_EQ(trnGetConjList(nullptr, "book", &size, buffer), -1001);
  EXPECT_EQ(trnGetConjList("N", "book", nullptr, buffer), -1001);
  size = 0;
  EXPECT_EQ(trnGetConjList("N", "book", &size, buffer), 2);
  EXPECT_EQ(size, 0);
}

// ---- Part-of-speech names ----

TEST_F(QueryFixture, PartOfSpeechNamesOfSegments) {
  houseSentence();
  struct Row {
    const char* source;
    const char* name;  // nullptr: none
  } rows[] = {{"家", "名詞"}, {"を", "付属語"}, {"見る", "動詞"}, {"。", nullptr}};
  for (const Row& r : rows) {
    const TrnSegment* seg = nullptr;
    for (int i = 0; i < slot_->segmentCount; ++i) {
      const TrnSegment& s = slot_->segments[i];
      if (std::string(gTrnInput.sourceCopy + s.sourceStart, static_cast<size_t>(s.sourceLength)) == r.source)
        seg = &s;
    }
    ASSERT_NE(seg, nullptr) << r.source;
    const char* name = nullptr;
    int got = trnGetHinshiName(seg, 16, &name);
    if (!r.name) {
      EXPECT_EQ(got, 0) << r.source;
    } else {
      ASSERT_EQ(got, 1) << r.source;
      EXPECT_STREQ(name, r.name);
    }
  }
  const char* name = nullptr;
  EXPECT_EQ(trnGetHinshiName(nullptr, 16, &name), 0);
  // A small buffer gets a cut name.
  ASSERT_EQ(trnGetHinshiName(&slot_->segments[0], 3, &name), 1);
  EXPECT_EQ(std::strlen(name), 2u);
}

// ---- Stored analyses and the analysis state ----

TEST_F(QueryFixture, RegenerationOfStoredAnalyses) {
  houseSentence();
  TrnResult* again = nullptr;
  ASSERT_EQ(trnRegenerate(&again, 0), 0);
  ASSERT_NE(again, nullptr);
  results_.push_back(again);
  EXPECT_EQ(words(again), "house see");
  EXPECT_EQ(again->rangeLength, slot_->rangeLength);
  EXPECT_EQ(again->segmentCount, slot_->segmentCount);
  TrnResult* none = nullptr;
  EXPECT_EQ(trnRegenerate(&none, 1), -1011);
  EXPECT_EQ(trnRegenerate(&none, -1), -1011);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(trnRegenerate(nullptr, 0), -1001);
}

TEST_F(QueryFixture, AnalysisStatePositionsFillTheBoundaryList) {
  // Positions taken in order, each only when beyond the one before.
  // (Word starts of the house sentence, so the translation below still parses.)
  PrsChoice pairs[] = {{16, 0}, {258, 2}, {33, 4}, {16, 2}, {16, 3}, {0, 32767}, {16, 8}};
  AnalysisState state{};
  state.count = 7;
  state.pairs = pairs;
  ASSERT_EQ(trnSetAnalysisState(&state), 0);
  EXPECT_EQ(gTrnDriver.boundaries[0], 0);
  EXPECT_EQ(gTrnDriver.boundaries[1], 2);
  EXPECT_EQ(gTrnDriver.boundaries[2], 4);
  EXPECT_EQ(gTrnDriver.boundaries[3], 8);
  EXPECT_EQ(gTrnDriver.boundaries[4], -1);
  // Only the first 256 pairs count.
  std::vector<PrsChoice> many(300);
  for (int i = 0; i < 300; ++i) many[static_cast<size_t>(i)] = PrsChoice{16, static_cast<short>(10 + i)};
  state.count = 300;
  state.pairs = many.data();
  ASSERT_EQ(trnSetAnalysisState(&state, 7), 0);
  int n = 0;
  while (gTrnDriver.boundaries[n] != -1 && n < kTrnBoundaryMax) ++n;
  EXPECT_EQ(n, 4 + 256);
  houseSentence();  // a translation consumes the list
  ASSERT_NE(slot_, nullptr);
  EXPECT_EQ(gTrnDriver.boundaries[0], -1);
  // The mode comes back with the state of the last analysis.
  EXPECT_EQ(trnGetAnalysisState(nullptr), 7);
  trnSetAnalysisState(nullptr);
  EXPECT_EQ(trnGetAnalysisState(nullptr), 0);
}

// A restored state's positions survive the start of a translation of a text
// without marks and reach the morphology; a NULL state withdraws them.
TEST_F(QueryFixture, AnalysisStatePositionsReachTheMorphology) {
  PrsChoice pairs[] = {{16, 0}, {258, 2}, {33, 4}};
  AnalysisState state{};
  state.count = 3;
  state.pairs = pairs;
  ASSERT_EQ(trnSetAnalysisState(&state), 0);
  int calls = gTrnDriver.markCalls;
  houseSentence();
  EXPECT_EQ(gTrnDriver.markCalls, calls + 1);
  EXPECT_EQ(gTrnDriver.lastMarked[0], 0);
  EXPECT_EQ(gTrnDriver.lastMarked[1], 2);
  EXPECT_EQ(gTrnDriver.lastMarked[2], 4);
  EXPECT_EQ(gTrnDriver.lastMarked[3], -1);
  EXPECT_EQ(gTrnDriver.boundaries[0], -1);  // consumed

  ASSERT_EQ(trnSetAnalysisState(&state), 0);
  ASSERT_EQ(trnSetAnalysisState(nullptr), 0);
  EXPECT_EQ(gTrnDriver.boundaries[0], -1);
  calls = gTrnDriver.markCalls;
  houseSentence();
  EXPECT_EQ(gTrnDriver.markCalls, calls);  // nothing forced
}

// ---- Range marks onto the English ----

TEST_F(QueryFixture, RangeMarksMappedOntoTheWords) {
  houseSentence();
  TrnMarks out{};
  EXPECT_EQ(trnMapRangeMarks(slot_->words, slot_->wordCount, &out), -1);  // no stored marks
  // A whole-sentence mark (ending before the "。") and one on the object.
  TrnMarks marks{};
  marks.count = 2;
  marks.marks[0] = TrnMark{3, 0, static_cast<short>(std::strlen("家を見る。") - 3)};
  marks.marks[1] = TrnMark{5, 0, 3};
  gTrnInput.markCopy = marks;
  gTrnInput.marks = &gTrnInput.markCopy;
  int at = 0;
  for (int i = 0; i < slot_->wordCount; ++i) {
    TrnWord& w = slot_->words[i];
    w.outputPosition = static_cast<short>(at);
    w.outputLength = static_cast<short>(std::strlen(w.text));
    at += w.outputLength + 1;
  }
  PrsNode* house = find("house")->segment->analysisNode;
  house->enclosingLevelMask = 1 << 2;
  house->markKind = 5;
  ASSERT_EQ(trnMapRangeMarks(slot_->words, slot_->wordCount, &out), 0);
  ASSERT_EQ(out.count, 2);
  EXPECT_EQ(out.marks[0].start, 0);
  EXPECT_EQ(out.marks[0].end, at - 2);  // "house see"
  EXPECT_EQ(out.marks[1].kind, 5);
  EXPECT_EQ(out.marks[1].start, 0);
  EXPECT_EQ(out.marks[1].end, 4);  // "house"
  EXPECT_EQ(trnMapRangeMarks(slot_->words, 0, &out), -1);
  gTrnInput.marks = nullptr;
}

// ---- Learning ----

class LearnFixture : public QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    if (HasFatalFailure()) return;
    char tmpl[] = "/tmp/trn-query-learn-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    spec_ = "S\tL" + dir_ + "/learn";
    lrnInstall();
    ASSERT_EQ(dicApplySpec(spec_), 1);
    trnSetLearnActive(1);
  }
  void TearDown() override {
    dicCloseAll();
    QueryFixture::TearDown();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // The engine started again with the same dictionaries.
  void restart() {
    for (TrnResult* r : results_) outFreeResult(r);
    results_.clear();
    trnFreeWork();
    wfCloseGendic();
    dicCloseAll();
    dicCloseSlots();
    ASSERT_EQ(dicOpenSystem(root().c_str()), 1);
    ASSERT_EQ(dicApplySpec(spec_), 1);
    ASSERT_EQ(wfOpenGendic((root() + "/sys/").c_str()), 0);
    trnInit();
    outSetAnalysisGetter(storedAnalysis);
    trnSetLearnActive(1);
  }
  // The sentence with the learned choices recalled into its analysis, as the
  // analysis store does for every node it hands out.
  TrnResult* recalledHouseSentence() {
    return run("家を見る。", [this](Nodes& n) {
      PrsNode* see = n("見る");
      PrsNode* house = n("家を");
      fill(see, 1, house);
      PrsNode* t = top({see, n("。")});
      lrnRecall(house);
      lrnRecall(see);
      return t;
    });
  }
  std::string dir_;
  std::string spec_;
};

TEST_F(LearnFixture, LearnedChoiceSurvivesARestartAndCanBeForgotten) {
  houseSentence();
  ASSERT_EQ(list(find("house")).size(), 2u);
  ASSERT_EQ(trnCanLearn(), 1);
  trnSetLearn(1);
  ASSERT_EQ(choose(1), 0);
  EXPECT_EQ(words(slot_), "home see");

  restart();
  recalledHouseSentence();
  ASSERT_EQ(words(slot_), "home see");
  // The learned translation comes first, marked; the sense's own follow.
  EXPECT_EQ(list(find("home")), (std::vector<std::string>{" home << 学習", " house", " home"}));
  // Choosing the learned entry keeps it.
  ASSERT_EQ(choose(0), 0);
  EXPECT_EQ(words(slot_), "home see");

  // Listed, then forgotten: the next start translates as before.
  ASSERT_EQ(list(find("home")).size(), 3u);
  EXPECT_EQ(trnDelLearn(), 0);
  restart();
  recalledHouseSentence();
  EXPECT_EQ(words(slot_), "house see");
  // Nothing learned any more: forgetting again says so, learning stays on.
  ASSERT_EQ(list(find("house")).size(), 2u);
  EXPECT_EQ(trnDelLearn(), -4016);
  EXPECT_EQ(trnCanLearn(), 1);
}

// Releasing the working memory takes the listed node with it: forgetting
// afterwards finds no word instead of reading a freed node.
TEST_F(LearnFixture, ListDoesNotOutliveTheWorkingMemory) {
  restart();  // as the engine starts
  houseSentence();
  ASSERT_EQ(list(find("house")).size(), 2u);
  ASSERT_NE(gTrnList.node, nullptr);
  trnFreeWork();
  EXPECT_EQ(gTrnList.node, nullptr);
  EXPECT_EQ(gTrnList.kind, TRN_LIST_NONE);
  EXPECT_EQ(trnDelLearn(), -9998);
  EXPECT_EQ(trnCanLearn(), 0);
}

// A caller may list the word again right before applying the choice: the
// request to learn stays with that word, and only with it.
TEST_F(LearnFixture, LearnRequestKeptWhenTheSameWordIsListedAgain) {
  houseSentence();
  list(find("house"));
  trnSetLearn(1);
  list(find("see"));  // another word: the request is dropped
  EXPECT_EQ(gTrnList.learnThis, 0);
  list(find("house"));
  ASSERT_EQ(choose(1), 0);
  restart();
  recalledHouseSentence();
  EXPECT_EQ(words(slot_), "house see");

  list(find("house"));
  trnSetLearn(1);
  list(find("house"));
  EXPECT_EQ(gTrnList.learnThis, 1);
  ASSERT_EQ(choose(1), 0);
  restart();
  recalledHouseSentence();
  EXPECT_EQ(words(slot_), "home see");
}

TEST_F(LearnFixture, NoLearningUnlessAskedOrActive) {
  houseSentence();
  list(find("house"));
  ASSERT_EQ(choose(1), 0);  // learn-this-choice not set
  trnSetLearnActive(0);
  list(find("home"));
  EXPECT_EQ(trnCanLearn(), 0);
  trnSetLearn(1);  // refused without the can-learn flag
  EXPECT_EQ(gTrnList.learnThis, 0);
  restart();
  recalledHouseSentence();
  EXPECT_EQ(words(slot_), "house see");
}

TEST_F(LearnFixture, FailedLearningIsReportedAndSwitchesLearningOff) {
  houseSentence();
  list(find("house"));
  trnSetLearn(1);
  // The store's folder disappears: reopening it for the write fails.
  std::system(("rm -rf '" + dir_ + "'").c_str());
  EXPECT_EQ(choose(1), -4012);
  // The choice itself was made.
  EXPECT_EQ(words(slot_), "home see");
  list(find("home"));
  EXPECT_EQ(trnCanLearn(), 0);
  EXPECT_EQ(trnLearnDicReady(), lrnIsReady());
}

}  // namespace

// ---- The whole pipeline: the search, generation and word output ----

namespace {

class PipelineFixture : public GenFixture {
 protected:
  void SetUp() override {
    GenFixture::SetUp();
    if (HasFatalFailure()) return;
    trnSetStages(TrnStages{prsAnalyzeStage, genGenerate});
    oldGetter_ = outSetAnalysisGetter(nullptr);
    lrnInstall();
    char tmpl[] = "/tmp/trn-query-pipe-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    spec_ = "S\tL" + dir_ + "/learn";
    ASSERT_EQ(dicApplySpec(spec_), 1);
    trnInit();
    trnSetLearnActive(1);
  }
  void TearDown() override {
    outSetAnalysisGetter(oldGetter_);
    trnResetLists();
    GenFixture::TearDown();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void restart() {
    for (TrnResult* r : results_) outFreeResult(r);
    results_.clear();
    trnFreeWork();
    wfCloseGendic();
    dicCloseAll();
    dicCloseSlots();
    ASSERT_EQ(dicOpenSystem(root().c_str()), 1);
    ASSERT_EQ(dicApplySpec(spec_), 1);
    ASSERT_EQ(wfOpenGendic((root() + "/sys/").c_str()), 0);
    trnInit();
    trnSetLearnActive(1);
  }
  // The sentence translated; the English words joined by blanks.
  std::string translateText(const char* text) {
    buffer_.assign(text, text + std::strlen(text));
    buffer_.push_back(0);
    if (trnPrepareInput(buffer_.data(), static_cast<int>(std::strlen(text)), nullptr) != 0) return "<prepare>";
    TrnResult* r = nullptr;
    int rc = trnTranslateRange(buffer_.data(), 0, static_cast<int>(std::strlen(gTrnInput.workingText)), nullptr, 0,
                               0, &r);
    if (r) results_.push_back(r);
    slot_ = r;
    if (rc != 0 || !r) return "<translate " + std::to_string(rc) + ">";
    return words(r);
  }
  int choose(int n) {
    TrnResult* before = slot_;
    int rc = trnSetWord(&slot_, n);
    for (TrnResult*& r : results_)
      if (r == before) r = slot_;
    return rc;
  }
  // The first word whose text is one of the candidates, and their list.
  TrnWord* find(const char* text) {
    for (int i = 0; slot_ && i < slot_->wordCount; ++i)
      if (slot_->words[i].text && std::strcmp(slot_->words[i].text, text) == 0) return &slot_->words[i];
    ADD_FAILURE() << "no word " << text << " in: " << words(slot_);
    return nullptr;
  }
  std::vector<std::string> list(TrnWord* w) {
    const char* texts[kTrnListMax] = {};
    int n = trnListEquivalents(w, kTrnListMax, texts);
    return std::vector<std::string>(texts, texts + (n > 0 ? n : 0));
  }
  static int indexOf(const std::vector<std::string>& l, const std::string& s) {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == s) return static_cast<int>(i);
    return -1;
  }

  TrnResult* slot_ = nullptr;
  OutAnalysisGetter oldGetter_ = nullptr;
  std::string dir_;
  std::string spec_;
};

bool hasWord(const std::string& english, const std::string& w) {
  return (" " + english + " ").find(" " + w + " ") != std::string::npos;
}

TEST_F(PipelineFixture, EquivalentsOfAWordListedOnePickedEnglishRegenerated) {
  std::string english = translateText("家を見る。");
  ASSERT_TRUE(hasWord(english, "house")) << english;
  std::vector<std::string> l = list(find("house"));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[0], " house");
  int home = indexOf(l, " home");
  ASSERT_GE(home, 0);
  ASSERT_EQ(choose(home), 0);
  english = words(slot_);
  EXPECT_TRUE(hasWord(english, "home")) << english;
  EXPECT_FALSE(hasWord(english, "house")) << english;
  // Still a block over the same analysis: the word can be listed again.
  l = list(find("home"));
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], " home");
  EXPECT_EQ(choose(static_cast<int>(l.size())), -1001);
  EXPECT_TRUE(hasWord(words(slot_), "home"));
}

TEST_F(PipelineFixture, LearnedChoiceIsRecalledAfterARestartAndForgotten) {
  translateText("家を見る。");
  std::vector<std::string> l = list(find("house"));
  ASSERT_EQ(trnCanLearn(), 1);
  trnSetLearn(1);
  ASSERT_EQ(choose(indexOf(l, " home")), 0);

  restart();
  translateText("家を見る。");
  // The analysis recalled the learned translation: it is the current one.
  TrnWord* w = nullptr;
  for (int i = 0; i < slot_->wordCount && !w; ++i)
    if (slot_->words[i].segment && slot_->words[i].segment->analysisNode &&
        slot_->words[i].segment->analysisNode->phrase.cls == 16 && slot_->words[i].text[0])
      w = &slot_->words[i];
  ASSERT_NE(w, nullptr);
  l = list(w);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], " home << 学習");
  // Listed, then forgotten: the next start has nothing learned.
  EXPECT_EQ(trnDelLearn(), 0);
  restart();
  translateText("家を見る。");
  l = list(find("house"));
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], " house");
  EXPECT_EQ(trnDelLearn(), -4016);
}

// A learned choice reaches the English of a later start through the real
// parse and generation, not only through a recalled stored analysis.
TEST_F(PipelineFixture, LearnedChoiceIsGeneratedAfterARestart) {
  translateText("家を見る。");
  std::vector<std::string> l = list(find("house"));
  trnSetLearn(1);
  ASSERT_EQ(choose(indexOf(l, " home")), 0);
  EXPECT_TRUE(hasWord(words(slot_), "home")) << words(slot_);
  restart();
  std::string english = translateText("家を見る。");
  EXPECT_TRUE(hasWord(english, "home")) << english;
  EXPECT_FALSE(hasWord(english, "house")) << english;
  // Forgotten: the next start generates the dictionary's first choice again.
  ASSERT_FALSE(list(find("home")).empty());
  ASSERT_EQ(trnDelLearn(), 0);
  restart();
  english = translateText("家を見る。");
  EXPECT_TRUE(hasWord(english, "house")) << english;
  EXPECT_FALSE(hasWord(english, "home")) << english;
}

TEST_F(PipelineFixture, FormsAndPartOfSpeechOfAWordChanged) {
  std::string english = translateText("家を見る。");
  TrnWord* house = find("house");
  ASSERT_NE(house, nullptr);
  const char* name = nullptr;
  ASSERT_EQ(trnGetHinshiName(house->segment, 16, &name), 1);
  EXPECT_STREQ(name, "名詞");
  const char* forms[kTrnFormMax];
  ASSERT_EQ(trnGetInflList(house, forms), 2);
  EXPECT_STREQ(forms[1], " houses ");
  ASSERT_EQ(trnSetInfl(slot_, house, 1), 0);
  EXPECT_TRUE(hasWord(words(slot_), "houses")) << words(slot_);
  // A verb and its forms.
  english = translateText("家に入る。");
  TrnWord* enter = find("enter");
  ASSERT_NE(enter, nullptr);
  ASSERT_EQ(trnGetHinshiName(enter->segment, 16, &name), 1);
  EXPECT_STREQ(name, "動詞");
  ASSERT_EQ(trnGetInflList(enter, forms), 5);
  EXPECT_STREQ(forms[1], " entered ");
  ASSERT_EQ(trnSetInfl(slot_, enter, 1), 0);
  EXPECT_TRUE(hasWord(words(slot_), "entered")) << words(slot_);
}

TEST_F(PipelineFixture, StoredAnalysisRegenerated) {
  std::string english = translateText("家を見る。");
  TrnResult* again = nullptr;
  ASSERT_EQ(trnRegenerate(&again, 0), 0);
  results_.push_back(again);
  EXPECT_EQ(words(again), english);
  EXPECT_EQ(again->segmentCount, slot_->segmentCount);
  TrnResult* none = nullptr;
  EXPECT_EQ(trnRegenerate(&none, 1), -1011);
}

}  // namespace
