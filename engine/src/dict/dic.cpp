// Dictionary slots, look-ups across them, and the dictionary set.
#include "engine/dic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/dict_spec.h"
#include "common/error_codes.h"
#include "engine/cf_particle.h"
#include "engine/lrn.h"
#include "common/pat.h"
#include "engine/val.h"
#include "platform/fs.h"

#include "engine/mor_kana.h"
#include "engine/wf.h"
#include "platform/sjis.h"

namespace {

// Keeps the open dictionaries of the process in a fixed table of slots, runs look-ups across them,
// and maintains in gDicSet the list of dictionaries currently in use. Opening a dictionary enters
// it in a slot, and the look-ups then walk the slots in rising order from searchStart.
// dicOpenSystem brings up the system pair first, and dicApplySpec then rebuilds the rest of the
// set from a specification without touching that pair. The positions of dicLookup and dicFindEntry
// sit in this one shared struct, so each of them can have only one scan in progress at a time;
// dicLookupLongest keeps its position in the caller's scan object.
struct DicSlots {
  DicContext contexts[kDicSlotCount];
  // Points at the element of contexts with the same index while the slot is open and is null
  // otherwise. Whether a slot is in use is decided here, not by what its context holds.
  DicContext* table[kDicSlotCount];
  uint32_t openMask;  // bit k: table[k] is set
  int searchStart;
  // dicLookup
  int lookSlot, lookEnd, lookCounter;
  // dicFindEntry
  int findSlot, findEnd, findEnding, findCounter, findFlags[4];
};

DicSlots& slots() {
  // The empty parentheses value-initialise the struct, so before the first open the table is all
  // null, the mask is 0 and searches start at slot 0.
  static DicSlots* s = new DicSlots();  // lives for the process
  return *s;
}


int globalPos(const RecHandle* h) { return dicGlobalValueId(h, h->bytes[JDC_R_POS]); }
int globalType(const RecHandle* h) {
  // A local type of 0 means the record has no type, so it is mapped straight to VAL_IT_NONE and
  // not translated as a value id.
  int local = h->bytes[JDC_R_TYPE];
  return local == 0 ? VAL_IT_NONE : dicGlobalValueId(h, local);
}

bool validSlot(int slot) { return slot >= 0 && slot < kDicSlotCount; }

// Turns a slot argument into a half-open range. A negative slot means every slot from searchStart
// on, 18 gives 18 to 19, and a slot past the table gives first equal to end, so the caller's loop
// does not run.
void slotRange(int slot, int* first, int* end) {
  if (slot < 0) {
    *first = slots().searchStart;
    *end = kDicSlotCount;
  } else {
    *first = slot;
    *end = validSlot(slot) ? slot + 1 : slot;
  }
}

// True when a path names something that exists but is not a regular file.
bool existsNotRegular(const std::string& path) {
  return plat::fileExists(path) && !plat::isRegularFile(path);
}
bool pairNotRegular(const char* base) {
  return existsNotRegular(std::string(base) + ".jdc") || existsNotRegular(std::string(base) + ".idx");
}

DicLearnOpener gLearnOpen = nullptr;
DicLearnCloser gLearnClose = nullptr;

}  // namespace

DicSetState gDicSet = {{}, 0, -1, {}, {"1900/01/01 00:00:00", "1900/01/01 00:00:00"}};

// ---- Slots ----

