// State shared by the verb-group files: the predicate slot table of the
// clause being generated and the tense-given flag.
#pragma once
#include <cstdint>

struct GenNode;

namespace genv {

extern uint8_t gSlots[128];
extern int gTenseGiven;
extern int gPlainProgressive;  // slot 2 stands for a ている of the verb's own aspect

GenNode* word(short kind, const char* text);

}  // namespace genv
