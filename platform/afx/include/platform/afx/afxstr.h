// CString: a Shift-JIS byte string with the operations the applications use.
// Searches and case changes step over double-byte characters, so a trail
// byte is never taken for an ASCII character.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/afx/winapi.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}
  CString(const char* s, int n) : s_(s ? std::string(s, n < 0 ? 0 : static_cast<size_t>(n)) : std::string()) {}
  CString(std::string_view s) : s_(s) {}
  CString(const std::string& s) : s_(s) {}
  CString(char c, int n = 1) : s_(n > 0 ? static_cast<size_t>(n) : 0, c) {}

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  operator const char*() const { return s_.c_str(); }
  const char* c_str() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string_view view() const { return s_; }

  // Out-of-range positions read as NUL and are not written.
  char GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[i] : '\0'; }
  char operator[](int i) const { return GetAt(i); }
  void SetAt(int i, char c) { if (i >= 0 && i < GetLength()) s_[i] = c; }

  CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  CString& operator=(char c) { s_.assign(1, c); return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const char* s) { if (s) s_ += s; return *this; }
  CString& operator+=(char c) { s_ += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend CString operator+(const CString& a, char c) { return CString(a.s_ + c); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  int Compare(const char* s) const;
  // ASCII letters fold; double-byte characters compare as bytes. A CString
  // compares with all its bytes, a C string up to its NUL.
  int CompareNoCase(const CString& s) const { return compareNoCase(s.s_); }
  int CompareNoCase(const char* s) const { return compareNoCase(s ? s : ""); }

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  // -1 when not found; positions are byte offsets on character boundaries.
  int Find(char c, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;
  int Replace(const char* from, const char* to);
  int Remove(char c);
  void MakeUpper();
  void MakeLower();
  void TrimLeft();
  void TrimRight();
  void Trim() { TrimRight(); TrimLeft(); }

  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* fmt, va_list args);
  // The string-table text of id; FALSE (and empty) when there is none.
  BOOL LoadString(UINT id);

  // A writable buffer of at least n bytes (plus a NUL); ReleaseBuffer(-1)
  // takes the length up to the first NUL, never past the buffer.
  char* GetBuffer(int n);
  char* GetBufferSetLength(int n);
  void ReleaseBuffer(int newLength = -1);

 private:
  int compareNoCase(std::string_view b) const;
  std::string s_;
};

// The step from byte i to the next character start of s (1 or 2).
int AfxCharLength(std::string_view s, size_t i);
