// An appendable debug log: time-stamped lines, opened on demand.
#pragma once
#include <string>

namespace plat {

// Start logging to `path` (appending); an empty path stops logging.
void debugLogOpen(const std::string& path);
bool debugLogEnabled();
// Append one line "YYYY/MM/DD hh:mm:ss.mmm text"; printf-style.
void debugLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat
