// The entry model over the engine's own vocabulary: names, line parsing,
// commits and the lines written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "dent_fixture.h"

namespace {

using denttest::DentTest;
using denttest::value;

// A lookup answers 0 for a name it does not know, so a nonzero id is the proof that the name
// resolved. The loop prints n on failure because the expectation itself does not say which name
// was meant.
TEST_F(DentTest, EveryNameAndEveryRegistrationCodeResolves) {
  // "ARTICLE" is no kind of this vocabulary: it stays 0.
  for (int n = 0; n < DN_COUNT_OF_NAMES; ++n) EXPECT_EQ(dentNameId(DentName(n)) != 0, n != DN_ARTICLE) << n;
  EXPECT_EQ(dentNameId(DN_ARTICLE), 0);
  EXPECT_TRUE(dentRulesUsable());
  // Codes the registration dialog writes; "P" is the English "E_P".
  for (const char* code : {"HUM", "CON", "ABS", "TIM", "LOC", "XORG", "XCON", "XABS", "XLOC", "XTIM", "UC", "C",
                           "PL", "N", "V", "A", "D", "JSKAK", "JSTAI", "E_P"})
    EXPECT_NE(value(code), 0) << code;
  // A nonzero value would not show that a code sits under the right kind, so the conjugation codes
  // are compared by kind: all of them must belong to DN_IT.
  for (const char* conj : {"OO", "UL", "K5", "G5", "S5", "T5", "N5", "B5", "M5", "R5", "W5", "K1", "K2", "K3", "S1",
                           "S2", "Z1", "A1", "D1", "DN", "D3"})
    EXPECT_EQ(dentValueKind(value(conj)), dentNameId(DN_IT)) << conj;
  // Kinds by code or by label; values by code, label or alias.
  EXPECT_EQ(dentLookupKindId("FEAT"), dentNameId(DN_FEAT));
  // The label has to lead to the same id as the code FEAT, since a caller may hold either one.
  EXPECT_EQ(dentLookupKindId("意味素性"), dentNameId(DN_FEAT));
  EXPECT_EQ(value("人間"), value("HUM"));
  EXPECT_EQ(value("D2"), value("D1"));  // alias
  // A failed value lookup returns 0 and leaves 6 as the last error, the same code that "+
  // 1/NOSUCH/が" gives when a whole line is parsed.
  EXPECT_EQ(dentLookupValue("NO_SUCH_CODE", nullptr), 0);
  EXPECT_EQ(dentLastError(), 6);
  EXPECT_EQ(dentLookupKindId("NO_SUCH_KIND"), 0);
  EXPECT_STREQ(dentValueCode(value("HUM")), "HUM");
  // Ids that stand for no value, be it 0 or one far too large, yield nullptr and not an empty
  // string, so callers must test the result before using it as text.
  EXPECT_EQ(dentValueCode(0), nullptr);
  EXPECT_EQ(dentValueCode(100000), nullptr);
}

// Code 9 is what "+ 2/HUM/が" raises, because its first case is numbered 2 and not 1. Code 18 comes
// from "= 1 eat" under a pattern with cases 1 and 2, where case 2 is left out.
TEST_F(DentTest, ErrorTextsByCode) {
  dentSetLastError(9);
  EXPECT_STREQ(dentLastErrorText(), "格番号が順番に並んでいません");
  dentSetLastError(18);
  EXPECT_STREQ(dentLastErrorText(), "訳語で記述されていない格番号があります");
  // Zero means no error, and 19 and -1 lie on either side of the known codes. None of them has a
  // text, so the caller has to expect nullptr.
  for (int code : {0, 19, -1}) {
    dentSetLastError(code);
    EXPECT_EQ(dentLastErrorText(), nullptr) << code;
  }
}

// One line read under a sense group (and a pattern for equivalents), then
// committed and written back.
struct LineCase {
  // When this is nullptr, the row tests a '*' line itself: it is parsed into an empty entry and
  // not committed.
  const char* group;    // '*' line of the sense group
  // Needed for equivalents because their case numbers are checked against the pattern they are
  // committed under.
  const char* pattern;  // '+' line committed before an equivalent, or nullptr
  const char* line;
  // 1 is a group, 2 a pattern, 3 an equivalent and 0 a refused line, matching the kDentLine
  // constants the test compares with.
  int result;           // of dentParseLine
  // May be nonzero although the parse succeeded: "= 1 eat/V/ 3" parses as 3, then its commit fails
  // with 14 because the pattern has cases 1 and 2 but no 3.
  int error;            // last error after parse and commit
  // Rows for '*' lines have nullptr here even when they succeed, since that branch writes nothing
  // back.
  const char* text;     // the committed record written back; nullptr: none
};

// The written text is a normal form, not a copy of the input. Under a verb group "= eat 2" becomes
// "= 1 eat/V/ 2", gaining the subject's case and the part of speech; under an adjective "= happy"
// gains "be/V/". Features come back in a fixed order, so "AN/C/PL" turns into "C/PL/AN". Repeating
// a value is harmless, but two different values of one kind, such as COMMON and PROPER, give 12.
// The number of "IT=" forms depends on the part of speech: four for a verb, one for a noun, two
// for an adjective.
const LineCase kLines[] = {
    // patterns
    {"*食べる/V/UL/", nullptr, "+ 1/HUM/が 2/CON/ABS/を", 2, 0, "+ 1/HUM/が 2/CON/ABS/を "},
    {"*食べる/V/UL/", nullptr, "+ 2/HUM/が", 0, 9, nullptr},
    {"*食べる/V/UL/", nullptr, "+", 2, 0, "+ 1/が "},  // default slot
    {"*食べる/V/UL/", nullptr, "+ (1/HUM/が) 2/本/を", 2, 0, "+ (1/HUM/が) 2/本/を "},
    {"*食べる/V/UL/", nullptr, "+ 1/N/HUM/が", 2, 0, "+ 1/N/HUM/が "},  // role
    {"*食べる/V/UL/", nullptr, "+ 1/HUM", 0, 7, nullptr},                  // code at the end
    {"*食べる/V/UL/", nullptr, "+ 1/NOSUCH/が", 0, 6, nullptr},
    {"*食べる/V/UL/", nullptr, "+ 1/UL/が", 0, 8, nullptr},
    {"*食べる/V/UL/", nullptr, "+ 1/本/HUM/が", 0, 8, nullptr},            // FEAT after a word
    {"*食べる/V/UL/", nullptr, "+ $/UNIT=個,こ", 0, 8, nullptr},             // UNIT needs "N"
    {"*本/N/", nullptr, "+ $/UNIT=個/", 0, 7, nullptr},
    {"*本/N/", nullptr, "+ $/HUM/UNIT=冊,さつ", 2, 0, "+ $/HUM/UNIT=冊,さつ"},
    {"*本/N/", nullptr, "+ $/COMMON/PROPER/", 0, 12, nullptr},
    {"*本/N/", nullptr, "+ $/COMMON/COMMON/", 2, 0, "+ $/COMMON/"},
    {"*で/JSKAK/", nullptr, "+ 1/HUM/ 2", 2, 7, nullptr},                // commit: one slot at most
    {"*で/JSKAK/", nullptr, "+ 1/が", 0, 8, nullptr},                    // no particle
    {"*で/JSKAK/", nullptr, "+", 2, 0, "+ 1 "},
    {"*食べる/V/UL/", nullptr, "x", 0, 11, nullptr},
    {"*食べる/V/UL/", nullptr, "+ () が", 0, 7, nullptr},  // an item without '$' or a number
    {"*食べる/V/UL/", nullptr, "＋　１／ＨＵＭ／が", 2, 0, "+ 1/HUM/が "},  // full-width look-alikes
    // equivalents
    {"*食べる/V/UL/", "+ 1/HUM/が", "= take/V/", 3, 0, "= 1 take/V/"},
    {"*食べる/V/UL/", "+ 1/HUM/が", "＝ take", 3, 0, "= 1 take/V/"},
    {"*高い/A/A1/", "+", "= happy", 3, 0, "= 1 be/V/ happy/A/"},
    {"*食べる/V/UL/", "+ 1/HUM/が 2/CON/を", "= eat 2", 3, 0, "= 1 eat/V/ 2"},
    {"*食べる/V/UL/", "+ 1/HUM/が 2/CON/を", "= 1 eat/V/ 3", 3, 14, nullptr},
    {"*食べる/V/UL/", "+ 1/HUM/が 2/CON/を", "= 1 eat", 3, 18, nullptr},
    {"*食べる/V/UL/", "+ 1/HUM/が", "= 1 eat/V/IT=took,taken,taking/", 0, 7, nullptr},
    // an empty subject and optional slots need no case number
    {"*降る/V/R5/", "+ 1/NPH/が", "= it/NOPOS/ fall/V/", 3, 0, "= it/NOPOS/ fall/V/"},
    {"*帰る/V/R5/", "+ 1/HUM/が (2/LOC/に)", "= 1 \"go home\"/V/", 3, 0, "= 1 \"go home\"/V/"},
    {"*帰る/V/R5/", "+ 1/HUM/が 2/LOC/に", "= 1 \"go home\"/V/", 3, 18, nullptr},
    {"*食べる/V/UL/", "+ 1/HUM/が", "= 1 go/V/IT=went,gone,going,goes/", 3, 0, "= 1 go/V/IT=went,gone,going,goes/"},
    {"*食べる/V/UL/", "+ 1/HUM/が", "= 1 go/IT=went,gone,going,goes/", 3, 0, "= 1 go/V/IT=went,gone,going,goes/"},
    {"*本/N/", "+", "= child/N/IT=child,children/", 0, 7, nullptr},
    {"*本/N/", "+", "= book/N/IT=books/", 3, 0, "= book/N/IT=books/C/"},
    {"*本/N/", "+", "= book/N/UC/IT=books/", 3, 0, "= book/N/IT=books/UC/"},
    {"*本/N/", "+", "= book/IT=books/DE=\"by book\"/", 3, 0, "= book/N/IT=books/DE=\"by book\"/C/"},
    {"*本/N/", "+", "= apple/N/AN/C/PL/", 3, 0, "= apple/N/C/PL/AN/"},
    {"*本/N/", "+", "= book/N/V/", 0, 8, nullptr},
    {"*本/N/", "+", "= book/N/AN/AN/", 3, 0, "= book/N/AN/"},
    {"*本/N/", "+", "= book/NOSUCH/", 0, 6, nullptr},
    {"*本/N/", "+", "= book/N/IT=books/IT=x/", 0, 12, nullptr},
    {"*本/N/", "+", "= \"New York\"/N/", 3, 0, "= \"New York\"/N/"},
    {"*本/N/", "+", "= 'say \"hi\"'/N/", 3, 0, "= 'say \"hi\"'/N/"},
    {"*本/N/", "+", "= @book/N/", 3, 0, "= @book/N/"},
    {"*本/N/", "+", "= @^book/N/", 3, 0, "= @^book/N/"},
    {"*本/N/", "+", "= @2", 0, 8, nullptr},
    {"*本/N/", "+", "= #", 0, 7, nullptr},
    {"*食べる/V/UL/", "+ 1/HUM/が 2/CON/を", "= 1 look/V/ (at/P/ 2)", 3, 0, "= 1 look/V/ (at/P/ 2)"},
    {"*食べる/V/UL/", "+ 1/HUM/が 2/CON/を", "= 1 look/V/ (2 at/P/)", 3, 0, "= 1 look/V/ (2 at/P/)"},
    {"*高い/A/A1/", "+", "= 1 be/V/ tall/A/IT=taller,tallest/PRED/", 3, 0,
     "= 1 be/V/ tall/A/IT=taller,tallest/PRED/"},
    {"*早く/D/", "+", "= quickly/D/sentbeg/", 3, 0, "= quickly/D/sentbeg/"},
    {"*早く/D/", "+", "= quickly/D/PRED/", 0, 8, nullptr},
    // what the registration dialog writes
    {"*読む/V/M5/", "+ 1/HUM/が 2/CON/を", "= 1 \"read\"/V/IT=\"read\",\"read\",\"reading\",\"reads\"/ 2", 3, 0,
     "= 1 read/V/IT=read,read,reading,reads/ 2"},
    {"*静かな/A/D1/", "+ 1/HUM/が", "= 1 be/V/ \"quiet\"/A/", 3, 0, "= 1 be/V/ quiet/A/"},
    {"*会社/N/", "+ $/XORG/", "= \"company\"/N/C/PL/", 3, 0, "= company/N/C/PL/"},
    {"*について/JSKAK/", "+ 1/XABS/", "= \"about\"/P/ 1", 3, 0, "= about/P/ 1"},
    // groups
    {nullptr, nullptr, "*食べる/V/UL/", 1, 0, nullptr},
    {nullptr, nullptr, "*食べる/V/", 0, 16, nullptr},
    {nullptr, nullptr, "*食べる/N/K5/", 0, 16, nullptr},
    {nullptr, nullptr, "*食べる/V/UL/K5/", 0, 12, nullptr},
    {nullptr, nullptr, "*食べる:たべる|喰べる/V/UL/", 1, 0, nullptr},
    {nullptr, nullptr, "*食べる/1/", 0, 7, nullptr},
    {nullptr, nullptr, "*ＡＢＣ/N/", 1, 0, nullptr},
};

// Each row gets its own entry, and the line under test goes through parse, commit and format in
// that order. A step runs only if the one before it succeeded, so haveText tells whether the whole
// chain went through.
TEST_F(DentTest, LinesParseCommitAndFormat) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.line);
    denttest::EntryPtr e = denttest::newEntry();
    // The parser remembers the part of speech of the last committed pattern outside the entry.
    // Without this reset a row could borrow it from the row before.
    dentResetParseState();
    int r;
    std::string text;
    bool haveText = false;
    if (!c.group) {
      EXPECT_EQ(dentParseLine(e.get(), c.line, 0), c.result);
      EXPECT_EQ(dentLastError(), c.error);
      // The group was parsed but not committed, and the entry must pass the check in that state
      // too.
      EXPECT_EQ(common::dicEntryCheck(*e), 0);
      continue;
    }
    ASSERT_EQ(dentParseLine(e.get(), c.group, 0), kDentLineGroup);
    ASSERT_EQ(dentCommitGroup(e.get()), 0);
    // The group's part of speech decides what later lines may hold: "UNIT=" is accepted under 本/N/
    // and refused with 8 under 食べる/V/UL/.
    int pos = e->groups[0].pos;
    if (c.pattern) {
      ASSERT_EQ(dentParseLine(e.get(), c.pattern, pos), kDentLinePattern);
      ASSERT_EQ(dentCommitPattern(e.get(), 0, -1), 0);
    }
    r = dentParseLine(e.get(), c.line, pos);
    EXPECT_EQ(r, c.result);
    if (r == kDentLinePattern) {
      // Parsing leaves the pattern pending, and some rules are applied at this point: "+ 1/HUM/ 2"
      // under で/JSKAK/ parses, then fails here with 7 for its second slot.
      if (dentCommitPattern(e.get(), 0, -1) == 0) {
        text = dentFormatPattern(e.get(), 0, 0);
        haveText = true;
      }
    } else if (r == kDentLineEquivalent) {
      if (dentCommitEquivalent(e.get(), 0, 0, -1) == 0) {
        text = dentFormatEquivalent(e.get(), 0, 0, 0);
        haveText = true;
      }
    }
    // Read after the formatting calls, so writing a record out must not disturb the error left by
    // parse and commit.
    EXPECT_EQ(dentLastError(), c.error);
    if (c.text) {
      EXPECT_TRUE(haveText);
      EXPECT_EQ(text, c.text);
      // What was written reads back into the same text.
      denttest::EntryPtr again = denttest::newEntry();
      // The group is parsed and committed again in a second entry, because a '+' or '=' line needs
      // its surroundings before it can be read.
      ASSERT_EQ(dentParseLine(again.get(), c.group, 0), kDentLineGroup);
      dentCommitGroup(again.get());
      if (c.pattern && r == kDentLineEquivalent) {
        ASSERT_EQ(dentParseLine(again.get(), c.pattern, pos), kDentLinePattern);
        dentCommitPattern(again.get(), 0, -1);
        ASSERT_EQ(dentParseLine(again.get(), text.c_str(), pos), kDentLineEquivalent);
        ASSERT_EQ(dentCommitEquivalent(again.get(), 0, 0, -1), 0);
        // Compared with the first output and not with the input line, which may differ: quotes
        // around "read" are dropped on the first write, and the second write must change nothing
        // more.
        EXPECT_EQ(dentFormatEquivalent(again.get(), 0, 0, 0), text);
      } else {
        ASSERT_EQ(dentParseLine(again.get(), text.c_str(), pos), kDentLinePattern);
        ASSERT_EQ(dentCommitPattern(again.get(), 0, -1), 0);
        EXPECT_EQ(dentFormatPattern(again.get(), 0, 0), text);
      }
    } else {
      // Covers rows that expect no text: a record that was committed and written must not leave an
      // error behind.
      EXPECT_FALSE(haveText && c.error) << text;
    }
    // Whatever happened, the entry is one the server accepts.
    EXPECT_EQ(common::dicEntryCheck(*e), 0);
  }
}

