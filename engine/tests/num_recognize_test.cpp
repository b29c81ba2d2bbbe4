// The expression recogniser over its three grammars.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/num.h"
#include "../src/num/num_grammar.h"

namespace {

// The defaults stand when nothing was recognised. The strings are the struct's own copies, so one
// Best stays valid after later recognitions.
struct Best {
    int count = 0;
    int length = 0;
    std::string english;
    std::string category;
    int code = 0;
    bool plural = false;
};

// The array is static and reused by each call; copying its first entry into the returned Best is
// what lets a test gather several results and compare them afterwards. A negative count is an
// error code and is passed on as it came.
Best best(const char* text) {
    static NumExpression found[128];
    Best b;
    b.count = numExpressionsAt(text, found, 128);
    // With a count of zero or below, found[0] may still hold the result of an earlier text, so it
    // must not be read.
    if (b.count > 0) {
        // Here the length is in bytes of the caller's text, whereas allEnglish uses the length in
        // characters: 大手町 is 6 bytes but 3 characters.
        b.length = found[0].bytes;
        b.english = found[0].english;
        b.category = numCategoryName(found[0].category);
        b.code = found[0].code;
        b.plural = found[0].plural;
    }
    return b;
}

// Gives each result as its character count, a colon and the English, in the recogniser's order,
// such as "3:Otemachi". An error code is negative, so the loop does not run and the list comes
// back empty; callers that need results must check for that.
std::vector<std::string> allEnglish(const char* text) {
    static NumExpression found[128];
    std::vector<std::string> out;
    int n = numExpressionsAt(text, found, 128);
    for (int i = 0; i < n; i++) out.push_back(std::to_string(found[i].length) + ":" + found[i].english);
    return out;
}

// One row of the tables below. The text must be an expression from its first byte to its last,
// because the test compares the matched length with the whole length; the category is the short
// name that numCategoryName gives.
struct ExprCase {
    const char* text;
    const char* english;
    const char* category;
};

// Found by gtest through argument-dependent lookup. Without it a failing row would be shown as the
// raw bytes of the struct, which here are only pointers. The number in brackets is the text's
// length in bytes.
void PrintTo(const ExprCase& c, std::ostream* os) { *os << c.english << " [" << strlen(c.text) << "]"; }

class NumExpressionTable : public testing::TestWithParam<ExprCase> {};

// The best expression covers the whole text and renders as expected.
TEST_P(NumExpressionTable, BestCoversTextWithEnglish) {
    const ExprCase& c = GetParam();
    Best b = best(c.text);
    // Stops the row here when nothing was found or an error came back; the checks below would
    // otherwise only compare the defaults of Best.
    ASSERT_GT(b.count, 0) << c.english;
    // Both sides count bytes. 3千 is one byte for the digit and two for the kanji, so 3 is
    // expected, and a result for the digit alone would fail with 1.
    EXPECT_EQ(b.length, (int)strlen(c.text)) << c.english;
    EXPECT_EQ(b.english, c.english);
    EXPECT_EQ(b.category, c.category) << c.english;
}

// A digit before 十, 百 or 千 multiplies it and one after it is added: 二千三百五十 is 2×1000 + 3×100 +
// 5×10 = 2350, while 百五 is 100 + 5 = 105. 万 multiplies the whole number before it, so 5000万 is
// 50000000. A colon between two numbers makes a clock time, which is why the last row is TAT and
// not ABS.
INSTANTIATE_TEST_SUITE_P(
    Numerals, NumExpressionTable,
    testing::Values(ExprCase{"十", "10", "ABS"}, ExprCase{"二十", "20", "ABS"}, ExprCase{"二十三", "23", "ABS"},
                    ExprCase{"十一", "11", "ABS"}, ExprCase{"百五", "105", "ABS"},
                    ExprCase{"三百五十", "350", "ABS"}, ExprCase{"千五", "1005", "ABS"},
                    ExprCase{"二千三百五十", "2350", "ABS"}, ExprCase{"3千", "3000", "ABS"},
                    ExprCase{"2百", "200", "ABS"}, ExprCase{"100", "100", "ABS"},
                    ExprCase{"１００", "100", "ABS"}, ExprCase{"5000万", "50000000", "ABS"},
                    ExprCase{"3～5", "3-5", "ABS"}, ExprCase{"12:00", "12:00", "TAT"}));

// The unit decides the category and the count decides the number of the noun, as in 1 person and 3
// people. A range of neighbouring numbers is written in words (5～6人 gives five or six), a wider
// one in digits (5～10人 gives 5-10). Commas in the text are kept, but none are added: 3,500円 stays
// 3,500 yen and 10万円 becomes 100000 yen. In 1億2千万 the parts add up: 100000000 + 2000×10000 =
// 120000000.
INSTANTIATE_TEST_SUITE_P(
    Quantities, NumExpressionTable,
    testing::Values(
        ExprCase{"二千三百五十円", "2350 yen", "MON"}, ExprCase{"3,500円", "3,500 yen", "MON"},
        ExprCase{"1,000,000円", "1,000,000 yen", "MON"}, ExprCase{"10万円", "100000 yen", "MON"},
        ExprCase{"1億2千万円", "120000000 yen", "MON"}, ExprCase{"3万5千人", "35000 people", "HUM"},
        ExprCase{"100ドル", "100 dollars", "MON"}, ExprCase{"約20%", "about 20%", "RAT"},
        ExprCase{"3.5%", "3.5%", "RAT"}, ExprCase{"10%強", "a little over 10%", "RAT"},
        ExprCase{"5～6人", "five or six people", "HUM"}, ExprCase{"5～10人", "5-10 people", "HUM"},
        ExprCase{"約5～6人", "about five or six people", "HUM"}, ExprCase{"3人", "3 people", "HUM"},
        ExprCase{"1人", "1 person", "HUM"}, ExprCase{"二、三人", "two or three people", "HUM"},
        ExprCase{"5人ほど", "approximately 5 people", "HUM"}, ExprCase{"数人", "several people", "HUM"},
        ExprCase{"数千人", "several thousand people", "HUM"},
        ExprCase{"二十数人", "twenty and several people", "HUM"}, ExprCase{"20歳", "20 years old", "AGE"},
        ExprCase{"1歳", "1 year old", "AGE"}, ExprCase{"3.5メートル", "3.5 meters", "DIS"},
        ExprCase{"半径5センチ", "a radius of 5 centimeters", "DIS"},
        ExprCase{"身長180センチ", "180 centimeters tall", "DIS"}, ExprCase{"30度", "30 degrees", "ANG"},
        ExprCase{"マイナス5度", "-5 degrees", "ANG"}, ExprCase{"25℃", "25 degrees Celsius", "ANG"},
        ExprCase{"5冊", "5 books", "UNI"}, ExprCase{"1冊", "1 book", "UNI"}, ExprCase{"2倍", "2 times", "UNI"},
        ExprCase{"一、二回", "one or two times", "UNI"}, ExprCase{"2分の1", "a half", "ABS"},
        ExprCase{"3分の2", "two-thirds", "ABS"}, ExprCase{"第3", "the third", "NUM"},
        ExprCase{"第3章", "the third chapter", "UNI"}, ExprCase{"第1回", "the first time", "UNI"},
        ExprCase{"21世紀", "the 21st century", "ABS"}, ExprCase{"３回目", "the third", "ABS"},
        ExprCase{"北緯35度", "lat. 35 degrees N", "ANG"}, ExprCase{"長さ3メートル", "3 meters long", "DIS"},
        ExprCase{"年5%", "5% a year", "RAT"}, ExprCase{"5～", "5 or more", "ABS"}));

// Era years become Western ones: 昭和50年 is 1925 + 50 = 1975, 平成12年 is 1988 + 12 = 2000, and 元
// counts as year 1, giving 1989. Small differences in the text change the category: 3時 is a time
// of day (TAT), 3時間 a duration (DUR), and 3年前 a time relative to now (TIM).
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, NumExpressionTable,
    testing::Values(
        ExprCase{"3月", "March", "TIN"}, ExprCase{"15日", "the 15th", "TON"}, ExprCase{"3月3日", "March 3rd", "TON"},
        ExprCase{"3月15日(水)", "Wednesday, March 15th", "TON"}, ExprCase{"3～4月", "from March to April", "TIN"},
        ExprCase{"昭和五十年三月", "March 1975", "TIN"}, ExprCase{"昭和50年", "1975", "TIN"},
        ExprCase{"平成12年", "2000", "TIN"}, ExprCase{"平成元年", "1989", "TIN"},
        ExprCase{"一九九五年", "1995", "TIN"}, ExprCase{"2000年1月", "January 2000", "TIN"},
        ExprCase{"1975年3月15日", "March 15th, 1975", "TON"}, ExprCase{"紀元前500年", "500 B.C.", "TIN"},
        ExprCase{"午後三時半", "half past 3 p.m.", "TAT"}, ExprCase{"午前10時15分", "10:15 a.m.", "TAT"},
        ExprCase{"3時", "3:00", "TAT"}, ExprCase{"何時", "what time", "TAT"}, ExprCase{"午後3:30", "3:30 p.m.", "TAT"},
        ExprCase{"3時間半", "3 and a half hours", "DUR"}, ExprCase{"1時間", "1 hour", "DUR"},
        ExprCase{"約3時間", "about 3 hours", "DUR"}, ExprCase{"10分間", "10 minutes", "DUR"},
        ExprCase{"3日間", "3 days", "DUR"}, ExprCase{"6ヶ月", "6 months", "DUR"}, ExprCase{"2年間", "2 years", "DUR"},
        ExprCase{"2週間", "2 weeks", "DUR"}, ExprCase{"水曜日", "Wednesday", "TON"},
        ExprCase{"昨日", "yesterday", "TIM"}, ExprCase{"来年", "next year", "TIM"},
        ExprCase{"ついたち", "the first", "TON"}, ExprCase{"3月上旬", "early March", "TIN"},
        ExprCase{"3月末", "the end of March", "TIN"}, ExprCase{"1975年前半", "the first half of 1975", "TIN"},
        ExprCase{"1970年代", "the 1970s", "TIN"}, ExprCase{"’95年", "'95", "TIN"},
        ExprCase{"3年前", "3 years ago", "TIM"}, ExprCase{"毎週水曜日", "every Wednesday", "TIM"}));

