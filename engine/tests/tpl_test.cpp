// Template slots of a sentence and the word that stands for the template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mem.h"
#include "engine/tpl.h"
#include "engine/wordnode.h"

namespace {

// Runs tplParse on a sentence and a template, then checks the slots it records in the global gTpl
// and the phrase tplBuildSlots makes from them. The build gets only the template text, so a
// successful parse of the same template has to come first. The sentence is copied into the fixture
// because text_ may go on pointing into it after parse returns; a second parse replaces both.
// Working memory is released after each test, so no built phrase outlives its test.
class TemplateTest : public ::testing::Test {
 protected:
  void TearDown() override { memWorkFree(); }
  int parse(const std::string& sentence, const std::string& templ) {
    sentence_ = sentence;
    text_ = sentence_.c_str();
    return tplParse(sentence_.c_str(), templ.c_str(), &text_, ends_);
  }
  // The words of the template's single translation: literal texts, or
  // "#n:codes" for the word of slot n.
  static std::vector<std::string> wordsOf(const PhraseNode* p) {
    std::vector<std::string> v;
    const WordTranslation& t = p->word->senses[0].translations[0];
    for (int i = 0; i < t.wordCount; ++i) {
      const WordEnglish& w = t.words[i];
      // A null info is what tells a slot's word from literal text; such a word carries its slot
      // number in caseNo.
      if (w.info) {
        v.push_back(w.info->text);
        continue;
      }
      std::string s = "#";
      s += std::to_string(w.caseNo);
      s += ':';
      for (int g = 0; g < w.generationCount; ++g) {
        if (g) s += ',';
        s += std::to_string(w.generation[g]);
      }
      v.push_back(s);
    }
    return v;
  }
  std::string sentence_;
  const char* text_ = nullptr;
  short ends_[kTplSlotMax] = {};
};

TEST_F(TemplateTest, DearSirGivesThreeWords) {
  const std::string templ = "Dear <$name=Sir>, thanks.";
  // The Japanese characters take two bytes each: "<$name=" is 7 bytes and the value 6, so the
  // value ends at 13. In the template, "Dear " and "<$name=" put the default text "Sir" at 12.
  ASSERT_EQ(parse("<$name=山田様>", templ), 1);
  EXPECT_STREQ(text_, "       山田様 ");  // only the value keeps its bytes
  EXPECT_EQ(gTpl.slots[0].valueOffset, 7);
  EXPECT_EQ(gTpl.slots[0].valueLength, 6);
  EXPECT_EQ(gTpl.slots[0].templateOffset, 12);
  EXPECT_EQ(gTpl.slots[0].templateLength, 3);
  EXPECT_EQ(ends_[0], 13);
  PhraseNode* p = tplBuildSlots(templ.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cls, 16);
  EXPECT_EQ(p->word->pos, 16);
  ASSERT_EQ(p->word->senseCount, 1);
  EXPECT_EQ(p->word->senses[0].caseSlotCount, 1);
  EXPECT_EQ(p->word->senses[0].caseSlots[0].fillerPos, 16);
  // The literal words keep the slot's markup on both sides; only the default "Sir" gives way to
  // the slot word.
  EXPECT_EQ(wordsOf(p), (std::vector<std::string>{"Dear <$name=", "#1:9999", ">, thanks."}));
}

TEST_F(TemplateTest, SlotsAreWalkedInTemplateOrderWithOptionCodes) {
  const std::string templ = "To <$b/pl>: <$a/noart/obj=x> end";
  // Slots are numbered by the sentence, so a is 1 and b is 2, while the words follow the template.
  // A template slot without '=' gets one added in the literal before its word: "<$b/pl>" becomes
  // "<$b/pl=".
  ASSERT_EQ(parse("<$a=本> <$b=猫>", templ), 2);
  PhraseNode* p = tplBuildSlots(templ.c_str());
  // Slot b comes first in the template but is the second slot of the sentence.
  EXPECT_EQ(wordsOf(p), (std::vector<std::string>{"To <$b/pl=", "#2:9999,23", ">: <$a/noart/obj=", "#1:9999,29,30,26",
                                                  "> end"}));
}

TEST_F(TemplateTest, NameMayBeFollowedByADigitButNotALetter) {
  EXPECT_EQ(parse("<$a=x>", "<$a1=y>"), 1);
  EXPECT_EQ(parse("<$a=x>", "<$ab=y>"), -4005);
}

struct ErrorCase {
  const char* name;
  const char* sentence;
  const char* templ;
  int expected;
};

TEST_F(TemplateTest, Errors) {
  // A sentence without slots gives 0, not an error. A name that finds no complete template slot
  // gives -4005, malformed slot syntax or options -4006.
  const ErrorCase cases[] = {
      {"no slot", "普通の文", "<$a>", 0},
      {"name not in the template", "<$zz=x>", "<$a>", -4005},
      {"template slot without '>'", "<$a=x>", "<$a=y", -4005},
      {"slot without '='", "<$a x>", "<$a>", -4006},
      {"value without '>'", "<$a=x", "<$a>", -4006},
      {"'<$' inside a value", "<$a=x<$b>", "<$a> <$b>", -4006},
      {"unknown option", "<$a=x>", "<$a/big>", -4006},
      {"bad byte after an option", "<$a=x>", "<$a/plx>", -4006},
      {"upper-case option", "<$a=x>", "<$a/DEF>", 1},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.sentence, c.templ), c.expected);
  }
}

TEST_F(TemplateTest, OverlongNamesAreSkipped) {
  const std::string longName = "<$" + std::string(249, 'n') + "=x>";
  EXPECT_EQ(parse(longName, "<$a>"), -4005);  // nothing recorded
  // The skipped slot is 2 + 249 + 3 = 254 bytes, so the value of the next one starts at 254 + 4 =
  // 258. A name of 248 bytes is the longest accepted.
  EXPECT_EQ(parse(longName + "<$a=y>", "<$a>"), 1);
  EXPECT_EQ(gTpl.slots[0].valueOffset, static_cast<short>(longName.size() + 4));
  const std::string longest = "<$" + std::string(248, 'n') + "=x>";
  EXPECT_EQ(parse(longest, "<$" + std::string(248, 'n') + ">"), 1);
}

TEST_F(TemplateTest, NineSlotsAreTooMany) {
  std::string s;
  // Repeating a name is allowed: each occurrence in the sentence takes a slot of its own.
  for (int i = 0; i < 8; ++i) s += "<$a=x>";
  EXPECT_EQ(parse(s, "<$a>"), 8);
  EXPECT_EQ(parse(s + "<$a=y>", "<$a>"), -4008);
}

TEST_F(TemplateTest, ValueEndIgnoresTrailingBlanks) {
  // The value starts at 4 and its one character ends at 6; the ASCII and full-width blanks before
  // '>' are not counted.
  ASSERT_EQ(parse("<$a=本 　 >", "<$a>"), 1);
  EXPECT_EQ(ends_[0], 6);
}

TEST_F(TemplateTest, HelpersAndNoSlots) {
  EXPECT_EQ(tplSkipSpace("  \tab", 0), 3);
  EXPECT_EQ(tplSkipSpace("", 0), 0);
  EXPECT_EQ(tplTrimEnd("ab \t ", 5), 2);
  EXPECT_EQ(tplTrimEnd("   ", 3), 0);
  // The build takes its slot count from gTpl, so clearing it is enough to get no phrase.
  gTpl.count = 0;
  EXPECT_EQ(tplBuildSlots("x"), nullptr);
}

}  // namespace
