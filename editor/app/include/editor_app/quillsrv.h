// Quillsrv: the editor's one connection to the translation server
// ("DalvSrv.Document.JE", program "vexa1je3.srv"). It finds or starts the
// server, keeps the client id that Init hands out, and wraps each server
// method: the client id goes first, buffers are sized for the call and the
// results are copied into the caller's plain buffers.
//
// Buffers: wherever a wrapper takes `len` and a buffer, *len holds the
// buffer's capacity on the way in (at most kTransferBytes count) and the
// length the server wrote on the way out. A result is copied only when the
// status is 0 or more and its length fits the capacity; a longer one gives
// kErrBufferTooSmall (-1002) with nothing copied and *len the length the
// server reported. Text results always end in a NUL inside the capacity.
//
// The transport: a failure (server gone, call refused, time-out) never
// leaves a wrapper. The wrapper marks the client disconnected and returns
// kErrTranPartFailed (-112, "翻訳エンジンと接続時に異常がありました。",
// severity 3: the run stops and nothing is lost); every later call answers
// -112 at once. There is no reconnection. A Quillsrv that never connected
// answers -112 too.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/names.h"

namespace ipc {
class CDispatchDriver;
}

namespace editor {

using LONG = std::int32_t;

constexpr std::size_t kTransferBytes = 65536;  // the largest result or input
constexpr std::size_t kFirstFetchBytes = 1024; // first try of GetInfo and GetTranData
constexpr std::size_t kMarksBytes = 200;       // a RangeMarks buffer
constexpr std::size_t kDictKeyBytes = 1024;    // the key of GetDictTop and GetDictNext

// Messages of a failed connection.
constexpr unsigned kMsgNoProgId = 40600;       // class id or start failed
constexpr unsigned kMsgNoCreate = 40601;       // the object could not be created
constexpr unsigned kMsgNoServerFile = 40602;   // "vexa1je3.srv" missing beside the editor

struct QuillsrvOptions {
  std::string programDir;  // where "vexa1je3.srv" lies; empty: this program's folder
  std::string progId = common::kProgIdServerJE;
  std::string serverProgram = common::kServerProgramJE;
  int startWaitMs = 10000;      // a started server's registration must end by then
  int callTimeoutMs = 120000;   // twice SYSTEM "TrnsTimeOut" by default
};

class Quillsrv {
 public:
  // Connects (see the class comment); a failure shows 40600, 40601 or 40602
  // once and leaves the object without a connection.
  Quillsrv();
  explicit Quillsrv(const QuillsrvOptions& options);
  // Ends the client (End) and releases the connection; quiet whatever happens.
  ~Quillsrv();
  Quillsrv(const Quillsrv&) = delete;
  Quillsrv& operator=(const Quillsrv&) = delete;

  bool IsConnected() const;        // a dispatch connection is attached
  LONG GetClientId() const { return clientId_; }
  unsigned ConnectFailure() const { return connectFailure_; }  // 0 or the message shown
  // The registered program of the ProgID (our stand-in of a class id): 0, or
  // REGDB_E_CLASSNOTREG when it has never been registered.
  LONG GetServerClsid(std::string* clsid) const;
  // Runs the server program beside the editor, which registers it and ends;
  // 0, 40602 when the file is missing or a folder, 40600 when it cannot run.
  unsigned StartServer();
  // The time-out of one call (twice SYSTEM "TrnsTimeOut").
  void SetCallTimeout(int ms);

