/*
 * Produces inflected English forms in two separate ways. The numbered suffix tables are parsed on
 * first use: applyRule turns a rule number into a form, and findRule tries the numbers until one
 * yields the wanted form. EnglishForms works from words instead: its add functions, which load
 * calls, fill verbs_, plurals_ and adjs_ from exception text, and verb and plural consult these
 * and small built-in tables before the regular spelling functions. Lookups made before loading
 * still work, but know just the built-in tables and regular spellings.
 */
#include "dicbuild/english.h"

#include <fstream>
#include <sstream>

namespace dicbuild {
namespace {

// The engine's suffix rules, "strip/suffix" in rule-number order ("-" = none).
const char* const kSet0 =
    "0/- 0/ed 0/d 1/ied 0/$ed 0/ked 1/- 2/ad 2/ade 2/ain 2/de 2/am 3/ame 2/an 3/ang 3/ank 2/at "
    "3/ate 4/aught 3/ave 2/aw 2/ay 2/cken 1/d 2/d 0/den 1/den 1/ed 3/eld 3/ell 1/ew 2/ew 3/ft "
    "1/id 2/ight 1/in 2/lt 3/od 3/odden 3/ode 3/oke 3/oken 3/old 3/ole 3/olen 3/ollen 3/olten "
    "3/omb 2/on 3/one 3/onk 3/onken 3/ook 3/ore 3/orn 3/orne 3/ose 2/ot 3/ote 2/otten 1/ought "
    "2/ought 3/ought 4/ought 2/ould 3/ound 3/ove 4/ove 4/oven 1/own 4/oze 4/ozen 2/pt 3/rought "
    "3/se 3/sen 0/t 1/t 2/t 3/t 1/ten 3/uck 2/ug 3/ught 2/um 2/un 3/ung 3/unk 3/unken 2/was "
    "2/went 3/were 3/unken 1/$en 4/ouldn't 2/d 4/idn't 3/ood 0/ne 0/n 0/en 3/ould 0/-";
const char* const kSet2 =
    "0/- 0/ing 1/ing 2/ying 0/$ing 0/king 0/-";
const char* const kSet3 =
    "0/- 0/er 0/r 1/ier 0/$er 3/ore 5/ess 4/better 3/worse 0/ther 2/urther 1/ter 3/elder 0/-";
const char* const kSet4 =
    "0/- 0/est 0/st 1/iest 0/$est 3/ost 5/east 4/best 3/worst 0/thest 2/urthest 2/st 3/eldest "
    "0/-";
const char* const kSet5 =
    "0/- 0/es 0/s 1/ies 0/$es 0/'s 0/e 0/en 0/ren 0/ta 0/x 1/ces 1/i 1/ves 2/a 2/en 2/era 2/es "
    "2/i 2/ina 2/s 2/ves 3/eet 3/esn't 4/eese 4/eeth 4/ice 0/-";
const char* const kSet6 =
    "0/- 1/my 1/me 1/mine 2/our 2/us 2/ours 0/r 0/rs 1/is 1/im 3/her 3/hers 0/s 1/ir 1/m 1/irs "
    "0/se 0/m 1/myself 0/rself 1/imself 3/herself 2/ourselves 1/mselves 0/self 0/-";

// strip is the number of characters cut from the end of the word before suffix is added. A suffix
// starting with $ first doubles the last character that remains.
struct Rule {
  int strip;
  std::string suffix;
};

// Splits on white space, so a token's position in the text is its rule number. "1/ied" becomes
// strip 1 with suffix "ied", and "0/-" becomes strip 0 with an empty suffix. std::stoi throws if
// the part before the slash is not a number.
std::vector<Rule> parseSet(const char* text) {
  std::vector<Rule> out;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    size_t slash = tok.find('/');
    Rule r{std::stoi(tok.substr(0, slash)), tok.substr(slash + 1)};
    if (r.suffix == "-") r.suffix.clear();
    out.push_back(r);
  }
  return out;
}

const std::vector<Rule>& rules(int set) {
  // Parsed once, on the first call, so the references handed out stay valid for later callers.
  static const std::vector<Rule> s0 = parseSet(kSet0), s2 = parseSet(kSet2), s3 = parseSet(kSet3),
                                   s4 = parseSet(kSet4), s5 = parseSet(kSet5), s6 = parseSet(kSet6);
  // An unknown set number gets this empty list, so callers must test for emptiness before
  // indexing.
  static const std::vector<Rule> none;
  switch (set) {
    case 0: case 1: return s0;
    case 2: return s2;
    case 3: return s3;
    case 4: return s4;
    case 5: case 7: return s5;
    case 6: return s6;
    default: return none;
  }
}

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool endsWith(const std::string& s, std::string_view t) {
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::string readFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ok = false;
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  ok = true;
  return ss.str();
}

// Calls f with the first two words of a line. Lines with fewer than two words are skipped, and
// words after the second are ignored, so a line naming several bases counts for the first one
// only.
template <class F>
void eachPair(std::string_view text, F f) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string inflected, base;
    if (!(ls >> inflected >> base)) continue;
    f(inflected, base);
  }
}

}  // namespace

