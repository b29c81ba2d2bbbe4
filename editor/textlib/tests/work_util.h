// A work folder for the tests of the work file and the sentence store, and
// records read back whole.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"
#include "textlib/workstore.h"

namespace textlib_test {

// A temporary installation folder with its "work" folder, set as the work
// files' place while the object lives.
struct WorkFolder {
  TempDir dir;
  WorkFolder() {
    std::filesystem::create_directories(dir.path() + "/work");
    textlib::WorkStoreSetFolder(dir.path().c_str());
  }
  ~WorkFolder() { textlib::WorkStoreSetFolder(""); }
};

struct Rec {
  int key = 0;
  std::string first, second;
  bool operator==(const Rec&) const = default;
};

inline Rec Record(textlib::WorkStore* s, int i) {
  std::vector<char> a(0x10000), b(0x10000);
  std::uint32_t na = 0, nb = 0;
  std::int16_t key = 0;
  if (textlib::WorkStoreReadRecord(s, i, &key, a.data(), 0x10000, &na, b.data(), 0x10000, &nb) != 1) return Rec{-999, "", ""};
  return Rec{key, std::string(a.data(), na), std::string(b.data(), nb)};
}

inline std::vector<Rec> Records(textlib::WorkStore* s) {
  std::vector<Rec> out;
  for (std::uint32_t i = 0; i < s->count; ++i) out.push_back(Record(s, static_cast<int>(i)));
  return out;
}

inline std::vector<int> Keys(textlib::WorkStore* s) {
  std::vector<int> out;
  for (std::uint32_t i = 0; i < s->count; ++i) out.push_back(s->index[i].key);
  return out;
}

inline void InsertNumbered(textlib::WorkStore* s, int after, int n) {
  std::string a = "record " + std::to_string(n), b = "phrases " + std::to_string(n);
  textlib::WorkStoreInsertRecord(s, after, static_cast<std::int16_t>(n), a.data(), static_cast<std::uint32_t>(a.size()),
                                 b.data(), static_cast<std::uint32_t>(b.size()));
}

}  // namespace textlib_test
