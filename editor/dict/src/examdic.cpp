// Example dictionaries and the key index (see examdic.h).
#include "dict/examdic.h"


#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <unordered_set>

#include "common/error_codes.h"
#include "common/wire.h"
#include "platform/fs.h"

namespace dict {

namespace {

using common::getBE32;
using common::putBE32;
// Fixed ASCII test, independent of the locale. A NUL byte is not a space, so scans over C strings
// stop at the terminator.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

constexpr int kExamHeaderSize = 256;
// Fixed head of a record, six big-endian words: length at 0, a spare word at 4, then offsets of
// the Japanese text (8), key table (12), English text (16) and note (20). Offsets count from the
// start of the record.
constexpr std::uint32_t kRecHead = 24;
constexpr std::uint16_t kExamAppField = 256;

std::uint64_t hitKey(const ExamHit& h) {
  // Packs the pair into one value for hashing, offset in the high half. Going through uint32 first
  // stops a negative length from sign-extending over the offset bits. Offset 256 with length 40
  // becomes 0x0000010000000028.
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.offset)) << 32 | static_cast<std::uint32_t>(h.length);
}

}  // namespace

// Trims both ends and removes line breaks inside. With join, a break becomes one space unless its
// gap already had a space or break: "one\r\ntwo" gives "one two", and "one \ntwo" keeps its single
// space. Without join the first gives "onetwo".
std::string examNormalizeText(const std::string& text, bool join) {
  std::size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  std::string out;
  out.reserve(e - b);
  bool gapHasSpace = false, gapHasBreak = false;
  for (std::size_t i = b; i < e; ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (join && !gapHasSpace && !gapHasBreak) out.push_back(' ');
      gapHasBreak = true;
      continue;
    }
    bool space = c == ' ' || c == '\t' || c == '\v' || c == '\f';
    if (space) {
      gapHasSpace = true;
    } else {
      // An ordinary character ends the gap, so the next break is judged afresh.
      gapHasSpace = gapHasBreak = false;
    }
    out.push_back(c);
  }
  return out;
}

// ---- CExamDic ----

