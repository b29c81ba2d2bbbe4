// Look-ups in the connective tables. Every scan is linear in table order, the
// first match wins, and no code list is read past its four codes.
#include "engine/cnj.h"

#include <iterator>

namespace {

// A list ends at its first 0 or after kConnCodes entries, so a full list needs no terminator.
// Asking for code 0 finds nothing, because the scan stops before comparing it.
bool listHas(const int16_t* codes, int code) {
  for (int i = 0; i < kConnCodes && codes[i] != 0; ++i)
    if (codes[i] == code) return true;
  return false;
}

// Relation-type numbers of the clause-relation record codes 301..312.
constexpr int kClauseRelation[] = {
    13,  // 301
    23,  // 302
    21,  // 303
    18,  // 304
    20,  // 305
    11,  // 306
    14,  // 307
    12,  // 308
    1,   // 309
    6,   // 310
    5,   // 311
    22,  // 312
};
constexpr int kClauseRelationDefault = 24;

// Connective classes of the kind codes 201..227; 0: the code has none and is
// passed over.
constexpr int kKindClass[] = {
    0,   // 201
    7,   // 202
    15,  // 203
    15,  // 204
    0,   // 205
    11,  // 206
    1,   // 207
    16,  // 208
    0,   // 209
    3,   // 210
    0,   // 211
    16,  // 212
    0,   // 213
    15,  // 214
    4,   // 215
    15,  // 216
    0,   // 217
    14,  // 218
    12,  // 219
    2,   // 220
    13,  // 221
    6,   // 222
    5,   // 223
    8,   // 224
    9,   // 225
    10,  // 226
    0,   // 227
};
constexpr int kKindFirst = 201;
constexpr int kConnectiveClassDefault = 15;

// Codes index the arrays by offset, so a missing or extra entry would shift the result of the
// codes after it.
static_assert(std::size(kClauseRelation) == 12);
static_assert(std::size(kKindClass) == 27);

}  // namespace

const ConnectiveRow* genGetConnective(int n) {
  if (n < 0 || n >= kConnectiveRows) n = 0;
  return &ConnectiveTable[n];
}

// With a repeated code the first entry decides, even when it has no records and the answer is
// null.
const ConnectiveRecord* genConnectiveEntry(int code) {
  for (const ConnectiveEntry& e : ConnectiveKeyedTable)
    if (e.code == code) return e.recordCount > 0 ? e.records : nullptr;
  return nullptr;
}

// Compares addresses, not contents: many records hold an equal list such as {409}, so a copied
// list is not found.
const ConnectiveRecord* attrRecordOf(const int16_t* codes) {
  if (codes == nullptr) return nullptr;
  for (const ConnectiveEntry& e : ConnectiveKeyedTable)
    for (int i = 0; i < e.recordCount; ++i)
      if (e.records[i].codes == codes) return &e.records[i];
  return nullptr;
}

const ConnectiveRow* attrFind(const ConnectiveRecord* record, int code) {
  if (record == nullptr || record->rows == nullptr) return nullptr;
  for (int i = 0; i < record->rowCount; ++i) {
    const ConnectiveRow& row = record->rows[i];
    // Code 0 asks for a row without conditions. A non-zero code does not fall back to such a row:
    // with only an unconditioned row, code 104 gives null.
    if (code == 0 ? row.cond[0] == 0 : listHas(row.cond, code)) return &row;
  }
  return nullptr;
}

int attrRowHas(const ConnectiveRow* row, int code) {
  return row != nullptr && listHas(row->kind, code) ? 1 : 0;
}

int attrHas(const int16_t* codes, int code) {
  return codes != nullptr && listHas(codes, code) ? 1 : 0;
}

int attrRowHasAim(const ConnectiveRow* row) {
  for (int code : {215, 227, 207, 210, 223, 226})
    if (attrRowHas(row, code)) return 1;
  return 0;
}

const ConnectiveRecord* attrPickRecord(const ConnectiveRecord* records, int code) {
  if (records == nullptr) return nullptr;
  // Every record array ends with a record without rows, so the second look
  // stays inside the array.
  for (int i = 0; i < 2; ++i) {
    const ConnectiveRecord& r = records[i];
    if (r.rowCount <= 0) break;
    // A code listed in both records picks the first, and a code listed in neither gets the first
    // through the final return.
    if (listHas(r.codes, code)) return &r;
  }
  return records;
}

// For {402, 309}, 402 is skipped and 309 reads index 8, giving 1. A list without a code from 301
// to 312 gives 24, a null one 0.
int attrClauseRelation(const int16_t* codes) {
  if (codes == nullptr) return 0;
  for (int i = 0; i < kConnCodes && codes[i] != 0; ++i)
    if (codes[i] >= 301 && codes[i] <= 312) return kClauseRelation[codes[i] - 301];
  return kClauseRelationDefault;
}

// Kinds {206, 205} give 11 from 206. Kinds {211, 213} both map to 0, so the result is the default
// 15, as for an empty list.
int attrConnectiveClass(const ConnectiveRow* row) {
  if (row == nullptr) return 0;
  for (int i = 0; i < kConnCodes && row->kind[i] != 0; ++i) {
    int k = row->kind[i] - kKindFirst;
    if (k >= 0 && k < static_cast<int>(std::size(kKindClass)) && kKindClass[k] != 0)
      return kKindClass[k];
  }
  return kConnectiveClassDefault;
}