TEST_F(DentTest, GroupLinesFillTheRecordAfterTheLastGroup) {
  // The form is head, then ":" and the reading, then "|" and a variant, followed by part of speech
  // and conjugation.
  ASSERT_EQ(group("*食べる:たべる|喰べる/V/UL/"), 0);
  const common::DicGroup& g = e_->groups[0];
  EXPECT_STREQ(common::dicEntryString(*e_, g.head), "食べる");
  EXPECT_STREQ(common::dicEntryString(*e_, g.reading), "たべる");
  EXPECT_STREQ(common::dicEntryString(*e_, g.variant), "喰べる");
  EXPECT_EQ(g.pos, value("V"));
  EXPECT_EQ(g.type, value("UL"));
  // The first group also gives the entry its headword, against which later '*' lines are compared.
  EXPECT_STREQ(common::dicEntryString(*e_, e_->head), "食べる");
  // Another headword is refused without an error; "OO" is kept for none.
  EXPECT_EQ(dentParseLine(e_.get(), "*飲む/V/M5/", 0), kDentLineOtherHeadword);
  EXPECT_EQ(dentLastError(), 0);
  EXPECT_EQ(dentCommitGroup(e_.get()), -1);  // nothing was filled
  EXPECT_EQ(dentParseLine(e_.get(), "*食べる/V/K5/", 0), 0);
  // A refused line leaves nothing pending, so a commit after it fails and groupCount stays at 1.
  EXPECT_EQ(dentCommitGroup(e_.get()), -1);
  EXPECT_EQ(e_->groupCount, 1);
  ASSERT_EQ(group("*食べる/N/"), 1);
  EXPECT_EQ(e_->groups[1].type, value("OO"));
  // Full-width letters stay as they are in a '*' line.
  denttest::EntryPtr f = denttest::newEntry();
  ASSERT_EQ(dentParseLine(f.get(), "*ＡＢＣ/N/", 0), kDentLineGroup);
  // No commit has run here: the parse alone has already put the headword into the first free group
  // record. In a '+' line the same kind of letters would become ASCII.
  EXPECT_STREQ(common::dicEntryString(*f, f->groups[0].head), "ＡＢＣ");
}

