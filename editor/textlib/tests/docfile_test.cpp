// The translation-document format byte for byte: header, record layout with
// its padding, older versions, refusals of damaged files, and saves that
// fail part-way without touching the old document.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "doc_util.h"
#include "textlib/docfile.h"

using namespace textlib;
using namespace textlib_test;

namespace {

// Builds small documents through the DocFile writer, then checks them as raw bytes and through the
// DocFile reader. WriteSmall makes the two-record file that the tests start from, and ReadRecords
// opens a path, collects records until reading stops and hands back the context's error. The
// damage tests patch a copy of the good bytes with Set16 and Set32 at fixed little-endian offsets,
// write the copy to disk and read it again. The save tests instead follow the temporary file from
// create through finish or delete, checking that the target keeps its old bytes unless the save
// completes.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
// The casts to an unsigned byte matter where plain char is signed: 0xF0 would otherwise widen to a
// negative int and its sign bits would swamp the high byte.
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}
// Stores the low 16 bits, low byte first, without growing the string: 500 becomes F4 01. The
// caller must make sure that at + 1 is inside the string.
void Set16(std::string& b, std::size_t at, int v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// One record copied out of the shared read buffers, so it stays valid after the next read
// overwrites them. Information and phrase data are kept by length and may hold NUL bytes.
struct Read {
  std::int16_t paragraph = 0;
  std::string source, translation, info, phrase;
  int kind = 0, status = 0;
};

// Every record of a file, and the context's error at the end.
std::vector<Read> ReadRecords(const std::string& path, int* error, int* opened = nullptr) {
  std::vector<Read> out;
  DocFile* d = DocFileNew();
  const int ok = DocFileOpen(d, path.c_str());
  if (opened) *opened = ok;
  // DocFileReadRecord is given no buffer sizes, so these must have the full sizes that the
  // format's constants prescribe. A smaller buffer here could be overrun.
  std::vector<char> s(kDocStringBuffer), t(kDocStringBuffer);
  std::vector<std::uint8_t> info(kDocBlockBuffer), phrase(kDocBlockBuffer);
  std::uint8_t extra[kDocExtraHead];
  std::uint32_t ni = 0, np = 0;
  Read r;
  // A failed open skips the loop, so the caller gets an empty list together with the open error. A
  // normal end and a damaged record both just end the loop; only d->error tells them apart.
  while (ok && DocFileReadRecord(d, &r.paragraph, s.data(), t.data(), extra, info.data(), &ni, phrase.data(), &np)) {
    r.source = s.data();
    r.translation = t.data();
    r.info.assign(reinterpret_cast<char*>(info.data()), ni);
    r.phrase.assign(reinterpret_cast<char*>(phrase.data()), np);
    // Low byte first, then narrowed to a signed 16-bit value, so bytes 00 F0 give -4096 rather
    // than 61440. The status below stays unsigned.
    r.kind = static_cast<std::int16_t>(extra[0] | extra[1] << 8);
    r.status = extra[2] | extra[3] << 8;
    out.push_back(r);
  }
  *error = d->error;
  // The error has to be copied out before this call, because it lives in the context being
  // deleted.
  DocFileDelete(d);
  return out;
}

// A small document written through DocFile: two records.
std::string WriteSmall(const std::string& path) {
  // The block lengths fix the offsets the tests rely on: the 192-byte header, 4 bytes of
  // translation settings and 5 of dictionary settings put the first record at 201.
  DocFile* d = DocFileNew();
  EXPECT_EQ(DocFileCreate(d, path.c_str()), 1);
  DocFileWriteTranslationSettings(d, "MODE", 4);
  DocFileWriteDictionarySettings(d, "DICTS", 5);
  DocFileWriteParagraphIndex(d, nullptr, 0);
  DocFileWriteParagraphText(d, nullptr, 0);
  const std::uint8_t extra1[4] = {3, 0, 4, 0}, extra2[4] = {0, 0xF0, 1, 0};
  EXPECT_EQ(DocFileWriteRecord(d, 7, "a", "bc", extra1, "INFO", 4, "PH", 2), 1);
  // The second record covers the edges: a negative paragraph number, a null translation, no
  // information, no phrase data and a kind with its top bit set.
  EXPECT_EQ(DocFileWriteRecord(d, -1, "犬が走る。", nullptr, extra2, nullptr, 0, nullptr, 0), 1);
  DocFileSetDocInfo(d, 1, 0, 2);
  EXPECT_EQ(DocFileFinish(d), 1);
  DocFileDelete(d);
  return ReadFile(path);
}

TEST(DocFile, HeaderAndRecordLayoutAreTheFormatsBytes) {
  TempDir dir;
  const std::string b = WriteSmall(dir.Path("a.jdp"));
  // The checks below index the header directly, so a shorter file must stop the test here instead
  // of being read out of bounds.
  ASSERT_GE(b.size(), 192u);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(b[5], 2);
  // The explicit length of 16 brings the closing NUL into the comparison; bytes 8 to 23 must all
  // match.
  EXPECT_EQ(std::string(b.data() + 8, 16), std::string("WELM Inc. Tokyo\0", 16));
  EXPECT_EQ(U16(b, 24), 4);
  EXPECT_EQ(U16(b, 26), 0);
  EXPECT_EQ(U16(b, 28), 2);
  EXPECT_EQ(b[62], 1);
  // Translation settings first at 192, then the dictionary block.
  EXPECT_EQ(U32(b, 96), 4u);
  EXPECT_EQ(U32(b, 100), 192u);
  EXPECT_EQ(U32(b, 80), 5u);
  EXPECT_EQ(U32(b, 84), 196u);
  EXPECT_EQ(U16(b, 120), 1);  // empty sections: size 0, count 1
  EXPECT_EQ(U32(b, 112), 0u);
  // Record one: 16 + 4 + 2 + 3 = 25 padded to 26, then phrase and info.
  const std::size_t first = U32(b, 68);
  EXPECT_EQ(first, 201u);
  // The total counts the padded head and strings, the phrase data and the information: 26 + 2 + 4
  // = 32, so the second record starts at 233.
  EXPECT_EQ(U32(b, first), 26u + 2 + 4);
  EXPECT_EQ(U32(b, first + 4), 4u);
  EXPECT_EQ(static_cast<std::int16_t>(U16(b, first + 8)), 7);
  // String lengths include the NUL: "a" is stored as 2 and "bc" as 3.
  EXPECT_EQ(U16(b, first + 10), 2);
  EXPECT_EQ(U16(b, first + 12), 3);
  EXPECT_EQ(U16(b, first + 14), 2);
  EXPECT_EQ(b.substr(first + 20, 5), std::string("a\0bc\0", 5));
  // The padding byte: the strings end at an odd 25, and the phrase data starts at the next even
  // offset within the record.
  EXPECT_EQ(b[first + 25], 0);
  EXPECT_EQ(b.substr(first + 26, 6), "PHINFO");
  EXPECT_EQ(U16(b, 72), 2);
  // The size field spans from the first record to the end of the file, so nothing may follow the
  // last record.
  EXPECT_EQ(U32(b, 64), b.size() - first);
  EXPECT_EQ(U16(b, 74), 0);  // reading cursor
}

TEST(DocFile, RecordsReadBackWithEveryField) {
  TempDir dir;
  WriteSmall(dir.Path("a.jdp"));
  // Starts non-zero so that the check for 0 proves ReadRecords really stored a clean result.
  int error = 1;
  auto r = ReadRecords(dir.Path("a.jdp"), &error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].paragraph, 7);
  EXPECT_EQ(r[0].source, "a");
  EXPECT_EQ(r[0].translation, "bc");
  EXPECT_EQ(r[0].info, "INFO");
  EXPECT_EQ(r[0].phrase, "PH");
  EXPECT_EQ(r[0].kind, 3);
  EXPECT_EQ(r[0].status, 4);
  EXPECT_EQ(r[1].paragraph, -1);
  EXPECT_EQ(r[1].source, "犬が走る。");
  EXPECT_EQ(r[1].translation, "");  // absent string reads as empty
  EXPECT_EQ(r[1].kind, static_cast<std::int16_t>(0xF000));
}

