// An application's automation object: its dispatch map served over the
// automation transport, with long, BOOL, string and by-reference arguments
// and BSTR results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ext_test_app.h"
#include "platform/afx/afxdisp.h"
#include "platform/ipc/runtime.h"
#include "platform/process.h"

namespace {

// Publishes C++ methods through dispatch maps and calls them back through a client driver. A
// method's id is its place in the map, counted from 1, so reordering entries changes what the
// tests' numbers call. One test serves an object from this process under a name; another registers
// and starts a separate program. The last checks the string type that carries text results.
class CDispDoc : public CCmdTarget {
 public:
  BOOL visible = FALSE;
  BOOL GetVisible() { return visible; }
  void SetVisible(BOOL v) { visible = v; }
  void TranClose() {}
  long TranSetup() { return 0; }
  BSTR TranVersion() { return AfxAllocSysString("VexaJE V3.1"); }
  // Counts bytes, so 日本語 gives 6 in Shift-JIS.
  long TranDict(LPCTSTR word) { return static_cast<long>(std::strlen(word)); }
  // Answers in two ways at once: a code through the pointer and a string as the result. Type 0
  // gives 0 and text; any other type gives -5 and a null string, which the client sees as empty.
  BSTR TranGet(long type, long* result, LPCTSTR path) {
    *result = type == 0 ? 0 : -5;
    return type == 0 ? AfxAllocSysString(CString("訳: ") + path) : nullptr;
  }
  DECLARE_DISPATCH_MAP()
};
BEGIN_DISPATCH_MAP(CDispDoc, CCmdTarget)
  DISP_FUNCTION(CDispDoc, "GetVisible", GetVisible, VT_BOOL, VTS_NONE)
  DISP_FUNCTION(CDispDoc, "SetVisible", SetVisible, VT_EMPTY, VTS_BOOL)
  DISP_FUNCTION(CDispDoc, "TranClose", TranClose, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION(CDispDoc, "TranSetup", TranSetup, VT_I4, VTS_NONE)
  DISP_FUNCTION(CDispDoc, "TranVersion", TranVersion, VT_BSTR, VTS_NONE)
  DISP_FUNCTION(CDispDoc, "TranDict", TranDict, VT_I4, VTS_BSTR)
  DISP_FUNCTION(CDispDoc, "TranGet", TranGet, VT_BSTR, VTS_I4 VTS_PI4 VTS_BSTR)
END_DISPATCH_MAP()

// A derived object's ids follow its base's.
class CMoreDoc : public CDispDoc {
 public:
  long Extra(long a, long b) { return a * b; }
  DECLARE_DISPATCH_MAP()
};
// Naming CDispDoc as the base chains the maps: its seven entries keep ids 1 to 7, and Extra
// becomes 8.
BEGIN_DISPATCH_MAP(CMoreDoc, CDispDoc)
  DISP_FUNCTION(CMoreDoc, "Extra", Extra, VT_I4, VTS_I4 VTS_I4)
END_DISPATCH_MAP()

class Dispatch : public afxtest::AfxTest {
 protected:
  // Runs even when an ASSERT ended the test early, so the served name is free for the next one.
  void TearDown() override {
    AfxOleRevokeAll();
    AfxTest::TearDown();
  }
};

TEST_F(Dispatch, TheMapsMethodsAnswerByPositionWithBstrResults) {
  CMoreDoc doc;
  ASSERT_STREQ(AfxFindDispatchEntry(&doc, 7)->name, "TranGet");
  ASSERT_STREQ(AfxFindDispatchEntry(&doc, 8)->name, "Extra");
  EXPECT_EQ(AfxFindDispatchEntry(&doc, 9), nullptr);
  ASSERT_TRUE(AfxOleServe(&doc, "Welm.DispTest", ipc::ownThreadInvoker()));
  EXPECT_FALSE(AfxOleServe(&doc, "Welm.DispTest", ipc::ownThreadInvoker()));   // the name is taken
  ipc::CDispatchDriver d;
  d.AttachDispatch(ipc::GetActiveObject("Welm.DispTest"));
  ASSERT_TRUE(d.IsAttached());
  EXPECT_EQ(d.InvokeHelper(1), 0);
  // Id 2 sets the flag that id 1 reads, so the change from 0 to 1 shows that both calls reach the
  // same object.
  d.InvokeHelper(2, 1);
  EXPECT_EQ(d.InvokeHelper(1), 1);
  EXPECT_EQ(d.InvokeString(5), "VexaJE V3.1");
  EXPECT_EQ(d.InvokeHelper(6, "日本語"), 6);
  // Starts at 99 so that the 0 expected below can only come from the call.
  std::int32_t result = 99;
  EXPECT_EQ(d.InvokeString(7, 0, &result, "/tmp/a.txt"), "訳: /tmp/a.txt");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(d.InvokeString(7, 3, &result, ""), "");
  EXPECT_EQ(result, -5);
  EXPECT_EQ(d.InvokeHelper(8, 6, 7), 42);
  struct Bad { std::int32_t dispid; std::vector<ipc::ClientArg> args; std::int32_t sc; };
  std::int32_t ref = 0;
  // In order: no such id, a missing argument, a number where a string belongs, a value where a
  // reference belongs, and a number as the path.
  for (Bad b : {Bad{99, {}, ipc::DISP_E_MEMBERNOTFOUND}, Bad{6, {}, ipc::DISP_E_BADPARAMCOUNT},
                Bad{6, {ipc::dispArg(5)}, ipc::DISP_E_TYPEMISMATCH},
                Bad{7, {ipc::dispArg(0), ipc::dispArg(1), ipc::dispArg("p")}, ipc::DISP_E_TYPEMISMATCH},
                Bad{7, {ipc::dispArg(0), ipc::dispArg(&ref), ipc::dispArg(2)}, ipc::DISP_E_TYPEMISMATCH}}) {
    try {
      d.Invoke(b.dispid, b.args);
      // Reached only if the bad call was accepted without an exception.
      ADD_FAILURE() << b.dispid;
    } catch (const ipc::CDispatchException& e) {
      EXPECT_EQ(e.m_scError, b.sc) << b.dispid;
    }
  }
  EXPECT_EQ(d.InvokeHelper(4), 0);   // the object still serves
}

// The real program: registered by "/Register", one process for each of two
// creators, BSTRs back, removed by "/Unregister".
TEST_F(Dispatch, AnApplicationsPerCreatorClassRegistersAndServesEachCreatorInItsOwnProcess) {
  std::string exe = testenv::program("afx_disp_app");
  // Returns the program's exit status, or -1 if it did not start or did not end within 10 seconds.
  auto runSwitch = [&](const char* sw) {
    plat::ProcessOptions opt;
    opt.hidden = true;
    pid_t pid = plat::processStart(exe, {sw}, opt);
    int status = -1;
    if (pid < 0 || plat::processWait(pid, 10000, &status) != 1) return -1;
    return status;
  };
  ASSERT_EQ(runSwitch("/Register"), 0);
  EXPECT_EQ(ipc::registeredServer("Welm.DispApp").value_or(""), exe);
  // Follows from the TRUE given to the program's factory.
  EXPECT_TRUE(ipc::registeredPerCreator("Welm.DispApp"));
  {
    // The block ends both drivers before the class is unregistered.
    ipc::CDispatchDriver a, b;
    std::string err;
    ASSERT_TRUE(a.CreateDispatch("Welm.DispApp", &err)) << err;
    ASSERT_TRUE(b.CreateDispatch("Welm.DispApp", &err)) << err;
    std::int32_t pa = a.InvokeHelper(1), pb = b.InvokeHelper(1);
    // Different ids show that each creator got its own process; the next check rules out this
    // test's process.
    EXPECT_NE(pa, pb);
    EXPECT_NE(pa, static_cast<std::int32_t>(getpid()));
    EXPECT_EQ(a.InvokeString(2), "VexaJE V3.1");
    EXPECT_EQ(b.InvokeString(2), "VexaJE V3.1");
  }
  ASSERT_EQ(runSwitch("/Unregister"), 0);
  EXPECT_FALSE(ipc::registeredServer("Welm.DispApp").has_value());
  ipc::CDispatchDriver none;
  EXPECT_FALSE(none.CreateDispatch("Welm.DispApp"));
}

TEST(Bstr, LengthsAndEmbeddedNulsAreKept) {
  // The explicit length carries the text past its inner NUL, where strlen would stop at 1.
  BSTR b = SysAllocStringLen("a\0b", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(std::string(b, 3), std::string("a\0b", 3));
  // A terminator follows the counted bytes and is not part of the length.
  EXPECT_EQ(b[3], '\0');
  SysFreeString(b);
  // A null source has length 0, and freeing a null string must do nothing.
  BSTR e = SysAllocString(nullptr);
  EXPECT_EQ(SysStringLen(e), 0u);
  SysFreeString(e);
  SysFreeString(nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
}

}  // namespace
