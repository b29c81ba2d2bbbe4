// Threads, the worker that parks itself, time, named mutexes, last error.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
std::uint32_t tickCount();
void sleepMs(unsigned ms);

// A thread that runs `body` once per resume: it starts parked (like a thread
// created suspended), runs the body after resume(), then parks itself again.
class ParkedWorker {
 public:
  explicit ParkedWorker(std::function<void()> body);
  ~ParkedWorker();   // stops the thread after the running body returns
  ParkedWorker(const ParkedWorker&) = delete;
  ParkedWorker& operator=(const ParkedWorker&) = delete;

  // Wake the worker for one run. Returns true when it was parked (the run
  // starts), false when it was already running (nothing changes).
  bool resume();
  bool isParked() const { return parked_.load(); }
  // Block until the worker is parked, at most timeoutMs (<0: for ever).
  bool waitParked(int timeoutMs);

 private:
  void loop();
  std::function<void()> body_;
  std::mutex m_;
  std::condition_variable cv_;
  std::atomic<bool> parked_{true};
  bool go_ = false;
  bool quit_ = false;
  std::thread t_;
};

// A mutex named across the user's processes (single-instance checks): held
// while the object lives; created() tells whether no other process held it.
class NamedMutex {
 public:
  explicit NamedMutex(const std::string& name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  bool created() const { return owned_; }   // false: already held elsewhere
  // True when the mutex could not be made at all (no runtime folder, I/O
  // error); created() is then false too.
  bool failed() const { return failed_; }
 private:
  int fd_ = -1;
  bool owned_ = false;
  bool failed_ = false;
};

// The lock file behind a NamedMutex: "<runtimeDir>/mutex/<escaped name>"
// ("" without a runtime folder).
std::string namedMutexPath(const std::string& name);

// The process-wide last-error value. Platform calls that fail set it to the
// system's error number (errno).
void setLastError(std::uint32_t code);
std::uint32_t lastError();

}  // namespace plat
