// vexa1je3.srv over the real engine, driven through the real transport:
// the client gate with two clients, asynchronous translation and its
// stops, and the query, edit, dictionary and learning services, each case
// over dictionaries compiled from the base vocabulary in its own folder.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/dic_entry_image.h"
#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/info_block.h"
#include "common/names.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/ipc/sock.h"
#include "platform/registry.h"
#include "platform/ui/window.h"
#include "test_dic.h"
#include "server_client.h"
#include "test_env.h"

namespace {

using namespace common;
using ipc::DispBuffer;
using D = ServerDispid;

constexpr int kNotify = 32788;
constexpr const char* kServerKey = "Software\\Welm\\PC-Quillon/je\\QLNSRV";

// Sentences of the base vocabulary.
const char* const kSentences[] = {"犬が走る。",         "猫が寝る。",       "私は本を読む。", "会議が始まります。",
                                  "彼は学校へ行った。", "先生が手紙を書いた。", "雨が降る。",     "鳥が水を飲む。",
                                  "私は写真を見た。",   "道を歩く。",         "仕事が始まります。", "ご飯を食べた。"};

// Long enough that a search under a high ParserLevel polls the abort many times.
std::string slowSentence() {
  std::string s;
  for (int i = 0; i < 12; ++i) s += "大きい犬が家で水を飲み、先生が学校で手紙を書いて、";
  return s + "猫が寝る。";
}

using servertest::Command;
HWND makeWindow() { return servertest::makeNotifyWindow(); }
bool waitCommand(HWND wnd, Command* got = nullptr, int timeoutMs = 20000) {
  return servertest::waitForCommand(wnd, got, timeoutMs);
}

struct Client : servertest::ClientBase {
  int init(const std::string& folder, HWND wnd = 0, int timeOut = 60000) {
    std::int32_t w = static_cast<std::int32_t>(wnd);
    int r = call(D::Init, folder, timeOut, &w);
    if (r >= 0) id = w;
    return r;
  }
  int translate(const std::string& text, std::string* english, int notify = 0, int mode = 0) {
    return translateText(text, english, notify, mode, 1024);
  }
  int tranData(std::string* english, std::int32_t* lenOut = nullptr) { return fetchTranData(english, 1024, lenOut, 0); }
  int setInfo(const std::string& text, const std::string& english, std::vector<std::uint8_t>& block) {
    std::vector<char> marks(200, 0), marks2(200, 0);
    return call(D::SetInfo, id, text, english, static_cast<std::int32_t>(block.size()),
                DispBuffer{reinterpret_cast<char*>(block.data()), static_cast<std::uint32_t>(block.size())},
                DispBuffer{marks.data(), 200}, DispBuffer{marks2.data(), 200});
  }
  // The item at an English position and its candidate equivalents.
  int candidates(int position, int* item, std::vector<std::string>* words) {
    std::int32_t it = -1, size = 0;
    char rec[64] = {};
    int r = call(D::GetEquiv, id, 1, position, &it, &size, DispBuffer{rec, sizeof rec});
    if (r < 0) return r;
    *item = it;
    std::vector<char> buf(4096, 0);
    std::int32_t cnt = 0, len = 4096;
    r = call(D::GetWord, id, it, &cnt, &len, DispBuffer{buf.data(), 4096});
    if (r < 0) return r;
    words->clear();
    for (std::size_t at = 0; static_cast<int>(words->size()) < cnt && at < buf.size();) {
      words->push_back(buf.data() + at);
      at += words->back().size() + 1;
    }
    return 0;
  }
  template <class F>
  static int untilNotBusy(F f, int timeoutMs = 20000) {
    return waitWhileBusy(f, timeoutMs);
  }
};

// Lines of a program's output.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> v;
  for (std::size_t from = 0, nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
    v.push_back(out.substr(from, nl - from));
  return v;
}

class RealServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.root() + "/install";
    ASSERT_NO_FATAL_FAILURE(testdic::makeInstall(install_));
    testenv::Child c;
    ASSERT_TRUE(c.start(testenv::program("vexa1je3.srv"), {"/Register"}));
    ASSERT_EQ(c.wait(10000), 0);
  }
  void connect(Client& c) {
    std::string err;
    ASSERT_TRUE(c.d.CreateDispatch(kProgIdServerJE, &err)) << err;
  }
  // Connects the client, registers it and gives it the system dictionaries.
  void attach(Client& c, HWND wnd = 0, int timeOut = 60000) {
    ASSERT_NO_FATAL_FAILURE(connect(c));
    ASSERT_EQ(c.init(install_, wnd, timeOut), 0);
    ASSERT_EQ(c.call(D::SetDictName, c.id, "S", 0), 0);
  }
  // A search under this level runs far past any small time-out.
  void slowParser() { plat::regSetString(plat::RegRoot::CurrentUser, kServerKey, "ParserLevel", "100000"); }
  // The English engcli gives for each sentence over the same dictionaries.
  std::vector<std::string> engcliEnglish(const std::vector<std::string>& sentences) {
    std::string file = folders_.root() + "/sentences.txt", text;
    for (const std::string& s : sentences) text += s + "\n";
    EXPECT_TRUE(plat::writeFileAtomic(file, text));
    testenv::Child c;
    EXPECT_TRUE(c.start(testenv::program("engcli"), {"translate", "--sjis", "--install", install_, "-f", file}));
    std::string out = c.readAll(60000);
    EXPECT_EQ(c.wait(10000), 0) << out;
    return lines(out);
  }

  testenv::PrivateFolders folders_;
  std::string install_;
};

