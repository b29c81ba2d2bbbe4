// autocall: run calls on an automation object from the command line.
//
//   autocall [--attach] [--timeout MS] PROGID [DISPID ARG...]
//
// Attaches to the running object of PROGID (with --attach only that; by
// default it starts the registered program when nothing runs), then makes
// one call from the arguments or, without DISPID, one call per line of
// standard input ("DISPID ARG..."; blank lines and lines starting with '#'
// are skipped), all on one connection.
//
// Arguments:  N long | s:TEXT string | r:N long by reference |
//             h:N short by reference | b:CAP buffer of CAP bytes |
//             b:CAP:TEXT buffer starting with TEXT |
//             w   the handle of autocall's own window, as a long.
// A line "wait NAME MS" (standard input only) waits at most MS ms for the
// registered message NAME to reach that window and prints "NAME WPARAM
// LPARAM", or "timeout NAME" and ends with status 2.
// TEXT is taken from the terminal's UTF-8 and sent as Shift-JIS; in it \s is
// a space, \n \t \\ and \xHH as usual.
// Output, one line per call: the status, then each by-reference value
// (r:N, h:N, b:LEN:TEXT with LEN the bytes before the first NUL), then the
// method's string result as s:TEXT when it gave a non-empty one.
// Exit status: 0, 1 bad arguments, 2 connection or call failure.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ipc/automation.h"
#include "platform/ipc/sock.h"
#include "platform/ui/window.h"
#include "platform/sjis.h"

namespace {

struct ArgStore {
  std::vector<ipc::ClientArg> args;
  std::vector<std::unique_ptr<std::string>> strings;
  std::vector<std::unique_ptr<std::vector<char>>> buffers;
  std::vector<std::unique_ptr<std::int32_t>> longs;
  std::vector<std::unique_ptr<std::int16_t>> shorts;
};

// autocall's own window: it keeps the registered messages that reach it.
struct Received {
  unsigned msg;
  WPARAM w;
  LPARAM l;
};
std::vector<Received> g_received;
LRESULT ownProc(HWND, unsigned msg, WPARAM w, LPARAM l) {
  if (msg >= 0xC000) g_received.push_back({msg, w, l});
  return 0;
}
HWND ownWindow() {
  static HWND wnd = 0;
  if (!wnd) {
    WNDCLASS wc;
    wc.lpfnWndProc = ownProc;
    wc.lpszClassName = "AutocallWindow";
    RegisterClass(&wc);
    wnd = CreateWindow("AutocallWindow", "autocall");
  }
  return wnd;
}

// Pumps the window's messages until `name` arrives (true) or timeoutMs.
bool waitRegistered(const std::string& name, long long timeoutMs) {
  const unsigned msg = RegisterWindowMessage(name.c_str());
  const long long end = ipc::monoMs() + timeoutMs;
  for (;;) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    for (std::size_t i = 0; i < g_received.size(); ++i)
      if (g_received[i].msg == msg) {
        std::printf("%s %lld %lld\n", name.c_str(), static_cast<long long>(g_received[i].w),
                    static_cast<long long>(g_received[i].l));
        std::fflush(stdout);
        g_received.erase(g_received.begin() + static_cast<long>(i));
        return true;
      }
    if (ipc::monoMs() >= end) return false;
    usleep(2000);
  }
}

bool unescape(const std::string& in, std::string& out) {
  std::string utf8;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\') {
      utf8.push_back(c);
      continue;
    }
    if (++i >= in.size()) return false;
    switch (in[i]) {
      case 's': utf8.push_back(' '); break;
      case 'n': utf8.push_back('\n'); break;
      case 't': utf8.push_back('\t'); break;
      case '\\': utf8.push_back('\\'); break;
      case 'x': {
        if (i + 2 >= in.size()) return false;
        std::string hx = in.substr(i + 1, 2);
        char* end = nullptr;
        long v = std::strtol(hx.c_str(), &end, 16);
        if (hx.size() != 2 || *end) return false;
        // A raw byte: keep it apart from the UTF-8 conversion.
        out += plat::toSjis(utf8);
        utf8.clear();
        out.push_back(static_cast<char>(v));
        i += 2;
        break;
      }
      default: return false;
    }
  }
  out += plat::toSjis(utf8);
  return true;
}

bool parseLong(const std::string& s, long long lo, long long hi, long long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 0);
  return errno == 0 && *end == 0 && v >= lo && v <= hi;
}

