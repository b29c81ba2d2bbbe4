/*
 * Moves a dictionary entry to and from a fixed-offset, little-endian byte image, and checks that
 * an entry is consistent. One set of walkers serves both directions, so reading and writing share
 * a single description of the layout. Reading unpacks everything first and then checks it,
 * clearing the entry if the check fails. The check follows each free chain and then each list from
 * the groups downward, marking elements as it goes so that none can be claimed twice.
 */
#include "common/dic_entry_image.h"

#include <cstring>
#include <vector>

#include "common/error_codes.h"
#include "common/wire.h"

namespace common {

namespace {

// Byte offsets of the parts in the image. A pattern, for instance, walks to 30 bytes (two shorts,
// four lists of two shorts, five shorts), so the 3000 bytes from 208 to 3208 hold 100 of them.
constexpr int kOffGroups = 12;
constexpr int kOffPatterns = 208;
constexpr int kOffCaseSlots = 3208;
constexpr int kOffTranslations = 10408;
constexpr int kOffWords = 12208;
constexpr int kOffDetails = 22208;
constexpr int kOffCells = 23808;
constexpr int kOffPool = 27808;
constexpr int kOffPoolSlots = 27822;
constexpr int kOffPoolText = 28824;

// Field-by-field copy in both directions: one walker per structure, with a
// cursor that either writes the shorts out or reads them in.
struct Cursor {
  // Set one of out and in: a non-null out selects writing, otherwise in is read.
  uint8_t* out = nullptr;
  const uint8_t* in = nullptr;
  int at = 0;
  // Takes a reference that reading assigns and writing leaves alone, which lets one walker do both
  // jobs.
  void s16(int16_t& v) {
    if (out) putLE16(out + at, v);
    else v = getLE16(in + at);
    at += 2;
  }
  void u8(uint8_t& v) {
    if (out) out[at] = v;
    else v = in[at];
    at += 1;
  }
  void list(DicList& l) {
    // Count precedes head in the image; each list takes 4 bytes.
    s16(l.count);
    s16(l.head);
  }
};

// In this and the following walkers the order of calls is the byte layout, so swapping or
// inserting a field changes the image format.
void walk(Cursor& c, DicGroup& g) {
  c.s16(g.head); c.s16(g.reading); c.s16(g.variant); c.s16(g.pos); c.s16(g.type);
  c.list(g.patterns); c.list(g.features);
  c.s16(g.attr9); c.s16(g.attr10); c.s16(g.personTense); c.s16(g.sex); c.s16(g.nounType);
}
void walk(Cursor& c, DicPattern& p) {
  c.s16(p.link); c.s16(p.pos);
  c.list(p.restrictions); c.list(p.caseSlots); c.list(p.translations); c.list(p.features);
  c.s16(p.attr10); c.s16(p.attr11); c.s16(p.personTense); c.s16(p.sex); c.s16(p.nounType);
}
void walk(Cursor& c, DicCaseSlot& s) {
  c.s16(s.link); c.s16(s.ordinal); c.s16(s.filler); c.s16(s.particle);
  c.list(s.restrictions);
  // The two bytes together fill the space of one short, keeping the shorts after them on even
  // offsets.
  c.u8(s.restrictKind); c.u8(s.optional);
  for (int16_t& w : s.restrict) c.s16(w);
}
void walk(Cursor& c, DicTranslation& t) {
  c.s16(t.link);
  c.list(t.words);
}
void walk(Cursor& c, DicEnglishWord& w) {
  c.s16(w.link); c.s16(w.word); c.s16(w.caseNo); c.s16(w.pos); c.s16(w.detail);
  c.list(w.generation);
  c.u8(w.inflects); c.u8(w.caret);
  c.s16(w.an); c.s16(w.extra);
}
void walk(Cursor& c, DicEnglishDetail& d) {
  for (int16_t& v : d.v) c.s16(v);
}
void walk(Cursor& c, DicCell& cell) {
  c.s16(cell.value);
  c.s16(cell.next);
}

template <typename T, int N>
void walkTable(Cursor& c, int offset, T (&table)[N]) {
  // Every table starts from its own absolute offset, so a walker of the wrong length cannot shift
  // the tables after it.
  c.at = offset;
  for (T& e : table) walk(c, e);
}

// Both directions over the whole entry (bytes 0-3 and 8-11 are left alone;
// the writer zeroes them, the reader ignores them).
void walkEntry(Cursor& c, DicEntry& e) {
  c.at = 4;
  c.s16(e.head);
  c.s16(e.groupCount);
  // All elements are copied, including free ones and groups past groupCount, because the free
  // links are part of the image.
  walkTable(c, kOffGroups, e.groups);
  walkTable(c, kOffPatterns, e.patterns);
  walkTable(c, kOffCaseSlots, e.caseSlots);
  walkTable(c, kOffTranslations, e.translations);
  walkTable(c, kOffWords, e.words);
  walkTable(c, kOffDetails, e.details);
  walkTable(c, kOffCells, e.cells);
  // The five shorts after these 4 bytes end at 27808 + 4 + 10 = 27822, where the slots begin.
  c.at = kOffPool + 4;
  c.s16(e.pool.capacity);
  c.s16(e.pool.gapStart);
  c.s16(e.pool.gapSize);
  c.s16(e.pool.reserved);
  c.s16(e.pool.slotCount);
  c.at = kOffPoolSlots;
  for (int16_t& s : e.pool.slots) c.s16(s);
  if (c.out) std::memcpy(c.out + kOffPoolText, e.pool.text, kDicPoolCapacity);
  else std::memcpy(e.pool.text, c.in + kOffPoolText, kDicPoolCapacity);
}

// T must begin with its int16_t link, because the link is written through a pointer to the element
// itself. With N = 4 the links become -1, -2, -3 and 0.
template <typename T, int N>
void chainFree(T (&table)[N]) {
  // Also supplies the last element's 0 link, which the loop below leaves alone and which ends the
  // chain.
  std::memset(table, 0, sizeof table);
  // Header -> 1 -> 2 ... -> N-1 -> 0, links negative.
  for (int i = 0; i < N - 1; ++i) *reinterpret_cast<int16_t*>(&table[i]) = static_cast<int16_t>(-(i + 1));
}

// Marks of one table while checking: 0 unseen, 1 in a list or in use, 2 free.
class Marks {
 public:
  explicit Marks(int n) : marks_(static_cast<size_t>(n), 0) {}
  // One call tests the range and claims the element. Index 0 is the header and is refused, and a
  // second claim fails, which exposes loops, shared elements and elements both free and in use.
  bool take(int index, uint8_t how) {
    if (index < 1 || index >= static_cast<int>(marks_.size()) || marks_[static_cast<size_t>(index)]) return false;
    marks_[static_cast<size_t>(index)] = how;
    return true;
  }
  uint8_t at(int index) const { return marks_[static_cast<size_t>(index)]; }

