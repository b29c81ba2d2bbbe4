// Documents through the view's control: a document saved, opened in a
// fresh control and saved again gives the same bytes; ".jdk" locks the
// translated sentences and keeps no information; bilingual text files;
// failed saves keep the old document; sentence information kept with the
// marks the translation returned.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/range_marks.h"
#include "platform/sjis.h"
#include "../../tests/test_util.h"
#include "textlib/docfile.h"
#include "textlib/textbuf.h"
#include "view_fixture.h"

namespace textlib {
namespace {

using edittest::BoxRecorder;
using edittest::RecordingView;

// Puts known bilingual documents into controls, takes them through saves, exports and imports in
// the work folder, and compares files, sentences, locks and logged messages with what is expected.
// Control() makes the controls, each with its own client id and recorder; Fill and FillParagraphs
// write a document straight into a control's store and work store. The usual path is to write a
// file from one control, read it into a fresh one and compare the two. The work folder has to be
// set before a control is created, and injected write faults are cleared before and after each
// test.
class CTestApp : public CWinApp {};
CTestApp theTestApp;

constexpr int kW = 640, kH = 6 + 12 * 16;

// Reads the raw bytes. A file that cannot be opened gives an empty string, so comparing with known
// text fails for a missing file too.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// the next call reads it. An existing file is replaced.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One control of the view in its own owner window, with its own client id
// (so its own work file).
struct ViewEdit {
  // edit is given the view's address, so view stands before it among the members: it is
  // constructed first and destroyed after edit.
  explicit ViewEdit(long id) : view(id), edit(&view) {}
  // The windows go in the destructor's body, control before owner, while the view and the recorder
  // still exist to take what the control may send on its way out.
  ~ViewEdit() {
    edit.DestroyWindow();
    owner.DestroyWindow();
  }
  CWnd owner;
  RecordingView view;
  CBilingualEdit edit;
  BoxRecorder messages;
};

// The 200-byte wire form of marks.
std::vector<std::uint8_t> Wire(const common::RangeMarks& m) {
  std::vector<std::uint8_t> b(common::kRangeMarksBytes);
  common::encodeRangeMarks(m, b.data(), b.size());
  return b;
}

class ControlDocuments : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    // This has to come before the first Control() call, since a control makes its work file when
    // it is created.
    edittest::UseWorkFolder(folders_.root());
    DocFileInjectWriteFault(0, 0);
  }
  void TearDown() override {
    // The fault is set through a free function and not kept in the fixture, so one left armed
    // would strike the saves of the next test.
    DocFileInjectWriteFault(0, 0);
    // Destroys the windows while the base fixture is still set up. Left to the destructor of
    // controls_, this would happen after the base class's TearDown.
    controls_.clear();
    afxtest::AfxTest::TearDown();
  }
  ViewEdit& Control() {
    // The id is taken from the size before the push, so a test's controls get 11, 12, 13 and so
    // on. None is removed before TearDown, so no id comes twice within a test.
    controls_.push_back(std::make_unique<ViewEdit>(static_cast<long>(controls_.size()) + 11));
    ViewEdit& v = *controls_.back();
    v.edit.SetMessages(&v.messages);   // creation's own messages too
    edittest::ShowInOwner(v.owner, v.edit, &v.messages, kW, kH);
    return v;
  }
  std::string Path(const char* name) const { return folders_.root() + "/" + name; }

  // A document with what a user's work holds: texts on both sides, kinds
  // and statuses, paragraph numbers with a paragraph table and pool, head
  // and tail, the HTML flag, phrase marks on both sides, an HTML page's
  // tags and information blocks.
  static void Fill(CBilingualEdit& e) {
    SentenceStore& st = e.Store();
    WorkStore* work = e.Work();
    ASSERT_NE(work, nullptr);
    // Paragraphs are numbered from 0 in the order added: 0 is the page's head, 1 and 2 are the
    // tags the sentences' keys refer to, 3 is the page's tail. WorkStoreSetHeadTail below names 0
    // and 3, so a change in this order has to be made there and in the keys too.
    for (const char* p : {"<HTML><BODY>", "<P>", "<P ALIGN=center>", "</BODY></HTML>"}) {
      TextBuf t{};
      TextBufAppend(&t, p, static_cast<std::uint32_t>(std::strlen(p)));
      WorkStoreAddParagraph(work, &t);
      TextBufFree(&t);
    }
    WorkStoreSetHeadTail(work, 0, 3);
    e.SetHtmlFlagValue(1);
    ASSERT_TRUE(e.IsEmpty());
    // A new control holds one empty sentence. Without this deletion it would stay behind the
    // inserted pairs and the document would have seven sentences, not six.
    st.DeleteSentence(1);
    struct Row { const char* source; const char* translation; std::int16_t value; std::uint16_t status; std::int16_t key; };
    // Row n becomes sentence n. The rows mix what a record has to carry: different values and
    // status bits (0x1 is the lock), an empty translation, a pair with both sides empty, and two
    // paragraph keys. Later tests count on these choices: sentences 3 and 5 have no translation,
    // and sentence 4 begins a paragraph through 0x10.
    const Row rows[] = {
        {"犬が走る。", "The dog runs.", 0, 0x4, 1},
        {"猫が寝る。", "The cat sleeps.", 1, 0x1, 1},
        {"未翻訳の文。", "", 0x0F, 0x0, 2},
        {"ａ", "bc", 0, 0x10, 2},   // 1-byte and 2-byte: the record is padded
        {"", "", 0, 0, 2},
    };
    int at = 0;
    for (const Row& r : rows) {
      LineString src(r.source), trn(r.translation);
      SentenceItem item{r.value, r.status};
      // at is the sentence the pair goes in after, so 0 puts it first and the increment keeps the
      // rows in order. A negative result is an error code.
      ASSERT_GE(st.InsertPair(at++, &src, &trn, &item, r.key, 0), 0);
    }
    // Sentence 6: an HTML page's link, its tags kept as a numbered phrase.
    LineString tagged;
    // The parser leaves the text without its tags in tagged and returns the number of the phrase
    // list that holds them. That number goes into InsertPair as its last argument; plain rows pass
    // 0 there. Without it the sentence would lose its link.
    const int list = e.Phrases().ParseTaggedText("<A HREF=\"next.htm\">次へ</A>進む", &tagged);
    ASSERT_GT(list, 0);
    LineString trn("go to next");
    SentenceItem item{0, 0x2};
    ASSERT_GE(st.InsertPair(at++, &tagged, &trn, &item, 2, static_cast<std::int16_t>(list)), 0);
    // Phrase marks on sentences 1 and 2: 犬 and 走る, 猫 and 寝る, sent to the
    // server and returned mapped onto the English with an information block.
    for (std::uint32_t s : {1u, 2u}) {
      // Positions count characters from 1: in 犬が走る。 the marked ones are 犬 at 1, 走 at 3 and る at 4,
      // and が at 2 stays free. The two neighbours given the same 3 form one phrase, so three calls
      // yield the two marks asserted below.
      st.SetPhraseMark(static_cast<int>(s), 1, 2, 0, 1);
      st.SetPhraseMark(static_cast<int>(s), 3, 3, 0, 1);
      st.SetPhraseMark(static_cast<int>(s), 4, 3, 0, 1);
      common::RangeMarks sent;
      ASSERT_EQ(e.Phrases().BuildPhraseSpec(static_cast<int>(s), &sent), 0);
      ASSERT_EQ(sent.count, 2);
      common::RangeMarks back = sent;
      // Marks are zero-based with an inclusive end, unlike the one-based positions above. In "The
      // dog runs." dog takes 4 to 6 and runs takes 8 to 11.
      back.marks[0].start = 4, back.marks[0].end = 6;    // dog / cat
      back.marks[1].start = 8, back.marks[1].end = 11;   // runs / sleep
      // The blocks differ in length, 340 bytes for sentence 1 and 380 for sentence 2, and in
      // content through s, so a block stored with or read from the wrong sentence shows up in a
      // comparison.
      std::vector<std::uint8_t> info(300 + 40 * s);
      for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(i * 7 + s);
      ASSERT_EQ(e.StoreSentenceInfo(s, static_cast<long>(info.size()), info.data(), Wire(sent).data(),
                                    Wire(back).data()),
                0);
    }
    // The pairs went into the store directly, past the control's own editing calls, so the layout
    // has to be filled again from sentence 1 to match them.
    e.Layout()->RefillFrom(1);
  }

