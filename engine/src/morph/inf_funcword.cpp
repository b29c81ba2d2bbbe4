// Look-ups over the built-in function words: by code for the later stages,
// and by the characters of consecutive lattice cells for the lattice.
#include <algorithm>
#include <cstring>

#include "inf_internal.h"

namespace {

constexpr int kMaxFuncWords = 2048;
constexpr int kLists = 170;  // hiragana 0-82, katakana 83-168, everything else 169
constexpr int kOtherList = 169;

int listIndex(unsigned ch) {
  if (ch >= 0x829F && ch <= 0x82F1) return static_cast<int>(ch - 0x829F);
  if (ch >= 0x8340 && ch <= 0x837E) return 83 + static_cast<int>(ch - 0x8340);
  if (ch >= 0x8380 && ch <= 0x8396) return 146 + static_cast<int>(ch - 0x8380);
  return kOtherList;
}

unsigned firstChar(const char* text) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  if (!b[0] || !b[1]) return b[0];
  return static_cast<unsigned>(b[0]) << 8 | b[1];
}

// The bytes of a record's second character as one number, 0 for a record of
// one character: within the records of one first character, those of byte
// order, this number never decreases.
unsigned secondChar(const FuncWordRec* r) {
  const auto* b = reinterpret_cast<const unsigned char*>(r->text);
  if (!b[0] || !b[1] || !b[2]) return 0;
  return static_cast<unsigned>(b[2]) << 8 | b[3];
}

struct CodeEntry {
  uint16_t code;
  const FuncWordRec* rec;
};

// The indexes, built once from the master table; fixed arrays, no heap.
struct FuncWordIndex {
  const FuncWordRec* table = nullptr;
  int count = 0;
  const FuncWordRec* sorted[kMaxFuncWords];  // by list, then by the bytes of the text
  unsigned leads[kMaxFuncWords];             // firstChar and secondChar of sorted[i]
  unsigned seconds[kMaxFuncWords];
  int listStart[kLists + 1];
  CodeEntry codes[kMaxFuncWords];             // first record of each code, by code
  int codeCount = 0;

  FuncWordIndex() {
    table = infFuncWordTable(&count);
    count = std::min(count, kMaxFuncWords);
    for (int i = 0; i < count; ++i) sorted[i] = &table[i];
    // In-place sorts (std::stable_sort could take heap memory); equal texts keep
    // the master table's order through the address tie-break.
    std::sort(sorted, sorted + count, [](const FuncWordRec* a, const FuncWordRec* b) {
      int la = listIndex(firstChar(a->text)), lb = listIndex(firstChar(b->text));
      if (la != lb) return la < lb;
      int c = std::strcmp(a->text, b->text);  // compares as unsigned bytes
      return c != 0 ? c < 0 : a < b;
    });
    for (int i = 0; i < count; ++i) {
      leads[i] = firstChar(sorted[i]->text);
      seconds[i] = secondChar(sorted[i]);
    }
    int k = 0;
    for (int l = 0; l <= kLists; ++l) {
      while (k < count && listIndex(firstChar(sorted[k]->text)) < l) ++k;
      listStart[l] = k;
    }
    for (int i = 0; i < count; ++i) {
      uint16_t code = static_cast<uint16_t>(funcCode(table[i].attr));
      bool seen = false;
      for (int j = 0; j < codeCount && !seen; ++j) seen = codes[j].code == code;
      if (!seen) codes[codeCount++] = {code, &table[i]};
    }
    std::sort(codes, codes + codeCount,
                     [](const CodeEntry& a, const CodeEntry& b) { return a.code < b.code; });
  }
};

const FuncWordIndex& funcIndex() {
  static const FuncWordIndex idx;
  return idx;
}

// The matcher's one saved cursor (engine-wide, like the lattice it serves).
struct MatchState {
  int list = -1;  // -1: no match running
  int pos = 0;    // next record to try, as an index into sorted[]
  int end = 0;    // just after the last record that may match
  int next = 0;   // the range tried after that one (see morMatchRules)
  int nextEnd = 0;
};

MatchState gMatch;

// The ranges a match starts with depend only on the first cell's character
// and the second cell's (when it is a double-byte one): they are kept here
// by those two, so that a character pair seen before costs no search.
struct RangeMemo {
  static constexpr int kBits = 12;
  struct Entry {
    uint32_t key;  // (first << 16 | second) + 1; 0 for an empty entry
    uint16_t pos, end, next, nextEnd;
  };
  Entry entries[1 << kBits] = {};
  static unsigned slot(uint32_t key) { return (key * 2654435761u) >> (32 - kBits); }
};

RangeMemo gRanges;

