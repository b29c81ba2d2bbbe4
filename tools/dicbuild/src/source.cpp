/*
 * Reads the text source of a dictionary into Entry values and writes an Entry back as one source
 * line. parseSourceFile loads the bytes, parseSourceText joins continued lines, and
 * parseSourceLine strips comments, splits tokens and lets parseTokens fill the entry through
 * senseOf, slotOf and wordOf. Input and error messages are UTF-8, while the strings in an Entry
 * are Shift-JIS with vocabulary names in canonical form. The helpers throw Fail, which
 * parseSourceLine turns into a ParseError with file and line. formatEntry uses the same syntax, so
 * a change to one side needs the matching change on the other.
 */
#include "dicbuild/source.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dicbuild/textconv.h"
#include "dicbuild/vocab.h"

namespace dicbuild {

std::string ParseError::text() const {
  return file + ":" + std::to_string(line) + ": " + message;
}

// Lays out the strings in the order head, reading, extra keys, each as a stem plus a terminator,
// and returns the end of the last one that is a key. With stems of 4, 6 and 4 bytes the result is
// kStringsStart + 17; without the extra key it is kStringsStart + 5, because a reading at the end
// does not count.
int keyAreaEnd(const Entry& e) {
  int pos = kStringsStart;
  int lastKeyEnd = 0;
  pos += static_cast<int>(stemOf(e.head, e.ending).size()) + 1;
  lastKeyEnd = pos;
  if (!e.reading.empty()) pos += static_cast<int>(stemOf(e.reading, e.ending).size()) + 1;
  for (const std::string& k : e.keys) {
    pos += static_cast<int>(stemOf(k, e.ending).size()) + 1;
    lastKeyEnd = pos;
  }
  return lastKeyEnd;
}

namespace {

struct Fail {
  std::string message;
};

// Split on blanks outside double quotes.
std::vector<std::string> tokenize(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuote = false, have = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inQuote) {
      cur += c;
      // The escaped character is copied together with its backslash, so \" does not end the quoted
      // part.
      if (c == '\\' && i + 1 < s.size()) {
        cur += s[++i];
      } else if (c == '"') {
        inQuote = false;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
      continue;
    }
    if (c == '"') inQuote = true;
    cur += c;
    have = true;
  }
  if (inQuote) throw Fail{"expected a closing double quote"};
  if (have) out.push_back(cur);
  return out;
}

// Split on a separator outside double quotes.
std::vector<std::string> splitOutside(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuote = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inQuote) {
      cur += c;
      if (c == '\\' && i + 1 < s.size()) cur += s[++i];
      else if (c == '"') inQuote = false;
      continue;
    }
    if (c == '"') inQuote = true;
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  return out;
}

// A text token: "quoted" (with \" and \\) or bare. Converted to Shift-JIS.
std::string textOf(const std::string& tok, const char* what) {
  std::string raw;
  if (!tok.empty() && tok[0] == '"') {
    if (tok.size() < 2 || tok.back() != '"') throw Fail{std::string("expected ") + what + " in closed double quotes"};
    // Runs between the outer quotes. The bound on the escape keeps a backslash just before the
    // closing quote from taking that quote into the text.
    for (size_t i = 1; i + 1 < tok.size(); ++i) {
      if (tok[i] == '\\' && i + 2 < tok.size()) ++i;
      raw += tok[i];
    }
  } else {
    raw = tok;
  }
  std::string sj;
  if (!utf8ToSjis(raw, sj)) throw Fail{std::string("expected ") + what + " in characters Shift-JIS can hold, got '" + raw + "'"};
  return sj;
}

