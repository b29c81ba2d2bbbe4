/*
 * A client for a translation server reached through automation calls. The constructor finds,
 * starts or attaches to the server; Init then obtains the client id that most calls send first.
 * The wrappers pack their arguments and go through run, which turns a failed transport into a
 * status and detaches the driver. Results in buffers pass through the one area transfer_, which
 * each such call overwrites, so they are copied out before the wrapper returns.
 */
#include "editor_app/quillsrv.h"

#include <algorithm>
#include <optional>
#include <csignal>
#include <cstring>
#include <vector>

#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/wire.h"
#include "editor_app/messages.h"
#include "platform/fs.h"
#include "platform/ipc/automation.h"
#include "platform/ipc/runtime.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace editor {

using common::ServerDispid;
using D = ServerDispid;
using ipc::DispBuffer;

namespace {

constexpr LONG kDisconnected = common::kErrTranPartFailed;  // -112
constexpr LONG kTooSmall = common::kErrBufferTooSmall;       // -1002

// The capacity a caller's *len announces, within the transfer area.
std::uint32_t capacityOf(const LONG* len) {
  // A null, zero or negative length gives capacity 0, and one above kTransferBytes is cut to it.
  // No call can therefore offer more room than transfer_ has.
  if (!len || *len <= 0) return 0;
  return static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::size_t>(*len), kTransferBytes));
}

// The marks that cross: the caller's when they hold 0 to 32 marks (count x
// 6 + 2 bytes below 200), else none.
struct Marks {
  std::uint8_t bytes[kMarksBytes] = {};
  // The count sits in the first two bytes, little-endian: 32 marks take 194 bytes and pass, 33
  // take 200 and do not. The array starts zeroed, so null or refused marks cross as a count of 0.
  explicit Marks(const std::uint8_t* marks) {
    if (!marks) return;
    int size = common::getLE16(marks) * 6 + 2;
    if (size > 0 && size < static_cast<int>(kMarksBytes)) std::memcpy(bytes, marks, static_cast<std::size_t>(size));
  }
  // Points into this object, which must therefore live until the call is over.
  DispBuffer buffer() { return DispBuffer{reinterpret_cast<char*>(bytes), kMarksBytes}; }
};

}  // namespace

Quillsrv::Quillsrv() : Quillsrv(QuillsrvOptions{}) {}

Quillsrv::Quillsrv(const QuillsrvOptions& options)
    : driver_(std::make_unique<ipc::CDispatchDriver>()),
      transfer_(new char[kTransferBytes]()),
      options_(options) {
  // The time limit is set before connect, so it is in place for the first contact with the server.
  // A failed connection does not throw; callers ask IsConnected.
  driver_->SetCallTimeout(options_.callTimeoutMs);
  connect();
}

Quillsrv::~Quillsrv() {
  // Two separate blocks, since a destructor must not let an exception out and a failed End must
  // not keep the driver from being released.
  try {
    if (driver_ && driver_->IsAttached()) driver_->InvokeHelper(common::dispid(D::End), clientId_);
  } catch (...) {
    // The server is gone: nothing to end.
  }
  try {
    driver_.reset();
  } catch (...) {
  }
}

// Tries the cheap ways first: a running server, then two attempts to create one, then a fresh
// start of the program and one last attempt. The first failure that ends the search is kept in
// connectFailure_ and shown in a message box.
void Quillsrv::connect() {
  std::string clsid;
  unsigned fail = 0;
  // A result other than 0 means the server is not registered. Starting its program should register
  // it, so the lookup is repeated before anything is created.
  if (GetServerClsid(&clsid) != 0) {
    fail = StartServer();
    if (!fail && GetServerClsid(&clsid) != 0) fail = kMsgNoProgId;
  }
  if (!fail) {
    if (auto running = ipc::GetActiveObject(options_.progId)) driver_->AttachDispatch(running, true);
    for (int i = 0; i < 2 && !driver_->IsAttached(); ++i) driver_->CreateDispatch(options_.progId);
    if (!driver_->IsAttached()) {
      fail = StartServer();
      if (!fail && GetServerClsid(&clsid) != 0) fail = kMsgNoProgId;
      if (!fail && !driver_->CreateDispatch(options_.progId)) fail = kMsgNoCreate;
    }
  }
  if (fail) {
    connectFailure_ = fail;
    MessageBoxStop(fail);
  }
}

