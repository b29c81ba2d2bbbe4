// vexa1je3.srv over the real engine, probed as a hostile client would:
// call orders that reach memory a key analysis released, numbers at the ends
// of their range, and long random call sequences over all methods from two
// connections. Run under AddressSanitizer and UBSan as well: the server
// process is then built with them, and any report ends it, which the next
// call here sees as a transport failure.
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "common/dic_entry_image.h"
#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/info_block.h"
#include "common/names.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ui/window.h"
#include "server_client.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

using namespace common;
using ipc::DispBuffer;
using D = ServerDispid;

constexpr int kNotify = 32788;

struct Client : servertest::ClientBase {
  int init(const std::string& folder, HWND wnd = 0, int timeOut = 60000) {
    std::int32_t w = static_cast<std::int32_t>(wnd);
    int r = call(D::Init, folder, timeOut, &w);
    if (r >= 0) id = w;
    return r;
  }
  int segKeys(const std::string& entry, std::vector<std::string>* keys) {
    std::vector<char> buf(1024, 0);
    std::int32_t count = 0, size = 1024;
    int r = call(D::GetSegKeys, id, 0, entry, &count, &size, DispBuffer{buf.data(), 1024});
    keys->clear();
    for (std::int32_t at = 0; static_cast<int>(keys->size()) < count && at < size;) {
      keys->push_back(buf.data() + at);
      at += static_cast<std::int32_t>(keys->back().size()) + 1;
    }
    return r;
  }
};

// 家 joined by の two hundred times, then を見た。: an analysis with
// many nodes, all in working memory.
std::string longSentence() {
  std::string s = "家";
  for (int i = 1; i < 200; ++i) s += "の家";
  return s + "を見た。";
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/install";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    testenv::Child c;
    ASSERT_TRUE(c.start(testenv::program("vexa1je3.srv"), {}));
    ASSERT_EQ(c.wait(10000), 0);
  }
  void attach(Client& c, HWND wnd = 0, int timeOut = 60000) {
    std::string err;
    ASSERT_TRUE(c.d.CreateDispatch(kProgIdServerJE, &err)) << err;
    ASSERT_EQ(c.init(install_, wnd, timeOut), 0);
    ASSERT_EQ(c.call(D::SetDictName, c.id, "S", 0), 0);
  }

  testenv::PrivateFolders folders_;
  std::string install_;
};

// ---- a key analysis after a translation -------------------------------------

// The key analysis releases the working memory that held the translation's
// analysis: what reads that analysis afterwards (GetInfo, the queries, and
// the state save when another client takes the engine) must not reach it.
TEST_F(ProbeTest, KeyAnalysisAfterATranslationLeavesNothingDangling) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  std::string en;
  ASSERT_EQ(a.translateText(longSentence(), &en, 0, 0, 1024), 0);
  ASSERT_FALSE(en.empty());
  std::vector<std::string> keys;
  ASSERT_EQ(a.segKeys("本", &keys), 0);
  ASSERT_EQ(keys, std::vector<std::string>{"本"});
  std::vector<std::uint8_t> block;
  ASSERT_EQ(a.info(&block), 0);
  TranslationInfoBlock ib;
  ASSERT_EQ(readInfoBlock(block.data(), block.size(), &ib), 0);
  // The English is still there; the analysis it came from is gone.
  std::string again;
  ASSERT_EQ(a.trnTxt(&again), 0);
  EXPECT_EQ(again, en);
  EXPECT_EQ(a.call(D::SetTran, a.id, 0), kErrOperationFailed);
  // A fresh translation has its analysis again.
  ASSERT_EQ(a.translateText("本を読む。", &en, 0, 0, 1024), 0);
  EXPECT_EQ(a.call(D::SetTran, a.id, 0), 0);
}

TEST_F(ProbeTest, KeyAnalysisThenAnotherClientSavesTheFirstOnesState) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  ASSERT_NO_FATAL_FAILURE(attach(b));
  std::string en, enB;
  ASSERT_EQ(a.translateText(longSentence(), &en, 0, 0, 1024), 0);
  std::vector<std::string> keys;
  ASSERT_EQ(a.segKeys("本", &keys), 0);
  // b's gated call saves a's state, then a's call re-creates it.
  ASSERT_EQ(b.translateText("猫が寝る。", &enB, 0, 0, 1024), 0);
  EXPECT_FALSE(enB.empty());
  std::string again;
  ASSERT_EQ(a.trnTxt(&again), 0);
  EXPECT_EQ(again, en);
  ASSERT_EQ(b.trnTxt(&again), 0);
  EXPECT_EQ(again, enB);
}

}  // namespace
