// engcli query: equivalents listed and chosen, learned across processes and
// forgotten, forms and parts of speech, over an installation folder compiled
// from the base vocabulary.
#include "engcli_test_support.h"

namespace {

using engclitest::u8;

struct Output {
  int status;
  std::vector<std::string> lines;
};

class EngcliQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("WELM_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    exe_ = std::string(bin) + "/engcli";
    std::string tool = engclitest::dictionaryTool();
    if (tool.empty()) GTEST_SKIP() << "no dicbuild beside engcli";
    dir_ = engclitest::makeTempDir("engcli-query");
    ASSERT_FALSE(dir_.empty());
    install_ = dir_ + "/install";
    ASSERT_NO_FATAL_FAILURE(engclitest::makeBaseInstall(tool, dir_, install_));
    setenv("WELM_HOME", (dir_ + "/home").c_str(), 1);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    spec_ = "S\\tL" + dir_ + "/learn";  // engcli reads "\t" as the TAB
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // engcli query with the test installation (and the learning spec unless
  // plain).
  Output query(const std::vector<std::string>& args, bool withLearning = true) {
    std::vector<std::string> all = {"query", "--install", install_};
    if (withLearning) all.insert(all.end(), {"--spec", spec_});
    all.insert(all.end(), args.begin(), args.end());
    engclitest::Ran r = engclitest::runProgram(exe_, all);
    return {r.status, engclitest::splitLines(r.out)};
  }

  // The number of the first listed word with this text ("N text\t..."), -1 if none.
  static int wordNumber(const Output& r, const std::string& text) {
    for (std::size_t i = 1; i < r.lines.size(); ++i) {
      const std::string& l = r.lines[i];
      std::size_t sp = l.find(' ');
      if (sp == std::string::npos) continue;
      std::size_t end = l.find('\t', sp + 1);
      if (l.substr(sp + 1, end == std::string::npos ? std::string::npos : end - sp - 1) == text)
        return std::stoi(l.substr(0, sp));
    }
    return -1;
  }
  static std::string wordLine(const Output& r, const std::string& text) {
    int n = wordNumber(r, text);
    for (std::size_t i = 1; n >= 0 && i < r.lines.size(); ++i)
      if (r.lines[i].rfind(std::to_string(n) + " ", 0) == 0) return r.lines[i];
    return "";
  }
  static bool hasWord(const std::string& english, const std::string& w) {
    std::string s = " " + english + " ";
    for (char& c : s)
      if (c == '.') c = ' ';
    return s.find(" " + w + " ") != std::string::npos;
  }

  const std::string sentence_ = u8(u8"家を見る。");
  std::string exe_, dir_, install_, spec_;
};

TEST_F(EngcliQueryTest, ChoiceLearnedRecalledInANewProcessAndForgotten) {
  // Every equivalent of the word listed, the current one first.
  Output words = query({"words", sentence_});
  ASSERT_EQ(words.status, 0);
  ASSERT_FALSE(words.lines.empty());
  EXPECT_TRUE(hasWord(words.lines[0], "house")) << words.lines[0];
  int house = wordNumber(words, "house");
  ASSERT_GE(house, 0);
  EXPECT_EQ(wordLine(words, "house"), std::to_string(house) + " house\t0: house\t1: home");

  // One picked, not learned: the English changes, the next process is as before.
  Output set = query({"set", sentence_, std::to_string(house), "1"});
  ASSERT_EQ(set.status, 0);
  ASSERT_EQ(set.lines.size(), 3u);
  EXPECT_EQ(set.lines[0], words.lines[0]);
  EXPECT_TRUE(hasWord(set.lines[2], "home")) << set.lines[2];
  EXPECT_FALSE(hasWord(set.lines[2], "house")) << set.lines[2];
  EXPECT_EQ(query({"words", sentence_}).lines, words.lines);

  // Learned: a new process with the same spec translates with the choice.
  Output learn = query({"set", sentence_, std::to_string(house), "1", "--learn"});
  ASSERT_EQ(learn.status, 0);
  ASSERT_EQ(learn.lines.size(), 3u);
  EXPECT_TRUE(hasWord(learn.lines[2], "home")) << learn.lines[2];
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/learn"));
  Output again = query({"words", sentence_});
  ASSERT_EQ(again.status, 0);
  ASSERT_FALSE(again.lines.empty());
  EXPECT_TRUE(hasWord(again.lines[0], "home")) << again.lines[0];
  EXPECT_FALSE(hasWord(again.lines[0], "house")) << again.lines[0];
  int home = wordNumber(again, "home");
  ASSERT_GE(home, 0);
  EXPECT_EQ(wordLine(again, "home"), std::to_string(home) + u8(u8" home\t0: home << 学習\t1: house\t2: home"));
  // Another spec without the learning dictionary knows nothing of it.
  Output plain = query({"words", sentence_}, false);
  ASSERT_FALSE(plain.lines.empty());
  EXPECT_TRUE(hasWord(plain.lines[0], "house")) << plain.lines[0];

  // Forgotten: the dictionary's first choice comes back; forgetting again
  // finds nothing.
  Output forget = query({"forget", sentence_, std::to_string(home)});
  EXPECT_EQ(forget.status, 0);
  ASSERT_FALSE(forget.lines.empty());
  EXPECT_EQ(forget.lines.back(), "forget: 0");
  EXPECT_EQ(query({"words", sentence_}).lines, words.lines);
  Output twice = query({"forget", sentence_, std::to_string(house)});
  EXPECT_EQ(twice.status, 1);
  ASSERT_FALSE(twice.lines.empty());
  EXPECT_EQ(twice.lines.back(), "forget: -4016");
}

TEST_F(EngcliQueryTest, FormsAndPartsOfSpeech) {
  Output words = query({"words", sentence_}, false);
  int house = wordNumber(words, "house");
  ASSERT_GE(house, 0);
  Output infl = query({"infl", sentence_, std::to_string(house), "1"}, false);
  ASSERT_EQ(infl.status, 0);
  ASSERT_EQ(infl.lines.size(), 2u);
  EXPECT_EQ(infl.lines[0], std::to_string(house) + " house\t0: house \t1: houses ");
  EXPECT_TRUE(hasWord(infl.lines[1], "houses")) << infl.lines[1];

  Output hinshi = query({"hinshi", sentence_}, false);
  ASSERT_EQ(hinshi.status, 0);
  std::vector<std::string> expected = {u8(u8"家\t名詞"), u8(u8"見る\t動詞")};
  for (const std::string& e : expected) {
    bool found = false;
    for (const std::string& l : hinshi.lines) found = found || l.find(" " + e) != std::string::npos;
    EXPECT_TRUE(found) << e;
  }
}

struct BadCall {
  std::vector<std::string> args;
  bool learning;
  int status;
  std::string last;  // the last line, when checked
};

TEST_F(EngcliQueryTest, BadCallsAreReported) {
  int house = wordNumber(query({"words", sentence_}, false), "house");
  ASSERT_GE(house, 0);
  const std::string h = std::to_string(house);
  const BadCall calls[] = {
      {{"set", sentence_, h, "9"}, true, 1, ""},             // no such equivalent
      {{"set", sentence_, h, "x"}, true, 2, ""},             // not a number
      {{"set", sentence_, "99", "0"}, true, 2, ""},          // no such word
      {{"infl", sentence_, h, "7"}, false, 1, ""},           // no such form
      {{"forget", sentence_, h}, false, 1, "forget: -4012"},  // no learning dictionary
      {{"words"}, true, 2, ""},
      {{"nonsense", sentence_}, true, 2, ""},
      {{"words", sentence_, "extra"}, true, 2, ""},
  };
  for (const BadCall& c : calls) {
    Output r = query(c.args, c.learning);
    std::string what = c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : "");
    EXPECT_EQ(r.status, c.status) << what;
    if (!c.last.empty()) {
      ASSERT_FALSE(r.lines.empty()) << what;
      EXPECT_EQ(r.lines.back(), c.last) << what;
    }
  }
  // The bad choice left the English as it was.
  Output bad = query({"set", sentence_, h, "9"});
  ASSERT_EQ(bad.lines.size(), 4u);
  EXPECT_EQ(bad.lines[2], "set: -1001");
  EXPECT_EQ(bad.lines[3], bad.lines[0]);
}

}  // namespace