std::string value(Kind k, const std::string& tokUtf8, const char* what) {
  std::string sj;
  if (!utf8ToSjis(tokUtf8, sj)) throw Fail{std::string("expected ") + what + ", got '" + tokUtf8 + "'"};
  // Whatever spelling the source uses, the entry stores the canonical one, so later code can
  // compare names directly, as with vn::NoInfl.
  std::string c = canonicalValue(k, sj);
  if (c.empty()) throw Fail{std::string("expected ") + what + " (a " + kindName(k) + " value), got '" + tokUtf8 + "'"};
  return c;
}

std::vector<std::string> values(Kind k, const std::string& list, const char* what) {
  std::vector<std::string> out;
  for (const std::string& v : splitOutside(list, ',')) out.push_back(value(k, v, what));
  return out;
}

long number(const std::string& s, const char* what) {
  // Nine digits at most, so the largest result, 999999999, fits a 32-bit int and the casts by
  // callers lose nothing. Signs are refused, which keeps the negative "unset" value of jspec out
  // of the source.
  if (s.empty() || s.size() > 9) throw Fail{std::string("expected ") + what + ", got '" + s + "'"};
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) throw Fail{std::string("expected ") + what + ", got '" + s + "'"};
  return std::strtol(s.c_str(), nullptr, 10);
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Group or sense attribute; false when the token is not one.
bool attribute(const std::string& tok, Attributes& a) {
  if (startsWith(tok, "feat=")) {
    // Repeated feat= tokens add up, whereas a repeated single-valued attribute overwrites the
    // earlier one.
    for (auto& v : values(Kind::Feat, tok.substr(5), "a semantic category")) a.feat.push_back(v);
  } else if (startsWith(tok, "type=")) {
    a.nounType = value(Kind::NounType, tok.substr(5), "a noun type");
  } else if (startsWith(tok, "person=")) {
    a.person = value(Kind::Person, tok.substr(7), "a person");
  } else if (startsWith(tok, "sex=")) {
    a.sex = value(Kind::Sex, tok.substr(4), "a sex");
  } else if (tok == "unmod") {
    a.unmodified = true;
  } else if (startsWith(tok, "jaat=")) {
    a.jaat = value(Kind::Jaat, tok.substr(5), "a day-restricted use");
  } else if (startsWith(tok, "mpos=")) {
    a.mpos = value(Kind::Mpos, tok.substr(5), "a modifier class");
  } else if (startsWith(tok, "fneg=")) {
    a.fneg = value(Kind::Fneg, tok.substr(5), "a negative agreement");
  } else if (startsWith(tok, "tense=")) {
    a.tense = value(Kind::Tense, tok.substr(6), "a tense");
  } else if (startsWith(tok, "jspec=")) {
    a.jspec = number(tok.substr(6), "a special number");
  } else {
    return false;
  }
  return true;
}

// Takes @particle, an optional ? and then parts divided by colons, whose kind is told by their
// content and not by their position.
CaseSlot slotOf(const std::string& tok) {
  CaseSlot s;
  std::vector<std::string> parts = splitOutside(tok.substr(1), ':');
  std::string particle = parts[0];
  if (!particle.empty() && particle.back() == '?') {
    s.optional = true;
    particle.pop_back();
  }
  if (particle.empty()) throw Fail{"expected a case particle after '@'"};
  s.particle = value(Kind::Case, particle, "a case particle");
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty()) throw Fail{"expected a filler part of speech, categories or !restrictions after ':'"};
    if (p[0] == '!') {
      for (auto& v : values(Kind::Rinfo, p.substr(1), "a restriction")) s.rinfo.push_back(v);
      continue;
    }
    std::string sj;
    utf8ToSjis(p, sj);
    std::string posName = canonicalValue(Kind::Pos, sj);
    // The part of speech is tried before the categories, so a name found in both vocabularies is
    // taken as the part of speech. A comma marks a list, which can only be categories.
    if (!posName.empty() && p.find(',') == std::string::npos) {
      if (!s.pos.empty()) throw Fail{"expected one filler part of speech, got a second: '" + p + "'"};
      s.pos = posName;
      continue;
    }
    for (auto& v : values(Kind::Feat, p, "a filler part of speech or semantic category")) s.feat.push_back(v);
  }
  return s;
}

