// Damaged dictionary pairs: truncated and bit-flipped copies of a good pair
// are opened, searched, walked and decoded. Nothing may crash or read
// outside a buffer (this test also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector, because the stream iterators then compare
// equal at once.
Bytes readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Truncation matters because the same copy names are written again and again: a shorter copy must
// not keep the tail of a longer one. The temporary stream closes at the end of the statement, so
// the bytes are in the file before a caller opens it.
void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// SetUp builds one good pair and keeps its bytes in memory; the tests damage copies of those
// bytes, so the good files stay as built. GoogleTest makes a new fixture for each test, so the
// directory, the context and the count of opened copies start afresh.
class DamagedPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DicContext* c = jdcOpen(ctx.get(), dir.file("good").c_str(), "w", 0, JDC_KIND_USER, 1);
    ASSERT_NE(c, nullptr);
    // A fixed seed gives the same records on each run, so a failing round can be repeated.
    std::mt19937 rng(99);
    for (int i = 0; i < 60; ++i) {
      RecSpec spec;
      // Sixty records share forty heads: key0 to key19 occur twice (key0 for i = 0 and 40), key20
      // to key39 once.
      spec.head = "key" + std::to_string(i % 40);
      if (i % 3 == 0) spec.extraKeys = {"alt" + std::to_string(i), "もう一つ" + std::to_string(i)};
      if (i % 4 == 0) spec.reading = "よみ";
      spec.pos = 4 + static_cast<int>(rng() % 16);
      spec.type = 20 + static_cast<int>(rng() % 30);
      for (int k = 0; k < 8; ++k) {
        spec.items.push_back({VAL_TAG_VALUE, 50 + static_cast<unsigned>(rng() % 1200), ""});
        // Records with i divisible by 7 carry eight strings of 300 bytes, 2400 in all, which still
        // fits the 8192-byte build buffer; the others carry 5-byte strings.
        spec.items.push_back({VAL_TAG_STRING, 0, std::string(i % 7 == 0 ? 300 : 5, 'e')});
        spec.items.push_back({VAL_TAG_NUMBER, static_cast<unsigned>(rng()), ""});
      }
      std::vector<unsigned char> rec(8192);
      int n = recBuild(ctx.get(), spec, rec.data(), static_cast<int>(rec.size()));
      ASSERT_GT(n, 0);
      ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n), 0);
      // Heads used twice are listed twice. A writing pass deletes the first hit at each visit to a
      // key, so it can reach both records of such a head.
      keys.push_back(spec.head);
      for (const std::string& k : spec.extraKeys) keys.push_back(k);
    }
    // A few deleted records.
    for (const char* k : {"key3", "key7"}) {
      int counter = 0;
      // The length 4 fits both names. The first hit is deleted and a second record with the same
      // head stays, for key3 one of i = 3 and i = 43.
      RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>(k), 4, &counter);
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(jdcDelete(ctx.get(), h), 0);
    }
    jdcClose(ctx.get());
    goodJdc = readBytes(dir.file("good") + ".jdc");
    goodIdx = readBytes(dir.file("good") + ".idx");
    // No record has this key, so the searches also cover a miss.
    keys.push_back("absent");
  }

  // Opens the copy and reads everything it offers.
  void exercise(const Bytes& jdc, const Bytes& idx, bool write) {
    // Each call overwrites the same copy, which works because the context is closed before
    // exercise reaches its end.
    std::string base = dir.file("copy");
    writeBytes(base + ".jdc", jdc);
    writeBytes(base + ".idx", idx);
    DicContext* c = jdcOpen(ctx.get(), base.c_str(), write ? "u" : "r", 1, 0, 1);
    // Refusing a damaged pair is an acceptable outcome; opened counts the copies that got past
    // this point.
    if (!c) return;
    ++opened;
    char text[2048];
    for (const std::string& k : keys) {
      recResetAll();
      int counter = 0;
      int guard = 0;
      while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(k.data()),
                                       static_cast<int>(k.size()), &counter)) {
        int out = 0;
        // The decoded values are thrown away. Damage ends the loop just as the end of the record
        // does, so neither outcome is a failure.
        for (int r = 0; r != REC_END && r != REC_DAMAGED; r = recNextValueLong(h, &out, text)) {
        }
        if (write && guard == 0) jdcDelete(c, h);
        recSetCursor(h->bytes);
        recFree(h);
        // Damaged links could lead a search round in a circle; the limit turns an endless loop
        // into a test failure.
        ASSERT_LT(++guard, 10000);
      }
    }
    // In the good pair key12345 begins with the stored keys key1 and key12, while the other two
    // texts begin with no stored key.
    for (const char* t : {"key12345", "altもう一つ", "k"}) {
      recResetAll();
      // The scan state is passed to each call for one text, so it starts zeroed for the next text.
      JdcPrefixScan scan{};
      int hits = 0;
      const auto* text = reinterpret_cast<const unsigned char*>(t);
      while (RecHandle* h = jdcLookupLongest(c, text, static_cast<int>(std::strlen(t)), &scan)) {
        recSetCursor(h->bytes);
        recFree(h);
        ASSERT_LT(++hits, 10000);
      }
    }
    recResetAll();
    int next = 0, walked = 0;
    for (int off = 4; RecHandle* h = jdcScan(c, off, &next); off = next) {
      int out = 0;
      for (int r = 0; r != REC_END && r != REC_DAMAGED; r = recNextValue(h, &out, text)) {
      }
      recSetCursor(h->bytes);
      recFree(h);
      // The walk continues from next, so a damaged length that failed to move it forward would
      // repeat the same record for ever.
      ASSERT_GT(next, off);
      ASSERT_LT(++walked, 100000);
    }
    // The result is ignored because a damaged pair may refuse the record; the call just has to
    // return.
    if (write) appendRecord(c, "added-after-damage");
    jdcClose(c);
  }

  TempDir dir;
  std::unique_ptr<DicContext> ctx = newContext();
  Bytes goodJdc, goodIdx;
  std::vector<std::string> keys;
  int opened = 0;
};

