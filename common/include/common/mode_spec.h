// ModeSpec: the SetMode text of the Japanese-to-English server.
//
//   position 0   learning character: "0" off, anything else on
//   position 1   contraction digit
//   position 2   subject-mode digit (only 1, 2 and 3 change the mode)
//   position 3   aspect digit
//   then         subject index (decimal digits, none = 0), ":" and a comma
//                list up to the next ":", then the object index, ":" and a
//                comma list to the end
//
// A field the text does not reach is absent, and applying the spec leaves
// what it would set as it was. Digits are taken as the character minus "0"
// without a range test, as the engine reads them.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace common {

constexpr std::size_t kModeSpecMaxBytes = 255;  // 256 or more is ignored

struct PronounList {
  int index = 0;
  std::string list;  // comma list as sent, e.g. "I,he,she"
  bool operator==(const PronounList&) const = default;
};

struct ModeSpec {
  std::optional<bool> learning;
  std::optional<int> contraction;
  std::optional<int> subjectMode;
  std::optional<int> aspect;
  std::optional<PronounList> subjects;
  std::optional<PronounList> objects;
  bool operator==(const ModeSpec&) const = default;
};

// Takes a mode text apart. Returns 0, or kErrBadArgument (-1001) with out
// reset when the text is 256 bytes or longer, holds a NUL, or an index has
// more than 9 digits. An empty list between two ":" reads as an empty list.
int parseModeSpec(std::string_view text, ModeSpec* out);

// Builds the text; returns 0, or kErrBadArgument when the spec cannot be
// written so that it reads back the same: a present field after an absent
// one, a digit outside 0..9, an index outside 0..999999999, a subject list holding ":",
// a NUL, or 256 bytes or more.
int formatModeSpec(const ModeSpec& spec, std::string* text);

}  // namespace common
