// A small WordNet in its own file formats, for the importer and word-form tests.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "dicbuild/wordnet.h"
#include "test_util.h"

namespace dicbuild::test {

// Holds the text of each WordNet file as a string. The member initialisers supply the exception
// lists and adjective glosses, and the constructor then generates the index and data texts
// together so that their offsets agree. Tests either hand the strings to a WordNet with load or
// put them on disk with writeTo.
struct MiniWordNet {
  std::string indexNoun, dataNoun, indexVerb, indexAdj, dataVerb;
  // Each line gives the irregular form first, then its base form; several forms may lead to the
  // same base, as ate and eaten do in the verb list.
  std::string nounExc = "children child\nmice mouse\nwolves wolf\ndata datum\nteeth tooth\n";
  std::string verbExc =
      "ate eat\neaten eat\nwent go\ngone go\ncame come\ntook take\ntaken take\nstopped stop\nstopping stop\n"
      "ran run\nswam swim\nswum swim\nswimming swim\ngot get\ngotten get\ngetting get\n";
  std::string adjExc = "better good\nbest good\nbigger big\nbiggest big\nprettier pretty\nprettiest pretty\n";

  MiniWordNet() {
    // lemma, lexicographer files of its senses (most frequent first)
    const std::vector<std::pair<std::string, std::vector<int>>> nouns = {
        {"book", {6}},        {"call", {10}},      {"child", {18}},      {"church", {6, 14}},
        {"hour", {28}},       {"mouse", {5, 6}},   {"newspaper", {10, 6}}, {"phone", {6}},
        {"script", {10}},     {"student", {18}},   {"telephone", {6}},  {"telephone_call", {10}},
        {"tokyo", {15}},      {"volume", {23}},    {"water", {27}},     {"wolf", {5}},
        {"box", {6}},         {"city", {15}},      {"i", {27}},          {"girlfriend", {18}},
        {"injustice", {7}},   {"danger", {26}},    {"diversity", {7}},   {"constant", {23}},
        {"following", {14}},  {"information", {10, 14}}, {"furniture", {6}}, {"sun", {17}},
        {"datum", {9}},       {"data", {14}},      {"chopstick", {6}},   {"tooth", {8}},
        {"monday", {28}},     {"january", {28}},
        // A people first, then its language.
        {"japanese", {18, 10}}, {"german", {18, 10}},
    };
    // Stands in for the licence lines at the head of WordNet's index files, which begin with
    // spaces and so differ from lemma lines.
    indexNoun = "  1 This software and database is being provided to you\n";
    for (const auto& [lemma, files] : nouns) {
      std::string offsets;
      for (int f : files) {
        char buf[64];
        // The record's offset is the size of dataNoun before it is appended, which is its byte
        // position. The first book record is 38 bytes long, so call starts at 00000038. A lemma of
        // up to 29 characters fits the buffer; a longer one would lose the newline and run into
        // the next record.
        std::snprintf(buf, sizeof buf, "%08zu %02d n 01 %s 0 000 | a gloss\n", dataNoun.size(), f, lemma.c_str());
        offsets += " " + std::string(buf, 8);
        dataNoun += buf;
      }
      // The sense count appears twice, the zero between them says that no pointer symbols follow,
      // and the offsets keep the order of the senses. Church, with two files, gives "church n 2 0
      // 2 0" and two offsets. Lemmas follow the order of the list above, not the alphabet.
      indexNoun += lemma + " n " + std::to_string(files.size()) + " 0 " + std::to_string(files.size()) + " 0" +
                   offsets + "\n";
    }
    // Verbs with sentence frames: lemma, the frame numbers of each sense
    // (most frequent first); 8 "Somebody ----s something" takes an object.
    const std::vector<std::pair<std::string, std::vector<std::vector<int>>>> framed = {
        {"occur", {{1, 4}, {4}}}, {"exist", {{1, 2, 22}}}, {"fail", {{28}, {1, 2}, {8}}},
        {"move", {{1, 2}, {8, 11}}}, {"share", {{8}}},
    };
    for (const auto& [lemma, senses] : framed) {
      std::string offsets;
      for (const std::vector<int>& frames : senses) {
        char head[64];
        // The two digits at the end count the frames that follow; the first sense of occur gives
        // 02, then + 01 00 + 04 00.
        std::snprintf(head, sizeof head, "%08zu 30 v 01 %s 0 000 %02zu", dataVerb.size(), lemma.c_str(), frames.size());
        std::string line = head;
        for (int f : frames) {
          char fr[16];
          // The 00 after the frame number applies the frame to all words of the record.
          std::snprintf(fr, sizeof fr, " + %02d 00", f);
          line += fr;
        }
        offsets += " " + line.substr(0, 8);
        dataVerb += line + " | a gloss\n";
      }
      indexVerb += lemma + " v " + std::to_string(senses.size()) + " 0 " + std::to_string(senses.size()) + " 0" +
                   offsets + "\n";
    }
    // These verbs get an index line only. Their shared offset 00000000 is the first record of
    // occur in dataVerb, so a test that needs frames should take a verb from the framed list.
    for (const char* v : {"eat", "go", "read", "count", "telephone", "phone", "wait", "live", "subsist",
                          "proceed", "take", "come", "walk", "watch", "stop", "run", "swim", "agree", "die",
                          "confirm", "check", "delete", "set", "configure", "save", "preserve", "design", "designate",
                          "explain", "expose", "strike", "establish", "use", "fit", "recognize", "convert",
                          "expand", "maintain", "store", "permit", "compress",
                          "contend", "content", "return", "repay", "spring", "joint", "consist", "comprise", "become"})
      indexVerb += std::string(v) + " v 1 0 1 0 00000000\n";
    for (const char* a : {"beautiful", "pretty", "quiet", "fast", "big", "good", "tall", "large", "honest",
                          "unfair", "irregular", "dangerous", "diverse", "divers", "constant", "eternal", "following",
                          "empty", "worth", "reflective", "last", "final", "vertical", "restful", "remote"})
      indexAdj += std::string(a) + " a 1 0 1 0 00000000\n";
  }

