// Process slots and process endpoints: how a window message reaches a window
// of another process of the same user.
//
// A process that owns windows claims a slot, a number 1..kMaxSlot, by holding
// an exclusive lock on <runtime>/slot/<n> (the file also names its pid). The
// kernel drops the lock when the process dies, so a slot whose file is not
// locked is free and anything naming it is gone. The slot's endpoint listens
// on <runtime>/proc/<n>. A window handle is (slot << kLocalBits) | local id,
// which keeps it positive in a 32-bit long (see platform/ui).
#pragma once
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace ipc {

constexpr unsigned kSlotBits = 11;
constexpr unsigned kLocalBits = 20;
constexpr unsigned kMaxSlot = (1u << kSlotBits) - 1;   // 2047
// Messages queued for one other process before posting to it fails.
constexpr std::size_t kMaxQueuedPosts = 10000;

struct RemoteMsg {
  std::uint32_t hwnd = 0;
  std::uint32_t msg = 0;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
};

// This process's slot, claimed and its endpoint opened on the first call;
// 0 when no slot can be had (runtime folder unusable, all slots taken).
unsigned processSlot();
// The slot if this process has claimed one, else 0 (claims nothing).
unsigned claimedSlot();

// Where the endpoint hands what arrives. Both run on endpoint threads; the
// send handler may block until the message has been handled.
using PostHandler = std::function<void(const RemoteMsg&)>;
using SendHandler = std::function<std::int64_t(const RemoteMsg&)>;
void setEndpointHandlers(PostHandler post, SendHandler send);

// Queue a message for the endpoint of `slot`; returns at once. A background
// thread delivers it; a slot whose process is gone drops it silently. false
// only when the slot number is out of range or too many messages wait for it.
bool postToSlot(unsigned slot, const RemoteMsg& m);

// Deliver and wait for the result, at most timeoutMs. false when the process
// is gone, the wait timed out or the answer was malformed.
bool sendToSlot(unsigned slot, const RemoteMsg& m, int timeoutMs, std::int64_t* result);

// The pid of the live process holding `slot`, or 0.
pid_t slotOwner(unsigned slot);

}  // namespace ipc
