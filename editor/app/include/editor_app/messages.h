// Message and error-code output: every numbered text of the editor comes
// from the string table and leaves through these functions, to the main
// frame's status bar or to a message box of one of five kinds.
//
// Boxes and the status bar are reached through a MessagePresenter. Until a
// windowed one is installed (and for unattended runs) the default prints each
// box's text to the standard error stream and answers by the unattended
// rule: never the answer that would overwrite a user's file (Cancel, else
// No); it has no main window, so status texts go nowhere.
//
// Formatting never reads an argument that was not given: a placeholder
// without its argument drops out, an argument of the other kind is shown as
// what it is (a number for %s, the text for %d), surplus arguments are
// ignored. Texts from outside are always arguments, never the format; the
// ...Text functions take a format that is checked against its arguments at
// compile time. A formatted text keeps at most 511 bytes, cut before a
// character that would not fit whole.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "welmrc/strings.h"

namespace editor {

// Box styles and answers, as the class library's message boxes take them.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;  // also the close box
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr std::size_t kMessageBufferBytes = 512;  // 511 bytes and the NUL
constexpr const char kAppTitle[] = "VexaJE";     // caption of every box

// String numbers of the fall-back texts.
constexpr unsigned kMsgNoStringId = 41199;
constexpr const char kNoMessageIdFormat[] = "No Message ID. ID = %d";

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows a box (caption kAppTitle) and returns the button pressed;
  // IDCANCEL when it was closed by its close box.
  virtual int ShowBox(std::string_view text, unsigned style) = 0;
  // Main frame's status bar, repainted at once; false when there is no
  // main window (the text then goes nowhere).
  virtual bool ShowStatus(std::string_view text) = 0;
};

// The answer of an unattended run to a box of that style.
int UnattendedAnswer(unsigned style);

// Installs a presenter (not owned; null restores the default) and returns the
// one it replaces.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);
MessagePresenter& CurrentMessagePresenter();

// The string table the functions read (null restores the editor's own).
void SetStringTable(const welmrc::StringTable* table);
// The text of a string number, or null when the table has none.
const char* LoadEditorString(unsigned id);

// One formatting argument: an integer or a text, held by reference to the
// caller's data for the duration of the call.
class MsgArg {
 public:
  enum Kind { Int, Text };
  template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
  MsgArg(T v) : kind_(Int), i_(static_cast<long long>(v)) {}  // NOLINT: implicit by design
  MsgArg(const char* s) : kind_(Text), s_(s ? s : "") {}
  MsgArg(const std::string& s) : kind_(Text), s_(s) {}
  MsgArg(std::string_view s) : kind_(Text), s_(s) {}
  Kind kind() const { return kind_; }
  long long integer() const { return i_; }
  std::string_view text() const { return s_; }

 private:
  Kind kind_;
  long long i_ = 0;
  std::string_view s_;
};
using MsgArgs = std::initializer_list<MsgArg>;

// Formats `format` with the arguments (see above); at most 511 bytes.
std::string FormatMessageArgs(std::string_view format, const MsgArg* args, std::size_t count);
inline std::string FormatMessageText(std::string_view format, MsgArgs args) {
  return FormatMessageArgs(format, args.begin(), args.size());
}
// The text of a number formatted with the arguments, or the fall-back text
// (string 41199, else the built-in one) formatted with the number.
std::string MessageText(unsigned id, MsgArgs args);

