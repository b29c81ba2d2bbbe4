/*
 * Stores lines of text as variable-length records of 16-bit units in gap buffers, so that edits
 * near each other move little data. LineTable keeps up to three buffers in step: record n of each
 * belongs to line n, counted from 1. Unit 0 of a record is its head and characters start at unit
 * 1; bits in the text head tell which other arrays the line really has. Edits reserve room first
 * and change records afterwards. SentenceTable is a separate plain array that also counts from 1.
 */
#include "textlib/textblock.h"

#include <algorithm>
#include <cstring>

#include "textlib/textmem.h"

namespace textlib {

// ---- SentenceTable ----

SentenceTable::SentenceTable() {
  entries_ = static_cast<SentenceEntry*>(TextAlloc(kStep * sizeof(SentenceEntry)));
  if (!entries_) {
    TextWarning(kWarnSentenceTable);
    return;
  }
  capacity_ = kStep;
  // Entry 0 precedes the first sentence and entry count_ + 1 stays zeroed as an end mark, so an
  // empty table already needs two entries.
  entries_[0] = entries_[1] = SentenceEntry{};
}

SentenceTable::~SentenceTable() { TextFree(entries_); }

void SentenceTable::Reset() {
  count_ = 0;
  if (entries_) entries_[0] = entries_[1] = SentenceEntry{};
}

// Out-of-range positions are clamped, not refused. With 3 entries and after = 1, entries 2 and 3
// move to 3 and 4, the new one becomes entry 2 and entry 5 is cleared as the end mark.
int SentenceTable::Insert(int after, std::uint16_t status, std::int16_t value, std::int16_t tagList) {
  if (!entries_) return -1;
  after = std::clamp(after, 0, count_);
  // Grows early, since the shifted entries and the end mark need slots beyond count_.
  if (count_ + 10 > capacity_) {
    auto* grown = static_cast<SentenceEntry*>(TextRealloc(entries_, (capacity_ + kStep) * sizeof(SentenceEntry)));
    if (!grown) {
      TextWarning(kWarnSentenceTable);
      return -1;
    }
    entries_ = grown;
    capacity_ += kStep;
  }
  std::memmove(entries_ + after + 2, entries_ + after + 1, (count_ - after) * sizeof(SentenceEntry));
  entries_[after + 1] = SentenceEntry{status, value, tagList};
  ++count_;
  entries_[count_ + 1] = SentenceEntry{};
  return 0;
}

// Also clamps, so a number past the end deletes the last entry. An empty table is left alone and
// still returns 0.
int SentenceTable::Delete(int n) {
  if (!entries_ || count_ == 0) return 0;
  n = std::clamp(n, 1, count_);
  std::memmove(entries_ + n, entries_ + n + 1, (count_ - n) * sizeof(SentenceEntry));
  --count_;
  entries_[count_ + 1] = SentenceEntry{};
  return 0;
}

// ---- GapBuffer ----

GapBuffer::GapBuffer(const char* name, std::uint16_t tableStep, std::uint32_t gapStep)
    : name_(name ? name : ""), tableStep_(tableStep ? tableStep : 1), gapStep_(gapStep ? gapStep : 1) {
  // Two offsets more than the record capacity: one for the gap's own slot and one for the end of
  // the block.
  offsets_ = static_cast<std::uint32_t*>(TextAlloc(tableStep_ * 4u + 8u));
  if (!offsets_) {
    TextWarning(kWarnIndexInit);
    return;
  }
  tableCapacity_ = tableStep_;
  data_ = static_cast<std::uint16_t*>(TextAlloc(gapStep_ * 2u));
  if (!data_) {
    TextWarning(kWarnDataInit);
    return;
  }
  dataUnits_ = gapStep_;
  Reset();
}

GapBuffer::~GapBuffer() {
  TextFree(offsets_);
  TextFree(data_);
}

void GapBuffer::Reset() {
  if (!Usable()) return;
  count_ = 0;
  gapIndex_ = 0;
  offsets_[0] = 0;
  offsets_[1] = dataUnits_;  // the whole block is gap again
}

// Puts the gap right after record g. The gap takes slot gapIndex_ of offsets_, so records up to it
// use slot n - 1 and later ones slot n. For records of 3 and 4 units and a gap of 10 at the end,
// the offsets are 0, 3, 7, 17; moving the gap to g = 1 gives 0, 3, 13, 17.
int GapBuffer::MoveGap(std::uint32_t g) {
  if (!Usable()) return -1;
  if (g > count_) return -1;
  if (g == gapIndex_) return 0;
  const std::uint32_t d = GapSize();
  if (g < gapIndex_) {
    std::memmove(data_ + offsets_[g] + d, data_ + offsets_[g], (offsets_[gapIndex_] - offsets_[g]) * 2u);
    // Runs downwards so that each offset is read before it is overwritten; the opposite move below
    // runs upwards for the same reason.
    for (std::uint32_t k = gapIndex_; k > g; --k) offsets_[k] = offsets_[k - 1] + d;
  } else {
    std::memmove(data_ + offsets_[gapIndex_], data_ + offsets_[gapIndex_ + 1],
                 (offsets_[g + 1] - offsets_[gapIndex_ + 1]) * 2u);
    for (std::uint32_t k = gapIndex_ + 1; k <= g; ++k) offsets_[k] = offsets_[k + 1] - d;
  }
  gapIndex_ = g;
  return 0;
}

// Makes room for one more record of n units without changing any record's contents. If replacing
// is nonzero, that record's units count as free, since they join the gap when it is deleted.
// Returns -1 if unusable, -2 if the offset table can't grow and -3 if the data can't. Growth may
// move data_, so pointers from Get become stale.
int GapBuffer::EnsureRoom(std::uint32_t n, std::uint32_t replacing) {
  if (!Usable()) return -1;
  if (tableCapacity_ - count_ <= 1) {
    const std::uint32_t cap = tableCapacity_ + tableStep_;
    auto* grown = static_cast<std::uint32_t*>(TextRealloc(offsets_, cap * 4u + 8u));
    if (!grown) {
      TextWarning(kWarnIndexGrow);
      return -2;
    }
    offsets_ = grown;
    tableCapacity_ = cap;
  }
  // GetLength gives -1 for a bad number, which would turn into a huge unsigned value without the
  // max.
  const std::uint32_t freed = replacing ? static_cast<std::uint32_t>(std::max(GetLength(replacing), 0)) : 0;
  // The gap must stay larger than n + 1. With a gap of 5, replacing 4 units by 7 fits, as 9 > 8,
  // but inserting 7 needs growth.
  if (GapSize() + freed <= n + 1) {
    std::uint32_t add = gapStep_;
    while (GapSize() + freed + add <= n + 1) add += gapStep_;
    const std::uint32_t units = dataUnits_ + add;
    auto* grown = static_cast<std::uint16_t*>(TextRealloc(data_, units * 2u));
    if (!grown) {
      TextWarning(kWarnDataGrow);
      return -3;
    }
    data_ = grown;
    dataUnits_ = units;
    // The new units join the gap, which moves to the end to meet them.
    MoveGap(count_);
    offsets_[count_ + 1] += add;
  }
  return 0;
}

template <class Write>
int GapBuffer::InsertWith(std::uint32_t after, std::uint32_t n, Write write) {
  if (!Usable() || after > count_) return -1;
  if (int r = EnsureRoom(n); r < 0) return r;
  MoveGap(after);
  // The address is taken only now, because both EnsureRoom and MoveGap can change it.
  write(data_ + offsets_[after]);
  std::memmove(offsets_ + after + 2, offsets_ + after + 1, (count_ - after + 1) * 4u);
  offsets_[after + 1] = offsets_[after] + n;
  ++count_;
  gapIndex_ = after + 1;
  return 0;
}

// units must not point into this buffer, since making room can move or overwrite what it points
// to.
int GapBuffer::Insert(std::uint32_t after, const std::uint16_t* units, std::uint32_t n) {
  return InsertWith(after, n, [&](std::uint16_t* p) {
    if (n) std::memcpy(p, units, n * 2u);
  });
}

int GapBuffer::InsertFilled(std::uint32_t after, std::uint16_t first, std::uint16_t fill, std::uint32_t n) {
  return InsertWith(after, n, [&](std::uint16_t* p) {
    if (n) p[0] = first;
    for (std::uint32_t i = 1; i < n; ++i) p[i] = fill;
  });
}

// With the gap right behind the record, dropping the offset between them merges the two. From
// offsets 0, 3, 7, 17, deleting record 2 leaves 0, 3, 17. The units themselves aren't cleared.
int GapBuffer::Delete(std::uint32_t n) {
  if (!Usable() || n == 0 || n > count_) return -1;
  MoveGap(n);
  std::memmove(offsets_ + n, offsets_ + n + 1, (count_ + 1 - n) * 4u);
  --count_;
  gapIndex_ = n - 1;
  return 0;
}

int GapBuffer::Replace(std::uint32_t n, const std::uint16_t* units, std::uint32_t len) {
  if (!Usable() || n == 0 || n > count_) return -1;
  // Reserving before Delete keeps the old record if memory runs out, and means the Insert below
  // needs no growth.
  if (int r = EnsureRoom(len, n); r < 0) return r;
  Delete(n);
  return Insert(n - 1, units, len);
}

int GapBuffer::ReplaceFilled(std::uint32_t n, std::uint16_t first, std::uint16_t fill, std::uint32_t len) {
  if (!Usable() || n == 0 || n > count_) return -1;
  if (int r = EnsureRoom(len, n); r < 0) return r;
  Delete(n);
  return InsertFilled(n - 1, first, fill, len);
}

// Returns the record's length in units, or -1 with *out null for a bad number. The pointer goes
// straight into the buffer and holds only until the next edit.
int GapBuffer::Get(std::uint32_t n, std::uint16_t** out) const {
  if (out) *out = nullptr;
  if (!Usable() || n == 0 || n > count_) return -1;
  const std::uint32_t s = Slot(n);
  if (out) *out = data_ + offsets_[s];
  return static_cast<int>(offsets_[s + 1] - offsets_[s]);
}

std::uint16_t* GapBuffer::GetPointer(std::uint32_t n) const {
  std::uint16_t* p = nullptr;
  Get(n, &p);
  return p;
}

int GapBuffer::GetLength(std::uint32_t n) const { return Get(n, nullptr); }

// Returns int so that a stored 0xFFFF stays distinct from -1, which stands for a missing or empty
// record.
int GapBuffer::GetFirstUnit(std::uint32_t n) const {
  std::uint16_t* p = nullptr;
  return Get(n, &p) > 0 ? p[0] : -1;
}

int GapBuffer::SetFirstUnit(std::uint32_t n, std::uint16_t unit) {
  std::uint16_t* p = nullptr;
  if (Get(n, &p) < 1) return -1;
  p[0] = unit;
  return 0;
}

// ---- LineTable ----

LineTable::LineTable(std::uint16_t flags, std::int16_t role, std::uint32_t gapStep) : flags_(flags), role_(role) {
  text_ = new GapBuffer("fText", kTableStep, gapStep);
  if (flags & kHasAttrs) attr_ = new GapBuffer("fAtrb", kTableStep, gapStep);
  if (flags & kHasUsers) user_ = new GapBuffer("fUser", kTableStep, gapStep);
}

LineTable::~LineTable() {
  delete text_;
  delete attr_;
  delete user_;
}

void LineTable::Reset() {
  for (GapBuffer* b : {text_, attr_, user_})
    if (b) b->Reset();
}

// Shared by insert and replace. Returns the units stored for the text, head included, so an empty
// line gives 1.
int LineTable::Put(int n, const LineString& line, bool replace) {
  if (!text_ || !text_->Usable()) return -1;
  if (!line.HasCodes()) return -1;
  const auto len = static_cast<std::uint32_t>(line.Length());
  static const std::uint16_t kZero = 0;
  struct Entry { GapBuffer* buf; const std::uint16_t* units; std::uint32_t n; };
  Entry entries[3] = {{text_, line.Codes(), len + 1}, {attr_, line.Attrs(), len + 1}, {user_, line.Users(), len + 1}};
  // A missing array is stored as a single zero unit, so that record numbers stay equal in all
  // buffers.
  for (Entry& e : entries)
    if (!e.units) e.units = &kZero, e.n = 1;
  const std::uint32_t at = static_cast<std::uint32_t>(n);
  // Inserting accepts 0 to the line count, as n is the line to insert after; replacing needs an
  // existing line, from 1.
  if (n < 0 || (replace ? (n < 1 || n > GetCount()) : n > GetCount())) return -1;
  // Room first in every buffer, so that no buffer changes when one fails.
  for (const Entry& e : entries)
    if (e.buf) {
      if (!e.buf->Usable()) return -1;
      if (int r = e.buf->EnsureRoom(e.n, replace ? at : 0); r < 0) return r;
    }
  for (const Entry& e : entries)
    if (e.buf) replace ? e.buf->Replace(at, e.units, e.n) : e.buf->Insert(at, e.units, e.n);
  return static_cast<int>(len + 1);
}

int LineTable::InsertLine(int after, const LineString& line) { return Put(after, line, false); }
int LineTable::ReplaceLine(int n, const LineString& line) { return Put(n, line, true); }

int LineTable::DeleteLine(int n) {
  if (n < 1 || n > GetCount()) return -1;
  for (GapBuffer* b : {text_, attr_, user_})
    if (b) b->Delete(static_cast<std::uint32_t>(n));
  return 0;
}

int LineTable::GetLine(int n, LineString* line) const {
  if (!text_) return -1;
  std::uint16_t* codes = nullptr;
  const int len = text_->Get(static_cast<std::uint32_t>(n), &codes);
  if (len < 1) return -1;
  std::uint16_t* attrs = nullptr;
  std::uint16_t* users = nullptr;
  // A length that differs from the text's marks a one-unit placeholder. For a line of 5 characters
  // the text has 6 units and the placeholder 1, so the array is passed on as null.
  if (attr_ && attr_->Get(static_cast<std::uint32_t>(n), &attrs) != len) attrs = nullptr;
  if (user_ && user_->Get(static_cast<std::uint32_t>(n), &users) != len) users = nullptr;
  return line->SetFromArrays(codes, attrs, users, len);
}

// A missing line gives 0, the same as a head with no bits set.
std::uint16_t LineTable::GetHead(int n) const {
  const int u = text_ ? text_->GetFirstUnit(static_cast<std::uint32_t>(n)) : -1;
  return u < 0 ? 0 : static_cast<std::uint16_t>(u);
}

int LineTable::GetLength(int n) const {
  if (!text_) return -1;
  const int len = text_->GetLength(static_cast<std::uint32_t>(n));
  return len < 1 ? -1 : len - 1;
}

// Sums byte widths from character from to the end of the line. Values below 1 start at the first
// character, and a missing line gives 0.
int LineTable::GetByteLength(int n, int from) const {
  std::uint16_t* p = nullptr;
  const int len = text_ ? text_->Get(static_cast<std::uint32_t>(n), &p) : -1;
  if (from == 0) from = 1;
  int bytes = 0;
  for (int i = std::max(from, 1); i < len; ++i) bytes += CodeByteLength(p[i]);
  return bytes;
}

int LineTable::IsDoubleByte(int n, int pos) const {
  std::uint16_t* p = nullptr;
  const int len = text_ ? text_->Get(static_cast<std::uint32_t>(n), &p) : -1;
  if (pos < 1 || pos >= len) return -1;
  return IsDoubleByteCode(p[pos]) ? 1 : 0;
}

// Returns the record length including the head. Invalid positions leave the cell untouched.
int LineTable::GetCell(int n, int pos, CharCell* cell) const {
  std::uint16_t* p = nullptr;
  const int len = text_ ? text_->Get(static_cast<std::uint32_t>(n), &p) : -1;
  if (len < 1 || pos < 1 || pos > len) return -1;
  cell->flags = p[0] & kLineFlags;
  // One past the last character, the cell is filled as a line feed but the result is still -1, so
  // callers can use the cell and still see the end of the line.
  if (pos == len) {
    cell->code = 0x0A00;
    cell->attribute = 0;
    cell->user = 0;
    return -1;
  }
  cell->code = p[pos];
  std::uint16_t* a = nullptr;
  std::uint16_t* u = nullptr;
  const bool hasA = attr_ && (p[0] & kHasAttrs) && attr_->Get(static_cast<std::uint32_t>(n), &a) == len;
  const bool hasU = user_ && (p[0] & kHasUsers) && user_->Get(static_cast<std::uint32_t>(n), &u) == len;
  cell->attribute = hasA ? a[pos] : 0;
  cell->user = hasU ? u[pos] : 0;
  return len;
}

// Without a kind bit it returns the text record. If both bits are set, attributes win. The length
// includes the head, and a line without that array gives its one-unit placeholder.
int LineTable::GetBuffer(int n, std::uint16_t kind, std::uint16_t** out) const {
  GapBuffer* b = nullptr;
  if (!(kind & kLineFlags)) b = text_;
  else if (kind & kHasAttrs) b = attr_;
  else if (kind & kHasUsers) b = user_;
  if (!b) {
    if (out) *out = nullptr;
    return -1;
  }
  return b->Get(static_cast<std::uint32_t>(n), out);
}

std::uint16_t LineTable::GetAttr(int n, int pos) const {
  std::uint16_t* a = nullptr;
  if (!attr_ || !(GetHead(n) & kHasAttrs)) return kDefaultAttr;
  const int len = attr_->Get(static_cast<std::uint32_t>(n), &a);
  return pos >= 1 && pos < len ? a[pos] : kDefaultAttr;
}

std::uint16_t LineTable::GetUser(int n, int pos) const {
  std::uint16_t* u = nullptr;
  if (!user_ || !(GetHead(n) & kHasUsers)) return 0;
  const int len = user_->Get(static_cast<std::uint32_t>(n), &u);
  return pos >= 1 && pos < len ? u[pos] : 0;
}

// The first write to a line without this array creates it, keeping the line's other kind as it is.
// Position 0 is accepted and writes the head unit of that array's record.
int LineTable::SetWord(GapBuffer* buf, std::uint16_t bit, int n, int pos, std::uint16_t value) {
  if (!buf || n < 1 || n > GetCount()) return -1;
  const std::uint16_t head = GetHead(n);
  if (!(head & bit))
    if (int r = SetLineKinds(n, static_cast<std::uint16_t>((head & kLineFlags) | bit)); r < 0) return r;
  // Fetched after SetLineKinds, which can move the buffer's data.
  std::uint16_t* p = nullptr;
  const int len = buf->Get(static_cast<std::uint32_t>(n), &p);
  if (len < 1 || pos < 0 || pos >= len) return -1;
  p[pos] = value;
  return len;
}

int LineTable::SetAttr(int n, int pos, std::uint16_t value) { return SetWord(attr_, kHasAttrs, n, pos, value); }
int LineTable::SetUser(int n, int pos, std::uint16_t value) { return SetWord(user_, kHasUsers, n, pos, value); }

// Stops at the first position that can't be written and still returns 0, so a range is cut at the
// line end. On a line of 5 characters, from = 4 with count = 10 sets 4 and 5.
int LineTable::SetAttrRange(int n, int from, int count, std::uint16_t value) {
  for (std::int16_t i = 0; i < count; ++i)
    if (SetAttr(n, static_cast<std::int16_t>(from + i), value) < 0) break;
  return 0;
}

int LineTable::SetUserRange(int n, int from, int count, std::uint16_t value) {
  for (std::int16_t i = 0; i < count; ++i)
    if (SetUser(n, static_cast<std::int16_t>(from + i), value) < 0) break;
  return 0;
}

// Adds or drops the attribute and user arrays of a line to match flags. For a line of 5
// characters, adding one turns a 1-unit placeholder into 6 units; dropping one does the reverse
// and loses the values.
int LineTable::SetLineKinds(int n, std::uint16_t flags) {
  if (!text_ || n < 1 || n > GetCount()) return -1;
  const auto at = static_cast<std::uint32_t>(n);
  const int len = text_->GetLength(at);
  struct Kind { GapBuffer* buf; std::uint16_t bit; std::uint16_t fill; };
  for (Kind k : {Kind{attr_, kHasAttrs, kDefaultAttr}, Kind{user_, kHasUsers, 0}}) {
    // Read again for each kind, because the previous pass may have changed a bit in it.
    const std::uint16_t head = GetHead(n);
    const bool want = flags & k.bit, has = head & k.bit;
    if (want == has) continue;
    if (!k.buf) return -1;
    // The record's own head unit is carried over; only the units behind it are filled or cut.
    const int first = std::max(k.buf->GetFirstUnit(at), 0);
    const int r = want ? k.buf->ReplaceFilled(at, static_cast<std::uint16_t>(first), k.fill, static_cast<std::uint32_t>(len))
                       : k.buf->ReplaceFilled(at, static_cast<std::uint16_t>(first), 0, 1);
    if (r < 0) return r;
    const std::uint16_t newHead = want ? (head | k.bit) : (head & static_cast<std::uint16_t>(~k.bit));
    // The bit changes only once the array has been resized, so a failed resize leaves the head
    // describing what is really stored.
    if (int w = text_->SetFirstUnit(at, newHead); w < 0) return w;
  }
  return 0;
}

// Counts allocated capacity, gap included, not the units in use. The 8 bytes are the two extra
// offsets of each table.
std::size_t LineTable::MemoryBytes() const {
  std::size_t bytes = 0;
  for (GapBuffer* b : {text_, attr_, user_})
    if (b) bytes += b->DataUnits() * 2u + b->TableCapacity() * 4u + 8u;
  return bytes;
}

}  // namespace textlib
