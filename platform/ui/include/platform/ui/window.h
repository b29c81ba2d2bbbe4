// Windows without pixels: window classes, handles, per-thread message
// queues, sent and posted messages, timers, registered messages and finding
// a program's main window across the user's processes.
//
// A window handle is a 32-bit value (slot << 20) | local id: the slot names
// the owning process for the user (see platform/ipc/endpoint.h), the local id
// the window inside it (ids start at a random value per process and are not
// reused while the process lives). Handles are positive and fit in a long,
// so they cross the automation interface as longs. 0 is no window.
//
// Styles, placement, painting and input are in platform/ui/winuser.h; a
// window made by CreateWindow here has no style (hidden, no pixels) and is a
// child when it has a parent.
//
// Messages to a window of this process go into its thread's queue; to a
// window of another process, through that process's endpoint into its queue.
// Posting never blocks, works from any thread and is a silent no-op for a
// window that is gone. A thread with a queue serves the messages sent to it
// even while it waits inside a blocking call (an automation call, a
// SendMessage to another process); automation calls handed to it wait until
// that call is over.
#pragma once
#include <cstdint>
#include <functional>
#include <sys/types.h>

#include "platform/ipc/automation.h"

typedef std::uint32_t HWND;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

typedef LRESULT (*WNDPROC)(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND hwnd, unsigned msg, std::uintptr_t id, std::uint32_t time);

struct MSG {
  HWND hwnd = 0;
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
};

typedef struct HBRUSH__* HBRUSH;
typedef struct HCURSOR__* HCURSOR;

struct WNDCLASS {
  WNDPROC lpfnWndProc = nullptr;
  const char* lpszClassName = nullptr;
  unsigned style = 0;               // CS_* (platform/ui/winuser.h)
  HBRUSH hbrBackground = nullptr;   // WM_ERASEBKGND's default fill; null: none
  HCURSOR hCursor = nullptr;        // the default WM_SETCURSOR's cursor
};

constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_APP = 0x8000;

constexpr unsigned PM_NOREMOVE = 0;
constexpr unsigned PM_REMOVE = 1;

constexpr int GWLP_USERDATA = -21;

// A class name of this process; the atom, or 0 when the name is empty or
// already registered.
unsigned RegisterClass(const WNDCLASS* wc);
bool UnregisterClass(const char* className);

// A window of a registered class, owned by the calling thread. WM_CREATE is
// sent with lParam = createParam. A window without parent can be found by
// FindWindow from every process of the user until it is destroyed.
HWND CreateWindow(const char* className, const char* windowName, HWND parent = 0, void* createParam = nullptr);
bool DestroyWindow(HWND hwnd);   // sends WM_DESTROY; from the owning thread
// For a window of another process: whether that process still holds its slot.
bool IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value);
std::intptr_t GetWindowLongPtr(HWND hwnd, int index);
// The owning process's pid (0 when the window is gone).
pid_t GetWindowThreadProcessId(HWND hwnd, pid_t* pid);

// Sent messages run the window procedure and wait for its result; a window
// of another process answers within 10 s or the result is 0.
LRESULT SendMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
// hwnd 0 posts to the calling thread's queue.
bool PostMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Both run the messages sent to this thread and the automation calls handed
// to it before they look at posted messages. GetMessage: 0 for WM_QUIT, else 1.
int GetMessage(MSG* msg, HWND hwnd, unsigned filterMin, unsigned filterMax);
bool PeekMessage(MSG* msg, HWND hwnd, unsigned filterMin, unsigned filterMax, unsigned removeFlag);
bool WaitMessage();
LRESULT DispatchMessage(const MSG* msg);
bool TranslateMessage(const MSG* msg);

// WM_TIMER to hwnd (or to the TIMERPROC) every `elapse` ms, produced when the
// queue has no posted message waiting. hwnd 0 makes a thread timer whose id
// is returned (the id argument is then ignored).
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, unsigned elapse, TIMERPROC proc);
bool KillTimer(HWND hwnd, std::uintptr_t id);

unsigned RegisterWindowMessage(const char* name);

// The main window of a class (and title, unless null), in any process of the
// user. Entries left by dead processes are ignored and removed.
HWND FindWindow(const char* className, const char* windowName);

namespace ui {

// An invoker for automation objects served by the calling thread: each task
// runs inside this thread's GetMessage/PeekMessage/WaitMessage, one at a time
// (a task that pumps messages itself does not start another task).
ipc::UiInvoker currentThreadInvoker();

}  // namespace ui
