#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Result {
  int status;
  std::string out;
};

std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class EngcliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("WELM_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    exe = std::string(bin) + "/engcli";
    std::string tmpl = (std::filesystem::temp_directory_path() / "engcli-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir = buf.data();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Arguments are passed in single quotes; none of the tests' contain one.
  Result run(const std::vector<std::string>& args) {
    std::string cmd = "'" + exe + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    Result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  std::string exe, dir;
};

// translate over an installation folder compiled from the base vocabulary
// with the dictionary tool built beside engcli.
class EngcliTranslateTest : public EngcliTest {
 protected:
  void SetUp() override {
    EngcliTest::SetUp();
    std::string tool = std::string(std::getenv("WELM_TEST_BIN")) + "/dicbuild";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no dicbuild beside engcli";
    const char* src = std::getenv("WELM_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    install = dir + "/install";
    std::filesystem::create_directories(install + "/sys");
    write(dir + "/empty.src", "");
    std::string cmd = "'" + tool + "' compile '" + src + "/data/base.src' '" + install + "/sys/viruz2' >/dev/null && '" +
                      tool + "' compile '" + dir + "/empty.src' '" + install + "/sys/jesys' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string idx(16, '\0');
    idx.replace(4, 4, "~~~~");
    write(install + "/sys/gendic.idx", idx);
    write(install + "/sys/gendic.dic", std::string(1024, '\0'));
    setenv("WELM_HOME", (dir + "/home").c_str(), 1);
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (std::size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1) v.push_back(out.substr(from, nl - from));
    return v;
  }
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