// A damaged copy read from memory (read-only open) gives what the same copy
// read from the file (update open, nothing written) gives: the open's success,
// every record found and every prefix-scan hit.
std::vector<std::string> answers(DicContext* c, const std::vector<std::string>& keys) {
  // Hits are kept in the order found, so the comparison covers order as well as content. A search
  // hit is stored as its offset and used bytes, a scan hit as its matched length and offset.
  std::vector<std::string> out;
  for (const std::string& k : keys) {
    recResetAll();
    int counter = 0;
    while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(k.data()), static_cast<int>(k.size()),
                                     &counter)) {
      out.push_back(std::to_string(h->offset) + ":" + std::string(reinterpret_cast<const char*>(h->bytes), h->usedLen));
      recSetCursor(h->bytes);
      recFree(h);
      // Both passes stop at the same size, so a circular chain still gives comparable lists.
      if (out.size() > 100000) return out;
    }
    recResetAll();
    JdcPrefixScan scan{};
    // The text starts with the key itself, so the scan can meet that key and shorter ones: for
    // key12 both key12 and key1.
    std::string t = k + "もう一つ12";
    while (RecHandle* h = jdcLookupLongest(c, reinterpret_cast<const unsigned char*>(t.data()),
                                           static_cast<int>(t.size()), &scan)) {
      out.push_back("scan " + std::to_string(scan.matched) + " " + std::to_string(h->offset));
      recSetCursor(h->bytes);
      recFree(h);
      if (out.size() > 100000) return out;
    }
  }
  return out;
}

