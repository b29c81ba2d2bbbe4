// When the view's commands are enabled: the busy rules R1 to R8 over the
// state of the run, the batch and spelling jobs and the editor's selection.
#pragma once
#include <cstdint>

namespace vexa {

struct BusyState {
  bool hasEdit = false;
  int runState = 0;
  int batchRunning = 0;
  int spellRunning = 0;
  std::uint16_t selection = 0;  // the editor's selection-state word
  int caretSide = 0;
  bool caretInPhrase = false;   // the character at the caret has the phrase bit
  bool editorTest = false;      // the control's own test (cut, copy, paste, undo)
};

// The selection kind of a state word: 0 none or whole sentences, 2 a range
// of sentences, 3 text inside one source line, 1 anything else.
int SelectionKindOf(std::uint16_t state);

// Whether rule 1 to 8 enables a command; false for any other number.
bool BusyRuleHolds(int rule, const BusyState& s);

}  // namespace vexa