// ---- the gate ------------------------------------------------------------------

TEST_F(RealServerTest, AlternatingClientsKeepTheirOwnTextModeAndInformation) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  ASSERT_NO_FATAL_FAILURE(attach(b));
  std::string enA, enB, en;
  // Subject modes that show: a supplies a subject, b turns to the passive.
  ASSERT_EQ(a.call(D::SetMode, a.id, "0010"), 0);
  ASSERT_EQ(b.call(D::SetMode, b.id, "0020"), 0);
  // b's word change: the first item with a second candidate.
  std::string edited;
  int editAt = -1;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(a.call(D::Lock, a.id), 0);
    ASSERT_EQ(a.translate("本を読む。", &en, 0, 1), 0);
    ASSERT_FALSE(en.empty());
    if (round == 0) enA = en;
    EXPECT_EQ(en, enA);
    EXPECT_EQ(b.call(D::Lock, b.id), kErrBusy);
    EXPECT_EQ(b.call(D::UnLock, b.id), kErrBusy);  // not current: nothing changes
    EXPECT_EQ(b.call(D::Lock, b.id), kErrBusy);
    ASSERT_EQ(a.call(D::UnLock, a.id), 0);

    ASSERT_EQ(b.call(D::Lock, b.id), 0);
    ASSERT_EQ(b.translate("写真を見た。", &enB), 0);
    ASSERT_FALSE(enB.empty());
    if (round == 0) {
      // The first word with a second equivalent.
      for (std::size_t at = 0; at < enB.size() && editAt < 0; at = enB.find(' ', at) + 1) {
        int item = -1;
        std::vector<std::string> words;
        if (b.candidates(static_cast<int>(at), &item, &words) == 0 && words.size() >= 2) editAt = static_cast<int>(at);
        if (enB.find(' ', at) == std::string::npos) break;
      }
      ASSERT_GE(editAt, 0) << enB;
    }
    int item = -1;
    std::vector<std::string> words;
    ASSERT_EQ(b.candidates(editAt, &item, &words), 0);
    ASSERT_EQ(b.call(D::SetWord, b.id, item, 1), 0);
    ASSERT_EQ(b.trnTxt(&en), 0);
    if (round == 0) edited = en;
    EXPECT_EQ(en, edited);
    EXPECT_NE(edited, enB);
    // a is not current: its saved block answers, even under b's lock.
    std::vector<std::uint8_t> blk;
    ASSERT_EQ(a.info(&blk), 0);
    TranslationInfoBlock ib;
    ASSERT_EQ(readInfoBlock(blk.data(), blk.size(), &ib), 0);
    EXPECT_EQ(ib.mode, 1);
    ASSERT_EQ(b.call(D::UnLock, b.id), 0);

    ASSERT_EQ(a.trnTxt(&en), 0);  // the switch re-creates a's translation
    EXPECT_EQ(en, enA);
    ASSERT_EQ(b.trnTxt(&en), 0);  // and b's, with its word choice
    EXPECT_EQ(en, edited);
  }
  // a's English was made under its own mode all along, not under b's.
  ASSERT_EQ(a.call(D::SetMode, a.id, "0020"), 0);
  ASSERT_EQ(a.translate("本を読む。", &en, 0, 1), 0);
  EXPECT_NE(en, enA);
}

