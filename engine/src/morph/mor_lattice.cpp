// The morphological lattice: cells from the span's characters, and on demand
// the nodes that begin at a cell (runs, function words, dictionary words in
// their inflected forms, numeric expressions, unknown-word rules, parts).
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/inf.h"
#include "engine/mem.h"
#include "engine/mor_dic.h"
#include "engine/mor_lattice.h"
#include "engine/num.h"
#include "engine/val.h"
#include "engine/wordnode.h"

LatticeHeader* gMorLattice = nullptr;

namespace {

constexpr int kWindow = 16;

struct MorLatticeState {
  const PosRemapRow* remap = nullptr;
  int remapLow = 1, remapHigh = 0;  // range of the classes the remap table holds
  int expandFlag = 1;
  int16_t serial = 0;
  int status = 0;
  int numLookupSet = 0;
  MorDicHooks hooks = *morDictionaryHooks();
};
MorLatticeState gLat;

// Suffix rules for unknown kanji or katakana runs: ending, class, InfType,
// form bits, back, trim. The rows before the separator also apply after
// katakana runs.
struct SuffixRule {
  const char* ending;
  uint16_t cls;
  uint16_t infType;
  uint32_t form;
  uint8_t back;
  uint8_t trim;
};
const SuffixRule kSuffixRules[] = {
    {"さ", 33, 14, 0x4, 0, 1},      {"すれば", 33, 14, 0x200, 1, 2}, {"し", 33, 14, 0x52, 0, 1},
    {"しろ", 33, 14, 0x400, 0, 2},  {"しよう", 33, 14, 0x8, 1, 2},   {"する", 33, 14, 0x180, 0, 2},
    {"せ", 33, 14, 0x1, 0, 1},      {"せよ", 33, 14, 0x400, 0, 2},
    {nullptr, 0, 0, 0, 0, 0},  // separator
    {"い", 34, 18, 0x180, 0, 1},    {"い", 33, 10, 0x40, 0, 1},      {"う", 33, 10, 0x180, 0, 1},
    {"え", 33, 10, 0x600, 0, 1},    {"おう", 33, 10, 0x8, 1, 1},     {"か", 33, 2, 0x7, 0, 1},
    {"からぬ", 34, 18, 0x1, 1, 2},  {"からず", 34, 18, 0x1, 1, 2},   {"かった", 34, 18, 0x10, 1, 2},
    {"が", 33, 3, 0x7, 0, 1},       {"き", 33, 2, 0x40, 0, 1},       {"ぎ", 33, 3, 0x40, 0, 1},
    {"く", 33, 2, 0x180, 0, 1},     {"く", 34, 18, 0x42, 0, 1},      {"ぐ", 33, 3, 0x180, 0, 1},
    {"け", 33, 2, 0x600, 0, 1},     {"ければ", 34, 18, 0x200, 1, 2}, {"げ", 33, 3, 0x600, 0, 1},
    {"こう", 33, 2, 0x8, 1, 1},     {"ごう", 33, 3, 0x8, 1, 1},      {"さ", 33, 4, 0x7, 0, 1},
    {"し", 33, 4, 0x52, 0, 1},      {"しい", 34, 18, 0x180, 0, 1},   {"す", 33, 4, 0x180, 0, 1},
    {"せ", 33, 4, 0x600, 0, 1},     {"そう", 33, 4, 0x8, 1, 1},      {"た", 33, 5, 0x7, 0, 1},
    {"ち", 33, 5, 0x40, 0, 1},      {"った", 33, 5, 0x10, 1, 1},     {"って", 33, 5, 0x10, 1, 1},
    {"つ", 33, 5, 0x180, 0, 1},     {"て", 33, 5, 0x600, 0, 1},      {"とう", 33, 5, 0x8, 1, 1},
    {"な", 33, 6, 0x7, 0, 1},       {"な", 34, 19, 0x100, 0, 1},     {"に", 33, 6, 0x40, 0, 1},
    {"ぬ", 33, 6, 0x180, 0, 1},     {"のう", 33, 6, 0x8, 1, 1},      {"べ", 33, 7, 0x601, 0, 1},
    {"よ", 33, 1, 0x408, 0, 1},     {"り", 33, 9, 0x40, 0, 1},       {"る", 33, 1, 0x180, 0, 1},
    {"れば", 33, 1, 0x200, 1, 1},   {"ろ", 33, 9, 0x400, 0, 1},      {"わ", 33, 10, 0x7, 0, 1},
    {"ん", 33, 8, 0x20, 0, 1},
};
constexpr int kSuffixRuleCount = sizeof kSuffixRules / sizeof kSuffixRules[0];

uint16_t charAt(const char* text) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  if (!b[0]) return 0;
  if (sjisIsLead(b[0]) && b[1]) return static_cast<uint16_t>(b[0] << 8 | b[1]);
  return b[0];
}
int charBytes(const char* text) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  return sjisIsLead(b[0]) && b[1] ? 2 : 1;
}

// First character of each suffix rule's ending (0 for the separator): a rule
// is tried only at a cell that holds it.
struct SuffixLeads {
  uint16_t ch[kSuffixRuleCount];
  int separator = kSuffixRuleCount;  // index of the separator row
  SuffixLeads() {
    for (int i = kSuffixRuleCount - 1; i >= 0; --i) {
      ch[i] = kSuffixRules[i].ending ? charAt(kSuffixRules[i].ending) : 0;
      if (!kSuffixRules[i].ending) separator = i;
    }
  }
};

// Number of cells from cell that spell text exactly, at most limit; 0 when
// the text does not match there. An empty text matches with 0 cells, which
// the caller tells apart through *matched.
int matchText(const LatticeCell* cell, int limit, const char* text, bool* matched) {
  int n = 0;
  *matched = false;
  while (*text) {
    if (n >= limit || !cell[n].inText || cell[n].ch != charAt(text)) return 0;
    text += charBytes(text);
    ++n;
  }
  *matched = true;
  return n;
}

