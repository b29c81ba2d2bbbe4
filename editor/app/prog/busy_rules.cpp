/*
 * Answers whether a command is enabled from a snapshot the caller fills in, keeping no state of
 * its own. BusyRuleHolds reduces the run and job fields to idle and free and the selection word to
 * a kind through SelectionKindOf, then picks the rule's test.
 */
#include "busy_rules.h"

namespace vexa {

namespace {
constexpr std::uint16_t kSelSource = 0x1, kSelWhole = 0x4, kSelSentences = 0x10;
}

int SelectionKindOf(std::uint16_t state) {
  if (state == 0 || state == kSelWhole) return 0;
  // The sentence bit is tested before the source bit, so 0x11 gives 2 and not 3.
  if (state & kSelSentences) return 2;
  if (state & kSelSource) return 3;
  return 1;
}

bool BusyRuleHolds(int rule, const BusyState& s) {
  const bool idle = s.runState == 0;
  const bool free = idle && s.batchRunning == 0 && s.spellRunning == 0;
  const int kind = SelectionKindOf(s.selection);
  switch (rule) {
    case 1: return idle;
    case 2: return free;
    case 3: return idle && !(s.selection & kSelSentences);
    case 4: return free && kind != 2;
    // The reverse of the others: holds during a run, except in state 3.
    case 5: return s.runState != 0 && s.runState != 3;
    case 6: return s.hasEdit && idle && s.selection == 0 && s.caretSide == 0 && s.caretInPhrase;
    case 7: return s.hasEdit && idle && kind == 3;
    case 8: return s.hasEdit && idle && s.editorTest;
    default: return false;
  }
}

}  // namespace vexa
