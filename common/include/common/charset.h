// Narrow literals are compiled to Shift-JIS; this marks the build as such.
#pragma once

namespace common {
// The bytes of "ソ表" as the compiler encoded them (4 bytes and a NUL).
const char* sjisProbe();
}
