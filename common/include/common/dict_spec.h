// DictSpec: the SetDictName text that says which dictionaries a client's
// engine consults, in which order. Items are separated by TABs; each is a
// kind letter followed directly by a base path:
//   S system (path ignored), W user dictionary receiving registrations,
//   U user, O other (technical or user), L learning (empty path: the last one)
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common {

constexpr std::size_t kDictSpecMaxBytes = 1020;  // longest accepted text
constexpr std::size_t kDictPathMaxBytes = 255;   // bytes of a path kept
constexpr std::size_t kDictSpecMaxItems = 20;    // items used; later ones ignored

enum class DictKind : int { System = 0, Write = 1, User = 2, Other = 3, Learn = 4 };

struct DictSpecItem {
  DictKind kind = DictKind::System;
  std::string path;  // base path, without ".jdc"
  bool operator==(const DictSpecItem&) const = default;
};

// The kind of a letter ('S', 'W', 'U', 'O', 'L'); false for any other.
bool dictKindFromLetter(char letter, DictKind* kind);
char dictKindLetter(DictKind kind);

// Parses a DictSpec. Returns 0 with the items (at most 20) in consultation
// order, or kErrBadArgument (-1001) with items left empty when the text is
// empty, longer than 1020 bytes, holds a NUL, or any item (also one past the
// 20th) starts with an unknown letter. Runs of TABs and leading or trailing
// TABs make no items. A path keeps at most 255 bytes, cut at a character
// boundary, after a trailing ".jdc" or ".JDC" is dropped.
int parseDictSpec(std::string_view text, std::vector<DictSpecItem>* items);

// Builds the text for items; returns 0, or kErrBadArgument when the items
// would not read back: none, more than 20, an unknown kind, a path over 255
// bytes or holding a TAB or NUL, or a text over 1020 bytes.
int formatDictSpec(const std::vector<DictSpecItem>& items, std::string* text);

}  // namespace common
