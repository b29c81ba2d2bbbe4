/*
 * Provides low-level helpers: search and sort over untyped arrays, byte-wise string comparison,
 * Shift-JIS width conversion, number parsing, small memory routines and two callback tables.
 * Search and sort see elements only through an element size and a compare function, and a search
 * needs an array already ordered by that same comparison. The Shift-JIS routines depend on telling
 * lead bytes from trail bytes, since a trail byte can equal an ASCII character. Only the callback
 * tables keep changeable state between calls.
 */
#include "engine/util.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sjis.h"

namespace {

const char* at(const void* base, size_t elementSize, int i) {
  return static_cast<const char*>(base) + elementSize * static_cast<size_t>(i);
}

}  // namespace

// Among equal elements it returns whichever the halving meets first; use bsearchFirst for the
// start of the run. On a miss, lower gets the last element below the key, or null, and position
// the place to insert, or null past the end.
const void* bsearchAny(const void* base, size_t elementSize, int count, const void* key,
                       BsearchCompare compare, const void** lower, const void** position) {
  int lo = 0, hi = count - 1;
  // Searching 10, 20, 30 for 25 moves lo to 1 + 1 = 2, then hi to 1. The loop ends with lower at
  // 20 and position at 30.
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    const char* e = at(base, elementSize, mid);
    int c = compare(key, e);
    if (c == 0) {
      if (lower) *lower = e;
      if (position) *position = e;
      return e;
    }
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  // lo is the insertion point: elements [0, lo) are below the key.
  if (lower) *lower = lo > 0 ? at(base, elementSize, lo - 1) : nullptr;
  if (position) {
    // An empty array gives base, which sets it apart from a key above the last element.
    if (count <= 0) *position = base;
    else *position = lo < count ? at(base, elementSize, lo) : nullptr;
  }
  return nullptr;
}

const void* bsearchFirst(const void* base, size_t elementSize, int count, const void* key,
                         BsearchCompare compare, const void** lower, const void** position) {
  const void* m = bsearchAny(base, elementSize, count, key, compare, lower, position);
  if (!m) return nullptr;
  // Steps back one element at a time, so the cost grows with the number of duplicates before the
  // match. After a miss, lower and position keep what bsearchAny stored.
  const char* p = static_cast<const char*>(m);
  while (p > static_cast<const char*>(base) && compare(key, p - elementSize) == 0) p -= elementSize;
  if (lower) *lower = p;
  if (position) *position = p;
  return p;
}

namespace {

// Settings of one sort, passed unchanged through the recursion. All levels can share scratch
// because a merge starts only after both of its recursive calls have returned.
struct SortJob {
  char* base;
  size_t size;
  SortCompare compare;
  char* scratch;
  int depthLimit;
};

char* el(const SortJob& j, int i) { return j.base + j.size * static_cast<size_t>(i); }

void swapElements(char* a, char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// Sorts lo to hi inclusive without scratch memory. A swap can carry an element past an equal one,
// so the order of equals is not kept.
void selectionSort(const SortJob& j, int lo, int hi) {
  for (int i = lo; i < hi; ++i) {
    int min = i;
    for (int k = i + 1; k <= hi; ++k)
      if (j.compare(el(j, k), el(j, min)) < 0) min = k;
    if (min != i) swapElements(el(j, i), el(j, min), j.size);
  }
}

void sortRange(const SortJob& j, int lo, int hi, int depth) {
  if (lo >= hi) return;
  // At the depth limit the remaining range is sorted in place; a limit of 0 gives the whole array
  // to selectionSort.
  if (depth >= j.depthLimit) {
    selectionSort(j, lo, hi);
    return;
  }
  int mid = lo + (hi - lo) / 2;
  sortRange(j, lo, mid, depth + 1);
  sortRange(j, mid + 1, hi, depth + 1);
  // Only the left half is copied out. For 5 elements that is 3, exactly the 5 / 2 + 1 that
  // mergeSort allocates.
  int leftCount = mid - lo + 1;
  std::memcpy(j.scratch, el(j, lo), j.size * static_cast<size_t>(leftCount));
  int li = 0, ri = mid + 1, out = lo;
  while (li < leftCount && ri <= hi) {
    const char* left = j.scratch + j.size * static_cast<size_t>(li);
    // On a tie the left element goes first, which keeps equal elements in their order during a
    // merge. While left elements remain, out stays below ri, so no unread right element is
    // overwritten.
    if (j.compare(left, el(j, ri)) > 0) {
      std::memmove(el(j, out), el(j, ri), j.size);
      ++ri;
    } else {
      std::memcpy(el(j, out), left, j.size);
      ++li;
    }
    ++out;
  }
  // Only the left half can need copying now; remaining right elements are already in place.
  while (li < leftCount) {
    std::memcpy(el(j, out), j.scratch + j.size * static_cast<size_t>(li), j.size);
    ++li;
    ++out;
  }
}

}  // namespace

// Returns -1000 with the array unchanged when scratch memory cannot be had. Equal elements are
// sure to keep their order only if the depth limit is never reached.
int mergeSort(int depthLimit, void* base, int count, SortCompare compare, size_t elementSize) {
  if (count <= 1 || elementSize == 0) return 0;
  char* scratch = static_cast<char*>(std::malloc(elementSize * (static_cast<size_t>(count) / 2 + 1)));
  if (!scratch) return -1000;
  SortJob j{static_cast<char*>(base), elementSize, compare, scratch, depthLimit};
  sortRange(j, 0, count - 1, 0);
  std::free(scratch);
  return 0;
}

// Compares as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
int strCmpBytes(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *x == *y) ++x, ++y;
  return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

int strNCmpBytes(const char* a, const char* b, size_t n) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    if (!x[i]) return 0;
  }
  return 0;
}

