#include "dicbuild/edict.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

#include "dicbuild/source.h"
#include "dicbuild/textconv.h"
#include "dicbuild/vocab.h"
#include "engine/gen_determiners.h"
#include "engine/inf.h"
#include "platform/sjis.h"

namespace dicbuild {

struct EdictImporter::Raw : EdictLine {
  using RawSense = EdictLine::Sense;
};

namespace {

// The senses of the preferred field that must use an English word before it
// counts as the field's word.
constexpr int kFieldWordUses = 3;
// The field's compounds of a word that must use one of its equivalents
// before that equivalent leads the others.
constexpr int kCompoundUses = 3;

const std::set<std::string>& posTags() {
  static const std::set<std::string> s = {
      "n", "n-adv", "n-t", "n-suf", "n-pref", "n-pr", "adj-no", "adj-i", "adj-ix", "adj-na", "adj-t",
      "adj-pn", "adj-f", "adj-nari", "adj-ku", "adj-shiku", "adj-kari", "adv", "adv-to", "aux", "aux-v",
      "aux-adj", "conj", "cop", "cop-da", "ctr", "exp", "int", "num", "pn", "pref", "prt", "suf", "unc",
      "v1", "v1-s", "v5aru", "v5b", "v5g", "v5k", "v5k-s", "v5m", "v5n", "v5r", "v5r-i", "v5s", "v5t",
      "v5u", "v5u-s", "v5uru", "vi", "vk", "vn", "vr", "vs", "vs-c", "vs-i", "vs-s", "vt", "vz",
      "v2a-s", "v4h", "v4r", "v4k", "v4s", "v4t", "v4m", "v4b", "v4g", "v2r-s", "v2h-s", "v2k-s",
      "v2y-k", "v2m-s", "v2t-k", "v2g-k", "v2d-s", "v2s-s", "v2z-s", "v2n-s", "v2b-k", "v2h-k",
      "v2k-k", "v2r-k", "v2y-s", "v2g-s", "v2t-s", "v2w-s", "v2b-s", "v2m-k", "v2a-k",
  };
  return s;
}

const std::set<std::string>& miscTags() {
  static const std::set<std::string> s = {
      "uk", "arch", "abbr", "col", "hon", "hum", "pol", "sl", "X", "id", "on-mim", "yoji", "obs", "obsc",
      "rare", "vulg", "male", "fem", "io", "ok", "ik", "ateji", "gikun", "iK", "oK", "oik", "derog", "joc",
      "fam", "chn", "m-sl", "male-sl", "fem-sl", "poet", "proverb", "sens", "uK", "ek", "comp", "food",
      "math", "med", "ling", "sports", "music", "sumo", "baseb", "astron", "physics", "chem", "mahj", "law",
      "anat", "biol", "bot", "Buddh", "bus", "econ", "engr", "finc", "geol", "geom", "gramm", "mil", "shogi",
      "zool", "archit", "Christn", "MA", "Shinto", "ksb", "ktb", "kyb", "kyu", "osb", "rkb", "thb", "tsb",
      "tsug", "hob", "nab", "net-sl", "art", "aphorism", "quote", "dated", "hist", "form", "sK", "rK",
  };
  return s;
}

// The subject fields of a sense (comp, math, ling ...).
const std::set<std::string>& fieldTags() {
  static const std::set<std::string> s = {
      "comp", "food", "math", "med", "ling", "sports", "music", "sumo", "baseb", "astron", "physics", "chem",
      "mahj", "law", "anat", "biol", "bot", "Buddh", "bus", "econ", "engr", "finc", "geol", "geom", "gramm",
      "mil", "shogi", "zool", "archit", "Christn", "MA", "Shinto", "art",
  };
  return s;
}

const std::set<std::string>& droppedMisc() {
  static const std::set<std::string> s = {"arch", "obs", "obsc", "vulg", "X", "hist"};
  return s;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Removes "(...)" notes from a head word or reading.
std::string stripNotes(const std::string& s) {
  std::string out;
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0) out += c;
  }
  return trim(out);
}

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool asciiOnly(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

bool isAlphaWord(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) || c == '-' || c == '\''; });
}

const std::set<std::string>& prepositions() {
  static const std::set<std::string> s = {"about", "after", "against", "along", "among", "at", "before",
                                          "behind", "between", "by", "for", "from", "in", "into", "of",
                                          "on", "onto", "over", "through", "to", "toward", "towards",
                                          "under", "upon", "with", "within", "without", "like"};
  return s;
}
const std::set<std::string>& particles() {
  static const std::set<std::string> s = {"up", "down", "out", "off", "away", "back", "around", "on",
                                          "in", "over", "through", "together", "apart", "forward"};
  return s;
}
const std::set<std::string>& objectWords() {
  static const std::set<std::string> s = {"someone", "something", "somebody", "sb", "sth"};
  return s;
}

// Whether a Shift-JIS text is all hiragana, katakana and the long-vowel mark.
bool allKana(const std::string& sjis) {
  if (sjis.empty() || sjis.size() % 2 != 0) return false;
  for (size_t i = 0; i < sjis.size(); i += 2) {
    const int c = static_cast<unsigned char>(sjis[i]) << 8 | static_cast<unsigned char>(sjis[i + 1]);
    if (!((c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396) || c == 0x815B)) return false;
  }
  return true;
}

// The texts of the engine's built-in function words that are written in kana
// (が, で, ます, ない ...). The morphology reads them at every place they
// occur; an EDICT word spelt the same way (で as a conjunction, ます as the
// kana spelling of 鱒) would compete with them all over running text.
const std::set<std::string>& functionWordKana() {
  static const std::set<std::string> s = [] {
    std::set<std::string> out;
    for (int i = 0; i < morFuncWordCount(); ++i)
      if (const FuncWordRec* f = morFuncWordAt(i); f && f->text && allKana(f->text)) out.insert(f->text);
    return out;
  }();
  return s;
}

std::string sj(const std::string& utf8) {
  std::string out;
  utf8ToSjis(utf8, out);
  return out;
}

EnglishWord word(const std::string& text, const char* epos) {
  EnglishWord w;
  w.hasText = true;
  w.text = text;
  w.epos = epos;
  return w;
}
EnglishWord slotRef(int n) {
  EnglishWord w;
  w.caseNo = n;
  return w;
}

CaseSlot slot(const char* particle, bool optional = false) {
  CaseSlot s;
  s.particle = particle;
  s.pos = vn::Noun;
  s.optional = optional;
  return s;
}

void addVerbForms(EnglishWord& w, const std::string& verb, const EnglishForms* forms) {
  if (!forms) return;
  VerbForms f = forms->verb(verb);
  WordClassInfo fb = fallbackClass(verb, 'G');
  bool differs = f.past != applyRule(verb, 0, fb.rules[0]) || f.pastParticiple != applyRule(verb, 1, fb.rules[1]) ||
                 f.third != applyRule(verb, 5, fb.rules[2]) || f.ing != applyRule(verb, 2, fb.rules[3]);
  if (differs) w.forms = {f.past, f.pastParticiple, f.ing, f.third};
}

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// The verb an English action noun is made from (confirmation -> confirm,
// deletion -> delete, setting -> set, saving -> save), the word itself when
// it is a verb already; "" when WordNet knows no such verb.
std::string verbOfNoun(const std::string& noun, const WordNet* wn) {
  if (!wn || noun.size() < 2) return {};
  if (wn->isVerb(noun)) return noun;
  struct Rule {
    const char* tail;
    std::vector<const char*> add;  // endings tried on the stem, in order
  };
  static const Rule kRules[] = {
      {"anation", {"ain"}},    {"isition", {"ire"}},        {"ication", {"y"}},
      {"ation", {"ate", "e", ""}}, {"ition", {"", "e", "ize"}}, {"ission", {"it"}},  {"ention", {"end"}},
      {"sion", {"d", "de", "t"}},  {"ion", {"", "e"}},       {"enance", {"ain"}},      {"age", {"e", ""}},
      {"ment", {""}},          {"ysis", {"yze", "yse"}},    {"ing", {"", "e", "-"}}, {"ance", {"", "e", "-"}},
      {"ence", {"", "e", "-"}},     {"ure", {"", "e"}},          {"al", {"e", ""}},      {"ery", {"er"}},
      {"ory", {"or"}},
  };
  for (const Rule& r : kRules) {
    if (!endsWith(noun, r.tail)) continue;
    const std::string stem = noun.substr(0, noun.size() - std::char_traits<char>::length(r.tail));
    for (const char* add : r.add) {
      std::string v = stem;
      if (add[0] == '-') {
        // A doubled final consonant: setting -> set, stopping -> stop.
        if (v.size() < 2 || v.back() != v[v.size() - 2]) continue;
        v.pop_back();
      } else {
        v += add;
      }
      if (v.size() >= 2 && wn->isVerb(v)) return v;
    }
  }
  return {};
}

