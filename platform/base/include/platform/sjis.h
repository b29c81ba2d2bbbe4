// Shift-JIS (code page 932) <-> UTF-8 at the boundary with Linux: file names,
// the terminal, fonts. Invalid input is reported, never a crash.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

struct ConvResult {
  bool ok = true;          // false when some input byte sequence was invalid
  size_t badOffset = 0;    // offset of the first invalid byte in the input
};

// Convert the whole input. On an invalid sequence the output holds what was
// converted before it (and, with `replace`, U+FFFD / '?' for each bad byte and
// the rest of the text).
ConvResult sjisToUtf8(std::string_view sjis, std::string& utf8, bool replace = false);
ConvResult utf8ToSjis(std::string_view utf8, std::string& sjis, bool replace = false);

// Whether the bytes are well-formed UTF-8 throughout (a text that is, is
// taken as UTF-8 at the boundary; Shift-JIS text with kanji seldom is).
bool isUtf8(std::string_view text);

// Convenience forms that replace bad bytes.
std::string toUtf8(std::string_view sjis);
std::string toSjis(std::string_view utf8);

// Lead byte of a double-byte Shift-JIS character (0x81-0x9F, 0xE0-0xFC): the
// test wherever no other range is asked for.
constexpr bool isSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Other ranges, each kept where a routine is given it on purpose:
// 0x81-0x9F and every byte from 0xE0 up: the dictionary set's short names, the
// input preparation's kanji-digit walk and the driver's blank trimming, which
// are given this range: a stray 0xFD-0xFF byte takes the byte after it.
inline bool isSjisLeadOrHigh(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }
// 0x80-0x9F and 0xE0-0xEF: the character step of the record files' key scan,
// the range the dictionary keys are cut by.
inline bool isSjisKeyLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }
// 0x80-0x9F and 0xE0-0xFF: the text import's line reader, which never parts
// such a byte from the next one, so that no line break is taken from a
// damaged character.
inline bool isSjisLeadWide(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }
// 0x88-0x9F and every byte from 0xE0 up: the lead of a kanji (the kanji
// rows begin at 0x88; 0x81-0x87 hold symbols, kana and letters), the test of
// a one-kanji word in the dictionary import and the analysis.
inline bool isSjisKanjiLead(unsigned char c) { return c >= 0x88 && (c <= 0x9F || c >= 0xE0); }

}  // namespace plat
