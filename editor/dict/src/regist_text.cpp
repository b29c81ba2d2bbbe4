// The registration dialog's estimate and text builders.
#include "dict_ui/regist_text.h"

#include <cstring>

#include "common/pat.h"
#include "dict_ui/word_lists.h"

namespace dict {

// Proposes a part of speech and conjugations for a headword from the inflection rules, and builds
// the text of a registered entry. EstimatePosIndex gives the starting index and EstimateConj
// narrows it, possibly correcting it. FormsFromConjList supplies inflected forms that can be
// compared with the user's edits in EquivalentText, whose output EditDialogText joins with that of
// PatternText under the headword line. Codes and names are parallel arrays, so an index must mean
// the same in both.
const char* const kRegistPosCodes[7] = {"N", "V", "A", "A", "D", "JSKAK", "JSTAI"};
const char* const kRegistPosNames[7] = {"名詞", "動詞", "形容詞", "形容動詞", "副詞", "格助詞", "連体助詞"};
const char* const kRegistConjCodes[20] = {"OO", "UL", "K5", "G5", "S5", "T5", "N5", "B5", "M5", "R5",
                                          "W5", "K1", "K2", "K3", "S1", "Z1", "A1", "D1", "DN", "D3"};
const char* const kRegistConjNames[20] = {"無活用", "一段",   "カ行五段", "ガ行五段", "サ行五段", "タ行五段", "ナ行五段",
                                          "バ行五段", "マ行五段", "ラ行五段", "ワ行五段", "行く型", "来る型", "くる型",
                                          "サ変",   "ザ変",   "形容詞",   "形動な",   "形動の",   "形動たる"};
const char* const kRegistFeatureCodes[6] = {"HUM", "XORG", "XCON", "XABS", "XLOC", "XTIM"};

namespace {

// The rule table's own value of a POS or conjugation code (0 when no rule
// has it).
int PosValue(const char* code) {
  for (const InflectionPattern& r : kInflectionPatterns)
    if (std::strcmp(r.posName, code) == 0) return r.pos;
  return 0;
}
int ConjValue(const char* code) {
  for (const InflectionPattern& r : kInflectionPatterns)
    if (std::strcmp(r.typeName, code) == 0) return r.type;
  return 0;
}
const char* PosCodeOf(int value) {
  for (const InflectionPattern& r : kInflectionPatterns)
    if (r.pos == value) return r.posName;
  // The empty string equals none of the registration codes, so EstimatePosIndex then falls back to
  // index 0.
  return "";
}
int ConjIndexOf(int value) {
  for (int i = 0; i < 20; ++i)
    if (ConjValue(kRegistConjCodes[i]) == value) return i;
  return -1;
}
int Length(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

int EstimatePosIndex(const std::string& headword) {
  std::string key = TrimBlanks(headword);
  PatternMatcher m;
  patInit(&m);
  if (!patMatch(key.c_str(), Length(key), &m)) return 0;
  const char* code = PosCodeOf(m.pos);
  // Code "A" stands at both 2 and 3 and the search stops at 2, so index 3 is never returned here;
  // EstimateConj can switch to it.
  for (int i = 0; i < 7; ++i)
    if (std::strcmp(kRegistPosCodes[i], code) == 0) return i;
  return 0;
}

// Works in two passes: each conjugation is tried with the part of speech fixed to collect those
// offered, then a match with the conjugation left open picks the selected one. An index outside 0
// to 6 comes back unchanged with nothing tried.
ConjEstimate EstimateConj(const std::string& headword, int posIndex) {
  ConjEstimate e;
  e.posIndex = posIndex;
  if (posIndex < 0 || posIndex > 6) return e;
  std::string key = TrimBlanks(headword);
  int pos = PosValue(kRegistPosCodes[posIndex]);
  for (int i = 0; i < 20; ++i) {
    // patMatch leaves its findings in the matcher, so each trial starts from a fresh one.
    PatternMatcher m;
    patInit(&m);
    patSetPos(&m, pos);
    patSetType(&m, ConjValue(kRegistConjCodes[i]));
    if (patMatch(key.c_str(), Length(key), &m)) e.offered.push_back(i);
  }
  PatternMatcher m;
  patInit(&m);
  patSetPos(&m, pos);
  if (!patMatch(key.c_str(), Length(key), &m)) return e;
  e.selected = ConjIndexOf(m.type);
  std::string conj = e.selected >= 0 ? kRegistConjCodes[e.selected] : "";
  // Both adjective kinds share code "A", so the conjugation decides between them: "A1" turns index
  // 3 into 2, while "OO", "D1", "DN" and "D3" turn 2 into 3.
  if (conj == "A1" && posIndex == 3) e.posIndex = 2;
  if ((conj == "OO" || conj == "D1" || conj == "DN" || conj == "D3") && posIndex == 2) e.posIndex = 3;
  return e;
}

// The buffer holds NUL-separated strings, ended by an empty string or by length. With "go",
// "goes", "went", count 3 and rest "up", the result is "goes up", "went up" and two empty forms.
std::array<std::string, 4> FormsFromConjList(const char* buffer, int length, int count, const std::string& rest) {
  std::array<std::string, 4> forms;
  std::vector<std::string> strings;
  for (int i = 0; i < length && buffer[i];) {
    std::size_t n = strnlen(buffer + i, static_cast<std::size_t>(length - i));
    strings.emplace_back(buffer + i, n);
    i += static_cast<int>(n) + 1;
  }
  for (int i = 0; i < 4; ++i) {
    std::size_t at = static_cast<std::size_t>(i) + 1;   // the first string is the word itself
    if (i < count - 1 && at < strings.size()) forms[static_cast<std::size_t>(i)] = TrimBlanks(strings[at]);
    // An empty form stays empty rather than becoming just the rest, so it still counts as not
    // filled.
    if (!rest.empty() && !forms[static_cast<std::size_t>(i)].empty()) forms[static_cast<std::size_t>(i)] += " " + rest;
  }
  return forms;
}

void SplitFirstWord(const std::string& text, std::string* first, std::string* rest) {
  // Without a space, substr takes the whole text as the first word and the rest is empty. Tabs
  // don't split.
  std::size_t sp = text.find(' ');
  *first = text.substr(0, sp);
  *rest = sp == std::string::npos ? "" : TrimBlanks(text.substr(sp + 1));
}

std::string QuoteText(const std::string& text) {
  // Text containing a double quote is wrapped in single quotes so that its own quote doesn't end
  // it.
  char q = text.find('"') != std::string::npos ? '\'' : '"';
  return q + text + q;
}

std::string PatternText(const std::string& pos, const std::string& particles, const int classes[3], int feature) {
  std::string out = "+ ";
  if (pos == "V" || pos == "A") {
    // Particles are two bytes each without separators; at most three are used and an odd last byte
    // is ignored. Particles がを with classes 0 and 1 give "+ 1/HUM/が 2/CON/ABS/を".
    int n = std::min<int>(3, Length(particles) / 2);
    for (int k = 0; k < n; ++k) {
      out += k == 0 ? "1" : k == 1 ? " 2" : " 3";
      switch (classes[k]) {
        case 0: out += "/HUM/"; break;
        case 1: out += "/CON/ABS/"; break;
        case 2: out += "/TIM/LOC/"; break;
        // An unlisted class gives the first particle a default set of features, while later
        // particles get none.
        default: if (k == 0) out += "/HUM/CON/ABS/"; break;
      }
      out += particles.substr(static_cast<std::size_t>(k) * 2, 2);
    }
  } else if (pos == "N") {
    out += "$";
    if (feature >= 0 && feature < 6) out += std::string("/") + kRegistFeatureCodes[feature] + "/";
  } else if (pos == "D") {
    out += "$";
  } else if (pos == "JSKAK" || pos == "JSTAI") {
    out += "1";
    if (feature >= 0 && feature < 6) out += std::string("/") + kRegistFeatureCodes[feature] + "/";
  }
  return out;
}

// For a verb or adjective only the first word carries the inflection, and the remainder follows as
// its own quoted text: "look up" as a verb with two particles and unchanged forms gives = 1
// "look"/V/ "up" 2.
std::string EquivalentText(const RegistFields& f) {
  std::string first, rest;
  if (f.pos == "V" || f.pos == "A") SplitFirstWord(f.equivalent, &first, &rest);
  else first = f.equivalent;
  // The forms part of n forms: written when the user changed one and all n
  // are filled.
  auto formsPart = [&](int n) {
    bool changed = false, filled = true;
    for (int i = 0; i < n; ++i) {
      changed |= f.edits[static_cast<std::size_t>(i)] != f.generated[static_cast<std::size_t>(i)];
      filled &= !f.edits[static_cast<std::size_t>(i)].empty();
    }
    if (!changed || !filled) return std::string();
    std::string out = "IT=";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + QuoteText(f.edits[static_cast<std::size_t>(i)]);
    return out + "/";
  };
  std::string out = "= ";
  if (f.pos == "V") {
    out += "1 " + QuoteText(first) + "/V/" + formsPart(4);
    if (!rest.empty()) out += " " + QuoteText(rest);
    if (f.particleCount >= 2) out += " 2";
    if (f.particleCount >= 3) out += " 3";
  } else if (f.pos == "A") {
    out += "1 be/V/ " + QuoteText(first) + "/A/" + formsPart(2);
    if (!rest.empty()) out += " " + QuoteText(rest);
    if (f.particleCount >= 2) out += " 2";
  } else if (f.pos == "D") {
    out += QuoteText(first) + "/D/" + formsPart(2);
  } else if (f.pos == "N") {
    out += QuoteText(first) + "/N/";
    // A noun has one form to check, so this test replaces formsPart: "child" with "childs"
    // generated, "children" entered and countability 1 gives = "child"/N/IT="children"/C/.
    if (!f.edits[0].empty() && f.edits[0] != f.generated[0]) out += "IT=" + QuoteText(f.edits[0]) + "/";
    out += f.countability == 0 ? "UC/" : f.countability == 1 ? "C/" : "C/PL/";
  } else {
    out += QuoteText(first) + "/P/ 1";
  }
  return out;
}

std::string EditDialogText(const std::string& headword, const std::string& pos, const std::string& conj,
                           const std::string& pattern, const std::string& equivalent) {
  std::string out = "*" + QuoteText(headword) + "/" + pos + "/";
  // Only verbs and adjectives carry a conjugation code; for other parts of speech conj is ignored.
  if (pos == "V" || pos == "A") out += conj + "/";
  return out + "\r\n  " + pattern + "\r\n    " + equivalent + "\r\n";
}

}  // namespace dict
