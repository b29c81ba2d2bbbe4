// Dispatch ids of the suite's automation objects. A method's id is its
// 1-based position in its object's method table; both translation servers
// ("DalvSrv.Document.JE" and "DalvSrv.Document.EJ") share the 73 ids.
#pragma once
#include <cstdint>
#include <string_view>

namespace common {

enum class ServerDispid : std::int32_t {
  Lock = 1,
  UnLock = 2,
  End = 3,
  Error = 4,
  SetTemplate = 5,
  TranslateSimple = 6,
  Translate = 7,
  SetTran = 8,
  SetInfo = 9,
  GetInfo = 10,
  GetEquiv = 11,
  GetWord = 12,
  SetWord = 13,
  GetHinShi = 14,
  SetHinShi = 15,
  GetInfl = 16,
  SetInfl = 17,
  GetTrnTxt = 18,
  CanLearn = 19,
  SetLearn = 20,
  SetDictName = 21,
  DelLearn = 22,
  LearnDicReady = 23,
  SearchUnreg = 24,
  ClearCache = 25,
  StartPart = 26,
  EndPart = 27,
  TranPart = 28,
  GetPart = 29,
  ChangePart = 30,
  GetEquivPart = 31,
  GetWordPart = 32,
  SetWordPart = 33,
  GetHinShiPart = 34,
  SetHinShiPart = 35,
  SetInflPart = 36,
  DeletePart = 37,
  IgnorePart = 38,
  UsePart = 39,
  InitBlock = 40,
  TermBlock = 41,
  TranBlock = 42,
  GetEquivBlock = 43,
  GetWordBlock = 44,
  SetWordBlock = 45,
  GetTextBlock = 46,
  GetHinShiBlock = 47,
  SetHinShiBlock = 48,
  DelDict = 49,
  ReferDict = 50,
  GetDict = 51,
  GetDictTop = 52,
  GetDictNext = 53,
  TranslateHTML = 54,
  SetMode = 55,
  Version = 56,
  GetUserDicFD = 57,
  AddPart = 58,
  GetInflPart = 59,
  GetSegAndOrg = 60,
  GetSegKeys = 61,
  GetConjList = 62,
  Init = 63,
  GetDictCode = 64,
  SetDict = 65,
  TranStop = 66,
  GetTranData = 67,
  IsBusy = 68,
  GetDicKind = 69,
  SeparateSentence = 70,
  ChgSysFt = 71,
  SetClientWnd = 72,
  EdtToText = 73,
};

constexpr int kServerMethodCount = 73;

// The method name of a server dispatch id, or nullptr outside 1..73.
const char* serverMethodName(std::int32_t dispid);
// The dispatch id of a server method name, or 0 when there is none.
std::int32_t serverDispidOf(std::string_view name);

// The editors' automation object ("Vexa1JE.Document", "Vexa1EJ.Document").
enum class EditorDispid : std::int32_t {
  GetVisible = 1,
  SetVisible = 2,
  TranClose = 3,
  TranSetup = 4,
  TranVersion = 5,
  TranDict = 6,
  TranGet = 7,
  TranOpen = 8,
  TranStart = 9,
  TranHtml = 10,
};

constexpr int kEditorMethodCount = 10;

const char* editorMethodName(std::int32_t dispid);
std::int32_t editorDispidOf(std::string_view name);

// The web-page translator's object ("PelMora.Document") has one method.
enum class PelMoraDispid : std::int32_t { Translate = 1 };

constexpr std::int32_t dispid(ServerDispid d) { return static_cast<std::int32_t>(d); }
constexpr std::int32_t dispid(EditorDispid d) { return static_cast<std::int32_t>(d); }
constexpr std::int32_t dispid(PelMoraDispid d) { return static_cast<std::int32_t>(d); }

}  // namespace common
