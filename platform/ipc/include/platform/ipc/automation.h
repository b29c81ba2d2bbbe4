// Automation across processes: running objects found by ProgID and calls by
// dispatch id.
//
// Server side: an ObjectServer listens on <runtime>/obj/<ProgID>; every
// connection is one reference held by a client. Each call is decoded on the
// server's I/O thread and handed through the UI invoker to the thread that
// runs the object, so calls run one at a time, in order, there; so do the
// connection and release events. Replies go back through the I/O thread, so
// a client that does not read never blocks the object.
//
// Client side: CDispatchDriver connects (GetActiveObject, CreateDispatch) and
// runs calls with InvokeHelper. Transport failures throw CDispatchException;
// the method's own long status is the return value.
//
// Arguments: long (32-bit), string (Shift-JIS bytes with their length),
// buffer (caller-allocated bytes with their capacity: the whole buffer goes
// in and comes back), long by reference, short by reference.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ipc {

enum class ArgType : std::uint8_t { Long = 1, String = 2, Buffer = 3, LongRef = 4, ShortRef = 5 };

constexpr std::size_t kMaxArgs = 64;
constexpr std::uint32_t kMaxStringBytes = 1u << 20;
constexpr std::uint32_t kMaxBufferBytes = 1u << 20;

// Transport and dispatch status of a call (not the method's own status).
enum DispStatus : std::int32_t {
  DISP_S_OK = 0,
  DISP_E_MEMBERNOTFOUND = static_cast<std::int32_t>(0x80020003u),  // unknown dispatch id
  DISP_E_TYPEMISMATCH = static_cast<std::int32_t>(0x80020005u),
  DISP_E_EXCEPTION = static_cast<std::int32_t>(0x80020009u),      // the method failed
  DISP_E_BADPARAMCOUNT = static_cast<std::int32_t>(0x8002000Eu),
  RPC_E_DISCONNECTED = static_cast<std::int32_t>(0x80010108u),    // no connection / server gone
  RPC_E_TIMEOUT = static_cast<std::int32_t>(0x8001011Fu),         // no answer within the call time-out
  RPC_E_PROTOCOL = static_cast<std::int32_t>(0x80010113u),        // malformed answer
  RPC_E_CANTCALLOUT = static_cast<std::int32_t>(0x8001010Du),     // a call on a connection this thread is waiting on
  REGDB_E_CLASSNOTREG = static_cast<std::int32_t>(0x80040154u),   // ProgID not registered
  CO_E_SERVER_EXEC_FAILURE = static_cast<std::int32_t>(0x80080005u),
};

// ---- server side ---------------------------------------------------------

struct CallArg {
  ArgType type = ArgType::Long;
  std::int32_t l = 0;       // Long, LongRef
  std::int16_t s = 0;       // ShortRef
  std::string bytes;        // String: the bytes; Buffer: exactly `capacity` bytes
};

// Raised by a handler (or by DispParams on a wrong argument) to answer with a
// dispatch status instead of a method status.
class DispatchFault : public std::runtime_error {
 public:
  explicit DispatchFault(std::int32_t code) : std::runtime_error("dispatch fault"), code_(code) {}
  std::int32_t code() const { return code_; }
 private:
  std::int32_t code_;
};

// The arguments of one call as the method sees them. Accessors check the
// position and type and raise DispatchFault otherwise.
class DispParams {
 public:
  std::size_t count() const { return args.size(); }
  ArgType type(std::size_t i) const;
  void expect(std::size_t n) const;              // exactly n arguments
  std::int32_t Long(std::size_t i) const;        // a Long, or the value of a LongRef
  std::string_view String(std::size_t i) const;
  char* Buffer(std::size_t i);                   // BufferCapacity(i) bytes
  std::uint32_t BufferCapacity(std::size_t i) const;
  std::int32_t& LongRef(std::size_t i);
  std::int16_t& ShortRef(std::size_t i);
  // A method that returns a string (BSTR) sets it here; it goes back with
  // the long status (at most kMaxStringBytes).
  void SetStringResult(std::string s) { stringResult = std::move(s); hasStringResult = true; }

