/*
 * Holds one dictionary entry in memory and edits it through cursors for the current group, pattern
 * and equivalent. A line of text goes through dentParseLine and then a commit call, and the
 * caller's text is replaced by the formatted form read back from the entry. A pattern can be added
 * only while a group is selected, an equivalent only while a pattern is selected too. Images are
 * read into and written from the same entry. Failures reach the user through one process-wide
 * message sink.
 */
#include "dict_entry/entry_buf.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/error_codes.h"
#include "dent_internal.h"

using namespace common;

namespace {

// Stays null until a sink is set; messages sent before that are dropped.
DicMessageSink gSink = nullptr;

// A message of the entry model, when it has one.
int failWithMessage() {
  if (const char* text = dentLastErrorText()) ShowDicMessage(text);
  return 0;
}

}  // namespace

CDicEntryBuf theEntryBuf;

void SetDicMessageSink(DicMessageSink sink) { gSink = sink; }
void ShowDicMessage(const char* text) {
  if (gSink && text) gSink(text);
}

CDicEntryBuf::CDicEntryBuf() { ready(); }

CDicEntryBuf::~CDicEntryBuf() { udFreeEntry(entry_); }

// Allocates on first need and tries again on later calls if an earlier allocation failed, so a
// false result need not be permanent.
bool CDicEntryBuf::ready() {
  if (!entry_) entry_ = udNewEntry();
  return entry_ != nullptr;
}

DicEntry* CDicEntryBuf::GetEntry() { return ready() ? entry_ : nullptr; }

// Empties the entry and any half-read line, but leaves the three cursors as they are;
// ResetToPlaceholder is the one that drops them.
void CDicEntryBuf::Clear() {
  dentResetParseState();
  if (ready()) udResetEntry(entry_);
}

void CDicEntryBuf::ResetToPlaceholder() {
  group_ = pattern_ = equiv_ = -1;
  Clear();
  if (entry_) entry_->head = static_cast<int16_t>(udAddString(entry_, "見出し語"));
}

void CDicEntryBuf::SetHeadword(const char* headword) {
  if (!ready() || !headword) return;
  udRemoveString(entry_, entry_->head);
  entry_->head = static_cast<int16_t>(udAddString(entry_, headword));
}

// Returns 0 or a nonzero error code. The image is decoded into a scratch entry first, so a bad
// image leaves the current entry unchanged.
int CDicEntryBuf::LoadBlock(const uint8_t* image, int size) {
  if (!ready()) return kErrNoMemory;
  std::unique_ptr<DicEntry, void (*)(DicEntry*)> read(udNewEntry(), udFreeEntry);
  if (!read) return kErrNoMemory;
  int r = dicEntryFromImage(image, size, read.get());
  if (r != 0) return r;
  // A plain byte copy, after which the scratch entry is freed: DicEntry must therefore hold no
  // pointers to memory of its own.
  std::memcpy(entry_, read.get(), sizeof *entry_);
  dentResetParseState();
  return 0;
}

// Returns the image size even for a null image, so a caller can ask for the size first. The first
// 4 bytes of the caller's image are left as they were.
int CDicEntryBuf::StoreBlock(uint8_t* image) {
  if (image && ready()) {
    std::vector<uint8_t> out(kDicEntryImageSize);
    dicEntryToImage(*entry_, out.data());
    std::memcpy(image + 4, out.data() + 4, kDicEntryImageSize - 4);
  }
  return kDicEntryImageSize;
}

int CDicEntryBuf::HasPatterns() {
  if (!ready()) return 0;
  for (int g = 0; g < entry_->groupCount; ++g)
    if (entry_->groups[g].patterns.count > 0) return 1;
  return 0;
}

const char* CDicEntryBuf::GetHeadword() {
  const char* s = ready() ? dicEntryString(*entry_, entry_->head) : nullptr;
  return s ? s : "";
}

// The cursor is dropped before the search, so a failed search leaves no group selected. With
// several groups of one part of speech, the first is taken.
int CDicEntryBuf::SelectGroupByPos(int pos) {
  group_ = -1;
  if (!ready()) return 0;
  for (int g = 0; g < entry_->groupCount; ++g)
    if (entry_->groups[g].pos == pos) {
      group_ = g;
      return 1;
    }
  return 0;
}

int CDicEntryBuf::AddGroup(int pos) {
  if (!ready()) return 0;
  int g = dentAddGroup(entry_, pos);
  if (g < 0) return failWithMessage();
  group_ = g;
  return 1;
}