// Addresses run from the largest part to the smallest in Japanese and are turned round in English,
// so 東京都千代田区1-2-3 begins with 1-2-3 and ends with Tokyo. 株式会社 gives Inc. after the name whether it
// stands before or after it in the text, while a plain 会社 gives Company.
INSTANTIATE_TEST_SUITE_P(
    Names, NumExpressionTable,
    testing::Values(
        ExprCase{"山田太郎さん", "Mr. Taro Yamada", "HUM"}, ExprCase{"佐藤様", "Mr. Sato", "HUM"},
        ExprCase{"田中教授", "Prof. Tanaka", "HUM"}, ExprCase{"山田博士", "Dr. Yamada", "HUM"},
        ExprCase{"株式会社山田", "Yamada Inc.", "CMP"}, ExprCase{"富士株式会社", "Fuji Inc.", "CMP"},
        ExprCase{"富士銀行", "Fuji Bank", "ORG"}, ExprCase{"東京大学", "Tokyo University", "ORG"},
        ExprCase{"富士山", "Mt. Fuji", "LOC"}, ExprCase{"東京タワー", "Tokyo Tower", "LOC"},
        ExprCase{"関東地方", "Kanto region", "LOC"}, ExprCase{"北海道", "Hokkaido", "LOC"},
        ExprCase{"京都府", "Kyoto", "LOC"}, ExprCase{"渋谷区", "Shibuya-ku", "LOC"},
        ExprCase{"神奈川県横浜市", "Yokohama-shi, Kanagawa", "LOC"},
        ExprCase{"東京都千代田区1-2-3", "1-2-3, Chiyoda-ku, Tokyo", "LOC"},
        ExprCase{"東京都千代田区大手町1-2-3", "1-2-3, Otemachi, Chiyoda-ku, Tokyo", "LOC"},
        ExprCase{"1丁目2番3号", "1-2-3", "LOC"}, ExprCase{"山田会社", "Yamada Company", "CMP"}, ExprCase{"国道1号", "National highway No. 1", "LOC"}));

