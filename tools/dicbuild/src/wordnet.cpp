#include "dicbuild/wordnet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dicbuild/textconv.h"
#include "dicbuild/vocab.h"

namespace dicbuild {
namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

// Lines of an index file: "lemma pos synset_cnt p_cnt ptr... sense_cnt tagsense_cnt offsets...".
// Header lines begin with a blank.
template <class F>
void eachIndexLine(const std::string& text, F f) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ' ') continue;
    std::istringstream ls(line);
    std::vector<std::string> t;
    std::string w;
    while (ls >> w) t.push_back(w);
    if (t.size() < 6) continue;
    f(t);
  }
}

}  // namespace

bool LexfileTable::parse(const std::string& text, const std::string& name, std::string& err) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string num, lex, feat, count, extra;
    if (!(ls >> num)) continue;
    if (!(ls >> lex >> feat >> count) || (ls >> extra)) {
      err = name + ":" + std::to_string(lineNo) + ": expected NUMBER LEXFILE FEAT COUNT";
      return false;
    }
    char* end = nullptr;
    long n = std::strtol(num.c_str(), &end, 10);
    if (*end || n < 0 || n > 99) {
      err = name + ":" + std::to_string(lineNo) + ": expected a lexicographer file number, got '" + num + "'";
      return false;
    }
    LexfileRow r;
    r.number = static_cast<int>(n);
    r.name = lex;
    if (feat != "-") {
      std::string sj;
      utf8ToSjis(feat, sj);
      r.feat = canonicalValue(Kind::Feat, sj);
      if (r.feat.empty()) {
        err = name + ":" + std::to_string(lineNo) + ": expected a semantic category, got '" + feat + "'";
        return false;
      }
    }
    if (count != "-") {
      r.count = canonicalValue(Kind::Count, count);
      if (r.count.empty()) {
        err = name + ":" + std::to_string(lineNo) + ": expected C, UC or -, got '" + count + "'";
        return false;
      }
    }
    rows_[r.number] = r;
  }
  return true;
}

bool LexfileTable::load(const std::string& path, std::string& err) {
  std::string text;
  if (!readFile(path, text)) {
    err = path + ": cannot be read";
    return false;
  }
  return parse(text, path, err);
}

const LexfileRow* LexfileTable::find(int number) const {
  auto it = rows_.find(number);
  return it == rows_.end() ? nullptr : &it->second;
}

void WordNet::loadTexts(const std::string& indexNoun, const std::string& dataNoun, const std::string& indexVerb,
                        const std::string& indexAdj, const std::string& dataVerb) {
  dataNoun_ = dataNoun;
  dataVerb_ = dataVerb;
  eachIndexLine(indexNoun, [&](const std::vector<std::string>& t) {
    long pcnt = std::strtol(t[3].c_str(), nullptr, 10);
    size_t first = 4 + static_cast<size_t>(pcnt < 0 ? 0 : pcnt) + 2;
    if (first < t.size()) nouns_[t[0]] = std::strtol(t[first].c_str(), nullptr, 10);
    std::vector<long>& all = nounSenses_[t[0]];
    for (size_t i = first; i < t.size(); ++i) all.push_back(std::strtol(t[i].c_str(), nullptr, 10));
  });
  eachIndexLine(indexVerb, [&](const std::vector<std::string>& t) {
    verbs_.insert(t[0]);
    long pcnt = std::strtol(t[3].c_str(), nullptr, 10);
    size_t first = 4 + static_cast<size_t>(pcnt < 0 ? 0 : pcnt) + 2;
    std::vector<long>& all = verbSenses_[t[0]];
    for (size_t i = first; i < t.size(); ++i) all.push_back(std::strtol(t[i].c_str(), nullptr, 10));
  });
  eachIndexLine(indexAdj, [&](const std::vector<std::string>& t) { adjs_.insert(t[0]); });
  glossWords_.clear();
  countGlossWords(dataNoun);
  countGlossWords(dataVerb);
}