// The count includes the "0/-" entries that open and close a set, so the rules that change a word
// run from 1 to count - 2.
int ruleCount(int set) { return static_cast<int>(rules(set).size()); }

std::string applyRule(std::string_view word, int set, int rule) {
  const std::vector<Rule>& rs = rules(set);
  if (rs.empty()) return std::string(word);
  // Rule 0 leaves the word as it is. Numbers out of range, and that of the closing entry, are
  // treated the same way: set 2 has 7 entries, so 6 and above act as 0.
  if (rule < 1 || rule >= static_cast<int>(rs.size()) - 1) rule = 0;
  const Rule& r = rs[rule];
  std::string w(word);
  size_t strip = static_cast<size_t>(r.strip);
  // The sizes are unsigned, so a strip longer than the word must be caught here; it leaves an
  // empty word and the result is the suffix alone.
  w.resize(strip > w.size() ? 0 : w.size() - strip);
  // Set 2, rule 4 is "0/$ing": "run" keeps its three letters, gains a second n and then "ing",
  // giving "running".
  if (!r.suffix.empty() && r.suffix[0] == '$') {
    if (!w.empty()) w += w.back();
    w += r.suffix.substr(1);
  } else {
    w += r.suffix;
  }
  return w;
}

// Returns the lowest rule number that gives form, 0 if the two are equal, or -1 if no rule fits.
// For "make" and "making" in set 2, rule 1 gives "makeing" and rule 2 matches, so the result is 2.
int findRule(std::string_view base, int set, std::string_view form) {
  if (base == form) return 0;
  int n = ruleCount(set);
  for (int i = 1; i < n - 1; ++i)
    if (applyRule(base, set, i) == form) return i;
  return -1;
}

