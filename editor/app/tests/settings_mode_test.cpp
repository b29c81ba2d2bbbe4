// The translation mode, the dictionary list and the document settings
// blocks, without a server: the ModeSpec and DictSpec strings, the blocks
// byte for byte, and damaged blocks that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/wire.h"
#include "editor_app/profile.h"
#include "editor_app/settings.h"
#include "message_double.h"
#include "platform/fs.h"
#include "test_env.h"

namespace {

using namespace editor;
using editortest::RecordingPresenter;
using Bytes = std::vector<std::uint8_t>;

// Little-endian words and counted strings, as the blocks hold them.
struct BlockBuilder {
  // The bytes built so far; i32 and str append to them and return the builder, so a block is
  // written as one chain in field order.
  Bytes b;
  BlockBuilder& i32(std::int32_t v) {
    std::uint8_t w[4];
    common::putLE32(w, v);
    b.insert(b.end(), w, w + 4);
    return *this;
  }
  BlockBuilder& str(const std::string& s) {
    // The count includes the closing NUL, so an empty string has count 1.
    i32(static_cast<std::int32_t>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    // Zeros up to the next multiple of four, the NUL among them: "ABCD" has count 5 and gets 8 - 4
    // = 4 zeros, "<S>" gets one, and an empty string gets four.
    std::size_t pad = 4 * ((s.size() + 1 + 3) / 4) - s.size();
    b.insert(b.end(), pad, 0);
    return *this;
  }
};

TEST(ModeSpec, TheStringsOfTheDefaultsAndOfAnOmittedSubject) {
  CEditorSettings s;
  EXPECT_EQ(s.ModeSpecString(), "10111:<S>,I,you,it,he,she,we,they:1:<O>,it,you,them,us,me,him,her,that");
  // Under these values the words <S> and <O> drop out of the string, but their commas stay, so the
  // pronouns after them keep their places.
  s.m_yakuSyugo = 3;
  s.m_yakuMokuteki = 0;
  EXPECT_EQ(s.ModeSpecString(), "10310:,I,you,it,he,she,we,they:0:,it,you,them,us,me,him,her,that");
  // The changes add up on the same object: the object word stays omitted from the step before,
  // while the subject word appears again, now as Tom.
  s.m_yakuSyugo = 2;
  s.m_iSyugo = 0;
  s.m_sSyugo = "Tom";
  s.m_notShort = 1;
  s.m_useLearn = 0;
  s.m_yakuSiteiru = 3;
  EXPECT_EQ(s.ModeSpecString(), "01230:Tom,I,you,it,he,she,we,they:0:,it,you,them,us,me,him,her,that");
}

TEST(ModeBlock, FiftyTwoAndFiftySixBytesByteForByte) {
  CEditorSettings s;
  // Filled with 0xCC so that a padding byte left unwritten shows up in the comparison.
  Bytes buf(256, 0xCC);
  // Eight integers take 32 bytes, each three-letter word 4 + 4 and the last marker 4: 32 + 8 + 8 +
  // 4 = 52.
  ASSERT_EQ(s.StoreModeBlock(buf.data(), buf.size()), 52);
  Bytes expect = BlockBuilder().i32(0).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(-1).str("<S>").str("<O>").i32(-1).b;
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 52), expect);

  // Four letters and the NUL no longer fit in four bytes, so the word takes 4 + 8 and the block
  // grows to 56.
  s.m_sSyugo = "ABCD";
  s.m_notShort = 1;
  s.m_iMokuteki = 5;
  ASSERT_EQ(s.StoreModeBlock(buf.data(), buf.size()), 56);
  // A fresh object, so the values checked below can only have come from the block.
  CEditorSettings t;
  ASSERT_EQ(t.LoadModeBlock(56, buf.data()), 1);
  EXPECT_EQ(t.m_sSyugo, "ABCD");
  EXPECT_EQ(t.m_notShort, 1);
  EXPECT_EQ(t.m_iMokuteki, 5);
  EXPECT_EQ(t.ModeSpecString(), s.ModeSpecString());
  // An empty word takes 8 bytes, like one of three.
  s.m_sSyugo = "";
  EXPECT_EQ(s.StoreModeBlock(buf.data(), buf.size()), 52);
  EXPECT_EQ(s.StoreModeBlock(buf.data(), 51), 0);  // no room: nothing claimed
}

