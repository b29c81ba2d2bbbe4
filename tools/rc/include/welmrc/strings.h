// The string table a resource script compiles to: entries sorted by id, each
// text in Shift-JIS with its length (a text may hold a NUL escape).
#pragma once
#include <cstddef>
#include <string_view>

namespace welmrc {

struct StringEntry {
  unsigned id;
  const char* text;     // NUL-terminated Shift-JIS
  unsigned length;      // bytes before the terminating NUL
};

struct StringTable {
  const StringEntry* entries;  // ascending ids, no id twice
  std::size_t count;
};

// The text of an id, or nullptr when the table has none.
const StringEntry* findString(const StringTable& table, unsigned id);

}  // namespace welmrc