int CExamDic::CompareKey(const char* a, const char* b) {
  // Plain byte order, case-sensitive, reduced to -1, 0 or 1. The entries are ordered by this
  // comparison, so changing it would stop lookups from matching existing indexes.
  int c = std::strcmp(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Second half of opening a pair: the caller has already opened the index, so a failure here closes
// it again and leaves no half-open pair. Any mode other than "rb" opens the data file for writing.
int CExamDic::OpenData(const std::string& base, bool user, const char* mode) {
  user_ = user;
  if (data_.OpenExisting(base + (user ? ".cdu" : ".cdt"), std::strcmp(mode, "rb") != 0) != 0) {
    CRecordFile::Close();
    return common::kErrFileOpen;
  }
  std::uint8_t h[kExamHeaderSize] = {};
  // The header is informative here: failing to read it does not fail the open.
  if (data_.ReadAt(0, h, sizeof h)) {
    version_ = h[4];
    second_ = h[5];
    created_ = getBE32(h + 128);
  }
  return 0;
}

int CExamDic::OpenExisting(const std::string& base, bool user, bool update) {
  Close();
  std::string idx = base + ".cbx";
  // The name is replaced only when a match is found; otherwise the name as built goes to Open,
  // which reports the failure.
  if (auto p = plat::resolveCase(idx)) idx = *p;
  // In update mode the index's lock (held to Close) keeps other writers of the pair out.
  int r = CRecordFile::Open(idx, update ? "r+" : "r");
  if (r != 0) return r;
  // AddRecord refuses to work without this flag, and Close passes it on to the data file.
  writable_ = update;
  return OpenData(base, user, update ? "r+b" : "rb");
}

int CExamDic::Create(const std::string& base, bool user, std::uint32_t stamp) {
  Close();
  SetAppField(kExamAppField);
  int r = CRecordFile::Open(base + ".cbx", "w+");
  if (r != 0) return r;
  user_ = user;
  writable_ = true;
  if (data_.Create(base + (user ? ".cdu" : ".cdt")) != 0) {
    CRecordFile::Close();
    return common::kErrFileOpen;
  }
  // Bytes 4 and 5 are the two values OpenData reads back, and the creation time sits at byte 128.
  // Records follow the 256-byte header, so no valid record offset is below 256.
  std::uint8_t h[kExamHeaderSize] = {'L', 'K', 'C', 'P', 1, 0};
  // A stamp of 0 means the current time; any other value is stored as given.
  created_ = stamp ? stamp : static_cast<std::uint32_t>(std::time(nullptr));
  putBE32(h + 128, created_);
  version_ = 1;
  second_ = 0;
  return data_.WriteAt(0, h, sizeof h) ? 0 : common::kErrFileWrite;
}

int CExamDic::Close() {
  // The appended records reach the disk before the index that points at them.
  int r = data_.Close(writable_);
  // The index is closed even when closing the data file failed; the data file's error is the one
  // reported.
  int ri = CRecordFile::Close();
  writable_ = false;
  return r != 0 ? r : ri;
}

// Appends one record holding the texts and all keys, then adds one index entry per key, each
// pointing at that same record. Returns the number of distinct keys, or a negative error. Needs a
// pair opened for update or just created.
int CExamDic::AddRecord(const std::string& japanese, const std::string& english, const char* note,
                        const std::vector<std::string>& keys, const std::vector<std::string>& extraKeys) {
  if (!data_.IsOpen() || !writable_) return common::kErrFileWrite;
  std::string noteText;
  if (note) {
    const char* p = note;
    for (;;) {
      if (isSpace(*p)) ++p;
      else if (std::strncmp(p, "　", 2) == 0) p += 2;
      else break;
    }
    noteText = examNormalizeText(p, true);
  }
  std::vector<std::string> table;
  for (const std::string& k : keys)
    if (!k.empty() && std::find(table.begin(), table.end(), k) == table.end()) table.push_back(k);
  // Tested before the extra keys are added, so extra keys alone cannot carry a record. Keys {"",
  // "go"} with extras {"go", "went"} give the table go, went.
  if (table.empty()) return common::kErrBadArgument;
  for (const std::string& k : extraKeys)
    if (!k.empty() && std::find(table.begin(), table.end(), k) == table.end()) table.push_back(k);
  // Japanese lines are joined without a space, English lines with one.
  std::string ja = examNormalizeText(japanese, false), en = examNormalizeText(english, true);
  // One slot more than there are keys: the zero left in the last slot ends the table for
  // ReadRecordAt. Two keys take 24 + 12 bytes, so the first text starts at 36.
  std::vector<std::uint8_t> rec(kRecHead + 4 * (table.size() + 1), 0);
  std::vector<std::uint32_t> keyAt;
  // Adds a NUL-terminated text and returns its offset within the record.
  auto append = [&rec](const std::string& s) {
    std::uint32_t at = static_cast<std::uint32_t>(rec.size());
    rec.insert(rec.end(), s.begin(), s.end());
    rec.push_back(0);
    return at;
  };
  for (std::size_t i = 0; i < table.size(); ++i) putBE32(rec.data() + kRecHead + 4 * i, append(table[i]));
  std::uint32_t jaAt = append(ja), enAt = append(en), noteAt = noteText.empty() ? 0 : append(noteText);
  // The stored length leaves out its own four bytes. One key "go", texts "AB" and "Go." and no
  // note: key at 32, texts at 35 and 38, 42 bytes in all, so 38 is stored. A note offset of 0
  // means no note, since no text can start inside the head.
  putBE32(rec.data() + 0, static_cast<std::uint32_t>(rec.size() - 4));
  putBE32(rec.data() + 8, jaAt);
  putBE32(rec.data() + 12, kRecHead);
  putBE32(rec.data() + 16, enAt);
  putBE32(rec.data() + 20, noteAt);
  // System dictionaries are scrambled after the length word, which stays readable; user
  // dictionaries are stored plain. This must come after all fields are filled in, and ReadRecordAt
  // makes the same distinction.
  if (!user_) refScramble(rec.data() + 4, rec.size() - 4);
  std::uint64_t at = 0;
  // The index holds offsets as signed 32-bit values, so the file may not grow past that range. The
  // record is appended before any entry that refers to it.
  if (data_.Size() + rec.size() > 0x7FFFFFFF || !data_.Append(rec.data(), rec.size(), &at))
    return common::kErrFileWrite;
  std::int32_t offset = static_cast<std::int32_t>(at);
  for (const std::string& k : table) {
    // Finding the key already present is no error, because many examples can share a key. The key
    // length passed to Insert includes the NUL.
    if (CRecordFile::Find(k.c_str()) < 0) return common::kErrFileRead;
    int r = Insert(k.c_str(), static_cast<int>(k.size()) + 1, static_cast<int>(rec.size()), offset);
    if (r != 0) return r;
  }
  return static_cast<int>(table.size());
}

// Walks the run of entries equal to key, calling f for each until f returns false. The index is
// positioned on the entry during the call, which is what lets DeleteRecord delete from inside f.
// Returns 0 when the key is absent or the walk ends normally, negative on an index error.
template <class F>
int CExamDic::ForEachMatch(const std::string& key, F f) {
  int r = CRecordFile::Find(key.c_str());
  if (r < 0) return r;
  if (r == 0) return 0;
  do {
    const char* k = CurrentKey();
    if (!k || std::strcmp(k, key.c_str()) != 0) break;
    int len = 0, off = 0;
    GetValue(&len, &off);
    if (off >= 0 && !f(ExamHit{off, len})) return 0;
  } while ((r = CRecordFile::Next()) == 1);
  return r < 0 ? r : 0;
}

// Finds the records that carry every key: the first key's hits are narrowed by each further key.
// The result is in reverse index order of the last key scanned.
std::vector<ExamHit> CExamDic::Search(const std::vector<std::string>& keys) {
  std::vector<ExamHit> list;
  if (!IsOpen() || keys.empty()) return list;
  ForEachMatch(keys[0], [&](const ExamHit& h) {
    list.push_back(h);
    return true;
  });
  std::reverse(list.begin(), list.end());  // each match went to the front
  for (std::size_t k = 1; k < keys.size() && !list.empty(); ++k) {
    std::unordered_set<std::uint64_t> on;
    on.reserve(list.size() * 2);
    for (const ExamHit& h : list) on.insert(hitKey(h));
    std::vector<ExamHit> next;
    ForEachMatch(keys[k], [&](const ExamHit& h) {
      // Erasing counts a hit once even if the index repeats it, and an empty set ends the scan
      // early. If A, B, C remain and the key yields B, D, C, then B and C survive, and the list
      // becomes C, B.
      if (on.erase(hitKey(h))) next.push_back(h);
      return !on.empty();
    });
    std::reverse(next.begin(), next.end());
    list.swap(next);
  }
  return list;
}

std::vector<ExamHit> CExamDic::ListAll() {
  // A record appears once per key in the index; the set reduces these to one hit each and sorts
  // them by offset, which is the order they were appended.
  std::set<std::pair<std::int32_t, std::int32_t>> seen;
  for (int r = First(); r == 1; r = CRecordFile::Next()) {
    int len = 0, off = 0;
    GetValue(&len, &off);
    if (off >= 0) seen.insert({off, len});
  }
  std::vector<ExamHit> v;
  for (const auto& [off, len] : seen) v.push_back({off, len});
  return v;
}

// Reads and checks one record, returning null when the hit lies outside the file or a needed text
// is broken. The smallest length accepted, 28, is the head plus the slot that ends an empty key
// table.
std::unique_ptr<ExamEntry> CExamDic::ReadRecordAt(const ExamHit& hit) {
  if (!data_.IsOpen() || hit.offset < kExamHeaderSize || hit.length < static_cast<std::int32_t>(kRecHead + 4) ||
      static_cast<std::uint64_t>(hit.offset) + static_cast<std::uint64_t>(hit.length) > data_.Size())
    return nullptr;
  rec_.resize(static_cast<std::size_t>(hit.length));
  if (!data_.ReadAt(static_cast<std::uint64_t>(hit.offset), rec_.data(), rec_.size())) return nullptr;
  // Must run before any field past the length word is read.
  if (!user_) refUnscramble(rec_.data() + 4, rec_.size() - 4);
  const std::uint32_t n = static_cast<std::uint32_t>(rec_.size());
  // A text of the record: inside it and NUL-terminated there.
  auto text = [&](std::uint32_t at) -> const char* {
    if (at < kRecHead || at >= n || !std::memchr(rec_.data() + at, 0, n - at)) return nullptr;
    return reinterpret_cast<const char*>(rec_.data() + at);
  };
  auto e = std::make_unique<ExamEntry>();
  e->length = getBE32(rec_.data());
  e->word4 = getBE32(rec_.data() + 4);
  const char* ja = text(getBE32(rec_.data() + 8));
  const char* en = text(getBE32(rec_.data() + 16));
  std::uint32_t noteAt = getBE32(rec_.data() + 20);
  const char* note = noteAt ? text(noteAt) : nullptr;
  // A zero note offset means there is no note, while a nonzero one that leads to no valid text
  // rejects the record.
  if (!ja || !en || (noteAt && !note)) return nullptr;
  e->japanese = e->pool.Add(ja, std::strlen(ja));
  e->english = e->pool.Add(en, std::strlen(en));
  if (note) e->note = e->pool.Add(note, std::strlen(note));
  for (std::uint32_t at = getBE32(rec_.data() + 12); at + 4 <= n; at += 4) {
    std::uint32_t k = getBE32(rec_.data() + at);
    if (k == 0) break;
    const char* key = text(k);
    if (!key) return nullptr;
    e->keys.push_back(e->pool.Add(key, std::strlen(key)));
  }
  return e;
}

// Removes the index entries that lead to the record, taking the keys from the record itself. The
// record's bytes stay in the data file, so other offsets remain valid.
int CExamDic::DeleteRecord(const ExamHit& hit) {
  std::unique_ptr<ExamEntry> e = ReadRecordAt(hit);
  if (!e) return common::kErrWordFormDictRead;
  int result = 0;
  for (const char* key : e->keys) {
    // Step through the key's own entries only: the first unequal key ends the
    // search, so a key the index lacks is reported instead of looped over.
    bool done = false;
    int deleted = 0;
    int r = ForEachMatch(key, [&](const ExamHit& h) {
      // Other examples under the same key are passed over; only the entry with this offset and
      // length is deleted.
      if (!(h == hit)) return true;
      deleted = Delete();
      done = true;
      return false;
    });
    if (r < 0) return r;
    if (deleted < 0) return deleted;
    // A missing entry does not stop the loop, so the remaining keys are still removed before the
    // error is returned.
    if (!done && result == 0) result = common::kErrEntryNotFound;
  }
  return result;
}

// ---- CExamDicSet ----

int CExamDicSet::OpenSystem(const std::string& base) {
  systemBase_ = base;
  return system_.OpenRead(base, false);
}

void CExamDicSet::CloseSystem() {
  system_.Close();
  systemHits_.clear();
}

int CExamDicSet::OpenUser(const std::string& base) {
  userBase_ = base;
  int r = user_.OpenRead(base, true);
  // A missing pair is made anew; examples whose index alone is lost are
  // kept rather than written over.
  if (r == common::kErrFileOpen && !plat::fileExists(base + ".cdu")) {
    r = user_.Create(base, true);
    // The new pair is closed and opened again read-only, the state the user dictionary is kept in
    // between changes.
    int c = user_.Close();
    if (r == 0) r = c;
    if (r == 0) r = user_.OpenRead(base, true);
  }
  return r;
}

void CExamDicSet::CloseUser() {
  user_.Close();
  userHits_.clear();
}

// Replaces both result lists and rewinds NextResult. The count includes hits whose record may turn
// out unreadable, so NextResult can yield fewer.
int CExamDicSet::Search(const std::vector<std::string>& keys) {
  systemHits_ = system_.IsOpen() ? system_.Search(keys) : std::vector<ExamHit>{};
  userHits_ = user_.IsOpen() ? user_.Search(keys) : std::vector<ExamHit>{};
  systemCursor_ = userCursor_ = 0;
  return static_cast<int>(systemHits_.size() + userHits_.size());
}

// Lists user examples alone, all of them when no keys are given. DeleteUser takes its row numbers
// from this list or from the last Search.
int CExamDicSet::ListUser(const std::vector<std::string>& keys) {
  systemHits_.clear();
  userHits_.clear();
  if (user_.IsOpen()) userHits_ = keys.empty() ? user_.ListAll() : user_.Search(keys);
  systemCursor_ = userCursor_ = 0;
  return static_cast<int>(userHits_.size());
}

// Hands out user examples first, then system ones, skipping records that cannot be read. Null
// means both lists are used up.
std::unique_ptr<ExamEntry> CExamDicSet::NextResult() {
  while (userCursor_ < userHits_.size()) {
    if (auto e = user_.ReadRecordAt(userHits_[userCursor_++])) return e;
  }
  while (systemCursor_ < systemHits_.size()) {
    if (auto e = system_.ReadRecordAt(systemHits_[systemCursor_++])) return e;
  }
  return nullptr;
}

// Reopens the user pair for update, adds the example and goes back to read-only, even after a
// failure, so searching can go on. The current hit list is not refreshed; its offsets still hold
// because records are only appended.
int CExamDicSet::Register(const std::string& japanese, const std::string& english, const char* note,
                          const std::vector<std::string>& keys, const std::vector<std::string>& extraKeys) {
  user_.Close();
  int r = user_.OpenUpdate(userBase_, true);
  if (r == 0) {
    int added = user_.AddRecord(japanese, english, note, keys, extraKeys);
    r = added < 0 ? added : 0;
  }
  int c = user_.Close();
  if (r == 0) r = c;
  int o = user_.OpenRead(userBase_, true);
  return r != 0 ? r : o;
}

// n is a row of the current user hit list. Returns the number of rows left: deleting row 1 of 3
// gives 2, and the old row 2 becomes row 1.
int CExamDicSet::DeleteUser(int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= userHits_.size()) return common::kErrBadArgument;
  ExamHit hit = userHits_[static_cast<std::size_t>(n)];
  user_.Close();
  int r = user_.OpenUpdate(userBase_, true);
  if (r == 0) r = user_.DeleteRecord(hit);
  // The row also goes when some index entry was already missing, though that error is still
  // returned.
  if (r == 0 || r == common::kErrEntryNotFound) userHits_.erase(userHits_.begin() + n);
  int c = user_.Close();
  if (r == 0) r = c;
  int o = user_.OpenRead(userBase_, true);
  userCursor_ = 0;
  if (r != 0) return r;
  return o != 0 ? o : static_cast<int>(userHits_.size());
}

// ---- the key index module ----

namespace {

// Index whose lookups ignore ASCII case, unlike the example dictionaries.
class KeyIndexFile : public CRecordFile {
 public:
  ~KeyIndexFile() override { Close(); }
  int CompareKey(const char* a, const char* b) override { return keyCompare(a, b); }
};

// The module's state: the index pair and its names.
struct KeyState {
  KeyIndexFile index;
  std::string skx, skd;
  std::FILE* skdFile = nullptr;
};
// One state for the whole program, built on first use; all the key functions work on it, so an
// open or close affects every caller.
KeyState& gKey() {
  static KeyState s;
  return s;
}

// Folds ASCII letters only; bytes of multibyte characters pass unchanged whatever the locale.
char lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(const char* s) {
  std::string r(s);
  for (char& c : r) c = lowerByte(c);
  return r;
}

constexpr int kKeyWordMax = 32;    // words this long or longer are keys as typed
constexpr std::size_t kKeyCut = 256;

}  // namespace

// Orders by lower-cased unsigned bytes, so "_" sorts before letters and bytes from 0x80 up sort
// last. "go" against "Goes" gives -1, because the NUL is compared with "e".
int keyCompare(const char* search, const char* stored) {
  for (;; ++search, ++stored) {
    unsigned char a = static_cast<unsigned char>(lowerByte(*search));
    unsigned char b = static_cast<unsigned char>(lowerByte(*stored));
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// Only stores the names, each at most 255 bytes; keyOpen reads them later, so a missing file shows
// up there.
int keySetIndexFiles(const char* skx, const char* skd) {
  if (!skx || !skd || std::strlen(skx) >= 256 || std::strlen(skd) >= 256) return -1;
  gKey().skx = skx;
  gKey().skd = skd;
  return 1;
}

// Opens both files or neither. Success is 1, not 0, so callers test for a negative result.
int keyOpen() {
  KeyState& k = gKey();
  if (k.skx.empty() || k.index.Open(k.skx, "r") != 0) return common::kErrFileOpen;
  std::string skd = k.skd;
  if (auto p = plat::resolveCase(skd)) skd = *p;
  k.skdFile = std::fopen(plat::toOsPath(skd).c_str(), "rb");
  if (!k.skdFile) {
    k.index.Close();
    return common::kErrFileOpen;
  }
  return 1;
}

int keyClose() {
  KeyState& k = gKey();
  int r = 1;
  if (k.index.Close() != 0) r = common::kErrFileClose;
  if (k.skdFile && std::fclose(k.skdFile) != 0) r = common::kErrFileClose;
  // Cleared so that a repeated call does not close the same stream twice.
  k.skdFile = nullptr;
  return r;
}

// Writes the base form of word to out. Returns its length when the index has the word, or 0 when
// it does not, with the lower-cased word in out. Both files must be open. If the entry for "Went"
// leads to the line "go\r\n", out gets "go" and the result is 2.
int keyLookupBase(const char* word, int capacity, char* out) {
  KeyState& k = gKey();
  std::string base;
  int found = 0;
  if (k.index.Find(word) == 1) {
    int len = 0, off = 0;
    k.index.GetValue(&len, &off);
    if (off < 0 || len < 0 || len > 4096 || std::fseek(k.skdFile, off, SEEK_SET) != 0)
      return common::kErrFileSeek;
    std::string line(static_cast<std::size_t>(len), '\0');
    std::size_t got = std::fread(line.data(), 1, line.size(), k.skdFile);
    // A short read is accepted, since the last line may end with the file; reading nothing where
    // bytes were expected is an error.
    if (got == 0 && len > 0) return common::kErrFileSeek;
    line.resize(got);
    // Lines end at LF or CR LF.
    std::size_t nl = line.find('\n');
    if (nl != std::string::npos) line.resize(nl);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    base = lowered(line.c_str());
    found = static_cast<int>(base.size());
  } else {
    base = lowered(word);
  }
  if (capacity < static_cast<int>(base.size()) + 1) return common::kErrBufferTooSmall;
  std::memcpy(out, base.c_str(), base.size() + 1);
  return found;
}

// Turns English text into distinct search keys, stored in list one after another, each
// NUL-terminated. length is the capacity on entry and the bytes used, without the final NUL, on
// return. Returns 1 if a word was cut, 0 if none was, negative on error with count and length 0.
// Opens and closes the index itself.
int keyExtractEnglish(const char* text, int* count, int* length, char* list) {
  int capacity = *length;
  *count = 0;
  *length = 0;
  if (capacity > 0) list[0] = 0;
  if (!text || !*text || capacity < 1) return 0;
  int r = keyOpen();
  if (r < 0) return r;
  int result = 0;
  std::string keys;  // blank-separated
  auto addUnique = [&](const std::string& w) {
    std::size_t from = 0;
    while (from <= keys.size()) {
      std::size_t to = keys.find(' ', from);
      if (to == std::string::npos) to = keys.size();
      // Whole keys are compared, so "go" is not taken for a duplicate of "gone".
      if (keys.compare(from, to - from, w) == 0 && to - from == w.size()) return 0;
      from = to + 1;
    }
    // Counts the joining blank and the final NUL: adding "fast" to "go home" needs 7 + 1 + 4 + 1 =
    // 13 bytes.
    std::size_t need = keys.size() + (keys.empty() ? 0 : 1) + w.size() + 1;
    if (need > static_cast<std::size_t>(capacity)) return static_cast<int>(common::kErrBufferTooSmall);
    if (!keys.empty()) keys.push_back(' ');
    keys += w;
    return 0;
  };
  // The full stop is not a separator, so "U.S." reaches the lookup whole; a sentence's final stop
  // is dealt with after the lookup.
  static const char kSeparators[] = " ()[]{}<>,;:?!\"\t\r\n";
  const char* p = text;
  while (*p) {
    while (*p && std::strchr(kSeparators, *p)) ++p;
    const char* start = p;
    while (*p && !std::strchr(kSeparators, *p)) ++p;
    if (p == start) break;
    std::string w(start, static_cast<std::size_t>(p - start));
    std::string key;
    if (w.size() >= kKeyWordMax) {
      if (w.size() > kKeyCut) {
        w.resize(kKeyCut);
        result = 1;
      }
      // Long words skip the lookup and keep their case.
      key = w;
    } else {
      std::string l = lowered(w.c_str());
      if (l == "a" || l == "an" || l == "the") continue;
      // Words here have at most 31 bytes, so a word copied back always fits with its NUL; a longer
      // base form gives kErrBufferTooSmall.
      char out[kKeyWordMax];
      r = keyLookupBase(w.c_str(), sizeof out, out);
      // The word is tried as typed first, so abbreviations in the index win. If "end." is unknown,
      // "end" is tried; a word of dots alone leaves an empty key and is skipped.
      if (r == 0 && !w.empty() && w.back() == '.') {
        std::string cut = w;
        while (!cut.empty() && cut.back() == '.') cut.pop_back();
        r = cut.empty() ? 0 : keyLookupBase(cut.c_str(), sizeof out, out);
        if (cut.empty()) out[0] = 0;
      }
      if (r < 0) {
        keyClose();
        return r;
      }
      key = out;
    }
    if (key.empty()) continue;
    if ((r = addUnique(key)) < 0) {
      keyClose();
      return r;
    }
  }
  keyClose();
  // Fits because addUnique kept room for the NUL, and an empty result needs one byte, which was
  // checked at the start.
  std::memcpy(list, keys.c_str(), keys.size() + 1);
  *length = static_cast<int>(keys.size());
  if (!keys.empty()) {
    *count = 1;
    // Each blank becomes the NUL that ends a key, so the number of keys is one more than the
    // number of blanks.
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (list[i] == ' ') {
        list[i] = 0;
        ++*count;
      }
  }
  return result;
}

}  // namespace dict