// Ranges carry their multiplier and unit to both ends; spans of time read
// "from ... to ..."; every keyword class and rendering family is reached.
INSTANTIATE_TEST_SUITE_P(
    RangesAndKeywordClasses, NumExpressionTable,
    testing::Values(
        ExprCase{"3～5千人", "3000-5000 people", "HUM"}, ExprCase{"3～5百", "300-500", "ABS"},
        ExprCase{"3～5万人", "30000-50000 people", "HUM"}, ExprCase{"2～3十", "20-30", "ABS"},
        ExprCase{"3～5000人", "3-5000 people", "HUM"}, ExprCase{"3千～5千", "3000-5000", "ABS"},
        ExprCase{"10時～12時", "from 10:00 to 12:00", "TIM"}, ExprCase{"10～12時", "from 10:00 to 12:00", "TIM"},
        ExprCase{"5日～7日", "from the 5th to the 7th", "TIM"}, ExprCase{"5～7日", "from the 5th to the 7th", "TIM"},
        ExprCase{"1990年～1995年", "from 1990 to 1995", "TIM"}, ExprCase{"3月～5月", "from March to May", "TIM"},
        ExprCase{"午前9時～午後5時", "from 9:00 a.m. to 5:00 p.m.", "TIM"},
        ExprCase{"3平方フィート", "3 square feet", "DIS"}, ExprCase{"2メートル平方", "2 meters sq.", "DIS"},
        ExprCase{"2立方フィート", "2 cubic feet", "DIS"}, ExprCase{"2メートル立方", "2 meters cu.", "DIS"},
        ExprCase{"3日後", "3 days later", "TIM"}, ExprCase{"2年先", "2 years later", "TIM"},
        ExprCase{"5対3", "5 to 3", "ABS"}, ExprCase{"3ポイント5", "3.5", "ABS"},
        ExprCase{"3年半", "3 and a half years", "DUR"}, ExprCase{"2ヶ月半", "2 and a half months", "DUR"},
        ExprCase{"半年", "half a year", "DUR"}, ExprCase{"ここ3年", "these past 3 years", "DUR"},
        ExprCase{"今後3年", "the next 3 years", "DUR"}, ExprCase{"今後5日間", "the next 5 days", "DUR"},
        ExprCase{"秋", "autumn", "TIN"}, ExprCase{"春", "spring", "TIN"}, ExprCase{"1990年冬", "the winter of 1990", "TIN"},
        ExprCase{"前日", "the day before", "TIM"}, ExprCase{"翌日", "the next day", "TIM"},
        ExprCase{"3時10分前", "10 to 3", "TAT"}, ExprCase{"3時10分過ぎ", "10 past 3", "TAT"},
        ExprCase{"3時過ぎ", "just after 3:00", "TAT"}, ExprCase{"3歳6ヶ月", "3 years 6 months old", "AGE"},
        ExprCase{"5号", "No. 5", "ABS"}, ExprCase{"第5号", "the fifth issue", "ABS"},
        ExprCase{"3京", "30000000000000000", "ABS"}, ExprCase{"山田村", "Yamada-mura", "LOC"},
        ExprCase{"山田ビル", "Yamada Building", "LOC"}, ExprCase{"5番通り", "5th Street", "LOC"},
        ExprCase{"字山田", "aza-Yamada", "LOC"}, ExprCase{"大字山田", "ooaza-Yamada", "LOC"},
        ExprCase{"ひとつ", "1", "UNI"}, ExprCase{"ここのつ", "9", "UNI"}, ExprCase{"1 つ", "1", "UNI"},
        ExprCase{"5 人", "5 people", "HUM"}, ExprCase{"3月5日3時", "3:00 on March 5th", "TAT"},
        ExprCase{"5日10時", "10:00 on the 5th", "TAT"}, ExprCase{"3月5日午後3時", "3:00 p.m. on March 5th", "TAT"},
        ExprCase{"5分30秒", "5 minutes 30 seconds", "DUR"}, ExprCase{"2年3ヶ月", "2 years 3 months", "DUR"}));

