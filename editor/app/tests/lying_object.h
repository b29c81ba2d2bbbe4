// A server object in the test process that lies: every length it hands
// back is `len`, every buffer comes back filled with 'X'. It records the
// calls it serves.
#pragma once
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "common/error_codes.h"
#include "platform/ipc/automation.h"

namespace editortest {

// Answers every call with `status`, every length with `len` and every buffer
// filled with 'X' to its capacity; records the dispatch ids and capacities.
struct LyingObject {
  ipc::ObjectServer server;
  std::mutex mu;
  std::vector<std::pair<int, std::uint32_t>> calls;  // dispid, first buffer's capacity
  std::atomic<int> status{0};
  std::atomic<int> len{100000};
  // GetTranData and GetInfo: -1002 for a buffer under this many bytes.
  std::atomic<std::uint32_t> needs{0};
  // When set, the status of a call by its dispatch id (instead of `status`).
  std::function<int(int dispid)> answer;

  LyingObject() {
    server.setHandler([this](const ipc::CallContext& ctx, ipc::DispParams& p) -> std::int32_t {
      std::uint32_t cap = 0;
      bool first = true;
      for (std::size_t i = 0; i < p.count(); ++i)
        if (p.type(i) == ipc::ArgType::Buffer) {
          if (first) cap = p.BufferCapacity(i);
          first = false;
          std::memset(p.Buffer(i), 'X', p.BufferCapacity(i));
        }
      for (std::size_t i = 0; i < p.count(); ++i)
        if (p.type(i) == ipc::ArgType::LongRef) p.LongRef(i) = len.load();
      {
        std::lock_guard<std::mutex> g(mu);
        calls.push_back({ctx.dispid, cap});
      }
      if (needs.load() && cap < needs.load()) return common::kErrBufferTooSmall;
      return answer ? answer(ctx.dispid) : status.load();
    });
    server.setInvoker(ipc::ownThreadInvoker());
  }
  std::vector<std::pair<int, std::uint32_t>> taken() {
    std::lock_guard<std::mutex> g(mu);
    auto c = calls;
    calls.clear();
    return c;
  }
};

}  // namespace editortest
