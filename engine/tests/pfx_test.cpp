// The prefix index of a system dictionary: the trie finds every key and
// nothing else, and scans through it answer exactly as scans without it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/pfx.h"
#include "engine/rec.h"
#include "pfx_test_support.h"

namespace {

// Walks the key through the trie: the number of bytes stepped over, and
// the key's run when it ends at a key.
struct Walk {
  size_t stepped = 0;
  bool isKey = false;
  uint32_t first = 0, count = 0;
};
Walk walk(const PfxIndex& x, const std::string& key) {
  Walk w;
  uint32_t s = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
  while (w.stepped < key.size()) {
    const int n = pfxStep(x, &s, bytes, static_cast<int>(w.stepped), static_cast<int>(key.size()));
    if (!n) return w;
    w.stepped += static_cast<size_t>(n);
  }
  w.isKey = pfxRun(x, s, &w.first, &w.count);
  return w;
}

TEST(PfxTrieTest, FindsEveryKeyWithItsRecordsAndNothingElse) {
  // Keys in byte order, with bytes from both ends of the range and keys
  // that are prefixes of others; one without records is left out.
  std::vector<PfxKey> keys;
  const std::vector<std::string> names = {"\x01", "\x01\xFF", "ab", "abc", "abd", "b", "\x88\x9F", "\x88\x9F\x82\xA0",
                                          "\xFF\xFF\xFF"};
  for (size_t i = 0; i < names.size(); ++i) {
    PfxKey k{names[i], {}};
    for (size_t r = 0; r <= i % 3; ++r) k.records.push_back({static_cast<uint32_t>(1000 + 10 * i + r), 40, 1});
    keys.push_back(k);
  }
  keys.insert(keys.begin() + 5, PfxKey{"abz", {}});
  PfxFingerprint fp{1, 2, 3, 4};
  std::string file;
  ASSERT_TRUE(pfxBuild(keys, fp, &file));
  PfxIndex x;
  ASSERT_TRUE(pfxOpen(reinterpret_cast<const unsigned char*>(file.data()), file.size(), fp, &x));
  EXPECT_EQ(x.keyCount, names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const Walk w = walk(x, names[i]);
    ASSERT_TRUE(w.isKey) << i;
    ASSERT_EQ(w.count, i % 3 + 1) << i;
    for (uint32_t r = 0; r < w.count; ++r) {
      const PfxRecord rec = pfxRecordAt(x, w.first + r);
      EXPECT_EQ(rec.offset, 1000 + 10 * i + r);
      EXPECT_EQ(rec.readLength, 40);
      EXPECT_EQ(rec.flags, 1);
    }
  }
  // Prefixes of keys are nodes but no keys; anything else leaves the trie
  // at its first character that no key has there. A lead byte is a
  // character with the byte after it, and one of its own at the end.
  const std::vector<std::pair<std::string, Walk>> others = {
      {"a", {1, false}},    {"\x88", {0, false}},        {"\xFF\xFF", {2, false}},        {"abz", {2, false}},
      {"abca", {3, false}}, {"c", {0, false}},           {"\x01\xFE", {1, false}},        {"\x88\x9F\x82", {2, false}},
      {"\x88\xA0", {0, false}}, {"\xFF\xFF\xFF\xFF", {3, false}}};
  for (const auto& [text, expected] : others) {
    const Walk w = walk(x, text);
    EXPECT_FALSE(w.isKey) << text;
    EXPECT_EQ(w.stepped, expected.stepped) << text;
  }
}

TEST(PfxTrieTest, RefusesKeysOutOfOrderAndTakesNoKeys) {
  PfxFingerprint fp;
  std::string file;
  EXPECT_FALSE(pfxBuild({PfxKey{"b", {{8, 1, 0}}}, PfxKey{"a", {{9, 1, 0}}}}, fp, &file));
  EXPECT_FALSE(pfxBuild({PfxKey{"a", {{8, 1, 0}}}, PfxKey{"a", {{9, 1, 0}}}}, fp, &file));
  ASSERT_TRUE(pfxBuild({}, fp, &file));
  PfxIndex x;
  ASSERT_TRUE(pfxOpen(reinterpret_cast<const unsigned char*>(file.data()), file.size(), fp, &x));
  EXPECT_EQ(walk(x, "a").stepped, 0u);
}

class PfxScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writePfxFixture(base()));
    ASSERT_EQ(jdcWritePrefixIndex(base().c_str()), 0);
    ASSERT_NE(jdcOpen(indexed.get(), base().c_str(), "r", -1, 0, 0), nullptr);
    jdcUsePrefixIndexes(false);
    ASSERT_NE(jdcOpen(plain.get(), base().c_str(), "r", -1, 0, 0), nullptr);
    jdcUsePrefixIndexes(true);
    ASSERT_TRUE(jdcHasPrefixIndex(indexed.get()));
    ASSERT_FALSE(jdcHasPrefixIndex(plain.get()));
  }
  void TearDown() override {
    jdcClose(indexed.get());
    jdcClose(plain.get());
  }
  std::string base() const { return dir.file("sys"); }
  TempDir dir;
  std::unique_ptr<DicContext> indexed = newContext(), plain = newContext();
};

