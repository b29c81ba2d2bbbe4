// The engine service layer as the server's QS_ layer sees it.
//
// The QS_ functions call the engine only through this interface, so the
// service layer can be replaced (a test double, or the engine's own layer)
// without touching the automation object, the slots or the worker. Every
// call runs on one thread at a time: the UI thread, or the worker while it
// translates. Every output buffer comes with its capacity; an implementation
// never writes past it.
//
// Results follow the engine's convention: a positive value (1, a count, an
// item number, a handle) for success, 0 where the QS_ layer substitutes its
// own code, a negative EngineErrorCode passed through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/dict_spec.h"

namespace server {

class EngineService {
 public:
  virtual ~EngineService() = default;

  // Start-up and shut-down: 1, or 0 / negative when the engine cannot start.
  virtual int engInit(const std::string& folder);
  virtual void engEnd() {}
  // The 24-character version stamp and its NUL into out (cap >= 25).
  virtual void engVersion(char* out, std::size_t cap);
  virtual void engSetTemplate(const std::string& tmpl) { (void)tmpl; }

  // Translation of one sentence into English (at most room bytes with the
  // NUL; room never exceeds cap). marks: the 200-byte RangeMarks.
  virtual int engTranslateSimple(int mode, const char* text, int room, char* english, std::size_t cap,
                                 const std::uint8_t* marks);
  virtual int engTranslate() { return 1; }
  virtual int engSetTran(int n);
  virtual int engSetInfo(const char* text, const char* english, const std::uint8_t* block, int length,
                         const std::uint8_t* marks, const std::uint8_t* marks2);
  // Writes the block (room bytes at most) and maps the marks (200 bytes, the
  // count to map in) onto the English; the block's length or negative.
  virtual int engGetInfo(std::uint8_t* block, int room, std::uint8_t* marks);
  virtual int engGetTrnTxt(int room, char* english, std::size_t cap);

  // Word queries of the current translation.
  virtual int engGetEquiv(int kind, int position, char* out, std::size_t cap);
  virtual int engGetWord(int item, char* out, std::size_t cap, std::int32_t* length);
  virtual int engSetWord(int item, int choice);
  virtual int engGetHinShi(int item, char* out, std::size_t cap, std::int32_t* length);
  virtual int engGetInfl(int item, char* out, std::size_t cap, std::int32_t* length);
  virtual int engSetInfl(int item, int choice);
  virtual int engCanLearn() { return 0; }
  virtual void engSetLearn(int flag) { (void)flag; }
  virtual int engDelLearn() { return 0; }
  virtual int engLearnDicReady() { return 0; }

  // Client context.
  virtual int engSetMode(const std::string& mode);
  virtual int engSetDictName(const std::vector<common::DictSpecItem>& items);

  // Part translation. Handles are the service layer's translation handles.
  virtual int engStartPart(const std::string& text);
  virtual void engEndPart() {}
  // Translates [start, end) of the part text with the nested handles
  // embedded; the new handle (0 or more), or negative on failure.
  virtual int engTranPart(int part, int start, int end, int mode, const std::vector<int>& nested);
  virtual int engGetPart(int handle, int room, char* english, std::size_t cap);
  virtual int engChangePart(int handle, const std::string& english);
  virtual int engGetEquivPart(int handle, int kind, int position, char* out, std::size_t cap);
  virtual int engGetWordPart(int handle, int item, char* out, std::size_t cap, std::int32_t* length);
  virtual int engGetInflPart(int handle, int item, char* out, std::size_t cap, std::int32_t* length);
  virtual int engSetWordPart(int handle, int item, int choice);
  virtual int engSetInflPart(int handle, int item, int choice);

  // Dictionary services.
  virtual int engGetUserDicFD();
  virtual int engSetDict(const std::string& headword, const std::uint8_t* image, std::size_t size);
  virtual int engDelDict(const std::string& headword);
  virtual int engReferDict(const std::string& headword, std::uint8_t* out, std::size_t cap);
  virtual int engGetDict(const std::string& headword, std::uint8_t* out, std::size_t cap);
  virtual int engGetDictCode(char* out, std::size_t cap, std::int32_t* length);
  virtual int engGetDicKind(const std::string& path);
  virtual int trnGetSegKeys(int a, const std::string& entry, std::int32_t* p, std::int32_t* q, char* out,
                            std::size_t cap);
  virtual int trnGetConjList(const std::string& word, const std::string& kind, std::int32_t* length, char* out,
                             std::size_t cap);
};

// The service layer the QS_ layer calls; a base EngineService (which has
// no engine and refuses every translation) until one is set. Not owned.
void setEngineService(EngineService* service);
EngineService& engineService();

// The abort poll the engine's search calls: 0 go on, 1 the busy time-out
// passed, 2 the client asked to stop (cleared by this call).
int CheckAbort();

}  // namespace server
