// Random imports into the view's control, also under the sanitizers: text,
// HTML-like text, bilingual text and line lists of any content from buffers
// and files at any position, documents saved and read back, and damaged
// documents. Nothing may crash, every line keeps within its 1024 bytes, the
// caret stays on a sentence, and a document always reads back what it held.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "view_fixture.h"

namespace textlib {
namespace {

class CTestApp : public CWinApp {};
CTestApp theTestApp;

// Bytes that make the readers' decisions: line ends, tags, pair marks,
// lead bytes (some without their trail byte), NULs.
std::string RandomText(std::mt19937& rng, std::size_t n, bool dirty) {
  static const char* const pieces[] = {"\n", "\r\n", "\r", "<A HREF=\"x\">", "</A>", "<P>", "<IMG SRC=y>", "--",
                                       "#L", "#R", "。", "犬が走る", "The dog.", " ", "\t", "\\[", "\\]", "<", ">",
                                       "\x82", "\xB6\xDE", "<HTML>", "<BODY>", "\x81\x40"};
  std::string s;
  while (s.size() < n) {
    if (dirty && rng() % 5 == 0) s += static_cast<char>(rng() % 256);
    else if (dirty && rng() % 7 == 0) s += '\0';
    else s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
  }
  return s;
}

class ImportFuzz : public afxtest::AfxTest {
 protected:
  void SetUp() override {
    afxtest::AfxTest::SetUp();
    bridge::Headless();
    edittest::UseWorkFolder(folders_.root());
    ASSERT_NO_FATAL_FAILURE(edittest::ShowInOwner(owner, edit, &messages, 400, 6 + 8 * 16));
  }
  void TearDown() override {
    edit.DestroyWindow();
    owner.DestroyWindow();
    afxtest::AfxTest::TearDown();
  }
  std::string Path(const char* name) const { return folders_.root() + "/" + name; }

  CWnd owner;
  edittest::RecordingView view;
  CBilingualEdit edit{&view};
  edittest::BoxRecorder messages;
};

TEST_F(ImportFuzz, RandomImportsSavesAndDamagedDocuments) {
  std::mt19937 rng(20261227);
  const std::string file = Path("in.txt"), doc = Path("doc.jdp"), bad = Path("bad.jdp");
  int inserted = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string text = RandomText(rng, rng() % (rng() % 10 == 0 ? 6000 : 300), rng() % 4 == 0);
    const auto after = static_cast<std::uint32_t>(rng() % (edit.GetSentenceCount() + 3));
    messages.answer = rng() % 2 ? 6 : 7;
    const bool fromFile = rng() % 3 == 0;
    if (fromFile) std::ofstream(file, std::ios::binary) << text;
    const char* data = fromFile ? file.c_str() : text.c_str();
    const int length = fromFile ? 0 : static_cast<int>(text.size());
    switch (rng() % 6) {
      case 0: inserted += edit.InsertText(length, data, after, 0); break;
      case 1: inserted += edit.InsertTextFile(file.c_str(), after); break;
      case 2: inserted += edit.InsertBilingualText(length, data, after, static_cast<int>(rng() % 3)); break;
      case 3: inserted += edit.InsertLines(length, data, after, static_cast<int>(rng() % 2)); break;
      case 4: {
        // Saved and read into the emptied control: every sentence comes back.
        const int count = edit.GetSentenceCount();
        ASSERT_EQ(edit.SaveDocument(doc.c_str(), 0, 9999), 0) << step;
        edit.ResetContents(0);
        ASSERT_EQ(edit.ReadTranslationFile(doc.c_str(), 0, static_cast<int>(rng() % 2)), count) << step;
        break;
      }
      default: {
        // A damaged copy of the last document: cut or bytes changed.
        std::ifstream in(doc, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) break;
        if (rng() % 2) bytes.resize(rng() % bytes.size());
        else
          for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
        std::ofstream(bad, std::ios::binary) << bytes;
        edit.ReadTranslationFile(bad.c_str(), after, 0);
        break;
      }
    }
    ASSERT_NO_FATAL_FAILURE(edittest::CheckEditInvariants(edit)) << "step " << step;
    if (edit.GetSentenceCount() > 400) edit.ResetContents(0);
  }
  EXPECT_GT(inserted, 1000);   // most of the input was taken
}

}  // namespace
}  // namespace textlib
