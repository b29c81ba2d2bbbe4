/*
 * Checks how error codes are sorted into ranges, how a dictionary item's index is folded into a
 * code, and how codes map to names. One test walks the library's own table for consistency, and
 * another looks up a separate list of codes, which finds entries the table lacks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/error_codes.h"

using namespace common;

TEST(ErrorCodes, RangesAtTheirBounds) {
  struct Case { std::int32_t code; ErrorRange range; };
  // Each range is probed at its first and last code and just past the last, so an end moved by one
  // fails. Ranges may touch: -9999 and -10000 are neighbours in different ranges. Zero and
  // positive values belong to none.
  const Case cases[] = {
      {0, ErrorRange::None},           {5, ErrorRange::None},
      {-100, ErrorRange::None},        {-101, ErrorRange::Server},
      {-127, ErrorRange::Server},      {-128, ErrorRange::None},
      {-999, ErrorRange::None},        {-1000, ErrorRange::General},
      {-1012, ErrorRange::General},    {-1013, ErrorRange::None},
      {-2000, ErrorRange::File},       {-2017, ErrorRange::File},
      {-2018, ErrorRange::None},       {-3000, ErrorRange::Run},
      {-3003, ErrorRange::Run},        {-3004, ErrorRange::None},
      {-4000, ErrorRange::Translation}, {-4040, ErrorRange::Translation},
      {-4041, ErrorRange::None},       {-4819, ErrorRange::None},
      {-4820, ErrorRange::DictTools},  {-4999, ErrorRange::DictTools},
      {-5000, ErrorRange::None},       {-9997, ErrorRange::None},
      {-9998, ErrorRange::Other},      {-9999, ErrorRange::Other},
      {-10000, ErrorRange::DictSource}, {-10008, ErrorRange::DictSource},
      {-10009, ErrorRange::None},      {-29999, ErrorRange::None},
      {-30000, ErrorRange::DictMaintenance}, {-30011, ErrorRange::DictMaintenance},
      {-30012, ErrorRange::None},
  };
  for (const auto& c : cases) EXPECT_EQ(errorRange(c.code), c.range) << c.code;
}

TEST(ErrorCodes, DictItemCodes) {
  // The code is -4020 minus the index, so item 19 gives -4039.
  EXPECT_EQ(dictItemError(0), -4020);
  EXPECT_EQ(dictItemError(1), -4021);
  EXPECT_EQ(dictItemError(kDictItemLimit - 1), kErrDictItemLast);
  EXPECT_EQ(dictItemFromError(-4020), 0);
  EXPECT_EQ(dictItemFromError(-4021), 1);
  EXPECT_EQ(dictItemFromError(-4039), 19);
  // -4040 is still a translation error but names no item. The answer for that is -1, because 0 is
  // a valid index.
  EXPECT_EQ(dictItemFromError(-4040), -1);
  EXPECT_EQ(dictItemFromError(-4019), -1);
  EXPECT_EQ(dictItemFromError(0), -1);
}

TEST(ErrorCodes, EveryNamedCodeLiesInARangeOnce) {
  std::size_t n = 0;
  const ErrorCodeInfo* table = errorCodeTable(&n);
  // Without a lower limit, an empty table would let the loop below pass with nothing checked.
  ASSERT_GT(n, 100u);
  std::set<std::int32_t> codes;
  std::set<std::string> names;
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NE(errorRange(table[i].code), ErrorRange::None) << table[i].name;
    // insert reports false for a value already present, which exposes a repeated code and, on the
    // next line, a repeated name.
    EXPECT_TRUE(codes.insert(table[i].code).second) << "code twice: " << table[i].code;
    EXPECT_TRUE(names.insert(table[i].name).second) << "name twice: " << table[i].name;
    // The lookup must give back the name in the same row, which works for every row only while
    // codes are unique.
    EXPECT_STREQ(errorCodeName(table[i].code), table[i].name);
  }
  // -4958 lies inside the dictionary tools range and still has no name, so a caller has to expect
  // null even for a code with a valid range.
  EXPECT_EQ(errorCodeName(-4958), nullptr);
  EXPECT_EQ(errorCodeName(0), nullptr);
}

TEST(ErrorCodes, CodesOfTheServerAndItsClientsHaveNames) {
  // The editors' error-code table, and the server codes outside it.
  const std::int32_t codes[] = {
      -101, -102, -103, -104, -105, -106, -107, -110, -111, -112, -113, -1000, -1001, -1002, -1003,
      -1004, -1005, -1006, -1007, -1008, -1009, -1010, -1011, -1012, -2000, -2001, -2002, -2003, -2004,
      -2005, -2006, -2007, -2008, -2009, -2010, -2011, -2012, -2013, -2014, -2015, -2016, -2017, -3000,
      -3001, -3002, -3003, -4000, -4001, -4002, -4003, -4004, -4005, -4006, -4007, -4008, -4010, -4011,
      -4012, -4013, -4014, -4015, -4820, -4821, -4822, -4840, -4882, -4883, -4884, -4885, -4886, -4887,
      -4900, -4901, -4902, -4903, -4904, -4905, -4906, -4907, -4908, -4909, -4910, -4911, -4912, -4913,
      -4914, -4915, -4916, -4939, -4940, -4941, -4949, -4950, -4951, -4959, -4960, -4961, -4962, -4963,
      -4969, -4996, -4997, -4998, -4999, -9998, -9999, -10000, -10001, -10002, -10003, -10004, -10005,
      -10006, -10007, -10008, -30000, -30001, -30002, -30003, -30004, -30005, -30006, -30007, -30008,
      -30009, -30010, -30011,
      // server and engine codes outside the editors' table
      -118, -119, -125, -127, -4016, -4017, -4018, -4020, -4039, -4040,
  };
  // The loop does not stop at the first failure, so one run reports all codes without a name.
  for (std::int32_t c : codes) EXPECT_NE(errorCodeName(c), nullptr) << c;
  // These constants are compared with plain numbers, because a check by name alone would not
  // notice a changed value.
  EXPECT_EQ(kErrBusy, -104);
  EXPECT_EQ(kErrNoMemory, -1000);
  EXPECT_EQ(kErrBadArgument, -1001);
  EXPECT_EQ(kErrBufferTooSmall, -1002);
  EXPECT_EQ(kErrTimeOut, -3000);
  EXPECT_EQ(kErrStopped, -3001);
}