bool Quillsrv::IsConnected() const { return driver_ && driver_->IsAttached(); }

// Returns 0 when the server is registered. clsid may be null if only the status matters, and it is
// left alone on failure.
LONG Quillsrv::GetServerClsid(std::string* clsid) const {
  std::optional<std::string> path = ipc::registeredServer(options_.progId);
  if (!path) return ipc::REGDB_E_CLASSNOTREG;
  if (clsid) *clsid = *path;
  return 0;
}

// Runs the server program once and waits for it to end. Returns 0 or the number of a message; 0
// says only that the program ended in time, so callers look up the registration again afterwards.
unsigned Quillsrv::StartServer() {
  std::string dir = options_.programDir.empty() ? plat::selfDir() : options_.programDir;
  std::string path = plat::pathJoin(dir, options_.serverProgram);
  if (!plat::isRegularFile(path)) return kMsgNoServerFile;
  // A plain start registers the server and ends; hidden, it shows nothing.
  plat::ProcessOptions how;
  how.hidden = true;
  pid_t pid = plat::processStart(path, {}, how);
  if (pid <= 0) return kMsgNoProgId;
  int status = 0;
  // Any answer but 1 is treated as a program that did not end. It is killed, and the second wait,
  // of at most a second, collects the ended process.
  if (plat::processWait(pid, options_.startWaitMs, &status) != 1) {
    plat::processKill(pid, SIGKILL);
    plat::processWait(pid, 1000, &status);
    return kMsgNoProgId;
  }
  return 0;
}

void Quillsrv::SetCallTimeout(int ms) {
  // Kept in the options as well as passed on, so the two stay in step.
  options_.callTimeoutMs = ms;
  if (driver_) driver_->SetCallTimeout(ms);
}

namespace {

// Copies a result of n bytes from the transfer area into out (capacity cap).
LONG copyResult(LONG status, bool text, LONG n, std::uint32_t cap, const char* area, void* out) {
  // A failed status goes back unchanged with out untouched, and so does out when the result
  // exceeds the capacity. Text gets its zero inside the capacity: with room for 10, a result of 4
  // puts it at index 4, while a result of 10 loses its last byte to it.
  if (status < 0) return status;
  if (n < 0 || static_cast<std::uint32_t>(n) > cap) return kTooSmall;
  if (n > 0) std::memcpy(out, area, static_cast<std::size_t>(n));
  if (text && cap > 0) static_cast<char*>(out)[std::min<std::uint32_t>(static_cast<std::uint32_t>(n), cap - 1)] = 0;
  return status;
}

}  // namespace

// The arguments of one call.
struct Quillsrv::Call {
  // In the order the server expects them; bufferCall and fetchInTwo append theirs at the end.
  std::vector<ipc::ClientArg> args;
  template <class... A>
  explicit Call(A&&... a) : args{ipc::dispArg(std::forward<A>(a))...} {}
};

// One call; a transport failure marks the client disconnected.
LONG Quillsrv::run(int dispid, Call& call) {
  // Without a connection the answer is -112 and nothing is sent. An exception during a call
  // detaches the driver, so IsConnected turns false and later calls end here at once; run makes no
  // attempt to connect again.
  if (!driver_ || !driver_->IsAttached()) return kDisconnected;
  try {
    return driver_->Invoke(dispid, call.args);
  } catch (const std::exception&) {
    try {
      driver_->DetachDispatch();
    } catch (...) {
    }
    return kDisconnected;
  }
}

template <class... A>
LONG Quillsrv::invoke(int dispid, A&&... args) {
  Call c(std::forward<A>(args)...);
  return run(dispid, c);
}

// A call whose last two arguments are len and the output buffer: the
// transfer area sized by *len, the result copied into out. With value, the
// value is returned on success.
LONG Quillsrv::bufferCall(int dispid, bool text, LONG* len, void* out, LONG* value, Call& call) {
  // Checked before anything else because both the capacity and the result length go through this
  // pointer.
  if (!len) return common::kErrBadArgument;
  std::uint32_t cap = capacityOf(len);
  // The area still holds the previous call's result. Clearing the offered part keeps old bytes out
  // of this one.
  std::memset(transfer_.get(), 0, cap);
  call.args.push_back(ipc::dispArg(len));
  call.args.push_back(ipc::dispArg(DispBuffer{transfer_.get(), cap}));
  LONG r = run(dispid, call);
  // cap was taken before the call; by now *len is the length the server reported, and copyResult
  // compares the two.
  r = copyResult(r, text, *len, cap, transfer_.get(), out);
  // A null value, or a failed call, gives the status instead.
  return r >= 0 && value ? *value : r;
}

