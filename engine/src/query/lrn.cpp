// Learning dictionary over the keyed record store.
//
// Value layout: fields each ended by "\b". Unreferenced case slots of the
// reading are written after the words as "N\b0\b-1\b": a word record with no
// info whose generation count -1 marks it as a slot placeholder, so the
// reader steps over it instead of ending there.
#include "engine/lrn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "engine/cf_particle.h"
#include "engine/dic.h"
#include "engine/ks.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/prs.h"
#include "engine/wordnode.h"

namespace {

int gStore = -1;
// Turns 0 when an open fails and back to 1 on the next success. Closing leaves it alone, which is
// how lrnLearn tells a failed store from one closed on purpose.
int gReady = 1;
// The path of the last open that gave one; it is kept after closing so that the store can be
// reopened around each change.
char gPath[256];
const char kEmpty[] = "";
// The most words lrnRecall takes from one record; later ones are ignored.
constexpr int kWordsMax = 16;

int openRaw(int mode) {
  return kvsOpen(mode, gPath, nullptr, 4096, nullptr, nullptr, 1200, 65536, 0);
}

int senseIndexOf(const WordNode* entry, const WordSense* sense) {
  if (!entry || !sense || !entry->senses) return -1;
  // Compares addresses, so the sense must be an element of this entry's own array; a copy with
  // equal contents gives -1.
  for (int i = 0; i < entry->senseCount; ++i)
    if (&entry->senses[i] == sense) return i;
  return -1;
}

const PrsFrame* currentReading(const PrsNode* node) {
  if (!node->readings || node->currentReading < 0 || node->currentReading >= node->readingCount) return nullptr;
  return &node->readings[node->currentReading];
}

void putText(std::string& out, const char* text) {
  // Null and empty text get different one-character markers, because both would otherwise be
  // stored as an empty field. lrnDupString turns them back.
  if (!text) out += '\1';
  else if (!*text) out += '\2';
  else out += text;
  out += '\b';
}

void putNumber(std::string& out, int value) {
  out += std::to_string(value);
  out += '\b';
}

// Reopens the store for writing around one change and read-only afterwards.
// 0, or -1 when a reopen failed (the store is then closed).
template <typename Change>
int withWriteStore(Change change, int* changed) {
  // The close is required: lrnOpenStore returns at once when a store is open, so the read-only
  // handle would otherwise stay in use for the change.
  lrnClose();
  if (lrnOpenWrite(gPath) != 0) return -1;
  *changed = change();
  lrnClose();
  // -1 here can also mean that the change was made but the store could not be reopened for
  // reading.
  return lrnOpenRead(gPath) == 0 ? 0 : -1;
}

// Reads the fields of a stored value one by one.
struct FieldReader {
  std::vector<std::string> fields;
  size_t at = 0;
  bool more() const { return at < fields.size(); }
  // Accepts a whole decimal field within the range of a short, since callers narrow the result. An
  // empty field, trailing characters or 40000 are refused, and the position has moved on even
  // then.
  bool number(int* value) {
    if (!more()) return false;
    const std::string& f = fields[at++];
    char* end = nullptr;
    long v = std::strtol(f.c_str(), &end, 10);
    if (f.empty() || *end || v < -32768 || v > 32767) return false;
    *value = static_cast<int>(v);
    return true;
  }
  // Fails only at the end of the fields. The copy comes from lrnDupString, so the result outlives
  // the reader and may be null.
  bool text(const char** value) {
    if (!more()) return false;
    *value = lrnDupString(fields[at++].c_str());
    return true;
  }
};

}  // namespace

int lrnIsReady() { return gReady; }