// A suru verb's gloss as a verb gloss: "to ..." as it is; else the verb of
// the first word (telephone call -> telephone, confirmation -> confirm) when
// the rest is empty or a verb particle (striking out -> strike out), the
// first word itself when it is a verb, or the verb of the last word of a
// two-word noun (options setting -> set); "" when none. `loose` (when given)
// tells that the verb is only the first word of a phrase (joint ownership ->
// joint, spring forth -> spring; not return of something, crash into): a
// gloss that gives its verb whole is better.
std::string verbGloss(const std::string& gloss, const WordNet* wn, bool* loose = nullptr) {
  if (loose) *loose = false;
  std::string g = cleanGloss(gloss);
  if (g.rfind("to ", 0) == 0) return g;
  std::vector<std::string> toks = split(lower(g), ' ');
  toks.erase(std::remove(toks.begin(), toks.end(), std::string()), toks.end());
  if (toks.empty() || !wn) return {};
  if (toks.size() == 1 || (toks.size() == 2 && particles().count(toks[1]))) {
    std::string v = verbOfNoun(toks[0], wn);
    if (!v.empty()) return toks.size() == 1 ? v : v + " " + toks[1];
  }
  if (wn->isVerb(toks[0])) {
    if (loose)
      *loose = std::any_of(toks.begin() + 1, toks.end(), [](const std::string& t) {
        return !prepositions().count(t) && !particles().count(t) && !objectWords().count(t);
      });
    return toks[0];
  }
  if (toks.size() == 2 && !prepositions().count(toks[0])) return verbOfNoun(toks[1], wn);
  return {};
}

// How plainly a gloss is an equivalent: 0 one word (URL, display), 1 a short
// phrase, 2 an explanation ("counter for long things", "one's impression of
// a product", "so ... that", four words or more).
int glossRank(const std::string& gloss) {
  std::string g = lower(cleanGloss(gloss));
  if (g.rfind("counter for ", 0) == 0 || g.rfind("one's ", 0) == 0 || g.rfind("someone's ", 0) == 0 ||
      g.find("...") != std::string::npos)
    return 2;
  const auto spaces = std::count(g.begin(), g.end(), ' ');
  return spaces == 0 ? 0 : spaces < 3 ? 1 : 2;
}

// Whether `brit` is the British spelling of `amer` (colour color, organise
// organize, centre center, catalogue catalog, enquiry inquiry, travelling
// traveling, programme program).
bool britishSpellingOf(const std::string& brit, const std::string& amer) {
  static const std::pair<const char*, const char*> kPairs[] = {
      {"our", "or"}, {"ise", "ize"}, {"isation", "ization"}, {"yse", "yze"},   {"tre", "ter"},
      {"ogue", "og"}, {"ence", "ense"}, {"enquir", "inquir"}, {"lled", "led"}, {"lling", "ling"},
      {"ller", "ler"}, {"mme", "m"},
  };
  if (brit == amer || brit.size() < amer.size()) return false;
  for (const auto& [b, a] : kPairs) {
    const size_t bn = std::char_traits<char>::length(b);
    for (size_t at = brit.find(b); at != std::string::npos; at = brit.find(b, at + 1))
      if (brit.substr(0, at) + a + brit.substr(at + bn) == amer) return true;
  }
  return false;
}

// A gloss as WordNet spells a lemma: lower case, no leading "to be " or
// article, '_' for blanks.
std::string glossLemma(const std::string& gloss) {
  std::string g = lower(cleanGloss(gloss));
  for (const char* lead : {"to be ", "a ", "an ", "the "})
    if (g.rfind(lead, 0) == 0) {
      g = trim(g.substr(std::char_traits<char>::length(lead)));
      break;
    }
  std::replace(g.begin(), g.end(), ' ', '_');
  return g;
}

// The adjective an English quality noun is made from (unfairness -> unfair,
// irregularity -> irregular, dishonesty -> dishonest, importance ->
// important, accuracy -> accurate, freedom -> free; with `bareNoun` also
// danger -> dangerous, peace -> peaceful); "" when WordNet knows no such
// adjective.
std::string adjectiveOfNoun(const std::string& noun, const WordNet* wn, bool bareNoun = true) {
  if (!wn || noun.size() < 4 || !isAlphaWord(noun)) return {};
  struct Rule {
    const char* tail;
    std::vector<const char*> add;  // endings tried on the stem, in order
  };
  static const Rule kRules[] = {
      {"iness", {"y"}},  {"ness", {""}},   {"bility", {"ble"}}, {"osity", {"ous"}}, {"ity", {"e", ""}},
      {"ty", {""}},      {"ency", {"ent"}}, {"ancy", {"ant"}},  {"ence", {"ent"}},  {"ance", {"ant"}},
      {"acy", {"ate"}},  {"dom", {""}},    {"", {"ous", "ful"}},
  };
  for (const Rule& r : kRules) {
    if (!endsWith(noun, r.tail) || (!bareNoun && !*r.tail)) continue;
    const std::string stem = noun.substr(0, noun.size() - std::char_traits<char>::length(r.tail));
    for (const char* add : r.add) {
      const std::string a = stem + add;
      if (a.size() >= 3 && wn->isAdjective(a)) return a;
    }
  }
  return {};
}

// Whether an English word is the plural of another noun (facilities,
// clothes, teeth).
bool pluralOfNoun(const std::string& w, const WordNet* wn, const EnglishForms* forms) {
  if (forms)
    for (const auto& [base, plural] : forms->pluralExceptions())
      if (plural == w && base != w) return true;
  if (w.size() < 3 || w.back() != 's' || !wn) return false;
  for (std::string base : {w.substr(0, w.size() - 1), w.substr(0, w.size() - 2),
                           w.size() > 3 && endsWith(w, "ies") ? w.substr(0, w.size() - 3) + "y" : std::string()})
    if (base.size() >= 2 && wn->isNoun(base) && regularPlural(base) == w) return true;
  return false;
}

// The shape of a sense's first equivalent, as glossRank gives it: 0 one
// word, 1 a short phrase, 2 an explanation.
// The English of a sense's first equivalent but its verb.
std::string equivalentText(const Sense& s) {
  std::string text;
  if (!s.translations.empty())
    for (const EnglishWord& w : s.translations[0].words)
      if (w.hasText && w.epos != vn::EVerb) text += (text.empty() ? "" : " ") + w.text;
  return text;
}

int equivalentShape(const Sense& s) {
  if (s.translations.empty()) return 2;
  const std::string text = equivalentText(s);
  return text.empty() ? 0 : glossRank(text);
}

}  // namespace

std::string ImportReport::text() const {
  std::ostringstream o;
  o << "lines read: " << linesRead << "\n";
  o << "entries read: " << entriesRead << "\n";
  o << "entries written: " << entriesWritten << "\n";
  o << "entries merged into earlier ones: " << merged << "\n";
  o << "extra keys dropped: " << keysDropped << "\n";
  long total = 0;
  for (const auto& [r, n] : skipped) total += n;
  o << "entries skipped: " << total << "\n";
  for (const auto& [r, n] : skipped) o << "  " << r << ": " << n << "\n";
  return o.str();
}

TagMapping mapEdictTag(const std::string& tag, const std::string& headSjis) {
  TagMapping m;
  auto set = [&](const char* pos, const char* infl, const char* suffix = "") {
    m.pos = pos;
    m.infl = infl;
    m.suffix = suffix;
  };
  if (tag == "n" || tag == "n-adv" || tag == "n-t" || tag == "n-suf" || tag == "n-pref" || tag == "n-pr")
    set("名詞", "無活用");
  else if (tag == "v1" || tag == "v1-s") set("動詞", "一段");
  else if (tag == "v5k") set("動詞", "カ行五段");
  else if (tag == "v5k-s") set("動詞", "カ変１");
  else if (tag == "v5g") set("動詞", "ガ行五段");
  else if (tag == "v5s") set("動詞", "サ行五段");
  else if (tag == "v5t") set("動詞", "タ行五段");
  else if (tag == "v5n") set("動詞", "ナ行五段");
  else if (tag == "v5b") set("動詞", "バ行五段");
  else if (tag == "v5m") set("動詞", "マ行五段");
  else if (tag == "v5r" || tag == "v5r-i" || tag == "v5aru") set("動詞", "ラ行五段");
  else if (tag == "v5u" || tag == "v5u-s") set("動詞", "ワ行五段");
  else if (tag == "vk") {
    std::string kuru = "くる";
    bool kana = headSjis.size() >= kuru.size() && headSjis.compare(headSjis.size() - kuru.size(), kuru.size(), kuru) == 0;
    set("動詞", kana ? "カ変３" : "カ変２");
  } else if (tag == "vs") {
    set("動詞", "サ変１", "する");
  } else if (tag == "vs-i") set("動詞", "サ変１");
  else if (tag == "vs-s") set("動詞", "サ変２");
  else if (tag == "vz") set("動詞", "ザ変１");
  else if (tag == "adj-i" || tag == "adj-ix") set("形容詞", "形容詞型");
  else if (tag == "adj-na") set("形容詞", "形容動詞型", "な");
  else if (tag == "adj-t") set("形容詞", "形容動詞たる型", "たる");
  else if (tag == "adj-no") set("形容詞", "形容動詞の型", "の");
  else if (tag == "adj-pn") set("連体詞", "無活用");
  else if (tag == "adv" || tag == "adv-to") set("副詞", "無活用");
  else if (tag == "conj") set("接続詞", "無活用");
  else if (tag == "int") set("感動詞", "無活用");
  // Pronouns take the noun class: the morphology's connection rows let a
  // noun begin a sentence and follow another noun, which 私, これ, 彼 need.
  else if (tag == "pn") set("名詞", "無活用");
  else if (tag == "ctr") set("助数詞", "無活用");
  else if (tag == "suf") set("接尾語", "無活用");
  else if (tag == "pref") set("接頭語", "無活用");
  else if (tag == "num") set("数詞", "無活用");
  return m;
}