  std::vector<CallArg> args;
  std::string stringResult;
  bool hasStringResult = false;
};

struct CallContext {
  std::uint32_t connection = 0;   // the client's connection, stable until its release
  std::int32_t dispid = 0;
};

// Returns the method's long status.
using DispatchHandler = std::function<std::int32_t(const CallContext&, DispParams&)>;
// Runs a task on the object's UI thread, in the order given. Must not run it
// inside the call (the I/O thread must not wait for the UI thread).
using UiInvoker = std::function<void(std::function<void()>)>;

// An invoker with its own thread, for objects without a message loop.
UiInvoker ownThreadInvoker();

class ObjectServer {
 public:
  ObjectServer();
  ~ObjectServer();   // revoke()
  ObjectServer(const ObjectServer&) = delete;
  ObjectServer& operator=(const ObjectServer&) = delete;

  // Set before registerActive.
  void setHandler(DispatchHandler h) { handler_ = std::move(h); }
  void setInvoker(UiInvoker inv) { invoker_ = std::move(inv); }
  // Run through the invoker: a client connected (a new reference), a client's
  // connection closed (released, or its process died), and the last
  // reference went (only after at least one client connected).
  std::function<void(std::uint32_t conn)> onConnect;
  std::function<void(std::uint32_t conn)> onRelease;
  std::function<void()> onLastRelease;

  // When no client has connected this long after registerActive, run
  // onLastRelease as if the last one had gone (a server started for a
  // client that died before connecting). 0, the default, waits for ever.
  void setFirstClientWait(int ms) { firstClientWaitMs_ = ms; }

  // Start listening as the running object of progId. false when the ProgID
  // is not valid, the runtime folder is unusable or another object of that
  // ProgID already listens.
  bool registerActive(std::string_view progId);
  // Why the last registerActive failed, as a phrase for a message.
  const std::string& error() const { return error_; }
  // Stop listening and close every connection.
  void revoke();

  std::size_t connectionCount() const;
  const std::string& path() const { return path_; }

  struct Impl;

 private:
  DispatchHandler handler_;
  UiInvoker invoker_;
  int firstClientWaitMs_ = 0;
  std::string path_;
  std::string error_;
  std::shared_ptr<Impl> impl_;
};

// ---- client side ---------------------------------------------------------

// A transport or dispatch failure of a call.
class CDispatchException : public std::runtime_error {
 public:
  CDispatchException(std::int32_t sc, const std::string& description)
      : std::runtime_error(description), m_scError(sc), m_strDescription(description) {}
  std::int32_t m_scError;
  std::string m_strDescription;
};

struct DispString {          // a string argument: bytes and their length
  const char* data;
  std::size_t len;
};
struct DispBuffer {          // a caller-allocated buffer: the server fills it
  char* data;
  std::uint32_t capacity;
};

struct ClientArg {
  ArgType type = ArgType::Long;
  std::int32_t l = 0;
  std::string_view str;
  char* buf = nullptr;
  std::uint32_t cap = 0;
  std::int32_t* lref = nullptr;
  std::int16_t* sref = nullptr;
};

inline ClientArg dispArg(std::int32_t v) { ClientArg a; a.type = ArgType::Long; a.l = v; return a; }
inline ClientArg dispArg(long v) { return dispArg(static_cast<std::int32_t>(v)); }
inline ClientArg dispArg(std::string_view s) { ClientArg a; a.type = ArgType::String; a.str = s; return a; }
inline ClientArg dispArg(const char* s) { return dispArg(std::string_view(s ? s : "")); }
inline ClientArg dispArg(const std::string& s) { return dispArg(std::string_view(s)); }
inline ClientArg dispArg(DispString s) { return dispArg(std::string_view(s.data, s.len)); }
inline ClientArg dispArg(DispBuffer b) { ClientArg a; a.type = ArgType::Buffer; a.buf = b.data; a.cap = b.capacity; return a; }
inline ClientArg dispArg(std::int32_t* p) { ClientArg a; a.type = ArgType::LongRef; a.lref = p; return a; }
inline ClientArg dispArg(std::int16_t* p) { ClientArg a; a.type = ArgType::ShortRef; a.sref = p; return a; }