  // The vector holds pointers, so when it grows the ViewEdit objects stay where they are. Tests
  // rely on this: they keep the reference to a first control while they make more.
  std::vector<std::unique_ptr<ViewEdit>> controls_;
};

std::string Text(CBilingualEdit& e, std::uint32_t s, int side, int tags = 0) {
  // Sized for text with its tags, since the same buffer serves both forms; tags 1 asks for the
  // markup around the phrases, 0 for the bare text.
  char buf[kTaggedTextBuffer];
  e.GetText(s, buf, side, tags);
  return buf;
}

TEST_F(ControlDocuments, ASavedDocumentOpensInAFreshControlAndSavesToTheSameBytes) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  // 9999 as the last sentence is beyond the end and takes in the whole document: the read below
  // gets all six sentences back.
  ASSERT_EQ(a.edit.SaveDocument(Path("one.jdp").c_str(), 0, 9999), 0);
  EXPECT_TRUE(a.messages.Has("40012"));
  EXPECT_TRUE(a.messages.Has("wait 1") && a.messages.Has("wait 0"));

  ViewEdit& b = Control();
  ASSERT_EQ(b.edit.ReadTranslationFile(Path("one.jdp").c_str(), 0, 0), 6);
  EXPECT_EQ(b.messages.log.back(), "40008 6");
  ASSERT_EQ(b.edit.SaveDocument(Path("two.jdp").c_str(), 0, 9999), 0);
  const std::string one = Slurp(Path("one.jdp")), two = Slurp(Path("two.jdp"));
  // Two empty files would also be equal, so a minimum size is required before the bytes are
  // compared.
  ASSERT_GT(one.size(), 192u);
  // Compared as a bool, so a failure prints the two sizes and not two binary files.
  EXPECT_TRUE(one == two) << one.size() << " " << two.size();

  // What the fresh control holds, one by one.
  ASSERT_EQ(b.edit.GetSentenceCount(), 6);
  EXPECT_EQ(b.edit.GetHtmlFlag(), 1);
  std::int16_t head = 0, tail = 0;
  WorkStoreGetHeadTail(b.edit.Work(), &head, &tail);
  EXPECT_EQ(head, 0);
  EXPECT_EQ(tail, 3);
  TextBuf t{};
  EXPECT_EQ(WorkStoreGetParagraph(b.edit.Work(), 2, &t), 2);
  EXPECT_EQ(std::string(t.data, t.length), "<P ALIGN=center>");
  TextBufFree(&t);
  for (std::uint32_t s = 1; s <= 6; ++s) {
    for (int side = 0; side < 2; ++side) EXPECT_EQ(Text(b.edit, s, side), Text(a.edit, s, side)) << s;
    EXPECT_EQ(b.edit.GetSentenceValue(s), a.edit.GetSentenceValue(s)) << s;
    EXPECT_EQ(b.edit.GetSentenceStatus(s), a.edit.GetSentenceStatus(s)) << s;
    std::int16_t keyA = 0, keyB = 0;
    // The paragraph key is not offered by the getters used above, so it is read from the stored
    // record; the null pointers leave out the other parts.
    a.edit.Store().WorkRead(static_cast<int>(s), &keyA, nullptr, 0, nullptr, nullptr, 0, nullptr);
    b.edit.Store().WorkRead(static_cast<int>(s), &keyB, nullptr, 0, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(keyB, keyA) << s;
    std::vector<std::uint8_t> infoA(kDocBlockBuffer), infoB(kDocBlockBuffer), marks[4];
    // The marks start as 0xEE and the lengths as -1, so if one control leaves an output unwritten
    // while the other fills it, the two differ.
    for (auto& m : marks) m.assign(common::kRangeMarksBytes, 0xEE);
    long lenA = -1, lenB = -1;
    std::int16_t kindA = 0, kindB = 0;
    ASSERT_EQ(a.edit.LoadSentenceInfo(s, &kindA, &lenA, infoA.data(), marks[0].data(), marks[1].data()), 0);
    ASSERT_EQ(b.edit.LoadSentenceInfo(s, &kindB, &lenB, infoB.data(), marks[2].data(), marks[3].data()), 0);
    EXPECT_EQ(kindB, kindA);
    ASSERT_EQ(lenB, lenA) << s;
    // The buffers are larger than the blocks, so the comparison stops at lenA. The assertion
    // before it has made sure that both lengths agree.
    EXPECT_TRUE(std::equal(infoA.begin(), infoA.begin() + lenA, infoB.begin())) << s;
    // Sentence 6's phrase data were built by the save; the first control's
    // record never held them.
    if (s == 6) continue;
    EXPECT_EQ(marks[2], marks[0]) << s;
    EXPECT_EQ(marks[3], marks[1]) << s;
  }
  std::vector<std::uint8_t> tagMarks(common::kRangeMarksBytes);
  ASSERT_EQ(b.edit.LoadSentenceInfo(6, nullptr, nullptr, nullptr, tagMarks.data(), nullptr), 0);
  const common::RangeMarks tag = common::decodeRangeMarks(tagMarks.data(), tagMarks.size());
  ASSERT_EQ(tag.count, 1);
  // The link's text 次へ is two characters of two bytes each in Shift-JIS, hence bytes 0 to 3 with
  // the end included.
  EXPECT_EQ(tag.marks[0], (common::RangeMark{common::kMarkMarkup, 0, 3}));
  // The marks on both sides' characters came back with the phrase data.
  for (int pos : {1, 3, 4})
    EXPECT_EQ(b.edit.Store().GetCharAttr(1, pos, 0) & 0x400, 0x400) << pos;
  // が stands between the two phrases and was never marked, so the bit must not have spread to it.
  EXPECT_EQ(b.edit.Store().GetCharAttr(1, 2, 0) & 0x400, 0);
  // Position 5 is one-based and is the d of dog, the same place as start 4 in the zero-based mark
  // that Fill returned for it.
  EXPECT_NE(b.edit.Store().GetCharUserWord(1, 5, 1), 0);   // "dog" carries its phrase number
  // The HTML page's tags come back around the text.
  EXPECT_EQ(Text(b.edit, 6, 0, 1), "<A HREF=\"next.htm\">次へ</A>進む");
}

