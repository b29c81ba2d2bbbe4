// Character-set conversion for the dictionary build (glibc iconv).
#pragma once
#include <string>
#include <string_view>

namespace dicbuild {

// Each returns false when some input cannot be converted; `out` then holds
// nothing useful.
bool utf8ToSjis(std::string_view in, std::string& out);
bool sjisToUtf8(std::string_view in, std::string& out);
bool eucjpToSjis(std::string_view in, std::string& out);
bool eucjpToUtf8(std::string_view in, std::string& out);
bool utf8ToEucjp(std::string_view in, std::string& out);

// Shift-JIS to UTF-8 for messages; unconvertible bytes become '?'.
std::string u8(std::string_view sjis);

}  // namespace dicbuild
