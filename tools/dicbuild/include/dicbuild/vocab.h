// Value names a dictionary source may use, and the inflection patterns that
// turn a dictionary form into the stem a record stores. All names are
// Shift-JIS. The engine's own value table is the final check at compile time;
// this table catches typing mistakes while a source is read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dicbuild {

// The value kinds a source names, by their vocabulary kind ids.
enum class Kind : int {
  Pos = 4, Infl = 5, Feat = 9, NounType = 10, Person = 12, Sex = 13, Unmodified = 14,
  Jaat = 15, Mpos = 16, Fneg = 17, Tense = 18, Case = 19, Rinfo = 20, Epos = 25,
  Indefinite = 27, Definite = 28, Count = 30, Number = 31, Usage = 34, Aloc = 35,
  Dloc = 36, Ginfo = 37, Catcode = 42,
};

const char* kindName(Kind k);  // e.g. "FEAT"

// The canonical spelling of a value of kind k given by its Japanese name or its
// code name: the Japanese name when the value has one, else the code name.
// Empty when the name is not a value of that kind.
std::string canonicalValue(Kind k, std::string_view name);

// The code name of a canonical value ("" when none); used in messages and docs.
std::string codeName(Kind k, std::string_view canonical);

// Number of inflection-ending characters of a dictionary form for a part of
// speech and inflection type (canonical names), or -1 when no pattern fits.
// Parts of speech without patterns accept only 無活用 and give 0.
int endingLength(std::string_view head, std::string_view pos, std::string_view infl);

// The stem: the dictionary form without its last n double-byte characters.
std::string stemOf(std::string_view head, int endingChars);

// Stems a word of the type is also found under besides its head word's:
// する (サ変３) is all inflection, so it is found by each one-kana stem its
// forms begin with (さ, し, せ beside the head's す), and the morphology reads
// the rest of each form from the table of that stem.
std::vector<std::string> impliedStems(std::string_view pos, std::string_view infl);

// Canonical names used by the importer and the tests.
namespace vn {
extern const char* const Noun;       // 名詞
extern const char* const Verb;       // 動詞
extern const char* const Adj;        // 形容詞
extern const char* const Adverb;     // 副詞
extern const char* const NoInfl;     // 無活用
extern const char* const EVerb;      // 英動詞
extern const char* const ENoun;      // 英名詞
extern const char* const EAdj;       // 英形容詞
extern const char* const EAdverb;    // 英副詞
extern const char* const ENoPos;     // 英無品詞
extern const char* const EPrep;      // 英前置詞
extern const char* const EParticle;  // 英副詞小辞
extern const char* const EPronoun;   // 英代名詞
extern const char* const Countable;  // 可算
extern const char* const Uncountable;// 非可算
extern const char* const PluralNumber; // 複数
extern const char* const Proper;     // 固有名詞
extern const char* const Ga;         // が
extern const char* const Wo;         // を
}  // namespace vn

}  // namespace dicbuild
