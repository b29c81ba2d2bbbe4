// Rule tables of the three expression grammars. A rule combines adjacent
// chart entries whose codes are the listed constituents (in text order) into
// one entry with the result code; its generator, when there is one, renders
// the English text. Template fields -1 / U are filled by the generator or
// taken from the constituents (the first one that has the field).
//
// Item codes 1-999 are each grammar's own: keyword codes (see the keyword
// tables) and the intermediate codes named below. 9001-9003 are a single
// digit (any digit / 1-9 / 2-9), 10000 and above the numeral grammar's
// results, 20000 and above final results.

#include <initializer_list>

#include "num_grammar.h"

#define U numTextUnknown
#define RULE(generator, code, value, attrs, text, ...)                                     \
    {generator, code, value, attrs, text,                                                  \
     (int16_t)(1 + std::initializer_list<int>{__VA_ARGS__}.size()), {__VA_ARGS__}}

// ---------------------------------------------------------------------------
// Numeral grammar: digits and kanji numerals.
//
// keyword codes: 32 range mark, 200 零, 202 一, 203 二-九 (text "2"-"9"),
// 207 数/何/幾, 208 十, 210 百, 211 千, 214 clock colon.
// intermediates: 199 a digit 1-9 that can multiply, 198 any kanji digit,
// 197 a plain number, 206 an unknown count.
// results: 10000 two digits, 10001 three, 10002 four, 10004 one,
// 10005 five or more, 10033 a range with its multiplier (3000-5000), 10034 a range a-b, 10035 a run with symbols (digits
// only), 10036 a clock time h:m, 10038 three or four numbers joined by hyphens.

