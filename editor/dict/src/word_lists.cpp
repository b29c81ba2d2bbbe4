// Word histories, trimming, look-up direction and cutting on a character
// boundary.
#include "dict_ui/word_lists.h"

#include <algorithm>

#include "dict/lookup.h"

namespace dict {
namespace {

// Maintains most-recent-first word lists, converts them to and from stored history, and handles
// text by Shift JIS characters. AddToHeadwordList is the capped, duplicate-free insertion that
// HeadwordListFromHistory builds on. The lead-byte test here keeps counting and cutting from
// treating half of a two-byte character as a character of its own.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

void AddToHeadwordList(std::vector<std::string>& list, const std::string& word) {
  if (word.empty()) return;
  auto it = std::find(list.begin(), list.end(), word);
  if (it != list.end() && it == list.begin()) return;
  if (it != list.end()) {
    list.erase(it);
  } else if (list.size() >= kHeadwordListMax) {
    // The 33rd goes; with exactly 32 listed there is none, so 33 remain.
    list.erase(list.begin() + (kHeadwordListMax - 1), list.end());
  }
  list.insert(list.begin(), word);
}

std::vector<std::string> HeadwordListFromHistory(const CDicLookup& lookup) {
  std::vector<std::string> list;
  // Runs from the highest number down because each insertion goes to the front, which leaves word
  // 1 on top.
  for (int n = lookup.GetHistoryCount(); n >= 1; --n) AddToHeadwordList(list, lookup.GetHistoryWord(n));
  return list;
}

void SaveHeadwordList(CDicLookup& lookup, const std::vector<std::string>& list) {
  lookup.ClearHistory();
  for (const std::string& w : list) lookup.AddHistoryWord(w.c_str());
}

// Unlike AddToHeadwordList it has no size limit and accepts an empty word. The word must not refer
// to an element of the list, since erasing shifts the elements.
void MoveToTop(std::vector<std::string>& list, const std::string& word) {
  auto it = std::find(list.begin(), list.end(), word);
  if (it != list.end()) list.erase(it);
  list.insert(list.begin(), word);
}

std::string HistoryToText(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& w : list) out += w + "\n";
  return out;
}

std::vector<std::string> HistoryFromText(const std::string& text, std::size_t limit) {
  std::vector<std::string> out;
  std::string head = text.substr(0, limit);
  std::size_t from = 0;
  // Only words ended by a newline count, so one cut by the limit is dropped: "a\nb\nc" with limit
  // 3 gives just "a".
  for (std::size_t lf; (lf = head.find('\n', from)) != std::string::npos; from = lf + 1)
    out.push_back(head.substr(from, lf - from));
  return out;
}

std::string TrimBlanks(const std::string& text) {
  std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  std::size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

int dicCountJapaneseChars(const char* text) {
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
    if (IsLead(*p) && p[1]) {
      ++n;
      ++p;
    } else if (*p >= 0xA1 && *p <= 0xDF) {
      ++n;
    }
  }
  return n;
}

int LookupDirection(const char* word) { return dicCountJapaneseChars(word) > 0 ? kQueryJE : kQueryEJ; }

std::string CutOnCharBoundary(const std::string& text, std::size_t bytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    // Stops before a character that would cross the limit: two two-byte characters cut to 3 bytes
    // leave 2.
    if (i + n > bytes) break;
    i += n;
  }
  return text.substr(0, i);
}

}  // namespace dict