// ---- plain wrappers ---------------------------------------------------------

#define QS_ID(m) common::dispid(D::m)

// These wrappers send the client id first and return the server's status as it is. Pointer
// arguments are handed on directly, so results arrive in the caller's variables.
LONG Quillsrv::Lock() { return invoke(QS_ID(Lock), clientId_); }
LONG Quillsrv::UnLock() { return invoke(QS_ID(UnLock), clientId_); }
LONG Quillsrv::End() { return invoke(QS_ID(End), clientId_); }
LONG Quillsrv::SetTemplate(const char* unused, const char* templ) {
  return invoke(QS_ID(SetTemplate), clientId_, unused, templ);
}
LONG Quillsrv::SetTran(LONG a) { return invoke(QS_ID(SetTran), clientId_, a); }
LONG Quillsrv::SetWord(LONG word, LONG index) { return invoke(QS_ID(SetWord), clientId_, word, index); }
LONG Quillsrv::SetHinShi(LONG word, LONG index) { return invoke(QS_ID(SetHinShi), clientId_, word, index); }
LONG Quillsrv::SetInfl(LONG word, LONG index) { return invoke(QS_ID(SetInfl), clientId_, word, index); }
LONG Quillsrv::SetLearn(LONG flag) { return invoke(QS_ID(SetLearn), clientId_, flag); }
LONG Quillsrv::SetDictName(const char* spec, LONG apply) { return invoke(QS_ID(SetDictName), clientId_, spec, apply); }
LONG Quillsrv::DelLearn(const char* word) { return invoke(QS_ID(DelLearn), clientId_, word); }
LONG Quillsrv::LearnDicReady(LONG* ready) { return invoke(QS_ID(LearnDicReady), clientId_, ready); }
LONG Quillsrv::SearchUnreg(const char* text, LONG* a, LONG* b) {
  return invoke(QS_ID(SearchUnreg), clientId_, text, a, b);
}
LONG Quillsrv::ClearCache() { return invoke(QS_ID(ClearCache), clientId_); }
LONG Quillsrv::StartPart(const char* text) { return invoke(QS_ID(StartPart), clientId_, text); }
LONG Quillsrv::EndPart() { return invoke(QS_ID(EndPart), clientId_); }
LONG Quillsrv::TranPart(LONG start, LONG end) { return invoke(QS_ID(TranPart), clientId_, start, end); }
LONG Quillsrv::ChangePart(LONG handle, const char* english) {
  return invoke(QS_ID(ChangePart), clientId_, handle, english);
}
LONG Quillsrv::SetWordPart(LONG handle, LONG word, LONG index) {
  return invoke(QS_ID(SetWordPart), clientId_, handle, word, index);
}
LONG Quillsrv::SetHinShiPart(LONG handle, LONG word, LONG index) {
  return invoke(QS_ID(SetHinShiPart), clientId_, handle, word, index);
}
LONG Quillsrv::SetInflPart(LONG handle, LONG word, LONG index) {
  return invoke(QS_ID(SetInflPart), clientId_, handle, word, index);
}
LONG Quillsrv::DeletePart(LONG handle) { return invoke(QS_ID(DeletePart), clientId_, handle); }
LONG Quillsrv::IgnorePart(LONG handle) { return invoke(QS_ID(IgnorePart), clientId_, handle); }
LONG Quillsrv::UsePart(LONG handle) { return invoke(QS_ID(UsePart), clientId_, handle); }
LONG Quillsrv::InitBlock(const char* text, std::int16_t* value, LONG a) {
  return invoke(QS_ID(InitBlock), clientId_, text, value, a);
}
LONG Quillsrv::TermBlock() { return invoke(QS_ID(TermBlock), clientId_); }
LONG Quillsrv::SetWordBlock(LONG word, LONG index) { return invoke(QS_ID(SetWordBlock), clientId_, word, index); }
LONG Quillsrv::SetHinShiBlock(LONG word, LONG index) {
  return invoke(QS_ID(SetHinShiBlock), clientId_, word, index);
}
LONG Quillsrv::DelDict(const char* headword) { return invoke(QS_ID(DelDict), clientId_, headword); }
LONG Quillsrv::TranslateHTML(const char* a, const char* b, const char* c, LONG d) {
  return invoke(QS_ID(TranslateHTML), clientId_, a, b, c, d);
}
LONG Quillsrv::SetMode(const char* modeSpec) { return invoke(QS_ID(SetMode), clientId_, modeSpec); }
LONG Quillsrv::GetUserDicFD(LONG* fd) { return invoke(QS_ID(GetUserDicFD), clientId_, fd); }
LONG Quillsrv::TranStop() { return invoke(QS_ID(TranStop), clientId_); }
// No client id goes with this call, nor with EdtToText, Version and GetDictCode.
LONG Quillsrv::IsBusy() { return invoke(QS_ID(IsBusy)); }
LONG Quillsrv::GetDicKind(const char* path) { return invoke(QS_ID(GetDicKind), clientId_, path); }
LONG Quillsrv::ChgSysFt(const char* font) { return invoke(QS_ID(ChgSysFt), clientId_, font); }
LONG Quillsrv::EdtToText(const char* kind, const char* path) { return invoke(QS_ID(EdtToText), kind, path); }

