// State shared by the verb-group files: the predicate slot table of the
// clause being generated and the tense-given flag.
#pragma once
#include <cstdint>

struct GenNode;

namespace genv {

extern uint8_t gSlots[128];
extern int gTenseGiven;
// Slot 2 stands for a ている of the verb's own aspect: 1, or 2 where the
// clause has no subject.
extern int gPlainProgressive;

GenNode* word(short kind, const char* text);

}  // namespace genv
