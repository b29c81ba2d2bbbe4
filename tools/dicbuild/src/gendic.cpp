/*
 * Builds the word-form dictionary as two byte strings: a data file of fixed-size blocks and an
 * index with one record per block. gendicEntries gathers the verbs and nouns that the fall-back
 * rules would inflect differently, adds adjectives and pronouns, and lets the article exceptions
 * override the result. layoutGendic then sorts the entries and packs them, and writeGendic hands
 * both strings to one atomic write. The same report passes through both stages, so its skip counts
 * cover gathering as well as layout.
 */
#include "dicbuild/gendic.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "dicbuild/atomic_file.h"

namespace dicbuild {
namespace {

// A capital, digit, space or underscore fails, which keeps names and multi-word lemmas out.
bool plainWord(const std::string& w) {
  if (w.empty() || w.size() > 40) return false;
  for (char c : w)
    if (!((c >= 'a' && c <= 'z') || c == '-' || c == '\'')) return false;
  return w[0] != '-' && w[0] != '\'';
}

// Estimates syllables by counting runs of vowels. A y counts except as the first letter, so "yes"
// gives 1 and "happy" gives 2.
int vowelGroups(const std::string& w) {
  int n = 0;
  bool in = false;
  for (size_t i = 0; i < w.size(); ++i) {
    char c = w[i];
    bool v = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || (c == 'y' && i > 0);
    if (v && !in) ++n;
    in = v;
  }
  // A final silent e (large, wide) does not make a syllable.
  if (w.size() > 2 && w.back() == 'e' && n > 1) {
    // With a vowel before it, the e belongs to a run that has a sound of its own: "argue" stays at
    // 2, while "large" drops from 2 to 1.
    char p = w[w.size() - 2];
    if (!(p == 'a' || p == 'e' || p == 'i' || p == 'o' || p == 'u')) --n;
  }
  return n;
}

bool isV(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// -er/-est forms of a one-syllable adjective.
AdjForms regularDegrees(const std::string& a) {
  // The word must not be empty, since its last letter is read at once.
  size_t n = a.size();
  if (a.back() == 'e') return {a + "r", a + "st"};
  // "dry" gives drier; "grey" has a vowel before the y and falls through to greyer.
  if (n >= 2 && a.back() == 'y' && !isV(a[n - 2])) return {a.substr(0, n - 1) + "ier", a.substr(0, n - 1) + "iest"};
  // A single vowel between consonants doubles the last letter: "big" gives bigger. "cool" has two
  // vowels and "slow" ends in w, so neither doubles.
  if (n >= 3 && !isV(a[n - 1]) && a[n - 1] != 'w' && a[n - 1] != 'x' && a[n - 1] != 'y' && isV(a[n - 2]) && !isV(a[n - 3]))
    return {a + a.back() + "er", a + a.back() + "est"};
  return {a + "er", a + "est"};
}

// High byte first. Only the low 16 bits survive, so callers must keep values below 65536.
void be16(std::string& s, int v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}

bool sameKey(const std::string& a, const std::string& b) {
  return std::strncmp(a.c_str(), b.c_str(), kGendicKeyBytes) == 0;
}

}  // namespace

// Entries are appended as they are read, so after a failure out still holds those from the lines
// before the bad one.
bool parseArticleExceptions(const std::string& text, const std::string& name, std::vector<ArticleException>& out,
                            std::string& err) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string word, letter, cls, extra;
    // Blank and comment-only lines are passed over but still counted, which keeps the number in
    // the error message right.
    if (!(ls >> word)) continue;
    if (!(ls >> letter >> cls) || (ls >> extra) || letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z' ||
        (cls != "0" && cls != "2")) {
      err = name + ":" + std::to_string(lineNo) + ": expected WORD LETTER CLASS (letter A-Z, class 0 or 2)";
      return false;
    }
    out.push_back({word, letter[0], cls == "2" ? 2 : 0});
  }
  return true;
}

