// Byte-level helpers for Shift-JIS text shared by the platform sources.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/sjis.h"

namespace plat::detail {

// Offsets of the character starts are found by walking from the front: a
// byte after a lead byte is a trail byte, whatever its value (0x5C included).
template <typename F>
void forEachChar(std::string_view s, F f) {
  size_t i = 0;
  while (i < s.size()) {
    size_t len = (isSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    f(i, len);
    i += len;
  }
}

inline bool isSep(char c) { return c == '/' || c == '\\'; }

// Offset of the last single-byte character that `pred` accepts, or npos.
template <typename P>
size_t lastSingle(std::string_view s, P pred) {
  size_t pos = std::string_view::npos;
  forEachChar(s, [&](size_t i, size_t len) {
    if (len == 1 && pred(s[i])) pos = i;
  });
  return pos;
}

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-blind equality the Windows way for ASCII letters; bytes of
// double-byte characters compare exactly.
inline bool equalsCaseBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  while (i < a.size()) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (isSjisLead(c) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (asciiLower(a[i]) != asciiLower(b[i])) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace plat::detail
