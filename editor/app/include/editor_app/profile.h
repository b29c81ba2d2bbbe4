// The editor's registry profile: HKEY_CURRENT_USER, key
// "Software\Welm\VexaJE\<section>", then the same key under HKEY_LOCAL_MACHINE, then the caller's
// default. Reads create no keys. A value of the wrong type (a string where a
// number belongs, a number where a text belongs) reads as the default.
// Writes go to HKEY_CURRENT_USER; one call's values change together.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace editor {

constexpr const char kProfileMaker[] = "Welm";
constexpr const char kProfileName[] = "VexaJE";

struct ProfileValue {
  std::string name;
  plat::RegValue value;
  static ProfileValue Int(std::string name, std::uint32_t v);
  static ProfileValue Text(std::string name, std::string_view v);
};

class Profile {
 public:
  // "Software\<maker>\<name>\<section>".
  static std::string SectionKey(std::string_view section);

  static std::uint32_t GetInt(std::string_view section, std::string_view key, std::uint32_t def);
  static std::string GetString(std::string_view section, std::string_view key, std::string_view def);
  // false when the store cannot be written.
  static bool WriteInt(std::string_view section, std::string_view key, std::uint32_t value);
  static bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  static bool Write(std::string_view section, const std::vector<ProfileValue>& values);
};

}  // namespace editor
