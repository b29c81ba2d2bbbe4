// The verb group from function-word code chains: tense, negation with
// do-support, aspect, voice, modality, requests and the non-finite forms,
// read back through word output.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/gen.h"
#include "engine/gen_clause.h"
#include "engine/gen_verb.h"
#include "engine/mem.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/prs.h"
#include "engine/wf.h"
#include "engine/wordnode.h"
#include "test_support.h"
#include "wf_test_support.h"

namespace {

// Function-word codes (the built-in function words and the codes of phrase
// preparation) used by the rows below.
enum : int {
  KA = 1556,             // か (question)
  RE = 4097,             // れ
  RARE = 4098,           // られ
  RARETE = 4099,         // られて
  SASE = 8194,           // させ
  // 12289 is 0x3001. predicate() takes a code whose top four bits are 3 for a past word.
  TA = 12289,            // た
  U = 16385,             // う
  U_2 = 16386,
  MASHOU = 16387,        // ましょう
  U_6 = 16390,
  U_7 = 16391,
  NAI = 20481,           // な(い)
  NAI_2 = 20482,
  MAI = 24577,           // まい
  DA = 28673,            // だ(ろ)
  DE = 28674,            // で(し)
  TAI = 32769,           // た(い)
  SOU = 36865,           // そう
  MA = 49153,            // ま(せ)
  NEBANARANA = 57345,    // なければならな
  TEYO = 57346,          // てもい(い)
  TEHANARANA = 57347,    // てはならな
  NAKUTEYO_2 = 57349,
  NICHIGAINA = 57350,    // にちがいな
  DEKI = 57357,          // でき
  KAMOSHIRENA = 57353,   // かもしれな
  KANE = 57359,          // かね
  MAY_2 = 57360,
  TOKORO = 57361,        // ところ
  TEI = 57363,           // てい
  TEINAI_2 = 57365,
  NEED_2 = 57366,
  TSUMORI = 57368,       // つもり
  TEKUDASA = 57371,      // てくださ
  NASA = 57372,          // なさ
  TESHIMA = 57374,       // てしま
  // Goes into builderData[0] through Chain::lead, not into the code chain.
  KOTONI = 57382,        // (ことに) leading code
  NA_NARU = 57383,       // (ように)な
  TEMI = 57385,          // てみ
  TSUZUKE = 57386,       // つづけ
  OE = 57387,            // おえ
  HAJIME = 57390,        // はじめ
  NIKU = 57392,          // にく
  YOTEI = 57396,         // 予定
  U_36 = 57398,
  HOUGAYO = 57399,       // ほうがよ
  KAKE = 57403,          // かけ
  DAKEDEYO = 57404,      // だけでよ
  ZARUWOENA = 57405,     // ざるをえな
  ZUNIHA = 57406,        // ずにはいられな
  KURE_Q = 57410,        // てくれ (as a question)
  KUDASAI_Q = 57411,     // てください (as a question)
  ARIGATOU = 57412,      // ありがとう
  NAIDEMORA = 57416,     // ないでもら
  NAIDEKUDASA = 57417,   // ないでくださ
};

// The input of one row, with defaults that give a plain present "he eats". Nested braces fill the
// first field, so {{NAI, TA}} is a chain of two codes with the rest left at its defaults; codes
// must therefore stay first. Designated initializers have to follow the order of the fields.
struct Chain {
  std::vector<int> codes;
  int builderFlags = 0;
  // 0 is a finite group, 1 the to-infinitive, 2 the gerund, 3 the base form, 4 the past
  // participle.
  int requestType = 0;
  bool subject = true;       // "he" as the clause's subject, else none
  // Handed to genRequest as it is. It is independent of the field above, so a row such as "let's
  // eat" sets both.
  int subjectOmitted = 0;
  int verbKind = GEN_WORD_VERB;
  int lead = 0;
  // Decides how TEI alone is read: 1 prints "he eats", 2 "he is eating", 3 "he has eaten".
  int aspectMode = 1;
  // 2 makes the clause past even with no past code in the chain; predicate() also sets 2 when it
  // finds one.
  int conjunctionMarker = 1;
  // 4 turns the object into the subject, so an empty chain prints "he is eaten".
  int passiveTransfer = 0;
  // 0 leaves the node without a frame.
  int frameCode = 0;
};

struct Row {
  // Only labels the row in a failure message. It is not parsed; the codes in the chain are the
  // real input.
  const char* japanese;
  Chain chain;
  const char* expected;
};

// A row goes through three steps: predicate() makes the parser node from a Chain, build() puts a
// main verb into a clause and has genRequest finish its group, and words() prints the tree and
// joins the words. SetUp supplies a small dictionary and the word walker that printing needs.
// Tests that look at nodes or flags stop after build() and read group_ and result_.
class VerbGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeGendic(dir_.path(), buildGendic({
        {"I", 'C', 2, {1, 2, 3, 19}},
        {"he", 'C', 0, {9, 10, 9, 21}},
        {"do", 'G', 0, {33, 98, 1, 1}},
        {"have", 'G', 0, {24, 24, 20, 2}},
        {"eat", 'G', 2, {17, 100, 2, 1}},
        {"make", 'G', 0, {10, 10, 2, 2}},
        {"go", 'G', 0, {90, 98, 1, 1}},
        {"begin", 'G', 0, {13, 85, 2, 4}},
        {"get", 'G', 0, {57, 59, 2, 4}},
        {"become", 'G', 0, {12, 0, 2, 2}},
        {"come", 'G', 0, {12, 0, 2, 2}},
        {"finish", 'G', 0, {1, 1, 1, 1}},
        {"will", 'F', 0, {101, 0, 0, 0}},
        {"can", 'F', 0, {64, 0, 0, 0}},
        {"may", 'F', 0, {34, 0, 0, 0}},
    })));
    // The dictionary must have been written before this call. The directory is passed with a
    // trailing slash, and 0 means that it was opened.
    ASSERT_EQ(wfOpenGendic((dir_.path() + "/").c_str()), 0);
    // The walker, the contraction option and the aspect mode are global, so their old values are
    // kept for TearDown. Contraction is switched off so that rows read "does not eat"; with it on,
    // the same chain prints "doesn't eat".
    old_ = outSetWalker(outWalkWords);
    contraction_ = optGetContraction();
    aspect_ = optGetAspectMode();
    optSetContraction(0);
  }
  // Puts the global settings back first, so that later tests do not inherit them. Then it releases
  // the printed blocks, the parser nodes and the work memory, and closes the dictionary that SetUp
  // opened.
  void TearDown() override {
    optSetContraction(contraction_);
    optSetAspectMode(aspect_);
    outSetWalker(old_);
    for (TrnResult* r : blocks_) outFreeResult(r);
    poolReset();
    memWorkFree();
    wfCloseGendic();
  }

  static GenNode* N(short kind, const char* text = nullptr) {
    GenNode* n = genNewNode();
    n->kind = kind;
    n->letter = kind;
    n->text = text;
    return n;
  }

  // Makes a parser node in the state that genRequest expects. The node comes from the pool, so the
  // caller does not free it; poolReset in TearDown takes it back.
  PrsNode* predicate(const Chain& c) {
    PrsNode* p = poolNewNode();
    p->state = PRS_IN_USE;
    p->builderFlags = c.builderFlags;
    p->conjunctionMarker = static_cast<short>(c.conjunctionMarker);
    // Codes above 32767 turn negative in a short but keep their 16 bits: KOTONI, 57382, is stored
    // as -8154.
    p->builderData[0] = static_cast<short>(c.lead);
    setCodes(p, c.codes);
    // As phrase preparation does: a past word makes the clause past and marks
    // the completed action.
    for (int code : c.codes)
      if ((code & 0xF000) == 0x3000) {
        // Replaces the marker copied from the chain. For {NAI, TA} the default 1 becomes 2,
        // because 12289 & 0xF000 is 0x3000.
        p->conjunctionMarker = 2;
        p->builderFlags |= 0x400;
      }
    // frame_ is a single member of the fixture, so the node points into the fixture, and the next
    // chain with a frame code overwrites what an earlier node sees.
    if (c.frameCode) {
      frame_ = PrsFrame{};
      frame_.readingCode = static_cast<short>(c.frameCode);
      p->currentFrame = &frame_;
    }
    return p;
  }
  static void setCodes(PrsNode* p, const std::vector<int>& codes) {
    p->phrase.funcCount = static_cast<int16_t>(codes.size());
    for (size_t i = 0; i < codes.size() && i < static_cast<size_t>(kPhraseFuncMax); ++i)
      p->phrase.funcCodes[i] = static_cast<uint16_t>(codes[i]);
  }

  // The clause "he" + verb group of the main verb, finished by genRequest.
  GenNode* build(const Chain& c, PrsNode* p, const char* verbText = nullptr) {
    // Set for each build, before genRequest runs, so that no row inherits the mode of the row
    // before it.
    optSetAspectMode(c.aspectMode);
    GenNode* clause = N(GEN_CLAUSE);
    // Third person singular is what gives the endings in "he eats" and "he does not eat". Without
    // a subject the clause holds just the verb group, as the request and non-finite rows need.
    if (c.subject) {
      GenNode* s = N(GEN_SUBJECT);
      GenNode* he = N('C', "he");
      he->caseRole = GEN_ROLE_SUBJECT;
      genAppendChild(he, s);
      s->person = 3;
      s->number = 1;
      genAppendChild(s, clause);
    }
    group_ = N(GEN_VERB_GROUP);
    GenNode* v = N(static_cast<short>(c.verbKind), verbText ? verbText : c.verbKind == GEN_WORD_BE ? "be" : "eat");
    v->source = p;
    // The verb has to be in the group before genRequest is called, since a group without a verb
    // word gets nullptr back.
    genAppendChild(v, group_);
    genAppendChild(group_, clause);
    result_ = genRequest(group_, p, c.subjectOmitted, c.requestType, c.verbKind, c.passiveTransfer);
    // The clause is wrapped here so that words() can hang the returned sentence under a root.
    GenNode* sentence = N(GEN_SENTENCE);
    genAppendChild(clause, sentence);
    return sentence;
  }

  // The printed words joined by blanks.
  std::string words(GenNode* top) {
    GenNode* root = N(GEN_ROOT);
    genAppendChild(top, root);
    TrnResult* r = outBuildResult(root, 0);
    if (!r) return "<no block>";
    // The block is kept for TearDown, which frees it; the text itself is copied into s.
    blocks_.push_back(r);
    std::string s;
    for (int i = 0; i < r->wordCount; ++i) {
      const char* t = r->words[i].text;
      // Words with null or empty text are passed over, so they leave no double blank in the
      // result.
      if (!t || !t[0]) continue;
      if (!s.empty()) s += ' ';
      s += t;
    }
    return s;
  }

  std::string run(const Chain& c) { return words(build(c, predicate(c))); }
  // Uses EXPECT, so one wrong row does not hide the rows after it.
  void expectRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) EXPECT_EQ(run(r.chain), r.expected) << r.japanese;
  }

  TempDir dir_;
  OutWalker old_ = nullptr;
  int contraction_ = 0;
  int aspect_ = 1;
  std::vector<TrnResult*> blocks_;
  PrsFrame frame_{};
  // The group and the genRequest result of the latest build(); the next build() overwrites both.
  GenNode* group_ = nullptr;
  GenNode* result_ = nullptr;
};