EnglishWord wordOf(const std::string& tok) {
  EnglishWord w;
  std::vector<std::string> parts = splitOutside(tok, '/');
  size_t first = 1;
  // A quoted text that starts with a dollar sign has the quote as its first character, so it is
  // read as an English word and not as a slot reference.
  if (parts[0].size() >= 2 && parts[0][0] == '$') {
    w.caseNo = static_cast<int>(number(parts[0].substr(1), "a case-slot number after '$'"));
    if (w.caseNo < 1) throw Fail{"expected a case-slot number of 1 or more after '$'"};
  } else if (parts[0].empty()) {
    throw Fail{"expected an English word before '/'"};
  } else {
    w.hasText = true;
    w.text = textOf(parts[0], "an English word");
  }
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    std::string sj;
    utf8ToSjis(p, sj);
    if (p == "an") { w.an = true; continue; }
    if (p == "infl") { w.inflects = true; continue; }
    // An empty form is kept to hold its position: forms=,gone gives two entries, the first one
    // empty. A second forms= replaces the first.
    if (startsWith(p, "forms=")) {
      w.forms.clear();
      for (const std::string& f : splitOutside(p.substr(6), ',')) w.forms.push_back(f.empty() ? std::string() : textOf(f, "an English form"));
      continue;
    }
    if (startsWith(p, "de=")) { w.hasDe = true; w.de = textOf(p.substr(3), "the translation with de"); continue; }
    if (startsWith(p, "ni=")) { w.hasNi = true; w.ni = textOf(p.substr(3), "the translation with ni"); continue; }
    if (startsWith(p, "indef=")) { w.indefinite = value(Kind::Indefinite, p.substr(6), "an indefinite-article value"); continue; }
    if (startsWith(p, "def=")) { w.definite = value(Kind::Definite, p.substr(4), "a definite-article value"); continue; }
    if (startsWith(p, "usage=")) { w.usage = value(Kind::Usage, p.substr(6), "an adjective usage"); continue; }
    if (startsWith(p, "aloc=")) { w.aloc = value(Kind::Aloc, p.substr(5), "an adjective position"); continue; }
    if (startsWith(p, "dloc=")) { w.dloc = value(Kind::Dloc, p.substr(5), "an adverb position"); continue; }
    if (startsWith(p, "g=")) { for (auto& v : values(Kind::Ginfo, p.substr(2), "a generation code")) w.ginfo.push_back(v); continue; }
    if (startsWith(p, "no=")) {
      // A $ item already carries its number, so a second one would contradict it.
      if (!w.hasText) throw Fail{"expected no= only on an English word"};
      w.caseNo = static_cast<int>(number(p.substr(3), "a correspondence number"));
      continue;
    }
    // Values without a prefix are told apart by trying the vocabularies in turn, the part of
    // speech first, then countability, then number.
    std::string c;
    if (!(c = canonicalValue(Kind::Epos, sj)).empty()) { w.epos = c; continue; }
    if (!(c = canonicalValue(Kind::Count, sj)).empty()) { w.count = c; continue; }
    if (!(c = canonicalValue(Kind::Number, sj)).empty()) { w.number = c; continue; }
    throw Fail{"expected an English part of speech, C, UC, SL, PL, an, infl, forms=, de=, ni=, indef=, def=, usage=, aloc=, dloc=, g= or no=, got '" + p + "'"};
  }
  return w;
}

