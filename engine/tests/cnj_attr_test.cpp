// Accessors of the connective tables: condition-code row search, kind-code and
// record-code predicates, record choice and the derived class numbers.
#include <gtest/gtest.h>

#include <string>

#include "engine/cnj.h"

namespace {

const ConnectiveRecord* entry(int code) {
  const ConnectiveRecord* r = genConnectiveEntry(code);
  EXPECT_NE(r, nullptr) << code;
  return r;
}

std::string textOf(const ConnectiveRow* row) { return row ? row->text : "<none>"; }

ConnectiveRow rowWith(std::initializer_list<int16_t> kinds) {
  ConnectiveRow r{"", {}, {}};
  int i = 0;
  for (int16_t k : kinds) r.kind[i++] = k;
  return r;
}

struct FindCase {
  int code;       // keyed connective
  int cond;       // condition code, 0: plain row
  const char* text;
  int kind0;      // first kind code of the row found (0 when none)
};

TEST(AttrFind, RowsByConditionCode) {
  const FindCase cases[] = {
      {1553, 0, "when", 211},          // first row without condition codes
      {1553, 101, "if", 211},
      {1553, 104, "<none>", 0},
      {1283, 102, "when", 211},
      {1283, 0, "if", 211},
      {1294, 103, "since", 0},
      {1294, 104, "after", 0},
      {1294, 0, "after", 208},
      {1286, 104, "when", 213},
      {1286, 0, "when", 213},
      {1537, 104, "so that", 0},
      {1537, 0, "", 215},              // a plain row with empty text
      {1558, 104, "in order that", 0}, // condition row after the plain one
      {1558, 0, "in order", 215},
      {1290, 0, "as far as", 0},
      {1290, 105, "<none>", 0},
      {1546, 104, "as", 211},
      {1546, 0, "as", 212},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " cond " << c.cond);
    const ConnectiveRow* row = attrFind(entry(c.code), c.cond);
    EXPECT_EQ(textOf(row), c.text);
    if (row) {
      EXPECT_EQ(row->kind[0], c.kind0);
    }
  }
}

TEST(AttrFind, WrappersPassTheirCode) {
  const ConnectiveRecord* r1553 = entry(1553);
  EXPECT_EQ(attrFind101(r1553), &r1553->rows[0]);
  EXPECT_EQ(attrFindPlain(r1553), &r1553->rows[1]);
  EXPECT_EQ(attrFind102(entry(1283)), &entry(1283)->rows[0]);
  EXPECT_EQ(attrFind103(entry(1294)), &entry(1294)->rows[0]);
  EXPECT_EQ(attrFind104(entry(1294)), &entry(1294)->rows[1]);
  EXPECT_EQ(attrFind105(r1553), nullptr);
}

TEST(AttrFind, NoRecordOrNoRowsGivesNone) {
  EXPECT_EQ(attrFind(nullptr, 0), nullptr);
  EXPECT_EQ(attrFindPlain(nullptr), nullptr);
  const ConnectiveRecord empty{{409}, 0, nullptr};
  EXPECT_EQ(attrFind(&empty, 0), nullptr);
  // The record that closes an entry's records has no rows either.
  EXPECT_EQ(attrFind(&entry(1281)[1], 0), nullptr);
}

TEST(AttrRowHas, KindCodesOfARow) {
  const ConnectiveRecord* r1285 = entry(1285);  // "but on the other hand" 206 205
  const ConnectiveRow* row = &r1285->rows[0];
  EXPECT_EQ(attrRowHas(row, 206), 1);
  EXPECT_EQ(attrRowHas(row, 205), 1);
  EXPECT_EQ(attrRowHas(row, 211), 0);
  EXPECT_EQ(attrRowHas(row, 0), 0);
  EXPECT_EQ(attrRowHas(nullptr, 206), 0);
  // A code after the terminating 0 is not part of the list.
  ConnectiveRow hidden{"", {}, {208, 0, 212, 0}};
  EXPECT_EQ(attrRowHas(&hidden, 212), 0);
  // A full list of four is read to its end, not beyond.
  ConnectiveRow full{"", {}, {201, 202, 203, 204}};
  EXPECT_EQ(attrRowHas(&full, 204), 1);
}

struct PredicateCase {
  const char* name;
  int (*fn)(const ConnectiveRow*);
  std::initializer_list<int> yes;
};

