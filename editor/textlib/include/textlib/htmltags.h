// Known HTML tag names with their kinds, and a line-oriented tokenizer of
// HTML files that finds and rewrites selected attribute values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace textlib {

enum HtmlTagKindCode {
  kTagFontStyle = 1, kTagKeepWhole = 2, kTagBlock = 3, kTagAnchor = 4, kTagImage = 5,
  kTagHeading = 6, kTagMeta = 7, kTagFont = 8, kTagInline = 9,
};

constexpr int kHtmlTagCount = 66;

// Drops a leading '<' and then '/' (*closing := 1) from the first length
// bytes of text; the index of the lower-cased name, -1 when unknown or 41
// characters or longer.
int LookupHtmlTagName(const char* text, int length, int* closing);
// The kind of an entry; 3 for -1.
int HtmlTagKind(int index);
const char* HtmlTagName(int index);

enum HtmlTokenCode {
  kTokEof = 10000, kTokName, kTokQuoted, kTokQuotedOpen, kTokSpace, kTokDigits, kTokDouble,
  kTokTagOpen, kTokCommentOpen, kTokEndTagOpen, kTokTagClose, kTokCommentClose,
};

constexpr std::size_t kTokenBufSize = 4096;

struct TagReader {
  std::FILE* file = nullptr;
  bool eof = false;
  bool quoteContinues = false;
  int encoding = 0;
  std::uint8_t kanjiMode = 0;
  char line[kTokenBufSize + 1] = {};
  std::size_t pos = 0;
  std::size_t len = 0;
};

TagReader* TagReaderNew();
int TagReaderOpen(TagReader* r, const char* path);
// Reads and converts the next line (at most 4095 bytes); 0 at end of file.
int ReadTokenLine(TagReader* r);
void TagReaderFree(TagReader* r);

// The next token's code; its text goes to out (kTokenBufSize bytes).
int HtmlNextToken(TagReader* r, char* out);

// Called for each selected value (with its quotes) in a buffer of
// kTokenBufSize bytes that the callback may rewrite.
using TagValueCallback = void (*)(void* data, int tagMask, char* value);

int HtmlScanTags(TagReader* r, int selection, std::FILE* out, TagValueCallback cb, void* data);

// Distinct selected values as NUL-terminated strings ended by an empty one,
// malloc'ed for the caller (free()); their number.
int CollectTagAttributeValues(const char* path, int selection, char** list);

// transform(value, result, resultSize) writes the new value.
using TagValueTransform = void (*)(const char* value, char* result, std::size_t resultSize);
int WriteTagAttributeValues(const char* inPath, int selection, const char* outPath, TagValueTransform transform);

}  // namespace textlib
