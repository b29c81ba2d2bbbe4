/*
 * Turns client calls into calls on the installed engine service and turns the engine's answers
 * into the server's error codes. The calls share g_qs: the client allowed in, the lock, the last
 * error and the table of text parts. A typical call passes enter(), clips the caller's length to
 * the real buffer, asks the engine and stores a failure for QS_error. QS_init must run first, and
 * then a client must be named, for example with QS_setclient, because QS_init leaves none. Part
 * calls belong between QS_startpart and QS_endpart.
 */
#include "server/qs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/dict_spec.h"
#include "common/dic_entry_image.h"
#include "common/error_codes.h"
#include "common/range_marks.h"
#include "server/service.h"

namespace server {

using namespace common;

namespace {

// One state for the whole process, so one client at a time owns the layer. The document class
// reads and clears the lock through qsState().
QsState g_qs;

// Looked up again on each call, so a service installed later with setEngineService takes effect at
// once.
EngineService& eng() { return engineService(); }

int setError(int code) {
  g_qs.lastError = code;
  return code;
}

// Clears the last error and makes the client check; false (last error -104)
// when the caller is not the layer's client.
bool enter(int client) {
  g_qs.lastError = 0;
  if (client != g_qs.client) {
    g_qs.lastError = kErrBusy;
    return false;
  }
  return true;
}

// 0 -> substitute, negative passed through, positive -> 0.
int mapResult(int r, int substitute) {
  if (r < 0) return setError(r);
  if (r == 0) return setError(substitute);
  return 0;
}

// Bytes of the English with its NUL, never more than the buffer holds; the
// buffer's last byte is made a NUL when the text filled it.
std::int32_t englishLength(char* english, std::size_t cap) {
  // Without this test an empty buffer would match n == cap below, and --n would wrap.
  if (cap == 0) return 0;
  std::size_t n = strnlen(english, cap);
  // With cap 5 and five letters without a NUL, the last letter gives way to the NUL and the result
  // is 5: four letters and the NUL.
  if (n == cap) english[--n] = 0;
  return static_cast<std::int32_t>(n + 1);
}

bool validPart(int part) { return part >= 0 && part < kPartSlots; }

}  // namespace

QsState& qsState() { return g_qs; }
// Does not look at the lock; SelectClient in the document tests it before calling here.
void QS_setclient(int id) { g_qs.client = id; }

// Compares two ranges whose ends are exclusive: 0 apart, 1 partly overlapping, 2 the same, 3 the
// first inside the second, 4 the first around the second. The order of the starts picks the row
// and the order of the ends the column. For 0-10 and 2-5, a is 0 and b is 2, which gives 4.
int QS_rangerelation(int s1, int e1, int s2, int e2) {
  int a = s1 < s2 ? 0 : (s1 == s2 ? 1 : 2);
  int b = e1 < e2 ? 0 : (e1 == e2 ? 1 : 2);
  static const int table[3][3] = {{-1, 4, 4}, {3, 2, 4}, {3, 3, -2}};
  int r = table[a][b];
  // The staggered cases need one more test. 0-5 and 5-9 only touch, so 5 > 5 fails and the answer
  // is 0; 0-6 and 5-9 share a byte and give 1.
  if (r == -1) return e1 > s2 ? 1 : 0;
  if (r == -2) return e2 > s1 ? 1 : 0;
  return r;
}

// Resets the layer before it starts the engine, so the reset holds when the start fails too. A
// null folder counts as empty, and one trailing separator is taken off.
int QS_init(const char* folder) {
  std::string f(folder ? folder : "");
  if (f.size() > 1024) f.resize(1024);
  if (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  // Client ids start at 1, so -1 matches none and enter() refuses them until a client is set.
  g_qs.client = -1;
  g_qs.lock = 0;
  g_qs.lastError = 0;
  for (PartSlot& p : g_qs.parts) p = PartSlot{};
  int r = eng().engInit(f);
  // Only a positive answer counts as started; zero becomes an error as well.
  if (r <= 0) return setError(kErrEngineStart);
  return 0;
}

int QS_end() {
  eng().engEnd();
  g_qs.client = -1;
  g_qs.lock = 0;
  return 0;
}

// The holder may take the lock again. Taking it also makes the caller the current client, so its
// next enter() passes.
int QS_lock(int client) {
  if (g_qs.lock && g_qs.client != client) return setError(kErrBusy);
  g_qs.client = client;
  g_qs.lock = 1;
  return 0;
}

int QS_unlock() {
  g_qs.lock = 0;
  return 0;
}

int QS_error() { return g_qs.lastError; }

// The reported length counts the NUL. A stamp of 24 characters with a cap of 10 gives nine
// characters, the NUL and a length of 10; with a cap of 0 the text is not touched.
int QS_version(std::int32_t* length, char* text, std::size_t cap) {
  char stamp[64] = {};
  eng().engVersion(stamp, sizeof stamp);
  std::size_t n = std::min(std::strlen(stamp), cap ? cap - 1 : 0);
  if (cap) {
    std::memcpy(text, stamp, n);
    text[n] = 0;
  }
  *length = cap ? static_cast<std::int32_t>(n + 1) : 0;
  return 0;
}

// The first string is not used. A null template becomes an empty one, and a long one is cut at
// kTemplateMaxBytes.
int QS_settemplate(const char*, const char* tmpl) {
  std::string t(tmpl ? tmpl : "");
  if (t.size() > kTemplateMaxBytes) t.resize(kTemplateMaxBytes);
  eng().engSetTemplate(t);
  return 0;
}

// *length brings the room the caller offers and takes back the bytes in the buffer, NUL included.
// It is set before the engine's result is judged, so it is also valid after an engine failure.
int QS_translatesimple(int client, int mode, const char* text, std::int32_t* length, char* english,
                       std::size_t cap, const std::uint8_t* marks) {
  // Emptied before the client check, so a refused caller finds an empty text that matches the
  // length of 1 set below.
  if (cap) english[0] = 0;
  if (!enter(client)) {
    *length = cap ? 1 : 0;
    return kErrBusy;
  }
  // A negative length counts as 0 and none may exceed the buffer: 300 with a cap of 256 gives 256,
  // and -5 gives 0.
  int room = static_cast<int>(std::min<std::size_t>(std::max<std::int32_t>(*length, 0), cap));
  int r = eng().engTranslateSimple(mode, text, room, english, cap, marks);
  *length = englishLength(english, std::min<std::size_t>(cap, static_cast<std::size_t>(room)));
  if (r == 0) return setError(kErrNoEnglish);
  if (r < 0) return setError(r);
  return 0;
}

int QS_translate(int client, int, int, const char* text, std::int32_t* result, std::int32_t* length,
                 char* english, std::size_t cap, const std::uint8_t*) {
  // *length is both input and output, so the room is saved before the zero that a refused call
  // reports.
  std::int32_t old = *length;
  *length = 0;
  if (!enter(client)) return kErrBusy;
  if (!text || !*text) {
    if (cap) english[0] = 0;
    return 0;
  }
  eng().engTranslate();
  // No translation on this server: the buffer holds an empty text of at
  // most the room given, and the reported length is what was written.
  std::size_t room = std::min<std::size_t>(std::max<std::int32_t>(old, 0), cap);
  if (room) english[0] = 0;
  *length = 0;
  *result = 1;
  return 0;
}

// mapResult makes a zero from the engine a failure, so only a positive answer succeeds here.
int QS_settran(int client, int n) {
  if (!enter(client)) return kErrBusy;
  return mapResult(eng().engSetTran(n), kErrOperationFailed);
}

// Hands the engine a finished translation with its block and marks. The document uses it to
// re-create a client's work after a switch. Zero from the engine is success here, unlike in
// QS_settran.
int QS_setinfo(int client, const char* text, const char* english, int length, const std::uint8_t* block,
               const std::uint8_t* marks, const std::uint8_t* marks2) {
  if (!enter(client)) return kErrBusy;
  int r = eng().engSetInfo(text, english, block, length, marks, marks2);
  return r < 0 ? setError(r) : 0;
}

int QS_getinfo(int client, std::int32_t* length, std::uint8_t* block, std::size_t cap, std::uint8_t* marks) {
  if (!enter(client)) return kErrBusy;
  // The marks go in as well as out, so a malformed list is refused before the engine gets it.
  if (checkRangeMarks(marks, kRangeMarksBytes) != 0) return setError(kErrOperationFailed);
  int room = static_cast<int>(std::min<std::size_t>(std::max<std::int32_t>(*length, 0), cap));
  int r = eng().engGetInfo(block, room, marks);
  // A failure leaves *length as it came. Otherwise the answer is clipped to the room: 900 with a
  // room of 500 reports 500.
  if (r < 0) return setError(r);
  *length = std::min(r, room);
  return 0;
}

// An answer of 0 is success with an empty list.
int QS_getequiv(int client, int kind, int position, std::int32_t* count, std::int32_t* size, char* out,
                std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  int r = eng().engGetEquiv(kind, position, out, cap);
  if (r < 0) return setError(r);
  *count = r;
  *size = 44;
  return 0;
}

// Zero from the engine is success here, but *count keeps the caller's value. QS_gethinshi and
// QS_getinfl turn the same zero into kErrOperationFailed.
int QS_getword(int client, int item, std::int32_t* count, std::int32_t* length, char* out, std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  int r = eng().engGetWord(item, out, cap, length);
  if (r > 0) {
    *count = r;
    return 0;
  }
  return r < 0 ? setError(r) : 0;
}

int QS_setword(int client, int item, int choice) {
  if (!enter(client)) return kErrBusy;
  return mapResult(eng().engSetWord(item, choice), kErrOperationFailed);
}

int QS_gethinshi(int client, int item, std::int32_t* count, std::int32_t* length, char* out, std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  int r = eng().engGetHinShi(item, out, cap, length);
  if (r <= 0) return mapResult(r, kErrOperationFailed);
  *count = r;
  return 0;
}

int QS_sethinshi() { return setError(kErrOperationFailed); }

int QS_getinfl(int client, int item, std::int32_t* count, std::int32_t* length, char* out, std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  int r = eng().engGetInfl(item, out, cap, length);
  if (r <= 0) return mapResult(r, kErrOperationFailed);
  *count = r;
  return 0;
}

int QS_setinfl(int client, int item, int choice) {
  if (!enter(client)) return kErrBusy;
  return mapResult(eng().engSetInfl(item, choice), kErrOperationFailed);
}

// Follows the room rule of QS_translatesimple. The document calls it to save a client's work
// before a switch, so it must run while that client is still current.
int QS_gettrntxt(int client, std::int32_t* length, char* english, std::size_t cap) {
  if (cap) english[0] = 0;
  if (!enter(client)) {
    *length = cap ? 1 : 0;
    return kErrBusy;
  }
  int room = static_cast<int>(std::min<std::size_t>(std::max<std::int32_t>(*length, 0), cap));
  int r = eng().engGetTrnTxt(room, english, cap);
  *length = englishLength(english, std::min<std::size_t>(cap, static_cast<std::size_t>(room)));
  return r <= 0 ? mapResult(r, kErrOperationFailed) : 0;
}

int QS_canlearn(int client, std::int32_t* flag) {
  if (!enter(client)) return kErrBusy;
  *flag = eng().engCanLearn();
  return 0;
}

int QS_setlearn(int client, int flag) {
  if (!enter(client)) return kErrBusy;
  eng().engSetLearn(flag);
  return 0;
}

// The caller need not be current: unless another client holds the lock, it becomes the current
// one. A null mode only claims the layer and leaves the engine's mode alone.
int QS_setmode(int client, const char* mode) {
  g_qs.lastError = 0;
  if (g_qs.lock && g_qs.client != client) return setError(kErrBusy);
  g_qs.client = client;
  if (mode) {
    int r = eng().engSetMode(mode);
    if (r < 0) return setError(r);
  }
  return 0;
}

// The list is measured and parsed before the engine is called, so a malformed list changes nothing
// there.
int QS_setdicname(int client, const char* list) {
  if (!enter(client)) return kErrBusy;
  if (!list || std::strlen(list) > kDictSpecMaxBytes) return setError(kErrBadArgument);
  std::vector<DictSpecItem> items;
  if (parseDictSpec(list, &items) != 0) return setError(kErrBadArgument);
  int r = eng().engSetDictName(items);
  return r < 0 ? setError(r) : 0;
}

int QS_getuserdicfd(int client, std::int32_t* handle) {
  if (!enter(client)) return kErrBusy;
  int r = eng().engGetUserDicFD();
  if (r < 0) return setError(r);
  *handle = r;
  return 0;
}

int QS_dellearn(int, const char*) {
  g_qs.lastError = 0;
  eng().engDelLearn();
  return 0;
}

int QS_learndicready(int, std::int32_t* flag) {
  g_qs.lastError = 0;
  *flag = eng().engLearnDicReady();
  return 0;
}

// These four do nothing beyond the client check and report success to the current client.
int QS_searchunreg(int client) { return enter(client) ? 0 : kErrBusy; }
int QS_getsegandorg(int client) { return enter(client) ? 0 : kErrBusy; }
int QS_clearcache(int client) { return enter(client) ? 0 : kErrBusy; }
int QS_transtop(int client) { return enter(client) ? 0 : kErrBusy; }

// The engine's answer is returned unchanged, zero and positive values included; a negative one is
// also kept for QS_error.
int QS_getsegkeys(int client, int a, const char* entry, std::int32_t* p, std::int32_t* q, char* out,
                  std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  int r = eng().trnGetSegKeys(a, entry ? entry : "", p, q, out, cap);
  if (r < 0) setError(r);
  return r;
}

int QS_getconjlist(int client, const char* word, const char* kind, std::int32_t* length, char* out,
                   std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  int r = eng().trnGetConjList(word ? word : "", kind ? kind : "", length, out, cap);
  if (r < 0) setError(r);
  return r;
}

// Opens a part session and enters the whole text as the first part, so 40 bytes get the range
// 0-40. Text of more than 32767 bytes is refused by QS_addpart. The lock taken here keeps other
// clients out until it is released, normally by QS_endpart.
int QS_startpart(int client, const char* text) {
  g_qs.lastError = 0;
  if (g_qs.lock && g_qs.client != client) return setError(kErrBusy);
  // Must come before QS_addpart, whose enter() accepts only the client set here.
  QS_lock(client);
  for (PartSlot& p : g_qs.parts) p = PartSlot{};
  std::string t(text ? text : "");
  if (eng().engStartPart(t) <= 0) return setError(kErrPartTextRefused);
  std::int32_t part = 0;
  return QS_addpart(client, 0, static_cast<int>(t.size()), &part);
}

int QS_endpart() {
  eng().engEndPart();
  QS_unlock();
  return 0;
}

// Enters a byte range as a part and returns its slot number in *part. Parts may lie apart or nest,
// but a partial overlap or an equal range is refused, which lets QS_tranpart treat them as nested
// levels.
int QS_addpart(int client, int start, int length, std::int32_t* part) {
  if (!enter(client)) return kErrBusy;
  // Start and end are stored in 16 bits, hence the limit. Subtracting keeps the test from
  // overflowing: with start 32000, a length of 800 exceeds the 767 left and is refused.
  if (start < 0 || length < 0 || start > 32767 || length > 32767 - start) return setError(kErrBadArgument);
  int end = start + length;
  for (const PartSlot& p : g_qs.parts) {
    if (p.state != 1) continue;
    int rel = QS_rangerelation(start, end, p.start, p.end);
    if (rel == 1) return setError(kErrPartOverlap);
    if (rel == 2) return setError(kErrPartSameRange);
  }
  for (int i = 0; i < kPartSlots; ++i) {
    PartSlot& p = g_qs.parts[i];
    // An ignored part, state 2, does not block a range above but still keeps its slot, because
    // QS_usepart may bring it back.
    if (p.state != 0) continue;
    p.start = static_cast<std::int16_t>(start);
    p.end = static_cast<std::int16_t>(end);
    p.state = 1;
    p.handle = -1;
    *part = i;
    return 0;
  }
  return setError(kErrNoPartSlot);
}

// Translates one part, passing the engine the handles of the parts directly inside it. For part
// 0-20 with 2-10 and 3-5 inside, only the handle of 2-10 is passed, since 3-5 belongs to that one.
// Inner parts should be translated first, because until then their handle is -1.
int QS_tranpart(int client, int part, int mode) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  PartSlot& P = g_qs.parts[part];
  std::vector<int> nested;
  for (int i = 0; i < kPartSlots; ++i) {
    const PartSlot& s = g_qs.parts[i];
    if (i == part || s.state != 1) continue;
    if (QS_rangerelation(P.start, P.end, s.start, s.end) != 4) continue;
    bool direct = true;
    for (int j = 0; j < kPartSlots && direct; ++j) {
      const PartSlot& t = g_qs.parts[j];
      if (j == i || j == part || t.state != 1) continue;
      // A third active part lying between the two makes this one an indirect child.
      if (QS_rangerelation(t.start, t.end, s.start, s.end) == 4 &&
          QS_rangerelation(P.start, P.end, t.start, t.end) == 4)
        direct = false;
    }
    if (direct) nested.push_back(s.handle);
  }
  int h = eng().engTranPart(part, P.start, P.end, mode, nested);
  // On failure the slot keeps the handle of an earlier translation.
  if (h < 0) return setError(kErrTranPartFailed);
  P.handle = static_cast<std::int16_t>(h);
  return 0;
}

// Zero and negative engine answers both become kErrNoPartEnglish, so the engine's own code is not
// passed on.
int QS_getpart(int client, int part, std::int32_t* length, char* english, std::size_t cap) {
  if (cap) english[0] = 0;
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  int room = static_cast<int>(std::min<std::size_t>(std::max<std::int32_t>(*length, 0), cap));
  int r = eng().engGetPart(g_qs.parts[part].handle, room, english, cap);
  *length = englishLength(english, std::min<std::size_t>(cap, static_cast<std::size_t>(room)));
  return r <= 0 ? setError(kErrNoPartEnglish) : 0;
}

int QS_changepart(int client, int part, const char* english) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  return eng().engChangePart(g_qs.parts[part].handle, english ? english : "") <= 0 ? setError(kErrNoPartEnglish)
                                                                                  : 0;
}

