// The engine service layer: start-up and end of the engine, the version stamp,
// the source text, the table of 32 translation handles and the translate
// operations over them.
#include "server_service/eng.h"

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>

#include "common/error_codes.h"
#include "engine/dic.h"
#include "engine/gen_clause.h"
#include "engine/hdl.h"
#include "engine/mem.h"
#include "engine/mor.h"
#include "engine/mor_dic.h"
#include "engine/mor_lattice.h"
#include "engine/opt.h"
#include "engine/out.h"
#include "engine/out_words.h"
#include "engine/trn.h"
#include "engine/ud.h"
#include "engine/util.h"
#include "engine/val.h"
#include "platform/registry.h"
#include "server_service/out_text.h"

// The analysis and the engine's query services join the pipeline when the
// engine carries them (set by the build).
#if WELM_ENGINE_SEARCH
#include "engine/prs_search.h"
#endif
#if WELM_ENGINE_QUERY
#include "engine/prs_search.h"
#include "engine/trn_query.h"
#endif

// Turns one source text at a time into English and answers queries and edits on the result, with
// gEng holding the shared state. engInit opens the dictionaries and installs the pipeline stages,
// engPrepareText stores a text, hdlTranslate turns a range of it into a block held in the handle
// table, and outAssembleText joins that block into English. Queries need an assembled block and
// follow an order: a position query picks the item, a list call fetches its candidates, and a set
// call applies one. engGetInfo packs the choices of a translation into bytes from which engSetInfo
// rebuilds it. Nothing here locks, so one call must end before the next begins.
EngState gEng;

namespace {

constexpr const char* kServerKey = "Software\\Welm\\PC-Quillon/je\\QLNSRV";
constexpr const char* kServerDate = "99/2/2 15:00:00";
constexpr const char* kDefaultDate = "1900/01/01 00:00:00";
constexpr const char* kDateAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ";  // no I, L, O

// The engine's date: year 101, month 9, day 5, hour 12.
constexpr int kEngineYear = 101, kEngineMonth = 9, kEngineDay = 5, kEngineHour = 12;

// True for an entry inside the table that owns a block. The -1 that stands for "none" fails the
// range test, so callers can pass gEng.current without checking it first.
bool validHandle(int h) { return h >= 0 && h < kEngHandleCount && gEng.handles[h].result; }

// The view of a handle the output text assembly reads.
int resolveHandle(int h, OutTextHandle* out) {
  if (!validHandle(h)) return 0;
  EngHandle& e = gEng.handles[h];
  out->result = e.result;
  // With a 20-byte source, the handle for start 0 and length 20 counts as the whole text, while
  // one for start 0 and length 12 is only a part.
  out->wholeText = e.rangeStart == 0 && e.rangeLength == gEng.sourceLength ? 1 : 0;
  // The assembly writes through this pointer into the table entry itself. That flag is what later
  // lets hdlGetEquiv answer for the handle.
  out->assembled = &e.assembled;
  return 1;
}

// The text without leading and trailing blanks.
std::string trimmed(const char* text) {
  std::string t = text ? text : "";
  std::size_t a = t.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  // A non-blank exists here, so the second search cannot fail. For " abc " a is 1 and the last
  // non-blank is at 3, which gives three characters.
  return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// Resets only the handle. lastKind and lastPosition stay, because repeatQuery needs them to ask
// the last query again, and the registration dictionary stays because it belongs to the dictionary
// list and not to a translation.
void clearEquiv() { gEng.equiv.handle = -1; }

// The cache is a run of NUL-terminated strings closed by an empty one, so a zero first byte means
// that it holds nothing.
void emptyWordCache() { std::memset(gEng.wordCache, 0, sizeof gEng.wordCache); }

// The schema handler: the argument is {buffer, size, used}.
struct SchemaRequest {
  char* buffer;
  int size;
  int* used;
};
int schemaHandler(void* argument) {
  auto* r = static_cast<SchemaRequest*>(argument);
  if (!r) return -1;
  return valDumpSchema(r->buffer, r->size, r->used);
}

// The template handler: the argument is the template text (NULL or "" empties it).
int templateHandler(void* argument) {
  engSetTemplate(nullptr, argument ? static_cast<const char*>(argument) : "");
  return 0;
}

// Index of a date and hour: hours, days of 24, months of 31 days, years of
// 12 months from 1990 (a year outside 1990..2020 counts as 1990).
int dateIndex(int year, int month, int day, int hour) {
  // Two- and three-digit years count from 1900: 99 becomes 1999 and 101 becomes 2001. "99/2/2
  // 15:00:00" then gives 15 + 1 x 24 + 1 x 744 + 9 x 8928 = 81135.
  if (year < 1000) year += 1900;
  year -= 1990;
  int index = hour >= 0 && hour <= 23 ? hour : 0;
  // A day, month or hour out of range counts as the lowest one instead of failing. The largest
  // index is therefore 276767, below 23 to the fourth power (279841), so four letters can hold
  // every result.
  index += (day >= 1 && day <= 31 ? day - 1 : 0) * 24;
  index += (month >= 1 && month <= 12 ? month - 1 : 0) * 744;
  index += (year >= 0 && year <= 30 ? year : 0) * 8928;
  return index;
}

// Writes the index in base 23, lowest digit last, and needs room for five characters. 81135 splits
// into the digits 6, 15, 8 and 14, which the alphabet turns into "GSJR"; index 0 gives "AAAA".
void indexCode(int index, char* code) {
  for (int i = 3; i >= 0; --i) {
    code[i] = kDateAlphabet[index % 23];
    index /= 23;
  }
  code[4] = 0;
}

}  // namespace

// ---- Registry ----

const char* GetRegString(const char* name, const char* def) {
  // The one static buffer is overwritten by the next call, so a caller must be done with one value
  // before it asks for another.
  static char buffer[kEngRegStringSize];
  buffer[0] = 0;
  // A missing key gives "" even when def is set. Callers that need a default in this case must
  // supply it themselves, as engStartup does for the working memory.
  if (!plat::regKeyExists(plat::RegRoot::CurrentUser, kServerKey)) return buffer;
  plat::RegValue v;
  if (!name || plat::regGetValue(plat::RegRoot::CurrentUser, kServerKey, name, v) != plat::REG_OK) {
    std::snprintf(buffer, sizeof buffer, "%s", def ? def : "");
    return buffer;
  }
  // The value's type is not tested: a DWORD is read as its four bytes.
  std::string bytes = v.data;
  // The low byte comes first, so a DWORD of 0x3035 reads as the text "50". A zero byte ends the
  // text in the step below.
  if (v.type == plat::RegType::Dword) {
    bytes.clear();
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v.dword >> (8 * i)) & 0xFF));
  }
  // The length stops at the first NUL and is cut to 127 bytes, which leaves room for the
  // terminator whatever the registry holds.
  std::size_t n = strnlen(bytes.data(), bytes.size());
  if (n > sizeof buffer - 1) n = sizeof buffer - 1;
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = 0;
  return buffer;
}

long engParseNumber(const char* text) {
  if (!text) return 0;
  long sign = 1;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '-' || *text == '+') sign = *text++ == '-' ? -1 : 1;
  // "0x1F" gives 31 and "017" gives 15. "019" gives 1, because the 9 does not fit base 8 and ends
  // the number.
  int base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  } else if (text[0] == '0') {
    // The leading 0 is not skipped, since it reads as a digit of value 0. A plain "0" therefore
    // still gives 0.
    base = 8;
  }
  long value = 0;
  for (;; ++text) {
    int c = static_cast<unsigned char>(*text), d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= base) break;
    // Tested before the multiplication: the largest value let through becomes 100000000 x 16 + 15,
    // which fits even a 32-bit long.
    if (value > 100000000L) break;  // far past any setting; no overflow
    value = value * base + d;
  }
  return sign * value;
}

