// The primitives of a DicEntry: allocation, its string pool, value lists
// over link cells and lists of table entries.
#pragma once
#include <cstring>

#include "common/dic_entry_image.h"

using common::DicEntry;

DicEntry* udNewEntry();  // cleared entry, or NULL when memory runs out
void udFreeEntry(DicEntry* entry);
void udResetEntry(DicEntry* entry);

// Pool and list helpers (also used by tests that build entries).
int udAddString(DicEntry* entry, const char* text);      // string id, 0 when full
void udRemoveString(DicEntry* entry, int id);
int udListAppend(DicEntry* entry, common::DicList* list, int value);  // 1, or 0 when no cell is left
int udListGet(const DicEntry* entry, const common::DicList* list, int n);  // value n (0-based) or 0
void udListFree(DicEntry* entry, common::DicList* list);  // its cells back to the free chain; list emptied
int udNewGroup(DicEntry* entry);                         // group index, or -1 with seven groups
int udNewPattern(DicEntry* entry, int group);            // appended to the group; 0 when full
int udNewCaseSlot(DicEntry* entry, int pattern);
int udNewTranslation(DicEntry* entry, int pattern);
int udNewEnglishWord(DicEntry* entry, int translation);
int udNewDetail(DicEntry* entry, int word);              // the word's detail (made on first need)

namespace common {

// Index of an entry in its table, 0 for an entry read and dropped (outside it).
template <typename T, int N>
int indexIn(T (&table)[N], const T* entry) {
  return entry > table && entry < table + N ? static_cast<int>(entry - table) : 0;
}

inline int16_t& linkOf(void* entry) { return *static_cast<int16_t*>(entry); }

template <typename T, int N>
int tableAlloc(T (&table)[N]) {
  int first = -linkOf(&table[0]);
  if (first <= 0 || first >= N) return 0;
  linkOf(&table[0]) = linkOf(&table[first]);
  std::memset(&table[first], 0, sizeof(T));
  return first;
}

template <typename T, int N>
void tableFree(T (&table)[N], int index) {
  if (index <= 0 || index >= N) return;
  std::memset(&table[index], 0, sizeof(T));
  linkOf(&table[index]) = linkOf(&table[0]);
  linkOf(&table[0]) = static_cast<int16_t>(-index);
}

// Appends a taken entry at the end of a {count, head} list.
template <typename T, int N>
int entryListAppend(T (&table)[N], DicList* list, int index) {
  if (index <= 0 || list->count >= kDicMaxListLength) return 0;
  if (list->count == 0) {
    list->head = static_cast<int16_t>(index);
  } else {
    int at = list->head;
    for (int i = 1; i < list->count && linkOf(&table[at]); ++i) at = linkOf(&table[at]);
    linkOf(&table[at]) = static_cast<int16_t>(index);
  }
  linkOf(&table[index]) = 0;
  ++list->count;
  return index;
}

// Takes an entry and appends it to a list: its index, or 0 (nothing taken)
// when the table or the list is full.
template <typename T, int N>
int tableAllocInList(T (&table)[N], DicList* list) {
  int index = tableAlloc(table);
  if (index && !entryListAppend(table, list, index)) {
    tableFree(table, index);
    return 0;
  }
  return index;
}

// Links a taken entry into a list after the record at 0-based position
// `after` (-1: first; at or past the end: last). Its new position, or -1
// when the list is full.
template <typename T, int N>
int entryListInsert(T (&table)[N], DicList* list, int after, int index) {
  if (index <= 0 || index >= N || list->count >= kDicMaxListLength) return -1;
  if (after < 0 || list->count == 0) {
    linkOf(&table[index]) = list->count == 0 ? 0 : list->head;
    list->head = static_cast<int16_t>(index);
    ++list->count;
    return 0;
  }
  if (after >= list->count) after = list->count - 1;
  int at = list->head;
  for (int i = 0; i < after && linkOf(&table[at]) > 0; ++i) at = linkOf(&table[at]);
  linkOf(&table[index]) = linkOf(&table[at]);
  linkOf(&table[at]) = static_cast<int16_t>(index);
  ++list->count;
  return after + 1;
}

// Unlinks an entry from a list: 1, or 0 when it is not in the list.
template <typename T, int N>
int entryListRemove(T (&table)[N], DicList* list, int index) {
  int16_t* link = &list->head;
  for (int i = 0; i < list->count && *link > 0 && *link < N; ++i) {
    if (*link == index) {
      *link = linkOf(&table[index]);
      --list->count;
      if (list->count == 0) list->head = 0;
      return 1;
    }
    link = &linkOf(&table[*link]);
  }
  return 0;
}

template <typename T, int N>
int entryListGet(const T (&table)[N], const DicList& list, int n) {
  if (n < 0 || n >= list.count) return 0;
  int at = list.head;
  for (int i = 0; i < n && at; ++i) at = *reinterpret_cast<const int16_t*>(&table[at]);
  return at;
}

template <typename T, int N, typename F>
void forEach(const T (&table)[N], const DicList& list, F f) {
  int at = list.head;
  for (int i = 0; i < list.count && at > 0 && at < N; ++i) {
    f(table[at]);
    at = *reinterpret_cast<const int16_t*>(&table[at]);
  }
}

template <typename F>
void forEachValue(const DicEntry* e, const DicList& list, F f) {
  int at = list.head;
  for (int i = 0; i < list.count && at > 0 && at < kDicCellCount; ++i) {
    f(e->cells[at].value);
    at = e->cells[at].next;
  }
}

}  // namespace common
