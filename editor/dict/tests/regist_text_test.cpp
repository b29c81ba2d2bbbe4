// The registration dialog's estimate and text builders on their cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict_ui/regist_text.h"

namespace {

// Runs the two estimates in the order the values depend on each other: the part of speech first,
// unless the case gives one, then the conjugations for it. EstimateConj may answer another part of
// speech than it was given: 静か goes in with 2 and comes out with 3. The selected conjugation need
// not be the first offered, as きれい shows.
TEST(RegistEstimate, PartOfSpeechAndConjugationFromTheHeadword) {
  struct Case {
    const char* headword;
    int chosenPos;             // -1: the headword mode's own estimate
    int pos;                   // POS index after the estimate
    std::vector<std::string> offered;
    const char* selected;      // "" none
  };
  const std::vector<Case> cases = {
      {"食べる", -1, 1, {"一段", "ラ行五段"}, "一段"},
      {"きれい", -1, 2, {"無活用", "形容詞"}, "形容詞"},
      {"静か", 2, 3, {"無活用"}, "無活用"},      // 形容詞 chosen: switched to 形容動詞
      {"飲む", -1, 1, {"マ行五段"}, "マ行五段"},
      {"学校", -1, 0, {"無活用"}, "無活用"},
      {"", 1, 1, {}, ""},
  };
  for (const Case& c : cases) {
    int pos = c.chosenPos >= 0 ? c.chosenPos : dict::EstimatePosIndex(c.headword);
    dict::ConjEstimate e = dict::EstimateConj(c.headword, pos);
    std::vector<std::string> offered;
    for (int i : e.offered) offered.emplace_back(dict::kRegistConjNames[i]);
    EXPECT_EQ(e.posIndex, c.pos) << c.headword;
    EXPECT_EQ(offered, c.offered) << c.headword;
    // An empty headword offers nothing and leaves selected negative, which must not be used as an
    // index into the names.
    EXPECT_EQ(e.selected >= 0 ? dict::kRegistConjNames[e.selected] : "", std::string(c.selected)) << c.headword;
  }
}

// Each particle gets the next number and the features picked by its own array element: 0 gives
// HUM, 1 CON/ABS, 2 TIM/LOC, 7 HUM/CON/ABS, and 5 none, hence the bare "3を". Without particles the
// pattern is $ or 1, depending on the part of speech. The last argument may add a feature there: 1
// gives XORG for N, 0 gives HUM for JSTAI, and -1 adds nothing.
TEST(RegistText, PatternLines) {
  const int defaults[3] = {1, 1, 1};
  const int mixed[3] = {0, 2, 5};
  EXPECT_EQ(dict::PatternText("V", "がを", defaults, -1), "+ 1/CON/ABS/が 2/CON/ABS/を");
  EXPECT_EQ(dict::PatternText("V", "がにを", mixed, -1), "+ 1/HUM/が 2/TIM/LOC/に 3を");
  const int odd[3] = {7, 1, 1};
  EXPECT_EQ(dict::PatternText("A", "が", odd, -1), "+ 1/HUM/CON/ABS/が");
  EXPECT_EQ(dict::PatternText("N", "", defaults, -1), "+ $");
  EXPECT_EQ(dict::PatternText("N", "", defaults, 1), "+ $/XORG/");
  EXPECT_EQ(dict::PatternText("D", "", defaults, 3), "+ $");
  EXPECT_EQ(dict::PatternText("JSKAK", "", defaults, -1), "+ 1");
  EXPECT_EQ(dict::PatternText("JSTAI", "", defaults, 0), "+ 1/HUM/");
}

// The first word of a verb is tagged and the rest follows as a string of its own. Slot 1 stands
// before the verb and the remaining slots after it, so a particleCount of 3 ends in "2 3".
TEST(RegistText, EquivalentLines) {
  dict::RegistFields take;
  take.pos = "V";
  take.equivalent = "take care of";
  take.generated = {"took care of", "taken care of", "taking care of", "takes care of"};
  take.edits = take.generated;
  take.particleCount = 2;
  EXPECT_EQ(dict::EquivalentText(take), "= 1 \"take\"/V/ \"care of\" 2");   // forms unchanged: not written
  // One changed form is enough to write all four, including the three that still equal the
  // generated ones.
  take.edits[0] = "tooke care of";
  EXPECT_EQ(dict::EquivalentText(take),
            "= 1 \"take\"/V/IT=\"tooke care of\",\"taken care of\",\"taking care of\",\"takes care of\"/ \"care of\" 2");
  // edits[0] still differs here, but the blank fourth form drops the whole IT= list.
  take.edits[3] = "";   // not all four filled: not written
  EXPECT_EQ(dict::EquivalentText(take), "= 1 \"take\"/V/ \"care of\" 2");

  dict::RegistFields eat;
  eat.pos = "V";
  eat.equivalent = "eat";
  eat.generated = eat.edits = {"ate", "eaten", "eating", "eats"};
  eat.particleCount = 3;
  EXPECT_EQ(dict::EquivalentText(eat), "= 1 \"eat\"/V/ 2 3");

  dict::RegistFields water;
  water.pos = "N";
  water.equivalent = "water";
  // A noun has one form, so only element 0 counts and the blank others do not hold back IT= below.
  // A countability left unset gives UC, 1 gives C and 2 gives C/PL.
  water.generated[0] = water.edits[0] = "waters";
  EXPECT_EQ(dict::EquivalentText(water), "= \"water\"/N/UC/");   // 不可算
  water.countability = 1;
  EXPECT_EQ(dict::EquivalentText(water), "= \"water\"/N/C/");
  water.countability = 2;
  water.edits[0] = "wateres";
  EXPECT_EQ(dict::EquivalentText(water), "= \"water\"/N/IT=\"wateres\"/C/PL/");

  dict::RegistFields pretty;
  pretty.pos = "A";
  pretty.equivalent = "pretty";
  // An adjective uses two forms and is written after "be", which takes slot 1. Its blank third and
  // fourth forms do not prevent the IT= list.
  pretty.generated = pretty.edits = {"prettier", "prettiest", "", ""};
  pretty.particleCount = 1;
  EXPECT_EQ(dict::EquivalentText(pretty), "= 1 be/V/ \"pretty\"/A/");
  pretty.edits[1] = "most pretty";
  EXPECT_EQ(dict::EquivalentText(pretty), "= 1 be/V/ \"pretty\"/A/IT=\"prettier\",\"most pretty\"/");

  dict::RegistFields quoted;
  quoted.pos = "N";
  // A double quote inside the equivalent switches the delimiters to single quotes.
  quoted.equivalent = "\"A\" grade";
  quoted.countability = 1;
  EXPECT_EQ(dict::EquivalentText(quoted), "= '\"A\" grade'/N/C/");
  dict::RegistFields particle;
  particle.pos = "JSKAK";
  particle.equivalent = "by";
  EXPECT_EQ(dict::EquivalentText(particle), "= \"by\"/P/ 1");
}

TEST(RegistText, FormsFromTheServersAnswerAndTheEditDialogText) {
  // The entries end in NUL and are padded with blanks, which are trimmed. The count of 5 includes
  // the base form "eat", which is left out of the result.
  const char answer[] = " eat \0 ate \0 eaten \0 eating \0 eats \0";
  auto forms = dict::FormsFromConjList(answer, sizeof answer, 5, "");
  EXPECT_EQ(forms, (std::array<std::string, 4>{"ate", "eaten", "eating", "eats"}));
  forms = dict::FormsFromConjList(answer, sizeof answer, 5, "care of");
  EXPECT_EQ(forms[1], "eaten care of");
  const char two[] = " pretty \0 prettier \0 prettiest \0";
  forms = dict::FormsFromConjList(two, sizeof two, 3, "");
  EXPECT_EQ(forms, (std::array<std::string, 4>{"prettier", "prettiest", "", ""}));
  // With no forms in the answer the tail "x" is not added either: all four stay empty.
  EXPECT_EQ(dict::FormsFromConjList("", 0, 0, "x"), (std::array<std::string, 4>{}));

  EXPECT_EQ(dict::EditDialogText("食べる", "V", "UL", "+ 1/HUM/が", "= 1 \"eat\"/V/"),
            "*\"食べる\"/V/UL/\r\n  + 1/HUM/が\r\n    = 1 \"eat\"/V/\r\n");
  // The code "OO" leaves no mark in the header line, whereas "UL" above is written out.
  EXPECT_EQ(dict::EditDialogText("学校", "N", "OO", "+ $", "= \"school\"/N/C/"),
            "*\"学校\"/N/\r\n  + $\r\n    = \"school\"/N/C/\r\n");
}

}  // namespace
