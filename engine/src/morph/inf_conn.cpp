// Connection classes of lattice nodes and the test whether two nodes connect.
#include <initializer_list>

#include "inf_internal.h"

namespace {

struct FormRow {
  uint32_t bit;
  uint8_t row;
};

// Form lists: an inflecting node with left class 0 connects in every form its
// bits hold, each form through its own matrix row. Each list ends at bit 0.
const FormRow kListAdjAux[] = {{0x800, 29}, {0x1, 30}, {0x2, 31}, {0x8, 32}, {0x40, 33}, {0x10, 34},
                               {0x80, 59},  {0x100, 60}, {0x200, 37}, {0, 0}};
const FormRow kListAdj[] = {{0x800, 29}, {0x1, 30}, {0x2, 31}, {0x8, 32}, {0x40, 33}, {0x10, 34},
                            {0x80, 35},  {0x100, 36}, {0x200, 37}, {0, 0}};
const FormRow kListKeidou[] = {{0x800, 38}, {0x1, 30},    {0x2, 39},  {0x8, 40},   {0x40, 41},
                               {0x8000, 41}, {0x10, 42}, {0x80, 44}, {0x100, 45}, {0x200, 46}, {0, 0}};
const FormRow kListPast[] = {{0x8, 15}, {0x80, 62}, {0x100, 63}, {0x200, 22}, {0, 0}};
const FormRow kListCopulaDe[] = {{0x1, 12},   {0x2, 13},   {0x4, 14},  {0x1000, 25}, {0x8, 15},
                                 {0x2000, 26}, {0x10, 16},  {0x20, 17}, {0x40, 64},   {0x80, 19},
                                 {0x100, 20},  {0x200, 22}, {0x400, 23}, {0x800, 24}, {0, 0}};
const FormRow kListBeshi[] = {{0x1, 12}, {0x40, 18}, {0x80, 19}, {0x100, 21}, {0x200, 22}, {0, 0}};
const FormRow kListDefault[] = {{0x1, 12},    {0x2, 13},   {0x4, 14},  {0x1000, 25}, {0x8, 15},
                                {0x2000, 26}, {0x10, 16},  {0x20, 17}, {0x40, 18},   {0x80, 19},
                                {0x100, 20},  {0x200, 22}, {0x400, 23}, {0x800, 24}, {0, 0}};

const FormRow* formList(unsigned infType, uint32_t attr) {
  switch (infType) {
    case 18: return (attr & 0xF000) ? kListAdjAux : kListAdj;
    case 19: case 20: case 25: case 32: return kListKeidou;
    case 26: return kListPast;
    case 27: return kListCopulaDe;
    case 23: return kListBeshi;
    default: return kListDefault;
  }
}

constexpr int kFormLists = 7;
const FormRow* const kFormListTable[kFormLists] = {kListAdjAux, kListAdj, kListKeidou, kListPast,
                                                   kListCopulaDe, kListBeshi, kListDefault};
int formListIndex(unsigned infType, uint32_t attr) {
  const FormRow* list = formList(infType, attr);
  for (int i = 0; i < kFormLists; ++i)
    if (kFormListTable[i] == list) return i;
  return kFormLists - 1;
}

// The connection facts read per pair of nodes, taken from the matrix once:
// its cells, and for each form list and column the form bits whose rows
// allow that column (an inflecting node connects in exactly its form bits
// among them).
struct ConnFacts {
  int8_t value[kConnRows][kConnCols];
  uint32_t formMask[kFormLists][kConnCols];
  // Form list of each inflection type; for type 18 the one without
  // auxiliary bits in the attribute word (typeList18Aux with them).
  uint8_t typeList[kInfTypeMax + 1];
  uint8_t typeList18Aux;
  // Out of line: read once, it would only weigh on the callers it is inlined in.
  [[gnu::noinline]] ConnFacts() {
    for (unsigned t = 0; t <= kInfTypeMax; ++t) typeList[t] = static_cast<uint8_t>(formListIndex(t, 0));
    typeList18Aux = static_cast<uint8_t>(formListIndex(18, 0xF000));
    for (unsigned r = 0; r < static_cast<unsigned>(kConnRows); ++r)
      for (unsigned c = 0; c < static_cast<unsigned>(kConnCols); ++c)
        value[r][c] = static_cast<int8_t>(infConnValue(r, c));
    for (int l = 0; l < kFormLists; ++l)
      for (unsigned c = 0; c < static_cast<unsigned>(kConnCols); ++c) {
        uint32_t mask = 0;
        for (const FormRow* f = kFormListTable[l]; f->bit; ++f)
          if (infConnValue(f->row, c)) mask |= f->bit;
        formMask[l][c] = mask;
      }
  }
};
const ConnFacts& connFacts() {
  static const ConnFacts facts;
  return facts;
}

unsigned sjis(const char* s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s);
  return static_cast<unsigned>(b[0]) << 8 | b[1];
}

