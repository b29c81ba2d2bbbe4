// The dictionary source format (UTF-8 text, one entry a line; see README.md):
// reading it into entries and writing entries back as source lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dicbuild/entry.h"

namespace dicbuild {

struct ParseError {
  std::string file;
  int line = 0;
  std::string message;  // what was expected (UTF-8)
  std::string text() const;  // "FILE:LINE: message"
};

// Parse one logical source line (UTF-8, continuation lines already joined).
// Returns false with `err` filled for a line that does not parse; a blank or
// comment line gives true with `isEntry` false.
bool parseSourceLine(std::string_view utf8, const std::string& file, int line, Entry& out,
                     bool& isEntry, ParseError& err);

// Parse a whole source text. Stops at the first error.
bool parseSourceText(std::string_view utf8, const std::string& file, std::vector<Entry>& out,
                     ParseError& err);

// Read and parse a source file. An unreadable file is an error with line 0.
bool parseSourceFile(const std::string& path, std::vector<Entry>& out, ParseError& err);

// One entry as a source line (UTF-8, no newline). Parsing it gives the entry back.
std::string formatEntry(const Entry& e);

}  // namespace dicbuild