// Starts at the sense's first token and leaves i on the closing '|' or at the end of the tokens;
// parseTokens steps over the bar.
Sense senseOf(const std::vector<std::string>& toks, size_t& i) {
  Sense s;
  // Attributes and slots up to '='.
  for (; i < toks.size() && toks[i] != "="; ++i) {
    const std::string& t = toks[i];
    if (t == "|" || t == ";") throw Fail{"expected '=' before the English of a sense"};
    if (startsWith(t, "rinfo=")) {
      for (auto& v : values(Kind::Rinfo, t.substr(6), "a restriction")) s.rinfo.push_back(v);
    } else if (t[0] == '@') {
      s.slots.push_back(slotOf(t));
    } else if (!attribute(t, s.attr)) {
      throw Fail{"expected a sense attribute, a case slot (@particle) or '=', got '" + t + "'"};
    }
  }
  if (i >= toks.size()) throw Fail{"expected '=' and the English of the sense"};
  ++i;  // '='
  Translation cur;
  bool any = false;
  // Closes the current translation. Because an empty one is refused, two semicolons in a row or
  // one at the end of a sense are errors.
  auto finish = [&]() {
    if (cur.words.empty()) throw Fail{"expected at least one English item in a translation"};
    s.translations.push_back(cur);
    cur = Translation{};
  };
  for (; i < toks.size() && toks[i] != "|"; ++i) {
    const std::string& t = toks[i];
    if (t == ";") {
      finish();
      continue;
    }
    if (t == "=") throw Fail{"expected '|' before another sense"};
    // Restrictions apply to the whole translation, so they are recognised only before its first
    // word.
    if (startsWith(t, "rinfo=") && cur.words.empty()) {
      for (auto& v : values(Kind::Rinfo, t.substr(6), "a restriction")) cur.rinfo.push_back(v);
      continue;
    }
    EnglishWord w = wordOf(t);
    // All slots stand before '=', so their number is final here. With two slots, $2 is accepted
    // and $3 refused; 0 means no slot and passes.
    if (w.caseNo > static_cast<int>(s.slots.size()))
      throw Fail{"expected a case-slot number up to " + std::to_string(s.slots.size()) + ", got '" + t + "'"};
    cur.words.push_back(w);
    any = true;
  }
  // Gives a sense without any English its own message; after an earlier translation, finish
  // reports the empty one.
  if (!any && cur.words.empty()) throw Fail{"expected the English of the sense after '='"};
  finish();
  return s;
}