// Number of cells the whole text matches from first on; 0 when it does not
// match, -1 when neither it nor any text that sorts after it can match (it
// differs from the cells in a character that sorts after the cell's, or is
// longer than the cells there are).
int matchCells(const char* text, const LatticeCell* first, int window) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  int cells = 0;
  while (*b) {
    if (!b[1]) return 0;
    if (cells >= window) return -1;
    const LatticeCell* cell = first + cells;
    if (!cell->inText) return -1;
    const unsigned ch = static_cast<unsigned>(b[0]) << 8 | b[1];
    if (cell->ch != ch) return cell->ch >= 0x100 && ch > cell->ch ? -1 : 0;
    b += 2;
    ++cells;
  }
  return cells;
}

}  // namespace

int morFuncWordCount() { return funcIndex().count; }

const FuncWordRec* morFuncWordAt(int i) {
  const FuncWordIndex& idx = funcIndex();
  return i >= 0 && i < idx.count ? &idx.table[i] : nullptr;
}

const FuncWordRec* morGetFuncWord(unsigned code) {
  const FuncWordIndex& idx = funcIndex();
  if (code > 0xFFFF) return nullptr;
  const CodeEntry* end = idx.codes + idx.codeCount;
  const CodeEntry* it = std::lower_bound(idx.codes, end, code,
                                         [](const CodeEntry& e, unsigned c) { return e.code < c; });
  return it != end && it->code == code ? it->rec : nullptr;
}

const FuncWordRec* morMatchRules(const LatticeCell* first, int window, int* state) {
  if (!state) return nullptr;
  const FuncWordIndex& idx = funcIndex();
  if (*state == 0) {
    if (!first) return nullptr;
    const unsigned pairSecond = window >= 2 && first[1].inText && first[1].ch >= 0x100 ? first[1].ch : 0;
    const uint32_t key = (static_cast<uint32_t>(first->ch) << 16 | pairSecond) + 1;
    RangeMemo::Entry& memo = gRanges.entries[RangeMemo::slot(key)];
    if (key != 0 && memo.key == key) {
      gMatch.list = listIndex(first->ch);
      gMatch.pos = memo.pos;
      gMatch.end = memo.end;
      gMatch.next = memo.next;
      gMatch.nextEnd = memo.nextEnd;
    } else {
      gMatch.list = listIndex(first->ch);
      gMatch.pos = idx.listStart[gMatch.list];
      gMatch.end = idx.listStart[gMatch.list + 1];
      if (gMatch.list == kOtherList) {
        // The list of everything else mixes first characters; within it the
        // records are sorted by their bytes, so those that begin with the
        // cell's character lie together: only they are tried.
        const unsigned ch = first->ch;
        const unsigned* lo = std::lower_bound(idx.leads + gMatch.pos, idx.leads + gMatch.end, ch);
        const unsigned* hi = std::upper_bound(lo, idx.leads + gMatch.end, ch);
        gMatch.pos = static_cast<int>(lo - idx.leads);
        gMatch.end = static_cast<int>(hi - idx.leads);
      }
      // All the records tried begin with the cell's character. Those of one
      // character come first and match; of the others only those whose second
      // character is the next cell's can match, and they lie together.
      const unsigned* lo = idx.seconds + gMatch.pos;
      const unsigned* hi = idx.seconds + gMatch.end;
      const unsigned* single = std::upper_bound(lo, hi, 0u);
      const unsigned second = window >= 2 && first[1].inText ? first[1].ch : 0;
      const unsigned* from = single;
      const unsigned* to = single;
      if (second >= 0x100) {
        from = std::lower_bound(single, hi, second);
        to = std::upper_bound(from, hi, second);
      }
      gMatch.end = static_cast<int>(single - idx.seconds);
      gMatch.next = static_cast<int>(from - idx.seconds);
      gMatch.nextEnd = static_cast<int>(to - idx.seconds);
      if (key != 0)
        memo = {key, static_cast<uint16_t>(gMatch.pos), static_cast<uint16_t>(gMatch.end),
                static_cast<uint16_t>(gMatch.next), static_cast<uint16_t>(gMatch.nextEnd)};
    }
  }
  if (gMatch.list < 0 || !first) return nullptr;
  // The records of the ranges are in byte order: once one sorts after the
  // cells' text, so does every later one.
  for (;;) {
    if (gMatch.pos >= gMatch.end) {
      if (gMatch.next >= gMatch.nextEnd) break;
      gMatch.pos = gMatch.next;
      gMatch.end = gMatch.nextEnd;
      gMatch.next = gMatch.nextEnd;
    }
    const FuncWordRec* rec = idx.sorted[gMatch.pos++];
    int cells = matchCells(rec->text, first, window);
    if (cells > 0) {
      *state = cells;
      return rec;
    }
    if (cells < 0) break;
  }
  gMatch.list = -1;
  return nullptr;
}