// Negation and tense meet in "do", so {NAI, TA} gives "did not eat" with the verb in its base
// form. MA and DE add nothing: {MA, NAI, DE, TA} prints the same words. A past code in front of DA
// and U turns "will" into "would".
TEST_F(VerbGroupTest, TenseAndNegationWithDoSupport) {
  expectRows({
      {"食べる", {{}}, "he eats"},
      {"食べた", {{TA}}, "he ate"},
      {"食べない", {{NAI}}, "he does not eat"},
      {"食べなかった", {{NAI, TA}}, "he did not eat"},
      {"食べませんでした", {{MA, NAI, DE, TA}}, "he did not eat"},
      {"(unnamed negative)", {{NAI_2}}, "he does not eat"},
      {"食べる (clause past)", {.codes = {}, .conjunctionMarker = 2}, "he ate"},
      {"食べまい", {{MAI}}, "he will not eat"},
      {"食べるだろう", {{DA, U}}, "he will eat"},
      {"食べただろう", {{TA, DA, U}}, "he would eat"},
      {"(unnamed conjecture)", {{U_2}}, "he will eat"},
      {"(unnamed conjecture)", {{U_6}}, "he will eat"},
      {"(unnamed conjecture)", {{U_7}}, "he will eat"},
      {"(unnamed conjecture)", {{U_36}}, "he will eat"},
      {"ない with bit 0x200000 is ignored", {.codes = {NAI}, .builderFlags = 0x200000}, "he eats"},
      {"negation carried by a dependent", {.codes = {NAI}, .builderFlags = 0x2}, "he eats"},
      {"neither/nor suppresses not", {.codes = {NAI}, .builderFlags = 0x40000}, "he eats"},
  });
}

