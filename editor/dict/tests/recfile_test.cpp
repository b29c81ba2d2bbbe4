// The record-file engine: its documented cases, a randomized comparison with
// a multimap over many inserts, splits, deletes and reopens, the mends (a key
// no block holds, updates that survive a crash) and the byte layout.
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <vector>

#include "common/error_codes.h"
#include "dict_test_util.h"

namespace {

using dicttest::ByteFile;
using dicttest::keyOf;
using dicttest::put;
using dicttest::valueOf;

// With no records each search or move returns 0, which is "nothing found" and not an error; error
// codes are separate values.
TEST(RecordFile, EmptyFileFindsNothing) {
  dicttest::TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+"), 0);
  EXPECT_EQ(f.Find("x"), 0);
  EXPECT_EQ(f.First(), 0);
  EXPECT_EQ(f.Next(), 0);
  EXPECT_EQ(f.Prev(), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.Close(), 0);  // not open: nothing to do
}

// The first record of a key keeps its place and later ones go directly behind it, so 1, 2, 3 read
// back as 1, 3, 2. Reopening for reading shows that the order is held in the file.
TEST(RecordFile, DuplicatesReadOldestFirstThenNewestFirst) {
  dicttest::TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+"), 0);
  for (int v : {1, 2, 3}) ASSERT_EQ(put(f, "A", v), 0);
  ASSERT_EQ(f.Close(), 0);
  ASSERT_EQ(f.Open(t.file("a.idx"), "r"), 0);
  ASSERT_EQ(f.Find("A"), 1);
  std::vector<int> got{valueOf(f)};
  while (f.Next() == 1) got.push_back(valueOf(f));
  EXPECT_EQ(got, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(f.RecordCount(), 3u);
}

TEST(RecordFile, KeyEqualToABlockStartIsFoundInThePreviousBlock) {
  dicttest::TempDir t;
  ByteFile f;
  // Blocks of 4 entries: many "m" duplicates spread over several blocks.
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+", 16, 4, 8), 0);
  // Other keys come first, so the run of "m" starts inside the file and not at its first record.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(put(f, std::string(1, static_cast<char>('a' + i)), i), 0);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(put(f, "m", 100 + i), 0);
  // Makes sure that the file really has split; in a single block the search would prove nothing.
  ASSERT_GT(f.BlockCount(), 2u);
  ASSERT_EQ(f.Find("m"), 1);
  EXPECT_EQ(valueOf(f), 100);  // the oldest, wherever the blocks split
  // Counting on from the first hit shows that Find stood at the start of the run: from any later
  // record fewer than nine would follow.
  int n = 1;
  while (f.Next() == 1 && keyOf(f) == "m") ++n;
  EXPECT_EQ(n, 9);
  EXPECT_EQ(f.Close(), 0);
}

// After a failed Find the cursor stands in the gap where the key would be. For "e" Next gives "f"
// and Prev gives "d"; before the first or after the last key one of the two finds nothing, shown
// as a null in the table.
TEST(RecordFile, MissingKeyLeavesTheCursorBetweenItsNeighbours) {
  dicttest::TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+", 16, 4, 8), 0);
  for (const char* k : {"b", "d", "f", "h", "j", "l", "n", "p", "r"}) ASSERT_EQ(put(f, k, 0), 0);
  struct Case {
    const char *key, *next, *prev;
  } cases[] = {{"a", "b", nullptr}, {"e", "f", "d"}, {"i", "j", "h"}, {"k", "l", "j"}, {"q", "r", "p"},
               {"z", nullptr, "r"}};
  for (const Case& c : cases) {
    ASSERT_EQ(f.Find(c.key), 0) << c.key;
    if (c.next) {
      ASSERT_EQ(f.Next(), 1) << c.key;
      EXPECT_EQ(keyOf(f), c.next);
    } else {
      EXPECT_EQ(f.Next(), 0) << c.key;
    }
    // Next has moved the cursor, so the key is searched again before Prev is tried from the same
    // gap.
    ASSERT_EQ(f.Find(c.key), 0);
    if (c.prev) {
      ASSERT_EQ(f.Prev(), 1) << c.key;
      EXPECT_EQ(keyOf(f), c.prev);
    } else {
      EXPECT_EQ(f.Prev(), 0) << c.key;
    }
  }
}

TEST(RecordFile, HeaderAndModeErrors) {
  dicttest::TempDir t;
  {
    // The block closes the file before its bytes are read and altered below.
    ByteFile f;
    ASSERT_EQ(f.Open(t.file("a.idx"), "w+"), 0);
    ASSERT_EQ(put(f, "k", 5), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  std::string good = dicttest::readAll(t.file("a.idx"));
  ASSERT_EQ(good.substr(0, 4), "DBII");
  std::string v2 = good;
  // Byte 4 follows the four letters of the magic; with 2 in it the file is refused.
  v2[4] = 2;
  dicttest::writeAll(t.file("v2.idx"), v2);
  // 20 bytes end inside the 36-byte header, so this is a read error and not a format error.
  dicttest::writeAll(t.file("short.idx"), good.substr(0, 20));
  dicttest::writeAll(t.file("empty.idx"), "");
  ByteFile f;
  EXPECT_EQ(f.Open(t.file("v2.idx"), "r"), common::kErrOther);
  EXPECT_EQ(f.Open(t.file("short.idx"), "r+"), common::kErrFileRead);
  EXPECT_EQ(f.Open(t.file("missing.idx"), "r"), common::kErrFileOpen);
  EXPECT_EQ(f.Open(t.file("a.idx"), "x"), common::kErrBadArgument);
  // A failed Open leaves the object closed and ready for the next Open, which the lines below rely
  // on.
  EXPECT_FALSE(f.IsOpen());
  // An empty file opened for update becomes a new file.
  ASSERT_EQ(f.Open(t.file("empty.idx"), "r+"), 0);
  ASSERT_EQ(put(f, "q", 1), 0);
  ASSERT_EQ(f.Close(), 0);
  ASSERT_EQ(f.Open(t.file("empty.idx"), "r"), 0);
  EXPECT_EQ(f.Find("q"), 1);
  // Read-only files refuse inserts.
  ASSERT_EQ(f.Open(t.file("a.idx"), "r"), 0);
  EXPECT_EQ(f.Find("k"), 1);
  EXPECT_EQ(f.Insert("k", 2, 1, 1), common::kErrFileWrite);
}

// GetKey reports the size it needs, and Delete only marks a record: it stays in place and can
// still be read.
TEST(RecordFile, GetKeyAndDeleteResults) {
  dicttest::TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+"), 0);
  ASSERT_EQ(put(f, "hello", 7), 0);
  char buf[8];
  int n = 5;  // one byte short of "hello" with its NUL
  ASSERT_EQ(f.Find("hello"), 1);
  // The length is capacity on entry and need on return. 5 is too small, n becomes 6 with the NUL,
  // and the second call succeeds with that value.
  EXPECT_EQ(f.GetKey(&n, buf), common::kErrBufferTooSmall);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(f.GetKey(&n, buf), 1);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(f.Delete(), 1);
  EXPECT_EQ(f.Delete(), common::kErrBadArgument);
  int len = 0, off = 0;
  EXPECT_EQ(f.GetValue(&len, &off), 1);
  // A deleted record keeps its value inverted: 7 becomes ~7 = -8. The negative sign marks it, and
  // inverting again gives the old value.
  EXPECT_EQ(off, ~7);
  f.Find("zzz");
  EXPECT_EQ(f.GetKey(&n, buf), 0);  // no current record
  EXPECT_EQ(f.Delete(), 0);
}

// A 60-byte block has 12 bytes of header and 16 per entry, which leaves 32 for a single key. 40
// letters and a NUL need 41, so the key could not fit even in an empty block. The insert must be
// refused before anything changes, because the file is compared byte for byte.
TEST(RecordFile, KeyNoBlockHoldsIsRefusedAndNothingWritten) {
  dicttest::TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+", 4, 2, 8), 0);  // blocks of 60 bytes
  ASSERT_EQ(put(f, "small", 1), 0);
  ASSERT_EQ(f.Close(), 0);
  std::string before = dicttest::readAll(t.file("a.idx"));
  ASSERT_EQ(f.Open(t.file("a.idx"), "r+"), 0);
  std::string big(40, 'x');
  EXPECT_EQ(put(f, big, 2), common::kErrBufferTooSmall);
  EXPECT_EQ(f.RecordCount(), 1u);
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(dicttest::readAll(t.file("a.idx")), before);
}

// Fixes the byte layout: a 36-byte header, the blocks, then the directory with its table and its
// keys. In a block the entries grow from the front and the keys are stored from the end.
TEST(RecordFile, DefaultGeometryAndLayout) {
  dicttest::TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("a.idx"), "w+"), 0);
  EXPECT_EQ(f.BlockSize(), 16396u);
  ASSERT_EQ(put(f, "ab", 0x1234, 9), 0);
  ASSERT_EQ(f.Close(), 0);
  std::string s = dicttest::readAll(t.file("a.idx"));
  // Reads a little-endian number. The casts to unsigned char keep bytes from 0x80 up from being
  // sign-extended into the higher bits.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
                                      static_cast<unsigned char>(s[at + 2]) << 16 |
                                      static_cast<unsigned char>(s[at + 3]) << 24);
  };
  EXPECT_EQ(u32(8), 8u + 16u);       // directory table of one block
  EXPECT_EQ(u32(12), 4u);            // one key slot
  EXPECT_EQ(u32(16), 16396u);        // block size
  EXPECT_EQ(u32(20), 1u);            // records
  EXPECT_EQ(u32(24), 9u);            // longest value
  EXPECT_EQ(u32(32), 36u + 16396u);  // the directory behind the block
  EXPECT_EQ(u32(36), 16396u - 4);    // key-area start of the block
  EXPECT_EQ(u32(36 + 8), 1u);        // its entry count
  EXPECT_EQ(u32(36 + 12), 0x1234u);  // value offset
  EXPECT_EQ(u32(36 + 12 + 12), 3u);  // key length with its NUL
  EXPECT_EQ(s.substr(36 + 16396 - 4, 3), std::string("ab\0", 3));
  // Header, one block, a directory table of 8 + 16 bytes and one key slot of 4, in which "ab" with
  // its NUL uses 3.
  EXPECT_EQ(s.size(), 36u + 16396u + 24u + 4u);
}

