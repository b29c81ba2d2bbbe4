// The look-up service, the example look-up and the example collections (see
// lookup.h).
#include "dict/lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/error_codes.h"
#include "platform/fs.h"
#include "platform/hex.h"
#include "textlib/sjis.h"

namespace dict {

namespace {

constexpr int kKeyBufferSize = 8194;
// Limit in bytes, not characters; Query cuts longer input at a character boundary.
constexpr std::size_t kQueryMax = 1023;

const char* const kNoSystem = "【 例文システム辞書が開けません 】";
const char* const kNoUser = "【 例文ユーザ辞書が開けません 】";
const char* const kMore = "《次頁へ続く》";
const char* const kLast = "《次頁はありません》";

std::string format(const char* fmt, int a, int b, int c) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

bool asciiPunct(unsigned char c) { return c > 0x20 && c < 0x7F && !std::isalnum(c); }

// The keys of a delimited key list, in order.
std::vector<std::string> keysOf(const char* text) {
  std::vector<std::string> keys;
  // CountKeys gives 0 for text that is no delimited list and -1 for delimiters alone; in both
  // cases the loop does not run and the result is empty.
  int n = CDicLookup::CountKeys(text);
  for (int i = 1; i <= n; ++i) keys.push_back(CDicLookup::GetKey(text, i));
  return keys;
}

}  // namespace

// ---- word history ----

const char* CDicWordHistory::Word(int n) const {
  return n >= 1 && n <= Count() ? words_[static_cast<std::size_t>(n) - 1].c_str() : "";
}

// Appends a word cut to kMax - 1 bytes, so that it fits kMax together with its terminator. text_
// is the running total of word sizes plus one each.
void CDicWordHistory::Add(const std::string& word) {
  std::string w = word.substr(0, kMax - 1);
  // The counts are 16-bit: the oldest words make room.
  std::size_t drop = 0;
  std::size_t text = text_;
  // Counts how many of the oldest words must go until both the word count and the text size, with
  // the new word included, stay within kMax. The words are then erased in one step.
  while (drop < words_.size() &&
         (static_cast<int>(words_.size() - drop) + 1 > kMax || text + w.size() + 1 > static_cast<std::size_t>(kMax))) {
    text -= words_[drop].size() + 1;
    ++drop;
  }
  words_.erase(words_.begin(), words_.begin() + static_cast<long>(drop));
  words_.push_back(w);
  text_ = text + w.size() + 1;
}

// ---- CDicLookup ----

CDicLookup::CDicLookup(CDicServices* services) : services_(services) {
  // Lets the example list lay out pending pages by itself: GetPageLength calls this, and ShowPage
  // fills in the next page. The callback holds this object's address, so the object must stay
  // where it was built.
  examList_.SetPageSource([this] { return examLookup_.ShowPage(); });
}

CDicLookup::~CDicLookup() {
  refSet_.CloseAll();
  examLookup_.Dics().CloseSystem();
  examLookup_.Dics().CloseUser();
}

// Opens the example dictionaries, the key index and the reference set in turn, going on after a
// failure. The result is that of the last failure, so a failed example dictionary (-3) followed by
// a missing key index gives -5; examStatus_ and refStatus_ keep the full picture and are what
// later calls test.
int CDicLookup::Open(const char* systemExamples, const char* userExamples, const char* keyIndex,
                     const char* referenceFolder) {
  examStatus_ = 0;
  int result = 0;
  if (!systemExamples || !userExamples) {
    result = -1;
    examStatus_ |= kExamNoSystem | kExamNoUser;
  } else if (!*systemExamples || !*userExamples) {
    result = -2;
    examStatus_ |= kExamNoSystem | kExamNoUser;
  } else {
    int s = examLookup_.Dics().OpenSystem(systemExamples);
    int u = examLookup_.Dics().OpenUser(userExamples);
    // If either dictionary fails, both flags are set, so the system and the user searches are
    // refused together.
    if (s != 0 || u != 0) {
      result = -3;
      examStatus_ |= kExamNoSystem | kExamNoUser;
    }
  }
  if (!keyIndex || !*keyIndex) {
    result = -5;
    examStatus_ |= kExamNoKeyIndex;
  } else if (examLookup_.SetKeyIndex(keyIndex) != 0) {
    result = -4;
    examStatus_ |= kExamNoKeyIndex;
  }
  lastRefKind_ = 0;
  // Bit 0x1 blocks Japanese-English look-ups and bit 0x2 English-Japanese ones; 0x3 blocks both.
  // Query tests the bit for its direction.
  refStatus_ = 0;
  switch (refSet_.OpenAll(referenceFolder ? referenceFolder : "")) {
    case -11:
      result = -10;
      refStatus_ = 0x1;
      break;
    case -21:
      result = -11;
      refStatus_ = 0x2;
      break;
    case -31:
      result = -12;
      refStatus_ = 0x3;
      break;
    default:
      break;
  }
  return result;
}

int CDicLookup::OpenFolders(const std::string& first, const std::string& second) {
  std::string sys = plat::pathJoin(first, "sys/corpus"), user = plat::pathJoin(first, "dic/user");
  std::string key = plat::pathJoin(first, "sys/eseg"), ref = plat::pathJoin(second, "sys");
  return Open(sys.c_str(), user.c_str(), key.c_str(), ref.c_str());
}

void CDicLookup::ShowUnavailable(const char* text) {
  examList_.Reset();
  examList_.AddLine(-1, kLineSection, text);
  examList_.AddBlank();
  examList_.AddPageEnd();
}

// Counts the keys of a list whose first byte is an ASCII punctuation mark that also ends it.
// "/a/b/" gives 2, and so does "/a//b/" because a run of delimiters counts once. Plain text gives
// 0, and a text of delimiters alone, such as "///", gives -1.
int CDicLookup::CountKeys(const char* text) {
  if (!text) return 0;
  std::size_t n = std::strlen(text);
  auto u = reinterpret_cast<const unsigned char*>(text);
  if (n < 3 || !asciiPunct(u[0]) || u[0] != u[n - 1]) return 0;
  unsigned char d = u[0];
  std::size_t i = 0;
  while (i < n && u[i] == d) ++i;
  if (i == n) return -1;
  int count = 0;
  bool prevDelim = true;
  while (i < n) {
    // A two-byte character is stepped over whole, since its trail byte can equal a delimiter such
    // as '|' or a backslash.
    if (textlib::IsSjisLeadByte(u[i]) && i + 1 < n) {
      i += 2;
      prevDelim = false;
      continue;
    }
    bool delim = u[i] == d;
    if (delim && !prevDelim) ++count;
    prevDelim = delim;
    ++i;
  }
  return count;
}

// Returns key n, counted from 1, or an empty string when there are fewer. Empty keys are skipped
// just as CountKeys skips them, so the two agree: in "/a//b/" key 2 is "b". A key counts only once
// its closing delimiter is reached. The text must not be null.
std::string CDicLookup::GetKey(const char* text, int n) {
  std::size_t len = std::strlen(text);
  auto u = reinterpret_cast<const unsigned char*>(text);
  if (len < 1) return {};
  unsigned char d = u[0];
  std::string key;
  int found = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (textlib::IsSjisLeadByte(u[i]) && i + 1 < len) {
      key.push_back(static_cast<char>(u[i]));
      key.push_back(static_cast<char>(u[++i]));
      continue;
    }
    if (u[i] == d) {
      if (!key.empty() && ++found == n) return key;
      key.clear();
      continue;
    }
    key.push_back(static_cast<char>(u[i]));
  }
  return {};
}

