// What the engcli subcommands share: argument text, the installation folder
// and opening the system dictionaries for the morphology.
#pragma once
#include <string>

namespace engcli {

// Command-line text (UTF-8) as Shift-JIS; bytes that are not UTF-8 are taken
// as they are.
// UTF-8 text as Shift-JIS; a character without a Shift-JIS form becomes the
// platform's replacement and standard error says so (of `where`). Text that
// is not UTF-8 is returned as it is.
std::string toSjis(const std::string& utf8, const char* where = nullptr);

// The installation folder: OPTION (--install), else WELM_INSTALL, else
// build/install beside the program's folder (build/bin) when it holds the
// system dictionaries, else the program's folder.
std::string installFolder(const char* option);

// Opens the system dictionaries of FOLDER, puts SPEC in force and lets the
// morphology read them. On failure says why on stderr, headed by COMMAND, and
// returns false.
bool openDictionaries(const char* command, const std::string& folder, const std::string& spec);

// True when ARG is "--", which ends a command's options: everything after it
// is text, so a sentence may begin with "-". The caller steps past it.
inline bool endsOptions(const char* arg) { return arg[0] == '-' && arg[1] == '-' && arg[2] == 0; }

}  // namespace engcli
