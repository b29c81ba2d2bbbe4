// The English verb group of one clause: the Japanese auxiliary chain of the
// predicate (function-word codes in source order) becomes a table of
// predicate slots, and the slots wrap the main verb from the inside out with
// their English words (tense, aspect, voice, modality, negation, requests,
// thanks and questions). genRequest then finishes the group: non-finite
// forms, do-support, "not" and the words of requests.
//
// Generation reports no errors: a group without a verb word is left alone.
#pragma once
#include <cstdint>

struct GenNode;
struct PrsNode;
struct EnglishWordInfo;
struct WordEnglish;

constexpr int kGenSlotCount = 49;

// Bits of a predicate slot byte.
enum : uint8_t {
  GEN_SLOT_PRESENT = 0x1,
  GEN_SLOT_PAST = 0x2,
  GEN_SLOT_NEGATED = 0x4,
  GEN_SLOT_SECOND = 0x8,
};

// Verb forms of words (GenNode::verbForm).
enum : short {
  GEN_FORM_NONE = 0,
  GEN_FORM_PRESENT = 1,
  GEN_FORM_PAST = 2,
  GEN_FORM_PP = 3,
  GEN_FORM_ING = 4,
  GEN_FORM_BASE = 9,
};

// Word kinds placed in verb groups (70 to 73 are in gen_clause.h).
enum : short { GEN_WORD_HAVE = 74 };

// Verb-group flags (flags2 of the kind-6 node).
enum : uint32_t {
  GENV_PASSIVE = 0x1,
  GENV_NEGATED = 0x2,
  GENV_QUESTION = 0x4,
  GENV_QUESTION_MAY = 0x10,
  GENV_REQUEST = 0x400,
  GENV_EITHER = 0x800,
  GENV_NEITHER = 0x1000,
  GENV_QUESTION_MODAL = 0x2000,
  GENV_PLEASE = 0x4000,
  GENV_APPRECIATE = 0x8000,
  GENV_AUX_IN_FRONT = 0x80000000u,
};

// Bit of a word's flags2: the word is negated.
constexpr uint32_t kGenWordNegated = 0x2;

// ---- The three passes ----
// Fills the slot table from the predicate node and its merged-predicate chain.
void genScanAuxiliaries(PrsNode* node, int subjectOmitted, int verbKind, int passiveTransfer, int aspectClass);
// Wraps verb with the words of each present slot; returns the finite word.
GenNode* genPredicate(GenNode* group, GenNode* verb, int verbKind, uint32_t builderFlags, PrsNode* node,
                      int aspectClass);
// Runs the scan and the wrapping and finishes the group; requestType 0 finite,
// 1 to-infinitive, 2 gerund or present participle, 3 base form, 4 past
// participle. Returns the group, or NULL when it holds no verb word.
GenNode* genRequest(GenNode* group, PrsNode* node, int subjectOmitted, int requestType, int verbKind,
                    int passiveTransfer);

// The slot table of the last scan (index 1 to 49) and the tense-given flag.
const uint8_t* genSlotTable();
int genTenseGiven();

// ---- Node tests ----
// Attribute code of the chosen frame of the first dependent that has one.
int genAspectClass(const PrsNode* node);
// Whether the restriction codes of the node's chosen equivalent hold code.
int genEquivHasCode(const PrsNode* node, int code);
// Whether a dependent of the node says "since" of a time point (昨日から
// with ている): the state or action goes on from then until now.
bool genHasSinceDependent(const PrsNode* node);
// Whether the conjunctive に (0x602) of a predicate follows the suffix 中
// (0xE014) directly (読み込み中に): the clause is "while" with the -ing form,
// which already says that the action goes on.
bool genGoingOnBeforeNi(const PrsNode* node);
// Whether the node's phrase holds a function word whose code is in [lo, hi].
bool genHasFunctionCode(const PrsNode* node, int lo, int hi);

// ---- Word placing (each returns the word now leftmost unless said) ----
GenNode* genPrependLiteral(GenNode* x, const char* text);
// Returns the new word after x.
GenNode* genAppendLiteral(GenNode* x, const char* text);
GenNode* genPrependLiteralForm(GenNode* x, const char* text, int form);
GenNode* genPrependAux(GenNode* x, const char* text, int form, int kind);
GenNode* genPrependHave(GenNode* x);
GenNode* genPrependBe(GenNode* x, int form);
GenNode* genPrependDo(GenNode* x);
GenNode* genPrependModal(GenNode* x, const char* text);
GenNode* genPrependVerb(GenNode* x, const char* text);
GenNode* genPrependVerbForm(GenNode* x, const char* text, int form);
GenNode* genPrependTo(GenNode* x);
GenNode* genPrependFor(GenNode* x);
void genApplySlot(GenNode* x, int slot);