// The engine gets the handle stored by QS_tranpart, not the slot number the client uses.
int QS_getequivpart(int client, int part, int kind, int position, std::int32_t* count, std::int32_t* size,
                    char* out, std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  int r = eng().engGetEquivPart(g_qs.parts[part].handle, kind, position, out, cap);
  if (r < 0) return setError(r);
  *count = r;
  *size = 44;
  return 0;
}

int QS_getwordpart(int client, int part, int item, std::int32_t* count, std::int32_t* length, char* out,
                   std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  int r = eng().engGetWordPart(g_qs.parts[part].handle, item, out, cap, length);
  if (r <= 0) return mapResult(r, kErrOperationFailed);
  *count = r;
  return 0;
}

int QS_getinflpart(int client, int part, int item, std::int32_t* count, std::int32_t* length, char* out,
                   std::size_t cap) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  int r = eng().engGetInflPart(g_qs.parts[part].handle, item, out, cap, length);
  if (r <= 0) return mapResult(r, kErrOperationFailed);
  *count = r;
  return 0;
}

int QS_setwordpart(int client, int part, int item, int choice) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  return mapResult(eng().engSetWordPart(g_qs.parts[part].handle, item, choice), kErrOperationFailed);
}

int QS_setinflpart(int client, int part, int item, int choice) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  return mapResult(eng().engSetInflPart(g_qs.parts[part].handle, item, choice), kErrOperationFailed);
}