// ---- Start-up and end ----

int engStartup(const char* folder) {
  // The text lives in GetRegString's static buffer, so it is parsed before ParserMemory is read.
  // An absent or empty value leaves the level at 0, meaning not set.
  const char* level = GetRegString("ParserLevel", nullptr);
  gEng.parserLevel = 0;
  if (*level) {
    // Kept where level x 10000 evaluations still fit an int.
    long n = engParseNumber(level);
    gEng.parserLevel = static_cast<int>(n > kEngParserLevelMax ? kEngParserLevelMax : n);
#if WELM_ENGINE_SEARCH
    prsSetLevel(gEng.parserLevel);
#endif
  }

  const char* memory = GetRegString("ParserMemory", "2048");
  // Used when the whole key is missing, because GetRegString then returns "" and not the "2048"
  // passed to it. A number that is present is held between 1000 and 10000 kilobytes.
  int kilobytes = 2048;
  if (*memory) {
    long n = engParseNumber(memory);
    kilobytes = n < 1000 ? 1000 : (n > 9999 ? 10000 : static_cast<int>(n));
  }
  gEng.parserMemory = kilobytes;
  memSetWorkLimit(kilobytes);

  // Both handlers must register before any dictionary is opened; if either is refused, start-up
  // ends here with -1.
  if (cbSetQueryHandler(1, schemaHandler) < 0 || cbSetTextHandler(2, templateHandler) < 0) return -1;

  if (dicOpenSystem(folder) < 0) return -2;

  // The morphology over the open dictionaries, the pipeline stages and the
  // word output; options back to their start-up state.
  morSetDicHooks(nullptr);
  morResetPreload();
  // Puts the options back to their start-up state, so engInit sets its own subject mode only after
  // this function has returned.
  optReset();
#if WELM_ENGINE_QUERY
  trnInit();  // the morphology's class remap rows, no analysis state, no lists
#else
  // Dictionary-defined particles (classes 195 and 196) enter the morphology as
  // particles of class 193 with their function-word codes.
  static const PosRemapRow kParticleRemap[] = {
      {195, 193, 511, 61, 76}, {196, 193, 2559, 62, 7}, {0, 0, 0, 0, 0}};
  morSetPosRemap(kParticleRemap);
#endif
#if WELM_ENGINE_SEARCH
  trnSetStages({prsAnalyzeStage, genGenerate});
  // The result blocks take their segments from the stored analyses.
  outSetAnalysisGetter(prsGetAnalysis);
#else
  trnSetStages({nullptr, genGenerate});
#endif
  outSetWalker(outWalkWords);
  // The output assembly knows handles only through this look-up. Without it every handle counts as
  // free and outAssembleText answers -1011.
  outSetHandleResolver(resolveHandle);
  // Hands over the addresses of the source buffer and its length, not a copy, so later texts are
  // seen without another call. engEnd withdraws them.
  hdlSetSourceBuffer(gEng.source, &gEng.sourceLength);
  return 0;
}

int engInit(const char* folder) {
  // A second start first ends the running engine, so its blocks are freed and its dictionaries
  // closed before the state below is reset.
  if (gEng.started) engEnd();
  gEng.current = -1;
  gEng.equiv = EngEquivState{-1, -1, -1, 0, -1};
  emptyWordCache();
  // The -1 or -2 of the start-up is reduced to 0 for the caller. Dictionaries that did open are
  // closed again, and started stays 0, so later calls that test it are refused.
  if (engStartup(folder) != 0) {
    dicCloseAll();
    return 0;
  }
  gEng.started = 1;
  // Until a client's mode string says otherwise, a sentence without a subject
  // keeps none: the texts this engine meets most are messages, commands and
  // headings ("Set the name", not "I set the name").
  optSetSubjectMode(3);
  return 1;
}

// Also drops the source text and the buffer addresses given out at start-up. With started at 0,
// engPrepareText and engSetDictName answer kErrNotInitialized until the next engInit.
void engEnd() {
  hdlFreeAll();
  gEng.current = -1;
  gEng.sourceLength = 0;
  gEng.source[0] = 0;
  dicCloseAll();
  hdlSetSourceBuffer(nullptr, nullptr);
  gEng.started = 0;
}

// ---- Version stamp ----

void engDateCode(const char* date, char* code) {
  // Takes up to six runs of digits and treats every other character as a separator. "99/2/2
  // 15:00:00" gives 99, 2, 2, 15, 0, 0, of which the first four are coded. Numbers that are absent
  // stay 0, so a NULL date gives "AAAA".
  int numbers[6] = {0, 0, 0, 0, 0, 0};
  int count = 0;
  for (const char* p = date ? date : ""; *p && count < 6;) {
    if (*p >= '0' && *p <= '9') {
      long n = 0;
      while (*p >= '0' && *p <= '9') {
        // The value stops growing after six digits, but the digits are still consumed, so an
        // overlong run remains one number and cannot overflow.
        if (n < 100000) n = n * 10 + (*p - '0');
        ++p;
      }
      numbers[count++] = static_cast<int>(n);
    } else {
      ++p;
    }
  }
  indexCode(dateIndex(numbers[0], numbers[1], numbers[2], numbers[3]), code);
}

void engVersionString(char* text) {
  char server[5], engine[5], jesys[5], viruz2[5];
  engDateCode(kServerDate, server);
  indexCode(dateIndex(kEngineYear, kEngineMonth, kEngineDay, kEngineHour), engine);
  // The dictionaries' build dates count only while the engine is started and the date is not
  // empty. Otherwise the default of 1900 applies, which dateIndex counts as 1990 and codes as
  // "AAAA".
  const char* d = gEng.started && gDicSet.buildDate[0][0] ? gDicSet.buildDate[0] : kDefaultDate;
  const char* z = gEng.started && gDicSet.buildDate[1][0] ? gDicSet.buildDate[1] : kDefaultDate;
  engDateCode(d, jesys);
  engDateCode(z, viruz2);
  // Four groups of a separator, a letter and a four-letter code make 24 characters, with "SW"
  // opening the first. Before a start the stamp is "SWGSJR-EJQCK-DAAAA-ZAAAA". The caller's buffer
  // must hold 25 bytes.
  std::snprintf(text, kEngVersionSize, "SW%4s-E%4s-D%4s-Z%4s", server, engine, jesys, viruz2);
}

int engVersion(char* text) {
  if (text) engVersionString(text);
  return 0;
}

// ---- Source text and translation ----

int engSetTemplate(const char*, const char* templ) {
  // NULL leaves the stored template as it is, while "" empties it. A longer text is cut at 2040
  // bytes, and the copy waits for the next engPrepareText.
  if (!templ) return 0;
  std::size_t n = strnlen(templ, kEngTemplateMax);
  std::memcpy(gEng.templ, templ, n);
  gEng.templ[n] = 0;
  return 0;
}

// Every handle from the previous text is invalid after this call, even when the new text is
// refused. NULL counts as an empty text and returns 0; hdlTranslate then refuses any range of it.
int engPrepareText(const char* text, const common::RangeMarks* marks) {
  if (!gEng.started) return common::kErrNotInitialized;
  if (gEng.current >= 0) {
    hdlFree(gEng.current);
    gEng.current = -1;
  }
  hdlFreeAll();
  int r;
  // Looks at no more than 1004 bytes, just enough to tell a text of 1003 bytes from a longer one.
  std::size_t length = text ? strnlen(text, kEngSourceMax + 1) : 0;
  if (length > static_cast<std::size_t>(kEngSourceMax)) {
    r = common::kErrTextTooLong;
  } else {
    // The template is in force only while hdlSetText runs. It is cleared afterwards on the
    // too-long path as well, so it cannot carry over to a later text.
    trnSetTemplate(gEng.templ[0] ? gEng.templ : nullptr);
    r = hdlSetText(text ? text : "", static_cast<int>(length), marks);
  }
  // The template applied to this one text.
  gEng.templ[0] = 0;
  trnSetTemplate(nullptr);
  if (r < 0) return r;
  return static_cast<int>(length);
}

