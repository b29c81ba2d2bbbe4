// One source entry as the bytes of a dictionary record (the `.jdc` record
// layout and its value stream), for the record writer of the engine to append.
// Values are written as the dictionary's local ids, which the caller assigns.
#pragma once
#include <functional>
#include <string>

#include "dicbuild/entry.h"
#include "dicbuild/vocab.h"

namespace dicbuild {

// Single-value kinds and structural markers, by vocabulary kind id; their
// values are named by code name ("pattern_begin", "CASENO", "EWORD" ...).
enum class Marker : int {
  Ninikaku = 22, CaseNo = 23, Eword = 24, Eisinflex = 26, An = 29, De = 32, Ni = 33,
  Pattern = 38, Yaku = 39, Jkaku = 40, Ekaku = 41, Jspec = 43, Einfl = 45,
};

struct ValueIds {
  // Local id (>= 1) of a value given by its kind and canonical name, or -1 when
  // the dictionary's vocabulary has no such value.
  std::function<int(Kind, const std::string&)> value;
  std::function<int(Marker, const std::string&)> marker;
};

// Value-stream items: a number in 6-bit groups, the last byte tagged.
void encodeItem(std::string& out, unsigned long n, int tag);  // tag 64, 128 or 192
void encodeString(std::string& out, const std::string& bytes);

// The record: bytes 0-3 lengths (allocated = used), 4 value-stream offset,
// 5 and 6 part of speech and inflection type, 8-15 string offsets, the stems
// from byte 16, then the value stream. False with `err` for a value without a
// local id or a record that outgrows its limits.
bool encodeRecord(const Entry& e, const ValueIds& ids, std::string& out, std::string& err);

}  // namespace dicbuild