std::string cleanGloss(const std::string& gloss) {
  std::string out;
  int depth = 0;
  for (size_t i = 0; i < gloss.size(); ++i) {
    const char c = gloss[i];
    // An article in parentheses before a word is part of it: "(a) few" is
    // "a few" (which counts) and not "few" (which says there are not many).
    if (c == '(' && depth == 0) {
      bool kept = false;
      for (const char* a : {"(a) ", "(an) ", "(the) "}) {
        const size_t n = std::strlen(a);
        if (gloss.compare(i, n, a) == 0 && i + n < gloss.size() && std::isalpha(static_cast<unsigned char>(gloss[i + n]))) {
          out.append(a + 1, n - 3);
          out += ' ';
          i += n - 1;
          kept = true;
          break;
        }
      }
      if (kept) continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    else if ((c == ')' || c == '}' || c == ']') && depth > 0) --depth;
    else if (depth == 0) out += c;
  }
  std::string collapsed;
  for (char c : out) {
    if (c == '"') continue;  // quotation marks around a word ("diff") are no part of it
    if (c == '\t') c = ' ';
    if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += c;
  }
  collapsed = trim(collapsed);
  while (!collapsed.empty() && (collapsed.back() == '.' || collapsed.back() == ',' || collapsed.back() == ';'))
    collapsed.pop_back();
  if (collapsed.size() > 4 && collapsed.compare(collapsed.size() - 4, 4, " etc") == 0) collapsed.resize(collapsed.size() - 4);
  // Dots that open a gloss stand for the word before it (... street); dots
  // inside a word (to be ...-ing, how ...!) make a pattern of the grammar,
  // not an equivalent.
  if (collapsed.rfind("... ", 0) == 0) collapsed = trim(collapsed.substr(4));
  for (const std::string& tok : split(collapsed, ' '))
    if (tok != "..." && tok.find("...") != std::string::npos) return {};
  return trim(collapsed);
}

namespace {

// The category of a named day or month, which takes its own preposition:
// a day "on" (on Monday, on Christmas Day), a month "in" (in January).
const char* properTimeCategory(const std::string& lemma) {
  static const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
  for (const char* m : kMonths)
    if (lemma == m) return "年月";
  const std::string day = "day";
  if (lemma.size() > day.size() && lemma.compare(lemma.size() - day.size(), day.size(), day) == 0) return "日にち";
  return nullptr;
}

}  // namespace

bool glossToSense(const std::string& gloss, const std::string& pos, bool transitive, bool intransitive,
                  const WordNet* wn, const LexfileTable* lex, const EnglishForms* forms, Sense& out,
                  bool objectOptional) {
  out = Sense{};
  std::string g = cleanGloss(gloss);
  if (g.empty() || !asciiOnly(g) || g.size() > 80) return false;
  Translation t;
  if (pos == vn::Verb) {
    const bool toForm = g.rfind("to ", 0) == 0;
    if (toForm) g = trim(g.substr(3));
    std::vector<std::string> toks = split(g, ' ');
    toks.erase(std::remove(toks.begin(), toks.end(), std::string()), toks.end());
    if (toks.empty() || !isAlphaWord(toks[0])) return false;
    // A verb glossed by what it makes its subject (使用できる: available)
    // says that the subject is so.
    if (!toForm && wn && !wn->isVerb(lower(toks[0]))) toks.insert(toks.begin(), "be");
    std::string verb = lower(toks[0]);
    bool trans = transitive;
    (void)intransitive;
    out.slots.push_back(slot(vn::Ga));
    if (trans) out.slots.push_back(slot(vn::Wo, objectOptional));
    t.words.push_back(slotRef(1));
    EnglishWord v = word(verb, vn::EVerb);
    if (verb != "be") addVerbForms(v, verb, forms);
    t.words.push_back(v);
    bool placed = false;
    std::string group;
    std::vector<std::pair<std::string, bool>> items;  // text, is object slot
    for (size_t i = 1; i < toks.size(); ++i) {
      std::string w = lower(toks[i]);
      if (trans && !placed && objectWords().count(w)) {
        if (!group.empty()) items.push_back({group, false});
        group.clear();
        items.push_back({"", true});
        placed = true;
        continue;
      }
      group += (group.empty() ? "" : " ") + toks[i];
    }
    if (!group.empty()) items.push_back({group, false});
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].second) {
        t.words.push_back(slotRef(2));
        continue;
      }
      const std::string& text = items[i].first;
      bool single = text.find(' ') == std::string::npos;
      bool last = i + 1 == items.size();
      const char* epos = vn::ENoPos;
      if (verb == "be" && single) epos = vn::EAdj;
      else if (single && last && particles().count(lower(text)) && !(trans && !placed && prepositions().count(lower(text))))
        epos = vn::EParticle;
      else if (single && prepositions().count(lower(text))) epos = vn::EPrep;
      t.words.push_back(word(sj(text), epos));
    }
    if (trans && !placed) t.words.push_back(slotRef(2));
  } else if (pos == vn::Adj) {
    if (g.rfind("to be ", 0) == 0) g = trim(g.substr(6));
    else if (g.rfind("to ", 0) == 0) return false;
    if (g.empty()) return false;
    out.slots.push_back(slot(vn::Ga));
    t.words.push_back(slotRef(1));
    t.words.push_back(word("be", vn::EVerb));
    EnglishWord a = word(g, vn::EAdj);
    if (forms && forms->hasAdjective(g)) {
      AdjForms f = forms->adjective(g);
      if (!f.comparative.empty() && !f.superlative.empty()) a.forms = {f.comparative, f.superlative};
    }
    t.words.push_back(a);
  } else if (pos == vn::Noun || pos == "助数詞") {
    std::string lc = lower(g);
    if (lc.rfind("a ", 0) == 0) g = g.substr(2);
    else if (lc.rfind("an ", 0) == 0) g = g.substr(3);
    else if (lc.rfind("the ", 0) == 0) g = g.substr(4);
    g = trim(g);
    if (g.empty() || g.rfind("to ", 0) == 0) return false;
    EnglishWord n = word(g, vn::ENoun);
    bool proper = std::isupper(static_cast<unsigned char>(g[0])) && g.size() > 1 &&
                  std::islower(static_cast<unsigned char>(g[1]));
    std::string lemma = lower(g);
    std::replace(lemma.begin(), lemma.end(), ' ', '_');
    std::string headNoun = lemma;
    size_t us = lemma.rfind('_');
    if (wn && !wn->isNoun(lemma) && us != std::string::npos) headNoun = lemma.substr(us + 1);
    int lexNo = wn ? wn->nounLexfile(wn->isNoun(lemma) ? lemma : headNoun) : -1;
    const LexfileRow* row = lex && lexNo >= 0 ? lex->find(lexNo) : nullptr;
    if (proper) {
      out.attr.nounType = vn::Proper;
      if (row && row->name == "noun.location") out.attr.feat.push_back("地名");
      else if (row && row->name == "noun.time" && properTimeCategory(lemma))
        out.attr.feat.push_back(properTimeCategory(lemma));
      else if (row && !row->feat.empty()) out.attr.feat.push_back(row->feat);
    } else {
      if (row && !row->feat.empty()) out.attr.feat.push_back(row->feat);
      // How WordNet's own text uses the word (its head word for a phrase)
      // comes first: a mass noun (information, advice, furniture) is one
      // whatever file its senses lie in. Else the file of its most frequent
      // sense tells, and when that file does not, the plurals and articles of
      // the glosses do. A later sense in a countable file (information as a
      // piece of news) tells nothing of the usual one.
      std::string last = us == std::string::npos ? lemma : lemma.substr(us + 1);
      // A plural form (chopsticks, teeth) is never used in the plural itself:
      // it names several things, unless WordNet lists it as a noun of its
      // own that its glosses use as a mass noun (data, physics).
      const bool pluralForm = pluralOfNoun(last, wn, forms);
      WordNet::GlossCount used = WordNet::GlossCount::Unknown;
      if (wn && wn->isNoun(last))
        used = pluralForm ? wn->glossCountability(last, last)
                          : wn->glossCountability(last, forms ? forms->plural(last) : regularPlural(last));
      if (used == WordNet::GlossCount::Mass) n.count = vn::Uncountable;
      else if (pluralForm) {
        n.count = vn::Countable;
        n.number = vn::PluralNumber;
      } else if (row && !row->count.empty()) n.count = row->count;
      else if (used == WordNet::GlossCount::Countable) n.count = vn::Countable;
      if (forms && forms->hasIrregularPlural(last) && g.find(' ') == std::string::npos) {
        n.count = vn::Countable;
        n.forms = {forms->plural(last)};
      }
    }
    if (pos != vn::Noun) n.epos = vn::ENoun;
    t.words.push_back(n);
  } else if (pos == vn::Adverb) {
    if (g.rfind("to ", 0) == 0) return false;
    t.words.push_back(word(g, vn::EAdverb));
  } else if (pos == "代名詞") {
    t.words.push_back(word(g, vn::EPronoun));
  } else {
    // A numeral names a number: the analysis reads its category as one.
    if (pos == "数詞") out.attr.feat.push_back("数");
    t.words.push_back(word(g, vn::ENoPos));
  }
  out.translations.push_back(t);
  return true;
}