TEST(AttrRowHas, NamedPredicates) {
  const PredicateCase cases[] = {
      {"202", attrRowHas202, {202}},
      {"205", attrRowHas205, {205}},
      {"206", attrRowHas206, {206}},
      {"209", attrRowHas209, {209}},
      {"211", attrRowHas211, {211}},
      {"212", attrRowHas212, {212}},
      {"213", attrRowHas213, {213}},
      {"208or212", attrRowHas208or212, {208, 212}},
      {"Aim", attrRowHasAim, {215, 227, 207, 210, 223, 226}},
  };
  for (const PredicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t k = 201; k <= 227; ++k) {
      bool want = false;
      for (int y : c.yes) want = want || y == k;
      ConnectiveRow alone = rowWith({k});
      ConnectiveRow second = rowWith({201, k});  // 201 answers none of them
      ConnectiveRow afterEnd = rowWith({201, 0, k});
      EXPECT_EQ(c.fn(&alone), want ? 1 : 0) << k;
      EXPECT_EQ(c.fn(&second), want ? 1 : 0) << k;
      EXPECT_EQ(c.fn(&afterEnd), 0) << k;
    }
    EXPECT_EQ(c.fn(nullptr), 0);
  }
  // Rows of the tables.
  EXPECT_EQ(attrRowHasAim(genGetConnective(13)), 1);  // "in order to" 215
  EXPECT_EQ(attrRowHasAim(genGetConnective(2)), 0);   // "that" 214
  EXPECT_EQ(attrRowHas208or212(&entry(1546)->rows[1]), 1);  // "as" 212
  EXPECT_EQ(attrRowHas208or212(&entry(1546)->rows[0]), 0);
}

struct HasCase {
  int code;                // keyed connective
  std::initializer_list<int> present;
};

TEST(AttrHas, RecordCodes) {
  const HasCase cases[] = {
      {1281, {401, 409}},
      {1292, {406, 409}},
      {1307, {402, 409}},
      {1313, {402, 410}},
      {1316, {403, 402, 409}},
      {1537, {407}},
      {1544, {405, 407}},
      {1549, {405, 408, 409}},
      {1556, {402, 404, 311}},
      {1799, {402, 304}},
      {1309, {}},
  };
  int (*const named[])(const int16_t*) = {attrHas401, attrHas402, attrHas403, attrHas404,
                                          attrHas405, attrHas406, attrHas407, attrHas408,
                                          attrHas409, attrHas410};
  for (const HasCase& c : cases) {
    SCOPED_TRACE(c.code);
    const int16_t* codes = entry(c.code)->codes;
    for (int v = 401; v <= 410; ++v) {
      bool want = false;
      for (int p : c.present) want = want || p == v;
      EXPECT_EQ(attrHas(codes, v), want ? 1 : 0) << v;
      EXPECT_EQ(named[v - 401](codes), want ? 1 : 0) << v;
    }
    for (int p : c.present) EXPECT_EQ(attrHas(codes, p), 1) << p;
    EXPECT_EQ(attrHas(codes, 0), 0);
  }
  EXPECT_EQ(attrHas(nullptr, 402), 0);
  EXPECT_EQ(attrHas402(nullptr), 0);
  const int16_t full[4] = {401, 402, 403, 404};
  EXPECT_EQ(attrHas(full, 404), 1);
  const int16_t hidden[4] = {401, 0, 402, 0};
  EXPECT_EQ(attrHas(hidden, 402), 0);
}

TEST(AttrPickRecord, FirstRecordWithTheCode) {
  const ConnectiveRecord* yoni = entry(1546);  // ように: 405 408, then 405 308
  EXPECT_EQ(attrPickRecord308(yoni), &yoni[1]);
  EXPECT_EQ(attrPickRecord(yoni, 405), &yoni[0]);
  EXPECT_EQ(attrPickRecord(yoni, 408), &yoni[0]);
  EXPECT_EQ(attrPickRecord(yoni, 999), &yoni[0]);  // none: the first record
  EXPECT_EQ(attrFind104(attrPickRecord308(yoni))->text, std::string("so that"));

  // A one-record entry: the look at the second record stops at the empty
  // record that closes the array.
  const ConnectiveRecord* to = entry(1553);
  EXPECT_EQ(attrPickRecord308(to), to);
  EXPECT_EQ(attrPickRecord(to, 402), to);
  EXPECT_EQ(attrPickRecord(nullptr, 308), nullptr);

  // A first record without rows ends the search at once.
  const ConnectiveRecord noRows[] = {{{}, 0, nullptr}, {{308}, 1, genGetConnective(0)}};
  EXPECT_EQ(attrPickRecord308(noRows), &noRows[0]);
}

TEST(AttrRecordOf, FindsTheRecordOfItsCodes) {
  const ConnectiveRecord* r = entry(1546);
  EXPECT_EQ(attrRecordOf(r[0].codes), &r[0]);
  EXPECT_EQ(attrRecordOf(r[1].codes), &r[1]);
  EXPECT_EQ(attrRecordOf(entry(1804)->codes), entry(1804));
  const int16_t foreign[4] = {402, 304};
  EXPECT_EQ(attrRecordOf(foreign), nullptr);
  EXPECT_EQ(attrRecordOf(nullptr), nullptr);
  EXPECT_EQ(attrRecordOf(r[2].codes), nullptr);  // the closing record
}