int QS_gethinshipart() { return setError(kErrOperationFailed); }
int QS_sethinshipart() { return setError(kErrOperationFailed); }

// Frees the slot for the next QS_addpart. The engine is not told.
int QS_deletepart(int client, int part) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  g_qs.parts[part].state = 0;
  g_qs.parts[part].handle = -1;
  return 0;
}

// Takes the part out of the overlap tests and of QS_tranpart's nested list, while its slot, range
// and handle are kept for QS_usepart.
int QS_ignorepart(int client, int part) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  g_qs.parts[part].state = 2;
  return 0;
}

int QS_usepart(int client, int part) {
  if (!enter(client)) return kErrBusy;
  if (!validPart(part)) return setError(kErrBadArgument);
  g_qs.parts[part].state = 1;
  return 0;
}

// Takes the lock for a block session; QS_termblock releases it.
int QS_initblock(int client) {
  g_qs.lastError = 0;
  if (g_qs.lock && g_qs.client != client) return setError(kErrBusy);
  QS_lock(client);
  return 0;
}

int QS_termblock() { return QS_unlock(); }

int QS_tranblock(int client, int, std::int32_t* length, char* out, std::size_t cap) {
  std::int32_t old = *length;
  *length = 0;
  if (!enter(client)) return kErrBusy;
  // Block translation is not offered: an empty text, inside the buffer.
  if (old > 0 && cap > 0) out[0] = 0;
  return 0;
}

