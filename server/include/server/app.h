// The program BRINDOSRV ("vexa1je3.srv"): start modes and the serving loop.
#pragma once

namespace server {

// "/Automation" or "-Embedding" (either prefix, any case): serve the object
// with no window until the last client goes. Any other start writes the
// registration of "DalvSrv.Document.JE"; started hidden that is all, and the
// start fails (exit status 1). Returns the exit status.
int RunServer(int argc, char** argv);

}  // namespace server