TEST_F(RealServerTest, The129thInitIsRefusedAndTheEngineServesOn) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  for (int i = 2; i <= 128; ++i) {
    std::int32_t w = 0;
    ASSERT_EQ(a.call(D::Init, install_, 60000, &w), 0);
    ASSERT_EQ(w, i);
  }
  std::int32_t w = 777;
  EXPECT_EQ(a.call(D::Init, install_, 60000, &w), kErrNoHandle);
  EXPECT_EQ(w, 777);
  std::string en;
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  EXPECT_FALSE(en.empty());
  ASSERT_EQ(a.call(D::End, 128), 0);
  ASSERT_EQ(a.call(D::Init, install_, 60000, &w), 0);
  EXPECT_EQ(w, 128);
}

// ---- asynchronous translation ----------------------------------------------------

TEST_F(RealServerTest, SyncAndAsyncGiveTheEnglishOfEngcli) {
  HWND wnd = makeWindow();
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a, wnd));
  std::vector<std::string> table(std::begin(kSentences), std::end(kSentences));
  std::vector<std::string> expected = engcliEnglish(table);
  ASSERT_EQ(expected.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(testdic::u8(u8"sentence ") + std::to_string(i));
    std::string sync, async;
    ASSERT_EQ(a.translate(table[i], &sync), 0);
    EXPECT_FALSE(sync.empty());
    EXPECT_EQ(sync, expected[i]);
    ASSERT_EQ(a.translate(table[i], nullptr, kNotify), 0);
    Command got{};
    ASSERT_TRUE(waitCommand(wnd, &got));
    EXPECT_EQ(got.w, static_cast<WPARAM>(kNotify));
    EXPECT_EQ(got.l, 0);
    std::int32_t len = 0;
    ASSERT_EQ(a.tranData(&async, &len), 0);
    EXPECT_EQ(async, sync);
    EXPECT_EQ(len, static_cast<std::int32_t>(sync.size() + 1));
    EXPECT_EQ(a.call(D::IsBusy), 0);
    std::vector<std::uint8_t> blk;
    ASSERT_EQ(a.info(&blk), 0);
    TranslationInfoBlock ib;
    EXPECT_EQ(readInfoBlock(blk.data(), blk.size(), &ib), 0);
    std::string again;
    ASSERT_EQ(a.trnTxt(&again), 0);
    EXPECT_EQ(again, sync);
  }
}

TEST_F(RealServerTest, TranStopWhileIdleCompletesAtOnceWithStopped) {
  HWND wnd = makeWindow();
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a, wnd));
  ASSERT_EQ(a.call(D::TranStop, a.id), 0);
  Command got{};
  ASSERT_TRUE(waitCommand(wnd, &got, 5000));
  EXPECT_EQ(got.l, 0);
  std::string en;
  EXPECT_EQ(a.tranData(&en), kErrStopped);
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  EXPECT_FALSE(en.empty());
}

TEST_F(RealServerTest, TranStopWhileBusyEndsTheSearch) {
  slowParser();
  HWND wnd = makeWindow();
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a, wnd));
  ASSERT_EQ(a.translate(slowSentence(), nullptr, kNotify), 0);
  EXPECT_EQ(a.call(D::IsBusy), 1);
  EXPECT_EQ(a.call(D::Lock, a.id), kErrBusy);
  EXPECT_EQ(a.call(D::TranStop, a.id), 0);
  Command got{};
  ASSERT_TRUE(waitCommand(wnd, &got));
  EXPECT_EQ(got.w, static_cast<WPARAM>(kNotify));
  std::string en = "x";
  std::int32_t len = 0;
  EXPECT_EQ(a.tranData(&en, &len), kErrStopped);
  EXPECT_EQ(a.call(D::IsBusy), 0);
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  EXPECT_FALSE(en.empty());
}

