/*
 * Converts Shift_JIS text between half-width and full-width forms and compares or scans it without
 * splitting a two-byte character. The conversions index two constant tables by byte value, and the
 * kana ones add 1 or 2 to a code to apply a sound mark. A CharCode holds a two-byte character with
 * its lead byte high. ComposeKana and IsWordDelimiter expect a single-byte character in the high
 * byte with a zero low byte. Nothing here keeps state between calls.
 */
#include "textlib/sjis.h"

#include <cstring>

namespace textlib {
namespace {

// Full-width forms of 0xA0-0xDF, two bytes each.
const char kHalfKana[] =
    "　。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// Also a check on the compiler's execution character set: a literal encoded with three bytes per
// character would fail here instead of giving wrong offsets.
static_assert(sizeof(kHalfKana) == 64 * 2 + 1);

// Full-width forms of 0x20-0x7E, two bytes each.
const char kFullAscii[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～";
static_assert(sizeof(kFullAscii) == 95 * 2 + 1);

// Merge class per byte 0xA1-0xDF: '1' voiced mark adds 1, '2' voiced adds 1
// and semi-voiced adds 2, '3' voiced gives vu.
char MergeClass(unsigned char b) {
  if (b == 0xB3) return '3';
  if (b >= 0xB6 && b <= 0xC4) return '1';
  if (b >= 0xCA && b <= 0xCE) return '2';
  return '0';
}

// The unsigned casts matter: a lead byte such as 0x83 is negative in a signed char and would smear
// ones over the high byte.
CharCode Pair(const char* p) {
  return static_cast<CharCode>(static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1]));
}

void PutCode(char* out, CharCode c) {
  out[0] = static_cast<char>(c >> 8);
  out[1] = static_cast<char>(c & 0xFF);
}

// Zero-terminated for InRow. The codes lie three apart, so +1 is the voiced form and +2 the
// semi-voiced one.
const CharCode kHaRow[] = {0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0};
// Only the plain forms are listed. The step from 0x8360 to 0x8363 is three because a small kana
// sits at 0x8362.
const CharCode kKaSaTaRows[] = {0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358,
                                0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0};

bool InRow(const CharCode* row, CharCode c) {
  for (; *row; ++row)
    if (*row == c) return true;
  return false;
}

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

CharCode HalfKanaFullCode(unsigned char b) {
  if (!IsHalfWidthKana(b)) return 0;
  return Pair(kHalfKana + (b - 0xA0) * 2);
}

// Returns 0 when the two bytes don't combine. Base 0xCA widens to 0x836E, so mark 0xDE gives
// 0x836F and mark 0xDF gives 0x8370.
CharCode HalfKanaMergedCode(unsigned char base, unsigned char mark) {
  if (base < 0xA1 || base > 0xDF) return 0;
  char cls = MergeClass(base);
  CharCode full = HalfKanaFullCode(base);
  if (mark == 0xDE) {
    if (cls == '3') return 0x8394;
    if (cls == '1' || cls == '2') return static_cast<CharCode>(full + 1);
  } else if (mark == 0xDF && cls == '2') {
    return static_cast<CharCode>(full + 2);
  }
  return 0;
}

// Handles exactly length bytes, zeros included, and returns the bytes written before the
// terminator. Each kana can double in size, so dst needs up to 2 * length + 1 bytes and must not
// overlap src.
std::uint16_t HalfToFullWidthKana(char* dst, const char* src, std::uint16_t length) {
  if (!dst) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  std::uint16_t o = 0;
  for (std::uint16_t i = 0; i < length;) {
    unsigned char b = s[i];
    if (IsSjisLeadByte(b) && i + 1 < length) {
      dst[o++] = static_cast<char>(b);
      dst[o++] = static_cast<char>(s[i + 1]);
      i += 2;
    } else if (IsHalfWidthKana(b)) {
      // The mark is only looked at inside the counted range.
      CharCode merged = (i + 1 < length) ? HalfKanaMergedCode(b, s[i + 1]) : 0;
      if (merged) {
        PutCode(dst + o, merged);
        i += 2;
      } else {
        PutCode(dst + o, HalfKanaFullCode(b));
        i += 1;
      }
      o += 2;
    } else {
      dst[o++] = static_cast<char>(b);
      i += 1;
    }
  }
  dst[o] = 0;
  return o;
}

// Copies the text without its half-width kana and returns how many were left out. A null dst only
// counts. Stops at a zero byte or at length, and the output is never longer than the input, so
// length + 1 bytes are enough.
int CountHalfWidthKana(char* dst, const char* src, int length) {
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  int o = 0, dropped = 0;
  for (int i = 0; i < length && s[i];) {
    unsigned char b = s[i];
    if (IsSjisLeadByte(b) && i + 1 < length && s[i + 1]) {
      if (dst) { dst[o] = static_cast<char>(b); dst[o + 1] = static_cast<char>(s[i + 1]); }
      o += 2;
      i += 2;
    } else if (IsHalfWidthKana(b)) {
      ++dropped;
      ++i;
    } else {
      if (dst) dst[o] = static_cast<char>(b);
      ++o;
      ++i;
    }
  }
  if (dst) dst[o] = 0;
  return dropped;
}

// The result is the number of source bytes used, not bytes written: 2 if next was merged in, 1 if
// not, and out gets two bytes either way. 0 leaves out untouched.
int HalfKanaToFullWidth(unsigned char b, unsigned char next, char out[2]) {
  if (b < 0xA1 || b > 0xDF) return 0;
  CharCode merged = HalfKanaMergedCode(b, next);
  if (merged) {
    PutCode(out, merged);
    return 2;
  }
  PutCode(out, HalfKanaFullCode(b));
  return 1;
}

int AsciiToFullWidth(unsigned char b, char out[2]) {
  // A space is refused here although the table has an entry for it; FullWidthToAscii does map the
  // wide space back to 0x20.
  if (b < 0x21 || b > 0x7E) return 0;
  out[0] = kFullAscii[(b - 0x20) * 2];
  out[1] = kFullAscii[(b - 0x20) * 2 + 1];
  return 2;
}

// Linear search, returning 0 if nothing matches. 0x8260 is found at i = 33, which gives 0x41, 'A'.
int FullWidthToAscii(unsigned char lead, unsigned char trail) {
  CharCode c = static_cast<CharCode>(lead << 8 | trail);
  for (int i = 0; i < 95; ++i)
    if (Pair(kFullAscii + i * 2) == c) return 0x20 + i;
  return 0;
}

// Returns 1 if text starts with name; an empty name matches. A shorter text fails at its
// terminator, so nothing past it is read.
int SjisMatchPrefixNoCase(const char* text, const char* name) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const auto* n = reinterpret_cast<const unsigned char*>(name);
  while (*n) {
    if (IsSjisLeadByte(*n)) {
      // Trail bytes can fall in the ASCII letter range, so pairs are compared exactly; folding
      // case there would equate different characters.
      if (t[0] != n[0] || !n[1] || t[1] != n[1]) return 0;
      t += 2;
      n += 2;
    } else {
      if (Lower(*t) != Lower(*n)) return 0;
      ++t;
      ++n;
    }
  }
  return 1;
}

