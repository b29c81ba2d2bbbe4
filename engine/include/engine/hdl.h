// What the analysis asks of the engine's service layer.
#pragma once

// A copy of at most 79 bytes of the source text from position, NUL-terminated,
// in a buffer owned by the function (valid until the next call); the empty
// string when the position lies outside the source text.
const char* hdlSourceText(int position, int length);

// The service layer's source text and its length, which hdlSourceText reads
// from then on (NULL: back to the copy input preparation keeps, which is what
// the engine reads when it runs without the service layer).
void hdlSetSourceBuffer(const char* text, const int* length);