namespace detail {
int ShowBoxText(const std::string& text, unsigned style);
void ShowStatusString(const std::string& text);

constexpr bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// True when every conversion of the format matches its argument in order
// (integers: d i u o x X c; texts: s) and the counts agree.
template <class... A>
consteval bool formatMatches(const char* f) {
  constexpr bool isText[] = {false, (std::is_convertible_v<const A&, std::string_view> ||
                                     std::is_convertible_v<const A&, const char*>)...};
  constexpr std::size_t n = sizeof...(A);
  std::size_t used = 0;
  for (const char* p = f; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (isFlag(*p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    while (*p == 'l' || *p == 'h') ++p;
    bool text = *p == 's';
    bool integer = *p == 'd' || *p == 'i' || *p == 'u' || *p == 'o' || *p == 'x' || *p == 'X' || *p == 'c';
    if (!text && !integer) return false;
    if (used >= n || isText[used + 1] != text) return false;
    ++used;
  }
  return used == n;
}
}  // namespace detail

// A format literal checked against the argument types.
template <class... A>
struct MsgFormat {
  template <std::size_t N>
  consteval MsgFormat(const char (&s)[N]) : text(s) {  // NOLINT: implicit by design
    if (!detail::formatMatches<A...>(s)) throw "message format does not match its arguments";
  }
  const char* text;
};
template <class... A>
using CheckedFormat = MsgFormat<std::type_identity_t<A>...>;

// ---- by string number ------------------------------------------------------

template <class... A>
void ShowStatusMessage(unsigned id, const A&... a) {
  detail::ShowStatusString(MessageText(id, {MsgArg(a)...}));
}
template <class... A>
int MessageBoxStop(unsigned id, const A&... a) {
  return detail::ShowBoxText(MessageText(id, {MsgArg(a)...}), MB_OK | MB_ICONSTOP);
}
template <class... A>
int MessageBoxWarning(unsigned id, const A&... a) {
  return detail::ShowBoxText(MessageText(id, {MsgArg(a)...}), MB_OK | MB_ICONEXCLAMATION);
}
template <class... A>
int MessageBoxInfo(unsigned id, const A&... a) {
  return detail::ShowBoxText(MessageText(id, {MsgArg(a)...}), MB_OK | MB_ICONINFORMATION);
}
// 1 for Yes, else 0.
template <class... A>
int AskYesNo(unsigned id, const A&... a) {
  return detail::ShowBoxText(MessageText(id, {MsgArg(a)...}), MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}
int YesNoCancelResult(int answer);  // 2 Cancel (and the close box), 1 Yes, 0 No
// 2 for Cancel or the close box, 1 for Yes, 0 for No.
template <class... A>
int AskYesNoCancel(unsigned id, const A&... a) {
  return YesNoCancelResult(detail::ShowBoxText(MessageText(id, {MsgArg(a)...}), MB_YESNOCANCEL | MB_ICONQUESTION));
}

// ---- by format ---------------------------------------------------------------

template <class... A>
void ShowStatusText(CheckedFormat<A...> f, const A&... a) {
  detail::ShowStatusString(FormatMessageText(f.text, {MsgArg(a)...}));
}
template <class... A>
int MessageBoxStopText(CheckedFormat<A...> f, const A&... a) {
  return detail::ShowBoxText(FormatMessageText(f.text, {MsgArg(a)...}), MB_OK | MB_ICONSTOP);
}
template <class... A>
int MessageBoxWarningText(CheckedFormat<A...> f, const A&... a) {
  return detail::ShowBoxText(FormatMessageText(f.text, {MsgArg(a)...}), MB_OK | MB_ICONEXCLAMATION);
}
template <class... A>
int MessageBoxInfoText(CheckedFormat<A...> f, const A&... a) {
  return detail::ShowBoxText(FormatMessageText(f.text, {MsgArg(a)...}), MB_OK | MB_ICONINFORMATION);
}
template <class... A>
int AskYesNoText(CheckedFormat<A...> f, const A&... a) {
  return detail::ShowBoxText(FormatMessageText(f.text, {MsgArg(a)...}), MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}
template <class... A>
int AskYesNoCancelText(CheckedFormat<A...> f, const A&... a) {
  return YesNoCancelResult(
      detail::ShowBoxText(FormatMessageText(f.text, {MsgArg(a)...}), MB_YESNOCANCEL | MB_ICONQUESTION));
}

// ---- error codes ---------------------------------------------------------------

// Severities of the error-code table.
constexpr short kSeverityInfo = 0;
constexpr short kSeverityNotice = 1;   // shown like information
constexpr short kSeverityWarning = 2;
constexpr short kSeverityStop = 3;     // the caller gives up; a run ends

constexpr int kErrorTableSize = 127;

// The message number of an EngineErrorCode, taken as a signed 16-bit value;
// 0 with severity 2 for a code not in the table. severity may be null.
std::uint16_t ErrorCodeToMessageId(long code, short* severity);
// The box of the severity with the text of id, no arguments (its
// placeholders drop out). Returns the box's answer.
int ShowErrorMessage(unsigned id, int severity);

// The engine's phrase-mark kind for an editor phrase kind (low three bits).
int PhraseKindToEngineCode(int kind, short flag);

}  // namespace editor
