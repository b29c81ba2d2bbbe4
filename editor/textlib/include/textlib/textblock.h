// The storage under the sentence store: the table of per-sentence entries,
// a gap buffer of 16-bit strings, and a line table of three gap buffers
// (codes, attribute words, user words) holding one side of a document.
//
// Every operation either completes or leaves the object as it was: growth
// is done before anything moves, and a failed growth keeps the old block.
#pragma once
#include <cstdint>
#include <string>

#include "textlib/linestring.h"

namespace textlib {

struct SentenceEntry {
  std::uint16_t status = 0;
  std::int16_t value = 0;    // the sentence's kind word, saved with documents
  std::int16_t tagList = 0;  // 1-based TagList number in the phrase table; 0 none
  bool operator==(const SentenceEntry&) const = default;
};

// Entries 1..count; entry 0 and the entry after the last are always zero.
class SentenceTable {
 public:
  static constexpr int kStep = 1000;
  SentenceTable();
  ~SentenceTable();
  SentenceTable(const SentenceTable&) = delete;
  SentenceTable& operator=(const SentenceTable&) = delete;

  void Reset();
  // Entry after + 1 (after clamped to the count); 0, or -1 (warning 40070)
  // when the table cannot grow.
  int Insert(int after, std::uint16_t status, std::int16_t value, std::int16_t tagList);
  int Insert(int after, const SentenceEntry& e) { return Insert(after, e.status, e.value, e.tagList); }
  // n clamped to 1..count; 0.
  int Delete(int n);
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  std::uint16_t GetStatus(int n) const { return Valid(n) ? entries_[n].status : 0; }
  void SetStatus(int n, std::uint16_t s) {
    if (Valid(n)) entries_[n].status = s;
  }
  // Entry n; null outside 1..count.
  SentenceEntry* At(int n) { return Valid(n) ? &entries_[n] : nullptr; }
  const SentenceEntry* At(int n) const { return Valid(n) ? &entries_[n] : nullptr; }
  // Entry n including the sentinels 0 and count + 1.
  SentenceEntry Raw(int n) const { return entries_ && n >= 0 && n <= count_ + 1 ? entries_[n] : SentenceEntry{}; }

 private:
  bool Valid(int n) const { return entries_ && n >= 1 && n <= count_; }
  int count_ = 0;
  int capacity_ = 0;
  SentenceEntry* entries_ = nullptr;
};

// Strings of 16-bit units numbered from 1, kept in one block with an offset
// table and a movable gap (slot gapIndex). Pointers from Get stay valid
// until the next change of the same buffer.
class GapBuffer {
 public:
  GapBuffer(const char* name, std::uint16_t tableStep, std::uint32_t gapStep);
  ~GapBuffer();
  GapBuffer(const GapBuffer&) = delete;
  GapBuffer& operator=(const GapBuffer&) = delete;

  bool Usable() const { return offsets_ && data_; }
  void Reset();
  // 0; -1 bad position or unusable; -2 offset table, -3 data growth failed.
  int Insert(std::uint32_t after, const std::uint16_t* units, std::uint32_t n);
  int InsertFilled(std::uint32_t after, std::uint16_t first, std::uint16_t fill, std::uint32_t n);
  int Delete(std::uint32_t n);
  // Delete then insert in the same place; on failure string n is unchanged.
  int Replace(std::uint32_t n, const std::uint16_t* units, std::uint32_t len);
  int ReplaceFilled(std::uint32_t n, std::uint16_t first, std::uint16_t fill, std::uint32_t len);
  // Makes an insertion of n units (or a replacement of string `replacing`
  // by n units) unable to fail; the result of the growth.
  int EnsureRoom(std::uint32_t n, std::uint32_t replacing = 0);

  int Get(std::uint32_t n, std::uint16_t** out) const;
  std::uint16_t* GetPointer(std::uint32_t n) const;
  int GetLength(std::uint32_t n) const;
  int GetFirstUnit(std::uint32_t n) const;
  int SetFirstUnit(std::uint32_t n, std::uint16_t unit);
  int MoveGap(std::uint32_t g);

  std::uint32_t Count() const { return count_; }
  std::uint32_t GapIndex() const { return gapIndex_; }
  std::uint32_t GapSize() const { return Usable() ? offsets_[gapIndex_ + 1] - offsets_[gapIndex_] : 0; }
  std::uint32_t TableCapacity() const { return tableCapacity_; }
  // Units allocated in the data block.
  std::uint32_t DataUnits() const { return dataUnits_; }
  const std::string& Name() const { return name_; }

 private:
  std::uint32_t Slot(std::uint32_t n) const { return n <= gapIndex_ ? n - 1 : n; }
  template <class Write>
  int InsertWith(std::uint32_t after, std::uint32_t n, Write write);

  std::string name_;
  std::uint32_t count_ = 0;
  std::uint32_t gapIndex_ = 0;
  std::uint32_t* offsets_ = nullptr;
  std::uint16_t tableStep_;
  std::uint32_t tableCapacity_ = 0;
  std::uint16_t* data_ = nullptr;
  std::uint32_t dataUnits_ = 0;
  std::uint32_t gapStep_;
};

// One side of a document (or the undo copies): line n is string n of each
// of "fText" (head word and codes), "fAtrb" and "fUser" (length + 1 words
// when the head has the array's bit, else one word).
class LineTable {
 public:
  static constexpr std::uint16_t kTableStep = 100;
  static constexpr std::uint32_t kGapStep = 0x4000;
  LineTable(std::uint16_t flags, std::int16_t role, std::uint32_t gapStep = kGapStep);
  ~LineTable();
  LineTable(const LineTable&) = delete;
  LineTable& operator=(const LineTable&) = delete;

  void Reset();
  int GetCount() const { return text_ ? static_cast<int>(text_->Count()) : 0; }
  // The text entry's length (line length + 1), or a negative error; a
  // failure in any buffer leaves every buffer as it was.
  int InsertLine(int after, const LineString& line);
  int ReplaceLine(int n, const LineString& line);
  int DeleteLine(int n);
  int GetLine(int n, LineString* line) const;
  std::uint16_t GetHead(int n) const;
  int GetLength(int n) const;
  int GetByteLength(int n, int from) const;
  int IsDoubleByte(int n, int pos) const;
  int GetCell(int n, int pos, CharCell* cell) const;
  int GetBuffer(int n, std::uint16_t kind, std::uint16_t** out) const;
  std::uint16_t GetAttr(int n, int pos) const;
  std::uint16_t GetUser(int n, int pos) const;
  int SetAttr(int n, int pos, std::uint16_t value);
  int SetUser(int n, int pos, std::uint16_t value);
  int SetAttrRange(int n, int from, int count, std::uint16_t value);
  int SetUserRange(int n, int from, int count, std::uint16_t value);
  int SetLineKinds(int n, std::uint16_t flags);

  std::uint16_t Flags() const { return flags_; }
  std::int16_t Role() const { return role_; }
  // Bytes held by the three buffers' blocks and offset tables.
  std::size_t MemoryBytes() const;

 private:
  int Put(int n, const LineString& line, bool replace);
  int SetWord(GapBuffer* buf, std::uint16_t bit, int n, int pos, std::uint16_t value);

  std::uint16_t flags_;
  std::int16_t role_;
  GapBuffer* text_ = nullptr;
  GapBuffer* attr_ = nullptr;
  GapBuffer* user_ = nullptr;
};

}  // namespace textlib
