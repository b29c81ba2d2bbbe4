// Dictionary sources compiled into a record file and its hash index (.jdc,
// .idx) through the engine's writers: recBuild for each record, jdcAppend to
// append it and index its keys.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "dicbuild/entry.h"

namespace dicbuild {

struct CompileOptions {
  int kind = 0;            // JDC_KIND_SYSTEM, JDC_KIND_USER or JDC_KIND_READONLY
  long long buildTime = -1;  // header field at offset 98; -1: SOURCE_DATE_EPOCH, else now
};

struct CompileReport {
  long read = 0;          // entries given
  long written = 0;       // records appended
  std::map<std::string, long> skipped;  // entries left out, by reason
  long keys = 0;          // index keys (head words and extra keys)
  int indexSize = 0;      // slots per index page
  long long dataBytes = 0;  // bytes of the data area
  int localValues = 0;    // local value ids used
  std::string text() const;  // the build report (UTF-8)
};

// The data area stays below 32 MB so that halved offsets fit in 24 bits and
// every index entry keeps its tag.
constexpr long long kMaxDataBytes = 1LL << 25;

// Slots per index page for a dictionary of `keys` keys: the default 75011, or
// a prime about three times the key count when that is larger.
int indexSizeFor(long keys);

// The build time a compile writes: SOURCE_DATE_EPOCH when it is set (and a
// number), else the current time.
long long buildTimeNow();

// Writes OUTBASE.jdc and OUTBASE.idx. Both are built under temporary names
// and renamed only when complete and read back; on failure (false, `err`)
// the previous files are untouched. Entries whose record cannot be written
// are skipped and counted by reason.
bool compileDictionary(const std::vector<Entry>& entries, const std::string& outBase, const CompileOptions& opt,
                       CompileReport& rep, std::string& err);

// Parses UTF-8 source text and compiles it into OUTBASE.jdc/.idx of the
// given kind with a fixed build time: "" on success, else the error text.
// For tests and tools that build small dictionaries from text.
std::string compileSourceText(const std::string& utf8, const std::string& outBase, int kind, long long buildTime);

}  // namespace dicbuild
