// Measures the morphology against MeCab: content-word start positions of
// every sentence of a corpus, ours from the phrase chain, MeCab's from its
// tokens, compared as precision, recall and F1; and the share of sentences in
// which some phrase is not a dictionary word.
//
// usage: morph_compare CORPUS MECAB_OUTPUT [INSTALL | --words WORDS]
//   CORPUS: UTF-8, one sentence a line; MECAB_OUTPUT: `mecab < CORPUS` (IPADIC,
//   UTF-8); INSTALL: the installation folder whose "sys" holds the system
//   dictionaries (default $WELM_INSTALL, else build/install of the source
//   tree); WORDS: a word list instead (see engine/mor_wordlist.h).
// Consecutive nouns count as one content word on both sides (compounds), and
// symbols count on neither.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/dic.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/mor_wordlist.h"
#include "platform/sjis.h"

namespace {

struct Token {
  std::string surface;
  std::string pos, sub, sub2, base;
};

bool asciiPunct(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b < 0x7F && !((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'));
}
// IPADIC files ASCII symbols as nouns; neither side counts them.
bool allAsciiPunct(const std::string& s) {
  for (char c : s)
    if (!asciiPunct(c)) return false;
  return !s.empty();
}

bool isContent(const Token& t) {
  if (t.pos == "名詞") return t.sub != "接尾" && t.sub != "非自立";
  if (t.pos == "動詞" || t.pos == "形容詞") return t.sub == "自立";
  return t.pos == "副詞" || t.pos == "連体詞" || t.pos == "接続詞" || t.pos == "感動詞" || t.pos == "接頭詞";
}

// Whether a text begins with a form of する (さ, し, す, せ) or できる.
bool startsWithSuru(const char* text, int length) {
  for (const char* k : {"さ", "し", "す", "せ", "でき", "出来"}) {
    const int n = static_cast<int>(std::strlen(k));
    if (length >= n && std::memcmp(text, k, static_cast<size_t>(n)) == 0) return true;
  }
  return false;
}

int sjisChars(const std::string& s, int to) {
  int n = 0;
  for (int i = 0; i < to && i < static_cast<int>(s.size());) {
    const auto b = static_cast<unsigned char>(s[i]);
    i += sjisIsLead(b) && i + 1 < static_cast<int>(s.size()) ? 2 : 1;
    ++n;
  }
  return n;
}

// Content-word starts (character offsets) of one line from its MeCab tokens
// (everything in Shift-JIS).
std::set<int> mecabStarts(const std::string& line, const std::vector<Token>& tokens) {
  std::set<int> starts;
  size_t at = 0;
  bool prevNoun = false, prevSahen = false, prevAscii = false, pending = false;
  for (const Token& t : tokens) {
    size_t found = line.find(t.surface, at);
    if (found == std::string::npos) break;
    const bool adjacent = found == at;
    const int ch = sjisChars(line, static_cast<int>(found));
    at = found + t.surface.size();
    // A stretch of ASCII without blanks is one word, as the lattice's run
    // node reads it; it begins at its first letter or digit.
    bool ascii = true;
    for (char c : t.surface) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      if (!(prevAscii && adjacent)) pending = true;
      prevAscii = true;
      prevNoun = t.pos == "名詞" && !allAsciiPunct(t.surface);
      prevSahen = false;
      if (pending && !allAsciiPunct(t.surface)) {
        starts.insert(ch);
        pending = false;
      }
      continue;
    }
    prevAscii = pending = false;
    const bool noun = t.pos == "名詞" || t.pos == "接頭詞";
    // IPADIC cuts a サ変 verb into its noun and する: one content word here.
    const bool sahenVerb = prevSahen && adjacent && t.pos == "動詞" &&
                           (t.base == "する" || t.base == "できる" || t.base == "出来る");
    if (isContent(t) && !(noun && prevNoun && adjacent) && !sahenVerb) starts.insert(ch);
    prevSahen = t.pos == "名詞" && (t.sub == "サ変接続" || t.sub2 == "サ変接続");
    prevNoun = noun && t.sub != "非自立";
    if (t.pos == "記号") prevNoun = false;
  }
  return starts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: morph_compare CORPUS MECAB_OUTPUT [INSTALL | --words WORDS]\n", stderr);
    return 2;
  }
  if (argc > 4 && std::strcmp(argv[3], "--words") == 0) {
    if (morWordListLoadFile(argv[4]) < 0) {
      std::fprintf(stderr, "cannot read %s\n", argv[4]);
      return 1;
    }
    morSetDicHooks(morWordListHooks());
  } else {
    std::string install = argc > 3 ? argv[3] : "";
    if (install.empty() && std::getenv("WELM_INSTALL")) install = std::getenv("WELM_INSTALL");
    if (install.empty()) {
      std::string here = __FILE__;
      install = here.substr(0, here.rfind('/')) + "/../build/install";
    }
    if (dicOpenSystem(install.c_str()) < 0 || dicApplySpec("S") < 0) {
      std::fprintf(stderr, "no system dictionaries in %s/sys\n", install.c_str());
      return 1;
    }
    morSetDicHooks(morDictionaryHooks());
  }
  std::ifstream corpus(argv[1]), mecab(argv[2]);
  if (!corpus || !mecab) {
    std::fputs("cannot read the corpus or the MeCab output\n", stderr);
    return 1;
  }
  const char* showEnv = std::getenv("MORPH_COMPARE_SHOW");
  int show = showEnv ? std::atoi(showEnv) : 0;
  long tp = 0, ours = 0, theirs = 0, sentences = 0, withUnknown = 0, skipped = 0;
  std::string line, m;
  while (std::getline(corpus, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // MeCab prints nothing but EOS for an empty line.
    std::vector<Token> tokens;
    while (std::getline(mecab, m) && m != "EOS") {
      std::string mj;
      plat::utf8ToSjis(m, mj, true);
      m = mj;
      size_t tab = m.find('\t');
      if (tab == std::string::npos) continue;
      Token t;
      t.surface = m.substr(0, tab);
      std::string f = m.substr(tab + 1);
      size_t c1 = f.find(',');
      t.pos = f.substr(0, c1);
      size_t c2 = c1 == std::string::npos ? c1 : f.find(',', c1 + 1);
      if (c1 != std::string::npos) t.sub = f.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
      size_t c3 = c2 == std::string::npos ? c2 : f.find(',', c2 + 1);
      if (c2 != std::string::npos) t.sub2 = f.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
      // The base form is the seventh feature.
      size_t b = 0;
      for (int k = 0; k < 6 && b != std::string::npos; ++k) b = f.find(',', b == 0 && k == 0 ? 0 : b + 1);
      if (b != std::string::npos) t.base = f.substr(b + 1, f.find(',', b + 1) - b - 1);
      tokens.push_back(t);
    }
    if (line.empty()) continue;
    std::string sjis;
    if (!plat::utf8ToSjis(line, sjis).ok || sjis.size() > 4000) {
      ++skipped;
      continue;
    }
    const std::set<int> ref = mecabStarts(sjis, tokens);
    morSetText(sjis.c_str(), static_cast<int>(sjis.size()));
    if (start(0, static_cast<int>(sjis.size()), 0) != 0) {
      ++skipped;
      continue;
    }
    MorphEndInfo end{};
    std::set<int> got;
    bool unknown = false;
    const PhraseNode* prev = nullptr;
    for (const PhraseNode* p = morBuildTree(&end); p; prev = p, p = p->right) {
      // Symbols, and phrases that a function word heads (after a blank), hold
      // no content word.
      if (p->cls == 224 || p->cls == 193 || p->cls == 194 || p->end <= p->start) continue;
      int s = p->start;
      // Leading blanks and ASCII symbols ('%s', (a)) are not where the word begins.
      while (s < p->end && (sjis[static_cast<size_t>(s)] == ' ' || sjis[static_cast<size_t>(s)] == '\t' ||
                            asciiPunct(sjis[static_cast<size_t>(s)])))
        ++s;
      if (s >= p->end || (p->funcCount > 0 && s >= p->funcPos[0])) continue;
      if (p->flags & PF_UNKNOWN) unknown = true;
      const bool compound = prev && prev->cls == 16 && prev->funcCount == 0 && prev->end == p->start && p->cls == 16 &&
                            prev->end > 0 && sjis[static_cast<size_t>(prev->end - 1)] != ' ' &&
                            static_cast<unsigned char>(sjis[static_cast<size_t>(p->start)]) >= 0x80;
      // A noun followed straight by a form of する or できる is one content
      // word, as on MeCab's side (its サ変 noun with する).
      const bool sahen = prev && prev->cls == 16 && prev->funcCount == 0 && prev->end == p->start && p->cls == 33 &&
                         startsWithSuru(sjis.c_str() + p->start, p->end - p->start);
      if (!compound && !sahen) got.insert(sjisChars(sjis, s));
    }
    ++sentences;
    withUnknown += unknown;
    ours += static_cast<long>(got.size());
    theirs += static_cast<long>(ref.size());
    for (int s : got) tp += ref.count(s) ? 1 : 0;
    if (show > 0 && got != ref) {
      --show;
      // The sentence cut at our starts (|) and MeCab's (^).
      std::string cut;
      int ch = 0;
      for (size_t i = 0; i < sjis.size(); ++ch) {
        if (got.count(ch)) cut += '|';
        if (ref.count(ch)) cut += '^';
        const size_t w = sjisIsLead(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
        cut += sjis.substr(i, w);
        i += w;
      }
      std::printf("%s\n", plat::toUtf8(cut).c_str());
    }
  }
  const double p = ours ? static_cast<double>(tp) / static_cast<double>(ours) : 0;
  const double r = theirs ? static_cast<double>(tp) / static_cast<double>(theirs) : 0;
  const double f1 = p + r > 0 ? 2 * p * r / (p + r) : 0;
  std::printf("sentences %ld (skipped %ld)\ncontent-word starts: ours %ld, MeCab %ld, both %ld\n", sentences, skipped,
              ours, theirs, tp);
  std::printf("precision %.4f\nrecall %.4f\nF1 %.4f\nsentences with an unknown word %.4f\n", p, r, f1,
              sentences ? static_cast<double>(withUnknown) / static_cast<double>(sentences) : 0.0);
  return 0;
}
