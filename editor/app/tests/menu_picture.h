// A popup menu's picture read back: its item rows, and whether each row's
// text is drawn dark (enabled) or grey.
#pragma once
#include <utility>
#include <vector>

#include "ui_test_util.h"

namespace menutest {

// Each band of pixels off the menu's background below its top edge is a
// row; separators are the thin bands and are left out.
inline std::vector<std::pair<int, int>> MenuItemRows(const uitest::Image& img, std::vector<bool>* enabled) {
  std::vector<std::pair<int, int>> rows;
  enabled->clear();
  if (!img.ok()) return rows;
  const COLORREF bg = img.at(5, 3);
  int start = -1;
  for (int y = 2; y <= img.height() - 2; ++y) {
    const bool ink = y < img.height() - 2 && img.countNot(RECT{20, y, img.width() - 8, y + 1}, bg) > 0;
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) {
      if (y - start > 3) rows.push_back({start, y});
      start = -1;
    }
  }
  for (const auto& r : rows) enabled->push_back(img.countDark(RECT{20, r.first, img.width() - 8, r.second}) > 0);
  return rows;
}

}  // namespace menutest