bool isBoundaryOrPart(const LatticeCell* c) { return (c->flags & CF_BOUNDARY) || c->stepId != 0; }

void initHead(LatticeCell* cell, uint16_t cls, int16_t unknownDegree, uint32_t flags) {
  LatticeNode& h = cell->head;
  h.cls = cls;
  h.length = 1;
  h.unknownDegree = unknownDegree;
  h.priority = 0;
  h.flags = flags;
  h.startCell = cell;
  h.next = h.prev = &h;
  h.serial = -1;
  h.dicSlot = -1;
  morSetConnClass(&h);
}

void classifyChar(LatticeCell* cell) {
  const uint16_t c = cell->ch;
  if (cell->byteLength == 2) {
    cell->flags = CF_DOUBLE;
    if (sjisIsFullSpace(c)) {
      cell->flags |= CF_BLANK;
      cell->expanded = 1;
      initHead(cell, LC_IGNORE, 0, 0);
      return;
    }
    if (sjisIsSymbolRow(c) && !(c >= 0x8152 && c <= 0x815B) && c != 0x815E && c != 0x817B && c != 0x817C) {
      cell->flags |= CF_SYMBOL;
      if (c == 0x8142 || c == 0x8144 || c == 0x8148 || c == 0x8149) cell->flags |= CF_SENT_PUNCT;
      if (c == 0x8144) cell->flags |= CF_FULL_DIGIT;
      initHead(cell, LC_SYMBOL, 0, cell->flags);
      return;
    }
    uint32_t f;
    if (sjisIsLongVowel(c)) f = 0x8C00;
    else if (sjisIsHiragana(c)) f = 0x8400;
    else if (sjisIsKatakana(c)) f = 0x8800;
    else if (sjisIsFullLetter(c)) f = 0x8001;
    else if (sjisIsFullDigit(c) || c == 0x815E || c == 0x817B || c == 0x817C) f = 0xC000;
    else if (c >= 0x8152 && c <= 0x8159) f = 0x8080;
    else if (c < 0x889F) f = 0x8000;
    else f = 0x8080;
    cell->flags |= f;
    initHead(cell, LC_UNKNOWN, 2, f);
    return;
  }
  cell->flags = CF_SINGLE;
  if (c <= 0x20) {
    cell->flags |= CF_BLANK;
    cell->expanded = 1;
    initHead(cell, LC_IGNORE, 0, 0);
  } else if (c == '!' || c == ',' || c == '.' || c == '?') {
    cell->flags |= CF_SENT_PUNCT;
    initHead(cell, LC_SYMBOL, 0, CF_SENT_PUNCT | CF_SINGLE);
  } else if (c < 0x7F && c != '+' && c != '-' &&
             !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
    cell->flags |= CF_SYMBOL;
    initHead(cell, LC_SYMBOL, 0, 0);
  } else {
    initHead(cell, LC_UNKNOWN, 2, LN_NOT_DICT);
  }
}

// Splits text into characters: calls f(position, byteLength, character) for
// every character that makes a cell, and returns their count.
template <typename F>
int scanChars(const unsigned char* t, int length, F&& f) {
  int n = 0;
  for (int i = 0; i < length;) {
    unsigned char b = t[i];
    if (b == '\r' || b == '\n') {
      ++i;
      continue;
    }
    if (sjisIsLead(b)) {
      if (i + 1 >= length) break;  // a lead byte at the very end makes no cell
      if (sjisIsTrailByte(t[i + 1])) {
        f(i, 2, static_cast<uint16_t>(b << 8 | t[i + 1]));
        ++n;
        i += 2;
        continue;
      }
    }
    f(i, 1, b);
    ++n;
    ++i;
  }
  return n;
}

// The run node of a cell: Latin letters and digits (single-byte), or
// full-width letters and digits.
void addRunNode(LatticeCell* cell) {
  int len = 0;
  if (cell->flags & CF_SINGLE) {
    int n = 1, lastNonBlank = 1;
    for (LatticeCell* c = cell + 1; c->inText && !isBoundaryOrPart(c) && (c->flags & CF_SINGLE); ++c) {
      ++n;
      if (!(c->flags & CF_BLANK)) lastNonBlank = n;
    }
    len = lastNonBlank;
  } else if (cell->flags & (CF_FULL_LETTER | CF_FULL_DIGIT)) {
    len = 1;
    for (LatticeCell* c = cell + 1;
         c->inText && !isBoundaryOrPart(c) && (c->flags & (CF_FULL_LETTER | CF_FULL_DIGIT)); ++c)
      ++len;
  }
  if (len > 0) morAddNode(cell, 0, len, LC_UNKNOWN, LN_NOT_DICT, nullptr, 0, 0, 0, 0);
}

int windowOf(const LatticeCell* cell) {
  int n = 1;
  while (n < kWindow && cell[n].inText && !isBoundaryOrPart(&cell[n])) ++n;
  return n;
}

// The character of the cell at index `at` of a window, -1 past the window
// or the text: an ending that begins with another character does not match
// there (mayMatch false), and matchText need not be asked.
inline int charAtCell(const LatticeCell* cell, int window, int at) {
  return at < window && cell[at].inText ? cell[at].ch : -1;
}
inline bool mayMatch(const InfEnding* row, int next) { return !row->lead || row->lead == next; }