// Prepares the text, translates it as one range and assembles the English. The handle becomes
// current only after every check has passed; after a 0 or a negative code there is no current
// translation.
int engTranslateSimple(int mode, const char* text, int room, char* english, const common::RangeMarks* marks) {
  clearEquiv();
  emptyWordCache();
  if (english && room > 0) english[0] = 0;
  int n = engPrepareText(text, marks);
  if (n < 0) return n;
  // The bits above the lowest four go to the options as an override, so a mode of 0x23 passes 2.
  // The -1 that follows the translation is set before the result is tested, so a failed
  // translation does not leave the override in force.
  optApplyOverride(mode >> 4);
  int h = hdlTranslate(0, n, nullptr, 0, mode);
  optApplyOverride(-1);
  if (h < 0) return h;
  int r = outAssembleText(h, gEng.english, kEngEnglishSize);
  if (r < 0) return r;
  // The buffer holds up to 1023 characters, but the longest English handed out is 1020. Lengths
  // 1021 to 1023 therefore assemble and still return 0.
  if (static_cast<int>(std::strlen(gEng.english)) > kEngEnglishMax) return 0;
  gEng.current = h;
  // The caller's copy may be cut to room - 1 bytes and the result is still 1. engSetInfo passes no
  // buffer at all and compares the full text in gEng.english.
  if (english && room > 0) {
    std::size_t k = strnlen(gEng.english, static_cast<std::size_t>(room - 1));
    std::memcpy(english, gEng.english, k);
    english[k] = 0;
  }
  return 1;
}

int engTranslate() {
  emptyWordCache();
  return 1;
}

int engSetTran(int n) {
  emptyWordCache();
  if (gEng.current < 0) return common::kErrNotTranslated;
  // The regenerated block is not assembled yet. engGetTrnTxt has to run before a position query,
  // because engGetEquiv would get -9998 and drop the translation.
  int h = hdlRegenerate(n);
  if (h < 0) return 0;
  gEng.current = h;
  clearEquiv();
  return 1;
}

int engGetTrnTxt(int room, char* english) {
  if (!validHandle(gEng.current)) return 0;
  // Assembling can move the words, so the item found earlier is forgotten. The next list call must
  // repeat the query or find nothing.
  clearEquiv();
  if (outAssembleText(gEng.current, gEng.english, kEngEnglishSize) < 0) {
    hdlFree(gEng.current);
    gEng.current = -1;
    return 0;
  }
  if (english && room > 0) {
    std::size_t k = strnlen(gEng.english, static_cast<std::size_t>(room - 1));
    std::memcpy(english, gEng.english, k);
    english[k] = 0;
  }
  return 1;
}

const char* engEnglish() { return gEng.english; }

// ---- Mode and dictionaries ----

