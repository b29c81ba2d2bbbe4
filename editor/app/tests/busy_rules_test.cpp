// The view's busy rules R1 to R8 as one table of states.
#include <gtest/gtest.h>

#include "busy_rules.h"

namespace {

using vexa::BusyRuleHolds;
using vexa::BusyState;

// Builds a state with a control present and the caret fields at their defaults, so each row names
// only what differs from idle.
BusyState state(int run, int batch = 0, int spell = 0, std::uint16_t sel = 0) {
  BusyState s;
  s.hasEdit = true;
  s.runState = run;
  s.batchRunning = batch;
  s.spellRunning = spell;
  s.selection = sel;
  return s;
}

TEST(BusyRules, EachRuleOverTheStatesOfRunJobsAndSelection) {
  BusyState phrase = state(0);
  phrase.caretInPhrase = true;
  // Differs from phrase in the caret side alone, so the change in R6 between the two rows can come
  // from nothing else.
  BusyState phraseOnEnglish = phrase;
  phraseOnEnglish.caretSide = 1;
  BusyState canPaste = state(0);
  canPaste.editorTest = true;
  // Keeps editorTest true, which leaves the missing control as the only reason for R8 to fail.
  BusyState noEdit = canPaste;
  noEdit.hasEdit = false;
  BusyState pasteWhileRunning = canPaste;
  pasteWhileRunning.runState = 1;
  struct Case {
    const char* what;
    BusyState s;
    bool r[8];  // R1 .. R8
  };
  // Reads best column by column. R3 and R4 fail for 0x11 and 0x13 but hold for 0x4, so what blocks
  // them is a selection over sentences and not selection as such.
  const Case cases[] = {
      {"idle, nothing selected", state(0), {1, 1, 1, 1, 0, 0, 0, 0}},
      {"running", state(1), {0, 0, 0, 0, 1, 0, 0, 0}},
      {"running a forced kind", state(2), {0, 0, 0, 0, 1, 0, 0, 0}},
      {"stopping", state(-1), {0, 0, 0, 0, 1, 0, 0, 0}},
      {"page translation", state(3), {0, 0, 0, 0, 0, 0, 0, 0}},
      {"a batch", state(0, 1), {1, 0, 1, 0, 0, 0, 0, 0}},
      {"a spelling check", state(0, 0, 1), {1, 0, 1, 0, 0, 0, 0, 0}},
      {"text in one source line", state(0, 0, 0, 0x1), {1, 1, 1, 1, 0, 0, 1, 0}},
      {"text in one English line", state(0, 0, 0, 0x2), {1, 1, 1, 1, 0, 0, 0, 0}},
      {"source over sentences", state(0, 0, 0, 0x11), {1, 1, 0, 0, 0, 0, 0, 0}},
      {"both sides", state(0, 0, 0, 0x13), {1, 1, 0, 0, 0, 0, 0, 0}},
      {"whole sentences", state(0, 0, 0, 0x4), {1, 1, 1, 1, 0, 0, 0, 0}},
      {"a correspondence only", state(0, 0, 0, 0x20), {1, 1, 1, 1, 0, 0, 0, 0}},
      {"caret in a phrase", phrase, {1, 1, 1, 1, 0, 1, 0, 0}},
      {"phrase bit on the English side", phraseOnEnglish, {1, 1, 1, 1, 0, 0, 0, 0}},
      {"the control's test holds", canPaste, {1, 1, 1, 1, 0, 0, 0, 1}},
      {"no control", noEdit, {1, 1, 1, 1, 0, 0, 0, 0}},
      {"the control's test while running", pasteWhileRunning, {0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases)
    for (int rule = 1; rule <= 8; ++rule) EXPECT_EQ(BusyRuleHolds(rule, c.s), c.r[rule - 1]) << c.what << ": R" << rule;
  // Numbers outside 1 to 8 are false even in the idle state, where R1 to R4 hold.
  EXPECT_FALSE(BusyRuleHolds(0, state(0)));
  EXPECT_FALSE(BusyRuleHolds(9, state(0)));
}

TEST(BusyRules, SelectionKinds) {
  struct Case {
    std::uint16_t state;
    int kind;
  };
  // Bit 0x10 gives kind 2 whatever the side bits are. Bit 0x20 gives 1 by itself, but 0x21 is
  // still 3 because the source bit decides.
  const Case cases[] = {{0, 0}, {0x4, 0}, {0x1, 3}, {0x2, 1}, {0x11, 2}, {0x12, 2}, {0x13, 2}, {0x20, 1}, {0x21, 3}};
  for (const Case& c : cases) EXPECT_EQ(vexa::SelectionKindOf(c.state), c.kind) << std::hex << c.state;
}

}  // namespace
