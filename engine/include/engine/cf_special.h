// Special function words (case particles 511 and adnominal words 2559 that
// come from a dictionary) turned into the shape of a built-in particle entry.
#pragma once

struct WordNode;

// The converted word for the function word with the given code; the word
// itself while no conversion applies. Converted words carry the code in
// their type field, so a word is converted once.
WordNode* cfConvertSpecialWord(WordNode* word, int code);