int engSetMode(const char* mode) {
  // Reads the mode string from left to right. "01312:he:1:it" means no learning, contraction 1,
  // subject mode 3, aspect mode 1, subject entry 2 with the list "he" and object entry 1 with the
  // list "it". The result is 0 on every path; when the string ends early, the settings read so far
  // stay applied.
  optApplyOverride(-1);
  if (!mode || strnlen(mode, 256) >= 256) return 0;
  const char* p = mode;
  if (*p) {
    // Closed whatever the first character is, so a "0" leaves no learning dictionary open.
    dicCloseLearn();
    // Recording goes on only when the remembered learning dictionary opens.
    int learning = *p != '0' && dicOpenLearn(nullptr) >= 0;
#if WELM_ENGINE_QUERY
    trnSetLearnActive(learning);
#else
    (void)learning;
#endif
    ++p;
  } else {
    return 0;
  }
  if (!*p) return 0;
  optSetContraction(*p++ - '0');
  if (!*p) return 0;
  // A digit outside 1 to 3 is consumed but leaves the subject mode unchanged, which keeps the
  // following fields in place.
  if (*p >= '1' && *p <= '3') optSetSubjectMode(*p - '0');
  ++p;
  if (!*p) return 0;
  optSetAspectMode(*p++ - '0');

  // Advances the shared p past the digits, so the next field starts where the number ended.
  // Without digits it returns 0 and p stays where it is.
  auto readIndex = [&p]() {
    int n = 0;
    while (*p >= '0' && *p <= '9') {
      if (n < 100000) n = n * 10 + (*p - '0');
      ++p;
    }
    return n;
  };
  if (!*p) return 0;
  int subject = readIndex();
  if (!*p) return 0;
  if (*p++ == ':') {
    const char* end = std::strchr(p, ':');
    // Without a closing colon the list runs to the end of the string. p then stands on the NUL,
    // and the object part is skipped.
    std::string list(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
    optSetSubjects(subject, list.c_str());
    p = end ? end + 1 : p + list.size();
  }
  if (!*p) return 0;
  int object = readIndex();
  if (!*p) return 0;
  if (*p++ == ':') optSetObjects(object, p);
  return 0;
}

int engSetDictName(const std::vector<common::DictSpecItem>& items) {
  if (!gEng.started) return common::kErrNotInitialized;
  // The old list is closed before the new items are looked at. Even an empty item list leaves the
  // registration dictionary unset, and a failing item leaves those before it open.
  dicCloseList();
  gEng.equiv.registrationDic = -1;
  if (items.empty()) return common::kErrBadArgument;
  for (std::size_t i = 0; i < items.size() && i < common::kDictSpecMaxItems; ++i) {
    const common::DictSpecItem& item = items[i];
    int r = 0;
    switch (item.kind) {
      case common::DictKind::System: r = dicAddSystem(); break;
      case common::DictKind::Write:
        r = dicAddUser(item.path.c_str(), 0);
        // This handle is the target of engSetDict, engDelDict and engGetDict. With several Write
        // items, the last one opened is used.
        if (r >= 0) gEng.equiv.registrationDic = r;
        break;
      case common::DictKind::Learn:
        dicCloseLearn();
        r = dicOpenLearn(item.path.c_str());
#if WELM_ENGINE_QUERY
        if (r >= 0) trnSetLearnActive(1);
#endif
        break;
      case common::DictKind::User:
      case common::DictKind::Other: r = dicAddOther(item.path.c_str()); break;
    }
    // The position in the list is part of the code: when the third item fails, i is 2 and the
    // result is -4022.
    if (r < 0) return common::dictItemError(static_cast<int>(i));
  }
  return 1;
}

int engGetUserDicFD() { return gEng.equiv.registrationDic; }

int engGetDicKind(const char* path) {
  int r = dicGetKind(path ? path : "");
  return r < 0 ? common::kErrBadArgument : r;
}

void engWordCacheAdd(const char* text) {
  if (!text) {
    emptyWordCache();
    return;
  }
  std::size_t n = std::strlen(text);
  if (n == 0) return;
  std::size_t used = 0;
  // Walks from string to string until the closing empty one, so that used ends at the place for
  // the new text. With "cat" and "dog" stored it goes 0, 4, 8, and "cow" would be written at 8.
  while (used < sizeof gEng.wordCache && gEng.wordCache[used]) {
    const char* s = gEng.wordCache + used;
    std::size_t k = strnlen(s, sizeof gEng.wordCache - used);
    if (k == n && std::memcmp(s, text, n) == 0) return;
    used += k + 1;
  }
  // The strings, this one with its NUL, and the closing empty string must fit.
  if (used + n + 2 > static_cast<std::size_t>(kEngWordCacheSize)) return;
  // Two NULs follow the text: one ends it and the other is the empty string that closes the list.
  std::memcpy(gEng.wordCache + used, text, n);
  gEng.wordCache[used + n] = 0;
  gEng.wordCache[used + n + 1] = 0;
}

// ---- Translation handles ----

int hdlSetText(const char* text, int length, const common::RangeMarks* marks) {
  if (!gEng.started) return common::kErrNotInitialized;
  if (!text || length < 0 || length > kEngSourceMax || strnlen(text, kEngSourceMax + 1) > static_cast<std::size_t>(kEngSourceMax))
    return common::kErrTextTooLong;
  std::memcpy(gEng.source, text, static_cast<std::size_t>(length));
  gEng.source[length] = 0;
  gEng.sourceLength = length;
  // The old blocks describe ranges of the text just overwritten, so they are all freed before the
  // new text is prepared. engPrepareText has freed them already, but a direct caller may not have.
  hdlFreeAll();
  return trnPrepareInput(gEng.source, length, marks);
}

// Finds the lowest free entry without reserving it. The entry counts as used only once a block is
// stored there, so callers that fail in between have nothing to give back.
int hdlAlloc() {
  for (int h = 0; h < kEngHandleCount; ++h)
    if (!gEng.handles[h].result) return h;
  return common::kErrNoHandle;
}

int hdlTranslate(int start, int length, const int* nested, int count, int mode) {
  // The range must be non-empty and lie inside the source: in a 40-byte text, start 30 with length
  // 10 passes and length 11 is refused. At most 31 nested handles are accepted, as the new
  // translation needs an entry of its own.
  if (start < 0 || start >= gEng.sourceLength || length <= 0 || start + length > gEng.sourceLength || count < 0 ||
      count >= kEngHandleCount || (count > 0 && !nested))
    return common::kErrBadArgument;
  int h = hdlAlloc();
  if (h < 0) return h;
  TrnResult* parts[kEngHandleCount] = {};
  for (int i = 0; i < count; ++i) {
    // One bad nested handle refuses the whole request before any translation is done.
    if (!validHandle(nested[i])) return common::kErrBadHandle;
    parts[i] = gEng.handles[nested[i]].result;
  }
  TrnResult* block = nullptr;
  int r = trnTranslateRange(gEng.source, start, length, count ? parts : nullptr, count, mode, &block);
  if (r < 0) return r;
  // A NULL block must not be stored, because NULL marks a free entry and the returned handle would
  // be invalid at once.
  if (!block) return common::kErrAnalysisFailed;
  gEng.handles[h] = EngHandle{block, static_cast<short>(start), static_cast<short>(length), 0};
  return h;
}

int hdlRegenerate(int n) {
#if WELM_ENGINE_QUERY
  int h = hdlAlloc();
  if (h < 0) return h;
  TrnResult* block = nullptr;
  int r = trnRegenerate(&block, n);
  if (r < 0) return r;
  if (!block) return common::kErrAnalysisFailed;
  // The range is taken from the block, as the caller names only the stored analysis and not a
  // piece of the text.
  gEng.handles[h] = EngHandle{block, block->rangeStart, block->rangeLength, 0};
  return h;
#else
  // Without the engine's query services there is no stored analysis to
  // regenerate: no new handle.
  (void)n;
  return common::kErrOperationFailed;
#endif
}

int hdlFree(int h) {
  if (!validHandle(h)) return common::kErrBadHandle;
  // The block goes first, because after hdlReplaceText it points at this entry's partText.
  // gEng.current is not touched, so code that frees the current handle must reset it too.
  outFreeResult(gEng.handles[h].result);
  gEng.handles[h] = EngHandle{nullptr, 0, 0, 0};
  gEng.partText[h][0] = 0;
  return 0;
}

void hdlFreeAll() {
  for (int h = 0; h < kEngHandleCount; ++h)
    if (gEng.handles[h].result) hdlFree(h);
  trnFreeWork();
#if WELM_ENGINE_QUERY
  trnResetLists();  // the listed word and node were in what was just freed
#endif
}

int hdlReplaceText(int h, const char* english) {
  if (!validHandle(h)) return common::kErrBadHandle;
  std::size_t n = english ? strnlen(english, kEngPartTextSize - 1) : 0;
  // The text is copied into the buffer that belongs to the handle, cut to 1023 bytes, and the
  // block points at that copy. The caller's string is not needed afterwards; NULL gives an empty
  // text.
  if (n) std::memcpy(gEng.partText[h], english, n);
  gEng.partText[h][n] = 0;
  gEng.handles[h].result->partText = gEng.partText[h];
  return 0;
}

TrnResult* hdlResult(int h) { return validHandle(h) ? gEng.handles[h].result : nullptr; }


// ---- Translation information ----

int infoWriteNum(int value, unsigned char* position) {
  // The first byte tells the length: below 0x80 the value itself, 0x80 to 0xBF two bytes, 0xC0 to
  // 0xDF three, 0xE0 four. 300 is 0x12C and becomes 81 2C; 70000 is 0x11170 and becomes C1 11 70.
  // The position must have room for four bytes.
  unsigned v = static_cast<unsigned>(value);
  // Every negative value becomes the single byte 0xFF and reads back as -1, whatever it was.
  if (value < 0) {
    position[0] = 0xFF;
    return 1;
  }
  if (v < 128) {
    position[0] = static_cast<unsigned char>(v);
    return 1;
  }
  if (v < 16384) {
    position[0] = static_cast<unsigned char>(0x80 | (v >> 8));
    position[1] = static_cast<unsigned char>(v & 0xFF);
    return 2;
  }
  if (v < 2097152) {
    position[0] = static_cast<unsigned char>(0xC0 | (v >> 16));
    position[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    position[2] = static_cast<unsigned char>(v & 0xFF);
    return 3;
  }
  position[0] = 0xE0;
  position[1] = static_cast<unsigned char>((v >> 16) & 0xFF);
  position[2] = static_cast<unsigned char>((v >> 8) & 0xFF);
  position[3] = static_cast<unsigned char>(v & 0xFF);
  return 4;
}

int infoReadNum(InfoReader* reader) {
  // The overrun flag is never cleared here, so a caller can read a whole group of numbers and test
  // it once at the end.
  if (reader->position >= reader->end) {
    reader->overrun = 1;
    return -1;
  }
  int b = *reader->position++;
  if (b == 0xFF) return -1;
  if (b < 0x80) return b;
  auto next = [reader]() {
    if (reader->position >= reader->end) {
      reader->overrun = 1;
      return 0;
    }
    return static_cast<int>(*reader->position++);
  };
  int v = (b & 0x7F) * 256 + next();
  if (b & 0x40) {
    // The length bits of the first byte are shifted up with the value and must be masked off
    // again. For C1 11 70 v is 0x4111, the mask leaves 0x0111, and the last byte makes it 0x11170,
    // or 70000.
    v = (v & 0x3FFF) * 256 + next();
    if (b & 0x20) v = (v & 0x1FFFFF) * 256 + next();
  }
  return v;
}

int engWordCacheStore(unsigned char* position, int room) {
  if (room <= 0) return 0;
  int used = 0;
  while (used < kEngWordCacheSize && gEng.wordCache[used]) used += static_cast<int>(strnlen(gEng.wordCache + used, kEngWordCacheSize - used)) + 1;
  // One byte is kept back for the closing empty string. "cat" and "dog" use 8 bytes; with a room
  // of 7 only 6 are copied and the second string is shortened to "d".
  int n = used < room - 1 ? used : room - 1;
  std::memcpy(position, gEng.wordCache, static_cast<std::size_t>(n));
  if (n > 0 && position[n - 1] != 0) {
    position[n - 1] = 0;  // a string was cut
    // If cutting left nothing of the last string, its NUL is dropped so that the list does not end
    // twice. With a room of 6 only "cat" remains, and the result is 5 bytes.
    if (n > 1 && position[n - 2] == 0) --n;
  }
  position[n] = 0;
  return n + 1;
}

void engWordCacheLoad(const unsigned char* bytes, int length) {
  emptyWordCache();
  if (!bytes || length <= 0) return;
  int n = length < kEngWordCacheSize ? length : kEngWordCacheSize;
  std::memcpy(gEng.wordCache, bytes, static_cast<std::size_t>(n));
  // Forces an end on bytes that came from outside. If the data already ended in two NULs, the next
  // line steps back by one, so exactly one empty string closes the list.
  gEng.wordCache[n - 1] = 0;
  if (n > 1 && gEng.wordCache[n - 2] == 0) --n;
  gEng.wordCache[n] = 0;
  if (gEng.wordCache[0] == 0) emptyWordCache();
}

// Writes mode, two analysis values, the pair count, the pairs, the last query and the word cache,
// in that order. engSetInfo reads them in the same order without any field marks, so a change here
// needs the same change there.
int engGetInfo(unsigned char* block, int room, common::RangeMarks* marks) {
  if (!validHandle(gEng.current)) return common::kErrNotTranslated;
  if (!block || room < 48) return common::kErrBufferTooSmall;
  TrnResult* result = gEng.handles[gEng.current].result;
  int mode = result->mode, valueA = 0, valueB = 0, count = 0;
  int positions[kEngStatePairMax] = {}, choices[kEngStatePairMax] = {};
#if WELM_ENGINE_QUERY
  if (marks) {
    TrnMarks mapped{};
    // The caller's marks are replaced only when the mapping succeeds; otherwise they keep their
    // source positions.
    if (trnMapRangeMarks(result->words, result->wordCount, &mapped) == 0) {
      common::RangeMarks out;
      for (int i = 0; i < mapped.count && i < kTrnMarkMax; ++i)
        out.add({mapped.marks[i].kind, mapped.marks[i].start, mapped.marks[i].end});
      *marks = out;
    }
  }
  PrsChoice pairs[kEngStatePairMax];
  // The third field carries the capacity of pairs in and the number of pairs out. The count is
  // still clamped below before it is used as a loop limit.
  AnalysisState state{0, 0, kEngStatePairMax, pairs};
  mode = trnGetAnalysisState(&state);
  valueA = state.bestCost;
  valueB = state.width;
  count = state.count < 0 ? 0 : (state.count > kEngStatePairMax ? kEngStatePairMax : state.count);
  for (int i = 0; i < count; ++i) {
    positions[i] = pairs[i].position;
    // Codes are 16-bit (auxiliary groups reach 0xExxx): written unsigned, so
    // that they do not come back as the -1 of a negative value.
    choices[i] = static_cast<unsigned short>(pairs[i].code);
  }
#else
  (void)marks;
#endif
  // Every pair must fit: a count the pairs do not follow would misread the
  // rest of the block, so a room too small for them is refused.
  if (16 + count * 8 + 16 > room) return common::kErrBufferTooSmall;
  // The test above reserves four bytes for every number: 16 for the four leading ones, 8 for a
  // pair, 8 for the last query and 8 more for the cache. Two pairs need exactly 48 bytes, and the
  // writes below cannot pass the room.
  int p = 0;
  p += infoWriteNum(mode, block + p);
  p += infoWriteNum(valueA, block + p);
  p += infoWriteNum(valueB, block + p);
  p += infoWriteNum(count, block + p);
  for (int i = 0; i < count; ++i) {
    p += infoWriteNum(positions[i], block + p);
    p += infoWriteNum(choices[i], block + p);
  }
  p += infoWriteNum(gEng.equiv.lastKind, block + p);
  p += infoWriteNum(gEng.equiv.lastPosition, block + p);
  p += engWordCacheStore(block + p, room - p);
  return p;
}

int engSetInfo(const char* text, const char* english, const unsigned char* block, int length,
               const common::RangeMarks* marks) {
  clearEquiv();
  if (!text || !english) return common::kErrBadArgument;
  // When this very text and English are already assembled as the current translation, nothing is
  // translated again and the block is not read.
  if (validHandle(gEng.current) && std::strcmp(gEng.source, text) == 0 && std::strcmp(gEng.english, english) == 0 &&
      gEng.handles[gEng.current].assembled)
    return 1;
  int mode = 0, lastKind = -1, lastPosition = -1;
  const unsigned char* cache = nullptr;
  int cacheLength = 0;
  int positions[kEngStatePairMax] = {}, choices[kEngStatePairMax] = {};
  int count = 0, valueA = 0, valueB = 0;
  if (block && length > 0) {
    InfoReader r{block, block + length, 0};
    mode = infoReadNum(&r);
    valueA = infoReadNum(&r);
    valueB = infoReadNum(&r);
    count = infoReadNum(&r);
    if (count > kEngStatePairMax) count = kEngStatePairMax;
    if (count < 0) count = 0;
    int i = 0;
    // A count larger than the data ends the loop at the last byte, and the reads after it then set
    // the overrun flag.
    for (; i < count && r.position < r.end; ++i) {
      positions[i] = infoReadNum(&r);
      choices[i] = infoReadNum(&r);
    }
    count = i;
    lastKind = infoReadNum(&r);
    lastPosition = infoReadNum(&r);
    // Tested before the translation, the template or the cache is touched, so a truncated block
    // leaves the current translation in place.
    if (r.overrun) return common::kErrInfoMismatch;
    cache = r.position;
    cacheLength = static_cast<int>(r.end - r.position);
  }
  if (mode < 0) mode = 0;
  // These survive the clearEquiv inside engTranslateSimple, which resets only the handle, and let
  // a later list call repeat the saved query.
  gEng.equiv.lastKind = lastKind;
  gEng.equiv.lastPosition = lastPosition;
  // The expected English serves as the template for this translation. It has to be set before
  // engTranslateSimple, whose engPrepareText uses it up.
  engSetTemplate(text, english);
#if WELM_ENGINE_QUERY
  PrsChoice pairs[kEngStatePairMax];
  // The codes were written as unsigned 16-bit values and return to short here: 0xE001 is read as
  // 57345 and becomes -8191 again.
  for (int i = 0; i < count; ++i) pairs[i] = PrsChoice{static_cast<short>(choices[i]), static_cast<short>(positions[i])};
  AnalysisState state{valueA, valueB, count, pairs};
  if (trnSetAnalysisState(&state, mode) < 0) return common::kErrResultMismatch;
#else
  (void)valueA;
  (void)valueB;
  (void)positions;
  (void)choices;
#endif
  int r = engTranslateSimple(mode, text, 0, nullptr, marks);
#if WELM_ENGINE_QUERY
  // Withdrawn before the result is tested, because the state points at the local pairs array and
  // must not outlive this call, even after a failure.
  trnSetAnalysisState(nullptr);
#endif
  if (r < 0) return r;
  if (r == 0) return common::kErrResultMismatch;
  if (std::strcmp(gEng.english, english) != 0 && engReplayChoices(english, cache, cacheLength) != 1)
    return common::kErrResultMismatch;
  // Loaded last, because engTranslateSimple empties the cache. The replay works from the raw bytes
  // and does not need it filled.
  engWordCacheLoad(cache, cacheLength);
  clearEquiv();
  return 1;
}

// ---- Item queries on a handle ----

namespace {

int gRememberedEnglish = -1;   // English position of the last hdlGetEquiv, -1 none
// Set by hdlGetInflList and read by hdlSetInfl, which therefore depends on a form list having been
// fetched first.
TrnWord* gInflWord = nullptr;  // the word of the last form list
int gInflCount = 0;

// Collects source and English spans in one array of six and joins neighbours. All source spans
// must be added before the first word, because each method takes the last entry in the array for
// one of its own kind.
struct SpanWriter {
  HdlEquivRecord* record;
  int total = 0;
  bool english = false;
  void source(int start, int length) {
    if (length <= 0) return;
    short(&s)[6][2] = record->spans;
    if (record->sourceSpans > 0) {
      short* last = s[total - 1];
      // With {10, 5} stored, a span starting at 15 with length 3 extends it to {10, 8}; a start of
      // 16 would open a new span.
      if (start <= last[0] + last[1]) {  // touches or overlaps the previous span
        int end = start + length > last[0] + last[1] ? start + length : last[0] + last[1];
        last[1] = static_cast<short>(end - last[0]);
        return;
      }
    }
    // Spans beyond the sixth are left out without an error.
    if (total >= 6) return;
    s[total][0] = static_cast<short>(start);
    s[total][1] = static_cast<short>(length);
    ++total;
    ++record->sourceSpans;
  }
  void word(const TrnWord* w) {
    if (w->outputLength <= 0) return;
    short(&s)[6][2] = record->spans;
    if (record->englishSpans > 0) {
      short* last = s[total - 1];
      // With {0, 3} stored, a word at 4 with length 4 extends the span to {0, 8}, taking in the
      // blank. A word at 5 starts a span of its own.
      if (w->outputPosition <= last[0] + last[1] + 1) {  // at most one blank between
        int end = w->outputPosition + w->outputLength;
        if (end > last[0] + last[1]) last[1] = static_cast<short>(end - last[0]);
        return;
      }
    }
    if (total >= 6) return;
    s[total][0] = w->outputPosition;
    s[total][1] = w->outputLength;
    ++total;
    ++record->englishSpans;
  }
};

int segmentIndex(const TrnResult* b, const TrnSegment* s) {
  for (int i = 0; i < b->segmentCount; ++i)
    if (&b->segments[i] == s) return i;
  return -1;
}

int wordIndex(const TrnResult* b, const TrnWord* w) {
  for (int i = 0; i < b->wordCount; ++i)
    if (&b->words[i] == w) return i;
  return -1;
}

bool covers(const TrnWord* w, int position) {
  return w->outputLength > 0 && position >= w->outputPosition && position < w->outputPosition + w->outputLength;
}

// The item's word: a segment's first word, or the word itself. Requires a
// valid item (checked by the caller).
TrnWord* itemWord(TrnResult* b, int item) {
  // Items number the segments first and the words after them: with three segments, item 4 is
  // words[1]. A segment may have no first word, so callers test for NULL.
  if (item < b->segmentCount) return b->segments[item].firstWord;
  return &b->words[item - b->segmentCount];
}

TrnSegment* itemSegment(TrnResult* b, int item) {
  if (item < b->segmentCount) return &b->segments[item];
  return b->words[item - b->segmentCount].segment;
}

bool validItem(int h, int item) {
  if (!validHandle(h)) return false;
  const TrnResult* b = gEng.handles[h].result;
  return item >= 0 && item < b->segmentCount + b->wordCount;
}

}  // namespace

int hdlGetEquiv(int h, int kind, int position, HdlEquivRecord* record) {
  if (!validHandle(h)) return common::kErrBadHandle;
  // The words' output positions come from the assembly, so without it there is nothing to compare
  // a position with.
  if (!gEng.handles[h].assembled) return -9998;
  if (position < 0) return common::kErrNoEquivalent;
  TrnResult* b = gEng.handles[h].result;
  HdlEquivRecord r{};
  SpanWriter spans{&r};
  int item;
  if (kind == 1) {
    const TrnSegment* seg = nullptr;
    for (int i = 0; i < b->segmentCount && !seg; ++i) {
      const TrnSegment& s = b->segments[i];
      if (position >= s.sourceStart && position < s.sourceStart + s.sourceLength) seg = &s;
    }
    if (!seg) return common::kErrNoEquivalent;
    spans.source(seg->sourceStart, seg->sourceLength);
    for (const TrnWord* w = seg->firstWord; w; w = w->nextInSegment) spans.word(w);
    // A source query names no particular English word, so the position kept for hdlGetInflList is
    // dropped.
    gRememberedEnglish = -1;
    item = segmentIndex(b, seg);
  } else {
    const TrnWord* found = nullptr;
    for (int i = 0; i < b->wordCount && !found; ++i)
      for (const TrnWord* v = &b->words[i]; v && !found; v = v->nextInSegment)
        if (covers(v, position)) found = &b->words[i];
    if (!found) return common::kErrNoEquivalent;
    gRememberedEnglish = position;
    if (found->segment) spans.source(found->segment->sourceStart, found->segment->sourceLength);
    for (const TrnWord* w = found; w; w = w->nextInSegment) spans.word(w);
    int s = found->segment ? segmentIndex(b, found->segment) : -1;
    // The segment's number is preferred. A word outside any segment is numbered after all the
    // segments.
    item = s >= 0 ? s : b->segmentCount + wordIndex(b, found);
  }
  r.handle = static_cast<short>(h);
  r.item = static_cast<short>(item);
  if (record) *record = r;
  return 0;
}

int hdlGetWordList(int h, int item, int maximum, const char** list) {
  if (!validItem(h, item)) return common::kErrBadHandle;
  TrnWord* w = itemWord(gEng.handles[h].result, item);
  if (!w) return 0;
#if WELM_ENGINE_QUERY
  int n = trnListEquivalents(w, maximum, list);
  return n < 0 ? 0 : n;
#else
  (void)maximum;
  (void)list;
  return 0;
#endif
}

int hdlGetHinShiList(int h, int item, int maximum, const char** list) {
  if (!validItem(h, item)) return common::kErrBadHandle;
  TrnSegment* s = itemSegment(gEng.handles[h].result, item);
  if (!s) return 0;
#if WELM_ENGINE_QUERY
  return trnGetHinshiName(s, maximum, list) == 1 ? 1 : 0;
#else
  (void)maximum;
  (void)list;
  return 0;
#endif
}

int hdlGetInflList(int h, int item, const char** list) {
  if (!validItem(h, item)) return common::kErrBadHandle;
  TrnWord* w = itemWord(gEng.handles[h].result, item);
  if (!w) return 0;
  // An item can have several words. The one under the last English position gets its forms listed;
  // without such a position, or when no word covers it, the first word is taken.
  if (gRememberedEnglish >= 0)
    for (TrnWord* v = w; v; v = v->nextInSegment)
      if (covers(v, gRememberedEnglish)) {
        w = v;
        break;
      }
  gInflWord = w;
#if WELM_ENGINE_QUERY
  int n = trnGetInflList(w, list);
  gInflCount = n < 0 ? 0 : n;
#else
  (void)list;
  gInflCount = 0;
#endif
  return gInflCount;
}

int hdlSetInfl(int h, int item, int choice) {
  if (!validItem(h, item)) return common::kErrBadHandle;
  TrnResult* b = gEng.handles[h].result;
  TrnWord* w = itemWord(b, item);
  bool remembered = false;
  // The listed word must still belong to this item. This refuses a choice meant for the list of
  // another item.
  for (TrnWord* v = w; v && !remembered; v = v->nextInSegment) remembered = v == gInflWord;
  if (!remembered || !gInflWord) return common::kErrBadHandle;
  if (choice >= 0 && choice < gInflCount) {
#if WELM_ENGINE_QUERY
    return trnSetInfl(b, gInflWord, choice);
#endif
  }
  // A choice outside the list gives the word an empty text and counts as success.
  outSetWordText(gInflWord, "", 0);
  return 0;
}

int hdlSetWord(int h, int item, int choice) {
  if (!validItem(h, item)) return common::kErrBadHandle;
#if WELM_ENGINE_QUERY
  TrnResult* block = gEng.handles[h].result;
  // The item is checked but not passed on: the change applies to the word listed last. Callers
  // therefore fetch the item's word list immediately before this call.
  int r = trnSetWord(&block, choice);
  if (block && block != gEng.handles[h].result) {
    gEng.handles[h].result = block;
    // A replaced block has no output positions yet, so its English must be assembled again before
    // the next position query.
    gEng.handles[h].assembled = 0;
  }
  return r;
#else
  (void)choice;
  return common::kErrOperationFailed;
#endif
}

// ---- Word queries on the current translation ----

namespace {

// Shared by engGetWord, engSetWord and engReplayChoices. The pointers hold only until the next
// list call overwrites them.
const char* gCandidates[kEngCandidateMax];
int gCandidateCount = 0;

void dropCurrent() {
  if (gEng.current >= 0) hdlFree(gEng.current);
  gEng.current = -1;
  clearEquiv();
}

// Copies the strings whole while they fit in room; *length the bytes.
int copyList(const char* const* list, int count, int room, char* out, int* length) {
  *length = 0;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    int size = static_cast<int>(std::strlen(list[i])) + 1;
    // Stops at the first string that does not fit, even if a later one would, so the numbers of
    // the copied strings stay valid as choices. With room for 8 bytes, "take" (5) is copied and
    // "get" (4) is not: the result is 1 with a length of 5.
    if (*length + size > room) break;
    std::memcpy(out + *length, list[i], static_cast<std::size_t>(size));
    *length += size;
    ++n;
  }
  return n;
}

}  // namespace

int engGetEquiv(int kind, int position, HdlEquivRecord* record) {
  // The old answer is cleared before anything can fail, so a failed query leaves no item for the
  // list and set calls to use.
  gEng.equiv.fresh = 1;
  gEng.equiv.lastKind = -1;
  gEng.equiv.lastPosition = -1;
  gEng.equiv.handle = -1;
  if (!validHandle(gEng.current)) return common::kErrNotTranslated;
  // Kind 0 asks for a source position, every other kind for an English one.
  kind = kind == 0 ? 0 : 1;
  HdlEquivRecord r{};
  int code = hdlGetEquiv(gEng.current, kind + 1, position, &r);
  if (code < 0) {
    // A position with nothing there is an ordinary answer and keeps the translation. Any other
    // code drops it.
    if (code != common::kErrNoEquivalent) dropCurrent();
    return code;
  }
  gEng.equiv.handle = r.handle;
  gEng.equiv.lastKind = kind;
  gEng.equiv.lastPosition = position;
  if (record) *record = r;
  return r.item;
}

namespace {

// Step 1 of the list services: the last query again when it was restored
// from an information block; false when it answers another item.
bool repeatQuery(int item) {
  if (gEng.equiv.lastKind < 0 || gEng.equiv.lastPosition < 0) return true;
  // engGetEquiv sets fresh to 1. The old value is put back so that a repeated query does not
  // change whether a choice enters the word cache.
  int fresh = gEng.equiv.fresh;
  int r = engGetEquiv(gEng.equiv.lastKind, gEng.equiv.lastPosition, nullptr);
  gEng.equiv.fresh = fresh;
  return r == item;
}

}  // namespace

int engGetWord(int item, int* length, char* list, int room) {
  if (gEng.equiv.handle == -1 && !repeatQuery(item)) return 0;
  // Without a stored query repeatQuery returns true but sets no handle, so that case ends here
  // with 0.
  if (!validHandle(gEng.current) || gEng.equiv.handle != gEng.current) return 0;
  gCandidateCount = hdlGetWordList(gEng.current, item, kEngCandidateMax, gCandidates);
  if (gCandidateCount < 0) gCandidateCount = 0;
  if (!length || !list) return gCandidateCount;
  return copyList(gCandidates, gCandidateCount, room, list, length);
}

int engGetHinShi(int item, int* length, char* list, int room) {
  // Repeats the stored query even when the handle is already set, so names are copied only for the
  // item that query answers.
  if (list && !repeatQuery(item)) return 0;
  if (!validHandle(gEng.current) || gEng.equiv.handle != gEng.current) return 0;
  const char* names[kEngCandidateMax];
  int n = hdlGetHinShiList(gEng.current, item, kEngCandidateMax, names);
  if (n < 0) n = 0;
  if (!length || !list) return n;
  return copyList(names, n, room, list, length);
}

int engGetInfl(int item, int* length, char* list, int room) {
  if (!length || !list) return 0;
  *length = 0;
  if (!validHandle(gEng.current) || gEng.equiv.handle != gEng.current) return 0;
  const char* forms[kEngCandidateMax] = {};
  int n = hdlGetInflList(gEng.current, item, forms);
  if (n <= 0) return 0;
  // hdlGetInflList takes no maximum, so the count is limited to the size of the array here.
  if (n > kEngCandidateMax) n = kEngCandidateMax;
  return copyList(forms, n, room, list, length);
}

int engSetWord(int item, int choice) {
  if (gEng.equiv.handle == -1 && engGetWord(item, nullptr, nullptr, 0) <= 0) return 0;
  if (!validHandle(gEng.current) || gEng.equiv.handle != gEng.current) return 0;
  // Fetched again so that this item is the one listed last, which hdlSetWord relies on. A choice
  // outside the list returns 0 and keeps the translation.
  int count = hdlGetWordList(gEng.current, item, kEngCandidateMax, gCandidates);
  if (choice < 0 || choice >= count) return 0;
#if WELM_ENGINE_QUERY
  // The text is stored before the change, while gCandidates still holds the list it was chosen
  // from. A replay sets fresh to 0 to keep its choices out.
  if (gEng.equiv.fresh && !trnIsSpecialList()) {
    // The cache keeps the text without the blank a candidate starts with.
    engWordCacheAdd(trimmed(gCandidates[choice]).c_str());
  }
#endif
  if (hdlSetWord(gEng.current, item, choice) == 0) return 1;
  dropCurrent();
  return 0;
}

int engSetInfl(int item, int choice) {
  if (!validHandle(gEng.current) || gEng.equiv.handle != gEng.current) return 0;
  if (hdlSetInfl(gEng.current, item, choice) == 0) return 1;
  dropCurrent();
  return 0;
}

int engCanLearn() {
#if WELM_ENGINE_QUERY
  return trnCanLearn();
#else
  return 0;
#endif
}

int engSetLearn(int flag) {
#if WELM_ENGINE_QUERY
  trnSetLearn(flag);
#else
  (void)flag;
#endif
  return 1;
}

int engDelLearn() {
#if WELM_ENGINE_QUERY
  return trnDelLearn();
#else
  return 0;
#endif
}

int engLearnDicReady() {
#if WELM_ENGINE_QUERY
  return trnLearnDicReady();
#else
  return 0;
#endif
}

// ---- Parts ----

int engStartPart(const char* text) { return engPrepareText(text, nullptr) >= 0 ? 1 : 0; }

void engEndPart() {
  hdlFreeAll();
  gEng.current = -1;
}

int engTranPart(int previous, int start, int end, int mode, const int* nested, int count) {
  // The previous translation is freed first, so it is gone even if the new one fails. A nested
  // list that names it is refused, as its handle is no longer in use.
  if (previous >= 0 && previous != gEng.current) hdlFree(previous);
  int h = hdlTranslate(start, end - start, nested, count, mode);
  return h < 0 ? -1 : h;
}

int engGetPart(int h, int room, char* english) {
  if (!validHandle(h)) return 0;
  // A local buffer keeps gEng.english as it was, since engSetInfo compares that text with the
  // current translation.
  char buffer[kEngEnglishSize];
  if (outAssembleText(h, buffer, sizeof buffer) < 0) return 0;
  if (english && room > 0) {
    std::size_t k = strnlen(buffer, static_cast<std::size_t>(room - 1));
    std::memcpy(english, buffer, k);
    english[k] = 0;
  }
  return 1;
}

int engChangePart(int h, const char* english) { return hdlReplaceText(h, english) == 0 ? 1 : 0; }

// ---- Replaying word choices (SetInfo) ----

namespace {

bool inCache(const std::string& text, const unsigned char* cache, int length) {
  for (int at = 0; cache && at < length && cache[at];) {
    // The search is bounded by the bytes that remain, so a last string without a NUL does not lead
    // past the end.
    int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(cache + at), static_cast<std::size_t>(length - at)));
    if (static_cast<std::size_t>(n) == text.size() && std::memcmp(cache + at, text.data(), text.size()) == 0) return true;
    at += n + 1;
  }
  return false;
}

}  // namespace

