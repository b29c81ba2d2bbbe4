// BRINDOSRV, installed as "vexa1je3.srv": the Japanese-to-English translation
// server. It serves through the engine service layer set here.
#include "server/app.h"

int main(int argc, char** argv) { return server::RunServer(argc, argv); }