TEST(ModeBlock, DamagedBlocksChangeNoMember) {
  // Its values differ from the defaults, so a loader that stored fields before finding the damage
  // would be noticed. Each case breaks one thing: the size, a marker or a string count. Count 2
  // over the bytes AAAA fails because the second byte is not a NUL; count 0 fails because even an
  // empty string counts its NUL.
  Bytes good = BlockBuilder().i32(1).i32(3).i32(2).i32(2).i32(0).i32(4).i32(0).i32(-1).str("me").str("you").i32(-1).b;
  struct Case {
    const char* what;
    Bytes block;
    int size;
  } cases[] = {
      {"cut before the last marker", good, 48},
      {"cut inside the integers", good, 20},
      {"nothing", good, 0},
      {"negative size", good, -4},
      {"first marker", BlockBuilder().i32(1).i32(3).i32(2).i32(2).i32(0).i32(4).i32(0).i32(0).str("me").str("you").i32(-1).b, 52},
      {"last marker", BlockBuilder().i32(1).i32(3).i32(2).i32(2).i32(0).i32(4).i32(0).i32(-1).str("me").str("you").i32(7).b, 52},
      {"a length beyond the block",
       BlockBuilder().i32(1).i32(3).i32(2).i32(2).i32(0).i32(4).i32(0).i32(-1).i32(1000000).str("x").str("y").i32(-1).b, 60},
      {"a length that lies", BlockBuilder().i32(1).i32(3).i32(2).i32(2).i32(0).i32(4).i32(0).i32(-1).i32(2).i32(0x41414141).str("y").i32(-1).b, 52},
      {"a zero length", BlockBuilder().i32(1).i32(3).i32(2).i32(2).i32(0).i32(4).i32(0).i32(-1).i32(0).str("y").i32(-1).b, 48},
  };
  for (const Case& c : cases) {
    CEditorSettings s;
    std::string before = s.ModeSpecString();
    EXPECT_EQ(s.LoadModeBlock(c.size, c.block.data()), 0) << c.what;
    EXPECT_EQ(s.ModeSpecString(), before) << c.what;
    // Checked apart from the string, since the string can leave the word out, as the intact block
    // below shows.
    EXPECT_EQ(s.m_sSyugo, "<S>") << c.what;
  }
  CEditorSettings s;
  // The intact block loads, so the refusals above are due to the damage. Its words me and you
  // reach the members even though this mode omits them from the string.
  ASSERT_EQ(s.LoadModeBlock(static_cast<int>(good.size()), good.data()), 1);
  EXPECT_EQ(s.ModeSpecString(), "01320:,I,you,it,he,she,we,they:0:,it,you,them,us,me,him,her,that");
  EXPECT_EQ(s.m_sSyugo, "me");
  EXPECT_EQ(s.m_sMokuteki, "you");
  EXPECT_EQ(s.m_useLearn, 0);
}

