#include "dicbuild/compile.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dicbuild/record.h"
#include "dicbuild/source.h"
#include "dicbuild/textconv.h"
#include "engine/idx.h"
#include "engine/jdc.h"

namespace dicbuild {
namespace {

bool syncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void removeTemp(const std::string& base) {
  std::remove((base + ".jdc").c_str());
  std::remove((base + ".idx").c_str());
  std::remove((base + ".pfx").c_str());
}

// Opens what was written and checks that the header, the record count and the
// value names came back as written.
bool readBack(const std::string& base, int records, int localValues, std::string& err) {
  auto c = std::make_unique<DicContext>();
  if (!jdcOpen(c.get(), base.c_str(), "r", -1, JDC_KIND_SYSTEM, 0)) {
    err = "the dictionary just written cannot be opened";
    return false;
  }
  bool ok = c->recordCount == records && c->localCount == localValues;
  jdcClose(c.get());
  if (!ok) err = "the dictionary just written does not read back (record count or value names)";
  return ok;
}

}  // namespace

std::string CompileReport::text() const {
  long skippedTotal = 0;
  for (const auto& [reason, n] : skipped) skippedTotal += n;
  char line[256];
  std::string out;
  std::snprintf(line, sizeof line, "entries read: %ld\nentries written: %ld\nentries skipped: %ld\n", read, written,
                skippedTotal);
  out += line;
  for (const auto& [reason, n] : skipped) out += "  skipped, " + reason + ": " + std::to_string(n) + "\n";
  std::snprintf(line, sizeof line, "keys: %ld in an index of %d slots; data %.1f MB; %d local values\n", keys,
                indexSize, static_cast<double>(dataBytes) / (1024.0 * 1024.0), localValues);
  out += line;
  return out;
}

namespace {
// The size hint idxOpen takes for `keys` keys (0 for the default size).
int indexHint(long keys) {
  int hint = static_cast<int>(keys > 5000000 ? 10000000 : 2 * keys);
  return idxPrimeSize(hint) < kIdxDefaultSize ? 0 : hint;
}
}  // namespace

int indexSizeFor(long keys) { return idxPrimeSize(indexHint(keys)); }

long long buildTimeNow() {
  if (const char* s = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (end != s && *end == 0 && errno == 0 && v >= 0 && v <= 0xFFFFFFFFLL) return v;
  }
  return static_cast<long long>(::time(nullptr));
}

bool compileDictionary(const std::vector<Entry>& entries, const std::string& outBase, const CompileOptions& opt,
                       CompileReport& rep, std::string& err) {
  rep = CompileReport{};
  rep.read = static_cast<long>(entries.size());
  const std::string tmp = outBase + ".tmp" + std::to_string(::getpid());
  removeTemp(tmp);

  // Records first, into memory: each one's local values are numbered by the
  // context, so the encoding needs the open dictionary.
  auto c = std::make_unique<DicContext>();
  if (!jdcOpen(c.get(), tmp.c_str(), "w", -1, opt.kind, 0)) {
    err = tmp + ".jdc: cannot be created";
    removeTemp(tmp);
    return false;
  }
  auto fail = [&](const std::string& message) {
    err = message;
    jdcClose(c.get());
    removeTemp(tmp);
    return false;
  };

  std::vector<std::vector<unsigned char>> records;
  records.reserve(entries.size());
  long long data = 4 + kJdcValueNameSize;  // the zero word and the value-name record
  for (const Entry& whole : entries) {
    for (const Entry& e : recordEntries(whole)) {
      std::vector<unsigned char> rec;
      std::string why;
      if (!encodeRecord(c.get(), e, rec, why)) {
        size_t colon = why.find(": ");
        ++rep.skipped[colon == std::string::npos ? why : why.substr(colon + 2)];
        continue;
      }
      int keys = 1;
      for (int i = 0; i < kRecMaxExtraKeys && rec[JDC_R_KEYS + i]; ++i) ++keys;
      rep.keys += keys;
      data += static_cast<long long>(rec.size() + (rec.size() & 1));
      records.push_back(std::move(rec));
    }
  }
  if (data >= kMaxDataBytes)
    return fail("the records take " + std::to_string(data) + " bytes; a dictionary holds less than 32 MB");

  // The index sized for the keys (the reader takes the size from the header),
  // kept in memory and written once at the end.
  idxClose(&c->index);
  if (idxOpen(&c->index, tmp.c_str(), "w", indexHint(rep.keys), 1, 0) < 0)
    return fail(tmp + ".idx: cannot be created");
  rep.indexSize = c->index.size;

  long long when = opt.buildTime >= 0 ? opt.buildTime : buildTimeNow();
  hdrPutField(c->header + JDC_H_BUILDTIME, 4, 'i', static_cast<uint32_t>(when));
  c->headerDirty = 1;

  for (std::vector<unsigned char>& rec : records) {
    if (jdcAppend(c.get(), rec.data(), static_cast<int>(rec.size())) < 0)
      return fail(tmp + ": a record cannot be appended (disk full, or the index has no room)");
    ++rep.written;
  }
  rep.localValues = c->localCount;
  auto size = c->stream.size();
  rep.dataBytes = size ? static_cast<long long>(*size) - kJdcDataOrigin : 0;
  if (c->index.error) return fail(tmp + ".idx: the index cannot be written");
  int recordCount = c->recordCount;
  if (jdcClose(c.get()) < 0) {
    removeTemp(tmp);
    err = tmp + ".idx: the index cannot be written";
    return false;
  }
  if (!readBack(tmp, recordCount, rep.localValues, err) || !syncFile(tmp + ".jdc") || !syncFile(tmp + ".idx")) {
    if (err.empty()) err = tmp + ": cannot be synced to disk";
    removeTemp(tmp);
    return false;
  }
  // A system dictionary's prefix index is built from the pair as written.
  const bool prefixIndex = opt.kind == JDC_KIND_SYSTEM;
  if (prefixIndex && jdcWritePrefixIndex(tmp.c_str()) < 0) {
    removeTemp(tmp);
    err = tmp + ".pfx: the prefix index cannot be written";
    return false;
  }
  // The indexes go first: a reader that opens between the renames probes the
  // new index over the old records, and a look-up passes over every
  // candidate whose keys do not match; a prefix index that is not the pair's
  // is not used.
  if ((prefixIndex && std::rename((tmp + ".pfx").c_str(), (outBase + ".pfx").c_str()) != 0) ||
      std::rename((tmp + ".idx").c_str(), (outBase + ".idx").c_str()) != 0 ||
      std::rename((tmp + ".jdc").c_str(), (outBase + ".jdc").c_str()) != 0) {
    err = outBase + ": the built files cannot be renamed into place: " + std::strerror(errno);
    removeTemp(tmp);
    return false;
  }
  return true;
}

std::string compileSourceText(const std::string& utf8, const std::string& outBase, int kind, long long buildTime) {
  std::vector<Entry> entries;
  ParseError perr;
  if (!parseSourceText(utf8, outBase, entries, perr)) return perr.text();
  CompileOptions opt;
  opt.kind = kind;
  opt.buildTime = buildTime;
  CompileReport rep;
  std::string err;
  if (!compileDictionary(entries, outBase, opt, rep, err)) return err.empty() ? "compile failed" : err;
  return "";
}

}  // namespace dicbuild
