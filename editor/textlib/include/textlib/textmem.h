// The text model's allocator and its warning hook.
//
// Every block of the line strings, gap buffers, tables and the tag pool is
// taken here, so a test can fail the n-th request and check that nothing
// stored is lost. A failed growth keeps the old block (realloc semantics).
// Large blocks (a document's text) live in mappings of their own, so that
// growing them step by step leaves no holes in the heap.
// Memory warnings go by string id (40070-40074) to a hook that the
// application connects to its message output.
#pragma once
#include <cstddef>

namespace textlib {

void* TextAlloc(std::size_t bytes);
// Grows or shrinks p; null on failure with p untouched. p may be null.
void* TextRealloc(void* p, std::size_t bytes);
void TextFree(void* p);

// Fails the n-th request counted from this call (1 = the next); 0 never.
void SetTextAllocFailure(long n);
// Requests made since the last SetTextAllocFailure.
long TextAllocRequests();

// Memory warnings: the string ids of the storage's messages.
enum TextWarningId {
  kWarnSentenceTable = 40070,  // "フラグ用メモリー初期確保に失敗しました。"
  kWarnIndexInit = 40071,      // "エディタのインデックスメモリー初期確保に失敗しました。"
  kWarnDataInit = 40072,       // "エディタのメモリー初期確保に失敗しました。"
  kWarnIndexGrow = 40073,      // "エディタのインデックスメモリー確保に失敗しました。"
  kWarnDataGrow = 40074,       // "エディタのメモリー確保に失敗しました。"
};
using TextWarningHook = void (*)(void* data, int stringId);
// One process-wide hook (the editor runs on one thread); null drops warnings.
void SetTextWarningHook(TextWarningHook hook, void* data);
void TextWarning(int stringId);

}  // namespace textlib