void WordNet::countGlossWords(const std::string& dataText) {
  static const std::set<std::string> kIndefinite = {"a",   "an",   "another", "each",    "every",
                                                    "one", "many", "several", "few"};
  static const std::set<std::string> kDeterminer = {
      "the", "a", "an", "another", "each", "every", "this", "that", "these", "those", "his", "her",
      "its", "their", "my", "your", "our", "one's", "someone's"};
  // A noun seldom used bare (the sun, the stomach) names one thing, however
  // seldom "a" goes with it; "some", "much" and "no" go with mass nouns too.
  // Function words WordNet also lists as nouns (or: operating room, as:
  // arsenic) do not make the word before them a modifier.
  static const std::set<std::string> kNotNouns = {
      "a",    "an",   "and",  "as",  "at",   "be",   "but",  "by",    "for",   "from", "i",    "in",
      "it",   "no",   "not",  "of",  "on",   "one",  "or",   "so",    "the",   "to",   "up",   "with",
      "who",  "what", "that", "this", "whom", "will", "can",  "may",   "must",  "do",   "does", "is",
      "are",  "was",  "were", "has", "have", "had",  "all",  "any",   "some",  "more", "most", "such",
      "than", "then", "when", "where", "which", "while", "into", "out", "over", "under", "about"};
  static const std::set<std::string> kSubjects = {"that", "which", "who", "it", "he", "she", "also", "often",
                                                   "usually"};
  auto isThirdPersonOfVerb = [&](const std::string& w) {
    if (w.size() < 3 || w.back() != 's') return false;
    const std::string stem = w.substr(0, w.size() - 1);
    if (verbs_.count(stem)) return true;
    if (w.size() > 3 && w.compare(w.size() - 2, 2, "es") == 0 && verbs_.count(w.substr(0, w.size() - 2))) return true;
    return w.size() > 4 && w.compare(w.size() - 3, 3, "ies") == 0 && verbs_.count(w.substr(0, w.size() - 3) + "y");
  };
  struct Token {
    std::string word;  // lower case
    bool lowerCase;    // written in lower case (not a name)
    bool phraseStart;  // punctuation before it ends the phrase before
  };
  std::vector<Token> toks;
  size_t pos = 0;
  while (pos < dataText.size()) {
    size_t eol = dataText.find('\n', pos);
    if (eol == std::string::npos) eol = dataText.size();
    const size_t bar = dataText.find("| ", pos);
    if (dataText[pos] != ' ' && bar != std::string::npos && bar < eol) {
      toks.clear();
      bool phraseStart = true;
      size_t i = bar + 2;
      while (i < eol) {
        const unsigned char c = static_cast<unsigned char>(dataText[i]);
        if (!std::isalpha(c)) {
          if (c != ' ' && c != '-' && c != '\'') phraseStart = true;
          ++i;
          continue;
        }
        size_t j = i;
        while (j < eol && (std::isalpha(static_cast<unsigned char>(dataText[j])) || dataText[j] == '\'' ||
                           dataText[j] == '-'))
          ++j;
        std::string w = dataText.substr(i, j - i);
        while (!w.empty() && (w.back() == '\'' || w.back() == '-')) w.pop_back();
        for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        toks.push_back({w, std::islower(c) != 0, phraseStart});
        phraseStart = false;
        i = j;
      }
      for (size_t k = 0; k < toks.size(); ++k) {
        const Token& t = toks[k];
        if (!t.lowerCase) continue;
        const std::string none;
        const std::string& prev = k > 0 && !t.phraseStart ? toks[k - 1].word : none;
        const std::string& prev2 =
            k > 1 && !t.phraseStart && !toks[k - 1].phraseStart ? toks[k - 2].word : none;
        // "to research" is the verb, not the noun; so is "controls" after a
        // subject (a device that controls, it controls).
        if (prev == "to" && verbs_.count(t.word)) continue;
        if (kSubjects.count(prev) && isThirdPersonOfVerb(t.word)) continue;
        // A noun before a noun (a software package) only modifies it.
        if (k + 1 < toks.size() && !toks[k + 1].phraseStart && toks[k + 1].lowerCase &&
            nouns_.count(toks[k + 1].word) && !kNotNouns.count(toks[k + 1].word))
          continue;
        WordUse& u = glossWords_[t.word];
        ++u.total;
        // The determiner of the phrase: the word before, or the one before
        // an adjective (a friendly manner, the whole body).
        const std::string& det = adjs_.count(prev) && !kDeterminer.count(prev) ? prev2 : prev;
        // "a speedy recovery": a mass noun takes "a" behind an adjective too.
        if (kIndefinite.count(det) && det == prev) ++u.indefinite;
        if (kDeterminer.count(det)) ++u.determined;
      }
    }
    pos = eol + 1;
  }
}

WordNet::GlossCount WordNet::glossCountability(const std::string& noun, const std::string& plural) const {
  constexpr int kEnoughUses = 10;
  auto uses = [&](const std::string& w) {
    auto it = glossWords_.find(w);
    return it == glossWords_.end() ? WordUse{} : it->second;
  };
  const WordUse one = uses(noun);
  const WordUse many = plural.empty() || plural == noun ? WordUse{} : uses(plural);
  // Met seldom: "a query" or "queries" as often as bare tells it countable.
  if (one.total + many.total < kEnoughUses) {
    const int counted = one.indefinite + many.total;
    return counted > 0 && counted * 2 >= one.total - one.determined ? GlossCount::Countable : GlossCount::Unknown;
  }
  // "waters", "a blood test": a few plurals and articles do not make a
  // countable noun of a mass noun; a plural one in twenty times does.
  const bool plurals = many.total * 20 > one.total;
  const bool articles = one.indefinite * 10 >= one.total;
  const bool bare = (one.total - one.determined) * 5 >= one.total * 3;
  // An adjective too (following, light) is used bare as the adjective.
  if (one.total >= kEnoughUses && many.total * 50 < one.total && !articles && bare && !adjs_.count(noun))
    return GlossCount::Mass;
  if (plurals || articles) return GlossCount::Countable;
  return GlossCount::Unknown;
}