char* strCopyN(char* d, const char* s, int n) {
  // Copies at most n - 1 bytes and then terminates, so "abcdef" with n = 4 becomes "abc". A null
  // source gives an empty string, while a null target or n below 1 writes nothing and returns
  // null.
  if (n < 1 || !d) return nullptr;
  int i = 0;
  for (; s && s[i] && i < n - 1; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}

int dicFreeUserSlot() {
  for (int i = 0; i < kDicUserSlots; ++i)
    if (!slots().table[i]) return i;
  return -1;
}

DicContext* dicGetContext(int slot) { return validSlot(slot) ? slots().table[slot] : nullptr; }

// A non-zero flag makes searches begin at kDicSystemSlotFirst. The value is read only when a scan
// starts, so a scan under way keeps the range it began with.
void dicSetSearchStart(int flag) { slots().searchStart = flag ? kDicSystemSlotFirst : 0; }
int dicGetSearchStart() { return slots().searchStart; }

int dicOpen(const char* base) {
  if (!base || !*base) return -1;
  int kind = jdcGetKind(base);
  int slot = -1;
  const char* mode = "r";
  // System dictionaries may only go into slots 18 and 19, in the order they are opened; user and
  // read-only ones share the user slots and differ in the open mode. An unrecognised kind leaves
  // slot at -1 and is refused.
  if (kind == JDC_KIND_SYSTEM) {
    if (!slots().table[18]) slot = 18;
    else if (!slots().table[19]) slot = 19;
  } else if (kind == JDC_KIND_USER) {
    slot = dicFreeUserSlot();
    mode = "u";
  } else if (kind == JDC_KIND_READONLY) {
    slot = dicFreeUserSlot();
  }
  if (slot < 0) return -1;
  DicContext* c = &slots().contexts[slot];
  *c = DicContext();
  if (!jdcOpen(c, base, mode, slot, kind, 1)) return -1;
  // The slot is published only after jdcOpen has succeeded, so a failed open leaves it free. Table
  // and mask must change together: dicLookup and dicFindEntry test the table, but dicLookupLongest
  // trusts the mask and uses the table entry without a null test.
  slots().table[slot] = c;
  slots().openMask |= uint32_t{1} << slot;
  return slot;
}

int dicOpenFile(const char* path) {
  char copy[kDicPathMax];
  strCopyN(copy, path, sizeof copy);
  return dicOpen(copy);
}

void dicClose(int slot) {
  // Closing an empty or invalid slot does nothing, which lets dicCloseAll run dicCloseSlots over
  // slots that dicCloseList has already closed.
  if (!validSlot(slot) || !slots().table[slot]) return;
  jdcClose(slots().table[slot]);
  slots().table[slot] = nullptr;
  slots().openMask &= ~(uint32_t{1} << slot);
}

void dicCloseSlot(int slot) { dicClose(slot); }

void dicCloseSlots() {
  for (int i = 0; i < kDicSlotCount; ++i) dicClose(i);
}

int dicCreate(const char* base, int recreate) {
  if (!base || !*base) return -1;
  int kind = jdcGetKind(base);
  // Files of another kind (the word-form dictionary's index, a damaged
  // record file) are never replaced by an empty user dictionary.
  if ((kind == -1 && !jdcPairExists(base)) || (kind == JDC_KIND_USER && recreate)) {
    if (pairNotRegular(base)) return -1;
    static DicContext scratch;
    scratch = DicContext();
    if (!jdcOpen(&scratch, base, "w", -1, JDC_KIND_USER, 1)) return -1;
    jdcClose(&scratch);
    return 0;
  }
  // -2 says that a user dictionary is already there and was kept; -1 is a real refusal. dicAddUser
  // depends on the difference and gives up only on -1.
  return kind == JDC_KIND_USER ? -2 : -1;
}

RecHandle* dicLookup(int slot, const unsigned char* key, int length, int* counter) {
  DicSlots& s = slots();
  if (!counter) return nullptr;
  // The caller sets its counter to 0 to start and then repeats the call with the same key until it
  // gets null. The slot argument is read only on that first call; later calls resume from lookSlot
  // and lookCounter, which yields further records of the same slot before moving on.
  if (*counter == 0) {
    slotRange(slot, &s.lookSlot, &s.lookEnd);
    s.lookCounter = 0;
    *counter = 1;
  }
  for (; s.lookSlot < s.lookEnd; ++s.lookSlot, s.lookCounter = 0) {
    DicContext* c = s.table[s.lookSlot];
    if (!c) continue;
    if (RecHandle* h = jdcFindKey(c, key, length, &s.lookCounter)) return h;
  }
  return nullptr;
}

RecHandle* dicFindEntry(int slot, const char* form, int length, int* counter) {
  DicSlots& s = slots();
  if (!counter || !form || length < 0) return nullptr;
  if (*counter == 0) {
    slotRange(slot, &s.findSlot, &s.findEnd);
    std::memset(s.findFlags, 0, sizeof s.findFlags);
    PatternMatcher m;
    patInit(&m);
    // This first pass sets no part of speech and only gathers which endings the form could have.
    // Each ending that is not flagged here saves an index search in every slot.
    while (patMatch(form, length, &m))
      if (patGetEnding(&m) >= 0 && patGetEnding(&m) < 4) s.findFlags[patGetEnding(&m)] = 1;
    s.findEnding = 0;
    s.findCounter = 0;
    *counter = 1;
  }
  // A repeated call re-enters these nested loops where the last hit left them, so each step of an
  // outer loop has to reset the positions inside it.
  for (; s.findSlot < s.findEnd; ++s.findSlot, s.findEnding = 0, s.findCounter = 0) {
    DicContext* c = s.table[s.findSlot];
    if (!c) continue;
    for (; s.findEnding < 4; ++s.findEnding, s.findCounter = 0) {
      int e = s.findEnding;
      if (!s.findFlags[e] || length - 2 * e < 0) continue;
      // An ending value e stands for 2 * e bytes cut from the end of the form: 6 bytes with e = 1
      // are searched by their first 4. Since the shorter key can also belong to unrelated words, a
      // record counts only if the pattern match accepts its own part of speech and type with this
      // ending.
      while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(form), length - 2 * e,
                                        &s.findCounter)) {
        PatternMatcher m;
        patInit(&m);
        patSetPos(&m, globalPos(h));
        patSetType(&m, globalType(h));
        patSetEnding(&m, e);
        if (patMatch(form, length, &m)) return h;
      }
    }
  }
  return nullptr;
}

