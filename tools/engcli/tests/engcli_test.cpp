/*
 * Runs the built engcli as a child process and checks its exit status, standard output and
 * standard error. One fixture gives a test a temporary folder; a second, derived from it, also
 * compiles a small installation there for the translation tests. A table of number, date and name
 * expressions feeds two tests, one reading each expression alone and one inside a sentence.
 * Statuses follow one scheme: 0 for success, 1 for work that failed, 2 for a call that is
 * malformed. Japanese in u8 literals is UTF-8, while plain literals have to be compiled as
 * Shift-JIS, because they are compared with --sjis output and written out as a Shift-JIS file.
 */
#include "engcli_test_support.h"

#include <sys/stat.h>

namespace {

using engclitest::u8;
using Result = engclitest::Ran;

// Enough for commands that need no installation, such as hash, schema, dict and numbers. The
// folder is made anew for every test, so dictionaries of the same name in two tests cannot meet.
class EngcliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The binary is found only through WELM_TEST_BIN; without it the test fails here instead of
    // running some other engcli.
    const char* bin = std::getenv("WELM_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    exe = std::string(bin) + "/engcli";
    dir = engclitest::makeTempDir("engcli-test");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Waits for the program and returns its status and both output streams; a failing status is left
  // for the caller to judge, since many tests expect one.
  Result run(const std::vector<std::string>& args) { return engclitest::runProgram(exe, args); }

  std::string exe, dir;
};

// translate over an installation folder compiled from the base vocabulary
// with the dictionary tool built beside engcli.
class EngcliTranslateTest : public EngcliTest {
 protected:
  // The base SetUp comes first because the installation is built under dir. A skip or a fatal
  // failure here keeps the test body from running, but TearDown still removes the folder.
  void SetUp() override {
    EngcliTest::SetUp();
    std::string tool = engclitest::dictionaryTool();
    if (tool.empty()) GTEST_SKIP() << "no dicbuild beside engcli";
    install = dir + "/install";
    // An ASSERT inside a helper function leaves only that helper, so the wrapper is needed to stop
    // SetUp as well when the installation could not be built.
    ASSERT_NO_FATAL_FAILURE(engclitest::makeBaseInstall(tool, dir, install));
    // Set before any run, so that the child processes inherit a home inside the temporary folder
    // and not the user's own.
    setenv("WELM_HOME", (dir + "/home").c_str(), 1);
  }
  static void write(const std::string& path, const std::string& bytes) { engclitest::writeFile(path, bytes); }
  std::vector<std::string> lines(const std::string& out) { return engclitest::splitLines(out); }
  // The English of each text (UTF-8), one line each, in one run.
  template <class Cases>
  std::vector<std::string> translateEach(const Cases& cases) {
    // The texts follow the options with no "--" between them, so a case whose text begins with "-"
    // would be read as an option. Any case type will do as long as it has a UTF-8 member called
    // text.
    std::vector<std::string> args = {"translate", "--install", install};
    for (const auto& c : cases) args.push_back(u8(c.text));
    Result r = run(args);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> out = lines(r.out);
    EXPECT_EQ(out.size(), std::size(cases)) << r.out;
    // A function that returns a value cannot use ASSERT, so a wrong line count is only recorded
    // above. The resize then keeps the callers' indexing in range: missing lines become empty
    // strings and fail their own cases.
    out.resize(std::size(cases));
    return out;
  }
  std::string install;
};

TEST_F(EngcliTest, HashOfAbc) {
  Result r = run({"hash", "abc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "hash 1865411968 slot 38420 tag 36\n");
  // The optional second argument is the number of slots. The slot is the remainder and the tag the
  // low seven bits of the quotient: 1865411968 / 11 is 169582906 with remainder 2, and 169582906 &
  // 127 is 58, which gives "slot 2 tag 58".
  EXPECT_EQ(run({"hash", "abc", "11"}).out, "hash 1865411968 slot " + std::to_string(1865411968u % 11) +
                                                 " tag " + std::to_string((1865411968u / 11) & 127) + "\n");
}

TEST_F(EngcliTest, SchemaDump) {
  Result r = run({"--sjis", "schema"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text closed by a newline counts as a line, so a last line without one would be missing
  // from the total below.
  for (size_t i = 0; i < r.out.size(); ++i)
    if (r.out[i] == '\n') {
      lines.push_back(r.out.substr(start, i - start));
      start = i + 1;
    }
  // The total follows from the section headers: one opening line, NV1256 with 1256 lines, NK48
  // with 48, NA18 with 18, and one closing line make 1 + 1257 + 49 + 19 + 1 = 1327. A change to
  // any section moves the fixed indexes after it.
  ASSERT_EQ(lines.size(), 1327u);
  EXPECT_EQ(lines[1], "NV1256");
  EXPECT_EQ(lines[6], "V名詞 N 4 1 16 4 0 0");
  EXPECT_EQ(lines[1258], "NK48");
  EXPECT_EQ(lines[1307], "NA18");
  int values = 0;
  // The value lines fill indexes 2 to 1257, directly after NV1256 and up to NK48 at 1258; each has
  // to begin with V.
  for (size_t i = 2; i < 1258; ++i) values += lines[i][0] == 'V';
  EXPECT_EQ(values, 1256);
  // On the terminal it is UTF-8.
  Result utf8 = run({"schema"});
  EXPECT_NE(utf8.out.find(u8(u8"\nV名詞 N 4 1 16 4 0 0\n")), std::string::npos);
}

TEST_F(EngcliTest, DictionaryRoundTrip) {
  std::string base = dir + "/user";
  ASSERT_EQ(run({"dict", "create", base}).status, 0);
  // These are the sizes of a pair without records, so both checks must stay ahead of the first
  // add.
  EXPECT_EQ(std::filesystem::file_size(base + ".jdc"), 33792u);
  EXPECT_EQ(std::filesystem::file_size(base + ".idx"), 1024u);
  // The number printed by add is the record's own: 32768 identifies abc again in the find and dump
  // output below.
  EXPECT_EQ(run({"dict", "add", base, "abc"}).out, "added 32768\n");
  // Head, reading and key are all different here, so the find that follows shows that a record is
  // reached by its key 喰べ and still reports its head 食べ.
  Result add = run({"dict", "add", base, u8(u8"食べ"), "--reading", u8(u8"たべ"), "--key", u8(u8"喰べ"), "--pos",
                 u8(u8"動詞"), "--type", "UL", "--value", u8(u8"を"), "--string", "eat"});
  ASSERT_EQ(add.status, 0);
  Result find = run({"dict", "find", base, u8(u8"喰べ")});
  EXPECT_EQ(find.status, 0);
  EXPECT_NE(find.out.find(u8(u8"head=食べ reading=たべ key=喰べ pos=動詞(5) type=一段(21)")), std::string::npos)
      << find.out;
  EXPECT_NE(find.out.find(u8(u8"  value を(201)\n  string \"eat\"\n")), std::string::npos) << find.out;
  // rfind with position 0 can match only at the start, so this and the dump check test a prefix
  // and leave the rest of the line open.
  EXPECT_EQ(run({"dict", "find", base, "abc"}).out.rfind("32768 head=abc", 0), 0u);
  EXPECT_EQ(run({"dict", "delete", base, "abc"}).out, "deleted 1\n");
  Result gone = run({"dict", "find", base, "abc"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.out, "not found\n");
  Result dump = run({"dict", "dump", base});
  // Two records were added and one deleted, and the count says 1: a deleted record leaves the
  // count but stays in the dump, marked as deleted.
  EXPECT_EQ(dump.out.rfind("kind 1 halving 0 flag 0 records 1 origin 1024 value-names 4 local-ids 47", 0), 0u)
      << dump.out;
  EXPECT_NE(dump.out.find("32768 deleted head=abc"), std::string::npos);
}

// create makes a pair only where neither file exists: a word-form index of
// the same name stays as it was, and an existing dictionary of the kind is
// opened, its records kept.
TEST_F(EngcliTest, CreateNeverReplacesAnExistingFile) {
  std::string base = dir + "/P";
  // The length is given explicitly because the literal holds NUL bytes; without it the string
  // would end at the first one and be empty. The result is 16 bytes.
  const std::string foreign = std::string("\0\0\0\0~~~~", 8) + std::string(8, '\0');
  engclitest::writeFile(base + ".idx", foreign);
  Result r = run({"dict", "create", base});
  EXPECT_EQ(r.status, 1);
  // The bytes are compared, not just the file's presence, and no .jdc may be left behind: a
  // refused create must not leave half a pair.
  EXPECT_EQ(engclitest::readFile(base + ".idx"), foreign);
  EXPECT_FALSE(std::filesystem::exists(base + ".jdc"));
  // A record file that is not one: also left alone.
  std::string junk = dir + "/J";
  engclitest::writeFile(junk + ".jdc", "not a dictionary");
  EXPECT_EQ(run({"dict", "create", junk}).status, 1);
  EXPECT_EQ(engclitest::readFile(junk + ".jdc"), "not a dictionary");
  EXPECT_FALSE(std::filesystem::exists(junk + ".idx"));
  // A user dictionary created twice keeps its records; as another kind it is refused.
  std::string user = dir + "/U";
  ASSERT_EQ(run({"dict", "create", user}).status, 0);
  ASSERT_EQ(run({"dict", "add", user, "abc"}).status, 0);
  std::string before = engclitest::readFile(user + ".jdc");
  EXPECT_EQ(run({"dict", "create", user}).status, 0);
  // The pair was created without a kind, which makes it kind 1, so asking for kind 2 is a mismatch
  // and not a reopening.
  EXPECT_EQ(run({"dict", "create", user, "2"}).status, 1);
  EXPECT_EQ(engclitest::readFile(user + ".jdc"), before);
  EXPECT_EQ(run({"dict", "find", user, "abc"}).status, 0);
}

TEST_F(EngcliTest, ErrorsAreReported) {
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"frobnicate"}).status, 2);
  // From here on the command is well formed and the work itself fails, hence status 1 where the
  // two calls above give 2: a missing dictionary, an unknown value name, a headword of 200 bytes.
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
  // Text without any expression prints nothing at all, not even an empty line.
  EXPECT_EQ(run({"numbers", u8(u8"猫が魚を食べる")}).out, "");
}

// Numeric, date, time and name expressions, every keyword class and rendering
// family of the recogniser among them, with their English.
struct NumberCase {
  // Must be one expression from end to end, and must also read naturally between 記録は and だった。,
  // since both tests below use it.
  const char8_t* text;
  // As engcli numbers prints it, commas included: that test compares exactly, while the sentence
  // test ignores case and commas.
  const char* english;
};
// Near twins in the table pin down choices. In 3～5千人 the 千 multiplies both ends, giving 3000-5000.
// Neighbouring numbers are spelled out (5～6人, five or six people) but a wider range keeps its
// digits (5～10人, 5-10 people). Commas stay as written: 3,500円 gives 3,500 yen, 二千三百五十円 gives 2350
// yen. Era years are converted, so 昭和50年 becomes 1975.
const NumberCase kNumberCases[] = {
    {u8"3～5千人", "3000-5000 people"},
    {u8"3～5百", "300-500"},
    {u8"3～5万人", "30000-50000 people"},
    {u8"3千～5千", "3000-5000"},
    {u8"10時～12時", "from 10:00 to 12:00"},
    {u8"10～12時", "from 10:00 to 12:00"},
    {u8"5日～7日", "from the 5th to the 7th"},
    {u8"5～7日", "from the 5th to the 7th"},
    {u8"1990年～1995年", "from 1990 to 1995"},
    {u8"3月～5月", "from March to May"},
    {u8"3平方フィート", "3 square feet"},
    {u8"2メートル平方", "2 meters sq."},
    {u8"2立方フィート", "2 cubic feet"},
    {u8"2メートル立方", "2 meters cu."},
    {u8"3日後", "3 days later"},
    {u8"5対3", "5 to 3"},
    {u8"3ポイント5", "3.5"},
    {u8"3年半", "3 and a half years"},
    {u8"半年", "half a year"},
    {u8"ここ3年", "these past 3 years"},
    {u8"今後3年", "the next 3 years"},
    {u8"秋", "autumn"},
    {u8"1990年冬", "the winter of 1990"},
    {u8"前日", "the day before"},
    {u8"翌日", "the next day"},
    {u8"3時10分前", "10 to 3"},
    {u8"3時10分過ぎ", "10 past 3"},
    {u8"3時過ぎ", "just after 3:00"},
    {u8"3歳6ヶ月", "3 years 6 months old"},
    {u8"5号", "No. 5"},
    {u8"第5号", "the fifth issue"},
    {u8"3京", "30000000000000000"},
    {u8"山田村", "Yamada-mura"},
    {u8"山田ビル", "Yamada Building"},
    {u8"5番通り", "5th Street"},
    {u8"字山田", "aza-Yamada"},
    {u8"二千三百五十円", "2350 yen"},
    {u8"3,500円", "3,500 yen"},
    {u8"10万円", "100000 yen"},
    {u8"1億2千万円", "120000000 yen"},
    {u8"100ドル", "100 dollars"},
    {u8"約20%", "about 20%"},
    {u8"10%強", "a little over 10%"},
    {u8"5～6人", "five or six people"},
    {u8"5～10人", "5-10 people"},
    {u8"二、三人", "two or three people"},
    {u8"5人ほど", "approximately 5 people"},
    {u8"数千人", "several thousand people"},
    {u8"20歳", "20 years old"},
    {u8"3.5メートル", "3.5 meters"},
    {u8"半径5センチ", "a radius of 5 centimeters"},
    {u8"身長180センチ", "180 centimeters tall"},
    {u8"30度", "30 degrees"},
    {u8"25℃", "25 degrees Celsius"},
    {u8"5冊", "5 books"},
    {u8"2倍", "2 times"},
    {u8"2分の1", "a half"},
    {u8"3分の2", "two-thirds"},
    {u8"第3章", "the third chapter"},
    {u8"21世紀", "the 21st century"},
    {u8"北緯35度", "lat. 35 degrees N"},
    {u8"3月", "March"},
    {u8"15日", "the 15th"},
    {u8"昭和50年", "1975"},
    {u8"平成元年", "1989"},
    {u8"1975年3月15日", "March 15th, 1975"},
    {u8"紀元前500年", "500 B.C."},
    {u8"午後三時半", "half past 3 p.m."},
    {u8"午前10時15分", "10:15 a.m."},
    {u8"3時", "3:00"},
    {u8"3時間半", "3 and a half hours"},
    {u8"10分間", "10 minutes"},
    {u8"16ヶ月", "16 months"},
    {u8"12週間", "12 weeks"},
    {u8"水曜日", "Wednesday"},
    {u8"昨日", "yesterday"},
    {u8"来年", "next year"},
    {u8"3月上旬", "early March"},
    {u8"1975年前半", "the first half of 1975"},
    {u8"1970年代", "the 1970s"},
    {u8"3年前", "3 years ago"},
    {u8"毎週水曜日", "every Wednesday"},
    {u8"山田太郎さん", "Mr. Taro Yamada"},
    {u8"田中教授", "Prof. Tanaka"},
    {u8"株式会社山田", "Yamada Inc."},
    {u8"富士山", "Mt. Fuji"},
    {u8"関東地方", "Kanto region"},
    {u8"渋谷区", "Shibuya-ku"},
    {u8"東京都千代田区1-2-3", "1-2-3, Chiyoda-ku, Tokyo"},
    {u8"国道1号", "National highway No. 1"},
    {u8"3月5日3時", "3:00 on March 5th"},
    {u8"5分30秒", "5 minutes 30 seconds"}};

// Drops commas as well as case, so it must be applied to both sides of a comparison: "120,000,000
// yen" and "120000000 yen" both become "120000000 yen", and "1-2-3, Chiyoda-ku, Tokyo" loses its
// commas too.
std::string lower(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ',') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Each expression through engcli numbers: the whole text with its English.
TEST_F(EngcliTest, NumbersRendersEveryExpressionFamily) {
  // Guards against a table that has shrunk, which would let the loop pass while covering little.
  ASSERT_GE(std::size(kNumberCases), 80u);
  for (const NumberCase& c : kNumberCases) {
    std::string text = u8(c.text);
    Result r = run({"numbers", text});
    EXPECT_EQ(r.status, 0) << text;
    // Looks at the first output line only, and requires the whole input before the first tab: an
    // expression split in two would start with a shorter text and fail. Output without a newline
    // gives an empty string here, which fails too.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1).rfind(text + "\t" + c.english + "\t", 0), 0u)
        << text << " gave " << r.out;
  }
}

// The same expressions inside a sentence keep their English through the
// whole translation (which may set off thousands with commas).
TEST_F(EngcliTranslateTest, ExpressionsKeepTheirEnglishInsideASentence) {
  std::vector<std::string> args = {"translate", "--install", install};
  for (const NumberCase& c : kNumberCases) args.push_back(u8(u8"記録は") + u8(c.text) + u8(u8"だった。"));
  Result r = run(args);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> out = lines(r.out);
  // Fatal, because the loop pairs output line i with table row i; one line too many or too few
  // would shift every comparison after it.
  ASSERT_EQ(out.size(), std::size(kNumberCases)) << r.out;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NE(lower(out[i]).find(lower(kNumberCases[i].english)), std::string::npos)
        << u8(kNumberCases[i].text) << " gave " << out[i];
  }
}

TEST_F(EngcliTranslateTest, OneLineOfEnglishPerSentence) {
  Result r = run({"translate", "--install", install, u8(u8"私は本を読む。"), u8(u8"新聞。")});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_NE(out[0].find("book"), std::string::npos) << out[0];
  // The first letter is left out so that both "Newspaper" and "newspaper" match.
  EXPECT_NE(out[1].find("ewspaper"), std::string::npos) << out[1];
  // The diagnostics stay behind --trace.
  Result t = run({"translate", "--trace", "--install", install, u8(u8"本。")});
  EXPECT_EQ(t.status, 0);
  EXPECT_NE(t.out.find("working: "), std::string::npos) << t.out;
}

// A character with no Shift-JIS form (an emoji, a JIS X 0213 kanji) costs
// only itself: the rest of the UTF-8 input converts, standard error says so.
TEST_F(EngcliTranslateTest, CharacterWithoutAShiftJisFormIsReplacedAlone) {
  write(dir + "/plain.txt", u8(u8"私は本を読む。\n犬が走る。\n"));
  write(dir + "/odd.txt", u8(u8"私は本を読む。\n犬が走る。\U0001F436\n"));
  write(dir + "/kanji.txt", u8(u8"私は本を読む。\n犬が走る。\u9B6D\n"));  // 魭: JIS X 0213 only
  Result plain = run({"translate", "--install", install, "-f", dir + "/plain.txt"});
  ASSERT_EQ(plain.status, 0);
  std::vector<std::string> want = lines(plain.out);
  ASSERT_EQ(want.size(), 2u) << plain.out;
  for (const char* name : {"/odd.txt", "/kanji.txt"}) {
    SCOPED_TRACE(name);
    Result r = run({"translate", "--install", install, "-f", dir + name});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 2u) << r.out;
    // The line before the odd character must come out exactly as in the plain file, which shows
    // that the replacement does not disturb its neighbours.
    EXPECT_EQ(got[0], want[0]);
    EXPECT_NE(got[1].find("dog"), std::string::npos) << got[1];
    // Lines are counted from 1, and only the line that holds the character may be named.
    EXPECT_NE(r.err.find("line 2: a character with no Shift-JIS form"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 1"), std::string::npos) << r.err;
  }
  // An argument likewise.
  Result arg = run({"translate", "--install", install, u8(u8"私は本を読む。\U0001F436")});
  EXPECT_EQ(arg.status, 0);
  EXPECT_NE(arg.out.find("I read a book"), std::string::npos) << arg.out;
  EXPECT_NE(arg.err.find("argument: a character with no Shift-JIS form"), std::string::npos) << arg.err;
  // The counterpart of the checks above: input that converts completely writes nothing to standard
  // error.
  EXPECT_EQ(plain.err, "");
}

// translate -f reads only a regular file within its bound: /dev/zero, a
// FIFO and a larger file are refused at once with a message.
TEST_F(EngcliTranslateTest, FileThatIsNotARegularFileOrTooLargeIsRefused) {
  std::string fifo = dir + "/fifo", big = dir + "/big.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // truncate changes only an existing file, so an empty one is made first; it then grows to
  // 268435457 bytes, one more than 256 MiB.
  write(big, "");
  ASSERT_EQ(truncate(big.c_str(), (256LL << 20) + 1), 0);  // sparse: no disk used
  for (const std::string& path : {std::string("/dev/zero"), fifo, big}) {
    SCOPED_TRACE(path);
    // Opening a FIFO to read waits for a writer and /dev/zero never ends, so a missing check would
    // hang the test. timeout ends such a run after 60 seconds with status 124, which fails the
    // expectation of 1.
    Result r = engclitest::runProgram("/usr/bin/timeout", {"60", exe, "translate", "--install", install, "-f", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(path == big ? "is larger than" : "is not a regular file"), std::string::npos) << r.err;
  }
}

// "--" ends the options: a sentence that begins with "-" is text, not an option.
TEST_F(EngcliTranslateTest, DoubleDashEndsTheOptions) {
  // After "--" the "-f" is a text of its own, so two texts give two lines; read as an option it
  // would take the next argument as a file name.
  Result r = run({"translate", "--install", install, "--", "-f", u8(u8"本。")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines(r.out).size(), 2u) << r.out;
  EXPECT_EQ(run({"translate", "--install", install, "-x"}).status, 2);
  // Here the text is the name of a real option, and it has to show up in the output instead of
  // changing the encoding.
  Result m = run({"morph", "--install", install, "--", "--sjis"});
  EXPECT_EQ(m.status, 0);
  EXPECT_NE(m.out.find("sjis"), std::string::npos) << m.out;
  Result n = run({"numbers", "--", u8(u8"-5人")});
  EXPECT_EQ(n.status, 0);
  EXPECT_NE(n.out.find("people"), std::string::npos) << n.out;
}

// A question without a subject to show keeps the imperative's order, and a
// bracket after the end mark stands apart from it.
TEST_F(EngcliTranslateTest, QuestionWithoutSubjectAndBracketAfterIt) {
  Result r = run({"translate", "--install", install, u8(u8"本を読みますか? (本)"), u8(u8"本を読む。(本)")});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> out = lines(r.out);
  // Two lines for two texts also shows that the bracket after the end mark is not split off as a
  // sentence with a line of its own.
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], "Read a book? (a book)");
  EXPECT_EQ(out[1], "Read a book. (a book)");
}

// A placeholder and the ASCII glued to it come out as the program wrote
// them, not spaced apart ("0x %lx", "% B", "%s. ...", a catalog's \"%s\").
TEST_F(EngcliTranslateTest, PlaceholdersKeepWhatIsGluedToThem) {
  struct Case {
    const char8_t* text;
    const char* placeholder;
  } cases[] = {
      {u8"アドレス 0x%lx を読み込めません", "0x%lx"},
      {u8"%B を読み込めません", "%B"},
      {u8"%s.%s を削除しました", "%s.%s"},
      {u8"オプション --%s は引数を取りません", "--%s"},
      {u8"%d%% 完了しました", "%d%%"},
      {u8"%s%s%s を削除しました", "%s%s%s"},
      {u8"セクション %A+0x%lx を読み込めません", "%A+0x%lx"},
      {u8"ファイル\\\"%s\\\"を読み込めません", "\\\"%s\\\""},
  };
  std::vector<std::string> out = translateEach(cases);
  for (size_t i = 0; i < out.size(); ++i) {
    // Blanks are added at both ends so that a placeholder at the start or end of the line matches
    // as well. It must then stand between blanks with nothing inserted or attached: "% B" does not
    // contain " %B ".
    EXPECT_NE((" " + out[i] + " ").find(std::string(" ") + cases[i].placeholder + " "), std::string::npos)
        << cases[i].placeholder << " gave " << out[i];
  }
}

// A label before a colon (full-width, or followed by a blank) comes first,
// as the message has it, instead of trailing its sentence as a modifier.
TEST_F(EngcliTranslateTest, LabelBeforeAColonComesFirst) {
  struct Case {
    const char8_t* text;
    const char* english;
  } cases[] = {
      {u8"本: %s", "Book: %s"},
      {u8"本: 彼は手紙を書いた。", "Book: he wrote a letter."},
      {u8"本：彼は手紙を書いた。", "Book: he wrote a letter."},
      {u8"%B: 本: 彼は手紙を書いた。", "%B: book: he wrote a letter."},
      {u8"%s:%d: 彼は手紙を書いた。", "%s:%d: he wrote a letter."},
      {u8"彼は10:30に手紙を書いた。", "He wrote a letter at 10:30."},
  };
  std::vector<std::string> out = translateEach(cases);
  // Compared exactly, since capitals matter here: only the start of the line gets one, so the
  // label is "Book:" when first but "book:" after %B:, and the sentence after a label opens with
  // "he". The colon in 10:30 has no blank after it and makes no label.
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].english);
}

TEST_F(EngcliTranslateTest, FileInShiftJisOrUtf8) {
  // Long enough to be refused as a single line, and plain ASCII so that its bytes are the same in
  // both files.
  std::string longLine(1004, 'a');
  write(dir + "/u8.txt", u8(u8"私は本を読む。\r\n\n") + longLine + u8(u8"\n新聞。\n"));
  // No option names the encoding, so engcli has to tell the two files apart by itself. They also
  // differ in line ends: the UTF-8 file has a CR LF and a final newline, this one neither, and the
  // output must still be equal.
  write(dir + "/sjis.txt", std::string("私は本を読む。\n\n") + longLine + "\n新聞。");
  Result a = run({"translate", "--install", install, "-f", dir + "/u8.txt"});
  Result b = run({"translate", "--install", install, "-f", dir + "/sjis.txt"});
  EXPECT_EQ(a.status, 1);  // the over-long line fails
  EXPECT_EQ(a.out, b.out);
  std::vector<std::string> out = lines(a.out);
  // Every input line keeps its place: the blank line and the failed one each give an empty line,
  // and the text after the failure is still translated.
  ASSERT_EQ(out.size(), 4u) << a.out;
  EXPECT_NE(out[0].find("book"), std::string::npos) << out[0];
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], "");
  EXPECT_NE(out[3].find("ewspaper"), std::string::npos) << out[3];
  EXPECT_EQ(run({"translate", "--install", install, "-f", dir + "/missing.txt"}).status, 1);
  EXPECT_EQ(run({"translate", "-f"}).status, 2);
  EXPECT_EQ(run({"translate", "--install", dir + "/nowhere", u8(u8"本。")}).status, 1);
}