bool WordNet::load(const std::string& dir, std::string& err) {
  std::string in, dn, iv, ia, dv;
  if (!readFile(dir + "/index.noun", in)) {
    err = dir + "/index.noun: cannot be read";
    return false;
  }
  if (!readFile(dir + "/data.noun", dn)) {
    err = dir + "/data.noun: cannot be read";
    return false;
  }
  readFile(dir + "/index.verb", iv);
  readFile(dir + "/index.adj", ia);
  readFile(dir + "/data.verb", dv);
  loadTexts(in, dn, iv, ia, dv);
  // The glosses of adjectives and adverbs use nouns too.
  for (const char* more : {"/data.adj", "/data.adv"}) {
    std::string text;
    if (readFile(dir + more, text)) countGlossWords(text);
  }
  return true;
}

int WordNet::nounLexfile(const std::string& lemma) const {
  auto it = nouns_.find(lemma);
  if (it == nouns_.end()) return -1;
  return lexfileAt(it->second);
}

std::vector<int> WordNet::nounLexfiles(const std::string& lemma) const {
  std::vector<int> out;
  auto it = nounSenses_.find(lemma);
  if (it == nounSenses_.end()) return out;
  for (long off : it->second) {
    int n = lexfileAt(off);
    if (n >= 0) out.push_back(n);
  }
  return out;
}

bool WordNet::isIntransitive(const std::string& lemma) const {
  auto it = verbSenses_.find(lemma);
  if (it == verbSenses_.end() || it->second.empty()) return false;
  const size_t n = std::min<size_t>(2, it->second.size());
  for (size_t i = 0; i < n; ++i)
    if (framesTakeObject(it->second[i], lemma) != 0) return false;
  return true;
}

int WordNet::framesTakeObject(long offset, const std::string& lemma) const {
  // "OFFSET LEX TYPE W_CNT (WORD LEX_ID)... P_CNT (PTR OFFSET POS ST)...
  //  F_CNT (+ F_NUM W_NUM)... | gloss", W_CNT and W_NUM in hexadecimal;
  // W_NUM 0 is every word of the synset.
  if (offset < 0 || static_cast<size_t>(offset) >= dataVerb_.size()) return -1;
  const size_t end = dataVerb_.find_first_of("|\n", static_cast<size_t>(offset));
  std::istringstream ls(dataVerb_.substr(static_cast<size_t>(offset),
                                         end == std::string::npos ? std::string::npos : end - static_cast<size_t>(offset)));
  std::string off, lex, type, cnt;
  if (!(ls >> off >> lex >> type >> cnt) || std::strtol(off.c_str(), nullptr, 10) != offset) return -1;
  const long words = std::strtol(cnt.c_str(), nullptr, 16);
  if (words <= 0 || words > 255) return -1;
  long mine = -1;
  for (long i = 1; i <= words; ++i) {
    std::string w, id;
    if (!(ls >> w >> id)) return -1;
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (w == lemma && mine < 0) mine = i;
  }
  if (mine < 0) return -1;  // not the lemma's synset
  std::string pc;
  if (!(ls >> pc)) return -1;
  const long ptrs = std::strtol(pc.c_str(), nullptr, 10);
  if (ptrs < 0 || ptrs > 9999) return -1;
  for (long i = 0; i < ptrs; ++i) {
    std::string a, b, c, d;
    if (!(ls >> a >> b >> c >> d)) return -1;
  }
  std::string fc;
  if (!(ls >> fc)) return -1;
  const long frames = std::strtol(fc.c_str(), nullptr, 10);
  if (frames <= 0 || frames > 99) return -1;
  // The frames with a direct object ("Somebody ----s something" ...).
  static const std::set<long> kObject = {5, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 30, 31};
  int seen = 0;
  for (long i = 0; i < frames; ++i) {
    std::string plus, num, wnum;
    if (!(ls >> plus >> num >> wnum) || plus != "+") return -1;
    const long w = std::strtol(wnum.c_str(), nullptr, 16);
    if (w != 0 && w != mine) continue;
    seen = 1;
    if (kObject.count(std::strtol(num.c_str(), nullptr, 10))) return 1;
  }
  return seen ? 0 : -1;
}

int WordNet::lexfileAt(long offset) const {
  // A data line: "OFFSET LEXFILE ..." with the offset as its byte position.
  if (offset < 0) return -1;
  size_t off = static_cast<size_t>(offset);
  if (off >= dataNoun_.size()) return -1;
  size_t sp = dataNoun_.find(' ', off);
  if (sp == std::string::npos || sp + 3 > dataNoun_.size()) return -1;
  const char* p = dataNoun_.c_str() + sp + 1;
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
  return (p[0] - '0') * 10 + (p[1] - '0');
}

}  // namespace dicbuild
