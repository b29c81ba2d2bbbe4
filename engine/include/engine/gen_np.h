// English noun phrases and the smaller groups of the output tree: word groups
// of adverbials, prepositional phrases, coordinated and appositive items,
// adjective and determiner groups, quantity groups, possessive pronouns,
// focus and totality words, articles and number; and the relative word that
// links a relative clause to its head noun.
//
// Like the rest of generation these builders report no errors: missing data
// gives empty words, and the limits of the text pool drop output.
#pragma once
#include <cstdint>

struct GenNode;
struct PrsNode;
struct PrsSlot;
struct WordEnglish;
struct WordTranslation;

// Case roles given to noun phrases by their callers (129 to 131 are in gen_clause.h).
enum : short {
  GEN_ROLE_PREP_OBJECT = 132,
  GEN_ROLE_OF_POSSESSOR = 133,
  GEN_ROLE_COMPLEMENT = 134,
  GEN_ROLE_FILLER_135 = 135,
  GEN_ROLE_FILLER_136 = 136,
  GEN_ROLE_FILLER_137 = 137,
};

// Word kinds made here (the English letter ORed with 0x40).
enum : short {
  GEN_WORD_ADJECTIVE = 75,     // K
  GEN_WORD_LITERAL_L = 76,     // L
  GEN_WORD_PREP = 78,          // N
  GEN_WORD_CONJUNCTION = 79,   // O
  GEN_WORD_APPOSITION = 80,    // P
  GEN_WORD_THE = 81,           // Q
  GEN_WORD_A = 82,             // R
  GEN_WORD_DETERMINER = 83,    // S
  GEN_WORD_RELATIVE = 84,      // T
  GEN_WORD_PHRASE = 96,        // backquote: the whole equivalent as one word
};

// Article classes: bit 1 no indefinite article, bit 2 no definite article,
// bit 4 definite wanted; 3 no article; 5 "the".
enum : short {
  GEN_ART_NO_INDEFINITE = 1,
  GEN_ART_NO_DEFINITE = 2,
  GEN_ART_DEFINITE = 4,
  GEN_ART_NONE = 3,
  GEN_ART_THE = 5,
};

// Flag of a preposition that follows its object.
constexpr uint32_t kGenPrepFollows = 0x10000;
// Flag of a word that is never pluralised.
constexpr uint32_t kGenNeverPlural = 0x2000;

// ---- Noun phrases and prepositional phrases ----
// The noun phrase of a noun-class node (kind 8; a sentence of kind 2 or 3 for
// relative and nominal constructions). prepPair: the preposition row's pair
// of values or NULL; codes: the generation codes of the caller's item.
GenNode* genNounPhrase(PrsNode* node, GenNode* headWord, int caseRole, int articleRequest, int numberRequest,
                       const short* prepPair, int topic, int codeCount, const short* codes, int topLevel,
                       int noFocus);
GenNode* genPrepPhrase(PrsNode* node, PrsSlot* slot, GenNode* prepared, int first);
GenNode* genPreposition(PrsNode* node, PrsSlot* slot, int first);
GenNode* genPrepLead(PrsNode* node, GenNode* after);

// ---- Groups ----
GenNode* genPhraseWords(PrsNode* node);
GenNode* genCoordItem(PrsNode* node, int role);
GenNode* genApposition(PrsNode* node, int role, int mode);
// The joining word of a conjunction node ("and", "or", "," ...).
const char* genAppositionText(const PrsNode* node);
GenNode* genBothItem(PrsNode* node, int role);
GenNode* genPronounGroup(PrsNode* node, const WordEnglish* word);
GenNode* genQuantityGroup(PrsNode* node, const WordEnglish* word);
// Adjective (kind 10) or determiner (kind 11) group; *tail gets the tail
// group (kind 9) that stands after the noun, or NULL.
GenNode* genAdjectiveGroup(PrsNode* node, GenNode** tail);
// Shortens a relative sentence into a group that modifies the noun directly;
// NULL when the clause has another shape. *tail as above.
GenNode* genReduceRelative(GenNode* relative, int topLevel, int row, GenNode** tail);
GenNode* genPrepObjectGroup(PrsNode* node, PrsNode** firstFiller);
// The verb phrase a verbal noun stands for (取得 "get", ロード "load"): the
// English verb of its サ変 verb in verbForm, the noun's の, を or compounded
// noun as the verb's object and its other case phrases after it ("get the
// property from the server"), as a tail group (kind 9). NULL when the noun has
// no such verb or a dependent that the verb cannot take; then nothing is
// marked used.
GenNode* genVerbalNounPhrase(PrsNode* H, int verbForm);
// The -ing phrase of a verbal noun with the suffix 中 (and at most a present
// copula) that stands alone as a label or a predicate: ファイル名の補完中
// "completing the file name", 検索中 "searching". NULL otherwise.
GenNode* genGoingOnPhrase(PrsNode* H);