// The two spellings must agree in the whole list of results and its order, not only in the best
// one. This works because allEnglish counts characters: 3月 is 3 bytes and ３月 is 4, but both are 2
// characters.
TEST(NumRecognize, AsciiAndFullWidthGiveTheSameResults) {
    const char* pairs[][2] = {{"3月", "３月"}, {"20%", "２０％"}, {"3,500円", "３，５００円"}, {"5-6人", "５－６人"}};
    for (auto& p : pairs) {
        std::vector<std::string> ascii = allEnglish(p[0]);
        std::vector<std::string> full = allEnglish(p[1]);
        // Two empty lists would also be equal, so the comparison below means something only if
        // there is a result.
        EXPECT_FALSE(ascii.empty());
        EXPECT_EQ(ascii, full);
    }
    // Byte spans follow the caller's text.
    EXPECT_EQ(best("3月です").length, 3);
    // The full-width digit takes two bytes and 月 two more; です is not part of the expression and is
    // not counted.
    EXPECT_EQ(best("３月です").length, 4);
}

// Covers the empty string, plain Japanese, ASCII letters and punctuation. Nothing found is
// reported as 0, not as an error.
TEST(NumRecognize, TextWithoutNumbersGivesNothing) {
    const char* texts[] = {"", "これはペンです", "彼は走った", "hello", "。、"};
    for (const char* t : texts) {
        EXPECT_EQ(numRecognize(t), 0) << t;
        int length;
        NumItem item;
        // The return value 0 says that there is no first result, so length and item, which are not
        // initialised here, must not be read.
        EXPECT_EQ(numFirstResult(&length, &item), 0);
    }
    // The buffer is uninitialised, so the check after this one also shows that the listing writes
    // a terminator when it has no lines.
    char out[256];
    EXPECT_EQ(numListExpressions("これはペンです", out, sizeof out, false), 0);
    EXPECT_STREQ(out, "");
}

TEST(NumRecognize, ResultsAreSortedLongestFirst) {
    // numRecognize leaves its results behind for the numFirstResult and numNextResult walk below,
    // so no other recognition may come between. More than two are required, since the order of a
    // single result proves nothing.
    ASSERT_GT(numRecognize("3月15日(水)"), 2);
    // The starting value of previous is larger than any length that can occur here, so the first
    // result passes. Equal lengths may follow one another; the next test looks at their order.
    int length = 0, previous = 1 << 30;
    NumItem item;
    for (int more = numFirstResult(&length, &item); more; more = numNextResult(&length, &item)) {
        EXPECT_LE(length, previous);
        previous = length;
    }
}

TEST(NumRecognize, FewerJapaneseCharactersLeftComeFirst) {
    // The built-in town name and the address part over the same span.
    std::vector<std::string> all = allEnglish("大手町");
    // Stops before the two indexed reads below, which would run past the end of a shorter list.
    ASSERT_GE(all.size(), 2u);
    // Both results cover the same 3 characters, so length cannot order them. The English form has
    // no Japanese characters left and the other has three, which puts the English form first.
    EXPECT_EQ(all[0], "3:Otemachi");
    EXPECT_EQ(all[1], "3:大手町");
}

TEST(NumRecognize, RejectedGeneratorMakesNoResult) {
    // 13月 is no month: only the number is recognised.
    std::vector<std::string> all = allEnglish("13月");
    ASSERT_FALSE(all.empty());
    // rfind with position 0 tests for a prefix. Each result must cover 2 characters, the digits of
    // 13; one that took in 月 would begin with "3:".
    for (const std::string& e : all) EXPECT_EQ(e.rfind("2:", 0), 0u) << e;
    // An hour of 25 is accepted, but in the next check 75 minutes are not. There the longer
    // expression is dropped and the shorter 3時 wins, giving 3:00.
    EXPECT_EQ(best("25時5分").english, "25:05");
    EXPECT_EQ(best("3時75分").english, "3:00");
}

TEST(NumRecognize, ZeroDigitCannotMultiply) {
    // ０ is no leading digit, so 0百 is two numbers; 1 and 2 can lead.
    Best zero = best("0百");
    EXPECT_EQ(zero.english, "0");
    // Only the 0 is covered. A length of 3 would mean that 百 had been joined to it.
    EXPECT_EQ(zero.length, 1);
    EXPECT_EQ(best("1百").english, "100");
    EXPECT_EQ(best("2百").english, "200");
}

// A range is plural as well, although its wording is made from two numbers.
TEST(NumRecognize, NumberLetterFollowsTheCount) {
    EXPECT_FALSE(best("1冊").plural);
    EXPECT_TRUE(best("5冊").plural);
    EXPECT_TRUE(best("5～6人").plural);
}

// The era rule must not depend on how the number is written: 50 and 五十 both add to 1925.
TEST(NumRecognize, ShowaFiftyIsNineteenSeventyFive) {
    EXPECT_EQ(best("昭和50年").english, "1975");
    EXPECT_EQ(best("昭和五十年").english, "1975");
}

