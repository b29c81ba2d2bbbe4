// Search behaviour: see the cases below.
#include "prs_search_test_support.h"

using namespace searchtest;
