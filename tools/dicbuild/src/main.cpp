// dicbuild: the dictionary build.
//   dicbuild check SRC...                         parse sources and report
//   dicbuild import-edict EDICT WORDNETDIR OUT.src   EDICT to source, with a report
//   dicbuild gendic WORDNETDIR OUTDIR              the word-form dictionary
//   dicbuild compile [--user|--readonly] SRC... OUTBASE   sources to OUTBASE.jdc/.idx
//   dicbuild refdic [--label TEXT] [--suffix S] EDICT WORDNETDIR OUTDIR   waei and eiwa reference dictionaries
//   dicbuild eseg WORDNETDIR OUTBASE               the key index OUTBASE.skx/.skd
//   dicbuild corpus EDICT INSTALLDIR ESEGBASE OUTBASE   the system examples OUTBASE.cbx/.cdt
//   dicbuild loanwords WORDNETDIR OUTDIR           the loanword index OUTDIR/loanword.idx
//   dicbuild loanword-check [--half 0|1] [--wrong] EDICT INDEXFILE   the matcher on EDICT's katakana words
//   dicbuild loanword-match INDEXFILE KATAKANA...  the matcher's answer and best candidates for each word
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dicbuild/atomic_file.h"
#include "dicbuild/compile.h"
#include "dicbuild/edict.h"
#include "dicbuild/english.h"
#include "dicbuild/gendic.h"
#include "dicbuild/loanword.h"
#include "dicbuild/record.h"
#include "dicbuild/refbuild.h"
#include "dicbuild/source.h"
#include "dicbuild/textconv.h"
#include "dicbuild/wordnet.h"
#include "engine/jdc.h"

#ifndef DICBUILD_DATA_DIR
#define DICBUILD_DATA_DIR "data"
#endif

using namespace dicbuild;

