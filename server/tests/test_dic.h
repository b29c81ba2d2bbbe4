// An installation folder for tests of the real engine: the system dictionary
// "viruz2" compiled from the base vocabulary, an empty "jesys" and the
// smallest word-form dictionary start-up accepts.
#pragma once
#include <string>

namespace testdic {

// UTF-8 text of a u8 literal (the suite's narrow literals are Shift-JIS).
inline std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Builds the folder; a caller wraps it in ASSERT_NO_FATAL_FAILURE.
void makeInstall(const std::string& folder);

// The four letters the version stamp gives the dictionaries' build time.
std::string expectedDateCode();

}  // namespace testdic
