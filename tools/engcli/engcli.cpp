// engcli: a probe of the engine for the people who work on it. Thin over the
// engine's own functions; arguments and output are UTF-8 on the terminal
// (--sjis prints the engine's Shift-JIS bytes as they are).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/idx.h"
#include "engine/jdc.h"
#include "engine/num.h"
#include "engine/rec.h"
#include "engine/val.h"
#include "platform/sjis.h"
#include "shared.h"

namespace {

// Set by a --sjis that stands before the command name, and read only by out(). Arguments are
// converted by in() either way.
bool gRawSjis = false;

std::string in(const char* utf8) { return engcli::toSjis(utf8); }

// Written by length, so a zero byte inside the text does not end it.
void out(const std::string& sjis) {
  std::string text = gRawSjis ? sjis : plat::toUtf8(sjis);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Declared early because the commands above its body return it.
int usage();

// Every expression the recogniser finds in TEXT, a line each: span, English,
// category (with --all, the alternatives too).
int cmdNumbers(int argc, char** argv) {
  // "--all" is tested before "--", so "numbers -- --all" searches the text "--all" itself.
  bool all = argc > 0 && std::strcmp(argv[0], "--all") == 0;
  if (all) { --argc; ++argv; }
  if (argc > 0 && engcli::endsOptions(argv[0])) { --argc; ++argv; }
  if (argc < 1) return usage();
  // Static, to keep 64 KB off the stack.
  static char listing[65536];
  int n = numListExpressions(in(argv[0]).c_str(), listing, sizeof listing, all);
  if (n < 0) {
    std::fprintf(stderr, "numbers: error %d\n", n);
    return 1;
  }
  out(listing);
  return 0;
}

// Returns the exit status for wrong use, 2, so that a command can end with "return usage()"; work
// that fails gives 1.
int usage() {
  std::fputs(
      "usage: engcli [--sjis] COMMAND ...    (\"--\" ends a command's options: a TEXT may begin with \"-\")\n"
      "  schema                       the vocabulary schema (GetDictCode text)\n"
      "  hash KEY [SIZE]              index hash, first slot and tag of a key\n"
      "  dict create PATH [KIND]      new record file and index (kind 0 system, 1 user, 2 read-only)\n"
      "  dict add PATH HEAD [OPTIONS] append a record; options: --reading R, --key K (up to 6),\n"
      "                               --pos NAME, --type NAME, --value NAME, --string S, --number N\n"
      "  dict find PATH KEY           records carrying KEY, through the index\n"
      "  dict delete PATH KEY [OFFSET] delete the records carrying KEY (or only the one at OFFSET)\n"
      "  dict dump PATH               header and every record in file order\n"
      "  numbers [--all] TEXT         numeric, date, time and name expressions with their English\n"
      "  morph [OPTIONS] [TEXT]       the phrase chain of a sentence (see engcli morph --help)\n"
      "  segkeys [--full] [OPTIONS] [TEXT]  the dictionary keys of a text, a key a line\n"
      "  translate [OPTIONS] TEXT     a text through the translation pipeline as far as it is built\n"
      "  words [--sjis] [--install DIR] TEXT...  English of each text through word output and text assembly\n"
      "  prepare [OPTIONS] TEXT       the grid of positions and alternatives\n"
      "  spec DICTSPEC                put a DictSpec into force (\\t for TAB) and remember it\n"
      "  lookup [--spec DICTSPEC] [--install DIR] WORD\n"
      "                               every dictionary word at the start of WORD with its part of\n"
      "                               speech, type and English, and the winner\n",
      stderr);
  return 2;
}

// The buffer is sized by the engine's own figure, and only the bytes reported as used are printed.
int cmdSchema() {
  std::vector<char> buf(static_cast<size_t>(valSchemaSize()));
  int used = 0;
  if (valDumpSchema(buf.data(), static_cast<int>(buf.size()), &used) < 0) return 1;
  out(std::string(buf.data(), static_cast<size_t>(used)));
  return 0;
}

int cmdHash(int argc, char** argv) {
  if (argc < 1) return usage();
  std::string key = in(argv[0]);
  long size = argc > 1 ? std::strtol(argv[1], nullptr, 10) : kIdxDefaultSize;
  // A SIZE that is not a number parses as 0 and is turned away with the negative ones, since the
  // hash is divided by it below.
  if (size <= 0) return usage();
  uint32_t h = idxHash(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
  // The slot is the remainder of the hash by the size, and the tag the low seven bits of the
  // quotient. A hash of 100000 with size 300 gives slot 100 and quotient 333, so tag 77.
  std::printf("hash %u slot %u tag %u\n", h, h % static_cast<uint32_t>(size),
              (h / static_cast<uint32_t>(size)) & 127u);
  return 0;
}

// Takes a name or a number. The name is tried first, under a lookup mode that is put back at once
// so that later calls see the old one.
int valueId(const char* name, int* id) {
  int mode = valSetMode(1);
  const ValuePair* p = valFind(in(name).c_str());
  valSetMode(mode);
  if (p) {
    *id = p->def->id;
    return 0;
  }
  char* end = nullptr;
  long n = std::strtol(name, &end, 10);
  // The whole argument must be digits for a number: "12x" is refused, and so is an empty argument,
  // which parses as 0.
  if (end && !*end && n > 0 && n < kValueCount) {
    *id = static_cast<int>(n);
    return 0;
  }
  std::fprintf(stderr, "engcli: no value named %s\n", name);
  return -1;
}

// An id without a definition is shown as a bare number, so a record with unknown values can still
// be printed.
std::string valueLabel(int id) {
  const ValuePair* p = valGet(id);
  if (!p) return std::to_string(id);
  const char* name = p->def->jname[0] ? p->def->jname : p->def->cname;
  return std::string(name) + "(" + std::to_string(id) + ")";
}

// Reads a key up to its zero byte, but not beyond the record's used length or the key window. An
// offset that points into the record head gives an empty string.
std::string keyAt(const RecHandle* h, int at) {
  int limit = h->usedLen < kRecKeyWindow ? h->usedLen : kRecKeyWindow;
  std::string s;
  for (int i = at; at >= kRecHeadSize && i < limit && h->bytes[i]; ++i) s.push_back(static_cast<char>(h->bytes[i]));
  return s;
}

// Builds the whole record as one string and prints it at the end. A zero stream offset in the head
// is what marks a record as deleted.
void printRecord(RecHandle* h) {
  std::string line = std::to_string(h->offset) + (h->bytes[JDC_R_STREAM] ? "" : " deleted") + " head=" +
                     keyAt(h, h->bytes[JDC_R_HEAD]);
  if (h->bytes[JDC_R_READING]) line += " reading=" + keyAt(h, h->bytes[JDC_R_READING]);
  // The extra key offsets are packed from the front, so the first zero ends them.
  for (int i = 0; i < kRecMaxExtraKeys && h->bytes[JDC_R_KEYS + i]; ++i)
    line += " key=" + keyAt(h, h->bytes[JDC_R_KEYS + i]);
  // Records store part of speech and type as ids local to their dictionary; they are turned into
  // global ids before they can be named. A type byte of 0 means no type and is not translated.
  line += " pos=" + valueLabel(dicGlobalValueId(h, h->bytes[JDC_R_POS]));
  int type = h->bytes[JDC_R_TYPE] ? dicGlobalValueId(h, h->bytes[JDC_R_TYPE]) : VAL_IT_NONE;
  line += " type=" + valueLabel(type);
  line += " used=" + std::to_string(h->usedLen) + "\n";
  char text[2048];
  int n = 0;
  // What n holds depends on the kind returned: a value id, the byte length of the string in text,
  // or the number itself. A kind other than these ends the listing, as the place of the next item
  // is then unknown.
  for (int r = recNextValueLong(h, &n, text); r != REC_END; r = recNextValueLong(h, &n, text)) {
    if (r == REC_VALUE) line += "  value " + valueLabel(n) + "\n";
    else if (r == REC_STRING) line += "  string \"" + std::string(text, static_cast<size_t>(n)) + "\"\n";
    else if (r == REC_NUMBER) line += "  number " + std::to_string(n) + "\n";
    else {
      line += "  damaged value stream\n";
      break;
    }
  }
  out(line);
}

// Owns one dictionary context and closes it when destroyed, if it is open. cmdDict's create branch
// fills ctx directly, because it has to pass a kind.
struct Dict {
  DicContext ctx;
  bool open(const char* path, const char* modes) {
    if (!jdcOpen(&ctx, in(path).c_str(), modes, 0, 0, 1)) {
      std::fprintf(stderr, "engcli: cannot open dictionary %s\n", path);
      return false;
    }
    return true;
  }
  ~Dict() {
    if (ctx.open) jdcClose(&ctx);
  }
};

int cmdDict(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string sub = argv[0];
  const char* path = argv[1];
  // Static, so the destructor closes the dictionary at program exit, whichever return below is
  // taken.
  static Dict d;
  if (sub == "create") {
    // Without KIND a user dictionary is made. A KIND that is not a number reads as 0, a system
    // dictionary.
    int kind = argc > 2 ? std::atoi(argv[2]) : JDC_KIND_USER;
    if (kind < 0 || kind > 2) return usage();
    const std::string base = in(path);
    // A dictionary of that kind is opened instead; any other file of the
    // pair's names is left alone.
    if (jdcGetKind(base.c_str()) == kind) {
      // An existing dictionary counts as success, but only once it really opens: for update if it
      // is a user dictionary, else for reading.
      if (!d.open(path, kind == JDC_KIND_USER ? "u" : "r")) return 1;
      std::fprintf(stderr, "engcli: dictionary %s exists\n", path);
      return 0;
    }
    if (jdcPairExists(base.c_str())) {
      std::fprintf(stderr, "engcli: %s: a file of the pair exists and is not a dictionary of kind %d\n", path, kind);
      return 1;
    }
    if (!jdcOpen(&d.ctx, base.c_str(), "w", 0, kind, 1)) {
      std::fprintf(stderr, "engcli: cannot create dictionary %s\n", path);
      return 1;
    }
    // Closed here and not left to the destructor, so that a failed close shows in the exit status.
    return jdcClose(&d.ctx) < 0 ? 1 : 0;
  }
  if (sub == "add") {
    if (argc < 3) return usage();
    if (!d.open(path, "u")) return 1;
    RecSpec spec;
    spec.head = in(argv[2]);
    for (int i = 3; i < argc; ++i) {
      std::string opt = argv[i];
      // Each option of add takes a value, so one standing last is wrong use.
      if (i + 1 >= argc) return usage();
      const char* arg = argv[++i];
      int id = 0;
      if (opt == "--reading") spec.reading = in(arg);
      else if (opt == "--key") spec.extraKeys.push_back(in(arg));
      else if (opt == "--pos") {
        if (valueId(arg, &id) < 0) return 1;
        spec.pos = id;
      } else if (opt == "--type") {
        if (valueId(arg, &id) < 0) return 1;
        spec.type = id;
      } else if (opt == "--value") {
        // Values, strings and numbers go into one list, and the record keeps them in the order of
        // the command line.
        if (valueId(arg, &id) < 0) return 1;
        spec.items.push_back({VAL_TAG_VALUE, static_cast<unsigned>(id), ""});
      } else if (opt == "--string") spec.items.push_back({VAL_TAG_STRING, 0, in(arg)});
      else if (opt == "--number") spec.items.push_back({VAL_TAG_NUMBER, static_cast<unsigned>(std::strtoul(arg, nullptr, 10)), ""});
      else return usage();
    }
    std::vector<unsigned char> rec(65536);
    int n = recBuild(&d.ctx, spec, rec.data(), static_cast<int>(rec.size()));
    int offset = 0;
    // A record that could not be built has a negative length and is not appended.
    if (n < 0 || jdcAppend(&d.ctx, rec.data(), n, &offset) < 0) {
      std::fputs("engcli: record refused\n", stderr);
      return 1;
    }
    std::printf("added %d\n", offset);
    return 0;
  }
  if (sub == "find" || sub == "delete") {
    if (argc < 3) return usage();
    bool del = sub == "delete";
    if (!d.open(path, del ? "u" : "r")) return 1;
    std::string key = in(argv[2]);
    // -1 stands for no OFFSET: all records of the key go. An OFFSET is the number that find prints
    // at the start of a record.
    long only = argc > 3 ? std::strtol(argv[3], nullptr, 10) : -1;
    int counter = 0, count = 0;
    std::vector<int> doomed;
    // The counter carries the search from one hit to the next. Delete only gathers offsets here
    // and changes nothing until the search is over, so the index stays as it was while it is being
    // walked.
    while (RecHandle* h = jdcFindKey(&d.ctx, reinterpret_cast<const unsigned char*>(key.data()),
                                     static_cast<int>(key.size()), &counter)) {
      if (del) {
        if (only < 0 || h->offset == only) doomed.push_back(h->offset);
      } else {
        printRecord(h);
        ++count;
      }
      recSetCursor(h->bytes);
      recFree(h);
    }
    // All the key's records go as one change: a stop leaves all or none.
    if (del && !doomed.empty()) {
      if (jdcChangeCommit(&d.ctx, doomed) < 0) {
        std::fputs("engcli: delete failed\n", stderr);
        return 1;
      }
      count = static_cast<int>(doomed.size());
    }
    if (del) std::printf("deleted %d\n", count);
    else if (count == 0) std::puts("not found");
    // Nothing found or deleted gives status 1, so a script can tell without reading the output.
    return count > 0 ? 0 : 1;
  }
  if (sub == "dump") {
    if (!d.open(path, "r")) return 1;
    DicContext& c = d.ctx;
    std::printf("kind %d halving %d flag %d records %d origin %d value-names %d local-ids %d index-entries %d\n",
                c.kind, c.halving, c.flag, c.recordCount, c.dataOrigin, c.valueNameOffset, c.localCount - 1,
                c.index.liveCount);
    int next = 0;
    // jdcScan sets next to where the following record starts, and the walk ends when it returns
    // null. The record at valueNameOffset is passed over without a line, and the handles are reset
    // after each step.
    for (int off = kJdcValueNameOffset; RecHandle* h = jdcScan(&c, off, &next); off = next) {
      if (off != c.valueNameOffset) printRecord(h);
      recResetAll();
    }
    return 0;
  }
  return usage();
}

}  // namespace

int cmdSpec(int argc, char** argv);
int cmdLookup(int argc, char** argv);
int cmdMorph(int argc, char** argv);
int cmdSegKeys(int argc, char** argv);
int cmdTranslate(int argc, char** argv);
int cmdWords(int argc, char** argv);
int cmdPrepare(int argc, char** argv);
// Subcommands whose module may not be linked in yet.
int cmdParse(int argc, char** argv) __attribute__((weak));
// A weak function that is not linked in has a null address, which main tests before it calls.
int cmdQuery(int argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
  int i = 1;
  // Only the very first argument counts here; a --sjis after the command name is left to the
  // command.
  if (i < argc && std::strcmp(argv[i], "--sjis") == 0) {
    gRawSjis = true;
    ++i;
  }
  if (i >= argc) return usage();
  // The index steps past the name, so a command sees its own first argument as argv[0].
  std::string cmd = argv[i++];
  if (cmd == "schema") return cmdSchema();
  if (cmd == "hash") return cmdHash(argc - i, argv + i);
  if (cmd == "dict") return cmdDict(argc - i, argv + i);
  if (cmd == "numbers") return cmdNumbers(argc - i, argv + i);
  if (cmd == "morph") return cmdMorph(argc - i, argv + i);
  if (cmd == "segkeys") return cmdSegKeys(argc - i, argv + i);
  if (cmd == "translate") return cmdTranslate(argc - i, argv + i);
  if (cmd == "words") return cmdWords(argc - i, argv + i);
  if (cmd == "prepare") return cmdPrepare(argc - i, argv + i);
  // When the module is absent the test fails and the name falls through to the usage text, like an
  // unknown command.
  if (cmd == "parse" && cmdParse) return cmdParse(argc - i, argv + i);
  if (cmd == "query" && cmdQuery) return cmdQuery(argc - i, argv + i);
  // Checked here because cmdSpec and cmdLookup return 2 for missing arguments without printing
  // anything.
  if (cmd == "spec") return argc - i < 1 ? usage() : cmdSpec(argc - i, argv + i);
  if (cmd == "lookup") return argc - i < 1 ? usage() : cmdLookup(argc - i, argv + i);
  return usage();
}
