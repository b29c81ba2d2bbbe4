/*
 * Finds value definitions by number or name, dumps the value tables as text lines, and encodes
 * numbers, strings and value ids into the items that recNextValue decodes. Lookups that return a
 * pair fill one static pair, so the next such lookup overwrites the result. The bounded encoders
 * share one output range: call valSetOutput, write the items, then test valOutputOverflow before
 * relying on valOutputUsed. Because this state is file-wide, two encodings cannot be interleaved.
 */
#include "engine/val.h"

#include <cstdio>
#include <cstring>

#include "engine/jdc.h"
#include "engine/rec.h"

namespace {

struct ValState {
  int mode = 0;  // 1 = internal mode
  ValuePair pair = {nullptr, nullptr};
  // Output of the bounded encoders.
  unsigned char* out = nullptr;
  unsigned char* outStart = nullptr;
  unsigned char* outEnd = nullptr;
  // Stays set once an item is refused, until valSetOutput clears it.
  int overflow = 0;
};
ValState gVal;

// The id is not checked here, so callers must keep it within the table. A kind outside its table
// gives a null kind while the definition is still set.
const ValuePair* pairOf(int id) {
  gVal.pair.def = &kValueDefs[id];
  int kind = kValueDefs[id].kind;
  gVal.pair.kind = kind >= 0 && kind < kValueKindCount ? &kValueKinds[kind] : nullptr;
  return &gVal.pair;
}

bool nameIs(const char* stored, const char* name) { return stored[0] && std::strcmp(stored, name) == 0; }

}  // namespace

const ValuePair* valGet(int id) { return id >= 1 && id < kValueCount ? pairOf(id) : nullptr; }

const char* valName(int id) { return id >= 1 && id < kValueCount ? kValueDefs[id].cname : nullptr; }

// Replaces an id by its code where the definition has one; an id outside the table comes back
// unchanged.
int valCanonical(int id) {
  if (id < 0 || id >= kValueCount) return id;
  return kValueDefs[id].hasCode ? kValueDefs[id].code : id;
}

const ValueKind* valGetKind(int id) { return id >= 1 && id < kValueKindCount ? &kValueKinds[id] : nullptr; }

const ValuePair* valFind(const char* name) {
  if (!name || !name[0]) return nullptr;  // an empty name names nothing
  bool internal = gVal.mode == 1;
  // The lowest matching id wins, with jname tried before cname, and aliases are consulted only if
  // no definition matches. Restricted names are passed over unless the mode is 1.
  for (int id = 0; id < kValueCount; ++id) {
    const ValueDef& v = kValueDefs[id];
    if (nameIs(v.jname, name) && (!v.jRestricted || internal)) return pairOf(id);
    if (nameIs(v.cname, name) && (!v.cRestricted || internal)) return pairOf(id);
  }
  for (const ValueAlias& a : kValueAliases) {
    if (std::strcmp(a.name, name) == 0 && (!kValueDefs[a.valueId].jRestricted || internal))
      return pairOf(a.valueId);
  }
  return nullptr;
}

// Returns the previous mode so that a caller can put it back afterwards.
int valSetMode(int mode) {
  int previous = gVal.mode;
  gVal.mode = mode;
  return previous;
}

// Appends one line without a closing NUL: "NV5" takes 4 bytes with its newline. A line that does
// not fit changes nothing.
int valDumpLine(char* buffer, int size, int* used, const char* line) {
  int n = static_cast<int>(std::strlen(line)) + 1;  // with its NUL, which becomes the newline
  if (*used < 0 || n > size - *used) return -1;
  std::memcpy(buffer + *used, line, static_cast<size_t>(n));
  buffer[*used + n - 1] = '\n';
  *used += n;
  return 0;
}

