/*
 * Keeps variable-length records in a temporary file, with a table in memory that says where each
 * one lies, and optionally paragraph texts in a memory pool. The table holds the live entries
 * first and the parked ones, deleted but restorable, right behind them. New and outgrown records
 * go to the end of the file, and once dead bytes outweigh live ones the file is rewritten. Opening
 * a store creates its file and closing it removes the file. Most failures leave a code in the
 * store's error field, which the next call that can fail resets.
 */
#include "textlib/workstore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "textlib/textmem.h"

namespace textlib {
namespace {

constexpr std::uint32_t kIndexStart = 256;
constexpr std::uint32_t kParagraphStart = 256;

// One set for the whole process. A store builds its path from it when it opens, so a later change
// affects only stores opened afterwards.
struct Settings {
  std::string root;
  std::string prefix = "#JE";
};

Settings& Config() {
  static Settings s;
  return s;
}

// Rounds up to a multiple of 32: 0 stays 0, 32 stays 32 and 33 becomes 64.
std::uint32_t Padded(std::uint32_t n) { return (n + 31u) & ~31u; }
// The slot follows from the current lengths, not from the space first written. A 100-byte record
// (slot 128) cut to 20 bytes counts as 32 from then on, and the rest is dead space.
std::uint32_t Slot(const WorkRecordEntry& e) { return Padded(e.firstLength + e.secondLength); }

int Fail(WorkStore* s, std::int32_t code) {
  s->error = code;
  return 0;
}

// Writes the strings at offset, padded to 32 bytes when pad is set.
std::int32_t WriteAt(std::FILE* f, std::uint32_t offset, const void* a, std::uint32_t na, const void* b,
                     std::uint32_t nb, bool pad) {
  if (na + nb == 0) return common::kErrNone;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return common::kErrFileSeek;
  static const char kZeros[32] = {};
  // 40 bytes get 24 zeros to fill a 64-byte slot. The fill is at most 31, so kZeros is long
  // enough.
  const std::uint32_t fill = pad ? Padded(na + nb) - (na + nb) : 0;
  // Flushing here lets a failed write show up before the caller changes its index.
  if ((na && std::fwrite(a, 1, na, f) != na) || (nb && std::fwrite(b, 1, nb, f) != nb) ||
      (fill && std::fwrite(kZeros, 1, fill, f) != fill) || std::fflush(f) != 0)
    return common::kErrFileWrite;
  return common::kErrNone;
}

std::int32_t ReadAt(std::FILE* f, std::uint32_t offset, void* out, std::uint32_t n) {
  if (n == 0) return common::kErrNone;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return common::kErrFileSeek;
  return std::fread(out, 1, n, f) == n ? common::kErrNone : common::kErrFileRead;
}

// Doubles the table until need fits, so 257 entries give 512. On failure the old table stays
// valid, because TextRealloc keeps the old block when it returns null.
bool GrowIndex(WorkStore* s, std::uint32_t need) {
  if (need <= s->capacity) return true;
  std::uint32_t cap = std::max(s->capacity, kIndexStart);
  while (cap < need) cap *= 2;
  auto* grown = static_cast<WorkRecordEntry*>(TextRealloc(s->index, cap * sizeof(WorkRecordEntry)));
  if (!grown) return false;
  s->index = grown;
  s->capacity = cap;
  return true;
}

// Rewrites the file with only the records the index holds. A failure leaves
// the old file and index as they were.
void Compact(WorkStore* s) {
  const std::string tmp = s->path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w+b");
  if (!f) return;
  // Parked records are copied too, since WorkStoreMoveRecord may still bring them back.
  const std::uint32_t total = s->count + s->parked;
  std::vector<std::uint32_t> offsets(total);
  std::vector<char> data;
  std::uint32_t end = 0;
  bool ok = true;
  for (std::uint32_t i = 0; i < total && ok; ++i) {
    const WorkRecordEntry& e = s->index[i];
    const std::uint32_t n = e.firstLength + e.secondLength;
    // New offsets are held aside until the rename succeeds, because the index must match the old
    // file until then.
    offsets[i] = end;
    if (n == 0) continue;
    data.resize(n);
    ok = ReadAt(s->stream, e.offset, data.data(), n) == common::kErrNone &&
         WriteAt(f, end, data.data(), n, nullptr, 0, true) == common::kErrNone;
    end += Padded(n);
  }
  if (!ok || std::rename(tmp.c_str(), s->path.c_str()) != 0) {
    std::fclose(f);
    std::remove(tmp.c_str());
    return;
  }
  // The new stream stays open across the rename and now refers to the file at s->path, so it
  // simply takes the old stream's place.
  std::fclose(s->stream);
  s->stream = f;
  for (std::uint32_t i = 0; i < total; ++i) s->index[i].offset = offsets[i];
  s->fileEnd = end;
  ++s->compactions;
}

void CompactWhenMostlyDead(WorkStore* s) {
  const std::uint32_t live = WorkStoreLiveBytes(s);
  // With 320 live bytes, a 640-byte file stays and a 672-byte one is rewritten. The subtraction
  // can't wrap, since each slot lies inside space already counted in fileEnd.
  if (s->fileEnd - live > live) Compact(s);
}

// Only live entries pass; parked ones lie at count and beyond.
bool ValidIndex(const WorkStore* s, int index) { return index >= 0 && static_cast<std::uint32_t>(index) < s->count; }

}  // namespace

void WorkStoreSetFolder(const char* installRoot) { Config().root = installRoot ? installRoot : ""; }
void WorkStoreSetPrefix(const char* prefix) { Config().prefix = prefix ? prefix : "#JE"; }

std::string WorkStorePath(std::uint32_t number) {
  char name[32];
  // Keeps five digits of the number: with the default prefix, 7 gives #JE00007 and 123456 gives
  // #JE23456.
  std::snprintf(name, sizeof name, "%s%05u", Config().prefix.c_str(), number % 100000u);
  return WorkFolderFile(name);
}

std::string WorkFolderFile(const std::string& name) {
  return Config().root.empty() ? name : Config().root + "/work/" + name;
}

// The caller owns the result and gives it to WorkStoreClose. Any failed allocation or a file that
// can't be opened ends in the same cleanup and a null return.
WorkStore* WorkStoreOpen(std::uint32_t number, bool withParagraphs) {
  auto* s = new (std::nothrow) WorkStore;
  if (!s) return nullptr;
  s->number = number;
  s->path = WorkStorePath(number);
  s->index = static_cast<WorkRecordEntry*>(TextAlloc(kIndexStart * sizeof(WorkRecordEntry)));
  if (withParagraphs) s->paragraphs = static_cast<ParagraphEntry*>(TextAlloc(kParagraphStart * sizeof(ParagraphEntry)));
  // Mode w+b empties a file already at this path, so a store starts without records.
  s->stream = s->index && (s->paragraphs || !withParagraphs) ? std::fopen(s->path.c_str(), "w+b") : nullptr;
  if (!s->stream) {
    TextFree(s->index);
    TextFree(s->paragraphs);
    delete s;
    return nullptr;
  }
  s->capacity = kIndexStart;
  // A capacity of 0 marks a store without a paragraph table; the paragraph calls test for it.
  s->paragraphCapacity = withParagraphs ? kParagraphStart : 0;
  TextBufInit(&s->pool);
  return s;
}

void WorkStoreClose(WorkStore* s) {
  if (!s) return;
  if (s->stream) std::fclose(s->stream);
  std::remove(s->path.c_str());
  TextBufFree(&s->pool);
  TextFree(s->index);
  TextFree(s->paragraphs);
  delete s;
}

// Inserts after index, so -1 puts the record in front. With 3 records, index 2 appends and 3 is
// refused. Each length must fit the entry's 16-bit field.
int WorkStoreInsertRecord(WorkStore* s, int index, std::int16_t key, const void* first, std::uint32_t firstLength,
                          const void* second, std::uint32_t secondLength) {
  s->error = 0;
  if (index < -1 || index >= static_cast<int>(s->count) || firstLength > 0xFFFF || secondLength > 0xFFFF)
    return Fail(s, common::kErrBadArgument);
  if (!GrowIndex(s, s->count + s->parked + 1)) return Fail(s, common::kErrNoMemory);
  // The file is written before the index changes, so a failed write adds no entry.
  if (std::int32_t r = WriteAt(s->stream, s->fileEnd, first, firstLength, second, secondLength, true)) return Fail(s, r);
  const std::uint32_t at = static_cast<std::uint32_t>(index + 1);
  // The shift covers the parked entries as well, which have to stay directly behind the live ones.
  std::memmove(s->index + at + 1, s->index + at, (s->count + s->parked - at) * sizeof(WorkRecordEntry));
  s->index[at] = WorkRecordEntry{s->fileEnd, static_cast<std::uint16_t>(secondLength), key,
                                 static_cast<std::uint16_t>(firstLength)};
  s->fileEnd += Padded(firstLength + secondLength);
  ++s->count;
  return 1;
}

int WorkStoreUpdateRecord(WorkStore* s, int index, const void* first, std::uint32_t firstLength, const void* second,
                          std::uint32_t secondLength) {
  s->error = 0;
  // An index out of range returns 0 but leaves error at 0, unlike the other failures.
  if (!ValidIndex(s, index)) return 0;
  if (firstLength > 0xFFFF || secondLength > 0xFFFF) return Fail(s, common::kErrBadArgument);
  WorkRecordEntry& e = s->index[index];
  const std::uint32_t n = firstLength + secondLength;
  // A 40-byte record has a 64-byte slot: 60 bytes are written in place, while 70 go to the end of
  // the file in a new 96-byte slot. Only a move needs padding, as the old slot already exists in
  // full.
  const bool moves = n > Slot(e);
  const std::uint32_t offset = moves ? s->fileEnd : e.offset;
  if (std::int32_t r = WriteAt(s->stream, offset, first, firstLength, second, secondLength, moves)) return Fail(s, r);
  if (moves) s->fileEnd += Padded(n);
  e.offset = offset;
  e.firstLength = static_cast<std::uint16_t>(firstLength);
  e.secondLength = static_cast<std::uint16_t>(secondLength);
  // Must follow the entry's update, because compaction copies what the index describes.
  CompactWhenMostlyDead(s);
  return 1;
}

int WorkStoreReadRecord(WorkStore* s, int index, std::int16_t* key, void* first, std::uint32_t firstCapacity,
                        std::uint32_t* firstLength, void* second, std::uint32_t secondCapacity,
                        std::uint32_t* secondLength) {
  s->error = 0;
  if (!ValidIndex(s, index)) return 0;
  const WorkRecordEntry& e = s->index[index];
  // Both sizes are checked before any output is set, so a too small buffer yields no lengths.
  // Callers can pass null buffers first to learn them.
  if ((first && e.firstLength > firstCapacity) || (second && e.secondLength > secondCapacity))
    return Fail(s, common::kErrBufferTooSmall);
  if (key) *key = e.key;
  if (firstLength) *firstLength = e.firstLength;
  if (secondLength) *secondLength = e.secondLength;
  if (first)
    if (std::int32_t r = ReadAt(s->stream, e.offset, first, e.firstLength)) return Fail(s, r);
  if (second)
    if (std::int32_t r = ReadAt(s->stream, e.offset + e.firstLength, second, e.secondLength)) return Fail(s, r);
  return 1;
}

// Parks the record without touching the file and returns the new live count. Deleting index 1 of A
// B C gives A C | B; deleting index 0 next gives C | A B, so the latest deletion comes first.
int WorkStoreDeleteRecord(WorkStore* s, int index) {
  s->error = 0;
  if (!ValidIndex(s, index)) return -1;
  const WorkRecordEntry e = s->index[index];
  std::memmove(s->index + index, s->index + index + 1, (s->count - index - 1) * sizeof(WorkRecordEntry));
  s->index[--s->count] = e;
  ++s->parked;
  return static_cast<int>(s->count);
}

// Takes the most recently parked record back and puts it after index, then returns the new live
// count. From C | A B, index -1 gives A C | B. The table needs no growth, since the entry only
// changes sides.
int WorkStoreMoveRecord(WorkStore* s, int index) {
  s->error = 0;
  if (index < -1 || index >= static_cast<int>(s->count) || s->parked == 0) return -1;
  const WorkRecordEntry e = s->index[s->count];
  const std::uint32_t at = static_cast<std::uint32_t>(index + 1);
  std::memmove(s->index + at + 1, s->index + at, (s->count - at) * sizeof(WorkRecordEntry));
  s->index[at] = e;
  ++s->count;
  --s->parked;
  return static_cast<int>(s->count);
}

int WorkStoreDropRecord(WorkStore* s, int index) {
  s->error = 0;
  if (!ValidIndex(s, index)) return -1;
  // Closes the gap through the parked entries too, so the record is gone for good and can't be
  // moved back.
  std::memmove(s->index + index, s->index + index + 1, (s->count + s->parked - index - 1) * sizeof(WorkRecordEntry));
  --s->count;
  CompactWhenMostlyDead(s);
  return static_cast<int>(s->count);
}

void WorkStoreDropParked(WorkStore* s) {
  if (!s || s->parked == 0) return;
  s->parked = 0;
  CompactWhenMostlyDead(s);
}

// Counts whole slots, parked records included, so that the result compares directly with fileEnd.
std::uint32_t WorkStoreLiveBytes(const WorkStore* s) {
  std::uint32_t live = 0;
  for (std::uint32_t i = 0; i < s->count + s->parked; ++i) live += Slot(s->index[i]);
  return live;
}

int WorkStoreAppendText(WorkStore* s, const char* text, int length) {
  s->error = 0;
  if (length <= 0 || !text) return -1;
  const auto offset = static_cast<int>(s->pool.length);
  if (!TextBufAppend(&s->pool, text, static_cast<std::uint32_t>(length))) {
    s->error = common::kErrNoMemory;
    return -1;
  }
  return offset;
}

// Returns the paragraph's number, except that a first paragraph with text becomes the head and
// returns -1, the same value as a failure. An empty first paragraph returns 0 and leaves head
// alone.
int WorkStoreAddParagraph(WorkStore* s, const TextBuf* text) {
  s->error = 0;
  if (s->paragraphCapacity == 0) return -1;
  if (s->paragraphCount >= s->paragraphCapacity) {
    auto* grown = static_cast<ParagraphEntry*>(
        TextRealloc(s->paragraphs, s->paragraphCapacity * 2 * sizeof(ParagraphEntry)));
    if (!grown) {
      // A failed growth gives up the whole table. With capacity 0, later additions return -1 at
      // once.
      TextFree(s->paragraphs);
      s->paragraphs = nullptr;
      s->paragraphCapacity = s->paragraphCount = 0;
      s->error = common::kErrNoMemory;
      return -1;
    }
    s->paragraphs = grown;
    s->paragraphCapacity *= 2;
  }
  const int length = text && text->data ? static_cast<int>(text->length) : 0;
  // Offset -1 marks an empty paragraph, which takes no pool space.
  std::int32_t offset = -1;
  if (length > 0) {
    offset = WorkStoreAppendText(s, text->data, length);
    if (offset < 0) return -1;
  }
  s->paragraphs[s->paragraphCount] = ParagraphEntry{offset, offset < 0 ? 0 : length};
  const int number = static_cast<int>(s->paragraphCount++);
  if (number == 0 && offset >= 0) {
    s->head = 0;
    return -1;
  }
  return number;
}

int WorkStoreSetTail(WorkStore* s, const TextBuf* text) {
  const std::uint32_t before = s->paragraphCount;
  WorkStoreAddParagraph(s, text);
  // The count tells whether the paragraph was added, because the return value is -1 both for a
  // failure and for a first paragraph with text.
  if (s->paragraphCount > before) s->tail = static_cast<std::int16_t>(before);
  return 0;
}

// Returns 2 with text in out, 1 for an empty paragraph and 0 when there is none or it can't be
// read. out is emptied first in each case.
int WorkStoreGetParagraph(WorkStore* s, int number, TextBuf* out) {
  s->error = 0;
  TextBufClear(out);
  if (number < 0 || static_cast<std::uint32_t>(number) >= s->paragraphCount || !s->paragraphs) return 0;
  const ParagraphEntry& p = s->paragraphs[number];
  if (p.offset < 0) return 1;
  // The table may come from a document: its entries must lie in the pool.
  if (!s->pool.data || p.length < 0 || static_cast<std::uint64_t>(p.offset) + static_cast<std::uint64_t>(p.length) >
                                           s->pool.length)
    return 0;
  if (!TextBufAppend(out, s->pool.data + p.offset, static_cast<std::uint32_t>(p.length))) {
    s->error = common::kErrNoMemory;
    return 0;
  }
  return 2;
}

int WorkStoreGetHead(WorkStore* s, TextBuf* out) { return WorkStoreGetParagraph(s, s->head, out); }
int WorkStoreGetTail(WorkStore* s, TextBuf* out) { return WorkStoreGetParagraph(s, s->tail, out); }

void WorkStoreGetHeadTail(const WorkStore* s, std::int16_t* head, std::int16_t* tail) {
  if (head) *head = s->head;
  if (tail) *tail = s->tail;
}

void WorkStoreSetHeadTail(WorkStore* s, std::int16_t head, std::int16_t tail) {
  s->head = head;
  s->tail = tail;
}

std::uint32_t WorkStoreParagraphTableBytes(const WorkStore* s) { return s->paragraphCount * 8u; }

// Sizes the table for a given number of bytes, rounding up to whole 8-byte entries: 20 bytes make
// 3. The count becomes exactly that number, so a smaller size cuts the table short. A store
// without a table returns 1 unchanged.
int WorkStoreReserveParagraphs(WorkStore* s, std::uint32_t bytes) {
  s->error = 0;
  if (s->paragraphCapacity == 0) return 1;
  const std::uint32_t entries = (bytes + 7) / 8;
  if (entries > s->paragraphCapacity) {
    auto* grown = static_cast<ParagraphEntry*>(TextRealloc(s->paragraphs, entries * sizeof(ParagraphEntry)));
    if (!grown) {
      TextFree(s->paragraphs);
      s->paragraphs = nullptr;
      s->paragraphCapacity = s->paragraphCount = 0;
      s->error = common::kErrNoMemory;
      return 0;
    }
    s->paragraphs = grown;
    s->paragraphCapacity = entries;
  }
  // Entries beyond the old count are reset, since the grown memory holds no defined values.
  for (std::uint32_t i = s->paragraphCount; i < entries; ++i) s->paragraphs[i] = ParagraphEntry{};
  s->paragraphCount = entries;
  return 1;
}

// bytes is the pool's total capacity; its length stays the same.
int WorkStoreReservePool(WorkStore* s, std::uint32_t bytes) { return TextBufReserve(&s->pool, bytes); }

}  // namespace textlib
