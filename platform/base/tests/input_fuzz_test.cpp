// Untrusted input: store files and byte strings of any shape. Run under
// AddressSanitizer too (label fuzz); a fixed seed keeps runs repeatable.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/hex.h"
#include "platform/registry.h"
#include "platform/sjis.h"
#include "test_util.h"

namespace plat {
namespace {

class StoreFuzz : public test::TempEnv {};

// Every round starts again from the good store, so damage never piles up and a round's Probe value
// is gone in the next. Damage need not break the format: a changed digit still parses, and a
// changed name only makes the value missing. Only a store that fails to parse must refuse the
// write.
TEST_F(StoreFuzz, DamagedStoresNeverCrashAndAreNeverOverwritten) {
  const std::string key = "Software\\Welm\\VexaJE\\SYSTEM";
  ASSERT_EQ(regSetString(RegRoot::CurrentUser, key, "名前", "値 \"x\" %"), REG_OK);
  ASSERT_EQ(regSetDword(RegRoot::CurrentUser, key, "TrnsTimeOut", 60000), REG_OK);
  // The explicit length keeps both bytes, since a plain literal would end at its leading NUL.
  ASSERT_EQ(regSetBinary(RegRoot::CurrentUser, key + "\\表", "b", std::string("\x00\xFF", 2)), REG_OK);
  const std::string path = regStorePath(RegRoot::CurrentUser);
  const std::string good = readFile(path).value();
  std::mt19937 rng(12345);
  const std::string alphabet = "[]\\\"%=:;\n\r sdwordhex0123456789abcdefABCDEF\x00\x81\x5C\xFF";
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    int edits = 1 + static_cast<int>(rng() % 4);
    // The empty check guards the modulo below. Case 3 with at == 0 empties the text, and a later
    // edit would then divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: text.erase(at, 1 + rng() % 8); break;
        case 2: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        case 3: text.resize(at); break;
      }
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the store is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    RegValue v;
    int st = regGetValue(RegRoot::CurrentUser, key, "TrnsTimeOut", v);
    EXPECT_TRUE(st == REG_OK || st == REG_NOT_FOUND || st == REG_BAD_STORE) << st;
    std::vector<std::string> names;
    regEnumKeys(RegRoot::CurrentUser, "Software\\Welm", names);
    int w = regSetDword(RegRoot::CurrentUser, key, "Probe", static_cast<std::uint32_t>(round));
    if (st == REG_BAD_STORE) {
      EXPECT_EQ(w, REG_BAD_STORE);
      EXPECT_EQ(readFile(path), text);
      EXPECT_FALSE(regLastError().empty());
    } else {
      EXPECT_EQ(w, REG_OK);
    }
  }
}

// Hex that another process left in a store or the runtime folder decodes
// only when it is hex, two digits a byte.
TEST(HexInput, DecodesOnlyWhatItEncodes) {
  std::string all;
  // An int counter is needed, because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string hex = toHex(all);
  EXPECT_EQ(hex.substr(0, 6), "000102");
  EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
  std::string back;
  ASSERT_TRUE(fromHex(hex, back));
  EXPECT_EQ(back, all);
  struct Case { const char* hex; bool ok; const char* bytes; };
  // Digits of either case decode: 4a and 4B give 0x4A and 0x4B, "JK". A sign or a leading space,
  // which strtol would take, is refused.
  const Case cases[] = {{"", true, ""},  {"41", true, "A"}, {"4a4B", true, "JK"}, {"4", false, ""},
                        {"4g", false, ""}, {"+f", false, ""}, {" f", false, ""},   {"-1", false, ""}};
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(fromHex(c.hex, out), c.ok) << c.hex;
    if (c.ok) {
      EXPECT_EQ(out, c.bytes) << c.hex;
    }
  }
}

TEST(SjisFuzz, RandomBytesConvertSafely) {
  std::mt19937 rng(777);
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 23, so empty input is covered too. It must convert, because no offset
    // is below a size of 0.
    std::string in(rng() % 24, '\0');
    for (char& c : in) c = static_cast<char>(rng() & 0xFF);
    std::string out;
    ConvResult r = sjisToUtf8(in, out, false);
    if (!r.ok) {
      EXPECT_LT(r.badOffset, in.size());
    }
    // The same bytes are now read as UTF-8, which random input seldom is, so this mostly takes the
    // error path.
    ConvResult u = utf8ToSjis(in, out, false);
    if (!u.ok) {
      EXPECT_LT(u.badOffset, in.size());
    }
    // Replacing yields valid UTF-8, which goes to Shift-JIS and back cleanly.
    std::string replaced = toUtf8(in);
    std::string back, again;
    // The result is not checked: U+FFFD from the step before has no Shift-JIS form, so a lossy
    // conversion is expected here. What counts is that its output is valid Shift-JIS.
    utf8ToSjis(replaced, back, true);
    EXPECT_TRUE(sjisToUtf8(back, again).ok);
  }
}

}  // namespace
}  // namespace plat
