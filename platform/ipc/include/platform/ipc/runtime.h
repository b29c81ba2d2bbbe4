// Places in the user's runtime folder and the ProgID registration.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ipc {

// <runtime>/<name>, created with mode 0700 and checked to be ours; empty when
// the runtime folder is not usable.
std::string runtimeSub(const char* name);
// Why the last runtimeSub (or objectPath) of this thread gave "".
std::string runtimeSubRefusal();

// ProgIDs name socket files: letters, digits, '.', '_' and '-', 1 to 80 bytes.
bool validProgId(std::string_view progId);

// <runtime>/obj/<ProgID>, where a running object listens; empty when the
// ProgID is not valid or the runtime folder is not usable.
std::string objectPath(std::string_view progId);

// The registration of a server program: HKEY_CURRENT_USER key
// "Software\Classes\<ProgID>" with the string value "LocalServer32" holding
// the program's absolute path. Returns false when the store cannot be written.
// perCreator (the classes called "multi-instance" or "single-use") adds the
// value "Instancing" = "PerCreator": every creation starts a process of its
// own, which serves that creator alone.
bool registerServer(std::string_view progId, const std::string& exePath, bool perCreator = false);
// The registered program path of a ProgID.
std::optional<std::string> registeredServer(std::string_view progId);
bool registeredPerCreator(std::string_view progId);

// The environment variable that names, for a program started for one
// creator, the object name it is to listen on ("<ProgID>.<token>"); the
// object server takes it (and clears it) at its registerActive.
inline constexpr const char* kInstanceEnv = "WELM_AUTOMATION_INSTANCE";
bool unregisterServer(std::string_view progId);

// True when the command line has "/Automation" or "/Embedding" ('/' or '-',
// any case): the program was started to serve its object, not to register it.
bool startedForAutomation(int argc, char** argv);

}  // namespace ipc
