/*
 * Looks up a text by id with a binary search, so the entries must be in ascending id order.
 */
#include "welmrc/strings.h"

#include <algorithm>

namespace welmrc {

const StringEntry* findString(const StringTable& table, unsigned id) {
  const StringEntry* end = table.entries + table.count;
  const StringEntry* it =
      std::lower_bound(table.entries, end, id, [](const StringEntry& e, unsigned v) { return e.id < v; });
  return it != end && it->id == id ? it : nullptr;
}

}  // namespace welmrc