// Nodes for a stem of `cells` cells followed by the endings of table.
template <typename Add>
void inflect(const LatticeCell* cell, int window, int cells, const InfEnding* table, bool secondLevel, Add&& add) {
  const InfEnding* row = table;
  const int next = charAtCell(cell, window, cells);
  for (; row->text; ++row) {
    if (!mayMatch(row, next)) continue;
    bool ok;
    int m = matchText(cell + cells, window - cells, row->text, &ok);
    if (!ok) continue;
    add(cells + m, row->bits, false);
    if (secondLevel && (row->bits & INF_SECOND_LEVEL)) {
      const InfEnding* second = infSecondLevelTable();
      const InfEnding* s = second;
      const int after = charAtCell(cell, window, cells + m);
      for (; s && s->text; ++s) {
        if (!mayMatch(s, after)) continue;
        bool ok2;
        int m2 = matchText(cell + cells + m, window - cells - m, s->text, &ok2);
        if (ok2) add(cells + m + m2, s->bits, true);
      }
      if (s && s->bits) add(cells + m, s->bits, true);
    }
  }
  if (row->bits) add(cells, row->bits, false);
}

// The forms of one stem of a cell (inflect over a table with the
// second-level endings), kept while the cell's dictionary words are added:
// records of one reading and type share them.
struct InflectForm {
  uint8_t len;  // cells, within the window
  bool second;
  uint32_t bits;
};
struct InflectForms {
  const InfEnding* table;
  int cells;
  int count;
  bool complete;  // false: more forms than kept; inflect is run again
  InflectForm forms[24];
};
class InflectMemo {
 public:
  InflectMemo(const LatticeCell* cell, int window) : cell_(cell), window_(window) {}
  const InflectForms& forms(int cells, const InfEnding* table) {
    for (int i = 0; i < used_; ++i)
      if (kept_[i].table == table && kept_[i].cells == cells) return kept_[i];
    InflectForms& f = kept_[next_];
    ++fills_;
    next_ = (next_ + 1) % kKept;
    if (used_ < kKept) ++used_;
    f.table = table;
    f.cells = cells;
    f.count = 0;
    f.complete = true;
    inflect(cell_, window_, cells, table, true, [&](int len, uint32_t bits, bool second) {
      if (f.count < static_cast<int>(sizeof f.forms / sizeof f.forms[0]))
        f.forms[f.count++] = {static_cast<uint8_t>(len), second, bits};
      else f.complete = false;
    });
    return f;
  }
  // Changes whenever forms are made anew (a kept set may have been replaced).
  unsigned fills() const { return fills_; }

 private:
  static constexpr int kKept = 4;
  const LatticeCell* cell_;
  int window_;
  InflectForms kept_[kKept];
  int used_ = 0, next_ = 0;
  unsigned fills_ = 0;
};

void addFuncWords(LatticeCell* cell, int window) {
  int state = 0;
  while (const FuncWordRec* rec = morMatchRules(cell, window, &state)) {
    const int cells = state;
    auto add = [&](int len, uint32_t bits, bool) {
      morAddNode(cell, 0, len, rec->cls, LN_PACKED_CLASSES, nullptr, rec->attr, rec->infType, bits, 2 * cells);
    };
    if (rec->formBits) {
      add(cells, rec->formBits, false);
      continue;
    }
    int status = 0;
    const InfEnding* table = infGetTable(rec->infType, &status);
    if (status) gLat.status = status;
    if (!table) add(cells, 0, false);
    else inflect(cell, window, cells, table, false, add);
  }
}

bool keyIs(const unsigned char* key, const char* text) { return key[0] == static_cast<unsigned char>(text[0]) && key[1] == static_cast<unsigned char>(text[1]); }

// Kind of a cell inside a Latin run: 1 single-byte letter or digit, 2
// full-width letter or digit, 0 none.
int latinKind(const LatticeCell* c) {
  if (!c->inText || (c->flags & (CF_BOS | CF_EOS))) return 0;
  if (c->byteLength == 1) {
    const uint16_t ch = c->ch;
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ? 1 : 0;
  }
  return (c->flags & (CF_FULL_LETTER | CF_FULL_DIGIT)) && !(c->flags & CF_SYMBOL) ? 2 : 0;
}
// Whether a word may not begin or end between these two cells: inside one
// run of Latin letters and digits (a dictionary word "Ａ" is no reading of
// the a in "libpam"; the run node reads the whole run).
bool insideLatinRun(const LatticeCell* before, const LatticeCell* after) {
  const int k = latinKind(before);
  return k != 0 && k == latinKind(after) && !isBoundaryOrPart(after);
}

// Most Sino-Japanese nouns and katakana loanwords take する (削除する,
// ダウンロードする) whether or not the dictionary marks them. A noun whose
// text is two or more kanji, or two or more katakana, may therefore also be
// read as a サ変 verb when the dictionary holds no サ変 verb of the same text.
struct SahenCandidate {
  WordNode* word;
  int cells;
};
constexpr int kSahenCandidates = 8;

bool sahenStem(const LatticeCell* cell, int cells) {
  if (cells < 2 || sjisIsLongVowel(cell->ch)) return false;
  const uint32_t kind = (cell->flags & CF_KANJI) ? uint32_t{CF_KANJI} : (cell->flags & CF_KATAKANA) ? uint32_t{CF_KATAKANA} : 0u;
  if (!kind) return false;
  for (int i = 0; i < cells; ++i)
    if (!(cell[i].flags & kind)) return false;
  return true;
}

// The サ変 readings of a noun that the dictionary does not mark: the noun's
// word with the endings of type 14. They rank below the dictionary's own
// readings of the same length (lower priority, no dictionary slot), so a
// marked verb or the plain noun wins where both fit equally. The bare stem is
// added only before the continuations that attach to a サ変 stem itself, the
// potential できる (バインドできない) and すべき; elsewhere the word without an
// ending stays the dictionary's noun.
bool beforeSahenContinuation(const LatticeCell* cell, int window, int cells) {
  for (const char* text : {"でき", "すべ"}) {
    bool ok = false;
    matchText(cell + cells, window - cells, text, &ok);
    if (ok) return true;
  }
  return false;
}