// Returns 1 for equal and 0 for different, the reverse of strcmp. At most n bytes are compared,
// and n = 0 counts as equal.
int SjisCompareNoCase(const char* a, const char* b, std::uint16_t n) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (std::uint16_t i = 0; i < n;) {
    if (IsSjisLeadByte(x[i]) && i + 1 < n) {
      if (x[i] != y[i] || x[i + 1] != y[i + 1]) return 0;
      i += 2;
    } else {
      if (Lower(x[i]) != Lower(y[i])) return 0;
      if (!x[i]) return 1;  // both strings ended together
      ++i;
    }
  }
  return 1;
}

// Returns the index of c as a single-byte character, or the string length if it is absent. Trail
// bytes are skipped, so looking for 0x5C doesn't stop inside 0x83 0x5C.
int SjisFindByte(const char* s, unsigned char c) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  int i = 0;
  while (p[i]) {
    if (IsSjisLeadByte(p[i])) {
      // A lead byte right before the terminator advances by one only; a step of two would jump
      // over the end.
      if (!p[i + 1]) { ++i; continue; }
      i += 2;
      continue;
    }
    if (p[i] == c) return i;
    ++i;
  }
  return i;
}

CharCode ToFullWidthCode(unsigned char b) {
  // The tilde widens to the overline here, which the dictionaries' keys fold
  // back to 0x7E; the table's wave dash (0x8160) folds to the hyphen.
  if (b == 0x7E) return 0x8150;
  if (b >= 0x20 && b <= 0x7E) return Pair(kFullAscii + (b - 0x20) * 2);
  if (IsHalfWidthKana(b)) return HalfKanaFullCode(b);
  return b;
}