namespace {

const char* const kUsage =
    "usage: dicbuild check SRC...\n"
    "       dicbuild import-edict [--lexfiles FILE] EDICT WORDNETDIR OUT.src\n"
    "       dicbuild gendic [--articles FILE] WORDNETDIR OUTDIR\n"
    "       dicbuild compile [--user|--readonly] SRC... OUTBASE\n"
    "       dicbuild refdic [--label TEXT] [--suffix S] EDICT WORDNETDIR OUTDIR\n"
    "       dicbuild eseg WORDNETDIR OUTBASE\n"
    "       dicbuild corpus EDICT INSTALLDIR ESEGBASE OUTBASE\n"
    "       dicbuild loanwords WORDNETDIR OUTDIR\n"
    "       dicbuild loanword-check [--half 0|1] [--wrong] EDICT INDEXFILE\n"
    "       dicbuild loanword-match INDEXFILE KATAKANA...\n";

const char* const kLicence =
    "The Japanese-English entries of the dictionary built from this source come\n"
    "from EDICT, the Japanese-English Electronic Dictionary files of the Electronic\n"
    "Dictionary Research and Development Group (EDRDG), used in conformance with\n"
    "the Group's licence: Creative Commons Attribution-ShareAlike (CC BY-SA 4.0),\n"
    "https://creativecommons.org/licenses/by-sa/4.0/ and\n"
    "https://www.edrdg.org/edrdg/licence.html . The built files are a derived work\n"
    "and are distributed under the same licence.\n"
    "\n"
    "Built from EDICT in this folder: the system dictionary jesys.jdc and jesys.idx;\n"
    "the reference dictionaries waei.wex, waei.wed, eiwa.ewx and eiwa.ewd; from\n"
    "EDICT's computing terms (compdic) waeicomp.wex, waeicomp.wed, eiwacomp.ewx and\n"
    "eiwacomp.ewd; the system examples corpus.cbx and corpus.cdt (EDICT's\n"
    "expressions).\n"
    "\n"
    "Semantic categories, countability and English word forms come from WordNet 3.0,\n"
    "Princeton University, under the WordNet licence (https://wordnet.princeton.edu/license-and-commercial-use).\n";

std::string dirOf(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? "." : (s == 0 ? "/" : path.substr(0, s));
}

bool readAll(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

double secondsSince(const timespec& t0) {
  timespec t1{};
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e9;
}

int check(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    std::vector<Entry> entries;
    ParseError err;
    if (!parseSourceFile(argv[i], entries, err)) {
      std::fprintf(stderr, "%s\n", err.text().c_str());
      status = 1;
      continue;
    }
    long senses = 0;
    for (const Entry& e : entries) senses += static_cast<long>(e.senses.size());
    // The records as a system dictionary would hold them: local ids in order
    // of first use, even record lengths, after the 4 zero bytes and the
    // 32,764-byte value-name record.
    auto context = std::make_unique<DicContext>();
    context->localCount = context->storedCount = 1;
    long long data = 4 + kJdcValueNameSize;
    std::vector<unsigned char> rec;
    std::string err2;
    for (const Entry& e : entries) {
      if (!encodeRecord(context.get(), e, rec, err2)) {
        std::fprintf(stderr, "%s:%d: %s\n", e.file.c_str(), e.line, err2.c_str());
        status = 1;
        continue;
      }
      data += static_cast<long long>(rec.size() + (rec.size() & 1));
    }
    std::printf("%s: %zu entries, %ld senses, records %.1f MB (%zu value names)%s\n", argv[i], entries.size(), senses,
                static_cast<double>(data) / (1024.0 * 1024.0), static_cast<size_t>(context->localCount - 1),
                data >= (1LL << 25) ? ", over the 32 MB a system dictionary can address" : "");
    if (data >= (1LL << 25)) status = 1;
  }
  return status;
}

int importEdict(int argc, char** argv) {
  std::string lexPath = std::string(DICBUILD_DATA_DIR) + "/wordnet_lexfiles.tsv";
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lexfiles") == 0 && i + 1 < argc) lexPath = argv[++i];
    else args.push_back(argv[i]);
  }
  if (args.size() != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  timespec t0{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  std::string err;
  LexfileTable lex;
  if (!lex.load(lexPath, err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  WordNet wn;
  if (!wn.load(args[1], err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  EnglishForms forms;
  forms.load(args[1]);
  EdictImporter imp(&wn, &lex, &forms);
  if (!imp.addFile(args[0], err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  std::vector<Entry> entries = imp.finish();
  std::string out;
  out += "# Generated by dicbuild import-edict from " + args[0] + "; do not edit.\n";
  if (!imp.report().attribution.empty()) out += "# EDICT: " + imp.report().attribution + "\n";
  out += "# Licence: CC BY-SA 4.0 (see EDICT.COPYING beside this file).\n";
  for (const Entry& e : entries) out += formatEntry(e) + "\n";
  std::string licence = kLicence;
  if (!imp.report().attribution.empty()) licence = "EDICT header: " + imp.report().attribution + "\n\n" + licence;
  if (!writeFilesAtomic({{args[2], out}, {dirOf(args[2]) + "/EDICT.COPYING", licence}}, err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  double secs = secondsSince(t0);
  std::printf("%s", imp.report().text().c_str());
  std::printf("written: %s (%.1f s)\n", args[2].c_str(), secs);
  return 0;
}

int gendic(int argc, char** argv) {
  std::string articlesPath = std::string(DICBUILD_DATA_DIR) + "/article_exceptions.txt";
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--articles") == 0 && i + 1 < argc) articlesPath = argv[++i];
    else args.push_back(argv[i]);
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string err, text;
  std::vector<ArticleException> articles;
  if (!readAll(articlesPath, text)) {
    std::fprintf(stderr, "dicbuild: %s: cannot be read\n", articlesPath.c_str());
    return 1;
  }
  if (!parseArticleExceptions(text, articlesPath, articles, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  WordNet wn;
  if (!wn.load(args[0], err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  EnglishForms forms;
  if (!forms.load(args[0])) {
    std::fprintf(stderr, "dicbuild: %s: no exception list (noun.exc, verb.exc, adj.exc) can be read\n", args[0].c_str());
    return 1;
  }
  mkdir(args[1].c_str(), 0755);  // an existing folder is fine
  GendicReport rep;
  std::vector<GendicEntry> entries = gendicEntries(forms, wn, articles, rep);
  if (!writeGendic(entries, args[1], rep, err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  std::printf("gendic: %ld entries in %ld blocks (nouns %ld, verbs %ld, adjectives %ld, pronouns %ld, article exceptions %ld)\n",
              rep.entries, rep.blocks, rep.nouns, rep.verbs, rep.adjectives, rep.pronouns, rep.articles);
  for (const auto& [reason, n] : rep.skipped) std::printf("  skipped, %s: %ld\n", reason.c_str(), n);
  return 0;
}

int compile(int argc, char** argv) {
  CompileOptions opt;
  opt.kind = JDC_KIND_SYSTEM;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--user") == 0) opt.kind = JDC_KIND_USER;
    else if (std::strcmp(argv[i], "--readonly") == 0) opt.kind = JDC_KIND_READONLY;
    else args.push_back(argv[i]);
  }
  if (args.size() < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  timespec t0{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  std::string out = args.back();
  args.pop_back();
  // Every source parses before anything is written.
  std::vector<Entry> entries;
  for (const std::string& src : args) {
    ParseError perr;
    if (!parseSourceFile(src, entries, perr)) {
      std::fprintf(stderr, "%s\n", perr.text().c_str());
      std::fprintf(stderr, "dicbuild: %s not built; the previous files are kept\n", out.c_str());
      return 1;
    }
  }
  CompileReport rep;
  std::string err;
  if (!compileDictionary(entries, out, opt, rep, err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    std::fprintf(stderr, "dicbuild: %s not built; the previous files are kept\n", out.c_str());
    return 1;
  }
  double secs = secondsSince(t0);
  std::printf("%s", rep.text().c_str());
  std::printf("written: %s.jdc, %s.idx (%.1f s)\n", out.c_str(), out.c_str(), secs);
  return 0;
}

// The reference dictionaries OUTDIR/waeiS and OUTDIR/eiwaS. Their titles name
// the source (LABEL, default EDICT) and its licence.
int refdic(int argc, char** argv) {
  std::string label = "EDICT", suffix;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--label") == 0 && i + 1 < argc) label = argv[++i];
    else if (std::strcmp(argv[i], "--suffix") == 0 && i + 1 < argc) suffix = argv[++i];
    else args.push_back(argv[i]);
  }
  if (args.size() != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  timespec t0{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  std::string err;
  std::vector<std::string> lines;
  WordNetSenses wn;
  if (!readEdictLines(args[0], lines, err) || !wn.load(args[1], err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  RefBuildOptions opt;
  opt.waeiTitle = "和英 " + label + " (CC BY-SA 3.0)";
  opt.eiwaTitle = "英和 " + label + " (CC BY-SA 3.0)";
  opt.stamp = static_cast<std::uint32_t>(buildTimeNow());
  RefBuildReport waei, eiwa;
  std::string waeiBase = args[2] + "/waei" + suffix, eiwaBase = args[2] + "/eiwa" + suffix;
  if (!buildReferenceDictionaries(lines, wn, waeiBase, eiwaBase, opt, waei, eiwa, err)) {
    std::fprintf(stderr, "dicbuild: %s\ndicbuild: %s and %s not built; the previous files are kept\n", err.c_str(),
                 waeiBase.c_str(), eiwaBase.c_str());
    return 1;
  }
  std::printf("%s%s", waei.text(waeiBase).c_str(), eiwa.text(eiwaBase).c_str());
  std::printf("written: %s.wex/.wed, %s.ewx/.ewd (%.1f s)\n", waeiBase.c_str(), eiwaBase.c_str(), secondsSince(t0));
  return 0;
}

int eseg(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  timespec t0{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  EsegReport rep;
  std::string err;
  if (!buildEseg(argv[2], argv[3], rep, err)) {
    std::fprintf(stderr, "dicbuild: %s\ndicbuild: %s not built; the previous files are kept\n", err.c_str(), argv[3]);
    return 1;
  }
  std::printf("%swritten: %s.skx/.skd (%.1f s)\n", rep.text().c_str(), argv[3], secondsSince(t0));
  return 0;
}

int corpus(int argc, char** argv) {
  if (argc != 6) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  timespec t0{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  std::vector<std::string> lines;
  std::string err;
  CorpusReport rep;
  if (!readEdictLines(argv[2], lines, err) ||
      !buildCorpus(lines, argv[3], argv[4], argv[5], static_cast<std::uint32_t>(buildTimeNow()), rep, err)) {
    std::fprintf(stderr, "dicbuild: %s\ndicbuild: %s not built; the previous files are kept\n", err.c_str(), argv[5]);
    return 1;
  }
  std::printf("%swritten: %s.cbx/.cdt (%.1f s)\n", rep.text().c_str(), argv[5], secondsSince(t0));
  return 0;
}

int loanwords(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  timespec t0{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  std::vector<LoanwordLemma> lemmas;
  std::string err;
  if (!readLoanwordLemmas(argv[2], lemmas, err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  LoanwordReport rep;
  const std::string text = loanwordIndexText(std::move(lemmas), rep);
  mkdir(argv[3], 0755);  // an existing folder is fine
  const std::string path = std::string(argv[3]) + "/" + kKanaIndexFile;
  if (!writeFileAtomic(path, text, err)) {
    std::fprintf(stderr, "dicbuild: %s\ndicbuild: %s not built; the previous file is kept\n", err.c_str(), path.c_str());
    return 1;
  }
  std::printf("loanwords: %ld words (%ld of two words) under %ld keys; %.1f MB\nwritten: %s (%.1f s)\n", rep.words,
              rep.twoWords, rep.rows, static_cast<double>(text.size()) / 1e6, path.c_str(), secondsSince(t0));
  return 0;
}

int loanwordCheck(int argc, char** argv) {
  int half = -1;
  bool wrong = false;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--half") == 0 && i + 1 < argc) half = std::atoi(argv[++i]) ? 1 : 0;
    else if (std::strcmp(argv[i], "--wrong") == 0) wrong = true;
    else args.push_back(argv[i]);
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<std::string> lines;
  std::string err;
  KanaIndex index;
  if (!readEdictLines(args[0], lines, err)) {
    std::fprintf(stderr, "dicbuild: %s\n", err.c_str());
    return 1;
  }
  if (!index.load(args[1])) {
    std::fprintf(stderr, "dicbuild: %s: no loanword index\n", args[1].c_str());
    return 1;
  }
  const LoanwordCheck c = checkLoanwords(lines, index, half);
  if (wrong)
    for (const std::string& w : c.wrong) std::printf("wrong: %s\n", w.c_str());
  auto percent = [](long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; };
  std::printf("katakana words with a one-word gloss: %ld; answered %ld, right %ld: precision %.1f%%, recall %.1f%%\n",
              c.entries, c.answered, c.right, percent(c.right, c.answered), percent(c.right, c.entries));
  return 0;
}

// The answer and the five cheapest candidates of each katakana word (UTF-8).
int loanwordMatch(int argc, char** argv) {
  if (argc < 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  KanaIndex index;
  if (!index.load(argv[2])) {
    std::fprintf(stderr, "dicbuild: %s: no loanword index\n", argv[2]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    std::string word;
    if (!utf8ToSjis(argv[i], word)) word.clear();
    KanaMatch m;
    std::printf("%s: %s", argv[i], index.match(word, &m) ? m.english.c_str() : "-");
    const std::vector<KanaMatch> all = index.candidates(word);
    for (size_t k = 0; k < all.size() && k < 5; ++k) std::printf("  %s %.2f", all[k].english.c_str(), all[k].cost);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string cmd = argv[1];
  if (cmd == "check") return check(argc, argv);
  if (cmd == "import-edict") return importEdict(argc, argv);
  if (cmd == "gendic") return gendic(argc, argv);
  if (cmd == "compile") return compile(argc, argv);
  if (cmd == "refdic") return refdic(argc, argv);
  if (cmd == "eseg") return eseg(argc, argv);
  if (cmd == "corpus") return corpus(argc, argv);
  if (cmd == "loanwords") return loanwords(argc, argv);
  if (cmd == "loanword-check") return loanwordCheck(argc, argv);
  if (cmd == "loanword-match") return loanwordMatch(argc, argv);
  std::fputs(kUsage, stderr);
  return 2;
}
