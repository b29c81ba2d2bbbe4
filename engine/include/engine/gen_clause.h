// English generation: the driver that turns one analysis into an English
// tree, sentences with their connectives, clauses built from the chosen
// equivalent of the predicate, end punctuation with question inversion,
// bracketed insertions and the passes over the finished tree; subject groups,
// supplied pronouns and placeholders for empty case slots, coordination words
// and "too". Noun phrases (gen_np.h) and the verb group (gen_verb.h) are built
// by their own modules, which call back into the operations declared here.
//
// Generation reports no errors. Its fixed limits (text pool, time and place
// lists, deferred dependents) drop output; genOutputCut() then tells the
// caller that the last tree is shortened.
#pragma once
#include <cstdint>

struct GenNode;
struct PrsNode;
struct PrsFrame;
struct PrsSlot;
struct WordEnglish;
struct WordTranslation;
struct ConnectiveRow;

constexpr int kGenTextPoolSize = 8192;
constexpr int kGenDepthEntries = 10;
constexpr int kGenTimePlaceMax = 4;
constexpr int kGenDeferredMax = 40;

// Markers that generation puts on words and groups.
enum : short {
  GENM_POST = 2,
  GENM_HAD_BETTER = 3,
  GENM_ADVERB_BEFORE_VERB = 17,
  GENM_COORD_VERB = 241,  // a verb joined to the next verb word of its group; it takes that word's form
  GENM_FRONT_PREP = 242,
  GENM_BE_HIDDEN = 244,
  GENM_POSSESSOR_THE_BARE = 243,  // "the" for a の phrase, where no article stood
  GENM_POSSESSOR_THE = 245,       // "the" for a の phrase, where "a" stood
  GENM_NUMERAL = 246,
  GENM_TOO = 247,
  GENM_BOTH_NEITHER = 248,
  GENM_SUPPLIED_SUBJECT = 249,
  GENM_IT = 250,
  GENM_OMITTED_SUBJECT = 251,
  GENM_PLACEHOLDER_SUBJECT = 252,
  GENM_PLACEHOLDER_OBJECT = 253,
  GENM_SUPPLIED_OBJECT = 254,
};

// Case roles.
enum : short {
  GEN_ROLE_SUBJECT = 129,
  GEN_ROLE_POSSESSIVE = 130,
  GEN_ROLE_OBJECT = 131,
};

// Node kinds of connective nodes and word letters used by the clause builder.
enum : short {
  GEN_WORD_CONNECTIVE = 88,
  GEN_WORD_MODAL = 70,
  GEN_WORD_VERB = 71,
  GEN_WORD_BE = 72,
  GEN_WORD_DO = 73,
  GEN_WORD_PRONOUN = 67,
  GEN_WORD_PREPOSITION = 78,
};

// Engine-global state of one generation (reset by genGenerate).
struct GenContext {
  GenNode* root;
  int depth;                              // 0 outside clauses, 1 top-level clause
  int greatestDepth;
  GenNode* depthSubject[kGenDepthEntries];  // subject group of the clause at each depth
  int subjectMode;                        // 0: the option's mode
  PrsNode* nounPhraseNode;                // node whose noun phrase is being built
  int coordCounter;
  GenNode* tooTarget;
  int headline;                           // analysis top node's node flags bit 0x80
  int headline2;                          // always 0
  GenNode* frontAdverbial;                // deferred front adverbial of the whole output
  int frontComma;
  int cut;                                // something was dropped by a limit
  int poolUsed;
  char pool[kGenTextPoolSize];
};
extern GenContext gGen;

// ---- Driver, sentences and clauses ----
GenNode* genGenerate(PrsNode* analysis);
// 1 when the last genGenerate dropped output at one of its limits.
int genOutputCut();
GenNode* genSentence(PrsNode* node, int row);
GenNode* genMainClause(PrsNode* node, GenNode* connective);
// Row 0: chosen from the node (genChooseConnective).
GenNode* genConnectiveNode(PrsNode* node, int row);
// The connective row for a clause node (row 0 of the table for none).
const ConnectiveRow* genChooseConnective(PrsNode* node);
// 1 when the governor is a finite predicate clause of class 34 or with builder
// flags 0x400 or 0x10; 2 when instead its chosen frame code is 771; else 0.
int genConnectiveContext(PrsNode* node);
void genBrackets(PrsNode* node, GenNode* group);
void genEndPunctuation(GenNode* group, PrsNode* endMark, int mark);
void genWhetherClause(GenNode* clause, GenNode* connective);
void genSuppressBeSubject(GenNode* sentence);
// 1 when text starts with an interrogative word followed by a blank or the end.
int genIsWhWord(const char* text);

