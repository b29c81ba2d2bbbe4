/*
 * Holds one line of text as 16-bit character codes, with optional parallel arrays that give each
 * character an attribute word and a user word. Word 0 of the code array packs the length with the
 * flag bits that tell which side arrays exist; characters start at index 1. Shift_JIS text comes
 * in through SjisToCodes and goes out through ToSjisBuffer. Inserting methods first make room with
 * Grow, then add missing side arrays with SetArrays, then move the words of the arrays in step, so
 * that an index means the same character in all of them.
 */
#include "textlib/linestring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "textlib/textmem.h"

namespace textlib {
namespace {

using Word = std::uint16_t;

Word* NewWords(int n) { return static_cast<Word*>(TextAlloc(static_cast<std::size_t>(n) * sizeof(Word))); }

// A null block counts as success, since an absent side array needs no room. On failure p keeps its
// old block.
bool GrowWords(Word*& p, int n) {
  if (!p) return true;
  auto* q = static_cast<Word*>(TextRealloc(p, static_cast<std::size_t>(n) * sizeof(Word)));
  if (!q) return false;
  p = q;
  return true;
}

// Two bytes for each character plus the terminator: capacity 10 gives 22 bytes.
std::uint16_t ConvSize(int capacity) { return static_cast<std::uint16_t>(std::min(capacity * 2 + 2, int{kConvBufferMax})); }

void Fill(Word* p, int from, int to, Word v) {
  for (int i = from; i <= to; ++i) p[i] = v;
}

}  // namespace

// A double-byte character keeps its byte order, and a single byte goes into the high half: 'A'
// becomes 0x4100. codes needs max + 1 words, because word 0 receives the count and loses its old
// value. Text beyond max characters is cut.
int SjisToCodes(const char* text, CharCode* codes, int max) {
  if (!text) return -1;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  int n = 0;
  while (*s && n < max) {
    if (IsSjisLeadByte(*s)) {
      codes[++n] = static_cast<CharCode>(s[0] << 8 | s[1]);
      // After a lead byte that is last in the text, only one byte is skipped, so the loop still
      // meets the NUL.
      s += s[1] ? 2 : 1;
    } else {
      codes[++n] = static_cast<CharCode>(s[0] << 8);
      ++s;
    }
  }
  codes[0] = static_cast<CharCode>(n);
  return n;
}

LineString::LineString(std::uint16_t capacity, std::uint16_t flags) { Init(capacity, flags); }

LineString::LineString(const char* sjis) {
  Init(static_cast<std::uint16_t>(std::min<std::size_t>(sjis ? std::strlen(sjis) : 0, kMaxLineCapacity)), 0);
  SetText(sjis);
}

LineString::~LineString() { Free(); }

// The constructors drop this result, so code that builds a LineString has to check codes_ and
// Flags() afterwards, as Copy and Assign do.
int LineString::Init(std::uint16_t capacity, std::uint16_t flags) {
  Free();
  capacity = std::min(capacity, kMaxLineCapacity);
  codes_ = NewWords(capacity + 1);
  if (!codes_) return -1;
  capacity_ = capacity;
  codes_[0] = 0;
  buf_ = static_cast<char*>(TextAlloc(ConvSize(capacity)));
  bufSize_ = buf_ ? ConvSize(capacity) : 0;
  if (!buf_) return -1;
  return SetArrays(flags & kLineFlags);
}

void LineString::Free() {
  TextFree(codes_);
  TextFree(attrs_);
  TextFree(users_);
  TextFree(buf_);
  codes_ = attrs_ = users_ = nullptr;
  buf_ = nullptr;
  capacity_ = 0;
  bufSize_ = 0;
}

int LineString::Grow(int capacity) {
  if (capacity <= capacity_) return 0;
  if (capacity > kMaxLineCapacity) return -1;
  // Blocks that grew before a failure stay larger; the capacity only moves
  // once every array has room.
  if (!GrowWords(codes_, capacity + 1) || !GrowWords(attrs_, capacity + 1) || !GrowWords(users_, capacity + 1))
    return -1;
  capacity_ = static_cast<std::uint16_t>(capacity);
  // A failure here is tolerated: ToSjisBuffer stops at bufSize_, so a small buffer shortens the
  // result but is not overrun.
  if (ConvSize(capacity) > bufSize_) {
    if (auto* b = static_cast<char*>(TextRealloc(buf_, ConvSize(capacity)))) {
      buf_ = b;
      bufSize_ = ConvSize(capacity);
    }
  }
  return 0;
}

// Returns the new capacity, 0 when it is unchanged, or -1 on failure.
int LineString::Resize(std::uint16_t capacity) {
  if (!codes_ || capacity == 0) return -1;
  capacity = std::min(capacity, kMaxLineCapacity);
  if (capacity == capacity_) return 0;
  if (capacity > capacity_) return Grow(capacity) < 0 ? -1 : capacity;
  capacity_ = capacity;
  // The length is cut before the blocks shrink, so that it does not reach past their end.
  if (Length() > capacity) SetLength(capacity);
  // A shrink that the allocator refuses keeps the larger block.
  GrowWords(codes_, capacity + 1);
  GrowWords(attrs_, capacity + 1);
  GrowWords(users_, capacity + 1);
  return capacity;
}

// flags names the full set of side arrays wanted: an existing one that is not named is freed with
// its contents. To add one, pass Flags() together with the new bit, as SetCell does.
int LineString::SetArrays(std::uint16_t flags) {
  if (!codes_) return -1;
  const int len = Length();
  struct Side { Word bit; Word*& array; Word fill; };
  for (Side s : {Side{kHasAttrs, attrs_, kDefaultAttr}, Side{kHasUsers, users_, 0}}) {
    if ((flags & s.bit) && !s.array) {
      s.array = NewWords(capacity_ + 1);
      if (!s.array) return -1;
      s.array[0] = 0;
      Fill(s.array, 1, len, s.fill);
      // The bit is set only once the array exists, so flags and pointers agree even if the second
      // allocation fails.
      codes_[0] |= s.bit;
    } else if (!(flags & s.bit) && s.array) {
      TextFree(s.array);
      s.array = nullptr;
      codes_[0] &= static_cast<Word>(~s.bit);
    }
  }
  return 0;
}

// The copy is built aside and swapped in, so a failure leaves this line as it was. The old arrays
// end up in fresh, whose destructor releases them.
int LineString::Copy(const LineString& other) {
  LineString fresh(other.capacity_, other.Flags());
  if (!fresh.codes_ || fresh.Flags() != other.Flags() || fresh.CopyText(other) < 0) return -1;
  std::swap(capacity_, fresh.capacity_);
  std::swap(codes_, fresh.codes_);
  std::swap(attrs_, fresh.attrs_);
  std::swap(users_, fresh.users_);
  std::swap(bufSize_, fresh.bufSize_);
  std::swap(buf_, fresh.buf_);
  return 0;
}

// Keeps this line's capacity and cuts the text to fit, whereas Copy takes over the other line's
// capacity.
int LineString::CopyText(const LineString& other) {
  if (!codes_ || !other.codes_) return -1;
  if (Flags() != other.Flags() && SetArrays(other.Flags()) < 0) return -1;
  const int n = std::min<int>(other.Length(), capacity_);
  std::memcpy(codes_ + 1, other.codes_ + 1, n * sizeof(Word));
  if (attrs_ && other.attrs_) std::memcpy(attrs_, other.attrs_, (n + 1) * sizeof(Word));
  if (users_ && other.users_) std::memcpy(users_, other.users_, (n + 1) * sizeof(Word));
  codes_[0] = static_cast<Word>(Flags() | n);
  return 0;
}

// The text is decoded before the old arrays are given up, so sjis may be this line's own ToSjis
// result. The same side arrays stay, with their words back at the defaults.
int LineString::Assign(const char* sjis) {
  if (!sjis) return -1;
  LineString fresh(static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(sjis), kMaxLineCapacity)), Flags());
  if (!fresh.codes_ || fresh.Flags() != Flags() || fresh.SetText(sjis) < 0) return -1;
  return Copy(fresh);
}

