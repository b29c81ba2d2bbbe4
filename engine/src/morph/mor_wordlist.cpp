/*
 * Turns tab-separated text into words held in memory and serves them through a table of hooks.
 * Loading parses rows, collects the keys and their prefixes in a map, then flattens that map into
 * a hash table. A look-up walks the text one character at a time, probing that table and returning
 * one hit per call, with its position kept in the caller's scan. Loader and look-up share one
 * global list, so a load has to come before look-ups can find anything. Words for text that is not
 * in the list are built separately and never enter it.
 */
#include <algorithm>
// A word list standing in for the dictionary set at the lattice's look-up.
#include "engine/mor_wordlist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/mem.h"
#include "platform/sjis.h"

namespace {

struct WordList {
  // Owns the key bytes. Words, map keys and slots all point into these strings, and so do the
  // copies lookup hands out, so clearing or reloading the list invalidates the heads of earlier
  // hits.
  std::vector<std::string> heads;
  std::vector<MorListWord> words;
  struct Key {
    std::vector<int> words;  // indexes in list order
    bool prefix = false;     // some longer key begins with this one: a scan goes on
  };
  std::unordered_map<std::string_view, Key> byHead;  // while loading: every key and proper prefix
  // The look-up table built from it: open addressing, FNV-1a hashes, so that
  // a scan extends its hash a character at a time and probes one slot or two.
  struct Slot {
    uint64_t hash;
    const char* key;  // null: empty slot
    int length;
    int first, count; // words[order[first .. first + count)]
    bool prefix;
  };
  std::vector<Slot> slots;
  std::vector<int> order;
  uint64_t mask = 0;
  // Longest head in bytes. It bounds the scan, and at 0 (nothing loaded) lookup never enters its
  // loop.
  int maxKey = 0;
};
WordList gList;

// The loader and lookup must start from the same basis and mix bytes the same way, or no probe
// will match.
constexpr uint64_t kFnvBasis = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Linear probing that stops at the first empty slot. It ends because the loader leaves at least
// half of the table empty. Hash and length are compared first, so the bytes are read only for a
// likely match.
const WordList::Slot* findSlot(uint64_t h, const unsigned char* key, int length) {
  if (gList.slots.empty()) return nullptr;
  for (uint64_t i = h & gList.mask;; i = (i + 1) & gList.mask) {
    const WordList::Slot& s = gList.slots[i];
    if (!s.key) return nullptr;
    if (s.hash == h && s.length == length && std::memcmp(s.key, key, static_cast<size_t>(length)) == 0) return &s;
  }
}

// Returns 1 with the next hit, shortest key first and list order within a key, or 0 when the scan
// is over. With two words under "ab" and one under "abcd", the text "abcd" gives length 2 twice,
// then length 4, then 0; "a" and "abc" are passed through as slots without words.
int lookup(const unsigned char* text, int length, MorDicScan* scan, MorDicHit* hit) {
  // cursor[0]: bytes of the prefix being tried, cursor[1]: hits of it already
  // given, cursor[2]: hash of the prefix.
  if (!scan->started) scan->cursor[0] = scan->cursor[1] = 0;
  long& prefix = scan->cursor[0];
  long& given = scan->cursor[1];
  auto hash = reinterpret_cast<uint64_t*>(&scan->cursor[2]);
  auto extend = [&](long from, long to) {
    for (long i = from; i < to; ++i) *hash = (*hash ^ text[i]) * kFnvPrime;
  };
  if (prefix == 0) {
    *hash = kFnvBasis;
    prefix = plat::isSjisLead(text[0]) ? 2 : 1;
    if (prefix > length) return 0;
    extend(0, prefix);
  }
  while (prefix <= length && prefix <= gList.maxKey) {
    const WordList::Slot* slot = findSlot(*hash, text, static_cast<int>(prefix));
    // Every proper prefix of a key has its own slot, so a miss here also rules out all longer
    // keys.
    if (!slot) return 0;
    if (given < slot->count) {
      MorListWord& w = gList.words[static_cast<size_t>(gList.order[static_cast<size_t>(slot->first + given++)])];
      hit->keyLength = static_cast<int>(prefix);
      hit->cls = w.cls;
      hit->infType = w.infType;
      hit->slot = w.slot;
      // Each hit gets its own node because chainWord and pushCategory write links into it; a
      // shared list entry would have its links overwritten when it was hit again.
      auto* copy = static_cast<MorListWord*>(memAlloc(sizeof(MorListWord)));
      if (!copy) return 0;
      *copy = w;
      copy->chained = nullptr;
      copy->next = nullptr;
      hit->word = static_cast<WordNode*>(copy);
      return 1;
    }
    // The words of this prefix are used up, so the count restarts for the next one.
    given = 0;
    if (!slot->prefix) return 0;  // no longer key begins so
    const unsigned char b = text[prefix];
    const long next = prefix + (plat::isSjisLead(b) ? 2 : 1);
    if (next > length) return 0;
    extend(prefix, next);
    prefix = next;
  }
  return 0;
}

void chainWord(WordNode* tail, WordNode* word) {
  static_cast<MorListWord*>(tail)->chained = static_cast<MorListWord*>(word);
  tail->next = word;
}

// Puts the word in front and returns it as the new list start, whereas chainWord appends behind a
// given tail.
WordNode* pushCategory(WordNode* list, WordNode* word) {
  static_cast<MorListWord*>(word)->chained = static_cast<MorListWord*>(list);
  word->categoryLink = list;
  return word;
}

// Copies the text into its own zero-terminated buffer, so the word does not depend on the input or
// on the loaded list. A negative length counts as 0 and gives an empty head.
WordNode* makeWord(int cls, const char* text, int length, int infType) {
  auto* w = static_cast<MorListWord*>(memAlloc(sizeof(MorListWord)));
  if (length < 0) length = 0;
  char* head = static_cast<char*>(memAlloc(static_cast<unsigned>(length + 1)));
  if (!w || !head) return nullptr;
  std::memcpy(head, text, static_cast<size_t>(length));
  head[length] = 0;
  w->head = head;
  w->pos = static_cast<short>(cls);
  w->type = static_cast<short>(infType);
  w->cls = cls;
  w->infType = infType;
  // Outside the 0 to 19 that the loader accepts, so it cannot be mistaken for a listed word's
  // slot.
  w->slot = -1;
  w->unknown = 1;
  return static_cast<WordNode*>(w);
}

WordNode* unknownWord(int cls, const char* text, int length, int trim, int infType, const NumValue*) {
  if (length >= trim * 2) length -= trim * 2;
  return makeWord(cls, text, length, infType);
}

WordNode* defaultNoun(const char* text, int length) { return makeWord(16, text, length, 0); }

const MorDicHooks kHooks = {lookup, chainWord, pushCategory, unknownWord, defaultNoun, nullptr, nullptr};

}  // namespace

