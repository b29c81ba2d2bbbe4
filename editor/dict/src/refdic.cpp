// Reference dictionary files (see refdic.h): collation, key forms, the data
// file and record parsing.
#include "dict/refdic.h"


#include <algorithm>
#include <cstring>
#include <optional>

#include "common/error_codes.h"
#include "common/wire.h"
#include "platform/fs.h"
#include "textlib/sjis.h"
#include "textlib/width.h"

namespace dict {

// Decodes in place by XORing each byte with the stored byte before it, the first with
// kRefScrambleSeed. The stored value is saved before p[i] is overwritten, because the next step
// needs the scrambled byte and not the decoded one.
void refUnscramble(std::uint8_t* p, std::size_t n) {
  std::uint8_t prev = kRefScrambleSeed;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t stored = p[i];
    p[i] = static_cast<std::uint8_t>(stored ^ prev);
    prev = stored;
  }
}

// Inverse of refUnscramble. The chain runs on the byte just written, so two equal plain bytes 41
// 41 become seed^41 and then the seed itself. It must start at the first byte of a record, since
// the seed applies there.
void refScramble(std::uint8_t* p, std::size_t n) {
  std::uint8_t prev = kRefScrambleSeed;
  for (std::size_t i = 0; i < n; ++i) prev = p[i] = static_cast<std::uint8_t>(p[i] ^ prev);
}

// Layout is two zero bytes, then type, text and NUL for each field, then a zero type byte as the
// end mark. {10, "ab"} gives 00 00 0A 61 62 00 00. A type of 0 or a NUL inside a text would end
// the record or field early when ReadRecord parses it.
std::string refBuildRecord(const std::vector<std::pair<int, std::string>>& fields) {
  std::string r(2, '\0');
  for (const auto& [type, text] : fields) {
    r.push_back(static_cast<char>(type));
    r += text;
    r.push_back('\0');
  }
  r.push_back('\0');
  return r;
}

// ---- collation ----

