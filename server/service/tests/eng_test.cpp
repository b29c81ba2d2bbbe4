// The engine service layer over dictionaries compiled from the base
// vocabulary into a temporary installation folder, with its own user folder
// for the registry.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/dic_entry_image.h"
#include "common/error_codes.h"
#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "engine/dic.h"
#include "engine/hdl.h"
#include "engine/jdc.h"
#include "engine/opt.h"
#include "engine/mem.h"
#include "engine/out.h"
#include "engine/prs_search.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "server_service/eng.h"

namespace {

constexpr std::uint32_t kBuildTime = 981172800;  // 2001-02-03 04:00 UTC
constexpr const char* kKey = "Software\\Welm\\PC-Quillon/je\\QLNSRV";

std::string sourceDir() {
  const char* d = std::getenv("WELM_SOURCE_DIR");
  return d ? d : ".";
}

void compileSource(const std::string& text, const std::string& base) {
  ASSERT_EQ(dicbuild::compileSourceText(text, base, JDC_KIND_SYSTEM, kBuildTime), "");
}

// The four letters of a date and hour, coded by hand: hours, days of 24,
// months of 31 days, years from 1990 when they lie in 0..30.
std::string expectedCode(int year, int month, int day, int hour) {
  int y = year - 1990;
  int index = hour + (day - 1) * 24 + (month - 1) * 744 + (y >= 0 && y <= 30 ? y : 0) * 8928;
  static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
  std::string code(4, 'A');
  for (int i = 3; i >= 0; --i, index /= 23) code[static_cast<size_t>(i)] = alphabet[index % 23];
  return code;
}

std::string expectedCodeOf(std::uint32_t buildTime) {
  std::time_t when = static_cast<std::time_t>(buildTime);
  std::tm tm{};
  localtime_r(&when, &tm);
  return expectedCode(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour);
}

std::string version() {
  char text[kEngVersionSize + 8];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(engVersion(text), 0);
  EXPECT_EQ(std::strlen(text), 24u);
  return text;
}

class EngTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/eng-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("WELM_HOME", (root_ + "/home").c_str(), 1);
    install_ = root_ + "/install";
    ASSERT_TRUE(plat::makeDirs(install_ + "/sys"));
    std::optional<std::string> base = plat::readFile(sourceDir() + "/data/base.src");
    ASSERT_TRUE(base.has_value());
    compileSource(*base, install_ + "/sys/viruz2");
    compileSource("", install_ + "/sys/jesys");
    std::string idx(16, '\0');
    idx.replace(4, 4, "~~~~");
    ASSERT_TRUE(plat::writeFileAtomic(install_ + "/sys/gendic.idx", idx));
    ASSERT_TRUE(plat::writeFileAtomic(install_ + "/sys/gendic.dic", std::string(1024, '\0')));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(root_); }

  void TearDown() override {
    engEnd();
    plat::regDeleteKey(plat::RegRoot::CurrentUser, kKey);
  }

  void start() { ASSERT_EQ(engInit(install_.c_str()), 1); }

  static std::string root_;
  static std::string install_;
};
std::string EngTest::root_;
std::string EngTest::install_;

TEST(EngVersion, DateCodes) {
  struct Case {
    const char* date;
    std::string code;
  } cases[] = {
      {"99/2/2 15:00:00", "GSJR"},      // the server's date
      {"1900/01/01 00:00:00", "AAAA"},  // no dictionary date
      {"2020/12/31 23:00:00", expectedCode(2020, 12, 31, 23)},
      {"2021/12/31 23:00:00", expectedCode(1990, 12, 31, 23)},  // past the 30 years
      {"126/3/4 5:00:00", expectedCode(1990, 3, 4, 5)},        // 2026
      {"1995/13/32 24:00:00", expectedCode(1995, 1, 1, 0)},    // fields out of range count 0
      {"", "AAAA"},
  };
  for (const Case& c : cases) {
    char code[5];
    engDateCode(c.date, code);
    EXPECT_EQ(std::string(code), c.code) << c.date;
  }
}

TEST_F(EngTest, VersionBeforeAndAfterStart) {
  EXPECT_EQ(version(), "SWGSJR-EJQCK-DAAAA-ZAAAA");
  start();
  std::string code = expectedCodeOf(kBuildTime);
  EXPECT_EQ(version(), "SWGSJR-EJQCK-D" + code + "-Z" + code);
  engEnd();
  EXPECT_EQ(version(), "SWGSJR-EJQCK-DAAAA-ZAAAA");
}

