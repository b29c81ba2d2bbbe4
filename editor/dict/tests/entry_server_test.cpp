// The entry model, buffer and display against the real server over the real
// transport, on the installed system dictionaries (jesys from EDICT, viruz2
// from the base vocabulary) and a user dictionary in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "dict_entry/entry_buf.h"
#include "dict_entry/entry_layout.h"
#include "entry_compare.h"
#include "platform/fs.h"
#include "platform/sjis.h"
#include "server_dict.h"
#include "test_env.h"

namespace {

using denttest::facts;

std::string binDir() {
  const char* b = std::getenv("WELM_TEST_BIN");
  return b && *b ? b : "build/bin";
}

std::string installDir() {
  const char* env = std::getenv("WELM_INSTALL");
  return env && *env ? env : binDir() + "/../install";
}

// The head words of a dictionary source: the first field of every step-th entry line.
std::vector<std::string> headwords(const std::string& path, std::size_t step, std::size_t most) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  for (std::size_t n = 0; std::getline(in, line) && out.size() < most;) {
    if (line.empty() || line[0] == '#' || line[0] == ' ' || line.compare(0, 2, "__") == 0) continue;
    if (n++ % step) continue;
    std::string sjis;
    if (!plat::utf8ToSjis(line.substr(0, line.find(' ')), sjis).ok) continue;
    out.push_back(sjis);
  }
  return out;
}

// Reads source lines into e as the edit dialog does: "" or the first line
// the model refuses. The headword is the caller's (the lines carry the
// groups' own, which differ from it when it was found as another key).
std::string readBack(DicEntry* e, const std::string& head, const std::vector<std::string>& lines) {
  dentResetParseState();
  int g = -1;
  for (const std::string& line : lines) {
    int pos = g >= 0 ? e->groups[g].pos : 0;
    int r = dentParseLine(e, line.c_str(), pos);
    int ok = r == kDentLineGroup      ? (g = dentCommitGroup(e)) >= 0
           : r == kDentLinePattern    ? dentCommitPattern(e, g, 1000) >= 0
           : r == kDentLineEquivalent ? dentCommitEquivalent(e, g, e->groups[g].patterns.count - 1, 1000) >= 0
                                      : 0;
    if (!ok) return line + " (result " + std::to_string(r) + ", error " + std::to_string(dentLastError()) + ")";
  }
  udRemoveString(e, e->head);
  e->head = static_cast<int16_t>(udAddString(e, head.c_str()));
  return "";
}

class EntryServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::fileExists(installDir() + "/sys/jesys.jdc") || !plat::fileExists(installDir() + "/sys/viruz2.jdc"))
      GTEST_SKIP() << "no installed dictionaries in " << installDir();
    testenv::Child reg;
    ASSERT_TRUE(reg.start(testenv::program("vexa1je3.srv"), {"/Register"}));
    ASSERT_EQ(reg.wait(10000), 0);
    std::string err;
    ASSERT_TRUE(server_.start(installDir(), "S\tW" + folders_.root() + "/user", &err)) << err;
    // The vocabulary as the editor loads it: from the server.
    std::vector<char> text(65536, 0);
    int len = static_cast<int>(text.size());
    ASSERT_GE(server_.GetDictCode(&len, text.data()), 0);
    dentFreeSchema();
    ASSERT_EQ(dentLoadSchema(text.data(), len), 0);
    ASSERT_TRUE(dentRulesUsable());
    layout_.SetServer(&server_);
  }
  void TearDown() override { dentFreeSchema(); }

  std::vector<std::string> build(const std::string& head, int request, int* n) {
    *n = layout_.Build(head.c_str(), request);
    std::vector<std::string> lines;
    for (int i = 1; i <= *n; ++i) lines.push_back(layout_.GetLineText(i));
    return lines;
  }
  std::string reference() {
    std::vector<char> buf(32000);
    layout_.FormatReference(buf.data(), buf.size());
    return buf.data();
  }

  testenv::PrivateFolders folders_;
  denttest::ServerDict server_;
  CDicEntryLayout layout_;
};

TEST_F(EntryServerTest, SourceLinesOfAThousandHeadwordsReadBackIntoTheSameEntry) {
  std::vector<std::string> heads = headwords(installDir() + "/../dicsrc/jesys.src", 331, 700);
  std::vector<std::string> base = headwords(std::string(std::getenv("WELM_SOURCE_DIR")) + "/data/base.src", 1, 1000);
  ASSERT_GT(heads.size(), 600u);
  for (std::size_t i = 0; heads.size() < 1000 && i < base.size(); ++i) heads.push_back(base[i]);
  ASSERT_EQ(heads.size(), 1000u);
  int found = 0, failed = 0;
  std::string firstFailures;
  for (const std::string& head : heads) {
    int n = 0;
    std::vector<std::string> lines = build(head, 0x11, &n);
    ASSERT_GE(n, 0) << head;
    if (n == 0) continue;
    ++found;
    // The image the server sends goes through the buffer unchanged.
    std::vector<uint8_t> image(common::kDicEntryImageSize);
    int size = static_cast<int>(image.size());
    ASSERT_EQ(server_.ReferDict(head.c_str(), &size, image.data()), 0);
    CDicEntryBuf buf;
    ASSERT_EQ(buf.LoadBlock(image.data(), size), 0);
    std::vector<uint8_t> again(image);
    buf.StoreBlock(again.data());
    EXPECT_EQ(again, image) << head;
    // Every source line reads back into an entry equal to the loaded one.
    denttest::EntryPtr e = denttest::newEntry();
    std::string bad = readBack(e.get(), head, lines);
    std::string want = facts(*buf.GetEntry()), got = bad.empty() ? facts(*e) : "";
    if (!bad.empty() || got != want) {
      if (++failed <= 5) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        firstFailures += "--- " + head + ": " + bad + "\n" + text + "want:\n" + want + "got:\n" + got;
      }
    }
  }
  std::string shown;
  plat::sjisToUtf8(firstFailures, shown, true);
  EXPECT_EQ(failed, 0) << shown;
  EXPECT_GT(found, 900);
  RecordProperty("found", found);
}