int lrnOpenStore(const char* path, int readOnly) {
  // An open store is kept as it is, whatever path or mode is asked for.
  if (gStore >= 0) return 0;
  // When the caller passes gPath itself, the copy is skipped, as snprintf must not read from the
  // buffer it writes.
  if (path && path != gPath) {
    std::snprintf(gPath, sizeof gPath, "%s", path);
  }
  if (!gPath[0]) {
    gReady = 0;
    return common::kErrLearnDict;
  }
  int s = openRaw(readOnly ? (KVS_UNIQUE | KVS_READONLY) : KVS_UNIQUE);
  // A read-only open that yields -2000 is tried again after one writable open and close. If the
  // writable open fails, s stays negative and the error path below is taken.
  if (s == -2000 && readOnly) {
    int w = openRaw(KVS_UNIQUE);
    if (w >= 0) {
      kvsClose(w);
      s = openRaw(KVS_UNIQUE | KVS_READONLY);
    }
  }
  if (s < 0) {
    gReady = 0;
    return common::kErrLearnDict;
  }
  gStore = s;
  gReady = 1;  // a successful open after an earlier failure makes learning usable again
  return 0;
}

int lrnOpenRead(const char* path) { return lrnOpenStore(path, 1); }
int lrnOpenWrite(const char* path) { return lrnOpenStore(path, 0); }

int lrnClose() {
  if (gStore < 0) return -1;
  int r = kvsClose(gStore);
  // Cleared whatever kvsClose returned, so the old handle is not used again.
  gStore = -1;
  return r;
}

// Counts the terminating zero, which is therefore stored as part of the key.
int lrnKeyLength(const char* key) { return key ? static_cast<int>(std::strlen(key)) + 1 : 0; }

// Builds the key shared by learning, recall and forgetting; a change of format would make existing
// records unreachable. For pos 5, type 2, code 0x7001 and one slot of class 16 with first category
// 66 and first particle 257, it is the head followed by "(5,2)P/16,H,257/".
int lrnFormatKey(const WordNode* entry, const PrsFrame* reading, char* out) {
  if (!entry || !reading || !out || !entry->head) return 0;
  std::string key = entry->head;
  char part[64];
  std::snprintf(part, sizeof part, "(%d,%d)", entry->pos, entry->type);
  key += part;
  if (reading->readingCode == 0x7001) key += 'P';
  else if (reading->readingCode == 0x7002) key += 'S';
  // Entries with pos 16 are keyed without their slots, so their readings differ only by the P or S
  // mark.
  if (entry->pos != 16 && reading->slotCount > 0) {
    key += '/';
    int n = reading->slotCount < kPrsSlotMax ? reading->slotCount : kPrsSlotMax;
    for (int i = 0; i < n; ++i) {
      const PrsSlot& slot = reading->slots[i];
      std::snprintf(part, sizeof part, "%d,", slot.slotClass);
      key += part;
      if (slot.categoryCount > 0 && slot.categories[0] == 66) key += "H,";
      std::snprintf(part, sizeof part, "%d/", slot.particleCount > 0 ? slot.particles[0] : 0);
      key += part;
    }
  }
  // A key that is too long is refused rather than cut, since two cut keys could become equal.
  if (key.size() >= static_cast<size_t>(kLrnKeyMax)) return 0;
  std::memcpy(out, key.c_str(), key.size() + 1);
  return 1;
}

namespace {
const PrsEntrySource* defaultSource(const WordNode* entry, int senseIndex) {
  return prsSenseSource(entry, senseIndex);
}
LrnSourceLookup gSourceLookup = defaultSource;
}  // namespace

// Passing null restores the default lookup.
void lrnSetSourceLookup(LrnSourceLookup lookup) { gSourceLookup = lookup ? lookup : defaultSource; }

const char* lrnSourceName(const WordNode* entry, int senseIndex) {
  const PrsEntrySource* source = gSourceLookup(entry, senseIndex);
  if (!source) return nullptr;
  // Kinds 0, 1 and 9 have fixed markers instead of a name. The text is stored as the first field,
  // and lrnRecall ignores a record whose marker or name dicIsListed does not accept.
  switch (source->kind) {
    case 0: return "!@#$";
    case 1: return "%^&*";
    case 9: return "*LOC";
    default: return source->name;
  }
}