namespace {

// Full-width forms of ASCII 32..126, two bytes each.
const char kFullWidth[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？"
    "＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
    "｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
// The table is indexed by two bytes per character, so the literals must be compiled as Shift-JIS;
// in UTF-8 they would be longer and the build stops here.
static_assert(sizeof(kFullWidth) == 95 * 2 + 1, "one double-byte form per printable ASCII byte");

// Punctuation 0x8140-0x8197 that has an ASCII counterpart: pairs of
// (full-width characters, ASCII result).
struct HalfMap {
  const char* chars;
  char ascii;
};
const HalfMap kHalfMaps[] = {
    {"、，", ','}, {"。．・", '.'}, {"：", ':'}, {"；", ';'}, {"？", '?'}, {"！", '!'},
    {"゛¨“”″", '"'}, {"゜｀‘’′", '\''}, {"´", '`'}, {"＾", '^'}, {"￣", '~'}, {"＿", '_'},
    {"ー―‐～－", '-'}, {"／÷", '/'}, {"｜", '|'}, {"（", '('}, {"）", ')'}, {"〔［", '['},
    {"〕］", ']'}, {"｛", '{'}, {"｝", '}'}, {"〈＜", '<'}, {"〉＞", '>'}, {"＋", '+'},
    {"×＊", '*'}, {"＝", '='}, {"￥", '\\'}, {"＄", '$'}, {"％", '%'}, {"＃", '#'},
    {"＆", '&'}, {"＠", '@'},
};

// Spreads the pairs into an array indexed by trail byte minus 0x40, so a lookup needs no search.
// Codes without a counterpart stay a space.
struct HalfTable {
  char map[0x98 - 0x40];  // trail byte 0x40..0x97 of lead 0x81
  HalfTable() {
    std::memset(map, ' ', sizeof map);
    for (const HalfMap& m : kHalfMaps) {
      for (const auto* p = reinterpret_cast<const unsigned char*>(m.chars); p[0] && p[1]; p += 2)
        if (p[0] == 0x81 && p[1] >= 0x40 && p[1] < 0x98) map[p[1] - 0x40] = m.ascii;
    }
  }
};

// Digits and letters lie in unbroken runs and are computed: 0x8263 is 3 past 0x8260 and gives 'D'.
// Whatever has no ASCII form, kanji included, becomes one space.
char halfOf(unsigned char lead, unsigned char trail) {
  static const HalfTable table;
  unsigned code = lead * 256u + trail;
  if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + (code - 0x824F));
  if (code >= 0x8260 && code <= 0x8279) return static_cast<char>('A' + (code - 0x8260));
  if (code >= 0x8281 && code <= 0x829A) return static_cast<char>('a' + (code - 0x8281));
  if (code >= 0x8140 && code <= 0x8197) return table.map[trail - 0x40];
  return ' ';
}

}  // namespace

// The destination must not overlap the source and needs up to twice its length plus one byte for
// the NUL.
int sjisToFullWidth(const char* source, char* destination) {
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  char* d = destination;
  while (*s) {
    unsigned char c = *s;
    if (c >= 32 && c <= 127) {
      // Byte 127 has no printable form and takes index 0, the wide space. 'A' is 65, so index 33
      // and table bytes 66 and 67.
      int i = c == 127 ? 0 : c - 32;
      *d++ = kFullWidth[2 * i];
      *d++ = kFullWidth[2 * i + 1];
      ++s;
    } else if (plat::isSjisLead(c) && s[1]) {
      *d++ = static_cast<char>(s[0]);
      *d++ = static_cast<char>(s[1]);
      s += 2;
    } else {
      *d++ = static_cast<char>(c);
      ++s;
    }
  }
  *d = 0;
  return 0;
}

