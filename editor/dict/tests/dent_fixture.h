// The entry model's tests share the schema text the engine's own vocabulary
// dumps (what GetDictCode answers), loaded once per test process.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/dic_entry.h"
#include "dict_entry/dent.h"
#include "entry_compare.h"
#include "engine/val.h"

namespace denttest {

inline std::string engineSchema() {
  std::string text(static_cast<std::size_t>(valSchemaSize()) + 1, '\0');
  int used = 0;
  EXPECT_EQ(valDumpSchema(text.data(), static_cast<int>(text.size()), &used), 0);
  text.resize(static_cast<std::size_t>(used));
  return text;
}

inline void loadEngineSchema() {
  if (dentSchemaLoaded()) return;
  std::string text = engineSchema();
  dentLoadSchema(text.data(), static_cast<int>(text.size()));
}

inline int value(const char* name) {
  int id = 0;
  return dentLookupValue(name, &id) ? id : 0;
}

class DentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadEngineSchema();
    dentResetParseState();
    ASSERT_TRUE(e_);
  }
  // Parses and commits a group line: its index, or -1.
  int group(const char* line) {
    if (dentParseLine(e_.get(), line, 0) != kDentLineGroup) return -1;
    return dentCommitGroup(e_.get());
  }
  EntryPtr e_ = newEntry();
};

}  // namespace denttest
