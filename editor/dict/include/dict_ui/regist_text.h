// What the registration dialog computes without its window: the part of
// speech and conjugation estimated from a headword, the inflected forms
// from the server's answer, and the entry text lines it registers.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace dict {

// Parts of speech by index (名詞 動詞 形容詞 形容動詞 副詞 格助詞 連体助詞):
// their codes, 形容詞 and 形容動詞 both "A".
extern const char* const kRegistPosCodes[7];
extern const char* const kRegistPosNames[7];
// The 20 conjugation types in combo order: codes and names.
extern const char* const kRegistConjCodes[20];
extern const char* const kRegistConjNames[20];
// Noun features of the feature combo: codes.
extern const char* const kRegistFeatureCodes[6];

// The POS index of the first rule that matches the headword (headword
// mode); 0 when none does.
int EstimatePosIndex(const std::string& headword);

struct ConjEstimate {
  std::vector<int> offered;   // conjugation indexes that some rule allows, in combo order
  int selected = -1;          // index into kRegistConjCodes; -1 when no rule matches
  int posIndex = 0;           // after the 形容詞 / 形容動詞 adjustment
};
// POS mode: the conjugations a rule allows the headword with that POS, the
// first matching rule's, and the POS index adjusted to it.
ConjEstimate EstimateConj(const std::string& headword, int posIndex);

// The four forms from GetConjList's answer (count strings, the first the
// word itself), each followed by " " + rest when there is a rest.
std::array<std::string, 4> FormsFromConjList(const char* buffer, int length, int count, const std::string& rest);

// Splits at the first space: the first word and the rest trimmed.
void SplitFirstWord(const std::string& text, std::string* first, std::string* rest);
// Enclosed in double quotes, or single quotes when the text holds one.
std::string QuoteText(const std::string& text);

// "+ ..." for the POS code; particles: two bytes each (at most three used);
// classes of the three slots (0 person, 1 thing or matter, 2 time or place);
// feature: the noun feature index, -1 for none.
std::string PatternText(const std::string& pos, const std::string& particles, const int classes[3], int feature);

struct RegistFields {
  std::string pos;             // POS code
  std::string equivalent;
  std::array<std::string, 4> edits;      // what the form edits hold
  std::array<std::string, 4> generated;  // what the server produced
  int particleCount = 0;
  int countability = 0;        // 0 不可算, 1 可算, 2 複数扱い
};
// "= ..." for the fields.
std::string EquivalentText(const RegistFields& f);

// The entry text the edit dialog starts from: the group line, the pattern
// line and the equivalent line, each ended by CR LF.
std::string EditDialogText(const std::string& headword, const std::string& pos, const std::string& conj,
                           const std::string& pattern, const std::string& equivalent);

}  // namespace dict
