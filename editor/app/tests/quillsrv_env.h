// What the Quillsrv tests share: registering a server program, waiting for
// its object, and client options that keep the server search in a folder of
// the test's choosing.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "editor_app/quillsrv.h"
#include "platform/ipc/automation.h"
#include "platform/fs.h"
#include "platform/ipc/runtime.h"
#include "test_dic.h"
#include "test_env.h"

namespace editortest {

// A plain start of a built program registers it; a caller wraps it in
// ASSERT_NO_FATAL_FAILURE.
inline void registerServer(const char* name) {
  testenv::Child c;
  ASSERT_TRUE(c.start(testenv::program(name), {"/Register"}));
  ASSERT_EQ(c.wait(10000), 0);
}

// Waits for the object's socket without connecting: a probe connection
// would count as the server's first and last client.
inline bool waitForObject(const char* progId, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (access(ipc::objectPath(progId).c_str(), F_OK) == 0) return true;
    usleep(10000);
  }
  return false;
}

// The server program is looked for in dir (a folder that does not exist
// when empty).
inline editor::QuillsrvOptions optionsIn(const std::string& dir) {
  editor::QuillsrvOptions o;
  o.programDir = dir.empty() ? "/nonexistent" : dir;
  o.callTimeoutMs = 20000;
  return o;
}

// An installation folder with the test dictionaries and a "dic" folder, and
// a client of the real server started for it; a caller wraps it in
// ASSERT_NO_FATAL_FAILURE (the server's tests link test_dic.cpp).
inline void startRealServer(const std::string& inst, std::unique_ptr<editor::Quillsrv>* q) {
  ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(inst));
  ASSERT_TRUE(plat::makeDirs(inst + "/dic"));
  ASSERT_NO_FATAL_FAILURE(registerServer("vexa1je3.srv"));
  *q = std::make_unique<editor::Quillsrv>(optionsIn(""));
  ASSERT_EQ((*q)->Init(inst.c_str(), 60000), 0);
}

}  // namespace editortest