TEST(NumRecognize, TooManyTokensIsReported) {
    std::string many;
    // Each 人 is a keyword of its own, so the forty characters need more tokens than the pool
    // holds.
    for (int i = 0; i < 40; i++) many += "人";
    EXPECT_EQ(numRecognize(many.c_str()), NUM_ERR_POOL);
    int length;
    NumItem item;
    // After the error no result can be walked, neither a partial one nor one left from an earlier
    // text.
    EXPECT_EQ(numFirstResult(&length, &item), 0);
    NumExpression found[4];
    // The error is passed on by the other two entry points too, so a caller can tell it from a
    // text that holds no expressions, for which they return 0.
    EXPECT_EQ(numExpressionsAt(many.c_str(), found, 4), NUM_ERR_POOL);
    char out[512];
    EXPECT_EQ(numListExpressions(many.c_str(), out, sizeof out, false), NUM_ERR_POOL);
    // The recogniser recovers on the next text.
    EXPECT_EQ(best("3人").english, "3 people");
}

TEST(NumRecognize, LongAndMalformedTextsAreSafe) {
    // The seed is fixed and the standard defines the generator's output, so each run tries the
    // same 300 texts and a failure can be repeated.
    std::mt19937 rng(12345);
    std::string text;
    for (int round = 0; round < 300; round++) {
        text.clear();
        int n = (int)(rng() % 700);
        for (int i = 0; i < n; i++) {
            unsigned pick = rng() % 6;
            if (pick == 0) {
                // The values run from 1 to 255. A zero byte would end the C string early and leave
                // the rest of the text untested.
                text += (char)(rng() % 255 + 1);
            } else if (pick == 1) {
                text += "３";
            } else if (pick == 2) {
                text += "月";
            } else if (pick == 3) {
                text += "－";
            } else if (pick == 4) {
                // If 月 comes next, its first byte is a valid trail and pairs with this lead, so
                // the characters after it are split at odd places.
                text += "\x82";   // a lead byte that may lose its trail
            } else {
                text += "十";
            }
        }
        int rc = numRecognize(text.c_str());
        // Too many tokens is the one error allowed here, since up to 699 pieces can exhaust the
        // pool; any other negative code fails.
        EXPECT_TRUE(rc >= 0 || rc == NUM_ERR_POOL) << rc;
        static char out[4096];
        // Even rounds also list the alternatives, so both forms of the listing meet the malformed
        // texts.
        rc = numListExpressions(text.c_str(), out, sizeof out, round % 2 == 0);
        EXPECT_TRUE(rc >= 0 || rc == NUM_ERR_POOL) << rc;
        if (rc >= 0) {
            // A result that is not an error is the number of bytes written, without the
            // terminator, so it must agree with strlen.
            EXPECT_EQ(strlen(out), (size_t)rc);
        }
    }
    // A null text counts as a text without expressions here, whereas numListExpressions answers
    // one with NUM_ERR_ARG.
    EXPECT_EQ(numRecognize(nullptr), 0);
}

// A dictionary hook that knows two family names, one of them written with a
// kanji numeral, and offers an item of an unknown category first.
int sampleLookup(const char* text, int size, int* length, int* code, char* out, int outSize) {
    static const struct {
        const char* head;
        const char* english;
    } kNames[] = {{"佐々木", "Sasaki"}, {"百田", "Momota"}, {"百番", "Hyakuban"}};
    for (const auto& n : kNames) {
        int bytes = (int)strlen(n.head);
        // The size is checked first, so memcmp does not read beyond the text that was handed over.
        if (size < bytes || memcmp(text, n.head, (size_t)bytes) != 0) continue;
        // The hook keeps no state of its own and tells the calls apart by what it answered before.
        // A length of 0 marks the first call for this text.
        if (*length == 0) {
            *length = bytes;
            *code = 99;   // dropped
            snprintf(out, (size_t)outSize, "ignored");
            return 1;
        }
        // The second call finds the unknown code from the first one still in place and now gives
        // the real name. The third finds code 9 and falls through to return 0, which ends the
        // list. The name is therefore reached only if the recogniser drops the unknown item and
        // asks again.
        if (*length == bytes && *code == 99) {
            *code = 9;
            snprintf(out, (size_t)outSize, "%s", n.english);
            return 1;
        }
        return 0;
    }
    return 0;
}

TEST(NumRecognize, DictionaryHookSuppliesNames) {
    // The baseline: without the hook the name is unknown, so the result below can only come from
    // the dictionary.
    EXPECT_EQ(best("佐々木さん").count, 0);
    // The hook is global to the recogniser. The three results are gathered while it is installed
    // and it is removed before the checks, so that later tests do not see its names.
    numSetLookup(sampleLookup);
    Best sasaki = best("佐々木さん");
    Best momota = best("百田さん");
    // A number followed by 番 offers no dictionary items.
    Best blocked = best("百番さん");
    numSetLookup(nullptr);
    EXPECT_EQ(sasaki.english, "Mr. Sasaki");
    EXPECT_EQ(sasaki.category, "HUM");
    EXPECT_EQ(momota.english, "Mr. Momota");
    // 百番 is one of the hook's names, yet 百 is a number followed by 番, so the name must not be
    // used. 百田 also begins with a numeral but has no 番 after it, and its name is found.
    EXPECT_NE(blocked.english, "Mr. Hyakuban");
}

// A family name whose first character begins no keyword.
int aobaLookup(const char* text, int size, int* length, int* code, char* out, int outSize) {
    const char head[] = "青葉";
    const int bytes = (int)strlen(head);
    // A length other than 0 means that the single item has already been given, so the second call
    // ends the list.
    if (*length != 0 || size < bytes || memcmp(text, head, (size_t)bytes) != 0) return 0;
    *length = bytes;
    *code = 9;
    snprintf(out, (size_t)outSize, "Aoba");
    return 1;
}

