// The pieces of a clipboard text: sentences cut after a full-width end mark,
// a line feed or a tab, each at most one server sentence long.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The most bytes the server takes of one sentence.
constexpr std::size_t kClipPieceBytes = 1003;

// Cuts the text into pieces, each keeping its mark, line feed or tab; a
// piece that would pass kClipPieceBytes is cut before the character that
// would pass it. End marks count only at character starts. The remainder
// (possibly empty) is the last piece.
std::vector<std::string> SplitClipboardSentences(std::string_view text);

// What follows a piece's translation: "\r\n" after a line feed, "\t" after
// a tab, else two spaces.
const char* PieceSeparator(const std::string& piece);

// A piece without its line end or tab, standing in for an English that
// did not come.
std::string PieceText(const std::string& piece);

}  // namespace vexa
