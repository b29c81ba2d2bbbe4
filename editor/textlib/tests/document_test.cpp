// Documents through a control's model: saved, opened in a fresh one and
// saved again byte for byte; ".jdk" locking; the saved range; the
// messages; damaged files; the bilingual text file; and saves killed at
// random moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "doc_util.h"
#include "textlib/docfile.h"

using namespace textlib;
using namespace textlib_test;

namespace {

// Marks positions from..to of a side as one phrase.
void Mark(TestHost& h, int n, int side, int from, int to, int kind) {
  for (int p = from; p <= to; ++p) h.store.SetPhraseMark(n, p, kind, side, 1);
  h.store.CommitLine();
}

// A document with everything a save keeps: kinds and statuses, paragraph
// numbers, information blocks, phrase marks on both sides (collected at save
// and kept in the work record), an HTML sentence's tags, the paragraph
// table and pool, head, tail and the HTML flag.
void Fill(TestHost& h) {
  ASSERT_EQ(h.Add("犬が走る。", "A dog runs.", 0x0003, 0x4, 0, std::string("\x01\x02\xFF\x00info", 8)), 1);
  ASSERT_EQ(h.Add("猫が鳴く。", "A cat mews.", WithLineKind(0, kLineKindHeading), kStatusChanged, 1), 1);
  Mark(h, 2, 0, 1, 2, 2);
  Mark(h, 2, 1, 3, 5, 2);
  // Phrase data kept in the work record: one span, 鳥 on "bird".
  const std::string phrase("\x12\x00\x01\x00\x00\x00" "\x04\x00\x00\x00\x01\x00\x01\x00\x03\x00\x06\x00", 18);
  ASSERT_EQ(h.Add("鳥が飛ぶ。", "A bird flies.", 0, 0, 1, "bird info", phrase), 1);
  LineString tagged;
  const int list = h.phrases.ParseTaggedText("<A HREF=\"x.htm\">リンク</A>を押す。", &tagged);
  ASSERT_GT(list, 0);
  textlib::LineString empty("");
  SentenceItem item{0, kStatusChanged};
  ASSERT_EQ(h.store.InsertPair(3, &tagged, &empty, &item, 2, static_cast<std::int16_t>(list)), 0);
  ASSERT_EQ(h.Add("", "", WithLineKind(0, kLineKindUntranslated), kStatusLocked, -1), 1);
  TextBuf para{};
  TextBufAppend(&para, "<HTML><BODY>", 12);
  WorkStoreAddParagraph(h.work, &para);
  TextBufClear(&para);
  TextBufAppend(&para, "<P>", 3);
  WorkStoreAddParagraph(h.work, &para);
  TextBufClear(&para);
  TextBufAppend(&para, "</BODY></HTML>", 14);
  WorkStoreSetTail(h.work, &para);
  TextBufFree(&para);
  h.html = 1;
}

// Saves the filled document at path.
void SaveFilled(const std::string& path) {
  TestHost h(9);
  ASSERT_NO_FATAL_FAILURE(Fill(h));
  ASSERT_EQ(SaveDocument(h, path.c_str(), 0, 9999), 0);
}

TEST(Document, SavedOpenedInAFreshControlAndSavedAgainGivesTheSameBytes) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("a.jdp"), b = folder.dir.Path("b.jdp");
  std::string first;
  {
    TestHost h(1);
    ASSERT_NO_FATAL_FAILURE(Fill(h));
    ASSERT_EQ(SaveDocument(h, a.c_str(), 0, 9999), 0);
    EXPECT_EQ(h.LastStatus(), kMsgSaved);
    EXPECT_EQ(h.wait, 0);
    EXPECT_EQ(h.beeps, 0);
    first = ReadFile(a);
  }
  TestHost g(2);
  EXPECT_EQ(ReadTranslationFile(g, a.c_str(), 0, 0), 5);
  EXPECT_EQ(g.status.back(), (std::pair<unsigned, long>{kMsgSentencesRead, 5}));
  EXPECT_EQ(g.wait, 0);
  EXPECT_EQ(g.update, 0);
  EXPECT_TRUE(g.errors.empty());
  EXPECT_EQ(g.settings.loadedMode, "MODE-BLOCK");
  EXPECT_EQ(g.settings.loadedDicts, "DICT-BLOCK");
  EXPECT_EQ(g.settings.applied, 1);
  ASSERT_EQ(g.store.GetCount(), 5);
  EXPECT_EQ(g.Text(1, 0), "犬が走る。");
  EXPECT_EQ(g.Text(2, 1), "A cat mews.");
  EXPECT_EQ(g.store.GetSentenceValue(1), 3);
  EXPECT_EQ(LineKindOf(g.store.GetSentenceValue(2)), kLineKindHeading);
  EXPECT_EQ(g.store.GetSentenceStatus(5), kStatusLocked);
  EXPECT_EQ(g.Work(1).first, std::string("\x01\x02\xFF\x00info", 8));
  EXPECT_EQ(g.Work(2).key, 1);
  EXPECT_EQ(g.Work(5).key, -1);
  EXPECT_EQ(g.store.GetPhraseKind(2, 1, 0, 1), 2);
  EXPECT_EQ(g.store.GetPhraseKind(3, 1, 0, 1), 4);
  EXPECT_EQ(g.store.GetPhraseKind(3, 4, 1, 1), 4);
  EXPECT_EQ(g.store.GetPhraseKind(3, 2, 1, 1), 0);
  EXPECT_GT(g.store.GetTagList(4), 0);
  EXPECT_EQ(g.html, 1);
  std::int16_t head = 0, tail = 0;
  WorkStoreGetHeadTail(g.work, &head, &tail);
  EXPECT_EQ(head, 0);
  EXPECT_EQ(tail, 2);
  TextBuf p{};
  EXPECT_EQ(WorkStoreGetParagraph(g.work, 1, &p), 2);
  EXPECT_STREQ(p.data, "<P>");
  TextBufFree(&p);
  // The restored tags come back around their text.
  LineString line;
  g.store.GetLine(4, &line, 0);
  EXPECT_EQ(g.phrases.RestoreTags(4, &line, 0), 0);
  EXPECT_STREQ(line.ToSjis(), "<A HREF=\"x.htm\">リンク</A>を押す。");
  ASSERT_EQ(SaveDocument(g, b.c_str(), 1, 5), 0);
  EXPECT_EQ(ReadFile(b), first);
}