// The grammars run only where a token can begin; every kind of first
// character that begins one must still reach them.
TEST(NumRecognize, EveryKindOfFirstCharacterStillStartsAnExpression) {
    struct Row {
        const char* text;
        const char* english;
        bool lookup;
    } rows[] = {
        {"３個", "3", false},                  // full-width digit
        {"3個", "3", false},                   // ASCII digit
        {"．５メートル", ".5 meters", false},  // number symbol before a digit
        {"＋５度", "+5 degrees", false},
        {"三人", "3 people", false},           // numeral keyword
        {"第一", "the first", false},          // keyword of the quantity grammar
        {"数人", "several people", false},
        {"ゼロ", "0", false},                  // katakana keyword
        {"ぜろ", "0", false},                  // hiragana keyword
        {"青葉町", "青葉町", false},           // address component
        {"青葉さん", "Mr. Aoba", true},        // dictionary item
    };
    // The last rows begin with a character that begins no keyword.
    for (const NumKeyword* table : {numNumeralKeywords, numQuantityKeywords, numNameKeywords}) {
        // A pointer in the list does not carry its table's size, so the matching count is picked
        // by comparing addresses. A fourth table would need its own branch here, or it would get
        // the count of the name keywords.
        int n = table == numNumeralKeywords ? numNumeralKeywordsCount
                : table == numQuantityKeywords ? numQuantityKeywordsCount : numNameKeywordsCount;
        // Two bytes are one double-byte character. This checks the premise of the 青 rows: if a
        // keyword began with 青, they would reach the grammars through it and no longer prove that
        // an address component or a dictionary item is enough.
        for (int i = 0; i < n; i++) EXPECT_NE(strncmp(table[i].text, "青", 2), 0) << table[i].text;
    }
    for (const Row& r : rows) {
        // The hook is set for its own row only, so 青葉町 is recognised as an address component
        // without help from the dictionary.
        if (r.lookup) numSetLookup(aobaLookup);
        Best b = best(r.text);
        if (r.lookup) numSetLookup(nullptr);
        EXPECT_GT(b.count, 0) << r.text;
        EXPECT_EQ(b.english, r.english) << r.text;
    }
    // The same text without the hook gives nothing, so the last row passed because of the
    // dictionary item.
    EXPECT_EQ(best("青葉さん").count, 0);
}

// A dictionary hook with a family name, a town (a result by itself), a ward
// and a company; every item that begins the text, one per call.
int placesLookup(const char* text, int size, int* length, int* code, char* out, int outSize) {
    static const struct {
        const char* head;
        int code;
        const char* english;
    } kItems[] = {{"青葉", 9, "Aoba"}, {"若葉町", 7, "Wakaba-cho"}, {"港", 6, "Minato"}, {"丸善", 13, "Maruzen"}};
    // The position is kept between calls, so one scan has to end before another begins; two
    // interleaved scans would move each other's position.
    static int next = 0;
    // A length of 0 marks the first call for a text and starts the scan again, even if the
    // previous scan was not run to its end.
    if (*length == 0) next = 0;
    for (; next < (int)(sizeof kItems / sizeof kItems[0]); next++) {
        const int bytes = (int)strlen(kItems[next].head);
        if (size < bytes || memcmp(text, kItems[next].head, (size_t)bytes) != 0) continue;
        *length = bytes;
        *code = kItems[next].code;
        snprintf(out, (size_t)outSize, "%s", kItems[next].english);
        // Steps past the item just given. Without this the next call would return the same item
        // again and the scan would never end.
        next++;
        return 1;
    }
    return 0;
}

// Puts the count and the compared fields of each result into one string, so a single comparison
// covers them all and a failure prints both sides. The length in characters is not included.
// Callers pass 0 in place of a negative count.
std::string describe(const NumExpression* found, int n) {
    std::string s = std::to_string(n);
    for (int i = 0; i < n; i++) {
        const NumExpression& e = found[i];
        s += " [" + std::to_string(e.bytes) + " " + std::to_string(e.code) + " " + std::to_string(e.category) +
             (e.plural ? " p " : " s ") + e.english + "]";
    }
    return s;
}

