// Cutting clipboard text into pieces the server can translate.
#include "clipsplit.h"

#include "textlib/sjis.h"

namespace vexa {

namespace {
bool isEndMark(unsigned char a, unsigned char b) {
  static const char* const marks[] = {"。", "．", "？", "！"};
  for (const char* m : marks)
    if (static_cast<unsigned char>(m[0]) == a && static_cast<unsigned char>(m[1]) == b) return true;
  return false;
}
}  // namespace

// Here start is the first byte of the open piece and i the character being looked at; text before
// start has already been handed out.
std::vector<std::string> SplitClipboardSentences(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0, i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end counts as a single byte, so text[i + 1] stays within the text.
    const std::size_t len = textlib::IsSjisLeadByte(c) && i + 1 < n ? 2 : 1;
    // Tested before the character is taken: with start 0 and i 1002, a two-byte character would
    // make 1004, so the piece ends at 1002 bytes and the character opens the next.
    if (i + len - start > kClipPieceBytes) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i;
    }
    bool ends = false;
    if (len == 2) ends = isEndMark(c, static_cast<unsigned char>(text[i + 1]));
    else ends = c == '\n' || c == '\t';
    i += len;
    if (ends) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i;
    }
  }
  // Runs for empty text too, so callers can rely on at least one piece.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

const char* PieceSeparator(const std::string& piece) {
  if (!piece.empty() && piece.back() == '\n') return "\r\n";
  if (!piece.empty() && piece.back() == '\t') return "\t";
  return "  ";
}

std::string PieceText(const std::string& piece) {
  std::string s = piece;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace vexa