const char* lrnDupString(const char* text) {
  // Reverses putText: the first marker gives null, the second a static empty string. Other results
  // lie in work memory, so callers must not free what they get.
  if (!text || (text[0] == '\1' && !text[1])) return nullptr;
  if (text[0] == '\2' && !text[1]) return kEmpty;
  size_t n = std::strlen(text);
  // Longer text is cut: 300 bytes become 255 plus the terminator.
  if (n > 255) n = 255;
  char* copy = static_cast<char*>(memWorkAlloc(static_cast<int>(n) + 1));
  std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

int lrnLearn(PrsNode* node) {
  // A store that failed to open earlier is tried again on every learn (a
  // store closed on purpose stays closed).
  if (gStore < 0 && !gReady && gPath[0]) lrnOpenRead(gPath);
  if (gStore < 0 || !node || node->state != PRS_IN_USE) return 0;
  WordNode* entry = node->phrase.word;
  const WordSense* sense = cfCurrentSense(node);
  int senseIndex = senseIndexOf(entry, sense);
  const char* source = lrnSourceName(entry, senseIndex);
  if (!source || !*source) return 0;
  // The index of the chosen translation. A recalled one sits at translationCount, just past the
  // sense's own, so this check keeps it from being learned again.
  int t = node->readingMarks[0];
  if (!sense->translations || t < 0 || t >= sense->translationCount) return 0;
  const WordTranslation& tr = sense->translations[t];
  if (tr.wordCount <= 0 || !tr.words) return 0;
  const PrsFrame* reading = currentReading(node);
  char key[kLrnKeyMax];
  if (!reading || !lrnFormatKey(entry, reading, key)) return 0;

  // The first reading with the current sense supplies the slot mapping; it need not be the current
  // reading.
  const PrsFrame* mapping = nullptr;
  for (int i = 0; i < node->readingCount && !mapping; ++i)
    if (node->readings[i].sense == sense) mapping = &node->readings[i];

  std::string value;
  putText(value, source);
  putNumber(value, tr.head);
  int restrictions = tr.restrictions ? tr.restrictionCount : 0;
  putNumber(value, restrictions);
  for (int i = 0; i < restrictions; ++i) putNumber(value, tr.restrictions[i]);
  // Indexed by slot number from 1, hence one element more than there are slots.
  bool referred[kPrsSlotMax + 1] = {};
  for (int w = 0; w < tr.wordCount; ++w) {
    const WordEnglish& word = tr.words[w];
    int n = word.caseNo, mapped = 0;
    if (n < 0 || n > kPrsSlotMax) continue;
    if (n == 0) {
      if (!word.info) continue;
    } else {
      if (!mapping || n > mapping->slotCount) continue;
      // Case numbers count from 1. If a word has case number 2 and the second slot has sourceSlot
      // 3, then 3 is written and slot 3 needs no placeholder later. A word whose slot maps to
      // nothing is left out.
      mapped = mapping->slots[n - 1].sourceSlot;
      if (mapped <= 0) continue;
      if (mapped <= kPrsSlotMax) referred[mapped] = true;
    }
    putNumber(value, mapped);
    const EnglishWordInfo* info = word.info;
    putNumber(value, info ? 1 : 0);
    if (info) {
      putText(value, info->text);
      putNumber(value, info->pos);
      putNumber(value, info->inflects);
      putText(value, info->forms);
      // The number and kind of fields depend on pos: one number for 71 and 76, two for 75,
      // otherwise a number and two texts. lrnRecall branches in the same way, and the two must
      // change together or all later fields shift.
      if (info->pos == 71 || info->pos == 76) {
        putNumber(value, info->countability);
      } else if (info->pos == 75) {
        putNumber(value, info->countability);
        putNumber(value, info->adjectivePosition);
      } else {
        putNumber(value, info->countability);
        putText(value, info->withDe);
        putText(value, info->withNi);
      }
      putNumber(value, info->number);
      putNumber(value, info->definite);
      putNumber(value, info->indefinite);
      putNumber(value, info->takesAn);
    }
    // A missing code list is written as 0, which keeps it distinct from the -1 of a placeholder.
    int codes = word.generation ? word.generationCount : 0;
    putNumber(value, codes);
    for (int i = 0; i < codes; ++i) putNumber(value, word.generation[i]);
  }
  for (int s = 1; s <= reading->slotCount && s <= kPrsSlotMax; ++s) {
    if (referred[s]) continue;
    putNumber(value, s);
    putNumber(value, 0);
    putNumber(value, -1);
  }
  // A value that would not fit is not stored at all; nothing has been changed yet at this point.
  if (value.size() + 1 > static_cast<size_t>(kLrnValueMax)) return 0;

  int inserted = -1;
  int r = withWriteStore(
      [&] {
        return kvsInsert(gStore, key, lrnKeyLength(key), value.c_str(), static_cast<int>(value.size()) + 1);
      },
      &inserted);
  if (r < 0) return -1;
  // 1 means stored; any other result of the insert is reported as 0, while -1 is kept for a store
  // that could not be reopened.
  return inserted == 0 ? 1 : 0;
}

int lrnRecall(PrsNode* node) {
  if (gStore < 0 || !node || node->state != PRS_IN_USE) return 0;
  WordNode* entry = node->phrase.word;
  int senseIndex = senseIndexOf(entry, cfCurrentSense(node));
  const PrsFrame* reading = currentReading(node);
  char key[kLrnKeyMax];
  if (senseIndex < 0 || !reading || !lrnFormatKey(entry, reading, key)) return 0;
  char value[kLrnRecallMax + 1];
  int capacity = kLrnRecallMax;
  if (kvsFind(gStore, key, value, &capacity, nullptr) != 1) return 0;
  // The returned length is clipped to the buffer before the terminator is set; the array has one
  // extra byte for it.
  value[capacity < kLrnRecallMax ? capacity : kLrnRecallMax] = 0;

  FieldReader in;
  for (const char* p = value; *p;) {
    const char* end = std::strchr(p, '\b');
    if (!end) break;  // a field without its separator is incomplete
    in.fields.emplace_back(p, end);
    p = end + 1;
  }
  if (in.fields.empty() || !dicIsListed(in.fields[0].c_str())) return 0;
  in.at = 1;

  WordSense& sense = entry->senses[senseIndex];
  WordTranslation learned{};
  int head = 0, restrictions = 0;
  // The bound of 64 also limits the allocation below when a stored count is damaged.
  if (!in.number(&head) || !in.number(&restrictions) || restrictions < 0 || restrictions > 64) return 0;
  learned.head = static_cast<short>(head);
  learned.restrictionCount = static_cast<short>(restrictions);
  // One element more than needed, so that a count of 0 still asks for a non-empty block.
  learned.restrictions = static_cast<short*>(memWorkAlloc(static_cast<int>(sizeof(short)) * (restrictions + 1)));
  for (int i = 0; i < restrictions; ++i) {
    int code = 0;
    if (!in.number(&code)) return 0;
    learned.restrictions[i] = static_cast<short>(code);
  }
  learned.words = static_cast<WordEnglish*>(memWorkAlloc(static_cast<int>(sizeof(WordEnglish)) * kWordsMax));
  int words = 0;
  // A word that cannot be read completely ends the loop, but the complete words before it are
  // kept.
  while (in.more() && words < kWordsMax) {
    WordEnglish word{};
    int slot = 0, hasInfo = 0, codes = 0;
    if (!in.number(&slot) || !in.number(&hasInfo)) break;
    if (hasInfo == 1) {
      auto* info = static_cast<EnglishWordInfo*>(memWorkAlloc(static_cast<int>(sizeof(EnglishWordInfo))));
      *info = EnglishWordInfo{};
      int pos = 0, inflects = 0, a = 0, b = 0, number = 0, definite = 0, indefinite = 0, takesAn = 0;
      bool ok = in.text(&info->text) && in.number(&pos) && in.number(&inflects) && in.text(&info->forms);
      if (ok && (pos == 71 || pos == 76)) ok = in.number(&a);
      else if (ok && pos == 75) ok = in.number(&a) && in.number(&b);
      else if (ok) ok = in.number(&a) && in.text(&info->withDe) && in.text(&info->withNi);
      ok = ok && in.number(&number) && in.number(&definite) && in.number(&indefinite) && in.number(&takesAn);
      if (!ok) break;
      info->pos = static_cast<short>(pos);
      info->inflects = static_cast<short>(inflects);
      info->countability = static_cast<short>(a);
      info->adjectivePosition = static_cast<short>(b);
      info->number = static_cast<short>(number);
      info->definite = static_cast<short>(definite);
      info->indefinite = static_cast<short>(indefinite);
      info->takesAn = static_cast<short>(takesAn);
      word.info = info;
    }
    if (!in.number(&codes)) break;
    if (codes == -1 && hasInfo == 0) continue;  // placeholder of an unreferenced slot
    if (codes < 0 || codes > 64) break;
    word.generation = static_cast<short*>(memWorkAlloc(static_cast<int>(sizeof(short)) * (codes + 1)));
    bool complete = true;
    for (int i = 0; i < codes && complete; ++i) {
      int code = 0;
      complete = in.number(&code);
      word.generation[i] = static_cast<short>(code);
    }
    if (!complete) break;
    // The stored number was already mapped through sourceSlot when it was learned, so it is used
    // without another mapping.
    word.caseNo = static_cast<short>(slot);
    word.generationCount = static_cast<short>(codes);
    learned.words[words++] = word;
  }
  // Up to here only work memory has been filled, so each earlier return leaves the sense and the
  // node unchanged.
  if (words == 0) return 0;
  learned.wordCount = static_cast<short>(words);
  // The learned translation goes right after the sense's own ones; the array
  // is copied so that the place exists whatever the entry was built with.
  int count = sense.translationCount > 0 && sense.translations ? sense.translationCount : 0;
  auto* all = static_cast<WordTranslation*>(memWorkAlloc(static_cast<int>(sizeof(WordTranslation)) * (count + 1)));
  for (int i = 0; i < count; ++i) all[i] = sense.translations[i];
  // translationCount is deliberately not raised: with three own translations the learned one sits
  // at index 3 and the count stays 3. A second recall therefore copies the same three and replaces
  // the learned one.
  all[count] = learned;
  sense.translations = all;
  node->readingMarks[0] = static_cast<short>(count);
  node->readingMarkBytes[1] = 1;  // chosen by the user
  node->readingMarkBytes[2] = 1;  // the place after the sense's translations is filled
  return 1;
}

int lrnForget(PrsNode* node) {
  if (gStore < 0) return common::kErrLearnDict;
  if (!node || node->state != PRS_IN_USE) return common::kErrOther;
  const PrsFrame* reading = currentReading(node);
  char key[kLrnKeyMax];
  if (!reading || !lrnFormatKey(node->phrase.word, reading, key)) return common::kErrOther;
  // Starts at 0, so the function reports success only if kvsDelete returned 1.
  int deleted = 0;
  if (withWriteStore([&] { return kvsDelete(gStore, key); }, &deleted) < 0) return common::kErrLearnDict;
  const WordSense* sense = cfCurrentSense(node);
  // A mark equal to translationCount points at the recalled translation, so the node falls back to
  // the sense's first one. This happens even when no record was found.
  if (sense && node->readingMarks[0] == sense->translationCount) {
    node->readingMarks[0] = 0;
    node->readingMarkBytes[2] = 0;
  }
  return deleted == 1 ? 0 : common::kErrEntryNotFound;
}

namespace {
// Opens the store for reading; writing happens only inside withWriteStore.
int openHook(const char* path) { return lrnOpenRead(path); }
void closeHook() { lrnClose(); }
}  // namespace

void lrnInstall() { dicSetLearnHooks(openHook, closeHook); }
