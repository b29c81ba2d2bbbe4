// The resource compiler: script syntax, escapes, Shift-JIS texts, errors with
// FILE:LINE, and the program failing a build on a bad script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "welmrc/script.h"
#include "welmrc/strings.h"

namespace {

using welmrc::ScriptString;

std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// finishStrings sorts the result, so tests index it in id order and not in script order.
std::vector<ScriptString> readOk(const std::string& text) {
  std::vector<ScriptString> out;
  EXPECT_EQ(welmrc::readScript(text, "a.rc", &out), "");
  EXPECT_EQ(welmrc::finishStrings(&out), "");
  return out;
}

TEST(WelmrcScript, ReadsTablesWithEscapesCommentsAndShiftJis) {
  // The script mixes forms the reader must accept: a UTF-8 mark before the first line, a carriage
  // return trimmed as white space, a lower case keyword, and braces for BEGIN and END.
  auto s = readOk(u8(u8"\xEF\xBB\xBF// strings\n"
                     u8"STRINGTABLE\r\nBEGIN\n"
                     u8"  40002 \"設定が異常です。\"  // trailing\n"
                     u8"  // inside\n\n"
                     u8"  40001 \"a\\n\\t\\\"q\\\"\\\\ \\x41\\101\\0z\"\n"
                     u8"END\n"
                     u8"stringtable\n{\n 7 \"ﾌｧｲﾙ\u3000\"\n}\n"));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].id, 7u);
  EXPECT_EQ(s[0].text, "ﾌｧｲﾙ\u3000");  // the suite's literals are Shift-JIS too
  EXPECT_EQ(s[1].id, 40001u);
  // The length is explicit because the text holds a zero byte. \x41 and \101 both give A, and \0
  // stops at z, which is no octal digit, for 12 bytes in total.
  EXPECT_EQ(s[1].text, std::string("a\n\t\"q\"\\ AA\0z", 12));
  EXPECT_EQ(s[2].text, "設定が異常です。");
  EXPECT_EQ(s[2].line, 4);
}

TEST(WelmrcScript, ErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "a.rc:1: STRINGTABLE without END"},
      {"MENU\n", "a.rc:1: expected STRINGTABLE"},
      {"STRINGTABLE\n 1 \"a\"\n", "a.rc:2: expected BEGIN after STRINGTABLE"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\nEND\n", "a.rc:3: text without closing quote"},
      {"STRINGTABLE\nBEGIN\n x \"a\"\nEND\n", "a.rc:3: expected a string id, END or a comment"},
      {"STRINGTABLE\nBEGIN\n 1\nEND\n", "a.rc:3: expected a quoted text after the id"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\" b\nEND\n", "a.rc:3: unexpected text after the string"},
      {"STRINGTABLE\nBEGIN\n 70000 \"a\"\nEND\n", "a.rc:3: string id above 65535"},
      {"STRINGTABLE\nBEGIN\n\n 1 \"\\q\"\nEND\n", "a.rc:4: unknown escape \\q"},
      {"STRINGTABLE\nBEGIN\n 1 \"\\x\"\nEND\n", "a.rc:3: \\x without hex digits"},
      {"STRINGTABLE\nBEGIN\n 1 \"\xE2\x82\xAC\"\nEND\n", "a.rc:3: text has no Shift-JIS form"},  // euro sign
      {"STRINGTABLE\nBEGIN\n 1 \"\xFF\"\nEND\n", "a.rc:3: text has no Shift-JIS form"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptString> out;
    EXPECT_EQ(welmrc::readScript(c.text, "a.rc", &out), c.error) << c.text;
  }
}

TEST(WelmrcScript, AnIdGivenTwiceIsAnErrorAcrossFiles) {
  std::vector<ScriptString> out;
  ASSERT_EQ(welmrc::readScript("STRINGTABLE\nBEGIN\n 5 \"a\"\nEND\n", "a.rc", &out), "");
  ASSERT_EQ(welmrc::readScript("\nSTRINGTABLE\nBEGIN\n 5 \"b\"\nEND\n", "b.rc", &out), "");
  // readScript appends, so both files share one vector. The stable sort keeps a.rc first among
  // equal ids, so the later b.rc entry is named as the duplicate.
  EXPECT_EQ(welmrc::finishStrings(&out), "b.rc:4: string id 5 already defined at a.rc:3");
}

TEST(WelmrcTable, LookupFindsEveryIdAndNothingElse) {
  const welmrc::StringEntry entries[] = {{3, "c", 1}, {10, "ten", 3}, {40000, "x", 1}};
  const welmrc::StringTable t{entries, 3};
  for (const auto& e : entries) {
    ASSERT_NE(welmrc::findString(t, e.id), nullptr);
    EXPECT_STREQ(welmrc::findString(t, e.id)->text, e.text);
  }
  // Ids below the first entry, in the gaps and above the last: lower_bound stops at 3, 10, 40000
  // and the end, and none of them matches.
  for (unsigned id : {0u, 4u, 39999u, 40001u}) EXPECT_EQ(welmrc::findString(t, id), nullptr);
  // With count 0 the search yields the end pointer at once, and no entry is read.
  EXPECT_EQ(welmrc::findString(welmrc::StringTable{entries, 0}, 3), nullptr);
}

std::string program() { return std::string(std::getenv("WELM_TEST_BIN")) + "/welmrc"; }

// Joins standard error to the output so that messages can be checked. Returns the exit code, or -1
// when the pipe cannot be opened or the shell did not exit normally.
int run(const std::string& cmd, std::string* err) {
  std::string full = cmd + " 2>&1";
  FILE* p = popen(full.c_str(), "r");
  char buf[512];
  err->clear();
  while (p && std::fgets(buf, sizeof buf, p)) *err += buf;
  int st = p ? pclose(p) : -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(WelmrcProgram, WritesACompilableTableAndFailsOnABadScriptWithoutOutput) {
  char dir[] = "/tmp/welmrc-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  std::ofstream(d + "/good.rc") << "STRINGTABLE\nBEGIN\n 2 \"b?\\\"\"\n 1 \"a\"\nEND\n";
  std::ofstream(d + "/bad.rc") << "STRINGTABLE\nBEGIN\n 1 \"a\"\n oops\nEND\n";
  std::string err;
  EXPECT_EQ(run(program() + " -o " + d + "/good.cpp -s tbl " + d + "/good.rc", &err), 0) << err;
  std::ifstream g(d + "/good.cpp");
  std::string src((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
  // The ids come out sorted although the script has 2 first. The question mark and the quote
  // become octal escapes, yet the length stays 3, the bytes of the text itself.
  EXPECT_NE(src.find("{1u, \"a\", 1u},\n    {2u, \"b\\077\\042\", 3u}"), std::string::npos) << src;
  EXPECT_NE(src.find("const welmrc::StringTable tbl = {kEntries, 2u};"), std::string::npos);

  EXPECT_EQ(run(program() + " -o " + d + "/bad.cpp -s tbl " + d + "/bad.rc", &err), 1);
  EXPECT_EQ(err, d + "/bad.rc:4: expected a string id, END or a comment\n");
  EXPECT_NE(access((d + "/bad.cpp").c_str(), F_OK), 0);
  // Leaving out symbol and script gives status 2, distinct from the 1 of a bad script.
  EXPECT_EQ(run(program() + " -o " + d + "/x.cpp", &err), 2);
  std::filesystem::remove_all(d);
}

}  // namespace
