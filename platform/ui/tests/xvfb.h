// A private X server for one test: Xvfb on a display it picks itself.
#pragma once
#include <string>
#include <cstdlib>
#include <sys/types.h>

namespace uitest {

class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // Starts the server (1280x1024, 24 bits) and points DISPLAY at it; false,
  // with the reason, when Xvfb is not installed or does not come up.
  bool start(std::string* why);
  // The same on a server without the extension named (e.g. "MIT-SHM").
  bool startWithout(const std::string& extension, std::string* why) {
    without_ = extension;
    return start(why);
  }
  void stop();   // ends the server (the connection of this process is lost)
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string without_;
};

}  // namespace uitest

// Skips the test, saying why, when no private X server can be had.
#define UITEST_REQUIRE_XVFB(x)                        \
  do {                                                \
    std::string why_;                                 \
    if (!(x).start(&why_)) GTEST_SKIP() << why_;      \
  } while (0)

// Headless, or on a private X server (skipping as above), for a test that
// runs once on each; call before the first window.
#define UITEST_USE_BACKEND(x, onXvfb) \
  do {                                \
    if (onXvfb) {                     \
      UITEST_REQUIRE_XVFB(x);         \
    } else {                          \
      ::unsetenv("DISPLAY");          \
    }                                 \
  } while (0)