// Passes over the finished tree.
void genResolveTemplates(GenNode* node);
void genDefiniteObjects(GenNode* node);
void genSplitAlternatives(GenNode* root);
void genSomethingAnything(GenNode* node);
void genLinkSegments(GenNode* root);
void genResetBrackets(PrsNode* analysis);

// ---- Text pool and small nodes ----
void genTextReset();
// Pooled copy of text, or NULL (and the cut flag) when it does not fit.
const char* genSaveText(const char* text);
// Literal wrapper (kind 16) around one literal word (kind 95) of the pooled text.
GenNode* genWordNode(const char* text);
GenNode* genTemplateWord(const char* partText);
int genSubjectMode();

// ---- Analysis accessors shared by the generation modules ----
// Class of a node's phrase (0x1x nouns, 0x2x predicates, 224 symbols ...).
int genNodeClass(const PrsNode* node);
int genIsPredicateClass(const PrsNode* node);  // 0x20..0x2F other than 36
int genIsNounClass(const PrsNode* node);       // 0x10..0x1F or 36
// An omitted filler (state 2): one without a word, or the stand-in of a
// relative clause's head in the clause's own slot (the head is rendered
// outside the clause; inside it is the gap the relative word fills).
int genOmittedFiller(const PrsNode* node);
// The node's chosen frame (current frame, else its current reading), or NULL.
PrsFrame* genChosenFrame(const PrsNode* node);
// The chosen equivalent of the node's chosen sense, or NULL.
const WordTranslation* genChosenEquiv(const PrsNode* node);
// Letter of an item (its English part of speech), 0 for a pure slot reference.
int genItemLetter(const WordEnglish* item);
int genItemHasCode(const WordEnglish* item, int code);
int genItemFirstCode(const WordEnglish* item);

// ---- Subjects, pronouns and placeholders ----
GenNode* genSubjectGroup(int count, const WordEnglish* items, PrsNode* node, int beFlag, PrsFrame* frame,
                         GenNode* connective, int topic, int complementCode);
GenNode* genClauseFiller(PrsNode* filler, PrsSlot* slot, const WordEnglish* item, GenNode* connective, int topic,
                         int complementCode);
GenNode* genInheritedSubject(const char* text);
GenNode* genSubjectPronoun(const char* text, int useGiven);
GenNode* genObjectPronoun(const char* text);
GenNode* genItPronoun(const char* text);
GenNode* genDummySubjectGroup(const char* text);
GenNode* genOmittedSubject(int type);
GenNode* genOmittedGroup252();
GenNode* genOmittedGroup253();
GenNode* genEmptyGroup();
GenNode* genEmptyBaseWord();
GenNode* genPronounFromItem(const WordEnglish* item, PrsNode* node);
GenNode* genGroupFromItem(const WordEnglish* item, PrsNode* node);
GenNode* genLiteralGroup(const char* text, int letter, int marker);
const char* genPersonalPronoun(int person, int number, int gender, const char* fallback);
int genReplaceSuppliedSubject(GenNode* subjectGroup, int person, int number);
int genFixAgentSubject(GenNode* clause, GenNode* mainSubject);

// Possessives.
GenNode* genPossessorPronoun(GenNode* referred, PrsNode* node, int role, int fullPhrase);
GenNode* genPossessive(GenNode* referred, PrsNode* node, int fullPhrase);
GenNode* genPossessiveOf(GenNode* referred, PrsNode* node);
int genAttachPossessor(GenNode* phrase);

// Role and verb-form passes over groups.
void genSetSubjectRole(GenNode* group);
void genSetObjectRole(GenNode* group);
void genSetBaseForm(GenNode* group, int state);
void genSetParticiple(GenNode* group);

// Negation carried by dependents, coordination words and "too".
void genPolarityFlags(PrsNode* node);
void genEitherNeither(GenNode* clause, uint32_t verbGroupFlags, PrsNode* node);
void genCoordWords(GenNode* node, int negated);
void genCoordWords2(GenNode* item, int negated, int level);
void genTooStart(GenNode* clause, GenNode* complement);
void genTooPlace(GenNode* node);

GenNode* genAgentFlags(GenNode* agent, GenNode* phrase, PrsNode* filler, PrsSlot* slot);
int genIsLonePronoun(GenNode* group);
int genHasClauseObject(GenNode* complement);
void genMarkAgentWord(GenNode* phrase);
int genEquivHasCode54(const WordEnglish* item);
