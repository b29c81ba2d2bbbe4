// The word histories of the dictionary windows, trimming, the look-up
// direction and cuts on a character boundary, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict/lookup.h"
#include "dict_ui/word_lists.h"

namespace {

using Words = std::vector<std::string>;

// The list runs newest first, so front() is the last word added and back() the next to drop out
// once 33 are held.
TEST(HeadwordList, MovesRepeatsToTheTopAndKeepsAtMost33) {
  Words list;
  dict::AddToHeadwordList(list, "eat");
  dict::AddToHeadwordList(list, "食べる");
  dict::AddToHeadwordList(list, "eat");
  EXPECT_EQ(list, (Words{"eat", "食べる"}));
  dict::AddToHeadwordList(list, "eat");   // already on top: nothing
  dict::AddToHeadwordList(list, "");      // ignored
  EXPECT_EQ(list, (Words{"eat", "食べる"}));
  list.clear();
  for (int i = 1; i <= 34; ++i) dict::AddToHeadwordList(list, "w" + std::to_string(i));
  // ASSERT rather than EXPECT, because front() and back() below are undefined on an empty vector.
  ASSERT_EQ(list.size(), 33u);
  EXPECT_EQ(list.front(), "w34");
  EXPECT_EQ(list.back(), "w2");   // the first word is gone
  // A listed word moves without anything leaving.
  dict::AddToHeadwordList(list, "w10");
  EXPECT_EQ(list.size(), 33u);
  EXPECT_EQ(list.front(), "w10");
}

// One lookup object carries the history from run to run. Run 0 leaves {eat, run0}; run 1 puts run1
// on top, then "eat" moves above it, giving {eat, run1, run0}.
TEST(HeadwordList, ThreeRunsOfTheWindowReopenTheLastListWithoutGrowing) {
  dict::CDicLookup lookup(nullptr);
  Words expected;
  for (int run = 0; run < 3; ++run) {
    Words list = dict::HeadwordListFromHistory(lookup);
    EXPECT_EQ(list, expected) << run;
    dict::AddToHeadwordList(list, "run" + std::to_string(run));
    dict::AddToHeadwordList(list, "eat");
    dict::SaveHeadwordList(lookup, list);
    expected = list;
    // Saving has to replace the stored history: if it appended, run 1 would count 2 + 3 = 5 words
    // instead of 3.
    EXPECT_EQ(lookup.GetHistoryCount(), static_cast<int>(list.size())) << run;
  }
  EXPECT_EQ(expected, (Words{"eat", "run2", "run1", "run0"}));
}

// Words match whole and by exact case, so "abc" leaves "ABC" in the list as a separate item.
TEST(ReferHistory, OnlyAnEqualItemMoves) {
  struct Case {
    Words before;
    const char* word;
    Words after;
  };
  const std::vector<Case> cases = {
      {{}, "abc", {"abc"}},
      {{"abc"}, "abc", {"abc"}},
      {{"abc", "x"}, "ab", {"ab", "abc", "x"}},   // "abc" only begins with "ab": it stays
      {{"x", "ab", "abc"}, "ab", {"ab", "x", "abc"}},
      {{"ABC"}, "abc", {"abc", "ABC"}},
  };
  for (const Case& c : cases) {
    Words list = c.before;
    dict::MoveToTop(list, c.word);
    EXPECT_EQ(list, c.after) << c.word;
  }
}

TEST(ReferHistory, TextKeepsTheItemsEndingWithinItsFirst1024Bytes) {
  EXPECT_EQ(dict::HistoryToText({"a", "食べる"}), "a\n食べる\n");
  EXPECT_EQ(dict::HistoryFromText("a\nb\nc"), (Words{"a", "b"}));   // no last line feed: dropped
  EXPECT_EQ(dict::HistoryFromText(""), Words{});
  Words many;
  for (int i = 0; i < 200; ++i) many.push_back("word" + std::to_string(1000 + i));   // 9 bytes each
  Words back = dict::HistoryFromText(dict::HistoryToText(many));
  // Eight letters and a line feed make 9 bytes, so 113 items end at byte 1017; the 114th would end
  // at 1026, past the limit, and is dropped whole.
  ASSERT_EQ(back.size(), 1024u / 9);
  EXPECT_EQ(back.front(), "word1000");
  EXPECT_EQ(back.back(), "word" + std::to_string(1000 + 1024 / 9 - 1));
}

TEST(WordRules, TrimmingDirectionAndCuts) {
  // Blanks and tabs go from both ends only; those between the words of a phrase stay.
  EXPECT_EQ(dict::TrimBlanks(" \t eat \t"), "eat");
  EXPECT_EQ(dict::TrimBlanks("take care of"), "take care of");
  EXPECT_EQ(dict::TrimBlanks(" \t "), "");
  struct Dir {
    const char* word;
    int count;
    int kind;
  };
  const std::vector<Dir> dirs = {
      {"eat", 0, dict::kQueryEJ},   {"食べる", 3, dict::kQueryJE}, {"ｶﾞｯｺｳ", 5, dict::kQueryJE},
      {"a漢", 1, dict::kQueryJE},   {"", 0, dict::kQueryEJ},       {"take care of", 0, dict::kQueryEJ},
  };
  // A single Japanese character is enough for kQueryJE, as "a漢" shows. In half-width katakana the
  // voicing mark counts as a character of its own, hence 5 for "ｶﾞｯｺｳ".
  for (const Dir& d : dirs) {
    EXPECT_EQ(dict::dicCountJapaneseChars(d.word), d.count) << d.word;
    EXPECT_EQ(dict::LookupDirection(d.word), d.kind) << d.word;
  }
  std::string jp = "あいうえおかきくけこさしすせそたちつてとなにぬねの";   // 50 bytes
  EXPECT_EQ(dict::CutOnCharBoundary(jp, 32).size(), 32u);
  EXPECT_EQ(dict::CutOnCharBoundary(jp, 33).size(), 32u);   // never half a character
  // The leading single byte shifts the pairs: 1 + 15 * 2 = 31, and a sixteenth character would end
  // at byte 33.
  EXPECT_EQ(dict::CutOnCharBoundary("a" + jp, 32).size(), 31u);
  EXPECT_EQ(dict::CutOnCharBoundary("abc", 32), "abc");
}

}  // namespace