TEST(DictionaryBlock, TheDefaultListByteForByteAndBack) {
  CEditorSettings s;
  s.m_dictionaries = {{"/r/dic/user", kDicWrite}, {"基本語辞書", kDicBasic}, {"", kDicEnd}};
  Bytes buf(512, 0xCC);
  // A title, then a path and a kind for each entry: 20 bytes for the title, 20 and 24 for the two
  // dictionaries and 12 for the end entry, 76 in all.
  int n = s.StoreDictionaryBlock(buf.data(), buf.size());
  Bytes expect = BlockBuilder().str("辞書設定").str("/r/dic/user").i32(2).str("基本語辞書").i32(1).str("").i32(0).b;
  ASSERT_EQ(n, static_cast<int>(expect.size()));
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), expect);
  // The end entry: an empty path (L = 1, 8 bytes), then kind 0.
  EXPECT_EQ(Bytes(buf.begin() + n - 12, buf.begin() + n), BlockBuilder().str("").i32(0).b);
  CEditorSettings t;
  ASSERT_EQ(t.LoadDictionaryBlock(n, buf.data()), 1);
  EXPECT_EQ(t.m_dictionaries, s.m_dictionaries);
}

TEST(DictionaryBlock, TwelveEntriesWithoutAnEndGetOneAndDamagedBlocksChangeNothing) {
  CEditorSettings s;
  // Thirteen dictionaries, one more than loading keeps: entries 0 to 11 survive, /d/u12 is dropped
  // and an end entry is added, which makes 13 again.
  for (int i = 0; i < 13; ++i) s.m_dictionaries.push_back({"/d/u" + std::to_string(i), kDicUser});
  s.m_dictionaries.push_back({"", kDicEnd});
  Bytes buf(2048);
  int n = s.StoreDictionaryBlock(buf.data(), buf.size());
  ASSERT_GT(n, 0);
  CEditorSettings t;
  ASSERT_EQ(t.LoadDictionaryBlock(n, buf.data()), 1);
  ASSERT_EQ(t.m_dictionaries.size(), 13u);
  EXPECT_EQ(t.m_dictionaries[11].path, "/d/u11");
  EXPECT_EQ(t.m_dictionaries.back(), (CDicItem{"", kDicEnd}));

  // 44 bytes: a 20-byte title, 12 for /a with its kind and 12 for the end. A size of 22 therefore
  // stops two bytes into the first path's count. In the case of the lying path, the count 9 is
  // followed by another count and then the letters, so its ninth byte is e and not a NUL.
  Bytes good = BlockBuilder().str("辞書設定").str("/a").i32(3).str("").i32(0).b;
  struct Case {
    const char* what;
    Bytes block;
    int size;
  } cases[] = {
      {"cut in the last kind", good, static_cast<int>(good.size()) - 2},
      {"cut in a path", good, 22},
      {"title too long", BlockBuilder().i32(400).str("x").b, 8},
      {"path length lies", BlockBuilder().str("辞書設定").i32(9).str("abcdefgh").i32(3).b, 40},
      {"nothing", good, 0},
  };
  for (const Case& c : cases) {
    CEditorSettings u;
    // A list no block here contains, so both a cleared list and a partly loaded one would be seen.
    u.m_dictionaries = {{"keep", kDicUser}, {"", kDicEnd}};
    EXPECT_EQ(u.LoadDictionaryBlock(c.size, c.block.data()), 0) << c.what;
    EXPECT_EQ(u.m_dictionaries, (std::vector<CDicItem>{{"keep", kDicUser}, {"", kDicEnd}})) << c.what;
  }
}

// Gives the dictionary tests folders of their own and a presenter that records each question and
// replies with the answer set beforehand.
class DictionaryList : public ::testing::Test {
 protected:
  testenv::PrivateFolders folders_;
  RecordingPresenter boxes_;
};