LONG Quillsrv::CanLearn(LONG* value) {
  // The local takes the answer, so the caller may pass null and still get it as the return value.
  // A negative return is a status; *value is then whatever the call left in v, 0 if it wrote
  // nothing. AddPart works the same way.
  LONG v = 0;
  LONG r = invoke(QS_ID(CanLearn), clientId_, &v);
  if (value) *value = v;
  return r >= 0 ? v : r;
}

LONG Quillsrv::AddPart(LONG start, LONG end, LONG* value) {
  LONG v = 0;
  LONG r = invoke(QS_ID(AddPart), clientId_, start, end, &v);
  if (value) *value = v;
  return r >= 0 ? v : r;
}

LONG Quillsrv::Init(const char* folder, LONG timeOut) {
  // One variable carries the value both ways: the present id goes in and the new one comes back.
  // The member changes only on success, so a failed Init keeps the id that later calls send.
  LONG io = clientId_;  // 0 goes in as the notification window
  LONG r = invoke(QS_ID(Init), folder, timeOut, &io);
  if (r >= 0) clientId_ = io;
  return r;
}

LONG Quillsrv::SetClientWnd(LONG window, LONG* previous) {
  // The window goes in and the former one comes back in the same variable. *previous is written
  // only when the status is exactly 0.
  LONG w = window;
  LONG r = invoke(QS_ID(SetClientWnd), clientId_, &w);
  if (r == 0 && previous) *previous = w;
  return r;
}

// ---- buffer wrappers -----------------------------------------------------------

