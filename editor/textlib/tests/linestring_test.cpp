/*
 * Tests LineString, a line of 16-bit character codes with optional attribute and user words beside
 * each character. Positions count from 1, because element 0 of the code array is a head word
 * carrying length and flags. The tests go from Shift-JIS conversion and byte measuring through
 * editing, copying and searching to injected allocation failures. Results are compared through
 * ToSjis, through single words, or through an Image of the whole line.
 */
#include <gtest/gtest.h>

#include <string>

#include "model_util.h"
#include "textlib/linestring.h"

using namespace textlib;
using namespace textlib_test;

namespace {

// A line of flags 0xC000 holding text, with the given attribute and user
// words set on positions from..to.
void Mark(LineString& l, int from, int to, std::uint16_t attr, std::uint16_t user) {
  for (int p = from; p <= to; ++p) {
    l.SetAttr(p, attr);
    l.SetUser(p, user);
  }
}

}  // namespace

TEST(LineStringConvert, CodesFromShiftJis) {
  // A single byte sits in the high half of its code, so 'a' (0x61) becomes 0x6100. A double-byte
  // character fills both halves, lead byte first.
  struct Case { std::string text; std::vector<std::uint16_t> codes; };
  const Case cases[] = {
      {"abc", {0x6100, 0x6200, 0x6300}},
      {"\x82\xA0", {0x82A0}},
      {"\xB1", {0xB100}},
      {"a\x82", {0x6100, 0x8200}},  // a lone lead byte at the end
      {"\x82\xA0\xB1x", {0x82A0, 0xB100, 0x7800}},
      {"", {}},
  };
  for (const Case& c : cases) {
    LineString l(c.text.c_str());
    EXPECT_EQ(l.Flags(), 0);
    // Skips the head word in element 0.
    std::vector<std::uint16_t> got(l.Codes() + 1, l.Codes() + 1 + l.Length());
    EXPECT_EQ(got, c.codes) << c.text;
  }
  std::uint16_t codes[4];
  EXPECT_EQ(SjisToCodes(nullptr, codes, 3), -1);
  // Three is the limit in characters; the array has a fourth element for the head, which receives
  // the count.
  EXPECT_EQ(SjisToCodes("abcdef", codes, 3), 3);
  EXPECT_EQ(codes[0], 3);
}

TEST(LineStringConvert, LoneLeadByteNeverPairsWithTheNextByte) {
  LineString l(100, kLineFlags);
  l.SetText("x\x82");
  LineString tail("A");
  // The stored codes are 0x7800, 0x8200, 0x4100. The bytes 0x82 0x41 would read as one double-byte
  // character, so the line must keep them as separate codes and write '?' for the lone lead byte.
  ASSERT_EQ(l.AppendLine(tail), 0);
  EXPECT_EQ(l.Length(), 3);
  EXPECT_EQ(l.Code(2), 0x8200);
  // Written out, the lead byte cannot take 'A' as its trail on reload.
  std::string out = l.ToSjis();
  EXPECT_EQ(out, "x?A");
  LineString back(out.c_str());
  EXPECT_EQ(back.Length(), 3);
  LineString ins(100, kLineFlags);
  ins.SetText("\x83");
  // A cell holds flags, code, attribute and user word in that order, and goes in after the given
  // position.
  ins.InsertCell(1, CharCell{0, 0x4200, 0, 0});
  EXPECT_EQ(std::string(ins.ToSjis()), "?B");
}

TEST(LineStringConvert, OutputStopsAtTheBuffer) {
  LineString l(2047, kLineFlags);
  std::string text(2047, 'a');
  l.SetText(text.c_str());
  EXPECT_EQ(l.Length(), 2047);
  char buf[2047];
  // The size counts the NUL, so 2047 bytes take 2046 of the 2047 characters.
  EXPECT_EQ(l.ToSjisBuffer(buf, sizeof buf), 2046);
  EXPECT_EQ(buf[2046], 0);
  EXPECT_EQ(std::strlen(l.ToSjis()), 2046u);  // the line's own buffer is 2047 bytes too
  // A double-byte character that does not fit with the NUL is left out.
  LineString k("a\x82\xA0");
  char small[3];
  // The full text needs 1 + 2 bytes and a NUL, one more than the buffer has. Half a character is
  // never written, so the result is 1.
  EXPECT_EQ(k.ToSjisBuffer(small, 3), 1);
  EXPECT_STREQ(small, "a");
}

