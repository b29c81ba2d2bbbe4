// The in-memory model of one dictionary source entry: everything a dictionary
// record can hold. Texts and value names are Shift-JIS; value names are the
// canonical spellings of vocab.h. Compiling an entry into a record is a walk
// over these structs in declaration order (tools/dicbuild/README.md).
#pragma once
#include <string>
#include <vector>

namespace dicbuild {

// Attributes of a word group or of one sense (kinds 9, 10, 12-18, 43).
struct Attributes {
  std::vector<std::string> feat;  // FEAT semantic categories
  std::string nounType;           // NOUN_TYPE
  std::string person;             // PERSON
  std::string sex;                // SEX
  bool unmodified = false;        // UNMODIFIED
  std::string jaat;               // JAAT
  std::string mpos;               // MPOS (adverbs: what they modify)
  std::string fneg;               // FNEG
  std::string tense;              // TENSE
  long jspec = -1;                // JSPEC special number; -1 = none
  bool operator==(const Attributes&) const = default;
  bool empty() const { return *this == Attributes{}; }
};

struct CaseSlot {
  std::string particle;            // CASE value (kind 19), e.g. が
  bool optional = false;           // NINIKAKU
  std::string pos;                 // filler part of speech ("" = any)
  std::vector<std::string> feat;   // filler categories
  std::vector<std::string> rinfo;  // restrictions
  bool operator==(const CaseSlot&) const = default;
};

// One item of a translation: a case-slot reference (caseNo >= 1, no text) or
// an English word (caseNo 0 unless it renders a slot).
struct EnglishWord {
  int caseNo = 0;                  // CASENO
  bool hasText = false;            // EWORD present
  std::string text;
  std::string epos;                // EPOS
  bool inflects = false;           // EISINFLEX
  bool an = false;                 // AN: takes "an"
  std::vector<std::string> forms;  // EINFL: noun plural; verb past, pp, -ing, 3sg;
                                   // adjective/adverb comparative, superlative
  bool hasDe = false, hasNi = false;
  std::string de, ni;              // translations with で / に
  std::string count;               // COUNT
  std::string number;              // NUMBER
  std::string indefinite;          // INDEFINITE
  std::string definite;            // DEFINITE
  std::string usage;               // USAGE
  std::string aloc;                // ALOC
  std::string dloc;                // DLOC
  std::vector<std::string> ginfo;  // GINFO generation codes
  bool operator==(const EnglishWord&) const = default;
};

struct Translation {
  std::vector<std::string> rinfo;
  std::vector<EnglishWord> words;
  bool operator==(const Translation&) const = default;
};

struct Sense {
  Attributes attr;
  std::vector<std::string> rinfo;
  std::vector<CaseSlot> slots;
  std::vector<Translation> translations;
  bool operator==(const Sense&) const = default;
};

struct Entry {
  std::string head;                // dictionary form
  std::string reading;             // dictionary form of the reading ("" = none)
  std::vector<std::string> keys;   // extra keys (dictionary forms), at most 6
  std::string pos;                 // POS
  std::string infl;                // IT
  int ending = 0;                  // inflection-ending characters (stems drop them)
  Attributes attr;                 // group attributes
  std::string catcode;             // CATCODE of a category-coded word ("" = none)
  std::vector<Sense> senses;
  // Where the entry came from (not part of the record).
  std::string file;
  int line = 0;
  bool operator==(const Entry& o) const {
    return head == o.head && reading == o.reading && keys == o.keys && pos == o.pos &&
           infl == o.infl && ending == o.ending && attr == o.attr && catcode == o.catcode &&
           senses == o.senses;
  }
};

// Limits of a record's key area.
constexpr int kMaxExtraKeys = 6;
constexpr int kKeyAreaEnd = 128;   // every key must end within these record bytes
constexpr int kStringsStart = 16;  // record byte where the strings begin

// Bytes of the key area the entry uses (head, reading and key stems with their
// NULs, from byte 16); the last key must end at or before kKeyAreaEnd.
int keyAreaEnd(const Entry& e);

}  // namespace dicbuild