TEST_F(RealServerTest, TranslationLongerThanTheTimeOutEnds) {
  slowParser();
  HWND wnd = makeWindow();
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a, wnd, 1));  // the smallest time-out
  ASSERT_EQ(a.translate(slowSentence(), nullptr, kNotify), 0);
  ASSERT_TRUE(waitCommand(wnd));
  std::string en;
  EXPECT_EQ(a.tranData(&en), kErrTimeOut);
  // Synchronous translations are bounded the same way.
  EXPECT_EQ(a.translate(slowSentence(), &en), kErrTimeOut);
  EXPECT_EQ(en, "");
}

TEST_F(RealServerTest, KilledClientMidTranslationFreesItsSlotAndOthersGoOn) {
  slowParser();
  HWND wnd = makeWindow();
  Client b;
  ASSERT_NO_FATAL_FAILURE(attach(b, wnd));
  std::string enB;
  ASSERT_EQ(b.translate("猫が寝る。", &enB), 0);
  // A second client process whose translation runs when it is killed.
  servertest::ClientProcess killed;
  ASSERT_TRUE(killed.start(testenv::program("autocall"), kProgIdServerJE));
  std::string script = "63 s:" + install_ + " 60000 r:" + std::to_string(wnd) + "\n21 2 s:S 0\n6 2 0 s:" +
                       testdic::u8(u8"大きい犬が家で水を飲み、先生が学校で手紙を書いて、大きい犬が家で水を飲み、"
                                   u8"先生が学校で手紙を書いて、大きい犬が家で水を飲み、先生が学校で手紙を書いて、"
                                   u8"大きい犬が家で水を飲み、先生が学校で手紙を書いて、猫が寝る。") +
                       " r:1024 b:1024 b:200 " + std::to_string(kNotify) + "\n";
  ASSERT_TRUE(killed.send(script));
  long long end = ipc::monoMs() + 10000;
  while (b.call(D::IsBusy) == 0 && ipc::monoMs() < end) usleep(2000);
  ASSERT_EQ(b.call(D::IsBusy), 1);
  EXPECT_EQ(b.call(D::Lock, b.id), kErrBusy);
  killed.kill();
  ASSERT_TRUE(waitCommand(wnd));  // the stopped translation still completes
  std::string en;
  EXPECT_EQ(Client::untilNotBusy([&] { return b.trnTxt(&en); }), 0);
  EXPECT_EQ(en, enB);  // b's own translation, re-created
  ASSERT_EQ(b.translate("犬が走る。", &en), 0);
  EXPECT_FALSE(en.empty());
  Client c;
  ASSERT_NO_FATAL_FAILURE(connect(c));
  ASSERT_EQ(c.init(install_), 0);
  EXPECT_EQ(c.id, 2);  // the killed client's slot
}

// ---- services through the server ---------------------------------------------------