// A scan with matched at 0 is new, and -1 marks one that has finished. Hits come slot by slot and
// are not merged, so a later slot may still return a longer match than an earlier one.
RecHandle* dicLookupLongest(const unsigned char* text, int length, DicPrefixScan* scan) {
  DicSlots& s = slots();
  if (!scan || !text || length <= 0) return nullptr;
  // A new scan, and each next slot, start the slot's own scan afresh (its
  // key bytes are rewritten before they are read).
  if (scan->matched == 0) {
    scan->slot = s.searchStart;
    scan->inner.matched = 0;
    scan->examined = 0;
    // What the scans of the later slots read first is asked for before the
    // first slot's scan runs.
    for (uint32_t open = scan->slot >= 0 && scan->slot < kDicSlotCount ? s.openMask >> scan->slot << scan->slot : 0;
         open; open &= open - 1)
      jdcPrefetchLookups(s.table[__builtin_ctz(open)], text, length);
  }
  // The open slots from the current one on, found from the mask.
  while (scan->slot < kDicSlotCount) {
    const uint32_t ahead = scan->slot >= 0 ? s.openMask >> scan->slot : 0;
    // The test for an empty mask has to come first, because __builtin_ctz is undefined for 0. With
    // slots 3 and 18 open and the scan at 4, the shifted mask has its lowest bit at 14, so the
    // scan skips 14 slots to 18.
    if (!ahead) {
      scan->slot = kDicSlotCount;
      scan->inner.matched = 0;
      break;
    }
    if (const int skip = __builtin_ctz(ahead)) {
      scan->slot += skip;
      scan->inner.matched = 0;
    }
    if (RecHandle* h = jdcLookupLongest(s.table[scan->slot], text, length, &scan->inner)) {
      scan->matched = scan->inner.matched;
      return h;
    }
    // Only a slot whose scan has run out adds to examined, so the maximum covers all the slots
    // searched once this function has returned null.
    const int examined = jdcScanExamined(&scan->inner, length);
    if (examined > scan->examined) scan->examined = examined;
    ++scan->slot;
    scan->inner.matched = 0;
  }
  scan->matched = -1;  // over: a later call stays over until the caller starts anew
  return nullptr;
}

namespace {

// Data offsets of every record of the head word in the context.
std::vector<int> headwordRecords(DicContext* c, const char* head) {
  std::vector<int> offsets;
  int length = static_cast<int>(std::strlen(head));
  bool endings[8] = {};
  PatternMatcher m;
  patInit(&m);
  while (patMatch(head, length, &m))
    if (patGetEnding(&m) >= 0 && patGetEnding(&m) < 8) endings[patGetEnding(&m)] = true;
  for (int j = 0; j < 8; ++j) {
    if (!endings[j] || length - 2 * j < 0) continue;
    int counter = 0;
    while (RecHandle* h = jdcFindKey(c, reinterpret_cast<const unsigned char*>(head), length - 2 * j, &counter)) {
      PatternMatcher p;
      patInit(&p);
      patSetPos(&p, globalPos(h));
      patSetType(&p, globalType(h));
      patSetEnding(&p, j);
      // The record must fit the head word with this very ending, and an offset already collected
      // is dropped so that no record is listed twice. Offsets are kept because the handle is freed
      // right after.
      if (patMatch(head, length, &p) && std::find(offsets.begin(), offsets.end(), h->offset) == offsets.end())
        offsets.push_back(h->offset);
      recFree(h);
    }
  }
  return offsets;
}

}  // namespace