int LineString::SetText(const char* sjis) {
  if (!sjis || !codes_) return -1;
  // SjisToCodes overwrites word 0 with the bare count, so the flag bits are saved and put back.
  const Word flags = Flags();
  const int n = SjisToCodes(sjis, codes_, capacity_);
  codes_[0] = static_cast<Word>(flags | n);
  if (attrs_) Fill(attrs_, 1, n, kDefaultAttr);
  if (users_) Fill(users_, 1, n, 0);
  return 0;
}

// The result points into the line's own buffer and is overwritten by the next call.
const char* LineString::ToSjis() {
  if (!buf_) return "";
  ToSjisBuffer(buf_, bufSize_);
  return buf_;
}

int LineString::ToSjisBuffer(char* buffer, int size) const {
  if (!buffer || size < 1) return 0;
  int o = 0;
  const int len = Length();
  for (int i = 1; i <= len; ++i) {
    const CharCode c = codes_[i];
    if (IsDoubleByteCode(c)) {
      // Only whole characters are written, with room kept for the NUL. With size 4 and two
      // double-byte characters, the first needs 3 bytes and fits, the second would need 5, so the
      // result is 2.
      if (o + 3 > size) break;
      buffer[o++] = static_cast<char>(c >> 8);
      buffer[o++] = static_cast<char>(c & 0xFF);
    } else {
      if (o + 2 > size) break;
      const auto b = static_cast<unsigned char>(c >> 8);
      // A lone lead byte would take the next byte as its trail on reload.
      buffer[o++] = IsSjisLeadByte(b) ? '?' : static_cast<char>(b);
    }
  }
  buffer[o] = 0;
  return o;
}