void CDicEntryBuf::SetGroupConj(int conj) {
  if (ready() && group_ >= 0 && group_ < entry_->groupCount) entry_->groups[group_].type = static_cast<int16_t>(conj);
}

int CDicEntryBuf::GetPatternCount() {
  if (!ready() || group_ < 0 || group_ >= entry_->groupCount) return 0;
  return entry_->groups[group_].patterns.count;
}

// Makes no checks; callers must have tested the entry and the range of group_ first.
int CDicEntryBuf::currentPos() const { return entry_->groups[group_].pos; }

int CDicEntryBuf::AddPattern(std::string& text) {
  if (!ready() || group_ < 0 || group_ >= entry_->groupCount) return 0;
  std::string line = dentCutLine(text.c_str());
  int r = dentParseLine(entry_, line.c_str(), currentPos());
  // A line of another kind is refused silently; only a parse error shows a message.
  if (r != kDentLinePattern) return r == kDentLineError ? failWithMessage() : 0;
  int at = dentCommitPattern(entry_, group_, pattern_);
  if (at < 0) return failWithMessage();
  text = dentFormatPattern(entry_, group_, at);
  pattern_ = at;
  return 1;
}

// The cursor steps back with the deletion. After deleting pattern 0 it is -1, and AddEquivalent
// refuses until a pattern is current again.
int CDicEntryBuf::DeletePattern() {
  if (!ready() || group_ < 0 || pattern_ < 0) return 0;
  if (!dentDeletePattern(entry_, group_, pattern_)) return 0;
  --pattern_;
  return 1;
}

int CDicEntryBuf::AddEquivalent(std::string& text) {
  if (!ready() || group_ < 0 || group_ >= entry_->groupCount || pattern_ < 0) return 0;
  std::string line = dentCutLine(text.c_str());
  int r = dentParseLine(entry_, line.c_str(), currentPos());
  if (r != kDentLineEquivalent) return r == kDentLineError ? failWithMessage() : 0;
  int at = dentCommitEquivalent(entry_, group_, pattern_, equiv_);
  if (at < 0) return failWithMessage();
  std::string formatted = dentFormatEquivalent(entry_, group_, pattern_, at);
  int p = dentPatternSlot(entry_, group_, pattern_);
  // Duplicates are found by comparing formatted texts, so the new equivalent has to be committed
  // first and is deleted again on a match. The caller's text and equiv_ are then left unchanged.
  for (int i = 0; i < entry_->patterns[p].translations.count; ++i) {
    if (i == at || dentFormatEquivalent(entry_, group_, pattern_, i) != formatted) continue;
    ShowDicMessage("すでに同じ訳語が存在します。");
    dentDeleteEquivalent(entry_, group_, pattern_, at);
    return 0;
  }
  text = formatted;
  equiv_ = at;
  return 1;
}

// Lists the kinds of content that will not be registered, or returns an empty string. Units and
// carets together end the message with "UNIT、^".
std::string CDicEntryBuf::StoreWarning() {
  if (!ready()) return std::string();
  const DicEntry& e = *entry_;
  bool units = false, words = false, carets = false;
  // An id of 0 would also match parts of speech that are unset, hence the test of noun before each
  // comparison.
  int noun = dentNameId(DN_N);
  for (int g = 0; g < e.groupCount; ++g) {
    const DicGroup& gr = e.groups[g];
    units = units || (noun && gr.pos == noun && (gr.attr9 || gr.attr10));
    forEach(e.patterns, gr.patterns, [&](const DicPattern& p) {
      units = units || (noun && p.pos == noun && (p.attr10 || p.attr11));
      forEach(e.caseSlots, p.caseSlots,
              [&](const DicCaseSlot& s) { words = words || s.restrictKind == kDicRestrictWord; });
      forEach(e.translations, p.translations, [&](const DicTranslation& t) {
        forEach(e.words, t.words, [&](const DicEnglishWord& w) { carets = carets || w.caret; });
      });
    });
  }
  if (!units && !words && !carets) return std::string();
  std::string what;
  for (auto [flag, name] : {std::pair{units, "UNIT"}, std::pair{words, "制限語"}, std::pair{carets, "^"}})
    if (flag) what += (what.empty() ? "" : "、") + std::string(name);
  return "次の項目は辞書に登録されません: " + what;
}
