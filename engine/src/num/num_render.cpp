// English renderers of numeric expressions: numbers in words, ordinals,
// months, era years, ranges, and the generators the grammar rules call.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "num_grammar.h"

namespace {

const char* const kUnits[20] = {"",        "one",     "two",       "three",    "four",
                                "five",    "six",     "seven",     "eight",    "nine",
                                "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[10] = {"",      "",      "twenty",  "thirty", "forty",
                               "fifty", "sixty", "seventy", "eighty", "ninety"};
const char* const kOrdinals[14] = {"",        "first",   "second",   "third",    "fourth",
                                   "fifth",   "sixth",   "seventh",  "eighth",   "ninth",
                                   "tenth",   "eleventh", "twelfth", "thirteenth"};
const char* const kMonths[13] = {"",     "January", "February", "March",     "April",
                                 "May",  "June",    "July",     "August",    "September",
                                 "October", "November", "December"};
// Phrases for a count known only by its number of digits ("?", "??" ...).
const char* const kUnknownCounts[17] = {"",
                                        "several",
                                        "dozens of",
                                        "several hundred",
                                        "several thousand",
                                        "tens of thousands of",
                                        "hundreds of thousands of",
                                        "millions of",
                                        "tens of millions of",
                                        "hundreds of millions of",
                                        "several billions of",
                                        "tens of billions of",
                                        "hundreds of billions of",
                                        "several trillions of",
                                        "tens of trillions of",
                                        "hundreds of trillions of",
                                        "quadrillions of"};
const char* const kScales[5] = {"", " thousand", " million", " billion", " trillion"};

struct Era {
    const char* name;
    int offset;
};
const Era kEras[] = {{"Meiji", 1867}, {"Taisho", 1911}, {"Showa", 1925}, {"Heisei", 1988}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Formats into a buffer of NUM_TEXT_MAX bytes; what does not fit is cut.
__attribute__((format(printf, 2, 3))) void fmt(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(out, NUM_TEXT_MAX, format, args);
    va_end(args);
}

// Appends src to out (NUM_TEXT_MAX bytes in all), cutting what does not fit.
void append(char* out, const char* src) {
    size_t used = strlen(out);
    if (used >= NUM_TEXT_MAX - 1) return;
    size_t room = NUM_TEXT_MAX - 1 - used;
    size_t n = strlen(src);
    if (n > room) n = room;
    memcpy(out + used, src, n);
    out[used + n] = '\0';
}

void copyText(char* out, const char* src) {
    out[0] = '\0';
    append(out, src);
}

// Value of a text of at most 9 decimal digits; -1 for anything else.
int smallNumber(const char* text) {
    size_t n = strlen(text);
    if (n == 0 || n > 9) return -1;
    int v = 0;
    for (size_t i = 0; i < n; i++) {
        if (!isDigit(text[i])) return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// Words of a group of up to three digits given as a value 0-999.
void groupWords(int v, char* out) {
    out[0] = '\0';
    char two[NUM_TEXT_MAX];
    int hundreds = v / 100, rest = v % 100;
    char digits[4];
    snprintf(digits, sizeof digits, "%d", rest);
    numTwoDigitWords(digits, two);
    if (hundreds == 0) {
        copyText(out, two);
    } else {
        copyText(out, kUnits[hundreds]);
        if (rest == 0) {
            append(out, " hundred");
        } else {
            append(out, " hundred and ");
            append(out, two);
        }
    }
}

}  // namespace

int numTwoDigitWords(const char* digits, char* out) {
    int v = smallNumber(digits ? digits : "");
    out[0] = '\0';
    if (v <= 0 || v > 99) return 0;
    if (v < 20) {
        copyText(out, kUnits[v]);
    } else {
        copyText(out, kTens[v / 10]);
        if (v % 10) {
            append(out, " ");
            append(out, kUnits[v % 10]);
        }
    }
    return 0;
}

int numSplitDigits(char* text, char* out) {
    int n = 0;
    while (isDigit(text[n]) || text[n] == '?') n++;
    copyText(out, text + n);
    text[n] = '\0';
    return n;
}

int numToWords(const char* digits, char* out) {
    if (!digits) {
        out[0] = '\0';
        return 0;
    }
    if (strcmp(digits, "?:00") == 0) {
        copyText(out, "what time");
        return 0;
    }
    if (strpbrk(digits, ",.-*+/()[]{}<>:")) {
        copyText(out, digits);
        return 0;
    }
    char run[NUM_TEXT_MAX], rest[NUM_TEXT_MAX];
    copyText(run, digits);
    int n = numSplitDigits(run, rest);
    if (n == 0 || n > 16) {
        copyText(out, digits);
        return 0;
    }
    out[0] = '\0';
    const char* p = run;
    if (p[0] == '?') {
        copyText(out, kUnknownCounts[n]);
    } else if (n == 16) {
        copyText(out, run);
    } else if (n == 2 && p[1] == '?') {
        char first[2] = {p[0], '\0'};
        char tens[4];
        snprintf(tens, sizeof tens, "%s0", first);
        numTwoDigitWords(tens, out);
        append(out, " and several");
    } else {
        if (p[0] == '0') {
            p++;
            n--;
        }
        // Groups of three digits from the right; an unknown digit counts as 0.
        int groups[6] = {0};
        int count = (n + 2) / 3;
        for (int g = 0; g < count; g++) {
            int end = n - g * 3;
            int begin = end - 3 < 0 ? 0 : end - 3;
            int v = 0;
            for (int i = begin; i < end; i++) v = v * 10 + (isDigit(p[i]) ? p[i] - '0' : 0);
            groups[g] = v;
        }
        for (int g = count - 1; g >= 0; g--) {
            if (groups[g] == 0) continue;
            char words[NUM_TEXT_MAX];
            groupWords(groups[g], words);
            append(out, words);
            append(out, kScales[g]);
            bool lower = false;
            for (int h = g - 1; h >= 0; h--) lower = lower || groups[h] != 0;
            if (lower) append(out, " ");
        }
    }
    append(out, rest);
    return 1;
}

int numWordsIfUnknown(const char* text, char* out) {
    if (!text) {
        out[0] = '\0';
        return 0;
    }
    if (strchr(text, '?')) {
        numToWords(text, out);
    } else {
        copyText(out, text);
    }
    return 0;
}

int numOrdinalSuffix(const char* digits, char* out) {
    copyText(out, digits ? digits : "");
    size_t n = strlen(out);
    if (n == 0) return 1;
    char last = out[n - 1];
    const char* suffix = "th";
    if (!(n >= 2 && out[n - 2] == '1')) {
        if (last == '1') suffix = "st";
        if (last == '2') suffix = "nd";
        if (last == '3') suffix = "rd";
    }
    append(out, suffix);
    return 1;
}

int numOrdinalWord(const char* digits, char* out) {
    // Every text gets a result: 1-13 as words, anything else (0 included)
    // as the text with its suffix.
    int v = smallNumber(digits ? digits : "");
    size_t n = digits ? strlen(digits) : 0;
    if (v >= 1 && v <= 13 && digits[0] != '0' && n <= 2) {
        copyText(out, kOrdinals[v]);
        return 1;
    }
    return numOrdinalSuffix(digits, out);
}

int numMonthName(const char* digits, char* out) {
    int v = smallNumber(digits ? digits : "");
    if (v < 1 || v > 12) return 0;
    copyText(out, kMonths[v]);
    return 1;
}

int numMonthRange(const char* text, char* out) {
    if (!text || !out) return NUM_ERR_ARG;
    const char* hyphen = strchr(text, '-');
    if (!hyphen) return 0;
    size_t len = (size_t)(hyphen - text);
    if (len > NUM_TEXT_MAX - 1) return NUM_ERR_POOL;
    if (strlen(hyphen + 1) > NUM_TEXT_MAX - 1) return NUM_ERR_POOL;
    char a[NUM_TEXT_MAX], ma[NUM_TEXT_MAX], mb[NUM_TEXT_MAX];
    memcpy(a, text, len);
    a[len] = '\0';
    if (!numMonthName(a, ma) || !numMonthName(hyphen + 1, mb)) return 0;
    fmt(out, "from %s to %s", ma, mb);
    return 1;
}

int numEraDate(const char* era, const char* year, char* out) {
    if (!era) era = "";
    if (!year) year = "";
    int n = smallNumber(year);
    for (const Era& e : kEras) {
        if (n >= 0 && strcmp(era, e.name) == 0) {
            fmt(out, "%4d", n + e.offset);
            return 0;
        }
    }
    fmt(out, "in %s %s", era, year);
    return 0;
}

int numOrPair(const char* text, char* out) {
    if (!text || !out) return NUM_ERR_ARG;
    if (strlen(text) > NUM_TEXT_MAX - 1) return NUM_ERR_POOL;
    copyText(out, text);
    const char* hyphen = strchr(text, '-');
    if (!hyphen) return 0;
    char a[NUM_TEXT_MAX];
    size_t len = (size_t)(hyphen - text);
    memcpy(a, text, len);
    a[len] = '\0';
    int va = smallNumber(a), vb = smallNumber(hyphen + 1);
    if (va >= 1 && va <= 8 && vb == va + 1) {
        fmt(out, "%s or %s", kUnits[va], kUnits[vb]);
    }
    return 0;
}

int numRangeWithUnit(const char* text, const char* unit, char* out) {
    if (!text || !out) return NUM_ERR_ARG;
    if (!unit) unit = "";
    const char* hyphen = strchr(text, '-');
    if (!hyphen) {
        if (strlen(text) > NUM_TEXT_MAX - 1) return NUM_ERR_POOL;
        copyText(out, text);
        return 0;
    }
    size_t len = (size_t)(hyphen - text);
    if (len > NUM_TEXT_MAX - 1 || strlen(hyphen + 1) > NUM_TEXT_MAX - 1) return NUM_ERR_POOL;
    char a[NUM_TEXT_MAX];
    memcpy(a, text, len);
    a[len] = '\0';
    fmt(out, "%s%s-%s%s", a, unit, hyphen + 1, unit);
    return 0;
}

int numAlignDigits(const char* templ, const char* digits, char* out) {
    if (!templ) templ = "";
    if (!digits) digits = "";
    size_t t = strlen(templ), d = strlen(digits);
    if (t > NUM_TEXT_MAX - 1) t = NUM_TEXT_MAX - 1;
    if (d >= t) {
        memcpy(out, digits + (d - t), t);
    } else {
        memcpy(out, templ, t);
        memcpy(out + (t - d), digits, d);
    }
    out[t] = '\0';
    return 0;
}

int numBeforeComma(const char* text, char* out) {
    copyText(out, text ? text : "");
    char* comma = strchr(out, ',');
    if (comma) *comma = '\0';
    return 0;
}

int numAfterComma(const char* text, char* out) {
    if (!text) text = "";
    const char* comma = strchr(text, ',');
    copyText(out, comma ? comma + 1 : text);
    return 0;
}

// ---------------------------------------------------------------------------
// Generators. They read the constituent view: c(i) is the text of the i-th
// constituent (from 1), at(i, k) its k-th attribute.

namespace {

char gRender[NUM_TEXT_MAX];
char gWork1[NUM_TEXT_MAX], gWork2[NUM_TEXT_MAX], gWork3[NUM_TEXT_MAX];

const char* c(int i) { return i <= numView.count ? numItemText(numView.parts[i - 1]) : ""; }
int at(int i, int k) { return i <= numView.count ? numView.parts[i - 1]->attr[k] : -1; }
int valueOf(int i) { return i <= numView.count ? numView.parts[i - 1]->value : -1; }
NumItem* result() { return numView.result; }

// Pools the render buffer as the result's text.
int emit() {
    const char* pooled = numPoolText(gRender);
    if (!pooled) return NUM_ERR_POOL;
    result()->text = pooled;
    return 0;
}
int emitText(const char* text) {
    copyText(gRender, text);
    return emit();
}
void numberFrom(int i) { result()->attr[2] = (int8_t)at(i, 2); }
void valueFrom(int i) {
    if (valueOf(i) > 0) result()->value = (int16_t)valueOf(i);
}
// The singular or the plural form of a unit text, by a number letter.
void byNumber(const char* unit, int letter, char* out) {
    if (letter == 's') {
        numBeforeComma(unit, out);
    } else {
        numAfterComma(unit, out);
    }
}
// "%s %s" of a and b, leaving out an empty side.
void joinBlank(const char* a, const char* b, char* out) {
    if (!*a) {
        copyText(out, b);
    } else if (!*b) {
        copyText(out, a);
    } else {
        fmt(out, "%s %s", a, b);
    }
}

}  // namespace

int numGenNumber() {
    result()->attr[2] = strcmp(c(1), "1") == 0 ? 's' : 'p';
    return emitText(c(1));
}
int numGenConcat() {
    fmt(gRender, "%s%s", c(1), c(2));
    return emit();
}
int numGenConcat3() {
    fmt(gRender, "%s%s%s", c(1), c(2), c(3));
    return emit();
}
int numGenConcat4() {
    fmt(gRender, "%s%s%s%s", c(1), c(2), c(3), c(4));
    return emit();
}
int numGenTens() {
    fmt(gRender, "%s0", c(1));
    return emit();
}
int numGenTeen() {
    fmt(gRender, "1%s", c(2));
    return emit();
}
int numGenTensUnits() {
    fmt(gRender, "%s%s", c(1), c(3));
    return emit();
}
int numGenHundredPlus() {
    numAlignDigits("100", c(2), gRender);
    return emit();
}
int numGenMultHundreds() {
    fmt(gRender, "%s00", c(1));
    return emit();
}
int numGenMultHundredPlus() {
    numAlignDigits("00", c(3), gWork1);
    fmt(gRender, "%s%s", c(1), gWork1);
    return emit();
}
int numGenThousandPlus() {
    numAlignDigits("1000", c(2), gRender);
    return emit();
}
int numGenThousands() {
    fmt(gRender, "%s000", c(1));
    return emit();
}
int numGenMultThousandPlus() {
    numAlignDigits("000", c(3), gWork1);
    fmt(gRender, "%s%s", c(1), gWork1);
    return emit();
}
int numGenUnknownOne() { return emitText("?"); }
int numGenUnknownTens() { return emitText("?0"); }
int numGenUnknownHundreds() { return emitText("?00"); }
int numGenUnknownThousands() { return emitText("?000"); }
int numGenTwentyAndSeveral() {
    fmt(gRender, "%s?", c(1));
    return emit();
}
int numGenRange2() {
    if (at(3, 3) == 'k' && at(1, 3) != 'k') return 1;
    fmt(gRender, "%s-%s", c(1), c(3));
    return emit();
}
int numGenRange3() {
    fmt(gRender, "%s-%s-%s", c(1), c(3), c(5));
    return emit();
}
int numGenRange4() {
    fmt(gRender, "%s-%s-%s-%s", c(1), c(3), c(5), c(7));
    return emit();
}
int numGenClock2() {
    fmt(gRender, "%s:%s", c(1), c(3));
    return emit();
}
int numGenClock3() {
    fmt(gRender, "%s:%s:%s", c(1), c(3), c(5));
    return emit();
}
int numGenBigPlus() {
    numAlignDigits(c(2), c(3), gWork1);
    fmt(gRender, "%s%s", c(1), gWork1);
    return emit();
}
int numGenOrPair() {
    int rc = numOrPair(c(1), gRender);
    if (rc < 0) return rc;
    result()->attr[2] = 'p';
    return emit();
}
int numGenWords() {
    numWordsIfUnknown(c(1), gRender);
    numberFrom(1);
    return emit();
}

// Amount with a unit: c1 the number, c2 the unit.
int numGenAmount() {
    numWordsIfUnknown(c(1), gWork1);
    int placement = at(2, 0), kind = at(2, 1), letter = at(1, 2);
    if (kind == 'u') {
        numBeforeComma(c(2), gWork2);
    } else {
        byNumber(c(2), letter, gWork2);
    }
    if (!*gWork2) {
        copyText(gRender, gWork1);
    } else if (placement == 'c') {
        fmt(gRender, "%s%s", gWork1, gWork2);
    } else if (placement == 'p') {
        joinBlank(gWork2, gWork1, gRender);
    } else {
        joinBlank(gWork1, gWork2, gRender);
    }
    result()->attr[0] = (int8_t)placement;
    result()->attr[2] = (int8_t)letter;
    valueFrom(2);
    return emit();
}
// Amount with a unit after a blank (1 つ): c1 the number, c3 the unit.
int numGenAmountAcrossBlank() {
    numView.parts[1] = numView.parts[2];
    numView.count = 2;
    return numGenAmount();
}
// A sign or mark written before the number: c1 the mark, c2 the number.
int numGenPrefixed() {
    numWordsIfUnknown(c(2), gWork1);
    if (at(1, 0) == 'c') {
        fmt(gRender, "%s%s", c(1), gWork1);
    } else {
        joinBlank(c(1), gWork1, gRender);
    }
    numberFrom(2);
    return emit();
}
// A measure or approximation word before the amount: c1 the word, c2 the amount.
int numGenBeforeAmount() {
    if (strchr(c(1), ',')) {
        // A word in two parts around the amount: "lat. 35 degrees N".
        numBeforeComma(c(1), gWork1);
        numAfterComma(c(1), gWork2);
        fmt(gRender, "%s %s %s", gWork1, c(2), gWork2);
    } else if (at(1, 0) == 'n') {
        joinBlank(c(2), c(1), gRender);
    } else {
        joinBlank(c(1), c(2), gRender);
    }
    numberFrom(2);
    valueFrom(2);
    return emit();
}
// An approximation after the amount: c1 the amount, c2 the word.
int numGenAround() {
    if (at(2, 0) == 'n') {
        joinBlank(c(1), c(2), gRender);
    } else {
        joinBlank(c(2), c(1), gRender);
    }
    numberFrom(1);
    valueFrom(1);
    return emit();
}
// N分のM: c1 the denominator, c3 the numerator.
int numGenFraction() {
    if (strcmp(c(1), "2") == 0 && strcmp(c(3), "1") == 0) {
        result()->attr[2] = 's';
        return emitText("a half");
    }
    if (strcmp(c(1), "4") == 0 && strcmp(c(3), "1") == 0) {
        result()->attr[2] = 's';
        return emitText("a quarter");
    }
    if (smallNumber(c(1)) < 2) return 1;
    numToWords(c(3), gWork1);
    numWordsIfUnknown(c(1), gWork3);
    numOrdinalWord(gWork3, gWork2);
    if (at(3, 2) == 's') {
        fmt(gRender, "a %s-%s", gWork1, gWork2);
    } else {
        fmt(gRender, "%s-%ss", gWork1, gWork2);
    }
    numberFrom(3);
    return emit();
}
// 第N: c2 the number.
int numGenOrdinal() {
    numOrdinalWord(c(2), gWork1);
    fmt(gRender, "the %s", gWork1);
    result()->attr[2] = 's';
    result()->value = 0;
    return emit();
}
// N and an ordinal counter: c1 the number, c2 the counter.
int numGenOrdinalUnit() {
    numOrdinalWord(c(1), gWork1);
    numBeforeComma(c(2), gWork2);
    if (*gWork2) {
        fmt(gRender, "the %s %s", gWork1, gWork2);
    } else {
        fmt(gRender, "the %s", gWork1);
    }
    result()->attr[2] = 's';
    valueFrom(2);
    return emit();
}
// 第N and a unit: c2 the number, c3 the unit; a capitalised unit goes first
// ("Chapter 3"), others make an ordinal ("the third chapter").
int numGenNumberedUnit() {
    numBeforeComma(c(3), gWork2);
    if (at(3, 0) == 'p' && *gWork2) {
        numWordsIfUnknown(c(2), gWork1);
        joinBlank(gWork2, gWork1, gRender);
    } else {
        numOrdinalWord(c(2), gWork1);
        if (*gWork2) {
            fmt(gRender, "the %s %s", gWork1, gWork2);
        } else {
            fmt(gRender, "the %s", gWork1);
        }
    }
    result()->attr[2] = 's';
    valueFrom(3);
    return emit();
}
int numGenMonth() {
    if (!numMonthName(c(1), gRender)) return 1;
    result()->attr[2] = 's';
    return emit();
}
int numGenMonthRange() {
    int rc = numMonthRange(c(1), gRender);
    if (rc < 0) return rc;
    if (rc == 0) return 1;
    result()->attr[2] = 'p';
    return emit();
}
int numGenDayOfMonth() {
    if (smallNumber(c(1)) < 1 || smallNumber(c(1)) > 31) return 1;
    numOrdinalSuffix(c(1), gRender);
    result()->attr[2] = 's';
    return emit();
}
int numGenTheDay() {
    fmt(gRender, "the %s", c(1));
    return emit();
}
// An era year: c1 the era, c2 the year in the era.
int numGenEraYear() {
    if (smallNumber(c(2)) < 1) return 1;
    numEraDate(c(1), c(2), gRender);
    result()->attr[3] = (int8_t)at(1, 3);
    return emit();
}
int numGenEraFirstYear() {
    numEraDate(c(1), "1", gRender);
    result()->attr[3] = (int8_t)at(1, 3);
    return emit();
}
// An epoch before the year: c1 B.C. or A.D., c2 the year.
// A short year after an apostrophe: ’95 = '95; only two digits.
int numGenShortYear() {
    numWordsIfUnknown(c(2), gWork1);
    if (strlen(gWork1) != 2) return 1;
    fmt(gRender, "'%s", gWork1);
    return emit();
}
int numGenEpochYear() {
    numWordsIfUnknown(c(2), gWork1);
    fmt(gRender, "%s %s", gWork1, c(1));
    return emit();
}
// Year then month: "March 1975".
int numGenMonthYear() {
    fmt(gRender, "%s %s", c(2), c(1));
    valueFrom(2);
    return emit();
}
// Year, month and day: "March 15th, 1975".
int numGenMonthDayYear() {
    fmt(gRender, "%s %s, %s", c(2), c(3), c(1));
    valueFrom(3);
    return emit();
}
int numGenPairSecondFirst() {
    fmt(gRender, "%s, %s", c(2), c(1));
    return emit();
}
int numGenHour() {
    fmt(gWork1, "%s:00", c(1));
    numWordsIfUnknown(gWork1, gRender);
    return emit();
}
int numGenHalfPast() {
    numWordsIfUnknown(c(1), gWork1);
    fmt(gRender, "half past %s", gWork1);
    return emit();
}
int numGenHourMinute() {
    if (smallNumber(c(3)) > 59) return 1;
    numAlignDigits("00", c(3), gWork1);
    fmt(gRender, "%s:%s", c(1), gWork1);
    return emit();
}
int numGenHourMinuteSecond() {
    if (smallNumber(c(3)) > 59 || smallNumber(c(5)) > 59) return 1;
    numAlignDigits("00", c(3), gWork1);
    numAlignDigits("00", c(5), gWork2);
    fmt(gRender, "%s:%s:%s", c(1), gWork1, gWork2);
    return emit();
}
// 午前/午後 and a clock time: c1 a.m. or p.m., c2 the time.
int numGenClockPeriod() {
    fmt(gRender, "%s %s", c(2), c(1));
    return emit();
}
// A length of time: c1 the number, c2 the unit ("hour,hours").
int numGenDuration() {
    numWordsIfUnknown(c(1), gWork1);
    byNumber(c(2), at(1, 2), gWork2);
    joinBlank(gWork1, gWork2, gRender);
    numberFrom(1);
    return emit();
}
// N and a half units: c1 the number, c2 the unit, c3 半.
int numGenDurationAndHalf() {
    numWordsIfUnknown(c(1), gWork1);
    numAfterComma(c(2), gWork2);
    fmt(gRender, "%s and a half %s", gWork1, gWork2);
    result()->attr[2] = 'p';
    return emit();
}

namespace {
int countOf(const char* singular, const char* plural) {
    numWordsIfUnknown(c(1), gWork1);
    fmt(gRender, "%s %s", gWork1, at(1, 2) == 's' ? singular : plural);
    numberFrom(1);
    return emit();
}
}  // namespace

int numGenDays() { return countOf("day", "days"); }
int numGenMonths() { return countOf("month", "months"); }
int numGenYears() { return countOf("year", "years"); }
int numGenWeeks() { return countOf("week", "weeks"); }

// Family name then given name: "Taro Yamada".
int numGenFullName() {
    joinBlank(c(2), c(1), gRender);
    return emit();
}
// A name and a word that goes before it (placement p: "Mr. Taro Yamada",
// "Mt. Fuji"), is glued after it (c: "Taro Yamada, Ph. D.") or follows it.
int numGenPairByPlacement() {
    int placement = at(2, 0);
    if (placement == 'p') {
        joinBlank(c(2), c(1), gRender);
    } else if (placement == 'c') {
        fmt(gRender, "%s%s", c(1), c(2));
    } else {
        joinBlank(c(1), c(2), gRender);
    }
    if (at(2, 2) > 0) result()->attr[2] = (int8_t)at(2, 2);
    return emit();
}
int numGenJoin() {
    joinBlank(c(1), c(2), gRender);
    return emit();
}
int numGenJoinSuffix() {
    fmt(gRender, "%s%s", c(1), c(2));
    return emit();
}
// A company name with its mark before or after it; the result template holds
// the English mark ("Inc.", "K.K." ...).
int numGenCompany() {
    const NumItem* name = numView.parts[0];
    if (numView.count >= 2 && numView.parts[0]->code == 228) name = numView.parts[1];
    const char* mark = numItemText(result());
    copyText(gWork1, mark);
    joinBlank(numItemText(name), gWork1, gRender);
    return emit();
}
int numGenHighway() {
    fmt(gRender, "National highway No. %s", c(2));
    return emit();
}

// Fills the result template's text: %1 ... %8 stand for the constituents'
// texts ("early %1" over March gives "early March").
int numGenPattern() {
    const char* pattern = numItemText(result());
    char* out = gRender;
    size_t used = 0;
    for (const char* p = pattern; *p && used < NUM_TEXT_MAX - 1; p++) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '8') {
            const char* part = c(p[1] - '0');
            size_t n = strlen(part);
            if (n > NUM_TEXT_MAX - 1 - used) n = NUM_TEXT_MAX - 1 - used;
            memcpy(out + used, part, n);
            used += n;
            p++;
        } else {
            out[used++] = *p;
        }
    }
    out[used] = '\0';
    return emit();
}

// A range a-b times ten, a hundred, a thousand or 万 (3～5千 = 3000-5000):
// the zeros are the result template's text, or the second constituent's.
int numGenRangeScaled() {
    if (at(1, 3) == 'k') return 1;  // 3千～5 has its multiplier already
    const char* zeros = numItemText(result());
    if (!*zeros) zeros = c(2);
    copyText(gWork3, zeros);
    int rc = numRangeWithUnit(c(1), gWork3, gRender);
    if (rc < 0) return rc;
    result()->attr[2] = 'p';
    return emit();
}

namespace {
// Splits "a-b" into its two parts; false when there is no hyphen.
bool rangeParts(const char* text, char* a, char* b) {
    const char* hyphen = strchr(text, '-');
    if (!hyphen || (size_t)(hyphen - text) >= NUM_TEXT_MAX) return false;
    memcpy(a, text, (size_t)(hyphen - text));
    a[hyphen - text] = '\0';
    copyText(b, hyphen + 1);
    return *a && *b;
}
}  // namespace

// A range of days of the month written once (5～7日): "from the 5th to the 7th".
int numGenDayRange() {
    if (!rangeParts(c(1), gWork1, gWork2)) return 1;
    int a = smallNumber(gWork1), b = smallNumber(gWork2);
    if (a < 1 || b > 31 || b <= a) return 1;
    char first[NUM_TEXT_MAX], second[NUM_TEXT_MAX];
    numOrdinalSuffix(gWork1, first);
    numOrdinalSuffix(gWork2, second);
    fmt(gRender, "from the %s to the %s", first, second);
    result()->attr[2] = 'p';
    return emit();
}
// A range of hours written once (10～12時): "from 10:00 to 12:00".
int numGenHourRange() {
    if (!rangeParts(c(1), gWork1, gWork2)) return 1;
    int a = smallNumber(gWork1), b = smallNumber(gWork2);
    if (a < 0 || b > 24 || b <= a) return 1;
    fmt(gRender, "from %s:00 to %s:00", gWork1, gWork2);
    result()->attr[2] = 'p';
    return emit();
}

// A unit word made square or cubic: the result template's pattern ("%s sq.",
// "square %s") applied to each form of the unit's text ("foot,feet"); the
// unit is the constituent that has a text.
int numGenUnitForms() {
    const NumItem* unit = numView.parts[0];
    for (int i = 0; i < numView.count; i++) {
        if (*numItemText(numView.parts[i])) unit = numView.parts[i];
    }
    const char* pattern = numItemText(result());
    const char* forms = numItemText(unit);
    numBeforeComma(forms, gWork1);
    numAfterComma(forms, gWork2);
    fmt(gWork3, pattern, gWork1);
    if (strchr(forms, ',')) {
        char plural[NUM_TEXT_MAX];
        fmt(plural, pattern, gWork2);
        fmt(gRender, "%s,%s", gWork3, plural);
    } else {
        copyText(gRender, gWork3);
    }
    for (int k = 0; k < 2; k++) result()->attr[k] = unit->attr[k];
    if (unit->value > 0) result()->value = unit->value;
    return emit();
}

// Minutes before or after the hour (3時10分前 = 10 to 3, 3時10分過ぎ =
// 10 past 3): c1 the hour, c3 the minutes; the template says to or past.
int numGenClockToPast() {
    int hour = smallNumber(c(1)), minutes = smallNumber(c(3));
    if (hour < 0 || hour > 24 || minutes < 1 || minutes > 59) return 1;
    numWordsIfUnknown(c(1), gWork1);
    fmt(gRender, "%s %s %s", c(3), numItemText(result()), gWork1);
    return emit();
}

// An age in years and months (3歳6ヶ月): c1 the years, c2 the age unit,
// c3 the months.
int numGenAgeMonths() {
    if (strncmp(c(2), "year old", 8) != 0) return 1;
    fmt(gRender, "%s %s %s %s old", c(1), strcmp(c(1), "1") == 0 ? "year" : "years", c(3),
        strcmp(c(3), "1") == 0 ? "month" : "months");
    result()->attr[2] = 'p';
    return emit();
}

// A numbered street (5番通り = 5th Street): c1 the number.
int numGenNumberedStreet() {
    numOrdinalSuffix(c(1), gWork1);
    fmt(gRender, "%s Street", gWork1);
    return emit();
}
