/*
 * Shares one engine among several clients and runs translations either on the calling thread or on
 * a parked worker. Dispatch checks the call and its owner, then SelectClient saves the previous
 * client's work, restores the new one's and lets the call through to the QS layer. For a worker
 * request, TranslateSimple fills request_, the worker posts a completion message and GetTranData
 * collects the result. busy covers the time until collection, while workerInside_ covers the time
 * the worker may be in the engine. A client must call Init first and keep to the connection it
 * used.
 */
#include "server/srvdoc.h"

#include <algorithm>
#include <cstring>

#include "common/dict_spec.h"
#include "common/dispid.h"
#include "common/error_codes.h"
#include "common/range_marks.h"
#include "server/qs.h"
#include "server/service.h"
#include "textlib/server_sentence.h"

namespace server {

using namespace common;
using D = ServerDispid;

namespace {

// Lets the free CheckAbort function find the document without being handed a pointer; null while
// no document exists.
std::atomic<CBrindosrvDoc*> g_doc{nullptr};

// Ten tries of 100 ms give a worker that is not yet parked about one second to become ready.
constexpr int kResumeRetries = 10;
constexpr int kResumeRetryMs = 100;

// Arguments each method takes, by dispatch id.
constexpr int kArgCount[kServerMethodCount + 1] = {
    0,
    1, 1, 1, 0, 3, 7, 8, 2, 7, 4,   // 1-10
    6, 5, 3, 5, 3, 5, 3, 3, 2, 2,   // 11-20
    3, 2, 2, 4, 1, 2, 1, 3, 4, 3,   // 21-30
    7, 6, 4, 6, 4, 4, 2, 2, 2, 4,   // 31-40
    1, 4, 6, 5, 3, 3, 5, 3, 2, 4,   // 41-50
    4, 4, 4, 5, 2, 2, 2, 4, 6, 5,   // 51-60
    6, 5, 3, 3, 4, 1, 3, 0, 2, 4,   // 61-70
    2, 2, 2};

// A caller's marks buffer as the 200 bytes the engine reads.
void takeMarks(const char* buf, std::size_t cap, std::uint8_t* out) {
  // A buffer shorter than the list reads as if zeros followed it.
  std::memset(out, 0, kRangeMarksBytes);
  std::memcpy(out, buf, std::min(cap, kRangeMarksBytes));
}

void giveMarks(const std::uint8_t* marks, char* buf, std::size_t cap) {
  std::memcpy(buf, marks, std::min(cap, kRangeMarksBytes));
}

// The count sits in the first two bytes, low byte first: 300 is stored as 0x2C, 0x01. A count of 0
// empties the list without touching the rest.
void setMarksCount(std::uint8_t* m, std::int16_t n) {
  m[0] = static_cast<std::uint8_t>(n & 0xFF);
  m[1] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
}

std::string str(ipc::DispParams& p, std::size_t i) { return std::string(p.String(i)); }

}  // namespace

CBrindosrvDoc* theServerDoc() { return g_doc.load(); }

int CheckAbort() {
  CBrindosrvDoc* d = g_doc.load();
  return d ? d->CheckAbort() : 0;
}

CBrindosrvDoc::CBrindosrvDoc()
    : input_(new char[kExchangeBytes]()), output_(new char[kExchangeBytes]()) {
  worker_ = std::make_unique<plat::ParkedWorker>([this] { TranThreadProc(); });
  // Published last, when the buffers and the worker exist.
  g_doc.store(this);
}

// Clients are ended first, which may already stop the worker and close the engine. A worker still
// inside gets the time-out plus the grace time to park.
CBrindosrvDoc::~CBrindosrvDoc() {
  for (int i = 0; i < kMaxClients; ++i)
    if (slots_[i].inUse) End(i + 1);
  if (workerInside_.load()) {
    state_.stopRequest = 1;
    worker_->waitParked(state_.timeOut + kBusyGraceMs);
  }
  // Cleared only after the wait, because CheckAbort reaches the stop flag through this pointer.
  g_doc.store(nullptr);
  worker_.reset();
}

void CBrindosrvDoc::StampTime() { state_.startTick = plat::tickCount(); }

bool CBrindosrvDoc::TimeElapsedOver(std::uint32_t ms) const {
  // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
  // Compared as signed, a stamp newer than the tick just read gives a negative difference and
  // counts as not elapsed.
  std::uint32_t diff = plat::tickCount() - state_.startTick.load();
  return static_cast<std::int32_t>(diff) > static_cast<std::int32_t>(ms);
}

// Returns 0 to go on, 1 when the time-out has passed and 2 for a stop request. The exchange takes
// the request back to 0, so one request is reported once.
int CBrindosrvDoc::CheckAbort() {
  if (TimeElapsedOver(static_cast<std::uint32_t>(state_.timeOut.load()))) return 1;
  int expected = 1;
  if (state_.stopRequest.compare_exchange_strong(expected, 0)) return 2;
  return 0;
}

// A client id is good only on the connection that registered it.
int CBrindosrvDoc::checkOwner(const ipc::CallContext& ctx, int id) const {
  // Ids run from 1 to kMaxClients and the slot index is one less, so this range test must come
  // before the array access.
  if (id < 1 || id > kMaxClients) return kErrBadArgument;
  const ClientSlot& s = slots_[id - 1];
  if (!s.inUse || s.connection != ctx.connection) return kErrBadArgument;
  return 0;
}

// True when the engine may be entered now. A worker still inside a
// translation (its request abandoned by a time-out or an End) is asked to
// stop, and the caller must try again later.
bool CBrindosrvDoc::engineIdle() {
  if (!workerInside_.load()) {
    // The worker clears workerInside_ shortly before it parks. The short wait gives it time to do
    // so, since the next request can resume only a parked worker.
    if (!worker_->isParked()) worker_->waitParked(1000);
    return true;
  }
  // The flag stays set after the refusal, so the running translation can end before the caller
  // tries again.
  state_.stopRequest = 1;
  return false;
}

// Makes the client current or refuses with kErrBusy while another holds the lock, a result is
// uncollected or the worker is inside. replacesTranslation skips the replay of the old
// translation, but dictionaries and mode are still restored.
int CBrindosrvDoc::SelectClient(int id, bool replacesTranslation) {
  if (id < 1 || id > kMaxClients) return kErrBadArgument;
  QsState& qs = qsState();
  if (qs.lock && qs.client != id) return kErrBusy;
  // A result that is not collected in time stops blocking the server: after the time-out plus the
  // grace time, busy is dropped.
  if (state_.busy.load() &&
      TimeElapsedOver(static_cast<std::uint32_t>(state_.timeOut.load() + kBusyGraceMs)))
    state_.busy = 0;
  if (state_.busy.load()) return kErrBusy;
  if (!engineIdle()) return kErrBusy;
  if (state_.currentClient.load() != id) {
    int cur = state_.currentClient.load();
    // Must run before QS_setclient, because the QS calls that fetch the old client's work accept
    // only the client still set.
    if (cur >= 1 && cur <= kMaxClients && slots_[cur - 1].inUse) SaveClientState(cur);
    state_.currentClient = id;
    QS_setclient(id);
    int r = RestoreClientState(id, !replacesTranslation);
    if (r < 0) return r;
  }
  // Restarts the clock, so CheckAbort measures the time-out from this call.
  StampTime();
  return 0;
}

// Copies the engine's current English, block and marks into the slot for a later replay. output_
// serves as scratch space, which works because SelectClient comes here only when busy is 0.
void CBrindosrvDoc::SaveClientState(int id) {
  ClientSlot& s = slot(id);
  std::int32_t len = static_cast<std::int32_t>(kExchangeBytes);
  bool ok = QS_gettrntxt(id, &len, output_.get(), kExchangeBytes) >= 0;
  if (!ok) {
    output_[0] = 0;
    s.lastEnglish.clear();
  } else {
    s.savedBlockLength = static_cast<int>(kSavedBlockBytes);
    s.lastEnglish = output_.get();
    // QS_getinfo reads the marks before it rewrites them, so the saved list starts as a copy of
    // the input marks.
    std::memcpy(s.savedMarks, s.inputMarks, sizeof s.savedMarks);
    std::int32_t blen = static_cast<std::int32_t>(kSavedBlockBytes);
    ok = QS_getinfo(id, &blen, s.savedBlock.data(), s.savedBlock.size(), s.savedMarks) >= 0;
    if (ok) s.savedBlockLength = blen;
  }
  if (!ok) {
    // A length of 0 is what RestoreClientState tests to skip the replay, so a half-saved
    // translation is not replayed.
    s.savedBlockLength = 0;
    s.savedBlock[0] = 0;
    setMarksCount(s.savedMarks, 0);
    setMarksCount(s.inputMarks, 0);
  }
}

// Dictionaries and mode go in first, so they are in place when the saved translation is handed
// back. The replay is skipped if any of its pieces is missing.
int CBrindosrvDoc::RestoreClientState(int id, bool replay) {
  ClientSlot& s = slot(id);
  if (!s.dictList.empty()) {
    int r = QS_setdicname(id, s.dictList.c_str());
    if (r < 0) return r;
  }
  int r = QS_setmode(id, s.mode.c_str());
  if (r < 0) return r;
  if (replay && s.hasTranslation && s.savedBlockLength != 0 && !s.lastEnglish.empty())
    return QS_setinfo(id, s.lastText.c_str(), s.lastEnglish.c_str(), s.savedBlockLength, s.savedBlock.data(),
                      s.inputMarks, s.savedMarks);
  return r;
}

// Takes the lowest free slot for the connection. *wndId brings the window to notify and takes back
// the client id, so the window must be read before the id is written. Only the first client starts
// the engine; later ones become current on their first call that goes through SelectClient.
int CBrindosrvDoc::Init(const ipc::CallContext& ctx, const std::string& folder, int timeOut,
                        std::int32_t* wndId) {
  // All slots taken: a refusal, never a status that reads as success.
  if (state_.clientCount >= kMaxClients) return kErrNoHandle;
  int index = -1;
  for (int i = 0; i < kMaxClients; ++i)
    if (!slots_[i].inUse) {
      index = i;
      break;
    }
  if (index < 0) return kErrNoHandle;
  bool first = state_.clientCount == 0;
  // The engine is not restarted under a translation that is still running.
  if (first && !engineIdle()) return kErrBusy;
  ClientSlot& s = slots_[index];
  state_.clientCount++;
  s.inUse = true;
  s.hasTranslation = 0;
  s.id = index + 1;
  s.clientWnd = static_cast<HWND>(*wndId);
  s.dictList.clear();
  s.lastText.clear();
  setMarksCount(s.inputMarks, 0);
  setMarksCount(s.savedMarks, 0);
  s.savedBlockLength = 0;
  s.savedBlock.assign(kSavedBlockBytes, 0);
  s.connection = ctx.connection;
  s.shape = textlib::NewServerShapeState();
  // A time-out of 0 or less would end every translation at once; one near
  // the top of the range is clamped so that the busy deadline cannot wrap.
  timeOut = std::min(timeOut, kMaxTimeOutMs);
  // The time-out belongs to the server, not the slot, so a later client's value applies to the
  // others too.
  if (timeOut > 0 && timeOut != state_.timeOut.load()) state_.timeOut = timeOut;
  *wndId = s.id;
  if (first) {
    int r = 0;
    // The engine may still be open if the last End could not close it while the worker was inside;
    // it is then reused without a second QS_init.
    if (!engineOpen_) {
      r = QS_init(folder.c_str());
      engineOpen_ = r == 0;
    }
    state_.currentClient = s.id;
    // Must follow QS_init, which sets the client to -1.
    QS_setclient(s.id);
    return r;
  }
  return 0;
}

// Ending a free slot is no error, so a repeated call does no harm. If the client was current, its
// running translation is asked to stop and its lock is released for the others.
int CBrindosrvDoc::End(int id) {
  ClientSlot& s = slot(id);
  if (!s.inUse) return 0;
  if (state_.currentClient.load() == id) {
    state_.currentClient = 0;
    if (state_.busy.load() && workerInside_.load()) state_.stopRequest = 1;
    state_.busy = 0;
    qsState().lock = 0;
  }
  state_.clientCount--;
  s.inUse = false;
  s.connection = 0;
  s.savedBlock.clear();
  s.savedBlock.shrink_to_fit();
  if (state_.clientCount == 0 && engineOpen_) {
    // The engine is closed only when no translation runs in it.
    if (workerInside_.load()) {
      state_.stopRequest = 1;
      worker_->waitParked(state_.timeOut.load() + kBusyGraceMs);
    }
    // If the worker is still inside after the wait, the engine stays open and engineOpen_ stays
    // true, which the next first Init relies on.
    if (!workerInside_.load()) {
      QS_end();
      engineOpen_ = false;
    }
  }
  return 0;
}

// One connection may have registered several clients, so the loop does not stop at the first
// match.
void CBrindosrvDoc::ConnectionClosed(std::uint32_t connection) {
  for (int i = 0; i < kMaxClients; ++i)
    if (slots_[i].inUse && slots_[i].connection == connection) End(i + 1);
}

void CBrindosrvDoc::postCompletion(HWND wnd) {
  // The message carries only the command number chosen by the client; the result has to be fetched
  // with GetTranData.
  if (wnd) PostMessage(wnd, WM_COMMAND, static_cast<WPARAM>(state_.notifyCommand.load()), 0);
}

// Without a window or with notify 0, the translation runs here and fills english directly.
// Otherwise it is queued for the worker, 0 means accepted, and english is left alone. Text, marks
// and hasTranslation are kept in the slot either way, for a replay after a client switch.
int CBrindosrvDoc::TranslateSimple(int id, int mode, const std::string& text, std::int32_t* length,
                                   char* english, std::size_t cap, const std::uint8_t* marks, int notify) {
  ClientSlot& s = slot(id);
  // Equal is refused too, because the copy in input_ also needs room for the NUL.
  if (text.size() >= kExchangeBytes) return kErrTextTooLong;
  // A stop request left from earlier would otherwise end this new translation.
  state_.stopRequest = 0;
  s.hasTranslation = 1;
  s.lastText = text;
  std::memcpy(s.inputMarks, marks, kRangeMarksBytes);
  if (!s.clientWnd || notify == 0) {
    StampTime();
    return QS_translatesimple(id, mode, s.lastText.c_str(), length, english, cap, marks);
  }
  state_.busy = 1;
  request_.mode = mode;
  state_.notifyCommand = notify;
  request_.length = std::clamp<std::int32_t>(*length, 0, static_cast<std::int32_t>(kExchangeBytes));
  request_.result = 0;
  request_.client = id;
  request_.window = s.clientWnd;
  std::memcpy(input_.get(), text.c_str(), text.size() + 1);
  std::memcpy(request_.marks, marks, kRangeMarksBytes);
  // Set before the resume, when the request is complete: the worker may start at once, and
  // engineIdle must already refuse other callers.
  workerInside_ = true;
  if (worker_->resume()) return 0;
  for (int i = 0; i < kResumeRetries; ++i) {
    plat::sleepMs(kResumeRetryMs);
    if (worker_->resume()) return 0;
  }
  // The worker never started, so the request is withdrawn. The completion is still posted, and a
  // client waiting on its window is not left hanging.
  workerInside_ = false;
  request_.result = kErrWorkerNotReady;
  state_.stopRequest = 0;
  state_.busy = 0;
  request_.length = 0;
  postCompletion(s.clientWnd);
  return kErrWorkerNotReady;
}

// Runs one request each time the worker is resumed. The clock starts again here, so time spent
// waiting for the worker does not count against the translation.
void CBrindosrvDoc::TranThreadProc() {
  StampTime();
  std::int32_t len = request_.length.load();
  int r = QS_translatesimple(request_.client.load(), request_.mode.load(), input_.get(), &len, output_.get(),
                             kExchangeBytes, request_.marks);
  request_.length = len;
  request_.result = r;
  // A stopped request has nothing to collect, so busy is dropped here. After a normal end it stays
  // set until GetTranData takes the result.
  if (state_.stopRequest.load()) {
    state_.stopRequest = 0;
    state_.busy = 0;
    request_.result = kErrStopped;
    request_.length = 0;
  }
  // Read while workerInside_ is still true, because afterwards a new request may put another
  // window there.
  HWND wnd = request_.window.load();
  // The engine is free from here on: the client that gets the completion
  // may call into it at once.
  workerInside_ = false;
  postCompletion(wnd);
}

// *length brings the bytes wanted and takes back the bytes given. With 120 bytes ready, 500 wanted
// and a cap of 200, 120 are copied; with a cap of 100 the call is refused and *length is 120. If
// the translation failed, its code is returned and english is not touched.
int CBrindosrvDoc::GetTranData(int id, std::int32_t* length, char* english, std::size_t cap) {
  if (state_.currentClient.load() != id) return kErrBusy;
  // A request still being translated has no result yet.
  if (state_.busy.load() && workerInside_.load()) return kErrBusy;
  int result = request_.result.load();
  if (result >= 0) {
    std::int32_t have = request_.length.load();
    if (*length >= have) *length = have;
    if (*length < 0) *length = 0;
    // Too small: refused, result and busy kept for a call with more room.
    if (cap < static_cast<std::size_t>(*length)) {
      *length = have;
      return kErrBufferTooSmall;
    }
    std::memcpy(english, output_.get(), static_cast<std::size_t>(*length));
  }
  // Collecting the result is what lets the next request in.
  state_.busy = 0;
  return result;
}

// With a request pending, this only raises the flag, and the worker ends it in its own time. With
// none pending, it records a stopped result and posts the completion at once.
int CBrindosrvDoc::TranStop(int id) {
  if (state_.currentClient.load() != id) return kErrBusy;
  if (state_.busy.load()) {
    state_.stopRequest = 1;
    return qsState().client == id ? 0 : kErrBusy;
  }
  state_.stopRequest = 0;
  request_.result = kErrStopped;
  request_.length = 0;
  postCompletion(slot(id).clientWnd);
  return 0;
}

// A client that is not current gets the copy saved in its slot, so the engine need not be switched
// for it. For the current client the engine is asked, and the marks go in and come back changed.
int CBrindosrvDoc::GetInfo(int id, std::int32_t* length, std::uint8_t* block, std::size_t cap,
                           std::uint8_t* marksBuf, std::size_t marksCap) {
  ClientSlot& s = slot(id);
  if (state_.currentClient.load() != id) {
    *length = s.savedBlockLength;
    if (static_cast<std::size_t>(s.savedBlockLength) > cap) return kErrBufferTooSmall;
    std::memcpy(block, s.savedBlock.data(), static_cast<std::size_t>(s.savedBlockLength));
    giveMarks(s.savedMarks, reinterpret_cast<char*>(marksBuf), marksCap);
    return 0;
  }
  // This method does not pass through SelectClient, so it has to test for a running worker itself.
  if (!engineIdle()) return kErrBusy;
  std::uint8_t marks[kRangeMarksBytes];
  takeMarks(reinterpret_cast<const char*>(marksBuf), marksCap, marks);
  int r;
  if (cap > 1024) {
    r = QS_getinfo(id, length, block, cap, marks);
  } else {
    // A small buffer is filled by way of a temporary one, so the full length is known before
    // copying. A block of 700 bytes with a cap of 512 returns kErrBufferTooSmall with 700 in
    // *length, and the caller's block is untouched.
    std::int32_t len = std::min<std::int32_t>(*length, static_cast<std::int32_t>(kSavedBlockBytes));
    if (len < 0) len = 0;
    std::vector<std::uint8_t> tmp(kSavedBlockBytes);
    r = QS_getinfo(id, &len, tmp.data(), tmp.size(), marks);
    if (r >= 0) {
      *length = len;
      if (static_cast<std::size_t>(len) > cap) return kErrBufferTooSmall;
      std::memcpy(block, tmp.data(), static_cast<std::size_t>(len));
    }
  }
  if (r >= 0) giveMarks(marks, reinterpret_cast<char*>(marksBuf), marksCap);
  return r;
}

// The list is checked before it replaces the one in the slot, because RestoreClientState will use
// it again at each switch. For a client that is not current, apply decides between switching now,
// which sends the list to the engine, and just keeping it.
int CBrindosrvDoc::SetDictName(int id, const std::string& list, int apply) {
  std::vector<DictSpecItem> items;
  if (list.size() > kDictSpecMaxBytes || parseDictSpec(list, &items) != 0) return kErrBadArgument;
  slot(id).dictList = list;
  if (state_.currentClient.load() == id) {
    if (state_.busy.load() || !engineIdle()) return kErrBusy;
    return QS_setdicname(id, list.c_str());
  }
  if (apply) return SelectClient(id);
  return 0;
}

int CBrindosrvDoc::SetMode(int id, const std::string& mode) {
  // Kept even when the client is not current; RestoreClientState sends it to the engine at the
  // next switch.
  slot(id).mode = mode;
  if (state_.currentClient.load() != id) return 0;
  if (!engineIdle()) return kErrBusy;
  return QS_setmode(id, mode.c_str());
}

// Works in three stages: calls without a client id, calls that need only a valid owner, and calls
// that need the client selected in the engine. A method must stand in the right switch, because
// the stages before it decide what has been checked.
std::int32_t CBrindosrvDoc::Dispatch(const ipc::CallContext& ctx, ipc::DispParams& p) {
  const int id = ctx.dispid;
  // Must precede the table lookup, since the id is used as an index there.
  if (id < 1 || id > kServerMethodCount) throw ipc::DispatchFault(ipc::DISP_E_MEMBERNOTFOUND);
  // The arguments are read by position below, so a wrong count is turned away first; id 6, for
  // example, must bring 7.
  p.expect(static_cast<std::size_t>(kArgCount[id]));
  const D m = static_cast<D>(id);

  // Methods without a client id.
  switch (m) {
    case D::Error: return QS_error();
    case D::IsBusy: return state_.busy.load() ? 1 : 0;
    case D::Version: return QS_version(&p.LongRef(0), p.Buffer(1), p.BufferCapacity(1));
    case D::Init: return Init(ctx, str(p, 0), p.Long(1), &p.LongRef(2));
    case D::EdtToText: return 0;
    case D::GetDicKind: return QS_getdickind(p.Long(0), str(p, 1).c_str());
    default: break;
  }

  const int c = p.Long(0);
  if (int r = checkOwner(ctx, c); r < 0) return r;

  // Methods that test only the id, or want the caller to be current.
  switch (m) {
    case D::End: return End(c);
    case D::UnLock:
      if (state_.currentClient.load() != c) return kErrBusy;
      return QS_unlock();
    case D::SetDictName: return SetDictName(c, str(p, 1), p.Long(2));
    case D::GetInfo:
      return GetInfo(c, &p.LongRef(1), reinterpret_cast<std::uint8_t*>(p.Buffer(2)), p.BufferCapacity(2),
                     reinterpret_cast<std::uint8_t*>(p.Buffer(3)), p.BufferCapacity(3));
    case D::SetMode: return SetMode(c, str(p, 1));
    case D::SetClientWnd: {
      std::int32_t& w = p.LongRef(1);
      HWND old = slot(c).clientWnd;
      slot(c).clientWnd = static_cast<HWND>(w);
      // A request already under way will then report to the new window. The old handle goes back
      // through the same argument.
      if (request_.client.load() == c) request_.window = slot(c).clientWnd;
      w = static_cast<std::int32_t>(old);
      return 0;
    }
    case D::TranStop: return TranStop(c);
    case D::GetTranData: return GetTranData(c, &p.LongRef(1), p.Buffer(2), p.BufferCapacity(2));
    default: break;
  }

  // A call that replaces the caller's translation does not need the old one
  // re-created first: its failure would refuse a text that translates.
  if (int r = SelectClient(c, m == D::TranslateSimple || m == D::SetInfo); r < 0) return r;

  switch (m) {
    case D::Lock: return QS_lock(c);
    case D::SetTemplate: return QS_settemplate(str(p, 1).c_str(), str(p, 2).c_str());
    case D::TranslateSimple: {
      std::uint8_t marks[kRangeMarksBytes];
      takeMarks(p.Buffer(5), p.BufferCapacity(5), marks);
      return TranslateSimple(c, p.Long(1), str(p, 2), &p.LongRef(3), p.Buffer(4), p.BufferCapacity(4), marks,
                             p.Long(6));
    }
    case D::Translate: {
      std::uint8_t marks[kRangeMarksBytes];
      takeMarks(p.Buffer(7), p.BufferCapacity(7), marks);
      ClientSlot& s = slot(c);
      std::string text = str(p, 3);
      // Kept for the replay after a client switch, as TranslateSimple does.
      s.hasTranslation = 1;
      s.lastText = text;
      std::memcpy(s.inputMarks, marks, sizeof marks);
      return QS_translate(c, p.Long(1), p.Long(2), text.c_str(), &p.LongRef(4), &p.LongRef(5), p.Buffer(6),
                          p.BufferCapacity(6), marks);
    }
    case D::SetTran: return QS_settran(c, p.Long(1));
    case D::SetInfo: {
      ClientSlot& s = slot(c);
      std::uint8_t marks[kRangeMarksBytes], marks2[kRangeMarksBytes];
      takeMarks(p.Buffer(5), p.BufferCapacity(5), marks);
      takeMarks(p.Buffer(6), p.BufferCapacity(6), marks2);
      std::string text = str(p, 1), english = str(p, 2);
      int len = p.Long(3);
      // The block is read only as far as the caller's buffer goes.
      if (len < 0 || static_cast<std::uint32_t>(len) > p.BufferCapacity(4)) return kErrBadArgument;
      // Stored only after the length check, so a refused block leaves the slot's previous text and
      // marks in place.
      s.hasTranslation = 1;
      s.lastText = text;
      std::memcpy(s.inputMarks, marks, sizeof marks);
      return QS_setinfo(c, text.c_str(), english.c_str(), len, reinterpret_cast<const std::uint8_t*>(p.Buffer(4)),
                        marks, marks2);
    }
    case D::GetEquiv:
      return QS_getequiv(c, p.Long(1), p.Long(2), &p.LongRef(3), &p.LongRef(4), p.Buffer(5), p.BufferCapacity(5));
    case D::GetWord: return QS_getword(c, p.Long(1), &p.LongRef(2), &p.LongRef(3), p.Buffer(4), p.BufferCapacity(4));
    case D::SetWord: return QS_setword(c, p.Long(1), p.Long(2));
    case D::GetHinShi:
      return QS_gethinshi(c, p.Long(1), &p.LongRef(2), &p.LongRef(3), p.Buffer(4), p.BufferCapacity(4));
    case D::SetHinShi:
      state_.stopRequest = 0;
      state_.busy = 0;
      return QS_sethinshi();
    case D::GetInfl: return QS_getinfl(c, p.Long(1), &p.LongRef(2), &p.LongRef(3), p.Buffer(4), p.BufferCapacity(4));
    case D::SetInfl: return QS_setinfl(c, p.Long(1), p.Long(2));
    case D::GetTrnTxt: return QS_gettrntxt(c, &p.LongRef(1), p.Buffer(2), p.BufferCapacity(2));
    case D::CanLearn: return QS_canlearn(c, &p.LongRef(1));
    case D::SetLearn: return QS_setlearn(c, p.Long(1));
    case D::DelLearn: return QS_dellearn(c, str(p, 1).c_str());
    case D::LearnDicReady: return QS_learndicready(c, &p.LongRef(1));
    case D::SearchUnreg: return QS_searchunreg(c);
    case D::ClearCache: return QS_clearcache(c);
    case D::StartPart: return QS_startpart(c, str(p, 1).c_str());
    // SelectClient has already refused clients other than the lock's holder, so a stranger cannot
    // end the session.
    case D::EndPart: return QS_endpart();
    case D::TranPart: return QS_tranpart(c, p.Long(1), p.Long(2));
    case D::GetPart: return QS_getpart(c, p.Long(1), &p.LongRef(2), p.Buffer(3), p.BufferCapacity(3));
    case D::ChangePart: return QS_changepart(c, p.Long(1), str(p, 2).c_str());
    case D::GetEquivPart:
      return QS_getequivpart(c, p.Long(1), p.Long(2), p.Long(3), &p.LongRef(4), &p.LongRef(5), p.Buffer(6),
                             p.BufferCapacity(6));
    case D::GetWordPart:
      return QS_getwordpart(c, p.Long(1), p.Long(2), &p.LongRef(3), &p.LongRef(4), p.Buffer(5), p.BufferCapacity(5));
    case D::SetWordPart: return QS_setwordpart(c, p.Long(1), p.Long(2), p.Long(3));
    case D::GetHinShiPart: return QS_gethinshipart();
    case D::SetHinShiPart: return QS_sethinshipart();
    case D::SetInflPart: return QS_setinflpart(c, p.Long(1), p.Long(2), p.Long(3));
    case D::DeletePart: return QS_deletepart(c, p.Long(1));
    case D::IgnorePart: return QS_ignorepart(c, p.Long(1));
    case D::UsePart: return QS_usepart(c, p.Long(1));
    case D::InitBlock: return QS_initblock(c);
    case D::TermBlock: return QS_termblock();
    case D::TranBlock: return QS_tranblock(c, p.Long(1), &p.LongRef(2), p.Buffer(3), p.BufferCapacity(3));
    case D::GetEquivBlock: return QS_getequivblock(c, &p.LongRef(3), &p.LongRef(4));
    // These two block queries fail, while the three calls below succeed without doing anything.
    case D::GetWordBlock:
    case D::GetHinShiBlock: return QS_getwordblock(c);
    case D::SetWordBlock:
    case D::SetHinShiBlock:
    case D::GetTextBlock: return QS_setwordblock(c);
    case D::DelDict: return QS_deldict(str(p, 1).c_str());
    case D::ReferDict:
      return QS_referdict(str(p, 1).c_str(), &p.LongRef(2), reinterpret_cast<std::uint8_t*>(p.Buffer(3)),
                          p.BufferCapacity(3));
    case D::GetDict:
      return QS_getdict(str(p, 1).c_str(), &p.LongRef(2), reinterpret_cast<std::uint8_t*>(p.Buffer(3)),
                        p.BufferCapacity(3));
    // Both give the same not-found answer, so a client walking the dictionary stops at once.
    case D::GetDictTop:
    case D::GetDictNext:
      return QS_getdicttop(&p.LongRef(2), reinterpret_cast<std::uint8_t*>(p.Buffer(3)), p.BufferCapacity(3));
    case D::TranslateHTML: return 0;
    case D::GetUserDicFD: return QS_getuserdicfd(c, &p.LongRef(1));
    case D::AddPart: return QS_addpart(c, p.Long(1), p.Long(2), &p.LongRef(3));
    case D::GetInflPart:
      return QS_getinflpart(c, p.Long(1), p.Long(2), &p.LongRef(3), &p.LongRef(4), p.Buffer(5), p.BufferCapacity(5));
    case D::GetSegAndOrg: return QS_getsegandorg(c);
    case D::GetSegKeys:
      return QS_getsegkeys(c, p.Long(1), str(p, 2).c_str(), &p.LongRef(3), &p.LongRef(4), p.Buffer(5),
                           p.BufferCapacity(5));
    case D::GetConjList:
      return QS_getconjlist(c, str(p, 1).c_str(), str(p, 2).c_str(), &p.LongRef(3), p.Buffer(4), p.BufferCapacity(4));
    case D::GetDictCode: return QS_getdictcode(&p.LongRef(1), p.Buffer(2), p.BufferCapacity(2));
    case D::SetDict: {
      std::int32_t& size = p.LongRef(3);
      // The claimed size is held to the buffer: 5000 with 2048 bytes present gives 2048, and a
      // negative size gives 0.
      std::size_t n = std::min<std::size_t>(std::max<std::int32_t>(size, 0), p.BufferCapacity(2));
      return QS_setdict(str(p, 1).c_str(), reinterpret_cast<const std::uint8_t*>(p.Buffer(2)), n);
    }
    case D::SeparateSentence: {
      char* buf = p.Buffer(1);
      std::size_t cap = p.BufferCapacity(1);
      long size = std::min<long>(p.Long(2), static_cast<long>(cap));
      // The text must end inside the room the shaping may use.
      if (size <= 0 || !std::memchr(buf, 0, static_cast<std::size_t>(size))) return kErrBadArgument;
      long len = 0;
      // The shape state belongs to the client's slot and is kept between calls, so clients do not
      // disturb one another; Init renews it.
      int r = textlib::SeparateSentence(slot(c).shape, buf, size, &len);
      p.LongRef(3) = static_cast<std::int32_t>(len);
      return r;
    }
    case D::ChgSysFt: return 0;
    default: return 0;
  }
}

}  // namespace server
