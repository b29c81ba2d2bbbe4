/*
 * Holds the translation options: a subject list and an object list, each with a current entry,
 * plus modes and the contraction setting. Everything sits in one static state that ensureReady
 * fills with defaults on first use. optApplyOverride changes the subject choice for one
 * translation and begins by undoing the previous change, so it has to be called for each
 * translation, even when there is no override.
 */
#include "engine/opt.h"

#include <cstring>

namespace {

struct Pronoun {
  const char* text;
  int person;
  int number;
};

constexpr Pronoun kPronouns[] = {
    {"I", 1, 1}, {"we", 1, 2}, {"you", 2, 1}, {"it", 3, 1}, {"he", 3, 1}, {"she", 3, 1}, {"they", 3, 2},
};

// The entries point into text, so storing a new list changes or invalidates strings handed out
// earlier.
struct OptList {
  char text[kOptListSize];
  char* entries[kOptListEntries];
  int count;
  int current;
};

struct OptState {
  OptList subjects;
  OptList objects;
  int subjectMode;
  int aspectMode;
  int contraction;
  char cannot[8];
  // Override in force for one translation: -1, -1, NULL when none.
  int savedMode;
  int savedIndex;
  char* savedFirst;
};

OptState gOpt;
bool gOptReady = false;

int setList(OptList& list, int n, const char* text) {
  list.count = optSplitList(text, list.text, kOptListSize, list.entries, kOptListEntries);
  // An index past the end picks the last entry: 5 with two entries becomes 1. Negative values
  // become 0.
  if (n > list.count - 1) n = list.count - 1;
  if (n < 0) n = 0;
  list.current = n;
  return list.count;
}

void ensureReady() {
  if (gOptReady) return;
  gOptReady = true;
  setList(gOpt.subjects, 0, "I");
  setList(gOpt.objects, 0, "it");
  gOpt.subjectMode = 1;
  gOpt.aspectMode = 1;
  gOpt.contraction = 1;
  std::strcpy(gOpt.cannot, "cannot");
  gOpt.savedMode = -1;
  gOpt.savedIndex = -1;
  gOpt.savedFirst = nullptr;
}

const Pronoun* findPronoun(const char* text) {
  if (!text) return nullptr;
  for (const Pronoun& p : kPronouns)
    if (std::strcmp(p.text, text) == 0) return &p;
  return nullptr;
}

// Gives an empty string instead of null, so callers can compare the result directly.
const char* currentOf(const OptList& list) {
  if (list.current < 0 || list.current >= list.count || !list.entries[list.current]) return "";
  return list.entries[list.current];
}

}  // namespace

// Rewrites both lists in place and drops any override in force without restoring from it.
void optReset() {
  gOptReady = false;
  ensureReady();
}

// Unknown words and null count as third person, and optPronounNumber likewise treats them as
// singular. The match is case-sensitive, so "We" is unknown.
int optPronounPerson(const char* pronoun) {
  const Pronoun* p = findPronoun(pronoun);
  return p ? p->person : 3;
}

int optPronounNumber(const char* pronoun) {
  const Pronoun* p = findPronoun(pronoun);
  return p ? p->number : 1;
}

// Cuts a private copy at its commas, without trimming blanks, and ends the entries with null. With
// maximum 4, "a,b,c,d" gives "a", "b" and "c,d", since one slot is kept for the null. Empty text
// still gives one empty entry when maximum is at least 2.
int optSplitList(const char* list, char* buffer, int size, char** entries, int maximum) {
  if (!buffer || size <= 0) {
    if (entries && maximum > 0) entries[0] = nullptr;
    return 0;
  }
  size_t length = list ? std::strlen(list) : 0;
  // Text that is too long is cut to fit, which can shorten or drop the last words.
  if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
  if (length) std::memcpy(buffer, list, length);
  buffer[length] = 0;
  if (!entries || maximum <= 0) return 0;
  int count = 0;
  if (maximum >= 2) {
    entries[count++] = buffer;
    for (char* p = buffer; *p && count < maximum - 1; ++p) {
      if (*p == ',') {
        *p = 0;
        entries[count++] = p + 1;
      }
    }
  }
  entries[count] = nullptr;
  return count;
}