// One connection to a running object: one reference. Calls on it run one at
// a time; closing it releases the reference.
class DispConnection {
 public:
  explicit DispConnection(int fd) : fd_(fd) {}
  ~DispConnection();
  DispConnection(const DispConnection&) = delete;
  DispConnection& operator=(const DispConnection&) = delete;
  // Throws CDispatchException on transport failure (and then closes). With
  // stringResult, the method's string result ("" when it gave none).
  std::int32_t invoke(std::int32_t dispid, std::vector<ClientArg>& args, int timeoutMs,
                      std::string* stringResult = nullptr);
  bool connected() const;
  void close();
 private:
  mutable std::mutex mu_;
  // The thread inside invoke: a message it serves while it waits must not
  // call on the same connection.
  std::atomic<std::thread::id> caller_{};
  int fd_;
  std::uint32_t nextCall_ = 1;
};

// Connect to the running object of progId; null when none listens.
std::shared_ptr<DispConnection> GetActiveObject(std::string_view progId, int timeoutMs = 2000);

class CDispatchDriver {
 public:
  CDispatchDriver() = default;
  ~CDispatchDriver();   // ReleaseDispatch when auto-release is on
  CDispatchDriver(const CDispatchDriver&) = delete;
  CDispatchDriver& operator=(const CDispatchDriver&) = delete;

  // Attach to the running object of progId, else start its registered
  // program with "/Automation" and wait (at most the start time-out) until
  // its object listens. false with *error set when that fails.
  bool CreateDispatch(std::string_view progId, std::string* error = nullptr,
                      std::int32_t* scode = nullptr);
  void AttachDispatch(std::shared_ptr<DispConnection> conn, bool autoRelease = true);
  std::shared_ptr<DispConnection> DetachDispatch();
  void ReleaseDispatch();
  bool IsAttached() const { return m_lpDispatch != nullptr; }

  // The transport time-out of one call (default 120000 ms; < 0 waits for ever).
  void SetCallTimeout(int ms) { callTimeoutMs_ = ms; }
  int GetCallTimeout() const { return callTimeoutMs_; }
  // How long CreateDispatch waits for a started program (default 10000 ms).
  void SetStartTimeout(int ms) { startTimeoutMs_ = ms; }

  // One call: the method's long status. Arguments: int32_t / long (Long),
  // const char* / std::string / DispString (String), DispBuffer (Buffer),
  // int32_t* (LongRef), int16_t* (ShortRef).
  template <class... A>
  std::int32_t InvokeHelper(std::int32_t dispid, A&&... a) {
    std::vector<ClientArg> args{dispArg(std::forward<A>(a))...};
    return Invoke(dispid, args);
  }
  std::int32_t Invoke(std::int32_t dispid, std::vector<ClientArg>& args, std::string* stringResult = nullptr);
  // A call of a method that returns a string (BSTR): that string.
  template <class... A>
  std::string InvokeString(std::int32_t dispid, A&&... a) {
    std::vector<ClientArg> args{dispArg(std::forward<A>(a))...};
    std::string out;
    Invoke(dispid, args, &out);
    return out;
  }

  std::shared_ptr<DispConnection> m_lpDispatch;
  bool m_bAutoRelease = true;

 private:
  int callTimeoutMs_ = 120000;
  int startTimeoutMs_ = 10000;
};

// ---- wire form of calls (shared by both sides and the tests) -------------

std::string encodeCall(std::uint32_t callId, std::int32_t dispid, const std::vector<ClientArg>& args);
// false on any malformed field; limits above apply.
bool decodeCall(std::string_view payload, std::uint32_t& callId, std::int32_t& dispid, DispParams& out);
std::string encodeReply(std::uint32_t callId, std::int32_t scode, std::int32_t status, const DispParams& p);
// Writes the by-reference values into args (and the string result, when the
// reply has one, into stringResult); false when the reply does not match the
// arguments. A reply without a string result has the form it always had.
bool decodeReply(std::string_view payload, std::uint32_t callId, std::int32_t& scode, std::int32_t& status,
                 std::vector<ClientArg>& args, std::string* stringResult = nullptr);

}  // namespace ipc
