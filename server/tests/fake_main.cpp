// The server program over the test double of the engine service layer; built
// for the tests only.
#include "fake_service.h"
#include "server/app.h"

int main(int argc, char** argv) {
  server::setEngineService(fake::service());
  return server::RunServer(argc, argv);
}
