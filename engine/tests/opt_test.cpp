/*
 * Checks the option store behind opt.h: subject and object lists given as comma-separated text,
 * the entry selected in each, the mode flags, and a temporary override of the subject. The
 * settings are shared state reached through free functions, so the OptTest fixture resets them
 * around each test. The override tests set a list, apply a code, read the getters, and then pass
 * -1 to return to the earlier settings. optSplitList works on buffers given by its caller, so its
 * test needs no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/opt.h"

namespace {

class OptTest : public ::testing::Test {
 protected:
  void SetUp() override { optReset(); }
  void TearDown() override { optReset(); }
};

// The list has no separate length and ends at a null pointer. The entries are copied into strings,
// so they can be compared as whole values.
std::vector<std::string> entries(const char* const* list) {
  std::vector<std::string> out;
  for (int i = 0; list[i]; ++i) out.emplace_back(list[i]);
  return out;
}

// After a reset the contraction flag is 1 while the word is still "cannot". It becomes "can't"
// once optSetContraction(1) is called, so the getter does not work it out from the flag.
TEST_F(OptTest, StartsWithDefaults) {
  EXPECT_STREQ(optGetSubject(), "I");
  EXPECT_STREQ(optGetObject(), "it");
  EXPECT_EQ(entries(optGetSubjectList()), std::vector<std::string>{"I"});
  EXPECT_EQ(optGetSubjectMode(), 1);
  EXPECT_EQ(optGetAspectMode(), 1);
  EXPECT_EQ(optGetContraction(), 1);
  EXPECT_STREQ(optGetCannot(), "cannot");
  EXPECT_EQ(optGetMorphFlag(), 1);
  EXPECT_EQ(optSubjectIsExplicit(), 0);
  EXPECT_EQ(optObjectIsExplicit(), 0);
}

// Matching is case-sensitive: "we" is first person plural, but "We" falls back to third person
// singular, as do null, empty and unknown texts.
TEST_F(OptTest, PronounTableIsExact) {
  struct Case {
    const char* text;
    int person, number;
  } cases[] = {{"I", 1, 1},    {"we", 1, 2},   {"you", 2, 1},  {"it", 3, 1},   {"he", 3, 1},
               {"she", 3, 1},  {"they", 3, 2}, {"They", 3, 1}, {"We", 3, 1},   {nullptr, 3, 1},
               {"", 3, 1},     {"dog", 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(optPronounPerson(c.text), c.person) << (c.text ? c.text : "NULL");
    EXPECT_EQ(optPronounNumber(c.text), c.number) << (c.text ? c.text : "NULL");
  }
}

// An index past the end selects the last entry and a negative one selects the first. Empty entries
// count: "" is a list of one, and in "a,,b" index 1 selects the empty middle entry.
TEST_F(OptTest, SelectedEntryIsClamped) {
  struct Case {
    int n;
    const char* list;
    int count;
    const char* current;
  } cases[] = {{5, "he,she", 2, "she"}, {-2, "he,she", 2, "he"}, {1, "he,she", 2, "she"},
               {0, "", 1, ""},          {2, "a,,b", 3, "b"},     {1, "a,,b", 3, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(optSetSubjects(c.n, c.list), c.count) << c.list << " " << c.n;
    EXPECT_STREQ(optGetSubject(), c.current) << c.list << " " << c.n;
    EXPECT_EQ(optSetObjects(c.n, c.list), c.count);
    EXPECT_STREQ(optGetObject(), c.current);
  }
}

// Entries s0 to s17 are split off one by one, and the nineteenth keeps the remaining text with its
// commas. Index 30 is clamped to that last entry.
TEST_F(OptTest, LongListKeepsNineteenEntriesWithTheRestInTheLast) {
  std::string list;
  for (int i = 0; i < 25; ++i) list += (i ? "," : "") + std::string("s") + std::to_string(i);
  EXPECT_EQ(optSetSubjects(30, list.c_str()), 19);
  std::vector<std::string> got = entries(optGetSubjectList());
  ASSERT_EQ(got.size(), 19u);
  EXPECT_EQ(got[0], "s0");
  EXPECT_EQ(got[17], "s17");
  EXPECT_EQ(got[18], "s18,s19,s20,s21,s22,s23,s24");
  EXPECT_EQ(std::string(optGetSubject()), got[18]);
}

TEST(OptSplitListTest, CutsAtTheBufferAndTheEntryLimit) {
  char buffer[8];
  char* slots[4];
  // Seven bytes are kept: "ab,cd,e".
  EXPECT_EQ(optSplitList("ab,cd,ef,gh", buffer, sizeof buffer, slots, 4), 3);
  EXPECT_STREQ(slots[0], "ab");
  EXPECT_STREQ(slots[1], "cd");
  EXPECT_STREQ(slots[2], "e");
  EXPECT_EQ(slots[3], nullptr);
  // One slot is reserved for the closing null pointer, so three slots hold two entries and "y,z"
  // stays unsplit.
  EXPECT_EQ(optSplitList("x,y,z", buffer, sizeof buffer, slots, 3), 2);
  EXPECT_STREQ(slots[1], "y,z");
  EXPECT_EQ(slots[2], nullptr);
  EXPECT_EQ(optSplitList(nullptr, buffer, sizeof buffer, slots, 3), 1);
  EXPECT_STREQ(slots[0], "");
}

// The input has to be longer than kOptListSize - 1 characters for this to test the cut.
TEST_F(OptTest, LongListTextIsCutToTheBuffer) {
  std::string list(400, 'x');
  EXPECT_EQ(optSetSubjects(0, list.c_str()), 1);
  EXPECT_EQ(std::string(optGetSubject()), std::string(kOptListSize - 1, 'x'));
}

TEST_F(OptTest, ContractionChoosesTheNegativeAbilityWord) {
  optSetContraction(1);
  EXPECT_STREQ(optGetCannot(), "can't");
  optSetContraction(0);
  EXPECT_STREQ(optGetCannot(), "cannot");
  EXPECT_EQ(optGetContraction(), 0);
}

// Code 15 selects entry 0, replaces its text with an empty string and sets mode 3. Undoing it has
// to restore three things: the text "I", mode 2 and the selection of index 2, "she".
TEST_F(OptTest, OverrideFifteenBlanksTheFirstSubjectUntilUndone) {
  optSetSubjects(2, "I,he,she");
  optSetSubjectMode(2);
  EXPECT_EQ(optApplyOverride(15), 0);
  EXPECT_EQ(optGetSubjectMode(), 3);
  EXPECT_STREQ(optGetSubject(), "");
  EXPECT_STREQ(optGetSubjectList()[0], "");
  EXPECT_EQ(optSubjectIsExplicit(), 1);
  EXPECT_EQ(optApplyOverride(-1), -1);
  EXPECT_STREQ(optGetSubjectList()[0], "I");
  EXPECT_EQ(optGetSubjectMode(), 2);
  EXPECT_STREQ(optGetSubject(), "she");
}

// Small codes are one-based entry numbers and return the index: code 3 gives 2 and selects "he".
// Codes 4 and 9 lie past the three entries, so they still return code - 1 but leave "we" selected
// and not explicit. Code 14 keeps the subject too, but sets mode 2 and marks it explicit. Zero and
// negative codes apply nothing.
TEST_F(OptTest, OverrideCodes) {
  struct Case {
    int code;
    int result;
    int mode;             // subject mode while the override is in force
    const char* subject;  // subject while the override is in force
    int explicitSubject;
  } cases[] = {
      {0, -1, 1, "we", 0},  {-1, -1, 1, "we", 0}, {-7, -1, 1, "we", 0}, {14, 14, 2, "we", 1},
      {1, 0, 1, "I", 1},    {3, 2, 1, "he", 1},   {4, 3, 1, "we", 0},   {9, 8, 1, "we", 0},
  };
  for (const Case& c : cases) {
    // Starting from the middle entry makes a move to either side visible, and also shows that the
    // undo returns to it.
    optSetSubjects(1, "I,we,he");
    optSetSubjectMode(1);
    EXPECT_EQ(optApplyOverride(c.code), c.result) << c.code;
    EXPECT_EQ(optGetSubjectMode(), c.mode) << c.code;
    EXPECT_STREQ(optGetSubject(), c.subject) << c.code;
    EXPECT_EQ(optSubjectIsExplicit(), c.explicitSubject) << c.code;
    optApplyOverride(-1);
    EXPECT_EQ(optGetSubjectMode(), 1) << c.code;
    EXPECT_STREQ(optGetSubject(), "we") << c.code;
    EXPECT_EQ(optSubjectIsExplicit(), 0) << c.code;
  }
}

// No -1 is passed between the codes, so each call must first undo the one before. Otherwise the
// blank from code 15 would remain in entry 0, and the final undo would return to an overridden
// entry instead of "I".
TEST_F(OptTest, NewOverrideUndoesThePreviousOne) {
  optSetSubjects(0, "I,he,she");
  optApplyOverride(3);
  EXPECT_STREQ(optGetSubject(), "she");
  optApplyOverride(15);
  EXPECT_STREQ(optGetSubject(), "");
  optApplyOverride(2);
  EXPECT_STREQ(optGetSubjectList()[0], "I");
  EXPECT_STREQ(optGetSubject(), "he");
  optApplyOverride(-1);
  EXPECT_STREQ(optGetSubject(), "I");
}

// The first entry saved by the override belongs to the old list, so undoing must not write "I"
// over "you". The selection does go back to the saved index 0, which is why the subject is "you"
// although the new list was set with index 1.
TEST_F(OptTest, NewListDuringOverrideKeepsItsOwnFirstEntry) {
  optSetSubjects(0, "I,he");
  optApplyOverride(15);
  optSetSubjects(1, "you,they");
  optApplyOverride(-1);
  EXPECT_EQ(entries(optGetSubjectList()), (std::vector<std::string>{"you", "they"}));
  EXPECT_STREQ(optGetSubject(), "you");
}

// What counts is the selected entry, not the list: the same list is explicit at "them" and not at
// "it".
TEST_F(OptTest, ObjectExplicitUnlessIt) {
  optSetObjects(1, "it,them");
  EXPECT_EQ(optObjectIsExplicit(), 1);
  optSetObjects(0, "it,them");
  EXPECT_EQ(optObjectIsExplicit(), 0);
}

}  // namespace