// The installed dictionaries: the stamp from their files' build times.
TEST_F(EngTest, VersionOfTheInstalledDictionaries) {
  const char* env = std::getenv("WELM_INSTALL");
  std::string folder = env && *env ? env : sourceDir() + "/build/install";
  std::string codes[2];
  const char* names[2] = {"jesys", "viruz2"};
  for (int i = 0; i < 2; ++i) {
    unsigned char header[kJdcHeaderSize];
    if (jdcReadFileHeader((folder + "/sys/" + names[i] + ".jdc").c_str(), header) < 0)
      GTEST_SKIP() << "no installed dictionaries in " << folder;
    std::uint32_t t = 0;
    hdrGetField(header + JDC_H_BUILDTIME, 4, 'i', &t);
    codes[i] = expectedCodeOf(t);
  }
  ASSERT_EQ(engInit(folder.c_str()), 1);
  EXPECT_EQ(version(), "SWGSJR-EJQCK-D" + codes[0] + "-Z" + codes[1]);
}

TEST_F(EngTest, StartFailsWithoutSystemDictionaries) {
  EXPECT_EQ(engInit((root_ + "/nowhere").c_str()), 0);
  EXPECT_EQ(engStartup((root_ + "/nowhere").c_str()), -2);
  EXPECT_EQ(version(), "SWGSJR-EJQCK-DAAAA-ZAAAA");
}

TEST_F(EngTest, ParserMemoryIsClamped) {
  struct Case {
    const char* value;  // nullptr: no value
    int kilobytes;
  } cases[] = {{"500", 1000}, {"20000", 10000}, {"0x800", 2048}, {"", 2048},
               {nullptr, 2048}, {"3000", 3000}, {"010000", 4096}, {"12abc", 1000}};
  for (const Case& c : cases) {
    plat::regSetString(plat::RegRoot::CurrentUser, kKey, "ParserLevel", "40");
    if (c.value) plat::regSetString(plat::RegRoot::CurrentUser, kKey, "ParserMemory", c.value);
    else plat::regDeleteValue(plat::RegRoot::CurrentUser, kKey, "ParserMemory");
    start();
    EXPECT_EQ(gEng.parserMemory, c.kilobytes) << (c.value ? c.value : "(none)");
    EXPECT_EQ(gEng.parserLevel, 40);
    engEnd();
  }
}

// A heap that has no reserve left for the working memory's limit probe.
void* refuseLimitProbe(size_t count, size_t size) {
  if (count * size == static_cast<size_t>(kWorkProbeSize)) return nullptr;
  return std::calloc(count, size);
}

// The "ParserMemory" setting bounds a translation's working memory: past it,
// with no heap reserve left, the search ends early with what it has; the
// next text starts with the limit armed again.
TEST_F(EngTest, ParserMemoryEndsTheSearch) {
  plat::regSetString(plat::RegRoot::CurrentUser, kKey, "ParserMemory", "1000");
  start();
  EXPECT_EQ(gWorkMemory.limit, 1000 * 1024);
  std::string sentence;
  for (int i = 0; i < 70; ++i) sentence += "私は本を読み、";
  sentence += "私は本を読む。";
  char english[4096];
  // With a heap reserve the limit changes nothing.
  ASSERT_EQ(engTranslateSimple(0, sentence.c_str(), sizeof english, english, nullptr), 1);
  EXPECT_EQ(gWorkMemory.probeFired, 0);
  EXPECT_LE(gSearch.evaluations, gPrsParams.hardBudget);
  // The base vocabulary's sentences stay under the smallest setting (1000 KB):
  // this one needs about 700 KB, so the limit the setting sets is lowered.
  memSetWorkLimit(200);
  gWorkMemory.heapCalloc = refuseLimitProbe;
  int r = engTranslateSimple(0, sentence.c_str(), sizeof english, english, nullptr);
  gWorkMemory.heapCalloc = nullptr;
  ASSERT_EQ(r, 1);
  EXPECT_EQ(gWorkMemory.probeFired, 1);
  // The search ended as if its budget were spent, with the best structure it
  // had found.
  EXPECT_GT(gSearch.evaluations, gPrsParams.hardBudget);
  EXPECT_EQ(gSearch.stored, 1);
  EXPECT_NE(std::strstr(english, "book"), nullptr) << english;
  // The next sentence is translated as usual.
  ASSERT_EQ(engTranslateSimple(0, "私は本を読む。", sizeof english, english, nullptr), 1);
  EXPECT_EQ(gWorkMemory.probeFired, 1);
  EXPECT_LE(gSearch.evaluations, gPrsParams.hardBudget);
  EXPECT_NE(std::strstr(english, "book"), nullptr) << english;
  engEnd();
  memSetWorkLimit(2048);
  plat::regDeleteValue(plat::RegRoot::CurrentUser, kKey, "ParserMemory");
}

