// Reading resource scripts: UTF-8 text holding STRINGTABLE sections
//
//   STRINGTABLE
//   BEGIN
//     40000 "text with C escapes \n \t \" \\ \x41 \101"
//   END
//
// and "//" comment lines. Texts become Shift-JIS (code page 932); a text that
// has no Shift-JIS form is an error, as is an id given twice.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace welmrc {

struct ScriptString {
  unsigned id = 0;
  std::string text;  // Shift-JIS
  std::string file;  // where it was defined
  int line = 0;
};

// Adds the strings of one script to out. Returns "" or the first error as
// "FILE:LINE: message"; out then holds the strings read before it.
std::string readScript(std::string_view text, const std::string& file, std::vector<ScriptString>* out);

struct Resources;
// The same, also reading the class library's sections (resources.h) into res.
std::string readScript(std::string_view text, const std::string& file, std::vector<ScriptString>* out,
                       Resources* res);

// The quoted text starting at s[0] == '"': its bytes (UTF-8 to Shift-JIS,
// escapes applied) into *text, what follows the quote into *rest; "" or an
// error message.
std::string readQuoted(std::string_view s, std::string* text, std::string_view* rest);
// A C++ string literal of the bytes, every byte kept.
std::string cLiteral(std::string_view bytes);

// Checks ids over all strings read and sorts them; "" or "FILE:LINE: message".
std::string finishStrings(std::vector<ScriptString>* strings);

// C++ source defining `const welmrc::StringTable <symbol>` in namespace
// welmres over the sorted strings.
std::string generateSource(const std::vector<ScriptString>& strings, const std::string& symbol);

}  // namespace welmrc