LONG Quillsrv::GetEquiv(LONG kind, LONG position, LONG* value, LONG* len, char* out) {
  // The call needs a name because bufferCall adds two more arguments to it. value is passed twice:
  // here for the server to fill, and below so that its content becomes the return value.
  Call c(clientId_, kind, position, value);
  return bufferCall(QS_ID(GetEquiv), false, len, out, value, c);
}
LONG Quillsrv::GetWord(LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, word, value);
  return bufferCall(QS_ID(GetWord), false, len, out, value, c);
}
LONG Quillsrv::GetHinShi(LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, word, value);
  return bufferCall(QS_ID(GetHinShi), false, len, out, value, c);
}
LONG Quillsrv::GetInfl(LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, word, value);
  return bufferCall(QS_ID(GetInfl), false, len, out, value, c);
}
LONG Quillsrv::GetTrnTxt(LONG* len, char* out) {
  Call c(clientId_);
  // true asks for a terminating zero. The wrappers that pass false return plain bytes, and their
  // callers must go by *len.
  return bufferCall(QS_ID(GetTrnTxt), true, len, out, nullptr, c);
}
LONG Quillsrv::GetPart(LONG handle, LONG* len, char* out) {
  Call c(clientId_, handle);
  return bufferCall(QS_ID(GetPart), true, len, out, nullptr, c);
}
LONG Quillsrv::GetEquivPart(LONG handle, LONG kind, LONG position, LONG* value, LONG* len, char* out) {
  Call c(clientId_, handle, kind, position, value);
  return bufferCall(QS_ID(GetEquivPart), false, len, out, value, c);
}
LONG Quillsrv::GetWordPart(LONG handle, LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, handle, word, value);
  return bufferCall(QS_ID(GetWordPart), false, len, out, value, c);
}
LONG Quillsrv::GetHinShiPart(LONG handle, LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, handle, word, value);
  return bufferCall(QS_ID(GetHinShiPart), false, len, out, value, c);
}
LONG Quillsrv::TranBlock(LONG block, LONG* len, char* out) {
  Call c(clientId_, block);
  return bufferCall(QS_ID(TranBlock), true, len, out, nullptr, c);
}
LONG Quillsrv::GetEquivBlock(LONG kind, LONG position, LONG* value, LONG* len, char* out) {
  Call c(clientId_, kind, position, value);
  return bufferCall(QS_ID(GetEquivBlock), false, len, out, value, c);
}
LONG Quillsrv::GetWordBlock(LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, word, value);
  return bufferCall(QS_ID(GetWordBlock), false, len, out, value, c);
}
LONG Quillsrv::GetTextBlock(LONG* len, char* out) {
  Call c(clientId_);
  return bufferCall(QS_ID(GetTextBlock), true, len, out, nullptr, c);
}
LONG Quillsrv::GetHinShiBlock(LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, word, value);
  return bufferCall(QS_ID(GetHinShiBlock), false, len, out, value, c);
}
LONG Quillsrv::ReferDict(const char* headword, LONG* len, std::uint8_t* out) {
  Call c(clientId_, headword);
  return bufferCall(QS_ID(ReferDict), false, len, out, nullptr, c);
}
LONG Quillsrv::Version(LONG* len, char* out) {
  Call c;
  return bufferCall(QS_ID(Version), true, len, out, nullptr, c);
}
LONG Quillsrv::GetInflPart(LONG handle, LONG word, LONG* value, LONG* len, char* out) {
  Call c(clientId_, handle, word, value);
  return bufferCall(QS_ID(GetInflPart), false, len, out, value, c);
}
LONG Quillsrv::GetSegAndOrg(const char* text, LONG* value, LONG* len, char* out) {
  Call c(clientId_, text, value);
  // The status is returned here, not the value, which the caller finds in *value. GetSegKeys does
  // the same with count.
  return bufferCall(QS_ID(GetSegAndOrg), false, len, out, nullptr, c);
}
LONG Quillsrv::GetSegKeys(LONG kind, const char* text, LONG* count, LONG* len, char* out) {
  Call c(clientId_, kind, text, count);
  return bufferCall(QS_ID(GetSegKeys), false, len, out, nullptr, c);
}
LONG Quillsrv::GetConjList(const char* kinds, const char* word, LONG* len, char* out) {
  Call c(clientId_, kinds, word);
  return bufferCall(QS_ID(GetConjList), false, len, out, nullptr, c);
}
LONG Quillsrv::GetDictCode(LONG* len, char* out) {
  Call c;
  return bufferCall(QS_ID(GetDictCode), true, len, out, nullptr, c);
}

// ---- wrappers of their own ------------------------------------------------------------

LONG Quillsrv::TranslateSimple(LONG mode, const char* text, LONG* len, char* result, const std::uint8_t* marks,
                               LONG completion) {
  if (!len) return common::kErrBadArgument;
  Marks m(marks);
  std::uint32_t cap = capacityOf(len);
  // Both a client id and a completion are needed for the delayed answer. With an id of 0 the call
  // falls through to the waiting form and sends 0 as completion.
  if (clientId_ != 0 && completion != 0) {
    // The answer comes at once; the text later, with GetTranData.
    char dummy[8] = "dumy";
    LONG r = invoke(QS_ID(TranslateSimple), clientId_, mode, text, len, DispBuffer{dummy, sizeof dummy},
                    m.buffer(), completion);
    // Emptied so that the caller does not take the buffer's old content for the translation.
    if (r >= 0 && result && cap > 0) result[0] = 0;
    return r;
  }
  std::memset(transfer_.get(), 0, cap);
  LONG r = invoke(QS_ID(TranslateSimple), clientId_, mode, text, len, DispBuffer{transfer_.get(), cap}, m.buffer(),
                  LONG{0});
  return copyResult(r, true, *len, cap, transfer_.get(), result);
}