std::vector<GendicEntry> gendicEntries(const EnglishForms& forms, const WordNet& wn,
                                       const std::vector<ArticleException>& articles, GendicReport& rep) {
  // Keyed by word and letter, so a word can have one entry per letter, and a second add for the
  // same pair replaces the first.
  std::map<std::pair<std::string, char>, GendicEntry> out;
  auto add = [&](const std::string& word, char letter, const int r[4]) {
    GendicEntry e;
    e.word = word;
    e.letter = letter;
    e.article = fallbackClass(word, letter).article;
    std::copy(r, r + 4, e.rules);
    out[{word, letter}] = e;
  };

  // Verbs: the exception lists and every one-word verb of the word list.
  std::set<std::string> verbs(wn.verbs().begin(), wn.verbs().end());
  for (const auto& [base, list] : forms.verbExceptions()) verbs.insert(base);
  for (const std::string& v : verbs) {
    // "be" has more distinct forms than the four rule slots can hold.
    if (!plainWord(v) || v == "be") continue;
    VerbForms f = forms.verb(v);
    // The slots hold past, participle, third person and -ing, in that order. It must match the
    // order of fallbackClass's rules, because the two arrays are compared and either may be
    // stored.
    int r[4] = {findRule(v, 0, f.past), findRule(v, 1, f.pastParticiple), findRule(v, 5, f.third),
                findRule(v, 2, f.ing)};
    // One form without a rule drops the whole verb, as an entry has to fill all four slots.
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0) {
      ++rep.skipped["verb form no rule produces"];
      continue;
    }
    WordClassInfo fb = fallbackClass(v, 'G');
    if (std::equal(r, r + 4, fb.rules)) continue;
    add(v, 'G', r);
    ++rep.verbs;
  }

  // Nouns: irregular plurals and regular ones the fall-back misses (-ch, -sh).
  std::set<std::string> nouns;
  for (const auto& [lemma, off] : wn.nouns()) nouns.insert(lemma);
  for (const auto& [base, pl] : forms.pluralExceptions()) nouns.insert(base);
  for (const std::string& n : nouns) {
    if (!plainWord(n)) continue;
    std::string pl = forms.plural(n);
    int r = findRule(n, 7, pl);
    if (r < 0) {
      ++rep.skipped["plural no rule produces"];
      continue;
    }
    // Only the first slot matters for a noun; the other three are stored as 0.
    if (r == fallbackClass(n, 'A').rules[0]) continue;
    int rr[4] = {r, 0, 0, 0};
    add(n, 'A', rr);
    ++rep.nouns;
  }

  // Adjectives: the exception lists and the one-syllable adjectives.
  std::map<std::string, AdjForms> adjs = forms.adjExceptions();
  for (const std::string& a : wn.adjectives()) {
    if (!plainWord(a) || a.find('-') != std::string::npos || a.size() < 3 || a.size() > 7) continue;
    if (adjs.count(a) || vowelGroups(a) != 1) continue;
    // Longer words in -ed, such as "armed", are mostly participles without -er forms; the length
    // test lets "red" through.
    if (a.size() > 3 && (a.compare(a.size() - 2, 2, "ed") == 0)) continue;
    adjs[a] = regularDegrees(a);
  }
  for (const auto& [a, f] : adjs) {
    if (!plainWord(a) || f.comparative.empty() || f.superlative.empty()) continue;
    // Adjectives are stored without comparing them with the fall-back, unlike verbs and nouns.
    int r[4] = {findRule(a, 3, f.comparative), findRule(a, 4, f.superlative), 0, 0};
    if (r[0] < 0 || r[1] < 0) {
      ++rep.skipped["adjective form no rule produces"];
      continue;
    }
    add(a, 'K', r);
    ++rep.adjectives;
  }

  // Personal pronouns: possessive, objective, possessive pronoun, reflexive.
  struct P {
    const char* w;
    int r[4];
  };
  // Equal forms share a number: 9 is "his" twice, 11 is "her" twice. The 0 marks an objective that
  // equals the word (you, it) and the reflexive that "who" lacks.
  static const P kPronouns[] = {
      {"I", {1, 2, 3, 19}}, {"we", {4, 5, 6, 23}}, {"you", {7, 0, 8, 20}}, {"he", {9, 10, 9, 21}},
      {"she", {11, 11, 12, 22}}, {"it", {13, 0, 13, 25}}, {"they", {14, 15, 16, 24}}, {"who", {17, 18, 17, 0}},
  };
  for (const P& p : kPronouns) {
    add(p.w, 'C', p.r);
    ++rep.pronouns;
  }

  // Article exceptions override the class of every entry of their word and
  // letter, adding one with the fall-back rules when there is none.
  for (const ArticleException& a : articles) {
    auto it = out.find({a.word, a.letter});
    if (it == out.end()) {
      WordClassInfo fb = fallbackClass(a.word, a.letter);
      add(a.word, a.letter, fb.rules);
      it = out.find({a.word, a.letter});
    }
    // If the list names a word and letter twice, the later line wins.
    it->second.article = a.article;
    ++rep.articles;
  }

  std::vector<GendicEntry> v;
  v.reserve(out.size());
  for (auto& [k, e] : out) v.push_back(e);
  return v;
}

