// A list of display lines with paging: what every look-up answers with. A
// line is {item number, kind, text}; the kinds are those the dictionary
// window and the example viewer draw (-1 blank, -2 heading, -3 headword, -8
// section title, -9 dictionary listing, 20..90 reference fields, 201..206
// example lines).
//
// The page table: entry 0 is 1, entry k the line count after page k plus 1,
// or -1 while page k is not laid out; a page laid out later is asked of the
// page source.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dict {

enum LineKind : std::int16_t {
  kLineBlank = -1,
  kLineHeading = -2,
  kLineHeadword = -3,
  kLineSection = -8,
  kLineDictionary = -9,
  kLineExamJapanese = 201,
  kLineExamEnglish = 202,
  kLineExamNote = 203,
  kLineCollEntry = 204,
  kLineCollMore = 205,
  kLineUserJapanese = 206,
};

struct DicLine {
  std::int16_t item = -1;
  std::int16_t kind = 0;
  const char* text = "";
};

class CDicLineList {
 public:
  CDicLineList();
  void Reset();
  // 0, or -1000 when the list cannot grow (nothing added).
  int AddLine(int item, int kind, const std::string& text);
  int AddBlank() { return AddLine(-1, kLineBlank, ""); }
  // Closes the page being laid out.
  int AddPageEnd();
  // Marks a further page as not laid out yet.
  int AddPendingPage();
  // The table entry of `page` := line count + 1 (a page laid out late).
  void SetPageEnd(int page);
  // Lines of a page (from 1), laying it out through the page source first
  // when it is pending; 0 for no such page.
  int GetPageLength(int page);
  // The first line number (from 1) of a page.
  int GetPageStart(int page) const;
  int PrevPage();
  int NextPage();
  bool HasPrevPage() const { return current_ > 1; }
  bool HasNextPage() const { return current_ < GetPageCount(); }
  int GetPageCount() const { return static_cast<int>(pages_.size()) - 1; }
  int CurrentPage() const { return current_; }

  int GetLineCount() const { return static_cast<int>(lines_.size()); }
  // Line n from 1; an empty blank line outside the list.
  DicLine GetLine(int n) const;

  int PageSize() const { return pageSize_; }
  void SetPageSize(int n) { pageSize_ = static_cast<std::int16_t>(n); }
  void SetPageSource(std::function<int()> f) { source_ = std::move(f); }
  // Bytes the list holds (lines, text, page table).
  std::size_t MemoryBytes() const;

 private:
  struct Line {
    std::int16_t item, kind;
    std::int32_t offset;
  };
  std::vector<Line> lines_;
  std::vector<char> text_;
  std::vector<std::int32_t> pages_;
  std::int16_t current_ = 1, pageSize_ = 40;
  std::function<int()> source_;
};

}  // namespace dict
