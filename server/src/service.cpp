/*
 * Holds the one pointer through which the server reaches its engine, and gives the answers used
 * while no engine is installed. setEngineService swaps the pointer and engineService() reads it,
 * so installation should come before the first request. The fallback lets the server start and
 * accept settings, while translations and lookups come back empty or with an error code. The exact
 * return values matter, because the QS layer treats zero, positive and negative answers
 * differently.
 */
#include "server/service.h"

#include <algorithm>
#include <cstring>

#include "common/error_codes.h"

namespace server {

// Without an engine every translation, query and dictionary call answers
// "not initialised", so a client sees a clear refusal and never a fake result.
namespace {
constexpr int kNoEngine = common::kErrNotInitialized;
EngineService g_noEngine;
// Starts at the fallback and is never null, so engineService() can dereference it without a test.
EngineService* g_service = &g_noEngine;
}  // namespace

// Passing null puts the fallback back in place.
void setEngineService(EngineService* service) { g_service = service ? service : &g_noEngine; }
EngineService& engineService() { return *g_service; }

// Positive because QS_init takes zero or less as a failed start.
int EngineService::engInit(const std::string&) { return 1; }

void EngineService::engVersion(char* out, std::size_t cap) {
  static const char kStamp[] = "BRINDOSRV 1.0 NO ENGINE ";  // 24 characters
  // Must come first: cap - 1 would wrap for a cap of 0.
  if (cap == 0) return;
  // With a cap of 10, nine characters are copied and the NUL goes to index 9; a large cap gives
  // all 24.
  std::size_t n = std::min(cap - 1, sizeof kStamp - 1);
  std::memcpy(out, kStamp, n);
  out[n] = 0;
}

int EngineService::engTranslateSimple(int, const char*, int, char* english, std::size_t cap, const std::uint8_t*) {
  if (cap) english[0] = 0;
  return kNoEngine;
}
int EngineService::engSetTran(int) { return common::kErrNotTranslated; }
int EngineService::engSetInfo(const char*, const char*, const std::uint8_t*, int, const std::uint8_t*,
                              const std::uint8_t*) {
  return kNoEngine;
}
int EngineService::engGetInfo(std::uint8_t*, int, std::uint8_t*) { return common::kErrNotTranslated; }
// QS_gettrntxt turns this zero into kErrOperationFailed, so a client switch saves no translation.
int EngineService::engGetTrnTxt(int, char* english, std::size_t cap) {
  if (cap) english[0] = 0;
  return 0;
}
int EngineService::engGetEquiv(int, int, char*, std::size_t) { return common::kErrNotTranslated; }
int EngineService::engGetWord(int, char*, std::size_t, std::int32_t*) { return 0; }
int EngineService::engSetWord(int, int) { return 0; }
int EngineService::engGetHinShi(int, char*, std::size_t, std::int32_t*) { return 0; }
int EngineService::engGetInfl(int, char*, std::size_t, std::int32_t*) { return 0; }
int EngineService::engSetInfl(int, int) { return 0; }
// Zero is success for the mode and for the dictionary list below, so clients can still be switched
// without an engine.
int EngineService::engSetMode(const std::string&) { return 0; }
int EngineService::engSetDictName(const std::vector<common::DictSpecItem>&) { return 0; }
// QS_startpart takes zero as a refused text, so no part session gets as far as adding a part.
int EngineService::engStartPart(const std::string&) { return 0; }
int EngineService::engTranPart(int, int, int, int, const std::vector<int>&) { return kNoEngine; }
int EngineService::engGetPart(int, int, char* english, std::size_t cap) {
  if (cap) english[0] = 0;
  return 0;
}
int EngineService::engChangePart(int, const std::string&) { return 0; }
int EngineService::engGetEquivPart(int, int, int, char*, std::size_t) { return common::kErrNotTranslated; }
int EngineService::engGetWordPart(int, int, char*, std::size_t, std::int32_t*) { return 0; }
int EngineService::engGetInflPart(int, int, char*, std::size_t, std::int32_t*) { return 0; }
int EngineService::engSetWordPart(int, int, int) { return 0; }
int EngineService::engSetInflPart(int, int, int) { return 0; }
int EngineService::engGetUserDicFD() { return -1; }
int EngineService::engSetDict(const std::string&, const std::uint8_t*, std::size_t) { return common::kErrBadHandle; }
int EngineService::engDelDict(const std::string&) { return common::kErrBadHandle; }
int EngineService::engReferDict(const std::string&, std::uint8_t*, std::size_t) { return common::kErrEntryNotFound; }
int EngineService::engGetDict(const std::string&, std::uint8_t*, std::size_t) { return common::kErrBadHandle; }
int EngineService::engGetDictCode(char* out, std::size_t cap, std::int32_t* length) {
  if (cap) out[0] = 0;
  *length = 0;
  return kNoEngine;
}
// QS_getdickind returns this zero to the client as it is, not as an error.
int EngineService::engGetDicKind(const std::string&) { return 0; }
int EngineService::trnGetSegKeys(int, const std::string&, std::int32_t*, std::int32_t*, char* out, std::size_t cap) {
  if (cap) out[0] = 0;
  return kNoEngine;
}
int EngineService::trnGetConjList(const std::string&, const std::string&, std::int32_t* length, char* out,
                                  std::size_t cap) {
  if (cap) out[0] = 0;
  *length = 0;
  return kNoEngine;
}

}  // namespace server