TEST_F(EngTest, RegistryStrings) {
  EXPECT_STREQ(GetRegString("ParserMemory", "2048"), "");  // no key at all
  plat::regSetString(plat::RegRoot::CurrentUser, kKey, "ParserLevel", "0x1F");
  EXPECT_STREQ(GetRegString("ParserMemory", "2048"), "2048");
  EXPECT_STREQ(GetRegString("ParserMemory", nullptr), "");
  EXPECT_STREQ(GetRegString("parserlevel", nullptr), "0x1F");
  plat::regSetString(plat::RegRoot::CurrentUser, kKey, "Long", std::string(300, '7'));
  EXPECT_EQ(std::strlen(GetRegString("Long", nullptr)), 127u);
  EXPECT_EQ(engParseNumber("0x1F"), 31);
  EXPECT_EQ(engParseNumber("017"), 15);
  EXPECT_EQ(engParseNumber("019"), 1);
  EXPECT_EQ(engParseNumber("99999999999999999999"), 999999999);
}

TEST_F(EngTest, TranslatesASentence) {
  start();
  char english[1024];
  ASSERT_EQ(engTranslateSimple(0, "私は本を読む。", sizeof english, english, nullptr), 1);
  EXPECT_GT(std::strlen(english), 0u);
  EXPECT_NE(std::strstr(english, "book"), nullptr) << english;
  EXPECT_STREQ(english, engEnglish());
  // Fetching the text again assembles the same English.
  char again[1024];
  ASSERT_EQ(engGetTrnTxt(sizeof again, again), 1);
  EXPECT_STREQ(again, english);
  // The analysis reads the layer's source text.
  EXPECT_STREQ(hdlSourceText(0, 4), "私は");
  EXPECT_STREQ(hdlSourceText(100, 4), "");

  // A room of 10: the first 9 bytes and a NUL.
  char small[16];
  std::memset(small, 'x', sizeof small);
  ASSERT_EQ(engTranslateSimple(0, "私は本を読む。", 10, small, nullptr), 1);
  EXPECT_EQ(std::strlen(small), 9u);
  EXPECT_EQ(std::string(small), std::string(english).substr(0, 9));
  EXPECT_EQ(small[10], 'x');

  // The engine ended and started again translates the same.
  engEnd();
  EXPECT_EQ(engTranslateSimple(0, "私は本を読む。", sizeof again, again, nullptr), common::kErrNotInitialized);
  start();
  ASSERT_EQ(engTranslateSimple(0, "私は本を読む。", sizeof again, again, nullptr), 1);
  EXPECT_STREQ(again, english);
}

TEST_F(EngTest, TextLengthLimit) {
  start();
  std::string text(1003, 'a');
  EXPECT_EQ(engPrepareText(text.c_str(), nullptr), 1003);
  char english[1024];
  ASSERT_EQ(engTranslateSimple(0, "本。", sizeof english, english, nullptr), 1);
  text += 'a';
  EXPECT_EQ(engTranslateSimple(0, text.c_str(), sizeof english, english, nullptr), common::kErrTextTooLong);
  // Nothing translated is left behind.
  EXPECT_EQ(gEng.current, -1);
  EXPECT_EQ(engGetTrnTxt(sizeof english, english), 0);
  for (int h = 0; h < kEngHandleCount; ++h) EXPECT_EQ(hdlResult(h), nullptr);
  EXPECT_EQ(engTranslateSimple(0, "", sizeof english, english, nullptr), common::kErrBadArgument);
}