TEST_F(ControlDocuments, AJdkLocksTheTranslatedSentencesAndKeepsNoInformation) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  ASSERT_EQ(a.edit.SaveDocument(Path("one.jdp").c_str(), 0, 9999), 0);
  ViewEdit& b = Control();
  // The last argument is what makes this a ".jdk" reading; the same file read with 0 keeps its
  // information blocks.
  ASSERT_EQ(b.edit.ReadTranslationFile(Path("one.jdp").c_str(), 0, 1), 6);
  for (std::uint32_t s = 1; s <= 6; ++s) {
    // The expected lock follows from the translation and not from the saved status. Sentences 1,
    // 2, 4 and 6 have a translation and come back locked, though only sentence 2 was saved with
    // the lock; 3 and 5 stay open.
    const bool translated = !Text(a.edit, s, 1).empty();
    EXPECT_EQ(b.edit.GetSentenceStatus(s) & 0x1, translated ? 0x1 : 0) << s;
    long length = -1;
    // length starts at -1, so 0 has to be written by the call. Sentences 1 and 2 went into the
    // file with blocks of 340 and 380 bytes.
    ASSERT_EQ(b.edit.LoadSentenceInfo(s, nullptr, &length, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(length, 0) << s;
  }
}

TEST_F(ControlDocuments, ADocumentReadAfterASentenceGoesInThere) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  ASSERT_EQ(a.edit.SaveDocument(Path("one.jdp").c_str(), 5, 3), 0);   // sentence 3 only
  ViewEdit& b = Control();
  b.edit.SetText(1, "前", 0);
  b.edit.InsertSentence(1, "後", "");
  // Reading after sentence 1 pushes 後 from second to third place. The answer counts the sentences
  // read, here 1, and not those the document now holds.
  ASSERT_EQ(b.edit.ReadTranslationFile(Path("one.jdp").c_str(), 1, 0), 1);
  EXPECT_EQ(Text(b.edit, 1, 0), "前");
  EXPECT_EQ(Text(b.edit, 2, 0), "未翻訳の文。");
  EXPECT_EQ(Text(b.edit, 3, 0), "後");
}

TEST_F(ControlDocuments, AFailedSaveKeepsTheOldDocumentAndSaysSo) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  const std::string path = Path("kept.jdp");
  ASSERT_EQ(a.edit.SaveDocument(path.c_str(), 0, 9999), 0);
  const std::string old = Slurp(path);
  // The text has to differ from the saved one: otherwise a save that did overwrite the file would
  // leave the same bytes and go unnoticed.
  a.edit.SetText(1, "書き換えた文。", 0);
  // A full disk at each write in turn: the old document stays whole.
  for (int nth = 1; nth <= 12; ++nth) {
    a.messages.log.clear();
    DocFileInjectWriteFault(nth, ENOSPC);
    const int r = a.edit.SaveDocument(path.c_str(), 0, 9999);
    // Disarmed at once, so that the fault cannot reach a later save.
    DocFileInjectWriteFault(0, 0);
    if (r == 0) break;
    EXPECT_EQ(Slurp(path), old) << nth;
    EXPECT_TRUE(a.messages.Has("beep")) << nth;
    // The first write creates the file (the open error); later ones fail the save.
    if (nth == 1) {
      EXPECT_TRUE(a.messages.Has("error " + std::to_string(r) + " 40222")) << nth;
    } else {
      EXPECT_TRUE(a.messages.Has("40007")) << nth;
      EXPECT_TRUE(a.messages.Has("error " + std::to_string(r) + " 40223")) << nth;
    }
  }
  // A folder that does not exist: the open error, nothing written.
  a.messages.log.clear();
  // The code -2000 and the text 40222 are those of a file that could not be opened, as distinct
  // from 40223 for a save that broke off while writing.
  EXPECT_EQ(a.edit.SaveDocument(Path("none/x.jdp").c_str(), 0, 9999), -2000);
  EXPECT_TRUE(a.messages.Has("error -2000 40222"));
}

TEST_F(ControlDocuments, DamagedFilesAreRefusedAndWhatWasReadStays) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  ASSERT_EQ(a.edit.SaveDocument(Path("one.jdp").c_str(), 0, 9999), 0);
  const std::string good = Slurp(Path("one.jdp"));
  struct Case { const char* what; std::string bytes; int read; std::string message; };
  std::string otherKind = good;
  otherKind[5] = 1;
  // The first two cases fail at the opening (40222) and read nothing: no file, and a single byte
  // changed at offset 5. The third loses its last 3 bytes, which damages the sixth record only:
  // the five before it are read and stay, and the text is 40224.
  const Case cases[] = {
      {"missing", "", 0, "error -2000 40222"},
      {"the other editor's kind", otherKind, 0, "error -2002 40222"},
      {"cut in the last record", good.substr(0, good.size() - 3), 5, "error -2002 40224"},
  };
  for (const Case& c : cases) {
    ViewEdit& b = Control();
    const std::string path = Path("damaged.jdp");
    // Empty bytes stand for a file that does not exist, so nothing is written for them, and a file
    // from an earlier case must not be found in its place.
    std::remove(path.c_str());
    if (!c.bytes.empty()) Spit(path, c.bytes);
    EXPECT_EQ(b.edit.ReadTranslationFile(path.c_str(), 0, 0), c.read) << c.what;
    EXPECT_TRUE(b.messages.Has(c.message)) << c.what;
    EXPECT_TRUE(b.messages.Has("beep")) << c.what;
    EXPECT_GE(b.edit.GetSentenceCount(), 1) << c.what;   // the control still shows a sentence
  }
}

TEST_F(ControlDocuments, ABilingualTextFileReadsItsPairs) {
  // After the heading, "0 64" brings a source line and its translation. "3 0" and its one line
  // give no sentence. "1 0" brings 二つ目 with an empty translation line. That makes two sentences,
  // and the second takes its place right after the first.
  Spit(Path("old.jdt"), "QuillonJE 3\r\n0 64\r\n原文です。\r\nIt is a source.\r\n3 0\r\nskipped\r\n1 0\r\n二つ目\r\n\r\n");
  ViewEdit& b = Control();
  ASSERT_EQ(b.edit.ReadBilingualTextFile(Path("old.jdt").c_str(), 0), 2);
  EXPECT_EQ(Text(b.edit, 1, 0), "原文です。");
  EXPECT_EQ(Text(b.edit, 1, 1), "It is a source.");
  EXPECT_EQ(b.edit.GetSentenceStatus(1) & 0x1, 0x1);
  EXPECT_EQ(Text(b.edit, 2, 0), "二つ目");
  EXPECT_EQ(b.messages.log.back(), "40008 2");
  ViewEdit& c = Control();
  EXPECT_EQ(c.edit.ReadBilingualTextFile(Path("none.jdt").c_str(), 0), 0);
  EXPECT_TRUE(c.messages.Has("error -2000 40222"));
}

