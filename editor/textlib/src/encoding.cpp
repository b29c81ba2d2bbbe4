/*
 * Guesses whether bytes are Shift-JIS, EUC-JP or UTF-8, converts between the first two and from
 * UTF-8 to Shift-JIS, and tells text and HTML from other data. The string converter leaves the
 * arithmetic to the pair converters and keeps its kanji mode with the caller, so the mode carries
 * over between calls. The two tag measurers work on text in which backslash-bracket markers
 * enclose protected markup. UTF-8 arrives in pieces through an object that holds back unfinished
 * characters, so one object has to serve one text from start to end.
 */
#include "textlib/encoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sjis.h"
#include "textlib/htmltags.h"
#include "textlib/sjis.h"

namespace textlib {
namespace {
using U8 = unsigned char;

bool IsBlank(U8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// Adds up points for each encoding. A matching pair is skipped whole, so that its second byte is
// not judged as a first byte.
int DetectJapaneseEncoding(const char* buffer, std::uint32_t length) {
  const auto* p = reinterpret_cast<const U8*>(buffer);
  long euc = 0, sjis = 0;
  for (std::uint32_t i = 0; i < length;) {
    U8 b = p[i];
    U8 n = (i + 1 < length) ? p[i + 1] : 0;  // past the end reads as NUL
    if (b < 0x80) {
      i += 1;
    } else if (b <= 0x9F) {
      if (IsSjisTrailByte(n)) { sjis += 2; i += 2; } else { i += 1; }
    } else if (b <= 0xDF) {
      if (IsEucByte(n)) {
        euc += 2;
        sjis += IsHalfWidthKana(n) ? 2 : 1;
        i += 2;
      } else {
        sjis += 1;
        i += 1;
      }
    } else if (b <= 0xEF) {
      bool e = IsEucByte(n), s = IsSjisTrailByte(n);
      if (e) euc += 2;
      if (s) sjis += 2;
      i += (e || s) ? 2 : 1;
    } else if (b <= 0xFE) {
      if (IsEucByte(n)) { euc += 2; i += 2; } else { i += 1; }
    } else {
      i += 1;
    }
  }
  // A tie with points goes to EUC: the bytes A4 A2 give 2 to EUC and, as possible half-width kana,
  // 2 to Shift-JIS. Pure ASCII leaves both at 0 and stays undecided.
  if (euc < sjis) return kEncSjis;
  return euc == 0 ? kEncUndecided : kEncEuc;
}

int DetectFileEncoding(std::FILE* f) {
  static constexpr std::size_t kProbe = 8192;
  char buf[kProbe];
  std::size_t n = std::fread(buf, 1, kProbe, f);
  int enc = DetectJapaneseEncoding(buf, static_cast<std::uint32_t>(n));
  std::fseek(f, 0, SEEK_SET);
  return enc;
}

// Two JIS rows share one Shift-JIS lead byte, and a trail byte of 0x9F or more means the second
// row. 82 A0 gives row 0x21 + 2 + 1 = 0x24 and cell 0x22, so A4 A2 once the high bits are set. The
// pair must be valid, since nothing is checked here.
void SjisToEucPair(unsigned char pair[2]) {
  unsigned s1 = pair[0], s2 = pair[1];
  if (s1 >= 0xE0) s1 -= 0x40;
  unsigned j1 = (s1 - 0x81) * 2 + 0x21, j2;
  if (s2 >= 0x9F) {
    j1 += 1;
    j2 = s2 - 0x9F + 0x21;
  } else {
    j2 = s2 - 0x40 + 0x21 - (s2 >= 0x80 ? 1 : 0);
  }
  pair[0] = static_cast<unsigned char>(j1 | 0x80);
  pair[1] = static_cast<unsigned char>(j2 | 0x80);
}

// Undoes SjisToEucPair: A4 A2 is row 0x24, cell 0x22, and an even row gives 82 A0. Leads past 0x9F
// jump by 0x40 to 0xE0.
void EucToSjisPair(unsigned char pair[2]) {
  unsigned j1 = pair[0] & 0x7F, j2 = pair[1] & 0x7F;
  unsigned s1 = ((j1 - 0x21) >> 1) + 0x81;
  if (s1 > 0x9F) s1 += 0x40;
  unsigned s2;
  if (j1 & 1) {
    s2 = j2 + 0x1F;
    if (s2 >= 0x7F) s2 += 1;
  } else {
    s2 = j2 + 0x7E;
  }
  pair[0] = static_cast<unsigned char>(s1);
  pair[1] = static_cast<unsigned char>(s2);
}

// Output never outgrows the input, so dst needs the length of src plus a terminator. Escape
// sequences that switch kanjiMode disappear from the output.
int ConvertJapaneseEncoding(std::uint8_t& kanjiMode, const char* src, int srcEnc, char* dst, int dstEnc) {
  const auto* s = reinterpret_cast<const U8*>(src);
  auto* d = reinterpret_cast<U8*>(dst);
  std::size_t i = 0, o = 0;
  while (s[i]) {
    U8 b = s[i];
    if (b == 0x1B) {
      U8 a = s[i + 1];
      U8 c = a ? s[i + 2] : 0;
      if (a == 0x24 && (c == 0x42 || c == 0x40)) { kanjiMode = 1; i += 3; continue; }
      if (a == 0x24 && c == 0x28 && (s[i + 3] == 0x42 || s[i + 3] == 0x40)) { kanjiMode = 1; i += 4; continue; }
      if (a == 0x28 && (c == 0x42 || c == 0x4A)) { kanjiMode = 0; i += 3; continue; }
      if (a == 0x24) { i += 1; continue; }
      d[o++] = b;
      i += 1;
      continue;
    }
    // In kanji mode both bytes are seven-bit JIS, and setting the high bits already makes them
    // EUC.
    if (kanjiMode && b > 0x20 && s[i + 1] > 0x20) {
      U8 pair[2] = {static_cast<U8>(b | 0x80), static_cast<U8>(s[i + 1] | 0x80)};
      if (dstEnc == kEncSjis) EucToSjisPair(pair);
      d[o++] = pair[0];
      d[o++] = pair[1];
      i += 2;
      continue;
    }
    if (!kanjiMode && srcEnc == kEncSjis && IsSjisLeadByte(b) && s[i + 1]) {
      U8 pair[2] = {b, s[i + 1]};
      if (dstEnc == kEncEuc && IsSjisTrailByte(pair[1])) SjisToEucPair(pair);
      d[o++] = pair[0];
      d[o++] = pair[1];
      i += 2;
      continue;
    }
    if (!kanjiMode && srcEnc == kEncEuc && b == 0x8E && s[i + 1] >= 0xA1 && s[i + 1] <= 0xDF && dstEnc == kEncSjis) {
      // EUC-JP half-width katakana: the Shift-JIS byte is the second one.
      d[o++] = s[i + 1];
      i += 2;
      continue;
    }
    if (!kanjiMode && srcEnc == kEncEuc && IsEucByte(b) && s[i + 1]) {
      U8 pair[2] = {b, s[i + 1]};
      if (dstEnc == kEncSjis && IsEucByte(pair[1])) EucToSjisPair(pair);
      d[o++] = pair[0];
      d[o++] = pair[1];
      i += 2;
      continue;
    }
    if (b == '\r') {
      d[o++] = '\n';
      i += (s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (b == '\n') {
      d[o++] = '\n';
      i += (s[i + 1] == '\r') ? 2 : 1;
      continue;
    }
    d[o++] = b;
    i += 1;
  }
  d[o] = 0;
  return static_cast<int>(o);
}

// Text means that control bytes make up less than 1 percent: of 4000 bytes, 39 pass and 40 do not.
// ESC is not counted, because JIS text uses it.
int IsTextBuffer(const char* bytes, std::uint32_t length) {
  if (length == 0) return 0;
  const auto* p = reinterpret_cast<const U8*>(bytes);
  std::uint64_t binary = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    U8 c = p[i];
    if ((c < 0x20 && !((c >= 0x09 && c <= 0x0D) || c == 0x1B)) || c == 0x7F) ++binary;
  }
  return binary * 100 < length ? 1 : 0;
}

int IsHtmlText(const char* text) {
  for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p + 1, '<')) {
    int n = 0;
    while (IsAsciiAlnum(static_cast<U8>(p[1 + n]))) ++n;
    if (n == 0) continue;
    int closing = 0;
    if (LookupHtmlTagName(p, 1 + n, &closing) >= 0) return 1;
  }
  return 0;
}

// Expects the text after '<'. The result includes the '>' if there is one; otherwise it ends
// before the newline, the closing marker or the terminator.
int ProtectedTagLength(const char* text) {
  const auto* p = reinterpret_cast<const U8*>(text);
  int i = 0;
  while (p[i] && p[i] != '\n') {
    if (p[i] == '>') return i + 1;
    if (p[i] == '\\' && p[i + 1] == ']') return i;
    // A Shift-JIS second byte can be 0x5C, the backslash, so pairs are stepped over whole.
    if (IsSjisLeadByte(p[i]) && p[i + 1]) { i += 2; continue; }
    ++i;
  }
  return i;
}

// Measures the protected spans at the start of a line that end on an image or a finished link. For
// \[<img>\] Hi the length is 9 and the result 1. With nothing after the span the result is -1 and
// the length 0, because the line is markup alone.
int LeadingMarkupLength(const char* line, std::int16_t* length) {
  const auto* p = reinterpret_cast<const U8*>(line);
  std::size_t i = 0, accepted = 0;
  bool inSpan = false, qualifies = false, anchor = false;
  for (;;) {
    U8 c = p[i];
    if (c == '\n' || c == 0) {
      *length = 0;
      return accepted > 0 ? -1 : 0;
    }
    if (c == '\\' && p[i + 1] == '[') {
      inSpan = true;
      i += 2;
      continue;
    }
    if (c == '\\' && p[i + 1] == ']') {
      if (qualifies) accepted = i + 2;
      qualifies = false;
      inSpan = false;
      i += 2;
      continue;
    }
    if (inSpan) {
      if (c == '<') {
        int len = ProtectedTagLength(reinterpret_cast<const char*>(p + i + 1));
        if (len == 0 || p[i + len] != '>') break;
        const U8* name = p + i + 1;
        if (AsciiWordAt(name, "img")) {
          qualifies = !anchor;
        } else if (name[0] == '/' && AsciiWordAt(name + 1, "a")) {
          qualifies = true;
          anchor = false;
        } else if (AsciiWordAt(name, "a")) {
          anchor = true;
          qualifies = false;
        } else {
          break;
        }
        i += 1 + static_cast<std::size_t>(len);
        continue;
      }
      qualifies = false;
      i += (IsSjisLeadByte(c) && p[i + 1]) ? 2 : 1;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    break;
  }
  if (accepted > 0x7FFF) accepted = 0;
  *length = static_cast<std::int16_t>(accepted);
  return accepted > 0 ? 1 : 0;
}

// ---- UTF-8 files ----

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Bytes at the end that begin a character the bytes do not finish.
std::size_t Utf8CutTail(const char* bytes, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  // Walks back over continuation bytes to the lead byte: E3 81 at the end needs three bytes and
  // has two, so the result is 2.
  for (std::size_t k = 1; k <= 3 && k <= length; ++k) {
    const unsigned char c = p[length - k];
    if ((c & 0xC0) == 0x80) continue;
    if (c < 0xC0) return 0;
    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    return need > k ? k : 0;
  }
  return 0;
}

}  // namespace

// Without the mark at least one byte of 0x80 or more is needed, so plain ASCII gives false. With
// cut set, an unfinished last character is left out of the check.
bool IsUtf8Start(const char* bytes, std::size_t length, bool cut) {
  if (!bytes) return false;
  if (length >= 3 && std::memcmp(bytes, kUtf8Mark, 3) == 0) return true;
  const std::size_t whole = cut ? length - Utf8CutTail(bytes, length) : length;
  bool wide = false;
  for (std::size_t i = 0; i < whole && !wide; ++i) wide = static_cast<unsigned char>(bytes[i]) >= 0x80;
  return wide && plat::isUtf8(std::string_view(bytes, whole));
}

void Utf8ToSjis::Convert(const char* bytes, std::size_t length, bool last, std::string* out) {
  held_.append(bytes ? bytes : "", bytes ? length : 0);
  if (!started_) {
    // The mark may itself arrive in pieces.
    const std::size_t seen = std::min<std::size_t>(held_.size(), 3);
    // While fewer than three bytes match the start of the mark, nothing can be decided, so they
    // wait in held_ unless this is the last call.
    if (held_.compare(0, seen, kUtf8Mark, seen) == 0) {
      if (seen < 3 && !last) return;
      if (seen == 3) held_.erase(0, 3);
    }
    started_ = true;
  }
  const std::size_t keep = last ? 0 : Utf8CutTail(held_.data(), held_.size());
  std::string sjis;
  plat::utf8ToSjis(std::string_view(held_.data(), held_.size() - keep), sjis, true);
  out->append(sjis);
  held_.erase(0, held_.size() - keep);
}

}  // namespace textlib
