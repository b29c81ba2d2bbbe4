// Registered message numbers shared by all processes of the user.
#pragma once
#include <string_view>

namespace ipc {

constexpr unsigned kFirstRegisteredMessage = 0xC000;
constexpr unsigned kLastRegisteredMessage = 0xFFFF;

// The number of a message name: the same for the same name (compared
// case-blind) in every process of the user, from 0xC000 up. The table is
// <runtime>/msgtable, one "<number in hex> <name in hex>" a line, extended
// under a file lock. 0 for an empty name, a full table or an unusable folder.
unsigned registeredMessage(std::string_view name);

}  // namespace ipc