TEST_F(EntryServerTest, DisplayFormOfInstalledEntries) {
  struct {
    const char* head;
    const char* text;
  } cases[] = {
      {"読む",
       "(よむ)【動:マ五】 [よむ]\r\n"
       "　1. read [read,read,reading,reads] ～　　 物を読む\r\n"
       "　2. read [read,read,reading,reads] ～　　 ～を読む\r\n"
       "　3. count ～　　 ～を読む\r\n"
       "　4. read [read,read,reading,reads] ～　　 ～を読む\r\n"
       "　5. guess ～　　 ～を読む\r\n"
       "　6. predict ～　　 ～を読む\r\n"},
      {"本",
       "(ほん)【名】 [ほん]\r\n"
       "　1. book 数えられる　　具体物,知的生産物\r\n"
       "　2. book 数えられる　　知的生産物\r\n"
       "　3. volume 数えられる　　知的生産物\r\n"
       "　4. script 数えられる　　知的生産物\r\n"
       "　5. source 数えられる　　場所\r\n"
       "　6. origin 数えられる　　場所\r\n"
       "　7. base [複数形=bases] 数えられる　　人工物\r\n"
       "　8. root 数えられる　　人工物\r\n"
       "　9. basis　　人工物\r\n"},
      // An adjectival noun is registered in its dictionary form: "be" left out.
      {"静かな",
       "(しずかな)【形動な】 [しずかな]\r\n"
       "　1. quiet　　\r\n"
       "　2. quiet　　\r\n"
       "　3. silent　　\r\n"
       "　4. slow　　\r\n"
       "　5. unhurried　　\r\n"
       "　6. calm　　\r\n"
       "　7. peaceful　　\r\n"},
      // Its stem alone matches no inflection rule of those records.
      {"静か", "この見出し語は登録されていません\r\n"},
  };
  for (const auto& c : cases) {
    int n = 0;
    build(c.head, 0x12, &n);
    EXPECT_GE(n, 0) << c.head;
    EXPECT_EQ(reference(), c.text);
  }
}

// An entry made from lines, stored in the user dictionary, read back and used.
TEST_F(EntryServerTest, AnEntryMadeFromLinesIsStoredReadBackAndTranslated) {
  const std::string head = "ウグ";
  EXPECT_EQ(server_.translate("ウグが走る。").find("wug"), std::string::npos);
  CDicEntryBuf buf;
  buf.Clear();
  denttest::EntryPtr made = denttest::newEntry();
  ASSERT_EQ(readBack(made.get(), head,
                     {"*ウグ:うぐ/N/ANI/UNIT=匹,ひき", "+ $/HUM/", "= wug/N/IT=wugs/", "= ^\"small dog\"/N/",
                      "*ウグ/V/", "*ウグる/V/R5/"}),
            "*ウグ/V/ (result 0, error 16)");
  made = denttest::newEntry();
  ASSERT_EQ(readBack(made.get(), head, {"*ウグ:うぐ/N/ANI/UNIT=匹,ひき", "+ $/HUM/", "= wug/N/IT=wugs/",
                                        "+ 1/本/の", "= ^\"small dog\"/N/ 1"}),
            "");
  std::vector<uint8_t> image(common::kDicEntryImageSize);
  common::dicEntryToImage(*made, image.data());
  ASSERT_EQ(buf.LoadBlock(image.data(), static_cast<int>(image.size())), 0);
  EXPECT_EQ(buf.StoreWarning(), "次の項目は辞書に登録されません: UNIT、制限語、^");
  buf.StoreBlock(image.data());
  ASSERT_GE(server_.SetDict(buf.GetHeadword(), image.data(), static_cast<int>(image.size())), 0);
  std::vector<uint8_t> back(common::kDicEntryImageSize);
  int size = static_cast<int>(back.size());
  ASSERT_EQ(server_.GetDict(head.c_str(), &size, back.data()), 0);
  CDicEntryBuf stored;
  ASSERT_EQ(stored.LoadBlock(back.data(), size), 0);
  // Equal but for what the records do not keep: UNIT strings, restriction words, '^'.
  EXPECT_EQ(facts(*stored.GetEntry(), true), facts(*buf.GetEntry(), true));
  EXPECT_NE(facts(*stored.GetEntry()), facts(*buf.GetEntry()));
  EXPECT_EQ(stored.StoreWarning(), "");
  std::string english = server_.translate("ウグが走る。");
  EXPECT_NE(english.find("wug"), std::string::npos) << english;
}

TEST_F(EntryServerTest, APassiveTakesItsParticipleFromTheServer) {
  denttest::EntryPtr made = denttest::newEntry();
  ASSERT_EQ(readBack(made.get(), "盗む", {"*盗む/V/M5/", "+ 1/HUM/が 2/CON/を", "= 2 steal/V/PAS/ 1"}), "");
  std::vector<uint8_t> image(common::kDicEntryImageSize);
  common::dicEntryToImage(*made, image.data());
  ASSERT_GE(server_.SetDict("盗む", image.data(), static_cast<int>(image.size())), 0);
  int n = 0;
  std::vector<std::string> lines = build("盗む", 0x22, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(lines[2], " ～ be stolen ");
}

}  // namespace
