// Prefix index files that do not belong to the pair beside them, or are
// damaged: the dictionary opens without them and scans as it would with no
// index at all.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/pfx.h"
#include "engine/rec.h"
#include "pfx_test_support.h"

namespace {

// Where the units begin.
constexpr size_t kUnits = kPfxHeaderSize + kPfxLabelTableSize;

void put64(std::string& f, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) f[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// The file with its hash made right again after a change of its body.
std::string rehashed(std::string f) {
  put64(f, 56, pfxHash(reinterpret_cast<const unsigned char*>(f.data()) + kPfxHeaderSize, f.size() - kPfxHeaderSize));
  return f;
}

class PfxDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writePfxFixture(base()));
    ASSERT_EQ(jdcWritePrefixIndex(base().c_str()), 0);
    good = readFile(base() + ".pfx");
    ASSERT_GT(good.size(), static_cast<size_t>(kPfxHeaderSize));
    std::mt19937 rng(11);
    texts = randomPieceTexts(pfxFixturePieces(), 120, 8, rng);
    texts.push_back("漢字語 ABC ＡＢ－１ きで");
    jdcUsePrefixIndexes(false);
    expected = scans();
    jdcUsePrefixIndexes(true);
  }
  std::string base() const { return dir.file("sys"); }
  // The scans of the texts over the pair as it is opened now.
  std::vector<std::string> scans(bool* indexed = nullptr) {
    auto c = newContext();
    if (!jdcOpen(c.get(), base().c_str(), "r", -1, 0, 0)) return {"not opened"};
    if (indexed) *indexed = jdcHasPrefixIndex(c.get());
    std::vector<std::string> out = pfxScansOf(c.get(), texts);
    jdcClose(c.get());
    return out;
  }
  TempDir dir;
  std::string good;
  std::vector<std::string> texts, expected;
};

TEST_F(PfxDamageTest, AnIndexThatIsNotThePairsIsNotUsed) {
  bool indexed = false;
  EXPECT_EQ(scans(&indexed), expected);
  ASSERT_TRUE(indexed);
  // Another pair's index, and the index of this pair before it changed.
  const std::string other = dir.file("other");
  ASSERT_TRUE(writePfxFixture(other, "漢字辞典"));
  ASSERT_EQ(jdcWritePrefixIndex(other.c_str()), 0);
  const std::string others = readFile(other + ".pfx");
  struct Case {
    const char* what;
    std::function<std::string()> file;
  };
  const std::vector<Case> cases = {
      {"empty", [] { return std::string(); }},
      {"header only", [&] { return good.substr(0, kPfxHeaderSize); }},
      {"cut in the header", [&] { return good.substr(0, 20); }},
      {"cut in the units", [&] { return good.substr(0, good.size() / 2); }},
      {"one byte short", [&] { return good.substr(0, good.size() - 1); }},
      {"one byte more", [&] { return good + "x"; }},
      {"magic", [&] { std::string f = good; f[0] = 'X'; return f; }},
      {"version", [&] { std::string f = good; f[8] = 2; return f; }},
      {"unit count", [&] { std::string f = good; f[12] ^= 1; return f; }},
      {"key count above the units", [&] { std::string f = good; f[19] = '\x7F'; return f; }},
      {"record count", [&] { std::string f = good; f[20] ^= 1; return f; }},
      {"the record file's size", [&] { std::string f = good; f[24] ^= 1; return f; }},
      {"the index file's hash", [&] { std::string f = good; f[48] ^= 0x40; return f; }},
      {"the body's hash", [&] { std::string f = good; f[60] ^= 1; return f; }},
      {"a label", [&] { std::string f = good; f[kPfxHeaderSize + 2 * 0x82A0] ^= 0x01; return f; }},
      {"a unit", [&] { std::string f = good; f[kUnits + 16 * 3 + 1] ^= 0x10; return f; }},
      {"the last record", [&] { std::string f = good; f[f.size() - 8] ^= 0x02; return f; }},
      {"the root's check, hash made right", [&] { std::string f = good; f[kUnits + 4] = 0; return rehashed(f); }},
      {"a record at offset 0, hash made right",
       [&] { std::string f = good; f.replace(f.size() - 8, 4, std::string(4, '\0')); return rehashed(f); }},
      {"a read longer than a block, hash made right",
       [&] { std::string f = good; f[f.size() - 4] = '\xFF'; return rehashed(f); }},
      {"garbage of the same size",
       [&] {
         std::mt19937 rng(3);
         std::string f(good.size(), '\0');
         for (char& ch : f) ch = static_cast<char>(rng());
         return f;
       }},
      {"another pair's", [&] { return others; }},
  };
  for (const Case& c : cases) {
    writeFile(base() + ".pfx", c.file());
    indexed = true;
    EXPECT_EQ(scans(&indexed), expected) << c.what;
    EXPECT_FALSE(indexed) << c.what;
  }
  std::remove((base() + ".pfx").c_str());
  EXPECT_EQ(scans(&indexed), expected) << "missing";
  EXPECT_FALSE(indexed);
  // The pair written anew with one more word, its old index left beside it.
  writeFile(base() + ".pfx", good);
  ASSERT_TRUE(writePfxFixture(base(), "字語"));
  jdcUsePrefixIndexes(false);
  const std::vector<std::string> grown = scans();
  jdcUsePrefixIndexes(true);
  EXPECT_NE(grown, expected);
  EXPECT_EQ(scans(&indexed), grown) << "older than the pair";
  EXPECT_FALSE(indexed);
}

// Labels and units scrambled behind a hash made right: nothing tells the index apart
// from a sound one, and its scans may find other keys, but they stay within
// the file and end.
TEST_F(PfxDamageTest, ScrambledLabelsAndUnitsBehindARightHashNeitherCrashNorHang) {
  std::mt19937 rng(5);
  const size_t units = (good.size() - kUnits) / 16;
  for (int round = 0; round < 40; ++round) {
    std::string f = good;
    for (int n = 0; n < 8; ++n) {
      const size_t at = kUnits + 16 * (1 + rng() % (units - 1)) + rng() % 16;
      f[at] = static_cast<char>(rng());
      f[kPfxHeaderSize + rng() % kPfxLabelTableSize] = static_cast<char>(rng());
    }
    writeFile(base() + ".pfx", rehashed(f));
    EXPECT_EQ(scans().size(), expected.size()) << round;
  }
}

}  // namespace
