// engcli spec and lookup over real dictionary files, in a private user and
// installation folder.
#include "engcli_test_support.h"

namespace {

using engclitest::u8;

// Runs the real program against a folder of its own, so that a remembered spec or installed
// dictionaries of the person testing play no part.
class EngcliDicSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("WELM_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    exe = std::string(bin) + "/engcli";
    dir = engclitest::makeTempDir("engcli-dicset");
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir + "/inst/sys");
    std::filesystem::create_directories(dir + "/home");
    // The programs started by the tests inherit these variables; they lead both the user folder
    // and the installation folder into the temporary one.
    setenv("WELM_HOME", (dir + "/home").c_str(), 1);
    setenv("WELM_INSTALL", (dir + "/inst").c_str(), 1);
    // The smallest word-form dictionary start-up accepts.
    std::ofstream(dir + "/inst/sys/gendic.idx", std::ios::binary) << std::string(4, '\0') << "~~~~"
                                                                   << std::string(8, '\0');
    std::ofstream(dir + "/inst/sys/gendic.dic", std::ios::binary) << std::string(1024, '\0');
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Each call is a process of its own, so one command affects the next only through files.
  int run(const std::vector<std::string>& args, std::string* out = nullptr) {
    engclitest::Ran r = engclitest::runProgram(exe, args);
    if (out) *out = r.out;
    return r.status;
  }
  std::string exe, dir;
};

}  // namespace

TEST_F(EngcliDicSetTest, SpecAndLookupThroughTheDictionarySet) {
  const std::string cat = u8(u8"猫");
  // Both system dictionaries get the same word, with the dictionary's name as its string, so only
  // the list order can decide between them.
  for (const char* name : {"jesys", "viruz2"}) {
    std::string base = dir + "/inst/sys/" + name;
    ASSERT_EQ(run({"dict", "create", base, "0"}), 0);
    ASSERT_EQ(run({"dict", "add", base, cat, "--string", name}), 0);
  }
  std::string out;
  const std::string user = dir + "/u", learn = dir + "/l";
  ASSERT_EQ(run({"spec", "S\\tW" + user + "\\tL" + learn}, &out), 0) << out;
  // "S" puts viruz2 ahead of jesys, and the W dictionary follows as row 2.
  EXPECT_NE(out.find("0 kind 0 slot -1 viruz2"), std::string::npos) << out;
  EXPECT_NE(out.find("1 kind 0 slot -1 jesys"), std::string::npos) << out;
  EXPECT_NE(out.find("2 kind 1 slot 0 u"), std::string::npos) << out;
  EXPECT_NE(out.find("registration slot 0"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(user + ".jdc"));  // W created its dictionary

  ASSERT_EQ(run({"dict", "add", user, cat, "--string", "user"}), 0);
  // No --spec here: the lookup uses the spec remembered above. The word takes 2 bytes in
  // Shift-JIS, so all three dictionaries match 2 bytes and viruz2 wins with rank 0.
  ASSERT_EQ(run({"lookup", cat + u8(u8"がいる")}, &out), 0);
  EXPECT_NE(out.find("2 " + cat + " u rank 2"), std::string::npos) << out;
  EXPECT_NE(out.find("best " + cat + " viruz2"), std::string::npos) << out;
  // The user dictionary first: its word wins.
  ASSERT_EQ(run({"spec", "W" + user + "\\tS"}, &out), 0) << out;
  ASSERT_EQ(run({"lookup", cat}, &out), 0);
  EXPECT_NE(out.find("best " + cat + " u"), std::string::npos) << out;
  // The word is in none of the dictionaries, which is reported in the output while the status
  // stays 0.
  ASSERT_EQ(run({"lookup", "--spec", "S", u8(u8"犬")}, &out), 0);
  EXPECT_NE(out.find("not found"), std::string::npos) << out;

  // A refused item reports its code.
  EXPECT_EQ(run({"spec", "S\\tO" + dir + "/missing"}, &out), 1);
  EXPECT_NE(out.find("refused -4021"), std::string::npos) << out;
}
