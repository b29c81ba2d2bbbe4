// Conversion of special function words: a case particle (511) or adnominal
// word (2559) that a dictionary defines becomes a word carrying the particle
// entry built from its senses, so that it is chosen like a built-in particle.
#include "engine/cf_special.h"

#include "engine/cf_particle.h"
#include "engine/wordnode.h"

WordNode* cfConvertSpecialWord(WordNode* word, int code) { return cfSpecialWord(word, code); }