TEST_F(RealServerTest, EditedInformationReproducesTheEditedEnglish) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  int checked = 0;
  for (const char* ja : kSentences) {
    SCOPED_TRACE(ja);
    std::string en;
    ASSERT_EQ(a.translate(ja, &en), 0);
    // The first word with a second candidate.
    int item = -1;
    std::vector<std::string> words;
    std::string edited;
    for (std::size_t at = 0;; at = en.find(' ', at) + 1) {
      if (a.candidates(static_cast<int>(at), &item, &words) == 0 && words.size() >= 2 &&
          a.call(D::SetWord, a.id, item, 1) == 0)
        break;
      if (en.find(' ', at) == std::string::npos) {
        item = -1;
        break;
      }
    }
    if (item < 0) continue;
    ASSERT_EQ(a.trnTxt(&edited), 0);
    EXPECT_NE(edited, en);
    std::vector<std::uint8_t> blk;
    ASSERT_EQ(a.info(&blk), 0);
    // Something else in between, then the edited translation comes back.
    std::string other;
    ASSERT_EQ(a.translate("雨が降る。", &other), 0);
    ASSERT_EQ(a.setInfo(ja, edited, blk), 0);
    std::string back;
    ASSERT_EQ(a.trnTxt(&back), 0);
    EXPECT_EQ(back, edited);
    // An English the engine never produces is refused.
    EXPECT_EQ(a.setInfo(ja, "Zzz qqq.", blk), kErrResultMismatch);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(RealServerTest, SetWordChangesAWordAndABadChoiceKeepsTheTranslation) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  std::string en;
  ASSERT_EQ(a.translate("道を歩く。", &en), 0);
  for (std::size_t at = 0;; at = en.find(' ', at) + 1) {
    int item = -1;
    std::vector<std::string> words;
    if (a.candidates(static_cast<int>(at), &item, &words) == 0 && words.size() >= 2) {
      EXPECT_EQ(a.call(D::SetWord, a.id, item, static_cast<int>(words.size())), kErrOperationFailed);
      std::string same;
      ASSERT_EQ(a.trnTxt(&same), 0);
      EXPECT_EQ(same, en);
      ASSERT_EQ(a.candidates(static_cast<int>(at), &item, &words), 0);
      ASSERT_EQ(a.call(D::SetWord, a.id, item, 1), 0);
      std::string changed;
      ASSERT_EQ(a.trnTxt(&changed), 0);
      EXPECT_NE(changed, en);
      EXPECT_NE(changed.find(words[1]), std::string::npos) << changed;
      return;
    }
    ASSERT_NE(en.find(' ', at), std::string::npos) << "no word with a second candidate in " << en;
  }
}

TEST_F(RealServerTest, UserDictionaryEntryIsUsedAndDamagedImagesAreRefused) {
  Client a;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  // A system entry as the model of the new word.
  std::vector<char> img(kDicEntryImageSize, 0);
  std::int32_t size = kDicEntryImageSize;
  DispBuffer ib{img.data(), static_cast<std::uint32_t>(img.size())};
  ASSERT_EQ(a.call(D::ReferDict, a.id, "犬", &size, ib), 0);
  EXPECT_EQ(size, kDicEntryImageSize);
  std::string image(img.begin(), img.end());
  std::size_t dog = image.find(std::string("dog\0", 4));
  ASSERT_NE(dog, std::string::npos);
  std::memcpy(img.data() + dog, "wug", 3);
  // The entry's head word texts become the new word's.
  const std::string model = std::string("犬") + '\0', fresh = std::string("狆") + '\0';
  int renamed = 0;
  for (std::size_t at = image.find(model, kDicFixedPartSize); at != std::string::npos; at = image.find(model, at + 1)) {
    std::memcpy(img.data() + at, fresh.data(), fresh.size());
    ++renamed;
  }
  ASSERT_GT(renamed, 0);
  // The new word is unknown until it is registered.
  const char* word = "狆";
  const char* text = "狆が走る。";
  std::string en;
  a.translate(text, &en);
  EXPECT_EQ(en.find("wug"), std::string::npos) << en;
  size = kDicEntryImageSize;
  EXPECT_EQ(a.call(D::GetDict, a.id, word, &size, ib), kErrBadHandle);  // no registration dictionary yet
  EXPECT_EQ(a.call(D::SetDict, a.id, word, ib, &size), kErrBadHandle);
  std::string spec = "S\tW" + folders_.root() + "/user";
  ASSERT_EQ(a.call(D::SetDictName, a.id, spec, 0), 0);
  std::int32_t fd = -1;
  EXPECT_EQ(a.call(D::GetUserDicFD, a.id, &fd), 0);
  EXPECT_GE(fd, 0);
  ASSERT_EQ(a.call(D::SetDict, a.id, word, ib, &size), 0);
  ASSERT_EQ(a.translate(text, &en), 0);
  EXPECT_NE(en.find("wug"), std::string::npos) << en;
  std::vector<char> out(kDicEntryImageSize, 0);
  DispBuffer ob{out.data(), static_cast<std::uint32_t>(out.size())};
  size = kDicEntryImageSize;
  ASSERT_EQ(a.call(D::GetDict, a.id, word, &size, ob), 0);
  EXPECT_EQ(size, kDicEntryImageSize);
  EXPECT_NE(std::string(out.begin(), out.end()).find("wug"), std::string::npos);
  size = kDicEntryImageSize - 1;
  EXPECT_EQ(a.call(D::GetDict, a.id, word, &size, ob), kErrBufferTooSmall);
  // A headword nobody holds: not found, with the size of an (empty) image.
  size = kDicEntryImageSize;
  std::fill(out.begin(), out.end(), '\x5A');
  EXPECT_EQ(a.call(D::ReferDict, a.id, "ぬえぬえ", &size, ob), kErrEntryNotFound);
  EXPECT_EQ(size, kDicEntryImageSize);
  EXPECT_EQ(std::string(out.begin(), out.end()).find("wug"), std::string::npos);
  EXPECT_NE(out[100], '\x5A');  // an empty entry's image, not what was there
  // Damaged images are refused and leave the dictionary as it was.
  std::vector<char> bad(img);
  std::memset(bad.data() + 4, 0xFF, 64);
  EXPECT_LT(a.call(D::SetDict, a.id, "狆狆", DispBuffer{bad.data(), static_cast<std::uint32_t>(bad.size())}, &size), 0);
  std::int32_t small = 10;
  EXPECT_LT(a.call(D::SetDict, a.id, "狆狆", DispBuffer{img.data(), 10}, &small), 0);
  size = kDicEntryImageSize;
  EXPECT_EQ(a.call(D::GetDict, a.id, "狆狆", &size, ob), kErrEntryNotFound);
  // Deleted, the word is unknown again.
  ASSERT_EQ(a.call(D::DelDict, a.id, word), 0);
  EXPECT_EQ(a.call(D::DelDict, a.id, word), kErrEntryNotFound);
  a.translate(text, &en);
  EXPECT_EQ(en.find("wug"), std::string::npos) << en;
}