int QS_getequivblock(int client, std::int32_t* count, std::int32_t* size) {
  if (!enter(client)) return kErrBusy;
  *count = 0;
  *size = 44;
  return 0;
}

int QS_setwordblock(int client) { return enter(client) ? 0 : kErrBusy; }
int QS_getwordblock(int client) { return enter(client) ? setError(kErrOperationFailed) : kErrBusy; }

// The dictionary calls from here on make no client check, so enter() does not clear the last error
// for them.
int QS_setdict(const char* headword, const std::uint8_t* entry, std::size_t size) {
  g_qs.lastError = 0;
  int r = eng().engSetDict(headword ? headword : "", entry, size);
  return r < 0 ? setError(r) : 0;
}

int QS_deldict(const char* headword) {
  g_qs.lastError = 0;
  int r = eng().engDelDict(headword ? headword : "");
  return r < 0 ? setError(r) : 0;
}

// *size brings the room and takes back the bytes of the entry. A missing entry is still an error,
// but *size is then set to the image size if the room can hold it.
int QS_referdict(const char* headword, std::int32_t* size, std::uint8_t* entry, std::size_t cap) {
  g_qs.lastError = 0;
  std::size_t room = std::min<std::size_t>(std::max<std::int32_t>(*size, 0), cap);
  int r = eng().engReferDict(headword ? headword : "", entry, room);
  // Not found still comes with the image of an empty entry.
  if (r == kErrEntryNotFound && room >= static_cast<std::size_t>(kDicEntryImageSize)) *size = kDicEntryImageSize;
  if (r < 0) return setError(r);
  *size = r;
  return 0;
}

