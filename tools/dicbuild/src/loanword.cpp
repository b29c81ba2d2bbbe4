// The loanword index from WordNet's lemmas, and its check on EDICT.
#include "dicbuild/loanword.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "dicbuild/textconv.h"

namespace dicbuild {

namespace {

bool lettersOnly(const std::string& s, size_t least) {
  if (s.size() < least) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The index's form of a lemma: "word" or "two words"; "" when it is neither.
std::string indexForm(const std::string& lemma) {
  // Only the first underscore splits, so a third word leaves an underscore in b and is refused.
  // "ice_cream" becomes "ice cream"; "x_ray" fails because each half needs two letters.
  const size_t bar = lemma.find('_');
  if (bar == std::string::npos) return lettersOnly(lemma, 3) ? lemma : std::string();
  const std::string a = lemma.substr(0, bar), b = lemma.substr(bar + 1);
  if (!lettersOnly(a, 2) || !lettersOnly(b, 2)) return {};
  return a + " " + b;
}

bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// The -ing form of a verb (パディング padding, ロギング logging): a final
// silent e goes, and the consonant after the one vowel of a short verb is
// doubled (map mapping; open opening).
std::string ingForm(const std::string& v) {
  const size_t n = v.size();
  // An e after e, i or y stays: see seeing, dye dyeing.
  if (n >= 3 && v[n - 1] == 'e' && v[n - 2] != 'e' && v[n - 2] != 'i' && v[n - 2] != 'y')
    return v.substr(0, n - 1) + "ing";
  // Vowels are counted over the whole word, so "open" with two is not doubled, while "stop" with
  // one gives stopping. A final w, x or y is not doubled either: show showing.
  const int vowels = static_cast<int>(std::count_if(v.begin(), v.end(), vowel));
  if (n >= 3 && vowels == 1 && !vowel(v[n - 1]) && vowel(v[n - 2]) && !vowel(v[n - 3]) &&
      std::string("wxy").find(v[n - 1]) == std::string::npos)
    return v + v[n - 1] + "ing";
  return v + "ing";
}

// Weights add up over calls, so a word listed as both noun and verb gets the sum of both.
void addLemmas(std::istream& in, std::map<std::string, int>& weights) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ' ') continue;  // the licence header
    std::istringstream fields(line);
    std::vector<std::string> t;
    for (std::string f; fields >> f;) t.push_back(f);
    // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt offsets
    if (t.size() < 6) continue;
    const std::string form = indexForm(t[0]);
    if (form.empty()) continue;
    const long pointers = std::strtol(t[3].c_str(), nullptr, 10);
    // The tag count comes after the pointer symbols, so its place depends on their number. In "map
    // v 2 2 @ ~ 2 1 ..." there are two pointers, so it is field 4 + 2 + 1 = 7, and the weight is 2
    // senses + 1 tagged = 3.
    if (pointers < 0 || static_cast<size_t>(4 + pointers + 1) >= t.size()) continue;
    const long senses = std::strtol(t[2].c_str(), nullptr, 10);
    const long tagged = std::strtol(t[static_cast<size_t>(4 + pointers + 1)].c_str(), nullptr, 10);
    const int add = static_cast<int>(std::min<long>(1000000, std::max(0L, senses) + std::max(0L, tagged)));
    int& w = weights[form];
    // Capping both the addend and the sum keeps the int from overflowing.
    w = std::min(1000000, w + add);
    // A verb gives its -ing form too, unless WordNet lists that itself.
    if (t[1] == "v" && form.find(' ') == std::string::npos) {
      int& g = weights[ingForm(form)];
      // The larger weight stands, not the sum: if "padding" already has 5 and "pad" brings 3, it
      // keeps 5.
      g = std::max(g, add);
    }
  }
}

// Names (Edison, Naseby) are no loanwords to read back: a lemma that the
// synsets of data.noun write only with a capital leaves the index.
void dropLoanwordNames(std::istream& in, std::map<std::string, int>& weights) {
  // The bits gather over the whole file before anything is erased, so a word seen both ways ends
  // at 3 and stays; only a plain 2 is dropped.
  std::map<std::string, int> seen;  // bit 1: written in lower case, bit 2: with a capital
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ' ') continue;
    std::istringstream fields(line);
    std::string offset, lexfile, type, count;
    if (!(fields >> offset >> lexfile >> type >> count)) continue;
    // WordNet writes this count in hexadecimal: "0a" is ten words.
    const long words = std::strtol(count.c_str(), nullptr, 16);
    for (long k = 0; k < words && k < 64; ++k) {
      std::string word, lexId;
      // Each word is followed by its lex id; both must be read to stay in step.
      if (!(fields >> word >> lexId)) break;
      const size_t paren = word.find('(');  // adjective markers: word(a)
      if (paren != std::string::npos) word.erase(paren);
      std::string lower = word;
      bool capital = false;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c - 'A' + 'a');
          capital = true;
        }
      // The index files spell lemmas in lower case and indexForm accepts nothing else, so the
      // lowered spelling is the one that matches a key of weights.
      const std::string form = indexForm(lower);
      if (!form.empty()) seen[form] |= capital ? 2 : 1;
    }
  }
  for (const auto& [form, how] : seen)
    if (how == 2) weights.erase(form);
}

// The map's order carries over, so the list comes out sorted by word and without duplicates.
void toLemmas(const std::map<std::string, int>& weights, std::vector<LoanwordLemma>& out) {
  for (const auto& [word, weight] : weights) out.push_back({word, weight});
}

}  // namespace

