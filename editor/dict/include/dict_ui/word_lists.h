// The small rules the dictionary and example windows share: their word
// histories, trimming, the look-up direction of a word and cutting text on a
// character boundary.
#pragma once
#include <string>
#include <vector>

namespace dict {

// The dictionary window's headword list: a word already listed moves to the
// top; a new word goes on top and, when more than 31 are listed, the 33rd
// goes first, so the list holds at most 33 words.
void AddToHeadwordList(std::vector<std::string>& list, const std::string& word);
constexpr int kHeadwordListMax = 33;

class CDicLookup;
// The headword list a new dictionary window starts with: the service's
// word history, its first word on top.
std::vector<std::string> HeadwordListFromHistory(const CDicLookup& lookup);
// Closing the window: the list, from the top down, replaces the history, so
// the next window shows the same list in the same order.
void SaveHeadwordList(CDicLookup& lookup, const std::vector<std::string>& list);

// The reference dialog's and the example search's histories: only an item
// equal to the word moves (another that merely begins with it stays); the
// word goes on top.
void MoveToTop(std::vector<std::string>& list, const std::string& word);

// A history kept between openings as text: every item followed by a line
// feed. Read back from its first `limit` bytes; a tail without its line
// feed is dropped.
std::string HistoryToText(const std::vector<std::string>& list);
std::vector<std::string> HistoryFromText(const std::string& text, std::size_t limit = 1024);

// Without the blanks and tabs at both ends.
std::string TrimBlanks(const std::string& text);

// Double-byte and half-width katakana characters in a Shift-JIS text.
int dicCountJapaneseChars(const char* text);
// Japanese-English (0x402) for a word with Japanese characters, else
// English-Japanese (0x401).
int LookupDirection(const char* word);

// The longest head of text of at most `bytes` bytes that ends on a
// character boundary (a double-byte character is never split).
std::string CutOnCharBoundary(const std::string& text, std::size_t bytes);

}  // namespace dict