// Works like the waiting form of TranslateSimple. The return value is the status; value is filled
// by the call itself.
LONG Quillsrv::Translate(LONG a, LONG b, const char* text, LONG* value, LONG* len, char* result,
                         const std::uint8_t* marks) {
  if (!len) return common::kErrBadArgument;
  Marks m(marks);
  std::uint32_t cap = capacityOf(len);
  std::memset(transfer_.get(), 0, cap);
  LONG r = invoke(QS_ID(Translate), clientId_, a, b, text, value, len, DispBuffer{transfer_.get(), cap}, m.buffer());
  return copyResult(r, true, *len, cap, transfer_.get(), result);
}

LONG Quillsrv::SetInfo(const char* text, const char* english, LONG len, std::uint8_t* info,
                       const std::uint8_t* marks, const std::uint8_t* marks2) {
  // Tested before the copy, since a larger length would run past the end of transfer_. A length of
  // 0 is allowed, and info may then be null.
  if (len < 0 || static_cast<std::size_t>(len) > kTransferBytes || (len > 0 && !info)) return kTooSmall;
  Marks m(marks), m2(marks2);
  auto n = static_cast<std::uint32_t>(len);
  if (n) std::memcpy(transfer_.get(), info, n);
  LONG r = invoke(QS_ID(SetInfo), clientId_, text, english, len, DispBuffer{transfer_.get(), n}, m.buffer(),
                  m2.buffer());
  // info is input and output in one: the server's bytes replace the caller's at the same length,
  // but only on success.
  if (r >= 0 && n) std::memcpy(info, transfer_.get(), n);
  return r;
}

namespace {

// The capacity of the first try of a two-step fetch.
std::uint32_t firstTry(std::uint32_t cap) { return std::min<std::uint32_t>(cap, kFirstFetchBytes); }

}  // namespace

// GetInfo and GetTranData: a first try of at most 1,024 bytes; when the
// result is larger (-1002), once more with the caller's whole room. *used
// is the capacity of the call that answered.
LONG Quillsrv::fetchInTwo(int dispid, LONG* len, std::uint8_t* marks, std::uint32_t* used) {
  // Each try overwrites *len, so the caller's figure is saved and put back before the second one.
  const LONG asked = *len;
  const std::uint32_t cap = capacityOf(len);
  LONG r = 0;
  // A capacity of 5000 is tried with 1024 and then 5000. With 600 both rooms are 600, and the test
  // at the end of the loop stops after the first.
  for (std::uint32_t room : {firstTry(cap), cap}) {
    *used = room;
    *len = asked;
    std::memset(transfer_.get(), 0, room);
    // Built anew for each try, as the buffer argument carries the new room.
    Call c(clientId_, len, DispBuffer{transfer_.get(), room});
    if (marks) c.args.push_back(ipc::dispArg(DispBuffer{reinterpret_cast<char*>(marks), kMarksBytes}));
    r = run(dispid, c);
    if (r != kTooSmall || room == cap) break;
  }
  return r;
}

LONG Quillsrv::GetInfo(LONG* len, std::uint8_t* info, std::uint8_t* marks) {
  if (!len) return common::kErrBadArgument;
  // A local array takes the server's marks, so the caller's are untouched when the call fails.
  // With marks null, a count of 0 goes in and the answer is dropped.
  std::uint8_t mk[kMarksBytes] = {};
  if (marks) std::memcpy(mk, marks, 2);  // only the count goes in
  std::uint32_t used = 0;
  LONG r = fetchInTwo(QS_ID(GetInfo), len, mk, &used);
  // The check is against used, the room of the try that answered, because only that much of the
  // area was offered to the server.
  r = copyResult(r, false, *len, used, transfer_.get(), info);
  if (r >= 0 && marks) {
    // Only the bytes in use are copied back: 3 marks take 3 * 6 + 2 = 20. A size that does not fit
    // leaves the caller's marks as they were.
    int size = common::getLE16(mk) * 6 + 2;
    if (size > 0 && size < static_cast<int>(kMarksBytes)) std::memcpy(marks, mk, static_cast<std::size_t>(size));
  }
  return r;
}

