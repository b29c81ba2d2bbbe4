/*
 * Checks the keyed store from outside, through its status codes, the values it returns and the
 * bytes it leaves on disk. A typical test opens a store on a file in a temporary directory, writes
 * through put, closes it, then parses the file with le32 or opens it again and reads back with
 * get. Stores are small integer handles with a fixed limit on how many are open at once, so one
 * left open takes a place from later tests; the fixture therefore remembers the handles it opened
 * and closes them at the end, even when an assertion stops a test early.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/ks.h"
#include "ks_test_support.h"
#include "platform/fs.h"
#include "test_support.h"

namespace {

// Goes through unsigned char because plain char may be signed: a byte 0xFF would otherwise widen
// to 0xFFFFFFFF and spoil the higher bytes. The caller must know that four bytes exist at the
// offset.
uint32_t le32(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

class KsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int s : open_) kvsClose(s);
  }
  int open(bool readOnly = false) {
    int s = ksOpenTest(path_, readOnly);
    if (s >= 0) open_.push_back(s);
    return s;
  }
  int close(int s) {
    // Forgotten before it is closed, so that TearDown does not close the same number again.
    std::erase(open_, s);
    return kvsClose(s);
  }
  static int put(int s, const std::string& key, const std::string& value) {
    // Both lengths count the terminating zero, so "one" is stored as 4 bytes and get can read the
    // result as a C string.
    return kvsInsert(s, key.c_str(), static_cast<int>(key.size()) + 1, value.c_str(), static_cast<int>(value.size()) + 1);
  }
  // The value under key, "" with *result for anything but found.
  static std::string get(int s, const std::string& key, int* result = nullptr) {
    char buffer[4096];
    int capacity = sizeof buffer;
    int r = kvsFind(s, key.c_str(), buffer, &capacity, nullptr);
    if (result) *result = r;
    return r == 1 ? std::string(buffer) : std::string();
  }
  std::string fileBytes() const { return plat::readFile(path_).value_or(""); }

  TempDir dir_;
  // Must stay declared after dir_, because members are initialised in declaration order.
  std::string path_ = dir_.file("learn.dat");
  std::vector<int> open_;
};

TEST_F(KsTest, FirstInsertLaysOutBlockValueDirectoryAndKeyArea) {
  int s = open();
  ASSERT_GE(s, 0);
  ASSERT_EQ(put(s, "alpha", "one"), 0);
  ASSERT_EQ(close(s), 0);
  std::string f = fileBytes();
  // Header 12, one block 4096, "one" with its zero 4, directory 24, "alpha" with its zero 6: 4142
  // bytes in all.
  ASSERT_EQ(f.size(), 12u + 4096 + 4 + 24 + 6);
  EXPECT_EQ(le32(f, 0), 12u + 4096 + 4);  // directory offset
  EXPECT_EQ(le32(f, 4), 24u);              // directory length
  EXPECT_EQ(le32(f, 8), 1u);               // record count
  EXPECT_EQ(le32(f, 12 + 8), 1u);          // the block at 12 holds one entry
  EXPECT_EQ(le32(f, 12 + 16), 12u + 4096); // whose value follows the block
  EXPECT_EQ(f.substr(12 + 4096, 4), std::string("one", 4));
  size_t dir = 12 + 4096 + 4;
  // The directory is a 12-byte head followed by 12 bytes for each block. The head holds the key
  // area's length at 4 and the number of blocks at 8; the first block's entry starts at 12 with
  // that block's file offset.
  EXPECT_EQ(le32(f, dir), 24u);
  EXPECT_EQ(le32(f, dir + 4), 6u);
  EXPECT_EQ(le32(f, dir + 8), 1u);
  EXPECT_EQ(le32(f, dir + 12), 12u);
  EXPECT_EQ(f.substr(dir + 24), std::string("alpha", 6));
}

TEST_F(KsTest, KeyBelowEveryBlockGetsAFrontBlock) {
  int s = open();
  ASSERT_EQ(put(s, "m", "1"), 0);
  ASSERT_EQ(put(s, "z", "2"), 0);
  ASSERT_EQ(put(s, "a", "3"), 0);
  ASSERT_EQ(close(s), 0);
  std::string f = fileBytes();
  size_t dir = le32(f, 0);
  ASSERT_EQ(le32(f, dir + 8), 2u);  // two blocks
  size_t keys = dir + le32(f, 4);
  // The third word of a directory entry says where the block's lowest key starts in the key area.
  // Entry 0 is at dir + 12 and entry 1 at dir + 24, so the new block for "a" must come before the
  // one that begins with "m".
  EXPECT_STREQ(f.c_str() + keys + le32(f, dir + 12 + 8), "a");
  EXPECT_STREQ(f.c_str() + keys + le32(f, dir + 24 + 8), "m");
  s = open(true);
  EXPECT_EQ(get(s, "a"), "3");
  EXPECT_EQ(get(s, "m"), "1");
  EXPECT_EQ(get(s, "z"), "2");
}

TEST_F(KsTest, DeleteFindAndRevive) {
  int s = open();
  ASSERT_EQ(put(s, "key", "old"), 0);
  EXPECT_EQ(kvsDelete(s, "key"), 1);
  EXPECT_EQ(kvsDelete(s, "key"), 0);
  EXPECT_EQ(kvsDelete(s, "other"), 0);
  int r = 0;
  get(s, "key", &r);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(put(s, "key", "new"), 0);
  EXPECT_EQ(get(s, "key"), "new");
  // Neither reviving a deleted key nor replacing a value, as below, adds a second record.
  EXPECT_EQ(kvsRecordCount(s), 1);
  ASSERT_EQ(put(s, "key", "newer"), 0);
  EXPECT_EQ(get(s, "key"), "newer");
  EXPECT_EQ(kvsRecordCount(s), 1);
  ASSERT_EQ(close(s), 0);
  s = open(true);
  EXPECT_EQ(get(s, "key"), "newer");
  EXPECT_EQ(kvsRecordCount(s), 1);
}

TEST_F(KsTest, ReadOnlyStoreRefusesChanges) {
  EXPECT_EQ(ksOpenTest(path_, true), -2000);  // a missing file
  int s = open();
  ASSERT_EQ(put(s, "k", "v"), 0);
  ASSERT_EQ(close(s), 0);
  s = open(true);
  ASSERT_GE(s, 0);
  EXPECT_EQ(put(s, "k2", "v"), -1007);
  EXPECT_EQ(kvsDelete(s, "k"), -1007);
  EXPECT_EQ(get(s, "k"), "v");
  EXPECT_EQ(kvsFlush(s), 0);
}

TEST_F(KsTest, ArgumentAndCapacityErrors) {
  EXPECT_EQ(kvsClose(-1), -1004);
  EXPECT_EQ(kvsClose(kKvsMaxStores), -1004);
  // Numbers 3 and 5 are within range but not open, which gives the same code as a number outside
  // the range.
  EXPECT_EQ(kvsDelete(3, "x"), -1004);
  EXPECT_EQ(kvsInsert(5, "x", 2, "v", 2), -1004);
  int s = open();
  ASSERT_GE(s, 0);
  ASSERT_EQ(put(s, "key", "0123456789"), 0);
  char small[4];
  int capacity = sizeof small;
  EXPECT_EQ(kvsFind(s, "key", small, &capacity, nullptr), -1002);
  // The failed find still reports the size needed, ten digits and the zero, so a caller can retry
  // with a larger buffer.
  EXPECT_EQ(capacity, 11);
  char big[16];
  int64_t offset = 0;
  capacity = sizeof big;
  EXPECT_EQ(kvsFind(s, "key", big, &capacity, &offset), 1);
  EXPECT_EQ(capacity, 11);
  EXPECT_GT(offset, 12);
  EXPECT_EQ(kvsInsert(s, "key", 7, "v", 2), -1001);  // the length does not match the key
  std::string huge(4096, 'k');
  EXPECT_EQ(put(s, huge, "v"), -1002);
  // 4096 - 12 - 16 leaves 4068 bytes; this key takes 4069 with its zero, while the largest one
  // below takes 4067.
  std::string tight(4096 - 12 - 16, 'k');  // fits a block, but not with its head
  EXPECT_EQ(put(s, tight, "v"), -1002);
  // The largest key fills a block alone; next to another key it cannot be split off.
  std::string largest(4096 - 12 - 16 - 2, 'k');
  EXPECT_EQ(put(s, largest, "v"), -1002);
  EXPECT_EQ(get(s, "key"), "0123456789");
  int t = kvsOpen(KVS_UNIQUE, dir_.file("alone").c_str(), nullptr, 4096, nullptr, nullptr, 1200, 8192, 0);
  ASSERT_GE(t, 0);
  EXPECT_EQ(put(t, largest, "v"), 0);
  EXPECT_EQ(get(t, largest), "v");
  EXPECT_EQ(put(t, "a", "w"), 0);  // sorts below: a block of its own
  EXPECT_EQ(get(t, "a"), "w");
  EXPECT_EQ(kvsClose(t), 0);
}

TEST_F(KsTest, ThirtyTwoStoresAtMost) {
  std::vector<int> stores;
  for (int i = 0; i < kKvsMaxStores; ++i) {
    int s = kvsOpen(KVS_UNIQUE, dir_.file("s" + std::to_string(i)).c_str(), nullptr, 4096, nullptr, nullptr, 1200,
                    1000, 0);
    ASSERT_GE(s, 0);
    stores.push_back(s);
  }
  EXPECT_EQ(kvsOpen(KVS_UNIQUE, dir_.file("more").c_str(), nullptr, 4096, nullptr, nullptr, 1200, 1000, 0), -1005);
  for (int s : stores) EXPECT_EQ(kvsClose(s), 0);
}

TEST_F(KsTest, OnlyRegularFilesAreStores) {
  std::string fifo = dir_.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO that has no partner can block, so a store that opened it plainly could hang
  // here instead of returning a code.
  EXPECT_EQ(kvsOpen(KVS_UNIQUE | KVS_READONLY, fifo.c_str(), nullptr, 4096, nullptr, nullptr, 0, 0, 0), -2000);
  EXPECT_EQ(kvsOpen(KVS_UNIQUE, fifo.c_str(), nullptr, 4096, nullptr, nullptr, 1200, 1000, 0), -2000);
  EXPECT_EQ(kvsOpen(KVS_UNIQUE, dir_.path().c_str(), nullptr, 4096, nullptr, nullptr, 1200, 1000, 0), -2000);
  EXPECT_EQ(kvsOpen(KVS_UNIQUE | KVS_READONLY, dir_.path().c_str(), nullptr, 4096, nullptr, nullptr, 0, 0, 0), -2000);
  EXPECT_EQ(kvsOpen(KVS_UNIQUE, nullptr, nullptr, 4096, nullptr, nullptr, 1200, 1000, 0), -1001);
  EXPECT_EQ(kvsOpen(KVS_UNIQUE, path_.c_str(), nullptr, 8, nullptr, nullptr, 1200, 1000, 0), -1001);
  // None of the refusals kept a store.
  std::vector<int> stores;
  for (int i = 0; i < kKvsMaxStores; ++i) {
    int s = kvsOpen(KVS_UNIQUE, dir_.file("s" + std::to_string(i)).c_str(), nullptr, 4096, nullptr, nullptr, 1200,
                    1000, 0);
    EXPECT_GE(s, 0);
    stores.push_back(s);
  }
  for (int s : stores) kvsClose(s);
}

// The directory capacity of 24 bytes covers the 12-byte head and one entry; a second block would
// need 36.
TEST_F(KsTest, DirectoryOrKeyAreaOverCapacity) {
  // A tiny directory capacity: one block only.
  int s = kvsOpen(KVS_UNIQUE, path_.c_str(), nullptr, 256, ksTextKeyLength, ksTextCompare, 24, 64, 0);
  ASSERT_GE(s, 0);
  ASSERT_EQ(put(s, "m", "1"), 0);
  EXPECT_EQ(put(s, "a", "2"), -1002);  // would need a second block
  int r = 0;
  // Each of these keys takes at least 23 bytes with its zero, so a 256-byte block is full long
  // before 100 tries; the loop stops at the first code other than 0.
  for (int i = 0; i < 100 && r == 0; ++i) r = put(s, "m" + std::to_string(i) + std::string(20, 'x'), "v");
  EXPECT_EQ(r, -1002);  // the split needs a second block too
  EXPECT_EQ(get(s, "m"), "1");
  ASSERT_EQ(kvsClose(s), 0);
  // Reopened with buffers smaller than what the file holds.
  s = kvsOpen(KVS_UNIQUE, path_.c_str(), nullptr, 256, ksTextKeyLength, ksTextCompare, 12, 64, 0);
  EXPECT_EQ(s, -1002);
  // The directory buffer is large enough again, but the key area holds "m" with its zero, 2 bytes
  // against a capacity of 1.
  s = kvsOpen(KVS_UNIQUE, path_.c_str(), nullptr, 256, ksTextKeyLength, ksTextCompare, 24, 1, 0);
  EXPECT_EQ(s, -1002);
}

TEST_F(KsTest, HundredThousandOperationsAgainstAMap) {
  std::map<std::string, std::string> model;
  std::mt19937 rng(7);
  int s = open();
  ASSERT_GE(s, 0);
  // Up to 90000 different keys against 100000 inserts, so the run mixes new keys, replacements,
  // hits and misses.
  auto keyOf = [&] { return "key" + std::to_string(rng() % 30000) + std::string(rng() % 3, 'q'); };
  for (int i = 0; i < 100000; ++i) {
    std::string key = keyOf();
    std::string value = std::to_string(i) + std::string(rng() % 20, 'v');
    ASSERT_EQ(put(s, key, value), 0) << i;
    model[key] = value;
    std::string probe = keyOf();
    int r = 0;
    std::string got = get(s, probe, &r);
    auto it = model.find(probe);
    ASSERT_EQ(r, it != model.end() ? 1 : 0) << probe << " at " << i;
    if (it != model.end()) {
      ASSERT_EQ(got, it->second);
    }
    if (rng() % 3 == 0) {
      std::string victim = keyOf();
      ASSERT_EQ(kvsDelete(s, victim.c_str()), model.erase(victim) ? 1 : 0) << victim << " at " << i;
    }
    if (i % 25000 == 24999) {
      ASSERT_EQ(kvsFlush(s), 0);
    }
  }
  ASSERT_EQ(close(s), 0);
  for (bool readOnly : {false, true}) {
    s = open(readOnly);
    ASSERT_GE(s, 0);
    for (const auto& [key, value] : model) ASSERT_EQ(get(s, key), value) << key;
    // These keys sort below every stored "key...", so the finds look before the first block.
    // Presetting r to -9 makes a result left unset fail.
    for (int i = 0; i < 2000; ++i) {
      std::string key = "absent" + std::to_string(i);
      int r = -9;
      get(s, key, &r);
      ASSERT_EQ(r, 0);
    }
    ASSERT_EQ(close(s), 0);
  }
}

TEST_F(KsTest, OneInsertPerSessionLikeTheLearningStore) {
  std::map<std::string, std::string> model;
  for (int i = 0; i < 200; ++i) {
    int s = open();
    ASSERT_GE(s, 0);
    // 101 is prime, so the first 101 sessions each add a new key and the other 99 replace one: i =
    // 101 comes back to word0.
    std::string key = "word" + std::to_string(i * 37 % 101);
    ASSERT_EQ(put(s, key, "choice" + std::to_string(i)), 0);
    model[key] = "choice" + std::to_string(i);
    ASSERT_EQ(close(s), 0);
    s = open(true);
    ASSERT_EQ(get(s, key), model[key]);
    ASSERT_EQ(close(s), 0);
  }
  int s = open(true);
  for (const auto& [key, value] : model) EXPECT_EQ(get(s, key), value);
  // A session that changes nothing leaves the file as it was.
  ASSERT_EQ(close(s), 0);
  size_t before = fileBytes().size();
  s = open();
  get(s, "word3");
  ASSERT_EQ(close(s), 0);
  EXPECT_EQ(fileBytes().size(), before);
}

TEST_F(KsTest, TruncatedStoreGivesItsErrorCode) {
  int s = open();
  for (int i = 0; i < 500; ++i) ASSERT_EQ(put(s, "t" + std::to_string(i), std::string(50, 'v')), 0);
  ASSERT_EQ(close(s), 0);
  std::string full = fileBytes();
  uint32_t dir = le32(full, 0), dirLength = le32(full, 4);
  struct Case {
    size_t length;
    int result;  // open result: -2002, or 0 for an empty store
  } cases[] = {
      {full.size() - 1, -2002}, {dir + dirLength + 1, -2002}, {dir + dirLength, -2002},
      {dir + 5, -2002},         {dir, -2002},                 {4096, -2002},
      {12, -2002},              {11, 0},                      {0, 0},
  };
  // A cut at 12 leaves a header whose directory is gone, which is an error; 11 bytes or fewer are
  // less than a header and open as an empty store.
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::writeFileAtomic(path_, std::string_view(full).substr(0, c.length)));
    for (bool readOnly : {true, false}) {
      s = ksOpenTest(path_, readOnly);
      if (c.result < 0) {
        EXPECT_EQ(s, c.result) << "length " << c.length;
      } else {
        ASSERT_GE(s, 0) << "length " << c.length;
        EXPECT_EQ(get(s, "t1"), "");
        EXPECT_EQ(kvsClose(s), 0);
      }
    }
  }
}

}  // namespace