// n counts the words passed, word 0 included, and limits the length that codes[0] claims. The flag
// bits in codes[0] decide whether attrs and users are used; without them this line's words get the
// defaults. Side arrays that this line lacks are not created.
int LineString::SetFromArrays(const Word* codes, const Word* attrs, const Word* users, int n) {
  if (!codes_ || !codes || n < 1) return -1;
  const int len = std::min<int>(codes[0] & kLengthMask, n - 1);
  if (len > capacity_ && Grow(len) < 0) return -1;
  std::memcpy(codes_ + 1, codes + 1, len * sizeof(Word));
  codes_[0] = static_cast<Word>(Flags() | len);
  if (attrs_) {
    if (attrs && (codes[0] & kHasAttrs)) {
      std::memcpy(attrs_, attrs, (len + 1) * sizeof(Word));
    } else {
      attrs_[0] = 0;
      Fill(attrs_, 1, len, kDefaultAttr);
    }
  }
  if (users_) {
    if (users && (codes[0] & kHasUsers)) {
      std::memcpy(users_, users, (len + 1) * sizeof(Word));
    } else {
      users_[0] = 0;
      Fill(users_, 1, len, 0);
    }
  }
  return 0;
}

void LineString::Clear() {
  if (codes_) SetLength(0);
}

// Hands out the live array, not a copy, and the count includes word 0.
int LineString::GetArray(Word which, Word** out) const {
  Word* p = (which & kHasAttrs) ? attrs_ : (which & kHasUsers) ? users_ : codes_;
  if (out) *out = p;
  return p ? Length() + 1 : -1;
}

// Counts words, not characters: a character whose attribute and user word both change counts as 2.
int LineString::ResetCharWords() {
  int changed = 0;
  const int len = Length();
  for (int i = 1; i <= len; ++i) {
    if (attrs_ && attrs_[i] != kDefaultAttr) attrs_[i] = kDefaultAttr, ++changed;
    if (users_ && users_[i] != 0) users_[i] = 0, ++changed;
  }
  return changed;
}