TEST(Document, JdkLocksTheTranslatedSentencesAndStoresNoInformation) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("a.jdp");
  ASSERT_NO_FATAL_FAILURE(SaveFilled(a));
  TestHost g(2);
  ASSERT_EQ(ReadTranslationFile(g, a.c_str(), 0, 1), 5);
  const std::uint16_t expected[] = {0x4 | kStatusLocked, kStatusChanged | kStatusLocked, kStatusLocked,
                                    kStatusChanged, kStatusLocked};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(g.store.GetSentenceStatus(n), expected[n - 1]) << n;
    EXPECT_EQ(g.Work(n).first, "") << n;
    EXPECT_EQ(g.Work(n).second, "") << n;
  }
  EXPECT_EQ(g.store.GetPhraseKind(2, 1, 0, 1), 2);  // phrase data still applied
}

TEST(Document, EdgeCasesOfSavingAndReading) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("a.jdp");
  TestHost h(1);
  // An empty document: count 0, offset 0; reading it inserts nothing.
  ASSERT_EQ(SaveDocument(h, a.c_str(), 0, 0), 0);
  const std::string empty = ReadFile(a);
  EXPECT_EQ(empty.substr(64, 4), std::string(4, '\0'));
  EXPECT_EQ(empty.substr(68, 4), std::string(4, '\0'));
  EXPECT_EQ(empty.substr(72, 2), std::string(2, '\0'));
  {
    TestHost g(2);
    EXPECT_EQ(ReadTranslationFile(g, a.c_str(), 0, 0), 0);
    EXPECT_EQ(g.LastStatus(), kMsgNothingRead);
    EXPECT_EQ(g.store.GetCount(), 0);
  }
  // First 5 and last 3 writes sentence 3 only.
  for (int i = 1; i <= 6; ++i) {
    const std::string s = "文" + std::to_string(i) + "。";
    ASSERT_EQ(h.Add(s.c_str(), "", 0, 0, 0), 1);
  }
  ASSERT_EQ(SaveDocument(h, a.c_str(), 5, 3), 0);
  {
    TestHost g(2);
    EXPECT_EQ(ReadTranslationFile(g, a.c_str(), 0, 0), 1);
    EXPECT_EQ(g.Text(1, 0), "文3。");
  }
  // Inserting after sentence 2 of a document; an empty one loses its
  // placeholder sentence.
  ASSERT_EQ(SaveDocument(h, a.c_str(), 1, 2), 0);
  {
    TestHost g(2);
    ASSERT_EQ(g.Add("", "", 0, 0, 0), 1);
    EXPECT_EQ(ReadTranslationFile(g, a.c_str(), 5, 0), 2);
    EXPECT_EQ(g.store.GetCount(), 2);
    EXPECT_EQ(g.Text(1, 0), "文1。");
  }
}

