// Builds a small word-form dictionary (gendic.idx and gendic.dic) for tests.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct GendicWord {
  std::string word;
  char letter;
  int articleClass;
  int rules[4];
};

struct GendicFiles {
  std::vector<unsigned char> idx;
  std::vector<unsigned char> dic;
};

// Entries sorted by word (byte order); all entries of one word in one block;
// a closing index record whose key sorts after every word.
inline GendicFiles buildGendic(std::vector<GendicWord> words, int blockBytes = 1024) {
  std::stable_sort(words.begin(), words.end(), [](const GendicWord& a, const GendicWord& b) {
    return std::strcmp(a.word.c_str(), b.word.c_str()) < 0;
  });
  GendicFiles f;
  auto put16 = [](std::vector<unsigned char>& v, size_t at, int x) {
    v[at] = static_cast<unsigned char>(x >> 8);
    v[at + 1] = static_cast<unsigned char>(x);
  };
  auto addIndex = [&](int block, int n, const std::string& first) {
    size_t at = f.idx.size();
    f.idx.resize(at + 16, 0);
    put16(f.idx, at, block);
    put16(f.idx, at + 2, n);
    std::memcpy(&f.idx[at + 4], first.data(), std::min<size_t>(12, first.size()));
  };
  size_t i = 0;
  int block = 0;
  while (i < words.size()) {
    // Take whole groups of one word while they fit.
    size_t end = i, bytes = 0;
    while (end < words.size()) {
      size_t g = end, groupBytes = 0;
      while (g < words.size() && words[g].word == words[end].word) groupBytes += 8 + words[g++].word.size() + 1;
      if (bytes + groupBytes > static_cast<size_t>(blockBytes) && end > i) break;
      bytes += groupBytes;
      end = g;
    }
    size_t n = end - i;
    std::vector<unsigned char> b(1024, 0);
    size_t text = 0;
    for (size_t k = 0; k < n; ++k) {
      const GendicWord& w = words[i + k];
      unsigned char* e = &b[8 * k];
      e[0] = static_cast<unsigned char>(text >> 8);
      e[1] = static_cast<unsigned char>(text);
      e[2] = static_cast<unsigned char>(w.letter);
      e[3] = static_cast<unsigned char>(w.articleClass);
      for (int r = 0; r < 4; ++r) e[4 + r] = static_cast<unsigned char>(w.rules[r]);
      std::memcpy(&b[8 * n + text], w.word.c_str(), w.word.size() + 1);
      text += w.word.size() + 1;
    }
    addIndex(block, static_cast<int>(n), words[i].word);
    f.dic.insert(f.dic.end(), b.begin(), b.end());
    ++block;
    i = end;
  }
  addIndex(0, 0, std::string(12, static_cast<char>(0xFF)));
  return f;
}

inline bool gendicWriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return std::fclose(fp) == 0 && ok;
}

inline bool writeGendic(const std::string& folder, const GendicFiles& f) {
  return gendicWriteFile(folder + "/gendic.idx", f.idx) && gendicWriteFile(folder + "/gendic.dic", f.dic);
}
