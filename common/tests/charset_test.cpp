// Literals must be Shift-JIS: ソ and 表 both end in 0x5C, the byte that
// looks like a backslash, so a wrong charset or a byte-wise escape shows.
#include <cstring>
#include <gtest/gtest.h>

#include "common/charset.h"

TEST(Charset, LiteralsAreShiftJis) {
  struct Case { const char* text; std::vector<unsigned char> bytes; };
  const Case cases[] = {
      {"ソ", {0x83, 0x5C}},
      {"表", {0x95, 0x5C}},
      {"あ", {0x82, 0xA0}},
      {"ｱ", {0xB1}},
      {"A\\", {0x41, 0x5C}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> got(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(got, c.bytes) << c.text;
  }
}

TEST(Charset, LibraryAndTestAgree) {
  EXPECT_STREQ(common::sjisProbe(), "ソ表");
  EXPECT_EQ(std::strlen(common::sjisProbe()), 4u);
}
