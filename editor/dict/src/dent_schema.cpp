// The editor's copy of the server's vocabulary, the 60 resolved names, the
// check of the inflection rules against it, and the last error.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "common/pat.h"
#include "dent_internal.h"

namespace {

// Indexed by DentName, so the order here must match that enum. Kind names come first and value
// names start at DN_A, because dentLoadSchema() looks the two up in different tables.
constexpr const char* kNames[DN_COUNT_OF_NAMES] = {
    "ALOC", "AN", "ARTICLE", "COUNT", "DE", "DEFINITE", "INDEFINITE", "DLOC", "EPOS", "FEAT",
    "FNEG", "GINFO", "IT", "MPOS", "NI", "NOUN_TYPE", "NUMBER", "PERSON", "POS", "RINFO",
    "SEX", "TENSE", "UNIT", "USAGE",
    "A", "AD", "C", "D", "N", "V", "JSKAK", "JSTAI",
    "E_A", "E_D", "E_DM", "E_N", "E_QA", "E_QD", "E_V",
    "A1", "B5", "D1", "D3", "DN", "G5", "K1", "K2", "K3", "K5", "M5", "N5", "OO", "R5",
    "S1", "S2", "S5", "T5", "UL", "W5", "Z1"};
constexpr int kFirstValueName = DN_A;

// Indexed by error code; 0 stands for no error and has no text.
constexpr const char* kErrorTexts[19] = {
    nullptr,
    "これ以上、訳語を追加できません",
    "品詞テーブルが一杯になりました",
    "パターンテーブルが一杯になりました",
    "テキストエリアが一杯になりました",
    "コードエリアが一杯になりました",
    "不明なコードがあります",
    "登録内容の記述に誤りがあります",
    "指定項目の組合せが間違っています",
    "格番号が順番に並んでいません",
    "サポートしていません",
    "先頭が *, +, = で始まっていません",
    "同じ種類のデータを２度以上記述しています",
    "活用形または単位のデータが足りません",
    "構文パターンにない格番号を記述しています",
    "品詞、活用型の推定ができませんでした。\nもう一度連体形で入力して下さい",
    "品詞と活用型の組合せが間違っています",
    "これ以上、訳語を追加できません",
    "訳語で記述されていない格番号があります"};

const char kEmpty[] = "";

// Field i (0-based) of a line body split at single spaces.
bool field(std::string_view body, int i, std::string_view* out) {
  std::size_t at = 0;
  for (int k = 0; k < i; ++k) {
    std::size_t sp = body.find(' ', at);
    if (sp == std::string_view::npos) return false;
    at = sp + 1;
  }
  std::size_t end = body.find(' ', at);
  *out = body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  return true;
}

// A decimal field between lo and hi.
bool number(std::string_view body, int i, int* out, long long lo = -32768, long long hi = 32767) {
  std::string_view f;
  // Twelve characters at most, so the sum below cannot overflow a long long.
  if (!field(body, i, &f) || f.empty() || f.size() > 12) return false;
  bool negative = f[0] == '-';
  if (negative && f.size() == 1) return false;
  long long v = 0;
  for (std::size_t k = negative ? 1 : 0; k < f.size(); ++k) {
    if (f[k] < '0' || f[k] > '9') return false;
    v = v * 10 + (f[k] - '0');
  }
  v = negative ? -v : v;
  if (v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

template <typename T>
T* allocRows(int count, int* capacity) {
  // The trailing () zeroes the rows, and a null code is what marks a row as free. If memory runs
  // out the capacity becomes 0, and later lines for that table are dropped by their range checks.
  T* rows = count > 0 ? new (std::nothrow) T[static_cast<std::size_t>(count)]() : nullptr;
  *capacity = rows ? count : 0;
  return rows;
}

class SchemaReader {
 public:
  explicit SchemaReader(DicSchema& s) : s_(s) {}

  // A copy in the string space, or the shared empty string when it is full.
  const char* copy(std::string_view text) {
    // The string block never grows or moves, so pointers into it stay valid until
    // dentFreeSchema(). When it is full the row still gets a non-null code and so counts as
    // present.
    if (!s_.strings || text.size() + 1 > static_cast<std::size_t>(s_.stringCap - s_.stringUsed)) return kEmpty;
    char* at = s_.strings + s_.stringUsed;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = 0;
    s_.stringUsed += static_cast<int>(text.size()) + 1;
    return at;
  }

  // Takes one line without its line end. An 'N' line sizes a table and must come before the rows
  // of that table, since with a capacity of 0 they are all dropped. A malformed line is skipped
  // without an error.
  void line(std::string_view l, int textLength) {
    char letter = l[0];
    std::string_view body = l.substr(1);
    if (letter == 'N' && body.size() >= 1) {
      // The counts are bounded by what the text can hold: a row takes at
      // least two bytes, a name at least its terminator.
      int count = 0;
      if (!number(body.substr(1), 0, &count, 0, 2147483647)) return;
      // A text of 100 bytes allows 51 rows at most, however large a count it claims.
      int rowLimit = textLength / 2 + 1;
      switch (body[0]) {
        // A table that already exists is kept, so a repeated count line cannot replace rows that
        // are in use.
        case 'A': if (!s_.aliases) s_.aliases = allocRows<SchemaAlias>(std::min(count, rowLimit), &s_.aliasCap); break;
        case 'K': if (!s_.kinds) s_.kinds = allocRows<SchemaKind>(std::min(count, rowLimit), &s_.kindCap); break;
        case 'V': if (!s_.values) s_.values = allocRows<SchemaValue>(std::min(count, rowLimit), &s_.valueCap); break;
        case 'S': if (!s_.strings) s_.strings = allocRows<char>(std::min(count, textLength), &s_.stringCap); break;
        default: break;
      }
      return;
    }
    std::string_view label, code;
    if (letter == 'V') {
      int id, kind, hideLabel, hideCode, unread;
      // The two unread fields must still be numbers, or the row is refused.
      if (!field(body, 0, &label) || !field(body, 1, &code) || !number(body, 2, &id) || !number(body, 3, &unread) ||
          !number(body, 4, &unread) || !number(body, 5, &kind) || !number(body, 6, &hideLabel) ||
          !number(body, 7, &hideCode))
        return;
      // Value v is row v: a row naming another place, or one taken, is dropped.
      if (id < 0 || id >= s_.valueCap || s_.values[id].code) return;
      SchemaValue& v = s_.values[id];
      v = SchemaValue{copy(label), copy(code), static_cast<int16_t>(id), static_cast<int16_t>(kind),
                      static_cast<uint8_t>(hideLabel != 0), static_cast<uint8_t>(hideCode != 0)};
      // One past the highest id seen, not the number of rows: ids 1 and 5 give 6, with free rows
      // between them that readers must test for.
      if (id >= s_.valueCount) s_.valueCount = id + 1;
    } else if (letter == 'K') {
      int id, first, count;
      if (!field(body, 0, &label) || !field(body, 1, &code) || !number(body, 2, &id) || !number(body, 3, &first) ||
          !number(body, 4, &count))
        return;
      if (id < 0 || id >= s_.kindCap || s_.kinds[id].code) return;
      s_.kinds[id] = SchemaKind{copy(label), copy(code), static_cast<int16_t>(id), static_cast<int16_t>(first),
                                static_cast<int16_t>(count)};
      if (id >= s_.kindCount) s_.kindCount = id + 1;
    } else if (letter == 'A') {
      int value;
      // Aliases have no place of their own and are kept in the order read, so the earlier of two
      // equal names is the one found.
      if (!field(body, 0, &label) || !number(body, 1, &value) || s_.aliasCount >= s_.aliasCap) return;
      s_.aliases[s_.aliasCount++] = SchemaAlias{copy(label), static_cast<int16_t>(value)};
    }
  }

 private:
  DicSchema& s_;
};

// An empty stored name matches nothing, which also covers the shared empty string from copy().
bool nameIs(const char* stored, const char* name) { return stored && stored[0] && std::strcmp(stored, name) == 0; }

// The row of value id, or nullptr when the schema has none.
const SchemaValue* valueRow(int id) {
  const DicSchema& s = gDent.schema;
  // Id 0 stands for no value throughout, so row 0 is never handed out.
  if (id < 1 || id >= s.valueCount || !s.values[id].code) return nullptr;
  return &s.values[id];
}

// The rules hold the engine's value ids: this vocabulary must give each
// rule's part of speech and conjugation type, by code, the same ids.
bool rulesMatchSchema() {
  for (const InflectionPattern& rule : kInflectionPatterns) {
    int pos = 0, type = 0;
    // The returned kind is compared as well as the id, so a name that belongs to another kind
    // fails. A single mismatch makes all the rules unusable.
    if (dentLookupValue(rule.posName, &pos) != gDent.ids[DN_POS] || pos != rule.pos) return false;
    if (dentLookupValue(rule.typeName, &type) != gDent.ids[DN_IT] || type != rule.type) return false;
  }
  return true;
}

}  // namespace

DentState gDent;

// Returns 0 after loading and 1 if a schema was already loaded. Null text also counts as loaded
// and leaves every name with id 0. The tables must be filled before the names are resolved, and
// the names before the rules are checked.
int dentLoadSchema(const char* text, int length) {
  if (gDent.loaded) return 1;
  gDent.loaded = true;
  SchemaReader reader(gDent.schema);
  if (!text || length < 0) length = 0;
  std::string_view all(text ? text : "", static_cast<std::size_t>(length));
  for (std::size_t at = 0; at < all.size();) {
    std::size_t nl = all.find('\n', at);
    if (nl == std::string_view::npos) break;  // a line cut off by the length
    std::string_view l = all.substr(at, nl - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) break;  // the closing line
    // The end test on an empty line comes first, so l[0] exists here. Lines with other first
    // letters are passed over.
    if (l[0] >= 'A' && l[0] <= 'V') reader.line(l, length);
    at = nl + 1;
  }
  for (int n = 0; n < DN_COUNT_OF_NAMES; ++n) {
    // A name missing from the vocabulary is no error for the caller: its id becomes 0, and the
    // last error is put back because the lookups set it to 6.
    int saved = gDent.lastError, id = 0;
    gDent.ids[n] = static_cast<int16_t>(n < kFirstValueName ? dentLookupKindId(kNames[n])
                                        : (dentLookupValue(kNames[n], &id) ? id : 0));
    gDent.lastError = saved;
  }
  int saved = gDent.lastError;
  // The two ids are tested first, because a failed lookup returns 0 and would seem to agree with
  // an unresolved kind.
  gDent.rulesUsable = gDent.ids[DN_POS] && gDent.ids[DN_IT] && rulesMatchSchema();
  gDent.lastError = saved;
  return 0;
}

void dentFreeSchema() {
  DicSchema& s = gDent.schema;
  delete[] s.values;
  delete[] s.kinds;
  delete[] s.aliases;
  delete[] s.strings;
  // Resets pointers, counts and capacities together, so a second call does no harm and a new load
  // can start. Pointers from dentValueCode() and its neighbours end with the strings freed above.
  s = DicSchema();
  for (int16_t& id : gDent.ids) id = 0;
  gDent.loaded = false;
  gDent.rulesUsable = false;
}

bool dentSchemaLoaded() { return gDent.loaded; }

long dentSchemaBytes() {
  const DicSchema& s = gDent.schema;
  // Counts the capacities allocated, not the rows or bytes in use.
  return static_cast<long>(s.valueCap * sizeof(SchemaValue) + s.kindCap * sizeof(SchemaKind) +
                           s.aliasCap * sizeof(SchemaAlias)) + s.stringCap;
}
bool dentRulesUsable() { return gDent.rulesUsable; }
int dentNameId(DentName name) { return name >= 0 && name < DN_COUNT_OF_NAMES ? gDent.ids[name] : 0; }

int dentLastError() { return gDent.lastError; }
void dentSetLastError(int code) { gDent.lastError = code; }
const char* dentErrorText(int code) { return code >= 1 && code <= 18 ? kErrorTexts[code] : nullptr; }
const char* dentLastErrorText() { return dentErrorText(gDent.lastError); }

const char* dentValueCode(int id) {
  const SchemaValue* v = valueRow(id);
  return v ? v->code : nullptr;
}

const char* dentValueLabel(int id) {
  const SchemaValue* v = valueRow(id);
  return v ? v->label : nullptr;
}

// Prefers the code, then the label, each if not empty and not hidden. If neither qualifies the
// code is returned even though it may be hidden or empty.
const char* dentValueName(int id) {
  const SchemaValue* v = valueRow(id);
  if (!v) return nullptr;
  if (v->code[0] && !v->hideCode) return v->code;
  if (v->label[0] && !v->hideLabel) return v->label;
  return v->code;
}

int dentValueKind(int id) {
  const SchemaValue* v = valueRow(id);
  // The kind must be in range and have a row of its own; otherwise the value counts as having
  // none.
  return v && v->kind > 0 && v->kind < gDent.schema.kindCount && gDent.schema.kinds[v->kind].code ? v->kind : 0;
}

// Returns the kind and stores the value id, searching values before aliases. On failure it sets
// error 6 and leaves *valueId alone; on success it does not clear an earlier error.
int dentLookupValue(const char* name, int* valueId) {
  const DicSchema& s = gDent.schema;
  if (name && name[0]) {
    for (int i = 1; i < s.valueCount; ++i) {
      const SchemaValue& v = s.values[i];
      if (!v.code) continue;
      // Each spelling has its own hide flag, so a value with a hidden code can still be found by
      // its label.
      if ((nameIs(v.code, name) && !v.hideCode) || (nameIs(v.label, name) && !v.hideLabel)) {
        int kind = dentValueKind(i);
        if (!kind) break;  // a row whose kind is out of range names nothing
        if (valueId) *valueId = i;
        return kind;
      }
    }
    for (int i = 0; i < s.aliasCount; ++i) {
      const SchemaAlias& a = s.aliases[i];
      if (!nameIs(a.name, name)) continue;
      const SchemaValue* v = valueRow(a.value);
      int kind = v ? dentValueKind(a.value) : 0;
      // An alias stands in for the label, so hiding the label of its value disables the alias too.
      // The first alias of that name decides, and later ones are not tried.
      if (!v || v->hideLabel || !kind) break;
      if (valueId) *valueId = a.value;
      return kind;
    }
  }
  gDent.lastError = 6;
  return 0;
}

// Matches a kind by code or label, without aliases or hide flags. Kind 0 is skipped because 0
// means not found.
int dentLookupKindId(const char* name) {
  const DicSchema& s = gDent.schema;
  if (name && name[0])
    for (int i = 1; i < s.kindCount; ++i)
      if (s.kinds[i].code && (nameIs(s.kinds[i].code, name) || nameIs(s.kinds[i].label, name))) return i;
  gDent.lastError = 6;
  return 0;
}
