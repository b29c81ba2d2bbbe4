// An application with an automation class made per creator: "/Register" and
// "/Unregister" write and remove its registration, "/Automation" serves it.
#include <unistd.h>

#include "platform/afx/afxdisp.h"

// Serves a small automation object whose process id lets a client tell which process answered. The
// global factory ties the program's registered name to the class, and theApp works on all
// factories together: it updates their registration, puts them in service when started for
// automation, and revokes them on exit.
class CAppObject : public CCmdTarget {
  DECLARE_DYNCREATE(CAppObject)
 public:
  long GetPid() { return static_cast<long>(getpid()); }
  BSTR TranVersion() { return AfxAllocSysString("VexaJE V3.1"); }
  DECLARE_DISPATCH_MAP()
};
IMPLEMENT_DYNCREATE(CAppObject, CCmdTarget)
BEGIN_DISPATCH_MAP(CAppObject, CCmdTarget)
  DISP_FUNCTION(CAppObject, "GetPid", GetPid, VT_I4, VTS_NONE)
  DISP_FUNCTION(CAppObject, "TranVersion", TranVersion, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

COleObjectFactory g_factory("Welm.DispApp", RUNTIME_CLASS(CAppObject), TRUE);

class CDispApp : public CWinApp {
 public:
  CDispApp() : CWinApp("AfxDispApp") {}
  BOOL RegisterServers(BOOL unregister) override { return COleObjectFactory::UpdateRegistryAll(unregister); }
  BOOL InitInstance() override {
    CCommandLineInfo info;
    ParseCommandLine(info);
    // Only a start for automation puts the factories in service; other command lines, the
    // registration switches included, go to ProcessShellCommand.
    if (info.m_bRunAutomated || info.m_bRunEmbedded) return COleObjectFactory::RegisterAll();
    return ProcessShellCommand(info);
  }
  int ExitInstance() override {
    COleObjectFactory::RevokeAll();
    return CWinApp::ExitInstance();
  }
};
CDispApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
