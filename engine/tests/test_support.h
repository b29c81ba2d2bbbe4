// Helpers shared by the engine tests: a private temporary folder and small
// record builders.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/jdc.h"
#include "engine/rec.h"
#include "engine/val.h"

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A whole file's bytes ("" when it cannot be read), and a file made of bytes.
inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::unique_ptr<DicContext> newContext() { return std::make_unique<DicContext>(); }

// A record with the given head word (and optional extra keys) carrying one
// string item; its used length, or -1.
inline int buildRecord(DicContext* c, std::vector<unsigned char>& out, const std::string& head,
                       const std::vector<std::string>& extra = {}, const std::string& payload = "x") {
  RecSpec spec;
  spec.head = head;
  spec.extraKeys = extra;
  spec.items.push_back({VAL_TAG_STRING, 0, payload});
  out.assign(4096, 0);
  int n = recBuild(c, spec, out.data(), static_cast<int>(out.size()));
  if (n > 0) out.resize(static_cast<size_t>(n));
  return n;
}

inline int appendRecord(DicContext* c, const std::string& head, const std::vector<std::string>& extra = {},
                        const std::string& payload = "x") {
  std::vector<unsigned char> rec;
  if (buildRecord(c, rec, head, extra, payload) < 0) return -1;
  int offset = -1;
  if (jdcAppend(c, rec.data(), static_cast<int>(rec.size()), &offset) < 0) return -1;
  return offset;
}

// Offsets of every record found for a key.
inline std::vector<int> findAll(DicContext* c, const std::string& key) {
  std::vector<int> offsets;
  int counter = 0;
  while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(key.data()),
                                   static_cast<int>(key.size()), &counter)) {
    offsets.push_back(h->offset);
    recSetCursor(h->bytes);
    recFree(h);
  }
  return offsets;
}

// Texts for tests of what kept look-ups serve: count texts of 1 to
// maxPieces pieces each, drawn at random.
inline std::vector<std::string> randomPieceTexts(const std::vector<std::string>& pieces, int count, int maxPieces,
                                                 std::mt19937& rng) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string t;
    for (int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxPieces)); n > 0; --n) t += pieces[rng() % pieces.size()];
    texts.push_back(t);
  }
  return texts;
}

// Calls f with every index below n, in a new random order each round.
template <class F>
void inShuffledOrders(size_t n, int rounds, std::mt19937& rng, F&& f) {
  for (int round = 0; round < rounds; ++round) {
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i : order) f(i);
  }
}