// Returns the code to insert, or 0 when the typed mark was absorbed into prev. With prev 0x834A
// and typed 0xDE00, prev becomes 0x834B and nothing is left to insert. A mark that can't combine
// is widened as a character of its own.
CharCode ComposeKana(CharCode& prev, CharCode typed) {
  if (typed & 0xFF) return typed;
  unsigned char b = static_cast<unsigned char>(typed >> 8);
  if (!IsHalfWidthKana(b)) return typed;
  CharCode widened = ToFullWidthCode(b);
  bool katakana = (prev & 0xFF) && prev >= 0x8341 && prev <= 0x8396;
  if (katakana) {
    if (b == 0xDF && InRow(kHaRow, prev)) {
      prev = static_cast<CharCode>(prev + 2);
      return 0;
    }
    if (b == 0xDE) {
      if (prev == 0x8345) {
        prev = 0x8394;
        return 0;
      }
      if (InRow(kHaRow, prev) || InRow(kKaSaTaRows, prev)) {
        prev = static_cast<CharCode>(prev + 1);
        return 0;
      }
    }
  }
  return widened;
}

int IsWordDelimiter(CharCode code) {
  // A nonzero low byte means a two-byte character, and each of those counts as a delimiter.
  if (code & 0xFF) return 1;
  unsigned char b = static_cast<unsigned char>(code >> 8);
  switch (b) {
    case 0x09: case 0x0A: case 0x0D: case 0x20: case 0x21: case 0x26:
    case 0x5B: case 0x5C: case 0x5D: case 0x7B: case 0x7D:
      return 1;
    default:
      break;
  }
  if (b >= 0x28 && b <= 0x2F) return 1;
  if (b >= 0x3A && b <= 0x3F) return 1;
  return 0;
}

int LineBreakLength(const char* text, int pos) {
  if (text[pos] == '\r') return text[pos + 1] == '\n' ? 2 : 1;
  return text[pos] == '\n' ? 1 : 0;
}

// The last bytes alone are ambiguous, since a trail byte can look like a letter. The code finds a
// certain character boundary going backwards, then parses forward from it.
bool EndsWithDbcsChar(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t n = std::strlen(text);
  std::size_t start = 0;
  for (std::size_t i = n; i > 0; --i) {
    // Trail bytes start at 0x40, so a byte up to 0x3F is a whole character and the next one starts
    // cleanly. With none found, parsing starts at the beginning of the text.
    if (s[i - 1] <= 0x3F) {
      start = i;
      break;
    }
  }
  if (start == n) return false;   // empty, or ends with a byte that is always single
  bool lastWasDouble = false;
  for (std::size_t i = start; i < n;) {
    if (IsSjisLeadByte(s[i]) && i + 1 < n && IsSjisTrailByte(s[i + 1])) {
      lastWasDouble = true;
      i += 2;
    } else {
      lastWasDouble = false;
      ++i;
    }
  }
  return lastWasDouble;
}

}  // namespace textlib
