// What the class-library tests share: the application object, a private
// user and runtime folder, and running the queue until it is empty.
#pragma once
#include <gtest/gtest.h>

#include "platform/afx/afxwin.h"
#include "test_env.h"

#include <vector>

namespace afxtest {

// The boxes shown since the test began: text and help id.
struct Box { CString text; UINT helpId; int answer; };
extern std::vector<Box> boxes;

// Takes every message waiting in the thread's queue (and those they post).
void pump(int rounds = 50);

class AfxTest : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetDriven(TRUE); boxes.clear(); }
  void TearDown() override { AfxSetDriven(FALSE); }
  testenv::PrivateFolders folders_;
};

}  // namespace afxtest
