// Dictionary slots, look-ups across them, and the dictionary set.
#include "engine/dic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "platform/fs.h"
#include "test_support.h"

// Present when the word-form module is linked in.
extern int wfOpenGendic(const char* folder) __attribute__((weak));

namespace {

// Writes a dictionary of the given kind holding one record per head word;
// each record's payload names the dictionary, so a hit shows where it came from.
void makeDict(const std::string& base, int kind, const std::vector<std::string>& heads) {
  DicContext c;
  ASSERT_NE(jdcOpen(&c, base.c_str(), "w", -1, kind, 1), nullptr) << base;
  for (const std::string& h : heads) ASSERT_GE(appendRecord(&c, h, {}, base), 0) << h;
  if (kind == JDC_KIND_SYSTEM) {
    // A build time of 2001-02-03 04:00 local time.
    std::tm tm{};
    tm.tm_year = 101, tm.tm_mon = 1, tm.tm_mday = 3, tm.tm_hour = 4, tm.tm_isdst = -1;
    hdrPutField(c.header + JDC_H_BUILDTIME, 4, 'i', static_cast<uint32_t>(std::mktime(&tm)));
    c.headerDirty = 1;
  }
  jdcClose(&c);
}

// The smallest word-form dictionary start-up accepts: one index record, one block.
void makeGendic(const std::string& folder) {
  std::string idx(16, '\0');
  idx.replace(4, 4, "~~~~");
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/gendic.idx", idx));
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/gendic.dic", std::string(1024, '\0')));
}

std::vector<std::string> rowNames() {
  std::vector<std::string> names;
  for (int i = 0; i < gDicSet.count; ++i) names.push_back(gDicSet.rows[i].shortName);
  return names;
}

class DicSetTest : public ::testing::Test {
 protected:
  void TearDown() override { dicCloseAll(); }
  std::string path(const std::string& name) const { return dir.file(name); }
  TempDir dir;
};

}  // namespace

TEST_F(DicSetTest, SlotsFollowTheKindOfTheFile) {
  makeDict(path("s1"), JDC_KIND_SYSTEM, {"a"});
  makeDict(path("s2"), JDC_KIND_SYSTEM, {"a"});
  makeDict(path("s3"), JDC_KIND_SYSTEM, {"a"});
  makeDict(path("u"), JDC_KIND_USER, {"a"});
  makeDict(path("r"), JDC_KIND_READONLY, {"a"});
  EXPECT_EQ(dicOpen(path("s1").c_str()), 18);
  EXPECT_EQ(dicOpen(path("s2").c_str()), 19);
  EXPECT_EQ(dicOpen(path("s3").c_str()), -1);  // both system slots taken
  EXPECT_EQ(dicOpen(path("u").c_str()), 0);
  EXPECT_EQ(dicOpen(path("r").c_str()), 1);
  EXPECT_EQ(dicFreeUserSlot(), 2);
  EXPECT_EQ(dicOpen(path("none").c_str()), -1);
  EXPECT_FALSE(dicGetContext(1)->readOnly == 0);
  EXPECT_EQ(dicCreate(path("u").c_str(), 0), -2);
  EXPECT_EQ(dicCreate(path("r").c_str(), 0), -1);
  EXPECT_EQ(dicCreate(path("fresh").c_str(), 0), 0);
  EXPECT_EQ(jdcGetKind(path("fresh").c_str()), JDC_KIND_USER);
  EXPECT_EQ(dicGetKind(path("s1.jdc").c_str()), 1);
  EXPECT_EQ(dicGetKind(path("u").c_str()), 2);
  EXPECT_EQ(dicGetKind(path("r").c_str()), 3);
  EXPECT_EQ(dicGetKind(path("none").c_str()), 0);
  EXPECT_EQ(dicGetKind(""), -1);
  // Deletion never touches the system slots.
  dicDeleteHeadword(18, "a");
  int counter = 0;
  EXPECT_NE(dicLookup(18, reinterpret_cast<const unsigned char*>("a"), 1, &counter), nullptr);
  dicCloseSlots();
}