void dicDeleteHeadword(int slot, const char* head) {
  std::vector<std::vector<unsigned char>> none;
  dicReplaceHeadword(slot, head, none);
}

// Accepts user slots only. Returns 0 without touching the files when there is neither an old
// record nor a new one.
int dicReplaceHeadword(int slot, const char* head, std::vector<std::vector<unsigned char>>& records) {
  if (slot < 0 || slot >= kDicUserSlots || !head) return -1;
  DicContext* c = slots().table[slot];
  if (!c) return -1;
  // The old records are collected first: deleting changes the index the
  // search walks, and the new records must not be among them.
  std::vector<int> old = headwordRecords(c, head);
  if (records.empty() && old.empty()) return 0;
  // The new records go in before the old go dead, as one change: a stop
  // part-way leaves the old entry or the new one, never neither.
  if (!records.empty()) {
    if (jdcChangeBegin(c, old) < 0) return -1;
    for (std::vector<unsigned char>& rec : records)
      if (jdcAppend(c, rec.data(), static_cast<int>(rec.size())) < 0) {
        jdcChangeAbort(c);
        return -1;
      }
  }
  // With no new records the change was never begun, and the commit just receives the old offsets;
  // that is the path dicDeleteHeadword takes.
  return jdcChangeCommit(c, old);
}

int dicAppendRecord(int slot, const char* head, unsigned char* record, int used) {
  (void)head;
  if (slot < 0 || slot >= kDicUserSlots || !slots().table[slot] || !record) return -1;
  return jdcAppend(slots().table[slot], record, used) < 0 ? -1 : 0;
}

void dicResetRecords() { recResetAll(); }

// ---- Names ----

