// The settings the server consumes, through Quillsrv to a real server
// process: the mode, the dictionary list with its recovery from refused
// dictionaries, and the kinds of dictionary files. The refusals in order
// come from the server on the service-layer double (it refuses every path
// holding "missing"); the files from the real engine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dicbuild/compile.h"
#include "editor_app/profile.h"
#include "editor_app/quillsrv.h"
#include "editor_app/settings.h"
#include "lying_object.h"
#include "settings_double.h"
#include "engine/jdc.h"
#include "message_double.h"
#include "platform/fs.h"
#include "platform/ipc/runtime.h"
#include "quillsrv_env.h"
#include "test_dic.h"
#include "test_env.h"

namespace {

using namespace editor;
using editortest::RecordingPresenter;
using Texts = std::vector<std::string>;

// A dictionary list carries its own terminator, an entry of kind kDicEnd, so the expected lists
// below end with it too; the comparisons cover the terminator as well as the entries before it.
const CDicItem kEnd{"", kDicEnd};
const CDicItem kBasic{"基本語辞書", kDicBasic};

// Each test gets a private profile, a connection to the double's process and a settings object
// joined to that connection. The message boxes are recorded by boxes_, so a refusal can be checked
// by its text.
class SettingsFakeServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before the connection is made, because Init has to find a server under
    // the registered name. The wrapper is needed since a fatal failure inside the helper would
    // otherwise end just the helper and let SetUp go on.
    ASSERT_NO_FATAL_FAILURE(editortest::registerServer("vexa1je3_fake.srv"));
    q_ = std::make_unique<Quillsrv>(editortest::optionsIn(""));
    ASSERT_EQ(q_->Init("/tmp/welm-inst", 10000), 0);
    s_.SetServer(q_.get());
    // A path the double accepts, so that a refusal in a test comes from the entry that test puts
    // in, unless it replaces this one.
    s_.m_learningDictionary = "/l/learn";
  }
  testenv::PrivateFolders folders_;
  RecordingPresenter boxes_;
  std::unique_ptr<Quillsrv> q_;
  CEditorSettings s_;
};

// One refusal costs one box and one entry. The list is sent again without /u/missing-a, is then
// accepted, and the closing message follows. The other entries keep their order, and the call
// still returns 1.
TEST_F(SettingsFakeServer, ARefusedUserDictionaryIsDroppedAndTheRestSent) {
  s_.m_dictionaries = {{"/u/missing-a", kDicUser}, {"/w/w", kDicWrite}, kBasic, {"/o/t", kDicTechnical}, kEnd};
  ASSERT_EQ(s_.ApplyDictionaries(1, 1), 1);
  EXPECT_EQ(boxes_.texts(), (Texts{"辞書(/u/missing-a)が開けません。\n再設定します。", "辞書設定は変更されました。"}));
  EXPECT_EQ(s_.m_dictionaries, (std::vector<CDicItem>{{"/w/w", kDicWrite}, kBasic, {"/o/t", kDicTechnical}, kEnd}));
  // The flag follows the list that was finally accepted: /w/w survived the drop, so there is still
  // a dictionary to write to.
  EXPECT_EQ(s_.m_hasWriteDictionary, 1);
  // Saved: the reduced list is the profile's.
  CEditorSettings t;
  t.LoadDictionaries();
  EXPECT_EQ(t.m_dictionaries, s_.m_dictionaries);
}

// The learning dictionary lives in its own member, not in the list, so its refusal must not cost a
// list entry. The retry leaves the path out while the member keeps it.
TEST_F(SettingsFakeServer, ARefusedLearningDictionaryIsLeftOutForThisCallOnly) {
  s_.m_learningDictionary = "/l/missing";
  s_.m_dictionaries = {kBasic, {"/u/u", kDicUser}, kEnd};
  ASSERT_EQ(s_.ApplyDictionaries(1, 1), 1);
  EXPECT_EQ(boxes_.texts(), (Texts{"辞書(/l/missing)が開けません。\n再設定します。", "辞書設定は変更されました。"}));
  EXPECT_EQ(s_.m_learningDictionary, "/l/missing");
  EXPECT_EQ(s_.m_dictionaries, (std::vector<CDicItem>{kBasic, {"/u/u", kDicUser}, kEnd}));
  // No entry of kind kDicWrite was in the list, so the flag ends at 0 even though the call
  // succeeded.
  EXPECT_EQ(s_.m_hasWriteDictionary, 0);
  boxes_.boxes.clear();
  // Because the member still holds /l/missing, the second call meets the same refusal and shows
  // the same pair of boxes. Had the path been cleared, there would be one box.
  ASSERT_EQ(s_.ApplyDictionaries(0, 1), 1);  // sent again next time
  EXPECT_EQ(boxes_.texts().size(), 2u);
}

