// TextBuf: the text library's growable byte string. Never holds NUL bytes;
// always NUL-terminated once storage exists.
#pragma once
#include <cstdint>
#include <cstdio>

namespace textlib {

struct TextBuf {
  char* data = nullptr;
  std::uint32_t capacity = 0;
  std::uint32_t length = 0;
};

constexpr std::uint32_t kTextBufStep = 4000;

void TextBufInit(TextBuf* b);
TextBuf* TextBufFree(TextBuf* b);
TextBuf* TextBufClear(TextBuf* b);
int TextBufReserve(TextBuf* b, std::uint32_t count);
int TextBufAppendChar(TextBuf* b, char c);
int TextBufAppend(TextBuf* b, const char* bytes, std::uint32_t n);
int TextBufDropFront(TextBuf* b, std::uint32_t n);

// Opens name with the C library mode; an empty or null name gives standard
// output for a mode beginning with 'w', else standard input.
std::FILE* OpenFileOrStdStream(const char* name, const char* mode);

}  // namespace textlib
