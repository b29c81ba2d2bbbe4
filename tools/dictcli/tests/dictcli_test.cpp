// dictcli over the dictionaries scripts/setup builds into build/install: the
// look-ups a user tries first, in both directions, and for 40 common English
// words the share whose expected Japanese is among the first five listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dict/examdic.h"
#include "dict/lookup.h"
#include "platform/fs.h"
#include "platform/sjis.h"

namespace {

std::string install() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return std::string(bin ? bin : ".") + "/../install";
}

bool haveDictionaries() { return plat::fileExists(install() + "/sys/eiwa.ewd") && plat::fileExists(install() + "/sys/waei.wed"); }

// Literals here are Shift-JIS; dictcli speaks UTF-8.
std::string u(const std::string& sjis) { return plat::toUtf8(sjis); }

// dictcli's output (UTF-8) for the arguments.
std::string run(const std::string& args) {
  std::string cmd = std::string(std::getenv("WELM_TEST_BIN")) + "/dictcli --install " + install() + " " + u(args);
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  char buf[4096];
  std::size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

TEST(DictCli, ShowsTheWordsAUserTriesFirst) {
  if (!haveDictionaries()) GTEST_SKIP() << "scripts/setup has not built the dictionaries";
  struct Case {
    const char *dir, *word, *headword, *text;
  } cases[] = {
      {"je", "食べる", "● 食べる《たべる》", "to eat"},
      {"je", "たべる", "● 食べる《たべる》", "to eat"},
      {"je", "行く", "● 行く《いく》", "to go"},
      {"je", "学生", "● 学生《がくせい》", "student"},
      {"je", "東京", "● 東京《とうきょう》", "Tokyo"},
      {"ej", "eat", "◆ eat", "食べる"},
      {"ej", "book", "◆ book", "本"},
      {"ej", "bank", "◆ bank", "銀行"},
      {"ej", "run", "◆ run", "走る"},
      {"ej", "school", "◆ school", "学校"},
  };
  for (const Case& c : cases) {
    std::string out = run(std::string(c.dir) + " " + c.word);
    EXPECT_NE(out.find(u("(CC BY-SA 3.0)")), std::string::npos) << c.word;  // the heading names source and licence
    EXPECT_NE(out.find(u(std::string(c.headword) + "\n")), std::string::npos) << c.word << "\n" << out.substr(0, 400);
    EXPECT_NE(out.find(u(c.text)), std::string::npos) << c.word;
  }
  // bank's homographs: the noun first, the verb as bank[2].
  std::string bank = run("ej bank");
  EXPECT_LT(bank.find(u("【名詞】")), bank.find(u("◆ bank[2]")));
  // The next headword after bank.
  std::string next = run("ej bank next");
  EXPECT_NE(next.find(u("-- next\n『英和")), std::string::npos);
  // A computing term in both directions: the base dictionary and compdic (dictionary 1).
  std::string byte = run("ej byte");
  EXPECT_NE(byte.find(u("英和 EDICT (CC BY-SA 3.0) :0』")), std::string::npos) << byte.substr(0, 300);
  EXPECT_NE(byte.find(u("英和 EDICT compdic (CC BY-SA 3.0) :1』")), std::string::npos) << byte.substr(0, 600);
  std::string compile = run("je コンパイラ");
  EXPECT_NE(compile.find(u("和英 EDICT compdic (CC BY-SA 3.0) :1』")), std::string::npos) << compile.substr(0, 600);
  EXPECT_NE(run("info").find(u("Ver = 1.00")), std::string::npos);
}

TEST(DictCli, CommonEnglishWordsListTheirJapaneseEarly) {
  if (!haveDictionaries()) GTEST_SKIP() << "scripts/setup has not built the dictionaries";
  // word, Japanese any of which is expected among the first five words listed
  const std::vector<std::pair<const char*, std::vector<const char*>>> words = {
      {"eat", {"食べる", "食う"}},       {"book", {"本", "書籍", "書物"}},   {"bank", {"銀行"}},
      {"run", {"走る", "駆ける"}},       {"school", {"学校"}},               {"go", {"行く"}},
      {"water", {"水"}},                 {"house", {"家", "家屋"}},          {"big", {"大きい", "大きな"}},
      {"small", {"小さい", "小さな"}},   {"dog", {"犬"}},                    {"cat", {"猫"}},
      {"car", {"車", "自動車"}},         {"tree", {"木", "樹木"}},           {"write", {"書く"}},
      {"read", {"読む"}},                {"see", {"見る"}},                  {"come", {"来る"}},
      {"drink", {"飲む"}},               {"sleep", {"眠る", "寝る"}},        {"river", {"川", "河"}},
      {"mountain", {"山"}},              {"city", {"市", "都市", "町"}},     {"rain", {"雨"}},
      {"red", {"赤", "赤い"}},           {"new", {"新しい", "新た"}},        {"old", {"古い"}},
      {"buy", {"買う"}},                 {"sell", {"売る"}},                 {"teacher", {"先生", "教師"}},
      {"student", {"学生", "生徒"}},     {"friend", {"友達", "友人", "友"}}, {"time", {"時間", "時"}},
      {"language", {"言語", "言葉"}},    {"computer", {"コンピューター", "コンピュータ", "計算機"}},
      {"money", {"金", "お金"}},         {"food", {"食べ物", "食物", "食料", "食品"}},
      {"hand", {"手"}},                  {"morning", {"朝"}},                {"swim", {"泳ぐ"}},
  };
  ASSERT_EQ(words.size(), 40u);
  dict::CDicLookup l(nullptr);
  l.OpenFolders(install(), install());
  int found = 0;
  std::string misses;
  for (const auto& [word, expected] : words) {
    l.Query(dict::kQueryEJ, word);
    std::vector<std::string> listed;
    for (int i = 1; i <= l.GetLineCount() && listed.size() < 5; ++i) {
      std::string line = l.GetLine(i);
      if (line.rfind("  ・", 0) != 0) continue;
      std::string ja = line.substr(4);
      ja = ja.substr(0, std::min(ja.find(' '), ja.find("《")));
      listed.push_back(ja);
    }
    bool hit = false;
    for (const char* e : expected)
      for (const std::string& j : listed) hit |= j == e;
    if (hit) ++found;
    else misses += std::string(" ") + word;
  }
  double share = found / 40.0;
  std::printf("common English words with the expected Japanese among the first five: %d of 40 (%.0f%%); misses:%s\n",
              found, share * 100, plat::toUtf8(misses).c_str());
  EXPECT_GE(share, 0.9) << misses;
}

}  // namespace

