/*
 * Exercises the work store through its public calls and its visible fields: records that are
 * inserted, updated, parked, restored and dropped by position, and paragraphs kept in a table over
 * a text pool. Each test holds a WorkFolder while its stores are open, because the folder and the
 * name prefix are settings shared by all stores rather than part of one. Results are checked both
 * by reading records back and by looking at offsets, capacity and file end, so a change of the
 * slot layout or growth rule shows up here even when the data survives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"
#include "textlib/workstore.h"
#include "work_util.h"

using namespace textlib;
using namespace textlib_test;

TEST(WorkStore, NameInTheWorkFolderAndDeletedOnClose) {
  WorkFolder folder;
  EXPECT_EQ(WorkStorePath(7), folder.dir.path() + "/work/#JE00007");
  WorkStore* s = WorkStoreOpen(7, true);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(std::filesystem::exists(s->path));
  WorkStoreClose(s);
  EXPECT_FALSE(std::filesystem::exists(folder.dir.path() + "/work/#JE00007"));
  WorkStoreSetPrefix("#EJ");
  // The number fills exactly five digits, so only the last five of a longer one are kept: 123456
  // gives 23456.
  EXPECT_EQ(WorkStorePath(123456), folder.dir.path() + "/work/#EJ23456");
  // Null brings back the default prefix. The setting outlives this test, so it has to be undone
  // here.
  WorkStoreSetPrefix(nullptr);
  WorkStoreSetFolder("");
  EXPECT_EQ(WorkStorePath(3), "#JE00003");
  // Opening does not create the folder, so a missing one makes the open fail with null.
  WorkStoreSetFolder((folder.dir.path() + "/missing").c_str());
  EXPECT_EQ(WorkStoreOpen(1, false), nullptr);
}

TEST(WorkStore, SlotsGrowInPlaceOrMoveToTheEnd) {
  WorkFolder folder;
  WorkStore* s = WorkStoreOpen(1, false);
  const std::string a(40, 'a'), b(30, 'b');
  ASSERT_EQ(WorkStoreInsertRecord(s, -1, 5, a.data(), 10, b.data(), 23), 1);
  // Both parts share one slot, rounded up to a multiple of 32 bytes: 10 + 23 = 33 takes 64.
  EXPECT_EQ(s->fileEnd, 64u);
  ASSERT_EQ(WorkStoreInsertRecord(s, 0, 6, nullptr, 0, nullptr, 0), 1);  // an empty record takes no space
  EXPECT_EQ(s->fileEnd, 64u);
  // 20 + 12 = 32 bytes still fit the 64-byte slot, so the record stays at offset 0.
  ASSERT_EQ(WorkStoreUpdateRecord(s, 0, a.data(), 20, b.data(), 12), 1);
  EXPECT_EQ(s->index[0].offset, 0u);
  EXPECT_EQ(s->fileEnd, 64u);
  // 40 + 30 = 70 bytes need a 96-byte slot, which goes at the end: offset 64, new end 64 + 96 =
  // 160. The old slot becomes dead space.
  ASSERT_EQ(WorkStoreUpdateRecord(s, 0, a.data(), 40, b.data(), 30), 1);
  EXPECT_EQ(s->index[0].offset, 64u);
  EXPECT_EQ(s->fileEnd, 160u);
  EXPECT_EQ(WorkStoreUpdateRecord(s, 2, a.data(), 1, nullptr, 0), 0);
  EXPECT_EQ(Record(s, 0), (Rec{5, a, b}));
  EXPECT_EQ(Record(s, 1), (Rec{6, "", ""}));
  WorkStoreClose(s);
}

TEST(WorkStore, ReadTakesEachBuffersCapacity) {
  WorkFolder folder;
  WorkStore* s = WorkStoreOpen(1, false);
  WorkStoreInsertRecord(s, -1, 3, "info", 4, "phrases", 7);
  char first[8] = "xxxxxxx", second[4] = "yyy";
  std::uint32_t n1 = 99, n2 = 99;
  std::int16_t key = 0;
  // The first buffer is large enough, but 7 bytes do not fit the second one's 4, and both must be
  // left untouched.
  EXPECT_EQ(WorkStoreReadRecord(s, 0, &key, first, sizeof first, &n1, second, sizeof second, &n2), 0);
  EXPECT_EQ(s->error, common::kErrBufferTooSmall);
  EXPECT_STREQ(first, "xxxxxxx");  // nothing copied
  EXPECT_STREQ(second, "yyy");
  // A null buffer of capacity 0 skips that part without failing and still reports its length.
  EXPECT_EQ(WorkStoreReadRecord(s, 0, &key, first, sizeof first, &n1, nullptr, 0, &n2), 1);
  EXPECT_EQ(s->error, 0);
  EXPECT_EQ(std::string(first, n1), "info");
  EXPECT_EQ(n2, 7u);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(WorkStoreReadRecord(s, 1, &key, first, sizeof first, &n1, nullptr, 0, &n2), 0);
  WorkStoreClose(s);
}

TEST(WorkStore, DeleteParksAndMoveRestoresTheOrder) {
  WorkFolder folder;
  WorkStore* s = WorkStoreOpen(1, false);
  for (int i = 0; i < 5; ++i) InsertNumbered(s, i - 1, i);
  EXPECT_EQ(WorkStoreDeleteRecord(s, 5), -1);
  // The result is the number of records left, here 4 of 5.
  EXPECT_EQ(WorkStoreDeleteRecord(s, 2), 4);
  EXPECT_EQ(Keys(s), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(WorkStoreDeleteRecord(s, 0), 3);
  // Inserting while entries are parked keeps them.
  InsertNumbered(s, 2, 9);
  // Parked records come back last in, first out. Record 0 was parked last and returns first, after
  // position -1, which is the front; record 2 then goes after position 1. Undoing deletions
  // therefore has to run in reverse order.
  EXPECT_EQ(WorkStoreMoveRecord(s, -1), 5);
  EXPECT_EQ(WorkStoreMoveRecord(s, 1), 6);
  EXPECT_EQ(Keys(s), (std::vector<int>{0, 1, 2, 3, 4, 9}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Record(s, i).first, "record " + std::to_string(i));
  EXPECT_EQ(WorkStoreMoveRecord(s, 0), -1);  // nothing parked
  EXPECT_EQ(WorkStoreMoveRecord(s, 6), -1);
  EXPECT_EQ(WorkStoreDropRecord(s, 5), 5);
  EXPECT_EQ(Keys(s), (std::vector<int>{0, 1, 2, 3, 4}));
  WorkStoreClose(s);
}

TEST(WorkStore, IndexDoublesAt257) {
  WorkFolder folder;
  WorkStore* s = WorkStoreOpen(1, false);
  // Empty records take no file space, so this loop fills the index alone.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(WorkStoreInsertRecord(s, i - 1, 0, nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(s->capacity, 256u);
  ASSERT_EQ(WorkStoreInsertRecord(s, 255, 0, nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(s->capacity, 512u);
  // The position to insert after must exist; with 257 records, 300 does not.
  EXPECT_EQ(WorkStoreInsertRecord(s, 300, 0, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(s->error, common::kErrBadArgument);
  WorkStoreClose(s);
}

TEST(WorkStore, CompactsWhenDeadSpacePassesLiveData) {
  WorkFolder folder;
  WorkStore* s = WorkStoreOpen(1, false);
  for (int i = 0; i < 6; ++i) InsertNumbered(s, i - 1, i);
  WorkStoreDeleteRecord(s, 1);  // parked: must survive the compaction
  const std::string grown(100, 'g');
  std::uint32_t compactions = 0;
  for (int round = 0; round < 4; ++round)
    for (int i = 0; i < 5; ++i) {
      // The first part grows by 100 bytes a round, from 100 to 400, so every update outgrows its
      // slot and leaves the old one dead.
      std::string info = grown + std::string(static_cast<std::size_t>(round) * 100, 'r');
      ASSERT_EQ(WorkStoreUpdateRecord(s, i, info.data(), static_cast<std::uint32_t>(info.size()), "p", 1), 1);
      // Must hold after every single update, not just at the end: dead space may equal the live
      // data but not exceed it.
      ASSERT_LE(s->fileEnd - WorkStoreLiveBytes(s), WorkStoreLiveBytes(s));
      compactions = s->compactions;
    }
  EXPECT_GT(compactions, 0u);
  EXPECT_EQ(std::filesystem::file_size(s->path), s->fileEnd);
  EXPECT_FALSE(std::filesystem::exists(s->path + ".tmp"));
  EXPECT_EQ(Keys(s), (std::vector<int>{0, 2, 3, 4, 5}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Record(s, i).first, grown + std::string(300, 'r'));
  // The parked record comes back with its data.
  ASSERT_EQ(WorkStoreMoveRecord(s, 0), 6);
  // Position 0 holds key 0, so the restored record lands at 1. Its text was never rewritten, which
  // shows that compaction carried it over and kept its offset right.
  EXPECT_EQ(Record(s, 1), (Rec{1, "record 1", "phrases 1"}));
  WorkStoreClose(s);
}

TEST(WorkStore, Paragraphs) {
  WorkFolder folder;
  WorkStore* s = WorkStoreOpen(1, true);
  TextBuf t{}, out{};
  TextBufInit(&t);
  TextBufInit(&out);
  // An empty first paragraph means the text has no head, so head stays -1 and the paragraph gets
  // index 0.
  EXPECT_EQ(WorkStoreAddParagraph(s, &t), 0);  // an empty first paragraph
  EXPECT_EQ(s->head, -1);
  // A successful read returns the index of the next paragraph, and 0 ends the walk, as the read at
  // index 2 shows.
  EXPECT_EQ(WorkStoreGetParagraph(s, 0, &out), 1);
  EXPECT_EQ(out.length, 0u);
  TextBufAppend(&t, "<p>", 3);
  EXPECT_EQ(WorkStoreAddParagraph(s, &t), 1);
  EXPECT_EQ(WorkStoreGetParagraph(s, 1, &out), 2);
  EXPECT_EQ(std::string(out.data, out.length), "<p>");
  EXPECT_EQ(WorkStoreGetParagraph(s, 2, &out), 0);
  TextBufClear(&t);
  TextBufAppend(&t, "</body>", 7);
  EXPECT_EQ(WorkStoreSetTail(s, &t), 0);
  EXPECT_EQ(WorkStoreGetTail(s, &out), 2);
  EXPECT_EQ(std::string(out.data, out.length), "</body>");
  // Two paragraphs and the tail make three table entries of 8 bytes.
  EXPECT_EQ(WorkStoreParagraphTableBytes(s), 24u);
  EXPECT_EQ(WorkStoreAppendText(s, "x", 0), -1);
  // A table loaded from a document with an entry outside the pool.
  ASSERT_EQ(WorkStoreReserveParagraphs(s, 33), 1);
  EXPECT_EQ(s->paragraphCount, 5u);
  s->paragraphs[4] = ParagraphEntry{2, 1000};
  EXPECT_EQ(WorkStoreGetParagraph(s, 4, &out), 0);
  WorkStoreClose(s);

  s = WorkStoreOpen(2, true);
  TextBufClear(&t);
  TextBufAppend(&t, "<html>", 6);
  EXPECT_EQ(WorkStoreAddParagraph(s, &t), -1);  // a first paragraph with text is the head
  EXPECT_EQ(s->head, 0);
  EXPECT_EQ(WorkStoreGetHead(s, &out), 2);
  // The two indexes are stored as given, although the table has no such entries yet.
  WorkStoreSetHeadTail(s, 3, 4);
  std::int16_t h, tl;
  WorkStoreGetHeadTail(s, &h, &tl);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(tl, 4);
  EXPECT_EQ(WorkStoreReservePool(s, 100), 1);
  WorkStoreClose(s);
  WorkStore* plain = WorkStoreOpen(3, false);
  // Opened without paragraph support, the store refuses the paragraph. The -1 is the same value
  // that a head gives above, so the result alone does not tell the two apart.
  EXPECT_EQ(WorkStoreAddParagraph(plain, &t), -1);
  // Reserving reports success here too but leaves the table empty.
  EXPECT_EQ(WorkStoreReserveParagraphs(plain, 80), 1);
  EXPECT_EQ(plain->paragraphCount, 0u);
  WorkStoreClose(plain);
  TextBufFree(&t);
  TextBufFree(&out);
}
