// Example search and registration with the Japanese keys of the real
// translation server (GetSegKeys over the real transport, the server in a
// private home), over the dictionaries scripts/setup builds: 1,000 sampled
// system examples, each looked for by its own Japanese (mode 2) and its own
// English (mode 4).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/dispid.h"
#include "common/names.h"
#include "dict/lookup.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/sjis.h"
#include "test_env.h"

namespace {

using common::ServerDispid;

// The install folder beside the test binaries' folder, or beside the current one when
// WELM_TEST_BIN is not set.
std::string install() {
  const char* bin = std::getenv("WELM_TEST_BIN");
  return std::string(bin ? bin : ".") + "/../install";
}

// The server's segment keys and the information boxes, as the editor's
// server client hands them to the look-up service.
class ServerServices : public dict::CDicServices {
 public:
  // Creates the server object, then Init, whose answer in `io` is the id that later calls must
  // pass. A negative result at either call makes the attachment fail.
  bool attach(const std::string& folder, std::string* err) {
    if (!d_.CreateDispatch(common::kProgIdServerJE, err)) return false;
    std::int32_t io = 0;
    if (d_.InvokeHelper(common::dispid(ServerDispid::Init), folder, 60000, &io) < 0) return false;
    id_ = io;
    return d_.InvokeHelper(common::dispid(ServerDispid::SetDictName), id_, std::string("S"), 0) >= 0;
  }
  int GetSegKeys(int mode, const char* text, std::int32_t* count, std::int32_t* length, char* buffer) override {
    // The server writes into a buffer of its own, so a failed call leaves the caller's buffer and
    // length as they were.
    std::vector<char> buf(static_cast<std::size_t>(*length) + 1, '\0');
    std::int32_t len = *length;
    int r = d_.InvokeHelper(common::dispid(ServerDispid::GetSegKeys), id_, mode, std::string(text), count, &len,
                            ipc::DispBuffer{buf.data(), static_cast<std::uint32_t>(*length)});
    if (r < 0) return r;
    // Holds the copy within the caller's buffer even if the server reports more: a length of 120
    // for a buffer of 100 copies 100.
    len = std::min(len, *length);
    std::memcpy(buffer, buf.data(), static_cast<std::size_t>(len));
    *length = len;
    return r;
  }
  // Keeps the notices instead of showing them, so a test can check the last one.
  void MessageBoxInfo(const std::string& text) override { boxes.push_back(text); }
  std::vector<std::string> boxes;

 private:
  ipc::CDispatchDriver d_;
  std::int32_t id_ = 0;
};

// Joins the look-up service to a real server process. System dictionaries come from the install
// folder, while the user dictionary lies in the private one, so registering leaves the
// installation alone.
class RealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::fileExists(install() + "/sys/corpus.cdt") || !plat::fileExists(install() + "/sys/jesys.jdc"))
      GTEST_SKIP() << "scripts/setup has not built the dictionaries";
    testenv::Child c;
    // Must finish before attach, which creates the server by its registered name.
    ASSERT_TRUE(c.start(testenv::program("vexa1je3.srv"), {"/Register"}));  // registers the server in this home
    ASSERT_EQ(c.wait(10000), 0);
    std::string err;
    ASSERT_TRUE(services_.attach(install(), &err)) << err;
    std::string sys = install() + "/sys/corpus", user = folders_.root() + "/user", key = install() + "/sys/eseg",
                ref = install() + "/sys";
    ASSERT_EQ(lookup_.Open(sys.c_str(), user.c_str(), key.c_str(), ref.c_str()), 0);
  }
  // Whether a search for the key text lists the example (all its pages).
  bool finds(const std::string& keys, const std::string& japanese, const std::string& english) {
    if (lookup_.Query(dict::kQueryExamples, keys.c_str()) < 0) return false;
    dict::CDicLineList& list = lookup_.ExampleList();
    // Called for its effect, not its result: asking for the last page brings in the lines of all
    // pages before they are counted.
    list.GetPageLength(list.GetPageCount());
    // Lines count from 1, and an example's English stands two lines below its Japanese. The bound
    // keeps i + 2 inside the list: with 10 lines the last start is 8.
    for (int i = 1; i + 2 <= list.GetLineCount(); ++i) {
      dict::DicLine l = list.GetLine(i);
      if (l.kind == dict::kLineExamJapanese && japanese == l.text && english == list.GetLine(i + 2).text) return true;
    }
    return false;
  }
  // The order of these members matters: the private folders exist before the server client, and
  // the look-up, which holds a pointer to the services, is destroyed first.
  testenv::PrivateFolders folders_;
  ServerServices services_;
  dict::CDicLookup lookup_{&services_};
};

