// Output text assembly: joins the words of a translation's result block into
// the English text clients see (blanks, glue markers, quotes, a doubled final
// full stop, the capital of a sentence) and records where each word landed.
#pragma once

struct TrnResult;

constexpr int kOutHandleCount = 32;
constexpr int OUT_ERR_BAD_HANDLE = -1011;
constexpr int OUT_ERR_TOO_LONG = -4000;

// What the assembly reads and writes of a translation handle.
struct OutTextHandle {
  TrnResult* result;   // the handle's block
  int wholeText;       // 1 when the handle's range covers the whole source text
  int* assembled;      // set to 1 once the block was joined into text
};

// The handle table's look-up: 1 and the handle's view when it is in use,
// else 0. The service layer installs it; without one every handle is free.
using OutHandleResolver = int (*)(int handle, OutTextHandle* out);
OutHandleResolver outSetHandleResolver(OutHandleResolver resolver);

// 0 and the NUL-terminated text; -1011 when the handle is outside 0..31 or
// free; -4000 when the text does not fit (what was written stays, terminated).
int outAssembleText(int handle, char* buffer, int room);

// The same over a block directly (wholeText as in OutTextHandle).
int outAssembleBlock(TrnResult* block, int wholeText, char* buffer, int room);
