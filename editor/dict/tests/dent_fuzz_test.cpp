// Damaged input: vocabulary texts, entry lines and entry images from
// outside are read without reading outside a table, without allocating
// more than the text justifies, and leave every entry valid.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "dict_entry/entry_buf.h"
#include "dict_entry/entry_layout.h"
#include "layout_fixture.h"
#include "platform/sjis.h"

namespace {

// Swaps in vocabulary texts, good and damaged, then runs parse, commit, delete, format and layout
// calls against them and checks the entries with dicEntryCheck. The vocabulary is shared by the
// whole process, so load frees the current one before reading the next. Damaged text still has to
// load with result 0; what could not be used shows up later as failed look-ups. The random
// generators have fixed seeds, so a failing round can be repeated.
void load(const std::string& text) {
  dentFreeSchema();
  ASSERT_EQ(dentLoadSchema(text.data(), static_cast<int>(text.size())), 0);
}

class DentFuzz : public ::testing::Test {
 protected:
  void TearDown() override {
    // loadEngineSchema returns at once while a vocabulary is loaded, so without this call the
    // damaged one would stay for later tests.
    dentFreeSchema();
    denttest::loadEngineSchema();
  }
};

TEST_F(DentFuzz, DamagedVocabularyTextsLoadWhatHoldsTogether) {
  const std::string good = denttest::engineSchema();
  // Counts beyond the rows, far beyond the text, or negative.
  load("NV2000000000\nNK99999\nNS2000000000\nNA-4\nVhuman HUM 1 0 0 1 0 0\nK  0 0 0\nKkind KIND 1 1 1\n\n");
  // The counts claim billions of rows, but memory has to follow the short text, which holds one
  // value and two kinds.
  EXPECT_LT(dentSchemaBytes(), 4096);
  int id = 0;
  EXPECT_EQ(dentLookupValue("HUM", &id), 1);
  EXPECT_EQ(id, 1);
  // Ids and kind indexes out of range; fields missing or not numbers; an
  // alias to no row; no closing line.
  load("NV4\nNK2\nNS200\nNA3\n"
       "Vlabel A 1 0 0 1 0 0\nVfar B 9 0 0 1 0 0\nVneg C -1 0 0 1 0 0\nVkind D 2 0 0 77 0 0\n"
       "Vshort E 3\nVword F x 0 0 1 0 0\n"
       "Kk KIND 1 1 1\nKfar FAR 5 0 0\n"
       "AALIAS 1\nABAD 999\nANEG -3\n"
       "Vlabel G 3 0 0 1 0 0");
  EXPECT_EQ(dentLookupValue("A", &id), 1);
  for (const char* gone : {"B", "C", "D", "E", "F", "G", "BAD", "NEG"}) EXPECT_EQ(dentLookupValue(gone, &id), 0) << gone;
  EXPECT_EQ(dentLookupValue("ALIAS", &id), 1);
  // Row 2 was dropped for its kind 77, so its id reads as kind 0. Id 3 has no code, because E
  // lacks fields and G has no line end.
  EXPECT_EQ(dentValueKind(2), 0);
  EXPECT_EQ(dentValueCode(3), nullptr);
  EXPECT_EQ(dentLookupKindId("FAR"), 0);
  // A full string space gives empty names, never text past it.
  load("NS4\nNV3\nNK2\nVlabel LONGCODE 1 0 0 1 0 0\nVx Y 2 0 0 1 0 0\nKk K 1 1 2\n\n");
  // Eight characters do not fit a string space of 4, so the code cannot be found.
  EXPECT_EQ(dentLookupValue("LONGCODE", &id), 0);
  // Every prefix of a good text, and bytes flipped in it.
  std::mt19937 rng(7);
  for (std::size_t n = 0; n < good.size(); n += 97) {
    load(good.substr(0, n));
    // Allows 40 bytes for each byte of text plus 64: a prefix of 97 bytes may take 3944, the empty
    // one 64.
    EXPECT_LE(dentSchemaBytes(), 40L * static_cast<long>(n) + 64);
    denttest::EntryPtr e = denttest::newEntry();
    dentParseLine(e.get(), "*食べる/V/UL/", 0);
    EXPECT_EQ(common::dicEntryCheck(*e), 0);
  }
  for (int round = 0; round < 50; ++round) {
    // Starts from the good text each round, so damage does not build up.
    std::string bad = good;
    for (int k = 0; k < 40; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    load(bad);
    denttest::EntryPtr e = denttest::newEntry();
    if (dentParseLine(e.get(), "*食べる/V/UL/", 0) == kDentLineGroup) dentCommitGroup(e.get());
    dentParseLine(e.get(), "+ 1/HUM/が 2/CON/を", e->groups[0].pos);
    EXPECT_EQ(common::dicEntryCheck(*e), 0);
  }
}

TEST_F(DentFuzz, RulesAreUsedOnlyWhenTheVocabularyGivesTheirIds) {
  std::string text = denttest::engineSchema();
  load(text);
  EXPECT_TRUE(dentRulesUsable());
  // "V" and "D" trade codes: the rules' ids would name other values.
  std::size_t v = text.find(" V 5 "), d = text.find(" D 8 ");
  ASSERT_NE(v, std::string::npos);
  ASSERT_NE(d, std::string::npos);
  // Swapping two one-letter codes keeps every length and row intact, so only the meaning of the
  // ids changes.
  text[v + 1] = 'D';
  text[d + 1] = 'V';
  load(text);
  EXPECT_FALSE(dentRulesUsable());
  denttest::EntryPtr e = denttest::newEntry();
  EXPECT_EQ(dentParseLine(e.get(), "*食べる/V/UL/", 0), 0);
  EXPECT_EQ(dentLastError(), 16);
  // The parser has just refused the line, so the headword is set by hand before adding a group
  // directly is tried.
  e->head = static_cast<int16_t>(udAddString(e.get(), "食べる"));
  EXPECT_EQ(dentAddGroup(e.get(), 0), -1);
  EXPECT_EQ(dentLastError(), 15);
}

TEST_F(DentFuzz, RandomLinesLeaveTheEntryValid) {
  denttest::loadEngineSchema();
  const char* pieces[] = {"*", "+", "=", " ", "/", ",", "=", ":", "|", "(", ")", "\"", "'", "@", "^", "$", "1", "2",
                          "3", "12345", "HUM", "CON", "V", "N", "A", "E_V", "IT=", "DE=", "UNIT=", "が", "を", "本",
                          "eat", "\x80", "\xFD", "\x81", "\xFF", "食べる", "ＡＢ", "（", "＝", "C", "PL", "that"};
  std::mt19937 rng(11);
  // One entry lives through all rounds, so each line meets whatever the earlier ones left behind.
  denttest::EntryPtr e = denttest::newEntry();
  // The loop reads and edits group 0, so it has to exist first.
  ASSERT_EQ(dentParseLine(e.get(), "*食べる/V/UL/", 0), kDentLineGroup);
  ASSERT_EQ(dentCommitGroup(e.get()), 0);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) line += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    int r = dentParseLine(e.get(), line.c_str(), e->groups[0].pos);
    // Gives indexes from -1 to 2. The cast comes before the subtraction, as an unsigned 0 - 1
    // would wrap.
    if (r == kDentLinePattern) dentCommitPattern(e.get(), 0, static_cast<int>(rng() % 4) - 1);
    if (r == kDentLineEquivalent) dentCommitEquivalent(e.get(), 0, static_cast<int>(rng() % 3), -1);
    if (r == kDentLineGroup) dentCommitGroup(e.get());
    if (round % 7 == 0) dentDeletePattern(e.get(), 0, static_cast<int>(rng() % 3));
    ASSERT_EQ(common::dicEntryCheck(*e), 0) << round;
    for (int p = 0; p < 3; ++p) {
      std::string text = dentFormatPattern(e.get(), 0, p);
      // What is formatted from the first pattern must parse again as a pattern, in a fresh entry
      // with the same part of speech.
      if (p == 0 && !text.empty()) {
        denttest::EntryPtr f = denttest::newEntry();
        ASSERT_EQ(dentParseLine(f.get(), "*食べる/V/UL/", 0), kDentLineGroup);
        dentCommitGroup(f.get());
        std::string shown;
        // Converts the line to UTF-8 for the failure message alone.
        plat::sjisToUtf8(text, shown, true);
        ASSERT_EQ(dentParseLine(f.get(), text.c_str(), e->groups[0].pos), kDentLinePattern)
            << shown << " error " << dentLastError();
      }
      for (int q = 0; q < 3; ++q) dentFormatEquivalent(e.get(), 0, p, q);
    }
  }
}