// Repairs the English from left to right: finds the first difference, changes the word there and
// assembles again. If "He took it" is wanted and "He got it" is current, the difference is at 3,
// and the candidates of the word starting there are tried.
int engReplayChoices(const char* english, const unsigned char* cache, int cacheLength) {
  constexpr int kAttempts = 100;
  int previous = -1;
  int candidate = 0;
  std::size_t target = std::strlen(english);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::size_t p = 0;
    while (p < target && gEng.english[p] == english[p]) ++p;
    HdlEquivRecord rec{};
    int item = engGetEquiv(1, static_cast<int>(p), &rec);
    if (item < 0 || rec.englishSpans <= 0) return common::kErrResultMismatch;
    // The source spans come first in the record, so this index is the first English span; t is
    // where it starts.
    int t = rec.spans[rec.sourceSpans][0];
    bool firstVisit = false;
    // A difference further left means that a later change spoiled text already settled, so the
    // replay gives up. The same t tries the next candidate, and a larger one starts a new word.
    if (t < previous) return common::kErrResultMismatch;
    if (t > previous) {
      previous = t;
      candidate = 0;
      firstVisit = true;
    }
    int count = engGetWord(item, nullptr, nullptr, 0);
    if (count <= candidate) return common::kErrResultMismatch;
    if (firstVisit) {
      int special = 0;
#if WELM_ENGINE_QUERY
      special = trnIsSpecialList();
#endif
      // The starting candidate when nothing matches: the first of a special list, the second of an
      // ordinary one. Special lists are matched against the wanted English at t, ordinary ones
      // against the cached words.
      int chosen = special ? 0 : 1;
      for (int i = 0; i < count && i < kEngCandidateMax; ++i) {
        std::string c = trimmed(gCandidates[i]);
        bool match = special ? !c.empty() && static_cast<std::size_t>(t) + c.size() <= target &&
                                   std::memcmp(english + t, c.data(), c.size()) == 0
                             : inCache(c, cache, cacheLength);
        if (match) {
          chosen = i;
          break;
        }
      }
      candidate = chosen;
    }
    engSetLearn(0);
    // Has to follow the engGetEquiv above, which sets it to 1 in every round.
    gEng.equiv.fresh = 0;  // a replayed choice does not enter the word cache
    if (engSetWord(item, candidate) != 1) return common::kErrResultMismatch;
    ++candidate;
    // Both the comparison below and the next position query need the English as it stands after
    // the change.
    if (engGetTrnTxt(0, nullptr) != 1) return common::kErrResultMismatch;
    if (std::strcmp(gEng.english, english) == 0) return 1;
  }
  return common::kErrResultMismatch;
}

