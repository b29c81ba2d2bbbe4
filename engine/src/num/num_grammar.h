// Internal tables and the constituent view of the expression grammars.
#pragma once
#include "engine/num.h"

// A keyword and the item it stands for; attrs holds four letters, "-" for
// an attribute that is not known.
struct NumKeyword {
    const char* text;
    int16_t code;
    int16_t value;
    const char* attrs;
    const char* english;
};

// A generator renders the English of a combined expression from the
// constituent view; 0 accepts, 1 rejects, negative is an error.
using NumGenerator = int (*)();

constexpr int NUM_RULE_MAX_PARTS = 8;

// A rule: the result template and the constituents' codes in text order.
// The trigger is the first constituent's code. Template fields that are -1
// (text numTextUnknown) are filled from the generator or the constituents.
struct NumRule {
    NumGenerator generator;
    int16_t code;
    int16_t value;
    const char* attrs;
    const char* text;
    int16_t count;
    int16_t parts[NUM_RULE_MAX_PARTS];
};

extern const NumKeyword numNumeralKeywords[];
extern const int numNumeralKeywordsCount;
extern const NumKeyword numQuantityKeywords[];
extern const int numQuantityKeywordsCount;
extern const NumKeyword numNameKeywords[];
extern const int numNameKeywordsCount;

extern const NumRule numNumeralRules[];
extern const int numNumeralRulesCount;
extern const NumRule numQuantityRules[];
extern const int numQuantityRulesCount;
extern const NumRule numNameRules[];
extern const int numNameRulesCount;

// What a running generator sees: the result being built and the rule's
// constituents in text order.
struct NumView {
    NumItem* result;
    const NumItem* parts[NUM_RULE_MAX_PARTS];
    int count;
};
extern NumView numView;

// Copies a rendered text into the text pool: the pooled copy, or nullptr
// when the pool is full.
const char* numPoolText(const char* text);

// Text of a constituent or result item: "" for none or unknown.
const char* numItemText(const NumItem* item);

// Generators (num_render.cpp), named after what they render.
int numGenNumber();
int numGenConcat();
int numGenConcat3();
int numGenConcat4();
int numGenTens();
int numGenTeen();
int numGenTensUnits();
int numGenHundredPlus();
int numGenMultHundreds();
int numGenMultHundredPlus();
int numGenThousandPlus();
int numGenThousands();
int numGenMultThousandPlus();
int numGenUnknownOne();
int numGenUnknownTens();
int numGenUnknownHundreds();
int numGenUnknownThousands();
int numGenTwentyAndSeveral();
int numGenRange2();
int numGenRange3();
int numGenRange4();
int numGenClock2();
int numGenClock3();
int numGenBigPlus();
int numGenOrPair();
int numGenWords();
int numGenAmount();
int numGenPrefixed();
int numGenBeforeAmount();
int numGenAround();
int numGenFraction();
int numGenOrdinal();
int numGenOrdinalUnit();
int numGenNumberedUnit();
int numGenMonth();
int numGenMonthRange();
int numGenDayOfMonth();
int numGenTheDay();
int numGenEraYear();
int numGenEraFirstYear();
int numGenEpochYear();
int numGenMonthYear();
int numGenMonthDayYear();
int numGenPairSecondFirst();
int numGenHour();
int numGenHalfPast();
int numGenHourMinute();
int numGenHourMinuteSecond();
int numGenClockPeriod();
int numGenDuration();
int numGenDurationAndHalf();
int numGenDays();
int numGenMonths();
int numGenYears();
int numGenWeeks();
int numGenFullName();
int numGenPairByPlacement();
int numGenJoin();
int numGenJoinSuffix();
int numGenCompany();
int numGenHighway();
int numGenPattern();
int numGenShortYear();
int numGenRangeScaled();
int numGenDayRange();
int numGenHourRange();
int numGenUnitForms();
int numGenClockToPast();
int numGenAgeMonths();
int numGenNumberedStreet();
int numGenAmountAcrossBlank();
