// What the class-library tests share: the application object, a private
// user and runtime folder, and running the queue until it is empty.
#pragma once
#include "platform/afx/afxwin.h"
#include "test_env.h"

namespace afxtest {

// Takes every message waiting in the thread's queue (and those they post).
void pump(int rounds = 50);

class AfxTest : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetDriven(TRUE); }
  void TearDown() override { AfxSetDriven(FALSE); }
  testenv::PrivateFolders folders_;
};

}  // namespace afxtest
