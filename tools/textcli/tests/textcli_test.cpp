// The probe over real files: every input kind is segmented and reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../../editor/textlib/tests/test_util.h"

using textlib_test::Iconv;
using textlib_test::TempDir;

namespace {
// status receives the raw wait status from pclose, so 0 means a normal exit with code 0 and other
// values need WIFEXITED and WEXITSTATUS. Standard error is joined to the output, which lets tests
// look for messages there.
std::string RunCli(const std::string& args, int* status) {
  // Without WELM_TEST_BIN the program is looked for in the current directory.
  const char* bin = std::getenv("WELM_TEST_BIN");
  // Bounded, so that a read that never ends fails the test instead of hanging it.
  std::string cmd = "timeout 60 " + std::string(bin ? bin : ".") + "/textcli --sjis " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// "日本語の文です。二つ目の文です。" and an English line, in UTF-8.
const std::string kText =
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82"
    "\xe4\xba\x8c\xe3\x81\xa4\xe7\x9b\xae\xe3\x81\xae\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82\n"
    "\nThis line is English.\n";
}  // namespace

TEST(TextCli, SegmentsTextInEachEncoding) {
  TempDir dir;
  struct Case { const char* iconvName; const char* reported; };
  for (const Case& c : {Case{"SHIFT_JIS", "encoding S html 0"}, Case{"EUC-JP", "encoding E html 0"},
                        Case{"ISO-2022-JP", "encoding 0 html 0"}}) {
    // The same text is written in three encodings, so the sentences found must be identical while
    // the reported encoding differs.
    std::string path = dir.File(std::string("t-") + c.iconvName + ".txt", Iconv(kText, "UTF-8", c.iconvName));
    int status = 0;
    std::string out = RunCli("segment " + path, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(c.reported), std::string::npos) << out;
    // The doubled backslash expects the two characters \n, as the program prints line ends
    // escaped. The first Japanese sentence has flag 0x10, and the one that follows it on the same
    // line has none.
    EXPECT_NE(out.find("sentence kind=0x0 flags=0x10: 日本語の文です。\\n"), std::string::npos) << c.iconvName << out;
    EXPECT_NE(out.find("sentence kind=0x0 flags=0x00: 二つ目の文です。\\n"), std::string::npos) << c.iconvName;
    EXPECT_NE(out.find("sentence kind=0xF flags=0x10: This line is English.\\n"), std::string::npos) << c.iconvName;
  }
}

TEST(TextCli, SegmentsHtml) {
  TempDir dir;
  std::string path = dir.File("p.html", "<html><head><title>T</title></head><body><p>Hello <a href=\"x\">link</a> "
                                        "world.</p></body></html>\n");
  int status = 0;
  std::string out = RunCli("segment " + path, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("encoding 0 html 1"), std::string::npos) << out;
  // Inline tags stay in the sentence between \[ and \], so the link does not split it, while the
  // closing block tags go to the tail markup.
  EXPECT_NE(out.find("text: 0Hello \\[<a href=\"x\">\\]link\\[</a>\\] world."), std::string::npos) << out;
  EXPECT_NE(out.find("tail markup: </p>\\n</body>\\n</html>\\n"), std::string::npos) << out;
}

TEST(TextCli, SegmentsMail) {
  TempDir dir;
  // The body's encoding has to match the charset the header names.
  std::string body = Iconv(kText, "UTF-8", "ISO-2022-JP");
  std::string path = dir.File("m.eml", "Subject: x\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n" + body);
  int status = 0;
  std::string out = RunCli("segment " + path, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("sentence kind=0x0 flags=0x10: 日本語の文です。\\n"), std::string::npos) << out;
  // The headers are not text to segment, so the subject must not show up.
  EXPECT_EQ(out.find("Subject"), std::string::npos);
}

TEST(TextCli, ConvertDetectAndErrors) {
  TempDir dir;
  std::string path = dir.File("e.txt", Iconv(kText, "UTF-8", "EUC-JP"));
  int status = 0;
  // The whole output must equal the Shift-JIS text, so a message on standard error would fail this
  // too.
  EXPECT_EQ(RunCli("convert " + path, &status), Iconv(kText, "UTF-8", "SHIFT_JIS"));
  EXPECT_EQ(RunCli("detect " + path, &status), "encoding E text 1 html 0\n");
  RunCli("segment /nonexistent/file.txt", &status);
  EXPECT_NE(status, 0);
  RunCli("bogus", &status);
  EXPECT_NE(status, 0);
}

// What is not a regular file, or is larger than the import's bound, is
// refused with a message and status 1 before it is read: /dev/zero would
// otherwise be read until memory runs out (or, segmented, for ever).
TEST(TextCli, RefusesDevicesFifosAndFilesPastTheBound) {
  TempDir dir;
  std::string fifo = dir.File("fifo", "");
  // mkfifo fails on an existing path, so the plain file of that name is removed first.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string big = dir.File("big.txt", "");
  // 256 << 20 is 268435456 bytes (256 MiB), and the file is one byte longer.
  ASSERT_EQ(truncate(big.c_str(), (256LL << 20) + 1), 0);  // sparse: no disk used
  struct Case {
    std::string path, message;
  };
  for (const Case& c : {Case{"/dev/zero", "is not a regular file"}, Case{fifo, "is not a regular file"},
                        Case{big, "is larger than"}, Case{dir.Path("missing"), "cannot be opened"}}) {
    for (const char* cmd : {"segment", "convert", "detect"}) {
      SCOPED_TRACE(std::string(cmd) + " " + c.path);
      int status = 0;
      std::string out = RunCli(std::string(cmd) + " " + c.path, &status);
      // A hang fails here as well: timeout ends the run with 124 instead of 1, for instance when a
      // plain open waits for a writer on the fifo.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
}
