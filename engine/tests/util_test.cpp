/*
 * Checks small helpers on fixed inputs: searching sorted arrays, a merge sort with a depth limit,
 * Shift-JIS width conversion, number parsing, byte-wise string functions and two handler
 * registries. The tests compare the return value and, where there are any, the output pointers.
 * The Japanese literals must be stored as Shift-JIS, since byte counts and trail bytes are
 * checked. The registries belong to the whole process, so handlers set here stay set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/util.h"

namespace {

int cmpInt(const void* key, const void* element) {
  int a = *static_cast<const int*>(key), b = *static_cast<const int*>(element);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TEST(BsearchTest, ReportsNeighboursOfMissingKeys) {
  const int a[] = {10, 20, 30};
  struct Case {
    int key;
    // For key 25, lower is the last smaller element, 20 at index 1, and position is the first
    // larger one, 30 at index 2. A match gives the same element for all three.
    int match, lower, position;  // indexes, -1 = NULL
  } cases[] = {{25, -1, 1, 2}, {35, -1, 2, -1}, {5, -1, -1, 0}, {20, 1, 1, 1}};
  for (const Case& c : cases) {
    const void* lower = &c;
    const void* position = &c;
    const void* m = bsearchAny(a, sizeof(int), 3, &c.key, cmpInt, &lower, &position);
    auto idx = [&](const void* p) { return p ? static_cast<int>(static_cast<const int*>(p) - a) : -1; };
    EXPECT_EQ(idx(m), c.match) << c.key;
    EXPECT_EQ(idx(lower), c.lower) << c.key;
    EXPECT_EQ(idx(position), c.position) << c.key;
  }
  // The start values are the reverse of the expected ones. With no elements position is the
  // array's start, not NULL as for a key above the last element.
  const void* lower = a;
  const void* position = nullptr;
  int key = 1;
  EXPECT_EQ(bsearchAny(a, sizeof(int), 0, &key, cmpInt, &lower, &position), nullptr);
  EXPECT_EQ(lower, nullptr);
  EXPECT_EQ(position, a);
}

TEST(BsearchTest, FirstOfEqualRun) {
  const int a[] = {1, 2, 2, 2, 3};
  int key = 2;
  EXPECT_EQ(bsearchFirst(a, sizeof(int), 5, &key, cmpInt, nullptr, nullptr), &a[1]);
}

struct Pair {
  int key, order;
};
// Ignores order, so pairs with the same key count as equal. The subtraction cannot overflow
// because the keys stay within 0 to 19.
int cmpPair(const void* x, const void* y) {
  return static_cast<const Pair*>(x)->key - static_cast<const Pair*>(y)->key;
}

TEST(MergeSortTest, SortsStablyAtEveryDepth) {
  std::mt19937 rng(7);
  for (int depth : {0, 1, 3, 10}) {
    for (int n : {0, 1, 2, 7, 100, 1000}) {
      std::vector<Pair> v(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = {static_cast<int>(rng() % 20), i};
      std::vector<Pair> expect = v;
      std::stable_sort(expect.begin(), expect.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
      ASSERT_EQ(mergeSort(depth, v.data(), n, cmpPair, sizeof(Pair)), 0);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(v[i].key, expect[i].key);
        // Deep enough that every range is merged: equal keys keep their order.
        if (depth == 10) {
          ASSERT_EQ(v[i].order, expect[i].order);
        }
      }
    }
  }
}

TEST(SjisWidthTest, FullWidth) {
  char out[64];
  sjisToFullWidth("a b", out);
  EXPECT_STREQ(out, "ａ　ｂ");
  EXPECT_EQ(std::strlen(out), 6u);
  sjisToFullWidth("\"'\\~9Z", out);
  EXPECT_STREQ(out, "”’￥￣９Ｚ");
  sjisToFullWidth("漢x", out);
  EXPECT_STREQ(out, "漢ｘ");
  sjisToFullWidth("\x7f", out);
  EXPECT_STREQ(out, "　");
}

TEST(SjisWidthTest, HalfWidth) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ＡＢ１", "AB1"}, {"漢", " "},          {"、。・", ",.."}, {"ー―‐～－", "-----"},
      {"“”´", "\"\"`"},  {"〔［〕］", "[[]]"}, {"×＊＝", "**="}, {"￥＄％＃＆＠", "\\$%#&@"},
      {"　", " "},        {"ab", "ab"},        {"ｚ９", "z9"},
  };
  for (const Case& c : cases) {
    char out[64];
    sjisToHalfWidth(c.in, out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(SjisWidthTest, TruncatedDoubleByteIsCopied) {
  char out[8];
  // 0x82 starts a two-byte character, but the terminator follows. It is copied alone, because
  // taking both bytes would step over the end of the string.
  sjisToHalfWidth("a\x82", out);
  EXPECT_STREQ(out, "a\x82");
  sjisToFullWidth("\x82", out);
  EXPECT_STREQ(out, "\x82");
}

TEST(SjisFindLastTest, SkipsTrailBytes) {
  const char* text = "a\\表";  // 表 is 0x95 0x5C: its trail byte is a backslash
  EXPECT_EQ(sjisFindLast(text, '\\'), text + 1);
  const char* only = "表";
  EXPECT_EQ(sjisFindLast(only, '\\'), nullptr);
  EXPECT_TRUE(sjisIsTrail(only, only + 1));
}

TEST(NumberTest, Bases) {
  struct Case {
    const char* text;
    // read counts the characters used, prefix included: 0x1fG gives 1 * 16 + 15 = 31 after 4
    // characters. In 08 the leading 0 selects octal and 8 is no octal digit, so reading stops
    // after one.
    int value, read;
  } cases[] = {{"123x", 123, 3}, {"0x1fG", 31, 4}, {"0X1F", 31, 4}, {"017", 15, 3},
               {"08", 0, 1},     {"", 0, 0},       {"0", 0, 1}};
  for (const Case& c : cases) {
    int v = -1;
    EXPECT_EQ(parseNumber(c.text, &v), c.read) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  std::string longDigits(40, '1');
  int v = 0;
  EXPECT_EQ(parseNumber(longDigits.c_str(), &v), 30);
  EXPECT_EQ(swap16(0x1234), 0x3412);
}

TEST(StringHelpersTest, FindCompareCopyGap) {
  EXPECT_EQ(strCmpBytes("a", "b"), -1);
  EXPECT_EQ(strCmpBytes("\x90", "a"), 1);  // unsigned bytes
  EXPECT_EQ(strCmpBytes("ab", "ab"), 0);
  EXPECT_EQ(strNCmpBytes("abc", "abd", 2), 0);
  const char* t = "hello";
  EXPECT_EQ(strFindAnyOf(t, "lo"), t + 2);
  EXPECT_EQ(strFindAnyOf(t, "z"), nullptr);
  char* d = strDupAlloc(t);
  EXPECT_STREQ(d, t);
  free(d);
  EXPECT_EQ(strDupAlloc(nullptr), nullptr);
  char buf[8] = "abcd";
  // Moves bytes 1 to 3 up by two without clearing the gap: bcd lands at 3 to 5, and the old b and
  // c remain at 1 and 2.
  memOpenGap(buf + 1, buf + 4, 2);
  EXPECT_EQ(std::string(buf, 6), std::string("abcbcd"));
}

int handlerA(void*) { return 1; }
int handlerB(void*) { return 2; }

TEST(RegistryTest, ReplaceAndRefuseSeventeenth) {
  EXPECT_EQ(cbSetQueryHandler(1, handlerA), 0);
  // Setting key 1 again replaces its handler without using a second slot. Keys 2 to 16 then bring
  // the count to 16, and the next new key is refused.
  EXPECT_EQ(cbSetQueryHandler(1, handlerB), 0);
  EXPECT_EQ(cbGetQueryHandler(1), handlerB);
  for (int k = 2; k <= 16; ++k) EXPECT_EQ(cbSetQueryHandler(k, handlerA), 0);
  EXPECT_EQ(cbSetQueryHandler(17, handlerA), -1);
  EXPECT_EQ(cbSetTextHandler(17, handlerA), 0);  // a separate registry
}

}  // namespace
