// Word output: the finished English tree of one sentence becomes the words of
// the result block with their written forms (articles, plurals, verb forms
// with agreement, do/be/have, contractions with "not", comparatives, pronoun
// cases, numerals, "there" agreement). Install with outSetWalker(outWalkWords).
#pragma once

struct GenNode;

// Walks the root's children and emits each finished word with outEmitWord.
void outWalkWords(GenNode* root);

// 1 when the last walk left out groups nested deeper than it follows, so
// that a caller can tell a shortened sentence from a whole one.
int outWalkCut();

// Item n of the node's irregular-forms string (0 past / plural / comparative,
// 1 past participle / superlative, 2 -ing, 3 third person singular) copied to
// out: 1 with the item (possibly empty), 0 when the node has no forms string.
int outFormItem(const GenNode* node, int n, char* out, int outSize);