int LineString::IsDoubleByte(int pos) const {
  return pos >= 1 && pos <= Length() && IsDoubleByteCode(codes_[pos]) ? 1 : 0;
}

int LineString::ByteLengthFrom(int pos) const {
  if (pos == 0) pos = 1;
  int n = 0;
  for (int i = std::max(pos, 1); i <= Length(); ++i) n += CodeByteLength(codes_[i]);
  return n;
}

int LineString::ByteLength(int count) const {
  if (count == 0) count = 1;
  const int end = std::min(count, Length());
  int n = 0;
  for (int i = 1; i <= end; ++i) n += CodeByteLength(codes_[i]);
  return n;
}

// bytes counts from 1. For a single-byte character followed by a double-byte one, 1 gives 1, 2 and
// 3 give 2, and 4 gives len + 1 = 3.
int LineString::CharIndexAtByte(int bytes) const {
  const int len = Length();
  if (bytes <= 0 || len == 0) return 0;
  int total = 0;
  for (int i = 1; i <= len; ++i) {
    total += CodeByteLength(codes_[i]);
    if (total >= bytes) return i;
  }
  return len + 1;
}

int LineString::IsDoubleByteAtByte(int offset) const {
  const int len = Length();
  if (offset <= 0 || len == 0) return 0;
  int total = 0;
  for (int i = 1; i <= len; ++i) {
    total += CodeByteLength(codes_[i]);
    if (offset < total) return IsDoubleByteCode(codes_[i]);
  }
  // An offset past the end is answered for the last character.
  return IsDoubleByteCode(codes_[len]);
}

// The letter sits in the high byte, so the usual case step of 0x20 becomes 0x2000: 0x6100 turns
// into 0x4100.
CharCode LineString::ToUpperAscii(CharCode c) {
  if (!IsDoubleByteCode(c) && (c >> 8) >= 0x61 && (c >> 8) <= 0x7A) return static_cast<CharCode>(c - 0x2000);
  return c;
}

int LineString::GetCell(int pos, CharCell* cell) const {
  if (!codes_ || pos < 1 || pos > Length()) return -1;
  cell->flags = Flags();
  cell->code = codes_[pos];
  cell->attribute = attrs_ ? attrs_[pos] : 0;
  cell->user = users_ ? users_[pos] : 0;
  return 0;
}

// On an empty line this gives 0, the index of the header word, so callers rule out length 0 first.
int LineString::ClampStart(int start) const { return std::min(std::max(start, 1), Length()); }

// A position outside the line moves to the nearest character. Words that the cell does not flag
// keep their old value.
int LineString::SetCell(int pos, const CharCell& cell) {
  if (!codes_ || Length() == 0) return -1;
  pos = ClampStart(pos);
  const Word need = cell.flags & kLineFlags;
  if ((Flags() | need) != Flags() && SetArrays(Flags() | need) < 0) return -1;
  codes_[pos] = cell.code;
  if (need & kHasAttrs) attrs_[pos] = cell.attribute;
  if (need & kHasUsers) users_[pos] = cell.user;
  return 0;
}

