/*
 * Checks how the user, runtime and install folders are chosen from environment variables, and what
 * state a folder must be in to be used. The tests change the variables or prepare a folder under
 * the fixture's temporary tree, then call the path function and look at both its answer and the
 * disk. An empty string from runtimeDir() means refusal.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "test_util.h"

namespace plat {
namespace {

class PathsTest : public test::TempEnv {
 protected:
  // Uses lstat, so a link is not followed. On failure it gives 01000, a bit outside the 0777 mask,
  // which can equal no real result.
  unsigned modeOf(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
  }
};

TEST_F(PathsTest, UserDirOrder) {
  EXPECT_EQ(userDir(), home_);
  ::unsetenv("WELM_HOME");
  ::setenv("XDG_CONFIG_HOME", (dir_ + "/cfg").c_str(), 1);
  EXPECT_EQ(userDir(), dir_ + "/cfg/welm");
  EXPECT_EQ(modeOf(dir_ + "/cfg/welm"), 0700u);
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", (dir_ + "/h").c_str(), 1);
  EXPECT_EQ(userDir(), dir_ + "/h/.config/welm");
  EXPECT_TRUE(isDirectory(dir_ + "/h/.config/welm"));
}

TEST_F(PathsTest, RuntimeDirIsPrivate) {
  std::string rt = runtimeDir();
  EXPECT_EQ(rt, runtime_ + "/welm");
  EXPECT_EQ(modeOf(rt), 0700u);
  EXPECT_EQ(runtimeDir(), rt);   // an existing good folder is accepted
}

TEST_F(PathsTest, RuntimeDirMadeWhenTheBaseIsMissing) {
  ::setenv("XDG_RUNTIME_DIR", (dir_ + "/fresh/run").c_str(), 1);
  EXPECT_EQ(runtimeDir(), dir_ + "/fresh/run/welm");
}

TEST_F(PathsTest, RuntimeDirWithWrongModeIsRefused) {
  ASSERT_EQ(::mkdir((runtime_ + "/welm").c_str(), 0700), 0);
  // mkdir's mode is cut by the umask; chmod sets the exact bits the test needs.
  ASSERT_EQ(::chmod((runtime_ + "/welm").c_str(), 0750), 0);
  EXPECT_EQ(runtimeDir(), "");
  ASSERT_EQ(::chmod((runtime_ + "/welm").c_str(), 0702), 0);
  EXPECT_EQ(runtimeDir(), "");
  // Left as it was: no quiet repair.
  EXPECT_EQ(modeOf(runtime_ + "/welm"), 0702u);
}

TEST_F(PathsTest, RuntimeDirSymlinkOrFileIsRefused) {
  // The target is itself a 0700 folder, so only the link can be the reason for the refusal.
  ASSERT_EQ(::mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir_ + "/elsewhere").c_str(), (runtime_ + "/welm").c_str()), 0);
  EXPECT_EQ(runtimeDir(), "");
  ::unlink((runtime_ + "/welm").c_str());
  ASSERT_TRUE(writeFileAtomic(runtime_ + "/welm", "x"));
  EXPECT_EQ(runtimeDir(), "");
}

TEST_F(PathsTest, InstallDirAndSelf) {
  EXPECT_EQ(installDir(), install_);
  ::unsetenv("WELM_INSTALL");
  EXPECT_EQ(installDir(), selfDir());
  EXPECT_EQ(pathName(selfExePath()), "platform_base_tests");
  EXPECT_TRUE(isRegularFile(selfExePath()));
}

}  // namespace
}  // namespace plat
