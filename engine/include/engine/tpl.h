// Translation templates: a fixed English text with named slots whose values
// come from the Japanese sentence ("<$name=value>").
#pragma once

#include "engine/mor.h"

constexpr int kTplSlotMax = 8;
constexpr int kTplTextMax = 2040;
constexpr int kTplNameMax = 250;  // "<$" and the name together

enum : int {
  TPL_ERR_NOT_FOUND = -4005,
  TPL_ERR_SYNTAX = -4006,
  TPL_ERR_TOO_MANY = -4008,
};

// Option flags of a template slot.
enum : short {
  TPL_PLACED = 0x1,
  TPL_DEF = 4,
  TPL_NOINDEF = 8,
  TPL_NODEF = 16,
  TPL_NOART = 24,
  TPL_PL = 32,
  TPL_OBJ = 64,
};

struct TemplateSlot {
  short valueOffset;
  short valueLength;
  short templateOffset;
  short templateLength;
  short flags;
};

struct TplState {
  TemplateSlot slots[kTplSlotMax];
  int count;
  short valueEnds[kTplSlotMax];
  char prepared[kTplTextMax + 1];
};
extern TplState gTpl;

// Parses the slots of sentence against templateText. *text is pointed at the
// prepared text when slots were found; valueEnds (8 entries) get each slot's
// value end with trailing blanks removed. Number of slots, 0 without "<$",
// or -4005, -4006, -4008.
int tplParse(const char* sentence, const char* templateText, const char** text, short* valueEnds);
// The phrase standing for the template (class 16 noun), in working memory;
// NULL when there are no slots.
PhraseNode* tplBuildSlots(const char* templateText);
int tplSkipSpace(const char* text, int position);
int tplTrimEnd(const char* text, int length);