// Splits a one-digit hexadecimal dictionary number off the end of the text: "word:3" becomes
// "word" and 3 is returned, provided that direction has more than three dictionaries. Otherwise
// the result is -1 and the text stays as it was.
int CDicLookup::TakeDictionaryIndex(std::string& text) const {
  std::size_t n = text.size();
  if (n < 3 || text[n - 2] != ':' || plat::hexDigit(text[n - 1]) < 0) return -1;
  // A trail byte can look like ':': the colon must start a character.
  for (std::size_t i = 0; i < n - 2; ++i)
    if (textlib::IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
      // A lead byte directly before the colon makes the colon its trail byte, so there is no
      // suffix here.
      if (i + 1 == n - 2) return -1;
      ++i;
    }
  int h = plat::hexDigit(text[n - 1]);
  // The direction comes from lastRefKind_, so Query has to store the new kind before it calls this
  // method.
  bool je = (lastRefKind_ & 0x2) != 0;
  if (h >= refSet_.Count(je ? kRefJE : kRefEJ)) return -1;
  text.resize(n - 2);
  return h;
}

// Sends the text to the example search, the collection loader or the reference look-up, chosen by
// the 0xF00 bits of kind. Other values of those bits fall through to the reference look-up.
int CDicLookup::Query(int kind, const char* input) {
  std::string text = input ? input : "";
  if (text.size() > kQueryMax) {
    std::size_t at = 0;
    while (at < kQueryMax) {
      std::size_t step = textlib::IsSjisLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
      // Stops before a character that would cross the limit: a two-byte character starting at 1022
      // would end at 1024, so the text is cut to 1022 bytes.
      if (at + step > kQueryMax) break;
      at += step;
    }
    text.resize(at);
  }
  switch (kind & 0xF00) {
    case kQueryExamples:
      RecordExampleKind(kind);
      if (examStatus_ & kExamNoSystem) {
        ShowUnavailable(kNoSystem);
        return -1;
      }
      if ((kind & kQueryUserOnly) && (examStatus_ & kExamNoUser)) {
        ShowUnavailable(kNoUser);
        return -1;
      }
      return examLookup_.SearchExamples(text.c_str(), kind);
    case kQueryCollection:
      RecordExampleKind(kind);
      return collection_.Load(text.c_str());
    default:
      break;
  }
  lastRefKind_ = kind;
  if (text == ":?") {
    refList_.Reset();
    refList_.AddBlank();
    refSet_.ShowInfo();
    refList_.AddPageEnd();
    return 1;
  }
  bool je = (kind & 0x2) != 0;
  if (refStatus_ & (je ? 0x1 : 0x2)) return -1;
  int dir = je ? kRefJE : kRefEJ;
  int n = CountKeys(text.c_str());
  if (n < 0) return n;
  int result = -1;
  // Bits 0x10 and 0x20 are worked out again from the text, whatever the caller passed: 0x10 means
  // a Japanese key that starts with kanji, 0x20 a look-up by key list.
  kind &= ~0x30;
  if (n == 0) {
    int h = TakeDictionaryIndex(text);
    if (je && CRefDicSet::StartsWithKanji(text.c_str()) == 1) kind |= 0x10;
    result = dir == kRefJE ? refSet_.LookUpJE(h, text.c_str(), 0) : refSet_.LookUpEJ(h, text.c_str(), 0);
  } else {
    kind |= 0x20;
    std::vector<std::string> keys = keysOf(text.c_str());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Bit 0x10 is cleared for each key, so lastRefKind_ ends up describing the last one. The
      // result returned is also the last key's.
      kind &= ~0x10;
      if (je && CRefDicSet::StartsWithKanji(keys[i].c_str()) == 1) kind |= 0x10;
      int mode = i == 0 ? 0 : 2;
      result = dir == kRefJE ? refSet_.LookUpJE(-1, keys[i].c_str(), mode) : refSet_.LookUpEJ(-1, keys[i].c_str(), mode);
    }
  }
  lastRefKind_ = kind;
  return result;
}

