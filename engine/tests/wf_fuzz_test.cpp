// Damaged word-form dictionaries: look-ups find nothing or something, never
// read outside the block or loop.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/wf.h"
#include "test_support.h"
#include "wf_test_support.h"

namespace {

std::vector<GendicWord> someWords() {
  std::vector<GendicWord> words;
  for (int i = 0; i < 400; ++i) words.push_back({"word" + std::to_string(i), "AGK"[i % 3], i % 3, {i % 30, 1, 2, 3}});
  return words;
}

// Asks for word0 to word449 and at times for the letter C, so some look-ups miss even in an
// undamaged dictionary.
void lookAround(std::mt19937& rng) {
  for (int i = 0; i < 50; ++i) {
    std::string w = "word" + std::to_string(rng() % 450);
    if (i % 5 == 0) w = "big " + w;
    WordClass c;
    wfGetWordClass(w.c_str(), "AGKC"[rng() % 4], &c, static_cast<int>(rng() % 2));
    char out[kWfOutSize];
    // c is filled in even when the word is not found, so its rules can be used whatever the
    // look-up returned.
    wfInflect(w.c_str(), c.rules, 1 + static_cast<int>(rng() % 4), 1, 3, out);
    EXPECT_LT(std::string(out).size(), static_cast<size_t>(kWfOutSize));
  }
}

TEST(WfFuzzTest, DamagedFilesAreReadSafely) {
  GendicFiles good = buildGendic(someWords());
  TempDir dir;
  std::string folder = dir.path() + "/";
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    // Each round changes 1 to 10 bytes of a fresh copy, so the damage does not build up.
    GendicFiles f = good;
    int flips = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < flips; ++i) {
      std::vector<unsigned char>& target = rng() % 2 ? f.idx : f.dic;
      target[rng() % target.size()] = static_cast<unsigned char>(rng() % 4 == 0 ? 0xFF : rng());
    }
    if (rng() % 8 == 0) f.dic.resize(rng() % f.dic.size());
    // The new size is below the old one and may be 0, which leaves no full index record.
    if (rng() % 8 == 0) f.idx.resize(rng() % f.idx.size());
    ASSERT_TRUE(writeGendic(dir.path(), f));
    // Opened again without closing, so the new files must replace the old. Both files exist, so an
    // empty index is the only refusal accepted.
    int r = wfOpenGendic(folder.c_str());
    if (r == 0) {
      lookAround(rng);
    } else {
      EXPECT_EQ(r, WF_ERR_EMPTY_INDEX);
    }
  }
  wfCloseGendic();
}

TEST(WfFuzzTest, RandomFiles) {
  TempDir dir;
  std::string folder = dir.path() + "/";
  std::mt19937 rng(8);
  for (int round = 0; round < 200; ++round) {
    GendicFiles f;
    f.idx.resize(rng() % 2000);
    f.dic.resize(rng() % 9000);
    for (auto& b : f.idx) b = static_cast<unsigned char>(rng());
    for (auto& b : f.dic) b = static_cast<unsigned char>(rng() % 2 ? rng() % 128 : 0);
    ASSERT_TRUE(writeGendic(dir.path(), f));
    // Random bytes may be refused or accepted; the look-ups run only on an opened dictionary.
    if (wfOpenGendic(folder.c_str()) == 0) lookAround(rng);
  }
  wfCloseGendic();
}

}  // namespace