// The causative changes what a passive code means: RARE alone gives "is eaten", while SASE before
// it gives "is made to eat". The past potential depends on negation: {TA} with bit 0x200 gives
// "was able to eat", but {NAI, TA} gives "could not eat".
TEST_F(VerbGroupTest, VoiceAndPotential) {
  expectRows({
      {"食べられる (passive)", {{RARE}}, "he is eaten"},
      {"食べれる", {{RE}}, "he is eaten"},
      {"食べられた", {{RARE, TA}}, "he was eaten"},
      {"食べられない", {{RARE, NAI}}, "he is not eaten"},
      {"食べられなかった", {{RARE, NAI, TA}}, "he was not eaten"},
      {"食べさせられた", {{SASE, RARE, TA}}, "he was made to eat"},
      {"食べさせられる", {{SASE, RARE}}, "he is made to eat"},
      {"食べられて", {{RARETE}}, "he has been eaten"},
      {"食べさせられて", {{SASE, RARETE}}, "he has been made to eat"},
      {"食べられる (potential)", {.codes = {}, .builderFlags = 0x200}, "he can eat"},
      {"食べられた (potential)", {.codes = {TA}, .builderFlags = 0x200}, "he was able to eat"},
      {"食べられない (potential)", {.codes = {NAI}, .builderFlags = 0x200}, "he cannot eat"},
      {"食べられなかった (potential)", {.codes = {NAI, TA}, .builderFlags = 0x200}, "he could not eat"},
      {"食べることができなかった", {{DEKI, NAI, TA}}, "he could not eat"},
      {"食べることができる", {{DEKI}}, "he can eat"},
      {"できる (frame 776)", {.codes = {DEKI}, .frameCode = 776}, "he may eat"},
      {"object turned into the subject", {.codes = {}, .passiveTransfer = 4}, "he is eaten"},
      {"object turned into the subject, past", {.codes = {TA}, .passiveTransfer = 4}, "he was eaten"},
      {"object turned into the subject, negated", {.codes = {NAI}, .passiveTransfer = 4}, "he is not eaten"},
  });
}