 private:
  std::vector<uint8_t> marks_;
};

// Walks one entry and gathers the verdict in ok, which goes from true to false and never back. The
// helpers return that running verdict, so callers may ignore single results and test ok later. A
// false result can therefore stem from an earlier check.
struct Checker {
  const DicEntry& e;
  Marks patterns{kDicPatternSlots}, caseSlots{kDicCaseSlotSlots}, translations{kDicTranslationSlots},
      words{kDicEnglishWordSlots}, details{kDicDetailSlots}, cells{kDicCellCount};
  bool ok = true;

  bool value(int v) {
    if (v < 0 || v >= kDicValueCount) ok = false;
    return ok;
  }
  // Id 0 means no string and passes; other ids must resolve to terminated text.
  bool sid(int id) {
    if (id != 0 && !dicEntryString(e, id)) ok = false;
    return ok;
  }
  // A list of cells: count cells chained from head, ending in 0.
  bool cellList(const DicList& l) {
    // Bounds the count before the walk, so the loop length cannot come from a wild number.
    if (l.count < 0 || l.count > kDicMaxCellChain || l.count >= kDicCellCount) return ok = false;
    int at = l.head;
    for (int i = 0; i < l.count; ++i) {
      // The claim comes first because it proves the index is in range before the cell is read.
      if (!cells.take(at, 1) || !value(e.cells[at].value)) return ok = false;
      at = e.cells[at].next;
    }
    // The chain must end exactly at count. With count 2, links 5 -> 9 -> 0 pass, but 5 -> 9 -> 12
    // fails because 12 is left over. An empty list must have head 0.
    if (at != 0 || (l.count == 0 && l.head != 0)) ok = false;
    return ok;
  }
  // A list of table entries; visit(index) checks each entry.
  template <typename T, int N, typename F>
  bool entryList(const DicList& l, const T (&table)[N], Marks& marks, F visit) {
    if (l.count < 0 || l.count > kDicMaxListLength || l.count >= N) return ok = false;
    int at = l.head;
    for (int i = 0; i < l.count; ++i) {
      // As with cells, claiming precedes any use of the element and makes a circular list fail at
      // its first repeat.
      if (!marks.take(at, 1)) return ok = false;
      if (!visit(table[at])) return ok = false;
      at = table[at].link;
    }
    if (at != 0 || (l.count == 0 && l.head != 0)) ok = false;
    return ok;
  }
  // The free chain of a table: header link, then links of free entries.
  template <typename T, int N>
  bool freeChain(const T (&table)[N], Marks& marks) {
    // Relies on the same leading short that chainFree writes; a detail has it too, though in use
    // that short is data.
    int link = *reinterpret_cast<const int16_t*>(&table[0]);
    for (int steps = 0; link != 0; ++steps) {
      // A free link is negative, so a positive one means the chain ran into something else. Link
      // -7 claims element 7 as free.
      if (link > 0 || steps >= N || !marks.take(-link, 2)) return ok = false;
      link = *reinterpret_cast<const int16_t*>(&table[-link]);
    }
    return ok;
  }
  // Attribute words shared by groups and patterns.
  bool attrs(int pos, int w9, int w10, int personTense, int sex, int nounType) {
    // For a noun the first two words are string ids; for other values of pos they are plain
    // values.
    if (pos == kDicPosNoun) sid(w9), sid(w10);
    else value(w9), value(w10);
    value(personTense), value(sex), value(nounType);
    return ok;
  }