TEST_F(EngTest, HandleTable) {
  start();
  ASSERT_EQ(engPrepareText("私は本を読む。", nullptr), 14);
  std::vector<int> handles;
  for (int i = 0; i < kEngHandleCount; ++i) {
    int h = hdlTranslate(0, 14, nullptr, 0, 0);
    ASSERT_EQ(h, i);
    handles.push_back(h);
  }
  EXPECT_EQ(hdlTranslate(0, 14, nullptr, 0, 0), common::kErrNoHandle);
  EXPECT_EQ(hdlAlloc(), common::kErrNoHandle);

  // A released handle frees its block and is the next one given out.
  ASSERT_NE(hdlResult(5), nullptr);
  EXPECT_EQ(hdlFree(5), 0);
  EXPECT_EQ(hdlResult(5), nullptr);
  EXPECT_EQ(hdlFree(5), common::kErrBadHandle);
  EXPECT_EQ(hdlAlloc(), 5);

  // A nested handle must hold a block.
  int nested[1] = {5};
  EXPECT_EQ(hdlTranslate(0, 14, nested, 1, 0), common::kErrBadHandle);
  EXPECT_EQ(hdlResult(5), nullptr);
  for (int bad : {-1, 32, 1000}) EXPECT_EQ(hdlFree(bad), common::kErrBadHandle) << bad;

  // Ranges outside the source text.
  struct Range {
    int start, length;
  } ranges[] = {{-1, 2}, {14, 1}, {0, 0}, {0, 15}, {10, 5}};
  for (const Range& r : ranges) EXPECT_EQ(hdlTranslate(r.start, r.length, nullptr, 0, 0), common::kErrBadArgument);
  EXPECT_EQ(hdlTranslate(0, 14, nested, 32, 0), common::kErrBadArgument);

  // Replacement English is kept in the handle, at most 1023 bytes.
  std::string longText(2000, 'e');
  EXPECT_EQ(hdlReplaceText(0, longText.c_str()), 0);
  EXPECT_EQ(std::strlen(hdlResult(0)->partText), 1023u);
  EXPECT_EQ(hdlReplaceText(5, "x"), common::kErrBadHandle);

  // A new text frees them all.
  ASSERT_EQ(engPrepareText("本。", nullptr), 4);
  for (int h = 0; h < kEngHandleCount; ++h) EXPECT_EQ(hdlResult(h), nullptr);
}

TEST_F(EngTest, SetTranNeedsATranslation) {
  start();
  EXPECT_EQ(engSetTran(0), common::kErrNotTranslated);
  char english[64];
  ASSERT_EQ(engTranslateSimple(0, "本。", sizeof english, english, nullptr), 1);
  int current = gEng.current;
  // No stored analysis 99: the QS_ layer answers -103, the translation stays.
  EXPECT_EQ(engSetTran(99), 0);
  EXPECT_EQ(gEng.current, current);
  // The best analysis again: a new current handle; the previous one stays
  // allocated until the next text.
  ASSERT_EQ(engSetTran(0), 1);
  EXPECT_NE(gEng.current, current);
  EXPECT_NE(hdlResult(current), nullptr);
  char again[64];
  EXPECT_EQ(engGetTrnTxt(sizeof again, again), 1);
  EXPECT_STREQ(again, english);
}

TEST_F(EngTest, TemplateAppliesToOneText) {
  start();
  EXPECT_EQ(engSetTemplate(nullptr, "abc"), 0);
  EXPECT_STREQ(gEng.templ, "abc");
  std::string longTemplate(3000, 't');
  engSetTemplate(nullptr, longTemplate.c_str());
  EXPECT_EQ(std::strlen(gEng.templ), 2040u);
  engPrepareText("本。", nullptr);
  EXPECT_STREQ(gEng.templ, "");
  engSetTemplate(nullptr, nullptr);
  EXPECT_STREQ(gEng.templ, "");
}

TEST_F(EngTest, ModeSpec) {
  start();
  optReset();
  ASSERT_EQ(optSetSubjects(0, "he,she"), 2);
  EXPECT_EQ(engSetMode("0120"), 0);
  EXPECT_EQ(optGetContraction(), 1);
  EXPECT_EQ(optGetSubjectMode(), 2);
  EXPECT_EQ(optGetAspectMode(), 0);
  EXPECT_STREQ(optGetSubject(), "he");  // the lists stay as they were
  engSetMode("0071");
  EXPECT_EQ(optGetSubjectMode(), 2);  // 7 keeps the subject mode
  EXPECT_EQ(optGetContraction(), 0);
  engSetMode("01111:you,I,we:1:it,them");
  EXPECT_STREQ(optGetSubject(), "I");
  EXPECT_STREQ(optGetObject(), "them");
  std::string tooLong = "0000" + std::string(252, '1');
  engSetMode(tooLong.c_str());
  EXPECT_EQ(optGetContraction(), 1);
}

TEST_F(EngTest, DictionaryList) {
  start();
  std::vector<common::DictSpecItem> items = {
      {common::DictKind::System, ""},
      {common::DictKind::Write, root_ + "/user1"},
      {common::DictKind::User, root_ + "/missing"},
  };
  EXPECT_EQ(engSetDictName(items), common::dictItemError(2));
  EXPECT_GE(engGetUserDicFD(), 0);
  EXPECT_EQ(gDicSet.count, 3);  // the system pair and the user dictionary stay
  EXPECT_EQ(engSetDictName({}), common::kErrBadArgument);
  EXPECT_EQ(engGetUserDicFD(), -1);
  EXPECT_EQ(engSetDictName({{common::DictKind::System, ""}}), 1);
  EXPECT_EQ(engGetDicKind((install_ + "/sys/viruz2").c_str()), 1);
  EXPECT_EQ(engGetDicKind((root_ + "/user1").c_str()), 2);
  EXPECT_EQ(engGetDicKind((root_ + "/nothing").c_str()), 0);
}

