/*
 * Grows a zero-terminated byte string in fixed steps on the heap. Reserving and appending share
 * one reallocation helper, which leaves the buffer as it was when memory runs out. A buffer must
 * be initialised before its first use, and freeing puts it back in that empty state. A separate
 * helper picks a named file or a standard stream.
 */
#include "textlib/textbuf.h"

#include <cstdlib>
#include <cstring>

namespace textlib {
namespace {
// Keeps capacity + 4 well inside 32 bits.
constexpr std::uint32_t kMaxCapacity = 0x7FFF0000u;

int Grow(TextBuf* b, std::uint32_t capacity) {
  // The 4 extra bytes leave room for the terminator, so length may reach capacity itself.
  char* p = static_cast<char*>(std::realloc(b->data, static_cast<std::size_t>(capacity) + 4));
  if (!p) return 0;
  if (!b->data) p[0] = 0;
  b->data = p;
  b->capacity = capacity;
  return 1;
}
}  // namespace

void TextBufInit(TextBuf* b) {
  if (!b) return;
  b->data = nullptr;
  b->capacity = 0;
  b->length = 0;
}

TextBuf* TextBufFree(TextBuf* b) {
  if (!b) return b;
  std::free(b->data);
  TextBufInit(b);
  return b;
}

TextBuf* TextBufClear(TextBuf* b) {
  b->length = 0;
  if (b->data) b->data[0] = 0;
  return b;
}

// count is the total capacity wanted, not an amount to add to length.
int TextBufReserve(TextBuf* b, std::uint32_t count) {
  if (count <= b->capacity && b->data) return 1;
  if (count > kMaxCapacity) return 0;
  std::uint32_t cap = b->data ? b->capacity + kTextBufStep : kTextBufStep;
  while (cap < count) cap += kTextBufStep;
  return Grow(b, cap);
}

int TextBufAppendChar(TextBuf* b, char c) {
  if (c == 0) return 0;
  if (!b->data || b->length + 1 > b->capacity) {
    if (b->capacity + kTextBufStep > kMaxCapacity) return 0;
    if (!Grow(b, b->data ? b->capacity + kTextBufStep : kTextBufStep)) return 0;
  }
  b->data[b->length++] = c;
  b->data[b->length] = 0;
  return 1;
}

int TextBufAppend(TextBuf* b, const char* bytes, std::uint32_t n) {
  if (n > kMaxCapacity - b->length) return 0;
  if (!TextBufReserve(b, b->length + n)) return 0;
  // Zero bytes are skipped, so length may grow by less than n: the bytes 'a', 0, 'b' add 2.
  for (std::uint32_t i = 0; i < n; ++i)
    if (bytes[i]) b->data[b->length++] = bytes[i];
  b->data[b->length] = 0;
  return 1;
}

int TextBufDropFront(TextBuf* b, std::uint32_t n) {
  if (!b->data) return 1;
  if (n > b->length) n = b->length;
  std::memmove(b->data, b->data + n, b->length - n);
  b->length -= n;
  b->data[b->length] = 0;
  return 1;
}

std::FILE* OpenFileOrStdStream(const char* name, const char* mode) {
  if (!name || !*name) return (mode && mode[0] == 'w') ? stdout : stdin;
  return std::fopen(name, mode);
}

}  // namespace textlib