bool layoutGendic(std::vector<GendicEntry> entries, std::string& idx, std::string& dic, GendicReport& rep,
                  std::string& err) {
  // The groups below hold pointers into this vector, so it must not be reordered or resized after
  // the sort.
  std::sort(entries.begin(), entries.end(), [](const GendicEntry& a, const GendicEntry& b) {
    int c = std::strcmp(a.word.c_str(), b.word.c_str());  // unsigned byte order
    return c != 0 ? c < 0 : a.letter < b.letter;
  });
  // Words that agree in their first 12 bytes stay in one block.
  std::vector<std::vector<const GendicEntry*>> groups;
  for (const GendicEntry& e : entries) {
    if (e.word.empty() || e.word.size() + 1 + 8 > kGendicBlock) {
      ++rep.skipped["word too long"];
      continue;
    }
    // Comparing with the previous word alone is enough, because sorting puts words with equal keys
    // side by side.
    if (groups.empty() || !sameKey(groups.back().back()->word, e.word)) groups.emplace_back();
    groups.back().push_back(&e);
  }
  auto size = [](const std::vector<const GendicEntry*>& g) {
    size_t n = 0;
    // Eight bytes of table row (offset 2, letter 1, article 1, rules 4) plus the word and its zero
    // byte: "cat" takes 12.
    for (const GendicEntry* e : g) n += 8 + e->word.size() + 1;
    return n;
  };
  std::vector<std::vector<const GendicEntry*>> blocks;
  // Starting as if a block were full makes the first group open one, so blocks.back() exists.
  size_t used = kGendicBlock;
  for (auto& g : groups) {
    size_t n = size(g);
    if (n > kGendicBlock) {
      rep.skipped["too many words sharing 12 letters"] += static_cast<long>(g.size());
      continue;
    }
    // A group moves whole to the next block when it doesn't fit, leaving the rest of the current
    // one as padding.
    if (used + n > kGendicBlock) {
      blocks.emplace_back();
      used = 0;
    }
    blocks.back().insert(blocks.back().end(), g.begin(), g.end());
    used += n;
  }
  // The closing record needs a place in the index too, hence the extra one.
  if (blocks.size() + 1 > static_cast<size_t>(kGendicMaxRecords)) {
    err = "gendic: " + std::to_string(blocks.size()) + " blocks needed, at most " +
          std::to_string(kGendicMaxRecords - 1) + " fit the index";
    return false;
  }
  idx.clear();
  dic.clear();
  for (size_t b = 0; b < blocks.size(); ++b) {
    const auto& blk = blocks[b];
    std::string table, words;
    for (const GendicEntry* e : blk) {
      // Offsets count from the start of the word area, not of the block: "cat" then "dog" get 0
      // and 4. A reader finds that area after 8 bytes per entry, using the count in the index
      // record.
      be16(table, static_cast<int>(words.size()));
      table += e->letter;
      table += static_cast<char>(static_cast<signed char>(e->article));
      for (int r : e->rules) table += static_cast<char>(static_cast<signed char>(r));
      words += e->word;
      words += '\0';
    }
    std::string block = table + words;
    // Padding to full size puts block b at b times kGendicBlock in the data file.
    block.resize(kGendicBlock, '\0');
    dic += block;
    be16(idx, static_cast<int>(b));
    be16(idx, static_cast<int>(blk.size()));
    // The block's first word is its key, cut or zero-filled to the fixed width so that index
    // records have equal length.
    std::string key = blk.front()->word.substr(0, kGendicKeyBytes);
    key.resize(kGendicKeyBytes, '\0');
    idx += key;
    rep.entries += static_cast<long>(blk.size());
  }
  // The closing record: a key after every word; a look-up landing on it finds nothing.
  be16(idx, static_cast<int>(blocks.size()));
  be16(idx, 0);
  idx += std::string(kGendicKeyBytes, '\xFF');
  rep.blocks = static_cast<long>(blocks.size());
  return true;
}

bool writeGendic(const std::vector<GendicEntry>& entries, const std::string& outDir, GendicReport& rep,
                 std::string& err) {
  std::string idx, dic;
  if (!layoutGendic(entries, idx, dic, rep, err)) return false;
  // The index describes the layout of this very data file, so the two must be replaced together.
  return writeFilesAtomic({{outDir + "/gendic.dic", dic}, {outDir + "/gendic.idx", idx}}, err);
}

}  // namespace dicbuild
