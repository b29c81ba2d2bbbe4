// The engine's open dictionaries: 20 numbered slots (0-17 user and read-only
// dictionaries, 18 and 19 the two system dictionaries) looked up in slot
// order, and the dictionary set a client's DictSpec puts into force.
#pragma once
#include <string_view>

#include "engine/jdc.h"
#include "engine/rec.h"

constexpr int kDicSlotCount = 20;
constexpr int kDicUserSlots = 18;       // slots 0 .. 17
constexpr int kDicSystemSlotFirst = 18;
constexpr int kDicListMax = 20;
constexpr int kDicPathMax = 256;        // a path keeps at most 255 bytes

// ---- Slots and look-ups ----

int dicOpen(const char* basePath);      // slot or -1
int dicOpenFile(const char* path);      // copies the path (255 bytes) and opens it
void dicClose(int slot);
void dicCloseSlot(int slot);
// 0 created, -2 exists as a user dictionary and was kept, -1 exists but is
// not a user dictionary (or cannot be created).
int dicCreate(const char* basePath, int recreate);
int dicFreeUserSlot();
DicContext* dicGetContext(int slot);
void dicSetSearchStart(int flag);
// The first slot the look-ups over every dictionary search.
int dicGetSearchStart();

// Iterations: *counter (or the scan) is 0 before the first call and passed
// back unchanged for the next record. slot -1 means every dictionary from the
// search start on.
RecHandle* dicLookup(int slot, const unsigned char* key, int length, int* counter);
RecHandle* dicFindEntry(int slot, const char* form, int length, int* counter);

// Every record whose key is a prefix of the text, from every slot from the
// search start on, each slot's shortest prefix first, then its full-width
// retry. scan->matched is 0 for a new scan and the matched prefix length
// (bytes of the text) after each hit. Once the scan is over, examined holds
// the bytes of the text that decided it (see jdcScanExamined).
struct DicPrefixScan {
  int matched;
  int slot;
  JdcPrefixScan inner;
  int examined;
};
RecHandle* dicLookupLongest(const unsigned char* text, int length, DicPrefixScan* scan);

void dicDeleteHeadword(int slot, const char* head);
// Puts the records in place of every record of the head word (none: deletes
// them) as one change that a stop part-way leaves whole or undone. 0 or -1.
int dicReplaceHeadword(int slot, const char* head, std::vector<std::vector<unsigned char>>& records);
int dicAppendRecord(int slot, const char* head, unsigned char* record, int used);  // 0 or -1
void dicResetRecords();
char* strCopyN(char* destination, const char* source, int n);

// Closes every slot, the system ones too, so that a new start-up in the same
// process can open the system dictionaries again.
void dicCloseSlots();

// ---- The dictionary set ----

struct OpenDicEntry {
  int kind;       // 0 system, 1 user, 2 read-only
  int slot;       // -1 for the system dictionaries
  char shortName[12];
};

struct DicSetState {
  OpenDicEntry rows[kDicListMax];
  int count;
  int registrationSlot;      // slot of the W dictionary, -1 = none
  char learnPath[kDicPathMax];
  char buildDate[2][32];     // "jesys", "viruz2"
};
extern DicSetState gDicSet;

int dicOpenSystem(const char* folder);   // 1 or -1
int dicAddSystem();                      // 0 or -1
int dicAddUser(const char* path, int recreate);  // slot or -1
int dicAddOther(const char* path);       // 0 or -1
void dicCloseList();
// dicCloseLearn, dicCloseList, and the system slots (engine end).
void dicCloseAll();
int dicOpenLearn(const char* path);
int dicCloseLearn();
// Learning-dictionary seam: set by the learning dictionary; without it an L
// item is refused.
using DicLearnOpener = int (*)(const char* path);
using DicLearnCloser = void (*)();
void dicSetLearnHooks(DicLearnOpener open, DicLearnCloser close);

// Puts a DictSpec into force: 0 (1 when a learning dictionary was opened),
// -1001 for a text the parser refuses, -(4020 + i) for the first item i that
// fails (the items before it stay applied).
int dicApplySpec(std::string_view spec);

int dicGetKind(const char* path);  // 1 system, 2 user, 3 read-only, 0 not one, -1 empty
char* dicStripExt(const char* path, char* buffer, int size);
char* dicShortName(char* destination, const char* name);
const char* dicDisplayName(const char* name);
const char* dicReservedName(int kind);
int dicReservedKind(const char* name);
int dicIsListed(const char* name);
int dicListIndex(const char* name);
int dicIsSystemName(const char* name);
// The file name after the last '/' or '\'.
const char* dicFileName(const char* path);