TEST_F(ControlDocuments, SentenceInformationIsKeptWithTheReturnedMarks) {
  ViewEdit& a = Control();
  CBilingualEdit& e = a.edit;
  e.SetText(1, "犬が走る。", 0);
  e.SetText(1, "The dog runs.", 1);
  e.Store().SetPhraseMark(1, 1, 2, 0, 1);
  common::RangeMarks sent;
  ASSERT_EQ(e.Phrases().BuildPhraseSpec(1, &sent), 0);
  common::RangeMarks back = sent;
  back.marks[0].start = 4, back.marks[0].end = 6;
  const std::uint8_t info[5] = {1, 2, 3, 4, 5};
  // With the phrase table emptied, the phrase can reach the translation's characters only through
  // the marks handed to StoreSentenceInfo, which the check on "dog" below depends on.
  e.Phrases().Reset();   // the table may hold another sentence by now
  ASSERT_EQ(e.StoreSentenceInfo(1, 5, info, Wire(sent).data(), Wire(back).data()), 0);
  // "dog" carries the phrase on the translation side.
  EXPECT_NE(e.Store().GetCharUserWord(1, 5, 1), 0);
  // Position 1 is the T of "The", outside the returned range 4 to 6, so it carries no phrase.
  EXPECT_EQ(e.Store().GetCharUserWord(1, 1, 1), 0);
  std::uint8_t out[kDocBlockBuffer];
  std::vector<std::uint8_t> src(common::kRangeMarksBytes), trn(common::kRangeMarksBytes);
  long length = 0;
  std::int16_t kind = -1;
  ASSERT_EQ(e.LoadSentenceInfo(1, &kind, &length, out, src.data(), trn.data()), 0);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(length, 5);
  EXPECT_EQ(std::memcmp(out, info, 5), 0);
  EXPECT_EQ(common::decodeRangeMarks(src.data(), src.size()), sent);
  EXPECT_EQ(common::decodeRangeMarks(trn.data(), trn.size()), back);
  // Length 0 without buffers clears the record.
  ASSERT_EQ(e.StoreSentenceInfo(1, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(e.LoadSentenceInfo(1, nullptr, &length, out, src.data(), trn.data()), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(common::rangeMarksCount(trn.data(), trn.size()), 0);
  // Bad arguments: a code, nothing stored.
  EXPECT_LT(e.StoreSentenceInfo(2, 5, info, nullptr, nullptr), 0);
  EXPECT_LT(e.StoreSentenceInfo(1, kDocBlockBuffer + 1, info, nullptr, nullptr), 0);
  EXPECT_LT(e.StoreSentenceInfo(1, 5, nullptr, nullptr, nullptr), 0);
  EXPECT_LT(e.LoadSentenceInfo(0, nullptr, &length, out, nullptr, nullptr), 0);
}

// A plain document of three paragraphs: three sentences (the second ending
// with a kanji), a title, a list item followed by a sentence after a gap.
void FillParagraphs(CBilingualEdit& e) {
  WorkStore* work = e.Work();
  ASSERT_NE(work, nullptr);
  for (const char* p : {"head", "one", "two"}) {
    TextBuf t{};
    TextBufAppend(&t, p, static_cast<std::uint32_t>(std::strlen(p)));
    WorkStoreAddParagraph(work, &t);
    TextBufFree(&t);
  }
  e.Store().DeleteSentence(1);
  struct Row { const char* text; std::uint16_t status; std::int16_t key; std::int16_t value; };
  // The status bits shape the paragraphs, as the tests below show: 0x10 starts one, 0x20 is a
  // title, 0x40 a list item, and 0x80 a sentence set off by a gap. Sentences 4, 5 and 6 share key
  // 2, yet the title is a paragraph by itself, so the key alone does not decide where a paragraph
  // ends.
  const Row rows[] = {
      {"This is one.", 0x10, 1, 0}, {"二つ目の文は漢字", 0, 1, 0}, {"Third.", 0, 1, 0},
      {"見出し", 0x20, 2, WithLineKind(0, kLineKindHeading)}, {"項目一", 0x40, 2, 0}, {"続き", 0x80, 2, 0},
  };
  int at = 0;
  for (const Row& r : rows) {
    LineString src(r.text), trn("");
    SentenceItem item{r.value, r.status};
    ASSERT_GE(e.Store().InsertPair(at++, &src, &trn, &item, r.key, 0), 0);
  }
}

TEST_F(ControlDocuments, ParagraphTextJoinsItsSentences) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(FillParagraphs(a.edit));
  struct Case { std::uint32_t from; int blankBeforeS; const char* text; unsigned flags; std::uint32_t end; };
  // "This is one." ends in Latin text and gets a blank before the next sentence; 漢字 ends in a
  // kanji and gets none. Starting from sentence 2 gives the rest of the paragraph without the
  // start flag. The gap before 続き is a tab, or a blank when blankBeforeS is 1.
  const Case cases[] = {
      {1, 0, "This is one. 二つ目の文は漢字Third.", kParagraphStart, 3},   // no blank after a kanji
      {2, 0, "二つ目の文は漢字Third.", 0, 3},
      {4, 0, "見出し", kParagraphTitle, 4},
      {5, 0, "項目一\t続き", kParagraphListItem, 6},
      {5, 1, "項目一 続き", kParagraphListItem, 6},
  };
  for (const Case& c : cases) {
    std::uint32_t s = c.from;
    // out and flags begin with leftovers, so the call has to replace them; appending to the text
    // or adding to the flags would fail.
    std::string out = "old";
    unsigned flags = 99;
    ASSERT_EQ(a.edit.GetParagraphText(0, &s, 9999, &out, &flags, c.blankBeforeS), 0) << c.from;
    EXPECT_EQ(out, c.text) << c.from;
    EXPECT_EQ(flags, c.flags) << c.from;
    // s goes in as the first sentence and comes out as the last one joined, so a caller can go on
    // from s + 1.
    EXPECT_EQ(s, c.end) << c.from;
  }
  std::uint32_t s = 1;
  std::string out;
  unsigned flags = 0;
  EXPECT_EQ(a.edit.GetParagraphText(0, &s, 2, &out, &flags, 0), 0);   // the last sentence ends it
  EXPECT_EQ(s, 2u);
  // Sentence 7 is one past the end and 0 is before the first; both are refused with a negative
  // code.
  s = 7;
  EXPECT_LT(a.edit.GetParagraphText(0, &s, 9999, &out, &flags, 0), 0);
  s = 0;
  EXPECT_LT(a.edit.GetParagraphText(0, &s, 9999, &out, &flags, 0), 0);
}

TEST_F(ControlDocuments, TextAndHtmlExportsOfAPlainDocument) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(FillParagraphs(a.edit));
  ASSERT_EQ(a.edit.ExportText(Path("view.txt").c_str(), 0, 0, 9999), 0);
  // The first tab of the last paragraph belongs to the list item, the second to the gap before 続き.
  // Unlike the control's own export below, this one puts a blank after "This is one.".
  EXPECT_EQ(Slurp(Path("view.txt")), "\nThis is one. 二つ目の文は漢字Third.\n\n見出し\n\t項目一\t続き\n\n");
  EXPECT_EQ(a.messages.log.back(), "40009");
  // The control's own export, sentence by sentence.
  ASSERT_EQ(a.edit.WEdit::ExportText(Path("plain.txt").c_str(), 0, 0, 9999), 0);
  EXPECT_EQ(Slurp(Path("plain.txt")), "\n\nThis is one.二つ目の文は漢字Third.\n\n\n\n見出し\n\n\t* 項目一\n続き\n");
  ASSERT_EQ(a.edit.ExportHtml(Path("plain.htm").c_str(), 0), 0);
  EXPECT_EQ(Slurp(Path("plain.htm")),
            "\n<P>\nThis is one.\n二つ目の文は漢字\nThird.\n\n<P>\n\n<h4>見出し</h4>\n項目一\n続き\n");
  EXPECT_EQ(a.messages.log.back(), "40010");
  // A file that cannot be written: beep, status and box, the old file kept.
  a.messages.log.clear();
  // A failed export answers -1, not the -2000 that SaveDocument gives for the same missing folder.
  EXPECT_EQ(a.edit.ExportHtml(Path("none/x.htm").c_str(), 0), -1);
  EXPECT_TRUE(a.messages.Has("beep") && a.messages.Has("40005") && a.messages.Has("box 40005"));
}

TEST_F(ControlDocuments, AnHtmlDocumentExportsItsMarkupAroundTheSentences) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  // How the page is put together: paragraph 0 opens it, paragraph 1 stands before sentence 1,
  // paragraph 2 before sentence 3, and paragraph 3 closes it. A line feed follows each sentence,
  // so the empty sentence 5 shows as the blank line before the link.
  const std::string page =
      "<HTML><BODY><P>犬が走る。\n猫が寝る。\n<P ALIGN=center>未翻訳の文。\nａ\n\n"
      "<A HREF=\"next.htm\">次へ</A>進む\n</BODY></HTML>";
  ASSERT_EQ(a.edit.ExportHtml(Path("page.htm").c_str(), 0), 0);
  EXPECT_EQ(Slurp(Path("page.htm")), page);
  ASSERT_EQ(a.edit.ExportText(Path("page.txt").c_str(), 0, 0, 9999), 0);   // an HTML document exports as HTML
  EXPECT_EQ(Slurp(Path("page.txt")), page);
  std::uint32_t s = 1;
  std::string out;
  unsigned flags = 0;
  ASSERT_EQ(a.edit.GetParagraphText(0, &s, 9999, &out, &flags, 0), 0);
  EXPECT_EQ(out, "<HTML><BODY><P>犬が走る。猫が寝る。");
  s = 3;
  ASSERT_EQ(a.edit.GetParagraphText(0, &s, 9999, &out, &flags, 0), 0);
  EXPECT_EQ(s, 3u);   // sentence 4 starts a paragraph of its own
  EXPECT_EQ(out, "<P ALIGN=center>未翻訳の文。");
  // Sentence 4 begins a paragraph through its status 0x10 but still has key 2, so the tag of
  // paragraph 2 is given a second time. This stretch reaches the last sentence, so the page's tail
  // is added after it.
  s = 4;
  ASSERT_EQ(a.edit.GetParagraphText(0, &s, 9999, &out, &flags, 0), 0);
  EXPECT_EQ(s, 6u);
  EXPECT_EQ(out, "<P ALIGN=center>ａ\n <A HREF=\"next.htm\">次へ</A>進む</BODY></HTML>");
}