  bool caseSlot(const DicCaseSlot& s) {
    value(s.filler);
    sid(s.particle);
    cellList(s.restrictions);
    if (s.optional > 1) ok = false;
    // restrictKind decides how the restrict shorts are read: as count and head of a cell list, as
    // three string ids followed by two values, or not at all.
    if (s.restrictKind == kDicRestrictFeatures) {
      cellList(DicList{s.restrict[0], s.restrict[1]});
    } else if (s.restrictKind == kDicRestrictWord) {
      sid(s.restrict[0]), sid(s.restrict[1]), sid(s.restrict[2]);
      value(s.restrict[3]), value(s.restrict[4]);
    } else if (s.restrictKind != kDicRestrictNone) {
      ok = false;
    }
    return ok;
  }
  bool word(const DicEnglishWord& w) {
    sid(w.word);
    value(w.pos);
    value(w.an);
    value(w.extra);
    cellList(w.generation);
    // Detail 0 means none. Claiming the detail fails if another word holds it or it is on the free
    // chain.
    if (w.detail != 0) {
      // A detail belongs to one word; its strings are read by the word's POS.
      if (!details.take(w.detail, 1)) return ok = false;
      const DicEnglishDetail& d = e.details[w.detail];
      // The first shorts are string ids and the rest of the seven are values: 3 and 4 for a noun,
      // 4 and 3 for a verb, 2 and 5 for an adjective or adverb, 0 and 7 otherwise.
      int nStrings = w.pos == kDicEposNoun ? 3 : w.pos == kDicEposVerb ? 4
                   : (w.pos == kDicEposAdjective || w.pos == kDicEposAdverb) ? 2 : 0;
      for (int i = 0; i < nStrings; ++i) sid(d.v[i]);
      for (int i = nStrings; i < 7; ++i) value(d.v[i]);
    }
    return ok;
  }
  bool translation(const DicTranslation& t) {
    return entryList(t.words, e.words, words, [&](const DicEnglishWord& w) { return word(w); });
  }
  bool pattern(const DicPattern& p) {
    value(p.pos);
    cellList(p.restrictions);
    cellList(p.features);
    attrs(p.pos, p.attr10, p.attr11, p.personTense, p.sex, p.nounType);
    // Stops before descending into the nested lists once anything has failed.
    if (!ok) return false;
    entryList(p.caseSlots, e.caseSlots, caseSlots, [&](const DicCaseSlot& s) { return caseSlot(s); });
    if (!ok) return false;
    return entryList(p.translations, e.translations, translations,
                     [&](const DicTranslation& t) { return translation(t); });
  }

