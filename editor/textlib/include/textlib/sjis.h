// Shift-JIS and ASCII byte classes, half-width to full-width widening, kana
// sound-mark merging, case-blind comparison and the editor's word delimiters.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstring>

#include "platform/sjis.h"

namespace textlib {

// A 16-bit character code as the editor control stores it: a double-byte
// character is lead << 8 | trail, a single byte b is b << 8.
using CharCode = std::uint16_t;

inline bool IsSjisLeadByte(unsigned char b) { return plat::isSjisLead(b); }
inline bool IsSjisTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
inline bool IsHalfWidthKana(unsigned char b) { return b >= 0xA0 && b <= 0xDF; }
inline bool IsEucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }
inline bool IsAsciiAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || IsAsciiAlpha(c); }

// True when p begins with word (given in lower case) in any case and no ASCII
// letter or digit follows it: a tag or attribute name.
inline bool AsciiWordAt(const unsigned char* p, const char* word) {
  std::size_t n = std::strlen(word);
  for (std::size_t k = 0; k < n; ++k)
    if (std::tolower(p[k]) != word[k]) return false;
  return !IsAsciiAlnum(p[n]);
}

// The full-width Shift-JIS code (lead << 8 | trail) for a byte 0xA0-0xDF.
CharCode HalfKanaFullCode(unsigned char b);
// The merged code for half-width base + voiced (0xDE) or semi-voiced (0xDF)
// mark, 0 when the pair does not merge.
CharCode HalfKanaMergedCode(unsigned char base, unsigned char mark);

// Widens half-width katakana in the first length bytes of src into dst,
// merging sound marks that follow inside the range. dst must hold
// 2 * length + 1 bytes. Returns the bytes written; dst is NUL-terminated.
std::uint16_t HalfToFullWidthKana(char* dst, const char* src, std::uint16_t length);

// Copies src without its half-width kana (up to length or a NUL) into dst
// (when given, NUL-terminated); returns how many kana bytes were dropped.
int CountHalfWidthKana(char* dst, const char* src, int length);

// Writes the full-width form of half-width byte b (0xA1-0xDF) to out[2],
// merging the following sound mark. 0 outside the range, 1 when one byte
// was used, 2 when the mark was merged.
int HalfKanaToFullWidth(unsigned char b, unsigned char next, char out[2]);

// 2 with out[2] filled for 0x21-0x7E, else 0.
int AsciiToFullWidth(unsigned char b, char out[2]);

// The ASCII byte 0x20-0x7E whose full-width form lead/trail is, else 0.
int FullWidthToAscii(unsigned char lead, unsigned char trail);

// 1 when text begins with name; single bytes compare without ASCII case,
// double-byte characters exactly.
int SjisMatchPrefixNoCase(const char* text, const char* name);
// 1 when the first n bytes of a and b match under the same rule.
int SjisCompareNoCase(const char* a, const char* b, std::uint16_t n);
// Offset of the first single-byte character c (trail bytes never match), or
// the string's length.
int SjisFindByte(const char* s, unsigned char c);

// The full-width code of an ASCII byte (0x20-0x7E) or a half-width kana byte
// (0xA0-0xDF); any other byte b is returned as b.
CharCode ToFullWidthCode(unsigned char b);

// Editor input: the code to insert for typed, or 0 when typed was a sound
// mark merged into prev (which is updated).
CharCode ComposeKana(CharCode& prev, CharCode typed);

int IsWordDelimiter(CharCode code);

// The bytes of the line break at text[pos]: 2 for CR LF, 1 for a lone CR or
// LF, else 0.
int LineBreakLength(const char* text, int pos);

// True when the NUL-terminated text ends with a complete double-byte
// character. Bytes 0x3F and below are never part of one, so the scan starts
// after the last of them: "\x82\xA0" is one character, "\x82\x82\xA0" a
// character and a stray byte, "a\x82" a lone lead byte.
bool EndsWithDbcsChar(const char* text);

}  // namespace textlib
