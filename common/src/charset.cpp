/*
 * Returns two characters whose Shift-JIS trail byte is 0x5C, the backslash.
 */
#include "common/charset.h"

namespace common {
const char* sjisProbe() { return "ソ表"; }
}