void addSahenFallback(LatticeCell* cell, int window, WordNode* word, int cells) {
  int status = 0;
  const InfEnding* table = infGetTable(14, &status);
  if (status || !table) return;
  const int priority = cells * 2 - 2;
  const bool stem = beforeSahenContinuation(cell, window, cells);
  auto add = [&](int len, uint32_t bits, bool second) {
    if (len == cells && bits == INF_STEM && !stem) return;
    morAddNode(cell, 0, len, LC_VERB, second ? uint32_t{LN_FORMED_CAN} : 0u, word, 0, second ? 1 : 14, bits, priority);
  };
  inflect(cell, window, cells, table, true, add);
}

// What a dictionary hit of K bytes of the cell's text, of inflection type
// T, makes: nodes over its cells from the forms of its table (none: the
// bare word), nothing, or nothing with a lattice status for damaged data.
enum HitVerdict { kHitUse, kHitDrop, kHitDamaged };
struct HitPlan {
  int cells = 0;
  const InfEnding* table = nullptr;
  const InflectForms* forms = nullptr;
  int status = 0;  // of kHitDamaged
};
HitVerdict planHit(const LatticeCell* cell, int window, const unsigned char* key, int K, int T, InflectMemo& memo,
                   HitPlan* p) {
  // Cells covered by the key; a key that ends inside a character is damaged.
  int cells = 0, b = 0;
  while (cells < window && b < K) b += static_cast<int>(cell[cells++].byteLength);
  if (K <= 0 || b != K) {
    p->status = INF_ERR_BAD_TABLE;
    return kHitDamaged;
  }
  if (insideLatinRun(&cell[cells - 1], &cell[cells])) return kHitDrop;
  int tableType = T;
  if (K == 2 && T == 16) {
    if (keyIs(key, "さ")) tableType = 35;
    else if (keyIs(key, "し")) tableType = 36;
    else if (keyIs(key, "す")) tableType = 37;
    else if (keyIs(key, "せ")) tableType = 38;
  } else if (T == 12 && K >= 2) {
    const unsigned char* last = key + K - 2;
    if (keyIs(last, "き")) tableType = 30;
    else if (keyIs(last, "く")) tableType = 39;
    else if (keyIs(last, "こ")) tableType = 40;
  }
  if (tableType < 0) {
    p->status = INF_ERR_BAD_TYPE;
    return kHitDamaged;
  }
  int status = 0;
  const InfEnding* table = infGetTable(static_cast<unsigned>(tableType), &status);
  if (status) {
    p->status = status;
    return kHitDamaged;
  }
  p->cells = cells;
  p->table = table;
  p->forms = table ? &memo.forms(cells, table) : nullptr;
  // No form fits: the word makes no node.
  return p->forms && p->forms->count == 0 ? kHitDrop : kHitUse;
}

// The hits a scan of the cell may pass over before their words are read:
// those addDicWords would drop at once, with no status.
struct CellScan {
  CellScan(const LatticeCell* c, int w, const unsigned char* t, InflectMemo* m) : cell(c), window(w), text(t), memo(m) {}
  const LatticeCell* cell;
  int window;
  const unsigned char* text;
  InflectMemo* memo;
  // The last plan made, for the hit that usually follows: a plan is a
  // function of K and T alone while its forms stay kept.
  bool planned = false;
  int plannedK = 0, plannedT = 0;
  unsigned plannedFills = 0;
  HitVerdict verdict = kHitUse;
  HitPlan plan;

  HitVerdict planFor(int K, int T, HitPlan* p) {
    if (!(planned && plannedK == K && plannedT == T && plannedFills == memo->fills())) {
      plan = HitPlan{};
      verdict = planHit(cell, window, text, K, T, *memo, &plan);
      planned = true;
      plannedK = K;
      plannedT = T;
      plannedFills = memo->fills();
    }
    *p = plan;
    return verdict;
  }
};
int passOverHit(const MorDicHit* hit, void* ctx) {
  auto& s = *static_cast<CellScan*>(ctx);
  if (hit->cls == -1) return !gLat.expandFlag;
  HitPlan p;
  return s.planFor(hit->keyLength, hit->infType, &p) == kHitDrop;
}