LONG Quillsrv::GetTranData(LONG* len, char* out) {
  if (!len) return common::kErrBadArgument;
  // The server keeps a finished result until a buffer large enough takes it.
  std::uint32_t used = 0;
  LONG r = fetchInTwo(QS_ID(GetTranData), len, nullptr, &used);
  return copyResult(r, true, *len, used, transfer_.get(), out);
}

LONG Quillsrv::GetDict(const char* headword, LONG* len, std::uint8_t* out) {
  if (!len) return common::kErrBadArgument;
  std::uint32_t cap = capacityOf(len);
  std::memset(transfer_.get(), 0, cap);
  LONG r = invoke(QS_ID(GetDict), clientId_, headword, len, DispBuffer{transfer_.get(), cap});
  // Without an answer *len is still the caller's own figure, and copying by it would fill out with
  // zeros.
  if (r == kDisconnected) return r;
  // The image of a headword that is not registered comes with its status.
  LONG copied = copyResult(0, false, *len, cap, transfer_.get(), out);
  // The server's own negative status comes before a copy error, which is reported only when the
  // call itself succeeded. The 0 given to copyResult above is what lets the image through despite
  // such a status.
  return copied < 0 && r >= 0 ? copied : r;
}

// GetDictTop and GetDictNext: the caller's key goes in zero-terminated and
// the server's comes back on success.
LONG Quillsrv::dictKey(int dispid, char* key, LONG* len, char* out) {
  if (!len || !key) return common::kErrBadArgument;
  char k[kDictKeyBytes] = {};
  // At most kDictKeyBytes - 1 bytes are taken, and the zeroed array supplies the terminator. A
  // longer key is cut.
  std::memcpy(k, key, strnlen(key, kDictKeyBytes - 1));
  Call c(clientId_, DispBuffer{k, kDictKeyBytes});
  LONG r = bufferCall(dispid, false, len, out, nullptr, c);
  // The key coming back may be longer than the one sent, so the caller's buffer needs room for
  // kDictKeyBytes. After a failure the key is unchanged and can be used again.
  if (r >= 0) {
    std::size_t n = strnlen(k, kDictKeyBytes - 1);
    std::memcpy(key, k, n);
    key[n] = 0;
  }
  return r;
}

LONG Quillsrv::GetDictTop(char* key, LONG* len, char* out) { return dictKey(QS_ID(GetDictTop), key, len, out); }
LONG Quillsrv::GetDictNext(char* key, LONG* len, char* out) { return dictKey(QS_ID(GetDictNext), key, len, out); }

LONG Quillsrv::SetDict(const char* headword, const std::uint8_t* image, LONG size) {
  if (size < 0 || static_cast<std::size_t>(size) > kTransferBytes || (size > 0 && !image)) return kTooSmall;
  auto n = static_cast<std::uint32_t>(size);
  if (n) std::memcpy(transfer_.get(), image, n);
  // The size goes in through a pointer to a local, so a figure the server writes there does not
  // reach the caller.
  LONG s = size;
  return invoke(QS_ID(SetDict), clientId_, headword, DispBuffer{transfer_.get(), n}, &s);
}

LONG Quillsrv::SeparateSentence(char* text, LONG room, LONG* len) {
  if (!len || !text) return common::kErrBadArgument;
  // text is read and then overwritten with the result; room is its capacity, while *len is the
  // input length before the call and the result length after it.
  std::uint32_t cap = capacityOf(&room);
  // Keeps the input between 0 and the capacity: with room 100 and *len 150, 100 bytes go in. The
  // memset after the copy then has cap - in bytes to clear, which cannot be negative.
  LONG in = std::clamp<LONG>(*len, 0, static_cast<LONG>(cap));
  std::memcpy(transfer_.get(), text, static_cast<std::size_t>(in));
  std::memset(transfer_.get() + in, 0, cap - static_cast<std::uint32_t>(in));
  *len = in;
  LONG r = invoke(QS_ID(SeparateSentence), clientId_, DispBuffer{transfer_.get(), cap}, static_cast<LONG>(cap), len);
  // No zero is added after the result, so the caller has to use *len.
  return copyResult(r, false, *len, cap, transfer_.get(), text);
}

#undef QS_ID

}  // namespace editor
