/*
 * Parses the sections of a resource script that follow an "<id> KIND" line into plain structs,
 * then prints those structs as C++ tables that register themselves at start-up. readSection
 * recognises a header and hands it to the reader for its kind; that reader turns lines into tokens
 * and checks them one at a time. The readers share one line cursor, owned by the caller, and leave
 * it on the section's last line. Problems travel back as "FILE:LINE: message" strings, with ""
 * meaning success. finishResources has to pass before generateAfxSource runs, because the
 * generated array names are built from the ids.
 */
#include "welmrc/resources.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/hex.h"
#include "welmrc/script.h"

namespace welmrc {

namespace {

// One token of a line. num has a meaning for Num alone; text holds an Ident in upper case, or a
// Str with its escapes already applied and its case kept.
struct Tok {
  enum Kind { Num, Ident, Str, Comma, Bar } kind = Num;
  long long num = 0;
  std::string text;
  static Tok of(Kind k, long long n = 0) {
    Tok t;
    t.kind = k;
    t.num = n;
    return t;
  }
};

// Turns a zero-based line index into the one-based number shown to users: index 0 gives "FILE:1:
// ".
std::string where(const std::string& file, std::size_t index) { return file + ":" + std::to_string(index + 1) + ": "; }

// Goes through unsigned char because toupper is undefined for negative values, which bytes above
// 0x7F are where char is signed.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Splits one line into tokens appended to out, and returns "" or a message without a position; the
// caller adds file and line. On an error, out keeps the tokens found before it.
std::string tokenize(std::string_view s, std::vector<Tok>* out) {
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    // A comment ends the line. A "//" inside a quoted text never gets here, since readQuoted
    // consumes the whole text in one step.
    if (s.substr(i, 2) == "//") break;
    if (c == ',') { out->push_back(Tok::of(Tok::Comma)); ++i; continue; }
    if (c == '|') { out->push_back(Tok::of(Tok::Bar)); ++i; continue; }
    if (c == '"') {
      Tok t = Tok::of(Tok::Str);
      std::string_view rest;
      std::string err = readQuoted(s.substr(i), &t.text, &rest);
      if (!err.empty()) return err;
      out->push_back(std::move(t));
      // rest is the tail of s, so the difference in length is the index just after the closing
      // quote.
      i = s.size() - rest.size();
      continue;
    }
    // A minus sign belongs to a number only when a digit follows at once: "-1" is one token, while
    // "- 1" is an unexpected character.
    bool neg = c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]));
    if (std::isdigit(static_cast<unsigned char>(c)) || neg) {
      std::size_t j = neg ? i + 1 : i;
      int base = 10;
      if (s.substr(j, 2) == "0x" || s.substr(j, 2) == "0X") { base = 16; j += 2; }
      long long v = 0;
      std::size_t start = j;
      while (j < s.size()) {
        int d = plat::hexDigit(s[j]);
        // The base check stops a decimal number at a hex letter, so "12A" becomes the number 12
        // followed by the word A.
        if (d < 0 || d >= base) break;
        v = v * base + d;
        // Tested after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // cannot overflow a long long. The limit still lets a full 32-bit style such as 0x80000000
        // through.
        if (v > 0xFFFFFFFFLL) return "number too large";
        ++j;
      }
      // Reached without digits only after a bare "0x", as the decimal case starts on a digit.
      if (j == start) return "expected digits";
      out->push_back(Tok::of(Tok::Num, neg ? -v : v));
      i = j;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      Tok t = Tok::of(Tok::Ident);
      // Upper case makes keywords, style names and key names case-insensitive; the tables and
      // comparisons below therefore use upper-case spellings.
      t.text = upper(s.substr(i, j - i));
      out->push_back(std::move(t));
      i = j;
      continue;
    }
    return std::string("unexpected character '") + c + "'";
  }
  return "";
}