// Both limits are enforced when the line is parsed, before any commit, with error 2 for groups and
// 1 for patterns.
TEST_F(DentTest, AnEighthGroupAndAHundredthPatternAreRefused) {
  ASSERT_EQ(group("*本/N/"), 0);
  // Identical groups are accepted, so one line can be repeated to fill all seven records.
  for (int g = 1; g < 7; ++g) ASSERT_EQ(group("*本/N/"), g);
  EXPECT_EQ(dentParseLine(e_.get(), "*本/N/", 0), 0);
  EXPECT_EQ(dentLastError(), 2);
  EXPECT_EQ(dentAddGroup(e_.get(), 0), -1);
  EXPECT_EQ(dentLastError(), 2);
  int pos = e_->groups[0].pos;
  for (int p = 0; p < 99; ++p) {
    ASSERT_EQ(dentParseLine(e_.get(), "+", pos), kDentLinePattern) << p;
    // The position passed equals the number of patterns so far, so each one lands at the end and
    // the commit returns p.
    ASSERT_EQ(dentCommitPattern(e_.get(), 0, p), p);
  }
  EXPECT_EQ(dentParseLine(e_.get(), "+", pos), 0);
  EXPECT_EQ(dentLastError(), 1);
  EXPECT_EQ(common::dicEntryCheck(*e_), 0);
}

