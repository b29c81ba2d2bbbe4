/*
 * Checks the conversion between mode texts and ModeSpec both ways: parseModeSpec against tables of
 * accepted and refused texts, formatModeSpec by reading its output back. A text holds up to four
 * one-character flags, then an index and list for subjects and the same for objects, parted by
 * colons, and it may stop early. Reading is lenient and formatting strict, so some specs that
 * parsing yields can't be written again.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/error_codes.h"
#include "common/mode_spec.h"

using namespace common;

namespace {
ModeSpec base(bool learning, int contraction, int subjectMode, int aspect) {
  ModeSpec m;
  m.learning = learning;
  m.contraction = contraction;
  m.subjectMode = subjectMode;
  m.aspect = aspect;
  return m;
}
// Passing {} leaves a list absent, which is not the same as a present list with empty text such as
// PronounList{3, ""}.
ModeSpec withLists(ModeSpec m, std::optional<PronounList> s, std::optional<PronounList> o) {
  m.subjects = std::move(s);
  m.objects = std::move(o);
  return m;
}
}  // namespace

TEST(ModeSpec, ParseTable) {
  ModeSpec learningOnly;
  learningOnly.learning = true;
  ModeSpec twoFields;
  twoFields.learning = false;
  twoFields.contraction = 5;
  struct Case {
    const char* what;
    std::string text;
    ModeSpec spec;
  };
  // "11213:I,he,she:2:it,them" splits into flags 1, 1, 2, 1, subject index 3, the list up to the
  // next colon, object index 2 and the rest of the text. The second to fourth flags are the
  // character minus '0', so 'A' gives 17 and '/' gives -1.
  const Case cases[] = {
      {"empty", "", ModeSpec{}},
      {"learning only", "1", learningOnly},
      {"two fields", "05", twoFields},
      {"four flags, lists untouched", "0120", base(false, 1, 2, 0)},
      {"any non-0 learning character", "x120", base(true, 1, 2, 0)},
      {"subject digit 7 kept raw", "1170", base(true, 1, 7, 0)},
      {"digits without range test", "1A2/", base(true, 'A' - '0', 2, '/' - '0')},
      {"editor form", "11213:I,he,she:2:it,them",
       withLists(base(true, 1, 2, 1), PronounList{3, "I,he,she"}, PronounList{2, "it,them"})},
      {"editor defaults", "10111:we,I,you,it,he,she,we,they:1:him,it,you,them,us,me,him,her,that",
       withLists(base(true, 0, 1, 1), PronounList{1, "we,I,you,it,he,she,we,they"},
                 PronounList{1, "him,it,you,them,us,me,him,her,that"})},
      {"editor, subject omitted", "10310:,I,you,it,he,she,we,they:0:,it,you,them,us,me,him,her,that",
       withLists(base(true, 0, 3, 1), PronounList{0, ",I,you,it,he,she,we,they"},
                 PronounList{0, ",it,you,them,us,me,him,her,that"})},
      {"no subject index digits", "1121:,he:0:,it",
       withLists(base(true, 1, 2, 1), PronounList{0, ",he"}, PronounList{0, ",it"})},
      {"index without colon", "11213", base(true, 1, 2, 1)},
      {"subjects only, unterminated", "11214:I,you", withLists(base(true, 1, 2, 1), PronounList{4, "I,you"}, {})},
      {"subjects then nothing", "11214:I:", withLists(base(true, 1, 2, 1), PronounList{4, "I"}, {})},
      {"object index without colon", "11214:I:9", withLists(base(true, 1, 2, 1), PronounList{4, "I"}, {})},
      {"empty subject list", "11213::2:it",
       withLists(base(true, 1, 2, 1), PronounList{3, ""}, PronounList{2, "it"})},
      {"empty object list", "11213:I:2:", withLists(base(true, 1, 2, 1), PronounList{3, "I"}, PronounList{2, ""})},
      {"object list keeps colons", "11213:I:2:a:b",
       withLists(base(true, 1, 2, 1), PronounList{3, "I"}, PronounList{2, "a:b"})},
      {"separator after index consumed", "11213x7:a",
       withLists(base(true, 1, 2, 1), {}, PronounList{7, "a"})},
      {"Shift-JIS lists", "01213:私,彼:1:それ",
       withLists(base(false, 1, 2, 1), PronounList{3, "私,彼"}, PronounList{1, "それ"})},
  };
  for (const auto& c : cases) {
    // The nines expose a flag that parsing doesn't reset: "05" must leave the subject mode unset,
    // not 9.
    ModeSpec m = base(true, 9, 9, 9);
    EXPECT_EQ(parseModeSpec(c.text, &m), 0) << c.what;
    EXPECT_EQ(m, c.spec) << c.what;
  }
}

TEST(ModeSpec, MalformedTextIsRefused) {
  struct Case { const char* what; std::string text; };
  // The NUL case splits its literal so that "\0" and the '0' after it aren't read as one octal
  // escape; the length 4 keeps the bytes from the NUL on.
  const Case cases[] = {
      {"256 bytes", "0120" + std::string(252, 'a')},
      {"embedded NUL", std::string("01\0" "0", 4)},
      {"subject index of 10 digits", "01201234567890:a"},
      {"object index of 10 digits", "01201:a:1234567890:b"},
  };
  for (const auto& c : cases) {
    ModeSpec m = base(true, 1, 1, 1);
    EXPECT_EQ(parseModeSpec(c.text, &m), kErrBadArgument) << c.what;
    // A refusal resets the spec to its defaults, whereas formatModeSpec leaves its output as it
    // was.
    EXPECT_EQ(m, ModeSpec{}) << c.what;
  }
  ModeSpec m;
  EXPECT_EQ(parseModeSpec("0120" + std::string(251, 'a'), &m), 0);  // 255 bytes
}

TEST(ModeSpec, FormatRoundTrips) {
  const ModeSpec specs[] = {
      ModeSpec{},
      base(false, 1, 2, 0),
      withLists(base(true, 1, 3, 1), PronounList{0, "I,he,she,we,you,they,it"}, PronounList{12, ",it,them"}),
      withLists(base(true, 0, 1, 0), PronounList{7, "x"}, {}),
      withLists(base(true, 0, 1, 0), PronounList{7, ""}, PronounList{0, ""}),
      withLists(base(false, 0, 1, 0), PronounList{1, "私"}, PronounList{2, "a:b"}),
  };
  for (const auto& spec : specs) {
    std::string text;
    ASSERT_EQ(formatModeSpec(spec, &text), 0);
    ModeSpec back;
    ASSERT_EQ(parseModeSpec(text, &back), 0) << text;
    EXPECT_EQ(back, spec) << text;
  }
  // A round trip alone would also pass if both functions agreed on a wrong layout.
  std::string text;
  ASSERT_EQ(formatModeSpec(withLists(base(true, 1, 2, 1), PronounList{3, "I"}, PronounList{2, "it"}), &text), 0);
  EXPECT_EQ(text, "11213:I:2:it");
}

TEST(ModeSpec, FormatRefusals) {
  ModeSpec gap;
  gap.learning = true;
  gap.subjectMode = 2;  // contraction missing before it
  // Parsing can yield objects without subjects, as "11213x7:a" does, but formatting refuses them.
  ModeSpec objectsOnly = base(true, 1, 2, 1);
  objectsOnly.objects = PronounList{1, "it"};
  // 10 and -1 don't fit a one-digit flag. A colon would end the subject list early, while an
  // object list may hold one because it runs to the end. The 260-byte list exceeds the 255 bytes
  // parsing accepts.
  const ModeSpec bad[] = {
      gap,
      objectsOnly,
      base(true, 10, 2, 1),
      base(true, 1, -1, 1),
      withLists(base(true, 1, 2, 1), PronounList{-1, "I"}, {}),
      withLists(base(true, 1, 2, 1), PronounList{1, "I:you"}, {}),
      withLists(base(true, 1, 2, 1), PronounList{1, std::string(260, 'a')}, {}),
      withLists(base(true, 1, 2, 1), PronounList{1, std::string("a\0b", 3)}, {}),
  };
  for (const auto& spec : bad) {
    std::string text = "unchanged";
    EXPECT_EQ(formatModeSpec(spec, &text), kErrBadArgument);
    EXPECT_EQ(text, "unchanged");
  }
}
