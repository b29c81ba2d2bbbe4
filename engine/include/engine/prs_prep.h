// Phrase preparation: the phrase chain of one sentence becomes the positions
// and alternatives of analysis nodes that the search works on. The chain is
// rewritten first, every node gets its function-word features, some function
// words are split into nodes of their own, and number words are prepared.
#pragma once
#include <cstdint>

#include "common/range_marks.h"
#include "engine/mor.h"
#include "engine/prs.h"

constexpr int kPrsAltMax = 2000;       // alternatives of one call
constexpr int kPrsPosMax = 500;        // positions of one call
constexpr int kPrsLevelStackMax = 20;  // level stack entries (index 0 to 19)
constexpr int kPrsChoiceMax = 1024;    // restored word-choice pairs kept

// One mark-level step: from `position` on, the innermost mark is `level`.
struct PrsMarkStep {
  short position;
  short level;
  short kind;
};

struct PrsAlternative {
  PrsNode* first;
  PrsNode* current;
};

struct PrsPosition {
  short firstAlt;
  short lastAlt;
  short currentAlt;
};

struct PrsChoice {
  short code;
  short position;
};

// Process-wide state of the preparation (rebuilt by every call).
struct PrsPrepState {
  bool partsMode;
  bool templateMode;
  int leadingBracket;  // 0, 9 or 13
  PrsAlternative alts[kPrsAltMax];
  int lastAlt;          // -1: none
  PrsPosition positions[kPrsPosMax];
  int lastPos;          // -1: none
  PrsNode* root;
  int nodeCount;
  int readingCount;
  int markCount;
  PrsChoice choices[kPrsChoiceMax + 1];  // ended by position 0x7FFF
  PrsNode* lastMade;
};
extern PrsPrepState gPrep;

// The phrase's spare shorts: reserved1 holds the end before a following
// bracket group was attached (preparation), reserved2 the template slot index
// (the translate-range driver), reserved3 the content length (preparation).
// The symbol kind is no field of its own: see prsPhraseKind.
inline int16_t& prsEndBeforeAttach(PhraseNode* p) { return reinterpret_cast<int16_t&>(p->reserved1); }
inline int16_t& prsContentLength(PhraseNode* p) { return reinterpret_cast<int16_t&>(p->reserved3); }
inline int prsContentLength(const PhraseNode* p) { return static_cast<int16_t>(p->reserved3); }
inline int prsTemplateSlot(const PhraseNode* p) { return static_cast<int16_t>(p->reserved2); }

// Phrase flags used by the preparation (beside those of mor.h). 0x100,
// 0x200 and 0x400 are the marks the translate-range driver puts on the
// phrases of a fitted template (PF_BLANK_TRIMMED, PF_TEMPLATE_SLOT and
// PF_TEMPLATE_CHAIN of trn.h): the preparation reads them under its own names
// and only adds PF_SLOT_END; they must stay the same bits.
enum : uint32_t {
  PF_NI_MARK = 0x40,
  PF_FITTED = 0x100,
  PF_SLOT_END = 0x200,
  PF_TEMPLATE = 0x400,
  PF_SINGLE_REPLACEABLE = 0x800,
  PF_FINAL_NOUN = 0x1000,
  PF_FINAL_VERB = 0x2000,
  PF_FINAL_ADDED = 0x4000,
  PF_MOVED_PARTICLES = 0x8000,
  PF_BEKI = 0x10000,
  PF_BEKI_HA = 0x20000,
  PF_BRACKET_NOUN = 0x40000,
  PF_DONE_PARTICIPLE = 0x80000,  // a completion suffix after a verbal noun (prsDoneVerb)
  PF_NOT_DONE = 0x100000,        // a verbal noun after the prefix 未 (prsDoneVerb)
  PF_MADE_POSSIBLE = 0x200000,   // a potential joined with the する after its ように (prsYouniSuru)
  PF_VERBAL_NOUN = 0x400000,     // a noun reading beside its サ変 verb's stem (prsVerbalNounVerb)
};

// The サ変 verb of a phrase the preparation marked: for PF_DONE_PARTICIPLE
// the verb whose bare stem the completion suffix (済み) starting there
// follows, for PF_NOT_DONE the verb of the verbal noun starting there; null
// when none was noted.
const WordNode* prsDoneVerb(int start);
// The サ変 verb of a noun reading marked PF_VERBAL_NOUN, by the noun's
// start: the verb whose bare stem the position also reads; null when none
// was noted.
const WordNode* prsVerbalNounVerb(int start);

// The symbol kind of a class-224 phrase (-1 for other phrases). A connecting
// form that holds a character code rather than a kind is looked up.
int prsSymbolKind(const PhraseNode* p);
// The symbol kind as the analysis reads it: a symbol's kind, and for any
// other phrase its connecting form (2 continuative, 4 final, 8 attributive,
// 0x10 conditional), which shares the field.
inline int prsPhraseKind(const PhraseNode* p) { return p->cls == 224 ? prsSymbolKind(p) : p->connForm; }
// 。．？！ and their narrow forms: the symbol kinds that end a sentence (the
// search takes each sentence of a text apart, generation closes each one).
inline bool prsEndsSentenceKind(int kind) { return kind >= 1 && kind <= 4; }
// A mark that ends a piece of a text searched and generated on its own: a
// sentence end, or a colon or semicolon that is full-width or followed by a
// blank ("エラー: %s", "注意：..."; "%s:%s" and "10:30" stay whole), as the
// editor's sentence separation splits a line.
inline bool prsEndsPiece(const PhraseNode* p) {
  int kind = prsSymbolKind(p);
  return prsEndsSentenceKind(kind) || ((kind == 5 || kind == 6) && p->end - p->start >= 2);
}

