// CBrindosrvDoc: the translation server's automation object. It multiplexes
// the one engine among up to 128 clients (each with a ClientSlot holding its
// dictionary list, mode, last text and translation information), runs the
// client gate before the engine is reached, and hands asynchronous
// translations to one worker thread.
//
// Client ids belong to the connection that got them from Init: any other
// connection naming them gets -1001, and a connection that closes ends its
// clients.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/automation.h"
#include "platform/thread.h"
#include "platform/ui/window.h"
#include "textlib/sentence.h"

namespace server {

constexpr int kMaxClients = 128;
constexpr std::size_t kExchangeBytes = 65536;
constexpr std::size_t kSavedBlockBytes = 10240;
constexpr int kDefaultTimeOutMs = 10000;
constexpr int kBusyGraceMs = 4000;  // a result nobody fetches blocks this long past the time-out
// The longest time-out: the busy deadline (time-out + grace) must stay a
// positive 32-bit count of milliseconds.
constexpr int kMaxTimeOutMs = 0x7FFFFFFF - kBusyGraceMs;

struct ServerState {
  std::atomic<int> busy{0};
  std::atomic<int> stopRequest{0};
  std::atomic<int> currentClient{0};
  std::atomic<int> notifyCommand{0};
  std::atomic<std::uint32_t> startTick{0};
  std::atomic<int> timeOut{kDefaultTimeOutMs};
  int maxClients = kMaxClients;
  int clientCount = 0;
};

struct ClientSlot {
  bool inUse = false;
  int hasTranslation = 0;
  int id = 0;
  HWND clientWnd = 0;
  int savedBlockLength = 0;
  std::string dictList;
  std::string mode;
  std::string lastText;
  std::string lastEnglish;
  std::vector<std::uint8_t> savedBlock;  // kSavedBlockBytes while in use
  std::uint8_t inputMarks[200] = {};
  std::uint8_t savedMarks[200] = {};
  std::uint32_t connection = 0;  // the connection that registered the client
  textlib::ShapeState shape;
};

class CBrindosrvDoc {
 public:
  CBrindosrvDoc();
  ~CBrindosrvDoc();
  CBrindosrvDoc(const CBrindosrvDoc&) = delete;
  CBrindosrvDoc& operator=(const CBrindosrvDoc&) = delete;

  // One automation call, on the UI thread.
  std::int32_t Dispatch(const ipc::CallContext& ctx, ipc::DispParams& p);
  // A client connection went away: its clients end.
  void ConnectionClosed(std::uint32_t connection);

  int CheckAbort();
  int ClientCount() const { return state_.clientCount; }

 private:
  struct TranRequest {
    std::atomic<int> result{0};
    std::atomic<int> mode{0};
    std::atomic<int> length{0};
    std::atomic<int> client{0};
    std::atomic<HWND> window{0};
    std::uint8_t marks[200] = {};
  };

  int checkOwner(const ipc::CallContext& ctx, int id) const;
  ClientSlot& slot(int id) { return slots_[id - 1]; }
  // The client gate. replacesTranslation: the call makes a new translation,
  // so the caller's saved one is not re-created by the switch.
  int SelectClient(int id, bool replacesTranslation = false);
  void SaveClientState(int id);
  // Re-applies the caller's dictionary list and mode and, with replay, its
  // translation from the saved English and information block.
  int RestoreClientState(int id, bool replay);
  bool engineIdle();
  void StampTime();
  bool TimeElapsedOver(std::uint32_t ms) const;

  int Init(const ipc::CallContext& ctx, const std::string& folder, int timeOut, std::int32_t* wndId);
  int End(int id);
  int TranslateSimple(int id, int mode, const std::string& text, std::int32_t* length, char* english,
                      std::size_t cap, const std::uint8_t* marks, int notify);
  int GetTranData(int id, std::int32_t* length, char* english, std::size_t cap);
  int TranStop(int id);
  int GetInfo(int id, std::int32_t* length, std::uint8_t* block, std::size_t cap, std::uint8_t* marks,
              std::size_t marksCap);
  int SetDictName(int id, const std::string& list, int apply);
  int SetMode(int id, const std::string& mode);
  void TranThreadProc();
  void postCompletion(HWND wnd);

  ServerState state_;
  ClientSlot slots_[kMaxClients];
  std::unique_ptr<char[]> input_;
  std::unique_ptr<char[]> output_;
  TranRequest request_;
  std::atomic<bool> workerInside_{false};  // set at hand-over, cleared by the worker before it posts
  bool engineOpen_ = false;
  std::unique_ptr<plat::ParkedWorker> worker_;
};

// The object of this process (for the abort poll); null when none exists.
CBrindosrvDoc* theServerDoc();

}  // namespace server