TEST_F(ControlDocuments, ResetContentsLeavesOneEmptySentenceAndAFreshWorkFile) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  a.edit.ResetContents(0);
  EXPECT_EQ(a.edit.GetSentenceCount(), 1);
  EXPECT_TRUE(a.edit.IsEmpty());
  EXPECT_EQ(a.edit.GetHtmlFlag(), 0);
  EXPECT_FALSE(a.edit.IsDocumentModified());
  ASSERT_NE(a.edit.Work(), nullptr);
  EXPECT_EQ(a.edit.Work()->paragraphCount, 0u);
  EXPECT_EQ(a.edit.Work()->count, 1u);   // the empty sentence's record
  // The start values are ones the caret cannot have here, so each of the three has to be written
  // by GetCaret.
  std::uint32_t s = 0;
  int pos = 0, side = -1;
  a.edit.GetCaret(&s, &pos, &side);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(side, 0);
  // Mode 1 leaves no sentence for the caller to fill under its update lock.
  a.edit.BeginUpdate();
  a.edit.ResetContents(1);
  EXPECT_EQ(a.edit.GetSentenceCount(), 0);
  // Inserting after sentence 0 puts the text first, which works although the document has no
  // sentence at this moment.
  a.edit.InsertSentence(0, "新しい文", "");
  a.edit.EndUpdate();
  EXPECT_EQ(a.edit.GetSentenceCount(), 1);
  EXPECT_EQ(Text(a.edit, 1, 0), "新しい文");
}

// ---- text into the control ----

std::vector<std::string> Side(CBilingualEdit& e, int side) {
  std::vector<std::string> out;
  for (std::uint32_t s = 1; s <= static_cast<std::uint32_t>(e.GetSentenceCount()); ++s) out.push_back(Text(e, s, side));
  return out;
}
using Lines = std::vector<std::string>;

TEST_F(ControlDocuments, PlainTextIsCutIntoSentencesInPlaceOfTheEmptyOne) {
  ViewEdit& a = Control();
  const std::string text = "犬が走る。猫が\n寝る。\n\nThis is English.\n";
  // A positive length says that the pointer is the text itself; other tests pass 0 or -1 to have
  // it taken as a file's path. The single line feed inside 猫が寝る。 is dropped and the sentence goes
  // on across it, so three sentences result.
  EXPECT_EQ(a.edit.InsertText(static_cast<int>(text.size()), text.c_str(), 0, 0), 3);
  EXPECT_EQ(Side(a.edit, 0), (Lines{"犬が走る。", "猫が寝る。", "This is English."}));
  // The English line is not translated: it is its own translation, locked.
  EXPECT_EQ(Text(a.edit, 3, 1), "This is English.");
  EXPECT_EQ(a.edit.GetSentenceStatus(3) & 0x1, 0x1);
  EXPECT_EQ(LineKindOf(a.edit.GetSentenceValue(3)), 0);
  EXPECT_EQ(Text(a.edit, 1, 1), "");
  EXPECT_EQ(a.messages.log.back(), "40008 3");
  EXPECT_TRUE(a.edit.IsDocumentModified());
  // Filling the empty document left nothing to undo.
  EXPECT_EQ(a.edit.CanUndo(), 0);
  // Inserted after sentence 1: an undo takes the new sentences away again.
  const std::string more = "鳥が飛ぶ。";
  EXPECT_EQ(a.edit.InsertText(static_cast<int>(more.size()), more.c_str(), 1, 0), 1);
  EXPECT_EQ(Side(a.edit, 0), (Lines{"犬が走る。", "鳥が飛ぶ。", "猫が寝る。", "This is English."}));
  ASSERT_NE(a.edit.CanUndo(), 0);
  a.edit.Undo();
  EXPECT_EQ(Side(a.edit, 0), (Lines{"犬が走る。", "猫が寝る。", "This is English."}));
  // The paragraphs' text went to the work store.
  EXPECT_GE(a.edit.Work()->paragraphCount, 2u);
}