TEST(Document, MessagesOfRefusalsAndBlocks) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("a.jdp");
  ASSERT_NO_FATAL_FAILURE(SaveFilled(a));
  // The other editor's kind: -2002, its message through the error code.
  std::string b = ReadFile(a);
  b[5] = 1;
  WriteAll(folder.dir.Path("ej.jdp"), b);
  {
    TestHost g(2);
    EXPECT_EQ(ReadTranslationFile(g, folder.dir.Path("ej.jdp").c_str(), 0, 0), 0);
    ASSERT_EQ(g.errors.size(), 1u);
    EXPECT_EQ(g.errors[0], (std::pair<long, unsigned>{common::kErrFileRead, kMsgOpenErrorNumber}));
    EXPECT_EQ(g.beeps, 1);
    EXPECT_EQ(TextLastError(), common::kErrFileRead);
  }
  // Refused blocks warn and change nothing; a failed dictionary list is
  // reloaded from the profile.
  {
    TestHost g(2);
    g.settings.refuseMode = true;
    g.settings.failApply = true;
    EXPECT_EQ(ReadTranslationFile(g, a.c_str(), 0, 0), 5);
    EXPECT_EQ(g.warnings, (std::vector<unsigned>{kMsgModeBlockRefused, kMsgDictionaryBlockRefused}));
    EXPECT_EQ(g.settings.applied, 0);
    EXPECT_EQ(g.settings.reloaded, 1);
  }
  // A document saved without settings (empty blocks) keeps the settings in
  // force: nothing is loaded, applied or refused.
  {
    TestHost w(1);
    w.withSettings = false;
    ASSERT_EQ(w.Add("文。", "A sentence.", 0, 0, 0), 1);
    ASSERT_EQ(SaveDocument(w, folder.dir.Path("bare.jdp").c_str(), 0, 9), 0);
    TestHost g(2);
    g.settings.refuseMode = g.settings.refuseDicts = true;
    EXPECT_EQ(ReadTranslationFile(g, folder.dir.Path("bare.jdp").c_str(), 0, 0), 1);
    EXPECT_TRUE(g.warnings.empty());
    EXPECT_EQ(g.settings.applied, 0);
    EXPECT_EQ(g.settings.reloaded, 0);
  }
  // A save into a folder that is not there: the open error.
  TestHost h(1);
  EXPECT_EQ(SaveDocument(h, folder.dir.Path("none/x.jdp").c_str(), 0, 9), common::kErrFileOpen);
  EXPECT_EQ(h.errors.back(), (std::pair<long, unsigned>{common::kErrFileOpen, kMsgOpenErrorNumber}));
}

// More than 31 phrases keep the first 31 with 40295; the save goes on.
TEST(Document, BrokenPhraseDataAtSaveIsReportedAndSavingGoesOn) {
  WorkFolder folder;
  TestHost h(1);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "犬。";
  ASSERT_EQ(h.Add(text.c_str(), "", 0, kStatusChanged, 0), 1);
  for (int i = 0; i < 40; ++i) Mark(h, 1, 0, 2 * i + 1, 2 * i + 1, 1 + i % 5);
  ASSERT_EQ(SaveDocument(h, folder.dir.Path("a.jdp").c_str(), 0, 1), 0);
  EXPECT_EQ(h.status.front().first, kMsgPhraseCleared);
  EXPECT_EQ(h.LastStatus(), kMsgPhraseCleared);
  EXPECT_EQ(h.beeps, 1);
  TestHost g(2);
  ASSERT_EQ(ReadTranslationFile(g, folder.dir.Path("a.jdp").c_str(), 0, 0), 1);
  EXPECT_EQ(g.store.GetPhraseKind(1, 61, 0, 1), 1);   // phrase 31
  EXPECT_EQ(g.store.GetPhraseKind(1, 63, 0, 1), 0);   // phrase 32 dropped
}