TEST_F(SettingsFakeServer, RefusalsNameTheRightEntriesPastEmptyItems) {
  // An entry of a kind that sends nothing leaves an empty item; the server
  // does not number it, and the refusal after it names the right entry.
  s_.m_dictionaries = {{"/x/odd", 7}, {"/u/missing-b", kDicUser}, {"/u/keep", kDicUser}, {"/u/missing-c", kDicOldUser},
                       kEnd};
  // Two refusals mean two drops in one call. After /u/missing-b goes, the entries behind it move
  // up, so the number in the next refusal must be matched against the shortened list to hit
  // /u/missing-c and not /u/keep.
  ASSERT_EQ(s_.ApplyDictionaries(0, 1), 1);
  // The entry of kind 7 stays in the list: sending nothing for it is not a refusal.
  EXPECT_EQ(s_.m_dictionaries, (std::vector<CDicItem>{{"/x/odd", 7}, {"/u/keep", kDicUser}, kEnd}));
  EXPECT_EQ(boxes_.texts(), (Texts{"辞書(/u/missing-b)が開けません。\n再設定します。",
                                   "辞書(/u/missing-c)が開けません。\n再設定します。", "辞書設定は変更されました。"}));
}

TEST_F(SettingsFakeServer, ADropWithoutSaveLeavesTheProfilesListAlone) {
  // A document's dictionary block is applied without save.
  ASSERT_TRUE(Profile::Write("DICT", {ProfileValue::Int("KIND0", 1), ProfileValue::Text("PATH0", "基本語辞書")}));
  s_.m_dictionaries = {kBasic, {"/u/missing-d", kDicUser}, kEnd};
  ASSERT_EQ(s_.ApplyDictionaries(0, 0), 1);
  EXPECT_EQ(s_.m_dictionaries, (std::vector<CDicItem>{kBasic, kEnd}));
  // 99 is the default handed in, so getting it back proves that KIND1 was not written, neither
  // before the drop nor after it.
  EXPECT_EQ(Profile::GetInt("DICT", "KIND1", 99), 99u);
  EXPECT_EQ(Profile::GetString("DICT", "PATH0", ""), "基本語辞書");
}

// The mode is checked at both ends: in the profile, where the argument 1 asks for saving, and in
// the server, whose answer changes with the contraction setting.
TEST_F(SettingsFakeServer, TheModeReachesTheServer) {
  s_.m_notShort = 1;  // the double writes capitals for contraction 1
  s_.ApplyMode(1);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Profile::GetInt("MODE", "NotShort", 9), 1u);
  char out[128];
  // The length goes in as the room in the buffer, so it must be set before each call.
  LONG len = sizeof out;
  ASSERT_EQ(q_->TranslateSimple(0, "犬が走る。", &len, out, nullptr, 0), 0);
  EXPECT_STREQ(out, "A DOG RUNS.");
}

TEST_F(SettingsFakeServer, AServerThatIsGoneShowsItsMessageAndChangesNothing) {
  // The order matters: the registration is removed and the old connection dropped before the next
  // object is made, otherwise that object could still reach a server. The settings keep a pointer,
  // so they are given the new object before they are used again.
  ASSERT_TRUE(ipc::unregisterServer(common::kProgIdServerJE));
  q_.reset();
  Quillsrv dead(editortest::optionsIn(""));  // nothing to connect to: 40602
  ASSERT_FALSE(dead.IsConnected());
  s_.SetServer(&dead);
  boxes_.boxes.clear();
  s_.m_dictionaries = {kBasic, {"/u/u", kDicUser}, kEnd};
  // With no server there is nothing to retry. The call returns 0 after a single box with the stop
  // icon, and the list stays as it was, unlike a refusal, which shortens it.
  EXPECT_EQ(s_.ApplyDictionaries(0, 1), 0);
  EXPECT_EQ(boxes_.texts(), Texts{"翻訳エンジンと接続時に異常がありました。"});
  EXPECT_EQ(boxes_.boxes[0].style, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(s_.m_dictionaries, (std::vector<CDicItem>{kBasic, {"/u/u", kDicUser}, kEnd}));
  boxes_.boxes.clear();
  s_.ApplyMode(0);
  EXPECT_EQ(boxes_.texts(), Texts{"翻訳エンジンと接続時に異常がありました。"});
}

// ---- the real engine ---------------------------------------------------------

class SettingsRealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = folders_.root() + "/inst";
    ASSERT_NO_FATAL_FAILURE(editortest::startRealServer(inst_, &q_));
    s_.SetServer(q_.get());
    // The root is kept with its trailing slash, the form LoadInstallPaths gives it, whereas inst_
    // has none and paths built from it add their own.
    s_.m_root = inst_ + "/";
    s_.m_learningDictionary = inst_ + "/dic/learn";
  }
  testenv::PrivateFolders folders_;
  RecordingPresenter boxes_;
  std::string inst_;
  std::unique_ptr<Quillsrv> q_;
  CEditorSettings s_;
};