TEST_F(ControlDocuments, InputThatIsNotTextOrNotThereChangesNothing) {
  ViewEdit& a = Control();
  a.edit.SetText(1, "残る文", 0);
  Spit(Path("empty.txt"), "");
  // The explicit length keeps the zero bytes in; built from the literal alone, the string would
  // end at the first one and be empty.
  Spit(Path("binary.txt"), std::string("\x00\x01\x02\x03\xFF\xFE\x00\x00 binary", 14));
  const std::string binary("ab\x00\x01\x02\x03\x04\x05\x06\x07", 10);
  struct Case { const char* what; std::function<int()> insert; const char* box; };
  const Case cases[] = {
      {"a missing text file", [&] { return a.edit.InsertText(0, Path("none.txt").c_str(), 0, 0); }, "box 40000"},
      {"an empty file", [&] { return a.edit.InsertTextFile(Path("empty.txt").c_str(), 0); }, "box 40013"},
      {"a binary file", [&] { return a.edit.InsertTextFile(Path("binary.txt").c_str(), 0); }, "box 40015"},
      {"a binary buffer", [&] { return a.edit.InsertText(10, binary.data(), 0, 0); }, "box 40015"},
      {"a missing bilingual file", [&] { return a.edit.InsertBilingualText(-1, Path("none.txt").c_str(), 0, 0); },
       "box 40001"},
      {"a missing line file", [&] { return a.edit.InsertLines(0, Path("none.txt").c_str(), 0, 1); }, "box 40001"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a box or beep left by the case before cannot satisfy the checks.
    a.messages.log.clear();
    EXPECT_EQ(c.insert(), 0) << c.what;
    EXPECT_TRUE(a.messages.Has(c.box)) << c.what;
    EXPECT_TRUE(a.messages.Has("beep")) << c.what;
    EXPECT_EQ(Side(a.edit, 0), Lines{"残る文"}) << c.what;
  }
}

TEST_F(ControlDocuments, BilingualTextInItsFormats) {
  struct Case { const char* what; std::string text; int format; int answer; Lines source, translation; std::vector<int> locks; };
  // Format 0 finds the layout from the text; 1 also locks pairs, and 2 takes the lines
  // alternately. In the "--" layout plain pairs are locked even without a translation, while tags
  // leave the pair open. In the marked layout format 1 is needed for the lock, and a pair with an
  // empty translation stays open. Text in no known layout brings up a question, answered with 6
  // for yes or 7 for no.
  const Case cases[] = {
      {"separated", "--\r\n原文一\r\nOne.\r\n--\r\n原文二\r\n\r\n", 0, 0, {"原文一", "原文二"}, {"One.", ""}, {1, 1}},
      {"separated with tags", "--\n<B>原文</B>\n<B>Source</B>\n", 0, 0, {"<B>原文</B>"}, {"<B>Source</B>"}, {0}},
      {"separated, lock 1", "--\n原文\nSource\n", 1, 0, {"原文"}, {"Source"}, {1}},
      {"marked", "#Quillon\n#L\n原文\n#R\nSource\n", 0, 0, {"原文"}, {"Source"}, {0}},
      {"marked, lock 1", "#Quillon\n#L\n原文\n#R\nSource\n#L\n二\n#R\n\n", 1, 0, {"原文", "二"}, {"Source", ""}, {1, 0}},
      {"alternate lines", "原文\nSource\n二\n", 2, 0, {"原文", "二"}, {"Source", ""}, {1, 0}},
      {"unknown, taken as alternate", "原文\nSource", 0, 6, {"原文"}, {"Source"}, {1}},
      {"unknown, refused", "原文\nSource", 0, 7, {""}, {""}, {0}},
  };
  for (const Case& c : cases) {
    ViewEdit& a = Control();
    a.messages.answer = c.answer;
    const int n = a.edit.InsertBilingualText(static_cast<int>(c.text.size()), c.text.c_str(), 0, c.format);
    // A refusal answers 0 and leaves the control's first empty sentence in place, which is why
    // that case expects one empty string on each side.
    EXPECT_EQ(n, c.answer == 7 ? 0 : static_cast<int>(c.source.size())) << c.what;
    EXPECT_EQ(Side(a.edit, 0), c.source) << c.what;
    EXPECT_EQ(Side(a.edit, 1), c.translation) << c.what;
    for (std::size_t s = 0; s < c.locks.size(); ++s)
      EXPECT_EQ(a.edit.GetSentenceStatus(static_cast<std::uint32_t>(s + 1)) & 0x1, c.locks[s]) << c.what << " " << s;
    // The question may come only where the layout was not recognised; an answer of 0 in the table
    // marks the cases that must not ask.
    EXPECT_EQ(a.messages.Has("box 40002"), c.answer != 0) << c.what;
    if (c.answer == 7) {
      EXPECT_EQ(a.messages.log.back(), "40003");
    }
  }
}

TEST_F(ControlDocuments, LinesGoToOneSideUpToTheSentenceLimit) {
  ViewEdit& a = Control();
  std::string text;
  // Two lines more than the 9999 sentences a document may hold. Numbering starts at l0, so
  // sentence 9999 has l9998, and l9999 and l10000 are left out.
  for (int i = 0; i < 10001; ++i) text += "l" + std::to_string(i) + "\n";
  EXPECT_EQ(a.edit.InsertLines(static_cast<int>(text.size()), text.c_str(), 0, 1), 9999);
  EXPECT_EQ(a.edit.GetSentenceCount(), 9999);
  EXPECT_EQ(Text(a.edit, 1, 1), "l0");
  EXPECT_EQ(Text(a.edit, 1, 0), "");
  EXPECT_EQ(Text(a.edit, 9999, 1), "l9998");
  EXPECT_TRUE(a.messages.Has("box 40016"));   // a buffer: the paste's limit text
}

TEST_F(ControlDocuments, ExportsReadBackByTheImportersKeepEverySentence) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(FillParagraphs(a.edit));
  for (std::uint32_t s = 1; s <= 6; ++s) a.edit.SetText(s, ("English " + std::to_string(s) + ".").c_str(), 1);
  // One empty translation among the six tests the gap: pairs have to keep its place, while text
  // import has no sentence for it.
  a.edit.SetText(2, "", 1);
  // Pairs.
  ASSERT_EQ(a.edit.ExportPairs(Path("pairs.txt").c_str(), 0, 9999), 0);
  ViewEdit& b = Control();
  ASSERT_EQ(b.edit.InsertBilingualText(-1, Path("pairs.txt").c_str(), 0, 0), 6);
  EXPECT_EQ(Side(b.edit, 0), Side(a.edit, 0));
  EXPECT_EQ(Side(b.edit, 1), Side(a.edit, 1));
  // One side as text: each sentence again (a sentence per line).
  std::string sidePath = Path("side.txt");
  // The call writes the side to the file at this path and answers with the number of bytes, which
  // is checked against the file's real size.
  const int bytes = a.edit.GetSideText(0, sidePath.data(), 0);
  ASSERT_EQ(bytes, static_cast<int>(Slurp(sidePath).size()));
  ViewEdit& c = Control();
  ASSERT_EQ(c.edit.InsertLines(-1, Path("side.txt").c_str(), 0, 0), 6);
  EXPECT_EQ(Side(c.edit, 0), Side(a.edit, 0));
  // The paragraph export read as text gives the same sentences.
  ASSERT_EQ(a.edit.ExportText(Path("view.txt").c_str(), 1, 0, 9999), 0);
  ViewEdit& d = Control();
  EXPECT_EQ(d.edit.InsertTextFile(Path("view.txt").c_str(), 0), 5);   // the empty translation is no sentence
  // Text import fills the source side, so d's side 0 is compared with a's translations, less the
  // empty one of sentence 2 at index 1.
  Lines english = Side(a.edit, 1);
  english.erase(english.begin() + 1);
  EXPECT_EQ(Side(d.edit, 0), english);
}