// The mode matters for TEI alone. A following TOKORO makes it progressive even in mode 1. TESHIMA
// gives "has eaten" with or without TA, while OE and HAJIME become perfect when TA follows: "he
// begins to eat" turns into "he has begun to eat".
TEST_F(VerbGroupTest, AspectByMode) {
  expectRows({
      {"食べている (mode 1)", {.codes = {TEI}, .aspectMode = 1}, "he eats"},
      {"食べている (mode 2)", {.codes = {TEI}, .aspectMode = 2}, "he is eating"},
      {"食べている (mode 3)", {.codes = {TEI}, .aspectMode = 3}, "he has eaten"},
      {"食べていた (mode 2)", {.codes = {TEI, TA}, .aspectMode = 2}, "he was eating"},
      {"食べていた (mode 3)", {.codes = {TEI, TA}, .aspectMode = 3}, "he had eaten"},
      {"食べていない (mode 2)", {.codes = {TEI, NAI}, .aspectMode = 2}, "he is not eating"},
      {"(unnamed ていない, mode 2)", {.codes = {TEINAI_2}, .aspectMode = 2}, "he is not eating"},
      {"食べているところ (mode 1)", {.codes = {TEI, TOKORO}, .aspectMode = 1}, "he is eating"},
      {"食べるところ", {{TOKORO}}, "he is going to eat"},
      {"食べたところ", {{TA, TOKORO}}, "he ate"},
      {"食べてしまった", {{TESHIMA, TA}}, "he has eaten"},
      {"食べてしまう", {{TESHIMA}}, "he has eaten"},
      {"食べてしまわなかった", {{TESHIMA, NAI, TA}}, "he has not eaten"},
      {"食べてみる", {{TEMI}}, "he tries to eat"},
      {"食べつづける", {{TSUZUKE}}, "he continues eating"},
      {"食べおえる", {{OE}}, "he finishes eating"},
      {"食べおえた", {{OE, TA}}, "he has finished eating"},
      {"食べはじめる", {{HAJIME}}, "he begins to eat"},
      {"食べはじめた", {{HAJIME, TA}}, "he has begun to eat"},
      {"食べかける", {{KAKE}}, "he is about to eat"},
      {"食べる予定", {{YOTEI}}, "he is to eat"},
  });
}

