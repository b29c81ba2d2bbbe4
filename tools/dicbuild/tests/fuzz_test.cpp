// Damaged and random input: the source reader, the EDICT importer and the
// lexicographer table give errors or skip, never crash or read out of bounds.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "dicbuild/edict.h"
#include "dicbuild/record.h"
#include "dicbuild/source.h"
#include "dicbuild/wordnet.h"
#include "engine/jdc.h"
#include "test_util.h"

namespace dicbuild {
namespace {

// Applies one to six random edits and returns the result, which may be empty. The copy is taken by
// value, so the caller's seed lines stay intact for later rounds.
std::string mutate(std::string s, std::mt19937& rng) {
  std::uniform_int_distribution<int> op(0, 3), byte(0, 255);
  int edits = 1 + static_cast<int>(rng() % 6);
  // The empty check must come first: an erase or a cut can use up the string, and the modulo below
  // would then divide by zero.
  for (int i = 0; i < edits && !s.empty(); ++i) {
    size_t at = rng() % s.size();
    switch (op(rng)) {
      case 0: s[at] = static_cast<char>(byte(rng)); break;
      case 1: s.erase(at, 1 + rng() % 8); break;
      // The literal holds 13 delimiter characters, so index 13 picks its terminating NUL and zero
      // bytes get inserted as well.
      case 2: s.insert(at, 1, "\"$@:|;=/,+\\#("[rng() % 14]); break;
      default: s.resize(at); break;
    }
  }
  return s;
}

TEST(Fuzz, SourceLinesMutatedFromTheBaseVocabulary) {
  std::string text = test::readFile(test::sourceDir() + "/data/base.src");
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    // Blank and comment lines are left out, so the edits are spent on lines with content.
    if (nl > pos && text[pos] != '#') lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  ASSERT_FALSE(lines.empty());
  auto context = std::make_unique<DicContext>();
  context->localCount = context->storedCount = 1;
  // A fixed seed repeats the same inputs on each run of a given build, so a failure can be
  // reproduced.
  std::mt19937 rng(12345);
  int good = 0, bad = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string l = mutate(lines[rng() % lines.size()], rng);
    Entry e;
    bool isEntry = false;
    ParseError err;
    if (parseSourceLine(l, "f.src", i, e, isEntry, err)) {
      ++good;
      // A line can parse without yielding an entry; it counts as good, but there is nothing in e
      // to check.
      if (!isEntry) continue;
      // Whatever parses obeys the record limits and reads back the same.
      EXPECT_LE(keyAreaEnd(e), kKeyAreaEnd);
      EXPECT_LE(e.keys.size(), static_cast<size_t>(kMaxExtraKeys));
      Entry back;
      ASSERT_TRUE(parseSourceLine(formatEntry(e), "rt", 1, back, isEntry, err)) << err.text();
      EXPECT_TRUE(back == e);
      // And it encodes into a record.
      std::vector<unsigned char> rec;
      std::string rerr;
      EXPECT_TRUE(encodeRecord(context.get(), e, rec, rerr)) << rerr << "\n" << ::testing::PrintToString(l);
    } else {
      ++bad;
      EXPECT_EQ(err.line, i);
      EXPECT_FALSE(err.message.empty());
    }
  }
  // Both outcomes must occur, or one branch of checks above would have passed without running.
  EXPECT_GT(good, 0);
  EXPECT_GT(bad, 0);
}

TEST(Fuzz, EdictLinesMutated) {
  std::string utf8 = test::readFile(test::sourceDir() + "/data/edict_sample.txt");
  std::string euc;
  // Converting before the edits lets them hit single EUC-JP bytes, so a two-byte character can be
  // split.
  ASSERT_TRUE(utf8ToEucjp(utf8, euc));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < euc.size()) {
    size_t nl = euc.find('\n', pos);
    if (nl == std::string::npos) nl = euc.size();
    lines.push_back(euc.substr(pos, nl - pos));
    pos = nl + 1;
  }
  std::mt19937 rng(777);
  EdictImporter imp(nullptr, nullptr, nullptr);
  for (int i = 0; i < 20000; ++i) imp.addLine(mutate(lines[rng() % lines.size()], rng));
  std::vector<Entry> out = imp.finish();
  for (const Entry& e : out) {
    Entry back;
    bool isEntry = false;
    ParseError err;
    ASSERT_TRUE(parseSourceLine(formatEntry(e), "rt", 1, back, isEntry, err)) << err.text() << "\n" << formatEntry(e);
  }
  // Each addLine call counts as a line read, even when the damaged line gives no entry.
  EXPECT_EQ(imp.report().linesRead, 20000);
}

TEST(Fuzz, WordNetAndLexfileTextsDamaged) {
  std::mt19937 rng(99);
  // Offset 0 finds the only data line, which is 31 bytes long; 99 and 99999999 point past its end,
  // and the last index line stops early.
  std::string index = "abc n 2 1 @ 2 0 00000000 00000099\nxyz n 1 0 1 0 99999999\nshort n\n";
  std::string data = "00000000 18 n 01 abc 0 000 | g\n";
  const std::string verbIndex = "occur v 2 0 2 0 00000000 00000079\nhappen v 1 0 1 0 99999999\n";
  // The first line is exactly 79 bytes with its newline, so the second starts at offset 79, as the
  // pointer and the index say. Changing its length breaks that link.
  const std::string verbData =
      "00000000 30 v 02 occur 0 happen 0 001 @ 00000079 v 0000 02 + 01 00 + 08 02 | g\n"
      "00000079 30 v 01 occur 0 000 01 + 04 00 | g\n";
  for (int i = 0; i < 2000; ++i) {
    // Odd rounds put the noun index in the verb slot, pairing it with verb data it was not written
    // for.
    WordNet wn;
    wn.loadTexts(mutate(index, rng), mutate(data, rng), mutate(i % 2 ? index : verbIndex, rng), "",
                 mutate(verbData, rng));
    // Results are dropped here and in the unchecked calls below; the calls only have to return.
    for (const std::string& v : wn.verbs()) wn.isIntransitive(v);
    for (const auto& [lemma, off] : wn.nouns()) {
      int n = wn.nounLexfile(lemma);
      EXPECT_GE(n, -1);
      EXPECT_LE(n, 99);
      wn.nounLexfiles(lemma);
      wn.glossCountability(lemma, lemma + "s");
    }
    wn.countGlossWords(mutate(data, rng));
    LexfileTable t;
    std::string err;
    t.parse(mutate("18 noun.person HUM C\n27 noun.substance SUB UC\n", rng), "x", err);
  }
}

}  // namespace
}  // namespace dicbuild
