/*
 * Reads and writes the editor's settings as registry values, one key per section. Reads try the
 * current user's root and then the machine's, and fall back to the caller's default. Writes go to
 * the current user's root only, so a written value is the one found by the next read.
 */
#include "editor_app/profile.h"

namespace editor {

ProfileValue ProfileValue::Int(std::string name, std::uint32_t v) {
  ProfileValue p{std::move(name), {}};
  p.value.type = plat::RegType::Dword;
  p.value.dword = v;
  return p;
}

ProfileValue ProfileValue::Text(std::string name, std::string_view v) {
  ProfileValue p{std::move(name), {}};
  p.value.type = plat::RegType::String;
  p.value.data = std::string(v);
  return p;
}

std::string Profile::SectionKey(std::string_view section) {
  return std::string("Software\\") + kProfileMaker + "\\" + kProfileName + "\\" + std::string(section);
}

namespace {

// The value of the first root that has one: HKCU, then HKLM.
bool find(std::string_view section, std::string_view key, plat::RegValue* out) {
  // The first root that holds the value ends the search, whatever its type. A user value of the
  // wrong type therefore hides a machine value, and GetInt or GetString returns the default.
  std::string k = Profile::SectionKey(section);
  for (plat::RegRoot root : {plat::RegRoot::CurrentUser, plat::RegRoot::LocalMachine})
    if (plat::regGetValue(root, k, key, *out) == plat::REG_OK) return true;
  return false;
}

}  // namespace

std::uint32_t Profile::GetInt(std::string_view section, std::string_view key, std::uint32_t def) {
  plat::RegValue v;
  if (!find(section, key, &v) || v.type != plat::RegType::Dword) return def;
  return v.dword;
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view def) {
  plat::RegValue v;
  // Data without a NUL is returned whole, because find then gives npos; "ab", NUL, "cd" gives
  // "ab".
  if (!find(section, key, &v) || v.type != plat::RegType::String) return std::string(def);
  // A stored text ends at its first NUL, as the editor reads it.
  return v.data.substr(0, v.data.find('\0'));
}

bool Profile::WriteInt(std::string_view section, std::string_view key, std::uint32_t value) {
  return Write(section, {ProfileValue::Int(std::string(key), value)});
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return Write(section, {ProfileValue::Text(std::string(key), value)});
}

// Hands all values of a section to the registry in one call. The result is a single yes or no and
// does not tell which value failed.
bool Profile::Write(std::string_view section, const std::vector<ProfileValue>& values) {
  std::vector<std::pair<std::string, plat::RegValue>> v;
  v.reserve(values.size());
  for (const ProfileValue& p : values) v.emplace_back(p.name, p.value);
  return plat::regSetValues(plat::RegRoot::CurrentUser, SectionKey(section), v) == plat::REG_OK;
}

}  // namespace editor