struct RelationCase {
  int16_t codes[4];
  int want;
};

TEST(AttrClauseRelation, RelationNumbers) {
  const RelationCase cases[] = {
      {{301}, 13}, {{302}, 23}, {{303}, 21}, {{304}, 18}, {{305}, 20}, {{306}, 11},
      {{307}, 14}, {{308}, 12}, {{309}, 1},  {{310}, 6},  {{311}, 5},  {{312}, 22},
      {{}, 24},                       // a 0 comes first
      {{300}, 24},                    // just outside the range
      {{313}, 24},
      {{401, 409}, 24},               // no relation code
      {{402, 309}, 1},                // the first relation code counts
      {{402, 404, 311}, 5},
      {{405, 308, 301}, 12},
      {{401, 0, 301}, 24},            // a code after the 0 is not in the list
      {{401, 402, 403, 310}, 6},      // the fourth of a full list
      {{401, 402, 403, 404}, 24},
  };
  for (const RelationCase& c : cases)
    EXPECT_EQ(attrClauseRelation(c.codes), c.want)
        << c.codes[0] << " " << c.codes[1] << " " << c.codes[2] << " " << c.codes[3];
  EXPECT_EQ(attrClauseRelation(nullptr), 0);
  EXPECT_EQ(attrClauseRelation(entry(1552)->codes), 1);   // とは 402 309
  EXPECT_EQ(attrClauseRelation(entry(1799)->codes), 18);  // という 402 304
  EXPECT_EQ(attrClauseRelation(entry(1309)->codes), 24);  // ながら, no codes
}

struct ClassCase {
  int16_t kind;
  int cls;  // 0: passed over
};

TEST(AttrConnectiveClass, ClassOfEachKindCode) {
  const ClassCase cases[] = {
      {201, 0},  {202, 7},  {203, 15}, {204, 15}, {205, 0},  {206, 11}, {207, 1},
      {208, 16}, {209, 0},  {210, 3},  {211, 0},  {212, 16}, {213, 0},  {214, 15},
      {215, 4},  {216, 15}, {217, 0},  {218, 14}, {219, 12}, {220, 2},  {221, 13},
      {222, 6},  {223, 5},  {224, 8},  {225, 9},  {226, 10}, {227, 0},
  };
  for (const ClassCase& c : cases) {
    // Alone: its class, or 15 when it has none. Behind a passed-over code:
    // the same. In front of 222: its class, or 6 when passed over.
    ConnectiveRow alone = rowWith({c.kind});
    ConnectiveRow behind = rowWith({213, c.kind});
    ConnectiveRow before = rowWith({c.kind, 222});
    EXPECT_EQ(attrConnectiveClass(&alone), c.cls ? c.cls : 15) << c.kind;
    EXPECT_EQ(attrConnectiveClass(&behind), c.cls ? c.cls : 15) << c.kind;
    EXPECT_EQ(attrConnectiveClass(&before), c.cls ? c.cls : 6) << c.kind;
  }
}

TEST(AttrConnectiveClass, EdgeCases) {
  EXPECT_EQ(attrConnectiveClass(&entry(1285)->rows[0]), 11);  // 206 205
  EXPECT_EQ(attrConnectiveClass(&entry(1303)->rows[1]), 16);  // 208 209
  EXPECT_EQ(attrConnectiveClass(&entry(1289)->rows[0]), 15);  // no kind codes
  EXPECT_EQ(attrConnectiveClass(nullptr), 0);
  ConnectiveRow passed = rowWith({205, 209, 211, 213});  // four without a class
  EXPECT_EQ(attrConnectiveClass(&passed), 15);
  ConnectiveRow hidden = rowWith({211, 0, 202});
  EXPECT_EQ(attrConnectiveClass(&hidden), 15);
  ConnectiveRow odd = rowWith({-5, 200, 228, 30000});  // codes outside 201..227
  EXPECT_EQ(attrConnectiveClass(&odd), 15);
  // The numbered rows.
  EXPECT_EQ(attrConnectiveClass(genGetConnective(2)), 15);   // 214
  EXPECT_EQ(attrConnectiveClass(genGetConnective(15)), 2);   // 220
  EXPECT_EQ(attrConnectiveClass(genGetConnective(5)), 15);   // 227 passed over
  EXPECT_EQ(attrConnectiveClass(genGetConnective(0)), 15);   // 201 passed over
}

}  // namespace