const NumRule numNumeralRules[] = {
    // kanji digits
    RULE(nullptr, 199, -1, "----", U, 203),
    RULE(nullptr, 199, -1, "----", "1", 202),
    RULE(nullptr, 198, -1, "----", U, 199),
    RULE(nullptr, 198, -1, "----", "0", 200),
    RULE(nullptr, 10004, -1, "----", U, 198),
    RULE(nullptr, 10004, -1, "----", U, 9001),
    // strings of kanji digits: 一九九五
    RULE(numGenConcat, 10000, -1, "----", U, 198, 198),
    RULE(numGenConcat3, 10001, -1, "----", U, 198, 198, 198),
    RULE(numGenConcat4, 10002, -1, "----", U, 198, 198, 198, 198),
    // tens: 十, 十三, 二十, 二十三
    RULE(nullptr, 10000, -1, "----", "10", 208),
    RULE(numGenTeen, 10000, -1, "----", U, 208, 199),
    RULE(numGenTens, 10000, -1, "---k", U, 199, 208),
    RULE(numGenTensUnits, 10000, -1, "----", U, 199, 208, 199),
    // hundreds: 百, 百五, 百二十三, 三百, 三百五十, 3百
    RULE(nullptr, 10001, -1, "----", "100", 210),
    RULE(numGenHundredPlus, 10001, -1, "----", U, 210, 10004),
    RULE(numGenHundredPlus, 10001, -1, "----", U, 210, 10000),
    RULE(numGenMultHundreds, 10001, -1, "---k", U, 199, 210),
    RULE(numGenMultHundredPlus, 10001, -1, "----", U, 199, 210, 10004),
    RULE(numGenMultHundredPlus, 10001, -1, "----", U, 199, 210, 10000),
    RULE(numGenMultHundreds, 10001, -1, "---k", U, 9002, 210),
    RULE(numGenMultHundredPlus, 10001, -1, "----", U, 9002, 210, 10004),
    RULE(numGenMultHundredPlus, 10001, -1, "----", U, 9002, 210, 10000),
    // thousands: 千, 千五, 二千, 二千三百五十, 3千, 3千500
    RULE(nullptr, 10002, -1, "----", "1000", 211),
    RULE(numGenThousandPlus, 10002, -1, "----", U, 211, 10004),
    RULE(numGenThousandPlus, 10002, -1, "----", U, 211, 10000),
    RULE(numGenThousandPlus, 10002, -1, "----", U, 211, 10001),
    RULE(numGenThousands, 10002, -1, "---k", U, 199, 211),
    RULE(numGenMultThousandPlus, 10002, -1, "----", U, 199, 211, 10004),
    RULE(numGenMultThousandPlus, 10002, -1, "----", U, 199, 211, 10000),
    RULE(numGenMultThousandPlus, 10002, -1, "----", U, 199, 211, 10001),
    RULE(numGenThousands, 10002, -1, "---k", U, 9002, 211),
    RULE(numGenMultThousandPlus, 10002, -1, "----", U, 9002, 211, 10004),
    RULE(numGenMultThousandPlus, 10002, -1, "----", U, 9002, 211, 10000),
    RULE(numGenMultThousandPlus, 10002, -1, "----", U, 9002, 211, 10001),
    // unknown counts: 数 (several), 数十, 数百, 数千, 二十数
    RULE(numGenUnknownOne, 206, -1, "----", U, 207),
    RULE(nullptr, 10004, -1, "----", U, 206),
    RULE(numGenUnknownTens, 10000, -1, "----", U, 207, 208),
    RULE(numGenUnknownHundreds, 10001, -1, "----", U, 207, 210),
    RULE(numGenUnknownThousands, 10002, -1, "----", U, 207, 211),
    RULE(numGenTwentyAndSeveral, 10000, -1, "----", U, 199, 208, 207),
    // plain numbers, for ranges, clock times and addresses
    RULE(nullptr, 197, -1, "----", U, 10004),
    RULE(nullptr, 197, -1, "----", U, 10000),
    RULE(nullptr, 197, -1, "----", U, 10001),
    RULE(nullptr, 197, -1, "----", U, 10002),
    RULE(nullptr, 197, -1, "----", U, 10005),
    // 5～6, 1-2-3, 1-2-3-4; a bare number before a multiplied one (3～5千)
    // is not a range of those two: the multiplier belongs to both ends
    RULE(numGenRange2, 10034, -1, "----", U, 197, 32, 197),
    RULE(numGenRangeScaled, 10033, -1, "--p-", "0", 10034, 208),
    RULE(numGenRangeScaled, 10033, -1, "--p-", "00", 10034, 210),
    RULE(numGenRangeScaled, 10033, -1, "--p-", "000", 10034, 211),
    RULE(numGenRange3, 10038, -1, "----", U, 197, 32, 197, 32, 197),
    RULE(numGenRange4, 10038, -1, "----", U, 197, 32, 197, 32, 197, 32, 197),
    // 3:30, 3:30:15
    RULE(numGenClock2, 10036, -1, "----", U, 197, 214, 197),
    RULE(numGenClock3, 10036, -1, "----", U, 197, 214, 197, 214, 197),
};
const int numNumeralRulesCount = sizeof(numNumeralRules) / sizeof(numNumeralRules[0]);

// ---------------------------------------------------------------------------
// Quantity grammar: amounts with units, counters, dates, times, durations.
//
// intermediates: 25 a number with its number letter, 22 / 21 / 20 a number
// with 万 / 億 / 兆, 23 any number, 30 a range of numbers, 311-313 the zeros
// of 万, 億, 兆, 123 a month, 114 a day of the month, 130 a year, 142 a date,
// 143 a date with its weekday, 154 a clock time, 156 a clock time with
// a.m. or p.m.
// Value selectors: 106 a count, 110 a point of time, 111 a duration, 161 a
// day or date ("on"), 162 a clock time ("at"), 163 a month or year ("in").

