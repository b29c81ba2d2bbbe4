/*
 * Exercises a hash index from string keys to integer offsets, through its calls and through the
 * bytes it leaves on disk. The hash and the prime table sizes come first; after them the tests
 * open a table, add and remove entries, look keys up and compare the file with the expected
 * layout. That layout is a 1024-byte header followed by four-byte slots, where a probe starts at
 * the hash modulo the table size. A slot keeps an offset and at most a short tag of the key, so a
 * lookup yields candidates that may belong to other keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/idx.h"
#include "test_support.h"

namespace {

// Also used while a table is still open, to see what has reached the disk by then. A file that
// cannot be opened gives an empty vector.
std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Assembles the value byte by byte, so neither the host's byte order nor odd positions such as 85
// matter. The caller must make sure that at + 3 lies inside the vector.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8u) | (b[at + 2] << 16u) | (static_cast<uint32_t>(b[at + 3]) << 24u);
}

uint32_t hashOf(const std::string& key) {
  return idxHash(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
}

// idxFind starts the probe and idxNext continues it from state kept in the table. The loop takes 0
// as the end, so tests that use it must store offsets from 1 up.
std::vector<int> candidates(IdxTable* t, const std::string& key) {
  std::vector<int> out;
  EXPECT_EQ(idxFind(t, reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size())), 0);
  while (int c = idxNext(t)) out.push_back(c);
  return out;
}

// Keys whose probes start at the same slot of a table of `size` slots.
std::vector<std::string> collidingKeys(int size, int count, uint32_t* slot) {
  std::vector<std::string> keys;
  uint32_t first = hashOf("k0") % static_cast<uint32_t>(size);
  // k0 matches itself, so it becomes the first key. The search has no upper limit and runs until
  // enough names share its slot.
  for (int i = 0; static_cast<int>(keys.size()) < count; ++i) {
    std::string k = "k" + std::to_string(i);
    if (hashOf(k) % static_cast<uint32_t>(size) == first) keys.push_back(k);
  }
  *slot = first;
  return keys;
}

TEST(IdxHashTest, KnownValues) {
  EXPECT_EQ(hashOf("abc"), 1865411968u);
  EXPECT_EQ(hashOf("abc") % 75011, 38420u);
  // How a key is placed: 1865411968 = 24868 * 75011 + 38420, so "abc" starts at slot 38420, and
  // the low seven bits of the quotient 24868 give the tag 36.
  EXPECT_EQ((hashOf("abc") / 75011) & 127, 36u);
  EXPECT_EQ(hashOf(""), 0u);
  EXPECT_EQ(hashOf("\x01"), 0x48000000u);
  EXPECT_LT(hashOf("\xff\xfe\xfd\xfc"), 1u << 31);
}

TEST(IdxHashTest, PrimeSizes) {
  EXPECT_EQ(idxPrimeSize(0), 75011);
  EXPECT_EQ(idxPrimeSize(-5), 75011);
  int p = idxPrimeSize(1000);
  // The size leaves half as much again as the requested capacity: 1000 entries need a prime of at
  // least 1500.
  EXPECT_GE(p, 1500);
  EXPECT_TRUE(idxIsPrime(p));
  // Trial division up to the square root, as a check that does not depend on idxIsPrime.
  for (int d = 2; d * d <= p; ++d) EXPECT_NE(p % d, 0);
  EXPECT_FALSE(idxIsPrime(1501 * 3));
  EXPECT_TRUE(idxIsPrime(75011));
}

class IdxFileTest : public ::testing::Test {
 protected:
  // The path without its extension: idxOpen adds ".idx", which the tests append themselves when
  // they read the file.
  std::string base() const { return dir.file("t"); }
  TempDir dir;
  IdxTable table;
};

TEST_F(IdxFileTest, CreatedIndexIsOnlyItsHeader) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  ASSERT_EQ(idxClose(&table), 0);
  std::vector<unsigned char> b = readBytes(base() + ".idx");
  // Slots are not laid out in advance; the file grows as they are written. In the header, position
  // 8 holds its own length, 85 the live count and 89 the table size.
  ASSERT_EQ(b.size(), 1024u);
  EXPECT_EQ(std::memcmp(b.data(), "QLIDX", 6), 0);
  EXPECT_EQ(le32(b, 8), 1024u);
  EXPECT_EQ(le32(b, 85), 0u);
  EXPECT_EQ(le32(b, 89), 75011u);
}

TEST_F(IdxFileTest, AddFindRemoveWriteThrough) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  ASSERT_EQ(idxAdd(&table, "abc", 100), 0);
  ASSERT_EQ(idxAdd(&table, "abc", 200), 0);
  ASSERT_EQ(idxAdd(&table, "abd", 300), 0);
  EXPECT_EQ(candidates(&table, "abc"), (std::vector<int>{100, 200}));
  std::vector<unsigned char> b = readBytes(base() + ".idx");
  EXPECT_EQ(le32(b, 85), 3u);  // the live count follows every change
  uint32_t v = le32(b, 1024 + 4 * 38420);
  // The stored value is the offset with bit 31 set and the tag in bits 24 to 30, plus one: 100
  // with tag 36 becomes 0xA4000065. Thus 0 is left to mean an empty slot.
  EXPECT_EQ(v, (100u | 0x80000000u | (36u << 24)) + 1);
  EXPECT_EQ(idxRemove(&table, "abc", 100), 0);
  EXPECT_EQ(idxRemove(&table, "abc", 999), -1);
  EXPECT_EQ(candidates(&table, "abc"), (std::vector<int>{200}));
  b = readBytes(base() + ".idx");
  // The mark is 1 and not 0, so the probe goes on past it and still reaches offset 200.
  EXPECT_EQ(le32(b, 1024 + 4 * 38420), 1u);  // a deleted mark
  EXPECT_EQ(le32(b, 85), 2u);
  ASSERT_EQ(idxClose(&table), 0);
  // Reopened, read-only: the same answers, and no writes.
  ASSERT_EQ(idxOpen(&table, base().c_str(), "r", 0, 1, 1), 0);
  EXPECT_EQ(candidates(&table, "abc"), (std::vector<int>{200}));
  EXPECT_EQ(candidates(&table, "abd"), (std::vector<int>{300}));
  EXPECT_EQ(idxAdd(&table, "x", 4), -1);
  idxClose(&table);
}

TEST_F(IdxFileTest, DeletedSlotIsPassedByFindAndReusedByAdd) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  uint32_t slot = 0;
  std::vector<std::string> keys = collidingKeys(table.size, 3, &slot);
  ASSERT_EQ(idxAdd(&table, keys[0].c_str(), 10), 0);
  ASSERT_EQ(idxAdd(&table, keys[1].c_str(), 20), 0);
  ASSERT_EQ(idxRemove(&table, keys[0].c_str(), 10), 0);
  // Key 1 lies one slot beyond the deleted entry, so a probe that stopped at the mark would miss
  // it.
  EXPECT_EQ(candidates(&table, keys[1]), (std::vector<int>{20}));
  ASSERT_EQ(idxAdd(&table, keys[2].c_str(), 30), 0);
  EXPECT_EQ(table.probe.slot, static_cast<int64_t>(slot));  // the deleted slot was reused
  EXPECT_EQ(candidates(&table, keys[2]), (std::vector<int>{30}));
  idxClose(&table);
}

TEST_F(IdxFileTest, ProbesSpillIntoOverflowPages) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  uint32_t slot = 0;
  std::vector<std::string> keys = collidingKeys(table.size, 250, &slot);
  for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(idxAdd(&table, keys[i].c_str(), static_cast<int>(i + 1)), 0);
  // The 101st entry went to page 1, the 201st to page 2.
  std::vector<unsigned char> b = readBytes(base() + ".idx");
  uint32_t size = static_cast<uint32_t>(table.size);
  // A probe covers 100 slots on a page and carries on at the following slot number of the next
  // page. With slot 5 and size 75011, the 101st entry is slot 105 of page 1, at byte 1024 + 4 *
  // (75011 + 105) = 301488.
  size_t page1 = 1024 + 4 * static_cast<size_t>(size + (slot + 100) % size);
  size_t page2 = 1024 + 4 * static_cast<size_t>(2 * size + (slot + 200) % size);
  ASSERT_GE(b.size(), page2 + 4);
  EXPECT_NE(le32(b, page1), 0u);
  EXPECT_NE(le32(b, page2), 0u);
  for (size_t i = 0; i < keys.size(); ++i) {
    std::vector<int> c = candidates(&table, keys[i]);
    // Membership is tested, not equality: 250 keys share 128 possible tags, so some lookups must
    // return other keys' offsets too.
    EXPECT_NE(std::find(c.begin(), c.end(), static_cast<int>(i + 1)), c.end()) << keys[i];
  }
  ASSERT_EQ(idxClose(&table), 0);
  ASSERT_EQ(idxOpen(&table, base().c_str(), "u", 0, 1, 1), 0);
  std::vector<int> c = candidates(&table, keys[249]);
  EXPECT_NE(std::find(c.begin(), c.end(), 250), c.end());
  idxClose(&table);
}

TEST_F(IdxFileTest, FileShorterThanPageOneReadsEmpty) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  uint32_t slot = 0;
  std::vector<std::string> keys = collidingKeys(table.size, 101, &slot);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(idxAdd(&table, keys[static_cast<size_t>(i)].c_str(), i + 1), 0);
  // Page 1 does not exist in the file yet: the probe ends there as at an empty slot.
  std::vector<unsigned char> b = readBytes(base() + ".idx");
  size_t page1 = 1024 + 4 * (static_cast<size_t>(table.size) + (slot + 100) % static_cast<size_t>(table.size));
  EXPECT_LT(b.size(), page1);
  std::vector<int> c = candidates(&table, keys[100]);
  // Key 100 is not stored yet, but earlier entries with the same tag may still come back, so the
  // result need not be empty.
  EXPECT_LE(c.size(), 100u);
  ASSERT_EQ(idxAdd(&table, keys[100].c_str(), 101), 0);
  b = readBytes(base() + ".idx");
  EXPECT_EQ(b.size(), page1 + 4);  // the file grew to the slot
  c = candidates(&table, keys[100]);
  // The new entry lies furthest along the probe, so it comes last among the candidates.
  EXPECT_EQ(c.back(), 101);
  idxClose(&table);
}

TEST_F(IdxFileTest, LargeOffsetsAreStoredUntagged) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  uint32_t slot = 0;
  std::vector<std::string> keys = collidingKeys(table.size, 2, &slot);
  ASSERT_EQ(idxAdd(&table, keys[0].c_str(), 1 << 24), 0);
  std::vector<unsigned char> b = readBytes(base() + ".idx");
  // An offset of 1 << 24 already uses the lowest tag bit, so it is stored plus one without tag or
  // bit 31, here as 0x01000001.
  EXPECT_EQ(le32(b, 1024 + 4 * slot), (1u << 24) + 1);
  // Any key whose probe passes it gets it as a candidate.
  EXPECT_EQ(candidates(&table, keys[0]), (std::vector<int>{1 << 24}));
  EXPECT_EQ(candidates(&table, keys[1]), (std::vector<int>{1 << 24}));
  // With no tag to compare, the entry matches the other key as well, and removing it through that
  // key takes it away for both.
  EXPECT_EQ(idxRemove(&table, keys[1].c_str(), 1 << 24), 0);
  EXPECT_TRUE(candidates(&table, keys[0]).empty());
  idxClose(&table);
}

TEST_F(IdxFileTest, RefusesLongKeysAndHighOffsets) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 1), 0);
  EXPECT_EQ(idxAdd(&table, std::string(255, 'a').c_str(), 8), -1);
  EXPECT_EQ(idxAdd(&table, std::string(254, 'a').c_str(), 8), 0);
  // Bit 31 marks a tagged slot, so an offset that has it set is refused.
  EXPECT_EQ(idxAdd(&table, "a", -1), -1);  // bit 31
  idxClose(&table);
}

TEST_F(IdxFileTest, NotWriteThroughSavesAtClose) {
  ASSERT_EQ(idxOpen(&table, base().c_str(), "w", 0, 1, 0), 0);
  ASSERT_EQ(idxAdd(&table, "abc", 100), 0);
  std::vector<unsigned char> b = readBytes(base() + ".idx");
  // With the last argument 0, additions stay in memory; the 1024 bytes are the header written at
  // open.
  EXPECT_EQ(b.size(), 1024u);  // nothing written yet
  ASSERT_EQ(idxClose(&table), 0);
  b = readBytes(base() + ".idx");
  EXPECT_EQ(le32(b, 85), 1u);
  EXPECT_EQ(le32(b, 1024 + 4 * 38420), (100u | 0x80000000u | (36u << 24)) + 1);
}

TEST_F(IdxFileTest, MemoryOnlyTableFillsUp) {
  ASSERT_EQ(idxOpen(&table, nullptr, nullptr, 2, 1, 0), 0);
  // Capacity 2 starts the search at 3. The numbers from 3 to 40 each have a prime factor of 37 or
  // less, and 41 is the first without one.
  ASSERT_EQ(table.size, 41);  // the first number from 3 up that no small prime divides
  for (int i = 0; i < 41; ++i) ASSERT_EQ(idxAdd(&table, ("m" + std::to_string(i)).c_str(), i + 1), 0);
  EXPECT_EQ(idxAdd(&table, "m41", 42), -1);  // every slot taken
  std::vector<int> c = candidates(&table, "m3");  // a tag may let another entry through
  EXPECT_NE(std::find(c.begin(), c.end(), 4), c.end());
  idxClose(&table);
}

TEST_F(IdxFileTest, ForeignOrShortHeadersAreRefused) {
  struct Case {
    std::string bytes;
  } cases[] = {
      {""},
      {std::string("QLIDX\0", 6) + std::string(70, '\0')},                 // shorter than 84 bytes
      {std::string("QLVAL\0", 6) + std::string(1018, '\0')},               // another magic
      {std::string("QLIDX\0\0\0", 8) + std::string("\x00\x04\0\0", 4) + std::string(1012, '\0')},  // size 0
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // idxOpen reads them.
    std::ofstream(base() + ".idx", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(idxOpen(&table, base().c_str(), "r", 0, 1, 1), -1) << c.bytes.size();
  }
  EXPECT_EQ(idxOpen(&table, dir.file("missing").c_str(), "ru", 0, 1, 1), -1);
}

}  // namespace
