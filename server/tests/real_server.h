// The real server program in a test's own folders: an installation compiled
// from the base vocabulary, the program registered, and clients that
// connect, register and take the system dictionaries.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/dispid.h"
#include "common/names.h"
#include "server_client.h"
#include "test_dic.h"
#include "test_env.h"

namespace servertest {

struct RealClient : ClientBase {
  int init(const std::string& folder, HWND wnd = 0, int timeOut = 60000) {
    std::int32_t w = static_cast<std::int32_t>(wnd);
    int r = call(common::ServerDispid::Init, folder, timeOut, &w);
    if (r >= 0) id = w;
    return r;
  }
};

class RealServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/install";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    testenv::Child c;
    ASSERT_TRUE(c.start(testenv::program("vexa1je3.srv"), {"/Register"}));
    ASSERT_EQ(c.wait(10000), 0);
  }
  void connect(RealClient& c) {
    std::string err;
    ASSERT_TRUE(c.d.CreateDispatch(common::kProgIdServerJE, &err)) << err;
  }
  // Connects the client, registers it and gives it the system dictionaries.
  void attach(RealClient& c, HWND wnd = 0, int timeOut = 60000) {
    ASSERT_NO_FATAL_FAILURE(connect(c));
    ASSERT_EQ(c.init(install_, wnd, timeOut), 0);
    ASSERT_EQ(c.call(common::ServerDispid::SetDictName, c.id, "S", 0), 0);
  }

  testenv::PrivateFolders folders_;
  std::string install_;
};

}  // namespace servertest