TEST(LineStringConvert, SetTextDefaultsTheWords) {
  LineString l(10, kLineFlags);
  l.SetText("abc");
  Mark(l, 1, 3, 0x4400, 9);
  // New text must not inherit the marks of the text it replaces.
  l.SetText("xyz");
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(l.GetAttr(p), kDefaultAttr);
    EXPECT_EQ(l.GetUser(p), 0);
  }
  EXPECT_EQ(l.SetText(nullptr), -1);
  LineString cut(2, kLineFlags);
  cut.SetText("abcd");
  EXPECT_EQ(cut.Length(), 2);
}

TEST(LineStringMeasure, BytesAndPositions) {
  // The literal is split because a hex escape takes every hex digit that follows, and 'b' would be
  // read as part of \xA0.
  LineString l("a\x82\xA0" "b\x83\x41");  // a, double, b, double: bytes 0, 1-2, 3, 4-5
  EXPECT_EQ(l.ByteLengthFrom(0), 6);
  // Counts from character 2 to the end: 2 + 1 + 2 bytes. ByteLength counts from the front instead,
  // so up to character 2 it gives 1 + 2 = 3.
  EXPECT_EQ(l.ByteLengthFrom(2), 5);
  EXPECT_EQ(l.ByteLengthFrom(5), 0);
  EXPECT_EQ(l.ByteLength(0), 1);
  EXPECT_EQ(l.ByteLength(2), 3);
  EXPECT_EQ(l.ByteLength(99), 6);
  struct Case { int bytes, index, dbcs; };
  // The index reads the number as a count of bytes, the double-byte test as an offset from 0. With
  // 3, the first three bytes cover two characters, so the index is 2, while the byte at offset 3
  // is 'b', so the test gives 0. Past the end, 7 gives index 5, one beyond the last character, and
  // the test answers 1.
  for (Case c : {Case{0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {3, 2, 0}, {4, 3, 1}, {5, 4, 1}, {6, 4, 1}, {7, 5, 1}}) {
    EXPECT_EQ(l.CharIndexAtByte(c.bytes), c.index) << c.bytes;
    EXPECT_EQ(l.IsDoubleByteAtByte(c.bytes), c.dbcs) << c.bytes;
  }
  LineString empty("");
  EXPECT_EQ(empty.CharIndexAtByte(3), 0);
  EXPECT_EQ(empty.ByteLengthFrom(1), 0);
  EXPECT_EQ(LineString::ToUpperAscii(0x6100), 0x4100);
  EXPECT_EQ(LineString::ToUpperAscii(0x7B00), 0x7B00);
  // The low byte equals 'a', but the code is double-byte and must stay as it is.
  EXPECT_EQ(LineString::ToUpperAscii(0x8261), 0x8261);
}

TEST(LineStringEdit, InsertCellInheritance) {
  // Line "abcd" with b and c marked; where the new character goes decides
  // whether it takes the marks.
  struct Case { int after; std::uint16_t attr, user; };
  const Case cases[] = {
      {0, kDefaultAttr, 0},  // front
      {4, kDefaultAttr, 0},  // after the last
      {2, 0x4400, 9},        // between two marked characters
      {3, kDefaultAttr, 0},  // before an unmarked character
      {1, kDefaultAttr, 0},  // after an unmarked one
  };
  for (const Case& c : cases) {
    LineString l(4, kLineFlags);
    l.SetText("abcd");
    Mark(l, 2, 3, 0x4400, 9);
    // The line is already full at capacity 4, so this insertion also has to grow it. The result is
    // the new length.
    ASSERT_EQ(l.InsertCell(c.after, CharCell{0, 0x7A00, 0, 0}), 5);
    EXPECT_EQ(l.Code(c.after + 1), 0x7A00);
    EXPECT_EQ(l.GetAttr(c.after + 1), c.attr) << c.after;
    EXPECT_EQ(l.GetUser(c.after + 1), c.user) << c.after;
  }
  // The cell's own words win, and an array it needs is created.
  LineString bare("ab");
  // The line starts without arrays. The user array is created for the cell, and characters already
  // there get 0 in it; no attribute array appears, since the cell's flags do not ask for one.
  ASSERT_EQ(bare.InsertCell(1, CharCell{kHasUsers, 0x7A00, 0, 7}), 3);
  EXPECT_EQ(bare.Flags(), kHasUsers);
  EXPECT_EQ(bare.GetUser(2), 7);
  EXPECT_EQ(bare.GetUser(1), 0);
  EXPECT_EQ(bare.InsertCell(kMaxLineCapacity, CharCell{}), -1);
}

TEST(LineStringEdit, InsertLineDeleteCopy) {
  LineString l(4, kLineFlags);
  l.SetText("abcd");
  Mark(l, 2, 2, 0x4400, 9);
  LineString plain("XY");  // no attribute or user arrays
  // The inserted line has no words of its own, so its characters at 3 and 4 take the attribute of
  // the character before them.
  ASSERT_EQ(l.InsertLine(2, plain), 0);
  EXPECT_EQ(std::string(l.ToSjis()), "abXYcd");
  EXPECT_EQ(l.GetAttr(3), 0x4400);  // inherited from the character at 2
  EXPECT_EQ(l.GetUser(3), 0);       // user words are not
  EXPECT_EQ(l.GetAttr(5), kDefaultAttr);
  LineString front("Q");
  l.InsertLine(0, front);
  EXPECT_EQ(l.GetAttr(1), kDefaultAttr);
  // The line is now "QabXYcd". A start of 0 acts as 1, so "Q" and "a" go.
  l.DeleteRange(0, 2);
  EXPECT_EQ(std::string(l.ToSjis()), "bXYcd");
  l.DeleteRange(4, 99);
  EXPECT_EQ(std::string(l.ToSjis()), "bXY");
  // A position past the end deletes the last character.
  l.DeleteChar(9);
  EXPECT_EQ(std::string(l.ToSjis()), "bX");

  LineString src(10, kLineFlags);
  src.SetText("hello");
  Mark(src, 2, 3, 0x4400, 5);
  LineString target("zzzzzzzz");  // flags 0
  // The second number is a count: three characters from position 2. Target position 3 is therefore
  // source position 4, which was not marked.
  ASSERT_EQ(src.CopyRange(2, 3, &target), 0);
  EXPECT_EQ(std::string(target.ToSjis()), "ell");
  EXPECT_EQ(target.Flags(), kLineFlags);
  EXPECT_EQ(target.GetAttr(1), 0x4400);
  EXPECT_EQ(target.GetUser(3), 0);
  LineString tiny(2, 0);
  src.CopyRange(1, 5, &tiny);
  EXPECT_EQ(tiny.Length(), 2);
}

TEST(LineStringEdit, CellsWordsAndArrays) {
  LineString l("ab");
  CharCell cell;
  EXPECT_EQ(l.GetCell(3, &cell), -1);
  ASSERT_EQ(l.GetCell(1, &cell), 0);
  EXPECT_EQ(cell, (CharCell{0, 0x6100, 0, 0}));
  EXPECT_EQ(l.GetAttr(1), kDefaultAttr);  // no array
  // Position 0 is the head word and 3 is past the end; both are refused, not cut to the nearest
  // character.
  EXPECT_EQ(l.SetAttr(0, 5), -1);
  EXPECT_EQ(l.SetAttr(3, 5), -1);
  ASSERT_EQ(l.SetAttr(2, 0x1234), 0);
  EXPECT_EQ(l.Flags(), kHasAttrs);
  EXPECT_EQ(l.GetAttr(1), kDefaultAttr);
  // Replaces the high byte and keeps the low one: 0x1234 becomes 0xAB34.
  l.SetAttrFlags(2, 0xAB00);
  EXPECT_EQ(l.GetAttr(2), 0xAB34);
  EXPECT_EQ(l.GetAttrFlags(2), 0xAB00);
  ASSERT_EQ(l.SetCell(9, CharCell{kLineFlags, 0x8341, 0x400, 3}), 0);  // cut to the last
  l.GetCell(2, &cell);
  EXPECT_EQ(cell, (CharCell{kLineFlags, 0x8341, 0x400, 3}));
  EXPECT_EQ(l.ResetCharWords(), 2);
  // The first call left nothing to reset, so the second reports 0.
  EXPECT_EQ(l.ResetCharWords(), 0);
  l.SetArrays(0);
  EXPECT_EQ(l.Flags(), 0);
  std::uint16_t* p = nullptr;
  EXPECT_EQ(l.GetArray(kHasAttrs, &p), -1);
  // The size includes the head: one element plus two characters.
  EXPECT_EQ(l.GetArray(0, &p), 3);
  EXPECT_EQ(l.FillUser(0, 2, 4), 0);
  EXPECT_EQ(l.GetUser(2), 4);
  EXPECT_EQ(l.FillAttr(2, 5, 4), -1);  // stops past the end
  l.SetUserHead(77);
  EXPECT_EQ(l.Users()[0], 77);
}

TEST(LineStringEdit, CopyAssignResize) {
  LineString a(20, kLineFlags);
  a.SetText("abcdef");
  Mark(a, 1, 2, 0x4400, 1);
  LineString b("x");
  // Copy takes over capacity and flags as well as text, so the one-character line ends with
  // capacity 20.
  ASSERT_EQ(b.Copy(a), 0);
  EXPECT_EQ(Image(b), Image(a));
  EXPECT_EQ(b.Capacity(), 20);
  LineString c(3, kHasAttrs);
  c.CopyText(a);  // takes a's flags, stops at its capacity
  EXPECT_EQ(c.Flags(), kLineFlags);
  EXPECT_EQ(c.Length(), 3);
  EXPECT_EQ(c.GetUser(2), 1);
  ASSERT_EQ(a.Assign("\x82\xA0z"), 0);
  EXPECT_EQ(a.Flags(), kLineFlags);
  EXPECT_EQ(a.Length(), 2);
  // Capacity comes from the 3 bytes of the text, not from its 2 characters.
  EXPECT_EQ(a.Capacity(), 3);
  LineString r(10, kLineFlags);
  r.SetText("abcdefgh");
  EXPECT_EQ(r.Resize(10), 0);
  EXPECT_EQ(r.Resize(0), -1);
  // Returns the new capacity and cuts the eight characters to four; an unchanged capacity gave 0
  // above.
  EXPECT_EQ(r.Resize(4), 4);
  EXPECT_EQ(r.Length(), 4);
  EXPECT_EQ(r.Flags(), kLineFlags);
  EXPECT_EQ(r.Resize(0x7000), kMaxLineCapacity);
  // The head word joins the flags with the length 2. The line keeps its own user array although
  // none is passed, and fills it with 0.
  std::uint16_t codes[] = {static_cast<std::uint16_t>(kHasAttrs | 2), 0x6100, 0x6200};
  std::uint16_t attrs[] = {0, 0x400, 0x800};
  r.SetFromArrays(codes, attrs, nullptr, 3);
  EXPECT_EQ(r.Length(), 2);
  EXPECT_EQ(r.Flags(), kLineFlags);
  EXPECT_EQ(r.GetAttr(2), 0x800);
  EXPECT_EQ(r.GetUser(2), 0);
}

TEST(LineStringFind, ForwardBackwardAndWholeLine) {
  struct Case { const char* line; const char* pattern; int start, flags, find, findFrom; };
  // Forward, the result is the position after the match: "ab" at 2 and 3 in "xaby" gives 4.
  // Backward, it is the start of a match lying wholly before the start position, so from 3 the
  // same match is not found. Find returns 0 when the match is the whole line, where FindFrom still
  // gives the position.
  const Case cases[] = {
      {"xaby", "ab", 1, kFindForward, 4, 4},
      {"xaby", "ab", 5, 0, 2, 2},
      {"xaby", "AB", 1, kFindForward, 4, 4},
      {"xaby", "AB", 1, kFindForward | kFindExact, -1, -1},
      {"ab", "ab", 1, kFindForward, 0, 3},
      {"ab", "ab", 3, 0, 0, 1},
      {"aaab", "aab", 1, kFindForward, 5, 5},  // restarts after a mismatch
      {"abaab", "aab", 6, 0, 3, 3},
      {"aabab", "aab", 6, 0, 1, 1},
      {"xaby", "ab", 3, kFindForward, -1, -1},
      {"xabyab", "ab", 3, kFindForward, 7, 7},
      {"xaby", "ab", 3, 0, -1, -1},
      {"\x82\xA0\x82\xA1", "\x82\xA1", 1, kFindForward, 3, 3},
      {"", "a", 1, kFindForward, -1, 0},
  };
  for (const Case& c : cases) {
    LineString line(c.line), pattern(c.pattern);
    EXPECT_EQ(line.Find(pattern, c.start, c.flags), c.find) << c.line << " / " << c.pattern << " @" << c.start;
    EXPECT_EQ(line.FindFrom(pattern, c.start, c.flags), c.findFrom) << c.line << " / " << c.pattern;
  }
  // With the start cut to 4, the second "ab" at 3 and 4 is not wholly before it, so the first one
  // is found.
  LineString line("abab"), ab("ab");
  EXPECT_EQ(line.FindFrom(ab, 99, 0), 1);  // start past the end becomes the length
}

TEST(LineStringFailure, EveryAllocationFailureLeavesTheLine) {
  // The lambdas capture nothing, so they convert to plain function pointers.
  struct Op { const char* name; int (*run)(LineString&); };
  const Op ops[] = {
      {"InsertCell grows", [](LineString& l) { return l.InsertCell(2, CharCell{kLineFlags, 0x8341, 1, 2}); }},
      {"InsertLine grows", [](LineString& l) {
         // Building this line allocates too, so its requests are among those counted and failed.
         LineString other(10, kLineFlags);
         other.SetText("xyz");
         return l.InsertLine(1, other);
       }},
      {"Copy", [](LineString& l) {
         LineString other(30, kLineFlags);
         other.SetText("copied");
         return l.Copy(other);
       }},
      {"Assign", [](LineString& l) { return l.Assign("assigned"); }},
      {"Resize", [](LineString& l) { return l.Resize(50); }},
  };
  auto setup = [](LineString& l) {
    l.SetText("abcd");
    l.SetAttr(2, 0x4400);
  };
  // One clean run counts the allocations of the operation, then a fresh line is used for each k
  // from 1 to n with the k-th one failing.
  for (const Op& op : ops) {
    long n;
    {
      LineString l(4, kHasAttrs);
      setup(l);
      n = CountAllocations([&] { op.run(l); });
    }
    ASSERT_GT(n, 0) << op.name;
    int failures = 0;
    for (long k = 1; k <= n; ++k) {
      LineString l(4, kHasAttrs);
      setup(l);
      const LineImage before = Image(l);
      int r;
      {
        // The scope ends the injection before the image is taken and compared, so the check itself
        // runs with normal allocation.
        FailAllocation fail(k);
        r = op.run(l);
      }
      // An operation may still succeed despite the failed request; the line has to be unchanged
      // when an error is reported.
      if (r < 0) {
        ++failures;
        EXPECT_EQ(Image(l), before) << op.name << " failing allocation " << k;
      }
    }
    // Without at least one reported failure the comparison above would never have run.
    EXPECT_GT(failures, 0) << op.name;
  }
}