int optSetSubjects(int n, const char* list) {
  ensureReady();
  // Entry 0 is rebuilt: a pointer saved by an override would now point into
  // the new text, so it is not put back.
  gOpt.savedFirst = nullptr;
  return setList(gOpt.subjects, n, list);
}

int optSetObjects(int n, const char* list) {
  ensureReady();
  return setList(gOpt.objects, n, list);
}

const char* optGetSubject() {
  ensureReady();
  return currentOf(gOpt.subjects);
}

const char* const* optGetSubjectList() {
  ensureReady();
  return gOpt.subjects.entries;
}

const char* optGetObject() {
  ensureReady();
  return currentOf(gOpt.objects);
}

const char* const* optGetObjectList() {
  ensureReady();
  return gOpt.objects.entries;
}

int optSubjectIsExplicit() {
  ensureReady();
  const char* s = optGetSubject();
  // "I" and "we" count as not explicit unless an override is in force, which a saved mode of 0 or
  // more shows.
  if (gOpt.savedMode < 0 && (std::strcmp(s, "I") == 0 || std::strcmp(s, "we") == 0)) return 0;
  return 1;
}

int optObjectIsExplicit() {
  ensureReady();
  return std::strcmp(optGetObject(), "it") == 0 ? 0 : 1;
}

int optGetSubjectMode() {
  ensureReady();
  return gOpt.subjectMode;
}

void optSetSubjectMode(int mode) {
  ensureReady();
  gOpt.subjectMode = mode;
}

int optGetAspectMode() {
  ensureReady();
  return gOpt.aspectMode;
}

void optSetAspectMode(int digit) {
  ensureReady();
  gOpt.aspectMode = digit;
}

int optGetContraction() {
  ensureReady();
  return gOpt.contraction;
}

void optSetContraction(int flag) {
  ensureReady();
  gOpt.contraction = flag;
  // Both spellings fit the 8 bytes of the field; the longer one needs 7 with its NUL.
  std::strcpy(gOpt.cannot, flag ? "can't" : "cannot");
}

const char* optGetCannot() {
  ensureReady();
  return gOpt.cannot;
}

int optGetMorphFlag() { return 1; }

// Code 14 switches to mode 2, code 15 blanks the subject in mode 3, and other positive codes pick
// list entry code - 1. Zero or a negative code only undoes the previous override and returns -1.
int optApplyOverride(int code) {
  ensureReady();
  OptList& s = gOpt.subjects;
  // Undo the override of the previous translation.
  if (gOpt.savedMode >= 0) gOpt.subjectMode = gOpt.savedMode;
  // The list may have been replaced by a shorter one since the index was saved, so it is limited
  // to the last entry.
  if (gOpt.savedIndex >= 0) s.current = gOpt.savedIndex < s.count ? gOpt.savedIndex : s.count - 1;
  if (gOpt.savedFirst && s.count > 0) s.entries[0] = gOpt.savedFirst;
  gOpt.savedMode = -1;
  gOpt.savedIndex = -1;
  gOpt.savedFirst = nullptr;
  // Read after the undo, so that what gets saved below is the lasting setting and not the previous
  // override.
  int m = gOpt.subjectMode;
  int i = s.current;

  if (code == -1 || code == 0 || code < -1) return -1;
  if (code == 14) {
    gOpt.savedMode = m;
    gOpt.subjectMode = 2;
    return 14;
  }
  if (code == 15) {
    if (s.count <= 0) return 0;
    gOpt.savedMode = m;
    gOpt.savedIndex = i;
    gOpt.savedFirst = s.entries[0];
    s.current = 0;
    // Points entry 0 at its own closing NUL, which makes it an empty string without touching the
    // text; savedFirst brings the word back on the next call.
    s.entries[0] = s.entries[0] + std::strlen(s.entries[0]);
    gOpt.subjectMode = 3;
    return 0;
  }
  // With the list "I,we", code 2 selects index 1, "we", and returns 1. A code beyond the list
  // changes nothing but still returns code - 1.
  if (code - 1 < s.count) {
    gOpt.savedMode = m;
    gOpt.savedIndex = i;
    gOpt.subjectMode = 1;
    s.current = code - 1;
  }
  return code - 1;
}