// Fills the entry from left to right, then checks the stems and keys, which need the head word,
// part of speech and inflection type together.
void parseTokens(const std::vector<std::string>& toks, Entry& e) {
  if (toks.size() < 3) throw Fail{"expected: head word, reading (or -), part of speech[/inflection type], ':' and senses"};
  e.head = textOf(toks[0], "a head word");
  if (e.head.empty()) throw Fail{"expected a head word"};
  // Compared before the quotes are removed, so a quoted hyphen is a real reading.
  if (toks[1] != "-") e.reading = textOf(toks[1], "a reading");
  std::vector<std::string> pi = splitOutside(toks[2], '/');
  if (pi.size() > 2) throw Fail{"expected part of speech/inflection type, got '" + toks[2] + "'"};
  e.pos = value(Kind::Pos, pi[0], "a part of speech");
  // A missing type is stored as the vocabulary's own "no inflection" name and not as an empty
  // string; formatEntry leaves it out again.
  e.infl = pi.size() == 2 ? value(Kind::Infl, pi[1], "an inflection type") : std::string(vn::NoInfl);
  size_t i = 3;
  for (; i < toks.size() && toks[i] != ":"; ++i) {
    const std::string& t = toks[i];
    if (t[0] == '+') {
      if (t.size() == 1) throw Fail{"expected a key after '+'"};
      e.keys.push_back(textOf(t.substr(1), "an extra key"));
    } else if (startsWith(t, "cat=")) {
      e.catcode = value(Kind::Catcode, t.substr(4), "a category code");
    } else if (!attribute(t, e.attr)) {
      throw Fail{"expected +key, cat=, an attribute or ':', got '" + t + "'"};
    }
  }
  if (i >= toks.size()) throw Fail{"expected ':' before the senses"};
  ++i;
  while (i < toks.size()) {
    e.senses.push_back(senseOf(toks, i));
    if (i < toks.size()) ++i;  // '|'
    // Without this test a bar at the very end would go unnoticed, because the loop stops as soon
    // as the tokens run out.
    if (i == toks.size() && toks.back() == "|") throw Fail{"expected a sense after '|'"};
  }
  if (e.senses.empty()) throw Fail{"expected at least one sense after ':'"};

  // Stems and key limits.
  if (e.head.rfind("__unknown_", 0) == 0) {
    e.ending = 0;
  } else {
    e.ending = endingLength(e.head, e.pos, e.infl);
    // A negative length means the head word does not end the way its inflection type demands.
    if (e.ending < 0)
      throw Fail{"expected a head word whose ending fits " + u8(e.pos) + "/" + u8(e.infl) + ", got '" + u8(e.head) + "'"};
  }
  if (stemOf(e.head, e.ending).empty()) throw Fail{"expected a head word longer than its inflection ending"};
  // The ending is counted in characters, which take two bytes each in Shift-JIS.
  size_t need = static_cast<size_t>(e.ending) * 2;
  if (!e.reading.empty() && e.reading.size() < need) throw Fail{"expected a reading in dictionary form"};
  // Stricter than the test for the reading: with a two-character ending, a reading of 4 bytes
  // passes and leaves an empty stem, but a key of 4 bytes is refused, since an empty stem cannot
  // be looked up.
  for (const std::string& k : e.keys)
    if (k.size() <= need) throw Fail{"expected extra keys in dictionary form, got '" + u8(k) + "'"};
  // A key is looked up through the patterns of the record's type: one they
  // do not fit (ゆく under カ変１) could never be found.
  if (e.infl != vn::NoInfl && e.head.rfind("__unknown_", 0) != 0)
    for (const std::string& k : e.keys)
      if (endingLength(k, e.pos, e.infl) != e.ending)
        throw Fail{"expected an extra key whose ending fits " + u8(e.pos) + "/" + u8(e.infl) + ", got '" + u8(k) + "'"};
  if (static_cast<int>(e.keys.size()) > kMaxExtraKeys) throw Fail{"expected at most 6 extra keys"};
  // Needs e.ending, because the area is measured in stems and not in full words.
  if (keyAreaEnd(e) > kKeyAreaEnd) throw Fail{"expected the head word and keys to end within the first 128 bytes of the record"};
  // recordSpec writes just this first word for a category-coded entry, so it must have text and
  // not be a slot reference.
  if (!e.catcode.empty()) {
    const Sense& s = e.senses[0];
    if (s.translations.empty() || !s.translations[0].words[0].hasText)
      throw Fail{"expected the English rendering of a category-coded word as its first English word"};
  }
}

// --- writing ---------------------------------------------------------------

std::string utf(const std::string& sj) {
  std::string out;
  sjisToUtf8(sj, out);
  return out;
}

// Tells whether a text can stand without quotes. Blanks, commas, slashes, colons, # and other
// characters with a meaning in the syntax force quotes, and so do whole words that would be read
// as something else, such as "-" for no reading. An empty text needs them because it would vanish
// otherwise.
bool bareOk(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c >= 0x80) continue;
    if (std::isalnum(c) || c == '\'' || c == '.' || c == '-' || c == '_' || c == '!' || c == '?' || c == '&') continue;
    return false;
  }
  return s[0] != '$' && s[0] != '+' && s[0] != '@' && s != "-" && s != "an" && s != "infl";
}

