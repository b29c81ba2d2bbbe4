// Conversion of special function words: the particle-equivalent stage fills
// the entry; until it does, the word keeps its dictionary shape.
#include "engine/cf_special.h"

#include "engine/wordnode.h"

WordNode* cfConvertSpecialWord(WordNode* word, int) { return word; }
