// Where the suite keeps things for the current user and installation.
#pragma once
#include <string>

namespace plat {

// The user folder: $WELM_HOME, else $XDG_CONFIG_HOME/welm, else ~/.config/welm.
// Created (mode 0700) on first use.
std::string userDir();

// The runtime folder: $XDG_RUNTIME_DIR/welm, else /tmp/welm-<uid>; created
// with mode 0700 and checked to belong to this user. Empty when the check
// fails (an existing folder of another owner or with wider access).
std::string runtimeDir();
// Why the last runtimeDir() of this thread gave "" ("runtime folder <dir>
// belongs to another user" ...); "" after one that succeeded.
std::string runtimeDirRefusal();

// The installation folder: $WELM_INSTALL, else the folder of this program.
std::string installDir();

// Absolute path of the running program and its folder.
std::string selfExePath();
std::string selfDir();

}  // namespace plat