// The output never gets ahead of the input, so source and destination may be the same buffer.
int sjisToHalfWidth(const char* source, char* destination) {
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  char* d = destination;
  while (*s) {
    if (plat::isSjisLead(*s) && s[1]) {
      *d++ = halfOf(s[0], s[1]);
      s += 2;
    } else {
      *d++ = static_cast<char>(*s++);
    }
  }
  *d = 0;
  return 0;
}

// Counts the lead-range bytes directly before position; an odd run means the last one pairs with
// this byte. In 83 5C the run before 5C is 1, so it is a trail; in 83 83 41 the run before 41 is
// 2, so it is not.
bool sjisIsTrail(const char* textStart, const char* position) {
  const auto* start = reinterpret_cast<const unsigned char*>(textStart);
  const auto* p = reinterpret_cast<const unsigned char*>(position);
  int run = 0;
  while (p > start && plat::isSjisLead(p[-1])) {
    --p;
    ++run;
  }
  return run % 2 == 1;
}

// Ignores matches inside two-byte characters, such as a trail byte 0x5C when looking for a
// backslash. Searching for byte 0 finds nothing, because the loop stops there.
const char* sjisFindLast(const char* text, int byte) {
  const char* found = nullptr;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(byte) && !sjisIsTrail(text, p)) found = p;
  return found;
}

unsigned short swap16(unsigned short value) {
  return static_cast<unsigned short>(((value & 0xFF) << 8) | (value >> 8));
}

int asciiLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

namespace {
// Returns the number of characters used and stores the value separately; with no digit both are 0.
// Base 8 on "19" stops at the 9 and gives value 1, length 1. Values beyond 32 bits wrap around.
int parseBase(const char* text, int* value, unsigned base, int maxChars) {
  uint32_t v = 0;
  int n = 0;
  for (; n < maxChars && text[n]; ++n) {
    int c = asciiLower(static_cast<unsigned char>(text[n]));
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else break;
    if (d >= base) break;
    v = v * base + d;
  }
  *value = static_cast<int>(v);
  return n;
}
}  // namespace

int parseDec(const char* text, int* value) { return parseBase(text, value, 10, 30); }
int parseOct(const char* text, int* value) { return parseBase(text, value, 8, 30); }
int parseHex(const char* text, int* value) { return parseBase(text, value, 16, 30); }

int parseNumber(const char* text, int* value) {
  // The prefix counts in the returned length: "0x1F" gives 31 and returns 4, "017" gives 15 and
  // returns 3. The lower digit limits keep the total within 30.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2 + parseBase(text + 2, value, 16, 28);
  if (text[0] == '0') return 1 + parseBase(text + 1, value, 8, 29);
  return parseDec(text, value);
}

const char* strFindAnyOf(const char* text, const char* set) {
  // The loop ends before the NUL is tested, because strchr would match it with the end of set.
  for (; *text; ++text)
    if (std::strchr(set, *text)) return text;
  return nullptr;
}

const char* strFindChar(const char* text, int byte) { return std::strchr(text, byte); }

// The caller owns the copy and releases it with free; null input or a failed allocation gives
// null.
char* strDupAlloc(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, text, n);
  return p;
}

void memFillByte(void* area, int byte, size_t length) { std::memset(area, byte, length); }

// Shifts the bytes from first up to last by n, so n writable bytes must follow last. The gap
// itself is not cleared.
void memOpenGap(char* first, char* last, size_t n) {
  if (last > first) std::memmove(first + n, first, static_cast<size_t>(last - first));
}

namespace {
// Setting a known key replaces its handler, which works even when all 16 slots are taken. There is
// no removal: a null handler keeps its slot, and get then answers as for an unknown key.
struct CbRegistry {
  int count = 0;
  int keys[16] = {};
  CbHandler handlers[16] = {};
  int set(int key, CbHandler h) {
    for (int i = 0; i < count; ++i)
      if (keys[i] == key) {
        handlers[i] = h;
        return 0;
      }
    if (count >= 16) return -1;
    keys[count] = key;
    handlers[count++] = h;
    return 0;
  }
  CbHandler get(int key) const {
    for (int i = 0; i < count; ++i)
      if (keys[i] == key) return handlers[i];
    return nullptr;
  }
};
CbRegistry gQueryHandlers, gTextHandlers;
}  // namespace

int cbSetQueryHandler(int key, CbHandler handler) { return gQueryHandlers.set(key, handler); }
int cbSetTextHandler(int key, CbHandler handler) { return gTextHandlers.set(key, handler); }
CbHandler cbGetQueryHandler(int key) { return gQueryHandlers.get(key); }
CbHandler cbGetTextHandler(int key) { return gTextHandlers.get(key); }
