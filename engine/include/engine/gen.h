// The English output tree: groups and words of one generated sentence, each
// node with its own child list closed by a pair of list ends. Nodes live in
// working memory and are released with it, never one by one.
#pragma once
#include <cstdint>

struct EnglishWordInfo;
struct PrsNode;

struct GenNode {
  short kind;          // 1..19 groups, 65..96 word letters, -3 a list end
  GenNode* owner;      // list ends: the node whose list they close
  GenNode* head;       // head end of the child list
  GenNode* tail;       // tail end of the child list
  GenNode* next;
  GenNode* prev;
  short letter;
  short marker;
  short caseRole;
  short person;
  short attribute;
  short number;
  short countability;
  short articleClass;
  short takesAn;
  short resultFlag;
  short verbForm;
  short requestType;
  short connectiveClass;
  short sourceCode;
  short degree;
  short* extraCodes;
  uint32_t flags2;
  uint32_t flags;
  void* connective;
  PrsNode* source;
  GenNode* link1;
  GenNode* link2;
  const char* templateText;
  const char* text;
  EnglishWordInfo* englishWord;
};

// The record that closes a child list: the first six fields of a GenNode.
struct GenListEnd {
  short kind;
  GenNode* owner;
  GenNode* head;
  GenNode* tail;
  GenNode* next;
  GenNode* prev;
};

enum : short {
  GEN_LIST_END = -3,
  GEN_ROOT = 1, GEN_SENTENCE = 2, GEN_RELATIVE = 3, GEN_CLAUSE = 4, GEN_SUBJECT = 5,
  GEN_VERB_GROUP = 6, GEN_COMPLEMENT = 7, GEN_NOUN_PHRASE = 8, GEN_TAIL = 9,
  GEN_ADJECTIVE_GROUP = 10, GEN_PRONOUN_GROUP = 11, GEN_WORD_GROUP = 12, GEN_PREP_PHRASE = 13,
  GEN_COORDINATED = 14, GEN_APPOSITION = 15, GEN_LITERAL_WRAPPER = 16, GEN_EMPTY = 17,
  GEN_TEMPLATE_SLOT = 18, GEN_BRACKETS = 19,
  GEN_WORD_NOUN = 65, GEN_WORD_END_PUNCT = 94, GEN_WORD_LITERAL = 95, GEN_WORD_NONE = 96,
};

// Word-decoration flags read by the result block.
enum : uint32_t {
  GENF_OPEN_QUOTE = 0x1,
  GENF_CLOSE_QUOTE = 0x2,
  GENF_STOP_IN_QUOTE = 0x4,
  GENF_BANG_IN_QUOTE = 0x8,
};

GenNode* genAllocNodes(int count);
int genAttachListEnds(GenNode* node, int count);
GenNode* genNewNode();
GenNode* genOwnerOf(GenNode* node);
GenNode* genPrependChild(GenNode* child, GenNode* parent);
GenNode* genUnlink(GenNode* node);
void genUnlinkRange(GenNode* first, GenNode* last);
GenNode* genInsertBefore(GenNode* node, GenNode* added);
GenNode* genInsertAfter(GenNode* node, GenNode* added);
void genInsertRangeAfter(GenNode* first, GenNode* last, GenNode* after);
GenNode* genMoveAfter(GenNode* node, GenNode* after);
void genMoveRangeAfter(GenNode* first, GenNode* last, GenNode* after);

// Appends child as the last child of parent.
GenNode* genAppendChild(GenNode* child, GenNode* parent);
