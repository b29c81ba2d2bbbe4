/*
 * Checks the path helpers on plain strings and the file functions against a real folder. The path
 * tests compare results directly; the FsTest cases create files under exact names with touch(),
 * then reach them through the platform calls, often in another letter case. Plain literals hold
 * Shift-JIS bytes and u8 literals hold UTF-8, so the encoding of this source matters to the
 * results. The case tests also need a file system that tells "a.jdc" from "A.JDC".
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "test_util.h"

namespace plat {
namespace {

struct PathCase {
  std::string path, dir, name;
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, DirAndName) {
  const PathCase& c = GetParam();
  EXPECT_EQ(pathDir(c.path), c.dir) << c.path;
  EXPECT_EQ(pathName(c.path), c.name) << c.path;
}

// The separator at the split belongs to neither part, except that a root "/" stays as the folder.
// A trailing separator gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Table, PathParts,
    ::testing::Values(PathCase{"a/b/c.txt", "a/b", "c.txt"}, PathCase{"c.txt", "", "c.txt"},
                      PathCase{"/c.txt", "/", "c.txt"}, PathCase{"a\\b\\c.jdc", "a\\b", "c.jdc"},
                      PathCase{"a/b\\c", "a/b", "c"}, PathCase{"dir/", "dir", ""},
                      // 表 and ソ end in 0x5C: not a folder separator.
                      PathCase{"dir/表.txt", "dir", "表.txt"}, PathCase{"ソ", "", "ソ"},
                      PathCase{"表\\ソ", "表", "ソ"}));

TEST(Paths, JoinAndNative) {
  EXPECT_EQ(pathJoin("a", "b"), "a/b");
  EXPECT_EQ(pathJoin("a/", "b"), "a/b");
  // A trailing backslash counts as the separator and comes out as '/', so none is doubled.
  EXPECT_EQ(pathJoin("a\\", "b"), "a/b");
  EXPECT_EQ(pathJoin("", "b"), "b");
  EXPECT_EQ(pathJoin("a", ""), "a");
  EXPECT_EQ(pathJoin("/", "b"), "/b");
  EXPECT_EQ(pathJoin("root", "sys\\corpus"), "root/sys/corpus");
  // A folder ending in ソ keeps its trail byte and gets a separator.
  EXPECT_EQ(pathJoin("ソ", "x"), "ソ/x");
  EXPECT_EQ(pathNative("sys\\表\\a"), "sys/表/a");
}

TEST(Paths, OsNamesAreUtf8) {
  EXPECT_EQ(toOsPath("/tmp/a"), "/tmp/a");
  EXPECT_EQ(toOsPath("表"), test::u8s(u8"表"));
  EXPECT_EQ(fromOsPath(test::u8s(u8"表")), "表");
  // Bytes that do not convert pass unchanged rather than vanish.
  EXPECT_EQ(toOsPath("a\x80"), "a\x80");
}

class FsTest : public test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    work_ = dir_ + "/w";
    // mkdir fails if the folder exists, so every test starts with an empty one and the exact
    // listDir() comparisons hold.
    ASSERT_EQ(::mkdir(work_.c_str(), 0755), 0);
  }
  std::string p(const std::string& name) const { return work_ + "/" + name; }
  // Creates the file under exactly this name, bypassing case resolution.
  void touch(const std::string& name, const std::string& data = "x") {
    int fd = ::open(toOsPath(p(name)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A fatal assertion here returns from touch() only; the calling test carries on.
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(fd);
  }
  std::string work_;
};

// Reads from outside are bounded: a regular file up to the limit, nothing else.
TEST_F(FsTest, ReadFileWithinTakesOnlyRegularFilesUpToTheLimit) {
  touch("ten", "0123456789");
  std::string why;
  EXPECT_EQ(readFileWithin(p("ten"), 10, &why), "0123456789");
  // The limit is inclusive: ten bytes pass at 10 and are refused at 9, with no shortened content
  // returned.
  EXPECT_EQ(readFileWithin(p("ten"), 9, &why), std::nullopt);
  EXPECT_EQ(why, "is larger than 9 bytes");
  // Opening a FIFO for plain reading waits for a writer. There is none here, so a blocking open
  // would hang the test.
  ASSERT_EQ(::mkfifo(toOsPath(p("fifo")).c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), p("fifo"), work_}) {
    EXPECT_EQ(readFileWithin(path, 1 << 20, &why), std::nullopt) << path;
    EXPECT_EQ(why, "is not a regular file") << path;
  }
  EXPECT_EQ(readFileWithin(p("missing"), 10, &why), std::nullopt);
  EXPECT_EQ(why, "cannot be opened");
}

TEST_F(FsTest, ResolveCaseFindsOtherCase) {
  touch("JESYS.JDC", "upper");
  // The result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(resolveCase(p("jesys.jdc")), p("JESYS.JDC"));
  EXPECT_EQ(resolveCase(p("JESYS.JDC")), p("JESYS.JDC"));
  EXPECT_EQ(resolveCase(p("jesys.idx")), std::nullopt);
  EXPECT_TRUE(fileExists(p("Jesys.Jdc")));
  EXPECT_EQ(readFile(p("jesys.jdc")), "upper");
  File f;
  ASSERT_TRUE(f.open(p("jesys.jdc"), File::Read));
  char buf[5];
  EXPECT_TRUE(f.readAt(0, buf, 5));
  EXPECT_EQ(std::string(buf, 5), "upper");
}

TEST_F(FsTest, ResolveCasePrefersExactAndWalksFolders) {
  touch("a.jdc", "lower");
  // With both spellings present the exact one must win, whichever the folder scan meets first.
  touch("A.JDC", "upper");
  EXPECT_EQ(readFile(p("a.jdc")), "lower");
  EXPECT_EQ(readFile(p("A.JDC")), "upper");
  ASSERT_TRUE(makeDirs(p("Sys/Dic")));
  touch("Sys/Dic/viruz2.jdc");
  // Folder names are matched case-blind too, one level at a time, and each comes back as stored.
  EXPECT_EQ(resolveCase(p("sys/dic/VIRUZ2.jdc")), p("Sys/Dic/viruz2.jdc"));
  EXPECT_TRUE(isDirectory(p("SYS")));
  EXPECT_TRUE(isRegularFile(p("sys/dic/viruz2.JDC")));
}

TEST_F(FsTest, ResolveCaseLeavesDoubleByteCharactersAlone) {
  // ア is 0x83 0x41 ('A' as trail byte) and ャ is 0x83 0x61 ('a'): folding
  // the trail byte would make them one name.
  touch("\x83\x41.txt");
  // Only the extension differs in case here, and that is ASCII, so it still matches.
  EXPECT_TRUE(fileExists(p("\x83\x41.TXT")));
  EXPECT_FALSE(fileExists(p("\x83\x61.txt")));
}

TEST_F(FsTest, CreateOnCaseVariantRewritesTheExistingFile) {
  touch("Work.DAT", "old");
  File f;
  ASSERT_TRUE(f.open(p("work.dat"), File::Create));
  ASSERT_TRUE(f.write("new", 3));
  f.close();
  // One entry under the old spelling shows that Create reused the file instead of adding
  // "work.dat" beside it.
  EXPECT_EQ(listDir(work_), (std::vector<std::string>{"Work.DAT"}));
  EXPECT_EQ(readFile(p("Work.DAT")), "new");
}

TEST_F(FsTest, ListDirInByteOrder) {
  for (const char* n : {"b", "B", "a", "_x", "10", "9", "表"}) touch(n);
  ASSERT_TRUE(makeDirs(p("sub")));
  // Order goes by unsigned byte value: "10" precedes "9" because 0x31 < 0x39, '_' (0x5F) falls
  // between the capitals and the small letters, and 表 comes last with its lead byte 0x95. Folders
  // are listed along with files.
  EXPECT_EQ(listDir(work_), (std::vector<std::string>{"10", "9", "B", "_x", "a", "b", "sub", "表"}));
  EXPECT_TRUE(listDir(p("missing")).empty());
}

TEST_F(FsTest, ShiftJisNamesAreUtf8OnDisk) {
  touch("日本語.txt", "j");
  struct stat st;
  // Calls stat with the UTF-8 name directly, so the check does not depend on the conversion in
  // toOsPath().
  EXPECT_EQ(::stat((work_ + "/" + test::u8s(u8"日本語.txt")).c_str(), &st), 0);
  EXPECT_EQ(listDir(work_), (std::vector<std::string>{"日本語.txt"}));
  EXPECT_EQ(readFile(p("日本語.TXT")), "j");
}

TEST_F(FsTest, AtomicReplaceLeavesNoTemporaryFiles) {
  // The first round writes an empty file and the later ones replace it; the last, i = 4, leaves
  // 400 times 'e'.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(writeFileAtomic(p("doc.jdp"), std::string(100 * i, 'a' + i), 0600));
  EXPECT_EQ(readFile(p("doc.jdp")), std::string(400, 'e'));
  EXPECT_EQ(listDir(work_), (std::vector<std::string>{"doc.jdp"}));
  struct stat st;
  ASSERT_EQ(::stat(p("doc.jdp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A folder that does not exist: failure, nothing left behind.
  EXPECT_FALSE(writeFileAtomic(p("none/doc.jdp"), "x"));
  EXPECT_EQ(listDir(work_), (std::vector<std::string>{"doc.jdp"}));
}

TEST_F(FsTest, SyncOsFolderTakesOnlyFolders) {
  EXPECT_TRUE(syncOsFolder(work_));
  EXPECT_TRUE(syncOsFolder(""));  // the current folder
  touch("file");
  EXPECT_FALSE(syncOsFolder(p("file")));
  EXPECT_FALSE(syncOsFolder(p("none")));
}

TEST_F(FsTest, TempNamesAreFresh) {
  std::string a = tempNameFor(p("x")), b = tempNameFor(p("x"));
  EXPECT_NE(a, b);
  // rfind with position 0 is a prefix test: the name starts with the target path, ".tmp." and the
  // process id, and only the rest varies.
  EXPECT_EQ(a.rfind(p("x") + ".tmp." + std::to_string(::getpid()) + ".", 0), 0u);
}

TEST_F(FsTest, FileReadWriteSeekTruncate) {
  File f;
  EXPECT_FALSE(f.open(p("new.bin"), File::Read));
  // ReadWrite needs an existing file, as Read does; OpenOrCreate below makes it.
  EXPECT_FALSE(f.open(p("new.bin"), File::ReadWrite));
  ASSERT_TRUE(f.open(p("new.bin"), File::OpenOrCreate));
  EXPECT_TRUE(f.write("hello world", 11));
  EXPECT_EQ(f.size(), 11u);
  EXPECT_TRUE(f.writeAt(6, "WORLD", 5));
  // Back to the start, so that the read covers all 11 bytes; the next read, at the end, returns 0
  // and not an error.
  ASSERT_TRUE(f.seek(0));
  char buf[32];
  EXPECT_EQ(f.read(buf, sizeof buf), 11);
  EXPECT_EQ(std::string(buf, 11), "hello WORLD");
  EXPECT_EQ(f.read(buf, sizeof buf), 0);
  // Whole-count reads fail when the file is shorter.
  EXPECT_FALSE(f.readAt(8, buf, 4));
  // Offset 8 plus 3 ends exactly at the size of 11, while 4 bytes would need 12.
  EXPECT_TRUE(f.readAt(8, buf, 3));
  EXPECT_TRUE(f.truncate(5));
  EXPECT_TRUE(f.sync());
  EXPECT_EQ(f.size(), 5u);
  File g(std::move(f));
  EXPECT_FALSE(f.isOpen());
  EXPECT_TRUE(g.isOpen());
  g.close();
  EXPECT_EQ(fileSize(p("NEW.BIN")), 5u);
  // The moved-from File can be opened again, and Create empties the 5 bytes left by truncate().
  ASSERT_TRUE(f.open(p("new.bin"), File::Create));
  EXPECT_EQ(f.size(), 0u);
}

TEST_F(FsTest, RemoveRenameMakeDirs) {
  touch("One.txt", "1");
  // The source is found case-blind, and the new name is stored as given.
  EXPECT_TRUE(renameFile(p("one.TXT"), p("two.txt")));
  EXPECT_FALSE(fileExists(p("one.txt")));
  EXPECT_EQ(readFile(p("two.txt")), "1");
  EXPECT_TRUE(removeFile(p("TWO.txt")));
  EXPECT_FALSE(removeFile(p("two.txt")));
  EXPECT_FALSE(renameFile(p("two.txt"), p("three.txt")));
  EXPECT_TRUE(makeDirs(p("a/b/c"), 0700));
  // A folder that already exists counts as success.
  EXPECT_TRUE(makeDirs(p("a/b/c")));
  EXPECT_TRUE(isDirectory(p("a/b/c")));
  touch("plain");
  // A regular file in the way is a failure, both as the last part and as a parent.
  EXPECT_FALSE(makeDirs(p("plain")));
  EXPECT_FALSE(makeDirs(p("plain/sub")));
  EXPECT_EQ(fileSize(p("missing")), std::nullopt);
}

}  // namespace
}  // namespace plat