// ---- Dictionary entries of the registration dictionary ----

int engSetDict(const char* headword, const unsigned char* image, int size) {
  if (gEng.equiv.registrationDic < 0) return common::kErrBadHandle;
  if (!headword || !image) return common::kErrBadArgument;
  int r = udSetImage(gEng.equiv.registrationDic, headword, image, size);
  // Only 1 means that the entry was stored, and it is turned into 0 for the caller. Negative codes
  // pass through, and a plain 0 becomes kErrEntryWrite.
  if (r == 1) return 0;
  return r < 0 ? r : common::kErrEntryWrite;
}

int engDelDict(const char* headword) {
  if (gEng.equiv.registrationDic < 0) return common::kErrBadHandle;
  if (!headword) return common::kErrBadArgument;
  // The deletion needs an entry to work with. It is released on success and failure alike, and any
  // result other than 1 is reported as not found.
  DicEntry* entry = udNewEntry();
  if (!entry) return common::kErrNoMemory;
  int r = udDeleteEntry(gEng.equiv.registrationDic, headword, entry);
  udFreeEntry(entry);
  return r == 1 ? 0 : common::kErrEntryNotFound;
}

int engFetchDict(int dictionary, const char* headword, unsigned char* image, int size) {
  if (!headword || !image) return common::kErrBadArgument;
  if (size < common::kDicEntryImageSize) return common::kErrBufferTooSmall;
  int r = udGetImage(dictionary, headword, image, size);
  return r < 0 ? r : common::kDicEntryImageSize;
}

