/*
 * Converts between a tab-separated text, where each item is a kind letter followed by a path, and
 * a vector of kinds and paths. Parsing is the lenient side: it skips empty items, shortens long
 * paths and drops surplus items. Formatting refuses paths and lists beyond the limits. Both build
 * their result in a local variable and hand it over only on success.
 */
#include "common/dict_spec.h"

#include <utility>

#include "common/error_codes.h"
#include "platform/sjis.h"

namespace common {

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The longest prefix of at most max bytes that does not end inside a
// double-byte character.
std::string_view cutAtCharBoundary(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t i = 0;
  // With max 4 and characters of 1, 2 and 2 bytes, i stops at 3, since the last one would end at
  // byte 5.
  while (i < max) {
    const std::size_t step = plat::isSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return s.substr(0, i);
}

std::string itemPath(std::string_view rest) {
  // The extension goes before the cut, so it does not use up the path limit. Mixed case such as
  // ".Jdc" is kept.
  if (endsWith(rest, ".jdc") || endsWith(rest, ".JDC")) rest.remove_suffix(4);
  return std::string(cutAtCharBoundary(rest, kDictPathMaxBytes));
}

}  // namespace

// Letters must be upper case. A null kind only tests the letter, and an unknown letter leaves
// *kind unchanged.
bool dictKindFromLetter(char letter, DictKind* kind) {
  DictKind k;
  switch (letter) {
    case 'S': k = DictKind::System; break;
    case 'W': k = DictKind::Write; break;
    case 'U': k = DictKind::User; break;
    case 'O': k = DictKind::Other; break;
    case 'L': k = DictKind::Learn; break;
    default: return false;
  }
  if (kind) *kind = k;
  return true;
}

char dictKindLetter(DictKind kind) {
  switch (kind) {
    case DictKind::System: return 'S';
    case DictKind::Write: return 'W';
    case DictKind::User: return 'U';
    case DictKind::Other: return 'O';
    case DictKind::Learn: return 'L';
  }
  // Reached for a value outside the enum; formatDictSpec takes it as the sign of a bad item.
  return '?';
}

// The output list is emptied at the start, so it stays empty on error. Text made only of tabs
// succeeds with no items.
int parseDictSpec(std::string_view text, std::vector<DictSpecItem>* items) {
  if (items) items->clear();
  if (text.empty() || text.size() > kDictSpecMaxBytes) return kErrBadArgument;
  if (text.find('\0') != std::string_view::npos) return kErrBadArgument;

  std::vector<DictSpecItem> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t tab = text.find('\t', pos);
    // The last item needs no tab after it: "Sa<tab><tab>Ub" yields S with "a" and U with "b".
    if (tab == std::string_view::npos) tab = text.size();
    const std::string_view item = text.substr(pos, tab - pos);
    pos = tab + 1;
    if (item.empty()) continue;
    DictKind kind;
    // Every item is checked, so a bad letter refuses the text before any of
    // it is applied, even past the items that are used.
    if (!dictKindFromLetter(item[0], &kind)) return kErrBadArgument;
    if (out.size() < kDictSpecMaxItems) out.push_back({kind, itemPath(item.substr(1))});
  }
  if (items) *items = std::move(out);
  return 0;
}

int formatDictSpec(const std::vector<DictSpecItem>& items, std::string* text) {
  if (items.empty() || items.size() > kDictSpecMaxItems) return kErrBadArgument;
  std::string out;
  for (const auto& item : items) {
    if (dictKindLetter(item.kind) == '?') return kErrBadArgument;
    if (item.path.size() > kDictPathMaxBytes) return kErrBadArgument;
    // The explicit length 2 keeps the NUL in the search set. A tab inside a path would split the
    // item when parsed again.
    if (item.path.find_first_of(std::string_view("\t\0", 2)) != std::string::npos) return kErrBadArgument;
    if (!out.empty()) out += '\t';
    out += dictKindLetter(item.kind);
    out += item.path;
  }
  if (out.size() > kDictSpecMaxBytes) return kErrBadArgument;
  if (text) *text = std::move(out);
  return 0;
}

}  // namespace common