void addDicWords(LatticeCell* cell, int window) {
  if (!gLat.hooks.lookup) return;
  if (insideLatinRun(cell - 1, cell)) return;
  unsigned char text[kWindow * 2 + 1];
  int bytes = 0;
  for (int i = 0; i < window; ++i) {
    if (cell[i].byteLength == 2) text[bytes++] = static_cast<unsigned char>(cell[i].ch >> 8);
    text[bytes++] = static_cast<unsigned char>(cell[i].ch);
  }
  text[bytes] = 0;
  MorDicScan scan{};
  MorDicHit hit{};
  void* mark = memMark();
  // A word that makes no node gives its memory back: on long spans the
  // record pool would otherwise run out and later words go missing.
  auto drop = [&] {
    if (hit.pending) {
      if (gLat.hooks.pendingWord) gLat.hooks.pendingWord(&hit, 0);
    } else if (gLat.hooks.dropWord) {
      gLat.hooks.dropWord(hit.word);
    }
    memRelease(mark);
  };
  // A pending record is decoded once it is sure to make a node; false when
  // it could not be (the scan then ends, as a failed look-up ends it).
  auto settle = [&] {
    if (!hit.pending) return true;
    if (!gLat.hooks.pendingWord) return false;
    gLat.hooks.pendingWord(&hit, 1);
    return hit.word != nullptr;
  };
  auto next = [&] {
    hit.pending = nullptr;
    return gLat.hooks.lookup(text, bytes, &scan, &hit);
  };
  // Nouns that may also be read as サ変 verbs when the dictionary has no
  // verb entry for them (see addSahenFallback).
  SahenCandidate sahen[kSahenCandidates];
  int sahenCount = 0;
  uint32_t markedSahen = 0;  // bit k: a dictionary サ変 verb of k cells
  InflectMemo memo(cell, window);
  // The dictionary's own look-up may pass over the hits that would be
  // dropped at once: giving a pending hit back is all their drop does.
  CellScan cellScan(cell, window, text, &memo);
  const MorDicHooks& own = *morDictionaryHooks();
  if (gLat.hooks.lookup == own.lookup && gLat.hooks.pendingWord == own.pendingWord) {
    scan.passOver = passOverHit;
    scan.passOverCtx = &cellScan;
  }
  for (; next(); mark = memMark()) {
    scan.started = 1;
    if (!hit.word && !hit.pending) continue;
    if (hit.cls == -1) {
      if (gLat.expandFlag) {
        if (!settle()) break;
        cell->categoryWords = gLat.hooks.pushCategoryWord ? gLat.hooks.pushCategoryWord(cell->categoryWords, hit.word)
                                                          : (cell->categoryWords ? cell->categoryWords : hit.word);
      } else {
        drop();
      }
      continue;
    }
    const int K = hit.keyLength;
    const int T = hit.infType;
    HitPlan plan;
    const HitVerdict verdict = cellScan.planFor(K, T, &plan);
    if (verdict != kHitUse) {
      if (verdict == kHitDamaged) gLat.status = plan.status;
      drop();
      continue;
    }
    // The word makes a node: a pending one is decoded now.
    if (hit.pending && !settle()) break;
    const int cells = plan.cells;
    const InfEnding* table = plan.table;
    const InflectForms* forms = plan.forms;
    bool used = false;
    auto add = [&](int len, uint32_t bits, bool second) {
      used = true;
      LatticeNode* n = morAddNode(cell, 0, len, hit.cls, second ? uint32_t{LN_FORMED_CAN} : 0u, hit.word, 0, second ? 1 : T,
                                  bits, K);
      if (n) n->dicSlot = static_cast<int16_t>(hit.slot);
    };
    if (!forms) add(cells, 0, false);
    else if (!forms->complete) inflect(cell, window, cells, table, true, add);
    else
      for (int i = 0; i < forms->count; ++i) add(forms->forms[i].len, forms->forms[i].bits, forms->forms[i].second);
    if (!used) {
      drop();
      continue;
    }
    if (T == 14 && cells < 32) markedSahen |= uint32_t{1} << cells;
    if (hit.cls == LC_NOUN && !table && sahenCount < kSahenCandidates && sahenStem(cell, cells))
      sahen[sahenCount++] = {hit.word, cells};
  }
  for (int i = 0; i < sahenCount; ++i)
    if (!(markedSahen & (uint32_t{1} << sahen[i].cells))) addSahenFallback(cell, window, sahen[i].word, sahen[i].cells);
}

}  // namespace

MorDicHooks morSetDicHooks(const MorDicHooks* hooks) {
  MorDicHooks old = gLat.hooks;
  gLat.hooks = hooks ? *hooks : *morDictionaryHooks();
  return old;
}
const MorDicHooks& morDicHooks() { return gLat.hooks; }
int morLatticeStatus() { return gLat.status; }

namespace {

// The lattice's text widened for the numeric recogniser once, so that each
// cell's window is a stretch of it: two bytes a cell and the byte offset of
// each cell in the text the cells spell (line breaks left out).
struct NumericText {
  const LatticeHeader* lattice = nullptr;  // the lattice it was made for; reset by morBuildLattice
  bool exact = false;  // each cell widens to one character of its own
  std::vector<char> wide;
  std::vector<int> offset;
  // Of each cell: how many cells follow it before the first that ends a
  // numeric window (out of the text, a boundary or part, a NUL byte), at
  // most 255; and whether a cell is such a NUL. Boundaries set later make
  // the lattice widened again (the reset in markSpan and morMarkChars).
  std::vector<uint8_t> run;
  std::vector<uint8_t> nul;
};
NumericText gNumText;

// Widens the cells of the current lattice. A cell of a lone lead byte
// followed by a trail byte (a line break came between them) would join it
// in the recogniser's reading: such a lattice keeps the window copies.
void widenLattice() {
  NumericText& w = gNumText;
  w.lattice = gMorLattice;
  w.exact = true;
  const int n = static_cast<int>(gMorLattice->cellCount);
  w.wide.resize(static_cast<size_t>(n) * 2);
  w.offset.resize(static_cast<size_t>(n) + 1);
  const LatticeCell* cells = gMorLattice->cells;
  int at = 0;
  for (int i = 0; i < n; ++i) {
    const LatticeCell& c = cells[i];
    w.offset[i] = at;
    unsigned code = 0x81A6;
    if (c.inText && !(c.flags & (CF_BOS | CF_EOS))) {
      at += static_cast<int>(c.byteLength);
      if (c.byteLength == 2) {
        code = c.ch;
      } else {
        const auto b = static_cast<unsigned char>(c.ch);
        code = numWidenByte(b);
        if (sjisIsLead(b) && i + 1 < n && cells[i + 1].inText && !(cells[i + 1].flags & CF_EOS)) {
          const LatticeCell& d = cells[i + 1];
          const auto first = static_cast<unsigned char>(d.byteLength == 2 ? d.ch >> 8 : d.ch);
          if (sjisIsTrailByte(first)) w.exact = false;
        }
      }
    }
    w.wide[i * 2] = static_cast<char>(code >> 8);
    w.wide[i * 2 + 1] = static_cast<char>(code & 0xFF);
  }
  w.offset[n] = at;
  w.run.assign(static_cast<size_t>(n), 0);
  w.nul.assign(static_cast<size_t>(n), 0);
  for (int i = n - 2; i >= 0; --i) {
    const LatticeCell& c = cells[i + 1];
    const bool open = c.inText && !isBoundaryOrPart(&c);
    const bool isNul = open && c.byteLength == 1 && c.ch == 0;
    w.nul[i + 1] = isNul ? 1 : 0;
    if (open && !isNul) w.run[i] = static_cast<uint8_t>(w.run[i + 1] < 255 ? w.run[i + 1] + 1 : 255);
  }
}

}  // namespace

