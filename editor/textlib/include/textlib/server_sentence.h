// The translation server's sentence separation (its earlier revision of the
// shaping rules). Statistics, separator words and indentation levels live in
// a state the caller owns, so one client's text never changes another's
// results.
#pragma once
#include "textlib/sentence.h"

namespace textlib {

// A fresh state with the server's rules: one per client (it keeps the
// "%define sepaword%" words that client set).
ShapeState NewServerShapeState();

// Shapes the paragraph in the buffer (size bytes) into logical lines in
// place; *length := bytes written with the NUL. 0; 1 when the output was
// cut; -1000 without working memory.
int SeparateSentence(ShapeState& clientState, char* text, long size, long* length);
// The same with a state of its own for this call only.
int SeparateSentence(char* text, long size, long* length);

}  // namespace textlib
