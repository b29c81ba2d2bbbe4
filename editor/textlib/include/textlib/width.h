// Full-width and narrow forms of Shift-JIS character codes, without the
// system code page. Codes here are Shift-JIS numbers: a double-byte
// character is lead << 8 | trail, a single byte is its own value. The
// editor's CharCode keeps a single byte b as b << 8; convert with the two
// helpers below.
#pragma once
#include <cstdint>

#include "textlib/sjis.h"  // ToFullWidthCode: byte -> full-width code

namespace textlib {

// Folds a full-width symbol, digit, letter, hiragana or katakana to its
// one-byte key (0x20-0x7E or 0xA1-0xDF): voiced and semi-voiced kana lose
// the mark (ga -> ka), hiragana fold like katakana. Any other code, and a
// code of the ranges with no narrow form, is returned unchanged.
std::uint16_t FullWidthToNarrowCode(std::uint16_t code);

// The Shift-JIS number of an editor code, and back.
inline std::uint16_t SjisNumberOf(CharCode c) {
  return (c & 0xFF) ? c : static_cast<std::uint16_t>(c >> 8);
}
inline CharCode CharCodeOfSjisNumber(std::uint16_t n) {
  return n > 0xFF ? n : static_cast<CharCode>(n << 8);
}

}  // namespace textlib