LatticeCell* morCell(int index) {
  if (!gMorLattice || index < 0 || index >= static_cast<int>(gMorLattice->cellCount)) return nullptr;
  return &gMorLattice->cells[index];
}
int morCellCount() { return gMorLattice ? static_cast<int>(gMorLattice->cellCount) : 0; }

int morBuildLattice(const char* text, int length, int left, void* block, int size) {
  gMorLattice = nullptr;
  if (!text) return -1;
  memInit(block, size);
  recEndSharing();  // the last lattice's words went with the arena
  gLat.status = 0;
  morDicNewSpan();
  if (length <= 0) length = static_cast<int>(std::strlen(text));
  if (left > 0 && length > left) length = left;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int n = scanChars(t, length, [](int, int, uint16_t) {});
  auto* header = static_cast<LatticeHeader*>(memAlloc(sizeof(LatticeHeader)));
  auto* cells = static_cast<LatticeCell*>(memAlloc(static_cast<unsigned>(sizeof(LatticeCell) * (n + 2))));
  if (!header || !cells) return -1;
  header->cellCount = static_cast<uint32_t>(n + 2);
  header->cells = cells;
  LatticeCell& bos = cells[0];
  bos.position = -1;
  bos.inText = 1;
  bos.flags = CF_BOS;
  bos.expanded = bos.numbersDone = bos.unknownRulesBuilt = 1;
  initHead(&bos, LC_BOS, 0, 0);
  LatticeCell& eos = cells[n + 1];
  eos.position = -1;
  eos.inText = 0;
  eos.flags = CF_EOS;
  eos.expanded = eos.numbersDone = eos.unknownRulesBuilt = 1;
  initHead(&eos, LC_EOS, 0, 0);
  int k = 1;
  scanChars(t, length, [&](int pos, int bytes, uint16_t ch) {
    LatticeCell& c = cells[k++];
    c.ch = ch;
    c.position = pos;
    c.byteLength = static_cast<uint32_t>(bytes);
    c.inText = 1;
    classifyChar(&c);
  });
  header->arenaMark = memMark();
  gMorLattice = header;
  gNumText.lattice = nullptr;
  return 0;
}

void morExpandCell(LatticeCell* cell, int numbers) {
  if (!cell) return;
  if (!cell->expanded) {
    cell->expanded = 1;
    if (cell->inText && !(cell->flags & (CF_BOS | CF_EOS))) {
      addRunNode(cell);
      const int window = windowOf(cell);
      addFuncWords(cell, window);
      addDicWords(cell, window);
    }
  }
  if (numbers && gLat.expandFlag && !cell->numbersDone) {
    cell->numbersDone = 1;
    morNumericNodes(cell);
  }
}

namespace {

bool startsWithDigit(const LatticeCell* cell) {
  return (cell->flags & CF_FULL_DIGIT) || ((cell->flags & CF_SINGLE) && cell->ch >= '0' && cell->ch <= '9');
}

}  // namespace

LatticeNode* morAddNode(LatticeCell* cell, int unknownDegree, int length, int cls, uint32_t flags, WordNode* word,
                        uint32_t attr, int infType, uint32_t formBits, int priority) {
  if (!cell || length <= 0) return nullptr;
  if (cls >= gLat.remapLow && cls <= gLat.remapHigh) {
    for (const PosRemapRow* r = gLat.remap; r->cls; ++r) {
      if (r->cls == cls) {
        cls = r->newClass;
        flags |= LN_PACKED_CLASSES;
        attr = static_cast<uint32_t>(r->leftClass & 0xFF) << 24 | static_cast<uint32_t>(r->rightClass & 0xFF) << 16 |
               r->code;
        break;
      }
    }
  }
  if (formBits == INF_STEM) --priority;
  if (formBits & INF_SECOND_LEVEL) --priority;
  if (priority < 0) priority = 0;
  LatticeNode* head = &cell->head;
  LatticeNode* at = head->next;  // the new node goes in front of `at`
  // A number written in digits (3時, 5日) is the expression the number
  // grammar reads, before any dictionary word of the same text (三時:
  // afternoon snack): it leads the nodes of its length, so that it wins
  // their ties and they stay its alternatives.
  const bool digitsFirst = !word && (flags & LN_NUMERIC) && startsWithDigit(cell);
  for (; at != head; at = at->next) {
    if ((at->flags & LN_STEP) || at->length < length) break;
    if (at->length > length) continue;
    if (digitsFirst && !(at->flags & LN_NUMERIC)) break;
    if (!word) continue;
    const bool numeric = (flags & LN_NUMERIC) || (at->flags & LN_NUMERIC);
    if (at->word && !numeric && at->cls == cls && at->infType == infType && at->formBits == formBits &&
        (at->flags & LN_FORMED_CAN) == (flags & LN_FORMED_CAN)) {
      WordNode* tail = at->lastMerged ? at->lastMerged : at->word;
      if (gLat.hooks.chainWord) gLat.hooks.chainWord(tail, word);
      at->lastMerged = word;
      ++at->mergedWords;
      return nullptr;
    }
    if (at->priority < priority || (!numeric && !at->word)) break;
  }
  auto* node = static_cast<LatticeNode*>(memAlloc(sizeof(LatticeNode)));
  if (!node) return nullptr;
  node->cls = static_cast<uint16_t>(cls);
  node->length = static_cast<uint16_t>(length);
  node->unknownDegree = static_cast<int16_t>(unknownDegree);
  node->priority = static_cast<uint16_t>(priority);
  node->flags = flags;
  node->startCell = cell;
  node->word = word;
  node->attr = attr;
  node->infType = static_cast<int16_t>(infType);
  node->formBits = formBits;
  node->dicSlot = -1;
  gLat.serial = static_cast<int16_t>(gLat.serial == 0x7FFF ? 0 : gLat.serial + 1);
  node->serial = gLat.serial;
  node->next = at;
  node->prev = at->prev;
  at->prev->next = node;
  at->prev = node;
  morSetConnClass(node);
  return node;
}