TEST_F(DentFuzz, DamagedImagesAreRefusedOrLaidOutSafely) {
  denttest::loadEngineSchema();
  std::vector<uint8_t> good = denttest::imageOf(
      {"*食べる:たべる/V/UL/", "+ (1/HUM/が) 2/CON/を 3/本/に", "= 1 eat/V/IT=ate,eaten,eating,eats/PAS/ (at/P/ 2) 3",
       "*食べる/N/", "+ $/HUM/", "= @^food/N/IT=foods/DE=x/C/AN/", "= 'a \"b\"'/N/"});
  denttest::FakeServer server;
  CDicEntryLayout layout;
  layout.SetServer(&server);
  std::mt19937 rng(5);
  int accepted = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bad = good;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    CDicEntryBuf buf;
    // A refused image ends the round; only accepted ones go on to the layout.
    if (buf.LoadBlock(bad.data(), static_cast<int>(bad.size())) != 0) continue;
    ++accepted;
    // The layout gets its images from the server by headword, so the damaged bytes are placed
    // there.
    server.entries["食べる"] = bad;
    for (int request : {0x11, 0x12}) {
      int n = layout.Build("食べる", request);
      // The index runs up to n itself, and even that one must give a text, not null.
      for (int i = 0; i <= n; ++i) ASSERT_NE(layout.GetLineText(i), nullptr);
      std::vector<char> text(32000);
      layout.FormatReference(text.data(), text.size());
    }
  }
  // If every image were refused, the layout checks above would never have run.
  EXPECT_GT(accepted, 0);
}

}  // namespace
