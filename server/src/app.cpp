#include "server/app.h"

#include <cstdio>
#include <cstdlib>

#include "common/names.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui/window.h"
#include "server/srvdoc.h"

namespace server {

namespace {

// A server started for a client that died before connecting does not wait
// for ever.
constexpr int kFirstClientWaitMs = 30000;

}  // namespace

int RunServer(int argc, char** argv) {
  if (!ipc::startedForAutomation(argc, argv)) {
    if (!ipc::registerServer(common::kProgIdServerJE, plat::selfExePath())) {
      std::fprintf(stderr, "vexa1je3.srv: cannot write the registration\n");
      return 1;
    }
    // Started hidden, the server only registers itself, and the start fails.
    if (plat::startedHidden()) return 1;
    std::printf("%s registered\n", common::kProgIdServerJE);
    return 0;
  }

  int status = 0;
  {
    CBrindosrvDoc doc;
    ipc::ObjectServer object;
    object.setHandler([&doc](const ipc::CallContext& ctx, ipc::DispParams& p) { return doc.Dispatch(ctx, p); });
    object.setInvoker(ui::currentThreadInvoker());
    object.onRelease = [&doc](std::uint32_t conn) { doc.ConnectionClosed(conn); };
    object.onLastRelease = [] { PostQuitMessage(0); };
    object.setFirstClientWait(kFirstClientWaitMs);
    if (!object.registerActive(common::kProgIdServerJE)) {
      std::fprintf(stderr, "vexa1je3.srv: %s\n", object.error().c_str());
      return 1;
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
    object.revoke();
  }
  return status;
}

}  // namespace server