int engReferDict(const char* headword, unsigned char* image, int size) {
  return engFetchDict(-1, headword, image, size);
}

int engGetDict(const char* headword, unsigned char* image, int size) {
  if (gEng.equiv.registrationDic < 0) return common::kErrBadHandle;
  return engFetchDict(gEng.equiv.registrationDic, headword, image, size);
}

// ---- Word queries on a part's translation ----

namespace {
int gPartEquivHandle = -1;  // handle the last GetEquivPart answered for
}  // namespace

int engGetEquivPart(int h, int kind, int position, HdlEquivRecord* record) {
  if (!validHandle(h) || !record) return -1;
  // Source positions count from the start of the part: in a part that starts at 40, position 5
  // asks for 45. English positions are not shifted, as they refer to the part's own English.
  kind = kind == 0 ? 0 : 1;
  // A position past the text finds nothing; the sum must not wrap.
  if (kind == 0 && position >= 0) position = position > INT_MAX - gEng.handles[h].rangeStart
                                                  ? INT_MAX
                                                  : position + gEng.handles[h].rangeStart;
  HdlEquivRecord r{};
  int code = hdlGetEquiv(h, kind + 1, position, &r);
  if (code < 0) return code;
  gPartEquivHandle = h;
  *record = r;
  return r.item;
}

