// Shared pieces of the platform tests: a private temporary folder per test
// with the suite's environment pointed into it, and the helper program.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/paths.h"

namespace plat::test {

inline void removeTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), 0700);
    for (const std::string& e : listDir(path)) removeTree(path + "/" + toOsPath(e));
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

// A fresh folder; WELM_HOME, WELM_INSTALL and XDG_RUNTIME_DIR point into it.
class TempEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/welm-base-test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    home_ = dir_ + "/home";
    install_ = dir_ + "/install";
    runtime_ = dir_ + "/run";
    ::mkdir(home_.c_str(), 0700);
    ::mkdir(install_.c_str(), 0755);
    ::mkdir(runtime_.c_str(), 0700);
    ::setenv("WELM_HOME", home_.c_str(), 1);
    ::setenv("WELM_INSTALL", install_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { removeTree(dir_); }

  // Environment entries that give a child process the same folders.
  std::vector<std::string> childEnv() const {
    return {"WELM_HOME=" + home_, "WELM_INSTALL=" + install_, "XDG_RUNTIME_DIR=" + runtime_};
  }

  std::string dir_, home_, install_, runtime_;
};

// The helper program built beside the tests.
inline std::string helperPath() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return pathJoin(bin && *bin ? std::string(bin) : selfDir(), "platform_helper");
}

// A Shift-JIS string from a UTF-8 literal (narrow literals are already
// Shift-JIS; this states the intent where both encodings meet).
inline std::string u8s(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// A test-case name from a description ("lone lead at the end" ->
// "lone_lead_at_the_end"), for tables of cases.
inline std::string caseName(const char* what) {
  std::string out;
  for (const char* c = what; *c; ++c) {
    bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    out += alnum ? *c : '_';
  }
  return out;
}

}  // namespace plat::test
