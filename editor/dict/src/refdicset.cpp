// The reference-dictionary set (see refdicset.h).
#include "dict/refdicset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/fs.h"
#include "textlib/sjis.h"

namespace dict {

namespace {

// Keeps up to kRefDicSlots open dictionaries per direction and turns look-ups in them into
// formatted lines. OpenAll fills the slots, after which LookUp picks the dictionaries to show and
// hands each to ShowHeadword, which finds the word and lets ShowEntry read the record under the
// dictionary's cursor. LookUp leaves its place in position_ and currentWord_, and Step continues
// from position_, so Step needs a successful look-up in the same direction first. Text reaches
// lines_ through AddFormatted, which limits its length. The tables here are indexed by direction.
const char* const kBase[2] = {"eiwa", "waei"};
const char* const kDataExt[2] = {".ewd", ".wed"};
const char* const kHeadMark[2] = {"◆ ", "● "};
const char* const kInfoTitle[2] = {"▼ 使用中の英和辞書情報", "▼ 使用中の和英辞書情報"};

// The prefix of a field type in each direction.
const char* fieldPrefix(int dir, int type) {
  struct Row {
    int type;
    const char* prefix[2];
  };
  static const Row rows[] = {
      {20, {"", ""}},           {30, {"  ", "  -"}}, {40, {"  ", "  "}},    {50, {"  ・", "   ="}},
      {55, {"   =", "  ・"}},   {60, {"  ", "  "}},  {65, {"   =", "  "}},  {70, {"  ", "  "}},
      {80, {"  ★", "  ★"}}, {90, {"  ", "  "}},
  };
  for (const Row& r : rows)
    if (r.type == type) return r.prefix[dir];
  // A field type without a row is still shown, only without a prefix.
  return "";
}

// The line-formatting buffer's size: longer lines are cut at a character boundary.
constexpr std::size_t kLineMax = 10240 - 1;

std::string cutLine(const std::string& s) {
  if (s.size() <= kLineMax) return s;
  // Walks whole characters from the start, because a trail byte can't be told from a lead byte by
  // looking at it alone. With 10239 bytes allowed and only two-byte characters, the walk stops at
  // 10238 rather than splitting the next one.
  std::size_t at = 0;
  while (at < kLineMax) {
    std::size_t step = textlib::IsSjisLeadByte(static_cast<unsigned char>(s[at])) ? 2 : 1;
    if (at + step > kLineMax) break;
    at += step;
  }
  return s.substr(0, at);
}

std::string lowerExt(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Returns names without their extension, base first and the others in the order listDir gives.
// Without a base file the result is empty, even if other files match. Only the file's extension is
// lowercased, so ext must be passed in lower case; the base name must match exactly.
std::vector<std::string> refListFiles(const std::string& folder, const char* ext, const char* base, int max) {
  std::vector<std::string> names;
  bool haveBase = false;
  std::size_t el = std::strlen(ext);
  for (const std::string& entry : plat::listDir(folder)) {
    if (entry.size() <= el || lowerExt(entry.substr(entry.size() - el)) != ext) continue;
    std::string name = entry.substr(0, entry.size() - el);
    if (name == base) haveBase = true;
    else names.push_back(name);
  }
  if (!haveBase) return {};
  names.insert(names.begin(), base);
  // The base was put in front first, so a positive max can't cut it off.
  if (static_cast<int>(names.size()) > max) names.resize(static_cast<std::size_t>(max));
  return names;
}

// Closes what was open, then returns 0 when both directions have a dictionary, -11 when only
// kRefEJ has one, -21 when only kRefJE has one and -31 when neither has. A partial failure leaves
// the working direction usable.
int CRefDicSet::OpenAll(const std::string& folder) {
  CloseAll();
  for (int dir = 0; dir < 2; ++dir) {
    std::vector<std::string> names = refListFiles(folder, kDataExt[dir], kBase[dir], kRefDicSlots);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::unique_ptr<CRefDic> d;
      if (dir == kRefEJ) d = std::make_unique<CEiwaDic>();
      else d = std::make_unique<CWaeiDic>();
      if (d->Open(plat::pathJoin(folder, names[i]), CRefDic::kRead) != 0) {
        if (i == 0) break;  // no base dictionary: the direction is given up
        continue;
      }
      // Slots are filled without gaps, so a slot number can differ from the index in names: if the
      // second of three files fails to open, the third lands in slot 1.
      dics_[dir][count_[dir]++] = std::move(d);
    }
    if (count_[dir] > 0 && !dics_[dir][0]) count_[dir] = 0;
  }
  if (count_[kRefEJ] == 0 && count_[kRefJE] == 0) return -31;
  if (count_[kRefEJ] == 0) return -21;
  if (count_[kRefJE] == 0) return -11;
  return 0;
}

void CRefDicSet::CloseAll() {
  for (auto& side : dics_)
    for (auto& d : side) d.reset();
  count_[0] = count_[1] = 0;
  position_ = -1;
  currentWord_.clear();
}

// The set keeps ownership, so the pointer is valid only until CloseAll or the next OpenAll. The
// slot is range-checked but dir is not.
CRefDic* CRefDicSet::Dictionary(int dir, int i) const {
  return i >= 0 && i < count_[dir] ? dics_[dir][i].get() : nullptr;
}

int CRefDicSet::StartsWithKanji(const char* text) {
  if (!text || !*text) return -1;
  int kanji = 0;
  refFirstCharClass(text, &kanji);
  return kanji ? 1 : 0;
}

void CRefDicSet::AddFormatted(int kind, const std::string& text) { lines_->AddLine(-1, kind, cutLine(text)); }

void CRefDicSet::ShowInfo() {
  for (int dir = 0; dir < 2; ++dir) {
    AddFormatted(kLineSection, kInfoTitle[dir]);
    lines_->AddBlank();
    for (int i = 0; i < count_[dir]; ++i) {
      CRefDic* d = dics_[dir][i].get();
      char buf[256];
      std::snprintf(buf, sizeof buf, " %s%s :%X%s  Ver = %1.2f", "『", d->Title().c_str(), i, "』",
                    (d->Major() * 100 + d->Minor()) / 100.0);
      AddFormatted(kLineDictionary, buf);
    }
    lines_->AddBlank();
  }
}

// The record comes from the dictionary's cursor, so the caller must position it first. Mode 0
// clears the lines and writes a heading, 2 writes a heading below what is there, and 1 adds just
// the entry. Reading comes before the clearing, so a failed read leaves the old lines in place.
int CRefDicSet::ShowEntry(int dir, int h, int mode) {
  CRefDic* d = Dictionary(dir, h);
  if (!d) return -1;
  std::unique_ptr<RefDicEntry> e = d->ReadRecord();
  if (!e) return -1;
  if (mode == 0 || mode == 2) {
    if (mode == 0) lines_->Reset();
    char buf[256];
    if (count_[dir] == 1) std::snprintf(buf, sizeof buf, "%s%s%s", "『", d->Title().c_str(), "』");
    else std::snprintf(buf, sizeof buf, "%s%s :%X%s", "『", d->Title().c_str(), h, "』");
    AddFormatted(kLineHeading, buf);
    lines_->AddBlank();
  }
  AddFormatted(kLineHeadword, kHeadMark[dir] + e->GetJoinedForms());
  for (const RefDicField& f : e->Fields()) AddFormatted(f.type, std::string(fieldPrefix(dir, f.type)) + f.text);
  lines_->AddBlank();
  return 0;
}

int CRefDicSet::ShowHeadword(int dir, int h, const char* headword, int mode) {
  if (!headword || !*headword) return -1;
  if (h < 0) h = 0;
  CRefDic* d = Dictionary(dir, h);
  if (!d) return -1;
  int n = d->Find(headword);
  if (n < 0) return n;
  if (n == 0) {
    if (ShowEntry(dir, h, mode) < 0) return -1;
    return 0;
  }
  if (ShowEntry(dir, h, mode) < 0) return -1;
  // Records after the first use mode 1; repeating mode 0 would wipe the ones already shown. For n
  // = 3 the cursor moves twice and ends on the last of the three.
  for (int i = 1; i < n; ++i) {
    if (d->Next() != 1 || ShowEntry(dir, h, 1) < 0) return -1;
  }
  return n;
}

// With h = -1 and several dictionaries, all of the direction are searched and those with an exact
// match are shown. Otherwise one dictionary is used, a negative h meaning slot 0. When several are
// shown, the result is that of the last one.
int CRefDicSet::LookUp(int dir, int h, const char* headword, int mode) {
  if (!headword || !*headword) return -1;
  position_ = -1;
  currentWord_.clear();
  int result = -1;
  if (h == -1 && count_[dir] > 1) {
    std::string keys[kRefDicSlots];
    bool show[kRefDicSlots] = {};
    bool any = false, matched = false;
    for (int i = 0; i < count_[dir]; ++i) {
      CRefDic* d = dics_[dir][i].get();
      int f = d->Find(headword);
      if (f < 0) continue;
      keys[i] = d->GetListKey();
      if (keys[i].empty()) continue;
      any = true;
      if (f >= 1) {
        show[i] = true;
        if (!matched) {
          position_ = i;
          currentWord_ = keys[i];
        }
        matched = true;
      } else if (!matched && currentWord_.empty()) {
        currentWord_ = keys[i];
      }
    }
    if (!any) return -1;
    // Without an exact match the smallest list key wins, and the dictionaries that share this key
    // are shown together.
    if (!matched) {
      int best = -1;
      for (int i = 0; i < count_[dir]; ++i)
        if (!keys[i].empty() && (best < 0 || dics_[dir][i]->CompareListKey(keys[i], keys[best]) < 0)) best = i;
      currentWord_ = keys[best];
      for (int i = 0; i < count_[dir]; ++i)
        if (!keys[i].empty() && dics_[dir][i]->CompareListKey(keys[i], currentWord_) == 0) {
          show[i] = true;
          position_ = i;
        }
    }
    for (int i = 0; i < count_[dir]; ++i) {
      if (!show[i]) continue;
      result = ShowHeadword(dir, i, headword, mode);
      // Only the first dictionary shown may clear the lines; mode 0 becomes 2 so the next ones are
      // added below it.
      mode = mode == 0 ? 2 : mode;
    }
  } else {
    if (h < 0) h = 0;
    CRefDic* d = Dictionary(dir, h);
    if (!d) return -1;
    result = ShowHeadword(dir, h, headword, mode);
    // Bit 0x100 marks a look-up confined to one dictionary and the low byte holds the slot, so
    // slot 2 gives 0x102. Step reads both parts.
    position_ = 0x100 | h;
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%x", h);
    currentWord_ = d->GetListKey() + buf;
  }
  lines_->AddPageEnd();
  return result;
}

int CRefDicSet::Step(int dir, bool forward) {
  if (position_ < 0) return -1;
  int h = position_ & 0xFF;
  CRefDic* at = Dictionary(dir, h);
  if (!at) return -1;
  std::string list = at->GetListKey();
  if (list.empty()) return -1;
  std::string head = list.substr(1);
  if (position_ & 0x100) {
    int n = at->Find(head.c_str());
    if (n <= 0) return -1;
    int moved = 1;
    if (forward) {
      // Find stands on the first of n records with this headword, so n moves are needed to leave
      // them. Going back takes one move, and ShowHeadword then finds that headword again to show
      // its records from the first.
      for (int i = 0; i < n && moved == 1; ++i) moved = at->Next();
    } else {
      moved = at->Prev();
    }
    if (moved != 1) return -1;
    std::string k = at->GetListKey();
    if (k.empty()) return -1;
    int r = ShowHeadword(dir, h, k.c_str() + 1, 0);
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%x", h);
    currentWord_ = k + buf;
    lines_->AddPageEnd();
    return r;
  }
  currentWord_.clear();
  int owner = -1;
  for (int i = 0; i < count_[dir]; ++i) {
    CRefDic* d = dics_[dir][i].get();
    int n = d->Find(head.c_str());
    if (n < 0) continue;
    std::string cand;
    if (forward) {
      bool ok = true;
      for (int k = 0; k < n && ok; ++k) ok = d->Next() == 1;
      if (!ok) continue;
      cand = d->GetListKey();
    } else {
      // Also past the last headword, where the cursor still knows the last record.
      if (d->Prev() != 1) continue;
      cand = d->GetListKey();
    }
    if (cand.empty()) continue;
    // Going forward the smallest candidate is the nearest headword, going back the largest. The
    // final LookUp then searches all the dictionaries for it, so others holding the same word are
    // shown too.
    if (owner < 0 || (forward ? d->CompareListKey(cand, currentWord_) < 0 : d->CompareListKey(cand, currentWord_) > 0)) {
      currentWord_ = cand;
      owner = i;
    }
  }
  if (owner < 0 || currentWord_.empty()) return -1;
  std::string word = currentWord_.substr(1);
  return LookUp(dir, -1, word.c_str(), 0);
}

std::size_t CRefDicSet::MemoryBytes() const {
  std::size_t n = sizeof *this;
  for (const auto& side : dics_)
    for (const auto& d : side)
      if (d) n += d->MemoryBytes();
  return n;
}

}  // namespace dict