// Older versions: the phrase-length field means nothing and the
// information is skipped, every sentence still read.
TEST(DocFile, Versions1And2ReadEverySentence) {
  TempDir dir;
  for (int version : {1, 2}) {
    std::string b = WriteSmall(dir.Path("a.jdp"));
    // As an old writer laid it out: no phrase data, the field holds junk.
    const std::size_t first = U32(b, 68);
    // Keeps the header and settings blocks unchanged, so the first-record offset at 68 still holds
    // for the rebuilt file.
    std::string old = b.substr(0, first);
    std::string rec = b.substr(first, 26) + "INFO";
    // Without the 2 phrase bytes the record is 26 + 4 = 30 long. The total must say so, because
    // the second record now follows directly at that distance.
    Set32(rec, 0, 30);
    // Read as a phrase length this would be 21845, far more than the record holds, so a reader
    // that trusted the field in these versions would fail here.
    Set16(rec, 14, 0x5555);
    std::string rec2 = b.substr(first + 32);
    old += rec + rec2;
    // The records area shrank by 2 bytes, so its size in the header is brought back into step.
    Set32(old, 64, static_cast<std::uint32_t>(rec.size() + rec2.size()));
    old[4] = static_cast<char>(version);
    WriteAll(dir.Path("old.jdp"), old);
    int error = 1;
    auto r = ReadRecords(dir.Path("old.jdp"), &error);
    EXPECT_EQ(error, 0) << version;
    ASSERT_EQ(r.size(), 2u) << version;
    EXPECT_EQ(r[0].source, "a");
    EXPECT_EQ(r[0].info, "");
    EXPECT_EQ(r[0].phrase, "");
    EXPECT_EQ(r[1].source, "犬が走る。");
  }
}