int morMarkChars(const int16_t* positions) {
  if (!positions || !gMorLattice) return 0;
  for (const int16_t* p = positions; *p != -1; ++p) {
    for (uint32_t i = 1; i + 1 < gMorLattice->cellCount; ++i)
      if (gMorLattice->cells[i].position == *p) gMorLattice->cells[i].flags |= CF_BOUNDARY;
  }
  gNumText.lattice = nullptr;  // the numeric windows end at the new boundaries
  return 0;
}

void morSetPosRemap(const PosRemapRow* table) {
  gLat.remap = table;
  gLat.remapLow = 1;
  gLat.remapHigh = 0;
  for (const PosRemapRow* r = table; r && r->cls; ++r) {
    if (gLat.remapLow > gLat.remapHigh || r->cls < gLat.remapLow) gLat.remapLow = r->cls;
    if (r->cls > gLat.remapHigh) gLat.remapHigh = r->cls;
  }
}

int morSetExpandFlag(int value) {
  int old = gLat.expandFlag;
  gLat.expandFlag = value;
  return old;
}

namespace {

// Cells [first, last] of a span of the lattice, or false when it does not fit.
bool spanCells(int position, int length, bool checkParts, int* first, int* last) {
  if (!gMorLattice || length <= 0) return false;
  const int n = static_cast<int>(gMorLattice->cellCount) - 2;
  LatticeCell* cells = gMorLattice->cells;
  int i = 1;
  while (i <= n && cells[i].position < position) ++i;
  if (i > n) return false;
  const int end = position + length;
  int j = i;
  while (j <= n && cells[j].position + static_cast<int>(cells[j].byteLength) < end) ++j;
  if (j > n || cells[j].position + static_cast<int>(cells[j].byteLength) != end) return false;
  if (checkParts)
    for (int k = i; k <= j; ++k)
      if (cells[k].stepId) return false;
  *first = i;
  *last = j;
  return true;
}

void markSpan(int first, int last) {
  LatticeCell* cells = gMorLattice->cells;
  cells[first].flags |= CF_BOUNDARY;
  cells[first].expanded = cells[first].numbersDone = cells[first].unknownRulesBuilt = 1;
  if (cells[last + 1].inText) cells[last + 1].flags |= CF_BOUNDARY;
  gNumText.lattice = nullptr;  // the numeric windows end at the new boundaries
}

}  // namespace

int morSetStep(int position, int length, void* part, const MorphEndInfo* info) {
  int first, last;
  if (!spanCells(position, length, true, &first, &last)) return -1;
  LatticeCell* cells = gMorLattice->cells;
  const uint32_t step = ++gMorLattice->stepCount;
  for (int k = first; k <= last; ++k) cells[k].stepId = step;
  LatticeNode* node = morAddNode(&cells[first], 0, last - first + 1, LC_STEP, LN_STEP, nullptr, 0, 0, 0, 0);
  if (!node) return -1;
  if (info) {
    node->cls = static_cast<uint16_t>(info->cls);
    node->infType = info->infType;
    node->formBits = info->formBits;
    node->leftClass = static_cast<uint16_t>(info->leftClass);
    node->rightClass = static_cast<uint16_t>(info->rightClass);
  }
  node->partObject = part;
  cells[first].stepNode = node;
  markSpan(first, last);
  gMorLattice->arenaMark = memMark();
  return 0;
}

int morForceSpan(int position, int length, int cls) {
  int first, last;
  if (!spanCells(position, length, false, &first, &last)) return -1;
  LatticeCell* cells = gMorLattice->cells;
  LatticeNode* node = morAddNode(&cells[first], 0, last - first + 1, cls, LN_NOT_DICT, nullptr, 0, 0, 0, 0);
  if (!node) return -1;
  cells[first].stepNode = node;
  markSpan(first, last);
  gMorLattice->arenaMark = memMark();
  return 0;
}

namespace {

// The unknown-word nodes of a cell not yet built; out of line so that the
// many calls for a built cell stay cheap.
[[gnu::noinline]] LatticeNode* buildUnknownRuleNodes(LatticeCell* cell) {
  cell->unknownRulesBuilt = 1;
  const uint32_t kind = (cell->flags & CF_KATAKANA) ? uint32_t{CF_KATAKANA} : (cell->flags & CF_KANJI) ? uint32_t{CF_KANJI} : 0u;
  if (!kind || !cell->inText) return nullptr;
  int L = 1;
  while (cell[L].inText && !isBoundaryOrPart(&cell[L]) && (cell[L].flags & kind)) ++L;
  auto push = [&](int len, int cls, uint32_t flags, int infType, uint32_t form, uint32_t trim) {
    auto* n = static_cast<LatticeNode*>(memAlloc(sizeof(LatticeNode)));
    if (!n) return;
    n->cls = static_cast<uint16_t>(cls);
    n->length = static_cast<uint16_t>(len);
    n->flags = flags;
    n->startCell = cell;
    n->infType = static_cast<int16_t>(infType);
    n->formBits = form;
    n->trim = trim;
    n->dicSlot = -1;
    gLat.serial = static_cast<int16_t>(gLat.serial == 0x7FFF ? 0 : gLat.serial + 1);
    n->serial = gLat.serial;
    morSetConnClass(n);
    if (cell->unknownLast) cell->unknownLast->next = n;
    else cell->unknownFirst = n;
    cell->unknownLast = n;
  };
  bool haveNoun = false;
  for (LatticeNode* q = cell->head.next; q != &cell->head; q = q->next)
    if (q->cls == LC_NOUN && q->length == L) haveNoun = true;
  if (!haveNoun) push(L, LC_NOUN, kind == CF_KATAKANA ? 0x8800 : 0x8080, 0, 0, 0);
  LatticeCell* after = cell + L;
  if (after->inText && !isBoundaryOrPart(after) && (after->flags & CF_HIRAGANA) && !sjisIsLongVowel(after->ch)) {
    static const SuffixLeads leads;
    const int limit = windowOf(after);
    const uint16_t ch = after->ch;
    // Katakana runs take only the rows before the separator. The cell holds
    // hiragana, never the separator's 0.
    const int end = kind == CF_KATAKANA ? leads.separator : kSuffixRuleCount;
    for (int i = 0; i < end; ++i) {
      if (leads.ch[i] != ch) continue;
      const SuffixRule& r = kSuffixRules[i];
      bool ok;
      int m = matchText(after, limit, r.ending, &ok);
      if (ok && m > 0) push(L + m - r.back, r.cls, LN_NOT_DICT, r.infType, r.form, r.trim);
    }
  }
  return cell->unknownFirst;
}

}  // namespace

