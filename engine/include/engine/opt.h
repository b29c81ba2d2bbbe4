// Translation options that the Japanese text does not carry: the pronouns to
// supply for a missing subject or object, contracted or full negative forms,
// the aspect choice for ている, and the one-sentence subject override that a
// translation request may carry. Filled from the client's mode string, read by
// generation. Engine thread only.
#pragma once

constexpr int kOptListSize = 256;    // bytes of a subject or object list text
constexpr int kOptListEntries = 20;  // pointer slots of a list, NULL terminator included

int optPronounPerson(const char* pronoun);  // 1..3; 3 for NULL or an unknown text
int optPronounNumber(const char* pronoun);  // 1 singular, 2 plural; 1 when unknown

// Split `list` into the subject (object) list and select entry n, clamped to
// the list. Returns the entry count.
int optSetSubjects(int n, const char* list);
int optSetObjects(int n, const char* list);

// Copies at most size - 1 bytes of `list` into `buffer` (always terminated),
// cuts it at each ',' and records a pointer to every entry, at most
// maximum - 1 of them; the last entry keeps the rest of the text. The array is
// NULL-terminated. Returns the entry count.
int optSplitList(const char* list, char* buffer, int size, char** entries, int maximum);

const char* optGetSubject();
const char* const* optGetSubjectList();
const char* optGetObject();
const char* const* optGetObjectList();

// 0 when the subject is the default "I" or "we" and no override is active.
int optSubjectIsExplicit();
// 0 when the object is the default "it".
int optObjectIsExplicit();

int optGetSubjectMode();
void optSetSubjectMode(int mode);
int optGetAspectMode();
void optSetAspectMode(int digit);
int optGetContraction();
void optSetContraction(int flag);
const char* optGetCannot();  // "can't" with contractions on, else "cannot"
int optGetMorphFlag();       // always 1

// Per-translation subject override: called with the request's mode >> 4
// before a translation and with -1 after it. Any earlier override is undone
// first. 1..count force that listed subject, 14 and 15 the treatments of
// subject modes 2 and 3.
int optApplyOverride(int code);

// Back to the start-up state (subjects "I", objects "it", modes 1).
void optReset();
