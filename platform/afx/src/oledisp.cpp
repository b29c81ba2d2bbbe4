// Dispatch maps served over the platform's automation transport, and BSTRs.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/afx/afxdisp.h"
#include "platform/ipc/runtime.h"
#include "platform/paths.h"
#include "platform/ui/window.h"

namespace {

// A BSTR is its bytes with a NUL, after a 32-bit length.
constexpr std::size_t kHeader = sizeof(std::uint32_t);

// A static inside a function exists from its first use on, so factories that are static objects in
// other sources can register from their constructors in any order.
std::vector<COleObjectFactory*>& factories() {
  static auto* v = new std::vector<COleObjectFactory*>;
  return *v;
}

// Owns the running servers; taking one out of the list destroys it.
std::vector<std::unique_ptr<ipc::ObjectServer>>& servers() {
  static auto* v = new std::vector<std::unique_ptr<ipc::ObjectServer>>;
  return *v;
}

}  // namespace

BSTR SysAllocStringLen(const char* s, UINT len) {
  // "abc" takes 4 + 3 + 1 = 8 bytes and the caller gets the address of byte 4. The length leaves
  // out the final NUL, so the text may hold NULs of its own. A null s gives len zero bytes to be
  // filled in later.
  char* block = static_cast<char*>(std::malloc(kHeader + len + 1));
  if (!block) return nullptr;
  std::uint32_t n = len;
  std::memcpy(block, &n, kHeader);
  if (s && len) std::memcpy(block + kHeader, s, len);
  else std::memset(block + kHeader, 0, len);
  block[kHeader + len] = '\0';
  return block + kHeader;
}

UINT SysStringLen(BSTR b) {
  if (!b) return 0;
  std::uint32_t n;
  std::memcpy(&n, b - kHeader, kHeader);
  return n;
}

void SysFreeString(BSTR b) {
  // The allocation begins at the length, ahead of the text, so a BSTR must not be passed to free
  // directly.
  if (b) std::free(b - kHeader);
}

// Ids start at 1. With two entries in the base map and three in the derived one, id 3 is the first
// derived entry, so adding an entry to a base class shifts the ids after it.
const AFX_DISPMAP_ENTRY* AfxFindDispatchEntry(const CCmdTarget* target, std::int32_t dispid) {
  if (!target || dispid < 1) return nullptr;
  // The maps from the base class down: ids count across them in that order.
  std::vector<const AFX_DISPMAP*> chain;
  for (const AFX_DISPMAP* m = target->GetDispatchMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
    chain.insert(chain.begin(), m);
  std::int32_t id = 0;
  for (const AFX_DISPMAP* m : chain)
    for (const AFX_DISPMAP_ENTRY* e = m->lpEntries; e->pfn; ++e)
      if (++id == dispid) return e;
  return nullptr;
}

BOOL AfxOleServe(CCmdTarget* target, const char* progId, ipc::UiInvoker invoker, std::function<void()> onLastRelease) {
  if (!target || !progId) return FALSE;
  auto server = std::make_unique<ipc::ObjectServer>();
  // The handler keeps the bare pointer, so target must outlive the server.
  server->setHandler([target](const ipc::CallContext& c, ipc::DispParams& p) -> std::int32_t {
    const AFX_DISPMAP_ENTRY* e = AfxFindDispatchEntry(target, c.dispid);
    if (!e) throw ipc::DispatchFault(ipc::DISP_E_MEMBERNOTFOUND);
    return e->pfn(target, p);
  });
  server->setInvoker(invoker ? std::move(invoker) : ui::currentThreadInvoker());
  if (onLastRelease) server->onLastRelease = std::move(onLastRelease);
  server->setFirstClientWait(30000);
  // Handler and invoker are set before this, because clients can call once the object is
  // registered. On failure the server is destroyed on return.
  if (!server->registerActive(progId)) {
    AfxLog("automation object %s not offered: %s", progId, server->error().c_str());
    return FALSE;
  }
  servers().push_back(std::move(server));
  return TRUE;
}

void AfxOleRevokeAll() { servers().clear(); }

// ---- class factories ---------------------------------------------------------------

COleObjectFactory::COleObjectFactory(const char* progId, const CRuntimeClass* objectClass, BOOL perCreator)
    : m_progId(progId), m_pClass(objectClass), m_bPerCreator(perCreator) {
  factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory() { std::erase(factories(), this); }

// A failure does not stop the loop: the remaining factories are still handled and the result is
// FALSE.
BOOL COleObjectFactory::UpdateRegistryAll(BOOL unregister) {
  BOOL ok = TRUE;
  std::string exe = plat::selfExePath();
  for (COleObjectFactory* f : factories()) {
    bool done = unregister ? ipc::unregisterServer(f->m_progId) : ipc::registerServer(f->m_progId, exe, f->m_bPerCreator);
    if (!done) {
      AfxLog("%s of %s failed", unregister ? "unregistration" : "registration", f->m_progId);
      ok = FALSE;
    }
  }
  return ok;
}

BOOL COleObjectFactory::RegisterAll() {
  BOOL ok = TRUE;
  for (COleObjectFactory* f : factories()) {
    if (!f->m_pObject) {
      CObject* o = f->m_pClass ? f->m_pClass->CreateObject() : nullptr;
      // Null when the class made nothing or made something other than a CCmdTarget; that object is
      // then deleted here.
      f->m_pObject = dynamic_cast<CCmdTarget*>(o);
      if (!f->m_pObject) {
        delete o;
        AfxLog("the factory of %s cannot make its object", f->m_progId);
        ok = FALSE;
        continue;
      }
    }
    // When the last client lets go of the object, the program is asked to quit.
    if (!AfxOleServe(f->m_pObject, f->m_progId, nullptr, [] { PostQuitMessage(0); })) ok = FALSE;
  }
  return ok;
}

void COleObjectFactory::RevokeAll() {
  // The servers go first, since their handlers still point at the objects deleted below. Clearing
  // m_pObject lets a later RegisterAll make new ones.
  AfxOleRevokeAll();
  for (COleObjectFactory* f : factories()) {
    delete f->m_pObject;
    f->m_pObject = nullptr;
  }
}