  // ---- the server's methods (ids 1 to 73, Error has no wrapper) ----
  LONG Lock();
  LONG UnLock();
  LONG End();
  LONG SetTemplate(const char* unused, const char* templ);
  // Synchronous when completion is 0 (the English in result, *len its length
  // with the NUL); else returns at once and the text comes with GetTranData.
  // marks: a RangeMarks buffer or null; sent when it holds 1 to 32 marks.
  LONG TranslateSimple(LONG mode, const char* text, LONG* len, char* result, const std::uint8_t* marks,
                       LONG completion);
  LONG Translate(LONG a, LONG b, const char* text, LONG* value, LONG* len, char* result, const std::uint8_t* marks);
  LONG SetTran(LONG a);
  // info: len bytes in, and on success the block back (at most len bytes).
  LONG SetInfo(const char* text, const char* english, LONG len, std::uint8_t* info, const std::uint8_t* marks,
               const std::uint8_t* marks2);
  // marks: null, or a 200-byte buffer whose count goes in and whose mapped
  // marks come back.
  LONG GetInfo(LONG* len, std::uint8_t* info, std::uint8_t* marks);
  LONG GetEquiv(LONG kind, LONG position, LONG* value, LONG* len, char* out);
  LONG GetWord(LONG word, LONG* value, LONG* len, char* out);
  LONG SetWord(LONG word, LONG index);
  LONG GetHinShi(LONG word, LONG* value, LONG* len, char* out);
  LONG SetHinShi(LONG word, LONG index);
  LONG GetInfl(LONG word, LONG* value, LONG* len, char* out);
  LONG SetInfl(LONG word, LONG index);
  LONG GetTrnTxt(LONG* len, char* out);
  LONG CanLearn(LONG* value);
  LONG SetLearn(LONG flag);
  LONG SetDictName(const char* spec, LONG apply);
  LONG DelLearn(const char* word);
  LONG LearnDicReady(LONG* ready);
  LONG SearchUnreg(const char* text, LONG* a, LONG* b);
  LONG ClearCache();
  LONG StartPart(const char* text);
  LONG EndPart();
  LONG TranPart(LONG start, LONG end);
  LONG GetPart(LONG handle, LONG* len, char* out);
  LONG ChangePart(LONG handle, const char* english);
  LONG GetEquivPart(LONG handle, LONG kind, LONG position, LONG* value, LONG* len, char* out);
  LONG GetWordPart(LONG handle, LONG word, LONG* value, LONG* len, char* out);
  LONG SetWordPart(LONG handle, LONG word, LONG index);
  LONG GetHinShiPart(LONG handle, LONG word, LONG* value, LONG* len, char* out);
  LONG SetHinShiPart(LONG handle, LONG word, LONG index);
  LONG SetInflPart(LONG handle, LONG word, LONG index);
  LONG DeletePart(LONG handle);
  LONG IgnorePart(LONG handle);
  LONG UsePart(LONG handle);
  LONG InitBlock(const char* text, std::int16_t* value, LONG a);
  LONG TermBlock();
  LONG TranBlock(LONG block, LONG* len, char* out);
  LONG GetEquivBlock(LONG kind, LONG position, LONG* value, LONG* len, char* out);
  LONG GetWordBlock(LONG word, LONG* value, LONG* len, char* out);
  LONG SetWordBlock(LONG word, LONG index);
  LONG GetTextBlock(LONG* len, char* out);
  LONG GetHinShiBlock(LONG word, LONG* value, LONG* len, char* out);
  LONG SetHinShiBlock(LONG word, LONG index);
  LONG DelDict(const char* headword);
  LONG ReferDict(const char* headword, LONG* len, std::uint8_t* out);
  // As ReferDict in the registration dictionary; the image is copied
  // whatever the status, when its length fits the capacity.
  LONG GetDict(const char* headword, LONG* len, std::uint8_t* out);
  // key: a zero-terminated key in a buffer of kDictKeyBytes; the server's
  // key comes back into it on success.
  LONG GetDictTop(char* key, LONG* len, char* out);
  LONG GetDictNext(char* key, LONG* len, char* out);
  LONG TranslateHTML(const char* a, const char* b, const char* c, LONG d);
  LONG SetMode(const char* modeSpec);
  LONG Version(LONG* len, char* out);
  LONG GetUserDicFD(LONG* fd);
  LONG AddPart(LONG start, LONG end, LONG* value);
  LONG GetInflPart(LONG handle, LONG word, LONG* value, LONG* len, char* out);
  LONG GetSegAndOrg(const char* text, LONG* value, LONG* len, char* out);
  LONG GetSegKeys(LONG kind, const char* text, LONG* count, LONG* len, char* out);
  LONG GetConjList(const char* kinds, const char* word, LONG* len, char* out);
  // The client id comes back into this object (GetClientId).
  LONG Init(const char* folder, LONG timeOut);
  LONG GetDictCode(LONG* len, char* out);
  LONG SetDict(const char* headword, const std::uint8_t* image, LONG size);
  LONG TranStop();
  LONG GetTranData(LONG* len, char* out);
  LONG IsBusy();
  LONG GetDicKind(const char* path);
  // text: room bytes; *len bytes of it go in, *len bytes come back.
  LONG SeparateSentence(char* text, LONG room, LONG* len);
  LONG ChgSysFt(const char* font);
  // The new window goes in; the previous one comes back into *previous
  // when given and the status is 0.
  LONG SetClientWnd(LONG window, LONG* previous);
  LONG EdtToText(const char* kind, const char* path);

 private:
  struct Call;
  void connect();
  template <class... A>
  LONG invoke(int dispid, A&&... args);
  LONG run(int dispid, Call& call);
  LONG bufferCall(int dispid, bool text, LONG* len, void* out, LONG* value, Call& call);
  LONG dictKey(int dispid, char* key, LONG* len, char* out);
  LONG fetchInTwo(int dispid, LONG* len, std::uint8_t* marks, std::uint32_t* used);

  std::unique_ptr<ipc::CDispatchDriver> driver_;
  LONG clientId_ = 0;
  std::unique_ptr<char[]> transfer_;  // kTransferBytes, allocated once
  QuillsrvOptions options_;
  unsigned connectFailure_ = 0;
};

}  // namespace editor
