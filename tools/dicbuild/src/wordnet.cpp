#include "dicbuild/wordnet.h"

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
                        const std::string& indexAdj) {
  dataNoun_ = dataNoun;
  eachIndexLine(indexNoun, [&](const std::vector<std::string>& t) {
    long pcnt = std::strtol(t[3].c_str(), nullptr, 10);
    size_t first = 4 + static_cast<size_t>(pcnt < 0 ? 0 : pcnt) + 2;
    if (first < t.size()) nouns_[t[0]] = std::strtol(t[first].c_str(), nullptr, 10);
    std::vector<long>& all = nounSenses_[t[0]];
    for (size_t i = first; i < t.size(); ++i) all.push_back(std::strtol(t[i].c_str(), nullptr, 10));
  });
  eachIndexLine(indexVerb, [&](const std::vector<std::string>& t) { verbs_.insert(t[0]); });
  eachIndexLine(indexAdj, [&](const std::vector<std::string>& t) { adjs_.insert(t[0]); });
}

bool WordNet::load(const std::string& dir, std::string& err) {
  std::string in, dn, iv, ia;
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
  loadTexts(in, dn, iv, ia);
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
