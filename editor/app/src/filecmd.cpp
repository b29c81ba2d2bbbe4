/*
 * Turns template text into plain text and derives output paths for batch runs. Tags are resolved
 * in place within the caller's buffer, while paths are built from the input name, an optional
 * folder and a flag that picks the ending. An empty path means that no output name could be
 * formed.
 */
#include "editor_app/filecmd.h"

#include <cstring>

#include "editor_app/filedlg.h"

namespace editor {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void StripTemplateTags(char* text) {
  if (!text) return;
  char* r = text;
  char* w = text;
  // The output never outgrows what has been read, so it is written in place.
  auto copy = [&w](const char* from, const char* to) {
    while (from < to) *w++ = *from++;
  };
  while (*r) {
    if (!(r[0] == '<' && r[1] == '$')) {
      *w++ = *r++;
      continue;
    }
    char* p = r;
    char* q = p + 2;
    while (*q && !isBlank(*q) && *q != '=' && *q != '>') ++q;
    // Nothing ends the name before the text does, so only "<$" is copied and the rest follows as
    // plain text.
    if (!*q) {
      copy(p, p + 2);
      r = p + 2;
      continue;
    }
    char* t = q;
    while (isBlank(*t)) ++t;
    if (*t == '>') {
      r = t + 1;
    } else if (*t == '=') {
      ++t;
      while (isBlank(*t)) ++t;
      char* end = std::strchr(t, '>');
      if (!end) {
        copy(t, t + std::strlen(t));
        r = t + std::strlen(t);
        break;
      }
      // One trailing blank is dropped from the value: "<$x = abc >" leaves "abc".
      char* valueEnd = end;
      if (valueEnd > t && isBlank(valueEnd[-1])) --valueEnd;
      copy(t, valueEnd);
      r = end + 1;
    } else {
      // A blank followed by other text makes it no tag, so "<$a b>" stays as written.
      copy(p, t);
      r = t;
    }
  }
  *w = '\0';
}

std::string BatchOutputPath(const std::string& input, const std::string& outputFolder, int flag, int html) {
  const std::size_t slash = input.rfind('/');
  const std::string leaf = slash == std::string::npos ? input : input.substr(slash + 1);
  std::string folder = slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
  if (!outputFolder.empty()) {
    folder = outputFolder;
    if (folder.back() != '/') folder += '/';
  }
  const std::size_t dot = leaf.rfind('.');
  // Only the last extension goes: "in/a.b.txt" gives "a.b", but ".txt" gives an empty name and so
  // no path.
  std::string name = dot == std::string::npos ? leaf : leaf.substr(0, dot);
  if (name.empty()) return std::string();
  switch (flag) {
    case kBatchOutTranslation: {
      char buf[kOutputNameBytes];
      std::strncpy(buf, name.c_str(), sizeof buf - 1);
      buf[sizeof buf - 1] = '\0';
      MakeOutputFileName(buf, 1, html);
      name = buf;
      break;
    }
    case kBatchOutPairs: name += ".out"; break;
    case kBatchOutDocument: name += ".jdp"; break;
    default: return std::string();
  }
  return folder + name;
}

}  // namespace editor
