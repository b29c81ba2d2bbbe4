// The settings the translation server consumes: the translation mode (a
// ModeSpec), the dictionary list (a DictSpec), and the two settings blocks a
// translation document carries so that it reopens with them.
#include <cstring>

#include "common/error_codes.h"
#include "common/wire.h"
#include "editor_app/messages.h"
#include "editor_app/profile.h"
#include "editor_app/quillsrv.h"
#include "editor_app/settings.h"
#include "platform/fs.h"

namespace editor {

namespace {

// Path text of the basic entry that LoadDictionaries adds. The server never gets it, since
// BuildDictionarySpec sends a bare S for that kind.
constexpr const char kBasicDictionaryName[] = "基本語辞書";
constexpr const char kDictionaryBlockTitle[] = "辞書設定";
// A block's twelve entries include the end entry, while the eleven read from the profile do not:
// LoadDictionaries adds the end entry itself.
constexpr int kMaxBlockEntries = 12;
constexpr int kMaxProfileEntries = 11;
// Stands after the seven mode numbers and again at the end of the mode block; LoadModeBlock
// refuses a block that lacks either.
constexpr std::int32_t kBlockMarker = -1;

constexpr unsigned kMsgBasicRefused = 40400;
constexpr unsigned kMsgDictionaryRefused = 40401;
constexpr unsigned kMsgDictionariesChanged = 40402;
constexpr unsigned kMsgCreateUserDictionary = 40413;

// u and s32 carry signed members through the profile's unsigned integers: -1 is written as
// 4294967295 and comes back as -1.
std::uint32_t u(int v) { return static_cast<std::uint32_t>(v); }
int s32(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Bytes a counted string of text takes: the length word and the text with
// its NUL, padded to whole 4-byte words.
std::size_t countedSize(std::size_t textLength) { return 4 + 4 * ((textLength + 1 + 3) / 4); }

// Entries behind the end entry do not count, and asking for kDicEnd itself gives false.
bool hasKind(const std::vector<CDicItem>& list, int kind) {
  for (const CDicItem& d : list) {
    if (d.kind == kDicEnd) break;
    if (d.kind == kind) return true;
  }
  return false;
}

}  // namespace

// Shows a status of the server with its message and severity.
void CEditorSettings::showStatus(long code) {
  short severity = kSeverityWarning;
  unsigned id = ErrorCodeToMessageId(code, &severity);
  ShowErrorMessage(id, severity);
}

// ---- the translation mode ----------------------------------------------------------

void CEditorSettings::LoadMode() {
  m_notShort = s32(Profile::GetInt("MODE", "NotShort", 0));
  m_yakuSyugo = s32(Profile::GetInt("MODE", "YakuSyugo", 1));
  m_sSyugo = Profile::GetString("MODE", "sSyugo", "<S>");
  m_iSyugo = s32(Profile::GetInt("MODE", "iSyugo", 1));
  m_yakuSiteiru = s32(Profile::GetInt("MODE", "YakuSiteiru", 1));
  m_yakuMokuteki = s32(Profile::GetInt("MODE", "YakuMokuteki", 1));
  m_sMokuteki = Profile::GetString("MODE", "sMokuteki", "<O>");
  m_iMokuteki = s32(Profile::GetInt("MODE", "iMokuteki", 1));
  m_useLearn = s32(Profile::GetInt("MODE", "UseLearn", 1));
}

std::string CEditorSettings::ModeSpecString() const {
  bool subject = m_yakuSyugo == 1 || m_yakuSyugo == 2;
  // With the defaults of LoadMode the digits are 1, 0, 1, 1, 1, so the text starts "10111:<S>,"
  // and goes on with the subject words, then ":1:<O>," and the object words.
  std::string s = m_useLearn ? "1" : "0";
  s += m_notShort ? "1" : "0";
  s += std::to_string(m_yakuSyugo) + std::to_string(m_yakuSiteiru);
  s += subject ? std::to_string(m_iSyugo) : "0";
  s += ":";
  if (subject) s += m_sSyugo;
  // The word list follows even when the subject text is left out, so the fields between the colons
  // keep their places.
  for (const char* w : kModeSpecSubjects) s += std::string(",") + w;
  s += ":";
  s += m_yakuMokuteki ? std::to_string(m_iMokuteki) : "0";
  s += ":";
  if (m_yakuMokuteki) s += m_sMokuteki;
  for (const char* w : kModeSpecObjects) s += std::string(",") + w;
  return s;
}

void CEditorSettings::ApplyMode(int save) {
  if (save)
    Profile::Write("MODE", {ProfileValue::Int("NotShort", u(m_notShort)), ProfileValue::Int("YakuSyugo", u(m_yakuSyugo)),
                            ProfileValue::Text("sSyugo", m_sSyugo), ProfileValue::Int("iSyugo", u(m_iSyugo)),
                            ProfileValue::Int("YakuSiteiru", u(m_yakuSiteiru)),
                            ProfileValue::Int("YakuMokuteki", u(m_yakuMokuteki)),
                            ProfileValue::Text("sMokuteki", m_sMokuteki), ProfileValue::Int("iMokuteki", u(m_iMokuteki)),
                            ProfileValue::Int("UseLearn", u(m_useLearn))});
  // Without a server the call ends after the optional save, and the mode reaches no one until a
  // later ApplyMode.
  if (!server_) return;
  // Statuses of 0 or more are success on the server's interface.
  LONG r = server_->SetMode(ModeSpecString().c_str());
  if (r < 0) showStatus(r);
}

// ---- the dictionary list ---------------------------------------------------------------

void CEditorSettings::LoadDictionaries() {
  m_learningDictionary = Profile::GetString("DICT", "LearnDic", "");
  if (m_learningDictionary.empty())
    m_learningDictionary = m_root + "dic/" + Profile::GetString("SYSTEM", "LEARDICNAME", "learn");
  m_dictionaries.clear();
  for (int n = 0; n < kMaxProfileEntries; ++n) {
    int kind = s32(Profile::GetInt("DICT", "KIND" + std::to_string(n), 0));
    if (kind == kDicEnd) break;
    m_dictionaries.push_back({Profile::GetString("DICT", "PATH" + std::to_string(n), ""), kind});
  }
  // Added here and never taken from the profile, so the list has exactly one end entry even if the
  // profile has none.
  m_dictionaries.push_back({"", kDicEnd});
  // Goes in front of the end entry, because readers of the list stop there.
  if (!hasKind(m_dictionaries, kDicBasic)) m_dictionaries.insert(m_dictionaries.end() - 1, {kBasicDictionaryName, kDicBasic});
  // The default user dictionary is put first only if PATH0 is empty. A stored list that begins
  // with a path but has no writable entry is left without one.
  if (!hasKind(m_dictionaries, kDicWrite) && Profile::GetString("DICT", "PATH0", "").empty())
    m_dictionaries.insert(m_dictionaries.begin(), {m_root + "dic/user", kDicWrite});
}

void CEditorSettings::SaveDictionaries() {
  std::vector<ProfileValue> v;
  // n may reach 11, so eleven dictionaries are saved together with their end entry. Keys of a
  // longer, older list stay in the profile behind it, where LoadDictionaries does not read.
  for (std::size_t n = 0; n < m_dictionaries.size() && n <= static_cast<std::size_t>(kMaxProfileEntries); ++n) {
    v.push_back(ProfileValue::Text("PATH" + std::to_string(n), m_dictionaries[n].path));
    v.push_back(ProfileValue::Int("KIND" + std::to_string(n), u(m_dictionaries[n].kind)));
    if (m_dictionaries[n].kind == kDicEnd) break;
  }
  Profile::Write("DICT", v);
}

// Each item is a tab, a kind letter and a path. With learning on and a list of user dictionary,
// basic and end, the spec is "\tL<path>\tW<path>\tS" and specItems_ is -1, 0, 1, which lets
// ApplyDictionaries trace a refused item to its entry.
void CEditorSettings::BuildDictionarySpec(std::string* spec, int withLearning, int skipCheck) {
  spec->clear();
  specItems_.clear();
  if (withLearning) {
    *spec = "\tL" + m_learningDictionary;
    // -1 marks the learning dictionary, which has no entry in m_dictionaries.
    specItems_.push_back(-1);
  }
  for (std::size_t i = 0; i < m_dictionaries.size() && m_dictionaries[i].kind != kDicEnd;) {
    const CDicItem& d = m_dictionaries[i];
    *spec += "\t";
    std::string item;
    switch (d.kind) {
      case kDicBasic: item = "S"; break;
      case kDicWrite:
        // The question comes only for a missing .JDC file with skipCheck zero. A yes keeps the
        // entry in the spec; no file is created here.
        if (!skipCheck && !plat::fileExists(d.path + ".JDC") && !AskYesNo(kMsgCreateUserDictionary, d.path)) {
          // Declined: the entry leaves the list and its item stays empty.
          m_dictionaries.erase(m_dictionaries.begin() + static_cast<long>(i));
          // i is not advanced, because the erase has moved the next entry to this index.
          continue;
        }
        item = "W" + d.path;
        break;
      case kDicUser:
      case kDicOldUser: item = "U" + d.path; break;
      case kDicTechnical: item = "O" + d.path; break;
      // An unknown kind adds its tab but no text and no specItems_ index.
      default: break;
    }
    if (!item.empty()) {
      *spec += item;
      specItems_.push_back(static_cast<int>(i));
    }
    ++i;
  }
}

int CEditorSettings::ApplyDictionaries(int save, int apply) {
  if (save) SaveDictionaries();
  if (!server_) return 0;
  int withLearning = 1;
  bool dropped = false;
  // Each pass returns, switches learning off or erases one entry, so the loop must end. Learning
  // can be refused only once, since later specs leave it out.
  for (;;) {
    std::string spec;
    // save also serves as skipCheck, so the question about a missing user dictionary comes up only
    // when the list is not being saved.
    BuildDictionarySpec(&spec, withLearning, save);
    LONG status = server_->SetDictName(spec.c_str(), apply);
    if (status >= 0) {
      if (dropped) {
        MessageBoxInfo(kMsgDictionariesChanged);
        // Only a list the user saves is written: opening a document that
        // names a missing dictionary never rewrites the profile's list.
        if (save) SaveDictionaries();
      }
      m_hasWriteDictionary = hasKind(m_dictionaries, kDicWrite) ? 1 : 0;
      return 1;
    }
    dropped = true;
    // The item number counts positions in the spec, not in the list: with specItems_ holding -1,
    // 0, 1, item 1 means entry 0.
    int item = common::dictItemFromError(status);
    // Without an item of this spec to blame, dropping an entry would not help, so the status is
    // shown and the loop given up.
    if (item < 0 || item >= static_cast<int>(specItems_.size())) {
      showStatus(status);
      return 0;
    }
    int entry = specItems_[static_cast<std::size_t>(item)];
    if (entry < 0) {
      // The learning dictionary is left out of this call only.
      MessageBoxInfo(kMsgDictionaryRefused, m_learningDictionary);
      withLearning = 0;
      continue;
    }
    // The basic dictionary is never dropped from the list; its refusal ends the call. Entries
    // dropped in earlier passes stay out of m_dictionaries.
    if (m_dictionaries[static_cast<std::size_t>(entry)].kind == kDicBasic) {
      MessageBoxWarning(kMsgBasicRefused);
      return 0;
    }
    MessageBoxInfo(kMsgDictionaryRefused, m_dictionaries[static_cast<std::size_t>(entry)].path);
    // Only the list in memory changes here; the profile follows after a successful pass, if save
    // is set.
    m_dictionaries.erase(m_dictionaries.begin() + entry);
  }
}

int CEditorSettings::QueryDictionaryKind(const std::string& path) {
  // The file is tested first, so a missing one is reported even without a server.
  if (!plat::fileExists(path)) return kDicMissing;
  if (!server_) return kDicEnd;
  LONG k = server_->GetDicKind(path.c_str());
  switch (k) {
    case 0: return kDicEnd;
    case 1: return kDicBasic;
    case 2: return kDicWrite;
    case 3: return kDicTechnical;
    case 5: return kDicOldUser;
    // Any number not listed above, negative or not, is shown as a status, and the caller gets
    // kDicEnd.
    default: showStatus(k); return kDicEnd;
  }
}

// ---- the settings blocks --------------------------------------------------------------

long CEditorSettings::WriteCountedString(std::uint8_t* buffer, std::size_t room, std::size_t pos,
                                         std::string_view text) {
  // The stored length counts the NUL. "<S>" at position 32 takes a length word of 4 and 4 text
  // bytes; the result is 36, the start of its last word, so the next item begins at 40.
  std::size_t need = countedSize(text.size());
  // pos is compared with room first, because room - pos would wrap around if pos were larger.
  if (pos > room || room - pos < need || text.size() + 1 > 0x7FFFFFFF) return -1;
  // Clearing the whole span supplies the NUL and the padding, as the copy below writes only the
  // text.
  std::memset(buffer + pos, 0, need);
  common::putLE32(buffer + pos, static_cast<std::int32_t>(text.size() + 1));
  std::memcpy(buffer + pos + 4, text.data(), text.size());
  return static_cast<long>(pos + need - 4);
}

long CEditorSettings::ReadCountedString(const std::uint8_t* block, std::size_t size, std::size_t pos,
                                        std::string* out) {
  if (pos > size || size - pos < 4) return -1;
  std::int32_t l = common::getLE32(block + pos);
  // A length counts at least the NUL, so less than 1 is malformed; it would also make the
  // subtraction below wrap.
  if (l < 1) return -1;
  std::size_t need = countedSize(static_cast<std::size_t>(l) - 1);
  if (size - pos < need) return -1;
  const char* text = reinterpret_cast<const char*>(block + pos + 4);
  // The stored length must be the text's: its NUL where the length says.
  if (strnlen(text, static_cast<std::size_t>(l)) != static_cast<std::size_t>(l) - 1) return -1;
  out->assign(text, static_cast<std::size_t>(l) - 1);
  return static_cast<long>(pos + need - 4);
}

int CEditorSettings::StoreModeBlock(std::uint8_t* buffer, std::size_t room) const {
  const std::int32_t ints[8] = {m_notShort, m_yakuSyugo, m_iSyugo, m_yakuSiteiru, m_yakuMokuteki, m_iMokuteki,
                                m_useLearn, kBlockMarker};
  // Eight words fill bytes 0 to 31 and the strings start at 32. With "<S>" and "<O>" the second
  // string ends at 48, the closing marker goes there and the result is 52. A result of 0 means too
  // little room, though part of the buffer may have been written.
  if (room < sizeof ints) return 0;
  for (int i = 0; i < 8; ++i) common::putLE32(buffer + 4 * i, ints[i]);
  long p = WriteCountedString(buffer, room, 32, m_sSyugo);
  if (p >= 0) p = WriteCountedString(buffer, room, static_cast<std::size_t>(p) + 4, m_sMokuteki);
  if (p < 0 || room - static_cast<std::size_t>(p) < 8) return 0;
  common::putLE32(buffer + p + 4, kBlockMarker);
  return static_cast<int>(p + 8);
}

int CEditorSettings::LoadModeBlock(int size, const std::uint8_t* block) {
  if (size < 32 || !block) return 0;
  auto n = static_cast<std::size_t>(size);
  std::int32_t v[8];
  for (int i = 0; i < 8; ++i) v[i] = common::getLE32(block + 4 * i);
  if (v[7] != kBlockMarker) return 0;
  std::string subject, object;
  long p = ReadCountedString(block, n, 32, &subject);
  if (p >= 0) p = ReadCountedString(block, n, static_cast<std::size_t>(p) + 4, &object);
  // p is the start of the last text word, so 8 bytes must remain: that word and the marker. Bytes
  // after the marker are ignored.
  if (p < 0 || n - static_cast<std::size_t>(p) < 8 || common::getLE32(block + p + 4) != kBlockMarker) return 0;
  // Whole and valid: only now do the members change.
  m_notShort = v[0];
  m_yakuSyugo = v[1];
  m_iSyugo = v[2];
  m_yakuSiteiru = v[3];
  m_yakuMokuteki = v[4];
  m_iMokuteki = v[5];
  m_useLearn = v[6];
  m_sSyugo = subject;
  m_sMokuteki = object;
  return 1;
}

int CEditorSettings::StoreDictionaryBlock(std::uint8_t* buffer, std::size_t room) const {
  long p = WriteCountedString(buffer, room, 0, kDictionaryBlockTitle);
  // Each entry is a counted path followed by its kind: an empty path takes 8 bytes and the kind 4.
  // Writing stops after the end entry or after twelve entries.
  for (std::size_t i = 0; p >= 0 && i < m_dictionaries.size() && i < static_cast<std::size_t>(kMaxBlockEntries); ++i) {
    p = WriteCountedString(buffer, room, static_cast<std::size_t>(p) + 4, m_dictionaries[i].path);
    if (p < 0 || room - static_cast<std::size_t>(p) < 8) return 0;
    p += 4;
    common::putLE32(buffer + p, m_dictionaries[i].kind);
    if (m_dictionaries[i].kind == kDicEnd) break;
  }
  return p < 0 ? 0 : static_cast<int>(p + 4);
}

int CEditorSettings::LoadDictionaryBlock(int size, const std::uint8_t* block) {
  if (size < 0 || !block) return 0;
  auto n = static_cast<std::size_t>(size);
  std::string title;
  // Read all the same, because its length decides where the first entry starts.
  long p = ReadCountedString(block, n, 0, &title);  // its text is not compared
  if (p < 0) return 0;
  std::vector<CDicItem> list;
  for (int i = 0; i < kMaxBlockEntries; ++i) {
    CDicItem d;
    p = ReadCountedString(block, n, static_cast<std::size_t>(p) + 4, &d.path);
    // Room is needed for the path's last word and the kind after it. A block cut short here
    // returns 0 with m_dictionaries unchanged, since entries collect in a local list.
    if (p < 0 || n - static_cast<std::size_t>(p) < 8) return 0;
    p += 4;
    d.kind = common::getLE32(block + p);
    list.push_back(d);
    if (d.kind == kDicEnd) break;
  }
  // Twelve entries without the end entry: the list still ends with one.
  if (list.back().kind != kDicEnd) list.push_back({"", kDicEnd});
  // Replaces the list in one step once the whole block has been read. The server learns of it only
  // when ApplyDictionaries runs.
  m_dictionaries = std::move(list);
  return 1;
}

}  // namespace editor