namespace {

int schemaNameTotal() {
  int total = 0;
  for (const ValueDef& v : kValueDefs) total += static_cast<int>(std::strlen(v.jname) + std::strlen(v.cname) + 2);
  for (const ValueKind& k : kValueKinds) total += static_cast<int>(std::strlen(k.jname) + std::strlen(k.cname) + 2);
  for (const ValueAlias& a : kValueAliases) total += static_cast<int>(std::strlen(a.name) + 1);
  return total;
}

// Writes the schema through `line`; stops at the first refusal.
template <class Emit>
int emitSchema(Emit&& line) {
  // Each group of lines follows a line with its count, and an empty line ends the schema. Longer
  // text would be cut to 599 characters.
  char text[600];
  std::snprintf(text, sizeof text, "NS%d", schemaNameTotal());
  if (line(text) < 0) return -1;
  std::snprintf(text, sizeof text, "NV%d", kValueCount);
  if (line(text) < 0) return -1;
  for (const ValueDef& v : kValueDefs) {
    std::snprintf(text, sizeof text, "V%s %s %d %d %d %d %d %d", v.jname, v.cname, v.id, v.hasCode, v.code,
                  v.kind, v.jRestricted, v.cRestricted);
    if (line(text) < 0) return -1;
  }
  std::snprintf(text, sizeof text, "NK%d", kValueKindCount);
  if (line(text) < 0) return -1;
  for (const ValueKind& k : kValueKinds) {
    std::snprintf(text, sizeof text, "K%s %s %d %d %d", k.jname, k.cname, k.id, k.first, k.count);
    if (line(text) < 0) return -1;
  }
  std::snprintf(text, sizeof text, "NA%d", kValueAliasCount);
  if (line(text) < 0) return -1;
  for (const ValueAlias& a : kValueAliases) {
    std::snprintf(text, sizeof text, "A%s %d", a.name, a.valueId);
    if (line(text) < 0) return -1;
  }
  return line("");
}

}  // namespace

int valDumpSchema(char* buffer, int size, int* used) {
  // Counting in a local leaves the caller's *used alone on failure, though the buffer may then
  // hold part of the schema.
  int written = 0;
  int r = emitSchema([&](const char* text) { return valDumpLine(buffer, size, &written, text); });
  if (r < 0) return -1;
  *used = written;
  return 0;
}

int valSchemaSize() {
  int total = 0;
  // Runs the same generator as valDumpSchema, adding one byte per line for the newline, so the
  // result is the size that dump needs.
  emitSchema([&](const char* text) {
    total += static_cast<int>(std::strlen(text)) + 1;
    return 0;
  });
  return total;
}

// Writes six bits per byte, lowest first: 200 becomes 8, then 3 with the tag added. Zero still
// takes one byte. There is no bounds check, so callers need room for the longest item.
unsigned char* valEncode(unsigned number, int tag, unsigned char* output) {
  // Tracks the final byte, because only that one may carry the tag: a reader takes an untagged
  // byte as a sign that more follow.
  unsigned char* last = output;
  *output++ = static_cast<unsigned char>(number & 63);
  while (number >= 64) {
    number >>= 6;
    last = output;
    *output++ = static_cast<unsigned char>(number & 63);
  }
  *last = static_cast<unsigned char>(*last | tag);
  return output;
}

void valSetOutput(unsigned char* buffer, int capacity) {
  gVal.out = gVal.outStart = buffer;
  gVal.outEnd = buffer + (capacity > 0 ? capacity : 0);
  gVal.overflow = 0;
}

int valOutputUsed() { return static_cast<int>(gVal.out - gVal.outStart); }
int valOutputOverflow() { return gVal.overflow; }

namespace {
// After a refusal a shorter item may still fit and be written, so only the flag shows that the
// output has a hole.
bool room(size_t n) {
  if (!gVal.out || static_cast<size_t>(gVal.outEnd - gVal.out) < n) {
    gVal.overflow = 1;
    return false;
  }
  return true;
}
}  // namespace

void valEncodeEnd(unsigned number) {
  // Reserves the longest item rather than the exact length, so it can refuse a short number close
  // to the end.
  if (room(VAL_ITEM_MAX)) gVal.out = valEncode(number, VAL_TAG_NUMBER, gVal.out);
}

int valEncodeId(DicContext* context, int globalId) {
  // The local number is assigned before the space check and stays assigned if there is no room.
  int local = dicInternValue(context, globalId);
  if (local < 0) return -1;
  if (!room(VAL_ITEM_MAX)) return -1;
  gVal.out = valEncode(static_cast<unsigned>(local), VAL_TAG_VALUE, gVal.out);
  return local;
}

void valEncodeString(const char* bytes, int length) {
  // Space for the length prefix and the bytes is checked together, so a string is never written in
  // part. No NUL is added.
  if (length < 0 || !room(VAL_ITEM_MAX + static_cast<size_t>(length))) {
    gVal.overflow = 1;
    return;
  }
  gVal.out = valEncode(static_cast<unsigned>(length), VAL_TAG_STRING, gVal.out);
  std::memcpy(gVal.out, bytes, static_cast<size_t>(length));
  gVal.out += length;
}