TEST_F(PfxScanTest, ScansGiveTheRecordsOfAScanWithoutTheIndexInItsOrder) {
  std::mt19937 rng(7);
  std::vector<std::string> texts = {"漢字語です", "かなりの漢和字引", "きで出る", "ABC-1 の AB", "ＡＢＣ",
                                    "ファイル名を保存先にする", "ｱｲｳ", "１２３", "x", "ー"};
  const std::vector<std::string> random = randomPieceTexts(pfxFixturePieces(), 300, 8, rng);
  texts.insert(texts.end(), random.begin(), random.end());
  const std::vector<std::string> expected = pfxScansOf(plain.get(), texts);
  // Known hits, so that both sides cannot be empty alike.
  EXPECT_EQ(expected[0].substr(0, 2), "2@");
  EXPECT_NE(pfxScanOf(plain.get(), "ABC"), "");
  // Twice: the second time from what the first kept.
  for (int round = 0; round < 2; ++round) EXPECT_EQ(pfxScansOf(indexed.get(), texts), expected) << round;
}

TEST_F(PfxScanTest, TheDictionarySetScansThroughTheIndexOfEachSystemDictionary) {
  // A second pair with other words, both opened as the system dictionaries.
  const std::string other = dir.file("other");
  {
    DicContext c;
    ASSERT_NE(jdcOpen(&c, other.c_str(), "w", -1, JDC_KIND_SYSTEM, 0), nullptr);
    for (const char* w : {"漢字", "字", "かな", "ＡＢ"}) ASSERT_GT(appendRecord(&c, w), 0);
    ASSERT_EQ(jdcClose(&c), 0);
  }
  ASSERT_EQ(jdcWritePrefixIndex(other.c_str()), 0);
  auto second = newContext();
  ASSERT_NE(jdcOpen(second.get(), other.c_str(), "r", -1, 0, 0), nullptr);
  EXPECT_TRUE(jdcHasPrefixIndex(second.get()));
  // Each index is its own pair's: the keys of one are not found in the other.
  EXPECT_EQ(pfxScanOf(second.get(), "漢字語").find("語"), std::string::npos);
  EXPECT_NE(pfxScanOf(indexed.get(), "漢字語").find("漢字語"), std::string::npos);
  jdcClose(second.get());
}

TEST_F(PfxScanTest, WritingNeedsAReadablePair) {
  EXPECT_EQ(jdcWritePrefixIndex(dir.file("none").c_str()), -1);
  EXPECT_EQ(jdcWritePrefixIndex(nullptr), -1);
}

}  // namespace