  // Checks the text gap, the chain of free slots and then every slot outside that chain.
  bool pool() {
    const DicStringPool& p = e.pool;
    if (p.capacity != kDicPoolCapacity || p.slotCount != kDicPoolSlotCount) return ok = false;
    // The gap starts at 1 or later, which keeps offset 0 free to mean no string.
    if (p.gapStart < 1 || p.gapSize < 0 || p.gapStart + p.gapSize > kDicPoolCapacity) return ok = false;
    // Free slots: a chain from slot 0 without loops; used slots: text offsets
    // whose strings end before the gap (or the text end) on their side of it.
    std::vector<uint8_t> seen(kDicPoolSlotCount, 0);
    int link = p.slots[0];
    for (int steps = 0; link != 0; ++steps) {
      // The range test must stand before the lookup in seen, which has one byte per slot.
      if (link > 0 || -link >= kDicPoolSlotCount || seen[static_cast<size_t>(-link)] || steps >= kDicPoolSlotCount)
        return ok = false;
      seen[static_cast<size_t>(-link)] = 1;
      link = p.slots[-link];
    }
    for (int i = 1; i < kDicPoolSlotCount; ++i) {
      if (seen[static_cast<size_t>(i)]) continue;
      int off = p.slots[i];
      if (off == 0) continue;  // neither free nor used: unreachable id
      if (off < 0) return ok = false;  // a free link outside the chain
      if (!dicEntryString(e, i)) return ok = false;
    }
    return ok;
  }

