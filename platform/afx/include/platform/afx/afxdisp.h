// Automation objects of an application: a dispatch map names the methods
// (dispatch ids are the 1-based positions, base class first), each a member
// function taking long, BOOL, short, LPCTSTR, long* or short* and returning
// nothing, long, BOOL or a BSTR; AfxOleServe offers an object under its
// ProgID over the platform's automation transport.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/afx/afxwin.h"
#include "platform/ipc/automation.h"

// A string result: Shift-JIS bytes the caller frees with SysFreeString.
typedef char* BSTR;
BSTR SysAllocStringLen(const char* s, UINT len);
inline BSTR SysAllocString(const char* s) { return SysAllocStringLen(s, s ? static_cast<UINT>(std::strlen(s)) : 0); }
UINT SysStringLen(BSTR b);
void SysFreeString(BSTR b);
inline BSTR AfxAllocSysString(const CString& s) { return SysAllocStringLen(s.c_str(), static_cast<UINT>(s.GetLength())); }

// Type codes of the map's declarations (the types themselves come from the
// member functions' signatures).
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
constexpr int VT_EMPTY = 0, VT_I2 = 2, VT_I4 = 3, VT_BSTR = 8, VT_BOOL = 11;

typedef std::int32_t (*AfxDispThunk)(CCmdTarget* target, ipc::DispParams& params);
struct AFX_DISPMAP_ENTRY {
  const char* name;
  AfxDispThunk pfn;   // null ends a map
  int vtResult;
  const char* params;
};
struct AFX_DISPMAP {
  const AFX_DISPMAP* (*pfnGetBaseMap)();
  const AFX_DISPMAP_ENTRY* lpEntries;
};

namespace afx_detail {

template <class T> struct DispArg;
template <> struct DispArg<long> {
  static long get(ipc::DispParams& p, std::size_t i) { return p.Long(i); }
};
template <> struct DispArg<int> {
  static int get(ipc::DispParams& p, std::size_t i) { return p.Long(i); }
};
template <> struct DispArg<short> {
  static short get(ipc::DispParams& p, std::size_t i) { return static_cast<short>(p.Long(i)); }
};
template <> struct DispArg<LPCTSTR> {
  // The text NUL-terminated, for as long as the call runs.
  static LPCTSTR get(ipc::DispParams& p, std::size_t i) {
    p.String(i);
    return p.args[i].bytes.c_str();
  }
};
template <> struct DispArg<short*> {
  static short* get(ipc::DispParams& p, std::size_t i) { return &p.ShortRef(i); }
};

template <class R> struct DispResult {
  template <class F> static std::int32_t run(ipc::DispParams&, F&& f) { return static_cast<std::int32_t>(f()); }
};
template <> struct DispResult<void> {
  template <class F> static std::int32_t run(ipc::DispParams&, F&& f) { f(); return 0; }
};
template <> struct DispResult<BSTR> {
  template <class F> static std::int32_t run(ipc::DispParams& p, F&& f) {
    BSTR b = f();
    p.SetStringResult(b ? std::string(b, SysStringLen(b)) : std::string());
    SysFreeString(b);
    return 0;
  }
};

// A long* argument points at a long of the call (wider than the 32-bit
// value that travels); it goes back once the method returns.
template <class A> decltype(auto) dispArgAt(ipc::DispParams& p, std::size_t i, long* slots) {
  if constexpr (std::is_same_v<A, long*>) {
    slots[i] = p.LongRef(i);
    return &slots[i];
  } else {
    return DispArg<A>::get(p, i);
  }
}
template <class A> void dispWriteBack(ipc::DispParams& p, std::size_t i, const long* slots) {
  if constexpr (std::is_same_v<A, long*>) p.LongRef(i) = static_cast<std::int32_t>(slots[i]);
}

// Checks the count, reads the arguments in order, calls, writes back.
template <class T, class C, class R, class... A, std::size_t... I>
std::int32_t dispCall(T* t, R (C::*f)(A...), ipc::DispParams& p, std::index_sequence<I...>) {
  p.expect(sizeof...(A));
  long slots[sizeof...(A) + 1] = {};
  std::int32_t r = DispResult<R>::run(p, [&] { return (t->*f)(dispArgAt<A>(p, I, slots)...); });
  (dispWriteBack<A>(p, I, slots), ...);
  return r;
}
template <class T, class C, class R, class... A>
std::int32_t dispInvoke(T* t, R (C::*f)(A...), ipc::DispParams& p) {
  return dispCall(t, f, p, std::index_sequence_for<A...>{});
}

}  // namespace afx_detail

#define DECLARE_DISPATCH_MAP()                             \
 public:                                                   \
  static const AFX_DISPMAP* GetThisDispatchMap();          \
  const AFX_DISPMAP* GetDispatchMap() const override;      \
                                                           \
 private:

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                            \
  const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); }     \
  const AFX_DISPMAP* theClass::GetThisDispatchMap() {                                      \
    typedef theClass ThisClass;                                                            \
    static const AFX_DISPMAP* (*base)() = afx_detail::baseDispMap<baseClass>();            \
    static const AFX_DISPMAP_ENTRY entries[] = {
#define DISP_FUNCTION(theClass, name, fn, vtRet, params)                                   \
      {name, +[](CCmdTarget* p, ipc::DispParams& d) -> std::int32_t {                      \
         return afx_detail::dispInvoke(static_cast<ThisClass*>(p), &theClass::fn, d); },   \
       vtRet, params},
#define END_DISPATCH_MAP()                                                                 \
      {nullptr, nullptr, 0, nullptr}};                                                     \
    static const AFX_DISPMAP map = {base, &entries[0]};                                    \
    return &map;                                                                           \
  }

namespace afx_detail {
template <class B>
auto baseDispMap() -> const AFX_DISPMAP* (*)() {
  if constexpr (requires { &B::GetThisDispatchMap; }) return &B::GetThisDispatchMap;
  else return nullptr;
}
}  // namespace afx_detail

// The entry of a dispatch id (1-based over the base maps, then the class's), or null.
const AFX_DISPMAP_ENTRY* AfxFindDispatchEntry(const CCmdTarget* target, std::int32_t dispid);

// Offers target as the running object of progId (or, for a program started
// for one creator, under that creator's name), its calls run through invoker
// (default: the calling thread's message loop). FALSE with a message in the
// log when the name is taken or the runtime folder unusable. onLastRelease
// runs when the last client has gone.
BOOL AfxOleServe(CCmdTarget* target, const char* progId, ipc::UiInvoker invoker = nullptr,
                 std::function<void()> onLastRelease = nullptr);
void AfxOleRevokeAll();

// The class factory of an automation object: its ProgID, the class it makes
// and whether every creator gets a process of its own ("multi-instance",
// "single-use"). Factories are static objects of the program.
class COleObjectFactory {
 public:
  COleObjectFactory(const char* progId, const CRuntimeClass* objectClass, BOOL perCreator);
  ~COleObjectFactory();
  COleObjectFactory(const COleObjectFactory&) = delete;
  COleObjectFactory& operator=(const COleObjectFactory&) = delete;
  // Writes (or removes) every factory's registration with this program's path.
  static BOOL UpdateRegistryAll(BOOL unregister = FALSE);
  // Makes each factory's object and offers it; when the last client of an
  // object has gone (or none came within 30 s of the start) the program quits.
  static BOOL RegisterAll();
  static void RevokeAll();
  const char* m_progId;
  const CRuntimeClass* m_pClass;
  BOOL m_bPerCreator;
  CCmdTarget* m_pObject = nullptr;
};
