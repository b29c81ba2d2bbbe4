/*
 * Drives the gap buffer, the sentence table and the line table through fixed edge cases, and the
 * two buffer types also through seeded random edits mirrored in a plain vector. The model changes
 * only when a call reports success, so the comparison after each step also proves that a failed
 * call left the contents alone. Failures are injected within a small scope that ends before the
 * contents are compared. Strings, entries and lines count from 1, while an insertion takes the
 * number to insert after, with 0 for the front.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model_util.h"
#include "textlib/textblock.h"

using namespace textlib;
using namespace textlib_test;

namespace {

using Units = std::vector<std::uint16_t>;

// Copies the strings out through the public calls. An empty string becomes an empty vector, so it
// still counts in a comparison.
std::vector<Units> Contents(const GapBuffer& b) {
  std::vector<Units> out;
  for (std::uint32_t n = 1; n <= b.Count(); ++n) {
    std::uint16_t* p = nullptr;
    int len = b.Get(n, &p);
    out.emplace_back(p, p + len);
  }
  return out;
}

// Lengths run from 0 to maxLen inclusive and units take any 16-bit value, zero included, so a
// buffer that relied on a terminator would fail.
Units RandomUnits(std::mt19937& rng, std::uint32_t maxLen) {
  Units u(rng() % (maxLen + 1));
  for (auto& x : u) x = static_cast<std::uint16_t>(rng());
  return u;
}

// A line of n characters with some marked ones.
void RandomLine(std::mt19937& rng, LineString& l) {
  l.Clear();
  const int n = static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) {
    // Double-byte codes run from 0x8340 to 0x8371. A single-byte character sits in the high byte
    // with a zero low byte, so 'A' is 0x4100.
    const CharCode c = (rng() % 2) ? static_cast<CharCode>(0x8340 + rng() % 50) : static_cast<CharCode>((0x41 + rng() % 26) << 8);
    l.InsertCell(l.Length(), CharCell{kLineFlags, c, static_cast<std::uint16_t>(rng() % 3 ? kDefaultAttr : 0x4400),
                                      static_cast<std::uint16_t>(rng() % 4)});
  }
}

}  // namespace

TEST(GapBuffer, EdgeCases) {
  WarningLog log;
  GapBuffer b("fText", 100, 16);
  EXPECT_EQ(b.Name(), "fText");
  EXPECT_EQ(b.Count(), 0u);
  EXPECT_EQ(b.GapSize(), 16u);
  EXPECT_EQ(b.Get(1, nullptr), -1);
  EXPECT_EQ(b.GetPointer(1), nullptr);
  const std::uint16_t u[] = {1, 2, 3};
  EXPECT_EQ(b.Insert(1, u, 3), -1);  // after beyond the count
  ASSERT_EQ(b.Insert(0, u, 3), 0);
  EXPECT_EQ(Contents(b), (std::vector<Units>{{1, 2, 3}}));
  EXPECT_EQ(b.GapSize(), 13u);
  // A string of the gap's size minus one grows the gap by one step first.
  Units big(12, 7);
  // 13 units are free and 12 would fit, but the block still grows by 16 to 32 units. 32 - 3 - 12
  // leaves the 17 checked below.
  ASSERT_EQ(b.Insert(1, big.data(), 12), 0);
  EXPECT_EQ(b.DataUnits(), 32u);
  EXPECT_EQ(b.GapSize(), 17u);
  // Inserts one string of 4 units at the front: the first unit is 9 and the rest are 8.
  ASSERT_EQ(b.InsertFilled(0, 9, 8, 4), 0);
  EXPECT_EQ(Contents(b)[0], (Units{9, 8, 8, 8}));
  EXPECT_EQ(b.GetFirstUnit(1), 9);
  EXPECT_EQ(b.SetFirstUnit(1, 5), 0);
  EXPECT_EQ(b.GetFirstUnit(4), -1);
  // The new string is shorter than the old one, so this also checks that both neighbours survive a
  // change of length.
  ASSERT_EQ(b.Replace(2, u, 2), 0);
  EXPECT_EQ(Contents(b), (std::vector<Units>{{5, 8, 8, 8}, {1, 2}, big}));
  EXPECT_EQ(b.Delete(4), -1);
  EXPECT_EQ(b.Delete(0), -1);
  ASSERT_EQ(b.Delete(1), 0);
  EXPECT_EQ(Contents(b), (std::vector<Units>{{1, 2}, big}));
  b.Reset();
  EXPECT_EQ(b.Count(), 0u);
  EXPECT_EQ(b.GapSize(), b.DataUnits());
  EXPECT_TRUE(log.ids.empty());
}

TEST(GapBuffer, GrowthFailuresWarnAndKeepTheStrings) {
  WarningLog log;
  GapBuffer b("fText", 3, 8);
  const std::uint16_t u[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  b.Insert(0, u, 2);
  {
    FailAllocation fail(1);
    EXPECT_EQ(b.Insert(1, u, 9), -3);  // the data block cannot grow
  }
  ASSERT_EQ(b.Insert(0, u, 1), 0);
  {
    FailAllocation fail(1);
    // Two strings are held, and the third already needs a larger table. The data block still has 5
    // of its 8 units free, so the injected failure can only hit the table.
    EXPECT_EQ(b.Insert(1, u, 1), -2);  // the table (step 3) is full
  }
  EXPECT_EQ(log.ids, (std::vector<int>{kWarnDataGrow, kWarnIndexGrow}));
  ASSERT_EQ(b.Delete(1), 0);
  EXPECT_EQ(Contents(b), (std::vector<Units>{{1, 2}}));
  {
    FailAllocation fail(1);
    // 9 units do not fit in the 6 free ones. A replacement that dropped the old string before
    // securing room would lose it here.
    EXPECT_EQ(b.Replace(1, u, 9), -3);
  }
  EXPECT_EQ(Contents(b), (std::vector<Units>{{1, 2}}));
  log.ids.clear();
  {
    // Construction allocates the table first and the data block second, so failing allocation 1 or
    // 2 gives the two different warnings checked at the end. Either failure leaves the buffer
    // unusable.
    FailAllocation fail(1);
    GapBuffer dead("x", 10, 10);
    EXPECT_FALSE(dead.Usable());
    EXPECT_EQ(dead.Insert(0, u, 1), -1);
  }
  {
    FailAllocation fail(2);
    GapBuffer dead("x", 10, 10);
    EXPECT_FALSE(dead.Usable());
  }
  EXPECT_EQ(log.ids, (std::vector<int>{kWarnIndexInit, kWarnDataInit}));
}

// Random insertions, deletions and replacements against a vector model,
// with gap steps around the string sizes and a failure injected at every
// allocation of the operation.
TEST(GapBuffer, MatchesAVectorModelUnderRandomEdits) {
  WarningLog log;
  for (std::uint32_t step : {1u, 3u, 8u, 64u}) {
    std::mt19937 rng(step);
    GapBuffer b("fText", 3, step);
    std::vector<Units> model;
    for (int op = 0; op < 1500; ++op) {
      const auto count = static_cast<std::uint32_t>(model.size());
      const int kind = static_cast<int>(rng() % 10);
      // Lengths reach two units past the growth step, so strings fall below, at and above it. With
      // a step of 1 they run from 0 to 3.
      Units u = RandomUnits(rng, step + 2);
      const long fail = (rng() % 4 == 0) ? 1 : 0;
      int r;
      {
        FailAllocation f(fail);
        if (kind < 5 || count == 0) {
          const std::uint32_t after = rng() % (count + 1);
          r = b.Insert(after, u.data(), static_cast<std::uint32_t>(u.size()));
          if (r == 0) model.insert(model.begin() + after, u);
        } else if (kind < 8) {
          const std::uint32_t n = 1 + rng() % count;
          r = b.Delete(n);
          if (r == 0) model.erase(model.begin() + (n - 1));
        } else {
          const std::uint32_t n = 1 + rng() % count;
          r = b.Replace(n, u.data(), static_cast<std::uint32_t>(u.size()));
          if (r == 0) model[n - 1] = u;
        }
      }
      // The reverse is not asserted: an operation that needs no allocation succeeds even with a
      // failure armed.
      if (!fail) {
        ASSERT_EQ(r, 0);
      }
      ASSERT_EQ(Contents(b), model) << "step " << step << " op " << op;
      ASSERT_GE(b.GapSize(), 1u);
    }
  }
}

TEST(SentenceTable, ClampsAndKeepsTheZeroSentinel) {
  SentenceTable t;
  EXPECT_EQ(t.Capacity(), 1000);
  EXPECT_EQ(t.Insert(5, 1, 2, 3), 0);  // clamped to the count: entry 1
  EXPECT_EQ(t.Insert(0, 4, 5, 6), 0);
  EXPECT_EQ(t.Insert(1, 7, 8, 9), 0);
  ASSERT_EQ(t.Count(), 3);
  EXPECT_EQ(*t.At(1), (SentenceEntry{4, 5, 6}));
  EXPECT_EQ(*t.At(2), (SentenceEntry{7, 8, 9}));
  EXPECT_EQ(*t.At(3), (SentenceEntry{1, 2, 3}));
  // Raw reads zeros at number 0 and just past the last entry, so every insertion and deletion has
  // to keep a zero entry at the end.
  EXPECT_EQ(t.Raw(4), SentenceEntry{});
  EXPECT_EQ(t.Raw(0), SentenceEntry{});
  t.Delete(0);  // deletes entry 1
  EXPECT_EQ(*t.At(1), (SentenceEntry{7, 8, 9}));
  t.Delete(99);  // deletes the last
  EXPECT_EQ(t.Count(), 1);
  // This slot held {1, 2, 3} until the deletion; lowering the count alone would leave that visible
  // here.
  EXPECT_EQ(t.Raw(2), SentenceEntry{});
  t.SetStatus(1, 0x33);
  EXPECT_EQ(t.GetStatus(1), 0x33);
  EXPECT_EQ(t.At(2), nullptr);
  t.Reset();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Raw(1), SentenceEntry{});
}

TEST(SentenceTable, GrowthAndItsFailure) {
  WarningLog log;
  SentenceTable t;
  // Each value equals its insertion index, 0 to 990, so shifted entries can be recognised. At 991
  // entries the capacity is still 1000; the next insertion makes it grow, although 9 places are
  // free.
  for (int i = 0; i < 991; ++i) ASSERT_EQ(t.Insert(t.Count(), 0, static_cast<std::int16_t>(i), 0), 0);
  EXPECT_EQ(t.Capacity(), 1000);
  {
    FailAllocation fail(1);
    EXPECT_EQ(t.Insert(0, 1, 1, 1), -1);
  }
  EXPECT_EQ(log.ids, (std::vector<int>{kWarnSentenceTable}));
  EXPECT_EQ(t.Count(), 991);
  // The front entry is still the old one, so the failed insertion had not begun to shift entries.
  EXPECT_EQ(t.At(1)->value, 0);
  ASSERT_EQ(t.Insert(0, 1, 1, 1), 0);
  EXPECT_EQ(t.Capacity(), 2000);
  // The insertion at the front moved the former entry 991, whose value is 990, up by one.
  EXPECT_EQ(t.At(992)->value, 990);
  EXPECT_EQ(t.Raw(993), SentenceEntry{});
}

TEST(LineTable, WordsKindsBuffersAndCells) {
  LineTable t(kLineFlags, 0);
  LineString plain("ab");  // no attribute or user words
  LineString marked(10, kLineFlags);
  marked.SetText("xyz");
  marked.SetAttr(2, 0x4400);
  marked.SetUser(2, 9);
  // The result counts one head word plus one word for each character: 3 for "ab" and 4 for "xyz".
  ASSERT_EQ(t.InsertLine(0, plain), 3);
  ASSERT_EQ(t.InsertLine(1, marked), 4);
  EXPECT_EQ(t.InsertLine(5, plain), -1);
  EXPECT_EQ(t.GetCount(), 2);
  // A head combines the kind flags with the length. The plain line has no flags, so its head is
  // just 2.
  EXPECT_EQ(t.GetHead(1), 2);
  EXPECT_EQ(t.GetHead(2), kLineFlags | 3);
  EXPECT_EQ(t.GetHead(3), 0);
  EXPECT_EQ(t.GetLength(2), 3);
  EXPECT_EQ(t.GetLength(3), -1);
  // Words of a line without arrays read as defaults; writing creates them.
  EXPECT_EQ(t.GetAttr(1, 1), kDefaultAttr);
  EXPECT_EQ(t.GetUser(1, 1), 0);
  std::uint16_t* p = nullptr;
  // Without attributes the entry is a lone head word. Writing one attribute below extends it to
  // the head plus one word for each character.
  EXPECT_EQ(t.GetBuffer(1, kHasAttrs, &p), 1);
  ASSERT_EQ(t.SetAttr(1, 2, 0x800), 3);
  EXPECT_EQ(t.GetHead(1), kHasAttrs | 2);
  EXPECT_EQ(t.GetAttr(1, 1), kDefaultAttr);
  EXPECT_EQ(t.GetAttr(1, 2), 0x800);
  EXPECT_EQ(t.SetAttr(1, 3, 1), -1);
  // Kind 0x4000 gives the user entry of a line that has one.
  ASSERT_EQ(t.SetUser(1, 1, 5), 3);
  // Keeping only the user kind discards the attributes, so their entry shrinks to its head and
  // reads return the default. The user words stay, with the first one at index 1, after the head.
  ASSERT_EQ(t.SetLineKinds(1, kHasUsers), 0);
  EXPECT_EQ(t.GetHead(1), kHasUsers | 2);
  EXPECT_EQ(t.GetBuffer(1, kHasAttrs, &p), 1);
  EXPECT_EQ(t.GetAttr(1, 2), kDefaultAttr);
  EXPECT_EQ(t.GetBuffer(1, kHasUsers, &p), 3);
  EXPECT_EQ(p[1], 5);
  EXPECT_EQ(t.GetBuffer(1, 0, &p), 3);
  // Cells: the one past the end is a line feed.
  CharCell c;
  EXPECT_EQ(t.GetCell(2, 2, &c), 4);
  EXPECT_EQ(c, (CharCell{kLineFlags, 0x7900, 0x4400, 9}));
  EXPECT_EQ(t.GetCell(2, 4, &c), -1);
  EXPECT_EQ(c, (CharCell{kLineFlags, 0x0A00, 0, 0}));
  EXPECT_EQ(t.GetCell(2, 5, &c), -1);
  EXPECT_EQ(t.IsDoubleByte(2, 1), 0);
  EXPECT_EQ(t.IsDoubleByte(2, 4), -1);
  EXPECT_EQ(t.GetByteLength(2, 0), 3);
  EXPECT_EQ(t.GetByteLength(2, 3), 1);
  EXPECT_EQ(t.GetByteLength(2, 4), 0);
  t.SetAttrRange(2, 1, 5, 0x400);  // stops at the end
  EXPECT_EQ(t.GetAttr(2, 3), 0x400);
  LineString out(2047, kLineFlags);
  ASSERT_EQ(t.GetLine(2, &out), 0);
  EXPECT_EQ(std::string(out.ToSjis()), "xyz");
  EXPECT_EQ(out.GetUser(2), 9);
  EXPECT_EQ(out.GetAttr(3), 0x400);
  EXPECT_EQ(t.GetLine(3, &out), -1);
  ASSERT_EQ(t.DeleteLine(1), 0);
  EXPECT_EQ(t.GetCount(), 1);
  // A table created without the attribute kind refuses attribute writes, while reads still give
  // the default.
  LineTable bare(0, 1);
  EXPECT_EQ(bare.SetAttr(1, 1, 1), -1);
  EXPECT_EQ(bare.GetAttr(1, 1), kDefaultAttr);
}

// Random line insertions, replacements, deletions and word writes against
// a vector of line images; a failure at every allocation keeps all three
// buffers in step.
TEST(LineTable, MatchesAVectorModelUnderRandomEditsAndFailures) {
  WarningLog log;
  std::mt19937 rng(27);
  LineTable t(kLineFlags, 0, 20);
  std::vector<LineImage> model;
  LineString line(40, kLineFlags), out(2047, kLineFlags);
  for (int op = 0; op < 2000; ++op) {
    const int count = static_cast<int>(model.size());
    RandomLine(rng, line);
    const int kind = static_cast<int>(rng() % 10);
    // About a third of the operations have their first, second or third allocation fail, so a
    // failure can strike after one of the buffers has already changed.
    const long fail = (rng() % 3 == 0) ? 1 + rng() % 3 : 0;
    int r;
    {
      FailAllocation f(fail);
      if (kind < 5 || count == 0) {
        const int after = static_cast<int>(rng() % (count + 1));
        r = t.InsertLine(after, line);
        if (r >= 0) model.insert(model.begin() + after, Image(line));
      } else if (kind < 7) {
        const int n = 1 + static_cast<int>(rng() % count);
        r = t.ReplaceLine(n, line);
        if (r >= 0) model[n - 1] = Image(line);
      } else if (kind < 9) {
        const int n = 1 + static_cast<int>(rng() % count);
        r = t.DeleteLine(n);
        if (r >= 0) model.erase(model.begin() + (n - 1));
      } else {
        const int n = 1 + static_cast<int>(rng() % count);
        const int len = t.GetLength(n);
        // A line without characters has no user word to write, so the step counts as a success
        // that changes nothing.
        r = len > 0 ? t.SetUser(n, 1 + static_cast<int>(rng() % len), 3) : 0;
        if (r >= 0 && len > 0) {
          // The model takes the new image from the table itself, so this step does not verify the
          // written value. It checks that the other lines are untouched and that later edits
          // preserve this one.
          t.GetLine(n, &out);
          model[n - 1] = Image(out);
        }
      }
    }
    if (!fail) {
      ASSERT_GE(r, 0) << op;
    }
    ASSERT_EQ(t.GetCount(), static_cast<int>(model.size()));
    for (int n = 1; n <= t.GetCount(); ++n) {
      ASSERT_EQ(t.GetLine(n, &out), 0);
      ASSERT_EQ(Image(out), model[n - 1]) << "op " << op << " line " << n;
      std::uint16_t* p = nullptr;
      // Text, attribute and user entries of a line must have equal lengths. An operation that
      // failed halfway without undoing its earlier part would break this.
      ASSERT_EQ(t.GetBuffer(n, kHasAttrs, &p), t.GetBuffer(n, 0, &p));
      ASSERT_EQ(t.GetBuffer(n, kHasUsers, &p), t.GetBuffer(n, 0, &p));
    }
  }
  // Proves that some injected failures were really reached; otherwise the run would say nothing
  // about recovery.
  EXPECT_FALSE(log.ids.empty());
}