// A failed save: 40007, the write error, the old document untouched.
TEST(Document, ASaveFailingAtEachWriteKeepsTheOldDocument) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("a.jdp");
  TestHost h(1);
  ASSERT_NO_FATAL_FAILURE(Fill(h));
  ASSERT_EQ(SaveDocument(h, a.c_str(), 0, 2), 0);
  const std::string old = ReadFile(a);
  for (int nth = 1; nth < 100; ++nth) {
    DocFileInjectWriteFault(nth, ENOSPC);
    h.status.clear();
    const int r = SaveDocument(h, a.c_str(), 0, 9999);
    DocFileInjectWriteFault(0, 0);
    if (r == 0) break;
    EXPECT_EQ(r, common::kErrFileWrite) << nth;
    // The header placeholder is written by the create step: its failure is
    // an open failure; any later one fails the save.
    const unsigned fallback = nth == 1 ? kMsgOpenErrorNumber : kMsgWriteErrorNumber;
    EXPECT_EQ(h.LastStatus(), nth == 1 ? 0u : kMsgSaveFailed) << nth;
    EXPECT_EQ(h.errors.back(), (std::pair<long, unsigned>{common::kErrFileWrite, fallback})) << nth;
    EXPECT_EQ(ReadFile(a), old) << nth;
    EXPECT_FALSE(std::filesystem::exists(a + kDocSaveSuffix)) << nth;
  }
  TestHost g(2);
  EXPECT_EQ(ReadTranslationFile(g, a.c_str(), 0, 0), 5);
}

// Damaged documents: whatever is read before the damage stays, the error
// is shown, nothing is written.
TEST(Document, ADamagedDocumentKeepsWhatWasReadBeforeTheDamage) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("a.jdp");
  ASSERT_NO_FATAL_FAILURE(SaveFilled(a));
  const std::string good = ReadFile(a);
  for (std::size_t cut = good.size() - 1; cut > 192; cut -= 7) {
    const std::string path = folder.dir.Path("cut.jdp");
    WriteAll(path, good.substr(0, cut));
    TestHost g(2);
    const int n = ReadTranslationFile(g, path.c_str(), 0, 0);
    EXPECT_LT(n, 5) << cut;
    EXPECT_EQ(g.store.GetCount(), n);
    ASSERT_EQ(g.errors.size(), 1u) << cut;
    EXPECT_EQ(g.errors[0].first, common::kErrFileRead) << cut;
    EXPECT_EQ(g.errors[0].second, kMsgReadErrorNumber);
    EXPECT_EQ(ReadFile(path), good.substr(0, cut));
  }
  // A NUL inside the paragraph pool is damage.
  std::string b = good;
  const std::uint32_t pool = static_cast<std::uint8_t>(b[132]) | static_cast<std::uint8_t>(b[133]) << 8;
  b[pool + 1] = 0;
  WriteAll(folder.dir.Path("nul.jdp"), b);
  TestHost g(2);
  EXPECT_EQ(ReadTranslationFile(g, folder.dir.Path("nul.jdp").c_str(), 0, 0), 0);
  EXPECT_EQ(g.errors.at(0).first, common::kErrFileRead);
}

// ---- the bilingual text file ----

struct JdtCase {
  const char* what;
  std::string text;
  std::vector<std::string> pairs;  // source, translation, ...
  std::vector<int> values, statuses;
};

TEST(BilingualText, ThePartsCasesAndLineEnds) {
  const int untranslated = WithLineKind(0, kLineKindUntranslated);
  const JdtCase cases[] = {
      {"first line continues", "QuillonJE version 2 file\n1 0\n犬。\nDog.\n", {"犬。", "Dog."}, {0}, {kStatusChanged}},
      {"kind 3 skips a line", "QuillonJE\n3 0\nskipped\n1 0\na\nb\n", {"a", "b"}, {0}, {kStatusChanged}},
      {"kind 0 flags 64", "QuillonJE\n0 64\nx\ny\n", {"x", "y"}, {untranslated}, {kStatusLocked}},
      {"no final newline", "QuillonJE\n1 0\nx\nlast line", {"x", "last line"}, {0}, {kStatusChanged}},
      {"CR LF", "QuillonJE\r\n1 0\r\n猫。\r\nCat.\r\n0 64\r\n\r\n\r\n", {"猫。", "Cat.", "", ""}, {0, untranslated},
       {kStatusChanged, kStatusLocked}},
      {"missing numbers", "QuillonJE\n\nq\nr\n", {"q", "r"}, {untranslated}, {kStatusChanged}},
      {"header at the end", "QuillonJE\n1 0\n", {}, {}, {}},
  };
  TempDir dir;
  for (const JdtCase& c : cases) {
    WorkFolder folder;
    const std::string path = dir.File("a.jdt", c.text);
    TestHost h(1);
    const int n = ReadBilingualTextFile(h, path.c_str(), 0);
    ASSERT_EQ(n, static_cast<int>(c.pairs.size() / 2)) << c.what;
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(h.Text(i, 0), c.pairs[2 * i - 2]) << c.what;
      EXPECT_EQ(h.Text(i, 1), c.pairs[2 * i - 1]) << c.what;
      EXPECT_EQ(h.store.GetSentenceValue(i), c.values[i - 1]) << c.what;
      EXPECT_EQ(h.store.GetSentenceStatus(i), c.statuses[i - 1]) << c.what;
    }
    EXPECT_EQ(h.LastStatus(), n ? kMsgSentencesRead : kMsgNothingRead) << c.what;
    EXPECT_TRUE(h.errors.empty()) << c.what;
  }
}