TEST_F(SettingsRealServer, ADamagedUserDictionaryIsDroppedWithItsMessages) {
  // Both files of the dictionary exist and hold 300 bytes of filler, so the engine refuses it for
  // its contents and not because a file is absent.
  ASSERT_TRUE(plat::writeFileAtomic(inst_ + "/dic/damaged.jdc", std::string(300, 'Z')));
  ASSERT_TRUE(plat::writeFileAtomic(inst_ + "/dic/damaged.idx", std::string(300, 'Z')));
  s_.m_dictionaries = {{inst_ + "/dic/user", kDicWrite}, kBasic, {inst_ + "/dic/damaged", kDicUser}, kEnd};
  ASSERT_EQ(s_.ApplyDictionaries(1, 1), 1);
  EXPECT_EQ(boxes_.texts(), (Texts{"辞書(" + inst_ + "/dic/damaged)が開けません。\n再設定します。",
                                   "辞書設定は変更されました。"}));
  EXPECT_EQ(s_.m_dictionaries, (std::vector<CDicItem>{{inst_ + "/dic/user", kDicWrite}, kBasic, kEnd}));
  EXPECT_EQ(s_.m_hasWriteDictionary, 1);
  char out[1024];
  LONG len = sizeof out;
  // A result of 0 shows that the server is usable after the refusal and the second sending, not
  // just that the list looks right.
  EXPECT_EQ(q_->TranslateSimple(0, "犬が走る。", &len, out, nullptr, 0), 0);
}

TEST_F(SettingsRealServer, ARefusedLearningDictionaryIsLeftOut) {
  // The folder itself does not exist, so the engine cannot create the file there and refuses the
  // path.
  s_.m_learningDictionary = inst_ + "/no/such/folder/learn";
  s_.m_dictionaries = {kBasic, kEnd};
  ASSERT_EQ(s_.ApplyDictionaries(0, 1), 1);
  EXPECT_EQ(boxes_.texts(), (Texts{"辞書(" + s_.m_learningDictionary + ")が開けません。\n再設定します。",
                                   "辞書設定は変更されました。"}));


}