// The big-endian form reads like the little-endian one; it is never written.
TEST(RecordFile, BigEndianFormIsReadNotWritten) {
  dicttest::TempDir t;
  {
    ByteFile f;
    ASSERT_EQ(f.Open(t.file("a.idx"), "w+", 8, 4, 8), 0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(put(f, "k" + std::to_string(i), i), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  std::string s = dicttest::readAll(t.file("a.idx"));
  // Reverses four bytes in place by swapping the outer and then the inner pair.
  auto flip = [&](std::size_t at) { std::swap(s[at], s[at + 3]), std::swap(s[at + 1], s[at + 2]); };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
                                      static_cast<unsigned char>(s[at + 2]) << 16 |
                                      static_cast<unsigned char>(s[at + 3]) << 24);
  };
  // These must be read before anything is flipped, because u32 understands the little-endian form
  // only.
  std::uint32_t dirOff = u32(32), tableLen = u32(8), blockSize = u32(16);
  // The table has 8 bytes of its own and 16 per block, so a length of 24 means one block.
  std::uint32_t nBlocks = (tableLen - 8) / 16;
  for (std::uint32_t b = 0; b < nBlocks; ++b) {
    std::uint32_t boff = u32(dirOff + 8 + 16 * b);
    // The count is taken before the loop below reverses it. Only the block's header and entries
    // are turned; keys are plain bytes and keep their order.
    std::uint32_t count = u32(boff + 8);
    for (std::uint32_t at = 0; at < 12 + 16 * count; at += 4) flip(boff + at);
  }
  // The directory is turned after the blocks, since the loop above still reads their offsets from
  // it.
  for (std::uint32_t at = 0; at < tableLen; at += 4) flip(dirOff + at);
  s.replace(0, 4, "DBMM");
  // Bytes 4 to 7 are two 16-bit fields, so each is swapped by itself; the rest of the header from
  // 8 on is 32-bit numbers.
  std::swap(s[4], s[5]);
  std::swap(s[6], s[7]);
  for (std::size_t at = 8; at < 36; at += 4) flip(at);
  (void)blockSize;
  dicttest::writeAll(t.file("be.idx"), s);
  ByteFile f;
  ASSERT_EQ(f.Open(t.file("be.idx"), "r"), 0);
  ASSERT_EQ(f.First(), 1);
  int n = 1;
  while (f.Next() == 1) ++n;
  EXPECT_EQ(n, 10);
  ASSERT_EQ(f.Find("k7"), 1);
  EXPECT_EQ(valueOf(f), 7);
  EXPECT_EQ(f.Open(t.file("be.idx"), "r+"), common::kErrOther);
}

// Many inserts with duplicates, splits, deletes and reopens against a model.
TEST(RecordFile, RandomizedAgainstAMultimap) {
  dicttest::TempDir t;
  // The fixed seed repeats the same steps in each run, so a failing step number can be reproduced.
  std::mt19937 rng(31);
  std::map<std::string, std::vector<int>> model;  // key -> values in read order (deleted negative)
  ByteFile f;
  const std::string path = t.file("r.idx");
  ASSERT_EQ(f.Open(path, "w+", 8, 8, 8), 0);  // 204-byte blocks: a split every few records
  int value = 0;
  // Walks the whole file and compares keys and values with the model. An ASSERT in the lambda
  // leaves only the lambda, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as
  // well.
  auto check = [&]() {
    std::vector<std::pair<std::string, int>> want, got;
    for (auto& [k, vs] : model)
      for (int v : vs) want.emplace_back(k, v);
    for (int r = f.First(); r == 1; r = f.Next()) {
      int len = 0, off = 0;
      f.GetValue(&len, &off);
      // A deleted value v is read as ~v, which equals -v - 1, the form the model stores: 7 is -8
      // in both.
      got.emplace_back(keyOf(f), off < 0 ? -(~off) - 1 : off);
    }
    ASSERT_EQ(got, want);
  };
  for (int step = 0; step < 3000; ++step) {
    // Out of 100 steps about 75 insert, 15 delete, 3 close and reopen, and 7 do nothing.
    int op = static_cast<int>(rng() % 100);
    if (op < 75) {
      std::string k;
      // Most keys have 1 to 6 letters out of four, so duplicates are frequent. One in ten has 60
      // to 159 letters; with its NUL that is at most 160 bytes, which still fits the 204 - 12 - 16
      // = 176 a block leaves for a single key.
      std::size_t len = rng() % 10 == 0 ? 60 + rng() % 100 : 1 + rng() % 6;
      for (std::size_t i = 0; i < len; ++i) k += static_cast<char>('a' + rng() % (len > 6 ? 26 : 4));
      ++value;
      ASSERT_EQ(put(f, k, value), 0) << step;
      auto& vs = model[k];
      // Follows the file's order for duplicates: the oldest stays first and the new one goes
      // directly behind it.
      vs.insert(vs.empty() ? vs.end() : vs.begin() + 1, value);
    } else if (op < 90 && !model.empty()) {
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      // Deleted records can be chosen too. They stay in the run and count as steps for Next, so
      // the position in the model is also the position in the file.
      std::size_t which = rng() % it->second.size();
      ASSERT_EQ(f.Find(it->first.c_str()), 1);
      for (std::size_t i = 0; i < which; ++i) ASSERT_EQ(f.Next(), 1);
      int r = f.Delete();
      if (it->second[which] < 0) {
        EXPECT_EQ(r, common::kErrBadArgument);
      } else {
        EXPECT_EQ(r, 1);
        it->second[which] = -it->second[which] - 1;
      }
    } else if (op < 93) {
      ASSERT_EQ(f.Close(), 0);
      ASSERT_EQ(f.Open(path, "r+"), 0);
      ASSERT_NO_FATAL_FAILURE(check());
    }
  }
  // Checked once with the file still open and once after closing, so both the state in memory and
  // the one on disk are compared.
  ASSERT_NO_FATAL_FAILURE(check());
  ASSERT_EQ(f.Close(), 0);
  ASSERT_EQ(f.Open(path, "r"), 0);
  ASSERT_NO_FATAL_FAILURE(check());
  EXPECT_GT(f.BlockCount(), 100u);
}

// An update stopped at any of its writes leaves the file as it was before;
// one that closes leaves the new file.
TEST(RecordFile, UpdateKilledAtEachWriteReopensOldOrNew) {
  dicttest::TempDir t;
  const std::string path = t.file("k.idx");
  {
    ByteFile f;
    ASSERT_EQ(f.Open(path, "w+", 8, 4, 8), 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(put(f, "old" + std::to_string(i), i), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  const std::string old = dicttest::readAll(path);
  // Static, so that the hook below can use it without a capture.
  static int writesLeft;
  bool sawNew = false;
  // Each round lets the child get one write further until it finishes. Rounds that were stopped
  // leave the old file, so the next one needs no fresh copy.
  for (int stopAt = 1; stopAt < 200 && !sawNew; ++stopAt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      writesLeft = stopAt;
      // _exit ends the process at once, without destructors or flushing, much as a crash would.
      // Status 3 means stopped here, 1 a failed Open, 2 a failed Close and 0 a finished update.
      dict::gRecFileWriteHook = [] {
        if (--writesLeft == 0) _exit(3);
      };
      ByteFile f;
      if (f.Open(path, "r+") != 0) _exit(1);
      for (int i = 0; i < 30; ++i) put(f, "new" + std::to_string(i), i);
      _exit(f.Close() == 0 ? 0 : 2);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    // The bytes are read before Open, so they are what the child itself left behind.
    std::string now = dicttest::readAll(path);
    ByteFile f;
    ASSERT_EQ(f.Open(path, "r"), 0);
    int n = 0;
    for (int r = f.First(); r == 1; r = f.Next()) ++n;
    if (WEXITSTATUS(st) == 3) {
      EXPECT_EQ(now, old) << "stopped at write " << stopAt;
      EXPECT_EQ(n, 20);
    } else {
      ASSERT_EQ(WEXITSTATUS(st), 0);
      // 20 old and 30 new records.
      EXPECT_EQ(n, 50);
      sawNew = true;
    }
  }
  // Without this the test could run out of rounds and never have seen a finished update.
  EXPECT_TRUE(sawNew);
}

TEST(RecordFile, MemoryImageWritesBackOnClose) {
  dicttest::TempDir t;
  ByteFile f;
  // The mode carries a number behind w+. Whatever is kept in memory, the records must be in the
  // file after Close, because the next Open reads it with plain "r".
  ASSERT_EQ(f.Open(t.file("m.idx"), "w+100000"), 0);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(put(f, "m" + std::to_string(i), i), 0);
  ASSERT_EQ(f.Close(), 0);
  ASSERT_EQ(f.Open(t.file("m.idx"), "r"), 0);
  ASSERT_EQ(f.Find("m17"), 1);
  EXPECT_EQ(valueOf(f), 17);
}

}  // namespace