int CDicLookup::PrevWord() {
  // Stepping to a neighbouring word ends the key-list state, while the direction of the last
  // look-up is kept.
  lastRefKind_ &= ~0x20;
  return refSet_.PrevWord((lastRefKind_ & 0x2) ? kRefJE : kRefEJ);
}

int CDicLookup::NextWord() {
  lastRefKind_ &= ~0x20;
  return refSet_.NextWord((lastRefKind_ & 0x2) ? kRefJE : kRefEJ);
}

std::size_t CDicLookup::MemoryBytes() const {
  return sizeof *this + refList_.MemoryBytes() + examList_.MemoryBytes() + refSet_.MemoryBytes() +
         const_cast<CDicLookup*>(this)->examLookup_.Dics().MemoryBytes();
}

// ---- CExamLookup ----

int CExamLookup::SetKeyIndex(const char* base) {
  if (!base || !*base) return -1;
  // The file names are kept in members, so the pointers passed on stay valid after this call,
  // until the next one or the end of this object.
  skx_ = std::string(base) + ".skx";
  skd_ = std::string(base) + ".skd";
  return keySetIndexFiles(skx_.c_str(), skd_.c_str()) == 1 ? 0 : -1;
}

// Fills output with the keys found in text, each followed by the delimiter. Modes 1 and 2 ask the
// service object for segment keys; the others use the English extractor. A negative result is an
// error, and output is then empty.
int CExamLookup::ExtractKeys(int mode, std::string& output, const char* text, char delimiter) {
  output.clear();
  std::vector<char> buf(kKeyBufferSize + 1, '\0');
  std::int32_t count = 0;
  int r;
  std::vector<std::string> keys;
  if (mode == 1 || mode == 2) {
    CDicServices* s = owner_->Services();
    if (!s) return -1;
    std::int32_t len = kKeyBufferSize;
    r = s->GetSegKeys(mode, text, &count, &len, buf.data());
    if (r < 0) return r;
    // The length reported back is forced into the buffer's range before it bounds the walk below.
    len = std::clamp<std::int32_t>(len, 0, kKeyBufferSize);
    // The keys lie one after another, each ended by a NUL. The walk stops at the reported length
    // or count, whichever comes first, and drops empty keys.
    for (std::int32_t at = 0, i = 0; at < len && i < count; ++i) {
      std::string k(buf.data() + at, strnlen(buf.data() + at, static_cast<std::size_t>(len - at)));
      at += static_cast<std::int32_t>(k.size()) + 1;
      if (!k.empty()) keys.push_back(k);
    }
  } else {
    int n = 0, len = kKeyBufferSize;
    r = keyExtractEnglish(text, &n, &len, buf.data());
    if (r < 0) return r;
    for (int i = 0, at = 0; i < n; ++i) {
      keys.emplace_back(buf.data() + at);
      at += static_cast<int>(keys.back().size()) + 1;
    }
  }
  if (!keys.empty()) {
    // Mode 1 gets no leading delimiter because RegisterExample appends its output to a list that
    // already ends with one: "/a/" plus "x/y/" makes "/a/x/y/".
    if (mode != 1) output.push_back(delimiter);
    for (const std::string& k : keys) output += k + delimiter;
  }
  return static_cast<std::int16_t>(r & 0xFFFF);
}

