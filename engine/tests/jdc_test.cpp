/*
 * Exercises an on-disk dictionary through its C-style calls, from creating and appending to exact
 * look-up, prefix scan, deletion and reopening, and compares the results both with what was
 * written and with the raw bytes of the files. Each test gets a fresh folder and context from the
 * fixture, usually creates a dictionary there, appends records, and remembers the returned offsets
 * as the identity of each record. Many tests then close and reopen, so that the answers come from
 * the stored files and not from what the writer still held. Later tests cover what a read-only
 * open keeps in memory: kept look-ups, kept decodings and positions in the shared record buffer
 * must not change an answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/wordnode.h"
#include "test_support.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a caller that indexes the
// result relies on the file being there and long enough.
std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Builds the number from the highest byte down, so the byte at the lowest address ends up least
// significant: 00 04 00 00 gives 1024. The range at to at + n - 1 must lie inside b, and n may be
// at most 4 to fit the result.
uint32_t le(const std::vector<unsigned char>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

class JdcTest : public ::testing::Test {
 protected:
  std::string base() const { return dir.file("user"); }
  DicContext* create(int kind = JDC_KIND_USER) { return jdcOpen(ctx.get(), base().c_str(), "w", 3, kind, 1); }
  // Closes the context first, so what follows depends on the files and not on the writer's state.
  // The kind is passed as 0 whatever the file was created with. The result can be null, so callers
  // assert it.
  DicContext* reopen(const char* modes = "u") {
    jdcClose(ctx.get());
    return jdcOpen(ctx.get(), base().c_str(), modes, 3, 0, 1);
  }
  // Some tests close the context themselves or end on a failed open, so the close depends on the
  // open flag.
  void TearDown() override {
    if (ctx->open) jdcClose(ctx.get());
  }
  // Members are destroyed in reverse order, so declaring dir first means the context goes away
  // before the folder object that its files live in.
  TempDir dir;
  std::unique_ptr<DicContext> ctx = newContext();
};

// Offsets in this file come in two kinds: positions in the whole file, and data offsets counted
// from the end of the 1024-byte header. Data offset 4 is therefore file position 1028, where the
// value-name record is checked below.
TEST_F(JdcTest, NewUserDictionaryLayout) {
  ASSERT_NE(create(), nullptr);
  std::vector<unsigned char> b = readBytes(base() + ".jdc");
  ASSERT_EQ(b.size(), 33792u);  // 1024 + 4 + 32,764
  EXPECT_EQ(std::memcmp(b.data(), "QLVAL", 6), 0);
  EXPECT_EQ(b[6], 0);            // no halving for a user dictionary
  EXPECT_EQ(le(b, 8, 4), 1024u);
  EXPECT_EQ(b[84], 0);
  EXPECT_EQ(le(b, 85, 4), 0u);
  EXPECT_EQ(b[89], 1);
  EXPECT_EQ(le(b, 94, 4), 4u);   // value names at data offset 4
  EXPECT_EQ(le(b, 1024, 4), 0u);
  // The value-name record: 46 names, "N" first.
  EXPECT_EQ(le(b, 1028, 2), 32764u);
  EXPECT_EQ(b[1028 + 4], 16);
  EXPECT_EQ(b[1028 + 16], 0x81);
  EXPECT_EQ(b[1028 + 17], 'N');
  EXPECT_EQ(readBytes(base() + ".idx").size(), 1024u);
  // The first appended record follows the value names directly: data offset 4 + 32,764 = 32,768,
  // which is the old file size of 33,792 less the 1024-byte header.
  int offset = appendRecord(ctx.get(), "abc");
  EXPECT_EQ(offset, 32768);
  EXPECT_EQ(jdcGetKind(base().c_str()), 1);
}

// Lengths passed to the look-ups count bytes, not characters: 本 is two bytes, so its key length is
// 2. Two records share that head word, and they must come back in the order they were appended.
TEST_F(JdcTest, AddFindDeleteAndSkip) {
  ASSERT_NE(create(), nullptr);
  int a = appendRecord(ctx.get(), "本", {"ほん"});
  int b = appendRecord(ctx.get(), "本", {}, "second");
  int c = appendRecord(ctx.get(), "本棚");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  ASSERT_GT(c, b);
  EXPECT_EQ(findAll(ctx.get(), "本"), (std::vector<int>{a, b}));
  EXPECT_EQ(findAll(ctx.get(), "ほん"), (std::vector<int>{a}));  // extra key
  EXPECT_EQ(findAll(ctx.get(), "本棚"), (std::vector<int>{c}));
  EXPECT_TRUE(findAll(ctx.get(), "本本").empty());
  EXPECT_EQ(ctx->recordCount, 3);
  // Delete the first: skipped by look-ups, its bytes stay, the count drops.
  int counter = 0;
  RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>("本"), 2, &counter);
  ASSERT_NE(h, nullptr);
  // The look-up must give the first of the two records, or the deletion below would remove b and
  // the later checks would say nothing about a.
  ASSERT_EQ(h->offset, a);
  ASSERT_EQ(jdcDelete(ctx.get(), h), 0);
  EXPECT_EQ(jdcDelete(ctx.get(), h), -1);  // already dead
  EXPECT_EQ(findAll(ctx.get(), "本"), (std::vector<int>{b}));
  // The extra key led to the same record as the head word, so deleting through one key makes the
  // record unreachable through the other as well.
  EXPECT_TRUE(findAll(ctx.get(), "ほん").empty());
  std::vector<unsigned char> bytes = readBytes(base() + ".jdc");
  EXPECT_EQ(le(bytes, 85, 4), 2u);
  // Byte 4 of a record is zero once the record is dead, while the head word from byte 16 on is
  // left as it was. The file keeps its layout, so the offsets of b and c remain good after the
  // deletion.
  EXPECT_EQ(bytes[1024 + static_cast<size_t>(a) + 4], 0);
  EXPECT_EQ(bytes[1024 + static_cast<size_t>(a) + 16], static_cast<unsigned char>("本"[0]));
  // Reopened: the same.
  ASSERT_NE(reopen(), nullptr);
  EXPECT_EQ(ctx->recordCount, 2);
  EXPECT_EQ(findAll(ctx.get(), "本"), (std::vector<int>{b}));
  EXPECT_EQ(findAll(ctx.get(), "本棚"), (std::vector<int>{c}));
}

TEST_F(JdcTest, ReaderOpenedBesideWriterSeesItsWrites) {
  // Every write goes straight to the file, so the index page a new reader
  // loads through its own stream already holds the writer's entries.
  ASSERT_NE(create(), nullptr);
  int a = appendRecord(ctx.get(), "early");
  int b = appendRecord(ctx.get(), "early", {}, "again");
  // A second context on the same files while the writer is still open; nothing is closed or
  // flushed explicitly in between.
  auto reader = newContext();
  ASSERT_NE(jdcOpen(reader.get(), base().c_str(), "r", 4, 0, 1), nullptr);
  EXPECT_EQ(findAll(reader.get(), "early"), (std::vector<int>{a, b}));
  EXPECT_EQ(reader->recordCount, 2);
  jdcClose(reader.get());
}

// The counter is the look-up's place among the records of one key, and it is carried from call to
// call. Here the index changes between calls, by a deletion and by an append, and the next call
// must still land on the next record: neither skip one, which would leave deleted below 5, nor
// return a dead one.
TEST_F(JdcTest, DeletingWhileLookingUpKeepsTheLookUpsPlace) {
  ASSERT_NE(create(), nullptr);
  // Three keys for each record, so one deletion affects the entries of two keys besides the one
  // being looked up.
  for (int i = 0; i < 5; ++i) appendRecord(ctx.get(), "dup", {"other" + std::to_string(i), "more" + std::to_string(i)});
  int counter = 0, deleted = 0;
  while (RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>("dup"), 3, &counter)) {
    ASSERT_EQ(jdcDelete(ctx.get(), h), 0);
    // The append puts a new key into the index right after the deletion, so a place freed by it
    // could be taken again before the look-up goes on.
    appendRecord(ctx.get(), "unrelated" + std::to_string(deleted));
    ++deleted;
  }
  EXPECT_EQ(deleted, 5);
  EXPECT_TRUE(findAll(ctx.get(), "dup").empty());
  EXPECT_TRUE(findAll(ctx.get(), "other3").empty());
}

TEST_F(JdcTest, PrefixOfLongerHeadWordDoesNotMatch) {
  ASSERT_NE(create(), nullptr);
  appendRecord(ctx.get(), "abcd");
  // Both directions matter: a key that is the beginning of a stored head word, and a key that
  // begins with a whole stored head word, must each miss.
  EXPECT_TRUE(findAll(ctx.get(), "abc").empty());
  EXPECT_TRUE(findAll(ctx.get(), "abcde").empty());
  EXPECT_EQ(findAll(ctx.get(), "abcd").size(), 1u);
}

// A record stores its value numbers in single bytes, while the global numbers go beyond 255, as
// with 258 and 1136 here. The test checks that the numbers come back as the global ones after a
// round trip through the file.
TEST_F(JdcTest, RecordValuesDecodeThroughLocalNumbering) {
  ASSERT_NE(create(), nullptr);
  RecSpec spec;
  spec.head = "食べ";
  spec.pos = 5;    // 動詞
  spec.type = 21;  // 一段
  spec.items = {{VAL_TAG_VALUE, 258, ""}, {VAL_TAG_STRING, 0, "eat"}, {VAL_TAG_VALUE, 1136, ""},
                {VAL_TAG_NUMBER, 2, ""}, {VAL_TAG_VALUE, 66, ""}};
  std::vector<unsigned char> rec(512);
  // recBuild returns the length used in the buffer, which is what jdcAppend needs; the rest of the
  // 512 bytes is not part of the record.
  int n = recBuild(ctx.get(), spec, rec.data(), static_cast<int>(rec.size()));
  ASSERT_GT(n, 0);
  ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n), 0);
  ASSERT_NE(reopen("r"), nullptr);  // the new names were stored with the record
  int counter = 0;
  RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>("食べ"), 4, &counter);
  ASSERT_NE(h, nullptr);
  // The part of speech and inflection type bytes hold local numbers, so they are translated
  // through the record's own dictionary before they are compared with the numbers in the spec.
  EXPECT_EQ(dicGlobalValueId(h, h->bytes[JDC_R_POS]), 5);
  EXPECT_EQ(dicGlobalValueId(h, h->bytes[JDC_R_TYPE]), 21);
  int out = 0;
  char text[256];
  // Each call moves on to the next item of the record held by h, so these calls must stay in the
  // order of spec.items. A value or number arrives in out, a string in text, and REC_END follows
  // the fifth item.
  EXPECT_EQ(recNextValue(h, &out, text), REC_VALUE);
  EXPECT_EQ(out, 258);
  EXPECT_EQ(recNextValue(h, &out, text), REC_STRING);
  EXPECT_STREQ(text, "eat");
  EXPECT_EQ(recNextValue(h, &out, text), REC_VALUE);
  EXPECT_EQ(out, 1136);  // a restricted name, read back in internal mode
  EXPECT_EQ(recNextValue(h, &out, text), REC_NUMBER);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(recNextValue(h, &out, text), REC_VALUE);
  EXPECT_EQ(out, 66);
  EXPECT_EQ(recNextValue(h, &out, text), REC_END);
  // The source name is the base name of the dictionary's files, without folder or extension.
  EXPECT_STREQ(dicRecordSource(h), "user");
  EXPECT_EQ(jdcAppend(ctx.get(), rec.data(), n), -1);  // read-only
}

TEST_F(JdcTest, LongRecordsAreReadWhole) {
  ASSERT_NE(create(), nullptr);
  // Longer than the 300 and 400 bytes that other tests here use to go past one read block, so the
  // record cannot be had from a single block.
  std::string payload(1000, 'z');
  int offset = appendRecord(ctx.get(), "long", {}, payload);
  ASSERT_GT(offset, 0);
  // With another record behind it, the long one does not end at the end of the file, so its own
  // length has to decide where reading stops.
  appendRecord(ctx.get(), "after");
  int counter = 0;
  RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>("long"), 4, &counter);
  ASSERT_NE(h, nullptr);
  int out = 0;
  char text[2048];
  EXPECT_EQ(recNextValueLong(h, &out, text), REC_STRING);
  // For a string, out carries the length, and the comparison uses it instead of looking for a
  // terminator.
  EXPECT_EQ(std::string(text, static_cast<size_t>(out)), payload);
}

TEST_F(JdcTest, HalvingFilePadsOddRecords) {
  ASSERT_NE(create(JDC_KIND_SYSTEM), nullptr);
  std::vector<unsigned char> rec;
  // 16 + "ab" and its NUL + a 63-byte string item (1 + 63) = 83 bytes
  int n = buildRecord(ctx.get(), rec, "ab", {}, std::string(63, 'q'));
  ASSERT_EQ(n, 83);
  int first = -1, second = -1;
  // The same bytes are appended twice on purpose: identical records are both kept, each at an
  // offset of its own, and the distance between the two shows the space one record takes.
  ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n, &first), 0);
  ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n, &second), 0);
  // 83 is odd, so the record takes 84 bytes, and the next one starts an even distance further on.
  EXPECT_EQ(second - first, 84);
  std::vector<unsigned char> b = readBytes(base() + ".jdc");
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(b[84], 1);
  // The first two bytes of a record give the space it takes, padding included, and the next two
  // give the bytes really used. Readers step by the first and decode by the second.
  EXPECT_EQ(le(b, 1024 + static_cast<size_t>(first), 2), 84u);
  EXPECT_EQ(le(b, 1024 + static_cast<size_t>(first) + 2, 2), 83u);
  EXPECT_EQ(findAll(ctx.get(), "ab"), (std::vector<int>{first, second}));
  ASSERT_NE(reopen("r"), nullptr);
  EXPECT_EQ(findAll(ctx.get(), "ab"), (std::vector<int>{first, second}));
}

// The same 83-byte record as in the halving test, in a user dictionary: records follow each other
// without a gap, so an odd distance is right here.
TEST_F(JdcTest, PlainFileDoesNotPad) {
  ASSERT_NE(create(), nullptr);
  std::vector<unsigned char> rec;
  int n = buildRecord(ctx.get(), rec, "ab", {}, std::string(63, 'q'));
  int first = -1, second = -1;
  ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n, &first), 0);
  ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n, &second), 0);
  EXPECT_EQ(second - first, 83);
}

TEST_F(JdcTest, RefusesRecordsWithKeysPastTheWindow) {
  ASSERT_NE(create(), nullptr);
  std::vector<unsigned char> rec;
  // The head word starts at byte 16 and needs its NUL: 16 + 111 + 1 = 128 bytes is accepted, and
  // 112 letters would make it 129.
  EXPECT_EQ(buildRecord(ctx.get(), rec, std::string(112, 'k')), -1);
  EXPECT_GT(buildRecord(ctx.get(), rec, std::string(111, 'k')), 0);
  // A hand-made record whose head word has no terminator in the window.
  std::vector<unsigned char> bad(200, 'x');
  // Zeroes the 16 header bytes and leaves 184 bytes of 'x' behind them, so there is no NUL after
  // the header. Byte 4 is then made nonzero, so that the record does not count as dead already.
  std::memset(bad.data(), 0, 16);
  bad[4] = 150;
  bad[8] = 16;
  EXPECT_EQ(jdcAppend(ctx.get(), bad.data(), 200), -1);
  bad[4] = 0;  // born dead
  // Gives the head word an end after four letters, so that this second refusal no longer rests on
  // a missing terminator but on the zero in byte 4.
  bad[20] = 0;
  EXPECT_EQ(jdcAppend(ctx.get(), bad.data(), 200), -1);
}

// Each case damages one thing in a copy of a valid file. Byte 9 is the second byte of the 1024
// stored at 8, so zero there makes the origin 0. Byte 97 is the top byte of the value-name offset
// at 94, so 0x10 turns 4 into 268,435,460, far past the end. In the two cut cases the byte written
// is the 'Q' already there, and the change is the length.
TEST_F(JdcTest, ForeignFilesAreRefused) {
  ASSERT_NE(create(), nullptr);
  jdcClose(ctx.get());
  std::vector<unsigned char> good = readBytes(base() + ".jdc");
  struct Case {
    const char* what;
    size_t at;
    unsigned char value;
    size_t truncate;  // 0 = keep the length
  } cases[] = {
      {"magic QLIDX", 2, 'I', 0}, {"halving flag 2", 6, 2, 0}, {"origin 0", 9, 0, 0},
      {"header cut at 100", 0, 'Q', 100}, {"header cut at 1023", 0, 'Q', 1023},
      {"value names past the end", 97, 0x10, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> b = good;
    b[c.at] = c.value;
    // The wrong magic differs in more than one byte, so the whole six bytes, with the NUL, are
    // written over it.
    if (c.at == 2) std::memcpy(b.data(), "QLIDX", 6);
    if (c.truncate) b.resize(c.truncate);
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before jdcOpen reads it.
    std::ofstream(base() + ".jdc", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(jdcOpen(ctx.get(), base().c_str(), "r", 0, 0, 1), nullptr) << c.what;
    // A refused open must not leave the data file open, and the same context is used again for the
    // next case.
    EXPECT_FALSE(ctx->stream.isOpen()) << c.what;
  }
  // An open for reading or updating does not bring a missing dictionary into being, and the kind
  // of one is -1.
  EXPECT_EQ(jdcOpen(ctx.get(), dir.file("none").c_str(), "ru", 0, 0, 1), nullptr);
  EXPECT_EQ(jdcGetKind(dir.file("none").c_str()), -1);
}

TEST_F(JdcTest, MissingIndexFailsTheOpen) {
  ASSERT_NE(create(), nullptr);
  jdcClose(ctx.get());
  // Only the index is removed; the data file stays valid, so the failure comes from the missing
  // half of the pair.
  std::remove((base() + ".idx").c_str());
  EXPECT_EQ(jdcOpen(ctx.get(), base().c_str(), "r", 0, 0, 1), nullptr);
}

TEST_F(JdcTest, HundredThousandKeysAllFound) {
  ASSERT_NE(create(), nullptr);
  const int count = 100000;
  std::vector<int> offsets(count);
  // 1000003 is prime and larger than count, so the 100,000 keys are all different, in a scattered
  // order: i = 127 gives 1,005,713, less 1,000,003, hence "w5710". The largest product, 99,999 *
  // 7919 = 791,892,081, still fits an int.
  auto keyOf = [](int i) { return "w" + std::to_string(i * 7919 % 1000003); };
  for (int i = 0; i < count; ++i) {
    offsets[static_cast<size_t>(i)] = appendRecord(ctx.get(), keyOf(i));
    ASSERT_GT(offsets[static_cast<size_t>(i)], 0) << i;
  }
  EXPECT_GT(readBytes(base() + ".idx").size(), 1024u + 4u * 75011u);  // overflow pages in use
  ASSERT_NE(reopen("r"), nullptr);
  EXPECT_EQ(ctx->recordCount, count);
  // Each record here has one key, its head word, so live index entries and records are equal in
  // number.
  EXPECT_EQ(ctx->index.liveCount, count);
  for (int i = 0; i < count; ++i) {
    // Puts the record buffer and the handles back to their start, so that the records of earlier
    // look-ups do not pile up over the loop.
    recResetAll();
    std::vector<int> found = findAll(ctx.get(), keyOf(i));
    ASSERT_EQ(found, (std::vector<int>{offsets[static_cast<size_t>(i)]})) << keyOf(i);
  }
}

// Keys longer than a kept look-up holds inline, enough of them that the kept
// look-ups are rehashed as they grow: each is found, before and after.
TEST_F(JdcTest, LongKeysFoundAsTheKeptLookUpsGrow) {
  ASSERT_NE(jdcOpen(ctx.get(), base().c_str(), "w", 3, JDC_KIND_SYSTEM, 0), nullptr);
  const int count = 20000;
  // The head is four two-byte characters, 8 bytes, so with at least one digit each key is 9 bytes
  // or longer and passes the 8 bytes that are held inline.
  auto keyOf = [](int i) { return "見出し語" + std::to_string(i); };
  std::vector<int> offsets;
  for (int i = 0; i < count; ++i) {
    offsets.push_back(appendRecord(ctx.get(), keyOf(i)));
    ASSERT_GE(offsets.back(), 0) << i;
  }
  appendRecord(ctx.get(), "見出");
  ASSERT_NE(reopen("r"), nullptr);
  // Makes sure the read-only open really holds the data in memory, since that is the case this
  // test is about.
  ASSERT_NE(ctx->image.bytes, nullptr);
  // The first pass fills the kept look-ups while they grow; the second asks for the same keys
  // again when all of them have been seen.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      recResetAll();
      ASSERT_EQ(findAll(ctx.get(), keyOf(i)), (std::vector<int>{offsets[static_cast<size_t>(i)]})) << keyOf(i);
    }
    recResetAll();
    EXPECT_EQ(findAll(ctx.get(), "見出").size(), 1u);
    // Two kinds of miss are asked in both passes: the beginning shared by all the long keys, and
    // the key just past the last number stored. A kept miss must remain a miss.
    EXPECT_TRUE(findAll(ctx.get(), "見出し語").empty());
    EXPECT_TRUE(findAll(ctx.get(), keyOf(count)).empty());
  }
}

// Keys of every length a kept look-up holds inline (1 to 8 bytes), asked
// before and after enough other keys that the kept look-ups are rehashed as
// they grow: each is found both times, and a prefix of one is no key.
TEST_F(JdcTest, ShortKeysFoundAcrossTheKeptLookUpsGrowing) {
  ASSERT_NE(jdcOpen(ctx.get(), base().c_str(), "w", 3, JDC_KIND_SYSTEM, 0), nullptr);
  const std::string full = "abcdefghij";
  std::vector<std::string> shortKeys;
  std::vector<int> shortOffsets;
  // Stores "ab", "abcd", "abcdef" and "abcdefgh". The prefixes of 1, 3, 5, 7 and 9 letters are not
  // stored, and each must miss although its neighbours are found.
  for (size_t n = 2; n <= 9; n += 2) {  // "ab" ... every other length, so that each odd prefix is none
    shortKeys.push_back(full.substr(0, n));
    shortOffsets.push_back(appendRecord(ctx.get(), shortKeys.back()));
  }
  for (const char* k : {"Q", "あ", "あい", "漢字か"}) {  // 1, 2, 4 and 6 bytes
    shortKeys.push_back(k);
    shortOffsets.push_back(appendRecord(ctx.get(), k));
  }
  const int count = 20000;
  std::vector<int> offsets;
  for (int i = 0; i < count; ++i) {
    offsets.push_back(appendRecord(ctx.get(), "z" + std::to_string(i)));
    ASSERT_GE(offsets.back(), 0);
  }
  ASSERT_NE(reopen("r"), nullptr);
  // Gives the answers in a fixed order: first the eight stored keys, then the five missing
  // prefixes. want is built in the same order, so the two can be compared as a whole.
  auto shortAnswers = [&] {
    std::vector<std::vector<int>> out;
    for (const std::string& k : shortKeys) {
      recResetAll();
      out.push_back(findAll(ctx.get(), k));
    }
    for (size_t n = 1; n <= 9; n += 2) {
      recResetAll();
      out.push_back(findAll(ctx.get(), full.substr(0, n)));
    }
    return out;
  };
  std::vector<std::vector<int>> want;
  for (int offset : shortOffsets) want.push_back({offset});
  for (size_t n = 1; n <= 9; n += 2) want.push_back({});
  EXPECT_EQ(shortAnswers(), want);
  // These 20,000 other look-ups make the kept ones grow between the two rounds of short keys.
  for (int i = 0; i < count; ++i) {
    recResetAll();
    ASSERT_EQ(findAll(ctx.get(), "z" + std::to_string(i)), (std::vector<int>{offsets[static_cast<size_t>(i)]})) << i;
  }
  EXPECT_EQ(shortAnswers(), want);
}

// A scan tries the text as written and then with its ASCII turned full-width. scan.matched counts
// bytes of the text given, not of the key: "ABC" matches the six-byte ＡＢＣ with length 3, and 漢A
// matches 漢Ａ with 2 + 1 = 3. The plain hit 漢 is not repeated in the second phase, and 字 is no hit
// in 漢字です because matches begin at the start of the text.
TEST_F(JdcTest, PrefixScanPlainThenFullWidth) {
  ASSERT_NE(create(), nullptr);
  for (const char* k : {"A", "AB", "ＡＢＣ", "Ａ", "漢", "漢字", "漢Ａ", "字"}) appendRecord(ctx.get(), k);
  struct Case {
    const char* text;
    std::vector<std::pair<int, std::string>> hits;  // (matched length, head word)
  } cases[] = {
      {"ABC", {{1, "A"}, {2, "AB"}, {1, "Ａ"}, {3, "ＡＢＣ"}}},
      {"漢字です", {{2, "漢"}, {4, "漢字"}}},  // no printable ASCII: plain phase only
      {"漢A", {{2, "漢"}, {3, "漢Ａ"}}},
      {"Z", {}},
  };
  for (const Case& c : cases) {
    // The scan keeps its place in this structure, so each text needs one that starts zeroed.
    JdcPrefixScan scan{};
    std::vector<std::pair<int, std::string>> hits;
    const auto* text = reinterpret_cast<const unsigned char*>(c.text);
    int length = static_cast<int>(std::strlen(c.text));
    while (RecHandle* h = jdcLookupLongest(ctx.get(), text, length, &scan)) {
      hits.emplace_back(scan.matched, reinterpret_cast<const char*>(h->bytes + h->bytes[JDC_R_HEAD]));
      // The head word was copied into hits first, because giving the buffer space back lets the
      // next record overwrite these bytes.
      recSetCursor(h->bytes);
      recFree(h);
    }
    EXPECT_EQ(hits, c.hits) << c.text;
    // A finished scan stays finished: asking again gives null and does not start over.
    EXPECT_EQ(jdcLookupLongest(ctx.get(), text, length, &scan), nullptr);
  }
}

// What the kept look-ups of a dictionary held in memory learn from one scan
// never changes another: scans of texts that share beginnings, in changing
// orders, give the hits and read as far as each text scanned alone with
// nothing kept.
TEST_F(JdcTest, PrefixScansAnswerAsAloneWhateverWasScannedBefore) {
  ASSERT_NE(jdcOpen(ctx.get(), base().c_str(), "w", 3, JDC_KIND_SYSTEM, 0), nullptr);
  for (const char* k : {"漢", "漢字", "漢字語", "漢和", "字", "字引", "か", "かな", "かなり", "語", "x"}) appendRecord(ctx.get(), k);
  ASSERT_NE(reopen("r"), nullptr);
  // The seed is fixed, so a failure comes back with the same texts and the same orders.
  std::mt19937 rng(41);
  std::vector<std::string> texts = {"漢字か", "漢字語", "漢字", "漢和か", "漢和", "かなか", "かなり", "字引か"};
  for (const std::string& t : randomPieceTexts({"漢", "字", "語", "和", "か", "な", "り", "引", "x", "A"}, 300, 6, rng))
    texts.push_back(t);
  auto scanOf = [&](const std::string& t) {
    std::string out;
    JdcPrefixScan scan{};
    const auto* text = reinterpret_cast<const unsigned char*>(t.data());
    const int length = static_cast<int>(t.size());
    while (RecHandle* h = jdcLookupLongest(ctx.get(), text, length, &scan)) {
      out += std::to_string(scan.matched) + ":" + reinterpret_cast<const char*>(h->bytes + h->bytes[JDC_R_HEAD]) + " ";
      recSetCursor(h->bytes);
      recFree(h);
    }
    // The examined count goes into the answer too. It can be one more than the length of the text:
    // 漢字語 is 6 bytes and gives 7, where a match runs right up to the end.
    return out + "examined " + std::to_string(jdcScanExamined(&scan, length));
  };
  std::vector<std::string> alone;
  for (const std::string& t : texts) {
    recTouchGeneration();  // nothing kept from the scans before
    alone.push_back(scanOf(t));
  }
  EXPECT_EQ(alone[0], "2:漢 4:漢字 examined 6");
  EXPECT_EQ(alone[1], "2:漢 4:漢字 6:漢字語 examined 7");
  recTouchGeneration();
  // Unlike the loop above, nothing is dropped between texts here, so each scan runs on top of what
  // the earlier ones left behind.
  inShuffledOrders(texts.size(), 3, rng, [&](size_t i) { EXPECT_EQ(scanOf(texts[i]), alone[i]) << texts[i]; });
}

// What a prefix scan of kept records passes over unread (the other
// spellings of a one-hiragana key, what passOver rejects) leaves the record
// buffer and the handles as a plain scan does that reads each such record
// and gives it straight back; the other hits are the plain scan's.
TEST_F(JdcTest, RecordsPassedOverUnreadLeaveTheBufferAsGivenBack) {
  ASSERT_NE(create(JDC_KIND_SYSTEM), nullptr);
  appendRecord(ctx.get(), "木", {"き"});
  appendRecord(ctx.get(), "き");
  appendRecord(ctx.get(), "着", {"き"}, std::string(300, 'p'));  // longer than one read block
  appendRecord(ctx.get(), "きの");
  appendRecord(ctx.get(), "気", {"き"});
  appendRecord(ctx.get(), "きのこ");
  appendRecord(ctx.get(), "きのこ", {}, "y");
  ASSERT_NE(reopen("r"), nullptr);
  // Seven records begin this text: 木, き, 着 and 気 under the key き, then きの, then two with the head
  // きのこ.
  const auto* text = reinterpret_cast<const unsigned char*>("きのこ汁");
  const int length = static_cast<int>(std::strlen("きのこ汁"));
  auto headOf = [](const RecHandle* h) { return std::string(reinterpret_cast<const char*>(h->bytes + h->bytes[JDC_R_HEAD])); };
  // The records are decoded once, so that their decodings are kept.
  recResetAll();
  {
    JdcPrefixScan scan{};
    while (RecHandle* h = jdcLookupLongest(ctx.get(), text, length, &scan)) ASSERT_NE(recKeptWord(h), nullptr);
  }
  const std::string rejected = "きの";
  // The lambda captures nothing, so it can be stored as a plain function pointer, and the head to
  // reject travels through the untyped argument. It reads the kept decoding, which is why the
  // records were all decoded beforehand.
  auto passOver = [](const RecKept* kept, int, void* ctx) {
    return static_cast<const WordNode*>(recKeptBlob(kept))->head == *static_cast<const std::string*>(ctx);
  };
  // Position and handle are compared as well as the head: a skipped record that used up buffer
  // space or a handle would shift each later hit, even if the heads agreed.
  struct Hit {
    int matched;
    std::string head;
    long at;  // in the record buffer
    const RecHandle* handle;
    bool operator==(const Hit&) const = default;
  };
  auto scanAll = [&](bool fast) {
    recResetAll();
    std::vector<Hit> hits;
    JdcPrefixScan scan{};
    if (fast) {
      scan.passOver = passOver;
      scan.passOverCtx = const_cast<std::string*>(&rejected);
      scan.passOverOtherSpellings = true;
    }
    while (RecHandle* h = jdcLookupLongest(ctx.get(), text, length, &scan)) {
      const std::string head = headOf(h);
      // The plain scan copies by hand what the fast one is told to skip: other spellings of the
      // two-byte key き, and the rejected head.
      if (!fast && ((scan.matched == 2 && head != "き") || head == rejected)) {
        recFree(h);  // given straight back
        recSetCursor(h->bytes);
        continue;
      }
      hits.push_back({scan.matched, head, static_cast<long>(h->bytes - gRecPools.buffer), h});
    }
    // A closing entry with the final cursor and the next free handle, so that something left over
    // after the last real hit shows up too.
    hits.push_back({-1, "", static_cast<long>(recGetCursor() - gRecPools.buffer), recNewHandle()});
    return hits;
  };
  const std::vector<Hit> plain = scanAll(false);
  EXPECT_EQ(scanAll(true), plain);
  std::vector<std::string> heads;
  for (const Hit& h : plain) heads.push_back(h.head);
  EXPECT_EQ(heads, (std::vector<std::string>{"き", "きのこ", "きのこ", ""}));
}

// A scan of kept records names the kept decoding of each record it gives,
// the one recKeptOf finds for it; recKeptOfKnown takes a named decoding only
// for its own record.
TEST_F(JdcTest, ScanNamesTheKeptDecodingOfEachRecord) {
  ASSERT_NE(create(JDC_KIND_SYSTEM), nullptr);
  appendRecord(ctx.get(), "き");
  appendRecord(ctx.get(), "着", {"き"}, std::string(300, 'p'));  // longer than one read block
  appendRecord(ctx.get(), "きの");
  appendRecord(ctx.get(), "きのこ");
  appendRecord(ctx.get(), "きのこ", {}, "y");
  ASSERT_NE(reopen("r"), nullptr);
  const auto* text = reinterpret_cast<const unsigned char*>("きのこ汁");
  const int length = static_cast<int>(std::strlen("きのこ汁"));
  recResetAll();
  int decoded = 0;
  {
    JdcPrefixScan scan{};
    // The first scan decodes each record after it was given, so the scan itself has no decoding to
    // name yet.
    while (RecHandle* h = jdcLookupLongest(ctx.get(), text, length, &scan)) {
      EXPECT_EQ(scan.kept, nullptr);  // nothing decoded yet
      ASSERT_NE(recKeptWord(h), nullptr);
      ++decoded;
    }
  }
  EXPECT_EQ(decoded, 5);
  recResetAll();
  // The second scan meets records that are all decoded by now, so each hit must name one.
  JdcPrefixScan scan{};
  const RecKept* previous = nullptr;
  int named = 0;
  while (RecHandle* h = jdcLookupLongest(ctx.get(), text, length, &scan)) {
    const RecKept* kept = scan.kept;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(recKeptOfKnown(h, kept, scan.keptEpoch), kept);
    EXPECT_EQ(recKeptOf(h), kept);
    if (previous) {
      // The two きのこ records share key and head, yet each has a decoding of its own.
      EXPECT_NE(previous, kept);
      // Handing in the wrong decoding or an outdated epoch is not an error: the call notices it
      // and finds the right one for h itself.
      EXPECT_EQ(recKeptOfKnown(h, previous, scan.keptEpoch), kept);  // another record's
    }
    EXPECT_EQ(recKeptOfKnown(h, kept, scan.keptEpoch + 1), kept);  // not trusted, found again
    previous = kept;
    ++named;
  }
  EXPECT_EQ(named, 5);
  EXPECT_EQ(scan.kept, nullptr);  // the scan is over
}

// The fields a kept decoding copies from its word, which a look-up reads
// instead of the word: part of speech, inflection type and the head text's
// first bytes, zero after its end, for heads of every length.
TEST_F(JdcTest, KeptDecodingCarriesItsWordsPosTypeAndHeadStart) {
  ASSERT_NE(create(JDC_KIND_SYSTEM), nullptr);
  struct Row {
    std::string head;
    int pos, type;
  };
  // Heads run from 1 byte to 12, on both sides of the four bytes that headStart holds: "a" leaves
  // three zeros after it, きの fills it exactly, and longer heads are cut.
  const std::vector<Row> rows = {{"a", 4, 20}, {"き", 5, 21}, {"着", 5, 22}, {"きの", 4, 20},
                                 {"abc", 6, 20}, {"きのこ", 4, 20}, {"きのこ汁の素", 5, 21}};
  for (const Row& r : rows) {
    RecSpec spec;
    spec.head = r.head;
    spec.pos = r.pos;
    spec.type = r.type;
    spec.items.push_back({VAL_TAG_STRING, 0, "x"});
    std::vector<unsigned char> rec(512);
    const int n = recBuild(ctx.get(), spec, rec.data(), static_cast<int>(rec.size()));
    ASSERT_GT(n, 0);
    ASSERT_EQ(jdcAppend(ctx.get(), rec.data(), n), 0);
  }
  ASSERT_NE(reopen("r"), nullptr);
  recResetAll();
  // The second round meets decodings that exist already, and their copied fields must still agree
  // with the word.
  for (int round = 0; round < 2; ++round) {  // made, then found again
    for (const Row& r : rows) {
      SCOPED_TRACE(r.head);
      int counter = 0;
      RecHandle* h = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>(r.head.data()),
                                static_cast<int>(r.head.size()), &counter);
      ASSERT_NE(h, nullptr);
      const RecKept* kept = recKeptOf(h);
      const WordNode* word = recKeptWord(h);
      ASSERT_NE(kept, nullptr);
      ASSERT_NE(word, nullptr);
      EXPECT_EQ(kept->pos, word->pos);
      EXPECT_EQ(kept->type, word->type);
      EXPECT_EQ(word->head, r.head);
      // Starts as zeros and takes at most four bytes, so a short head keeps its zero tail and
      // nothing is read beyond the head.
      unsigned char start[4] = {};
      std::memcpy(start, r.head.data(), std::min(r.head.size(), sizeof start));
      EXPECT_EQ(std::memcmp(kept->headStart, start, sizeof start), 0);
      recSetCursor(h->bytes);
      recFree(h);
    }
  }
}

TEST_F(JdcTest, ScanWalksEveryRecord) {
  ASSERT_NE(create(), nullptr);
  int a = appendRecord(ctx.get(), "one");
  int b = appendRecord(ctx.get(), "two");
  std::vector<int> seen;
  int next = 0;
  // Starts at data offset 4, behind the four bytes that open the data. jdcScan puts the offset of
  // the following record into next, and the loop ends when it returns null. The value-name record
  // is walked like the others, so offset 4 comes first in the result.
  for (int off = 4; RecHandle* h = jdcScan(ctx.get(), off, &next); off = next) {
    seen.push_back(h->offset);
    recSetCursor(h->bytes);
    recFree(h);
  }
  EXPECT_EQ(seen, (std::vector<int>{4, a, b}));
}

// Every answer of the look-ups for a table of keys and texts: the records
// found (offset and bytes) and the prefix-scan hits (matched length, offset).
std::vector<std::pair<int, std::string>> lookUpAnswers(DicContext* c, const std::vector<std::string>& keys) {
  std::vector<std::pair<int, std::string>> out;
  for (const std::string& k : keys) {
    recResetAll();
    int counter = 0;
    while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(k.data()), static_cast<int>(k.size()),
                                     &counter)) {
      out.emplace_back(h->offset, std::string(reinterpret_cast<const char*>(h->bytes), h->usedLen));
      recSetCursor(h->bytes);
      recFree(h);
    }
    // Marks the end of the exact hits for this key, so a key without hits still leaves an entry,
    // and hits cannot slide from one key to its neighbour unnoticed.
    out.emplace_back(-1, k);
    recResetAll();
    JdcPrefixScan scan{};
    while (RecHandle* h = jdcLookupLongest(c, reinterpret_cast<const unsigned char*>(k.data()),
                                           static_cast<int>(k.size()), &scan)) {
      out.emplace_back(scan.matched, std::to_string(h->offset));
      recSetCursor(h->bytes);
      recFree(h);
    }
  }
  return out;
}

TEST_F(JdcTest, ReadOnlyOpenFromMemoryAnswersAsTheFile) {
  ASSERT_NE(create(JDC_KIND_SYSTEM), nullptr);
  appendRecord(ctx.get(), "本", {"ほん"});
  appendRecord(ctx.get(), "本棚", {}, std::string(400, 'p'));  // longer than one read block
  appendRecord(ctx.get(), "本棚の上");
  appendRecord(ctx.get(), "AB");
  appendRecord(ctx.get(), "ＡＢＣ", {"abc"});
  appendRecord(ctx.get(), "消える");
  int counter = 0;
  RecHandle* gone = jdcFindKey(ctx.get(), reinterpret_cast<const unsigned char*>("消える"), 6, &counter);
  ASSERT_NE(gone, nullptr);
  ASSERT_EQ(jdcDelete(ctx.get(), gone), 0);
  recResetAll();
  // Includes keys that miss in different ways: a deleted head, an empty key, a text longer than a
  // stored head, and texts ending in ASCII that need the full-width phase.
  const std::vector<std::string> keys = {"本", "ほん", "本棚", "本棚の上", "本棚の上にある", "本本", "AB", "ABC",
                                         "abc", "ＡＢＣ", "消える", "", "x", "本棚のX"};
  ASSERT_NE(reopen("u"), nullptr);
  EXPECT_EQ(ctx->image.bytes, nullptr);  // an update open reads and writes the file itself
  EXPECT_EQ(ctx->prefixBits, nullptr);
  // The answers read from the file itself are the standard; the read-only open below must give the
  // same offsets, bytes and matched lengths in the same order.
  auto fromFile = lookUpAnswers(ctx.get(), keys);
  ASSERT_NE(reopen("r"), nullptr);
  EXPECT_NE(ctx->image.bytes, nullptr);
  EXPECT_NE(ctx->index.image.bytes, nullptr);
  EXPECT_NE(ctx->prefixBits, nullptr);
  EXPECT_EQ(lookUpAnswers(ctx.get(), keys), fromFile);
  EXPECT_EQ(findAll(ctx.get(), "本棚").size(), 1u);
  EXPECT_TRUE(findAll(ctx.get(), "消える").empty());
}

TEST_F(JdcTest, UpdateOpenBesideReadOnlyOpenStaysWriteThrough) {
  ASSERT_NE(create(), nullptr);
  appendRecord(ctx.get(), "前");
  auto reader = newContext();
  // This reader was opened before the append, so the test asks it just for the record that existed
  // then. Seeing the new one is required of the context opened afterwards.
  ASSERT_NE(jdcOpen(reader.get(), base().c_str(), "r", 4, 0, 1), nullptr);
  // The writer's new record reaches the file at once: a later read-only open sees it.
  int added = appendRecord(ctx.get(), "後");
  ASSERT_GT(added, 0);
  auto later = newContext();
  ASSERT_NE(jdcOpen(later.get(), base().c_str(), "r", 5, 0, 1), nullptr);
  EXPECT_EQ(findAll(later.get(), "後"), (std::vector<int>{added}));
  EXPECT_EQ(findAll(ctx.get(), "後"), (std::vector<int>{added}));
  EXPECT_EQ(findAll(reader.get(), "前").size(), 1u);
  jdcClose(later.get());
  jdcClose(reader.get());
}

}  // namespace