// A client whose saved translation can no longer be re-created (another
// client deleted a word it used) gets the failure on a query, but a new
// translation of its own goes through.
TEST_F(RealServerTest, ANewTranslationDoesNotWaitForAnOldOneThatCannotComeBack) {
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(attach(a));
  ASSERT_NO_FATAL_FAILURE(attach(b));
  std::string spec = "S\tW" + folders_.root() + "/user";
  ASSERT_EQ(a.call(D::SetDictName, a.id, spec, 0), 0);
  // 狆 as 犬 with the equivalent "wug".
  std::vector<char> img(kDicEntryImageSize, 0);
  std::int32_t size = kDicEntryImageSize;
  DispBuffer ib{img.data(), static_cast<std::uint32_t>(img.size())};
  ASSERT_EQ(a.call(D::ReferDict, a.id, "犬", &size, ib), 0);
  std::string image(img.begin(), img.end());
  std::size_t dog = image.find(std::string("dog\0", 4));
  ASSERT_NE(dog, std::string::npos);
  std::memcpy(img.data() + dog, "wug", 3);
  const std::string model = std::string("犬") + '\0', fresh = std::string("狆") + '\0';
  for (std::size_t at = image.find(model, kDicFixedPartSize); at != std::string::npos; at = image.find(model, at + 1))
    std::memcpy(img.data() + at, fresh.data(), fresh.size());
  ASSERT_EQ(a.call(D::SetDict, a.id, "狆", ib, &size), 0);
  std::string en;
  ASSERT_EQ(a.translate("狆が走る。", &en), 0);
  ASSERT_NE(en.find("wug"), std::string::npos) << en;

  ASSERT_EQ(b.call(D::SetDictName, b.id, spec, 0), 0);
  ASSERT_EQ(b.call(D::DelDict, b.id, "狆"), 0);
  ASSERT_EQ(b.translate("猫が寝る。", &en), 0);
  // a's "wug" cannot come back: its new text translates all the same.
  ASSERT_EQ(a.translate("犬が走る。", &en), 0);
  EXPECT_FALSE(en.empty());
  EXPECT_EQ(en.find("wug"), std::string::npos);
  std::string again;
  ASSERT_EQ(a.trnTxt(&again), 0);
  EXPECT_EQ(again, en);
  // A query that needs the old translation reports the failure.
  ASSERT_EQ(a.translate("狆が走る。", &en), 0);
  ASSERT_EQ(a.call(D::SetDict, a.id, "狆", ib, &size), 0);
  ASSERT_EQ(a.translate("狆が走る。", &en), 0);
  ASSERT_NE(en.find("wug"), std::string::npos) << en;
  ASSERT_EQ(b.call(D::DelDict, b.id, "狆"), 0);
  EXPECT_LT(a.trnTxt(&again), 0);
  EXPECT_EQ(a.trnTxt(&again), 0);  // the caller is current from then on
}

