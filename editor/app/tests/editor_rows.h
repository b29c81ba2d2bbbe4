// The editor's rows in a picture of its main window, for tests that look at
// the program as the X server shows it: bands of ink and the two text
// columns found by their rules.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ui_test_util.h"

namespace xtest {

// Rows of the picture that hold ink, grouped into bands of consecutive
// rows, inside the columns [left, right).
inline std::vector<std::pair<int, int>> inkBands(const uitest::Image& img, int top, int bottom, int left, int right) {
  std::vector<std::pair<int, int>> bands;
  int start = -1;
  for (int y = top; y < bottom; ++y) {
    const bool ink = img.countDark(RECT{left, y, right, y + 1}) > 0;
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) bands.push_back({start, y}), start = -1;
  }
  if (start >= 0) bands.push_back({start, bottom});
  return bands;
}

// The editor's rows in a picture of the frame: the column rules are the
// last dark pixels of a row below the text; between them each band of ink
// in the source column is a sentence's row.
struct EditorRows {
  int top = 40, probe = 0, srcL = 0, srcR = 0, trnL = 0, trnR = 0;
  std::vector<std::pair<int, int>> rows;
  int sourceInk(const uitest::Image& img, std::pair<int, int> row) const {
    return img.countDark(RECT{srcL, row.first, srcR, row.second});
  }
  int englishInk(const uitest::Image& img, std::pair<int, int> row) const {
    return img.countDark(RECT{trnL, row.first, trnR, row.second});
  }
};

inline EditorRows editorRows(const uitest::Image& img) {
  EditorRows e;
  if (!img.ok()) return e;
  const int w = img.width();
  e.probe = img.height() - 40;
  std::vector<int> rules;
  for (int x = 0; x < w - 20; ++x)
    if (img.countDark(RECT{x, e.probe, x + 1, e.probe + 1}) && (rules.empty() || x > rules.back() + 1)) rules.push_back(x);
  if (rules.size() < 3) return e;  // the frame's edge, then the rules before and after the source
  const int before = rules[rules.size() - 2], after = rules.back();
  e.srcL = before + 3, e.srcR = after - 3, e.trnL = after + 3, e.trnR = w - 24;
  // The control starts where the rule between the columns does: above it
  // are the menu and tool bars, whose height the bar settings choose.
  int top = e.probe;
  while (top > 0 && img.countDark(RECT{after, top - 1, after + 1, top})) --top;
  e.top = top;
  e.rows = inkBands(img, e.top, e.probe, e.srcL, e.srcR);
  return e;
}

}  // namespace xtest