bool parseArg(const std::string& a, ArgStore& st) {
  long long v;
  if (a == "w") {
    st.args.push_back(ipc::dispArg(static_cast<std::int32_t>(ownWindow())));
    return true;
  }
  if (a.size() > 2 && a[1] == ':') {
    std::string rest = a.substr(2);
    switch (a[0]) {
      case 's': {
        auto s = std::make_unique<std::string>();
        if (!unescape(rest, *s)) return false;
        st.args.push_back(ipc::dispArg(std::string_view(*s)));
        st.strings.push_back(std::move(s));
        return true;
      }
      case 'r':
        if (!parseLong(rest, INT32_MIN, INT32_MAX, v)) return false;
        st.longs.push_back(std::make_unique<std::int32_t>(static_cast<std::int32_t>(v)));
        st.args.push_back(ipc::dispArg(st.longs.back().get()));
        return true;
      case 'h':
        if (!parseLong(rest, INT16_MIN, INT16_MAX, v)) return false;
        st.shorts.push_back(std::make_unique<std::int16_t>(static_cast<std::int16_t>(v)));
        st.args.push_back(ipc::dispArg(st.shorts.back().get()));
        return true;
      case 'b': {
        std::size_t colon = rest.find(':');
        if (!parseLong(rest.substr(0, colon), 0, ipc::kMaxBufferBytes, v)) return false;
        auto b = std::make_unique<std::vector<char>>(static_cast<std::size_t>(v), '\0');
        if (colon != std::string::npos) {
          std::string init;
          if (!unescape(rest.substr(colon + 1), init) || init.size() > b->size()) return false;
          std::copy(init.begin(), init.end(), b->begin());
        }
        st.args.push_back(ipc::dispArg(ipc::DispBuffer{b->data(), static_cast<std::uint32_t>(b->size())}));
        st.buffers.push_back(std::move(b));
        return true;
      }
      default: return false;
    }
  }
  if (!parseLong(a, INT32_MIN, INT32_MAX, v)) return false;
  st.args.push_back(ipc::dispArg(static_cast<std::int32_t>(v)));
  return true;
}

std::string show(const char* p, std::size_t n) {
  std::string sj(p, n), out, utf8 = plat::toUtf8(sj);
  for (unsigned char c : utf8) {
    if (c == '\\') out += "\\\\";
    else if (c == ' ') out += "\\s";
    else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else out.push_back(static_cast<char>(c));
  }
  return out;
}

// One call: 0, 1 for bad words, 2 for a transport failure (on stderr).
int runCall(ipc::CDispatchDriver& d, const std::vector<std::string>& words) {
  long long dispid;
  if (words.empty() || !parseLong(words[0], INT32_MIN, INT32_MAX, dispid)) {
    std::fprintf(stderr, "autocall: bad dispatch id\n");
    return 1;
  }
  ArgStore st;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!parseArg(words[i], st)) {
      std::fprintf(stderr, "autocall: bad argument \"%s\"\n", words[i].c_str());
      return 1;
    }
  }
  std::int32_t status;
  std::string result;
  try {
    status = d.Invoke(static_cast<std::int32_t>(dispid), st.args, &result);
  } catch (const ipc::CDispatchException& e) {
    std::fprintf(stderr, "autocall: error 0x%08x: %s\n", static_cast<unsigned>(e.m_scError),
                 e.m_strDescription.c_str());
    return 2;
  }
  std::string line = std::to_string(status);
  for (const ipc::ClientArg& a : st.args) {
    if (a.type == ipc::ArgType::LongRef) line += " r:" + std::to_string(*a.lref);
    else if (a.type == ipc::ArgType::ShortRef) line += " h:" + std::to_string(*a.sref);
    else if (a.type == ipc::ArgType::Buffer) {
      std::size_t n = a.cap ? strnlen(a.buf, a.cap) : 0;
      line += " b:" + std::to_string(n) + ":" + show(a.buf, n);
    }
  }
  if (!result.empty()) line += " s:" + show(result.data(), result.size());
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}

void usage() {
  std::fprintf(stderr, "usage: autocall [--attach] [--timeout MS] PROGID [DISPID ARG...]\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool attachOnly = false;
  long long timeout = 120000;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    std::string o = argv[i];
    if (o == "--attach") attachOnly = true;
    else if (o == "--timeout" && i + 1 < argc && parseLong(argv[i + 1], -1, INT32_MAX, timeout)) ++i;
    else {
      usage();
      return 1;
    }
  }
  if (i >= argc) {
    usage();
    return 1;
  }
  std::string progId = argv[i++];
  ipc::CDispatchDriver d;
  d.SetCallTimeout(static_cast<int>(timeout));
  if (attachOnly) {
    auto c = ipc::GetActiveObject(progId);
    if (!c) {
      std::fprintf(stderr, "autocall: no running object of %s\n", progId.c_str());
      return 2;
    }
    d.AttachDispatch(c);
  } else {
    std::string err;
    if (!d.CreateDispatch(progId, &err)) {
      std::fprintf(stderr, "autocall: %s\n", err.c_str());
      return 2;
    }
  }
  if (i < argc) return runCall(d, std::vector<std::string>(argv + i, argv + argc));
  std::string line;
  int rc = 0;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty() || words[0][0] == '#') continue;
    if (words[0] == "wait") {
      long long ms = 0;
      if (words.size() != 3 || !parseLong(words[2], 0, INT32_MAX, ms)) {
        std::fprintf(stderr, "autocall: wait NAME MS\n");
        return 1;
      }
      if (!waitRegistered(words[1], ms)) {
        std::printf("timeout %s\n", words[1].c_str());
        return 2;
      }
      continue;
    }
    int r = runCall(d, words);
    if (r == 2) return 2;
    if (r) rc = r;
  }
  return rc;
}