// Picks article and rule numbers from the spelling alone. Letters other than A and G leave the
// rules at their defaults. Only ASCII capitals are lowered before the tests.
WordClassInfo fallbackClass(std::string_view word, char letter) {
  WordClassInfo c;
  std::string w;
  for (char ch : word) w += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  if (!w.empty()) {
    char f = w[0];
    if (f == 'a' || f == 'i') c.article = 2;
    else if (f == 'e') c.article = (w.size() > 1 && w[1] == 'u') ? 0 : 2;
    else if (f == 'o') c.article = w.rfind("one", 0) == 0 ? 0 : 2;
    else if (f == 'u') c.article = w.rfind("uni", 0) == 0 ? 0 : 2;
  }
  char last = w.empty() ? 0 : w.back();
  char before = w.size() >= 2 ? w[w.size() - 2] : 0;
  // True for "city" but not for "day", where a vowel stands before the y.
  bool consonantY = w.size() >= 2 && last == 'y' && !isVowel(before);
  if (letter == 'A') {
    int r = 2;
    if (w.size() >= 2) {
      if (last == 's' || last == 'x' || last == 'z') r = 1;
      else if (consonantY) r = 3;
    }
    c.rules[0] = r;
  } else if (letter == 'G') {
    // Read as positions in the tables, the first two fit set 0, the third set 5 and the fourth set
    // 2: 1, 1, 2, 1 gives "walked", "walked", "walks", "walking". An ending in consonant and y
    // changes only the first three, since "carry" keeps its y in "carrying".
    int r[4] = {1, 1, 2, 1};
    if (w.size() >= 2) {
      if (last == 'e') { r[0] = r[1] = r[2] = r[3] = 2; }
      else if (last == 's' || last == 'x' || last == 'z') { r[0] = r[1] = r[2] = r[3] = 1; }
      else if (consonantY) { r[0] = r[1] = r[2] = 3; r[3] = 1; }
    }
    for (int i = 0; i < 4; ++i) c.rules[i] = r[i];
  }
  return c;
}

// One syllable ending in a single vowel and a consonant (run, stop): the
// consonant doubles before -ed and -ing.
bool doublesFinal(const std::string& b) {
  size_t n = b.size();
  if (n < 3) return false;
  char c = b[n - 1];
  // These letters stay single, as in "showed", "boxed" and "played".
  if (isVowel(c) || c == 'w' || c == 'x' || c == 'y') return false;
  // A vowel two places before the end rules out pairs such as the ai in "rain". The length test
  // above keeps b[n - 3] in range.
  if (!isVowel(b[n - 2]) || isVowel(b[n - 3])) return false;
  int groups = 0;
  bool in = false;
  for (char ch : b) {
    bool v = isVowel(ch);
    if (v && !in) ++groups;
    in = v;
  }
  return groups == 1;
}

std::string regularPast(const std::string& b) {
  if (b.empty()) return b;
  if (doublesFinal(b)) return b + b.back() + "ed";
  if (endsWith(b, "e")) return b + "d";
  if (b.size() >= 2 && b.back() == 'y' && !isVowel(b[b.size() - 2])) return b.substr(0, b.size() - 1) + "ied";
  return b + "ed";
}

// The "ie" test must come before the silent e test, or "lie" would become "liing" instead of
// "lying". The e stays in "seeing", "dyeing" and "hoeing", and the length test keeps it in
// "being".
std::string regularIng(const std::string& b) {
  if (doublesFinal(b)) return b + b.back() + "ing";
  if (b.size() >= 2 && endsWith(b, "ie")) return b.substr(0, b.size() - 2) + "ying";
  if (b.size() >= 3 && b.back() == 'e' && !endsWith(b, "ee") && !endsWith(b, "ye") && !endsWith(b, "oe"))
    return b.substr(0, b.size() - 1) + "ing";
  return b + "ing";
}

// A final o takes "es" only after a consonant: "go" gives "goes", "radio" gives "radios".
// regularPlural has no such case.
std::string regularThird(const std::string& b) {
  if (b.empty()) return b;
  if (endsWith(b, "s") || endsWith(b, "x") || endsWith(b, "z") || endsWith(b, "ch") || endsWith(b, "sh") ||
      (endsWith(b, "o") && b.size() >= 2 && !isVowel(b[b.size() - 2])))
    return b + "es";
  if (b.size() >= 2 && b.back() == 'y' && !isVowel(b[b.size() - 2])) return b.substr(0, b.size() - 1) + "ies";
  return b + "s";
}

std::string regularPlural(const std::string& n) {
  if (n.empty()) return n;
  if (endsWith(n, "s") || endsWith(n, "x") || endsWith(n, "z") || endsWith(n, "ch") || endsWith(n, "sh"))
    return n + "es";
  if (n.size() >= 2 && n.back() == 'y' && !isVowel(n[n.size() - 2])) return n.substr(0, n.size() - 1) + "ies";
  return n + "s";
}