TEST_F(DentTest, AddGroupEstimatesTheConjugation) {
  struct {
    const char* head;
    const char* pos;
    const char* wantPos;
    const char* wantType;
  } cases[] = {{"読む", "V", "V", "M5"}, {"食べる", "V", "V", "UL"}, {"来る", "V", "V", "K2"},
               {"勉強する", "V", "V", "S1"}, {"高い", "A", "A", "A1"}, {"静か", nullptr, "N", "OO"},
               {"静か", "D", "D", "OO"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    denttest::EntryPtr e = denttest::newEntry();
    // No '*' line supplies the headword here, so it is put into the string pool by hand.
    // dentAddGroup estimates the conjugation from it.
    e->head = static_cast<int16_t>(udAddString(e.get(), c.head));
    // Passing 0 leaves the part of speech to be chosen as well: 静か then becomes N with type OO,
    // while an explicit D is kept.
    int g = dentAddGroup(e.get(), c.pos ? value(c.pos) : 0);
    ASSERT_EQ(g, 0);
    EXPECT_EQ(e->groups[0].pos, value(c.wantPos));
    EXPECT_EQ(e->groups[0].type, value(c.wantType));
  }
  denttest::EntryPtr e = denttest::newEntry();
  e->head = static_cast<int16_t>(udAddString(e.get(), "本"));
  // 本 cannot be conjugated as a verb, so the call fails with 15 and adds no group with a made-up
  // type.
  EXPECT_EQ(dentAddGroup(e.get(), value("V")), -1);
  EXPECT_EQ(dentLastError(), 15);
}

TEST_F(DentTest, DeletingReleasesEverythingTheRecordsHeld) {
  ASSERT_EQ(group("*食べる/V/UL/"), 0);
  int pos = e_->groups[0].pos;
  // Copied after the group is committed, so the group's own strings count on both sides of the
  // later gapSize comparison.
  common::DicEntry before = *e_;
  ASSERT_EQ(dentParseLine(e_.get(), "+ 1/HUM/が 2/本/を", pos), kDentLinePattern);
  ASSERT_EQ(dentCommitPattern(e_.get(), 0, -1), 0);
  ASSERT_EQ(dentParseLine(e_.get(), "= 1 eat/V/IT=ate,eaten,eating,eats/that/ 2", pos), kDentLineEquivalent);
  ASSERT_EQ(dentCommitEquivalent(e_.get(), 0, 0, -1), 0);
  ASSERT_EQ(dentParseLine(e_.get(), "= 1 have/V/ 2", pos), kDentLineEquivalent);
  // Position 0 puts the new equivalent after record 0, which is why the commit returns 1.
  ASSERT_EQ(dentCommitEquivalent(e_.get(), 0, 0, 0), 1);
  EXPECT_EQ(dentFormatEquivalent(e_.get(), 0, 0, 1), "= 1 have/V/ 2");
  // The remaining equivalent moves up: "have" was at index 1 and is read at index 0 from here on.
  ASSERT_EQ(dentDeleteEquivalent(e_.get(), 0, 0, 0), 1);
  EXPECT_EQ(dentFormatEquivalent(e_.get(), 0, 0, 0), "= 1 have/V/ 2");
  // One equivalent is still attached. Its strings have to go with the pattern, or the free room
  // checked below would come out smaller. A second delete finds nothing and returns 0.
  ASSERT_EQ(dentDeletePattern(e_.get(), 0, 0), 1);
  EXPECT_EQ(dentDeletePattern(e_.get(), 0, 0), 0);
  // The pool holds the same strings and as much free room as before.
  EXPECT_EQ(e_->pool.gapSize, before.pool.gapSize);
  EXPECT_EQ(e_->groups[0].patterns.count, 0);
  EXPECT_EQ(common::dicEntryCheck(*e_), 0);
  // The slots can all be taken again.
  for (int p = 0; p < 99; ++p) {
    // A slot still held by the deleted pattern would make the last of these 99 lines fail.
    ASSERT_EQ(dentParseLine(e_.get(), "+ 1/HUM/が", pos), kDentLinePattern) << p;
    ASSERT_GE(dentCommitPattern(e_.get(), 0, -1), 0);
  }
}

TEST_F(DentTest, AFailedLineLeavesTheCommittedEntryUnchanged) {
  ASSERT_EQ(group("*食べる/V/UL/"), 0);
  int pos = e_->groups[0].pos;
  ASSERT_EQ(dentParseLine(e_.get(), "+ 1/HUM/が", pos), kDentLinePattern);
  ASSERT_EQ(dentCommitPattern(e_.get(), 0, -1), 0);
  ASSERT_EQ(dentParseLine(e_.get(), "= 1 eat/V/", pos), kDentLineEquivalent);
  ASSERT_EQ(dentCommitEquivalent(e_.get(), 0, 0, -1), 0);
  int gap = e_->pool.gapSize, groups = e_->groupCount;
  // The lines fail at different stages. "= 1 eat/V/ 2" parses and is refused at commit, as the
  // pattern has no case 2, while "IT=a,b" is refused by the parse because a verb needs four forms.
  for (const char* bad : {"+ 1/HUM/が 2/CON/を 4", "= 1 eat/V/ 2", "= 1 eat/V/IT=a,b/", "*食べる/V/K5/",
                          "= 1 take/V/that/IT=x/"}) {
    SCOPED_TRACE(bad);
    int r = dentParseLine(e_.get(), bad, pos);
    if (r == kDentLineEquivalent) {
      EXPECT_EQ(dentCommitEquivalent(e_.get(), 0, 0, -1), -1);
    }
    EXPECT_NE(dentLastError(), 0);
    EXPECT_EQ(e_->groupCount, groups);
    // A line such as "= 1 take/V/that/IT=x/" is read as far as its faulty "IT=" before it fails,
    // so any string stored on the way must have been released again.
    EXPECT_EQ(e_->pool.gapSize, gap);
    EXPECT_EQ(e_->groups[0].patterns.count, 1);
    EXPECT_EQ(dentFormatPattern(e_.get(), 0, 0), "+ 1/HUM/が ");
    EXPECT_EQ(dentFormatEquivalent(e_.get(), 0, 0, 0), "= 1 eat/V/");
    // A pattern's place within its group is not its index in e_->patterns, so the slot has to be
    // looked up first.
    EXPECT_EQ(e_->patterns[dentPatternSlot(e_.get(), 0, 0)].translations.count, 1);
    EXPECT_EQ(common::dicEntryCheck(*e_), 0);
  }
}

TEST_F(DentTest, LeadBytesAreThoseOfCodePage932) {
  // 0x80 and 0xFD-0xFF are single bytes: the byte after them is read on its
  // own (the full-width letter still becomes ASCII).
  for (unsigned char b : {0x80, 0xFD, 0xFE, 0xFF}) {
    EXPECT_FALSE(dentIsLeadByte(b));
    std::string line = std::string("= ") + static_cast<char>(b) + "Ａ";
    // Taken for a lead byte, b would swallow 0x82, the first half of the full-width letter, and
    // leave 0x60 behind as a stray character.
    EXPECT_EQ(dentNormalize(line.c_str()), std::string("= ") + static_cast<char>(b) + "A");
    denttest::EntryPtr e = denttest::newEntry();
    EXPECT_EQ(dentParseLine(e.get(), line.c_str(), 0), 0);
    EXPECT_EQ(dentLastError(), 7);
  }
  EXPECT_TRUE(dentIsLeadByte(0x81));
  EXPECT_TRUE(dentIsLeadByte(0xFC));
  // Cutting never splits a character.
  std::string text(254, 'a');
  text += "本";
  // The limit is 255 bytes. Here the two-byte character would end at 256, so it is dropped whole
  // and 254 remain; after 253 letters it ends exactly at 255 and stays.
  EXPECT_EQ(dentCutLine(text.c_str()).size(), 254u);
  EXPECT_EQ(dentCutLine((text.substr(0, 253) + "本").c_str()).size(), 255u);
}

TEST_F(DentTest, QuotesAndPatternCommittedLast) {
  EXPECT_EQ(dentQuoteWord("take"), "take");
  // An empty word needs its quotes, or nothing would be left in the line to read back.
  EXPECT_EQ(dentQuoteWord(""), "\"\"");
  EXPECT_EQ(dentQuoteWord("New York"), "\"New York\"");
  // A word that contains double quotes is wrapped in single ones, the form the parser accepts in
  // "= 'say \"hi\"'/N/".
  EXPECT_EQ(dentQuoteWord("say \"hi\""), "'say \"hi\"'");
  EXPECT_EQ(dentQuoteWord("本"), "本");
  // "IT=" borrows the POS of the pattern committed last; nothing after a reset.
  ASSERT_EQ(group("*食べる/V/UL/"), 0);
  // The part of speech passed is 0, so nothing says which forms "IT=" should hold, and the line
  // fails with 8.
  EXPECT_EQ(dentParseLine(e_.get(), "= go/IT=went,gone,going,goes/", 0), 0);
  EXPECT_EQ(dentLastError(), 8);
  ASSERT_EQ(dentParseLine(e_.get(), "+", e_->groups[0].pos), kDentLinePattern);
  ASSERT_EQ(dentCommitPattern(e_.get(), 0, -1), 0);
  EXPECT_EQ(dentParseLine(e_.get(), "= go/IT=went,gone,going,goes/", 0), kDentLineEquivalent);
  dentResetParseState();
  // The committed pattern is still in the entry, yet the line fails again: the borrowed part of
  // speech lives in the parse state, not in the entry.
  EXPECT_EQ(dentParseLine(e_.get(), "= go/IT=went,gone,going,goes/", 0), 0);
  EXPECT_EQ(dentLastError(), 8);
}

}  // namespace