TEST(EngWordCache, AddsUniqueStringsThatFit) {
  engWordCacheAdd(nullptr);
  engWordCacheAdd("ab");
  engWordCacheAdd("cd");
  engWordCacheAdd("ab");
  engWordCacheAdd("");
  EXPECT_EQ(std::memcmp(gEng.wordCache, "ab\0cd\0\0", 7), 0);
  std::string big(4090, 'z');
  engWordCacheAdd(big.c_str());
  EXPECT_EQ(gEng.wordCache[6], 0);  // did not fit
  engWordCacheAdd(nullptr);
  EXPECT_EQ(gEng.wordCache[0], 0);
}

}  // namespace

namespace {

TEST(EngInfo, VariableLengthIntegers) {
  struct Case {
    int value;
    std::vector<unsigned char> bytes;
    int readBack;
  } cases[] = {
      {0, {0x00}, 0},
      {127, {0x7F}, 127},
      {128, {0x80, 0x80}, 128},
      {16383, {0xBF, 0xFF}, 16383},
      {16384, {0xC0, 0x40, 0x00}, 16384},
      {2097151, {0xDF, 0xFF, 0xFF}, 2097151},
      {2097152, {0xE0, 0x20, 0x00, 0x00}, 2097152},
      {-5, {0xFF}, -1},
  };
  for (const Case& c : cases) {
    unsigned char buf[8] = {};
    int n = infoWriteNum(c.value, buf);
    ASSERT_EQ(n, static_cast<int>(c.bytes.size())) << c.value;
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + n), c.bytes) << c.value;
    buf[n] = 0x2A;  // the next integer follows at once
    InfoReader r{buf, buf + n + 1, 0};
    EXPECT_EQ(infoReadNum(&r), c.readBack) << c.value;
    EXPECT_EQ(infoReadNum(&r), 0x2A) << c.value;
    EXPECT_EQ(r.overrun, 0);
  }
  // A value cut by the end of the block is noticed.
  unsigned char cut[] = {0xC0, 0x40};
  InfoReader r{cut, cut + 2, 0};
  infoReadNum(&r);
  EXPECT_EQ(r.overrun, 1);
}

TEST(EngInfo, WordCacheField) {
  unsigned char buf[16];
  engWordCacheAdd(nullptr);
  EXPECT_EQ(engWordCacheStore(buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], 0);
  engWordCacheAdd("ab");
  engWordCacheAdd("cd");
  ASSERT_EQ(engWordCacheStore(buf, sizeof buf), 7);
  EXPECT_EQ(std::memcmp(buf, "ab\0cd\0\0", 7), 0);
  // A string the room cuts is left out.
  ASSERT_EQ(engWordCacheStore(buf, 5), 4);
  EXPECT_EQ(std::memcmp(buf, "ab\0\0", 4), 0);
  engWordCacheLoad(reinterpret_cast<const unsigned char*>("xy\0z\0\0"), 6);
  EXPECT_EQ(std::memcmp(gEng.wordCache, "xy\0z\0\0", 6), 0);
  engWordCacheLoad(reinterpret_cast<const unsigned char*>("\0"), 1);
  EXPECT_EQ(gEng.wordCache[0], 0);
}

TEST_F(EngTest, InformationOfATranslation) {
  start();
  unsigned char block[10240];
  EXPECT_EQ(engGetInfo(block, sizeof block, nullptr), common::kErrNotTranslated);
  char english[1024];
  ASSERT_EQ(engTranslateSimple(0, "私は本を読む。", sizeof english, english, nullptr), 1);
  engWordCacheAdd("tome");
  int n = engGetInfo(block, sizeof block, nullptr);
  ASSERT_GT(n, 0);
  EXPECT_EQ(block[n - 1], 0);
  EXPECT_EQ(std::memcmp(block + n - 6, "tome\0\0", 6), 0);
  // The same text and English: nothing to do.
  EXPECT_EQ(engSetInfo("私は本を読む。", english, block, n, nullptr), 1);
  // Another current translation, then back to the first from its block.
  char other[1024];
  ASSERT_EQ(engTranslateSimple(0, "新聞。", sizeof other, other, nullptr), 1);
  EXPECT_EQ(engSetInfo("私は本を読む。", english, block, n, nullptr), 1);
  char again[1024];
  ASSERT_EQ(engGetTrnTxt(sizeof again, again), 1);
  EXPECT_STREQ(again, english);
  EXPECT_EQ(std::memcmp(gEng.wordCache, "tome\0\0", 6), 0);
  // The analysis state of a sentence whose function words carry codes of
  // 0x8000 and above (ます) comes back whole.
  char meeting[1024];
  ASSERT_EQ(engTranslateSimple(0, "会議が始まります。", sizeof meeting, meeting, nullptr), 1);
  unsigned char state[10240];
  int m = engGetInfo(state, sizeof state, nullptr);
  ASSERT_GT(m, 0);
  ASSERT_EQ(engTranslateSimple(0, "新聞。", sizeof other, other, nullptr), 1);
  EXPECT_EQ(engSetInfo("会議が始まります。", meeting, state, m, nullptr), 1);
  ASSERT_EQ(engGetTrnTxt(sizeof again, again), 1);
  EXPECT_STREQ(again, meeting);

  // An English the engine does not give, and a block cut inside a field.
  EXPECT_EQ(engSetInfo("私は本を読む。", "Something else.", block, n, nullptr), common::kErrResultMismatch);
  unsigned char cut[] = {0x00, 0x00, 0x00, 0x05, 0x80};
  ASSERT_EQ(engTranslateSimple(0, "新聞。", sizeof other, other, nullptr), 1);
  EXPECT_EQ(engSetInfo("私は本を読む。", english, cut, sizeof cut, nullptr), common::kErrInfoMismatch);
  EXPECT_EQ(engGetInfo(block, 20, nullptr), common::kErrBufferTooSmall);
}

}  // namespace

