// English renderers of numeric expressions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/num.h"

namespace {

// The buffer starts as an empty string, so a call that writes nothing yields "" here and not
// uninitialised bytes. The result code is dropped on purpose: texts that are passed through, such
// as "3.5", return 0 but still have output to compare.
std::string words(const char* digits) {
    char out[NUM_TEXT_MAX];
    out[0] = '\0';
    numToWords(digits, out);
    return out;
}

struct WordsCase {
    const char* digits;
    const char* english;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as WordsCase. Without it a failing case would be reported as a dump of the struct's
// bytes.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.digits; }

class NumToWords : public testing::TestWithParam<WordsCase> {};

TEST_P(NumToWords, RendersCardinal) {
    EXPECT_EQ(words(GetParam().digits), GetParam().english) << GetParam().digits;
}

// "and" joins the hundreds to the rest inside a group of three digits but never joins two groups:
// "105" gives "one hundred and five", "1005" gives "one thousand five". Fifteen digits still
// become words, while sixteen come back unchanged, although a run of sixteen question marks is
// still rendered. A leading zero is dropped, a lone zero gives an empty string, and in "12abc"
// just the digits are replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumToWords,
    testing::Values(
        WordsCase{"105", "one hundred and five"}, WordsCase{"100", "one hundred"}, WordsCase{"0", ""},
        WordsCase{"7", "seven"}, WordsCase{"42", "forty two"}, WordsCase{"19", "nineteen"},
        WordsCase{"1000", "one thousand"}, WordsCase{"1005", "one thousand five"},
        WordsCase{"2000000", "two million"},
        WordsCase{"1234567", "one million two hundred and thirty four thousand five hundred and sixty seven"},
        WordsCase{"1000000005", "one billion five"}, WordsCase{"05", "five"},
        WordsCase{"2?", "twenty and several"}, WordsCase{"?", "several"}, WordsCase{"??", "dozens of"},
        WordsCase{"????", "several thousand"}, WordsCase{"??????????", "several billions of"},
        WordsCase{"????????????????", "quadrillions of"}, WordsCase{"?:00", "what time"},
        WordsCase{"3.5", "3.5"}, WordsCase{"1-2", "1-2"}, WordsCase{"3,500", "3,500"},
        WordsCase{"12abc", "twelveabc"}, WordsCase{"abc", "abc"},
        WordsCase{"12345678901234567", "12345678901234567"},
        WordsCase{"1234567890123456", "1234567890123456"},
        WordsCase{"999999999999999",
                  "nine hundred and ninety nine trillion nine hundred and ninety nine billion nine hundred "
                  "and ninety nine million nine hundred and ninety nine thousand nine hundred and ninety "
                  "nine"}));

// A result of 0 does not mean that the output is empty: "?:00" returns 0 here, yet the table above
// expects "what time" for it. The last check shows that null digits leave an empty string behind.
TEST(NumToWordsResult, ReturnsWhetherWordsWereMade) {
    char out[NUM_TEXT_MAX];
    EXPECT_EQ(numToWords("105", out), 1);
    EXPECT_EQ(numToWords("?:00", out), 0);
    EXPECT_EQ(numToWords("3.5", out), 0);
    EXPECT_EQ(numToWords("12345678901234567", out), 0);
    EXPECT_EQ(numToWords("", out), 0);
    EXPECT_EQ(numToWords(nullptr, out), 0);
    EXPECT_STREQ(out, "");
}

// The array has 16 spare bytes beyond the size numToWords may use, all filled with 'Z'. A cut text
// has its terminator at index NUM_TEXT_MAX - 1, so the byte at NUM_TEXT_MAX must still be 'Z'. The
// input has to stay longer than NUM_TEXT_MAX, or nothing is cut.
TEST(NumToWordsResult, LongTextStaysInsideTheBuffer) {
    std::string longText = "12" + std::string(2000, 'x');
    char out[NUM_TEXT_MAX + 16];
    memset(out, 'Z', sizeof out);
    numToWords(longText.c_str(), out);
    EXPECT_EQ(strlen(out), (size_t)NUM_TEXT_MAX - 1);
    EXPECT_EQ(out[NUM_TEXT_MAX], 'Z');
}

struct TextCase {
    const char* in;
    const char* out;
};

// The "untouched" start value exposes a call that returns 1 without writing. EXPECT_EQ is needed
// because the ASSERT macros can't be used in a function that returns a value.
std::string ordinal(const char* digits) {
    char out[NUM_TEXT_MAX] = "untouched";
    EXPECT_EQ(numOrdinalWord(digits, out), 1);
    return out;
}

// The suffix depends on the last two digits: "101" takes "st", but "111" and "112" take "th"
// despite ending in 1 and 2. Leading zeros are kept, and "011" is treated as a suffix case.
TEST(NumOrdinal, WordsUpToThirteenThenSuffixes) {
    const TextCase cases[] = {{"1", "first"},  {"2", "second"},  {"3", "third"},   {"9", "ninth"},
                              {"10", "tenth"}, {"12", "twelfth"}, {"13", "thirteenth"}, {"14", "14th"},
                              {"21", "21st"},  {"22", "22nd"},   {"23", "23rd"},   {"111", "111th"},
                              {"112", "112th"}, {"101", "101st"}, {"011", "011th"}};
    for (const TextCase& c : cases) EXPECT_EQ(ordinal(c.in), c.out) << c.in;
}

// The helper also expects a result of 1, so empty and null digits count as success with an empty
// output.
TEST(NumOrdinal, ZeroAndOddTextsGetADefinedResult) {
    EXPECT_EQ(ordinal("0"), "0th");
    EXPECT_EQ(ordinal(""), "");
    EXPECT_EQ(ordinal(nullptr), "");
}

// Unlike numOrdinalWord, this function keeps the digits even for small numbers, so "1" gives "1st"
// and not "first".
TEST(NumOrdinal, SuffixOnly) {
    const TextCase cases[] = {{"1", "1st"}, {"2", "2nd"}, {"3", "3rd"}, {"4", "4th"},
                              {"11", "11th"}, {"12", "12th"}, {"13", "13th"}, {"31", "31st"}};
    for (const TextCase& c : cases) {
        char out[NUM_TEXT_MAX];
        EXPECT_EQ(numOrdinalSuffix(c.in, out), 1);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

// The buffer is uninitialised, so ASSERT_EQ stops the test before a failed call's output could be
// read.
TEST(NumMonth, NamesOneToTwelve) {
    char out[NUM_TEXT_MAX];
    ASSERT_EQ(numMonthName("1", out), 1);
    EXPECT_STREQ(out, "January");
    ASSERT_EQ(numMonthName("12", out), 1);
    EXPECT_STREQ(out, "December");
    EXPECT_EQ(numMonthName("0", out), 0);
    EXPECT_EQ(numMonthName("13", out), 0);
    EXPECT_EQ(numMonthName("x", out), 0);
}

// Both ends must be valid months, so "3-13" gives 0, as does a text with no hyphen. Null and
// overlong parts are told apart from these by their own error codes.
TEST(NumMonth, Ranges) {
    char out[NUM_TEXT_MAX];
    ASSERT_EQ(numMonthRange("3-4", out), 1);
    EXPECT_STREQ(out, "from March to April");
    EXPECT_EQ(numMonthRange("3-13", out), 0);
    EXPECT_EQ(numMonthRange("34", out), 0);
    EXPECT_EQ(numMonthRange(nullptr, out), NUM_ERR_ARG);
    std::string longPart = std::string(600, '1') + "-2";
    EXPECT_EQ(numMonthRange(longPart.c_str(), out), NUM_ERR_POOL);
}

// Era years count from 1, so the amount added is one less than the era's first year: Showa adds
// 1925, and 50 becomes 1975. Reiwa is rendered as text instead, with the same result of 0, so the
// result code doesn't tell the two forms apart.
TEST(NumEra, WesternYears) {
    const struct {
        const char* era;
        const char* year;
        const char* out;
    } cases[] = {{"Showa", "50", "1975"}, {"Heisei", "12", "2000"}, {"Meiji", "1", "1868"},
                 {"Taisho", "15", "1926"}, {"Reiwa", "3", "in Reiwa 3"}};
    for (const auto& c : cases) {
        char out[NUM_TEXT_MAX];
        EXPECT_EQ(numEraDate(c.era, c.year, out), 0);
        EXPECT_STREQ(out, c.out) << c.era;
    }
}

// Words are used for neighbouring single digits. "9-10" has a two-digit end and "3-5" skips a
// number, so both are copied unchanged.
TEST(NumPairs, OrPairAndRangeWithUnit) {
    char out[NUM_TEXT_MAX];
    EXPECT_EQ(numOrPair("3-4", out), 0);
    EXPECT_STREQ(out, "three or four");
    numOrPair("8-9", out);
    EXPECT_STREQ(out, "eight or nine");
    numOrPair("9-10", out);
    EXPECT_STREQ(out, "9-10");
    numOrPair("3-5", out);
    EXPECT_STREQ(out, "3-5");
    numOrPair("7", out);
    EXPECT_STREQ(out, "7");
    EXPECT_EQ(numOrPair(nullptr, out), NUM_ERR_ARG);
    EXPECT_EQ(numOrPair("1-2", nullptr), NUM_ERR_ARG);
    EXPECT_EQ(numOrPair(std::string(600, '1').c_str(), out), NUM_ERR_POOL);

    // The unit is appended to both ends of a range, while a text without a hyphen is returned
    // without the unit.
    EXPECT_EQ(numRangeWithUnit("3-5", "000", out), 0);
    EXPECT_STREQ(out, "3000-5000");
    numRangeWithUnit("7", "000", out);
    EXPECT_STREQ(out, "7");
    EXPECT_EQ(numRangeWithUnit(nullptr, "0", out), NUM_ERR_ARG);
    EXPECT_EQ(numRangeWithUnit((std::string(600, '1') + "-2").c_str(), "0", out), NUM_ERR_POOL);
}

TEST(NumPieces, AlignCommaAndSplit) {
    char out[NUM_TEXT_MAX];
    // The first argument sets the width, and the digits are laid over its right end: "000" with
    // "23" gives "023". Digits that don't fit are lost from the left, so "00" with "12345" leaves
    // "45".
    numAlignDigits("000", "23", out);
    EXPECT_STREQ(out, "023");
    numAlignDigits("100", "5", out);
    EXPECT_STREQ(out, "105");
    numAlignDigits("00", "12345", out);
    EXPECT_STREQ(out, "45");
    numBeforeComma("dollar,dollars", out);
    EXPECT_STREQ(out, "dollar");
    numAfterComma("dollar,dollars", out);
    EXPECT_STREQ(out, "dollars");
    numAfterComma("yen", out);
    EXPECT_STREQ(out, "yen");
    numTwoDigitWords("42", out);
    EXPECT_STREQ(out, "forty two");
    numTwoDigitWords("0", out);
    EXPECT_STREQ(out, "");
    numWordsIfUnknown("12", out);
    EXPECT_STREQ(out, "12");
    numWordsIfUnknown("??", out);
    EXPECT_STREQ(out, "dozens of");

    // The text must be a writable array, because the split shortens it in place. A question mark
    // counts as a digit, so the leading run is three characters long and "ab" moves to the output.
    char text[] = "12?ab";
    EXPECT_EQ(numSplitDigits(text, out), 3);
    EXPECT_STREQ(text, "12?");
    EXPECT_STREQ(out, "ab");
}

}  // namespace