// Learning through the mode: with it on, a word's choice can be learnt and
// lands in the learning dictionary; with it off, nothing can be learnt.
class RealLearningTest : public RealServerTest {
 protected:
  void SetUp() override {
    RealServerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(attach(a_));
    learn_ = folders_.root() + "/learn";
    ASSERT_EQ(a_.call(D::SetDictName, a_.id, "S\tL" + learn_, 0), 0);
  }
  // Translates the sentence, lists the equivalents of "road", asks to learn
  // the second one when `learn`, and chooses it; the can-learn flag shown on the way.
  void chooseWay(bool learn, std::int32_t* canLearn, std::string* plain, std::string* chosen) {
    ASSERT_EQ(a_.translate(kSentence, plain), 0);
    std::size_t at = plain->find("road");
    ASSERT_NE(at, std::string::npos) << *plain;
    int item = -1;
    std::vector<std::string> words;
    ASSERT_EQ(a_.candidates(static_cast<int>(at), &item, &words), 0);
    ASSERT_GE(words.size(), 2u);
    ASSERT_EQ(a_.call(D::CanLearn, a_.id, canLearn), 0);
    if (learn) {
      ASSERT_EQ(a_.call(D::SetLearn, a_.id, 1), 0);
    }
    ASSERT_EQ(a_.call(D::SetWord, a_.id, item, 1), 0);
    ASSERT_EQ(a_.trnTxt(chosen), 0);
    EXPECT_NE(chosen->find(words[1]), std::string::npos) << *chosen;
  }
  std::size_t storeBytes() {
    auto f = plat::readFile(learn_);
    return f ? f->size() : 0;
  }
  static constexpr const char* kSentence = "道を歩く。";
  Client a_;
  std::string learn_;
};

TEST_F(RealLearningTest, LearningFollowsTheMode) {
  std::int32_t flag = -1;
  std::string plain, chosen;
  ASSERT_EQ(a_.call(D::SetMode, a_.id, "1000"), 0);
  ASSERT_EQ(a_.call(D::LearnDicReady, a_.id, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_NO_FATAL_FAILURE(chooseWay(false, &flag, &plain, &chosen));
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(a_.call(D::SetMode, a_.id, "0000"), 0);
  ASSERT_NO_FATAL_FAILURE(chooseWay(false, &flag, &plain, &chosen));
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(a_.call(D::SetMode, a_.id, "1000"), 0);
  ASSERT_NO_FATAL_FAILURE(chooseWay(false, &flag, &plain, &chosen));
  EXPECT_EQ(flag, 1);
}

// A choice learned with learning on is recorded and comes back in the next
// translation of the sentence; with learning off nothing is recalled.
TEST_F(RealLearningTest, LearnedChoiceComesBackInTheNextTranslation) {
  ASSERT_EQ(a_.call(D::SetMode, a_.id, "1000"), 0);
  std::int32_t flag = -1;
  std::string plain, chosen, en;
  std::size_t before = storeBytes();
  ASSERT_NO_FATAL_FAILURE(chooseWay(true, &flag, &plain, &chosen));
  EXPECT_GT(storeBytes(), before);
  ASSERT_EQ(a_.translate(kSentence, &en), 0);
  EXPECT_EQ(en, chosen);
  ASSERT_EQ(a_.call(D::SetMode, a_.id, "0000"), 0);
  ASSERT_EQ(a_.translate(kSentence, &en), 0);
  EXPECT_EQ(en, plain);
}

}  // namespace