// Keeps the forms of a base in the order they are listed, which verb() relies on when it must
// choose between several. Phrases, written with an underscore, are left out.
void EnglishForms::addVerbExceptions(std::string_view text) {
  eachPair(text, [&](const std::string& infl, const std::string& base) {
    if (infl.find('_') != std::string::npos || base.find('_') != std::string::npos) return;
    auto& v = verbs_[base];
    for (const std::string& x : v)
      if (x == infl) return;
    v.push_back(infl);
  });
}

namespace {
// Plurals the exception lists give otherwise or not at all.
const std::pair<const char*, const char*> kPlurals[] = {
    {"fish", "fish"}, {"sheep", "sheep"}, {"deer", "deer"}, {"aircraft", "aircraft"},
    {"species", "species"}, {"series", "series"}, {"salmon", "salmon"}, {"person", "people"},
};
}  // namespace

bool EnglishForms::hasIrregularPlural(const std::string& noun) const {
  for (const auto& [n, p] : kPlurals)
    if (noun == n) return true;
  return plurals_.count(noun) != 0;
}

void EnglishForms::addNounExceptions(std::string_view text) {
  eachPair(text, [&](const std::string& infl, const std::string& base) {
    if (infl.find('_') != std::string::npos || base.find('_') != std::string::npos) return;
    if (infl == base) return;
    // The list is sorted by inflected form; keep the form that looks most
    // like a plural of the base (the first one for a tie).
    auto it = plurals_.find(base);
    // The first form listed for a base stays; later pairs for that base change nothing, even from
    // another call.
    if (it == plurals_.end()) plurals_[base] = infl;
  });
}

void EnglishForms::addAdjExceptions(std::string_view text) {
  eachPair(text, [&](const std::string& infl, const std::string& base) {
    if (infl.find('_') != std::string::npos) return;
    AdjForms& a = adjs_[base];
    // An ending in "st" marks a superlative, so "best" goes there and "better" becomes the
    // comparative. The first of each kind is kept.
    if (endsWith(infl, "est") || endsWith(infl, "st")) {
      if (a.superlative.empty()) a.superlative = infl;
    } else if (a.comparative.empty()) {
      a.comparative = infl;
    }
  });
}

// Succeeds if at least one of the three files opens. One that does not open counts as empty text
// and adds nothing. Loading again adds to what is already held.
bool EnglishForms::load(const std::string& dir) {
  bool okV = false, okN = false, okA = false;
  std::string v = readFile(dir + "/verb.exc", okV), n = readFile(dir + "/noun.exc", okN),
              a = readFile(dir + "/adj.exc", okA);
  addVerbExceptions(v);
  addNounExceptions(n);
  addAdjExceptions(a);
  return okV || okN || okA;
}

namespace {
// Principal parts the exception lists cannot show: past or participle equal
// to the base form (which WordNet does not list), or a participle equal to it.
struct Parts {
  const char* base;
  const char* past;
  const char* pp;
};
const Parts kUnlisted[] = {
    {"read", "read", "read"}, {"put", "put", "put"}, {"set", "set", "set"}, {"cut", "cut", "cut"},
    {"hit", "hit", "hit"}, {"let", "let", "let"}, {"shut", "shut", "shut"}, {"cost", "cost", "cost"},
    {"hurt", "hurt", "hurt"}, {"spread", "spread", "spread"}, {"quit", "quit", "quit"}, {"bet", "bet", "bet"},
    {"burst", "burst", "burst"}, {"cast", "cast", "cast"}, {"broadcast", "broadcast", "broadcast"},
    {"upset", "upset", "upset"}, {"beat", "beat", "beaten"}, {"bid", "bid", "bid"}, {"thrust", "thrust", "thrust"},
    {"split", "split", "split"}, {"shed", "shed", "shed"}, {"slit", "slit", "slit"}, {"rid", "rid", "rid"},
    {"forecast", "forecast", "forecast"}, {"input", "input", "input"}, {"output", "output", "output"},
    {"come", "came", "come"}, {"become", "became", "become"}, {"overcome", "overcame", "overcome"},
    {"run", "ran", "run"}, {"outrun", "outran", "outrun"}, {"overrun", "overran", "overrun"},
};
}  // namespace