namespace {

// Candidate texts of a list as copied by engGetWord.
std::vector<std::string> splitList(const char* list, int length) {
  std::vector<std::string> v;
  for (int at = 0; at < length; at += static_cast<int>(std::strlen(list + at)) + 1) v.push_back(list + at);
  return v;
}

TEST_F(EngTest, WordQueriesOnTheCurrentTranslation) {
  start();
  HdlEquivRecord rec{};
  EXPECT_EQ(engGetEquiv(0, 0, &rec), common::kErrNotTranslated);
  char english[1024];
  ASSERT_EQ(engTranslateSimple(0, "私は本を読む。", sizeof english, english, nullptr), 1);
  std::string en = english;
  std::size_t book = en.find("book");
  ASSERT_NE(book, std::string::npos) << en;

  // An English position inside "book" and the source position of 本 name
  // the same item; the spans cover what was asked for.
  int item = engGetEquiv(1, static_cast<int>(book) + 1, &rec);
  ASSERT_GE(item, 0);
  ASSERT_GE(rec.englishSpans, 1);
  const short* e = rec.spans[rec.sourceSpans];
  EXPECT_LE(e[0], static_cast<int>(book));
  EXPECT_GE(e[0] + e[1], static_cast<int>(book + 4));
  HdlEquivRecord src{};
  EXPECT_EQ(engGetEquiv(0, 4, &src), item);
  ASSERT_EQ(src.sourceSpans, 1);
  EXPECT_LE(src.spans[0][0], 4);
  EXPECT_GT(src.spans[0][0] + src.spans[0][1], 4);

  // Nothing there: -1012, and the translation stays usable.
  EXPECT_EQ(engGetEquiv(1, static_cast<int>(en.size()) + 5, &rec), common::kErrNoEquivalent);
  EXPECT_EQ(engGetEquiv(0, -1, &rec), common::kErrNoEquivalent);
  EXPECT_EQ(engGetWord(item, nullptr, nullptr, 0), 0);  // the query failed: no list
  ASSERT_EQ(engGetEquiv(1, static_cast<int>(book), &rec), item);

  char list[1024];
  int length = 0;
  int count = engGetWord(item, nullptr, nullptr, 0);
  ASSERT_GE(count, 1);
  int copied = engGetWord(item, &length, list, sizeof list);
  EXPECT_EQ(copied, count);
  std::vector<std::string> all = splitList(list, length);
  ASSERT_EQ(static_cast<int>(all.size()), count);
  // A room that holds only the first candidate.
  int room = static_cast<int>(all[0].size()) + 1;
  EXPECT_EQ(engGetWord(item, &length, list, room), 1);
  EXPECT_EQ(length, room);
  EXPECT_EQ(engGetWord(item, &length, list, room - 1), 0);
  EXPECT_EQ(length, 0);

  // A choice past the list changes nothing.
  EXPECT_EQ(engSetWord(item, count), 0);
  EXPECT_EQ(engGetTrnTxt(sizeof english, english), 1);
  EXPECT_EQ(en, english);
  EXPECT_EQ(engSetWord(item, -1), 0);
  EXPECT_EQ(engGetTrnTxt(sizeof english, english), 1);

  // Items of another handle or out of range.
  EXPECT_EQ(hdlGetWordList(gEng.current, 5000, 64, nullptr), common::kErrBadHandle);
  EXPECT_EQ(hdlGetEquiv(31, 1, 0, &rec), common::kErrBadHandle);
}

TEST_F(EngTest, ChoosingAnotherEquivalent) {
  start();
  char english[1024];
  // 私 has one equivalent in the base vocabulary; find a word with two.
  const char* sentences[] = {"私は本を読む。", "私は毎朝駅で新聞を買います。", "会議が始まります。"};
  for (const char* s : sentences) {
    ASSERT_EQ(engTranslateSimple(0, s, sizeof english, english, nullptr), 1);
    std::string en = english;
    HdlEquivRecord rec{};
    for (int p = 0; p < static_cast<int>(en.size()); ++p) {
      int item = engGetEquiv(1, p, &rec);
      if (item < 0) continue;
      int count = engGetWord(item, nullptr, nullptr, 0);
      if (count < 2) continue;
      char list[1024];
      int length = 0;
      ASSERT_EQ(engGetWord(item, &length, list, sizeof list), count);
      std::vector<std::string> all = splitList(list, length);
      ASSERT_EQ(engSetWord(item, 1), 1) << s << " item " << item;
      char changed[1024];
      ASSERT_EQ(engGetTrnTxt(sizeof changed, changed), 1);
      // The English now carries the candidate's head word (its stem: the
      // word is inflected in the sentence).
      std::string chosen = all[1];
      std::string head = chosen.substr(chosen.find_last_of(' ') + 1);
      EXPECT_NE(std::string(changed), en);
      EXPECT_NE(std::string(changed).find(head.substr(0, 4)), std::string::npos) << changed << " / " << chosen;
      // A choice from a fresh query enters the word cache.
      EXPECT_NE(gEng.wordCache[0], 0);

      // An information block brings the edited English back after another
      // translation: its word cache steers the replay of choices to the same
      // candidate. (A block without analysis state: the plain re-translation
      // gives the unedited English.)
      unsigned char block[1024];
      int n = 0;
      for (int v : {0, 0, 0, 0, -1, -1}) n += infoWriteNum(v, block + n);
      std::string cached = chosen.substr(chosen.find_first_not_of(' '));
      std::memcpy(block + n, cached.c_str(), cached.size() + 1);
      n += static_cast<int>(cached.size()) + 1;
      block[n++] = 0;
      char other[1024];
      ASSERT_EQ(engTranslateSimple(0, "本。", sizeof other, other, nullptr), 1);
      ASSERT_EQ(engSetInfo(s, changed, block, n, nullptr), 1);
      char back[1024];
      ASSERT_EQ(engGetTrnTxt(sizeof back, back), 1);
      EXPECT_STREQ(back, changed);

      // The block GetInfo writes does the same, with the analysis state.
      unsigned char info[10240];
      int m = engGetInfo(info, sizeof info, nullptr);
      ASSERT_GT(m, 0);
      ASSERT_EQ(engTranslateSimple(0, "本。", sizeof other, other, nullptr), 1);
      ASSERT_EQ(engSetInfo(s, changed, info, m, nullptr), 1);
      ASSERT_EQ(engGetTrnTxt(sizeof back, back), 1);
      EXPECT_STREQ(back, changed);
      return;
    }
  }
  GTEST_SKIP() << "no word with two equivalents in the sample sentences";
}

}  // namespace

