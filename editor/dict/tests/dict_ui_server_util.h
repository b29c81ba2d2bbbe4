// The real server for the dictionary window tests: registered, attached
// with the installed system dictionaries and a user dictionary of the test's
// own, and the entry schema loaded from its vocabulary.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict_entry/dent.h"
#include "dict_ui_test_util.h"
#include "server_dict.h"
#include "test_env.h"

namespace dictuitest {

inline void StartServer(denttest::ServerDict& server, const std::string& userDic) {
  testenv::Child reg;
  ASSERT_TRUE(reg.start(testenv::program("vexa1je3.srv"), {"/Register"}));
  ASSERT_EQ(reg.wait(10000), 0);
  std::string err;
  ASSERT_TRUE(server.start(InstallDir(), "S\tW" + userDic, &err)) << err;
  std::vector<char> text(65536, 0);
  int len = static_cast<int>(text.size());
  ASSERT_GE(server.GetDictCode(&len, text.data()), 0);
  dentFreeSchema();
  ASSERT_EQ(dentLoadSchema(text.data(), len), 0);
}

}  // namespace dictuitest