int QS_getdict(const char* headword, std::int32_t* size, std::uint8_t* entry, std::size_t cap) {
  g_qs.lastError = 0;
  std::size_t room = std::min<std::size_t>(std::max<std::int32_t>(*size, 0), cap);
  int r = eng().engGetDict(headword ? headword : "", entry, room);
  // Not found still comes with the image of an empty entry.
  if (r == kErrEntryNotFound && room >= static_cast<std::size_t>(kDicEntryImageSize)) *size = kDicEntryImageSize;
  if (r < 0) return setError(r);
  *size = r;
  return 0;
}

// Listing ends at once: each call answers not found with a size of 0.
int QS_getdicttop(std::int32_t* size, std::uint8_t* entry, std::size_t cap) {
  *size = 0;
  if (cap) entry[0] = 0;
  return setError(kErrEntryNotFound);
}

int QS_getdictcode(std::int32_t* length, char* out, std::size_t cap) {
  g_qs.lastError = 0;
  std::size_t room = std::min<std::size_t>(std::max<std::int32_t>(*length, 0), cap);
  int r = eng().engGetDictCode(out, room, length);
  return r < 0 ? setError(r) : r;
}

// The kind is the return value itself, so only a negative result is an error.
int QS_getdickind(int, const char* path) {
  g_qs.lastError = 0;
  int r = eng().engGetDicKind(path ? path : "");
  if (r < 0) setError(r);
  return r;
}

}  // namespace server
