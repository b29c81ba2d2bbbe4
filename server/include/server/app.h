// The program BRINDOSRV ("vexa1je3.srv"): start modes and the serving loop.
#pragma once

namespace server {

// "/Automation" or "-Embedding" (either prefix, any case): serve the object
// with no window until the last client goes. "/Register" writes the
// registration of "DalvSrv.Document.JE" and exits 0, "/Unregister" removes
// it. Any other start writes the registration too; started hidden that is
// all, and the start fails (exit status 1); else the frame with its edit
// view comes up and the program runs until it is closed. Returns the exit
// status.
int RunServer(int argc, char** argv);

}  // namespace server