// Two codes can share a modal in the present and part in the past. NEBANARANA and NICHIGAINA both
// print "must eat", but with TA the first becomes "had to eat" and the second "must have eaten".
// "Must" has no infinitive, so request type 1 prints "to have to eat".
TEST_F(VerbGroupTest, Modality) {
  expectRows({
      {"食べなければならない", {{NEBANARANA}}, "he must eat"},
      {"食べなければならなかった", {{NEBANARANA, TA}}, "he had to eat"},
      {"食べなければならない (to-infinitive)", {.codes = {NEBANARANA}, .requestType = 1, .subject = false}, "to have to eat"},
      {"食べてはならない", {{TEHANARANA}}, "he must not eat"},
      {"食べてもいい", {{TEYO}}, "he may eat"},
      {"食べなくてもいい", {{NAI, TEYO}}, "he does not need to eat"},
      {"(unnamed need not)", {{NAKUTEYO_2}}, "he does not need to eat"},
      {"(unnamed need)", {{NEED_2}}, "he needs to eat"},
      {"(unnamed possibility)", {{MAY_2}}, "he may eat"},
      {"食べたい", {{TAI}}, "he wants to eat"},
      {"食べたくない", {{TAI, NAI}}, "he does not want to eat"},
      {"食べたかった", {{TAI, TA}}, "he wanted to eat"},
      {"たい with bit 0x80000 is ignored", {.codes = {TAI}, .builderFlags = 0x80000}, "he eats"},
      {"食べるつもり", {{TSUMORI}}, "he intends to eat"},
      {"食べそう", {{SOU}}, "he seems to eat"},
      {"食べにくい", {{NIKU}}, "he is hard to eat"},
      {"食べるかもしれない", {{KAMOSHIRENA}}, "he may eat"},
      {"食べたかもしれない", {{TA, KAMOSHIRENA}}, "he may have eaten"},
      {"食べるにちがいない", {{NICHIGAINA}}, "he must eat"},
      {"食べたにちがいない", {{NICHIGAINA, TA}}, "he must have eaten"},
      {"食べかねる", {{KANE}}, "he cannot eat"},
      {"食べざるをえない", {{ZARUWOENA}}, "he cannot but eat"},
      {"食べずにはいられない", {{ZUNIHA}}, "he cannot help eating"},
      {"食べずにはいられなかった", {{ZUNIHA, TA}}, "he could not help eating"},
      {"食べるだけでよい", {{DAKEDEYO}}, "he has only to eat"},
      {"食べたほうがよい", {{HOUGAYO, TA}}, "he should have eaten"},
      {"食べるほうがよい", {{HOUGAYO}}, "he had better eat"},
      {"食べることにした", {.codes = {TA}, .lead = KOTONI}, "he has decided to eat"},
      {"食べることにしなかった", {.codes = {NAI, TA}, .lead = KOTONI}, "he has not decided to eat"},
      {"食べることにする", {.codes = {}, .lead = KOTONI}, "he decides to eat"},
      {"食べられるようになる", {{DEKI, NA_NARU}}, "he gets possible to eat"},
      {"食べられるようになった", {{DEKI, NA_NARU, TA}}, "he got possible to eat"},
      {"食べられないようになる", {{DEKI, NAI, NA_NARU}}, "he gets impossible to eat"},
      {"食べるようになる", {{NA_NARU}}, "he comes to eat"},
  });
}

// These rows build a clause without a subject, except the second MASHOU row, where "he" turns
// "let's eat" into "he will eat". TEKUDASA adds "please" and NASA does not; with both in one chain
// "please" stays.
TEST_F(VerbGroupTest, RequestsAndThanks) {
  expectRows({
      {"食べましょう", {.codes = {MASHOU}, .subject = false, .subjectOmitted = 1}, "let's eat"},
      {"食べましょう (with a subject)", {{MASHOU}}, "he will eat"},
      {"食べてください", {.codes = {TEKUDASA}, .subject = false}, "please eat"},
      {"食べないでください", {.codes = {NAIDEKUDASA}, .subject = false}, "please do not eat"},
      {"食べないでもらう", {.codes = {NAIDEMORA}, .subject = false}, "do not eat"},
      {"食べなさい", {.codes = {NASA}, .subject = false}, "eat"},
      {"request form", {.codes = {}, .builderFlags = 0x8000, .subject = false}, "eat"},
      {"てくださ after a no-polite-request verb", {.codes = {TEKUDASA, NASA}, .subject = false}, "please eat"},
      {"食べてくれてありがとう", {.codes = {ARIGATOU}, .subject = false}, "thank you for eating"},
  });
}

// "Be" takes "not" without "do", as in "he was not". The negated request is the exception and
// prints "don't be", even though the contraction option is off here. NA_NARU replaces the word by
// "become", where an ordinary verb gets "comes to eat".
TEST_F(VerbGroupTest, BePredicates) {
  expectRows({
      {"だ", {.codes = {}, .verbKind = GEN_WORD_BE}, "he is"},
      {"だった", {.codes = {TA}, .verbKind = GEN_WORD_BE}, "he was"},
      {"でない", {.codes = {NAI}, .verbKind = GEN_WORD_BE}, "he is not"},
      {"でなかった", {.codes = {NAI, TA}, .verbKind = GEN_WORD_BE}, "he was not"},
      {"になる", {.codes = {NA_NARU}, .verbKind = GEN_WORD_BE}, "he becomes"},
      {"になった", {.codes = {NA_NARU, TA}, .verbKind = GEN_WORD_BE}, "he became"},
      {"でないで (negated imperative)",
       {.codes = {NAI}, .builderFlags = 0x8000, .subject = false, .verbKind = GEN_WORD_BE}, "don't be"},
      {"だろう", {.codes = {U}, .verbKind = GEN_WORD_BE}, "he will be"},
      {"であった (perfect)", {.codes = {TESHIMA}, .verbKind = GEN_WORD_BE}, "he has been"},
  });
}

