// English determiners (and "the" itself): the words that stand where an
// article would. Noun phrase generation puts an adnominal of this English in
// the article's place, word output places no "a" before a word whose text
// opens with one, and the plural ones make their noun plural. "The
// following" introduces a list, so a countable noun after it is plural.
#pragma once

#include <cstring>

struct GenDeterminer {
  const char* text;
  // 1: a plural determiner, which also makes its group plural; 2: a
  // countable noun after it is plural; 3: the noun after it is plural, the
  // group keeps its number; 0: none of these.
  short plural;
};

inline constexpr GenDeterminer kGenDeterminers[] = {
    {"the", 0},     {"this", 0},    {"that", 0},   {"these", 1},   {"those", 1},
    {"some", 0},    {"any", 0},     {"each", 0},   {"every", 0},   {"no", 0},
    {"another", 0}, {"which", 0},   {"what", 0},   {"either", 0},  {"neither", 0},
    {"all", 2},     {"both", 3},    {"many", 1},   {"several", 1}, {"a number of", 1},
    {"a few", 3},   {"my", 0},      {"your", 0},   {"his", 0},     {"her", 0},
    {"its", 0},     {"our", 0},     {"their", 0},   {"the following", 2},
};

// The determiner whose text is exactly `text`, or NULL.
inline const GenDeterminer* genFindDeterminer(const char* text) {
  if (!text) return nullptr;
  for (const GenDeterminer& d : kGenDeterminers)
    if (std::strcmp(text, d.text) == 0) return &d;
  return nullptr;
}

// Whether `text` is a determiner that makes its noun plural ("these",
// "those", "many", "a number of", "several").
inline bool genIsPluralDeterminer(const char* text) {
  const GenDeterminer* d = genFindDeterminer(text);
  return d && d->plural == 1;
}

// Quantifiers: the words that stand before a noun to say how many of it are
// meant ("all files", "several files", "multiple files"), with the number
// they give the noun as above. A noun of the source that names a quantity
// takes one of these before the noun it modifies; there "some" counts a
// countable noun ("some files").
inline constexpr GenDeterminer kGenQuantifiers[] = {
    {"all", 2},  {"each", 0},    {"every", 0}, {"both", 3},     {"many", 1},
    {"some", 2}, {"several", 1}, {"a few", 3}, {"multiple", 2}, {"a number of", 1}, {"most", 2},
};

// The quantifier whose text is exactly `text`, or NULL.
inline const GenDeterminer* genFindQuantifier(const char* text) {
  if (!text) return nullptr;
  for (const GenDeterminer& q : kGenQuantifiers)
    if (std::strcmp(text, q.text) == 0) return &q;
  return nullptr;
}

inline bool genIsQuantifier(const char* text) { return genFindQuantifier(text) != nullptr; }

// Whether `text` names a measure of something ("number", "maximum number",
// "amount"): many and few of it say that it is large or small.
inline bool genIsMeasureNoun(const char* text) {
  if (!text) return false;
  static constexpr const char* kMeasures[] = {"number", "amount", "count", "quantity", "total", "size", "volume"};
  const char* last = std::strrchr(text, ' ');
  last = last ? last + 1 : text;
  for (const char* m : kMeasures)
    if (std::strcmp(last, m) == 0) return true;
  return false;
}

// Whether `text` is a determiner or opens with one followed by a blank
// ("every day", "this morning", "many times").
inline bool genOpensWithDeterminer(const char* text) {
  if (!text) return false;
  for (const GenDeterminer& d : kGenDeterminers) {
    std::size_t n = std::strlen(d.text);
    if (std::strncmp(text, d.text, n) == 0 && (text[n] == ' ' || text[n] == 0)) return true;
  }
  return false;
}

// Whether `text` is an indefinite pronoun made of every, any, no or some and
// thing, one, body or where ("everything", "someone", "nobody").
inline bool genIsIndefinitePronoun(const char* text) {
  if (!text) return false;
  static constexpr const char* kFirst[] = {"every", "any", "no", "some"};
  static constexpr const char* kSecond[] = {"thing", "one", "body", "where"};
  for (const char* f : kFirst) {
    std::size_t n = std::strlen(f);
    if (std::strncmp(text, f, n) != 0) continue;
    for (const char* s : kSecond)
      if (std::strcmp(text + n, s) == 0) return true;
  }
  return false;
}

// Whether `text` is a time counted from now by "last" or "next" ("last
// week", "next year"): the word stands where a determiner would.
inline bool genIsRelativeTime(const char* text) {
  if (!text) return false;
  static constexpr const char* kWords[] = {"last ", "next "};
  for (const char* w : kWords)
    if (std::strncmp(text, w, 5) == 0 && text[5] && text[5] != ' ') return true;
  return false;
}

// Whether a noun of this text takes no article: it is or opens with a
// determiner, it is an indefinite pronoun or a time counted from now.
inline bool genTakesNoArticle(const char* text) {
  return genOpensWithDeterminer(text) || genIsIndefinitePronoun(text) || genIsRelativeTime(text);
}