// ---- Driver ----
int prsPreparePhrases(PhraseNode* chain, const common::RangeMarks* marks);
// The steps array (malloc'ed; the caller frees it), or NULL.
PrsMarkStep* prsBuildMarkSteps(const common::RangeMarks* marks);
// Restored word choices: pairs in sentence order (none: count 0).
void prsSetChoices(const PrsChoice* pairs, int count);
int prsMatchesChoices(const PhraseNode* phrase, int cursor);
PrsNode* prsNewNode(PrsNode* after);
PrsNode* prsNewAlternative(PrsNode* like);
PrsNode* prsNewHead();
void prsResetPositions();
void prsAppendFuncWords(PhraseNode* phrase, const PhraseNode* other);
void prsAppendFuncWordsAll(PhraseNode* phrase, const PhraseNode* other);
void prsCopyReadingCode(PrsNode* node);
int prsDotJoins(const PhraseNode* previous, const PhraseNode* dot, const PhraseNode* next);

// Called after every rewriting pass with the pass's name and the chain head
// (for probes; none by default).
using PrsPassHook = void (*)(const char* pass, const PhraseNode* chain);
void prsSetPassHook(PrsPassHook hook);

// ---- Chain rewriting ----
void prsContentLengths(PhraseNode* chain);
void prsMergeUserSenses(PhraseNode* chain);
void prsMergeNumericReadings(PhraseNode* chain);
void prsFloatQuantifier(PhraseNode* chain, const PrsMarkStep* steps);
PhraseNode* prsShikaWord(PhraseNode* chain);
PhraseNode* prsCleanAlternatives(PhraseNode* chain);  // returns the new head
int prsEnglishAllDigits(const PhraseNode* phrase);
// 1 when the phrase's content is one kanji, blanks after it aside (非 TLS).
int prsOneKanji(const PhraseNode* phrase);
void prsPairQuotes(PhraseNode* chain);
void prsTomo(PhraseNode* chain);
void prsPropagateClassFlags(PhraseNode* chain);
PhraseNode* prsHaWord(PhraseNode* chain);
void prsBakariWord(PhraseNode* chain);
void prsCompoundParticleVerb(PhraseNode* chain);
void prsYouniSuru(PhraseNode* chain);
void prsDropAfterSpecial(PhraseNode* chain);
// Potentials. First, られる after a one-row verb is its potential where it
// cannot be the passive: after a を phrase (ヘッダーを得られません "cannot get
// the header"), or in a polite question after a が phrase (富士山が見られますか
// "can you see Mt. Fuji?"): the phrase loses the auxiliary and becomes a
// potential form. Then a potential in the polite negative (開けません,
// 解けません), or after a が phrase in the polite question (話せますか) or in
// the polite statement of a topic that can act (彼は英語が話せます), whose
// stem is also a verb of its own (開ける, 解ける, 話せる) is read as the
// potential: the plain verb's reading of the same form leaves the position.
void prsNegatedPotential(PhraseNode* chain);
void prsTimeNounNi(PhraseNode* chain);
PhraseNode* prsDropSpecial7008(PhraseNode* chain);
PhraseNode* prsSentenceFinal(PhraseNode* chain, const PrsMarkStep* steps);
void prsBekiHa(PhraseNode* chain);
PhraseNode* prsDropUnknown(PhraseNode* chain);
int prsParticleKind(const PhraseNode* phrase);
void prsPushFrontFuncWord(PhraseNode* phrase, int code);
void prsPushFuncWord(PhraseNode* phrase, int code);
PhraseNode* prsCopyPhrase(const PhraseNode* phrase);
int prsJspec(const PhraseNode* phrase);

// ---- Function-word features ----
void prsNodeFuncWords(PrsNode* node);
void prsStripPunctuation(PrsNode* node);
void prsNodeFeatures(PrsNode* node);
void prsCompoundAux(PrsNode* node);
void prsRemoveFuncWord(PhraseNode* phrase, int i);
void prsRemoveFuncWord(PrsNode* node, int i);
int prsMergeFuncWords(PhraseNode* phrase, int i, int code);

// ---- Node splits ----
PrsNode* prsSplitCausative(PrsNode* n);
PrsNode* prsSplitCopula(PrsNode* n);
PrsNode* prsSplitNo(PrsNode* n);
PrsNode* prsSplitBeki(PrsNode* n);
PrsNode* prsSplitPurpose(PrsNode* n);
PrsNode* prsSplitReason(PrsNode* n);
void prsPassiveSlots(PrsNode* node);
void prsCausativePassiveSlot(PrsNode* node);
void prsMarkSubjectSlots(PrsNode* node);
void prsSplitMasks(PrsNode* n, PrsNode* m);
int prsHighestBit(int mask);
void prsDropFuncWords(PrsNode* node, int from, int to);

// ---- Quantities ----
void prsFinishNodes();
const EnglishWordInfo* prsChosenEnglish(const WordSense* sense);
int prsNumCharKind(int c);
int prsSourceAllDigits(const PrsNode* node);
