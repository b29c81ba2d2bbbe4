// The connective tables against their listing: every keyed connective with
// its record codes and rows, the numbered connectives, and the shape of the
// tables (record arrays closed by an empty record, code lists 0-terminated).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/cnj.h"

namespace {

// Stops at the first 0 or after kConnCodes values, so a full list without a closing 0 is not read
// past its end. Codes 401, 409, 0 give "401 409", and a list that starts with 0 gives an empty
// string.
std::string codeList(const int16_t* codes) {
  std::string s;
  for (int i = 0; i < kConnCodes && codes[i] != 0; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(codes[i]);
  }
  return s;
}

// A row as the listing writes it: "text" or (empty), [condition codes], kind codes.
std::string rowText(const ConnectiveRow& r) {
  // The condition and kind parts are left out when their first code is 0. A row "as" with
  // condition 104 and kinds 211 and 213 becomes "as" [104] 211 213, with the quotes kept. The text
  // is read without a null check, so a row without wording must hold an empty string.
  std::string s = r.text[0] ? "\"" + std::string(r.text) + "\"" : "(empty)";
  if (r.cond[0] != 0) s += " [" + codeList(r.cond) + "]";
  if (r.kind[0] != 0) s += " " + codeList(r.kind);
  return s;
}

// Keeps the rows in table order, so a comparison fails when two rows are swapped. That order has
// meaning: attrFind gives the first row that fits a condition.
std::string rowsText(const ConnectiveRecord& rec) {
  std::string s;
  for (int i = 0; i < rec.rowCount; ++i) {
    if (i) s += "; ";
    s += rowText(rec.rows[i]);
  }
  return s;
}

// Describes only the first record of a code. The second record of 1546 has its own test further
// down.
struct KeyedCase {
  int code;
  const char* codes;  // record codes of the first record
  const char* rows;
};

// Lists each code once, in three runs: 1281 to 1325, 1537 to 1566 and 1793 to 1804. That makes 45
// + 30 + 12 = 87 codes, and the test of repeated codes relies on this size.
const KeyedCase kKeyed[] = {
    {1281, "401 409", "\"if\" 211 213"},
    {1282, "401 409", "\"if\" 211 213"},
    {1283, "409", "\"when\" [102] 211 213; \"if\" 211 213"},
    {1284, "409", "\"if\" 211 213"},
    {1285, "409", "\"but on the other hand\" 206 205; \"but at the same time\" 206 205"},
    {1286, "409", "\"when\" 213; \"when\" [104] 213; \"when\" 208; \"if\" 211; \"in case\" [104]"},
    {1287, "409", "\"whenever\" 211 213; \"each time\" 211 213"},
    {1288, "409", "\"since\" 213"},
    {1289, "409", "\"as soon as\""},
    {1290, "409", "\"as far as\"; \"as long as\"; \"so long as\""},
    {1291, "409", "\"while\" 213"},
    {1292, "406 409", "\"since\""},
    {1293, "406 409", "\"ever since\""},
    {1294, "409", "\"since\" [103]; \"after\" [104]; \"after\" 208"},
    {1295, "409", "\"than\""},
    {1296, "409", "\"till\""},
    {1297, "409", "\"as\" 211 213"},
    {1298, "409", "\"after\" [104]; \"after\" 208"},
    {1299, "409", "\"since before\" [104]; \"since before\" 208"},
    {1300, "409", "\"before\" [104]; \"before\" 208"},
    {1301, "409", "\"while\""},
    {1302, "409", "\"while\""},
    {1303, "409", "\"as a result that\" [104]; \"as a result of\" 208 209"},
    {1304, "409", "\"at the same time as\" [104]; \"at the same time\" 215"},
    {1305, "409", "\"because\" [104] 213; \"by\" 208"},
    {1306, "409", "\"while\" [104] 213; \"instead of\" 208 209"},
    {1307, "402 409", "\"but\" 206 205"},
    {1308, "409", "\"though\" 213"},
    {1309, "", "\"although\" 213"},
    {1310, "409", "\"though\" 213"},
    {1311, "409", "\"though\" 213"},
    {1312, "409", "\"although\" 213"},
    {1313, "402 410", "\"and\" 206"},
    {1314, "409", "\"because\" 213"},
    {1315, "409", "\"because\" 213; \"since\""},
    {1316, "403 402 409", "\"even if\" 211 213"},
    {1317, "403 409", "\"even if\" 211 213"},
    {1318, "409", "\"or\" 206"},
    {1319, "", "\"although\" 213"},
    {1320, "", "\"so that\" [104]; \"so as\" 215"},
    {1321, "", "\"even if\" 213"},
    {1322, "", "\"if\" 213"},
    {1323, "", "\"and\" 206"},
    {1324, "", "\"simply because\""},
    {1325, "", "\"as\" 213"},
    {1537, "407", "\"so that\" [104]; (empty) 215"},
    {1538, "409", "\"if\" 211 213"},
    {1539, "407", "\"so that\" [104]; (empty) 215"},
    {1540, "405 409", "\"while\" [104] 213; \"while\" 208"},
    {1541, "405", "\"without\" 208"},
    {1542, "", "\"showing no signs of\" 208; \"without\" 208"},
    {1543, "405", "\"so that\" [104]; \"in order\" 215"},
    {1544, "405 407", "\"so that\" [104]; (empty) 215"},
    {1545, "405", "\"so that\" [104]; (empty) 215"},
    {1546, "405 408", "\"as\" [104] 211 213; \"as\" 212"},
    {1547, "405", "\"except that\""},
    {1548, "405 409", "\"as\""},
    {1549, "405 408 409", "\"as\""},
    {1550, "405", "\"so that\" [104]; (empty) 215"},
    {1551, "405", "(empty) 215"},
    {1552, "402 309", "\"that\""},
    {1553, "402", "\"if\" [101] 211 213; \"when\" 211 213; \"that\""},
    {1554, "405", "\"as if\""},
    {1555, "", "\"for the reason of\" 208"},
    {1556, "402 404 311", "\"whether\"; \"whether\" [104]; \"whether\" 215"},
    {1557, "402 404 311", "\"whether\""},
    {1558, "", "\"in order\" 215; \"in order that\" [104]"},
    {1559, "", "\"with\" 208"},
    {1560, "", "\"without\" 208"},
    {1561, "", "\"only by\" 208"},
    {1562, "", "\"with\" 208"},
    {1563, "", "\"after\" 208"},
    {1564, "", "\"although\" 213"},
    {1565, "", "\"although\" 213"},
    {1566, "401", "\"if\" 213"},
    {1793, "", "\"for\" [104] 207; (empty) 215"},
    {1794, "", "\"after\" [104]; \"after\" 208"},
    {1795, "", "\"before\" [104]; \"before\" 208"},
    {1796, "", "\"when\" 211 213; \"in the case\" 211 213; \"in case\"; \"at\" 208"},
    {1797, "", "\"as\""},
    {1798, "", "\"as\""},
    {1799, "402 304", "(empty) 222"},
    {1800, "402 304", "(empty) 222"},
    {1801, "", "\"before\" 208"},
    {1802, "", "\"since\""},
    {1803, "", "\"with\" [104] 208; \"that\""},
    {1804, "", "\"on\" 208"},
};

TEST(ConnectiveKeyed, EveryCodeFindsItsFirstRecord) {
  for (const KeyedCase& c : kKeyed) {
    SCOPED_TRACE(c.code);
    const ConnectiveRecord* rec = genConnectiveEntry(c.code);
    // Ends the whole test at a missing code, because the next lines read through the pointer.
    // Codes later in the list then stay unchecked in that run.
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(codeList(rec->codes), c.codes);
    EXPECT_EQ(rowsText(*rec), c.rows);
  }
}

TEST(ConnectiveKeyed, RepeatedCodesAreNeverFound) {
  // 1286 is listed a second time with record 410; only the 409 record with
  // its five rows is ever found.
  const ConnectiveRecord* rec = genConnectiveEntry(1286);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(codeList(rec->codes), "409");
  EXPECT_EQ(rec->rowCount, 5);
  // 1541 and 1796 come again with records without codes.
  EXPECT_EQ(codeList(genConnectiveEntry(1541)->codes), "405");
  EXPECT_EQ(genConnectiveEntry(1796)->rowCount, 4);

  // The repeated entries are there (93 in all) but behind their first entry.
  std::multiset<int> codes;
  // A multiset keeps duplicates, so it can count entries per code, while the set below reduces
  // them to distinct codes.
  for (const ConnectiveEntry& e : ConnectiveKeyedTable) codes.insert(e.code);
  EXPECT_EQ(codes.size(), 93u);
  EXPECT_EQ(codes.count(1286), 2u);
  EXPECT_EQ(codes.count(1287), 2u);
  EXPECT_EQ(codes.count(1296), 2u);
  EXPECT_EQ(codes.count(1541), 3u);
  EXPECT_EQ(codes.count(1796), 2u);
  std::set<int> distinct(codes.begin(), codes.end());
  // Four codes occur twice and 1541 three times, which makes 4 + 2 = 6 extra entries, and 93 - 6 =
  // 87. A code added to the table but not to kKeyed makes this fail.
  EXPECT_EQ(distinct.size(), std::size(kKeyed));
}

TEST(ConnectiveKeyed, OnlyOneEntryHasASecondRecord) {
  for (const ConnectiveEntry& e : ConnectiveKeyedTable) {
    SCOPED_TRACE(e.code);
    EXPECT_EQ(e.recordCount, e.code == 1546 ? 2 : 1);
  }
  const ConnectiveRecord* rec = genConnectiveEntry(1546);
  // Reading rec[1] is valid because this entry has two records. Code 308 in place of 408 is what
  // lets attrPickRecord308 tell it from the first.
  EXPECT_EQ(codeList(rec[1].codes), "405 308");
  EXPECT_EQ(rowsText(rec[1]), "\"so that\" [104]; (empty) 215");
}

TEST(ConnectiveKeyed, CodesOutsideTheTableFindNothing) {
  // 1280, 1326, 1536, 1567, 1792 and 1805 lie directly outside the three runs. 0x10501 is 65536 +
  // 1281, so a lookup that cut the code to 16 bits would wrongly find 1281.
  for (int code : {0, -1, 1280, 1326, 1536, 1567, 1792, 1805, 0x901, 0xC01, 65535, 0x10501})
    EXPECT_EQ(genConnectiveEntry(code), nullptr) << code;
}

// Walks every entry, repeated ones included, so records that a lookup by code does not reach must
// have the right shape too.
TEST(ConnectiveKeyed, TablesAreWellFormed) {
  for (const ConnectiveEntry& e : ConnectiveKeyedTable) {
    SCOPED_TRACE(e.code);
    ASSERT_NE(e.records, nullptr);
    // The record after the last is empty, so a look at the next record stops.
    const ConnectiveRecord& end = e.records[e.recordCount];
    EXPECT_EQ(end.rowCount, 0);
    EXPECT_EQ(end.rows, nullptr);
    EXPECT_EQ(end.codes[0], 0);
    for (int i = 0; i < e.recordCount; ++i) {
      const ConnectiveRecord& r = e.records[i];
      // A row count of 0 marks the closing record, so a real record without rows would look like
      // the end of the array.
      EXPECT_GT(r.rowCount, 0);
      // The last place of a list stays 0, which leaves room for at most kConnCodes - 1 codes. The
      // same holds for the condition and kind lists of each row below.
      EXPECT_EQ(r.codes[kConnCodes - 1], 0);
      for (int j = 0; j < r.rowCount; ++j) {
        // An empty wording is an empty string, not null, since rowText and other readers look at
        // the first character.
        ASSERT_NE(r.rows[j].text, nullptr);
        EXPECT_EQ(r.rows[j].cond[kConnCodes - 1], 0);
        EXPECT_EQ(r.rows[j].kind[kConnCodes - 1], 0);
        // The limits are the five condition codes that attrFind101 to attrFind105 ask for.
        for (int k = 0; k < kConnCodes && r.rows[j].cond[k]; ++k) {
          EXPECT_GE(r.rows[j].cond[k], 101);
          EXPECT_LE(r.rows[j].cond[k], 105);
        }
        for (int k = 0; k < kConnCodes && r.rows[j].kind[k]; ++k) {
          // Kind codes run from 201 to 227, the range for which attrConnectiveClass is tested code
          // by code.
          EXPECT_GE(r.rows[j].kind[k], 201);
          EXPECT_LE(r.rows[j].kind[k], 227);
        }
      }
    }
  }
}

// A row number with its expected row in the notation of rowText, so 6 stands for the text "for"
// with kind 207.
struct NumberedCase {
  int n;
  const char* row;
};

TEST(ConnectiveTable, NumberedRows) {
  const NumberedCase cases[] = {
      {0, "(empty) 201"},        {1, "(empty) 202"},
      {2, "\"that\" 214"},       {3, "(empty) 208"},
      {4, "(empty) 215"},        {5, "(empty) 227"},
      {6, "\"for\" 207"},        {7, "\"of\" 210"},
      {8, "\"because\" 203"},    {9, "\"whether\" 216"},
      {10, "\"what\" 217"},      {11, "\"the reason why\" 218"},
      {12, "\"so that\" 214"},   {13, "\"in order to\" 215"},
      {14, "\"that\" 219"},      {15, "\"for\" 220"},
      {16, "\"that\" 221"},      {17, "(empty) 222"},
      {18, "\"and\" 206"},       {19, "\"but\" 206"},
      {20, "\"or\" 206"},        {21, "(empty) 206"},
      {22, "(empty) 224"},       {23, "(empty) 225"},
      {24, "(empty) 226"},       {25, "(empty) 223"},
  };
  for (const NumberedCase& c : cases) {
    const ConnectiveRow* row = genGetConnective(c.n);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(rowText(*row), c.row) << c.n;
    // A numbered row is fetched by its position alone, so it carries no condition code to select
    // on.
    EXPECT_EQ(row->cond[0], 0) << c.n;
  }
}

// Any number outside 0 to 25 gives row 0, negative and very large ones included. Callers get a
// usable row without a null check, but cannot tell a bad number from a real 0 by the result.
TEST(ConnectiveTable, NumbersOutsideTheTableGiveRowZero) {
  // 26 is the first number past the last row. The addresses are compared, so a copy of row 0 would
  // not pass.
  for (int n : {26, -1, 1000, -100000, 2147483647})
    EXPECT_EQ(genGetConnective(n), &ConnectiveTable[0]) << n;
  EXPECT_EQ(rowText(*genGetConnective(26)), "(empty) 201");
}

}  // namespace
