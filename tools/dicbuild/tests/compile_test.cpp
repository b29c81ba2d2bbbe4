// Sources compiled into .jdc/.idx pairs, opened by the engine and looked up:
// the dictionaries the engine starts with, their sizing, reproducibility, and
// failed builds that leave the previous files in place.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "dic_fixture.h"
#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "dicbuild/textconv.h"
#include "engine/dic.h"
#include "engine/idx.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/mor_lattice.h"
#include "wordnet_fixture.h"

namespace dicbuild {
namespace {

using test::ScratchDir;

// Runs dicbuild through the shell with both output streams sent to files in the scratch folder,
// then reads them back for the caller. A later call in the same folder overwrites stdout.txt and
// stderr.txt, so texts must be collected per run. The env text goes before the quoted program,
// where the shell takes NAME=value as a setting for that one command. Callers quote the paths
// inside args themselves.
int run(const std::string& args, const ScratchDir& dir, std::string* errText = nullptr, std::string* outText = nullptr,
        const std::string& env = "") {
  std::string cmd = env + " '" + test::binDir() + "/dicbuild' " + args + " >'" + dir.file("stdout.txt") + "' 2>'" +
                    dir.file("stderr.txt") + "'";
  int st = std::system(cmd.c_str());
  if (errText) *errText = test::readFile(dir.file("stderr.txt"));
  if (outText) *outText = test::readFile(dir.file("stdout.txt"));
  // system() gives a wait status, not an exit code, so it is unpacked here; -1 means the shell did
  // not exit normally.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Lists with -a so that names starting with a dot show up too; the tests search the text for files
// that must not be there.
std::string listing(const std::string& dir) {
  std::string out;
  FILE* p = popen(("ls -a '" + dir + "'").c_str(), "r");
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

// Parses source text held in memory. It uses EXPECT because an ASSERT macro returns from its
// function without a value, which does not compile in a function that returns one. The cast is
// needed because u8 literals are char8_t.
std::vector<Entry> parseText(const char8_t* utf8) {
  std::vector<Entry> out;
  ParseError err;
  EXPECT_TRUE(parseSourceText(reinterpret_cast<const char*>(utf8), "t.src", out, err)) << err.text();
  return out;
}

// What a dictionary form finds in the open dictionaries: "POS/TYPE items" of
// the first translation of the first sense, one line per record.
std::string lookUp(const char* sjis) {
  std::string form = sjis;
  std::vector<unsigned char> buffer(65536);
  std::string out;
  dicResetRecords();
  // The counter keeps the place in the search between calls: it starts at 0, each call moves it
  // on, and a null handle ends the loop.
  int counter = 0;
  while (RecHandle* h = dicFindEntry(-1, form.c_str(), static_cast<int>(form.size()), &counter)) {
    WordNode* n = nullptr;
    // A record that cannot be decoded adds no line, so it shows up as a missing line in the
    // comparison.
    if (!recToWordNode(h, buffer.data(), static_cast<int>(buffer.size()), &n) || !n) continue;
    // A negative part of speech marks a category record, which has its own form of line and no
    // inflection type to print.
    if (n->pos < 0) {
      out += "category " + std::string(n->english ? n->english : "") + "\n";
      continue;
    }
    // Kind 4 names the part of speech and kind 5 the inflection type, so 読む gives 動詞/マ行五段.
    out += test::codeText(4, n->pos) + "/" + test::codeText(5, n->type);
    // Both counts are checked before element 0 is read; a record without a sense or translation
    // yields its POS/TYPE alone.
    if (n->senseCount > 0 && n->senses[0].translationCount > 0)
      out += " " + test::wordsText(n->senses[0].translations[0]);
    out += "\n";
  }
  return out;
}

// The chain the installation runs, on the fixtures: EDICT sample and a small
// WordNet imported into "jesys", the base vocabulary into "viruz2", gendic
// beside them; the engine then opens them as its system dictionaries.
TEST(CompiledDictionaries, EngineOpensAndLooksThemUp) {
  ScratchDir t;
  test::MiniWordNet().writeTo(t.path);
  std::string euc;
  // The sample is kept as UTF-8 in the tree, while the importer reads EUC-JP, so it is converted
  // before being written out.
  ASSERT_TRUE(utf8ToEucjp(test::readFile(test::sourceDir() + "/data/edict_sample.txt"), euc));
  test::writeFile(t.file("edict"), euc);
  // The folder has to exist before gendic and compile run: a build into a missing folder fails.
  ASSERT_EQ(std::system(("mkdir -p '" + t.file("inst/sys") + "'").c_str()), 0);
  std::string err, out;
  // This step must come first, since it writes the jesys.src that is compiled below.
  ASSERT_EQ(run("import-edict '" + t.file("edict") + "' '" + t.path + "' '" + t.file("jesys.src") + "'", t, &err), 0)
      << err;
  ASSERT_EQ(run("gendic '" + t.path + "' '" + t.file("inst/sys") + "'", t, &err), 0) << err;
  ASSERT_EQ(run("compile '" + t.file("jesys.src") + "' '" + t.file("inst/sys/jesys") + "'", t, &err, &out), 0) << err;
  EXPECT_NE(out.find("entries read: "), std::string::npos) << out;
  // A build succeeds even when it leaves entries out, so the count is checked besides the exit
  // code.
  EXPECT_NE(out.find("entries skipped: 0"), std::string::npos) << out;
  ASSERT_EQ(run("compile '" + test::sourceDir() + "/data/base.src' '" + t.file("inst/sys/viruz2") + "'", t, &err, &out),
            0)
      << err;
  EXPECT_NE(out.find("entries skipped: 0"), std::string::npos) << out;

  ASSERT_EQ(dicOpenSystem(t.file("inst").c_str()), 1);
  struct Case {
    const char* word;
    const char* records;  // viruz2 (slot 18) first, then jesys
  };
  const Case cases[] = {
      {"読む", "動詞/マ行五段 [1] read/英動詞 [2]\n動詞/マ行五段 [1] read/英動詞 [2]\n"},
      {"食べる", "動詞/一段 [1] eat/英動詞 [2]\n動詞/一段 [1] eat/英動詞 [2]\n"},
      {"美しい", "形容詞/形容詞型 [1] be/英動詞 beautiful/英形容詞\n形容詞/形容詞型 [1] be/英動詞 beautiful/英形容詞\n"},
      {"本", "名詞/無活用 book/英名詞/可算\n名詞/無活用 book/英名詞/可算\n"},
      {"新聞", "名詞/無活用 newspaper/英名詞/可算\n名詞/無活用 newspaper/英名詞/可算\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(lookUp(c.word), c.records) << c.word;
  // Kana spellings are keys; the reading alone is not.
  EXPECT_NE(lookUp("よむ").find("read"), std::string::npos);
  EXPECT_NE(lookUp("ゆく").find("go"), std::string::npos);
  EXPECT_NE(lookUp("私").find("I/英人称代名詞"), std::string::npos) << lookUp("私");
  // なる with a から phrase: what the subject consists of.
  EXPECT_NE(lookUp("なる").find("[1] consist/英動詞 of/英前置詞 [2]"), std::string::npos) << lookUp("なる");

  // する comes from the dictionary under each stem its forms begin with; the
  // morphology reads every form as one verb of that word.
  ASSERT_GE(dicApplySpec("S"), 0);
  // From here the morphology takes its words from the dictionaries opened above.
  morSetDicHooks(morDictionaryHooks());
  struct Form {
    const char* text;
    const char* stem;
  };
  for (const Form& f : {Form{"した", "し"}, Form{"します", "し"}, Form{"しろ", "し"}, Form{"される", "さ"},
                        Form{"する", "す"}, Form{"すれば", "す"}, Form{"せよ", "せ"}, Form{"せずに", "せ"}}) {
    // The length is in bytes, the same unit as the phrase's start and end compared below.
    const int n = static_cast<int>(std::strlen(f.text));
    morSetText(f.text, n);
    ASSERT_EQ(start(0, n, 0), 0) << u8(f.text);
    MorphEndInfo end{};
    const PhraseNode* p = morBuildTree(&end);
    ASSERT_NE(p, nullptr) << u8(f.text);
    EXPECT_EQ(p->cls, 33) << u8(f.text);
    // The phrase must cover the whole form; a reading that stops after the stem would fail here.
    EXPECT_EQ(p->end - p->start, n) << u8(f.text);
    ASSERT_NE(p->word, nullptr) << u8(f.text);
    // The head is the stem the form begins with, not する itself: さ for される, せ for せずに.
    EXPECT_STREQ(p->word->head, f.stem) << u8(f.text);
    EXPECT_EQ(test::codeText(5, p->word->type), "サ変３") << u8(f.text);
  }
  // The hooks come off before the dictionaries close, so the morphology is not left pointing at
  // closed ones.
  morSetDicHooks(nullptr);
  dicCloseAll();

  // The probe shows the same records from the installation folder.
  std::string cmd = "WELM_HOME='" + t.path + "' '" + test::binDir() + "/engcli' lookup --spec S --install '" +
                    t.file("inst") + "' " + u8("読む") + " >'" + t.file("lookup.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string shown = test::readFile(t.file("lookup.txt"));
  EXPECT_NE(shown.find(u8("2 読 viruz2 rank 0\n  動詞/マ行五段: [1] read/英動詞 [2]\n")), std::string::npos) << shown;
  EXPECT_NE(shown.find(u8("best 読 viruz2")), std::string::npos) << shown;
}

TEST(CompiledDictionaries, SameSourceSameBytes) {
  ScratchDir t;
  std::string src = test::sourceDir() + "/data/base.src";
  std::string err;
  // Both builds get the same SOURCE_DATE_EPOCH because the build time is stored in the header;
  // with the clock instead, two runs could differ in those bytes.
  for (const char* name : {"a", "b"})
    ASSERT_EQ(run("compile '" + src + "' '" + t.file(name) + "'", t, &err, nullptr, "SOURCE_DATE_EPOCH=1700000000"), 0)
        << err;
  std::string a = test::readFile(t.file("a.jdc")), b = test::readFile(t.file("b.jdc"));
  // Guards the comparison below, which two empty or missing files would also pass.
  ASSERT_GT(a.size(), 1024u);
  // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(test::readFile(t.file("a.idx")) == test::readFile(t.file("b.idx")));
  EXPECT_TRUE(test::readFile(t.file("a.pfx")) == test::readFile(t.file("b.pfx")));
  uint32_t when = 0;
  hdrGetField(reinterpret_cast<const unsigned char*>(a.data()) + JDC_H_BUILDTIME, 4, 'i', &when);
  EXPECT_EQ(when, 1700000000u);
  // Plain char may be signed, so header bytes are widened as unsigned before they are compared.
  EXPECT_EQ(static_cast<unsigned char>(a[JDC_H_KIND]), JDC_KIND_SYSTEM);
  EXPECT_EQ(static_cast<unsigned char>(a[JDC_H_HALVING]), 1);
}

// A system dictionary gets its prefix index beside it, which the engine
// takes; a user dictionary, which changes as it is used, gets none.
TEST(CompiledDictionaries, SystemDictionariesComeWithTheirPrefixIndex) {
  ScratchDir t;
  std::string src = test::sourceDir() + "/data/base.src", err;
  ASSERT_EQ(run("compile '" + src + "' '" + t.file("sys") + "'", t, &err), 0) << err;
  // The source is the same as for the system build; only --user differs, so the missing .pfx comes
  // from that option.
  ASSERT_EQ(run("compile --user '" + src + "' '" + t.file("user") + "'", t, &err), 0) << err;
  EXPECT_GT(test::readFile(t.file("sys.pfx")).size(), 64u);
  EXPECT_EQ(listing(t.path).find("user.pfx"), std::string::npos) << listing(t.path);
  DicContext c;
  ASSERT_NE(jdcOpen(&c, t.file("sys").c_str(), "r", -1, 0, 0), nullptr);
  EXPECT_TRUE(jdcHasPrefixIndex(&c));
  jdcClose(&c);
}

TEST(CompiledDictionaries, IndexSizedForTheKeys) {
  EXPECT_EQ(indexSizeFor(10), kIdxDefaultSize);
  // The table gets about three slots for each key: for 300,000 keys more than 899,990, a margin of
  // 10 below the exact triple.
  EXPECT_GT(indexSizeFor(300000), 3 * 300000 - 10);
  EXPECT_TRUE(idxIsPrime(indexSizeFor(300000)));

  // A dictionary of more keys than the default table takes comfortably.
  std::vector<Entry> one = parseText(u8"本 ほん 名詞 : = book/E_N/C\n");
  std::vector<Entry> many;
  // Each copy gets a head and a key of its own, so 40,000 entries give 80,000 different keys.
  for (int i = 0; i < 40000; ++i) {
    Entry e = one[0];
    e.head = "W" + std::to_string(i);
    e.keys = {"K" + std::to_string(i)};
    many.push_back(e);
  }
  ScratchDir t;
  CompileOptions opt;
  opt.buildTime = 1;
  CompileReport rep;
  std::string err;
  ASSERT_TRUE(compileDictionary(many, t.file("big"), opt, rep, err)) << err;
  EXPECT_EQ(rep.written, 40000);
  EXPECT_EQ(rep.keys, 80000);
  EXPECT_GT(rep.indexSize, kIdxDefaultSize);
  auto c = std::make_unique<DicContext>();
  ASSERT_NE(jdcOpen(c.get(), t.file("big").c_str(), "r", -1, JDC_KIND_SYSTEM, 0), nullptr);
  // The size read back from the opened file must be the one the build reported.
  EXPECT_EQ(c->index.size, rep.indexSize);
  EXPECT_EQ(c->recordCount, 40000);
  for (int i : {0, 1, 17, 20000, 39999}) {
    for (const std::string& key : {"W" + std::to_string(i), "K" + std::to_string(i)}) {
      // The counter starts again at 0 for each key, so the search begins with the key's first
      // record.
      int counter = 0;
      recResetAll();
      RecHandle* h = jdcFindKey(c.get(), reinterpret_cast<const unsigned char*>(key.data()),
                                static_cast<int>(key.size()), &counter);
      ASSERT_NE(h, nullptr) << key;
      // The byte at JDC_R_HEAD holds the offset of the head text within the record. W17 and K17
      // must both lead to the record whose head is W17.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(h->bytes + h->bytes[JDC_R_HEAD])), "W" + std::to_string(i));
    }
  }
  jdcClose(c.get());
}

TEST(CompiledDictionaries, UnwritableEntriesAreSkippedAndCounted) {
  std::vector<Entry> es = parseText(u8"本 ほん 名詞 : = book/E_N/C\n新聞 しんぶん 名詞 : = newspaper/E_N/C\n");
  // The unknown category is set after parsing, so it is the record writer that meets it and not
  // the parser.
  es[1].senses[0].attr.feat = {"no-such-category"};
  ScratchDir t;
  CompileReport rep;
  std::string err;
  ASSERT_TRUE(compileDictionary(es, t.file("d"), CompileOptions{}, rep, err)) << err;
  EXPECT_EQ(rep.read, 2);
  EXPECT_EQ(rep.written, 1);
  // The map goes from reason to count: one reason, met once, which accounts for the two entries
  // read and one written.
  ASSERT_EQ(rep.skipped.size(), 1u);
  EXPECT_EQ(rep.skipped.begin()->second, 1);
  EXPECT_NE(rep.text().find("entries skipped: 1"), std::string::npos) << rep.text();
}

TEST(CompiledDictionaries, DataAreaStaysBelow32MB) {
  // 2,100 records of 16 KB: over the 32 MB that halved 24-bit offsets reach.
  std::vector<Entry> es = parseText(u8"本 ほん 名詞 : = book/E_N/C\n");
  Entry big = es[0];
  // The text alone makes 2,100 × 16,000 = 33,600,000 bytes, just over the limit of 33,554,432, so
  // fewer or shorter records could fit and the build would succeed.
  big.senses[0].translations[0].words[0].text = std::string(16000, 'x');
  std::vector<Entry> many(2100, big);
  for (size_t i = 0; i < many.size(); ++i) many[i].head = "B" + std::to_string(i);
  ScratchDir t;
  // Placeholder contents are enough here, since the test only asks whether the files are left
  // untouched.
  test::writeFile(t.file("d.jdc"), "old records");
  test::writeFile(t.file("d.idx"), "old index");
  CompileReport rep;
  std::string err;
  EXPECT_FALSE(compileDictionary(many, t.file("d"), CompileOptions{}, rep, err));
  EXPECT_NE(err.find("32 MB"), std::string::npos) << err;
  EXPECT_EQ(test::readFile(t.file("d.jdc")), "old records");
  EXPECT_EQ(test::readFile(t.file("d.idx")), "old index");
  EXPECT_EQ(listing(t.path).find(".tmp"), std::string::npos) << listing(t.path);
}

TEST(CompiledDictionaries, FailedBuildsKeepThePreviousDictionaries) {
  ScratchDir t;
  std::string src = t.file("v.src");
  test::writeFile(src, u8("本 ほん 名詞 : = book/E_N/C\n"));
  std::string err;
  ASSERT_EQ(run("compile '" + src + "' '" + t.file("viruz2") + "'", t, &err), 0) << err;
  // The bytes of the good build are kept for the comparison after the failures below.
  std::string jdc = test::readFile(t.file("viruz2.jdc")), idx = test::readFile(t.file("viruz2.idx")),
              pfx = test::readFile(t.file("viruz2.pfx"));

  // A malformed line: FILE:LINE and what was expected; nothing replaced.
  test::writeFile(src, u8("本 ほん 名詞 : = book/E_N/C\n\n読む よむ 動詞/マ行五段 : @が:名詞 = $3 read\n"));
  EXPECT_EQ(run("compile '" + src + "' '" + t.file("viruz2") + "'", t, &err), 1);
  EXPECT_NE(err.find(src + ":3: expected a case-slot number up to 1"), std::string::npos) << err;
  EXPECT_NE(err.find("previous files are kept"), std::string::npos) << err;
  // A source that cannot be read.
  EXPECT_EQ(run("compile '" + t.file("missing.src") + "' '" + t.file("viruz2") + "'", t, &err), 1);
  EXPECT_NE(err.find("missing.src:0: cannot be read"), std::string::npos) << err;
  // An output folder that does not exist.
  EXPECT_EQ(run("compile '" + test::sourceDir() + "/data/base.src' '" + t.file("no/such/viruz2") + "'", t, &err), 1);
  EXPECT_NE(err.find("cannot be created"), std::string::npos) << err;

  // An unreadable EDICT file stops the chain before the compile.
  EXPECT_EQ(run("import-edict '" + t.file("no-edict") + "' /usr/share/wordnet '" + t.file("jesys.src") + "'", t, &err), 1);
  EXPECT_NE(err.find("no-edict: cannot be read"), std::string::npos) << err;

  // Checked once after the failed runs, so damage by one of them would show here.
  EXPECT_TRUE(test::readFile(t.file("viruz2.jdc")) == jdc);
  EXPECT_TRUE(test::readFile(t.file("viruz2.idx")) == idx);
  EXPECT_TRUE(test::readFile(t.file("viruz2.pfx")) == pfx);
  EXPECT_EQ(listing(t.path).find(".tmp"), std::string::npos) << listing(t.path);
}

}  // namespace
}  // namespace dicbuild
