// The semantic category matrix, computed at compile time from the category
// tree below.
#include "engine/sem.h"

#include <array>

namespace {

// The category tree: each line gives a parent and its children. DIV, TIM, LOC
// and MOD are roots.
struct SemBranch {
  short parent;
  short children[9];  // 0-terminated
};

constexpr SemBranch kSemTree[] = {
    {61, {62, 104, 156}},                // DIV: CON ABS XDIV
    {62, {63, 86, 99, 103}},             // CON: NAT ART ORG XCON
    {63, {64, 77, 85}},                  // NAT: LIF IAN XNAT
    {64, {65, 72, 76}},                  // LIF: ANI PLA XLIF
    {65, {66, 67, 68, 69, 70, 71}},      // ANI: HUM QAD BIR ISC FIS XANI
    {72, {73, 74, 75}},                  // PLA: TRE FLO XPLA
    {77, {78, 79, 84}},                  // IAN: GEO SUB XIAN
    {79, {80, 81, 82, 83}},              // SUB: SOL LIQ GAS XSUB
    {86, {87, 96, 97, 98}},              // ART: AUT INS USB XART
    {87, {88, 95}},                      // AUT: VEH XAUT
    {88, {89, 90, 91, 92, 93, 94}},      // VEH: GON GIN RID BOA TAK XVEH
    {99, {100, 101, 102}},               // ORG: NTN CMP XORG
    {104, {105, 123, 126, 131, 155}},    // ABS: ACT REL APR ATT XABS
    {105, {106, 107, 110, 115, 122}},    // ACT: PHY COM MEN PHE XACT
    {107, {108, 109}},                   // COM: LIN XCOM
    {110, {111, 112, 113, 114}},         // MEN: RTN EMO SEN XMEN
    {115, {116, 117, 120, 121}},         // PHE: GPH NPH SPH XPHE
    {117, {118, 119}},                   // NPH: PPH XNPH
    {123, {124, 125}},                   // REL: EXI XREL
    {126, {127, 128, 129, 130}},         // APR: INT MET CUS XAPR
    {131, {132, 137, 138, 141, 154}},    // ATT: MAN CHA DEG QUA XATT
    {132, {133, 134, 135, 136}},         // MAN: COL FOR MOA XMAN
    {138, {139, 140}},                   // DEG: FRE XDEG
    {141, {142, 143, 153}},              // QUA: NUM UNI XQUA
    // UNI: DIS WEI CAP ARE MON AGE ANG RAT XUNI
    {143, {144, 145, 146, 147, 148, 149, 150, 151, 152}},
    {157, {158, 163, 164}},              // TIM: PUN DUR XTIM
    {158, {159, 160, 161, 162}},         // PUN: TAT TON TIN XPUN
    {165, {166, 167, 168, 169, 170}},    // LOC: POI SPA DIR PLN XLOC
};

// Categories that also count as places: LOC lies above them as well as their
// own parents (DIV, GEO, ORG and its children).
constexpr short kSemPlaces[] = {61, 78, 99, 100, 101, 102};

constexpr bool inRange(int c) { return c >= kSemFirst && c <= kSemLast; }

using ParentTable = std::array<short, kSemCount>;

constexpr ParentTable buildParents() {
  ParentTable parent{};
  for (const SemBranch& b : kSemTree)
    for (short c : b.children) {
      if (c == 0) break;
      parent[c - kSemFirst] = b.parent;
    }
  return parent;
}

constexpr ParentTable kParents = buildParents();

// Every category but the four roots has exactly one parent, and the tree has
// no cycle (each chain of parents reaches a root).
constexpr bool treeIsSound() {
  int childCount[kSemCount] = {};
  for (const SemBranch& b : kSemTree) {
    if (!inRange(b.parent)) return false;
    for (short c : b.children) {
      if (c == 0) break;
      if (!inRange(c)) return false;
      ++childCount[c - kSemFirst];
    }
  }
  for (int c = kSemFirst; c <= kSemLast; ++c) {
    bool root = c == SEM_DIV || c == SEM_TIM || c == SEM_LOC || c == SEM_MOD;
    if (childCount[c - kSemFirst] != (root ? 0 : 1)) return false;
    int p = c, steps = 0;
    while (kParents[p - kSemFirst] != 0) {
      p = kParents[p - kSemFirst];
      if (++steps > kSemCount) return false;
    }
  }
  return true;
}
static_assert(treeIsSound(), "the category tree must cover 61..171 once");

constexpr bool isBelow(int lower, int upper) {
  for (int p = kParents[lower - kSemFirst]; p != 0; p = kParents[p - kSemFirst])
    if (p == upper) return true;
  return false;
}

using Matrix = std::array<std::array<short, kSemCount>, kSemCount>;

constexpr Matrix buildMatrix() {
  Matrix m{};
  for (int a = kSemFirst; a <= kSemLast; ++a)
    for (int b = kSemFirst; b <= kSemLast; ++b) {
      short v = 0;
      if (a == b) v = SEM_SAME;
      else if (isBelow(b, a)) v = SEM_ABOVE;
      else if (isBelow(a, b)) v = SEM_BELOW;
      m[a - kSemFirst][b - kSemFirst] = v;
    }
  for (short x : kSemPlaces) {
    m[SEM_LOC - kSemFirst][x - kSemFirst] = SEM_ABOVE;
    m[x - kSemFirst][SEM_LOC - kSemFirst] = SEM_BELOW;
  }
  m[SEM_DIV - kSemFirst][SEM_HUM - kSemFirst] = SEM_DIV_HUM;
  return m;
}

constexpr Matrix SemMatrix = buildMatrix();

}  // namespace

int semMatch(int a, int b) {
  if (a < 0) a = SEM_DIV;
  if (b < 0) b = SEM_DIV;
  if (!inRange(a) || !inRange(b)) return 0;
  return SemMatrix[a - kSemFirst][b - kSemFirst];
}

int semCommonCategory(int a, int b) {
  if (!inRange(a) || !inRange(b)) return 0;
  int lo = a < b ? a : b, hi = a < b ? b : a;
  for (int c = kSemFirst; c <= kSemLast; ++c)
    if (SemMatrix[c - kSemFirst][lo - kSemFirst] > 0 &&
        SemMatrix[c - kSemFirst][hi - kSemFirst] > 0)
      return c;
  return 0;
}

int semFindClass(int n, const short* categories) {
  if (categories == nullptr) return 0;
  for (int i = 0; i < n; ++i) {
    int c = categories[i];
    // A negative category stands for DIV, which is never a time or a place.
    if (c == SEM_DIV || c < 0) continue;
    if (semCompatible(SEM_TIM, c)) return SEM_TIM;
    if (semCompatible(SEM_LOC, c)) return SEM_LOC;
  }
  return 0;
}

int semParent(int category) {
  return inRange(category) ? kParents[category - kSemFirst] : 0;
}
