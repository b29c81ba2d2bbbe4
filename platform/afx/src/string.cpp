/*
 * Carries out the string class's operations on Shift-JIS bytes, along with rectangle intersection
 * and union and the library's log. Lengths and positions count bytes, not characters. Searching,
 * replacing and case changes walk forward by AfxCharLength, because a trail byte can have the
 * value of an ASCII letter or a backslash. Formatted text, for strings and log lines alike, is
 * built in FormatV, and texts with an id come from the resource tables.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/afx/afxstr.h"
#include "platform/afx/afxcoll.h"
#include "platform/afx/afxresource.h"
#include "platform/afx/afxwin.h"
#include "platform/debuglog.h"
#include "platform/sjis.h"

namespace {

// Only the 26 ASCII letters change, whatever the locale.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// A lead byte counts as 2 only when another byte follows. One cut off at the end counts as 1, so a
// loop adding this length stops exactly at the size.
int AfxCharLength(std::string_view s, size_t i) {
  return i + 1 < s.size() && plat::isSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
}

int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }

// Bytes compare as unsigned, and after an equal prefix the shorter text comes first: "ab" against
// "ABC" matches for 2 bytes, then 2 < 3 gives -1.
int CString::compareNoCase(std::string_view b) const {
  size_t n = std::min(s_.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(asciiLower(s_[i]));
    unsigned char y = static_cast<unsigned char>(asciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return s_.size() == b.size() ? 0 : (s_.size() < b.size() ? -1 : 1);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // The count is not reduced along with a negative start: Mid(-2, 3) of "abcd" gives "abc".
  if (first < 0) first = 0;
  if (count < 0 || first >= GetLength()) return CString();
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - static_cast<size_t>(count)));
}

// start has to be the first byte of a character, or the walk falls out of step with the pairs.
int CString::Find(char c, int start) const {
  for (size_t i = start > 0 ? static_cast<size_t>(start) : 0; i < s_.size(); i += AfxCharLength(s_, i))
    if (s_[i] == c) return static_cast<int>(i);
  return -1;
}

// An empty or null sub matches at start itself, provided start is not past the end.
int CString::Find(const char* sub, int start) const {
  std::string_view w = sub ? sub : "";
  for (size_t i = start > 0 ? static_cast<size_t>(start) : 0; i + w.size() <= s_.size(); i += AfxCharLength(s_, i))
    if (s_.compare(i, w.size(), w) == 0) return static_cast<int>(i);
  return -1;
}

// Walks from the front and keeps the last match, since going backwards could not tell a trail byte
// from a single one.
int CString::ReverseFind(char c) const {
  int found = -1;
  for (size_t i = 0; i < s_.size(); i += AfxCharLength(s_, i))
    if (s_[i] == c) found = static_cast<int>(i);
  return found;
}

int CString::FindOneOf(const char* set) const {
  if (!set) return -1;
  // The test for a zero byte is needed because strchr would match it with the terminator of set.
  for (size_t i = 0; i < s_.size(); i += AfxCharLength(s_, i))
    if (AfxCharLength(s_, i) == 1 && s_[i] && std::strchr(set, s_[i])) return static_cast<int>(i);
  return -1;
}

int CString::Replace(const char* from, const char* to) {
  std::string_view f = from ? from : "";
  std::string_view t = to ? to : "";
  // An empty pattern would match without moving on, so the loop would not end.
  if (f.empty()) return 0;
  std::string out;
  int n = 0;
  size_t i = 0;
  while (i < s_.size()) {
    if (s_.compare(i, f.size(), f) == 0) {
      // Inserted text is not searched again: "aaa" with "aa" to "a" becomes "aa", one replacement.
      out += t;
      i += f.size();
      ++n;
    } else {
      int len = AfxCharLength(s_, i);
      out.append(s_, i, static_cast<size_t>(len));
      i += static_cast<size_t>(len);
    }
  }
  s_ = std::move(out);
  return n;
}

int CString::Remove(char c) {
  std::string out;
  int n = 0;
  for (size_t i = 0; i < s_.size();) {
    int len = AfxCharLength(s_, i);
    if (len == 1 && s_[i] == c) ++n;
    else out.append(s_, i, static_cast<size_t>(len));
    i += static_cast<size_t>(len);
  }
  s_ = std::move(out);
  return n;
}

void CString::MakeUpper() {
  for (size_t i = 0; i < s_.size(); i += AfxCharLength(s_, i))
    if (AfxCharLength(s_, i) == 1) s_[i] = asciiUpper(s_[i]);
}

void CString::MakeLower() {
  for (size_t i = 0; i < s_.size(); i += AfxCharLength(s_, i))
    if (AfxCharLength(s_, i) == 1) s_[i] = asciiLower(s_[i]);
}

void CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\r' || s_[i] == '\n')) ++i;
  s_.erase(0, i);
}

void CString::TrimRight() {
  // Only single-byte white space at the end is cut; a trail byte never is.
  size_t keep = 0;
  // keep ends up just behind the last character that is not white space: 3 for "a b  ", 0 for all
  // blanks.
  for (size_t i = 0; i < s_.size(); i += AfxCharLength(s_, i)) {
    char c = s_[i];
    if (AfxCharLength(s_, i) == 2 || !(c == ' ' || c == '\t' || c == '\r' || c == '\n'))
      keep = i + static_cast<size_t>(AfxCharLength(s_, i));
  }
  s_.resize(keep);
}

void CString::FormatV(const char* fmt, va_list args) {
  if (!fmt) { s_.clear(); return; }
  va_list copy;
  // The measuring pass uses up an argument list, so it gets a copy and args stays fresh for the
  // second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) { s_.clear(); return; }
  // One byte more for the terminator, cut off again below. Writing into a separate string lets an
  // argument point at this string's own text.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<size_t>(n));
  s_ = std::move(out);
}

void CString::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  FormatV(fmt, ap);
  va_end(ap);
}

BOOL CString::LoadString(UINT id) {
  const char* t = afx::findString(id);
  s_ = t ? t : "";
  return t != nullptr;
}

// Only grows the string, and the added bytes are zero. ReleaseBuffer with a negative length relies
// on a zero byte to find the end of what was written.
char* CString::GetBuffer(int n) {
  if (n > GetLength()) s_.resize(static_cast<size_t>(n));
  return s_.data();
}

char* CString::GetBufferSetLength(int n) {
  s_.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s_.data();
}

// Can shorten the string but not lengthen it.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(strnlen(s_.c_str(), s_.size()));
  if (newLength < GetLength()) s_.resize(static_cast<size_t>(newLength));
}

// Rectangles that only touch do not intersect: right edge 10 against left edge 10 leaves no width,
// and the result is set to zeros.
BOOL CRect::IntersectRect(const RECT& a, const RECT& b) {
  SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  if (IsRectEmpty()) { SetRectEmpty(); return FALSE; }
  return TRUE;
}

BOOL CRect::UnionRect(const RECT& a, const RECT& b) {
  CRect ra(a), rb(b);
  // An empty rectangle adds nothing, so its position does not stretch the union.
  if (ra.IsRectEmpty()) *this = rb;
  else if (rb.IsRectEmpty()) *this = ra;
  else SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
  return !IsRectEmpty();
}

void AfxLogBadIndex(const char* what, long index, long size) {
  AfxLog("%s: index %ld outside 0..%ld refused", what, index, size - 1);
}

void AfxLog(const char* fmt, ...) {
  CString s;
  va_list ap;
  va_start(ap, fmt);
  s.FormatV(fmt, ap);
  va_end(ap);
  // Standard error gets UTF-8, while the debug log gets the bytes as formatted. The text goes
  // through "%s", so percent signs in it are not read as a format.
  std::fprintf(stderr, "afx: %s\n", plat::toUtf8(s.view()).c_str());
  if (plat::debugLogEnabled()) plat::debugLog("afx: %s", s.c_str());
}

CString AfxLoadString(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}