LatticeNode* morUnknownRuleNodes(LatticeCell* cell) {
  if (!cell) return nullptr;
  if (cell->unknownRulesBuilt) return cell->unknownFirst;
  return buildUnknownRuleNodes(cell);
}

namespace {

// Value id of a value named by its code name, 0 for none.
int valueId(const char* name) {
  const ValuePair* p = name && *name ? valFind(name) : nullptr;
  return p && p->def ? p->def->id : 0;
}

// Vocabulary value id of a numeric category (0 for none), looked up once.
int categoryValue(int category) {
  static int ids[NUM_CAT_COUNT];
  static bool ready = false;
  if (!ready) {
    ready = true;
    for (int c = 1; c < NUM_CAT_COUNT; ++c) ids[c] = valueId(numCategoryName(c));
  }
  return category > 0 && category < NUM_CAT_COUNT ? ids[category] : 0;
}

// Value id of SL, or of PL for a plural.
int numberValue(bool plural) {
  static const int singular = valueId("SL"), plurals = valueId("PL");
  return plural ? plurals : singular;
}

}  // namespace

void morNumericNodes(LatticeCell* cell) {
  if (!cell || !cell->inText || (cell->flags & (CF_BOS | CF_EOS | CF_BLANK))) return;
  // Only a cell that can start an expression: digits, kanji, kana (names and
  // words such as ここ, あした, ついたち), letters.
  if (!(cell->flags & (CF_FULL_DIGIT | CF_KANJI | CF_HIRAGANA | CF_KATAKANA | CF_FULL_LETTER)) &&
      !((cell->flags & CF_SINGLE) && ((cell->ch >= '0' && cell->ch <= '9'))))
    return;
  // An expression is never longer than this many characters; the recogniser
  // sees no more of the text, so that each cell costs the same.
  constexpr int kNumericWindow = 48;
  const bool inLattice = gMorLattice && cell >= gMorLattice->cells &&
                         cell < gMorLattice->cells + gMorLattice->cellCount;
  if (inLattice && gNumText.lattice != gMorLattice) widenLattice();
  const bool wide = inLattice && gNumText.exact;
  int cells = 1;
  bool nul = false;  // a NUL byte ends the text the recogniser reads
  if (inLattice) {
    const size_t at = static_cast<size_t>(cell - gMorLattice->cells);
    const int run = gNumText.run[at];
    cells = run + 1 < kNumericWindow ? run + 1 : kNumericWindow;
    nul = cells < kNumericWindow && gNumText.nul[at + static_cast<size_t>(cells)];
  } else {
    for (const LatticeCell* c = cell + 1; cells < kNumericWindow && c->inText && !isBoundaryOrPart(c); ++c) {
      if (c->byteLength == 1 && c->ch == 0) {
        nul = true;
        break;
      }
      ++cells;
    }
  }
  if (!gLat.numLookupSet) {
    gLat.numLookupSet = 1;
    numSetLookup(morNumDictLookup);
  }
  static NumExpression found[8];
  int count;
  if (wide && !nul) {
    const size_t at = static_cast<size_t>(cell - gMorLattice->cells);
    count = numWideCellExpressions(gNumText.wide.data() + at * 2, gNumText.offset.data() + at, cells, found, 8);
  } else {
    char text[kNumericWindow * 2 + 2];
    int bytes = 0;
    for (int k = 0; k < cells; ++k) {
      const LatticeCell* c = cell + k;
      if (c->byteLength == 2) text[bytes++] = static_cast<char>(c->ch >> 8);
      text[bytes++] = static_cast<char>(c->ch);
    }
    text[bytes] = 0;
    count = numCellExpressions(text, found, 8);
  }
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const NumExpression& e = found[i];
    // Cells covered: the expression's bytes over the cells.
    int n = 0, b = 0;
    while (n < cells && b < e.bytes) b += static_cast<int>(cell[n++].byteLength);
    if (n <= 0 || b != e.bytes) continue;
    uint32_t flags = LN_NUMERIC;
    if (e.category != NUM_CAT_HUM && e.category != NUM_CAT_LOC) flags |= LN_NUMERIC_OTHER;
    LatticeNode* node = morAddNode(cell, 0, n, LC_NOUN, flags, nullptr, 0, 0, 0, 999);
    if (!node) continue;
    auto* v = static_cast<NumValue*>(memAlloc(sizeof(NumValue)));
    const size_t len = std::strlen(e.english);
    char* eng = static_cast<char*>(memAlloc(static_cast<unsigned>(len + 1)));
    if (!v || !eng) continue;
    std::memcpy(eng, e.english, len + 1);
    v->english = eng;
    v->category = static_cast<int16_t>(categoryValue(e.category));
    v->number = static_cast<int16_t>(numberValue(e.plural));
    node->numValue = v;
  }
}