TEST(DocFile, WrongKindSignatureOrVersionIsRefused) {
  TempDir dir;
  const std::string good = WriteSmall(dir.Path("a.jdp"));
  struct Case {
    const char* what;
    std::size_t at;
    char value;
  } cases[] = {{"other editor's kind", 5, 1}, {"signature", 12, 'x'}, {"signature NUL", 23, 'x'},
               {"version 0", 4, 0},           {"version 4", 4, 4},   {"extra head 200", 24, static_cast<char>(200)}};
  // Each case changes one byte of a fresh copy, so a refusal can only come from that byte.
  for (const Case& c : cases) {
    std::string b = good;
    b[c.at] = c.value;
    WriteAll(dir.Path("bad.jdp"), b);
    int error = 0, opened = 1;
    ReadRecords(dir.Path("bad.jdp"), &error, &opened);
    EXPECT_EQ(opened, 0) << c.what;
    EXPECT_EQ(error, common::kErrFileRead) << c.what;
  }
  int error = 0, opened = 1;
  ReadRecords(dir.Path("missing.jdp"), &error, &opened);
  EXPECT_EQ(error, common::kErrFileOpen);
  // One byte short of the 192-byte header.
  WriteAll(dir.Path("short.jdp"), good.substr(0, 191));
  ReadRecords(dir.Path("short.jdp"), &error, &opened);
  EXPECT_EQ(error, common::kErrFileRead);
}

// Lengths that do not hold together end the reading with -2002 after the
// good records.
TEST(DocFile, DamagedRecordsAreRefusedAfterTheGoodOnes) {
  TempDir dir;
  const std::string good = WriteSmall(dir.Path("a.jdp"));
  // The first record is 32 bytes long, so the second one's total field is at 201 + 32 = 233.
  const std::size_t first = U32(good, 68), second = first + 32;
  // The last field is the number of records that must still come back: 1 when only the second
  // record is damaged, and 2 when both are sound but the header's count promises more.
  struct Case {
    const char* what;
    std::size_t at;
    int width;
    std::uint32_t value;
    std::size_t readBefore;
  } cases[] = {
      {"total past the end", second, 4, 0x7FFFFFFF, 1},
      {"total below its parts", second, 4, 10, 1},
      {"information over 10240", first + 4, 4, 20000, 0},
      {"source over 2048", first + 10, 2, 3000, 0},
      {"source without its NUL", first + 10, 2, 1, 0},
      {"phrase past the record", first + 14, 2, 40, 0},
      {"count beyond the file", 72, 2, 500, 2},
      {"first record before the body", 68, 4, 10, 0},
      {"first record past the end", 68, 4, 0xFFFFFF00u, 0},
  };
  for (const Case& c : cases) {
    std::string b = good;
    if (c.width == 2) Set16(b, c.at, static_cast<int>(c.value));
    else Set32(b, c.at, c.value);
    WriteAll(dir.Path("bad.jdp"), b);
    int error = 0;
    auto r = ReadRecords(dir.Path("bad.jdp"), &error);
    EXPECT_EQ(r.size(), c.readBefore) << c.what;
    // Either code is accepted because a bad offset may fail when positioning or at the read that
    // follows.
    EXPECT_TRUE(error == common::kErrFileRead || error == common::kErrFileSeek) << c.what << " " << error;
  }
}

TEST(DocFile, AFileCutAnywhereReadsAPrefixAndReportsIt) {
  TempDir dir;
  const std::string good = WriteSmall(dir.Path("a.jdp"));
  // Covers cuts inside the header, the settings blocks and both records. Even the loss of the last
  // byte must cost the whole second record, hence fewer than 2.
  for (std::size_t n = 0; n < good.size(); ++n) {
    WriteAll(dir.Path("cut.jdp"), good.substr(0, n));
    int error = 0, opened = 0;
    auto r = ReadRecords(dir.Path("cut.jdp"), &error, &opened);
    EXPECT_LT(r.size(), 2u) << n;
    EXPECT_EQ(error, common::kErrFileRead) << n;
  }
}

