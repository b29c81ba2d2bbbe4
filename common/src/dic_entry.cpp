/*
 * Builds and edits one dictionary entry inside its fixed tables, handing out array indexes instead
 * of pointers. Free items form chains of negative links that start at element 0, so an entry must
 * be cleared before any other call here uses it. Creation runs from the top down: a group, its
 * patterns, their case slots and translations, then words and their details. The string pool keeps
 * its unused text bytes in one gap, which adding shrinks and removing widens.
 */
#include "common/dic_entry.h"

#include <cstring>
#include <new>

using namespace common;

// Returns null when memory runs out; otherwise the free chains are ready for use and udFreeEntry
// must release the entry.
DicEntry* udNewEntry() {
  DicEntry* e = new (std::nothrow) DicEntry;
  if (e) dicEntryClear(e);
  return e;
}

void udFreeEntry(DicEntry* e) { delete e; }

void udResetEntry(DicEntry* e) { dicEntryClear(e); }

// Returns the new string's id, or 0 if it is refused. In a cleared entry, "abc" needs 4 bytes with
// its NUL: it gets id 1 at offset 1, and gapStart moves to 5.
int udAddString(DicEntry* e, const char* text) {
  if (!e || !text) return 0;
  DicStringPool& p = e->pool;
  int n = static_cast<int>(std::strlen(text)) + 1;
  int id = -p.slots[0];
  if (n >= p.gapSize || id <= 0 || id >= kDicPoolSlotCount) return 0;
  // The freed slot's own link names the next free slot, so it must be saved before the offset
  // overwrites it.
  p.slots[0] = p.slots[id];
  std::memcpy(p.text + p.gapStart, text, static_cast<size_t>(n));
  p.slots[id] = p.gapStart;
  p.gapStart = static_cast<int16_t>(p.gapStart + n);
  p.gapSize = static_cast<int16_t>(p.gapSize - n);
  return id;
}

// Slides the gap until it touches the string, then widens it over the string. Other ids stay
// valid, but pointers to text that moved do not.
void udRemoveString(DicEntry* e, int id) {
  const char* s = e ? dicEntryString(*e, id) : nullptr;
  if (!s) return;
  DicStringPool& p = e->pool;
  int off = p.slots[id];
  int len = static_cast<int>(std::strlen(s)) + 1;
  int gapEnd = p.gapStart + p.gapSize;
  if (gapEnd <= off) {
    // Gap before the string: the bytes between close it from above.
    int moved = off - gapEnd;
    std::memmove(p.text + p.gapStart, p.text + gapEnd, static_cast<size_t>(moved));
    // Only strings between gap and victim moved. Free slots hold negative links or 0, so the range
    // test passes over them.
    for (int i = 1; i < kDicPoolSlotCount; ++i)
      if (p.slots[i] >= gapEnd && p.slots[i] < off) p.slots[i] = static_cast<int16_t>(p.slots[i] - p.gapSize);
    p.gapStart = static_cast<int16_t>(p.gapStart + moved);
  } else {
    // Gap after the string: the bytes between move up to end at the gap's end.
    int moved = p.gapStart - (off + len);
    std::memmove(p.text + gapEnd - moved, p.text + off + len, static_cast<size_t>(moved));
    for (int i = 1; i < kDicPoolSlotCount; ++i)
      if (p.slots[i] >= off + len && p.slots[i] < p.gapStart) p.slots[i] = static_cast<int16_t>(p.slots[i] + p.gapSize);
    p.gapStart = static_cast<int16_t>(off);
  }
  p.gapSize = static_cast<int16_t>(p.gapSize + len);
  // Wipes old text from the whole gap, because an image copies every text byte.
  std::memset(p.text + p.gapStart, 0, static_cast<size_t>(p.gapSize));
  p.slots[id] = p.slots[0];
  p.slots[0] = static_cast<int16_t>(-id);
}

int udListAppend(DicEntry* e, DicList* list, int value) {
  if (list->count >= kDicMaxCellChain) return 0;
  // Cell 0 holds the negated index of the first free cell; 0 there means none is left.
  int cell = -e->cells[0].next;
  if (cell <= 0 || cell >= kDicCellCount) return 0;
  e->cells[0].next = e->cells[cell].next;
  e->cells[cell] = {static_cast<int16_t>(value), 0};
  if (list->count == 0) {
    list->head = static_cast<int16_t>(cell);
  } else {
    int at = list->head;
    // Walks to the tail, limited by count so that a looping chain cannot hold it.
    for (int i = 1; i < list->count && e->cells[at].next > 0; ++i) at = e->cells[at].next;
    e->cells[at].next = static_cast<int16_t>(cell);
  }
  ++list->count;
  return 1;
}

// An index out of range gives 0, the same answer as a stored 0.
int udListGet(const DicEntry* e, const DicList* list, int n) {
  if (n < 0 || n >= list->count) return 0;
  int at = list->head;
  for (int i = 0; i < n && at > 0 && at < kDicCellCount; ++i) at = e->cells[at].next;
  return at > 0 && at < kDicCellCount ? e->cells[at].value : 0;
}

void udListFree(DicEntry* e, DicList* list) {
  int at = list->head;
  for (int i = 0; i < list->count && at > 0 && at < kDicCellCount; ++i) {
    // Read the link first, since the next statement reuses the cell as the head of the free chain.
    int next = e->cells[at].next;
    e->cells[at] = {0, e->cells[0].next};
    e->cells[0].next = static_cast<int16_t>(-at);
    at = next;
  }
  *list = DicList{0, 0};
}

// Groups count from 0, so failure is -1 here, while the table allocators below return 0.
int udNewGroup(DicEntry* e) {
  if (e->groupCount >= kDicMaxGroups) return -1;
  int g = e->groupCount++;
  std::memset(&e->groups[g], 0, sizeof e->groups[g]);
  return g;
}

// The pattern copies the group's pos at this moment, so set that first.
int udNewPattern(DicEntry* e, int group) {
  if (group < 0 || group >= e->groupCount) return 0;
  int p = tableAllocInList(e->patterns, &e->groups[group].patterns);
  if (p) e->patterns[p].pos = e->groups[group].pos;
  return p;
}

int udNewCaseSlot(DicEntry* e, int pattern) {
  if (pattern <= 0 || pattern >= kDicPatternSlots) return 0;
  return tableAllocInList(e->caseSlots, &e->patterns[pattern].caseSlots);
}

int udNewTranslation(DicEntry* e, int pattern) {
  if (pattern <= 0 || pattern >= kDicPatternSlots) return 0;
  return tableAllocInList(e->translations, &e->patterns[pattern].translations);
}

int udNewEnglishWord(DicEntry* e, int translation) {
  if (translation <= 0 || translation >= kDicTranslationSlots) return 0;
  return tableAllocInList(e->words, &e->translations[translation].words);
}

int udNewDetail(DicEntry* e, int word) {
  if (word <= 0 || word >= kDicEnglishWordSlots) return 0;
  DicEnglishWord& w = e->words[word];
  // Asking again for the same word returns the detail it already has.
  if (w.detail > 0) return w.detail;
  int d = tableAlloc(e->details);
  // A detail is held by its word, not by a list: its first short is data.
  if (d) w.detail = static_cast<int16_t>(d);
  return d;
}