  // Glosses of adjectives that use nouns as English text does: information
  // and furniture bare, the sun with "the", newspapers in the plural.
  std::string dataAdj = [] {
    const char* const glosses[] = {
        "giving information about prices; \"information on the weather\"",
        "full of useful information; \"he left furniture to his son\"",
        "made of wood like old furniture; \"a newspaper and two newspapers\"",
        "warmed by the sun; \"the sun rose\"",
        "read in newspapers; \"ask for information and advice\"",
        "stored as data; \"data and facts\"",
    };
    std::string out;
    // Repeats the six glosses five times, so a word's total is five times its count in the list:
    // information occurs four times there and 20 times in all.
    for (int i = 0; i < 30; ++i) {
      char head[64];
      // Numbers from 100000 upwards, not byte positions as in the noun and verb data.
      std::snprintf(head, sizeof head, "%08d 00 a 01 adj%d 0 000 | ", 100000 + i, i);
      out += head + std::string(glosses[i % 6]) + "\n";
    }
    return out;
  }();

  // Loads the index and data texts first, then counts words in the adjective glosses. The
  // exception lists are not passed on here; they leave the fixture through writeTo or by direct
  // access.
  void load(WordNet& wn) const {
    wn.loadTexts(indexNoun, dataNoun, indexVerb, indexAdj, dataVerb);
    wn.countGlossWords(dataAdj);
  }

  // Writes the files into a folder, as Debian's wordnet-base lays them out.
  void writeTo(const std::string& dir) const {
    // The folder must already exist, as opening a stream creates files but not folders. writeFile
    // writes in binary mode, which keeps the byte offsets in the index files valid.
    writeFile(dir + "/index.noun", indexNoun);
    writeFile(dir + "/data.noun", dataNoun);
    writeFile(dir + "/index.verb", indexVerb);
    writeFile(dir + "/index.adj", indexAdj);
    writeFile(dir + "/data.verb", dataVerb);
    writeFile(dir + "/data.adj", dataAdj);
    writeFile(dir + "/noun.exc", nounExc);
    writeFile(dir + "/verb.exc", verbExc);
    writeFile(dir + "/adj.exc", adjExc);
  }
};

}  // namespace dicbuild::test