namespace {

// The type of the same verb under another spelling: 行く型 written ゆく
// conjugates as カ行五段 apart from its て form; 来る and くる are the two
// spellings of one irregular verb.
std::string siblingType(const std::string& pos, const std::string& infl) {
  if (pos != vn::Verb) return "";
  if (infl == "カ変１") return "カ行五段";
  if (infl == "カ変２") return "カ変３";
  if (infl == "カ変３") return "カ変２";
  return "";
}

void asPronoun(Sense& s) {
  // English pronouns: person and sex of the first word's referent.
  struct P {
    const char* word;
    const char* person;
    const char* sex;
  };
  static const P kPersonal[] = {
      {"I", "一人称", ""},  {"me", "一人称", ""},   {"we", "一人称", ""},  {"us", "一人称", ""},
      {"you", "二人称", ""}, {"he", "三人称", "男性"}, {"him", "三人称", "男性"}, {"she", "三人称", "女性"},
      {"her", "三人称", "女性"}, {"it", "三人称", "中性"}, {"they", "三人称", ""}, {"them", "三人称", ""},
  };
  // A pronoun's gloss names no noun: what WordNet says of "I" (iodine) or
  // "it" does not apply.
  s.attr.feat.clear();
  s.attr.nounType.clear();
  bool first = true;
  for (Translation& t : s.translations) {
    for (EnglishWord& w : t.words) {
      if (!w.hasText) continue;
      w.count.clear();
      w.forms.clear();
      const P* personal = nullptr;
      for (const P& p : kPersonal)
        if (w.text == p.word) personal = &p;
      w.epos = personal ? "英人称代名詞" : "英代名詞";
      if (first && personal) {
        s.attr.person = personal->person;
        s.attr.sex = personal->sex;
        // A personal pronoun other than "it" refers to a person.
        if (std::string(personal->word) != "it") s.attr.feat = {"人間"};
      }
      first = false;
    }
  }
}

}  // namespace

EdictImporter::EdictImporter(const WordNet* wn, const LexfileTable* lex, const EnglishForms* forms, ImportOptions opt)
    : wn_(wn), lex_(lex), forms_(forms), opt_(opt) {}

EdictImporter::~EdictImporter() = default;

void EdictImporter::addLine(const std::string& eucLine) {
  ++rep_.linesRead;
  std::string line;
  // Control characters (a NUL would cut a stored key short) mark a damaged line.
  bool control = false;
  for (char c : eucLine) control |= static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r';
  if (control || !eucjpToUtf8(eucLine, line)) {
    ++rep_.entriesRead;
    ++rep_.skipped["not EUC-JP text"];
    return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return;
  size_t slash = line.find(" /");
  if (rep_.linesRead == 1 && line.find("EDICT") != std::string::npos && slash != std::string::npos) {
    rep_.attribution = line.substr(slash + 2);
    return;
  }
  ++rep_.entriesRead;
  auto r = std::make_unique<Raw>();
  if (!parseEdictLine(line, *r)) {
    ++rep_.skipped["malformed line"];
    return;
  }
  if (!opt_.preferredField.empty())
    for (const Raw::RawSense& s : r->senses)
      if (std::find(s.misc.begin(), s.misc.end(), opt_.preferredField) != s.misc.end())
      {
        std::set<std::string> words;
        for (const std::string& gl : s.glosses) {
          const std::string c = lower(cleanGloss(gl));
          if (c.empty()) continue;
          words.insert(c);
          words.insert(c.substr(c.rfind(' ') + 1));
        }
        for (const std::string& w : words) ++fieldWords_[w];
        FieldLine& fl = fieldLines_.emplace_back();
        fl.heads = r->heads;
        fl.glosses.assign(words.begin(), words.end());
      }
  (r->common ? rawCommon_ : rawOther_).push_back(std::move(r));
}

namespace {

// The byte offsets of the UTF-8 characters of a text, and its length.
std::vector<size_t> charStarts(const std::string& s) {
  std::vector<size_t> at;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
  at.push_back(s.size());
  return at;
}

// Whether `phrase` occurs in `text` as whole words.
bool containsWords(const std::string& text, const std::string& phrase) {
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) {
    const size_t end = at + phrase.size();
    if ((at == 0 || !wordChar(text[at - 1])) && (end == text.size() || !wordChar(text[end]))) return true;
  }
  return false;
}

}  // namespace

int EdictImporter::compoundUses(const std::string& head, const std::string& gloss) {
  if (fieldParts_.empty()) {
    for (size_t i = 0; i < fieldLines_.size(); ++i)
      for (const std::string& h : fieldLines_[i].heads) {
        const std::vector<size_t> at = charStarts(h);
        const size_t chars = at.size() - 1;
        for (size_t b = 0; b < chars; ++b)
          for (size_t e = b + 2; e <= chars; ++e) {
            if (e - b == chars) continue;
            std::vector<int>& lines = fieldParts_[h.substr(at[b], at[e] - at[b])];
            if (lines.empty() || lines.back() != static_cast<int>(i)) lines.push_back(static_cast<int>(i));
          }
      }
  }
  const auto found = fieldParts_.find(head);
  if (found == fieldParts_.end() || gloss.empty()) return 0;
  int uses = 0;
  for (int i : found->second)
    for (const std::string& g : fieldLines_[i].glosses)
      if (containsWords(g, gloss)) {
        ++uses;
        break;
      }
  return uses;
}

bool parseEdictLine(const std::string& line, EdictLine& out) {
  size_t slash = line.find(" /");
  if (slash == std::string::npos) return false;
  std::string headPart = trim(line.substr(0, slash));
  std::string body = line.substr(slash + 2);
  std::string readPart;
  size_t lb = headPart.find(" [");
  if (lb != std::string::npos) {
    size_t rb = headPart.find(']', lb);
    if (rb == std::string::npos) return false;
    readPart = headPart.substr(lb + 2, rb - lb - 2);
    headPart = trim(headPart.substr(0, lb));
  }
  for (const std::string& h : split(headPart, ';'))
    if (!stripNotes(h).empty()) out.heads.push_back(stripNotes(h));
  if (!readPart.empty())
    for (const std::string& h : split(readPart, ';'))
      if (!stripNotes(h).empty()) out.readings.push_back(stripNotes(h));
  if (out.heads.empty()) return false;
  EdictLine::Sense* cur = nullptr;
  std::vector<std::string> lastPos;
  for (std::string seg : split(body, '/')) {
    seg = trim(seg);
    if (seg.empty()) continue;
    if (seg == "(P)") {
      out.common = true;
      continue;
    }
    if (seg.rfind("EntL", 0) == 0) continue;
    std::vector<std::string> pos, misc;
    bool newSense = false;
    while (!seg.empty() && seg[0] == '(') {
      size_t close = seg.find(')');
      if (close == std::string::npos) break;
      std::string inner = seg.substr(1, close - 1);
      if (allDigits(inner)) {
        newSense = true;
      } else {
        std::vector<std::string> tags = split(inner, ',');
        bool allTags = std::all_of(tags.begin(), tags.end(), [](const std::string& t) {
          return posTags().count(t) || miscTags().count(t);
        });
        if (!allTags) break;
        for (const std::string& t : tags) (posTags().count(t) ? pos : misc).push_back(t);
      }
      seg = trim(seg.substr(close + 1));
    }
    if (!pos.empty()) {
      newSense = true;
      lastPos = pos;
    }
    if (newSense || !cur) {
      out.senses.emplace_back();
      cur = &out.senses.back();
      cur->pos = pos.empty() ? lastPos : pos;
    }
    for (const std::string& m : misc) cur->misc.push_back(m);
    if (!seg.empty()) cur->glosses.push_back(seg);
  }
  return true;
}

bool EdictImporter::addFile(const std::string& path, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot be read";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) addLine(line);
  if (in.bad()) {
    err = path + ": read error";
    return false;
  }
  if (rep_.entriesRead == 0) {
    err = path + ": holds no EDICT entries";
    return false;
  }
  return true;
}