// Writes one page of hits, with its heading and footer. The hits come from dics_.NextResult, which
// carries on where the page before stopped, so pages have to be laid out in order and once each.
// Setting the page end is left to the caller.
void CExamLookup::LayOutHits(int page) {
  CDicLineList& list = owner_->ExampleList();
  // ShowPage has no kind to pass on, so the choice of dictionary is read back from the owner's
  // status.
  bool userOnly = (owner_->GetStatus() & kQueryUserOnly) != 0;
  const char* title = userOnly ? "『例文ユーザ辞書』 (Total = %d, Page %d/%d)" : "『例文辞書』 (Total = %d, Page %d/%d)";
  list.AddLine(-1, kLineHeading, format(title, total_, page, pageCount_));
  list.AddBlank();
  int size = list.PageSize() > 0 ? list.PageSize() : 40;
  for (int i = 0; i < size; ++i) {
    std::unique_ptr<ExamEntry> e = dics_.NextResult();
    if (!e) break;
    // The line with the Japanese text carries the hit's number, counted from 0 across pages; the
    // other lines of the hit carry -1.
    list.AddLine(laidOutHits_++, userOnly ? kLineUserJapanese : kLineExamJapanese, e->japanese);
    list.AddBlank();
    list.AddLine(-1, kLineExamEnglish, e->english);
    list.AddBlank();
    if (e->note) {
      list.AddLine(-1, kLineExamNote, std::string("【 ") + e->note + " 】");
      list.AddBlank();
    }
  }
  list.AddLine(-1, kLineHeading, page < pageCount_ ? kMore : kLast);
  list.AddBlank();
  list.AddBlank();
}

// Runs a search and lays out the first page only; the rest are entered as pending and filled by
// ShowPage when needed. Returns 0 for a search without hits too, since the list then shows a
// message, and -1 when a dictionary is unavailable.
int CExamLookup::SearchExamples(const char* keyText, int kind) {
  if (owner_->GetStatus() & (kExamNoSystem | kExamNoUser)) return -1;
  CDicLineList& list = owner_->ExampleList();
  owner_->RecordExampleKind(kind);
  std::vector<std::string> keys = keysOf(keyText);
  bool userOnly = (kind & kQueryUserOnly) != 0;
  // A user listing may go without keys, and DeleteUserExample relies on that. A system search
  // without keys becomes -1, which picks the message about missing keys below.
  int hits = userOnly ? dics_.ListUser(keys) : (keys.empty() ? -1 : dics_.Search(keys));
  // Cleared before the list is rebuilt, so that after a search without hits ShowPage finds no
  // pages to lay out.
  total_ = laidOutHits_ = pageCount_ = pagesLaidOut_ = 0;
  list.Reset();
  if (hits <= 0) {
    const char* title = userOnly ? "『例文ユーザ辞書』 (Total = %d, Page %d/%d)" : "『例文辞書』 (Total = %d, Page %d/%d)";
    list.AddLine(-1, kLineHeading, format(title, 0, 0, 0));
    list.AddBlank();
    list.AddLine(-1, kLineExamNote, hits == 0 ? "【 該当する例文が見つかりません 】" : "【 キーワードに検索キーがありません 】");
    list.AddBlank();
    list.AddPageEnd();
    return 0;
  }
  int size = list.PageSize() > 0 ? list.PageSize() : 40;
  total_ = hits;
  // Rounds up: 41 hits at 40 to a page make (41 + 39) / 40 = 2 pages.
  pageCount_ = (hits + size - 1) / size;
  LayOutHits(1);
  list.AddPageEnd();
  pagesLaidOut_ = 1;
  for (int p = 2; p <= pageCount_; ++p) list.AddPendingPage();
  return 0;
}

