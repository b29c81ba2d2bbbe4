// The semantic category matrix and its look-ups, checked against the category
// tree written out here once more as parent/children lines.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/sem.h"

namespace {

struct MatchCase {
  int a, b, want;
};

TEST(SemMatch, Pairs) {
  const MatchCase cases[] = {
      {157, 159, 4},    // PUN's child below TIM
      {159, 157, -4},
      {61, 66, 1},      // DIV over HUM is only related
      {66, 61, -4},
      {165, 101, 4},    // an organisation counts as a place
      {101, 165, -4},
      {165, 61, 4},
      {61, 165, -4},
      {165, 78, 4},     // GEO
      {165, 99, 4},     // ORG
      {165, 100, 4},
      {165, 102, 4},
      {165, 103, 0},    // a sibling of ORG is no place
      {165, 168, 4},
      {62, 62, 9},
      {171, 171, 9},
      {61, 61, 9},
      {62, 66, 4},      // several levels down
      {61, 67, 4},      // only HUM is special under DIV
      {61, 152, 4},
      {104, 152, 4},
      {143, 152, 4},
      {142, 143, 0},    // siblings
      {66, 67, 0},
      {62, 104, 0},
      {157, 165, 0},    // separate roots
      {165, 157, 0},
      {171, 61, 0},
      {61, 157, 0},
      {158, 163, 0},
      {88, 94, 4},
      {86, 89, 4},
      {89, 86, -4},
      {30, 62, 0},      // outside 61..171
      {62, 30, 0},
      {60, 60, 0},
      {172, 172, 0},
      {0, 0, 0},
      {-1, 66, 1},      // negative stands for DIV
      {-1, -7, 9},
      {66, -1, -4},
      {-5, 157, 0},
      {-32768, 165, -4},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(semMatch(c.a, c.b), c.want) << c.a << "," << c.b;
}

// The tree as lines of parent and children (a range a..b for long runs).
const std::map<int, std::vector<int>> kTree = {
    {61, {62, 104, 156}},        {62, {63, 86, 99, 103}},
    {63, {64, 77, 85}},          {64, {65, 72, 76}},
    {65, {66, 67, 68, 69, 70, 71}}, {72, {73, 74, 75}},
    {77, {78, 79, 84}},          {79, {80, 81, 82, 83}},
    {86, {87, 96, 97, 98}},      {87, {88, 95}},
    {88, {89, 90, 91, 92, 93, 94}}, {99, {100, 101, 102}},
    {104, {105, 123, 126, 131, 155}}, {105, {106, 107, 110, 115, 122}},
    {107, {108, 109}},           {110, {111, 112, 113, 114}},
    {115, {116, 117, 120, 121}}, {117, {118, 119}},
    {123, {124, 125}},           {126, {127, 128, 129, 130}},
    {131, {132, 137, 138, 141, 154}}, {132, {133, 134, 135, 136}},
    {138, {139, 140}},           {141, {142, 143, 153}},
    {143, {144, 145, 146, 147, 148, 149, 150, 151, 152}},
    {157, {158, 163, 164}},      {158, {159, 160, 161, 162}},
    {165, {166, 167, 168, 169, 170}},
};

std::map<int, int> parents() {
  std::map<int, int> p;
  for (const auto& [parent, children] : kTree)
    for (int c : children) p[c] = parent;
  return p;
}

TEST(SemTree, ParentsAndRoots) {
  std::map<int, int> p = parents();
  for (int c = kSemFirst; c <= kSemLast; ++c) {
    auto it = p.find(c);
    EXPECT_EQ(semParent(c), it == p.end() ? 0 : it->second) << c;
  }
  for (int root : {61, 157, 165, 171}) EXPECT_EQ(semParent(root), 0);
  for (int c : {-1, 0, 60, 172, 1000}) EXPECT_EQ(semParent(c), 0) << c;
}

bool below(int lower, int upper, const std::map<int, int>& p) {
  for (auto it = p.find(lower); it != p.end(); it = p.find(it->second))
    if (it->second == upper) return true;
  return false;
}

TEST(SemMatch, WholeMatrixFollowsTheTree) {
  std::map<int, int> p = parents();
  auto place = [](int x) {
    return x == 61 || x == 78 || x == 99 || x == 100 || x == 101 || x == 102;
  };
  for (int a = kSemFirst; a <= kSemLast; ++a)
    for (int b = kSemFirst; b <= kSemLast; ++b) {
      int want = 0;
      if (a == b) want = 9;
      else if (a == 61 && b == 66) want = 1;
      else if (below(b, a, p) || (a == 165 && place(b))) want = 4;
      else if (below(a, b, p) || (b == 165 && place(a))) want = -4;
      ASSERT_EQ(semMatch(a, b), want) << a << "," << b;
    }
}

TEST(SemMatch, RelatedAndCompatible) {
  EXPECT_TRUE(semRelated(61, 66));
  EXPECT_FALSE(semCompatible(61, 66));
  EXPECT_TRUE(semCompatible(62, 66));
  EXPECT_TRUE(semCompatible(66, 66));
  EXPECT_FALSE(semRelated(66, 62));
  EXPECT_FALSE(semRelated(30, 30));
}

struct CommonCase {
  int a, b, want;
};

TEST(SemCommonCategory, LowestNumberedAboveBoth) {
  const CommonCase cases[] = {
      {66, 72, 61},     // not 64, the nearest
      {72, 66, 61},
      {159, 160, 157},
      {160, 159, 157},
      {157, 165, 0},
      {165, 157, 0},
      {66, 66, 61},
      {157, 157, 157},
      {157, 159, 157},
      {165, 101, 165},  // DIV is above ORG's child but below LOC
      {166, 170, 165},
      {166, 101, 165},  // a place and an organisation meet in LOC only
      {171, 171, 171},
      {171, 62, 0},
      {142, 159, 0},
      {30, 62, 0},
      {62, 172, 0},
      {-1, 62, 0},      // negatives are outside the range here
  };
  for (const CommonCase& c : cases)
    EXPECT_EQ(semCommonCategory(c.a, c.b), c.want) << c.a << "," << c.b;
}

struct FindCase {
  std::vector<short> cats;
  int n;  // -1: all of cats
  int want;
};

TEST(SemFindClass, TimeOrPlace) {
  const FindCase cases[] = {
      {{61, 160}, -1, 157},
      {{101}, -1, 165},
      {{61}, -1, 0},        // DIV is skipped (it lies below LOC)
      {{157}, -1, 157},
      {{165}, -1, 165},
      {{166}, -1, 165},
      {{78}, -1, 165},
      {{66, 142}, -1, 0},
      {{66, 163}, -1, 157},
      {{101, 160}, -1, 165},  // the first category that qualifies decides
      {{160, 101}, -1, 157},
      {{30, 200, 0}, -1, 0},  // codes outside the vocabulary
      {{-1}, -1, 0},          // a negative code stands for DIV
      {{66, 160}, 1, 0},      // only the first n
      {{160}, 0, 0},
      {{160}, -3, 0},
  };
  for (const FindCase& c : cases) {
    int n = c.n == -1 ? static_cast<int>(c.cats.size()) : c.n;
    EXPECT_EQ(semFindClass(n, c.cats.data()), c.want) << c.cats[0] << " n=" << n;
  }
  EXPECT_EQ(semFindClass(3, nullptr), 0);
}

}  // namespace