namespace {

// Kana by position 1..83 (index 0 unused), in the rows あ か さ た な は ま や ら わ.
constexpr std::uint8_t kPrimary[84] = {
    0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,                                  // あ
    5,  5,  6,  6,  7,  7,  8,  8,  9,  9,                                      // か
    10, 10, 11, 11, 12, 12, 13, 13, 14, 14,                                     // さ
    15, 15, 16, 16, 17, 17, 17, 18, 18, 19, 19,                                 // た
    20, 21, 22, 23, 24,                                                         // な
    25, 25, 25, 26, 26, 26, 27, 27, 27, 28, 28, 28, 29, 29, 29,                 // は
    30, 31, 32, 33, 34,                                                         // ま
    35, 35, 37, 37, 39, 39,                                                     // や
    40, 41, 42, 43, 44,                                                         // ら
    45, 45, 46, 48, 49, 50};                                                    // わ
// Tie-breaker among kana that share a kPrimary rank: は, ば and ぱ all have rank 25 and get 0, 1 and
// 2 here. Small kana sort after their full-size form.
constexpr std::uint8_t kSecondary[84] = {
    0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,           //
    0, 1, 0, 1, 0, 1, 0, 1, 0, 1,              //
    0, 1, 0, 1, 0, 1, 0, 1, 0, 1,              //
    0, 1, 0, 1, 1, 0, 2, 0, 1, 0, 1,           //
    0, 0, 0, 0, 0,                             //
    0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,  //
    0, 0, 0, 0, 0,                             //
    1, 0, 1, 0, 1, 0,                          //
    0, 0, 0, 0, 0,                             //
    1, 0, 0, 0, 0, 0};
// Vowel of each kana as 0, 2, 4, 6 or 8. Adding 1 gives the position of the small vowel (1, 3, 5,
// 7, 9), which is how Next spells out a long mark.
constexpr std::uint8_t kVowel[84] = {
    0, 0, 0, 2, 2, 4, 4, 6, 6, 8, 8,           //
    0, 0, 2, 2, 4, 4, 6, 6, 8, 8,              //
    0, 0, 2, 2, 4, 4, 6, 6, 8, 8,              //
    0, 0, 2, 2, 4, 4, 4, 6, 6, 8, 8,           //
    0, 2, 4, 6, 8,                             //
    0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8,  //
    0, 2, 4, 6, 8,                             //
    0, 0, 4, 4, 8, 8,                          //
    0, 2, 4, 6, 8,                             //
    0, 0, 2, 6, 8, 0};

// Bit 1: takes the voicing mark; bit 2: the semi-voicing mark.
int kanaMarks(unsigned pos) {
  switch (pos) {
    case 6: case 11: case 13: case 15: case 17: case 19: case 21: case 23:
    case 25: case 27: case 29: case 31: case 33: case 36: case 38: case 40:
      return 1;
    case 47: case 50: case 53: case 56: case 59:
      return 3;
    default:
      return 0;
  }
}

constexpr unsigned kLongMark = 0x815B, kVoiced = 0x814A, kSemiVoiced = 0x814B;
// One past the end of the 84-entry tables, so this position must be turned into a b-row kana
// before any table lookup.
constexpr unsigned kVuPos = 84;

bool isHiragana(unsigned c) { return c >= 0x829F && c <= 0x82F1; }
bool isKatakana(unsigned c) { return c >= 0x8340 && c <= 0x8396 && c != 0x837F; }
// Maps both scripts to the same position, so あ and ア are both 2. Katakana needs two offsets
// because 0x7F is not used as a trail byte: 0x837E gives 63 and 0x8380 gives 64.
unsigned kanaPos(unsigned c) {
  if (isHiragana(c)) return c - 0x829E;
  return c <= 0x837E ? c - 0x833F : c - 0x8340;
}
bool asciiAlnum(unsigned c) { return c < 128 && textlib::IsAsciiAlnum(static_cast<unsigned char>(c)); }
unsigned upper(unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

// Returns 0 without advancing at NUL or at byte 1, which sets off the homograph mark in keys, so
// reading again at the end stays at the end. Half-width kana are widened here so that later steps
// see one form. A lead byte directly before the NUL is returned as a single byte, which keeps the
// pointer from passing the terminator.
unsigned RefCollationIter::ReadChar() {
  unsigned char b = *p_;
  if (b == 0 || b == 1) return 0;
  if (textlib::IsSjisLeadByte(b) && p_[1] != 0) {
    unsigned c = b * 256u + p_[1];
    p_ += 2;
    return c;
  }
  ++p_;
  if (textlib::IsHalfWidthKana(b)) return textlib::ToFullWidthCode(b);
  return b;
}

// Folds a following voicing mark into the kana, so か + ゛ (11) becomes が (12) and は + ゜ (47)
// becomes ぱ (49). The result is at most 83, which lets callers index the tables without a check.
unsigned RefCollationIter::KanaPosition(unsigned pos) {
  const unsigned char* mark = p_;
  unsigned next = ReadChar();
  bool consumed = false;
  if (pos <= 83 && (kanaMarks(pos) & 1) && next == kVoiced) {
    pos = pos == 6 ? kVuPos : pos + 1;  // う + ゛ is ヴ
    consumed = true;
  } else if (pos <= 83 && (kanaMarks(pos) & 2) && next == kSemiVoiced) {
    pos += 2;
    consumed = true;
  }
  // With the mark taken, the rewind point moves past it, and the next character is fetched because
  // ヴ may combine with a small vowel.
  if (consumed) {
    mark = p_;
    next = ReadChar();
  }
  if (pos == kVuPos) {
    // ヴ with a small vowel reads as the b-row; alone, or with ォ, as ぶ.
    switch (next) {
      // These cases return without rewinding, so the small vowel is used up: ヴァ yields the single
      // position 48, ば.
      case 0x829F: case 0x8340: return 48;
      case 0x82A1: case 0x8342: return 51;
      case 0x82A3: case 0x8344: return 54;
      case 0x82A5: case 0x8346: return 57;
      case 0x82A7: return 60;
      default: break;
    }
    p_ = mark;
    return 54;
  }
  p_ = mark;  // the looked-ahead character is read again next time
  // Small ヵ and ヶ lie beyond the tables and both sort as か.
  if (pos == 85 || pos == 86) return 11;
  return pos;
}

// Yields one collation unit and its class, or false at the end with code and cls untouched. For
// kana the code is a table position; for the other classes it is a character code, so codes
// compare meaningfully only within matching classes.
bool RefCollationIter::Next(unsigned& code, int& cls) {
  unsigned c = ReadChar();
  if (c == 0) return false;
  // The flag is cleared up front so that a long mark counts as a vowel only directly after a kana
  // or another long mark.
  bool wasKana = lastKana_;
  lastKana_ = false;
  if (c < 128) {
    code = c;
    cls = asciiAlnum(c) ? kRefLetter : kRefOther;
    return true;
  }
  // In Shift-JIS the kanji start at 0x889F, so everything above this bound is classed as kanji.
  if (c > 0x889E) {
    code = c;
    cls = kRefKanji;
    return true;
  }
  if (c == kLongMark) {
    if (wasKana) {
      // カー becomes か plus small ぁ (position 1). It therefore ties with かあ on primary rank and
      // differs only in the secondary one.
      code = lastVowel_;
      cls = kRefKana;
      lastKana_ = true;
    } else {
      code = c;
      cls = kRefOther;
    }
    return true;
  }
  if (isHiragana(c) || isKatakana(c)) {
    unsigned pos = KanaPosition(kanaPos(c));
    code = pos;
    cls = kRefKana;
    lastKana_ = true;
    lastVowel_ = kVowel[pos] + 1u;
    return true;
  }
  // Full-width letters and digits are narrowed so that Ａ and A compare alike. Codes that narrow to
  // the half-width kana range, such as a stray voicing mark, are left as other characters.
  unsigned n = textlib::FullWidthToNarrowCode(static_cast<std::uint16_t>(c));
  if (n >= 0xA1 && n <= 0xDF) {
    code = c;
    cls = kRefOther;
  } else if (asciiAlnum(n)) {
    code = n;
    cls = kRefLetter;
  } else {
    code = c;
    cls = kRefOther;
  }
  return true;
}

namespace {
// Skips punctuation, spaces and symbols, so they have no influence on the Japanese order.
bool nextCounted(RefCollationIter& it, unsigned& code, int& cls) {
  while (it.Next(code, cls))
    if (cls != kRefOther) return true;
  return false;
}
}  // namespace

// Orders letters before kana before kanji, and a text before any longer text that begins with it.
// Letters ignore case, kana go by primary rank, and kanji go by character code.
int refCompareJapanese(const char* a, const char* b) {
  RefCollationIter ia(a), ib(b);
  int secondary = 0;
  for (;;) {
    unsigned ca = 0, cb = 0;
    int ka = 0, kb = 0;
    bool ha = nextCounted(ia, ca, ka), hb = nextCounted(ib, cb, kb);
    if (!ha) return hb ? -1 : secondary;
    if (!hb) return 1;
    if (ka == kRefLetter && kb == kRefLetter) {
      int d = static_cast<int>(upper(ca)) - static_cast<int>(upper(cb));
      if (d != 0) return d;
      continue;
    }
    if (ka == kRefKana) {
      if (kb == kRefLetter) return 1;
      if (kb == kRefKanji) return -1;
      int d = kPrimary[ca] - kPrimary[cb];
      if (d != 0) return d;
      // Only the first secondary difference is kept, and it decides only if both texts end
      // together. か against が gives -1, but かき against がか gives 1, because the later primary ranks
      // 6 and 5 outweigh it.
      if (secondary == 0) secondary = kSecondary[ca] - kSecondary[cb];
      continue;
    }
    if (kb == kRefKana) return ka == kRefKanji ? 1 : -1;
    // Reached by two kanji or by a letter and a kanji. A letter code is below 128, so plain code
    // order puts the letter first.
    if (ca != cb) return ca > cb ? 1 : -1;
  }
}

// Compares only ASCII letters and digits, ignoring case, so "co-op" equals "COOP". Both scans stop
// at NUL or byte 1, which makes homographs of one headword equal; the end counts as 0 and sorts
// first.
int refCompareEnglish(const char* a, const char* b) {
  auto pa = reinterpret_cast<const unsigned char*>(a);
  auto pb = reinterpret_cast<const unsigned char*>(b);
  auto skip = [](const unsigned char*& p) {
    while (*p > 1 && !asciiAlnum(*p)) ++p;
  };
  for (;;) {
    skip(pa);
    skip(pb);
    unsigned ca = *pa > 1 ? upper(*pa) : 0, cb = *pb > 1 ? upper(*pb) : 0;
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    if (ca == 0) return 0;
    ++pa;
    ++pb;
  }
}

// Calls Next directly, so leading punctuation is reported rather than skipped. The result is 0 for
// empty text, and isKanji may be null.
unsigned refFirstCharClass(const char* text, int* isKanji) {
  RefCollationIter it(text);
  unsigned code = 0;
  int cls = kRefOther;
  bool got = it.Next(code, cls);
  if (isKanji) *isKanji = got && cls == kRefKanji;
  return got ? code : 0;
}

// ---- entries ----

const char* RefDicPool::Add(const char* s, std::size_t n) {
  // A string never spans chunks: if it does not fit, the rest of the current chunk is left unused
  // and a new one of at least 1024 bytes begins. Existing chunks are never resized, so pointers
  // handed out earlier stay valid while the pool keeps them.
  if (used_ + n + 1 > cap_) {
    cap_ = std::max<std::size_t>(1024, n + 1);
    chunks_.push_back(std::make_unique<char[]>(cap_));
    used_ = 0;
  }
  char* at = chunks_.back().get() + used_;
  std::memcpy(at, s, n);
  at[n] = 0;
  used_ += n + 1;
  return at;
}

// Type 10 opens a new written form and type 15 gives the reading of the latest one, so field order
// matters. A reading that comes before any form is not attached to anything.
void RefDicEntry::AddField(int type, const char* text, std::size_t n) {
  const char* t = pool_.Add(text, n);
  if (type == 10) {
    forms_.push_back({t, nullptr});
  } else if (type == 15) {
    if (!forms_.empty()) forms_.back().reading = t;
  } else {
    fields_.push_back({type, t});
  }
  haveJoined_ = false;
}

// Builds the text once and caches it until the next AddField. The selected form comes first and
// the others keep their order: with A (reading x) and B, and B selected, the result is B/A《x》.
const std::string& RefDicEntry::GetJoinedForms() {
  if (haveJoined_) return joined_;
  joined_.clear();
  auto add = [this](const RefDicForm& f) {
    joined_ += f.text;
    if (f.reading) joined_ += std::string("《") + f.reading + "》";
  };
  if (!forms_.empty()) {
    std::size_t sel = std::min(selected_, forms_.size() - 1);
    add(forms_[sel]);
    for (std::size_t i = 0; i < forms_.size(); ++i)
      if (i != sel) {
        joined_ += "/";
        add(forms_[i]);
      }
  }
  haveJoined_ = true;
  return joined_;
}

// ---- CRefDic ----

namespace {
using common::getBE32;
using common::putBE32;
// ReadRecord rejects the whole record if a field has a type outside this list.
bool validType(int t) {
  switch (t) {
    case 10: case 15: case 20: case 30: case 40: case 50:
    case 55: case 60: case 65: case 70: case 80: case 90:
      return true;
    default:
      return false;
  }
}
}  // namespace

CRefDic::~CRefDic() = default;

// Closes what was open before mode_ changes, because Close uses the old mode to decide whether to
// write the header. The index is opened first, then the data file. Returns 0 or an error code,
// also kept in last_.
int CRefDic::Open(const std::string& base, int mode) {
  Close();
  mode_ = mode;
  const char* indexMode = mode == kCreate ? "w+" : mode == kUpdate ? "r+" : "r";
  // Existing files are found whatever the case of their extension.
  auto existing = [&](const char* ext) {
    std::optional<std::string> p = mode == kCreate ? std::nullopt : plat::resolveCase(base + ext);
    return p ? *p : base + ext;
  };
  int r = CRecordFile::Open(existing(indexExt_), indexMode);
  if (r != 0) return last_ = r;
  if (mode == kCreate) {
    if (data_.Create(base + dataExt_) != 0) return last_ = common::kErrFileOpen;
    // Writing the header at once reserves the first 256 bytes, so appended records come after it.
    return last_ = WriteHeader();
  }
  if (data_.OpenExisting(base + dataExt_, mode == kUpdate) != 0) return last_ = common::kErrFileOpen;
  std::uint8_t h[256];
  if (!data_.ReadAt(0, h, sizeof h)) return last_ = common::kErrFileRead;
  if (std::memcmp(h, "WXREFDIC", 8) != 0) return last_ = common::kErrFileFormat;
  major_ = h[12];
  minor_ = h[13];
  h16_ = getBE32(h + 16);
  h24_ = getBE32(h + 24);
  h28_ = getBE32(h + 28);
  // The title field may fill all 64 bytes without a NUL, hence the bounded length. It is then cut
  // to 63 bytes, the most that WriteHeader stores.
  title_.assign(reinterpret_cast<const char*>(h + 32), strnlen(reinterpret_cast<const char*>(h + 32), 64));
  if (title_.size() == 64) title_.resize(63);
  return last_ = 0;
}

// Changes only the fields in memory; Close writes them out unless the mode is kRead. Opening an
// existing dictionary replaces them with the values from its file.
void CRefDic::SetHeader(const std::string& title, int major, int minor, std::uint32_t records,
                        std::uint32_t headwords, std::uint32_t stamp) {
  title_ = title.substr(0, 63);
  major_ = major;
  minor_ = minor;
  h16_ = records;
  h24_ = headwords;
  h28_ = stamp;
}

// Always rewrites the full 256 bytes at offset 0, with big-endian numbers. Bytes that are not
// assigned here go out as zero, including the one that ends the title.
int CRefDic::WriteHeader() {
  std::uint8_t h[256] = {};
  std::memcpy(h, "WXREFDIC", 8);
  h[12] = static_cast<std::uint8_t>(major_);
  h[13] = static_cast<std::uint8_t>(minor_);
  putBE32(h + 16, h16_);
  putBE32(h + 24, h24_);
  putBE32(h + 28, h28_);
  std::memcpy(h + 32, title_.data(), std::min<std::size_t>(title_.size(), 63));
  return data_.WriteAt(0, h, sizeof h) ? 0 : common::kErrFileWrite;
}

int CRefDic::Close() {
  int r = 0;
  if (data_.IsOpen()) {
    if (mode_ != kRead) r = WriteHeader();
    // If the header could not be written, the data file is abandoned instead of closed normally.
    // The index is closed in either case, and the first error is the one returned.
    int c = r == 0 ? data_.Close(mode_ != kRead) : (data_.Abandon(), 0);
    if (r == 0) r = c;
  }
  int ri = CRecordFile::Close();
  return r != 0 ? r : ri;
}

// Takes an unscrambled record as built by refBuildRecord. The data is appended first because the
// index entry needs its offset.
int CRefDic::AddRecord(const std::string& key, int count, const std::string& plainRecord) {
  if (mode_ == kRead || !data_.IsOpen()) return last_ = common::kErrFileWrite;
  std::vector<std::uint8_t> rec(plainRecord.begin(), plainRecord.end());
  refScramble(rec.data(), rec.size());
  std::uint64_t at = 0;
  // Length and offset are passed to Insert as int, so the data file may not grow past 0x7FFFFFFF
  // bytes.
  if (data_.Size() + rec.size() > 0x7FFFFFFF || !data_.Append(rec.data(), rec.size(), &at))
    return last_ = common::kErrFileWrite;
  // The index key is the headword, a NUL and one count byte: "run" with count 2 is stored as 72 75
  // 6E 00 02. Find and ListKeyOf read the count from the byte after the NUL.
  std::string k = key;
  k.push_back('\0');
  k.push_back(static_cast<char>(std::clamp(count, 0, 255)));
  CRecordFile::Find(key.c_str());
  return last_ = Insert(k.data(), static_cast<int>(k.size()), static_cast<int>(rec.size()), static_cast<int>(at));
}

// Returns the stored count on an exact match, or 1 if the key carries no count byte. A miss
// returns 0 after stepping the index with Next, and errors are negative.
int CRefDic::Find(const char* headword) {
  int r = CRecordFile::Find(headword);
  if (r < 0) return last_ = r;
  if (r == 1) {
    if ((r = ReadKey()) < 0) return last_ = r;
    std::size_t n = std::strlen(key_.c_str());
    return last_ = n + 1 < key_.size() ? static_cast<unsigned char>(key_[n + 1]) : 1;
  }
  r = CRecordFile::Next();
  return last_ = r < 0 ? r : 0;
}

// Tries the capacity already at hand, at least 16 bytes, and retries once with the size GetKey
// reports. key_ keeps its full length, since the count byte lies behind an embedded NUL. On
// failure after a read it is cleared.
int CRefDic::ReadKey() {
  int n = static_cast<int>(std::max<std::size_t>(key_.capacity(), 16));
  key_.resize(static_cast<std::size_t>(n));
  int r = GetKey(&n, key_.data());
  if (r == common::kErrBufferTooSmall) {
    try {
      key_.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return last_ = common::kErrNoMemory;
    }
    r = GetKey(&n, key_.data());
  }
  if (r != 1) {
    key_.clear();
    return last_ = r < 0 ? r : common::kErrFileFormat;
  }
  key_.resize(static_cast<std::size_t>(n));
  return last_ = 0;
}

int CRefDic::ReadValue() {
  int len = 0, off = 0;
  if (GetValue(&len, &off) != 1 || off < 0) return last_ = common::kErrEntryNotFound;
  // The range is checked in 64 bits, where the sum cannot overflow, and before the resize, so a
  // damaged length does not lead to a huge allocation. Two bytes is the size of the record prefix
  // that ReadRecord skips.
  if (len < 2 || static_cast<std::uint64_t>(off) + static_cast<std::uint64_t>(len) > data_.Size())
    return last_ = common::kErrWordFormDictRead;
  try {
    rec_.resize(static_cast<std::size_t>(len));
  } catch (const std::bad_alloc&) {
    return last_ = common::kErrNoMemory;
  }
  if (!data_.ReadAt(static_cast<std::uint64_t>(off), rec_.data(), rec_.size()))
    return last_ = common::kErrWordFormDictRead;
  refUnscramble(rec_.data(), rec_.size());
  return last_ = 0;
}

// Loads the entry at the current index position, or returns null with the reason in last_. For 00
// 00 0A 61 62 00 00 it starts at 2, reads type 10 and the text "ab", moves to 6 and stops at the
// zero type.
std::unique_ptr<RefDicEntry> CRefDic::ReadRecord() {
  if (ReadKey() != 0 || ReadValue() != 0) return nullptr;
  auto e = std::make_unique<RefDicEntry>();
  std::size_t at = 2, n = rec_.size();
  for (;;) {
    if (at >= n) {
      last_ = common::kErrOther;  // no closing type byte
      return nullptr;
    }
    int type = rec_[at++];
    if (type == 0) break;
    // Searching only the bytes that remain keeps a field without its NUL from being read past the
    // record.
    const void* end = at < n ? std::memchr(rec_.data() + at, 0, n - at) : nullptr;
    if (!validType(type) || !end) {
      last_ = common::kErrOther;
      return nullptr;
    }
    std::size_t len = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (rec_.data() + at));
    e->AddField(type, reinterpret_cast<const char*>(rec_.data() + at), len);
    at += len + 1;
  }
  // Selects the form by which the entry was looked up, so GetJoinedForms lists it first. If no
  // form matches, the selection is left as it was.
  std::string display = ToDisplay(key_.c_str());
  for (std::size_t i = 0; i < e->Forms().size(); ++i)
    if (display == e->Forms()[i].text) {
      e->Select(i);
      break;
    }
  last_ = 0;
  return e;
}

// Puts the count in front as one character, '0' plus the count, so values above 9 give characters
// beyond the digits. With cutHomograph, a key of "bow", byte 1 and '2' with count 1 becomes
// "1bow". Returns an empty string if the key cannot be read.
std::string CRefDic::ListKeyOf(bool cutHomograph) {
  if (ReadKey() != 0) return {};
  std::string head(key_.c_str());
  std::size_t n = head.size();
  int count = n + 1 < key_.size() ? static_cast<unsigned char>(key_[n + 1]) : 1;
  if (cutHomograph && n >= 2 && head[n - 2] == '\x01') head.resize(n - 2);
  return std::string(1, static_cast<char>('0' + count)) + head;
}

// ---- the two kinds ----

std::string CEiwaDic::ToKey(const char* typed) {
  std::string k;
  auto p = reinterpret_cast<const unsigned char*>(typed);
  while (*p) {
    // Double-byte characters are tested first, because their second byte can equal '\\' or '[' and
    // must not be taken for one.
    if (textlib::IsSjisLeadByte(*p) && p[1]) {
      k.push_back(static_cast<char>(*p++));
      k.push_back(static_cast<char>(*p++));
    } else if (*p == '\\' && p[1]) {
      k.push_back(static_cast<char>(p[1]));
      p += 2;
    } else if (*p == '[') {
      k.push_back('\x01');
      if (p[1]) k.push_back(static_cast<char>(p[1]));
      break;
    } else {
      k.push_back(static_cast<char>(*p++));
    }
  }
  return k;
}

// Reverses the homograph part of ToKey: byte 1 and '2' at the end become "[2]". Other keys are
// returned unchanged.
std::string CEiwaDic::ToDisplay(const char* key) {
  std::string s(key);
  if (s.size() >= 2 && s[s.size() - 2] == '\x01') {
    s[s.size() - 2] = '[';
    s += "]";
  }
  return s;
}

// Skips the count character that ListKeyOf puts in front, so only the headwords are compared. An
// empty key is replaced by "" because stepping over its terminator would read out of bounds.
int CEiwaDic::CompareListKey(const std::string& a, const std::string& b) {
  return refCompareEnglish(a.empty() ? "" : a.c_str() + 1, b.empty() ? "" : b.c_str() + 1);
}

// Same key layout as in CEiwaDic, but in the Japanese order.
int CWaeiDic::CompareListKey(const std::string& a, const std::string& b) {
  return refCompareJapanese(a.empty() ? "" : a.c_str() + 1, b.empty() ? "" : b.c_str() + 1);
}

}  // namespace dict