// Lays out the next pending page, not one of the caller's choice; GetPageLength calls it until the
// page it wants is there. SetPageEnd then replaces that page's -1.
int CExamLookup::ShowPage() {
  if (total_ <= 0 || pageCount_ <= 0 || pagesLaidOut_ >= pageCount_) return -1;
  ++pagesLaidOut_;
  LayOutHits(pagesLaidOut_);
  owner_->ExampleList().SetPageEnd(pagesLaidOut_);
  return 0;
}

int CExamLookup::DeleteUserExample(int n) {
  if (owner_->GetStatus() & kExamNoUser) return -1;
  int r = dics_.DeleteUser(n);
  if (r < 0) return r;
  // The list on display no longer matches the dictionary, so it is rebuilt. The empty key text
  // brings back the full user listing, even if the earlier one was narrowed by keys.
  SearchExamples("", kQueryExamples | kQueryUserOnly);
  return r;
}

// Registers an example under the caller's keys followed by those extracted from the Japanese text;
// keys from the English text go along as a separate list. A failure on the Japanese side stops the
// registration, while one on the English side only leaves that list empty.
int CExamLookup::RegisterExample(const char* japanese, const char* english, const char* note, const char* keyText) {
  CDicServices* s = owner_->Services();
  auto notify = [s](const char* text) {
    if (s) s->MessageBoxInfo(text);
  };
  if (owner_->GetStatus() & (kExamNoUser | kExamNoKeyIndex)) {
    notify("例文辞書が開けません。");
    return -1;
  }
  std::string keys;
  char delimiter = '/';
  // A proper key list keeps its own delimiter, which the extracted keys then use as well. Plain
  // text is wrapped instead, so "a" becomes "/a/".
  if (keyText && CDicLookup::CountKeys(keyText) > 0) {
    keys = keyText;
    delimiter = keyText[0];
  } else if (keyText && *keyText) {
    keys = std::string("/") + keyText + "/";
  } else {
    // A lone delimiter opens the list, and the extracted keys supply the closing ones. If none are
    // found, "/" counts as no keys and the check further down refuses the example.
    keys = "/";
  }
  std::string ja;
  int r = ExtractKeys(1, ja, japanese, delimiter);
  if (r < 0) {
    notify("原文からのキー抽出時にエラーがありました。\n登録に失敗しました。");
    return r;
  }
  keys += ja;
  std::string en;
  r = ExtractKeys(3, en, english, delimiter);
  if (r < 0) {
    notify("訳文からのキー抽出時にエラーがありました。\n原文キーのみで登録します。");
    en.clear();
  } else if (r == 1) {
    // A result of 1 means the English keys were cut to the size limit; those that fit are still
    // used.
    notify("訳文からのキー抽出時に単語文字数が制限(256バイト)をオーバーしました。\nオーバーした分は切り捨てられます。");
  }
  std::vector<std::string> list = keysOf(keys.c_str()), extra = keysOf(en.c_str());
  if (list.empty()) {
    notify("和文キーがありません。\nどうしても登録したい場合はキーを指定して下さい。");
    return -1;
  }
  r = dics_.Register(japanese, english, note, list, extra);
  if (r != 0) notify("例文登録にエラーがありました。");
  return r;
}

// ---- CExamCollection ----

namespace {

// Reads lines of at most 1,023 characters, without their line ends.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f) {}
  bool Next(std::string& line) {
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, f_)) return false;
    line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
  }

 private:
  std::FILE* f_;
};