void EdictImporter::addRaw(const Raw& r) {
  std::string firstReason;
  auto skip = [&](const char* reason) {
    if (firstReason.empty()) firstReason = reason;
  };
  bool produced = false, mergedAny = false;
  // Senses grouped by the part of speech and inflection type they map to.
  struct Group {
    TagMapping m;
    std::vector<const Raw::RawSense*> senses;
  };
  std::vector<Group> groups;
  std::string head0 = sj(r.heads[0]);
  if (head0.empty()) {
    ++rep_.skipped["head word not in Shift-JIS"];
    return;
  }
  // A line whose spelling is marked outdated or irregular adds nothing to an
  // entry that another line already gives.
  bool outdated = false;
  if (!r.senses.empty()) {
    const auto& m = r.senses[0].misc;
    outdated = std::any_of(m.begin(), m.end(), [](const std::string& t) {
      return t == "ok" || t == "ik" || t == "oik" || t == "oK" || t == "iK";
    });
  }
  // The preferred field's senses first, the rest in EDICT's order; a field
  // sense that only narrows the first one (address: email address) stays
  // behind it.
  std::vector<const Raw::RawSense*> ordered;
  for (const Raw::RawSense& s : r.senses) ordered.push_back(&s);
  const std::string general =
      r.senses.empty() || r.senses[0].glosses.empty() ? "" : lower(cleanGloss(r.senses[0].glosses[0]));
  // So does one that only compounds it (ソース: source; (comp) source program).
  auto narrows = [&](const Raw::RawSense* s) {
    return !general.empty() && std::any_of(s->glosses.begin(), s->glosses.end(), [&](const std::string& gl) {
      const std::string g = lower(cleanGloss(gl));
      return endsWith(g, (" " + general).c_str()) || g.rfind(general + " ", 0) == 0;
    });
  };
  // A field sense that names a thing of its own, an acronym or a name (拡張:
  // escape/ESC, 否定: NOT operation, ボーン: Bourne), or that only explains
  // ("switching from mainframe to personal computers") is a narrow use too.
  auto ownThing = [&](const Raw::RawSense* s) {
    bool explainsOnly = true;
    for (const std::string& gl : s->glosses) {
      const std::string c = cleanGloss(gl);
      if (!c.empty() && std::isupper(static_cast<unsigned char>(c[0]))) return true;
      if (glossRank(gl) < 2) explainsOnly = false;
    }
    return explainsOnly;
  };
  if (!opt_.preferredField.empty())
    std::stable_partition(ordered.begin(), ordered.end(), [&](const Raw::RawSense* s) {
      return std::find(s->misc.begin(), s->misc.end(), opt_.preferredField) != s->misc.end() && !narrows(s) &&
             !ownThing(s);
    });
  // A time of day (一時: one o'clock) is what the number grammar reads a
  // numeral with 時 as; the word's other senses (once, temporarily) are
  // what its entry is looked up for.
  auto clockTime = [](const Raw::RawSense* s) {
    return !s->glosses.empty() && std::all_of(s->glosses.begin(), s->glosses.end(), [](const std::string& gl) {
      return endsWith(lower(cleanGloss(gl)), " o'clock");
    });
  };
  if (std::any_of(ordered.begin(), ordered.end(), [&](const Raw::RawSense* s) { return !clockTime(s); }))
    std::stable_partition(ordered.begin(), ordered.end(), [&](const Raw::RawSense* s) { return !clockTime(s); });
  // A sense EDICT marks rare goes behind the word's usual ones.
  std::stable_partition(ordered.begin(), ordered.end(), [](const Raw::RawSense* s) {
    return std::find(s->misc.begin(), s->misc.end(), "rare") == s->misc.end();
  });
  for (const Raw::RawSense* sp : ordered) {
    const Raw::RawSense& s = *sp;
    bool dropped = std::any_of(s.misc.begin(), s.misc.end(), [](const std::string& m) { return droppedMisc().count(m) != 0; });
    if (dropped) {
      skip("archaic, obsolete or vulgar senses only");
      continue;
    }
    if (s.glosses.empty()) continue;
    std::vector<TagMapping> ms;
    for (const std::string& p : s.pos) {
      TagMapping m = mapEdictTag(p, head0);
      if (!m.pos.empty()) ms.push_back(m);
    }
    if (ms.empty()) {
      skip("part of speech not imported (expression, particle, auxiliary ...)");
      continue;
    }
    for (const TagMapping& m : ms) {
      auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
        return g.m.pos == m.pos && g.m.infl == m.infl && g.m.suffix == m.suffix;
      });
      if (it == groups.end()) {
        groups.push_back({m, {}});
        it = groups.end() - 1;
      }
      // Tags of one part of speech (n, n-adv, n-suf ...) give the sense once.
      if (it->senses.empty() || it->senses.back() != &s) it->senses.push_back(&s);
    }
  }
  // A line that is first a numeral reads as the numeral: its noun senses
  // (一つ: for one thing, 三つ: three years of age) name what a text seldom
  // means where the number fits, and they would take the noun slots that
  // the number fills.
  if (!r.senses.empty() && std::find(r.senses[0].pos.begin(), r.senses[0].pos.end(), "num") != r.senses[0].pos.end()) {
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const Group& g) { return g.m.pos == vn::Noun; }),
                 groups.end());
  }
  // A numeral of a power of ten past the trillions (京 10^16, 正 10^40) is
  // read inside numbers by the number grammar; the character alone is another
  // word (正: true, 極: pole).
  auto largeNumeral = [](const Group& g) {
    if (g.m.pos != "数詞" || g.senses.empty() || g.senses[0]->glosses.empty()) return false;
    const std::string gl = cleanGloss(g.senses[0]->glosses[0]);
    return gl.size() >= 5 && gl.rfind("10^", 0) == 0 && allDigits(gl.substr(3)) && std::stoi(gl.substr(3, 4)) > 12;
  };
  if (std::any_of(groups.begin(), groups.end(), largeNumeral)) {
    skip("numeral of a power of ten past the trillions");
    groups.erase(std::remove_if(groups.begin(), groups.end(), largeNumeral), groups.end());
  }
  // A one-kanji word with a prefix entry is read as that prefix before a
  // noun (非標準 "non-standard"). That is its usual use where its line gives
  // the prefix first (全: all, 新: new), in a bound form of English (非:
  // non-) or as a determiner (本: this); a prefix sense behind the word's
  // usual senses (青: blue ... immature, 草: grass ... not genuine) is left
  // out, so the noun keeps its place there.
  auto latePrefix = [&](const Group& g) {
    const bool oneKanji = head0.size() == 2 && plat::isSjisKanjiLead(static_cast<unsigned char>(head0[0]));
    if (g.m.pos != std::string("接頭語") || !oneKanji || g.senses.empty() || r.senses.empty()) return false;
    if (std::find(g.senses.begin(), g.senses.end(), &r.senses[0]) != g.senses.end()) return false;
    return std::none_of(g.senses.begin(), g.senses.end(), [](const Raw::RawSense* sp) {
      return std::any_of(sp->glosses.begin(), sp->glosses.end(), [](const std::string& gl) {
        const std::string c = cleanGloss(gl);
        return (c.size() >= 3 && c.back() == '-' && isAlphaWord(c.substr(0, c.size() - 1))) ||
               genFindDeterminer(lower(c).c_str());
      });
    });
  };
  if (std::any_of(groups.begin(), groups.end(), latePrefix)) {
    skip("prefix sense behind the word's usual senses");
    groups.erase(std::remove_if(groups.begin(), groups.end(), latePrefix), groups.end());
  }
  auto place = [&](Entry e, bool fieldLead, bool fieldFirst) {
    // Merge into an earlier entry of the same head word and type.
    std::string key = e.head + '\t' + e.pos + '\t' + e.infl;
    auto found = byKey_.find(key);
    if (found != byKey_.end() && outdated) {
      mergedAny = true;
      return;
    }
    if (found != byKey_.end()) {
      Entry& prev = entries_[found->second];
      if (!prev.reading.empty() && !e.reading.empty() && e.reading != prev.reading &&
          std::find(e.keys.begin(), e.keys.end(), e.reading) == e.keys.end() &&
          endingLength(e.reading, prev.pos, prev.infl) == prev.ending)
        e.keys.push_back(e.reading);
      for (const std::string& k : e.keys) {
        if (k == prev.head || std::find(prev.keys.begin(), prev.keys.end(), k) != prev.keys.end()) continue;
        if (k.size() <= static_cast<size_t>(prev.ending) * 2) continue;  // no stem left
        prev.keys.push_back(k);
        if (static_cast<int>(prev.keys.size()) > kMaxExtraKeys || keyAreaEnd(prev) > kKeyAreaEnd) {
          prev.keys.pop_back();
          ++rep_.keysDropped;
        }
      }
      // Two common words of one spelling (表: surface; 表: table) are both
      // usual readings of it: the first sense of each line comes before the
      // further senses of any, in the order the lines were met. A field
      // sense moved up from deep in one line (表 おもて: (comp) foreground)
      // gives the lead to the other line's own first sense.
      size_t from = 0;
      const auto common = commonLines_.find(found->second);
      if (r.common && common != commonLines_.end() && !e.senses.empty()) {
        if (std::find(prev.senses.begin(), prev.senses.end(), e.senses[0]) == prev.senses.end()) {
          size_t at = std::min(static_cast<size_t>(common->second.lines), prev.senses.size());
          if (common->second.fieldLead && !fieldLead) {
            at = 0;
            common->second.fieldLead = false;
          } else if (!prev.senses.empty() && !fieldLead && equivalentShape(e.senses[0]) < equivalentShape(prev.senses[0])) {
            // A word of its own (字 じ: character) is the usual reading
            // before a phrase that names a narrow thing (字 あざ: section of
            // village).
            at = 0;
          }
          prev.senses.insert(prev.senses.begin() + static_cast<long>(at), e.senses[0]);
          if (static_cast<int>(prev.senses.size()) > opt_.maxSenses) prev.senses.pop_back();
        }
        ++common->second.lines;
        from = 1;
      }
      // Another line of the spelling that the preferred field uses
      // (バイト: (comp) byte beside the common バイト: part-time job) leads
      // with its first sense, unless the entry's own line is one such or
      // that sense only narrows the entry's first one.
      if (fieldFirst && from == 0 && !e.senses.empty() && !prev.senses.empty() &&
          !fieldFirst_.count(found->second) &&
          std::find(prev.senses.begin(), prev.senses.end(), e.senses[0]) == prev.senses.end() &&
          !endsWith(lower(equivalentText(e.senses[0])), (" " + lower(equivalentText(prev.senses[0]))).c_str())) {
        prev.senses.insert(prev.senses.begin(), e.senses[0]);
        if (static_cast<int>(prev.senses.size()) > opt_.maxSenses) prev.senses.pop_back();
        fieldFirst_.insert(found->second);
        from = 1;
      }
      for (size_t i = from; i < e.senses.size(); ++i)
        if (static_cast<int>(prev.senses.size()) < opt_.maxSenses &&
            std::find(prev.senses.begin(), prev.senses.end(), e.senses[i]) == prev.senses.end())
          prev.senses.push_back(e.senses[i]);
      mergedAny = true;
      return;
    }
    while (!e.keys.empty() && (static_cast<int>(e.keys.size()) > kMaxExtraKeys || keyAreaEnd(e) > kKeyAreaEnd)) {
      e.keys.pop_back();
      ++rep_.keysDropped;
    }
    if (keyAreaEnd(e) > kKeyAreaEnd) {
      skip("head word too long for a record's key area");
      return;
    }
    // The entry must read back as the same entry from its source line.
    Entry back;
    bool isEntry = false;
    ParseError pe;
    if (!parseSourceLine(formatEntry(e), "", 0, back, isEntry, pe) || !isEntry) {
      skip("does not fit the source format");
      return;
    }
    byKey_[key] = entries_.size();
    if (r.common) commonLines_[entries_.size()] = CommonEntry{1, fieldLead};
    if (fieldFirst) fieldFirst_.insert(entries_.size());
    entries_.push_back(std::move(back));
    produced = true;
  };
  // "counter for ..." is no equivalent: a word that is also a noun is read as
  // that noun (本 a book), not as a counter that would win over it in text.
  const bool nounToo = std::any_of(groups.begin(), groups.end(), [](const Group& g) { return g.m.pos == vn::Noun; });
  // A noun that takes の (adj-no) reads with it as an adjective (空の: blank,
  // 特定の: specific, リモートの: remote) from its first such sense, when that
  // sense is one of the word's first two and no other field's (再帰の: (ling)
  // reflective is no reading of running text).
  const Raw::RawSense* adjNoSense = nullptr;
  {
    int position = 0;
    for (const Raw::RawSense* sp : ordered) {
      if (std::none_of(groups.begin(), groups.end(), [&](const Group& g) {
            return std::find(g.senses.begin(), g.senses.end(), sp) != g.senses.end();
          }))
        continue;
      if (std::find(sp->pos.begin(), sp->pos.end(), "adj-no") != sp->pos.end()) {
        const bool otherField = std::any_of(sp->misc.begin(), sp->misc.end(), [&](const std::string& m) {
          return fieldTags().count(m) && m != opt_.preferredField;
        });
        if (position < 2 && !otherField) adjNoSense = sp;
        break;
      }
      ++position;
    }
  }
  // A line with a sense of the preferred field (バイト: (comp) byte; ソース:
  // source, (comp) source program) is the spelling as the field uses it.
  const bool fieldFirst = !opt_.preferredField.empty() &&
                          std::any_of(r.senses.begin(), r.senses.end(), [&](const Raw::RawSense& x) {
                            return std::find(x.misc.begin(), x.misc.end(), opt_.preferredField) != x.misc.end() &&
                                   !ownThing(&x);
                          });
  for (const Group& g : groups) {
    if (nounToo && g.m.pos == "助数詞") {
      skip("counter that is also a noun");
      continue;
    }
    const bool withNo = g.m.infl == "形容動詞の型";
    if (withNo && (!adjNoSense || !wn_)) continue;  // without WordNet no gloss is known as an adjective
    Entry e;
    bool digitHead = g.m.pos == "数詞" && !r.heads[0].empty();
    for (size_t i = 0; digitHead && i < r.heads[0].size();) {
      const std::string& h = r.heads[0];
      if (std::isdigit(static_cast<unsigned char>(h[i]))) ++i;
      else if (h.compare(i, 2, "\xEF\xBC") == 0 && i + 2 < h.size() && static_cast<unsigned char>(h[i + 2]) >= 0x90 &&
               static_cast<unsigned char>(h[i + 2]) <= 0x99)
        i += 3;
      else digitHead = false;
    }
    e.head = sj(r.heads[0]);
    if (!e.head.empty()) e.head += g.m.suffix;
    if (!r.readings.empty()) e.reading = sj(r.readings[0]);
    if (!e.reading.empty()) e.reading += g.m.suffix;
    e.pos = g.m.pos;
    e.infl = g.m.infl;
    if (e.head.empty() || (!r.readings.empty() && e.reading.empty())) {
      skip("head word not in Shift-JIS");
      continue;
    }
    std::vector<std::string> keys;
    for (size_t i = 1; i < r.heads.size(); ++i) keys.push_back(r.heads[i]);
    // A word that does not inflect and is written in kanji is seldom written
    // in kana unless EDICT says so (uk): its reading as a key would read kana
    // text as that word (した as 舌, ます as 鱒) instead of the verb forms and
    // function words it usually is. Inflecting words keep their kana keys
    // (わかる beside 分かる is common writing).
    const bool usuallyKana = std::any_of(g.senses.begin(), g.senses.end(), [](const Raw::RawSense* s) {
      return std::find(s->misc.begin(), s->misc.end(), "uk") != s->misc.end();
    });
    const bool kanaReadings = usuallyKana || g.m.infl != vn::NoInfl || allKana(head0);
    if (kanaReadings)
      for (const std::string& rd : r.readings) keys.push_back(rd);
    const bool inflects = g.m.infl != vn::NoInfl;
    // One kana, or the kana text of a built-in function word, is mostly a
    // particle, an auxiliary or a piece of a longer word in running text; as a
    // word that does not inflect it only splits that text wrongly.
    auto functionWordSpelling = [&](const std::string& ks) {
      return !inflects && allKana(ks) && (ks.size() == 2 || functionWordKana().count(ks) != 0);
    };
    if (functionWordSpelling(e.head)) {
      skip("kana head word read as a particle or auxiliary");
      continue;
    }
    for (const std::string& k : keys) {
      std::string ks = sj(k);
      if (!ks.empty()) ks += g.m.suffix;
      if (functionWordSpelling(ks)) continue;
      if (ks.empty() || ks == e.head || std::find(e.keys.begin(), e.keys.end(), ks) != e.keys.end()) continue;
      e.keys.push_back(ks);
    }
    e.ending = endingLength(e.head, e.pos, e.infl);
    if (e.ending < 0) {
      skip("head word does not end as its inflection type requires");
      continue;
    }
    if (stemOf(e.head, e.ending).empty()) {
      skip("empty stem");
      continue;
    }
    e.keys.erase(std::remove_if(e.keys.begin(), e.keys.end(),
                                [&](const std::string& k) { return k.size() <= static_cast<size_t>(e.ending) * 2; }),
                 e.keys.end());
    bool fieldLead = false;  // the first sense is a field sense moved to the front
    for (const Raw::RawSense* s : g.senses) {
      if (static_cast<int>(e.senses.size()) >= opt_.maxSenses) break;
      if (withNo && s != adjNoSense) continue;
      bool vt = std::find(s->pos.begin(), s->pos.end(), "vt") != s->pos.end();
      bool vi = std::find(s->pos.begin(), s->pos.end(), "vi") != s->pos.end();
      const bool vtTagged = vt;
      if (g.m.infl == "サ変１" && !vi) vt = true;
      bool pn = e.pos == vn::Noun && std::find(s->pos.begin(), s->pos.end(), "pn") != s->pos.end();
      Sense sense;
      bool have = false;
      // One-word equivalents first, long explanations last; "counter for ..."
      // only for a counter.
      std::vector<std::string> glosses;
      for (const std::string& gl : s->glosses)
        if (g.m.pos == "助数詞" || lower(cleanGloss(gl)).rfind("counter for ", 0) != 0) glosses.push_back(gl);
      // A suru verb keeps EDICT's order of equivalents: the verb of its first
      // noun gloss is the usual one.
      // A word that a phrase given before it ends in is that phrase shortened
      // (authentication token, token): it keeps its place behind it.
      const bool suru = g.m.suffix == "する";
      // A sense EDICT gives both as a noun and as an adjective (不正: (n,adj-na)
      // injustice, unfairness ...) lists its equivalents once for both
      // readings: the adjective takes, in EDICT's order, the glosses WordNet
      // knows as adjectives and those made from a quality noun (unfairness ->
      // unfair); the noun takes the glosses WordNet knows as nouns.
      const bool adjReading = g.m.pos == vn::Adj && wn_;
      const bool nounOfAdj = g.m.pos == vn::Noun && wn_ && std::any_of(s->pos.begin(), s->pos.end(), [&](const std::string& p) {
                               return p != "adj-no" && mapEdictTag(p, head0).pos == vn::Adj;
                             });
      std::vector<std::pair<int, std::string>> ranked;
      const bool prefixEntry = g.m.pos == std::string("接頭語");
      auto boundBeforeAdjective = [](const std::string& lc) { return lc == "un-" || lc == "an-" || lc == "a-"; };
      const bool nonToo = std::any_of(glosses.begin(), glosses.end(),
                                      [](const std::string& gl) { return lower(cleanGloss(gl)) == "non-"; });
      auto explainsPrefix = [](const std::string& gl) {
        return glossRank(gl) == 2 || lower(cleanGloss(gl)).find("prefix") != std::string::npos;
      };
      const bool onlyExplained = std::all_of(glosses.begin(), glosses.end(), explainsPrefix);
      // The equivalent the field's compounds of the word use for it most
      // (更新: renewal, update; 自動更新 automatic update, 遅延更新 deferred
      // update ... give update) leads the glosses of its shape, when they use
      // it often enough and more than any other.
      auto fieldsOwn = [&](const std::string& lc) {
        const auto uses = fieldWords_.find(lc);
        return uses != fieldWords_.end() && uses->second >= kFieldWordUses;
      };
      std::string compoundLead;
      if (!opt_.preferredField.empty()) {
        int best = 0, second = 0;
        for (const std::string& gl : glosses) {
          const int uses = compoundUses(r.heads[0], lower(cleanGloss(gl)));
          if (uses > best) {
            second = best;
            best = uses;
            compoundLead = lower(cleanGloss(gl));
          } else if (uses > second && lower(cleanGloss(gl)) != compoundLead) {
            second = uses;
          }
        }
        if (best < kCompoundUses || best == second) compoundLead.clear();
      }
      for (const std::string& gl : glosses) {
        int rank = glossRank(gl);
        if (suru) {
          bool loose = false;
          verbGloss(gl, wn_, &loose);
          rank = rank == 2 || loose ? 1 : 0;
        }
        // Only a phrase given before the word shortens into it (authentication
        // token, token); a word given first is the plain equivalent and a
        // phrase after it a narrower one (reference, bibliographical reference).
        if (rank == 0 && !suru) {
          const std::string tail = " " + lower(cleanGloss(gl));
          for (const std::string& other : glosses) {
            if (&other == &gl) break;
            if (endsWith(lower(cleanGloss(other)), tail.c_str())) rank = 1;
          }
        }
        std::string text = gl;
        int posMiss = 0;  // 0 the reading's part of speech or made into it, 2 another
        if (adjReading && !wn_->isAdjective(glossLemma(gl))) {
          // A noun that takes の is seldom the quality itself: rest gives no
          // restful there.
          const std::string made = adjectiveOfNoun(glossLemma(gl), wn_, g.m.infl != "形容動詞の型");
          posMiss = made.empty() ? 2 : 0;
          if (!made.empty()) text = made;
        } else if (nounOfAdj && (!wn_->isNoun(glossLemma(gl)) || wn_->isAdjective(glossLemma(gl)))) {
          // A gloss that is an adjective too (constant, everlasting) names
          // the quality here, not the rare noun WordNet also lists.
          posMiss = 2;
        }
        // The suite's English is American: colour gives way to color when
        // the sense gives both.
        const std::string lc = lower(cleanGloss(gl));
        const bool british = std::any_of(glosses.begin(), glosses.end(), [&](const std::string& other) {
          return britishSpellingOf(lc, lower(cleanGloss(other)));
        });
        // A noun read with の as an adjective keeps only adjectives.
        if (withNo && posMiss == 2) continue;
        // Among equivalents alike in shape, one the field uses in other
        // senses of EDICT (認定: certification, authentication) is the
        // field's word; one or two uses are too few to tell.
        const bool fieldWord = fieldsOwn(lc);
        const bool leads = !compoundLead.empty() && lc == compoundLead && !british;
        ranked.emplace_back(posMiss * 40 + rank * 8 + (fieldWord ? 0 : 4) + (leads ? 0 : 2) + (british ? 1 : 0), text);
        // A prefix keeps EDICT's order of equivalents (全: all, whole ...
        // total): a field's use of a word says nothing of it before a noun.
        // English writes "non-" before a noun where "un-" and "an-" go
        // before adjectives (非: un-/non-/an-, 非標準 "non-standard"). What
        // explains a prefix ("negative prefix", "indicates the target of an
        // activity") is no English to write before a noun, where the sense
        // has English of its own.
        if (prefixEntry && explainsPrefix(gl) && !onlyExplained) ranked.pop_back();
        else if (prefixEntry) ranked.back().first = boundBeforeAdjective(lc) && nonToo ? 1 : 0;
      }
      const std::pair<int, std::string> edictFirst = ranked.empty() ? std::pair<int, std::string>() : ranked.front();
      std::stable_sort(ranked.begin(), ranked.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      // Moved to the front by the field's compounds, the equivalent names the
      // word as the field uses it; the categories stay those of the meaning
      // EDICT gives first (拡張: extension, a noun.time word, moved before
      // expansion keeps the category of an action).
      // (Without the 2 the lead gains, it would not come before EDICT's first.)
      const bool compoundMoved = !compoundLead.empty() && !ranked.empty() && ranked.front().second != edictFirst.second &&
                                 lower(cleanGloss(ranked.front().second)) == compoundLead &&
                                 edictFirst.first - ranked.front().first <= 2;
      glosses.clear();
      for (auto& [rank, gl] : ranked) glosses.push_back(std::move(gl));
      for (const std::string& gl : glosses) {
        if (static_cast<int>(sense.translations.size()) >= opt_.maxTranslations) break;
        // A suru verb's glosses are mostly nouns: keep those that read as verbs.
        std::string text = gl;
        if (g.m.suffix == "する" && (text = verbGloss(gl, wn_)).empty()) continue;
        // A suru verb EDICT does not mark takes an object, one it may go
        // without when its English verb mostly takes none (発生する: occur,
        // 存在する: exist; but 拡張する: expand takes one when the text has it).
        bool objectOptional = false;
        if (suru && !vtTagged && !vi && wn_) {
          std::string lemma = lower(text.rfind("to ", 0) == 0 ? text.substr(3) : text);
          std::replace(lemma.begin(), lemma.end(), ' ', '_');
          objectOptional = wn_->isIntransitive(lemma);
        }
        Sense one;
        if (!glossToSense(text, e.pos, vt, vi, wn_, lex_, forms_, one, objectOptional)) continue;
        if (pn) asPronoun(one);
        // A number written in digits alone is mostly a label (バージョン 2,
        // ビット0), not a count: it stays a plain noun.
        if (digitHead) one.attr.feat.clear();
        if (!have) {
          sense = one;
          have = true;
        } else if (one.slots == sense.slots &&
                   std::find(sense.translations.begin(), sense.translations.end(), one.translations[0]) ==
                       sense.translations.end()) {
          sense.translations.push_back(one.translations[0]);
        }
      }
      if (have && compoundMoved && !suru) {
        Sense first;
        if (glossToSense(edictFirst.second, e.pos, vt, vi, wn_, lex_, forms_, first)) sense.attr.feat = first.attr.feat;
      }
      // A word in 語 read ご is a language (日本語, ドイツ語), whose English
      // may first name a people in WordNet ("Japanese"): a language is no
      // person (a 浄瑠璃語 read かたり, a reciter, is one).
      if (have && g.m.pos == vn::Noun && endsWith(e.head, "語") && endsWith(e.reading, "ご") &&
          sense.attr.feat.size() == 1 &&
          sense.attr.feat[0] == "人間")
        sense.attr.feat = {"知的生産物"};
      if (have && e.senses.empty())
        fieldLead = s != &r.senses.front() && !opt_.preferredField.empty() &&
                    std::find(s->misc.begin(), s->misc.end(), opt_.preferredField) != s->misc.end();
      // A temporal noun (毎朝, 昨日) is used bare as an adverbial of the
      // predicate: it carries the mark that keeps it out of compounds.
      if (have && g.m.pos == vn::Noun && std::find(s->pos.begin(), s->pos.end(), "n-t") != s->pos.end() &&
          std::find(sense.rinfo.begin(), sense.rinfo.end(), "NO_CASE") == sense.rinfo.end())
        sense.rinfo.push_back("NO_CASE");
      if (have) e.senses.push_back(sense);
    }
    if (e.senses.empty()) {
      skip("no usable English gloss");
      continue;
    }
    // A spelling that no pattern of the type fits (ゆく beside 行く, くる beside
    // 来る) cannot be found under that type: it becomes an entry of the type
    // that fits it, or is dropped.
    auto fits = [](const std::string& k, const Entry& x) { return endingLength(k, x.pos, x.infl) == x.ending; };
    std::vector<std::string> misfits;
    if (!e.reading.empty() && !fits(e.reading, e)) misfits.push_back(e.reading);
    for (const std::string& k : e.keys)
      if (!fits(k, e) && std::find(misfits.begin(), misfits.end(), k) == misfits.end()) misfits.push_back(k);
    e.keys.erase(std::remove_if(e.keys.begin(), e.keys.end(), [&](const std::string& k) { return !fits(k, e); }),
                 e.keys.end());
    std::vector<Entry> placed{e};
    if (!misfits.empty()) {
      Entry alt = e;
      alt.infl = siblingType(e.pos, e.infl);
      alt.head = alt.reading = misfits[0];
      alt.keys.assign(misfits.begin() + 1, misfits.end());
      alt.ending = alt.infl.empty() ? -1 : endingLength(alt.head, alt.pos, alt.infl);
      alt.keys.erase(std::remove_if(alt.keys.begin(), alt.keys.end(), [&](const std::string& k) { return !fits(k, alt); }),
                     alt.keys.end());
      if (alt.ending >= 0 && !stemOf(alt.head, alt.ending).empty()) placed.push_back(alt);
      else rep_.keysDropped += static_cast<long>(misfits.size());
    }
    for (Entry& one : placed) place(std::move(one), fieldLead, fieldFirst);
  }
  if (produced) return;
  if (mergedAny) {
    ++rep_.merged;
    return;
  }
  ++rep_.skipped[firstReason.empty() ? "no usable English gloss" : firstReason];
}

