/*
 * Compiles the base vocabulary and an empty source into one folder with a fixed build time, and
 * computes the date code tests expect from that same time.
 */
#include "test_dic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "dicbuild/compile.h"
#include "dicbuild/source.h"
#include "engine/jdc.h"
#include "platform/fs.h"

namespace testdic {

namespace {

constexpr std::uint32_t kBuildTime = 981172800;  // 2001-02-03 04:00 UTC

void compileSource(const std::string& text, const std::string& base) {
  // An ASSERT returns only from this helper, so callers need ASSERT_NO_FATAL_FAILURE to stop as
  // well.
  ASSERT_EQ(dicbuild::compileSourceText(text, base, JDC_KIND_SYSTEM, kBuildTime), "");
}

}  // namespace

void makeInstall(const std::string& folder) {
  const char* src = std::getenv("WELM_SOURCE_DIR");
  std::optional<std::string> base = plat::readFile(std::string(src ? src : ".") + "/data/base.src");
  ASSERT_TRUE(base.has_value());
  ASSERT_TRUE(plat::makeDirs(folder + "/sys"));
  ASSERT_NO_FATAL_FAILURE(compileSource(*base, folder + "/sys/viruz2"));
  ASSERT_NO_FATAL_FAILURE(compileSource("", folder + "/sys/jesys"));
  std::string idx(16, '\0');
  // Overwrites bytes 4 to 7; the length stays 16.
  idx.replace(4, 4, "~~~~");
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/sys/gendic.idx", idx));
  ASSERT_TRUE(plat::writeFileAtomic(folder + "/sys/gendic.dic", std::string(1024, '\0')));
}

std::string expectedDateCode() {
  std::time_t when = static_cast<std::time_t>(kBuildTime);
  std::tm tm{};
  localtime_r(&when, &tm);
  int y = tm.tm_year + 1900 - 1990;
  // Hours counted in 31-day months (744) and 12-month years (8928) from 1990; in UTC, 4 + 48 + 744
  // + 11 * 8928 = 99004.
  int index = tm.tm_hour + (tm.tm_mday - 1) * 24 + tm.tm_mon * 744 + (y >= 0 && y <= 30 ? y : 0) * 8928;
  static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
  std::string code(4, 'A');
  // Base 23, last letter first: 99004 gives "JDDP". The largest index, 276767, still fits four
  // letters.
  for (int i = 3; i >= 0; --i, index /= 23) code[static_cast<std::size_t>(i)] = alphabet[index % 23];
  return code;
}

}  // namespace testdic