// A non-finite form has no past tense, so TA becomes a perfect: "to have eaten", "having eaten".
// "Not" stands in front of the whole form, as in "not to eat", and "can", which has no infinitive,
// becomes "to be able to".
TEST_F(VerbGroupTest, NonFiniteForms) {
  expectRows({
      {"to-infinitive", {.codes = {}, .requestType = 1, .subject = false}, "to eat"},
      {"to-infinitive, negated", {.codes = {NAI}, .requestType = 1, .subject = false}, "not to eat"},
      {"to-infinitive, past", {.codes = {TA}, .requestType = 1, .subject = false}, "to have eaten"},
      {"to-infinitive, passive", {.codes = {RARE}, .requestType = 1, .subject = false}, "to be eaten"},
      {"to-infinitive, desire", {.codes = {TAI}, .requestType = 1, .subject = false}, "to want to eat"},
      {"gerund", {.codes = {}, .requestType = 2, .subject = false}, "eating"},
      {"gerund, negated", {.codes = {NAI}, .requestType = 2, .subject = false}, "not eating"},
      {"gerund, past", {.codes = {TA}, .requestType = 2, .subject = false}, "having eaten"},
      {"base form", {.codes = {}, .requestType = 3, .subject = false}, "eat"},
      {"past participle", {.codes = {}, .requestType = 4, .subject = false}, "eaten"},
      {"to-infinitive, neither/nor", {.codes = {NAI}, .builderFlags = 0x40000, .requestType = 1, .subject = false},
       "to eat"},
      {"potential, to-infinitive", {.codes = {}, .builderFlags = 0x200, .requestType = 1, .subject = false},
       "to be able to eat"},
  });
}

TEST_F(VerbGroupTest, CannotWordFollowsTheContractionOption) {
  // No reset is needed at the end, because TearDown restores the value that SetUp saved.
  optSetContraction(1);
  Chain c{.codes = {NAI}, .builderFlags = 0x200};
  EXPECT_EQ(run(c), "he can't eat");
  Chain d{.codes = {NAI}};
  EXPECT_EQ(run(d), "he doesn't eat");
  Chain past{.codes = {NAI, TA}, .builderFlags = 0x200};
  EXPECT_EQ(run(past), "he couldn't eat");
}

// Reads the finished group instead of printed words. KURE_Q and KUDASAI_Q both give a modal
// question, and it is GENV_PLEASE that tells them apart. In the same way NAI marks the group as
// negated under both the either and the neither bit.
TEST_F(VerbGroupTest, GroupFlagsAndForm) {
  struct Case {
    const char* japanese;
    Chain chain;
    uint32_t set;    // flags that must be set
    uint32_t clear;  // flags that must be clear
    short form;
  } cases[] = {
      {"食べるか", {{KA}}, GENV_QUESTION, GENV_NEGATED, GEN_FORM_NONE},
      {"食べないか", {{NAI, KA}}, GENV_QUESTION | GENV_NEGATED | GENV_AUX_IN_FRONT, 0, GEN_FORM_NONE},
      {"食べてくれるか", {.codes = {KURE_Q}, .builderFlags = 0x80000}, GENV_QUESTION | GENV_QUESTION_MODAL,
       GENV_PLEASE, GEN_FORM_NONE},
      {"食べてくださいますか", {.codes = {KUDASAI_Q}, .builderFlags = 0x100000},
       GENV_QUESTION | GENV_QUESTION_MODAL | GENV_PLEASE, 0, GEN_FORM_NONE},
      {"question flag 0x10", {.codes = {KA}, .builderFlags = 0x200000}, GENV_QUESTION | GENV_QUESTION_MAY, 0,
       GEN_FORM_NONE},
      {"食べられる", {{RARE}}, GENV_PASSIVE | GENV_AUX_IN_FRONT, GENV_NEGATED, GEN_FORM_NONE},
      {"食べた", {{TA}}, 0, GENV_AUX_IN_FRONT, GEN_FORM_PAST},
      {"食べてください", {.codes = {TEKUDASA}, .subject = false}, GENV_REQUEST | GENV_PLEASE, 0, GEN_FORM_NONE},
      {"either", {.codes = {NAI}, .builderFlags = 0x20000}, GENV_EITHER | GENV_NEGATED, 0, GEN_FORM_NONE},
      {"neither", {.codes = {NAI}, .builderFlags = 0x40000}, GENV_NEITHER | GENV_NEGATED, 0, GEN_FORM_NONE},
      {"gerund", {.codes = {}, .requestType = 2}, 0, 0, GEN_FORM_ING},
  };
  for (const Case& c : cases) {
    build(c.chain, predicate(c.chain));
    ASSERT_EQ(result_, group_) << c.japanese;
    // All bits of the mask must be present, not just one of them. A mask of 0 passes, so a row can
    // leave either check out.
    EXPECT_EQ(group_->flags2 & c.set, c.set) << c.japanese;
    EXPECT_EQ(group_->flags2 & c.clear, 0u) << c.japanese;
    EXPECT_EQ(group_->verbForm, c.form) << c.japanese;
    EXPECT_EQ(group_->requestType, c.chain.requestType) << c.japanese;
  }
}