TEST_F(DicSetTest, DictSpecItemsApplyInOrderUntilOneFails) {
  makeDict(path("user"), JDC_KIND_USER, {"x"});
  makeDict(path("tech"), JDC_KIND_READONLY, {"x"});
  makeDict(path("ro"), JDC_KIND_READONLY, {"x"});
  ASSERT_EQ(mkdir(path("isdir.jdc").c_str(), 0700), 0);
  struct Case {
    std::string spec;
    int result;
    std::vector<std::string> rows;
    bool registration;
  };
  const std::string p = dir.path() + "/";
  const Case cases[] = {
      {"S\tW" + p + "user\tO" + p + "tech", 0, {"viruz2", "jesys", "user", "tech"}, true},
      {"S\tW" + p + "tech.idx/user\tO" + p + "tech", -4021, {"viruz2", "jesys"}, false},
      {"S\tO" + p + "missing\tW" + p + "user", -4021, {"viruz2", "jesys"}, false},
      {"W" + p + "created.jdc", 0, {"created"}, true},
      {"S\tW" + p + "ro", -4021, {"viruz2", "jesys"}, false},
      {"S\tS", 0, {"viruz2", "jesys", "viruz2", "jesys"}, false},
      {"W" + p + "isdir", -4020, {}, false},
      {"S\tU" + p + "isdir", -4021, {"viruz2", "jesys"}, false},
      {"U" + p + "user\tL" + p + "learn", 1, {"user"}, false},
      {"\t\tS\t", 0, {"viruz2", "jesys"}, false},
      {"Q" + p + "user", common::kErrBadArgument, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    gDicSet.count = 0;  // a refused text applies nothing, not even the close
    EXPECT_EQ(dicApplySpec(c.spec), c.result);
    EXPECT_EQ(rowNames(), c.rows);
    EXPECT_EQ(gDicSet.registrationSlot >= 0, c.registration);
    dicCloseList();
  }
  EXPECT_EQ(jdcGetKind(path("created").c_str()), JDC_KIND_USER);
  EXPECT_EQ(dicFreeUserSlot(), 0);  // every slot of the lists was closed again
}

// A W item names where the registration dictionary is made when there is
// none. Files of another kind under that name (the word-form dictionary's
// gendic.idx, a system dictionary, a damaged record file) are refused and
// stay byte for byte as they were.
TEST_F(DicSetTest, CreatingNeverReplacesFilesOfAnotherKind) {
  std::vector<std::string> names = {"gendic.idx", "gendic.dic"};
  const char* bin = std::getenv("WELM_TEST_BIN");
  const std::string sys = bin ? std::string(bin) + "/../install/sys" : "";
  const bool real = !sys.empty() && plat::isRegularFile(sys + "/gendic.idx") && plat::isRegularFile(sys + "/viruz2.jdc");
  if (real) {
    // The installed system files, copied.
    for (const char* n : {"gendic.idx", "gendic.dic", "viruz2.idx", "viruz2.jdc"})
      ASSERT_TRUE(plat::writeFileAtomic(path(n), plat::readFile(sys + "/" + n).value_or(""))) << n;
  } else {
    makeGendic(dir.path());
    makeDict(path("viruz2"), JDC_KIND_SYSTEM, {"犬"});
  }
  names.insert(names.end(), {"viruz2.idx", "viruz2.jdc"});
  ASSERT_TRUE(plat::writeFileAtomic(path("junk.jdc"), "not a record file"));
  names.push_back("junk.jdc");
  std::vector<std::string> before;
  for (const std::string& n : names) before.push_back(plat::readFile(path(n)).value_or("missing"));
  const std::vector<std::string> items = {"W" + path("gendic"), "W" + path("junk"), "S\tW" + path("viruz2")};
  for (const std::string& item : items) {
    SCOPED_TRACE(item);
    EXPECT_LT(dicApplySpec(item), 0);
    EXPECT_LT(gDicSet.registrationSlot, 0);
    dicCloseList();
  }
  EXPECT_EQ(dicCreate(path("gendic").c_str(), 0), -1);
  EXPECT_EQ(dicCreate(path("junk").c_str(), 0), -1);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(plat::readFile(path(names[i])).value_or("missing"), before[i]) << names[i] << " changed";
  EXPECT_FALSE(plat::fileExists(path("gendic.jdc")));
  EXPECT_FALSE(plat::fileExists(path("junk.idx")));
}

TEST_F(DicSetTest, NamesAndRanks) {
  char shortName[12];
  EXPECT_STREQ(dicShortName(shortName, "ＡＢＣＤＥＦ"), "ＡＢＣＤ");
  EXPECT_STREQ(dicShortName(shortName, "abcdefgあ"), "abcdefg");
  EXPECT_STREQ(dicShortName(shortName, "abc"), "abc");
  // 0xFD-0xFF count as lead bytes of a short name too; 0x80, 0xA0, 0xDF do not.
  EXPECT_STREQ(dicShortName(shortName, "abcdefg\xFD\x41"), "abcdefg");
  EXPECT_STREQ(dicShortName(shortName, "abcdefg\xFF\x41"), "abcdefg");
  EXPECT_STREQ(dicShortName(shortName, "abcdefg\x80\x41"), "abcdefg\x80");
  EXPECT_STREQ(dicShortName(shortName, "abcdefg\xA0\x41"), "abcdefg\xA0");
  EXPECT_STREQ(dicShortName(shortName, "abcdefg\xDF\x41"), "abcdefg\xDF");
  EXPECT_STREQ(dicFileName("/home/u/dic/tech.jdc"), "tech.jdc");
  EXPECT_STREQ(dicFileName("C:\\dic\\tech"), "tech");
  EXPECT_STREQ(dicFileName("dic/表"), "表");  // its trail byte is 0x5C, not a separator
  EXPECT_STREQ(dicDisplayName("loctdict01"), "*LOC");
  char buffer[32];
  EXPECT_STREQ(dicStripExt("/a/b.JDC", buffer, sizeof buffer), "/a/b");
  EXPECT_STREQ(dicReservedName(1), "%^&*");
  EXPECT_EQ(dicReservedKind("!@#$"), 0);
  EXPECT_EQ(dicReservedKind("user"), 2);
  EXPECT_TRUE(dicIsSystemName("jebase2"));
  EXPECT_FALSE(dicIsSystemName("jes"));

  makeDict(path("tech"), JDC_KIND_READONLY, {"x"});
  ASSERT_EQ(dicApplySpec("W" + path("mine") + "\tS\tO" + path("tech")), 0);
  EXPECT_EQ(dicListIndex("mine"), 0);
  EXPECT_EQ(dicListIndex("jesys"), 2);
  EXPECT_EQ(dicListIndex("tech"), 3);
  EXPECT_EQ(dicListIndex("tech.jdc"), 4);  // names compare on their first 8 bytes
  EXPECT_EQ(dicListIndex("other"), 4);
  EXPECT_EQ(dicListIndex(nullptr), 4);
  EXPECT_TRUE(dicIsListed("%^&*"));
  EXPECT_TRUE(dicIsListed("tech"));
  EXPECT_FALSE(dicIsListed("other"));
}

TEST_F(DicSetTest, SystemStartUpLookUpsAndRestart) {
  ASSERT_TRUE(plat::makeDirs(path("inst/sys")));
  makeDict(path("inst/sys/jesys"), JDC_KIND_SYSTEM, {"猫", "AB"});
  makeDict(path("inst/sys/viruz2"), JDC_KIND_SYSTEM, {"犬"});
  makeDict(path("user"), JDC_KIND_USER, {"猫", "猫が", "ＡＢ"});
  if (wfOpenGendic) {
    EXPECT_EQ(dicOpenSystem(path("inst").c_str()), -1);  // no word-form dictionary
    EXPECT_EQ(dicGetContext(18), nullptr);
  }
  makeGendic(path("inst/sys"));
  ASSERT_EQ(dicOpenSystem(path("inst").c_str()), 1);
  EXPECT_STREQ(gDicSet.buildDate[0], "101/2/3 4:00:00");
  EXPECT_EQ(dicOpenSystem(path("inst").c_str()), -1);  // slots taken within one start-up

  // Every record whose key is a prefix, user slot first, then the system slots.
  auto prefixHits = [](const std::string& text) {
    std::vector<std::pair<std::string, int>> hits;
    DicPrefixScan scan{};
    while (RecHandle* h = dicLookupLongest(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<int>(text.size()), &scan))
      hits.push_back({dicRecordSource(h), scan.matched});
    return hits;
  };
  ASSERT_EQ(dicApplySpec("S\tW" + path("user")), 0);
  using Hits = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(prefixHits("猫がいる"), (Hits{{"user", 2}, {"user", 4}, {"jesys", 2}}));
  // Full-width retry: "AB" finds the user's "ＡＢ" after the plain "AB" of the system.
  EXPECT_EQ(prefixHits("AB"), (Hits{{"user", 2}, {"jesys", 2}}));
  EXPECT_EQ(prefixHits("いる"), Hits{});

  // Ranking by list position: the earlier item wins whatever the slot order.
  auto best = [&](const std::string& text) {
    std::string winner;
    int rank = 1 << 30;
    DicPrefixScan scan{};
    while (RecHandle* h = dicLookupLongest(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<int>(text.size()), &scan)) {
      int r = dicListIndex(dicRecordSource(h));
      if (scan.matched == 2 && r < rank) rank = r, winner = dicRecordSource(h);
    }
    return winner;
  };
  EXPECT_EQ(best("猫"), "jesys");
  ASSERT_EQ(dicApplySpec("W" + path("user") + "\tS"), 0);
  EXPECT_EQ(best("猫"), "user");

  // Exact keys over every slot, or one.
  int counter = 0, n = 0;
  while (dicLookup(-1, reinterpret_cast<const unsigned char*>("猫"), 2, &counter)) ++n;
  EXPECT_EQ(n, 2);
  dicSetSearchStart(1);
  counter = n = 0;
  while (dicLookup(-1, reinterpret_cast<const unsigned char*>("猫"), 2, &counter)) ++n;
  EXPECT_EQ(n, 1);
  dicSetSearchStart(0);

  // The engine ends and starts again in the same process.
  dicCloseAll();
  EXPECT_EQ(dicGetContext(18), nullptr);
  ASSERT_EQ(dicOpenSystem(path("inst").c_str()), 1);
  counter = 0;
  EXPECT_NE(dicLookup(19, reinterpret_cast<const unsigned char*>("猫"), 2, &counter), nullptr);
  EXPECT_EQ(dicOpenSystem(path("nowhere").c_str()), -1);
}
