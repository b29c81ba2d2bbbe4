// The registry store: keys of typed values under two roots, kept as text files.
// HKEY_CURRENT_USER is <userDir>/user.reg, HKEY_LOCAL_MACHINE is
// <installDir>/etc/machine.reg. Key paths separate their parts with '\' only
// ("Software\Welm\PC-Quillon/je\QLNSRV" has three parts below Software);
// key and value names are matched case-blind, as on Windows. Names and
// string values are bytes (Shift-JIS inside the suite).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegType { String, Dword, Binary };

enum RegStatus {
  REG_OK = 0,
  REG_NOT_FOUND = -1,   // no such key or value
  REG_BAD_STORE = -2,   // the store file cannot be parsed (kept as <name>.bad)
  REG_IO_ERROR = -3,    // the store file cannot be read, written or locked
  REG_BAD_ARG = -4,     // empty or malformed key path
};

struct RegValue {
  RegType type = RegType::String;
  std::string data;        // String: the bytes; Binary: the bytes
  std::uint32_t dword = 0; // Dword
};

// Path of a root's store file.
std::string regStorePath(RegRoot root);

int regSetString(RegRoot root, std::string_view key, std::string_view name, std::string_view value);
int regSetDword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t value);
int regSetBinary(RegRoot root, std::string_view key, std::string_view name, std::string_view bytes);
int regSetValue(RegRoot root, std::string_view key, std::string_view name, const RegValue& v);
// Sets several values of one key in one atomic update.
int regSetValues(RegRoot root, std::string_view key,
                 const std::vector<std::pair<std::string, RegValue>>& values);

// Read one value; status REG_OK, REG_NOT_FOUND, REG_BAD_STORE or REG_IO_ERROR.
int regGetValue(RegRoot root, std::string_view key, std::string_view name, RegValue& out);
std::optional<std::string> regGetString(RegRoot root, std::string_view key, std::string_view name);
std::optional<std::uint32_t> regGetDword(RegRoot root, std::string_view key, std::string_view name);
std::optional<std::string> regGetBinary(RegRoot root, std::string_view key, std::string_view name);

// Sub-key names and value names of a key, in the order they were created
// ("" is the root: the top-level keys).
int regEnumKeys(RegRoot root, std::string_view key, std::vector<std::string>& out);
int regEnumValues(RegRoot root, std::string_view key, std::vector<std::string>& out);
bool regKeyExists(RegRoot root, std::string_view key);
int regCreateKey(RegRoot root, std::string_view key);

int regDeleteValue(RegRoot root, std::string_view key, std::string_view name);
int regDeleteKey(RegRoot root, std::string_view key);   // with its sub-keys

// The two ways the suite reads settings.
// Server values: HKEY_CURRENT_USER only.
std::optional<std::uint32_t> regUserDword(std::string_view key, std::string_view name);
std::optional<std::string> regUserString(std::string_view key, std::string_view name);
// Editor profile: HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE, then the default.
// A profile DWORD is a DWORD value or the bytes of any value of at most four
// bytes (little-endian; a string counts its NUL); a profile string is a string
// value or the bytes of another value up to its first NUL. A root whose store
// is bad is passed over.
std::uint32_t profileDword(std::string_view key, std::string_view name, std::uint32_t def);
std::string profileString(std::string_view key, std::string_view name, std::string_view def);

// Text of the last store error of this thread (file and line of a parse error).
std::string regLastError();

}  // namespace plat