TEST_F(DamagedPairTest, MemoryAndFileReadsAgree) {
  std::mt19937 rng(4);
  // The bytes are taken by value because the mended ones replace them before the two passes.
  auto compare = [&](Bytes j, Bytes x) {
    // An open for writing mends what a stopped writer may have left; both
    // read paths then see the mended bytes, which a second mend leaves alone.
    {
      std::string base = dir.file("mended");
      writeBytes(base + ".jdc", j);
      writeBytes(base + ".idx", x);
      if (jdcOpen(ctx.get(), base.c_str(), "u", 1, 0, 1)) jdcClose(ctx.get());
      j = readBytes(base + ".jdc");
      x = readBytes(base + ".idx");
    }
    std::vector<std::string> got[2];
    bool ok[2];
    for (int pass = 0; pass < 2; ++pass) {
      std::string base = dir.file(pass ? "viafile" : "viamemory");
      writeBytes(base + ".jdc", j);
      writeBytes(base + ".idx", x);
      DicContext* c = jdcOpen(ctx.get(), base.c_str(), pass ? "u" : "r", 1, 0, 1);
      ok[pass] = c != nullptr;
      if (c) {
        got[pass] = answers(c, keys);
        jdcClose(c);
      }
    }
    // A fatal assertion leaves just this lambda, which is why the loop below checks
    // HasFatalFailure after each round.
    ASSERT_EQ(ok[0], ok[1]);
    ASSERT_EQ(got[0], got[1]);
  };
  compare(goodJdc, goodIdx);
  for (int round = 0; round < 120; ++round) {
    Bytes j = goodJdc, x = goodIdx;
    // Two rounds in four cut one of the files, possibly to nothing; the other two rely on the
    // flips alone, of which there may be none.
    if (round % 4 == 0) j.resize(rng() % j.size());
    else if (round % 4 == 1) x.resize(rng() % x.size());
    for (int f = 0, flips = static_cast<int>(rng() % 8); f < flips; ++f) {
      Bytes& b = rng() % 2 ? j : x;
      // A file cut to zero bytes has no position to choose, and the modulus would divide by zero,
      // so that flip is dropped.
      if (!b.empty()) b[rng() % b.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
    }
    compare(j, x);
    if (HasFatalFailure()) return;
  }
}

TEST_F(DamagedPairTest, GoodPairReadsBack) {
  std::string base = dir.file("good");
  ASSERT_NE(jdcOpen(ctx.get(), base.c_str(), "r", 0, 0, 1), nullptr);
  EXPECT_EQ(findAll(ctx.get(), "key0").size(), 2u);
  EXPECT_EQ(findAll(ctx.get(), "key3").size(), 1u);  // one of two deleted
  jdcClose(ctx.get());
}

TEST_F(DamagedPairTest, TruncatedCopies) {
  std::mt19937 rng(1);
  // Neighbouring lengths such as 83 and 84, or 33792 and 33793, would expose a bounds check that
  // is off by one byte. A length beyond the file is clamped below and gives the whole file.
  std::vector<size_t> jdcCuts = {0, 1, 6, 83, 84, 100, 1023, 1024, 1027, 1028, 1100, 33000, 33792, 33793};
  for (int i = 0; i < 40; ++i) jdcCuts.push_back(rng() % goodJdc.size());
  for (size_t cut : jdcCuts) {
    Bytes j(goodJdc.begin(), goodJdc.begin() + static_cast<long>(std::min(cut, goodJdc.size())));
    exercise(j, goodIdx, false);
  }
  std::vector<size_t> idxCuts = {0, 5, 84, 92, 93, 1024, 1030};
  for (int i = 0; i < 30; ++i) idxCuts.push_back(rng() % goodIdx.size());
  for (size_t cut : idxCuts) {
    Bytes x(goodIdx.begin(), goodIdx.begin() + static_cast<long>(std::min(cut, goodIdx.size())));
    // Even cuts are opened for update and odd ones read-only, so 84 writes and 93 does not.
    exercise(goodJdc, x, cut % 2 == 0);
  }
}

TEST_F(DamagedPairTest, BitFlippedCopies) {
  std::mt19937 rng(2);
  for (int round = 0; round < 300; ++round) {
    Bytes j = goodJdc, x = goodIdx;
    int flips = 1 + static_cast<int>(rng() % 12);
    for (int f = 0; f < flips; ++f) {
      // Mostly where the structure is: headers, records, the occupied slots.
      int where = static_cast<int>(rng() % 4);
      // The ranges need a good record file longer than 33792 bytes; at exactly that size the next
      // branch would take a modulus of zero.
      if (where == 0) j[rng() % 1024] ^= static_cast<unsigned char>(1u << (rng() % 8));
      else if (where == 1) j[33792 + rng() % (j.size() - 33792)] ^= static_cast<unsigned char>(1u << (rng() % 8));
      else if (where == 2) j[1024 + rng() % 200] ^= static_cast<unsigned char>(1u << (rng() % 8));
      else x[rng() % x.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
    }
    // Some slots flipped in bulk, so garbage entries point anywhere.
    if (round % 5 == 0)
      for (size_t s = 1024; s + 4 <= x.size(); s += 4)
        if (x[s] | x[s + 1] | x[s + 2] | x[s + 3]) x[s + rng() % 4] ^= static_cast<unsigned char>(rng());
    // One round in three opens for update, so deletes and the closing append also run on damaged
    // bytes.
    exercise(j, x, round % 3 == 0);
  }
  EXPECT_GT(opened, 100);  // most damage is read, not refused at the door
}

TEST_F(DamagedPairTest, RandomBytesWithValidHeaders) {
  std::mt19937 rng(3);
  for (int round = 0; round < 30; ++round) {
    // The first 1024 bytes of both files stay good, so the random bytes behind them are what gets
    // tested.
    Bytes j(goodJdc.begin(), goodJdc.begin() + 1024);
    size_t extra = rng() % 40000;
    for (size_t i = 0; i < extra; ++i) j.push_back(static_cast<unsigned char>(rng()));
    Bytes x(goodIdx.begin(), goodIdx.begin() + 1024);
    // Two bytes in three are set to zero, so roughly one group of four in five is all zero,
    // (2/3)^4 being about 0.2, and the rest hold garbage.
    for (size_t i = 0; i < 4 * 2000; ++i) x.push_back(static_cast<unsigned char>(rng() % 3 == 0 ? rng() : 0));
    exercise(j, x, round % 2 == 0);
  }
}

}  // namespace
