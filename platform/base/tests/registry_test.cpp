/*
 * Checks the registry functions against the text files that hold their data, one store for the
 * user and one for the machine. Values are written through the API, then read back through it or
 * compared with the file's bytes; touchStore() comes between where the parser itself is to be
 * tested. Later tests hand it damaged files, which must be reported and left alone. The last ones
 * let processes and threads write into one key at once and look for lost values and leftover
 * files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "platform/fs.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "test_util.h"

namespace plat {
namespace {

constexpr RegRoot CU = RegRoot::CurrentUser;
constexpr RegRoot LM = RegRoot::LocalMachine;

class RegistryTest : public test::TempEnv {
 protected:
  std::string userStore() const { return home_ + "/user.reg"; }
  // Changes the file's bytes without changing its meaning, so the next read
  // parses what is on disk instead of what this process wrote.
  void touchStore(RegRoot root) {
    // A line that begins with ';' is a comment to the parser. Appending works because the writer
    // ends its last line with a newline, so the comment gets a line of its own.
    std::ofstream(regStorePath(root), std::ios::app) << "; touched\n";
  }
  void writeRaw(const std::string& path, const std::string& text) {
    // ASSERT_TRUE needs a function that returns void, and it leaves only this helper: the calling
    // test goes on after a failure here.
    ASSERT_TRUE(makeDirs(pathDir(path)));
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(RegistryTest, StorePaths) {
  EXPECT_EQ(regStorePath(CU), home_ + "/user.reg");
  EXPECT_EQ(regStorePath(LM), install_ + "/etc/machine.reg");
}

TEST_F(RegistryTest, MissingStoreIsEmpty) {
  RegValue v;
  EXPECT_EQ(regGetValue(CU, "Software\\Welm", "x", v), REG_NOT_FOUND);
  // The old entry shows that enumeration replaces the caller's list instead of adding to it.
  std::vector<std::string> keys{"stale"};
  // An empty path means the root, which exists even without a file. A named key such as Software
  // has to have been created.
  EXPECT_EQ(regEnumKeys(CU, "", keys), REG_OK);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(regEnumKeys(CU, "Software", keys), REG_NOT_FOUND);
  EXPECT_FALSE(regKeyExists(CU, "Software"));
  // None of the reads above may create the store.
  EXPECT_FALSE(fileExists(userStore()));
}

TEST_F(RegistryTest, EveryTypeRoundTripsThroughTheFile) {
  const std::string key = "Software\\Welm\\表示\\ソフト";   // 0x5C trail bytes inside parts
  // Eight bytes with a NUL at each end, plus a newline, quote, percent sign and backslash, which a
  // text format is most likely to mangle. Without the length the string would be empty.
  const std::string binary("\x00\xFF\x01\n\"%\\\x00", 8);
  const std::string text = "行1\n\"quoted\" 100% [x] C:\\dir\t";
  ASSERT_EQ(regSetString(CU, key, "名前ソ", text), REG_OK);
  ASSERT_EQ(regSetString(CU, key, "empty", ""), REG_OK);
  // An empty name is allowed for a value, unlike an empty part in a key path.
  ASSERT_EQ(regSetString(CU, key, "", "default value"), REG_OK);
  ASSERT_EQ(regSetDword(CU, key, "TrnsTimeOut", 0xFFFFFFFFu), REG_OK);
  ASSERT_EQ(regSetDword(CU, key, "zero", 0), REG_OK);
  ASSERT_EQ(regSetBinary(CU, key, "blob", binary), REG_OK);
  ASSERT_EQ(regSetBinary(CU, key, "noBytes", ""), REG_OK);
  // From here on the reads have to parse the file, so an error in writing or escaping can't hide
  // behind values kept in memory.
  touchStore(CU);

  EXPECT_EQ(regGetString(CU, key, "名前ソ"), text);
  EXPECT_EQ(regGetString(CU, key, "empty"), "");
  EXPECT_EQ(regGetString(CU, key, ""), "default value");
  EXPECT_EQ(regGetDword(CU, key, "TrnsTimeOut"), 0xFFFFFFFFu);
  EXPECT_EQ(regGetDword(CU, key, "zero"), 0u);
  EXPECT_EQ(regGetBinary(CU, key, "blob"), binary);
  EXPECT_EQ(regGetBinary(CU, key, "noBytes"), "");
  // Typed readers do not read a value of another type.
  EXPECT_EQ(regGetDword(CU, key, "blob"), std::nullopt);
  EXPECT_EQ(regGetString(CU, key, "zero"), std::nullopt);
  RegValue v;
  // The name was written as "blob"; value names are found whatever their case.
  ASSERT_EQ(regGetValue(CU, key, "BLOB", v), REG_OK);
  EXPECT_EQ(v.type, RegType::Binary);
  // Every key of the path exists, and nothing else was split off.
  std::vector<std::string> keys;
  ASSERT_EQ(regEnumKeys(CU, "Software\\Welm", keys), REG_OK);
  // The first character is the bytes 0x95 0x5C. Splitting at each 0x5C byte without regard to lead
  // bytes would cut it in half and list a key named by the lone byte 0x95.
  EXPECT_EQ(keys, (std::vector<std::string>{"表示"}));
}

TEST_F(RegistryTest, TextFormatIsOneValueALine) {
  ASSERT_EQ(regSetDword(CU, "Software\\Welm\\VexaJE\\SYSTEM", "TrnsTimeOut", 60000), REG_OK);
  ASSERT_EQ(regSetString(CU, "Software\\Welm\\VexaJE\\SYSTEM", "Dir", "ア/x"), REG_OK);
  ASSERT_EQ(regSetBinary(CU, "Software\\Welm\\VexaJE\\SYSTEM", "Raw", std::string("\x00\xAB", 2)), REG_OK);
  std::string file = readFile(userStore()).value_or("");
  // 60000 is 0xea60, padded to eight digits. The katakana letter is 0x83 0x41 in Shift-JIS: the
  // lead byte is escaped as %83, while the trail byte is a printable 'A' and stays as it is.
  EXPECT_NE(file.find("[Software\\Welm\\VexaJE\\SYSTEM]\n"
                      "\"TrnsTimeOut\"=dword:0000ea60\n"
                      "\"Dir\"=s:\"%83A/x\"\n"
                      "\"Raw\"=hex:00ab\n"),
            std::string::npos)
      << file;
  // The file is plain printable ASCII and newlines; all other bytes must have been escaped.
  for (unsigned char c : file) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

TEST_F(RegistryTest, HandWrittenStoreWithCrLfReads) {
  // Looser than what the writer puts out: CR LF line ends, a comment, a blank line and a dword of
  // one digit instead of eight.
  writeRaw(userStore(),
           "; settings\r\n\r\n[Software\\Welm\\PC-Quillon/je\\QLNSRV]\r\n"
           "\"ParserMemory\"=s:\"0x800\"\r\n\"ParserLevel\"=dword:3\r\n");
  EXPECT_EQ(regUserString("software\\welm\\pc-quillon/JE\\qlnsrv", "parsermemory"), "0x800");
  EXPECT_EQ(regUserDword("Software\\Welm\\PC-Quillon/je\\QLNSRV", "ParserLevel"), 3u);
  // '/' is part of a name, '\' alone separates.
  std::vector<std::string> keys;
  ASSERT_EQ(regEnumKeys(CU, "Software\\Welm", keys), REG_OK);
  EXPECT_EQ(keys, (std::vector<std::string>{"PC-Quillon/je"}));
}

TEST_F(RegistryTest, NamesAreCaseBlindAndKeepTheirFirstSpelling) {
  ASSERT_EQ(regSetDword(CU, "Software\\Welm\\VexaJE\\MODE", "Variant", 1), REG_OK);
  // This write differs from the first only in case, so it must change the existing value to 2 and
  // add neither a key nor a value.
  ASSERT_EQ(regSetDword(CU, "SOFTWARE\\welm\\vexaje\\mode", "VARIANT", 2), REG_OK);
  EXPECT_EQ(regGetDword(CU, "software\\WELM\\VexaJE\\Mode", "variant"), 2u);
  std::vector<std::string> names;
  ASSERT_EQ(regEnumValues(CU, "Software\\Welm\\VexaJE\\MODE", names), REG_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"Variant"}));
  ASSERT_EQ(regEnumKeys(CU, "", names), REG_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"Software"}));
}

TEST_F(RegistryTest, EnumerationInCreationOrder) {
  const std::string k = "Software\\Welm\\VexaJE";
  for (const char* s : {"MODE", "DICT", "FONT", "COLOR"}) ASSERT_EQ(regCreateKey(CU, k + "\\" + s), REG_OK);
  // The names are given out of alphabetical order, so a sorted container in the reader or writer
  // would show up below.
  ASSERT_EQ(regSetValues(CU, k + "\\DICT",
                         {{"DIC3", RegValue{RegType::String, "c", 0}},
                          {"DIC0", RegValue{RegType::String, "a", 0}},
                          {"Count", RegValue{RegType::Dword, "", 2}}}),
            REG_OK);
  touchStore(CU);
  std::vector<std::string> out;
  ASSERT_EQ(regEnumKeys(CU, k, out), REG_OK);
  EXPECT_EQ(out, (std::vector<std::string>{"MODE", "DICT", "FONT", "COLOR"}));
  ASSERT_EQ(regEnumValues(CU, k + "\\DICT", out), REG_OK);
  EXPECT_EQ(out, (std::vector<std::string>{"DIC3", "DIC0", "Count"}));
  // FONT holds no values, yet it must survive the trip through the file: an empty key is not the
  // same as a missing one.
  ASSERT_EQ(regEnumValues(CU, k + "\\FONT", out), REG_OK);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(regKeyExists(CU, k + "\\font"));
}

TEST_F(RegistryTest, DeleteValueAndKeyWithSubKeys) {
  const std::string k = "Software\\Welm\\VexaJE";
  ASSERT_EQ(regSetDword(CU, k + "\\A", "x", 1), REG_OK);
  ASSERT_EQ(regSetDword(CU, k + "\\A", "y", 2), REG_OK);
  // Setting one value creates the parents B and B\C as well.
  ASSERT_EQ(regSetDword(CU, k + "\\B\\C\\D", "z", 3), REG_OK);
  // Bee begins with the same letter as B. Deleting B must match whole path parts, not a bare text
  // prefix, or this key would go too.
  ASSERT_EQ(regSetDword(CU, k + "\\Bee", "w", 4), REG_OK);

  EXPECT_EQ(regDeleteValue(CU, k + "\\A", "X"), REG_OK);
  EXPECT_EQ(regDeleteValue(CU, k + "\\A", "x"), REG_NOT_FOUND);
  EXPECT_EQ(regDeleteValue(CU, k + "\\Missing", "x"), REG_NOT_FOUND);
  EXPECT_EQ(regGetDword(CU, k + "\\A", "y"), 2u);

  // The key is named in another case and has no values of its own; its whole subtree goes with it.
  EXPECT_EQ(regDeleteKey(CU, k + "\\b"), REG_OK);
  EXPECT_FALSE(regKeyExists(CU, k + "\\B\\C\\D"));
  EXPECT_FALSE(regKeyExists(CU, k + "\\B"));
  EXPECT_EQ(regGetDword(CU, k + "\\Bee", "w"), 4u);
  EXPECT_EQ(regDeleteKey(CU, k + "\\B"), REG_NOT_FOUND);
  touchStore(CU);
  std::vector<std::string> out;
  ASSERT_EQ(regEnumKeys(CU, k, out), REG_OK);
  EXPECT_EQ(out, (std::vector<std::string>{"A", "Bee"}));
}

TEST_F(RegistryTest, MalformedKeyPaths) {
  // An empty path, a leading, a trailing and a doubled separator each leave an empty part. The
  // empty path is fine for listing the root's keys, but not for reading, writing or deleting.
  for (const char* key : {"", "\\Software", "Software\\", "Software\\\\Welm"}) {
    EXPECT_EQ(regSetDword(CU, key, "x", 1), REG_BAD_ARG) << key;
    RegValue v;
    EXPECT_EQ(regGetValue(CU, key, "x", v), REG_BAD_ARG) << key;
    EXPECT_EQ(regDeleteKey(CU, key), REG_BAD_ARG) << key;
  }
  // Refused writes must not leave an empty store behind.
  EXPECT_FALSE(fileExists(userStore()));
}

TEST_F(RegistryTest, ProfileReadsUserThenMachineThenDefault) {
  const std::string k = "Software\\Welm\\VexaJE\\SYSTEM";
  ASSERT_EQ(regSetDword(LM, k, "Both", 10), REG_OK);
  ASSERT_EQ(regSetDword(CU, k, "Both", 20), REG_OK);
  ASSERT_EQ(regSetDword(LM, k, "MachineOnly", 30), REG_OK);
  ASSERT_EQ(regSetString(LM, k, "Name", "machine"), REG_OK);
  ASSERT_EQ(regSetString(CU, k, "Name", "ユーザ"), REG_OK);
  ASSERT_EQ(regSetString(LM, k, "Path", "/opt/welm"), REG_OK);
  EXPECT_EQ(profileDword(k, "Both", 0), 20u);
  EXPECT_EQ(profileDword(k, "MachineOnly", 0), 30u);
  EXPECT_EQ(profileDword(k, "Neither", 77), 77u);
  EXPECT_EQ(profileString(k, "Name", "d"), "ユーザ");
  EXPECT_EQ(profileString(k, "Path", "d"), "/opt/welm");
  EXPECT_EQ(profileString(k, "Neither", "既定"), "既定");
  // Server reads look at the user store only.
  EXPECT_EQ(regUserDword(k, "MachineOnly"), std::nullopt);
  EXPECT_EQ(regUserString(k, "Path"), std::nullopt);
  // A profile DWORD takes at most four bytes of any value.
  ASSERT_EQ(regSetBinary(CU, k, "Bin4", std::string("\x01\x02\x00\x00", 4)), REG_OK);
  ASSERT_EQ(regSetBinary(CU, k, "Bin8", std::string(8, '\x01')), REG_OK);
  ASSERT_EQ(regSetBinary(LM, k, "Bin8", std::string("\x05", 1)), REG_OK);
  // The bytes 01 02 00 00 are read with the lowest first: 0x01 + 0x02 * 256 = 0x0201.
  EXPECT_EQ(profileDword(k, "Bin4", 0), 0x0201u);
  // The user's eight bytes do not fit a DWORD, so that value is passed over and the machine's
  // single byte 05 is taken, not the default.
  EXPECT_EQ(profileDword(k, "Bin8", 0), 5u);
  ASSERT_EQ(regSetString(CU, k, "Short", "1"), REG_OK);
  EXPECT_EQ(profileDword(k, "Short", 0), 0x31u);   // "1" and its NUL
  EXPECT_EQ(profileDword(k, "Name", 42), 42u);   // longer than four bytes in both stores
  // A profile string of a DWORD is its bytes up to the first NUL.
  ASSERT_EQ(regSetDword(CU, k, "Word", 0x00434241), REG_OK);
  // 0x00434241 has the bytes 41 42 43 00, lowest first, which read as "ABC" up to the NUL.
  EXPECT_EQ(profileString(k, "Word", "d"), "ABC");
}

// One damaged store, and the start of the error text it must give.
struct BadStore {
  const char* what;
  std::string text;
  std::string message;   // after "user.reg:"
};
// Makes gtest print the case's name instead of a dump of the object's bytes.
void PrintTo(const BadStore& c, std::ostream* os) { *os << c.what; }


// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from RegistryTest.
class RegistryBadStore : public RegistryTest, public ::testing::WithParamInterface<BadStore> {};

TEST_P(RegistryBadStore, ReportedKeptAndNeverOverwritten) {
  const BadStore& c = GetParam();
  writeRaw(userStore(), c.text);
  RegValue v;
  EXPECT_EQ(regGetValue(CU, "Software\\Welm", "x", v), REG_BAD_STORE) << c.what;
  EXPECT_NE(regLastError().find("user.reg:" + c.message), std::string::npos) << regLastError();
  // The damaged text is also copied to a .bad file beside the store, while the store itself keeps
  // its bytes.
  EXPECT_EQ(readFile(userStore() + ".bad"), c.text);
  // Writes refuse too, and the file stays as it was.
  EXPECT_EQ(regSetDword(CU, "Software\\Welm", "x", 1), REG_BAD_STORE);
  EXPECT_EQ(regDeleteKey(CU, "Software"), REG_BAD_STORE);
  EXPECT_EQ(readFile(userStore()), c.text);
  // Profile reads fall back instead of failing.
  EXPECT_EQ(profileDword("Software\\Welm", "x", 9), 9u);
  // Once mended, the store works again.
  writeRaw(userStore(), "");
  // An empty file is a valid store. The earlier failure must not be remembered, so the file has to
  // be looked at again.
  EXPECT_EQ(regSetDword(CU, "Software\\Welm", "x", 1), REG_OK);
  EXPECT_EQ(regGetDword(CU, "Software\\Welm", "x"), 1u);
}

// Each message opens with the number of the line at fault, counted from 1. In the first case two
// lines are whole and the third lacks its newline, so it says 3. That missing newline is how a cut
// file is recognised.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryBadStore,
    ::testing::Values(
        BadStore{"cut in the middle of a line", "[Software\\Welm]\n\"x\"=dword:00000001\n\"y\"=s:\"abc",
                 "3: incomplete last line"},
        BadStore{"garbage", "[Software]\n\x01\x02garbage\n", "2: unrecognised line"},
        BadStore{"value before a key", "\"x\"=dword:1\n", "1: a value before the first key line"},
        BadStore{"bad escape", "[Software]\n\"x\"=s:\"%G1\"\n", "2: bad %-escape"},
        BadStore{"dword too long", "[Software]\n\"x\"=dword:123456789\n", "2: a dword needs"},
        BadStore{"odd hex", "[Software]\n\"x\"=hex:abc\n", "2: odd number of hex digits"},
        BadStore{"unknown type", "[Software]\n\"x\"=sz:\"a\"\n", "2: expected"},
        BadStore{"empty key part", "[Software\\\\Welm]\n", "1: empty part in a key path"},
        BadStore{"unclosed section", "[Software\n", "1: a key line must end in ']'"}),
    [](const auto& info) { return test::caseName(info.param.what); });

// Two real processes write 200 values each into one key at the same time;
// every value of both must be there at the end.
TEST_F(RegistryTest, TwoProcessesLoseNoWrites) {
  const int n = 200;
  // Both children are started before either is waited for, so that their writes overlap.
  pid_t a = processStart(test::helperPath(), {"regstress", "A", std::to_string(n)}, {true, childEnv(), false});
  pid_t b = processStart(test::helperPath(), {"regstress", "B", std::to_string(n)}, {true, childEnv(), false});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  int sa = -1, sb = -1;
  EXPECT_EQ(processWait(a, 60000, &sa), 1);
  EXPECT_EQ(processWait(b, 60000, &sb), 1);
  EXPECT_EQ(sa, 0);
  EXPECT_EQ(sb, 0);
  std::vector<std::string> names;
  ASSERT_EQ(regEnumValues(CU, "Software\\Welm\\Stress", names), REG_OK);
  // 200 numbered names from each process, plus the bare names A and B that are rewritten on every
  // pass: 402.
  EXPECT_EQ(names.size(), 2u * n + 2);
  std::string lost;
  for (int i = 0; i < n; ++i)
    for (const char* who : {"A", "B"}) {
      std::string name = who + std::to_string(i);
      // A missing value reads as nullopt, which equals no number, so lost collects missing and
      // wrong values alike.
      if (regGetDword(CU, "Software\\Welm\\Stress", name) != static_cast<unsigned>(i)) lost += name + " ";
    }
  EXPECT_EQ(lost, "");
  // Only one process writes each bare name, so the value from its last pass, 199, must stand.
  EXPECT_EQ(regGetDword(CU, "Software\\Welm\\Stress", "A"), static_cast<unsigned>(n - 1));
  EXPECT_EQ(regGetDword(CU, "Software\\Welm\\Stress", "B"), static_cast<unsigned>(n - 1));
  // Only the store and its lock file remain.
  EXPECT_EQ(listDir(home_), (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

// A writer killed between its temporary file and the rename leaves the
// temporary behind: the next write removes those of processes that are gone
// and leaves those of live ones (still at work) alone.
TEST_F(RegistryTest, StaleTemporariesOfDeadWritersAreRemoved) {
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  // The child must be collected first: as a zombie its pid would still exist and the file would
  // seem to have a live writer.
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string stale = "user.reg.tmp." + std::to_string(dead) + ".7";
  // The parent process serves as a live writer other than this one.
  const std::string live = "user.reg.tmp." + std::to_string(::getppid()) + ".0";
  for (const std::string& name : {stale, live, std::string("user.reg.tmp.x.1")}) {
    std::ofstream(home_ + "/" + name) << "half";
  }
  // Any write will do; the clean-up is a side effect of it.
  ASSERT_EQ(regSetString(CU, "Software\\Welm\\T", "v", "1"), REG_OK);
  std::vector<std::string> names = listDir(home_);
  EXPECT_EQ(std::count(names.begin(), names.end(), stale), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), live), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "user.reg.tmp.x.1"), 1);  // not one of ours
  EXPECT_EQ(regGetString(CU, "Software\\Welm\\T", "v"), "1");
}

// Threads of one process exclude each other through the same lock file.
TEST_F(RegistryTest, ThreadsOfOneProcessLoseNoWrites) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Results are not checked in the threads. A write that failed or was overwritten by another
      // thread's older copy shows as a lower count below.
      for (int i = 0; i < 50; ++i)
        regSetDword(CU, "Software\\Welm\\Threads", "T" + std::to_string(t) + "_" + std::to_string(i),
                    static_cast<std::uint32_t>(i));
    });
  for (auto& th : threads) th.join();
  touchStore(CU);
  std::vector<std::string> names;
  ASSERT_EQ(regEnumValues(CU, "Software\\Welm\\Threads", names), REG_OK);
  // Four threads with 50 names each, no name used twice.
  EXPECT_EQ(names.size(), 200u);
}

}  // namespace
}  // namespace plat
