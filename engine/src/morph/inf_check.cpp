// Consistency check of the built-in tables, so that a damaged entry is found
// by a test or at start-up and reported as a status.
#include "inf_internal.h"
#include "platform/sjis.h"

namespace {

// Accepts double-byte characters only, so null, empty or ASCII text fails. A lead byte right
// before the terminator also fails, since 0 is below 0x40, and the two-byte step never jumps past
// the end.
bool validSjis(const char* text) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  if (!b || !*b) return false;
  while (*b) {
    bool lead = plat::isSjisLead(b[0]);
    if (!lead || b[1] < 0x40 || b[1] > 0xFC || b[1] == 0x7F) return false;
    b += 2;
  }
  return true;
}

// Compares the whole value, not single bits: 0x180 passes, but 0x1C0 (0x180 with 0x40) does not.
bool allowedFixedForm(unsigned bits) {
  switch (bits) {
    case 0x180: case 0x80: case 0x200: case 0x40: case 0x7: case 0x50: case 0x8: case 0x100: return true;
    default: return false;
  }
}

bool columnReachable(unsigned col) {
  // Starts at 1 because row 0 only marks words that connect through the form lists.
  for (unsigned r = 1; r < static_cast<unsigned>(kConnRows); ++r)
    if (infConnValue(r, col)) return true;
  return false;
}

int fail(const char** what, const char* why) {
  if (what) *what = why;
  return INF_ERR_BAD_TABLE;
}

}  // namespace

int infCheckTables(const char** what) {
  if (what) *what = "";
  for (unsigned t = 0; t <= kInfTypeMax; ++t) {
    const InfEnding* table = infGetTable(t);
    // Types without a table skip the loop. The end row is not checked, as its bits may be 0 (type
    // 2).
    for (int i = 0; table && table[i].text; ++i) {
      if (!validSjis(table[i].text)) return fail(what, "ending text is not Shift-JIS");
      // infGetEnding picks rows by a shared bit, so a row without bits could never be chosen.
      if (!table[i].bits) return fail(what, "ending without form bits");
    }
  }
  int count = morFuncWordCount();
  for (int i = 0; i < count; ++i) {
    const FuncWordRec* r = morFuncWordAt(i);
    unsigned row = funcRow(r->attr), col = funcCol(r->attr);
    if (!validSjis(r->text)) return fail(what, "function-word text is not Shift-JIS");
    if (r->reserved) return fail(what, "reserved field set");
    // Must precede the matrix lookups: infConnValue returns 0 for a column out of range, which the
    // BOS test would accept.
    if (col == 0 || col >= static_cast<unsigned>(kConnCols)) return fail(what, "column outside the matrix");
    if (infConnValue(R_BOS_ROW, col)) return fail(what, "a function word would attach to BOS");
    if (!columnReachable(col)) return fail(what, "no row allows the column");
    if (row >= static_cast<unsigned>(kConnRows) && row != kConnTransparent) return fail(what, "row outside the matrix");
    if (row == kConnTransparent && col != kCommaColumn) return fail(what, "transparent record outside the comma column");
    // morSetConnClass leaves only this code in the node's attribute word.
    if (morGetFuncWord(funcCode(r->attr)) == nullptr) return fail(what, "code missing from the index");
    if (r->cls == LC_FUNC) {
      if (r->infType || r->formBits) return fail(what, "invariable word with inflection");
      // Left class 0 would send morConnRow to the form lists, where this word has no form bits to
      // select with.
      if (row == 0) return fail(what, "invariable word without a row");
    } else if (r->cls == LC_FUNC_INFL) {
      if (r->infType > kInfTypeMax) return fail(what, "inflection type above 42");
      // Without fixed form bits the forms must come from an ending table; type 24, which has none,
      // passes only with a fixed form.
      if (r->formBits == 0 && infGetTable(r->infType) == nullptr) return fail(what, "inflecting word without endings");
      if (r->formBits && !allowedFixedForm(r->formBits)) return fail(what, "unexpected fixed form");
    } else {
      return fail(what, "class is neither 193 nor 194");
    }
  }
  return INF_OK;
}