// The morphology's entry skips the grammars where no result can begin; it
// must find what the full recognition finds, wherever that finds anything.
TEST(NumCellExpressions, FindWhatTheFullRecognitionFinds) {
    static const char* const kPieces[] = {
        "１", "2", "３５", "０", "．", "一", "二", "十", "百", "千", "万", "億", "数", "何", "－", "～", "：",
        "人", "円", "年", "月", "日", "時", "分", "半", "間", "回", "目", "歳", "％", "キロ", "メートル",
        "約", "第", "午後", "昭和", "平成", "元", "再来年", "来年", "毎週", "水曜日", "前", "上旬", "ほど",
        "青葉", "若葉町", "港", "丸善", "さん", "様", "氏", "教授", "株式会社", "銀行", "山", "東京", "都",
        "県", "市", "区", "町", "村", "大字", "字", "丁目", "番", "号", "国道", "関東", "地方", "中部",
        "再生", "内容", "リスト", "名前", "関係", "表", "は", "の", "を", "。", "（", "）", "ア", "x"};
    const int pieceCount = (int)(sizeof kPieces / sizeof kPieces[0]);
    std::mt19937 rng(2027);
    static NumExpression full[128], cell[128];
    int found = 0;
    // The cast gives both entries one type; a bare nullptr and a function would not form a list.
    // The whole run is done first without a dictionary and then with one, since dictionary items
    // are another way for an expression to begin.
    for (NumDictLookupFn hook : {(NumDictLookupFn) nullptr, placesLookup}) {
        numSetLookup(hook);
        for (int round = 0; round < 20000; round++) {
            std::string text;
            // Joins one to seven pieces, which makes both sensible expressions and senseless runs.
            for (int n = 1 + (int)(rng() % 7); n > 0; n--) text += kPieces[rng() % pieceCount];
            const int want = numExpressionsAt(text.c_str(), full, 128);
            const std::string wanted = describe(full, want < 0 ? 0 : want);
            const int got = numCellExpressions(text.c_str(), cell, 128);
            // The shorter entry may stop before it meets the token limit that the full one ran
            // into, so there is nothing to compare after an error.
            if (want < 0) {
                // An error may read as no result.
                EXPECT_TRUE(got == want || got == 0) << text << ": " << got;
                continue;
            }
            // Counts the texts that gave a result. The minimum checked after the loops, out of
            // 40000 texts, keeps the test from passing on empty results alone.
            found += want > 0;
            EXPECT_EQ(describe(cell, got < 0 ? 0 : got), wanted) << text;
        }
    }
    numSetLookup(nullptr);
    // Most texts hold an expression at their start.
    EXPECT_GT(found, 8000);
    // A long run of counters: too many tokens for the full recognition, and
    // no result can begin with a counter.
    std::string counters;
    for (int i = 0; i < 40; i++) counters += "人";
    EXPECT_EQ(numExpressionsAt(counters.c_str(), full, 4), NUM_ERR_POOL);
    EXPECT_EQ(numCellExpressions(counters.c_str(), cell, 4), 0);
}

// The recogniser's widening of a whole text, as a caller that widens once
// for many windows keeps it: two bytes a character and each one's offset.
void widenText(const std::string& text, std::vector<char>* wide, std::vector<int>* offsets) {
    wide->clear();
    offsets->clear();
    // The bytes are read as unsigned, because the range checks below would fail for negative
    // values where char is signed.
    const unsigned char* s = (const unsigned char*)text.c_str();
    size_t i = 0;
    while (i < text.size()) {
        offsets->push_back((int)i);
        const unsigned char b = s[i];
        // The gap between the two ranges holds the half-width katakana, such as ｱ, which are
        // single bytes.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        unsigned code;
        // A lead byte at the end of the text, or one without a valid trail, is widened alone like
        // any single byte, so the loop moves on by at least one byte.
        if (lead && i + 1 < text.size() && s[i + 1] >= 0x40 && s[i + 1] != 0x7F && s[i + 1] <= 0xFC) {
            code = (unsigned)(b << 8 | s[i + 1]);
            i += 2;
        } else {
            code = numWidenByte(b);
            i += 1;
        }
        // The high byte goes first, the order in which a double-byte character stands in the text.
        wide->push_back((char)(code >> 8));
        wide->push_back((char)(code & 0xFF));
    }
    // One more offset marks the end of the text, so there is one entry more than there are
    // characters and the last character's length can be worked out too. 3月 gives 0, 1, 3; an empty
    // text gives just 0.
    offsets->push_back((int)i);
}

// A window of a text widened once must give what the window's own bytes
// give: the same results and byte lengths, whatever stands before the
// window (its offsets do not start at 0) and after it (never read).
TEST(NumCellExpressions, WidenedWindowGivesWhatItsBytesGive) {
    static const char* const kPieces[] = {
        "１", "2", "35", "０", "．", ".", " ", "　", "-", "一", "十", "百", "万", "人", "円", "年", "月",
        "日", "時", "分", "％", "%", "キロ", "kg", "km", "ｱ", "ｷﾛ", "A", "約", "第", "午後", "平成",
        "来年", "水曜日", "前", "ほど", "青葉", "若葉町", "港", "丸善", "さん", "株式会社", "東京", "都",
        "市", "区", "町", "大字", "字", "丁目", "番", "号", "は", "の", "。", "（", "x", "\t"};
    const int pieceCount = (int)(sizeof kPieces / sizeof kPieces[0]);
    std::mt19937 rng(4051);
    static NumExpression bytes[16], widened[16];
    std::vector<char> wide;
    std::vector<int> offsets;
    int found = 0;
    for (NumDictLookupFn hook : {(NumDictLookupFn) nullptr, placesLookup}) {
        numSetLookup(hook);
        for (int round = 0; round < 6000; round++) {
            // Joins none to most pieces, so the window and either side of it may be empty.
            auto pieces = [&](int most) {
                std::string t;
                for (int n = (int)(rng() % (unsigned)(most + 1)); n > 0; n--) t += kPieces[rng() % pieceCount];
                return t;
            };
            const std::string before = pieces(3), window = pieces(6), after = pieces(4);
            widenText(before + window + after, &wide, &offsets);
            // The part before the window is widened alone only to count its characters. This
            // agrees with the joint widening because every piece is made of whole characters, so
            // no byte pairs across a seam; a piece ending in a lone lead byte would break the
            // test.
            std::vector<char> w0;
            std::vector<int> o0;
            widenText(before, &w0, &o0);
            std::vector<char> w1;
            std::vector<int> o1;
            widenText(window, &w1, &o1);
            // Takes away the closing offset to get the number of characters. With 3月 before the
            // window, at is 2: the window starts at byte 4 of the widened text, and its first
            // offset is 3.
            const int at = (int)o0.size() - 1, chars = (int)o1.size() - 1;
            const int want = numCellExpressions(window.c_str(), bytes, 16);
            const std::string wanted = describe(bytes, want < 0 ? 0 : want);
            const int got = numWideCellExpressions(wide.data() + at * 2, offsets.data() + at, chars, widened, 16);
            // Stricter than the test above: error codes must agree as well, since both calls go
            // through the same shortened entry and differ only in how the text is handed over.
            EXPECT_EQ(got, want) << before << "|" << window << "|" << after;
            EXPECT_EQ(describe(widened, got < 0 ? 0 : got), wanted) << before << "|" << window << "|" << after;
            found += want > 0;
        }
    }
    numSetLookup(nullptr);
    EXPECT_GT(found, 1000);
    // No characters: nothing, whatever the pointers.
    EXPECT_EQ(numWideCellExpressions(nullptr, nullptr, 0, widened, 16), 0);
}