// Windows style names and their values, built on first use. Some names share a value (WS_GROUP and
// WS_MINIMIZEBOX), and a name is not checked against the control's class. The low BS_ values are
// numbers, not separate bits: adding BS_AUTORADIOBUTTON (9) to a CHECKBOX (2) gives 0xB, which is
// BS_OWNERDRAW.
const std::map<std::string, std::uint32_t>& styleNames() {
  static const std::map<std::string, std::uint32_t> m = {
      {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
      {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", 4}, {"ES_UPPERCASE", 8},
      {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
      {"ES_NUMBER", 0x2000},
      {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2}, {"BS_AUTOCHECKBOX", 3},
      {"BS_RADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_GROUPBOX", 7}, {"BS_AUTORADIOBUTTON", 9},
      {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_BITMAP", 0x80}, {"BS_PUSHLIKE", 0x1000},
      {"BS_MULTILINE", 0x2000},
      {"CBS_SIMPLE", 1}, {"CBS_DROPDOWN", 2}, {"CBS_DROPDOWNLIST", 3}, {"CBS_AUTOHSCROLL", 0x40},
      {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
      {"LBS_NOTIFY", 1}, {"LBS_SORT", 2}, {"LBS_HASSTRINGS", 0x40}, {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"LBS_STANDARD", 0x00A00003},
      {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", 3}, {"SS_NOPREFIX", 0x80},
      {"SS_BITMAP", 0xE}, {"SS_SUNKEN", 0x1000},
      {"DS_3DLOOK", 4}, {"DS_FIXEDSYS", 8}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
      {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800}, {"DS_SHELLFONT", 0x48},
      {"TVS_HASBUTTONS", 1}, {"TVS_HASLINES", 2}, {"TVS_LINESATROOT", 4}, {"TVS_DISABLEDRAGDROP", 0x10},
      {"TVS_SHOWSELALWAYS", 0x20},
  };
  return m;
}

// Windows virtual-key codes by name. Letters and digits have no entry because their key code
// equals their upper-case character, so scripts write them in quotes.
const std::map<std::string, unsigned>& keyNames() {
  static const std::map<std::string, unsigned> m = {
      {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
      {"VK_PRIOR", 0x21}, {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25},
      {"VK_UP", 0x26}, {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
      {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
      {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
  };
  return m;
}

// WS_CHILD and WS_VISIBLE, the starting style of each dialog control. A script can still take one
// away, for example with NOT WS_VISIBLE.
constexpr std::uint32_t kChildVisible = 0x40000000 | 0x10000000;

// Reads tokens one by one, with the error of the first thing not as expected.
class Reader {
 public:
  // Takes over the tokens. A failed read does not step past the token it rejected, so a caller may
  // try another kind at the same place.
  explicit Reader(std::vector<Tok> t) : t_(std::move(t)) {}
  bool done() const { return i_ >= t_.size(); }
  bool peek(Tok::Kind k) const { return !done() && t_[i_].kind == k; }
  bool peekIdent(const char* w) const { return peek(Tok::Ident) && t_[i_].text == w; }
  // Sets no error text, unlike number and string; callers that chain these calls read an empty err
  // as a missing comma.
  bool comma() {
    if (!peek(Tok::Comma)) return false;
    ++i_;
    return true;
  }
  bool number(long long* v, std::string* err, const char* what) {
    if (!peek(Tok::Num)) return fail(err, std::string("expected ") + what);
    *v = t_[i_++].num;
    return true;
  }
  bool string(std::string* s, std::string* err, const char* what) {
    if (!peek(Tok::Str)) return fail(err, std::string("expected ") + what);
    *s = t_[i_++].text;
    return true;
  }
  // Reports a missing word by its result alone and leaves *s unchanged, which suits callers where
  // the word is optional or the message is their own.
  bool ident(std::string* s) {
    if (!peek(Tok::Ident)) return false;
    *s = t_[i_++].text;
    return true;
  }
  // term { "|" term }, a term [NOT] a name or a number; NOT clears its bits.
  bool style(std::uint32_t* v, std::string* err) {
    // Bits are collected in two sets and applied at the end, on top of what *v already holds, so
    // defaults survive and NOT wins wherever it stands. EDITTEXT starts as 0x50810000;
    // "ES_AUTOHSCROLL | NOT WS_BORDER" adds 0x80 and removes 0x00800000, giving 0x50010080. On an
    // error *v is unchanged.
    std::uint32_t add = 0, remove = 0;
    // The step past "|" in the loop condition is never zero, so a bar always demands another term
    // and a trailing one ends in "expected a style".
    do {
      bool neg = false;
      if (peekIdent("NOT")) { neg = true; ++i_; }
      std::uint32_t bits;
      if (peek(Tok::Num)) {
        bits = static_cast<std::uint32_t>(t_[i_++].num);
      } else if (peek(Tok::Ident)) {
        auto it = styleNames().find(t_[i_].text);
        if (it == styleNames().end()) return fail(err, "unknown style " + t_[i_].text);
        bits = it->second;
        ++i_;
      } else {
        return fail(err, "expected a style");
      }
      (neg ? remove : add) |= bits;
    } while (peek(Tok::Bar) && ++i_);
    *v = (*v | add) & ~remove;
    return true;
  }
  // Reads n numbers with commas between them into the places out points to. A comma after the last
  // one is left for the caller, since optional parts may follow. On failure the earlier places are
  // already written.
  bool ints(int* out[], int n, std::string* err) {
    for (int k = 0; k < n; ++k) {
      long long v;
      if (k > 0 && !comma()) return fail(err, "expected ','");
      if (!number(&v, err, "a number")) return false;
      *out[k] = static_cast<int>(v);
    }
    return true;
  }
  bool end(std::string* err) { return done() || fail(err, "unexpected text at the end of the line"); }

 private:
  // Always returns false, so a check can store its message and fail in one return statement.
  static bool fail(std::string* err, std::string m) {
    *err = std::move(m);
    return false;
  }
  std::vector<Tok> t_;
  std::size_t i_ = 0;
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Lines holding only a comment count as blank, which lets them stand anywhere inside a section,
// even between a header and its BEGIN.
bool blank(std::string_view s) {
  s = trimmed(s);
  return s.empty() || s.substr(0, 2) == "//";
}

// The word must be alone on its line apart from spaces; "END // menu" does not match. Braces are
// accepted in place of BEGIN and END.
bool isWord(std::string_view s, const char* w) { return upper(trimmed(s)) == w || (std::string(w) == "BEGIN" && trimmed(s) == "{") || (std::string(w) == "END" && trimmed(s) == "}"); }

// The next line that is not blank; false at the end of the script.
bool nextLine(const std::vector<std::string_view>& lines, std::size_t* at) {
  // Steps before it looks, so the current line is never returned again. After false, *at is past
  // the last line and must not be used as an index.
  while (++*at < lines.size())
    if (!blank(lines[*at])) return true;
  return false;
}

// The script's lines, the shared cursor and the file name for messages. It holds references and a
// pointer, so it must not outlive readSection's arguments. Its const methods still move the
// cursor, because they change what at points to.
struct Ctx {
  const std::vector<std::string_view>& lines;
  std::size_t* at;
  const std::string& file;
  std::string error(const std::string& m) const { return where(file, *at) + m; }
  // Tokens of the current line.
  std::string tokens(Reader** r, std::unique_ptr<Reader>* keep) const {
    // The new Reader belongs to *keep, and *r is only a view of it: keep has to live as long as r
    // is used. Both are left as they were when the line does not tokenize.
    std::vector<Tok> t;
    std::string err = tokenize(lines[*at], &t);
    if (!err.empty()) return error(err);
    keep->reset(new Reader(std::move(t)));
    *r = keep->get();
    return "";
  }
  std::string expectBegin(const char* what) const {
    // Remembered because a failed nextLine leaves the cursor past the end, where error() would
    // name a line that does not exist.
    std::size_t header = *at;
    if (!nextLine(lines, at)) return where(file, header) + what + " without BEGIN";
    if (!isWord(lines[*at], "BEGIN")) return error(std::string("expected BEGIN after ") + what);
    return "";
  }
  // The lines after BEGIN up to END, each given to `line` as its tokens;
  // header is the section's first line (for a missing END).
  std::string untilEnd(const char* what, std::size_t header, const std::function<std::string(Reader&)>& line) const {
    for (;;) {
      if (!nextLine(lines, at)) return where(file, header) + what + " without END";
      // Tested before the line is split into tokens, since a closing "}" is not a character
      // tokenize accepts.
      if (isWord(lines[*at], "END")) return "";
      Reader* r;
      std::unique_ptr<Reader> keep;
      if (std::string e = tokens(&r, &keep); !e.empty()) return e;
      // The callback returns a bare message; file and line are added here, while the cursor is
      // still on the line at fault.
      if (std::string e = line(*r); !e.empty()) return error(e);
    }
  }
};

// Flattens the nested menu into one list in script order, with the nesting kept as a depth: a
// popup comes first and its items follow one level deeper.
std::string readMenu(Ctx& c, Menu* m) {
  std::size_t header = *c.at;
  if (std::string e = c.expectBegin("MENU"); !e.empty()) return e;
  int depth = 0;
  for (;;) {
    if (!nextLine(c.lines, c.at)) return where(c.file, header) + "MENU without END";
    if (isWord(c.lines[*c.at], "END")) {
      // The menu's own BEGIN is not counted, so its END takes depth below zero. With one popup,
      // depth goes 0, 1 inside it, 0 at its END, then -1 at the menu's END, which finishes the
      // section.
      if (--depth < 0) return "";
      continue;
    }
    Reader* r;
    std::unique_ptr<Reader> keep;
    if (std::string e = c.tokens(&r, &keep); !e.empty()) return e;
    std::string word, err;
    r->ident(&word);
    MenuItem it;
    it.depth = depth;
    // A popup gets the flag 0x10 and keeps id 0, as it has no command of its own.
    if (word == "POPUP") {
      if (!r->string(&it.text, &err, "the popup's text")) return c.error(err);
      it.flags = 0x10;
    } else if (word == "MENUITEM") {
      if (r->peekIdent("SEPARATOR")) {
        std::string sep;
        r->ident(&sep);
        // A separator is marked by its flag, with id 0 and an empty text.
        it.flags = 0x800;
        m->items.push_back(it);
        if (!r->end(&err)) return c.error(err);
        continue;
      }
      long long id;
      if (!r->string(&it.text, &err, "the item's text")) return c.error(err);
      if (!r->comma()) return c.error("expected ','");
      if (!r->number(&id, &err, "the item's command id")) return c.error(err);
      if (id < 0 || id > 0xFFFF) return c.error("command id outside 0..65535");
      it.id = static_cast<unsigned>(id);
    } else {
      return c.error("expected POPUP, MENUITEM or END");
    }
    // Flags may be parted by commas or just by spaces. A trailing comma still enters the loop and
    // fails there for want of a flag.
    while (r->comma() || !r->done()) {
      std::string flag;
      if (!r->ident(&flag)) return c.error("expected a menu flag");
      // The first three flags set bits; MENUBREAK, MENUBARBREAK and HELP are accepted but leave no
      // trace in the item.
      if (flag == "GRAYED") it.flags |= 0x1;
      else if (flag == "INACTIVE") it.flags |= 0x2;
      else if (flag == "CHECKED") it.flags |= 0x8;
      else if (flag != "MENUBREAK" && flag != "MENUBARBREAK" && flag != "HELP") return c.error("unknown menu flag " + flag);
    }
    // Stored before the popup's BEGIN is read, which is what puts a parent ahead of its children
    // in the list.
    m->items.push_back(it);
    if (word == "POPUP") {
      if (std::string e = c.expectBegin("POPUP"); !e.empty()) return e;
      ++depth;
    }
  }
}

// Each line gives a key, a command id and optional flags. The key may be a quoted character, a VK_
// name or a number, tried in that order; a failed try consumes nothing.
std::string readAccelerators(Ctx& c, AccelTable* t) {
  std::size_t header = *c.at;
  if (std::string e = c.expectBegin("ACCELERATORS"); !e.empty()) return e;
  return c.untilEnd("ACCELERATORS", header, [t](Reader& r) -> std::string {
    Accel a;
    std::string s, err;
    long long n;
    bool control = false, quoted = false;
    if (r.string(&s, &err, "")) {
      quoted = true;
      // The caret form becomes a control character: "^C" and "^c" both give 'C' - '@' = 67 - 64 =
      // 3.
      if (s.size() == 2 && s[0] == '^') { a.key = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(s[1])) - '@'); control = true; }
      else if (s.size() == 1) a.key = static_cast<unsigned char>(s[0]);
      else return "an accelerator key is one character or ^ and a letter";
    } else if (r.ident(&s)) {
      auto it = keyNames().find(s);
      if (it == keyNames().end()) return "unknown key " + s;
      a.key = it->second;
    } else if (!r.number(&n, &err, "a key")) {
      return err;
    } else {
      a.key = static_cast<unsigned>(n);
    }
    if (!r.comma()) return "expected ','";
    if (!r.number(&n, &err, "the command id")) return err;
    a.cmd = static_cast<unsigned>(n);
    // Without VIRTKEY the bit 0x01 stays clear and the key is a character code. "T" with VIRTKEY
    // and CONTROL gives key 0x54 and fVirt 0x01 | 0x08 = 9.
    while (r.comma()) {
      std::string flag;
      if (!r.ident(&flag)) return "expected an accelerator flag";
      if (flag == "VIRTKEY") a.fVirt |= 0x01;
      else if (flag == "NOINVERT") a.fVirt |= 0x02;
      else if (flag == "SHIFT") a.fVirt |= 0x04;
      else if (flag == "CONTROL") a.fVirt |= 0x08;
      else if (flag == "ALT") a.fVirt |= 0x10;
      else if (flag != "ASCII") return "unknown accelerator flag " + flag;
    }
    if (!r.end(&err)) return err;
    // A quoted letter of a VIRTKEY entry names its key, which is upper case.
    if (quoted && (a.fVirt & 0x01) && a.key >= 'a' && a.key <= 'z') a.key -= 'a' - 'A';
    // This waits until the end of the entry because the flags come after the key. A control
    // character such as 3 is not a key code, so the two forms cannot be combined.
    if (control && (a.fVirt & 0x01)) return "a ^ key is not a VIRTKEY";
    t->entries.push_back(a);
    return "";
  });
}

// header stands just after the word TOOLBAR. Both sizes must be given there, so the struct's
// defaults of 16 and 15 are replaced whenever this succeeds.
std::string readToolBar(Ctx& c, Reader* header, ToolBar* t) {
  std::string err;
  int* wh[] = {&t->width, &t->height};
  if (!header->ints(wh, 2, &err) || !header->end(&err)) return c.error(err);
  if (t->width <= 0 || t->height <= 0 || t->width > 256 || t->height > 256) return c.error("button size outside 1..256");
  std::size_t header0 = *c.at;
  if (std::string e = c.expectBegin("TOOLBAR"); !e.empty()) return e;
  return c.untilEnd("TOOLBAR", header0, [t](Reader& r) -> std::string {
    std::string word, err;
    r.ident(&word);
    // A separator is stored as 0, which is why a button's id has to be at least 1.
    long long id = 0;
    if (word == "BUTTON") {
      if (!r.number(&id, &err, "the button's command id")) return err;
      if (id <= 0 || id > 0xFFFF) return "command id outside 1..65535";
    } else if (word != "SEPARATOR") {
      return "expected BUTTON, SEPARATOR or END";
    }
    if (!r.end(&err)) return err;
    t->buttons.push_back(static_cast<unsigned>(id));
    return "";
  });
}

// An image takes one line only, so the cursor does not move. The whole file is loaded into the
// struct and later written into the generated source.
std::string readImage(Ctx& c, Reader* header, Image* img) {
  std::string path, err;
  if (!header->string(&path, &err, "the PNG file name")) return c.error(err);
  if (header->comma() && !header->string(&img->name, &err, "the image's name")) return c.error(err);
  if (!header->end(&err)) return c.error(err);
  // The script's folder with its slash, so "res/app.rc" gives "res/". A script named without a
  // folder gives "", and the path is then relative to the current directory.
  std::string dir = c.file.find('/') == std::string::npos ? "" : c.file.substr(0, c.file.rfind('/') + 1);
  std::string full = !path.empty() && path[0] == '/' ? path : dir + path;
  std::ifstream in(full, std::ios::binary);
  if (!in) return c.error("cannot read " + full);
  std::stringstream bytes;
  bytes << in.rdbuf();
  img->bytes = bytes.str();
  // Compares the eight-byte PNG signature and nothing further. It contains CR and LF, so the file
  // has to be opened in binary mode. A file shorter than eight bytes fails here too.
  if (img->bytes.substr(0, 8) != "\x89PNG\r\n\x1A\n") return c.error(full + " is not a PNG image");
  return "";
}

// What a control keyword stands for: its window class, the style bits added to kChildVisible, and
// whether a text comes before the id.
struct ControlKind { const char* word; const char* cls; std::uint32_t style; bool hasText; };
// 0x00020000 is WS_GROUP, 0x00010000 WS_TABSTOP and 0x00800000 WS_BORDER; the low digits are the
// class's own style. A DEFPUSHBUTTON therefore starts as 0x50010001, and an added WS_GROUP makes
// it 0x50030001.
const ControlKind kControls[] = {
    {"LTEXT", "STATIC", 0x00020000 | 0, true}, {"CTEXT", "STATIC", 0x00020000 | 1, true},
    {"RTEXT", "STATIC", 0x00020000 | 2, true}, {"PUSHBUTTON", "BUTTON", 0x00010000 | 0, true},
    {"DEFPUSHBUTTON", "BUTTON", 0x00010000 | 1, true}, {"CHECKBOX", "BUTTON", 0x00010000 | 2, true},
    {"AUTOCHECKBOX", "BUTTON", 0x00010000 | 3, true}, {"RADIOBUTTON", "BUTTON", 4, true},
    {"AUTORADIOBUTTON", "BUTTON", 9, true}, {"GROUPBOX", "BUTTON", 7, true},
    {"EDITTEXT", "EDIT", 0x00010000 | 0x00800000, false}, {"COMBOBOX", "COMBOBOX", 0x00010000, false},
    {"LISTBOX", "LISTBOX", 0x00010000 | 0x00800000 | 1, false},
};

// Works in two passes over the lines: settings up to BEGIN, then one control per line up to END.
std::string readDialog(Ctx& c, Reader* header, Dialog* d) {
  std::string err, word;
  while (header->peekIdent("DISCARDABLE") || header->peekIdent("MOVEABLE") || header->peekIdent("PURE")) header->ident(&word);
  int* rect[] = {&d->x, &d->y, &d->cx, &d->cy};
  if (!header->ints(rect, 4, &err) || !header->end(&err)) return c.error(err);
  std::size_t header0 = *c.at;
  // The style when the script gives none: WS_POPUP, WS_BORDER and WS_SYSMENU.
  d->style = 0x80000000u | 0x00800000 | 0x00080000;
  bool haveStyle = false;
  for (;;) {
    if (!nextLine(c.lines, c.at)) return where(c.file, header0) + "DIALOG without BEGIN";
    if (isWord(c.lines[*c.at], "BEGIN")) break;
    Reader* r;
    std::unique_ptr<Reader> keep;
    if (std::string e = c.tokens(&r, &keep); !e.empty()) return e;
    r->ident(&word);
    if (word == "STYLE") {
      // Cleared first because Reader::style adds to what is there; an explicit STYLE replaces the
      // defaults as a whole.
      d->style = 0;
      haveStyle = true;
      if (!r->style(&d->style, &err)) return c.error(err);
    } else if (word == "CAPTION") {
      if (!r->string(&d->caption, &err, "the caption")) return c.error(err);
      // A caption needs a title bar, so WS_CAPTION is added to the default style. After a STYLE
      // line the script's own choice stands.
      if (!haveStyle) d->style |= 0x00C00000;
    } else if (word == "FONT") {
      long long size;
      if (!r->number(&size, &err, "the font size") || !r->comma() || !r->string(&d->fontName, &err, "the font name"))
        return c.error(err.empty() ? "expected ','" : err);
      d->fontSize = static_cast<int>(size);
      continue;   // weight, italic and charset may follow
    } else if (word == "EXSTYLE") {
      // Accepted so that such scripts still read, but the value is dropped and the rest of the
      // line is not checked.
      continue;
    } else {
      return c.error("expected STYLE, CAPTION, FONT or BEGIN");
    }
    if (!r->end(&err)) return c.error(err);
  }
  return c.untilEnd("DIALOG", header0, [d](Reader& r) -> std::string {
    DialogItem it;
    std::string word, err;
    if (!r.ident(&word)) return "expected a control";
    long long id;
    // For chains of reads and commas: an empty err means that a comma was missing, because comma()
    // writes no message.
    auto failed = [&err] { return err.empty() ? std::string("expected ','") : err; };
    if (word == "CONTROL") {
      if (!r.string(&it.text, &err, "the control's text") || !r.comma() || !r.number(&id, &err, "the control id") ||
          !r.comma() || !r.string(&it.className, &err, "the class name") || !r.comma())
        return failed();
      // The script's style terms are added to WS_CHILD and WS_VISIBLE, so a CONTROL line need not
      // name them.
      it.style = kChildVisible;
      if (!r.style(&it.style, &err) || !r.comma()) return failed();
      int* xy[] = {&it.x, &it.y, &it.cx, &it.cy};
      if (!r.ints(xy, 4, &err) || !r.end(&err)) return err;
    } else if (word == "ICON") {
      std::string name;
      long long icon;
      // An icon may be named by text or by number; a number is kept in the text field with a mark,
      // so 128 becomes "#128".
      if (r.string(&name, &err, "")) it.text = name;
      else if (r.number(&icon, &err, "the icon")) it.text = "#" + std::to_string(icon);
      else return err;
      if (!r.comma() || !r.number(&id, &err, "the control id") || !r.comma()) return failed();
      int* xy[] = {&it.x, &it.y};
      if (!r.ints(xy, 2, &err)) return err;
      // Width and height may follow (else the icon's 32 x 32 pixels, about 21 x 20 units).
      it.cx = 21;
      it.cy = 20;
      // Counts the numbers after the position: the first is the width, the second the height, and
      // later ones are read but not kept.
      for (int n = 0; r.comma(); ++n) {
        long long v;
        if (!r.number(&v, &err, "a number")) return err;
        if (n == 0) it.cx = static_cast<int>(v);
        if (n == 1) it.cy = static_cast<int>(v);
      }
      it.className = "STATIC";
      it.style = kChildVisible | 3;
    } else {
      const ControlKind* k = nullptr;
      for (const ControlKind& ck : kControls)
        if (word == ck.word) k = &ck;
      if (!k) return "unknown control " + word;
      // The text comes before the id, so this has to be settled first. EDITTEXT, COMBOBOX and
      // LISTBOX have none and start with the id.
      if (k->hasText && (!r.string(&it.text, &err, "the control's text") || !r.comma())) return failed();
      if (!r.number(&id, &err, "the control id") || !r.comma()) return failed();
      int* xy[] = {&it.x, &it.y, &it.cx, &it.cy};
      if (!r.ints(xy, 4, &err)) return err;
      it.className = k->cls;
      it.style = kChildVisible | k->style;
      // The style is optional and changes the keyword's defaults instead of replacing them.
      if (r.comma() && !r.style(&it.style, &err)) return err;
      if (!r.end(&err)) return err;
    }
    it.id = static_cast<int>(id);
    d->items.push_back(std::move(it));
    return "";
  });
}

}  // namespace

std::string readSection(const std::vector<std::string_view>& lines, std::size_t* at, const std::string& file,
                        Resources* res, bool* handled) {
  *handled = false;
  std::vector<Tok> t;
  // A line that does not tokenize is also "not a header" here: its error is dropped and *handled
  // stays false, leaving the line to the caller.
  if (!tokenize(lines[*at], &t).empty() || t.size() < 2 || t[0].kind != Tok::Num || t[1].kind != Tok::Ident) return "";
  const std::string kind = t[1].text;
  if (kind != "MENU" && kind != "MENUEX" && kind != "ACCELERATORS" && kind != "TOOLBAR" && kind != "DIALOG" &&
      kind != "DIALOGEX" && kind != "PNG" && kind != "ICON")
    return "";
  *handled = true;
  long long id = t[0].num;
  if (id <= 0 || id > 0xFFFF) return where(file, *at) + "resource id outside 1..65535";
  // The first two tokens, id and kind, are used up; the section's reader sees only what follows
  // them.
  Reader header(std::vector<Tok>(t.begin() + 2, t.end()));
  Ctx c{lines, at, file};
  std::string err;
  if (kind == "MENU" || kind == "MENUEX") {
    Menu m;
    m.id = static_cast<unsigned>(id);
    std::string word;
    // Words after MENU, such as DISCARDABLE, are skipped whatever they are; a number or a text
    // there is an error.
    while (header.ident(&word)) {}
    if (!header.end(&err)) return c.error(err);
    err = readMenu(c, &m);
    // Stored even when err is set, as in the other branches, so res may hold a partly read section
    // after an error and should not be used then.
    res->menus.push_back(std::move(m));
  } else if (kind == "ACCELERATORS") {
    AccelTable a;
    a.id = static_cast<unsigned>(id);
    err = readAccelerators(c, &a);
    res->accels.push_back(std::move(a));
  } else if (kind == "TOOLBAR") {
    ToolBar b;
    b.id = static_cast<unsigned>(id);
    err = readToolBar(c, &header, &b);
    res->toolbars.push_back(std::move(b));
  } else if (kind == "PNG" || kind == "ICON") {
    Image img;
    img.id = static_cast<unsigned>(id);
    err = readImage(c, &header, &img);
    // readImage accepts a second string for both kinds, so the name is refused here for icons.
    if (kind == "ICON" && !img.name.empty()) err = c.error("an icon has no name");
    (kind == "PNG" ? res->images : res->icons).push_back(std::move(img));
  } else {
    Dialog d;
    d.id = static_cast<unsigned>(id);
    err = readDialog(c, &header, &d);
    res->dialogs.push_back(std::move(d));
  }
  return err;
}

// Each kind has its own ids, so menu 128 and icon 128 can stand together. main calls this after
// each script with everything read so far, which also finds an id repeated across scripts; the
// message names the script just read.
std::string finishResources(const Resources& res, const std::string& file) {
  auto twice = [&](const char* what, const auto& items) -> std::string {
    std::set<unsigned> seen;
    for (const auto& item : items)
      if (!seen.insert(item.id).second) return file + ": " + what + " " + std::to_string(item.id) + " defined twice";
    return "";
  };
  if (std::string e = twice("menu", res.menus); !e.empty()) return e;
  if (std::string e = twice("accelerator table", res.accels); !e.empty()) return e;
  if (std::string e = twice("tool bar", res.toolbars); !e.empty()) return e;
  if (std::string e = twice("dialog", res.dialogs); !e.empty()) return e;
  if (std::string e = twice("icon", res.icons); !e.empty()) return e;
  return twice("image", res.images);
}

// Writes one array per section, then one table per kind that points to those arrays. Each array
// ends in an empty row, so it has an element even when the script has none, and the counts written
// beside them leave that row out.
std::string generateAfxSource(const std::vector<ScriptString>& strings, const Resources& res) {
  std::string s =
      "\n// The class library's view of the same resources, registered before main.\n"
      "#include \"platform/afx/afxresource.h\"\n\nnamespace welmres {\nnamespace {\n\n";
  // to_string also prints the unsigned char fVirt as a number, where appending it directly would
  // add a raw character.
  auto n = [](auto v) { return std::to_string(v); };
  s += "const afx::StringRes kAfxStrings[] = {\n";
  for (const ScriptString& str : strings) s += "    {" + n(str.id) + "u, " + cLiteral(str.text) + "},\n";
  s += "    {0u, nullptr}};\n";
  for (const Menu& m : res.menus) {
    // The id is part of the array's name, so two menus with one id would define the same name
    // twice.
    s += "const afx::MenuItemRes kMenu" + n(m.id) + "[] = {\n";
    for (const MenuItem& it : m.items)
      s += "    {" + n(it.depth) + ", " + n(it.flags) + "u, " + n(it.id) + "u, " + cLiteral(it.text) + "},\n";
    s += "    {0, 0u, 0u, nullptr}};\n";
  }
  s += "const afx::MenuRes kMenus[] = {\n";
  for (const Menu& m : res.menus) s += "    {" + n(m.id) + "u, kMenu" + n(m.id) + ", " + n(m.items.size()) + "},\n";
  s += "    {0u, nullptr, 0}};\n";
  for (const AccelTable& a : res.accels) {
    s += "const afx::AccelEntryRes kAccel" + n(a.id) + "[] = {\n";
    for (const Accel& e : a.entries) s += "    {" + n(e.fVirt) + ", " + n(e.key) + ", " + n(e.cmd) + "},\n";
    s += "    {0, 0, 0}};\n";
  }
  s += "const afx::AccelRes kAccels[] = {\n";
  for (const AccelTable& a : res.accels) s += "    {" + n(a.id) + "u, kAccel" + n(a.id) + ", " + n(a.entries.size()) + "},\n";
  s += "    {0u, nullptr, 0}};\n";
  for (const ToolBar& t : res.toolbars) {
    // The closing 0 looks the same as a separator, so the end of the list has to be taken from the
    // count in kToolBars.
    s += "const UINT kButtons" + n(t.id) + "[] = {";
    for (unsigned b : t.buttons) s += n(b) + "u, ";
    s += "0u};\n";
  }
  s += "const afx::ToolBarRes kToolBars[] = {\n";
  for (const ToolBar& t : res.toolbars)
    s += "    {" + n(t.id) + "u, " + n(t.width) + ", " + n(t.height) + ", kButtons" + n(t.id) + ", " + n(t.buttons.size()) +
         ", " + n(t.id) + "u},\n";
  s += "    {0u, 0, 0, nullptr, 0, 0u}};\n";
  for (const Dialog& d : res.dialogs) {
    s += "const afx::DialogItemRes kDialog" + n(d.id) + "[] = {\n";
    for (const DialogItem& it : d.items)
      s += "    {" + cLiteral(it.className) + ", " + cLiteral(it.text) + ", " + n(it.id) + ", " + n(it.x) + ", " +
           n(it.y) + ", " + n(it.cx) + ", " + n(it.cy) + ", " + n(it.style) + "u},\n";
    s += "    {nullptr, nullptr, 0, 0, 0, 0, 0, 0u}};\n";
  }
  s += "const afx::DialogRes kDialogs[] = {\n";
  for (const Dialog& d : res.dialogs)
    s += "    {" + n(d.id) + "u, " + n(d.x) + ", " + n(d.y) + ", " + n(d.cx) + ", " + n(d.cy) + ", " + n(d.style) + "u, " +
         cLiteral(d.caption) + ", " + cLiteral(d.fontName) + ", " + n(d.fontSize) + ", kDialog" + n(d.id) + ", " +
         n(d.items.size()) + "},\n";
  s += "    {0u, 0, 0, 0, 0, 0u, nullptr, nullptr, 0, nullptr, 0}};\n";
  // A string literal carries an extra NUL at its end, and PNG data holds NULs of its own, so the
  // length in the table comes from the bytes themselves.
  for (const Image& i : res.images)
    s += "const unsigned char kImage" + n(i.id) + "[] = " + cLiteral(i.bytes) + ";\n";
  s += "const afx::ImageRes kImages[] = {\n";
  for (const Image& i : res.images)
    s += "    {" + n(i.id) + "u, kImage" + n(i.id) + ", " + n(i.bytes.size()) + "u, " +
         (i.name.empty() ? std::string("nullptr") : cLiteral(i.name)) + "},\n";
  s += "    {0u, nullptr, 0u, nullptr}};\n";
  // Icons get their own name prefix, so a picture and an icon may share an id.
  for (const Image& i : res.icons)
    s += "const unsigned char kIcon" + n(i.id) + "[] = " + cLiteral(i.bytes) + ";\n";
  s += "const afx::ImageRes kIcons[] = {\n";
  for (const Image& i : res.icons)
    s += "    {" + n(i.id) + "u, kIcon" + n(i.id) + ", " + n(i.bytes.size()) + "u, nullptr},\n";
  s += "    {0u, nullptr, 0u, nullptr}};\n\n";
  // Registration is the side effect of initialising a constant, so the program needs no call of
  // its own. The unnamed namespace keeps these names from clashing with those of another generated
  // source.
  s += "const bool kRegistered = [] {\n  afx::ResourceSet set;\n";
  s += "  set.strings = kAfxStrings;\n  set.stringCount = " + n(strings.size()) + ";\n";
  s += "  set.menus = kMenus;\n  set.menuCount = " + n(res.menus.size()) + ";\n";
  s += "  set.accels = kAccels;\n  set.accelCount = " + n(res.accels.size()) + ";\n";
  s += "  set.toolbars = kToolBars;\n  set.toolbarCount = " + n(res.toolbars.size()) + ";\n";
  s += "  set.dialogs = kDialogs;\n  set.dialogCount = " + n(res.dialogs.size()) + ";\n";
  s += "  set.images = kImages;\n  set.imageCount = " + n(res.images.size()) + ";\n";
  s += "  set.icons = kIcons;\n  set.iconCount = " + n(res.icons.size()) + ";\n";
  s += "  afx::registerResources(set);\n  return true;\n}();\n\n}  // namespace\n}  // namespace welmres\n";
  return s;
}

}  // namespace welmrc