int engGetWordPart(int h, int item, int* length, char* list, int room) {
  // The list is given only for the handle the last position query answered for, so engGetEquivPart
  // must come first.
  if (!validHandle(h) || h != gPartEquivHandle || !length || !list) return 0;
  const char* candidates[kEngCandidateMax];
  int n = hdlGetWordList(h, item, kEngCandidateMax, candidates);
  if (n <= 0) return 0;
  return copyList(candidates, n, room, list, length);
}

int engGetInflPart(int h, int item, int* length, char* list, int room) {
  if (!validHandle(h) || h != gPartEquivHandle || !length || !list) return 0;
  const char* forms[kEngCandidateMax] = {};
  int n = hdlGetInflList(h, item, forms);
  if (n <= 0) return 0;
  if (n > kEngCandidateMax) n = kEngCandidateMax;
  return copyList(forms, n, room, list, length);
}

int engSetWordPart(int h, int item, int choice) {
  if (!validHandle(h) || h != gPartEquivHandle) return 0;
  const char* candidates[kEngCandidateMax];
  int n = hdlGetWordList(h, item, kEngCandidateMax, candidates);
  // Unlike engSetWord, a choice outside the list also frees the translation here, so the caller
  // must treat the handle as gone after any 0 from this point.
  if (choice < 0 || choice >= n || hdlSetWord(h, item, choice) != 0) {
    hdlFree(h);
    gPartEquivHandle = -1;
    return 0;
  }
  return 1;
}

int engSetInflPart(int h, int item, int choice) {
  if (!validHandle(h) || h != gPartEquivHandle) return 0;
  // Fails when no form list of this item was fetched before, and the part's translation is then
  // freed too.
  if (hdlSetInfl(h, item, choice) < 0) {
    hdlFree(h);
    gPartEquivHandle = -1;
    return 0;
  }
  return 1;
}