TEST_F(RealServer, SampledSystemExamplesAreFoundByTheirOwnWords) {
  dict::CExamDic corpus;
  ASSERT_EQ(corpus.OpenRead(install() + "/sys/corpus", false), 0);
  std::vector<dict::ExamHit> all = corpus.ListAll();
  // More than 10,000 examples make the step below at least 10. With 12,345 it is 12, and the
  // thousandth sample is at 11,988, so the samples spread over the whole corpus.
  ASSERT_GT(all.size(), 10000u);
  int samples = 0, jaMiss = 0, enMiss = 0;
  std::string jaMisses, enMisses;
  for (std::size_t i = 0; i < all.size() && samples < 1000; i += all.size() / 1000, ++samples) {
    auto e = corpus.ReadRecordAt(all[i]);
    ASSERT_TRUE(e);
    std::string ja = e->japanese, en = e->english, keys;
    // The keys come back in one string, framed by '/', in the form finds passes on to the query.
    lookup_.Examples().ExtractKeys(2, keys, ja.c_str(), '/');
    if (!finds(keys, ja, en)) {
      ++jaMiss;
      // Only the first ten misses are written out; the count goes on.
      if (jaMiss <= 10) jaMisses += " " + plat::toUtf8(ja) + " " + plat::toUtf8(keys) + ";";
    }
    lookup_.Examples().ExtractKeys(4, keys, en.c_str(), '/');
    if (!finds(keys, ja, en)) {
      ++enMiss;
      if (enMiss <= 10) enMisses += " " + en + " " + keys + ";";
    }
  }
  std::printf("sampled system examples: %d; not found by their Japanese (mode 2): %d; by their English (mode 4): %d\n",
              samples, jaMiss, enMiss);
  std::printf("Japanese misses:%s\nEnglish misses:%s\n", jaMisses.c_str(), enMisses.c_str());
  EXPECT_EQ(samples, 1000);
  // Up to 50 of the 1,000 may be missed by their Japanese, whose keys depend on how the server
  // divides the sentence. English keys allow no miss.
  EXPECT_LE(jaMiss, 50) << jaMisses;
  EXPECT_EQ(enMiss, 0) << enMisses;
}

TEST_F(RealServer, RegistrationTakesTheServersKeys) {
  dict::CExamLookup& ex = lookup_.Examples();
  // The empty last argument means the user gave no key, so the server's keys are used.
  EXPECT_EQ(ex.RegisterExample("猫が魚を食べた。", "The cat ate a fish.", "メモ", ""), 0);
  std::string keys;
  ex.ExtractKeys(2, keys, "猫が魚を食べた。", '/');
  EXPECT_NE(keys.find("/猫/"), std::string::npos);
  EXPECT_TRUE(finds(keys, "猫が魚を食べた。", "The cat ate a fish."));
  ex.ExtractKeys(4, keys, "The cat ate a fish.", '/');
  // The articles are gone and "ate" has become its base form, so this also checks the installed
  // key index.
  EXPECT_EQ(keys, "/cat/eat/fish/");
  EXPECT_TRUE(finds(keys, "猫が魚を食べた。", "The cat ate a fish."));
  // The server gives no key for punctuation alone: refused with the notice.
  EXPECT_EQ(ex.RegisterExample("。", "Period.", nullptr, ""), -1);
  ASSERT_FALSE(services_.boxes.empty());
  EXPECT_EQ(services_.boxes.back(), "和文キーがありません。\nどうしても登録したい場合はキーを指定して下さい。");
  // The user's own key frames it.
  EXPECT_EQ(ex.RegisterExample("。", "Period.", nullptr, "句点"), 0);
  // The key was typed without slashes but is found by its framed form.
  EXPECT_TRUE(finds("/句点/", "。", "Period."));
}

}  // namespace