void morWordListClear() { gList = WordList{}; }
int morWordListCount() { return static_cast<int>(gList.words.size()); }
const MorDicHooks* morWordListHooks() { return &kHooks; }

// Replaces the current list and returns the number of words loaded. Malformed lines are skipped
// and counted in bad, which may be null; empty lines and those starting with '#' are not counted.
int morWordListLoad(const char* text, int length, int* bad) {
  morWordListClear();
  int badLines = 0;
  std::string_view all(text ? text : "", text ? static_cast<size_t>(length) : 0);
  struct Row {
    std::string head;
    int cls, infType, slot;
  };
  std::vector<Row> rows;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t eol = all.find('\n', pos);
    if (eol == std::string_view::npos) eol = all.size();
    std::string line(all.substr(pos, eol - pos));
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t');
    if (t1 == std::string::npos || t1 == 0 || t1 > 64) {
      ++badLines;
      continue;
    }
    char* end = nullptr;
    const char* p = line.c_str() + t1 + 1;
    long cls = std::strtol(p, &end, 10);
    if (end == p || *end != '\t') {
      ++badLines;
      continue;
    }
    p = end + 1;
    long inf = std::strtol(p, &end, 10);
    if (end == p || (*end && *end != '\t')) {
      ++badLines;
      continue;
    }
    // The fourth column is optional: "cat", 5 and 2 separated by tabs load as class 5, inflection
    // 2, slot 18.
    long slot = 18;
    if (*end == '\t') slot = std::strtol(end + 1, nullptr, 10);
    if (cls < -1 || cls > 0xFFFF || inf < 0 || inf > 0x7FFF || slot < 0 || slot > 19) {
      ++badLines;
      continue;
    }
    rows.push_back({line.substr(0, t1), static_cast<int>(cls), static_cast<int>(inf), static_cast<int>(slot)});
  }
  // All heads are stored before any pointer is taken. If this vector grew later, short strings
  // would move and leave c_str() pointers and map keys dangling.
  gList.heads.reserve(rows.size());
  gList.byHead.reserve(rows.size() * 2);
  gList.words.reserve(rows.size());
  for (const Row& r : rows) gList.heads.push_back(r.head);
  for (size_t i = 0; i < rows.size(); ++i) {
    MorListWord w{};
    w.head = gList.heads[i].c_str();
    w.pos = static_cast<short>(rows[i].cls);
    w.type = static_cast<short>(rows[i].infType);
    w.cls = rows[i].cls;
    w.infType = rows[i].infType;
    w.slot = rows[i].slot;
    gList.words.push_back(w);
    gList.byHead[std::string_view(gList.heads[i])].words.push_back(static_cast<int>(i));
    const std::string& h = gList.heads[i];
    // Steps by whole characters, as lookup does, so a prefix never ends inside a double-byte
    // character. For "abc" it marks "a" and "ab"; the full key is marked only if another head
    // extends it.
    for (size_t k = 0; k < h.size();) {
      const unsigned char b = static_cast<unsigned char>(h[k]);
      k += plat::isSjisLead(b) ? 2 : 1;
      if (k < h.size()) gList.byHead[std::string_view(h).substr(0, k)].prefix = true;
    }
    if (static_cast<int>(gList.heads[i].size()) > gList.maxKey) gList.maxKey = static_cast<int>(gList.heads[i].size());
  }
  // A power of two, so that the mask can replace a modulo, and at least twice the key count: 20
  // keys need 40, which gives 64 slots.
  uint64_t size = 16;
  while (size < gList.byHead.size() * 2) size <<= 1;
  gList.slots.assign(size, WordList::Slot{});
  gList.mask = size - 1;
  for (auto& [key, entry] : gList.byHead) {
    uint64_t h = kFnvBasis;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    uint64_t i = h & gList.mask;
    while (gList.slots[i].key) i = (i + 1) & gList.mask;
    WordList::Slot& slot = gList.slots[i];
    slot.hash = h;
    // Points into heads, not into the map, so it stays valid when byHead is emptied below.
    slot.key = key.data();
    slot.length = static_cast<int>(key.size());
    slot.first = static_cast<int>(gList.order.size());
    slot.count = static_cast<int>(entry.words.size());
    slot.prefix = entry.prefix;
    // Words sharing a head end up side by side in order, so first and count are enough to find
    // them.
    gList.order.insert(gList.order.end(), entry.words.begin(), entry.words.end());
  }
  gList.byHead = {};
  if (bad) *bad = badLines;
  return static_cast<int>(gList.words.size());
}

// Returns -1 if the file cannot be opened, leaving the current list and bad untouched; an empty
// file clears the list and returns 0.
int morWordListLoadFile(const char* path, int* bad) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  std::fclose(f);
  return morWordListLoad(data.data(), static_cast<int>(data.size()), bad);
}
