#include "welmrc/script.h"
#include "welmrc/resources.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

namespace welmrc {

namespace {

constexpr unsigned kMaxId = 65535;

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool keyword(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

bool isComment(std::string_view s) { return s.empty() || s.substr(0, 2) == "//"; }

// UTF-8 to Shift-JIS; false when some character has no Shift-JIS form.
bool toSjis(std::string_view utf8, std::string* out) {
  if (utf8.empty()) return true;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(utf8);
  char* src = in.data();
  std::size_t left = in.size();
  std::string buf(in.size() * 2 + 4, '\0');
  char* dst = buf.data();
  std::size_t room = buf.size();
  bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0;
  iconv_close(cd);
  if (ok) out->append(buf.data(), buf.size() - room);
  return ok;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string readQuoted(std::string_view s, std::string* text, std::string_view* rest) {
  std::string run;  // UTF-8 not yet converted
  auto flush = [&]() -> bool {
    bool ok = toSjis(run, text);
    run.clear();
    return ok;
  };
  std::size_t i = 1;
  while (i < s.size() && s[i] != '"') {
    char c = s[i];
    if (c != '\\') {
      run += c;
      ++i;
      continue;
    }
    if (++i >= s.size()) return "escape at the end of the line";
    char e = s[i++];
    int byte = -1;
    switch (e) {
      case 'n': byte = '\n'; break;
      case 'r': byte = '\r'; break;
      case 't': byte = '\t'; break;
      case 'a': byte = '\a'; break;
      case '"': byte = '"'; break;
      case '\'': byte = '\''; break;
      case '\\': byte = '\\'; break;
      case 'x': {
        int v = 0, n = 0;
        for (; n < 2 && i < s.size() && hexValue(s[i]) >= 0; ++n, ++i) v = v * 16 + hexValue(s[i]);
        if (n == 0) return "\\x without hex digits";
        byte = v;
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int n = 1; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n, ++i) v = v * 8 + (s[i] - '0');
          if (v > 255) return "octal escape above 255";
          byte = v;
          break;
        }
        return std::string("unknown escape \\") + e;
    }
    if (!flush()) return "text has no Shift-JIS form";
    *text += static_cast<char>(byte);
  }
  if (i >= s.size()) return "text without closing quote";
  if (!flush()) return "text has no Shift-JIS form";
  *rest = s.substr(i + 1);
  return "";
}

namespace {

// One "<id> \"text\"" line of a table.
std::string readEntry(std::string_view s, ScriptString* out) {
  std::size_t i = 0;
  unsigned long id = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    id = id * 10 + static_cast<unsigned>(s[i] - '0');
    if (id > kMaxId) return "string id above 65535";
    ++i;
  }
  if (i == 0) return "expected a string id, END or a comment";
  std::string_view rest = trim(s.substr(i));
  if (i == s.size() || rest.empty() || rest.front() != '"' || !std::isspace(static_cast<unsigned char>(s[i])))
    return "expected a quoted text after the id";
  std::string_view after;
  std::string err = readQuoted(rest, &out->text, &after);
  if (!err.empty()) return err;
  if (!isComment(trim(after))) return "unexpected text after the string";
  out->id = static_cast<unsigned>(id);
  return "";
}

}  // namespace

std::string readScript(std::string_view text, const std::string& file, std::vector<ScriptString>* out) {
  return readScript(text, file, out, nullptr);
}

std::string readScript(std::string_view text, const std::string& file, std::vector<ScriptString>* out,
                       Resources* res) {
  enum { Top, WantBegin, InTable } state = Top;
  int line = 0, tableLine = 0;
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    if (lines.empty() && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);  // UTF-8 mark
    lines.push_back(raw);
    pos = end + 1;
  }
  for (std::size_t at = 0; at < lines.size(); ++at) {
    line = static_cast<int>(at) + 1;
    std::string_view s = trim(lines[at]);
    if (state == InTable) {
      if (keyword(s, "END") || s == "}") {
        state = Top;
        continue;
      }
      if (isComment(s)) continue;
      ScriptString str;
      str.file = file;
      str.line = line;
      std::string err = readEntry(s, &str);
      if (!err.empty()) return where(file, line) + err;
      out->push_back(std::move(str));
      continue;
    }
    if (isComment(s)) continue;
    if (state == WantBegin) {
      if (!keyword(s, "BEGIN") && s != "{") return where(file, line) + "expected BEGIN after STRINGTABLE";
      state = InTable;
      continue;
    }
    if (res && !keyword(s, "STRINGTABLE")) {
      bool handled = false;
      std::string err = readSection(lines, &at, file, res, &handled);
      if (!err.empty()) return err;
      if (handled) continue;
      return where(file, line) + "expected STRINGTABLE or a resource section";
    }
    if (!keyword(s, "STRINGTABLE")) return where(file, line) + "expected STRINGTABLE";
    state = WantBegin;
    tableLine = line;
  }
  if (state != Top) return where(file, tableLine) + "STRINGTABLE without END";
  return "";
}

std::string finishStrings(std::vector<ScriptString>* strings) {
  std::stable_sort(strings->begin(), strings->end(),
                   [](const ScriptString& a, const ScriptString& b) { return a.id < b.id; });
  for (std::size_t i = 1; i < strings->size(); ++i) {
    const ScriptString& a = (*strings)[i - 1];
    const ScriptString& b = (*strings)[i];
    if (a.id == b.id)
      return where(b.file, b.line) + "string id " + std::to_string(b.id) + " already defined at " + a.file + ":" +
             std::to_string(a.line);
  }
  return "";
}

std::string cLiteral(std::string_view bytes) {
  std::string src = "\"";
  for (unsigned char c : bytes) {
    // Octal escapes keep every byte as it is, whatever the compiler's charset.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      src += static_cast<char>(c);
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      src += esc;
    }
  }
  return src + "\"";
}

std::string generateSource(const std::vector<ScriptString>& strings, const std::string& symbol) {
  std::string src =
      "// Generated by welmrc from the resource scripts; do not edit.\n"
      "#include \"welmrc/strings.h\"\n\nnamespace welmres {\n\nnamespace {\n"
      "const welmrc::StringEntry kEntries[] = {\n";
  for (const ScriptString& s : strings) {
    src += "    {" + std::to_string(s.id) + "u, " + cLiteral(s.text) + ", " + std::to_string(s.text.size()) + "u},\n";
  }
  if (strings.empty()) src += "    {0u, \"\", 0u},\n";
  src += "};\n}  // namespace\n\nextern const welmrc::StringTable " + symbol + ";\nconst welmrc::StringTable " +
         symbol + " = {kEntries, " + std::to_string(strings.size()) + "u};\n\n}  // namespace welmres\n";
  return src;
}

}  // namespace welmrc
