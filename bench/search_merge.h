// $WELM_SEARCH_MERGE=0 runs the structure search with every choice kept
// (equal alternatives and readings included), as it ran before they were
// merged: one build measures both sides of the change in one run.
#pragma once
#include <cstdlib>

#include "engine/prs_search.h"

namespace benchdata {

inline void applySearchMerge() {
  const char* m = std::getenv("WELM_SEARCH_MERGE");
  prsSetMergeEqualChoices(!m || std::atoi(m) != 0);
}

}  // namespace benchdata