std::string quoted(const std::string& sj) {
  std::string t = utf(sj);
  if (bareOk(t)) return t;
  std::string out = "\"";
  for (char c : t) {
    // The two characters that textOf unescapes: say "hi" is written as "say \"hi\"".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Joined without quotes, which suits vocabulary names; values splits such a list at the commas
// again.
std::string list(const std::vector<std::string>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + utf(v[i]);
  return out;
}

// Each attribute brings its own leading blank, so the caller can append this to a group or a sense
// without adding separators.
void writeAttributes(std::string& o, const Attributes& a) {
  if (!a.feat.empty()) o += " feat=" + list(a.feat);
  if (!a.nounType.empty()) o += " type=" + utf(a.nounType);
  if (!a.person.empty()) o += " person=" + utf(a.person);
  if (!a.sex.empty()) o += " sex=" + utf(a.sex);
  if (a.unmodified) o += " unmod";
  if (!a.jaat.empty()) o += " jaat=" + utf(a.jaat);
  if (!a.mpos.empty()) o += " mpos=" + utf(a.mpos);
  if (!a.fneg.empty()) o += " fneg=" + utf(a.fneg);
  if (!a.tense.empty()) o += " tense=" + utf(a.tense);
  if (a.jspec >= 0) o += " jspec=" + std::to_string(a.jspec);
}

std::string wordText(const EnglishWord& w) {
  std::string o = w.hasText ? quoted(w.text) : "$" + std::to_string(w.caseNo);
  // Written for nonzero numbers alone, since 0 is the default, and never for a $ item, where
  // wordOf refuses it.
  if (w.hasText && w.caseNo != 0) o += "/no=" + std::to_string(w.caseNo);
  if (!w.epos.empty()) o += "/" + utf(w.epos);
  if (!w.count.empty()) o += "/" + codeName(Kind::Count, w.count);
  if (!w.number.empty()) o += "/" + codeName(Kind::Number, w.number);
  if (w.an) o += "/an";
  if (w.inflects) o += "/infl";
  if (!w.forms.empty()) {
    o += "/forms=";
    // Empty forms are left as nothing between the commas, so the positions of the others survive
    // being read back.
    for (size_t i = 0; i < w.forms.size(); ++i) o += (i ? "," : "") + (w.forms[i].empty() ? std::string() : quoted(w.forms[i]));
  }
  if (w.hasDe) o += "/de=" + quoted(w.de);
  if (w.hasNi) o += "/ni=" + quoted(w.ni);
  if (!w.indefinite.empty()) o += "/indef=" + utf(w.indefinite);
  if (!w.definite.empty()) o += "/def=" + utf(w.definite);
  if (!w.usage.empty()) o += "/usage=" + utf(w.usage);
  if (!w.aloc.empty()) o += "/aloc=" + utf(w.aloc);
  if (!w.dloc.empty()) o += "/dloc=" + utf(w.dloc);
  if (!w.ginfo.empty()) o += "/g=" + list(w.ginfo);
  return o;
}

}  // namespace

// A blank or comment line returns true with isEntry false, so callers have to test both results.
// After a failure the entry may be partly filled.
bool parseSourceLine(std::string_view utf8, const std::string& file, int line, Entry& out,
                     bool& isEntry, ParseError& err) {
  isEntry = false;
  // Record strings end at a NUL, so a NUL inside a line could only cut a word short.
  if (utf8.find('\0') != std::string_view::npos) {
    err = ParseError{file, line, "expected text without NUL bytes"};
    return false;
  }
  // Strip a comment: '#' at the start or after a blank, outside quotes.
  std::string text;
  bool inQuote = false;
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    // The blank in front is required so that a # inside a word, as in C#, stays part of the text.
    if (!inQuote && c == '#' && (i == 0 || utf8[i - 1] == ' ' || utf8[i - 1] == '\t')) break;
    // Follows the quotes so that a # between them is kept; a quote behind a backslash does not
    // switch the state.
    if (c == '"' && (i == 0 || utf8[i - 1] != '\\')) inQuote = !inQuote;
    text += c;
  }
  try {
    std::vector<std::string> toks = tokenize(text);
    if (toks.empty()) return true;
    out = Entry{};
    out.file = file;
    out.line = line;
    parseTokens(toks, out);
    isEntry = true;
    return true;
  } catch (const Fail& f) {
    err = ParseError{file, line, f.message};
    return false;
  }
}