TEST_F(VerbGroupTest, SlotTableOfAScan) {
  Chain c{.codes = {SASE, RARE, TA}};
  PrsNode* p = predicate(c);
  // Calls the scan directly, without an output group, so the table shows what the codes alone have
  // marked.
  genScanAuxiliaries(p, 0, GEN_WORD_VERB, 0, 0);
  // This pointer is read again after the second scan, so the test relies on the table staying in
  // one place while each scan rewrites it.
  const uint8_t* s = genSlotTable();
  EXPECT_EQ(s[1], GEN_SLOT_PRESENT);
  EXPECT_EQ(s[3], 0);  // the causative turned the passive into slot 5
  EXPECT_EQ(s[5], GEN_SLOT_PRESENT | GEN_SLOT_PAST);
  EXPECT_EQ(s[4], 0);
  // Nothing is left from the last scan.
  Chain d{.codes = {}};
  genScanAuxiliaries(predicate(d), 0, GEN_WORD_VERB, 0, 0);
  // Slots are numbered from 1, so the loop includes kGenSlotCount. It starts at 2 and leaves slot
  // 1, which the first scan marked as present, unchecked.
  for (int i = 2; i <= kGenSlotCount; ++i) EXPECT_EQ(s[i], 0) << i;
}

// The chain is empty in each case, so any difference from "he eats" comes from the single code in
// the verb item.
TEST_F(VerbGroupTest, VerbItemCodesMarkSlots) {
  struct Case {
    short code;
    const char* expected;
  } cases[] = {
      {5, "he is eaten"}, {47, "he can eat"}, {48, "he may eat"}, {49, "he must eat"},
      {50, "he will eat"}, {51, "he should eat"}, {52, "he does not eat"},
  };
  for (const Case& k : cases) {
    Chain c{.codes = {}};
    PrsNode* p = predicate(c);
    // The node points to item, and item to codes. Both last for one pass of the loop, so the group
    // is built and printed within that pass.
    short codes[1] = {k.code};
    WordEnglish item{};
    item.generationCount = 1;
    item.generation = codes;
    p->verbItem = &item;
    EXPECT_EQ(words(build(c, p)), k.expected) << k.code;
  }
}

// Bit 0x8 together with builderPointer makes the scan go on to another predicate and add its
// codes. Here an empty chain picks up DEKI and TA from the head and prints as if it held both
// itself.
TEST_F(VerbGroupTest, MergedPredicateChainAddsItsCodes) {
  // 食べることができた: the embedded 食べる carries the head's できた.
  Chain inner{.codes = {}};
  PrsNode* s = predicate(inner);
  Chain head{.codes = {DEKI, TA}};
  PrsNode* h = predicate(head);
  s->relationFlags |= 0x8;
  s->builderPointer = h;
  EXPECT_EQ(words(build(inner, s)), "he was able to eat");

  // A chain that loops back ends.
  Chain a{.codes = {NAI}};
  PrsNode* x = predicate(a);
  PrsNode* y = predicate(Chain{.codes = {TA}});
  x->relationFlags |= 0x8;
  y->relationFlags |= 0x8;
  // The ring holds NAI in x and TA in y. Both are picked up and the scan still ends, which gives
  // "did not eat".
  x->builderPointer = y;
  y->builderPointer = x;
  EXPECT_EQ(words(build(a, x)), "he did not eat");
  // A link to a node no longer in use is not followed.
  Chain b{.codes = {}};
  PrsNode* z = predicate(b);
  PrsNode* gone = predicate(Chain{.codes = {NAI}});
  // The bit and the pointer are still set on z, so the state alone has to stop the scan. If the
  // link were followed, NAI would give "he does not eat".
  gone->state = PRS_FREE;
  z->relationFlags |= 0x8;
  z->builderPointer = gone;
  EXPECT_EQ(words(build(b, z)), "he eats");
}