namespace {

TEST_F(EngTest, PartTranslation) {
  start();
  // 本を読む。 with 本 translated first and embedded in the whole.
  ASSERT_EQ(engStartPart("本を読む。"), 1);
  int inner = engTranPart(-1, 0, 2, 0, nullptr, 0);
  ASSERT_GE(inner, 0);
  char part[64];
  ASSERT_EQ(engGetPart(inner, sizeof part, part), 1);
  EXPECT_NE(std::string(part).find("ook"), std::string::npos) << part;
  int nested[1] = {inner};
  int whole = engTranPart(-1, 0, 10, 0, nested, 1);
  ASSERT_GE(whole, 0);
  char english[256];
  ASSERT_EQ(engGetPart(whole, sizeof english, english), 1);
  EXPECT_NE(std::string(english).find("ook"), std::string::npos) << english;
  // A room of 4: three bytes and the NUL.
  ASSERT_EQ(engGetPart(whole, 4, english), 1);
  EXPECT_EQ(std::strlen(english), 3u);

  // Translating a part again frees its previous translation.
  int again = engTranPart(inner, 0, 2, 0, nullptr, 0);
  ASSERT_GE(again, 0);
  if (again != inner) {
    EXPECT_EQ(hdlResult(inner), nullptr);
  }
  EXPECT_EQ(engChangePart(again, "volume"), 1);
  EXPECT_STREQ(hdlResult(again)->partText, "volume");

  // Queries on a part: source positions count from the part's start.
  HdlEquivRecord rec{};
  EXPECT_EQ(engGetEquivPart(31, 0, 0, &rec), -1);
  int item = engGetEquivPart(whole, 0, 0, &rec);
  EXPECT_GE(item, 0);
  char list[512];
  int length = 0;
  EXPECT_GE(engGetWordPart(whole, item, &length, list, sizeof list), 0);
  EXPECT_EQ(engGetWordPart(again, item, &length, list, sizeof list), 0);  // not the queried part

  // Ranges outside the text and the end of the parts.
  EXPECT_EQ(engTranPart(-1, 8, 20, 0, nullptr, 0), -1);
  engEndPart();
  EXPECT_EQ(hdlResult(whole), nullptr);
  EXPECT_EQ(engGetPart(whole, sizeof english, english), 0);
  EXPECT_EQ(engChangePart(whole, "x"), 0);
  EXPECT_EQ(engStartPart(std::string(1004, 'a').c_str()), 0);
}

TEST_F(EngTest, DictionaryEntries) {
  start();
  std::vector<unsigned char> image(common::kDicEntryImageSize + 8, 0xAA);
  // Without a registration dictionary.
  EXPECT_EQ(engSetDict("本", image.data(), common::kDicEntryImageSize), common::kErrBadHandle);
  EXPECT_EQ(engGetDict("本", image.data(), common::kDicEntryImageSize), common::kErrBadHandle);
  EXPECT_EQ(engDelDict("本"), common::kErrBadHandle);
  // Every open dictionary: a word of the base vocabulary and one it lacks.
  EXPECT_EQ(engReferDict("本", image.data(), common::kDicEntryImageSize), common::kDicEntryImageSize);
  EXPECT_EQ(engReferDict("本", image.data(), common::kDicEntryImageSize - 1), common::kErrBufferTooSmall);
  EXPECT_EQ(engReferDict("ぬえぬえ", image.data(), common::kDicEntryImageSize), common::kErrEntryNotFound);

  ASSERT_EQ(engSetDictName({{common::DictKind::System, ""}, {common::DictKind::Write, root_ + "/entries"}}), 1);
  ASSERT_GE(engGetUserDicFD(), 0);
  EXPECT_EQ(engGetDict("本", image.data(), common::kDicEntryImageSize), common::kErrEntryNotFound);
  // The system's entry of 本, registered in the user dictionary and read back.
  std::vector<unsigned char> entry(common::kDicEntryImageSize, 0);
  ASSERT_EQ(engReferDict("本", entry.data(), common::kDicEntryImageSize), common::kDicEntryImageSize);
  int r = engSetDict("本", entry.data(), common::kDicEntryImageSize);
  EXPECT_TRUE(r == 0 || r == common::kErrEntryWrite) << r;
  if (r == 0) {
    EXPECT_EQ(engGetDict("本", image.data(), common::kDicEntryImageSize), common::kDicEntryImageSize);
    EXPECT_EQ(engDelDict("本"), 0);
  }
  EXPECT_EQ(engSetDict("本", entry.data(), 100), common::kErrBufferTooSmall);
}

}  // namespace

