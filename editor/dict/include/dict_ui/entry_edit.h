// What the dictionary edit dialog does with its text: every line read into
// the entry buffer in order ('*' sense group, '+' syntax pattern, '='
// equivalent), with the first failing line's code, message and place; and
// the code the semantic feature list inserts for a label.
#pragma once
#include <string>

namespace dict {

struct EntryTextError {
  int code = 0;          // an EngineErrorCode, or -1 for the entry model's own message
  std::string message;
  int offset = 0;        // where the failing line starts (two bytes a line break)
};

// Reads text (lines ended by CR LF) into theEntryBuf for headword: 0 when
// every line was taken and the text ends with an equivalent, else -1 with
// the error.
int ReadEntryText(const std::string& text, const std::string& headword, EntryTextError* error);

// The code inserted for a feature label: "その他の動物" gives the code of
// "動物"; a code beginning with 'X' loses it; at most four characters.
std::string FeatureCodeForInsert(const std::string& label);

}  // namespace dict
