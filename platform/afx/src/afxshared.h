// What the sources of the common dialogs, printing and drops share.
#pragma once
#include <cstddef>

#include "platform/afx/afxresource.h"

namespace afx {

// Adds the class library's own dialog templates (once per table).
void registerOwnDialogs(const DialogRes* dialogs, int count);
// The length of the longest prefix of s[0..len) within cap bytes that does
// not split a double-byte character.
std::size_t sjisPrefix(const char* s, std::size_t len, std::size_t cap);

}  // namespace afx
