// A stand-in engine service layer for the server's tests: it "translates" by
// a table, keeps word choices in the translation information block, holds a
// user dictionary in memory, and on request takes long while it polls the
// server's abort check like the engine's search does.
//
// Texts it understands besides the table:
//   "SLOW"      polls CheckAbort every few ms until it says stop or time-out
//   "WAIT<ms>"  polls for <ms> ms, then answers "waited <ms>"
//   "HANG<ms>"  sleeps <ms> ms without polling, then answers "hung"
//   "LONG<n>"   answers n letters 'a'
// Mode: a ModeSpec whose contraction digit is 1 writes the English in
// capitals, so a client's mode shows in its text.
#pragma once
#include "server/service.h"

namespace fake {

constexpr std::size_t kImageBytes = 32824;  // a DicEntryImage
// The fake's image: "FAKE" then the English as a C string; anything else is
// a damaged image.
void makeImage(const char* english, unsigned char* out);

server::EngineService* service();

// The table's English for a sentence ("" when it has none).
const char* tableEnglish(const char* japanese);

}  // namespace fake
