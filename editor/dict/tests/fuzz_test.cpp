// Damaged record files: random bytes changed, files cut short, counts and
// offsets made large. Opening, walking and finding answer with a code, never
// a crash, a hang or an allocation the file does not justify.
#include <random>

#include "dict/examdic.h"
#include "dict/refdic.h"
#include "dict_test_util.h"

namespace {

using dicttest::ByteFile;

// Opens a damaged copy, walks it both ways and finds a few keys.
void exercise(const std::string& path) {
  ByteFile f;
  if (f.Open(path, "r") != 0) return;
  int steps = 0;
  for (int r = f.First(); r == 1 && steps < 100000; r = f.Next()) {
    char buf[64];
    int n = sizeof buf;
    f.GetKey(&n, buf);
    ++steps;
  }
  for (int r = 1; r == 1 && steps < 200000; r = f.Prev()) ++steps;
  for (const char* k : {"a", "k5", "k50", "zzz", ""}) {
    f.Find(k);
    f.Next();
    f.Prev();
  }
  f.Close();
  // An update over the damage either refuses to open or works on its copy.
  if (f.Open(path, "r+") == 0) {
    dicttest::put(f, "k5x", 1);
    f.Close();
  }
}

TEST(RecordFileFuzz, DamagedFilesGiveCodes) {
  dicttest::TempDir t;
  const std::string good = t.file("good.idx");
  {
    ByteFile f;
    ASSERT_EQ(f.Open(good, "w+", 8, 4, 8), 0);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(dicttest::put(f, "k" + std::to_string(i), i), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  const std::string bytes = dicttest::readAll(good);
  std::mt19937 rng(6101);
  const std::string bad = t.file("bad.idx");
  for (int round = 0; round < 3000; ++round) {
    std::string s = bytes;
    int kind = round % 4;
    if (kind == 0) {
      for (int i = 0; i < 1 + static_cast<int>(rng() % 8); ++i) s[rng() % s.size()] = static_cast<char>(rng());
    } else if (kind == 1) {
      s.resize(rng() % s.size());
    } else if (kind == 2) {
      // A header or directory word made huge or negative.
      std::size_t at = rng() % 2 ? 4 * (rng() % 9) : s.size() - 4 * (1 + rng() % 40);
      std::uint32_t v = rng() % 2 ? 0xFFFFFFF0u - rng() % 64 : rng();
      for (int b = 0; b < 4; ++b) s[at + b] = static_cast<char>(v >> (8 * b));
    } else {
      // A word inside a block: key offsets, lengths and counts.
      std::size_t at = 36 + 4 * (rng() % 60);
      std::uint32_t v = rng() % 3 == 0 ? rng() : rng() % 400;
      for (int b = 0; b < 4; ++b) s[at + b] = static_cast<char>(v >> (8 * b));
    }
    dicttest::writeAll(bad, s);
    exercise(bad);
  }
}

// Damaged data files of reference and example dictionaries: records whose
// lengths, offsets and texts point anywhere give no entry, never a crash.
TEST(DictDataFuzz, DamagedRecordsGiveNoEntry) {
  dicttest::TempDir t;
  const std::string ref = t.file("waei"), exam = t.file("corpus");
  {
    dict::CWaeiDic w;
    ASSERT_EQ(w.Open(ref, dict::CRefDic::kCreate), 0);
    for (int i = 0; i < 30; ++i)
      ASSERT_EQ(w.AddRecord("k" + std::to_string(i), 1,
                            dict::refBuildRecord({{10, "k" + std::to_string(i)}, {15, "よみ"}, {30, "gloss"}})),
                0);
    ASSERT_EQ(w.Close(), 0);
    dict::CExamDic e;
    ASSERT_EQ(e.Create(exam, false, 1), 0);
    for (int i = 0; i < 30; ++i) ASSERT_GT(e.AddRecord("例文", "an example", "note", {"k" + std::to_string(i), "x"}, {"y"}), 0);
    ASSERT_EQ(e.Close(), 0);
  }
  const std::string refData = dicttest::readAll(ref + ".wed"), examData = dicttest::readAll(exam + ".cdt");
  std::mt19937 rng(6103);
  for (int round = 0; round < 1500; ++round) {
    std::string r = refData, x = examData;
    for (int i = 0; i < 1 + static_cast<int>(rng() % 6); ++i) {
      r[256 + rng() % (r.size() - 256)] = static_cast<char>(rng());
      x[256 + rng() % (x.size() - 256)] = static_cast<char>(rng());
    }
    if (round % 5 == 0) {
      r.resize(256 + rng() % (r.size() - 256));
      x.resize(256 + rng() % (x.size() - 256));
    }
    dicttest::writeAll(ref + ".wed", r);
    dicttest::writeAll(exam + ".cdt", x);
    dict::CWaeiDic w;
    ASSERT_EQ(w.Open(ref, dict::CRefDic::kRead), 0);
    for (int k = w.First(); k == 1; k = w.Next()) {
      if (auto e = w.ReadRecord()) e->GetJoinedForms();
    }
    dict::CExamDic e;
    ASSERT_EQ(e.OpenRead(exam, false), 0);
    for (const dict::ExamHit& h : e.Search({"x", "y"})) e.ReadRecordAt(h);
    for (const dict::ExamHit& h : e.ListAll()) e.ReadRecordAt(h);
  }
}

}  // namespace