const NumRule numQuantityRules[] = {
    // numbers from the numeral grammar
    RULE(numGenNumber, 25, 106, "----", U, 10000),
    RULE(numGenNumber, 25, 106, "----", U, 10001),
    RULE(numGenNumber, 25, 106, "----", U, 10002),
    RULE(numGenNumber, 25, 106, "----", U, 10004),
    RULE(numGenNumber, 25, 106, "----", U, 10005),
    RULE(numGenNumber, 25, 106, "----", U, 10035),
    RULE(numGenNumber, 25, 106, "----", U, 10033),
    RULE(numGenConcat, 25, 106, "----", U, 29, 25),   // ＋5, マイナス5
    // 万, 億, 兆 as their zeros: 3万 = 30000, 3万5千 = 35000, 1億2千万 = 120000000
    RULE(nullptr, 311, -1, "----", "0000", 11),
    RULE(nullptr, 312, -1, "----", "00000000", 12),
    RULE(nullptr, 313, -1, "----", "000000000000", 13),
    RULE(numGenConcat, 22, 106, "--p-", U, 25, 311),
    RULE(numGenBigPlus, 22, 106, "--p-", U, 25, 311, 25),
    RULE(numGenConcat, 21, 106, "--p-", U, 25, 312),
    RULE(numGenBigPlus, 21, 106, "--p-", U, 25, 312, 25),
    RULE(numGenBigPlus, 21, 106, "--p-", U, 25, 312, 22),
    RULE(numGenConcat, 20, 106, "--p-", U, 25, 313),
    RULE(numGenBigPlus, 20, 106, "--p-", U, 25, 313, 25),
    RULE(numGenBigPlus, 20, 106, "--p-", U, 25, 313, 22),
    RULE(numGenBigPlus, 20, 106, "--p-", U, 25, 313, 21),
    RULE(nullptr, 314, -1, "----", "0000000000000000", 14),
    RULE(numGenConcat, 19, 106, "--p-", U, 25, 314),
    RULE(nullptr, 23, -1, "----", U, 19),
    RULE(nullptr, 23, -1, "----", U, 25),
    RULE(nullptr, 23, -1, "----", U, 22),
    RULE(nullptr, 23, -1, "----", U, 21),
    RULE(nullptr, 23, -1, "----", U, 20),
    // neighbouring pairs: 二、三人 = two or three people
    RULE(nullptr, 23, 106, "--p-", "one or two", 2),
    RULE(nullptr, 23, 106, "--p-", "two or three", 3),
    RULE(nullptr, 23, 106, "--p-", "three or four", 4),
    RULE(nullptr, 23, 106, "--p-", "four or five", 5),
    RULE(nullptr, 23, 106, "--p-", "five or six", 6),
    RULE(nullptr, 23, 106, "--p-", "six or seven", 7),
    RULE(nullptr, 23, 106, "--p-", "seven or eight", 8),
    RULE(nullptr, 23, 106, "--p-", "eight or nine", 9),
    // ranges: 5～6 = five or six, 10～20 = 10-20
    RULE(numGenOrPair, 30, 106, "--p-", U, 10034),
    RULE(numGenRangeScaled, 30, 106, "--p-", U, 10034, 311),   // 3～5万 = 30000-50000
    RULE(numGenRangeScaled, 30, 106, "--p-", U, 10034, 312),
    RULE(numGenRangeScaled, 30, 106, "--p-", U, 10034, 313),
    RULE(nullptr, 23, -1, "----", U, 30),
    // a number alone
    RULE(numGenWords, 20000, 106, "----", U, 23),
    // amounts with a unit or counter: 2350円, 5キロ, 20％, 3人, 20歳
    RULE(numGenAmount, 20000, -1, "----", U, 23, 39),
    RULE(numGenAmount, 20000, -1, "----", U, 23, 48),
    RULE(numGenAmountAcrossBlank, 20000, -1, "----", U, 23, 320, 39),
    RULE(nullptr, 20000, -1, "----", U, 321),
    // square and cubic units: 3平方フィート = 3 square feet, 2メートル平方 = 2 meters sq.
    RULE(numGenUnitForms, 39, -1, "----", "square %s", 49, 48),
    RULE(numGenUnitForms, 39, -1, "----", "cubic %s", 50, 48),
    RULE(numGenUnitForms, 39, -1, "----", "%s sq.", 48, 49),
    RULE(numGenUnitForms, 39, -1, "----", "%s cu.", 48, 50),
    // ratios and decimal points: 5対3 = 5 to 3, 3ポイント5 = 3.5
    RULE(numGenPattern, 20000, 106, "--p-", "%1%2%3", 23, 26, 23),
    // numbers: 5号 = No. 5, 第5号 = the fifth issue
    RULE(numGenPattern, 20000, 106, "--s-", "No. %1", 23, 197),
    RULE(numGenOrdinal, 33, 106, "--s-", U, 34, 23),
    RULE(numGenPattern, 10040, 106, "--s-", "%1 issue", 33, 197),
    RULE(nullptr, 20000, -1, "----", U, 10040),
    // ages in years and months: 3歳6ヶ月 = 3 years 6 months old
    RULE(numGenAgeMonths, 20007, 107, "--p-", U, 23, 39, 23, 70),
    // marks before the number: ＄5, Ｎｏ．3
    RULE(numGenPrefixed, 20000, 106, "----", U, 43, 23),
    // approximations and measure words: 約20％, 5人ほど, 身長180センチ
    RULE(numGenBeforeAmount, 20000, -1, "----", U, 42, 20000),
    RULE(numGenBeforeAmount, 20001, -1, "----", U, 42, 20001),
    RULE(numGenBeforeAmount, 20002, -1, "----", U, 42, 20002),
    RULE(numGenBeforeAmount, 20000, -1, "----", U, 41, 20000),
    RULE(numGenAround, 20000, -1, "----", U, 20000, 16),
    RULE(numGenAround, 20000, -1, "----", U, 20000, 18),
    RULE(numGenAround, 20002, -1, "----", U, 20002, 16),
    RULE(numGenAround, 20001, -1, "----", U, 20001, 17),
    // fractions: 2分の1 = a half, 3分の2 = two-thirds
    RULE(numGenFraction, 20000, 106, "----", U, 23, 28, 23),
    // ordinals: 第3 = the third, 第3章 = Chapter 3, 21世紀 = the 21st century
    RULE(numGenOrdinal, 20000, -1, "----", U, 34, 23),
    RULE(numGenNumberedUnit, 20000, -1, "----", U, 34, 23, 39),
    RULE(numGenNumberedUnit, 20000, -1, "----", U, 34, 23, 36),
    RULE(numGenOrdinalUnit, 20000, -1, "----", U, 23, 36),
    // months and days: 3月 = March, 15日 = the 15th, 3～4月 = from March to April
    RULE(numGenMonth, 123, 163, "--s-", U, 23, 72),
    RULE(nullptr, 20001, -1, "----", U, 123),
    RULE(numGenMonthRange, 20001, 163, "----", U, 10034, 72),
    RULE(numGenDayOfMonth, 114, 161, "--s-", U, 23, 95),
    RULE(numGenTheDay, 20001, -1, "----", U, 114),
    RULE(numGenJoin, 142, 161, "--s-", U, 123, 114),
    RULE(numGenDayRange, 20001, 110, "--p-", U, 10034, 95),
    // years: 1975年, 昭和50年 = 1975, 平成元年 = 1989, 紀元前500年 = 500 B.C.
    RULE(nullptr, 130, 163, "--s-", U, 23, 60),
    RULE(numGenEraYear, 130, 163, "--s-", U, 134, 23, 60),
    RULE(numGenEraFirstYear, 130, 163, "--s-", U, 134, 135, 60),
    RULE(numGenEpochYear, 130, 163, "--s-", U, 136, 23, 60),
    RULE(nullptr, 20001, -1, "----", U, 130),
    // dates: 昭和50年3月 = March 1975, 1975年3月15日 = March 15th, 1975
    RULE(numGenMonthYear, 142, 163, "--s-", U, 130, 123),
    RULE(numGenMonthDayYear, 142, 161, "--s-", U, 130, 123, 114),
    RULE(nullptr, 20001, -1, "----", U, 142),
    // with the weekday: 3月15日(水) = Wednesday, March 15th
    RULE(numGenPairSecondFirst, 143, 161, "--s-", U, 142, 111),
    RULE(nullptr, 20001, -1, "----", U, 143),
    RULE(nullptr, 20001, 161, "--s-", U, 111),
    RULE(nullptr, 20001, 161, "--s-", U, 113),
    // clock times: 3時 = 3:00, 3時半 = half past 3, 3時5分 = 3:05, 午後3時 = 3:00 p.m.
    RULE(numGenHour, 154, 162, "--s-", U, 23, 149),
    RULE(numGenHalfPast, 154, 162, "--s-", U, 23, 149, 116),
    RULE(numGenHourMinute, 154, 162, "--s-", U, 23, 149, 23, 151),
    RULE(numGenHourMinuteSecond, 154, 162, "--s-", U, 23, 149, 23, 151, 23, 153),
    RULE(nullptr, 154, 162, "--s-", U, 10036),
    RULE(numGenClockPeriod, 156, 162, "--s-", U, 155, 154),
    RULE(nullptr, 20001, -1, "----", U, 154),
    RULE(nullptr, 20001, -1, "----", U, 156),
    // a clock time on a day: 3月5日3時 = 3:00 on March 5th, 5日10時 = 10:00 on the 5th
    RULE(numGenPattern, 20001, 162, "--s-", "%2 on %1", 142, 154),
    RULE(numGenPattern, 20001, 162, "--s-", "%2 on %1", 142, 156),
    RULE(numGenPattern, 20001, 162, "--s-", "%2 on the %1", 114, 154),
    RULE(numGenPattern, 20001, 162, "--s-", "%2 on the %1", 114, 156),
    // minutes and seconds: 5分30秒 = 5 minutes 30 seconds
    RULE(numGenPattern, 20002, 111, "--p-", "%1 %2", 20002, 20002),
    // minutes to or past the hour: 3時10分前 = 10 to 3, 3時10分過ぎ = 10 past 3
    RULE(numGenClockToPast, 154, 162, "--s-", "to", 23, 149, 23, 151, 157),
    RULE(numGenClockToPast, 154, 162, "--s-", "past", 23, 149, 23, 151, 158),
    RULE(numGenPattern, 154, 162, "--s-", "just after %1:00", 23, 149, 158),
    // spans of time: 10時～12時 = from 10:00 to 12:00, 5日～7日 = from the 5th to the 7th
    RULE(numGenHourRange, 20001, 110, "--p-", U, 10034, 149),
    RULE(numGenPattern, 20001, 110, "--p-", "from %1 to %3", 154, 32, 154),
    RULE(numGenPattern, 20001, 110, "--p-", "from %1 to %3", 156, 32, 154),
    RULE(numGenPattern, 20001, 110, "--p-", "from %1 to %3", 156, 32, 156),
    RULE(numGenPattern, 20001, 110, "--p-", "from the %1 to the %3", 114, 32, 114),
    RULE(numGenPattern, 20001, 110, "--p-", "from %1 to %3", 123, 32, 123),
    RULE(numGenPattern, 20001, 110, "--p-", "from %1 to %3", 130, 32, 130),
    RULE(numGenPattern, 20001, 110, "--p-", "from %1 to %3", 142, 32, 142),
    // lengths of time: 3時間, 3時間半, 10分間, 3日間, 6ヶ月, 2年間, 2週間
    RULE(numGenDuration, 20002, 111, "----", U, 23, 163),
    RULE(numGenDurationAndHalf, 20002, 111, "----", U, 23, 163, 116),
    RULE(numGenDuration, 20002, 111, "----", U, 23, 164),
    RULE(numGenDuration, 20002, 111, "----", U, 23, 166),
    RULE(numGenDays, 20002, 111, "----", U, 23, 92),
    RULE(numGenMonths, 20002, 111, "----", U, 23, 70),
    RULE(numGenYears, 20002, 111, "----", U, 23, 58),
    RULE(numGenWeeks, 20002, 111, "----", U, 23, 93),
    RULE(nullptr, 20002, 111, "--p-", U, 115),
    // and a half, half a year: 3年半 = 3 and a half years, 半年 = half a year
    RULE(numGenPattern, 20002, 111, "--p-", "%1 and a half years", 23, 58, 116),
    RULE(numGenPattern, 20002, 111, "--p-", "%1 and a half months", 23, 70, 116),
    RULE(numGenPattern, 20002, 111, "--p-", "%1 and a half days", 23, 92, 116),
    RULE(numGenPattern, 20002, 111, "--p-", "%1 and a half weeks", 23, 93, 116),
    RULE(nullptr, 20002, 111, "--s-", "half a year", 116, 58),
    RULE(nullptr, 20002, 111, "--s-", "half a day", 116, 92),
    // counted from now: ここ3年 = these past 3 years, 今後3年 = the next 3 years,
    // 3日後 = 3 days later
    RULE(numGenPattern, 193, 111, "--p-", "these past %2", 194, 20002),
    RULE(numGenPattern, 195, 111, "--p-", "the next %2", 196, 20002),
    RULE(nullptr, 20002, -1, "----", U, 193),
    RULE(nullptr, 20002, -1, "----", U, 195),
    RULE(numGenPattern, 20001, 110, "--s-", "%1 later", 20002, 296),
    // parts of a month or a period: 3月上旬 = early March, 1975年前半 = the first half of 1975
    RULE(numGenPattern, 20001, 163, "--s-", "early %1", 123, 84),
    RULE(numGenPattern, 20001, 163, "--s-", "mid-%1", 123, 87),
    RULE(numGenPattern, 20001, 163, "--s-", "late %1", 123, 89),
    RULE(numGenPattern, 20001, 163, "--s-", "the end of %1", 123, 90),
    RULE(numGenPattern, 20001, 163, "--s-", "the beginning of %1", 123, 86),
    RULE(numGenPattern, 20001, 163, "--s-", "%2 %1", 130, 139),
    RULE(numGenPattern, 20001, 163, "--s-", "%2 %1", 123, 139),
    // decades and short years: 1970年代 = the 1970s, 30代 = 30s, ’95 = '95
    RULE(numGenPattern, 20001, 163, "--p-", "the %1s", 130, 131),
    RULE(numGenPattern, 20007, 107, "--p-", "%1s", 23, 131),
    RULE(numGenShortYear, 130, 163, "--s-", U, 132, 23),
    RULE(numGenShortYear, 130, 163, "--s-", U, 132, 23, 60),
    // ago: 3年前 = 3 years ago
    RULE(numGenPattern, 20001, 110, "--s-", "%1 ago", 20002, 157),
    // every: 毎週水曜日 = every Wednesday
    RULE(numGenPattern, 20001, 110, "--s-", "every %2", 112, 111),
    // tables and figures: 表1 = table 1
    RULE(numGenPattern, 20000, 106, "--s-", "%1 %2", 47, 23),
    // days, weeks, months and years by reference
    RULE(nullptr, 20001, 110, "--s-", "three years ago", 62),
    RULE(nullptr, 20001, 110, "--s-", "the year before last", 63),
    RULE(nullptr, 20001, 110, "--s-", "last year", 64),
    RULE(nullptr, 20001, 110, "--s-", "this year", 65),
    RULE(nullptr, 20001, 110, "--s-", "the same year", 66),
    RULE(nullptr, 20001, 110, "--s-", "next year", 67),
    RULE(nullptr, 20001, 110, "--s-", "the year after next", 68),
    RULE(nullptr, 20001, 110, "--s-", U, 73),
    RULE(nullptr, 20001, 110, "--s-", "the month before last", 74),
    RULE(nullptr, 20001, 110, "--s-", "last month", 75),
    RULE(nullptr, 20001, 110, "--s-", "this month", 76),
    RULE(nullptr, 20001, 110, "--s-", "the same month", 77),
    RULE(nullptr, 20001, 110, "--s-", "next month", 78),
    RULE(nullptr, 20001, 110, "--s-", "the week before last", 98),
    RULE(nullptr, 20001, 110, "--s-", "last week", 99),
    RULE(nullptr, 20001, 110, "--s-", "this week", 100),
    RULE(nullptr, 20001, 110, "--s-", "next week", 101),
    RULE(nullptr, 20001, 110, "--s-", "the week after next", 102),
    RULE(nullptr, 20001, 110, "--s-", U, 103),
    RULE(nullptr, 20001, 110, "--s-", "three days ago", 104),
    RULE(nullptr, 20001, 110, "--s-", "the day before yesterday", 105),
    RULE(nullptr, 20001, 110, "--s-", "yesterday", 106),
    RULE(nullptr, 20001, 110, "--s-", "today", 107),
    RULE(nullptr, 20001, 110, "--s-", "tomorrow", 108),
    RULE(nullptr, 20001, 110, "--s-", "the day after tomorrow", 109),
    RULE(nullptr, 20001, 110, "--s-", "the month after next", 293),
    RULE(nullptr, 20001, 110, "--s-", "the day before", 294),
    RULE(nullptr, 20001, 110, "--s-", "the next day", 295),
    // seasons: 秋 = autumn, 1990年秋 = the autumn of 1990
    RULE(nullptr, 20001, 163, "--s-", "spring", 79),
    RULE(nullptr, 20001, 163, "--s-", "summer", 80),
    RULE(nullptr, 20001, 163, "--s-", "autumn", 81),
    RULE(nullptr, 20001, 163, "--s-", "winter", 82),
    RULE(numGenPattern, 20001, 163, "--s-", "the spring of %1", 130, 79),
    RULE(numGenPattern, 20001, 163, "--s-", "the summer of %1", 130, 80),
    RULE(numGenPattern, 20001, 163, "--s-", "the autumn of %1", 130, 81),
    RULE(numGenPattern, 20001, 163, "--s-", "the winter of %1", 130, 82),
};
const int numQuantityRulesCount = sizeof(numQuantityRules) / sizeof(numQuantityRules[0]);