TEST_F(ControlDocuments, AnHtmlPageReadsWithItsTagsAndExportsBackToThem) {
  const std::string page =
      "<HTML><HEAD><TITLE>題</TITLE></HEAD><BODY>\n<P>犬が<A HREF=\"dog.htm\">走る</A>。</P>\n"
      "<P>猫が寝る。</P>\n</BODY></HTML>\n";
  Spit(Path("page.htm"), page);
  ViewEdit& a = Control();
  const int n = a.edit.InsertTextFile(Path("page.htm").c_str(), 0);
  ASSERT_GE(n, 2);
  EXPECT_EQ(a.edit.GetHtmlFlag(), 1);
  // The link is a tag phrase of its sentence, which the save rebuilds.
  std::uint32_t link = 0;
  // The sentence is searched for and not assumed, since the title may take a number ahead of it.
  // link stays 0 if no sentence has the tag, and 0 is never a sentence number.
  for (std::uint32_t s = 1; s <= static_cast<std::uint32_t>(a.edit.GetSentenceCount()); ++s)
    if (Text(a.edit, s, 0, 1).find("<A HREF=\"dog.htm\">") != std::string::npos) link = s;
  ASSERT_NE(link, 0u);
  EXPECT_EQ(Text(a.edit, link, 0).find('<'), std::string::npos);
  EXPECT_EQ(a.edit.GetSentenceStatus(link) & 0x2, 0x2);
  ASSERT_EQ(a.edit.ExportHtml(Path("out.htm").c_str(), 0), 0);
  const std::string out = Slurp(Path("out.htm"));
  EXPECT_NE(out.find("<A HREF=\"dog.htm\">走る</A>"), std::string::npos) << out;
  EXPECT_NE(out.find("<TITLE>"), std::string::npos) << out;
  EXPECT_NE(out.find("</HTML>"), std::string::npos) << out;
  // Read back: the same sentences and tags.
  ViewEdit& b = Control();
  // Importing the export has to give n again: a tag turned into text, or a sentence split at one,
  // would change the count.
  ASSERT_EQ(b.edit.InsertTextFile(Path("out.htm").c_str(), 0), n);
  for (std::uint32_t s = 1; s <= static_cast<std::uint32_t>(n); ++s)
    EXPECT_EQ(Text(b.edit, s, 0, 1), Text(a.edit, s, 0, 1)) << s;
  // Saved and opened, the page keeps them too.
  ASSERT_EQ(a.edit.SaveDocument(Path("page.jdp").c_str(), 0, 9999), 0);
  ViewEdit& c = Control();
  ASSERT_EQ(c.edit.ReadTranslationFile(Path("page.jdp").c_str(), 0, 0), n);
  ASSERT_EQ(c.edit.ExportHtml(Path("again.htm").c_str(), 0), 0);
  // The measure is the first export and not page, in which only three pieces were looked for;
  // saving and opening must not change a byte of it.
  EXPECT_EQ(Slurp(Path("again.htm")), out);
}

// A file written in UTF-8 (the usual encoding of text files here) reads as
// its Shift-JIS twin does, whichever way it comes in, and a plain text file
// in EUC-JP or JIS too; the text is long enough that the file's pieces cut
// characters.
TEST_F(ControlDocuments, AUtf8FileReadsAsItsShiftJisTwin) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += "第" + std::to_string(i) + "の文では犬が走ります。" + (i % 7 ? "\n" : "\n\n");
  std::string crlf;
  // Going byte by byte is enough here: in UTF-8 the byte of a line feed never occurs inside a
  // longer character.
  for (char c : plat::toUtf8(text)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Spit(Path("sjis.txt"), text);
  Spit(Path("utf8.txt"), plat::toUtf8(text));
  Spit(Path("mark.txt"), "\xEF\xBB\xBF" + plat::toUtf8(text));
  Spit(Path("crlf.txt"), crlf);
  // A plain text file in the other Japanese encodings is found out too.
  Spit(Path("euc.txt"), textlib_test::Iconv(text, "CP932", "EUC-JP"));
  Spit(Path("jis.txt"), textlib_test::Iconv(text, "CP932", "ISO-2022-JP"));
  const std::string pairs = "--\n原文一\nOne.\n--\n原文二\nTwo.\n";
  Spit(Path("sjis.pairs"), pairs);
  Spit(Path("utf8.pairs"), plat::toUtf8(pairs));
  // Both files name utf-8 as their charset, the Shift-JIS one included. Equal results therefore
  // mean that the bytes decide the encoding and not the declaration.
  const std::string page = "<HTML><HEAD><META charset=\"utf-8\"><TITLE>題</TITLE></HEAD><BODY>\n<P>犬が走る。</P>\n"
                           "<P>猫が寝る。</P>\n</BODY></HTML>\n";
  Spit(Path("sjis.htm"), page);
  Spit(Path("utf8.htm"), plat::toUtf8(page));
  struct Route { const char* what; std::function<int(CBilingualEdit&, const std::string&)> insert; const char* twin; std::vector<const char*> files; };
  const Route routes[] = {
      {"text", [](CBilingualEdit& e, const std::string& f) { return e.InsertText(-1, f.c_str(), 0, 0); }, "sjis.txt",
       {"utf8.txt", "mark.txt", "crlf.txt", "euc.txt", "jis.txt"}},
      {"text or HTML", [](CBilingualEdit& e, const std::string& f) { return e.InsertTextFile(f.c_str(), 0); },
       "sjis.txt", {"utf8.txt", "mark.txt", "crlf.txt"}},
      {"lines", [](CBilingualEdit& e, const std::string& f) { return e.InsertLines(-1, f.c_str(), 0, 0); },
       "sjis.txt", {"utf8.txt", "mark.txt", "crlf.txt"}},
      {"pairs", [](CBilingualEdit& e, const std::string& f) { return e.InsertBilingualText(-1, f.c_str(), 0, 0); },
       "sjis.pairs", {"utf8.pairs"}},
      {"HTML", [](CBilingualEdit& e, const std::string& f) { return e.InsertTextFile(f.c_str(), 0); }, "sjis.htm",
       {"utf8.htm"}},
  };
  for (const Route& r : routes) {
    // The Shift-JIS file is read first by the same route, and its count and sentences become the
    // measure for the other encodings. Each file gets a fresh control, so nothing adds up between
    // reads.
    ViewEdit& twin = Control();
    const int n = r.insert(twin.edit, Path(r.twin));
    ASSERT_GT(n, 0) << r.what;
    for (const char* file : r.files) {
      ViewEdit& a = Control();
      EXPECT_EQ(r.insert(a.edit, Path(file)), n) << r.what << " " << file;
      EXPECT_EQ(Side(a.edit, 0), Side(twin.edit, 0)) << r.what << " " << file;
      EXPECT_EQ(Side(a.edit, 1), Side(twin.edit, 1)) << r.what << " " << file;
      EXPECT_EQ(a.edit.GetHtmlFlag(), twin.edit.GetHtmlFlag()) << r.what << " " << file;
    }
  }
  // A character Shift-JIS has no form for stands as "?".
  Spit(Path("emoji.txt"), plat::toUtf8("犬") + "\xF0\x9F\x90\x95" + plat::toUtf8("が走る。\n"));
  ViewEdit& e = Control();
  ASSERT_EQ(e.edit.InsertText(-1, Path("emoji.txt").c_str(), 0, 0), 1);
  // The character takes four bytes in UTF-8 but leaves a single "?", not one for each byte.
  EXPECT_EQ(Text(e.edit, 1, 0), "犬?が走る。");
}