namespace {

// Walks a built file from its first key: keys never go backwards under the
// file's own comparison, every headword's count byte covers its records, and
// the walk meets as many records as the header counts.
template <class Dic>
void walkReference(const std::string& base) {
  Dic d;
  ASSERT_EQ(d.Open(base, dict::CRefDic::kRead), 0) << base;
  std::string prev;
  long records = 0, inHead = 0, expect = 0;
  for (int r = d.First(); r == 1; r = d.Next()) {
    ASSERT_EQ(d.ReadKey(), 0);
    const std::string& k = d.KeyBuffer();
    std::string text(k.c_str());
    int c = records == 0 ? -1 : d.CompareKey(prev.c_str(), text.c_str());
    ASSERT_LE(c, 0) << base << ": " << prev << " / " << text;
    if (c != 0) {
      if (records > 0) {
        ASSERT_EQ(inHead, expect) << base << ": " << prev;
      }
      expect = static_cast<unsigned char>(k[text.size() + 1]);
      inHead = 0;
    }
    ++inHead;
    ++records;
    prev = text;
  }
  EXPECT_EQ(inHead, expect);
  EXPECT_EQ(records, static_cast<long>(d.RecordCount())) << base;
}

TEST(BuiltFiles, WalksMeetKeysInOrderWithConsistentCounts) {
  if (!haveDictionaries()) GTEST_SKIP() << "scripts/setup has not built the dictionaries";
  walkReference<dict::CWaeiDic>(install() + "/sys/waei");
  walkReference<dict::CEiwaDic>(install() + "/sys/eiwa");
  walkReference<dict::CWaeiDic>(install() + "/sys/waeicomp");
  walkReference<dict::CEiwaDic>(install() + "/sys/eiwacomp");
  // The system examples: keys in byte order, every live record readable.
  dict::CExamDic corpus;
  ASSERT_EQ(corpus.OpenRead(install() + "/sys/corpus", false), 0);
  std::string prev;
  long keys = 0;
  char buf[512];
  for (int r = corpus.First(); r == 1; r = corpus.Next(), ++keys) {
    int n = sizeof buf;
    ASSERT_EQ(corpus.GetKey(&n, buf), 1);
    ASSERT_LE(prev.compare(buf), 0);
    prev = buf;
  }
  EXPECT_EQ(keys, static_cast<long>(corpus.RecordCount()));
  for (const dict::ExamHit& h : corpus.ListAll()) ASSERT_TRUE(corpus.ReadRecordAt(h));
}

}  // namespace