// ---------------------------------------------------------------------------
// Name grammar: persons with titles, companies and organisations, places and
// addresses.
//
// intermediates: 300 a person's name, 303 a name that can carry a company or
// place word, 217 a title with its prefix (元大統領), 238 a number, 239 a block
// number (1-2-3), 237 one written with 丁目, 番 and 号, 240 a prefecture, 251 a city, ward or district, 252 a town,
// 245 a prefecture with its city or ward, 246 the same with a town.
// Value selectors: 138 an organisation, 140 a company.

const NumRule numNameRules[] = {
    // persons: 山田太郎さん = Mr. Taro Yamada, 田中教授 = Prof. Tanaka
    RULE(numGenFullName, 300, -1, "----", U, 10006, 10007),
    RULE(nullptr, 300, -1, "----", U, 10006),
    RULE(numGenJoin, 217, -1, "p-s-", U, 215, 216),
    RULE(numGenPairByPlacement, 20005, -1, "----", U, 300, 220),
    RULE(numGenPairByPlacement, 20005, -1, "----", U, 300, 216),
    RULE(numGenPairByPlacement, 20005, -1, "----", U, 300, 217),
    RULE(numGenPairByPlacement, 20005, -1, "----", U, 300, 222),
    RULE(nullptr, 20005, -1, "----", U, 300, 221),
    RULE(nullptr, 20005, -1, "----", U, 10007, 221),
    RULE(numGenJoin, 20005, -1, "----", U, 223, 300),
    // companies and organisations: 山田株式会社, 株式会社山田, 富士銀行
    RULE(nullptr, 303, -1, "----", U, 10006),
    RULE(nullptr, 303, -1, "----", U, 10008),
    RULE(nullptr, 303, -1, "----", U, 10012),
    RULE(nullptr, 303, -1, "----", U, 10032),
    RULE(nullptr, 303, -1, "----", U, 10020),
    RULE(nullptr, 303, -1, "----", U, 10022),
    RULE(nullptr, 303, -1, "----", U, 10023),
    RULE(nullptr, 303, -1, "----", U, 10024),
    RULE(nullptr, 303, -1, "----", U, 10041),
    RULE(numGenCompany, 20008, 140, "----", "Inc.", 303, 228),
    RULE(numGenCompany, 20008, 140, "----", "K.K.", 303, 228),
    RULE(numGenCompany, 20008, 140, "----", "Co.", 303, 228),
    RULE(numGenCompany, 20008, 140, "----", "Corp.", 303, 228),
    RULE(numGenCompany, 20008, 140, "----", "Inc.", 228, 303),
    RULE(numGenCompany, 20008, 140, "----", "K.K.", 228, 303),
    RULE(numGenCompany, 20008, 140, "----", "Co.", 228, 303),
    RULE(numGenCompany, 20008, 140, "----", "Corp.", 228, 303),
    RULE(numGenPairByPlacement, 20008, 138, "----", U, 303, 226),
    RULE(numGenPairByPlacement, 20008, 138, "----", U, 303, 227),
    RULE(numGenPattern, 20008, 140, "----", "%1 Company", 303, 229),
    // villages, buildings, streets and sections: 山田村 = Yamada-mura,
    // 山田ビル = Yamada Building, 5番通り = 5th Street, 字山田 = aza-Yamada
    RULE(numGenJoinSuffix, 20004, -1, "----", U, 303, 266),
    RULE(numGenPattern, 20004, -1, "----", "%1 Building", 303, 278),
    RULE(numGenNumberedStreet, 20004, -1, "----", U, 238, 271, 297),
    RULE(numGenJoinSuffix, 20004, -1, "----", U, 268, 303),
    RULE(numGenJoinSuffix, 20004, -1, "----", U, 267, 303),
    // landmarks: 富士山 = Mt. Fuji
    RULE(numGenPairByPlacement, 20004, -1, "----", U, 303, 277),
    // regions: 関東地方 = Kanto region
    RULE(nullptr, 20004, -1, "----", U, 281),
    RULE(numGenPairByPlacement, 20004, -1, "----", U, 281, 282),
    // prefectures: 東京都, 大阪府, 千葉県, 北海道
    RULE(nullptr, 240, -1, "----", U, 10020, 264),
    RULE(nullptr, 240, -1, "----", U, 10022, 263),
    RULE(nullptr, 240, -1, "----", U, 10023, 262),
    RULE(numGenJoinSuffix, 240, -1, "----", U, 10021, 265),
    // cities, wards, districts and towns: 横浜市 = Yokohama-shi, 千代田区 = Chiyoda-ku
    RULE(numGenJoinSuffix, 251, -1, "----", U, 10024, 9005),
    RULE(numGenJoinSuffix, 251, -1, "----", U, 10025, 9006),
    RULE(numGenJoinSuffix, 251, -1, "----", U, 10027, 9006),
    RULE(numGenJoinSuffix, 251, -1, "----", U, 10026, 9004),
    RULE(nullptr, 252, -1, "----", U, 10028),
    RULE(numGenJoinSuffix, 252, -1, "----", U, 10028, 9007),
    // block numbers: 1-2-3, 1丁目2番3号
    RULE(nullptr, 239, -1, "----", U, 10038),
    RULE(nullptr, 239, -1, "----", U, 10034),
    RULE(nullptr, 238, -1, "----", U, 10004),
    RULE(nullptr, 238, -1, "----", U, 10000),
    RULE(nullptr, 238, -1, "----", U, 10001),
    RULE(numGenRange3, 237, -1, "----", U, 238, 272, 238, 271, 238, 270),
    RULE(numGenRange3, 237, -1, "----", U, 238, 272, 238, 271, 238),
    RULE(numGenRange2, 237, -1, "----", U, 238, 272, 238, 271),
    RULE(numGenRange2, 237, -1, "----", U, 238, 271, 238, 270),
    RULE(nullptr, 239, -1, "----", U, 237),
    RULE(nullptr, 20004, -1, "----", U, 237),
    // national highways: 国道1号 = National highway No. 1
    RULE(numGenHighway, 20004, -1, "----", U, 273, 238, 274),
    // addresses: 東京都千代田区1-2-3 = 1-2-3, Chiyoda-ku, Tokyo
    RULE(numGenPairSecondFirst, 245, -1, "----", U, 240, 251),
    RULE(numGenPairSecondFirst, 246, -1, "----", U, 245, 252),
    RULE(numGenPairSecondFirst, 246, -1, "----", U, 251, 252),
    RULE(nullptr, 20004, -1, "----", U, 240),
    RULE(nullptr, 20004, -1, "----", U, 251),
    RULE(nullptr, 20004, -1, "----", U, 245),
    RULE(nullptr, 20004, -1, "----", U, 246),
    RULE(nullptr, 20004, -1, "----", U, 252),
    RULE(numGenPairSecondFirst, 20004, -1, "----", U, 245, 239),
    RULE(numGenPairSecondFirst, 20004, -1, "----", U, 246, 239),
    RULE(numGenPairSecondFirst, 20004, -1, "----", U, 251, 239),
    RULE(numGenPairSecondFirst, 20004, -1, "----", U, 252, 239),
};
const int numNameRulesCount = sizeof(numNameRules) / sizeof(numNameRules[0]);