bool EdictImporter::addParticleFrame(const Raw& r, const std::map<std::string, size_t>& verbs) {
  if (!wn_ || r.senses.empty() || r.heads.empty()) return false;
  const Raw::RawSense& s = r.senses[0];
  const bool expression = std::all_of(r.senses.begin(), r.senses.end(), [](const Raw::RawSense& x) {
    return x.pos.size() == 1 && x.pos[0] == "exp";
  });
  if (!expression || std::any_of(s.misc.begin(), s.misc.end(), [](const std::string& m) {
        return droppedMisc().count(m) != 0;
      }))
    return false;
  // UTF-8 spellings of the case particles that take a frame of their own.
  static const char* const kParticles[] = {"\xe3\x81\x8b\xe3\x82\x89",   // から
                                           "\xe3\x82\x88\xe3\x82\x8a",   // より
                                           "\xe3\x81\xab", "\xe3\x81\xa8",  // に と
                                           "\xe3\x81\xa7", "\xe3\x81\xb8"};  // で へ
  const std::string& head = r.heads[0];
  for (const char* p : kParticles) {
    const std::string particle = p;
    if (head.size() <= particle.size() || head.compare(0, particle.size(), particle) != 0) continue;
    const auto verb = verbs.find(sj(head.substr(particle.size())));
    if (verb == verbs.end()) return false;
    Entry& e = entries_[verb->second];
    Sense sense;
    bool have = false;
    for (const std::string& gl : s.glosses) {
      if (static_cast<int>(sense.translations.size()) >= opt_.maxTranslations) break;
      // "consists of", "is made up of": the English verb in the third person.
      std::vector<std::string> toks = split(cleanGloss(gl), ' ');
      toks.erase(std::remove(toks.begin(), toks.end(), std::string()), toks.end());
      if (toks.empty()) continue;
      std::string first = lower(toks[0]), base;
      if (first == "is" || first == "are") base = "be";
      else if (endsWith(first, "ies") && wn_->isVerb(first.substr(0, first.size() - 3) + "y"))
        base = first.substr(0, first.size() - 3) + "y";
      else if (endsWith(first, "es") && wn_->isVerb(first.substr(0, first.size() - 2)))
        base = first.substr(0, first.size() - 2);
      else if (endsWith(first, "s") && wn_->isVerb(first.substr(0, first.size() - 1)))
        base = first.substr(0, first.size() - 1);
      if (base.empty()) continue;
      std::string text = "to " + base;
      for (size_t i = 1; i < toks.size(); ++i) text += " " + toks[i];
      Sense one;
      if (!glossToSense(text, vn::Verb, true, false, wn_, lex_, forms_, one) || one.slots.size() != 2) continue;
      // The particle's noun is what the English verb's object renders.
      one.slots[1].particle = sj(particle);
      if (!have) {
        sense = one;
        have = true;
      } else if (std::find(sense.translations.begin(), sense.translations.end(), one.translations[0]) ==
                 sense.translations.end()) {
        sense.translations.push_back(one.translations[0]);
      }
    }
    if (!have || std::find(e.senses.begin(), e.senses.end(), sense) != e.senses.end()) return false;
    e.senses.push_back(sense);
    return true;
  }
  return false;
}