// Searching backwards from position 0 compares at the start of the string only.
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::string trimBlanks(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// Reads the file twice: first to count the entries, so that headings can show the total and the
// number of pages, then to lay them out. Returns flags, 0x1 for =SMPL, 0x2 for =JPN and 0x4 for
// =ENG, or an error code if the file cannot be opened.
int CExamCollection::Load(const char* path) {
  std::string p = path ? path : "";
  if (auto r = plat::resolveCase(p)) p = *r;
  std::FILE* f = p.empty() ? nullptr : std::fopen(plat::toOsPath(p).c_str(), "rb");
  if (!f) return common::kErrFileOpen;
  int flags = 0, entries = 0;
  bool samples = false;
  std::string line;
  {
    LineReader in(f);
    while (in.Next(line)) {
      if (startsWith(line, "=JPN")) flags |= 0x2;
      if (startsWith(line, "=ENG")) flags |= 0x4;
      if (!samples && startsWith(line, "=SMPL")) {
        samples = true;
        continue;
      }
      // Entries count only after the =SMPL line, as the second pass also starts its layout there.
      // The marks counted here must be those that call countEntry below, or the page total would
      // be off.
      if (samples && (startsWith(line, "*") || startsWith(line, "+"))) ++entries;
    }
  }
  std::fclose(f);
  CDicLineList& list = owner_->ExampleList();
  if (samples) flags |= 0x1;
  if (!samples || entries == 0) {
    list.Reset();
    char buf[256];
    std::snprintf(buf, sizeof buf, "『例文集』 %s (Total = %d, Page %d/%d)", "", 0, 0, 0);
    list.AddLine(-1, kLineHeading, buf);
    list.AddBlank();
    list.AddLine(-1, kLineExamNote, "【 例文情報がありません 】");
    list.AddBlank();
    list.AddPageEnd();
    return flags;
  }
  f = std::fopen(plat::toOsPath(p).c_str(), "rb");
  if (!f) return common::kErrFileOpen;
  LineReader in(f);
  std::string title;
  while (in.Next(line))
    if (startsWith(line, "=SMPL")) {
      // Skips the five characters of =SMPL and the one after them, so "=SMPL Verbs" gives "Verbs".
      title = trimBlanks(line.size() > 6 ? line.substr(6) : std::string());
      if (title.empty()) title = trimBlanks(path);
      break;
    }
  int size = list.PageSize() >= 1 ? list.PageSize() : 40;
  int pages = (entries + size - 1) / size;
  auto heading = [&](int page) {
    char buf[1400];
    std::snprintf(buf, sizeof buf, "『例文集』 %s (Total = %d, Page %d/%d)", title.c_str(), entries, page, pages);
    list.AddLine(-1, kLineHeading, buf);
    list.AddBlank();
  };
  list.Reset();
  heading(1);
  int onPage = 0, page = 1, item = 0;
  bool open = false;
  // Breaks the page only when one more entry really arrives. With 40 to a page, 40 entries stay on
  // page 1 and the 41st opens page 2, which matches the rounded-up page count.
  auto countEntry = [&]() {
    if (onPage == size) {
      list.AddLine(-1, kLineHeading, kMore);
      list.AddBlank();
      list.AddBlank();
      list.AddPageEnd();
      heading(++page);
      onPage = 0;
    }
    ++onPage;
  };
  while (in.Next(line)) {
    char mark = line.empty() ? '\0' : line[0];
    std::string rest = line.empty() ? std::string() : line.substr(1);
    switch (mark) {
      case '*':
        countEntry();
        list.AddLine(-1, kLineCollEntry, rest);
        // open means that the lines written so far still lack their closing blank line, so that
        // notes and further lines can follow directly.
        open = true;
        break;
      case '+':
        countEntry();
        list.AddLine(item++, kLineExamJapanese, rest);
        list.AddBlank();
        break;
      case '-':
        list.AddLine(-1, kLineExamEnglish, rest);
        list.AddBlank();
        break;
      case '@':
        list.AddLine(-1, kLineExamNote, "【 " + rest + " 】");
        open = true;
        break;
      case '%':
        list.AddLine(-1, kLineCollMore, rest);
        open = true;
        break;
      default:
        // An unmarked or empty line closes the block with one blank; further ones add nothing.
        if (open) list.AddBlank();
        open = false;
        break;
    }
  }
  if (open) list.AddBlank();
  list.AddLine(-1, kLineHeading, kLast);
  list.AddBlank();
  list.AddBlank();
  list.AddPageEnd();
  std::fclose(f);
  return flags;
}

}  // namespace dict