// The real engine refuses its basic dictionary only in a full set, which its
// open-file limit never lets a list reach; a scripted server refuses it.
TEST(SettingsScriptedServer, ARefusedBasicDictionaryEndsTheAttempt) {
  testenv::PrivateFolders folders;
  RecordingPresenter boxes;
  // The registered program does not exist and cannot be started, so a connection can only come
  // from the scripted object registered as active below.
  ASSERT_TRUE(ipc::registerServer(common::kProgIdServerJE, "/nonexistent/vexa1je3.srv"));
  editortest::LyingObject server;
  server.len = 0;
  server.answer = [](int dispid) { return dispid == 21 ? -4021 : 0; };  // SetDictName: item 1
  ASSERT_TRUE(server.server.registerActive(common::kProgIdServerJE));
  Quillsrv q(editortest::optionsIn(""));
  CEditorSettings s;
  s.SetServer(&q);
  s.m_learningDictionary = "/l/learn";
  s.m_dictionaries = {kBasic, {"/u/u", kDicUser}, kEnd};
  // The basic dictionary is the one entry that is not dropped and retried. The call gives up with
  // 0, one warning without the "set again" wording, and the list untouched.
  EXPECT_EQ(s.ApplyDictionaries(0, 1), 0);
  EXPECT_EQ(boxes.texts(), Texts{"基本辞書が開けません。"});
  EXPECT_EQ(boxes.boxes.back().style, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(s.m_dictionaries, (std::vector<CDicItem>{kBasic, {"/u/u", kDicUser}, kEnd}));
  EXPECT_EQ(s.m_hasWriteDictionary, 0);
}

// Runs the Load and Apply steps in start-up sequence on one object, since later steps use what
// earlier ones set: LoadInstallPaths fills m_root, from which the default dictionary and corpus
// paths are made.
TEST_F(SettingsRealServer, TheStartUpOrderConnectsTranslatesAndAppliesTheSettings) {
  editortest::RecordingLinks links;
  // The root is found from the program's own path: inst/bin/vexa1je3 loses its name and the bin
  // folder, which leaves inst/.
  links.module = inst_ + "/bin/vexa1je3";
  ASSERT_TRUE(plat::makeDirs(inst_ + "/bin"));
  ASSERT_TRUE(Profile::Write("MODE", {ProfileValue::Int("YakuSyugo", 3), ProfileValue::Int("YakuMokuteki", 0)}));
  CEditorSettings t;
  t.SetLinks(&links);
  t.SetServer(q_.get());
  ASSERT_EQ(t.LoadInstallPaths(), 1);
  EXPECT_EQ(t.m_root, inst_ + "/");
  t.LoadMainWindowPlacement();
  t.LoadBarSettings();
  t.ApplyBarSettings(0);
  t.LoadSpell();
  t.ApplySpell(0);
  t.LoadFontColor();
  t.ApplyFontColor(0);
  t.LoadMode();
  t.LoadDictionaries();
  ASSERT_EQ(t.ApplyDictionaries(1, 0), 1);
  t.ApplyMode(0);
  t.LoadBrowserPaths();
  t.LoadPalette();
  t.LoadWebOptions();
  t.ApplyWebOptions(0);
  t.LoadCacheOptions();
  t.LoadCorpus();
  t.ApplyCorpus(0);
  // The streamed texts()[0] is evaluated only when the check fails, so indexing the list is fine
  // although it is empty on success.
  EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.texts()[0];
  // The two values written to the profile above are visible here: the 3 inside 10310 and the 0
  // before the object words.
  EXPECT_EQ(t.ModeSpecString(), "10310:,I,you,it,he,she,we,they:0:,it,you,them,us,me,him,her,that");
  // The default list went to the profile and to the server, which created
  // the write dictionary.
  EXPECT_EQ(Profile::GetString("DICT", "PATH0", ""), inst_ + "/dic/user");
  EXPECT_EQ(t.m_hasWriteDictionary, 1);
  EXPECT_EQ(t.QueryDictionaryKind(inst_ + "/dic/user.jdc"), kDicWrite);
  char out[1024];
  LONG len = sizeof out;
  ASSERT_EQ(q_->TranslateSimple(0, "猫が寝る。", &len, out, nullptr, 0), 0);
  EXPECT_GT(std::strlen(out), 3u);
  // The first and last recorded calls pin the order: the tool bar comes before everything else
  // sent to the links, and the example dictionary is opened last.
  EXPECT_EQ(links.calls.front(), "ShowToolBar 32 30 39 36 128");
  EXPECT_EQ(links.calls.back(), "CorpusOpen " + inst_ + "/dic/user");
}

TEST_F(SettingsRealServer, KindsOfDictionaryFiles) {
  // A user dictionary the server creates when a "W" item names a new file.
  s_.m_dictionaries = {{inst_ + "/dic/mine", kDicWrite}, kBasic, kEnd};
  ASSERT_EQ(s_.ApplyDictionaries(1, 1), 1);
  // Empty source text still compiles to a valid dictionary, and the empty string returned means no
  // error. The read-only kind is what makes the file count as technical further down.
  ASSERT_EQ(dicbuild::compileSourceText("", inst_ + "/dic/terms", JDC_KIND_READONLY, 981172800), "");
  ASSERT_TRUE(plat::writeFileAtomic(inst_ + "/dic/junk.jdc", std::string(200, 'Z')));
  struct Case {
    std::string path;
    int kind;
  } cases[] = {
      {inst_ + "/sys/viruz2.jdc", kDicBasic},
      {inst_ + "/dic/mine.jdc", kDicWrite},
      {inst_ + "/dic/terms.jdc", kDicTechnical},
      {inst_ + "/dic/junk.jdc", kDicEnd},       // not a dictionary
      {inst_ + "/dic/absent.jdc", kDicMissing},
  };
  // The kind is read from the file itself: mine.jdc is writable because the server created it as
  // such. Junk and absence give two different answers, kDicEnd and kDicMissing.
  for (const Case& c : cases) EXPECT_EQ(s_.QueryDictionaryKind(c.path), c.kind) << c.path;
  // Asking for a kind is silent, even for the junk file and the absent one.
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
