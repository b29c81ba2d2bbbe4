// The application object of the fuzz tests' own program.
#include "platform/afx/afxwin.h"

namespace {
CWinApp theApp("AfxFuzz");
}