TEST_F(DictionaryList, LoadedFromTheProfileWithTheBasicAndWriteDictionariesSupplied) {
  CEditorSettings s;
  // The root ends in a slash; the paths are joined to it without another.
  s.m_root = "/r/";
  s.LoadDictionaries();
  EXPECT_EQ(s.m_learningDictionary, "/r/dic/learn");
  EXPECT_EQ(s.m_dictionaries,
            (std::vector<CDicItem>{{"/r/dic/user", kDicWrite}, {"基本語辞書", kDicBasic}, {"", kDicEnd}}));

  // A list without kind 1 gets the basic dictionary; with PATH0 but no kind
  // 2 no write dictionary is added.
  ASSERT_TRUE(Profile::Write("DICT", {ProfileValue::Int("KIND0", 3), ProfileValue::Text("PATH0", "/u/a"),
                                      ProfileValue::Int("KIND1", 4), ProfileValue::Text("PATH1", "/u/t"),
                                      ProfileValue::Int("KIND2", 0), ProfileValue::Int("KIND3", 3),
                                      ProfileValue::Text("LearnDic", "/l/learn")}));
  // Reading stops at KIND2 = 0, so KIND3 is ignored; the basic dictionary is then put before the
  // end entry.
  s.LoadDictionaries();
  EXPECT_EQ(s.m_learningDictionary, "/l/learn");
  EXPECT_EQ(s.m_dictionaries, (std::vector<CDicItem>{{"/u/a", kDicUser}, {"/u/t", kDicTechnical},
                                                      {"基本語辞書", kDicBasic}, {"", kDicEnd}}));
  // Saved, it reads back the same.
  s.SaveDictionaries();
  CEditorSettings t;
  t.LoadDictionaries();
  EXPECT_EQ(t.m_dictionaries, s.m_dictionaries);
  // The saved list has four entries, kinds 3, 4, 1 and 0, so the end entry now overwrites the old
  // KIND3 = 3. The default 9 would show if the key were missing.
  EXPECT_EQ(Profile::GetInt("DICT", "KIND3", 9), 0u);
}

TEST_F(DictionaryList, TheSpecAndAMissingWriteDictionaryDeclined) {
  CEditorSettings s;
  s.m_learningDictionary = "P";
  s.m_dictionaries = {{"基本語辞書", kDicBasic}, {folders_.root() + "/Q", kDicWrite}, {"", kDicEnd}};
  std::string spec;
  s.BuildDictionarySpec(&spec, 1, 1);  // no check
  // Each entry is a tab, a letter and its path; the basic dictionary has the letter alone.
  EXPECT_EQ(spec, "\tLP\tS\tW" + folders_.root() + "/Q");
  EXPECT_TRUE(boxes_.boxes.empty());

  // The file is missing: asked (40413 with its path); No takes it off the list.
  s.m_dictionaries = {{"/u/a", kDicUser}, {folders_.root() + "/Q", kDicWrite}, {"/o/t", kDicTechnical},
                      {"/x", kDicMissing}, {"", kDicEnd}};
  // Must be set before the call, because the question is asked and answered inside it.
  boxes_.answer = IDNO;
  s.BuildDictionarySpec(&spec, 0, 0);
  // An entry that is declined or of kind kDicMissing still leaves its tab, hence the two tabs
  // before O and the one at the end.
  EXPECT_EQ(spec, "\tU/u/a\t\tO/o/t\t");
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"ユーザ辞書(" + folders_.root() + "/Q)は見つかりません。作成しますか？"});
  // Only the declined dictionary left the list; the kDicMissing entry and the end entry are still
  // there.
  EXPECT_EQ(s.m_dictionaries.size(), 4u);
  // Yes keeps it; the server creates it. A file that exists is not asked for.
  s.m_dictionaries.insert(s.m_dictionaries.begin(), {folders_.root() + "/Q", kDicWrite});
  boxes_.answer = IDYES;
  s.BuildDictionarySpec(&spec, 0, 0);
  EXPECT_EQ(spec, "\tW" + folders_.root() + "/Q\tU/u/a\tO/o/t\t");
  // The list holds the path without an extension; the file looked for is that path with .jdc.
  ASSERT_TRUE(plat::writeFileAtomic(folders_.root() + "/Q.jdc", "x"));
  // Drops the earlier questions, so an empty list afterwards means that the last call asked
  // nothing.
  boxes_.boxes.clear();
  s.BuildDictionarySpec(&spec, 0, 0);
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
