#include "engcli_test_support.h"

namespace {

using engclitest::u8;
using Result = engclitest::Ran;

class EngcliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("WELM_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    exe = std::string(bin) + "/engcli";
    dir = engclitest::makeTempDir("engcli-test");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  Result run(const std::vector<std::string>& args) { return engclitest::runProgram(exe, args); }

  std::string exe, dir;
};

// translate over an installation folder compiled from the base vocabulary
// with the dictionary tool built beside engcli.
class EngcliTranslateTest : public EngcliTest {
 protected:
  void SetUp() override {
    EngcliTest::SetUp();
    std::string tool = engclitest::dictionaryTool();
    if (tool.empty()) GTEST_SKIP() << "no dicbuild beside engcli";
    install = dir + "/install";
    ASSERT_NO_FATAL_FAILURE(engclitest::makeBaseInstall(tool, dir, install));
    setenv("WELM_HOME", (dir + "/home").c_str(), 1);
  }
  static void write(const std::string& path, const std::string& bytes) { engclitest::writeFile(path, bytes); }
  std::vector<std::string> lines(const std::string& out) { return engclitest::splitLines(out); }
  std::string install;
};

TEST_F(EngcliTest, HashOfAbc) {
  Result r = run({"hash", "abc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "hash 1865411968 slot 38420 tag 36\n");
  EXPECT_EQ(run({"hash", "abc", "11"}).out, "hash 1865411968 slot " + std::to_string(1865411968u % 11) +
                                                 " tag " + std::to_string((1865411968u / 11) & 127) + "\n");
}

TEST_F(EngcliTest, SchemaDump) {
  Result r = run({"--sjis", "schema"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < r.out.size(); ++i)
    if (r.out[i] == '\n') {
      lines.push_back(r.out.substr(start, i - start));
      start = i + 1;
    }
  ASSERT_EQ(lines.size(), 1327u);
  EXPECT_EQ(lines[1], "NV1256");
  EXPECT_EQ(lines[6], "V名詞 N 4 1 16 4 0 0");
  EXPECT_EQ(lines[1258], "NK48");
  EXPECT_EQ(lines[1307], "NA18");
  int values = 0;
  for (size_t i = 2; i < 1258; ++i) values += lines[i][0] == 'V';
  EXPECT_EQ(values, 1256);
  // On the terminal it is UTF-8.
  Result utf8 = run({"schema"});
  EXPECT_NE(utf8.out.find(u8(u8"\nV名詞 N 4 1 16 4 0 0\n")), std::string::npos);
}

TEST_F(EngcliTest, DictionaryRoundTrip) {
  std::string base = dir + "/user";
  ASSERT_EQ(run({"dict", "create", base}).status, 0);
  EXPECT_EQ(std::filesystem::file_size(base + ".jdc"), 33792u);
  EXPECT_EQ(std::filesystem::file_size(base + ".idx"), 1024u);
  EXPECT_EQ(run({"dict", "add", base, "abc"}).out, "added 32768\n");
  Result add = run({"dict", "add", base, u8(u8"食べ"), "--reading", u8(u8"たべ"), "--key", u8(u8"喰べ"), "--pos",
                 u8(u8"動詞"), "--type", "UL", "--value", u8(u8"を"), "--string", "eat"});
  ASSERT_EQ(add.status, 0);
  Result find = run({"dict", "find", base, u8(u8"喰べ")});
  EXPECT_EQ(find.status, 0);
  EXPECT_NE(find.out.find(u8(u8"head=食べ reading=たべ key=喰べ pos=動詞(5) type=一段(21)")), std::string::npos)
      << find.out;
  EXPECT_NE(find.out.find(u8(u8"  value を(201)\n  string \"eat\"\n")), std::string::npos) << find.out;
  EXPECT_EQ(run({"dict", "find", base, "abc"}).out.rfind("32768 head=abc", 0), 0u);
  EXPECT_EQ(run({"dict", "delete", base, "abc"}).out, "deleted 1\n");
  Result gone = run({"dict", "find", base, "abc"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.out, "not found\n");
  Result dump = run({"dict", "dump", base});
  EXPECT_EQ(dump.out.rfind("kind 1 halving 0 flag 0 records 1 origin 1024 value-names 4 local-ids 47", 0), 0u)
      << dump.out;
  EXPECT_NE(dump.out.find("32768 deleted head=abc"), std::string::npos);
}

TEST_F(EngcliTest, ErrorsAreReported) {
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"frobnicate"}).status, 2);
  EXPECT_EQ(run({"dict", "find", dir + "/missing", "x"}).status, 1);
  ASSERT_EQ(run({"dict", "create", dir + "/d"}).status, 0);
  EXPECT_EQ(run({"dict", "add", dir + "/d", "x", "--pos", "no-such-value"}).status, 1);
  EXPECT_EQ(run({"dict", "add", dir + "/d", std::string(200, 'k')}).status, 1);
}

}  // namespace

TEST_F(EngcliTest, NumbersListsExpressionsWithTheirEnglish) {
  Result r = run({"numbers", u8(u8"昭和五十年三月に山田太郎さんが3,500円を払った")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(u8(u8"昭和五十年三月\tMarch 1975\tTIN\n")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(u8(u8"山田太郎さん\tMr. Taro Yamada\tHUM\n")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(u8(u8"3,500円\t3,500 yen\tMON\n")), std::string::npos) << r.out;
  EXPECT_EQ(run({"numbers", u8(u8"猫が魚を食べる")}).out, "");
}

TEST_F(EngcliTranslateTest, OneLineOfEnglishPerSentence) {
  Result r = run({"translate", "--install", install, u8(u8"私は本を読む。"), u8(u8"新聞。")});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_NE(out[0].find("book"), std::string::npos) << out[0];
  EXPECT_NE(out[1].find("ewspaper"), std::string::npos) << out[1];
  // The diagnostics stay behind --trace.
  Result t = run({"translate", "--trace", "--install", install, u8(u8"本。")});
  EXPECT_EQ(t.status, 0);
  EXPECT_NE(t.out.find("working: "), std::string::npos) << t.out;
}

// "--" ends the options: a sentence that begins with "-" is text, not an option.
TEST_F(EngcliTranslateTest, DoubleDashEndsTheOptions) {
  Result r = run({"translate", "--install", install, "--", "-f", u8(u8"本。")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines(r.out).size(), 2u) << r.out;
  EXPECT_EQ(run({"translate", "--install", install, "-x"}).status, 2);
  Result m = run({"morph", "--install", install, "--", "--sjis"});
  EXPECT_EQ(m.status, 0);
  EXPECT_NE(m.out.find("sjis"), std::string::npos) << m.out;
  Result n = run({"numbers", "--", u8(u8"-5人")});
  EXPECT_EQ(n.status, 0);
  EXPECT_NE(n.out.find("people"), std::string::npos) << n.out;
}

TEST_F(EngcliTranslateTest, FileInShiftJisOrUtf8) {
  std::string longLine(1004, 'a');
  write(dir + "/u8.txt", u8(u8"私は本を読む。\r\n\n") + longLine + u8(u8"\n新聞。\n"));
  write(dir + "/sjis.txt", std::string("私は本を読む。\n\n") + longLine + "\n新聞。");
  Result a = run({"translate", "--install", install, "-f", dir + "/u8.txt"});
  Result b = run({"translate", "--install", install, "-f", dir + "/sjis.txt"});
  EXPECT_EQ(a.status, 1);  // the over-long line fails
  EXPECT_EQ(a.out, b.out);
  std::vector<std::string> out = lines(a.out);
  ASSERT_EQ(out.size(), 4u) << a.out;
  EXPECT_NE(out[0].find("book"), std::string::npos) << out[0];
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], "");
  EXPECT_NE(out[3].find("ewspaper"), std::string::npos) << out[3];
  EXPECT_EQ(run({"translate", "--install", install, "-f", dir + "/missing.txt"}).status, 1);
  EXPECT_EQ(run({"translate", "-f"}).status, 2);
  EXPECT_EQ(run({"translate", "--install", dir + "/nowhere", u8(u8"本。")}).status, 1);
}