// ---- Focus and totality words ----
GenNode* genFocusWord(PrsNode* node, int secondCode, GenNode* phrase);
GenNode* genTotalityWords(PrsNode* node, GenNode* phrase);

// ---- Articles and number ----
int genArticleClass(int indefinite, int definite);
int genMergeArticleClass(int a, const GenNode* word, int b);
int genHeadArticleClass(GenNode* head, const WordTranslation* equiv, int properNoun);
void genArticle(GenNode* phrase, GenNode* head, int request, int cls);
// The phrase's "a" becomes "the" where word output would print it (not
// before a plural, a determiner or an indefinite pronoun, nor in a list).
void genMakeDefinite(GenNode* phrase);
int genGroupIsPlural(const GenNode* group);
struct GenDeterminer;
// The determiner that an adjective or determiner group opens with ("all",
// "both" as the English of an adjective), or NULL.
const GenDeterminer* genGroupDeterminer(GenNode* group);
int genPropagatePlural(GenNode* phrase, int mark);
void genPickAlternative(GenNode* words, int choice);

// ---- Comparison degree ----
int genDegreeOf(const PrsNode* node);
void genSetDegree(GenNode* group, int degree);
void genSetGroupDegree(GenNode* group, int degree);
void genAttachDegree(PrsNode* node, GenNode* words, GenNode* group);
void genAttachDegree2(PrsNode* node, GenNode* words, GenNode* group, int last);

// ---- Small tests ----
int genEquivHeadLetter(const PrsNode* node);
int genAdverbPlacement(const PrsNode* node);
int genCodeAfterHead(const PrsNode* node, int code);
int genHasCode(const short* list, int count, int code);

// ---- Relative words ----
struct RelativeWordRow {
  short category;    // semantic category, 0 for none
  short role;        // 0 any, 129 subject, 130 possessive, 131 object
  char letter;       // form class
  const char* text;  // NULL on the row that ends the table
};
// Rows 0 to 13 and the closing row.
extern const RelativeWordRow kRelativeWordTable[15];
constexpr int kRelativeWordRows = 14;

const RelativeWordRow* genRelativeWord(const PrsNode* head, int role, int particle);
int genRelativeCategoryFits(const PrsNode* head, int category);
const RelativeWordRow* genRelativeDefault();
// The forced relative-word number of a head node (0: none). It is kept in the
// node's first reading-mark byte.
int genForcedRelativeNumber(const PrsNode* head);

// ---- Helpers shared by the noun-phrase builders ----
struct EnglishWordInfo;
struct WordSense;
// A node that is in use and not an omitted filler (state 2 without a word).
int genNpValid(const PrsNode* node);
PrsNode* genNpLastDependent(const PrsNode* node);
PrsNode* genNpPreviousDependent(const PrsNode* node);
// Predicate class, attribute class not 0x4x, relation flags without 0x8.
int genNpIsPredicate(const PrsNode* node);
// Letter of an item: its English part of speech (96 when none), 0 for a slot reference.
int genNpLetter(const WordEnglish* item);
int genNpItemHasCode(const WordEnglish* item, int code);
const WordEnglish* genNpHeadItem(const PrsNode* node);
int genNpHeadLetter(const PrsNode* node);
const WordSense* genNpSense(const PrsNode* node);
GenNode* genNpWord(short kind, const char* text);
GenNode* genNpFillWord(GenNode* word, PrsNode* node, const EnglishWordInfo* info, const WordEnglish* item);
// The English text of a node's word, copied into the generation pool. A word
// outside the dictionaries is rendered by its own text: only its content
// (no particles, no blanks around it), nothing for a lone particle.
const char* genNpWordText(const PrsNode* node, const EnglishWordInfo* info);
GenNode* genNpWordFromItem(PrsNode* node, const WordEnglish* item);
GenNode* genNpFirstChild(GenNode* group);
GenNode* genNpLastChild(GenNode* group);
