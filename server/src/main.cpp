// BRINDOSRV, installed as "vexa1je3.srv": the Japanese-to-English translation
// server. It serves through the engine service layer of this process.
#include "server/app.h"
#include "server/engine_real.h"

int main(int argc, char** argv) {
  server::setEngineService(server::realEngineService());
  return server::RunServer(argc, argv);
}