// The class comes from the attribute code in a dependent's frame. plainDep has no frame and must
// be passed over, not read. The chain keeps the default mode 1, in which TEI alone would print "he
// eats", so a changed result shows the class at work.
TEST_F(VerbGroupTest, AspectClassOfTheDependents) {
  Chain c{.codes = {TEI}};
  PrsNode* p = predicate(c);
  PrsNode* plainDep = poolNewNode();
  plainDep->state = PRS_IN_USE;
  PrsNode* dep = poolNewNode();
  dep->state = PRS_IN_USE;
  PrsFrame f{};
  f.attributeCode = 2;
  dep->currentFrame = &f;
  prsAttach(dep, p);
  prsAttach(plainDep, p);
  EXPECT_EQ(genAspectClass(p), 2);
  // Class 2 makes ている progressive whatever the mode.
  EXPECT_EQ(words(build(c, p)), "he is eating");
  // dep points to f, so changing f changes its class without a new node. p is used again, but
  // build() makes a fresh output group for it.
  f.attributeCode = 6;
  EXPECT_EQ(words(build(c, p)), "he has eaten");
  // Class 4 needs no aspect code: an empty chain already becomes future, "he will eat".
  f.attributeCode = 4;
  Chain none{.codes = {}};
  PrsNode* q = predicate(none);
  prsAttach(dep, q);
  EXPECT_EQ(words(build(none, q)), "he will eat");
  EXPECT_EQ(genAspectClass(nullptr), 0);
}

// An empty group and a null group both return nullptr. A null predicate is accepted, though:
// request type 1 still puts "to" directly in front of the verb, and the group is returned as
// usual.
TEST_F(VerbGroupTest, GroupWithoutAVerbWordIsLeftAlone) {
  GenNode* g = N(GEN_VERB_GROUP);
  Chain c{.codes = {NAI}};
  EXPECT_EQ(genRequest(g, predicate(c), 0, 0, GEN_WORD_VERB, 0), nullptr);
  EXPECT_EQ(genRequest(nullptr, predicate(c), 0, 0, GEN_WORD_VERB, 0), nullptr);
  // Without a predicate node the verb stays as it is.
  GenNode* h = N(GEN_VERB_GROUP);
  GenNode* v = N(GEN_WORD_VERB, "eat");
  genAppendChild(v, h);
  EXPECT_EQ(genRequest(h, nullptr, 0, 1, GEN_WORD_VERB, 0), h);
  EXPECT_STREQ(h->head->next->text, "to");
  EXPECT_EQ(h->head->next->next, v);
}

// Places words without a scan. When a word goes in front of a past verb, the past moves into an
// added "have" in its base form and the verb becomes a past participle.
TEST_F(VerbGroupTest, WordPlacing) {
  GenNode* g = N(GEN_VERB_GROUP);
  GenNode* v = N(GEN_WORD_VERB, "eat");
  genAppendChild(v, g);
  v->verbForm = GEN_FORM_PAST;
  v->flags2 |= kGenWordNegated;
  // Returns the leftmost word it placed. That is "not" here because of kGenWordNegated, so the
  // checks can walk to the right from it.
  GenNode* left = genPrependTo(v);
  // "not to have eaten"
  ASSERT_NE(left, nullptr);
  EXPECT_STREQ(left->text, "not");
  EXPECT_STREQ(left->next->text, "to");
  EXPECT_EQ(left->next->next->kind, GEN_WORD_HAVE);
  EXPECT_EQ(left->next->next->verbForm, GEN_FORM_BASE);
  EXPECT_EQ(v->verbForm, GEN_FORM_PP);

  GenNode* w = N(GEN_WORD_VERB, "go");
  // The verb needs a list around it, since a word can be put in front of a node only when that
  // node has a predecessor.
  genAppendChild(w, N(GEN_VERB_GROUP));
  w->verbForm = GEN_FORM_PAST;
  // The modal itself is returned, followed by "have" and the participle, as in "must have gone".
  GenNode* m = genPrependModal(w, "must");
  EXPECT_EQ(m->kind, GEN_WORD_MODAL);
  EXPECT_EQ(m->next->kind, GEN_WORD_HAVE);
  EXPECT_EQ(m->next->verbForm, GEN_FORM_BASE);
  EXPECT_EQ(w->verbForm, GEN_FORM_PP);
}

}  // namespace