// Stops at the first error; entries parsed before it remain in out.
bool parseSourceText(std::string_view utf8, const std::string& file, std::vector<Entry>& out,
                     ParseError& err) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t nl = utf8.find('\n', pos);
    if (nl == std::string_view::npos) nl = utf8.size();
    std::string_view raw = utf8.substr(pos, nl - pos);
    // Removed before the continuation test, so files with CR LF line ends can use the backslash
    // too.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines.push_back(raw);
    pos = nl + 1;
  }
  std::string logical;
  int logicalStart = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view raw = lines[i];
    // Messages name the first physical line of a joined entry. A continued line leaves at least
    // its blank in logical, so the test does not fire again in the middle of an entry.
    if (logical.empty()) logicalStart = static_cast<int>(i) + 1;
    // A line ending in a blank and a backslash continues on the next line.
    bool more = raw.size() >= 2 && raw.back() == '\\' && (raw[raw.size() - 2] == ' ' || raw[raw.size() - 2] == '\t');
    if (more) {
      // Cuts the backslash but keeps the blank before it, which separates the last token from the
      // first one on the next line.
      logical.append(raw.substr(0, raw.size() - 1));
      // On the last line there is nothing to join, so what has been gathered is parsed as it is.
      if (i + 1 < lines.size()) continue;
    } else {
      logical.append(raw);
    }
    Entry e;
    bool isEntry = false;
    if (!parseSourceLine(logical, file, logicalStart, e, isEntry, err)) return false;
    if (isEntry) out.push_back(std::move(e));
    logical.clear();
  }
  return true;
}

bool parseSourceFile(const std::string& path, std::vector<Entry>& out, ParseError& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = ParseError{path, 0, "cannot be read"};
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    err = ParseError{path, 0, "cannot be read"};
    return false;
  }
  return parseSourceText(ss.str(), path, out, err);
}

// Writes the parts in the order parseTokens expects: the three leading fields, then keys, category
// code and attributes, a colon, and the senses divided by bars. The result is one long line,
// without continuations.
std::string formatEntry(const Entry& e) {
  std::string o = quoted(e.head);
  o += " " + (e.reading.empty() ? std::string("-") : quoted(e.reading));
  o += " " + utf(e.pos);
  if (e.infl != vn::NoInfl) o += "/" + utf(e.infl);
  for (const std::string& k : e.keys) o += " +" + quoted(k);
  if (!e.catcode.empty()) o += " cat=" + utf(e.catcode);
  writeAttributes(o, e.attr);
  o += " :";
  for (size_t si = 0; si < e.senses.size(); ++si) {
    const Sense& s = e.senses[si];
    if (si) o += " |";
    writeAttributes(o, s.attr);
    if (!s.rinfo.empty()) o += " rinfo=" + list(s.rinfo);
    for (const CaseSlot& c : s.slots) {
      // The parts behind the particle are told apart by content when read, so empty ones can
      // simply be left out; the ! marks restrictions.
      o += " @" + utf(c.particle) + (c.optional ? "?" : "");
      if (!c.pos.empty()) o += ":" + utf(c.pos);
      if (!c.feat.empty()) o += ":" + list(c.feat);
      if (!c.rinfo.empty()) o += ":!" + list(c.rinfo);
    }
    o += " =";
    for (size_t ti = 0; ti < s.translations.size(); ++ti) {
      const Translation& t = s.translations[ti];
      if (ti) o += " ;";
      if (!t.rinfo.empty()) o += " rinfo=" + list(t.rinfo);
      for (const EnglishWord& w : t.words) o += " " + wordText(w);
    }
  }
  return o;
}

}  // namespace dicbuild
