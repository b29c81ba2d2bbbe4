// What the tests of the program vexa1je3 share: an installation folder of
// the test's own, the editor's status lines read from its standard output,
// its main window found by class, and a sample text.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/ui/window.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

constexpr const char kSystemKey[] = "Software\\Welm\\VexaJE\\SYSTEM";

class Vexa1je3 : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/inst/";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    ASSERT_EQ(plat::regSetString(plat::RegRoot::CurrentUser, kSystemKey, "SYSTEM", install_), 0);
  }
  // Reads status lines until one equals `want`; the lines seen go to `seen`.
  bool waitStatus(testenv::Child& c, const std::string& want, int timeoutMs, std::vector<std::string>* seen = nullptr) {
    std::string line;
    for (int waited = 0; waited < timeoutMs; waited += 500) {
      if (!c.readLine(line, 500)) continue;
      if (seen) seen->push_back(line);
      if (line == "status: " + want) return true;
    }
    return false;
  }
  static HWND waitWindow(int timeoutMs) {
    for (int i = 0; i < timeoutMs / 50; ++i) {
      if (HWND h = FindWindow("Vexa1JeV3Class", nullptr)) return h;
      usleep(50000);
    }
    return 0;
  }
  std::string writeSample(const std::vector<std::string>& sentences) {
    std::string text;
    for (const std::string& s : sentences) text += s + "\n";
    const std::string path = folders_.root() + "/sample.txt";
    EXPECT_TRUE(plat::writeFileAtomic(path, text, 0644));
    return path;
  }
  testenv::PrivateFolders folders_;
  std::string install_;
};

}  // namespace