  bool run() {
    // The pool goes first, because later checks resolve string ids through it.
    if (!pool()) return false;
    // Must precede the group loop, which uses groupCount as its limit.
    if (e.groupCount < 0 || e.groupCount > kDicMaxGroups) return ok = false;
    sid(e.head);
    // Free elements are marked before any list is walked, so a list that reaches one of them fails
    // in take.
    freeChain(e.patterns, patterns);
    freeChain(e.caseSlots, caseSlots);
    freeChain(e.translations, translations);
    freeChain(e.words, words);
    freeChain(e.details, details);
    // Cell 0 is {cell count, -(first free)}; free cells chain through next.
    if (e.cells[0].value != kDicCellCount) return ok = false;
    int link = e.cells[0].next;
    for (int steps = 0; link != 0 && ok; ++steps) {
      // The same walk as freeChain, written out because a cell's link is its second short and not
      // its first.
      if (link > 0 || steps >= kDicCellCount || !cells.take(-link, 2)) return ok = false;
      link = e.cells[-link].next;
    }
    // Groups past groupCount are not examined.
    for (int g = 0; g < e.groupCount && ok; ++g) {
      const DicGroup& gr = e.groups[g];
      sid(gr.head), sid(gr.reading), sid(gr.variant);
      value(gr.pos), value(gr.type);
      cellList(gr.features);
      attrs(gr.pos, gr.attr9, gr.attr10, gr.personTense, gr.sex, gr.nounType);
      if (!ok) break;
      entryList(gr.patterns, e.patterns, patterns, [&](const DicPattern& p) { return pattern(p); });
    }
    return ok;
  }
};

}  // namespace

// Resets an entry to the empty state that the checker accepts: no groups, every table element and
// cell on its free chain, and index 1 first in line.
void dicEntryClear(DicEntry* e) {
  e->head = 0;
  e->groupCount = 0;
  e->scratch[0] = e->scratch[1] = 0;
  std::memset(e->groups, 0, sizeof e->groups);
  chainFree(e->patterns);
  chainFree(e->caseSlots);
  chainFree(e->translations);
  chainFree(e->words);
  chainFree(e->details);
  std::memset(e->cells, 0, sizeof e->cells);
  e->cells[0].value = kDicCellCount;
  // Starting at 0 also sets the header's link to -1; the last cell keeps 0 from the memset and
  // ends the chain.
  for (int i = 0; i < kDicCellCount - 1; ++i) e->cells[i].next = static_cast<int16_t>(-(i + 1));
  DicStringPool& p = e->pool;
  p.capacity = kDicPoolCapacity;
  // Byte 0 stays outside the gap so that no string gets offset 0; the gap covers all the other
  // bytes.
  p.gapStart = 1;
  p.gapSize = kDicPoolCapacity - 1;
  p.reserved = 0;
  p.slotCount = kDicPoolSlotCount;
  for (int i = 0; i < kDicPoolSlotCount; ++i)
    p.slots[i] = static_cast<int16_t>(i + 1 < kDicPoolSlotCount ? -(i + 1) : 0);
  std::memset(p.text, 0, sizeof p.text);
}

// The caller must provide kDicEntryImageSize bytes at out. The entry is written without being
// checked.
void dicEntryToImage(const DicEntry& entry, uint8_t* out) {
  // Clears the bytes that the walkers skip, so equal entries give equal images.
  std::memset(out, 0, kDicEntryImageSize);
  Cursor c;
  c.out = out;
  walkEntry(c, const_cast<DicEntry&>(entry));  // the writer only reads the entry
}

// A longer buffer is accepted and its tail ignored. Null arguments or a short buffer leave the
// entry untouched, but later failure replaces its old content with an empty entry.
int dicEntryFromImage(const uint8_t* image, int size, DicEntry* entry) {
  if (!image || !entry) return kErrBadArgument;
  if (size < kDicEntryImageSize) return kErrBufferTooSmall;
  Cursor c;
  c.in = image;
  walkEntry(c, *entry);
  // These fields are not taken from the image, so they are set here rather than left with old
  // values.
  entry->scratch[0] = entry->scratch[1] = 0;
  if (dicEntryCheck(*entry) != 0) {
    dicEntryClear(entry);
    return kErrBadArgument;
  }
  return 0;
}

int dicEntryCheck(const DicEntry& entry) {
  Checker c{entry};
  return c.run() ? 0 : kErrBadArgument;
}

// Resolves an id to text inside the pool, or null for id 0, a free slot, an offset within the gap
// or text without a NUL. The pointer stays the pool's, and removing another string can move the
// text under it.
const char* dicEntryString(const DicEntry& e, int id) {
  const DicStringPool& p = e.pool;
  if (id <= 0 || id >= kDicPoolSlotCount || p.gapStart < 1 || p.gapSize < 0 ||
      p.gapStart + p.gapSize > kDicPoolCapacity)
    return nullptr;
  int off = p.slots[id];
  // Free slots hold a negative link or 0, so this test rejects them too.
  if (off < 1 || off >= kDicPoolCapacity) return nullptr;
  int gapEnd = p.gapStart + p.gapSize;
  if (off >= p.gapStart && off < gapEnd) return nullptr;
  // A string must end on its own side of the gap. With gapStart 20, one at offset 15 needs its NUL
  // among bytes 15 to 19.
  int limit = off < p.gapStart ? p.gapStart : kDicPoolCapacity;
  const void* nul = std::memchr(p.text + off, 0, static_cast<size_t>(limit - off));
  return nul ? p.text + off : nullptr;
}

}  // namespace common