void addLoanwordLemmas(const std::string& indexText, std::vector<LoanwordLemma>& out) {
  std::map<std::string, int> weights;
  // The present list is loaded first, so repeated calls accumulate weights. Names are not dropped
  // on this path.
  for (const LoanwordLemma& l : out) weights[l.word] = l.weight;
  std::istringstream in(indexText);
  addLemmas(in, weights);
  out.clear();
  toLemmas(weights, out);
}

// One readable index file is enough. On failure out is left as it was.
bool readLoanwordLemmas(const std::string& dir, std::vector<LoanwordLemma>& out, std::string& err) {
  std::map<std::string, int> weights;
  int read = 0;
  for (const char* name : {"index.noun", "index.verb", "index.adj", "index.adv"}) {
    std::ifstream in(dir + "/" + name);
    if (!in) continue;
    ++read;
    addLemmas(in, weights);
  }
  if (!read) {
    err = dir + ": no WordNet index file (index.noun, index.verb, index.adj, index.adv) can be read";
    return false;
  }
  // This has to follow all four lists, or a later one could bring a dropped name back. Without
  // data.noun the names simply stay in.
  std::ifstream names(dir + "/data.noun");
  if (names) dropLoanwordNames(names, weights);
  out.clear();
  toLemmas(weights, out);
  return true;
}

std::string loanwordIndexText(std::vector<LoanwordLemma> lemmas, LoanwordReport& rep) {
  struct Row {
    std::string key, word;
    int weight;
  };
  std::vector<Row> rows;
  // The counts start afresh with each call.
  rep = LoanwordReport{};
  for (const LoanwordLemma& l : lemmas) {
    std::string letters = l.word;
    // The key is made from the joined letters, "icecream", while the row keeps "ice cream" as the
    // word to answer with.
    letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
    const std::vector<std::string> keys = kanaKeysOfEnglish(letters);
    // A word without a kana key gets no row and is not counted. One with several keys gets a row
    // for each, so rep.rows can exceed rep.words.
    if (keys.empty()) continue;
    ++rep.words;
    if (l.word.find(' ') != std::string::npos) ++rep.twoWords;
    for (const std::string& k : keys) rows.push_back({k, l.word, l.weight});
  }
  // Ordering by key and then word makes the text independent of the order of the lemmas.
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.key != b.key ? a.key < b.key : a.word < b.word; });
  rep.rows = static_cast<long>(rows.size());
  std::string out = std::string(kKanaIndexHead) + "\n";
  for (const Row& r : rows) out += r.key + "\t" + r.word + "\t" + std::to_string(r.weight) + "\n";
  return out;
}

namespace {

// A gloss without its leading tags ("(n) (comp) padding" is "padding").
std::string bareGloss(std::string g) {
  for (;;) {
    while (!g.empty() && g[0] == ' ') g.erase(0, 1);
    if (g.empty() || (g[0] != '(' && g[0] != '{')) break;
    const size_t close = g.find(g[0] == '(' ? ')' : '}');
    // An unclosed bracket stays in the gloss, and the letters-only test in checkLoanwords then
    // refuses it.
    if (close == std::string::npos) break;
    g.erase(0, close + 1);
  }
  while (!g.empty() && g.back() == ' ') g.pop_back();
  return g;
}

}  // namespace

// Measures the matcher against EDICT's own glosses. A negative half takes every usable entry; 0 or
// 1 takes alternate ones, so one half can be used for tuning and the other for testing.
LoanwordCheck checkLoanwords(const std::vector<std::string>& lines, const KanaIndex& index, int half) {
  LoanwordCheck c;
  long seen = 0;
  for (const std::string& line : lines) {
    const size_t blank = line.find(' ');
    const size_t slash = line.find(" /");
    if (blank == std::string::npos || slash == std::string::npos) continue;
    std::string head;
    // The katakana test and the matcher work on Shift-JIS, but the report below uses the UTF-8
    // spelling from the line.
    if (!utf8ToSjis(line.substr(0, blank), head) || !kanaIsKatakanaWord(head)) continue;
    std::vector<std::string> glosses;
    size_t at = slash + 2;
    while (at < line.size()) {
      const size_t end = line.find('/', at);
      // Text after the last slash is ignored. In "/(n) padding/(P)/" the first gloss becomes
      // "padding" and the second becomes empty, which is refused below.
      if (end == std::string::npos) break;
      const std::string g = bareGloss(line.substr(at, end - at));
      if (lettersOnly(g, 2) && std::find(glosses.begin(), glosses.end(), g) == glosses.end()) glosses.push_back(g);
      at = end + 1;
    }
    // Without a one-word gloss there is nothing to judge an answer by, so the entry is left out of
    // the counts.
    if (glosses.empty()) continue;
    // Counting after the filters splits the usable entries evenly: half 0 takes the first, third
    // and so on.
    if (half >= 0 && seen++ % 2 != half) continue;
    ++c.entries;
    KanaMatch m;
    // An entry without an answer still counts in c.entries, so it lowers recall but not precision.
    if (!index.match(head, &m)) continue;
    ++c.answered;
    // Agreement with any one of the glosses counts as right.
    if (std::find(glosses.begin(), glosses.end(), m.english) != glosses.end()) {
      ++c.right;
    } else {
      std::string all;
      for (const std::string& g : glosses) all += (all.empty() ? "" : ", ") + g;
      c.wrong.push_back(line.substr(0, blank) + ": " + m.english + " (" + all + ")");
    }
  }
  return c;
}

}  // namespace dicbuild