VerbForms EnglishForms::verb(const std::string& base) const {
  VerbForms f;
  // A verb in this table takes its past and participle from here, whatever the exception lists
  // say; the lists can still replace its -ing form.
  for (const Parts& p : kUnlisted) {
    if (base != p.base) continue;
    f.past = p.past;
    f.pastParticiple = p.pp;
    f.ing = regularIng(base);
    f.third = regularThird(base);
    auto it = verbs_.find(base);
    if (it != verbs_.end())
      for (const std::string& x : it->second)
        if (x.size() > 4 && endsWith(x, "ing")) f.ing = x;
    return f;
  }
  f.ing = regularIng(base);
  f.third = regularThird(base);
  std::vector<std::string> past;
  auto it = verbs_.find(base);
  if (it != verbs_.end()) {
    for (const std::string& x : it->second) {
      // The length test keeps a four-letter word such as "ring" from being taken for an -ing form.
      // What is neither -ing nor a final s is a candidate for past or participle, and "was" is let
      // through to join them.
      if (x.size() > 4 && endsWith(x, "ing")) f.ing = x;
      else if (x.size() > 1 && x.back() == 's' && x != "was")
        f.third = x;
      else
        past.push_back(x);
    }
  }
  if (past.empty()) {
    f.past = f.pastParticiple = regularPast(base);
  } else if (past.size() == 1) {
    f.past = f.pastParticiple = past[0];
  } else {
    // Two or more: the participle is the one with u where another has a
    // (sang/sung, began/begun: both of the latter end in -n), else the one
    // ending in -n/-en/-ne, else one with u and no a.
    auto aToU = [](const std::string& a, const std::string& u) {
      if (a.size() != u.size()) return false;
      int differ = 0;
      for (size_t k = 0; k < a.size(); ++k)
        if (a[k] != u[k] && (a[k] != 'a' || u[k] != 'u' || ++differ > 1)) return false;
      return differ == 1;
    };
    // Each pass runs only while pp is still negative, so an earlier test outranks a later one.
    int pp = -1;
    for (size_t i = 0; i < past.size() && pp < 0; ++i)
      for (size_t j = 0; j < past.size() && pp < 0; ++j)
        if (aToU(past[j], past[i])) pp = static_cast<int>(i);
    for (size_t i = 0; i < past.size() && pp < 0; ++i)
      if (endsWith(past[i], "n") || endsWith(past[i], "ne")) pp = static_cast<int>(i);
    for (size_t i = 0; i < past.size() && pp < 0; ++i)
      if (past[i].find('u') != std::string::npos && past[i].find('a') == std::string::npos) pp = static_cast<int>(i);
    // No test matched, so the second listed form serves as the participle.
    if (pp < 0) pp = 1;
    f.pastParticiple = past[pp];
    // The past is the first form that is not the participle. With "written" and "wrote" listed in
    // that order, pp is 0 and the past is past[1], "wrote".
    f.past = past[pp == 0 ? 1 : 0];
  }
  return f;
}


// The built-in table outranks the loaded list, and regularPlural is the last resort.
std::string EnglishForms::plural(const std::string& noun) const {
  for (const auto& [n, p] : kPlurals)
    if (noun == n) return p;
  auto it = plurals_.find(noun);
  return it != plurals_.end() ? it->second : regularPlural(noun);
}

// An unlisted adjective gives empty strings, not regular forms, so callers must expect them.
AdjForms EnglishForms::adjective(const std::string& adj) const {
  auto it = adjs_.find(adj);
  return it != adjs_.end() ? it->second : AdjForms{};
}

}  // namespace dicbuild
