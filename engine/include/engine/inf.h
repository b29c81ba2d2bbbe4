// Built-in morphology data: the inflection-ending tables of the 43 inflection
// types, the function-word records (particles, auxiliaries, punctuation that
// behaves like a particle) and the connection rules between lattice nodes.
// Everything here is constant data shared by every translation; nothing is
// allocated.
#pragma once
#include <cstdint>

#include "engine/mor_lattice.h"

constexpr unsigned kInfTypeMax = 42;

// Status codes of this module.
enum : int {
  INF_OK = 0,
  INF_ERR_BAD_TYPE = -1001,   // an inflection type above 42 (bad argument)
  INF_ERR_BAD_TABLE = -9998,  // a built-in table entry is inconsistent
};

// Form bits: in which inflected forms a written string can stand.
enum : uint32_t {
  INF_MIZEN_ZU = 0x1,        // 未然形 before ず, ぬ, ん (書か, 食べ, せ)
  INF_MIZEN_NAI = 0x2,       // 未然形 before ない, まい (書か, 食べ, し, 高く)
  INF_MIZEN_SERU = 0x4,      // 未然形 before れる, せる (書か, さ)
  INF_VOLITIONAL = 0x8,      // before う (書こ, 食べよ, しよ, だろ)
  INF_TA = 0x10,             // 連用形 before た, て (書い, 話し, 食べ, 高かっ)
  INF_TA_VOICED = 0x20,      // 連用形 before だ, で (泳い, 死ん, 読ん)
  INF_RENYO = 0x40,          // 連用形 before ます, たい and a following word
  INF_SHUSHI = 0x80,         // 終止形
  INF_RENTAI = 0x100,        // 連体形
  INF_DICT_FORM = 0x180,     // 終止形 and 連体形
  INF_KATEI = 0x200,         // 仮定形 before ば
  INF_MEIREI = 0x400,        // 命令形
  INF_STEM = 0x800,          // bare stem (GOKAN)
  INF_STEM_RARERU = 0x1000,  // before られる, させる (食べ, 来, こ)
  INF_OWN_ROW2 = 0x2000,
  INF_SECOND_LEVEL = 0x4000, // may take the second-level endings (potential form)
  INF_KEIDOU_DE = 0x8000,    // the で form of an adjectival noun
  INF_KEIDOU_NI = 0x10000,   // the に form of an adjectival noun
};

// One row of an inflection-ending table; the table ends at a row whose text is
// null, and that row's bits are those of the bare stem (0: not a valid form).
struct InfEnding {
  const char* text;
  uint32_t bits;
  // The first character of text as one number (lead << 8 | trail for a
  // double-byte one), 0 for none: a row is tried only where it can match.
  uint16_t lead = 0;
};
constexpr uint16_t infLeadOf(const char* text) {
  if (!text || !text[0]) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  if (plat::isSjisLead(b0) && b1) return static_cast<uint16_t>(b0 << 8 | b1);
  return b0;
}

// A built-in function word.
struct FuncWordRec {
  const char* text;   // Shift-JIS, one or more characters
  int16_t cls;        // LC_FUNC (193) or LC_FUNC_INFL (194)
  uint16_t infType;   // ending table of an inflecting word; 0 for class 193
  uint32_t attr;      // row << 24 | column << 16 | function-word code
  uint16_t formBits;  // 0: endings from the infType table; else the fixed form of the text
  uint16_t reserved;
};

constexpr uint32_t funcAttr(unsigned row, unsigned col, unsigned code) {
  return (row & 0xFFu) << 24 | (col & 0xFFu) << 16 | (code & 0xFFFFu);
}
constexpr unsigned funcRow(uint32_t attr) { return attr >> 24; }
constexpr unsigned funcCol(uint32_t attr) { return (attr >> 16) & 0xFFu; }
constexpr unsigned funcCode(uint32_t attr) { return attr & 0xFFFFu; }

// Connection matrix: rows are left classes 0..97, columns right classes 0..89.
constexpr int kConnRows = 98;
constexpr int kConnCols = 90;
constexpr unsigned kConnTransparent = 255;  // left class of 、 and closing quotes

// Ending tables. A type without a table (0, 24, 33, 34, 41, 42) gives null.
// A type above 42 gives null too and, when status is given, INF_ERR_BAD_TYPE
// there: a damaged inflection type is reported, the process goes on.
const InfEnding* infGetTable(unsigned infType, int* status = nullptr);
// The second-level endings (after an ending whose bits contain 0x4000).
const InfEnding* infSecondLevelTable();
// Text of the first ending whose bits share a bit with wanted; "" when none,
// for a type without a table and for a type above 42. Type 16 reads table 37.
const char* infGetEnding(unsigned infType, uint32_t wanted);
const char* infDictFormEnding(unsigned infType);  // infGetEnding(type, 0x100)

// Function words.
const FuncWordRec* morGetFuncWord(unsigned code);  // representative record, or null
int morFuncWordCount();
const FuncWordRec* morFuncWordAt(int index);       // master table order; null outside
// Offers, one per call, every record whose whole text matches the characters
// of the cells from first on, within window cells. *state 0 starts a new match
// and receives the number of cells matched; null when the list is exhausted.
const FuncWordRec* morMatchRules(const LatticeCell* first, int window, int* state);

// Connection rules.
int morSetConnClass(LatticeNode* node);
int morConnects(const LatticeNode* prev, const LatticeNode* next, uint32_t* outBits);
// What a node connects to when it precedes, read once for the node, so that a
// run over the nodes that may follow it costs a table look-up each:
// morConnRow(prev).connects(next, &bits) answers as morConnects(prev, next, &bits).
struct MorConnRow {
  const int8_t* values;    // the matrix row of a node with a left class; null for none
  const uint32_t* masks;   // left class 0: by column, the form bits its form list allows there
  uint32_t formBits;
  bool noTopic;            // a one-character verb: は, も and the like never follow it
  bool demonstrative;      // これ, それ read as verbs: not through their 連用形 alone
  int connects(const LatticeNode* next, uint32_t* outBits) const {
    *outBits = 0;
    if (noTopic && (next->attr & 0xF00) == 0x200) return 0;
    const unsigned col = next->rightClass;
    if (col >= static_cast<unsigned>(kConnCols)) return 0;
    if (values) return values[col];
    if (!masks) return 0;
    const uint32_t bits = formBits & masks[col];
    if (demonstrative && bits == INF_RENYO) return 0;
    *outBits = bits;
    return bits ? 1 : 0;
  }
};
MorConnRow morConnRow(const LatticeNode* prev);  // prev not null
int infConnValue(unsigned leftClass, unsigned rightClass);  // 0 outside the matrix

// Checks every built-in table for consistency: INF_OK or INF_ERR_BAD_TABLE.
// On failure, what is the first fault found (static text).
int infCheckTables(const char** what = nullptr);
