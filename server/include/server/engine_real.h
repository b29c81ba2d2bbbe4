// The server's road to the engine: the engine service layer of this process.
#pragma once
#include "server/service.h"

namespace server {

// The EngineService over the engine service layer (one per process).
EngineService* realEngineService();

}  // namespace server
