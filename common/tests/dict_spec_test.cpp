/*
 * Checks both directions of a TAB-separated list of dictionary items, each a kind letter followed
 * by a path. Parsing is expected to be tolerant of layout: it skips empty items, strips a known
 * extension, shortens long paths and drops items past the twentieth. Unknown letters, NUL bytes,
 * empty text and more than 1020 bytes are still errors. Formatting is expected to be strict and to
 * refuse what would not read back as given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dict_spec.h"
#include "common/error_codes.h"

using namespace common;

namespace {
using Items = std::vector<DictSpecItem>;

// Each path carries its number, so a test can tell which items were kept: manyItems(3) gives
// "Ud0", "Ud1" and "Ud2" with single TABs between them.
std::string manyItems(int n, char letter = 'U') {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += '\t';
    s += letter;
    s += "d" + std::to_string(i);
  }
  return s;
}
}  // namespace

TEST(DictSpec, ParseTable) {
  struct Case {
    const char* what;
    std::string text;
    int status;
    Items items;
  };
  const std::string path300(300, 'p');
  // One letter and 1019 path bytes make exactly 1020, the longest text accepted; one byte more is
  // refused, although the path would be cut to 255 anyway.
  const std::string text1020 = "U" + std::string(1019, 'a');
  // The NUL row passes its length explicitly, because a string built from the bare literal would
  // end at "S" and parse without error. The row past item 20 shows that letters are checked even
  // in items that are then dropped.
  const Case cases[] = {
      {"three items", "S\tWuser/mine\tOtech/med", 0,
       {{DictKind::System, ""}, {DictKind::Write, "user/mine"}, {DictKind::Other, "tech/med"}}},
      {"all kinds", "Sx\tWw\tUu\tOo\tLl", 0,
       {{DictKind::System, "x"}, {DictKind::Write, "w"}, {DictKind::User, "u"}, {DictKind::Other, "o"},
        {DictKind::Learn, "l"}}},
      {"runs of TABs", "S\t\t\tUa\t\tUb", 0, {{DictKind::System, ""}, {DictKind::User, "a"}, {DictKind::User, "b"}}},
      {"editor form", "\tLdic/learn\tS\tWdic/user\tUtech/med", 0,
       {{DictKind::Learn, "dic/learn"}, {DictKind::System, ""}, {DictKind::Write, "dic/user"},
        {DictKind::User, "tech/med"}}},
      {"leading and trailing TABs", "\t\tUa\t", 0, {{DictKind::User, "a"}}},
      {"only TABs", "\t\t", 0, {}},
      {".jdc stripped", "Wdic/user.jdc", 0, {{DictKind::Write, "dic/user"}}},
      {".JDC stripped", "Udic/USER.JDC", 0, {{DictKind::User, "dic/USER"}}},
      {"mixed-case extension kept", "Udic/a.Jdc", 0, {{DictKind::User, "dic/a.Jdc"}}},
      {"only a trailing extension", "Ua.jdc.bak", 0, {{DictKind::User, "a.jdc.bak"}}},
      {"L with empty path", "S\tL", 0, {{DictKind::System, ""}, {DictKind::Learn, ""}}},
      {"path of 300 bytes keeps 255", "U" + path300, 0, {{DictKind::User, std::string(255, 'p')}}},
      {"1020 bytes", text1020, 0, {{DictKind::User, std::string(255, 'a')}}},
      {"1021 bytes", text1020 + "a", kErrBadArgument, {}},
      {"empty", "", kErrBadArgument, {}},
      {"unknown letter first", "Xa\tS", kErrBadArgument, {}},
      {"unknown letter last", "S\tUa\tXb", kErrBadArgument, {}},
      {"lower-case letter", "S\tua", kErrBadArgument, {}},
      {"unknown letter past item 20", manyItems(21) + "\tXz", kErrBadArgument, {}},
      {"NUL inside", std::string("S\0Ua", 4), kErrBadArgument, {}},
  };
  for (const auto& c : cases) {
    // The list starts with an old item, so the refused rows also prove that a failed parse empties
    // it.
    Items items{{DictKind::User, "stale"}};
    EXPECT_EQ(parseDictSpec(c.text, &items), c.status) << c.what;
    EXPECT_EQ(items, c.items) << c.what;
  }
}

TEST(DictSpec, TwentyOneItemsUseTwenty) {
  Items items;
  ASSERT_EQ(parseDictSpec(manyItems(21), &items), 0);
  // The size must be certain before front() and back() are used, which are undefined on an empty
  // vector.
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items.front().path, "d0");
  EXPECT_EQ(items.back().path, "d19");
}

TEST(DictSpec, LongPathIsCutAtACharacterBoundary) {
  // 254 ASCII bytes then a double-byte character: byte 255 would be a lone lead.
  const std::string path = std::string(254, 'a') + "辞書";
  Items items;
  // The first two-byte character covers path bytes 255 and 256, so it is dropped whole and 254
  // bytes remain.
  ASSERT_EQ(parseDictSpec("U" + path, &items), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, std::string(254, 'a'));
  // The extension goes before the cut, so a 257-byte base.jdc keeps 255 base bytes.
  ASSERT_EQ(parseDictSpec("U" + std::string(257, 'b') + ".jdc", &items), 0);
  EXPECT_EQ(items[0].path, std::string(255, 'b'));
  // Bytes that begin no double-byte character are cut like any other.
  for (const char* b : {"\x80", "\xA0", "\xDF", "\xFD", "\xFE", "\xFF"}) {
    // The odd byte is number 255 and has to stay. Code that took it for a lead byte would return
    // only 254 bytes.
    ASSERT_EQ(parseDictSpec("U" + std::string(254, 'a') + b + "xyz", &items), 0);
    EXPECT_EQ(items[0].path, std::string(254, 'a') + b) << std::hex << (static_cast<unsigned char>(b[0]) + 0);
  }
}

TEST(DictSpec, FormatRoundTripAndRefusals) {
  // Empty paths are included because their items are a bare letter, which must not be lost as an
  // empty item on reading.
  const Items items{{DictKind::Learn, ""}, {DictKind::System, ""}, {DictKind::Write, "u/私の辞書"},
                    {DictKind::Other, "t/x"}};
  std::string text;
  ASSERT_EQ(formatDictSpec(items, &text), 0);
  EXPECT_EQ(text, "L\tS\tWu/私の辞書\tOt/x");
  Items back;
  ASSERT_EQ(parseDictSpec(text, &back), 0);
  EXPECT_EQ(back, items);

  Items twentyOne(21, {DictKind::User, "a"});
  // An empty list would give empty text, which the parser refuses.
  EXPECT_EQ(formatDictSpec({}, &text), kErrBadArgument);
  EXPECT_EQ(formatDictSpec(twentyOne, &text), kErrBadArgument);
  // Written out, this TAB would split the path into two items, the second with the unknown letter
  // "b".
  EXPECT_EQ(formatDictSpec({{DictKind::User, "a\tb"}}, &text), kErrBadArgument);
  EXPECT_EQ(formatDictSpec({{DictKind::User, std::string(256, 'a')}}, &text), kErrBadArgument);
  EXPECT_EQ(formatDictSpec({{static_cast<DictKind>(7), "a"}}, &text), kErrBadArgument);
  Items five(5, {DictKind::User, std::string(255, 'a')});  // 5 x 257 > 1020
  // Every path here has a permitted length, so only the total can cause the refusal.
  EXPECT_EQ(formatDictSpec(five, &text), kErrBadArgument);
}