TEST(BilingualText, RefusalsAndLongLines) {
  TempDir dir;
  WorkFolder folder;
  for (const char* bad : {"QuillonJ\n1 0\na\nb\n", "", "quillonje\n"}) {
    TestHost h(1);
    EXPECT_EQ(ReadBilingualTextFile(h, dir.File("b.jdt", bad).c_str(), 0), 0) << bad;
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0], (std::pair<long, unsigned>{common::kErrFileRead, kMsgOpenErrorNumber}));
  }
  {
    TestHost h(1);
    EXPECT_EQ(ReadBilingualTextFile(h, dir.Path("none.jdt").c_str(), 0), 0);
    EXPECT_EQ(h.errors.at(0).first, common::kErrFileOpen);
  }
  // A 5 MB line is cut at 1023 bytes and its rest skipped: the records
  // after it stay aligned. A line over 1024 bytes cannot be a sentence, so
  // the store refuses the cut one with its own error.
  const std::string big(5 << 20, 'a');
  {
    TestHost h(1);
    const std::string path = dir.File("l.jdt", "QuillonJE\n1 0\nx\n" + big + "\n1 0\ny\nz\n");
    EXPECT_EQ(ReadBilingualTextFile(h, path.c_str(), 0), 2);
    EXPECT_EQ(h.Text(1, 1), std::string(1023, 'a'));
    EXPECT_EQ(h.Text(2, 0), "y");
    EXPECT_EQ(h.Text(2, 1), "z");
  }
  {
    TestHost h(1);
    const std::string path = dir.File("h.jdt", "QuillonJE\n" + big + "\n" + std::string(3000, '\0') + "\nz\n");
    EXPECT_LE(ReadBilingualTextFile(h, path.c_str(), 0), 1);
  }
}

// ---- saves killed at random moments ----

void FillLarge(TestHost& h, int count, const char* tag) {
  const std::string info(300, 'i');
  for (int i = 1; i <= count; ++i) {
    const std::string s = std::string(tag) + "文" + std::to_string(i) + "です。";
    ASSERT_EQ(h.Add(s.c_str(), "Sentence.", 0, 0, static_cast<std::int16_t>(i), info), 1);
  }
}

// The path holds the old document or the new one, whole and readable.
TEST(Document, ASaveKilledAtRandomMomentsLeavesTheOldOrTheNewDocument) {
  WorkFolder folder;
  const std::string a = folder.dir.Path("big.jdp");
  {
    TestHost h(1);
    ASSERT_NO_FATAL_FAILURE(FillLarge(h, 50, "旧"));
    ASSERT_EQ(SaveDocument(h, a.c_str(), 0, 9999), 0);
  }
  const std::string old = ReadFile(a);
  TestHost h(3);
  ASSERT_NO_FATAL_FAILURE(FillLarge(h, 9999, "新"));
  std::mt19937 rng(29);
  int sawOld = 0, sawNew = 0;
  for (int run = 0; run < 24; ++run) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      _exit(SaveDocument(h, a.c_str(), 0, 9999) == 0 ? 0 : 1);
    }
    usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    TestHost g(4);
    const int n = ReadTranslationFile(g, a.c_str(), 0, 0);
    EXPECT_TRUE(g.errors.empty()) << run;
    ASSERT_TRUE(n == 50 || n == 9999) << run << ": " << n;
    if (n == 50) {
      EXPECT_EQ(ReadFile(a), old);
      ++sawOld;
    } else {
      EXPECT_EQ(g.Text(9999, 0), "新文9999です。");
      ++sawNew;
      // Start the next run from the old document again.
      WriteAll(a + ".old", old);
      ASSERT_EQ(std::rename((a + ".old").c_str(), a.c_str()), 0);
    }
  }
  EXPECT_GT(sawOld, 0);
  std::printf("killed saves: %d left the old document, %d the new one\n", sawOld, sawNew);
}

}  // namespace
