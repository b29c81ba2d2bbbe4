// One source entry as a dictionary record: the entry is laid out as the
// engine's RecSpec (stems, part of speech, inflection type, value stream as
// global value ids) and written by the engine's own record writer, recBuild,
// which numbers the values in the dictionary's local ids.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dicbuild/entry.h"
#include "engine/rec.h"

struct DicContext;

namespace dicbuild {

// Global id of a value of vocabulary kind `kind` named by its Japanese or
// code name, or -1 when the engine's vocabulary has no such value.
int globalValueId(int kind, std::string_view name);

// The record's parts. False with `err` for a value the vocabulary lacks or an
// entry the record cannot hold (more than 6 extra keys, a category-coded word
// without its rendering).
bool recordSpec(const Entry& e, RecSpec& spec, std::string& err);

// The record bytes through recBuild into `out` (its used length). False with
// `err` when the spec cannot be made or recBuild refuses it (keys past the
// 128-byte key window, a value the context cannot number, no room).
// The records an entry is written as: itself, and for する (サ変３) one more
// for each other stem its forms begin with (し, さ, せ beside す), each with
// that stem as its head, since the morphology takes a one-kana key only as
// the spelling of the record's own head.
std::vector<Entry> recordEntries(const Entry& e);

bool encodeRecord(DicContext* context, const Entry& e, std::vector<unsigned char>& out, std::string& err);

}  // namespace dicbuild
