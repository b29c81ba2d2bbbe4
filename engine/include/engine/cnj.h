// Connective tables: the numbered clause connectives of generation and the
// records keyed by conjunctive function-word code (0x5xx, 0x6xx, 0x7xx), with
// the small accessors that look attribute codes up in them. All of it is
// constant data; the accessors have no state.
//
// Code lists (condition, kind and record codes) hold at most four codes and
// end at the first 0.
#pragma once
#include <cstdint>

constexpr int kConnCodes = 4;

struct ConnectiveRow {
  const char* text;              // English text, "" when none; never null
  int16_t cond[kConnCodes];      // condition codes
  int16_t kind[kConnCodes];      // kind codes
};

struct ConnectiveRecord {
  int16_t codes[kConnCodes];     // record codes
  int rowCount;
  const ConnectiveRow* rows;
};

// One entry of the keyed table. Its records are followed by a record without
// codes and rows, so that a reader that looks at the next record meets an
// empty one instead of running past the array.
struct ConnectiveEntry {
  int16_t code;                  // conjunctive function-word code
  int16_t recordCount;
  const ConnectiveRecord* records;
};

constexpr int kConnectiveRows = 26;
constexpr int kConnectiveKeyedCount = 93;

extern const ConnectiveRow ConnectiveTable[kConnectiveRows];
extern const ConnectiveEntry ConnectiveKeyedTable[kConnectiveKeyedCount];

// Row n of ConnectiveTable for 0 <= n <= 25, else row 0.
const ConnectiveRow* genGetConnective(int n);

// First record of the first keyed entry with this code when that entry has
// records; else null. Later entries of the same code are never found.
const ConnectiveRecord* genConnectiveEntry(int code);

// The record whose code list is `codes` (a node keeps a pointer to the codes
// of its connective record); null for any other pointer.
const ConnectiveRecord* attrRecordOf(const int16_t* codes);

// First row of the record whose condition codes contain `code`; with code 0
// the first row without condition codes. Null for no record, no rows, or no
// row that qualifies.
const ConnectiveRow* attrFind(const ConnectiveRecord* record, int code);
inline const ConnectiveRow* attrFind101(const ConnectiveRecord* r) { return attrFind(r, 101); }
inline const ConnectiveRow* attrFind102(const ConnectiveRecord* r) { return attrFind(r, 102); }
inline const ConnectiveRow* attrFind103(const ConnectiveRecord* r) { return attrFind(r, 103); }
inline const ConnectiveRow* attrFind104(const ConnectiveRecord* r) { return attrFind(r, 104); }
inline const ConnectiveRow* attrFind105(const ConnectiveRecord* r) { return attrFind(r, 105); }
inline const ConnectiveRow* attrFindPlain(const ConnectiveRecord* r) { return attrFind(r, 0); }

// 1 when the row's kind codes contain `code`, else 0 (also for no row).
int attrRowHas(const ConnectiveRow* row, int code);
// 1 when a code list (a record's codes) contains `code`, else 0 (also for no
// list).
int attrHas(const int16_t* codes, int code);

// Of the first two records of an entry, the first that has rows and whose
// codes contain `code`, stopping at a record without rows; else the first
// record. Null for no records.
const ConnectiveRecord* attrPickRecord(const ConnectiveRecord* records, int code);
inline const ConnectiveRecord* attrPickRecord308(const ConnectiveRecord* records) {
  return attrPickRecord(records, 308);
}

// Relation-type number of the first code 301..312 of the list; 24 when a 0
// comes first or none of the four is one; 0 for no list.
int attrClauseRelation(const int16_t* codes);

// Connective class of the first kind code of the row that has one; 15 when a 0
// comes first or none of the four has one; 0 for no row.
int attrConnectiveClass(const ConnectiveRow* row);

// Kind-code predicates of a row.
inline int attrRowHas202(const ConnectiveRow* r) { return attrRowHas(r, 202); }
inline int attrRowHas205(const ConnectiveRow* r) { return attrRowHas(r, 205); }
inline int attrRowHas206(const ConnectiveRow* r) { return attrRowHas(r, 206); }
inline int attrRowHas209(const ConnectiveRow* r) { return attrRowHas(r, 209); }
inline int attrRowHas211(const ConnectiveRow* r) { return attrRowHas(r, 211); }
inline int attrRowHas212(const ConnectiveRow* r) { return attrRowHas(r, 212); }
inline int attrRowHas213(const ConnectiveRow* r) { return attrRowHas(r, 213); }
inline int attrRowHas208or212(const ConnectiveRow* r) {
  return attrRowHas(r, 208) || attrRowHas(r, 212) ? 1 : 0;
}
// Purpose-like connectives: any of 215, 227, 207, 210, 223, 226.
int attrRowHasAim(const ConnectiveRow* row);

// Record-code predicates of a code list.
inline int attrHas401(const int16_t* c) { return attrHas(c, 401); }
inline int attrHas402(const int16_t* c) { return attrHas(c, 402); }
inline int attrHas403(const int16_t* c) { return attrHas(c, 403); }
inline int attrHas404(const int16_t* c) { return attrHas(c, 404); }
inline int attrHas405(const int16_t* c) { return attrHas(c, 405); }
inline int attrHas406(const int16_t* c) { return attrHas(c, 406); }
inline int attrHas407(const int16_t* c) { return attrHas(c, 407); }
inline int attrHas408(const int16_t* c) { return attrHas(c, 408); }
inline int attrHas409(const int16_t* c) { return attrHas(c, 409); }
inline int attrHas410(const int16_t* c) { return attrHas(c, 410); }