// Brackets that open a parenthesis.
bool isOpeningBracket(unsigned ch) {
  if (ch == '(' || ch == '[' || ch == '{') return true;
  for (const char* b : {"（", "［", "｛", "〔", "【", "〈", "《"})
    if (ch == sjis(b)) return true;
  return false;
}

bool isDemonstrativeVerb(const LatticeNode* node) {
  if (node->cls != LC_VERB || node->length != 2 || !(node->formBits & INF_RENYO) || !node->startCell)
    return false;
  const LatticeCell* c = node->startCell;
  if (!c->inText || !c[1].inText) return false;
  unsigned a = c[0].ch, b = c[1].ch;
  return (a == sjis("こ") || a == sjis("そ") || a == sjis("あ") || a == sjis("ど")) && b == sjis("れ");
}

}  // namespace

int morSetConnClass(LatticeNode* node) {
  if (!node) return 0;
  uint16_t left = 3, right = 3;
  if (node->flags & LN_PACKED_CLASSES) {
    left = static_cast<uint16_t>(funcRow(node->attr));
    right = static_cast<uint16_t>(funcCol(node->attr));
    if (left == 0 && (node->infType == 14 || node->infType == 16) && node->formBits == INF_STEM) left = 4;
    node->attr = funcCode(node->attr);  // only the code stays in the attribute word
  } else {
    switch (node->cls) {
      case LC_PRONOUN: left = 3; right = 4; break;
      case 23: left = 4; right = 5; break;
      case LC_VERB:
        left = node->infType == 0 ? 19 : (node->infType == 14 && node->formBits == INF_STEM) ? 4 : 0;
        right = 5;
        break;
      case LC_ADJ: left = node->infType == 0 ? 7 : 0; right = 5; break;
      case LC_ADJNOUN: case LC_FUNC: case LC_FUNC_INFL: left = 0; right = 5; break;
      case LC_ADVERB: left = 6; right = 5; break;
      case LC_BOS: case LC_EOS: left = 1; right = 1; break;
      case LC_SYMBOL: {
        const LatticeCell* c = node->startCell;
        if (node->flags & LN_SENT_PUNCT) { left = 1; right = 1; }
        else if (node->flags & LN_SYM_CLASS2) { left = 2; right = 2; }
        else if (c && c->ch == sjis("「")) { left = 2; right = 3; }
        // An opening parenthesis may follow any word, a verb's 終止形 included
        // ("取得できません (...)"); what it opens is read as after 「.
        else if (c && isOpeningBracket(c->ch)) { left = 2; right = 2; }
        // Other symbols (: ; % /) are noun-like for what follows them but
        // may follow any word: in mixed text a verb's 終止形 runs straight
        // into them ("開けません: %s"), and refusing the pair made the chain
        // cut ません off the verb to reach the symbol.
        else { left = 3; right = 2; }
        break;
      }
      default: left = 3; right = 3; break;
    }
  }
  node->leftClass = left;
  node->rightClass = right;
  if (isDemonstrativeVerb(node)) node->flags |= LN_DEMONSTRATIVE_V;
  return 0;
}

MorConnRow morConnRow(const LatticeNode* prev) {
  const ConnFacts& facts = connFacts();
  MorConnRow row{nullptr, nullptr, prev->formBits, prev->cls == LC_VERB && prev->length == 1,
                 (prev->flags & LN_DEMONSTRATIVE_V) != 0};
  if (prev->leftClass != 0) {
    if (prev->leftClass < static_cast<unsigned>(kConnRows)) row.values = facts.value[prev->leftClass];
    return row;
  }
  // A damaged inflection type connects nowhere instead of reading past the lists.
  if (prev->infType < 0 || static_cast<unsigned>(prev->infType) > kInfTypeMax) return row;
  // Every form the node holds whose row of its form list allows the column.
  const unsigned list = prev->infType == 18 && (prev->attr & 0xF000) ? facts.typeList18Aux : facts.typeList[prev->infType];
  row.masks = facts.formMask[list];
  return row;
}

int morConnects(const LatticeNode* prev, const LatticeNode* next, uint32_t* outBits) {
  uint32_t bits = 0;
  const int value = prev && next ? morConnRow(prev).connects(next, &bits) : 0;
  if (outBits) *outBits = bits;
  return value;
}