TEST_F(ControlDocuments, MarkupTagsInText) {
  struct Case { const char* text; int tags; };
  // A "<" with a blank after it, or one that comes after the ">", is no tag. "<$" gives an answer
  // of its own, 2. The second byte of 表 in Shift-JIS is the code of a backslash, and the tag
  // behind it still has to be found. Null counts as text without tags.
  const Case cases[] = {{"plain", 0}, {"a < b", 0}, {"<B>bold</B>", 1}, {"x <$ y", 2}, {"> then <", 0},
                        {"表<>", 1}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(HasMarkupTags(c.text), c.tags) << (c.text ? c.text : "null");
}

TEST_F(ControlDocuments, AnOldFormatFileComesThroughTheServersConversion) {
  struct Converter : edittest::FakeClient {
    using FakeClient::FakeClient;
    // Stands in for the server: a path with "good" in it gets a small "--" pair file at output,
    // any other path an error code. The input file itself is never opened, so the test needs none.
    long EdtToText(const char* path, const char* output) override {
      if (std::string(path).find("good") == std::string::npos) return -2000;
      Spit(output, "--\n古い原文\nOld source\n");
      // Kept so that the test can look at the temporary file's name and see that the file is gone
      // after the import.
      written = output;
      return 0;
    }
    std::string written;
  };
  ViewEdit& a = Control();
  Converter converter(a.view.client.id);
  a.view.server = &converter;
  EXPECT_EQ(a.edit.ImportOldFile("good.qtr", 0), 1);
  EXPECT_EQ(Side(a.edit, 0), Lines{"古い原文"});
  EXPECT_EQ(a.edit.GetSentenceStatus(1) & 0x1, 0x1);
  EXPECT_NE(converter.written.find("$ej000"), std::string::npos);
  EXPECT_FALSE(std::ifstream(converter.written).good());   // the converted file went
  // The server's error becomes -1 for the caller, with 40225 as the last message, and the sentence
  // from the first import stays as it was.
  EXPECT_EQ(a.edit.ImportOldFile("bad.qtr", 1), -1);
  EXPECT_EQ(a.messages.log.back(), "40225");
  EXPECT_EQ(a.edit.GetSentenceCount(), 1);
}

TEST_F(ControlDocuments, AJoinThatWouldLoseHtmlTagsAsksFirst) {
  for (int answer : {7, 6}) {
    ViewEdit& a = Control();
    SentenceStore& st = a.edit.Store();
    st.DeleteSentence(1);
    // Two sentences of 16 tag phrases each: one sentence holds 31 at most.
    std::string tagged;
    // Two sentences with 16 links each come to 32 tag phrases, one more than the limit of 31, so
    // this is the smallest even split that brings up the question.
    for (int i = 0; i < 16; ++i) tagged += "<A HREF=\"a.htm\">x</A>";
    for (int at = 0; at < 2; ++at) {
      LineString line, empty("");
      const int list = a.edit.Phrases().ParseTaggedText(tagged.c_str(), &line);
      ASSERT_GT(list, 0);
      SentenceItem item;
      ASSERT_GE(st.InsertPair(at, &line, &empty, &item, -1, static_cast<std::int16_t>(list)), 0);
    }
    a.edit.Layout()->RefillFrom(1);
    // The join takes the caret's sentence together with the one before it, so the caret has to
    // stand in sentence 2.
    a.edit.MoveCaret(2, 1, 0);
    a.messages.answer = answer;
    a.edit.JoinSentence();
    EXPECT_TRUE(a.messages.Has("box 40024")) << answer;
    // 7 is no and changes nothing; 6 is yes and gives up tags, but the text of both sentences
    // stays.
    if (answer == 7) {
      EXPECT_EQ(a.messages.log.back(), "40025");
      EXPECT_EQ(a.edit.GetSentenceCount(), 2);
    } else {
      EXPECT_EQ(a.edit.GetSentenceCount(), 1);
      EXPECT_EQ(Text(a.edit, 1, 0), "x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x");
    }
  }
}

TEST_F(ControlDocuments, QuoteCharactersAreStrippedWhenAsked) {
  ViewEdit& a = Control();
  const std::string mail = "> 引用の文です。\n> 次の文です。\n";
  // No characters are passed, yet ">" is taken off: null leaves the choice of quote characters to
  // the control. The first argument turns the stripping on or off.
  EXPECT_EQ(a.edit.SetQuoteChars(1, nullptr), 0);
  ASSERT_GE(a.edit.InsertText(static_cast<int>(mail.size()), mail.c_str(), 0, 0), 2);
  EXPECT_EQ(Text(a.edit, 1, 0).find('>'), std::string::npos) << Text(a.edit, 1, 0);
  ViewEdit& b = Control();
  b.edit.SetQuoteChars(0, nullptr);
  ASSERT_GE(b.edit.InsertText(static_cast<int>(mail.size()), mail.c_str(), 0, 0), 1);
  EXPECT_NE(Text(b.edit, 1, 0).find('>'), std::string::npos) << Text(b.edit, 1, 0);
}

TEST_F(ControlDocuments, WithoutAWorkFileTheControlSaysSoAndStillSaves) {
  // The folder is wrong only while the first control is created, which is when it makes its work
  // file. It is put right before b is made, so b opens the document with a work file of its own.
  WorkStoreSetFolder((folders_.root() + "/missing").c_str());
  ViewEdit& a = Control();
  WorkStoreSetFolder(folders_.root().c_str());
  EXPECT_EQ(a.edit.Work(), nullptr);
  EXPECT_TRUE(a.messages.Has("box 40014"));
  a.edit.SetText(1, "作業ファイルなし", 0);
  ASSERT_EQ(a.edit.SaveDocument(Path("nowork.jdp").c_str(), 0, 9999), 0);
  ViewEdit& b = Control();
  ASSERT_EQ(b.edit.ReadTranslationFile(Path("nowork.jdp").c_str(), 0, 0), 1);
  EXPECT_EQ(Text(b.edit, 1, 0), "作業ファイルなし");
  const std::uint8_t info[3] = {1, 2, 3};
  EXPECT_EQ(a.edit.StoreSentenceInfo(1, 3, info, nullptr, nullptr), 0);   // nothing to keep it in
  long length = -1;
  // Loading also succeeds and reports an empty block, so callers need no special path for a
  // control without a work file.
  EXPECT_EQ(a.edit.LoadSentenceInfo(1, nullptr, &length, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(length, 0);
}

TEST_F(ControlDocuments, AnOpenedDocumentIsShownAndAnEmptiedOneIsBlank) {
  ViewEdit& a = Control();
  ASSERT_NO_FATAL_FAILURE(Fill(a.edit));
  ASSERT_EQ(a.edit.SaveDocument(Path("shown.jdp").c_str(), 0, 9999), 0);
  ViewEdit& b = Control();
  ASSERT_EQ(b.edit.ReadTranslationFile(Path("shown.jdp").c_str(), 0, 0), 6);
  // Lets the waiting paint messages run first; the snapshot would otherwise show the window before
  // the document was drawn.
  bridge::Pump();
  const std::string png = Path("shown.png");
  ASSERT_TRUE(bridge::Snapshot(b.edit.m_hWnd, png));
  const std::uint32_t window = bridge::SysColour(bridge::kColourWindow);
  // Sentence 1's source and translation are painted on the first row.
  int x0 = 0, x1 = 0, y = 0;
  ASSERT_GT(b.edit.PlaceToPoint(1, 2, 0, &x0, &y), 0);
  ASSERT_GT(b.edit.PlaceToPoint(1, 2, 1, &x1, &y), 0);
  // The rectangle covers the five full-width characters of 犬が走る。 at 16 pixels each; the next one
  // covers the 13 half-width ones of "The dog runs." at 8. More than 20 pixels in another colour
  // than the window's means that text was drawn.
  EXPECT_GT(bridge::CountNot(png, x0, y, x0 + 5 * 16, y + 16, window), 20);
  EXPECT_GT(bridge::CountNot(png, x1, y, x1 + 13 * 8, y + 16, window), 20);
  b.edit.ResetContents(0);
  bridge::Pump();
  ASSERT_TRUE(bridge::Snapshot(b.edit.m_hWnd, png));
  // (The caret stands at the source's start.)
  EXPECT_EQ(bridge::CountNot(png, x0 + 3, y, x0 + 5 * 16, y + 16, window), 0);
  // The same rectangles are used again after the reset, so a single pixel left from the old text
  // is enough to fail.
  EXPECT_EQ(bridge::CountNot(png, x1, y, x1 + 13 * 8, y + 16, window), 0);
}

}  // namespace
}  // namespace textlib
