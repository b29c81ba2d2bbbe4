// Damaged documents for every document reader: valid files of every
// version mutated at random (bytes, lengths, cuts), random bilingual text
// files, and random input to the file translator over the stub. No crash,
// no hang, nothing outside a buffer (the AddressSanitizer pass checks it),
// and the damaged file itself never written.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "doc_util.h"
#include "filetrans_stub.h"
#include "fuzz_util.h"
#include "textlib/docfile.h"
#include "textlib/filetrans.h"
#include "textlib/htmlblock.h"

using namespace textlib;
using namespace textlib_test;

namespace {

// Valid documents: an ordinary one, one of version 1 and one of version 2
// (the version byte is all that tells them apart for the reader).
std::vector<std::string> Seeds(const WorkFolder& folder) {
  TestHost h(1);
  EXPECT_EQ(h.Add("犬が走る。", "A dog runs.", 3, 0x4, 0, "info-block"), 1);
  EXPECT_EQ(h.Add("猫。", "", 0, kStatusChanged, 1), 1);
  for (int p = 1; p <= 2; ++p) h.store.SetPhraseMark(2, p, 2, 0, 1);
  h.store.CommitLine();
  EXPECT_EQ(h.Add("鳥。", "Bird.", 0, 0, -1, std::string(300, 'x')), 1);
  TextBuf para{};
  TextBufAppend(&para, "<P>", 3);
  WorkStoreAddParagraph(h.work, &para);
  TextBufFree(&para);
  const std::string path = folder.dir.Path("seed.jdp");
  EXPECT_EQ(SaveDocument(h, path.c_str(), 0, 9), 0);
  std::string v3 = ReadFile(path), v2 = v3, v1 = v3;
  v2[4] = 2;
  v1[4] = 1;
  return {v3, v2, v1};
}

std::string Mutate(std::mt19937& rng, std::string b) {
  std::uniform_int_distribution<int> op(0, 5), byte(0, 255);
  const int steps = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int s = 0; s < steps && !b.empty(); ++s) {
    std::uniform_int_distribution<std::size_t> at(0, b.size() - 1);
    switch (op(rng)) {
      case 0: b[at(rng)] = static_cast<char>(byte(rng)); break;
      case 1: b.resize(at(rng)); break;
      case 2: {  // a length or offset field of the header or a record
        const std::size_t i = at(rng) & ~std::size_t{1};
        if (i + 4 <= b.size()) for (int k = 0; k < 4; ++k) b[i + k] = static_cast<char>(byte(rng) & (k < 2 ? 0xFF : 0x01));
        break;
      }
      case 3: b.insert(at(rng), std::string(static_cast<std::size_t>(byte(rng)), '\0')); break;
      case 4: b[at(rng)] = 0; break;
      default: b[at(rng) % 192] = static_cast<char>(byte(rng)); break;
    }
  }
  return b;
}

TEST(DocsFuzz, DocumentReaderOnMutatedFilesOfEveryVersion) {
  WorkFolder folder;
  const std::vector<std::string> seeds = Seeds(folder);
  std::mt19937 rng(Seed());
  const std::string path = folder.dir.Path("fuzz.jdp");
  for (int round = 0; round < 600; ++round) {
    const std::string bytes = Mutate(rng, seeds[static_cast<std::size_t>(round) % seeds.size()]);
    WriteAll(path, bytes);
    TestHost g(2);
    const int n = ReadTranslationFile(g, path.c_str(), 0, round & 1);
    EXPECT_EQ(g.store.GetCount(), n);
    EXPECT_LE(n, 3);
    EXPECT_EQ(g.wait, 0);
    EXPECT_EQ(g.update, 0);
    ASSERT_EQ(ReadFile(path), bytes) << round;
  }
}

TEST(DocsFuzz, BilingualTextReaderOnRandomFiles) {
  WorkFolder folder;
  std::mt19937 rng(Seed());
  const std::string path = folder.dir.Path("fuzz.jdt");
  std::uniform_int_distribution<int> head(0, 4);
  for (int round = 0; round < 400; ++round) {
    std::string text = round % 5 ? "QuillonJE\n" : "";
    const int lines = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int l = 0; l < lines; ++l) {
      text += head(rng) == 0 ? std::to_string(head(rng)) + " " + std::to_string(64 * head(rng)) : RandomText(rng, 300);
      text += round % 3 ? "\n" : "\r\n";
    }
    WriteAll(path, text);
    TestHost g(2);
    const int n = ReadBilingualTextFile(g, path.c_str(), 0);
    EXPECT_EQ(g.store.GetCount(), n);
    ASSERT_EQ(ReadFile(path), text);
  }
}

TEST(DocsFuzz, FileTranslatorOnRandomInput) {
  TempDir dir;
  std::mt19937 rng(Seed());
  const std::string out = dir.Path("out.htm");
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomText(rng, 6000);
    if (round % 4 == 0) text = "<HTML><BODY>" + text;
    const std::string in = dir.File("in.txt", text);
    StubTranslator stub;
    if (round % 7 == 0) stub.failOn = "。";
    FileTranslateSetup setup = stub.Setup();
    setup.bilingual = round % 3 == 0;
    const int r = TranslateFileToHtml(in.c_str(), out.c_str(), round % 2 ? "http://x/" : nullptr, nullptr, nullptr,
                                      nullptr, round % 8, setup);
    EXPECT_TRUE(r == 1 || r == -2017) << round << ": " << r;
    ASSERT_EQ(ReadFile(in), text);
  }
}

}  // namespace
