// Damaged keyed-store files: opening and using them gives status codes,
// never a read or write outside a buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ks_test_support.h"
#include "platform/fs.h"
#include "test_support.h"

namespace {

// Returns the closed store's bytes, or "" if the open or an insert fails, which the caller's size
// check then reports. The 400 keys all differ, since 13 and 997 share no factor: i = 77 stores
// key4, because 1001 % 997 = 4.
std::string buildStore(const std::string& path) {
  int s = ksOpenTest(path);
  if (s < 0) return "";
  for (int i = 0; i < 400; ++i) {
    std::string key = "key" + std::to_string(i * 13 % 997);
    std::string value(i % 40, 'v');
    if (kvsInsert(s, key.c_str(), static_cast<int>(key.size()) + 1, value.c_str(), static_cast<int>(value.size()) + 1) < 0)
      return "";
    // The number deleted is i itself, so the key may be absent: round 0 removes the key0 it has
    // just written, round 7 asks for key7 right after storing key91.
    if (i % 7 == 0) kvsDelete(s, ("key" + std::to_string(i)).c_str());
  }
  kvsClose(s);
  return plat::readFile(path).value_or("");
}

void exercise(const std::string& path, bool readOnly, std::mt19937& rng) {
  int s = ksOpenTest(path, readOnly);
  if (s < 0) {
    EXPECT_TRUE(s == -2002 || s == -2017 || s == -1002 || s == -1000) << s;
    return;
  }
  std::vector<char> buffer(64);
  for (int i = 0; i < 60; ++i) {
    std::string key = "key" + std::to_string(rng() % 1100);
    // Set again for each find, because the call writes the value's size back into it.
    int capacity = static_cast<int>(buffer.size());
    int r = kvsFind(s, key.c_str(), buffer.data(), &capacity, nullptr);
    EXPECT_GE(r, -2017);
    if (r == 1) {
      EXPECT_LE(capacity, static_cast<int>(buffer.size()));
    }
    if (!readOnly && i % 4 == 0) kvsInsert(s, key.c_str(), static_cast<int>(key.size()) + 1, "new", 4);
    if (!readOnly && i % 9 == 0) kvsDelete(s, key.c_str());
  }
  kvsClose(s);
}

TEST(KsFuzzTest, DamagedBytesGiveStatusCodes) {
  TempDir dir;
  std::string path = dir.file("store");
  std::string good = buildStore(path);
  ASSERT_GT(good.size(), 4096u);
  std::mt19937 rng(5);
  size_t dirOffset = static_cast<unsigned char>(good[0]) | (static_cast<unsigned char>(good[1]) << 8) |
                     (static_cast<unsigned char>(good[2]) << 16);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; ++f) {
      // Aim at the header, the directory and key area, or the blocks.
      size_t at;
      switch (rng() % 3) {
        case 0: at = rng() % 12; break;
        case 1: at = dirOffset + rng() % (bytes.size() - dirOffset); break;
        default: at = 12 + rng() % (dirOffset - 12); break;
      }
      bytes[at] = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng());
    }
    ASSERT_TRUE(plat::writeFileAtomic(path, bytes));
    // The read-only pass goes first so that it meets the damaged bytes as written; the writable
    // pass may change the file. The next round starts again from good, so damage does not add up.
    exercise(path, true, rng);
    exercise(path, false, rng);
    if (HasFailure()) return;
  }
}

TEST(KsFuzzTest, RandomFiles) {
  TempDir dir;
  std::string path = dir.file("store");
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(rng() % 9000, 0);
    for (char& c : bytes) c = static_cast<char>(rng());
    // A plausible header now and then, pointing somewhere inside the file.
    if (bytes.size() > 40 && rng() % 2) {
      // Needs the size check above: with 41 bytes the modulus is 5, so the directory starts at 12
      // to 16. At least 25 bytes follow its start, so a length of 12 or 24 fits in the file while
      // 36 may run past the end.
      uint32_t dirOffset = 12 + rng() % (bytes.size() - 36);
      uint32_t dirLength = 12 * (1 + rng() % 3);
      for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(dirOffset >> (8 * i));
        bytes[4 + i] = static_cast<char>(dirLength >> (8 * i));
      }
    }
    ASSERT_TRUE(plat::writeFileAtomic(path, bytes));
    exercise(path, true, rng);
    exercise(path, false, rng);
    if (HasFailure()) return;
  }
}

}  // namespace
