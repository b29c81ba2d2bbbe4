// Semantic category matrix: how the semantic categories 61 to 171 of the value
// vocabulary relate to each other. Every cost and frame rule of the analysis
// compares categories through these look-ups.
#pragma once
#include <cstdint>

constexpr int kSemFirst = 61;   // DIV, the root of the concrete/abstract tree
constexpr int kSemLast = 171;   // MOD
constexpr int kSemCount = kSemLast - kSemFirst + 1;  // 111

// Categories the look-ups name.
enum : int {
  SEM_DIV = 61,
  SEM_CON = 62,
  SEM_HUM = 66,
  SEM_GEO = 78,
  SEM_ORG = 99,
  SEM_ABS = 104,
  SEM_QUA = 141,
  SEM_NUM = 142,
  SEM_UNI = 143,
  SEM_TIM = 157,
  SEM_PUN = 158,
  SEM_LOC = 165,
  SEM_PLN = 169,
  SEM_MOD = 171,
};

// Matrix values.
enum : int {
  SEM_SAME = 9,      // a = b
  SEM_ABOVE = 4,     // b lies below a (a place category below LOC)
  SEM_BELOW = -4,    // a lies below b
  SEM_DIV_HUM = 1,   // DIV over HUM: related, but not compatible
};

// [a][b] of the matrix. A negative a or b stands for DIV (61); any other
// category outside 61..171 gives 0.
int semMatch(int a, int b);

// a is related to b when semMatch(a, b) > 0, compatible when it is > 3.
inline bool semRelated(int a, int b) { return semMatch(a, b) > 0; }
inline bool semCompatible(int a, int b) { return semMatch(a, b) > 3; }

// The lowest-numbered category c with [c][min(a,b)] > 0 and [c][max(a,b)] > 0
// (not the nearest common ancestor); 0 when there is none or either category
// is outside 61..171.
int semCommonCategory(int a, int b);

// Looks through the first n categories, skipping DIV, and returns TIM (157)
// for the first one compatible with TIM or LOC (165) for the first one
// compatible with LOC, whichever comes first; 0 otherwise (also for n <= 0 or
// no list).
int semFindClass(int n, const short* categories);

// Parent of a category in the category tree; 0 for the roots (DIV, TIM, LOC,
// MOD) and for codes outside 61..171.
int semParent(int category);
