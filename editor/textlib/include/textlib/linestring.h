// LineString: one line of editor text as three parallel arrays of 16-bit
// words: character codes, attribute words and user words.
//
// Word 0 of the code array is the head: 0x8000 the line has an attribute
// array, 0x4000 a user array, 0x3FFF the length in characters. Word 0 of the
// other two arrays is their own head (0 after creation). Characters are at
// 1..length; a double-byte character is lead << 8 | trail, a single byte b is
// b << 8. Attribute words default to 210, user words to 0.
//
// Positions are 1-based; "after p" with p = 0 means at the front. The line
// owns its arrays; allocation failures return -1 and leave the line as it
// was before the failing step.
#pragma once
#include <cstdint>

#include "textlib/sjis.h"

namespace textlib {

constexpr std::uint16_t kHasAttrs = 0x8000;
constexpr std::uint16_t kHasUsers = 0x4000;
constexpr std::uint16_t kLineFlags = 0xC000;
constexpr std::uint16_t kLengthMask = 0x3FFF;
constexpr std::uint16_t kMaxLineCapacity = 0x3FFF;
constexpr std::uint16_t kDefaultAttr = 210;
constexpr std::uint16_t kConvBufferMax = 2047;
// The capacity of the control's scratch and temporary lines.
constexpr std::uint16_t kScratchCapacity = 2047;

// Search flags: forward, exact (no ASCII case folding).
constexpr int kFindForward = 0x2;
constexpr int kFindExact = 0x4;

// One character as the store and the control pass it around; flags' 0xC000
// bits say which of attribute and user are meaningful.
struct CharCell {
  std::uint16_t flags = 0;
  CharCode code = 0;
  std::uint16_t attribute = kDefaultAttr;
  std::uint16_t user = 0;
  bool operator==(const CharCell&) const = default;
};

inline bool IsDoubleByteCode(CharCode c) { return (c & 0xFF) != 0; }
inline int CodeByteLength(CharCode c) { return IsDoubleByteCode(c) ? 2 : 1; }

// Converts a NUL-terminated Shift-JIS string into codes[1..] (at most max
// characters), writes the count into codes[0] and returns it; -1 for null.
// A lead byte that is the string's last byte gives a one-byte code (lead <<
// 8), which ToSjis writes as '?' so that it never pairs with a later byte.
int SjisToCodes(const char* text, CharCode* codes, int max);

class LineString {
 public:
  LineString(std::uint16_t capacity = kScratchCapacity, std::uint16_t flags = kLineFlags);
  explicit LineString(const char* sjis);
  ~LineString();
  LineString(const LineString&) = delete;
  LineString& operator=(const LineString&) = delete;

  int Init(std::uint16_t capacity, std::uint16_t flags);
  void Free();
  int Resize(std::uint16_t capacity);
  int SetArrays(std::uint16_t flags);
  int Copy(const LineString& other);
  int CopyText(const LineString& other);
  int Assign(const char* sjis);

  int SetText(const char* sjis);
  const char* ToSjis();
  int ToSjisBuffer(char* buffer, int size) const;
  int SetFromArrays(const std::uint16_t* codes, const std::uint16_t* attrs, const std::uint16_t* users, int n);
  void Clear();
  // Pointer to an array (word 0 its head): 0x8000 attributes, 0x4000 user
  // words, other codes; length + 1, or -1 when the array is absent.
  int GetArray(std::uint16_t which, std::uint16_t** out) const;
  int ResetCharWords();

  int IsDoubleByte(int pos) const;
  int ByteLengthFrom(int pos) const;
  int ByteLength(int count) const;
  int CharIndexAtByte(int bytes) const;
  int IsDoubleByteAtByte(int offset) const;
  static CharCode ToUpperAscii(CharCode c);

  int GetCell(int pos, CharCell* cell) const;
  int SetCell(int pos, const CharCell& cell);
  int InsertCell(int after, const CharCell& cell);
  int DeleteChar(int pos) { return DeleteRange(pos, 1); }
  int DeleteRange(int start, int count);
  int CopyRange(int start, int count, LineString* target) const;
  int InsertLine(int after, const LineString& other);
  int AppendLine(const LineString& other) { return InsertLine(Length(), other); }
  int SetAttrHead(std::uint16_t value);
  int SetUserHead(std::uint16_t value);
  std::uint16_t GetAttr(int pos) const;
  int SetAttr(int pos, std::uint16_t value);
  int FillAttr(int start, int count, std::uint16_t value);
  std::uint16_t GetAttrFlags(int pos) const { return GetAttr(pos) & 0xFF00; }
  int SetAttrFlags(int pos, std::uint16_t value);
  std::uint16_t GetUser(int pos) const;
  int SetUser(int pos, std::uint16_t value);
  int FillUser(int start, int count, std::uint16_t value);

  // Position just after the match (forward) or of its first character
  // (backward); 0 when the match is the whole line; -1 none.
  int Find(const LineString& pattern, int start, int flags) const;
  int FindFrom(const LineString& pattern, int start, int flags) const;

  int Length() const { return codes_ ? codes_[0] & kLengthMask : 0; }
  std::uint16_t Flags() const { return codes_ ? codes_[0] & kLineFlags : 0; }
  std::uint16_t Head() const { return codes_ ? codes_[0] : 0; }
  std::uint16_t Capacity() const { return capacity_; }
  bool HasCodes() const { return codes_ != nullptr; }
  CharCode Code(int pos) const { return codes_[pos]; }
  const std::uint16_t* Codes() const { return codes_; }
  const std::uint16_t* Attrs() const { return attrs_; }
  const std::uint16_t* Users() const { return users_; }

 private:
  int Grow(int capacity);
  void SetLength(int n) { codes_[0] = static_cast<std::uint16_t>((codes_[0] & kLineFlags) | n); }
  int ClampStart(int start) const;
  // Stores `value` at `pos` of the attribute or user array, creating the array
  // (and its `flag`) first when the line has none.
  int StoreSide(std::uint16_t* LineString::*side, std::uint16_t flag, int pos, std::uint16_t value);
  // `set` over `count` positions from `start` (0 meaning 1), up to the first failure.
  int FillSide(int (LineString::*set)(int, std::uint16_t), int start, int count, std::uint16_t value);

  std::uint16_t capacity_ = 0;
  std::uint16_t* codes_ = nullptr;
  std::uint16_t* attrs_ = nullptr;
  std::uint16_t* users_ = nullptr;
  std::uint16_t bufSize_ = 0;
  char* buf_ = nullptr;
};

}  // namespace textlib