int LineString::InsertCell(int after, const CharCell& cell) {
  if (!codes_ || after >= kMaxLineCapacity) return -1;
  const int len = Length();
  after = std::min(std::max(after, 0), len);
  if (len >= capacity_ && Grow(len + 1) < 0) return -1;
  const Word need = cell.flags & kLineFlags;
  if ((Flags() | need) != Flags() && SetArrays(Flags() | need) < 0) return -1;
  const bool bothPlainAfter = attrs_ && users_ && after < len && attrs_[after + 1] == kDefaultAttr && users_[after + 1] == 0;
  // In the middle of a line, a word the cell lacks is taken from the character before, unless the
  // character after has both words at their defaults. At either end the defaults are used.
  const bool inherit = after != 0 && after != len && !bothPlainAfter;
  const Word attr = (need & kHasAttrs) ? cell.attribute : (inherit && attrs_) ? attrs_[after] : kDefaultAttr;
  const Word user = (need & kHasUsers) ? cell.user : (inherit && users_) ? users_[after] : 0;
  // With len 5 and after 2, three words move from index 3 to index 4; Grow has already made the
  // room.
  const std::size_t tail = (len - after) * sizeof(Word);
  std::memmove(codes_ + after + 2, codes_ + after + 1, tail);
  codes_[after + 1] = cell.code;
  if (attrs_) std::memmove(attrs_ + after + 2, attrs_ + after + 1, tail), attrs_[after + 1] = attr;
  if (users_) std::memmove(users_ + after + 2, users_ + after + 1, tail), users_[after + 1] = user;
  SetLength(len + 1);
  return len + 1;
}

int LineString::DeleteRange(int start, int count) {
  if (!codes_) return -1;
  const int len = Length();
  if (len == 0 || count <= 0) return 0;
  start = ClampStart(start);
  // With len 5, start 4 and count 9, count becomes 2, tail 0 and the new length 3.
  count = std::min(count, len - start + 1);
  const std::size_t tail = (len - start - count + 1) * sizeof(Word);
  std::memmove(codes_ + start, codes_ + start + count, tail);
  if (attrs_) std::memmove(attrs_ + start, attrs_ + start + count, tail);
  if (users_) std::memmove(users_ + start, users_ + start + count, tail);
  SetLength(len - count);
  return 0;
}

// The target keeps its capacity, and the range is cut to fit it. A count of 0 or less leaves the
// target empty.
int LineString::CopyRange(int start, int count, LineString* target) const {
  if (!codes_ || !target || !target->codes_) return -1;
  if (target->SetArrays(target->Flags() | Flags()) < 0) return -1;
  const int len = Length();
  int n = 0;
  if (len > 0 && count > 0) {
    start = ClampStart(start);
    n = std::min({count, len - start + 1, int{target->capacity_}});
    std::memcpy(target->codes_ + 1, codes_ + start, n * sizeof(Word));
    if (attrs_) std::memcpy(target->attrs_ + 1, attrs_ + start, n * sizeof(Word));
    if (users_) std::memcpy(target->users_ + 1, users_ + start, n * sizeof(Word));
  }
  target->SetLength(n);
  return 0;
}

int LineString::InsertLine(int after, const LineString& other) {
  if (!codes_ || !other.codes_) return -1;
  const int len = Length(), olen = other.Length();
  if (len + olen > capacity_ && Grow(std::min(len + olen, int{kMaxLineCapacity})) < 0) return -1;
  if ((Flags() | other.Flags()) != Flags() && SetArrays(Flags() | other.Flags()) < 0) return -1;
  after = std::min(std::max(after, 0), len);
  // Inserted text that has no attributes of its own takes that of the character before it.
  const Word inherited = (after > 0 && attrs_) ? attrs_[after] : kDefaultAttr;
  const int cap = capacity_;
  // The tail moves up by olen; whatever passes the capacity is dropped.
  for (int i = std::min(len, cap - olen); i > after; --i) {
    // Going from the top down keeps words that still have to move from being overwritten. With a
    // cap of 10, len 8, olen 4 and after 2, words 3 to 6 go to 7 to 10, and the old 7 and 8 are
    // lost.
    codes_[i + olen] = codes_[i];
    if (attrs_) attrs_[i + olen] = attrs_[i];
    if (users_) users_[i + olen] = users_[i];
  }
  for (int k = 1; k <= olen && after + k <= cap; ++k) {
    codes_[after + k] = other.codes_[k];
    if (attrs_) attrs_[after + k] = other.attrs_ ? other.attrs_[k] : inherited;
    if (users_) users_[after + k] = other.users_ ? other.users_[k] : 0;
  }
  SetLength(std::min(len + olen, cap));
  return 0;
}