const char* dicFileName(const char* path) {
  // The result points into path itself, so it is valid only as long as that string is. A path
  // ending in a separator gives an empty name.
  if (!path) return nullptr;
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    // Testing p[1] keeps a lead byte at the very end of the string from carrying the loop past the
    // terminator.
    if (plat::isSjisLeadOrHigh(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;  // a trail byte may equal '\'
      continue;
    }
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

char* dicStripExt(const char* path, char* buffer, int size) {
  if (!strCopyN(buffer, path ? path : "", size)) return nullptr;
  size_t n = std::strlen(buffer);
  // Only the all-lower and all-upper spellings are removed; any other extension, ".idx" included,
  // stays part of the name.
  if (n >= 4 && (std::strcmp(buffer + n - 4, ".jdc") == 0 || std::strcmp(buffer + n - 4, ".JDC") == 0))
    buffer[n - 4] = 0;
  return buffer;
}

char* dicShortName(char* d, const char* name) {
  if (!d) return nullptr;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(name ? name : "");
  size_t n = std::strlen(reinterpret_cast<const char*>(u));
  size_t keep = n < 8 ? n : 8;
  // Avoids cutting a double-byte character in half. Seven ASCII letters followed by such a
  // character keep 7 bytes, while four double-byte characters keep all 8, because byte 6 is then a
  // lead byte and byte 7 its trail. The target needs room for 9 bytes.
  if (n >= 8 && !plat::isSjisLeadOrHigh(u[6]) && plat::isSjisLeadOrHigh(u[7])) keep = 7;
  std::memcpy(d, u, keep);
  d[keep] = 0;
  return d;
}

const char* dicDisplayName(const char* name) {
  // Shared by all calls, so the result must be copied if it is to outlive the next one, as
  // dicListIndex does.
  static char buffer[12];
  if (name && std::strncmp(name, "loctdict", 8) == 0) return "*LOC";
  return dicShortName(buffer, name);
}

const char* dicReservedName(int kind) {
  switch (kind) {
    case 0: return "!@#$";
    case 1: return "%^&*";
    case 9: return "*LOC";
    default: return nullptr;
  }
}

// The inverse of dicReservedName, with 2 for a null or ordinary name, a kind for which that
// function returns null.
int dicReservedKind(const char* name) {
  if (!name) return 2;
  if (std::strcmp(name, "!@#$") == 0) return 0;
  if (std::strcmp(name, "%^&*") == 0) return 1;
  if (std::strcmp(name, "*LOC") == 0) return 9;
  return 2;
}

int dicIsSystemName(const char* name) {
  return name && (std::strncmp(name, "jesys", 5) == 0 || std::strncmp(name, "jebase", 6) == 0);
}

int dicIsListed(const char* name) {
  if (!name) return 0;
  if (std::strcmp(name, "%^&*") == 0) {
    for (int i = 0; i < gDicSet.count; ++i)
      if (gDicSet.rows[i].kind == 1) return 1;
    return 0;
  }
  // These two names count as listed whatever the rows hold, unlike the one above, which needs a
  // row of kind 1.
  if (std::strcmp(name, "!@#$") == 0 || std::strcmp(name, "*LOC") == 0) return 1;
  for (int i = 0; i < gDicSet.count; ++i)
    if (std::strncmp(gDicSet.rows[i].shortName, name, 8) == 0) return 1;
  return 0;
}

int dicListIndex(const char* name) {
  if (!name) return gDicSet.count;
  char display[12];
  strCopyN(display, dicDisplayName(name), sizeof display);
  for (int i = 0; i < gDicSet.count; ++i)
    if (std::strncmp(gDicSet.rows[i].shortName, display, 8) == 0) return i;
  // Not found is reported as the row count, one past the last valid index, so the result must be
  // compared with gDicSet.count before it is used to index rows.
  return gDicSet.count;
}

int dicGetKind(const char* path) {
  if (!path || !*path) return -1;
  char base[kDicPathMax];
  dicStripExt(path, base, sizeof base);
  if (pairNotRegular(base)) return 0;
  switch (jdcGetKind(base)) {
    case JDC_KIND_SYSTEM: return 1;
    case JDC_KIND_USER: return 2;
    case JDC_KIND_READONLY: return 3;
    default: return 0;
  }
}

// ---- The dictionary set ----

namespace {
void appendRow(int kind, int slot, const char* name) {
  // There is no bounds test here; callers must compare the count with kDicListMax first.
  OpenDicEntry& row = gDicSet.rows[gDicSet.count++];
  row.kind = kind;
  row.slot = slot;
  dicShortName(row.shortName, name);
}
}  // namespace

int dicAddSystem() {
  // Two rows are added at once, so two must be free: a count of kDicListMax - 2 is the highest
  // that passes.
  if (gDicSet.count >= kDicListMax - 1) return -1;
  // Slot -1 makes dicCloseList skip these rows, so the system dictionaries stay open when the set
  // is rebuilt.
  appendRow(0, -1, "viruz2");
  appendRow(0, -1, "jesys");
  return 0;
}

int dicAddUser(const char* path, int recreate) {
  // Cleared before any check, so a failed call leaves no registration slot from an earlier
  // dictionary.
  gDicSet.registrationSlot = -1;
  if (!path || !*path || gDicSet.count >= kDicListMax) return -1;
  char base[kDicPathMax];
  dicStripExt(path, base, sizeof base);
  if (!*base || pairNotRegular(base)) return -1;
  int kind = jdcGetKind(base);
  if (kind == JDC_KIND_SYSTEM || kind == JDC_KIND_READONLY) return -1;
  // Only a user dictionary is made anew; other files stay as they are.
  if (recreate && kind == JDC_KIND_USER) {
    plat::removeFile(std::string(base) + ".jdc");
    plat::removeFile(std::string(base) + ".idx");
  }
  // An existing dictionary is opened as it is. When that fails, or a new one is wanted, dicCreate
  // makes the files and the open is tried again, since creating does not occupy a slot.
  int slot = recreate ? -1 : dicOpenFile(base);
  if (slot < 0) {
    if (dicCreate(base, recreate) == -1) return -1;
    slot = dicOpenFile(base);
    if (slot < 0) return -1;
  }
  appendRow(1, slot, dicFileName(base));
  gDicSet.registrationSlot = slot;
  return slot;
}

// Unlike dicAddUser, this never creates files and leaves registrationSlot alone.
int dicAddOther(const char* path) {
  if (!path || !*path || gDicSet.count >= kDicListMax) return -1;
  char base[kDicPathMax];
  dicStripExt(path, base, sizeof base);
  if (pairNotRegular(base)) return -1;
  int kind = jdcGetKind(base);
  if (kind != JDC_KIND_USER && kind != JDC_KIND_READONLY) return -1;
  int slot = dicOpenFile(base);
  if (slot < 0) return -1;
  appendRow(kind, slot, dicDisplayName(dicFileName(base)));
  return 0;
}

void dicCloseList() {
  for (int i = 0; i < gDicSet.count; ++i)
    if (gDicSet.rows[i].slot >= 0) dicClose(gDicSet.rows[i].slot);
  gDicSet.count = 0;
  gDicSet.registrationSlot = -1;
}

void dicSetLearnHooks(DicLearnOpener open, DicLearnCloser close) {
  gLearnOpen = open;
  gLearnClose = close;
}

int dicOpenLearn(const char* path) {
  // A null or empty path keeps the one remembered from an earlier call, so learning can be
  // reopened without naming it again; with none remembered the call fails.
  if (path && *path) strCopyN(gDicSet.learnPath, path, sizeof gDicSet.learnPath);
  if (!gDicSet.learnPath[0]) return -1;
  // Without a learning module the path is only remembered.
  return gLearnOpen ? gLearnOpen(gDicSet.learnPath) : 0;
}

int dicCloseLearn() {
  if (gLearnClose) gLearnClose();
  return 0;
}

void dicCloseAll() {
  dicCloseLearn();
  dicCloseList();
  // The system slots too: a later start-up in this process opens them again.
  dicCloseSlots();
}

int dicOpenSystem(const char* folder) {
  std::string base = folder && *folder ? std::string(folder).substr(0, 196) : std::string(".");
  if (base.back() != '/' && base.back() != '\\') base += '/';
  base += "sys/";
  if (wfOpenGendic(base.c_str()) != 0) return -1;
  morKanaSetFolder(base.c_str());
  const char* names[2] = {"jesys", "viruz2"};
  for (int i = 0; i < 2; ++i) {
    unsigned char header[kJdcHeaderSize];
    // An unreadable header costs only the build date, which keeps its initial value; whether
    // start-up fails is decided by the opens below. Index 0 belongs to jesys here, although viruz2
    // is opened first.
    if (jdcReadFileHeader((base + names[i] + ".jdc").c_str(), header) < 0) continue;
    uint32_t t = 0;
    hdrGetField(header + JDC_H_BUILDTIME, 4, 'i', &t);
    std::time_t when = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&when, &tm)) continue;
    std::snprintf(gDicSet.buildDate[i], sizeof gDicSet.buildDate[i], "%d/%d/%d %d:00:00", tm.tm_year,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour);
  }
  // The order fixes the slots: with both free, viruz2 gets 18 and jesys 19, so look-ups reach
  // viruz2 first. The clean-up below relies on this when it closes 18.
  if (dicOpen((base + "viruz2").c_str()) < 0) return -1;
  if (dicOpen((base + "jesys").c_str()) < 0) {
    dicClose(18);
    return -1;
  }
  if (dicAddSystem() < 0) return -1;
  cfInitParticleTables();
  lrnInstall();
  return 1;
}

int dicApplySpec(std::string_view spec) {
  std::vector<common::DictSpecItem> items;
  if (common::parseDictSpec(spec, &items) != 0) return common::kErrBadArgument;
  // Comes after parsing, so a malformed specification leaves the current set as it was.
  dicCloseList();
  int result = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const common::DictSpecItem& item = items[i];
    int r = 0;
    switch (item.kind) {
      case common::DictKind::System: r = dicAddSystem(); break;
      case common::DictKind::Write: r = dicAddUser(item.path.c_str(), 0); break;
      case common::DictKind::User:
      case common::DictKind::Other: r = dicAddOther(item.path.c_str()); break;
      case common::DictKind::Learn:
        dicCloseLearn();
        r = dicOpenLearn(item.path.empty() ? nullptr : item.path.c_str());
        // The result becomes 1 once a learning item is accepted, which includes the case where no
        // learning module is installed and the path is only stored.
        if (r >= 0) result = 1;
        break;
    }
    // The code carries the position of the failing item: the third one, i = 2, gives
    // kErrDictItemFirst - 2. Items before it stay open.
    if (r < 0) return common::kErrDictItemFirst - static_cast<int>(i);
  }
  return result;
}