TEST(DocFile, SectionsOverTheirRoomOrPastTheFileAreErrors) {
  TempDir dir;
  std::string b = WriteSmall(dir.Path("a.jdp"));
  DocFile* d = DocFileNew();
  ASSERT_EQ(DocFileOpen(d, dir.Path("a.jdp").c_str()), 1);
  char buf[16];
  EXPECT_EQ(DocFileReadTranslationSettings(d, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "MODE");
  EXPECT_EQ(DocFileReadDictionarySettings(d, buf, 3), -1);  // over its room
  EXPECT_EQ(d->error, common::kErrFileRead);
  // The refused dictionary block does not block later reads: the empty index still returns its
  // size of 0, distinct from the -1 of a failure.
  EXPECT_EQ(DocFileReadParagraphIndex(d, buf, sizeof buf), 0);
  DocFileDelete(d);
  Set32(b, 96, 8);
  // Claims 8 bytes starting 4 before the end, so the section runs 4 past the file. The open still
  // succeeds; the range is refused only when the section is read.
  Set32(b, 100, static_cast<std::uint32_t>(b.size() - 4));
  WriteAll(dir.Path("b.jdp"), b);
  d = DocFileNew();
  ASSERT_EQ(DocFileOpen(d, dir.Path("b.jdp").c_str()), 1);
  EXPECT_EQ(DocFileReadTranslationSettings(d, buf, sizeof buf), -1);
  DocFileDelete(d);
}

// A failure at any write of a save: the old document is there, whole, and
// no temporary is left; the error is the write error.
TEST(DocFile, AFailedWriteAtAnyPointKeepsTheOldDocument) {
  TempDir dir;
  const std::string path = dir.Path("a.jdp");
  const std::string old = WriteSmall(path);
  int failures = 0;
  // Has no upper bound: each round fails one write later, until nth exceeds the writes a save
  // makes and the save succeeds.
  for (int nth = 1;; ++nth) {
    DocFileInjectWriteFault(nth, ENOSPC);
    DocFile* d = DocFileNew();
    int ok = DocFileCreate(d, path.c_str());
    ok = ok && DocFileWriteTranslationSettings(d, "NEWMODE", 7);
    const std::uint8_t extra[4] = {};
    // After the first failure the ok chain skips all further steps, including the finish, so
    // DocFileDelete alone must then clear the temporary.
    for (int i = 0; ok && i < 3; ++i) ok = DocFileWriteRecord(d, 0, "new", "neu", extra, "I", 1, nullptr, 0);
    ok = ok && DocFileFinish(d);
    const int error = d->error;
    DocFileDelete(d);
    // Disarms the fault before anything else is written, since it is not tied to one context.
    DocFileInjectWriteFault(0, 0);
    if (ok) break;
    ++failures;
    EXPECT_EQ(error, common::kErrFileWrite) << nth;
    EXPECT_EQ(TextLastError(), common::kErrFileWrite) << nth;
    EXPECT_EQ(ReadFile(path), old) << nth;
    EXPECT_FALSE(std::filesystem::exists(path + kDocSaveSuffix)) << nth;
  }
  EXPECT_GE(failures, 6);  // header, blocks, three records, header again, flush, sync
  int error = 1;
  // Three records instead of the old two show that the successful last round really replaced the
  // document.
  EXPECT_EQ(ReadRecords(path, &error).size(), 3u);
  EXPECT_EQ(error, 0);
}

TEST(DocFile, AStaleTemporaryIsReplacedAndAnUnfinishedSaveLeavesNone) {
  TempDir dir;
  const std::string path = dir.Path("a.jdp");
  WriteAll(path + kDocSaveSuffix, "stale junk from a crash");
  const std::string good = WriteSmall(path);
  EXPECT_FALSE(std::filesystem::exists(path + kDocSaveSuffix));
  DocFile* d = DocFileNew();
  ASSERT_EQ(DocFileCreate(d, path.c_str()), 1);
  EXPECT_TRUE(std::filesystem::exists(path + kDocSaveSuffix));
  DocFileDelete(d);  // abandoned
  EXPECT_FALSE(std::filesystem::exists(path + kDocSaveSuffix));
  EXPECT_EQ(ReadFile(path), good);
  d = DocFileNew();
  EXPECT_EQ(DocFileCreate(d, dir.Path("no/such/folder.jdp").c_str()), 0);
  EXPECT_EQ(d->error, common::kErrFileOpen);
  DocFileDelete(d);
  // A target that cannot be replaced (a folder): the rename error, the
  // temporary gone.
  std::filesystem::create_directories(dir.Path("folder.jdp/inside"));
  // Creating succeeds because only the temporary beside the folder is opened; the clash with the
  // target first shows at the rename in DocFileFinish.
  d = DocFileNew();
  ASSERT_EQ(DocFileCreate(d, dir.Path("folder.jdp").c_str()), 1);
  EXPECT_EQ(DocFileFinish(d), 0);
  EXPECT_EQ(d->error, common::kErrFileRename);
  DocFileDelete(d);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("folder.jdp") + kDocSaveSuffix));
}

}  // namespace