// Creates the side array on first use. pos is not checked here: 0 is the head word, and SetAttr
// and SetUser check theirs before the call.
int LineString::StoreSide(Word* LineString::*side, std::uint16_t flag, int pos, Word value) {
  if (!(this->*side) && SetArrays(Flags() | flag) < 0) return -1;
  (this->*side)[pos] = value;
  return 0;
}

// Stops with -1 at the first position the setter refuses; the words before it stay written.
int LineString::FillSide(int (LineString::*set)(int, Word), int start, int count, Word value) {
  if (start == 0) start = 1;
  for (int i = 0; i < count; ++i)
    if ((this->*set)(start + i, value) < 0) return -1;
  return 0;
}

int LineString::SetAttrHead(Word value) { return StoreSide(&LineString::attrs_, kHasAttrs, 0, value); }

int LineString::SetUserHead(Word value) { return StoreSide(&LineString::users_, kHasUsers, 0, value); }

Word LineString::GetAttr(int pos) const {
  return attrs_ && pos >= 1 && pos <= Length() ? attrs_[pos] : kDefaultAttr;
}

int LineString::SetAttr(int pos, Word value) {
  if (!codes_ || pos < 1 || pos > Length()) return -1;
  return StoreSide(&LineString::attrs_, kHasAttrs, pos, value);
}

int LineString::FillAttr(int start, int count, Word value) {
  return FillSide(&LineString::SetAttr, start, count, value);
}

// The high byte is replaced and the low byte kept: 0x1234 with value 0xAB00 becomes 0xAB34.
int LineString::SetAttrFlags(int pos, Word value) {
  return SetAttr(pos, static_cast<Word>((GetAttr(pos) & 0x00FF) | (value & 0xFF00)));
}

Word LineString::GetUser(int pos) const { return users_ && pos >= 1 && pos <= Length() ? users_[pos] : 0; }

int LineString::SetUser(int pos, Word value) {
  if (!codes_ || pos < 1 || pos > Length()) return -1;
  return StoreSide(&LineString::users_, kHasUsers, pos, value);
}

int LineString::FillUser(int start, int count, Word value) {
  return FillSide(&LineString::SetUser, start, count, value);
}

// Forward, the result is the position after the match; backward, it is the first position of a
// match that ends before start. For AB in ABCAB, forward from 1 gives 3 and backward from 4 gives
// 1. An empty pattern gives -1, like no match.
int LineString::Find(const LineString& pattern, int start, int flags) const {
  if (!codes_) return -2;
  if (!pattern.codes_) return -3;
  const int len = Length(), plen = pattern.Length();
  if (plen == 0) return -1;
  const bool exact = flags & kFindExact;
  auto same = [&](CharCode c, CharCode q) {
    if (!exact && !IsDoubleByteCode(c)) return ToUpperAscii(c) == ToUpperAscii(q);
    return c == q;
  };
  auto matchesAt = [&](int s) {
    for (int k = 1; k <= plen; ++k)
      if (!same(codes_[s + k - 1], pattern.codes_[k])) return false;
    return true;
  };
  if (start == 0) start = 1;
  int found = -1;
  if (flags & kFindForward) {
    for (int s = std::max(start, 1); s + plen - 1 <= len; ++s)
      if (matchesAt(s)) {
        found = s + plen;
        break;
      }
  } else {
    for (int s = std::min(start - 1, len) - plen + 1; s >= 1; --s)
      if (matchesAt(s)) {
        found = s;
        break;
      }
  }
  // 0 means that the match covers the whole line; FindFrom turns it back into a position.
  return found > 0 && len == plen ? 0 : found;
}

int LineString::FindFrom(const LineString& pattern, int start, int flags) const {
  const int len = Length();
  if (len == 0) return 0;
  if (start == 0) start = 1;
  if (start > len + 1) start = len;
  const int r = Find(pattern, start, flags);
  if (r == 0) return (flags & kFindForward) ? len + 1 : 1;
  return r;
}

}  // namespace textlib
