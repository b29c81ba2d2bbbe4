/*
 * Converts between a compact mode string and a ModeSpec: up to four one-character fields by
 * position, then two optional pronoun lists, each an index followed by its text. parseModeSpec
 * fills the fields from left to right and leaves those the string does not reach unset, while
 * formatModeSpec writes the same layout back. Both return 0 or kErrBadArgument, and both take a
 * null output, which turns the call into a plain check.
 */
#include "common/mode_spec.h"

#include <iterator>

#include "common/error_codes.h"

namespace common {

namespace {

// Reads a run of decimal digits at *pos (none = 0); false on more than 9.
bool readIndex(std::string_view s, std::size_t* pos, int* value) {
  int v = 0;
  int digits = 0;
  while (*pos < s.size() && s[*pos] >= '0' && s[*pos] <= '9') {
    // Nine digits keep v at 999999999 or below, so the multiplication stays inside a 32-bit int.
    // Leading zeros count towards the nine.
    if (++digits > 9) return false;
    v = v * 10 + (s[*pos] - '0');
    ++*pos;
  }
  *value = v;
  return true;
}

bool putDigit(std::string& out, const std::optional<int>& v) {
  if (*v < 0 || *v > 9) return false;
  out += static_cast<char>('0' + *v);
  return true;
}

}  // namespace

int parseModeSpec(std::string_view s, ModeSpec* out) {
  ModeSpec m;
  // Resetting the output first means a refused string leaves an empty spec, not the caller's
  // earlier contents.
  if (out) *out = m;
  if (s.size() > kModeSpecMaxBytes || s.find('\0') != std::string_view::npos) return kErrBadArgument;

  if (s.size() > 0) m.learning = s[0] != '0';
  if (s.size() > 1) m.contraction = s[1] - '0';
  if (s.size() > 2) m.subjectMode = s[2] - '0';
  if (s.size() > 3) m.aspect = s[3] - '0';

  // For "12035:he:2:him" the flags are 1, 2, 0 and 3, the subjects become index 5 with "he", and
  // the objects index 2 with "him".
  std::size_t i = 4;
  if (i < s.size()) {
    int index;
    if (!readIndex(s, &i, &index)) return kErrBadArgument;
    if (i < s.size()) {
      const char sep = s[i++];  // consumed whatever it is
      if (sep == ':') {
        std::size_t close = s.find(':', i);
        if (close == std::string_view::npos) close = s.size();
        m.subjects = PronounList{index, std::string(s.substr(i, close - i))};
        i = close < s.size() ? close + 1 : close;
      }
    }
  }
  if (i < s.size()) {
    int index;
    if (!readIndex(s, &i, &index)) return kErrBadArgument;
    // The object text runs to the end of the string, colons included; only the subject text has to
    // be free of them.
    if (i < s.size() && s[i] == ':') m.objects = PronounList{index, std::string(s.substr(i + 1))};
  }
  if (out) *out = std::move(m);
  return 0;
}

int formatModeSpec(const ModeSpec& m, std::string* text) {
  std::string out;
  // Each field is only reachable through the ones before it.
  const bool present[] = {m.learning.has_value(),    m.contraction.has_value(), m.subjectMode.has_value(),
                          m.aspect.has_value(),      m.subjects.has_value(),    m.objects.has_value()};
  for (std::size_t k = 1; k < std::size(present); ++k) {
    if (present[k] && !present[k - 1]) return kErrBadArgument;
  }
  if (m.learning) out += *m.learning ? '1' : '0';
  if (m.contraction && !putDigit(out, m.contraction)) return kErrBadArgument;
  if (m.subjectMode && !putDigit(out, m.subjectMode)) return kErrBadArgument;
  if (m.aspect && !putDigit(out, m.aspect)) return kErrBadArgument;
  for (const auto* list : {&m.subjects, &m.objects}) {
    if (!*list) continue;
    const PronounList& p = **list;
    if (p.index < 0 || p.index > 999999999) return kErrBadArgument;
    if (p.list.find('\0') != std::string::npos) return kErrBadArgument;
    if (list == &m.subjects && p.list.find(':') != std::string::npos) return kErrBadArgument;
    // This colon closes the subject text, so it is written only when an object list follows.
    if (list == &m.objects) out += ':';
    out += std::to_string(p.index);
    out += ':';
    out += p.list;
  }
  if (out.size() > kModeSpecMaxBytes) return kErrBadArgument;
  if (text) *text = std::move(out);
  return 0;
}

}  // namespace common