TEST(NumListing, OneLinePerExpression) {
    char out[1024];
    int n = numListExpressions("今日は3人で2350円を払った", out, sizeof out, false);
    EXPECT_GT(n, 0);
    // The text between the expressions, such as は and を払った, gives no line. Each line holds the
    // matched text, the English and the category, separated by tabs.
    EXPECT_STREQ(out, "今日\ttoday\tTIM\n3人\t3 people\tHUM\n2350円\t2350 yen\tMON\n");
    // Alternatives are indented.
    n = numListExpressions("5キロ", out, sizeof out, true);
    EXPECT_GT(n, 0);
    EXPECT_NE(strstr(out, "\n\t5キロ\t5 kg\tWEI\n"), nullptr) << out;
    // A short buffer keeps whole lines.
    char small[20];
    // The first line takes 4+1+5+1+3+1 = 15 bytes, or 16 with the terminator, and fits into 20.
    // The second needs 17 more, so it is left out whole and not cut short.
    n = numListExpressions("今日は3人で2350円を払った", small, sizeof small, false);
    EXPECT_STREQ(small, "今日\ttoday\tTIM\n");
    EXPECT_EQ(numListExpressions(nullptr, out, sizeof out, false), NUM_ERR_ARG);
}

// Keywords are matched against the widened text, so each must be whole
// double-byte characters; rules need one to eight constituents.
TEST(NumTables, KeywordsAreDoubleByteAndRulesWellFormed) {
    const struct {
        const NumKeyword* keywords;
        int count;
    } keywordTables[] = {{numNumeralKeywords, numNumeralKeywordsCount},
                         {numQuantityKeywords, numQuantityKeywordsCount},
                         {numNameKeywords, numNameKeywordsCount}};
    for (const auto& t : keywordTables) {
        for (int i = 0; i < t.count; i++) {
            const unsigned char* k = (const unsigned char*)t.keywords[i].text;
            size_t n = strlen((const char*)k);
            // The length must be even and not zero; the loop below then checks that each pair
            // starts with a lead byte. An ASCII keyword such as kg would pass the length check but
            // fail there, and it could never match widened text.
            EXPECT_TRUE(n >= 2 && n % 2 == 0) << t.keywords[i].text;
            for (size_t j = 0; j + 1 < n; j += 2) {
                EXPECT_TRUE((k[j] >= 0x81 && k[j] <= 0x9F) || (k[j] >= 0xE0 && k[j] <= 0xFC))
                    << t.keywords[i].text;
            }
            EXPECT_EQ(strlen(t.keywords[i].attrs), 4u) << t.keywords[i].text;
        }
    }
    const struct {
        const NumRule* rules;
        int count;
    } ruleTables[] = {{numNumeralRules, numNumeralRulesCount},
                      {numQuantityRules, numQuantityRulesCount},
                      {numNameRules, numNameRulesCount}};
    for (const auto& t : ruleTables) {
        for (int i = 0; i < t.count; i++) {
            // The count is one more than the number of constituents, so 2 stands for a rule with a
            // single one, and the upper limit allows for the same extra entry.
            EXPECT_GE(t.rules[i].count, 2) << i;
            EXPECT_LE(t.rules[i].count, NUM_RULE_MAX_PARTS + 1) << i;
            EXPECT_EQ(strlen(t.rules[i].attrs), 4u) << i;
        }
    }
}

TEST(NumCategory, ByValueThenByCode) {
    // For the value 20000 the category depends on the code: 106 gives ABS, 105 MON, 163 TIN, and
    // 114 none at all. The other values name a category by themselves, which is why 20003 gives
    // NUM with the same code 106.
    EXPECT_STREQ(numCategoryName(numCategoryCode(20000, 106)), "ABS");
    EXPECT_STREQ(numCategoryName(numCategoryCode(20003, 106)), "NUM");
    EXPECT_STREQ(numCategoryName(numCategoryCode(20000, 105)), "MON");
    EXPECT_STREQ(numCategoryName(numCategoryCode(20005, 119)), "HUM");
    EXPECT_STREQ(numCategoryName(numCategoryCode(20000, 163)), "TIN");
    EXPECT_EQ(numCategoryCode(20000, 114), NUM_CAT_NONE);
    EXPECT_STREQ(numCategoryName(numCategoryCode(20001, 0)), "PUN");
    EXPECT_STREQ(numCategoryName(numCategoryCode(20004, -1)), "LOC");
    // 20008 and 500 lie outside the values that name a category, so they give none, whatever a
    // code of 0 might mean elsewhere.
    EXPECT_EQ(numCategoryCode(20008, 0), NUM_CAT_NONE);
    EXPECT_EQ(numCategoryCode(500, 0), NUM_CAT_NONE);
}

}  // namespace