std::vector<Entry> EdictImporter::finish() {
  // A word EDICT says is usually written in kana (its first sense is uk:
  // 彼 あれ "that", 彼の あの) is seldom meant where a text writes its kanji
  // spelling, when a common word that is not so marked is written that way
  // (彼 かれ "he"), or with の after it (彼 + の). Such spellings are
  // left to the common word; the kana reading heads the entry then.
  auto firstSenseKana = [](const Raw& r) {
    if (r.senses.empty()) return false;
    const auto& m = r.senses[0].misc;
    return std::find(m.begin(), m.end(), "uk") != m.end();
  };
  std::set<std::string> plainSpellings;
  for (const auto& r : rawCommon_)
    if (!firstSenseKana(*r))
      for (const std::string& h : r->heads)
        if (!allKana(sj(h))) plainSpellings.insert(h);
  auto leftToCommon = [&](const std::string& h) {
    if (plainSpellings.count(h)) return true;
    const std::string no = "\xe3\x81\xae";  // の (UTF-8)
    return h.size() > no.size() && h.compare(h.size() - no.size(), no.size(), no) == 0 &&
           plainSpellings.count(h.substr(0, h.size() - no.size()));
  };
  auto add = [&](const Raw& r) {
    if (!firstSenseKana(r) || r.readings.empty() ||
        std::none_of(r.heads.begin(), r.heads.end(), [&](const std::string& h) { return leftToCommon(h); })) {
      addRaw(r);
      return;
    }
    Raw kana = r;
    kana.heads.clear();
    for (const std::string& h : r.heads)
      if (!leftToCommon(h)) kana.heads.push_back(h);
    if (kana.heads.empty()) kana.heads.push_back(r.readings[0]);
    addRaw(kana);
  };
  for (const auto& r : rawCommon_) add(*r);
  // A rare word written like a common one that is read otherwise (生成 きなり
  // beside 生成 せいせい) is seldom what a text means by that spelling.
  std::map<std::string, std::set<std::string>> commonReadings;
  for (const auto& r : rawCommon_)
    for (const std::string& h : r->heads)
      commonReadings[h].insert(r->readings.empty() ? std::string() : r->readings[0]);
  for (const auto& r : rawOther_) {
    const auto found = commonReadings.find(r->heads[0]);
    const std::string reading = r->readings.empty() ? std::string() : r->readings[0];
    if (found != commonReadings.end() && !found->second.count(reading)) {
      ++rep_.skipped["rare reading of a common spelling"];
      continue;
    }
    add(*r);
  }
  // Expressions of a case particle and a verb (から成る) give that verb a
  // case frame; the verb is found by its head word or a key.
  std::map<std::string, size_t> verbs;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].pos == vn::Verb) {
      verbs.emplace(entries_[i].head, i);
      for (const std::string& k : entries_[i].keys) verbs.emplace(k, i);
    }
  for (const auto* list : {&rawCommon_, &rawOther_})
    for (const auto& r : *list)
      if (addParticleFrame(*r, verbs)) {
        auto& n = rep_.skipped["part of speech not imported (expression, particle, auxiliary ...)"];
        if (n > 0) --n;
        ++rep_.merged;
      }
  rawCommon_.clear();
  rawOther_.clear();
  fieldFirst_.clear();
  // The potential of a suru verb (使用できる, 変更出来る) is that verb with
  // できる, which the analysis reads as "can ...": an entry of its own would
  // only give it a looser equivalent.
  std::set<std::string> suruStems;
  for (const Entry& e : entries_)
    if (e.pos == vn::Verb && e.infl == "サ変１" && e.head.size() > 4 && e.head.compare(e.head.size() - 4, 4, "する") == 0)
      suruStems.insert(e.head.substr(0, e.head.size() - 4));
  // An ichidan verb whose head is one of the stems and one of the tails.
  auto stemAndTail = [](const Entry& e, const std::set<std::string>& stems, std::initializer_list<const char*> tails) {
    if (e.pos != vn::Verb || e.infl != "一段") return false;
    for (const std::string tail : tails)
      if (e.head.size() > tail.size() && e.head.compare(e.head.size() - tail.size(), tail.size(), tail) == 0 &&
          stems.count(e.head.substr(0, e.head.size() - tail.size())))
        return true;
    return false;
  };
  // Drops the entries a rule leaves to the analysis and counts them under its reason.
  auto dropEntries = [&](auto rule, const char* reason) {
    const size_t before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), rule), entries_.end());
    if (entries_.size() != before) rep_.skipped[reason] += static_cast<long>(before - entries_.size());
  };
  dropEntries([&](const Entry& e) { return stemAndTail(e, suruStems, {"できる", "出来る"}); }, "potential of a suru verb");
  // An adjective's stem with すぎる (多すぎる, 大き過ぎる) is that adjective
  // with the auxiliary, which the analysis reads as "too ..." (too many, too
  // large); the entries' glosses (to be too numerous, to be lacking in
  // options) read worse.
  std::set<std::string> adjectiveStems;
  for (const Entry& e : entries_)
    if (e.pos == vn::Adj && e.infl == "形容詞型" && e.head.size() > 2 && e.head.compare(e.head.size() - 2, 2, "い") == 0)
      adjectiveStems.insert(e.head.substr(0, e.head.size() - 2));
  // A stem that also begins a サ変 or ザ変 verb (長: 長ずる) reads as that
  // verb's stem before すぎ as well; there the entry keeps the adjective.
  for (const Entry& e : entries_)
    if (e.pos == vn::Verb && e.head.size() > 4)
      for (const char* tail : {"ずる", "じる", "する"})
        if (e.head.compare(e.head.size() - 4, 4, tail) == 0) adjectiveStems.erase(e.head.substr(0, e.head.size() - 4));
  dropEntries([&](const Entry& e) { return stemAndTail(e, adjectiveStems, {"すぎる", "過ぎる"}); },
              "excess of an adjective");
  rep_.entriesWritten = static_cast<long>(entries_.size());
  byKey_.clear();
  commonLines_.clear();
  return std::move(entries_);
}

}  // namespace dicbuild