namespace {

// Damaged information blocks, marks and positions from a fixed-seed
// generator: answers are codes, never reads outside the buffers.
TEST_F(EngTest, DamagedInputIsRefusedSafely) {
  start();
  char english[1024];
  ASSERT_EQ(engTranslateSimple(0, "私は毎朝駅で新聞を買います。", sizeof english, english, nullptr), 1);
  std::string en = english;
  unsigned state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    int length = static_cast<int>(next() % 64) + 1;
    std::vector<unsigned char> block(static_cast<std::size_t>(length));
    for (unsigned char& b : block) b = static_cast<unsigned char>(next());
    int r = engSetInfo("私は毎朝駅で新聞を買います。", "Other English.", block.data(), length, nullptr);
    EXPECT_LT(r, 1);
    HdlEquivRecord rec{};
    int p = static_cast<int>(next() % 200) - 20;
    if (gEng.current >= 0) engGetEquiv(static_cast<int>(next() % 2), p, &rec);
    common::RangeMarks marks;
    for (int i = 0; i < 3; ++i)
      marks.add({static_cast<int16_t>(next() % 16), static_cast<int16_t>(static_cast<int>(next() % 60) - 10),
                 static_cast<int16_t>(static_cast<int>(next() % 60) - 10)});
    r = engTranslateSimple(0, "私は本を読む。", sizeof english, english, &marks);
    EXPECT_TRUE(r == 1 || r < 0) << r;
  }
}

}  // namespace
