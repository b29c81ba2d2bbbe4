/*
 * Translates between method names and dispatch ids for two separate interfaces, server and editor.
 * An id is the name's position in its table plus one, so the tables themselves define the
 * numbering. Two small templates do the lookup in each direction, and the public functions only
 * choose the table.
 */
#include "common/dispid.h"

#include <iterator>

namespace common {

namespace {
// Order matters: "Lock" is 1, "UnLock" is 2. Inserting or removing a name in the middle renumbers
// all that follow.
const char* const kServerNames[] = {
    "Lock",
    "UnLock",
    "End",
    "Error",
    "SetTemplate",
    "TranslateSimple",
    "Translate",
    "SetTran",
    "SetInfo",
    "GetInfo",
    "GetEquiv",
    "GetWord",
    "SetWord",
    "GetHinShi",
    "SetHinShi",
    "GetInfl",
    "SetInfl",
    "GetTrnTxt",
    "CanLearn",
    "SetLearn",
    "SetDictName",
    "DelLearn",
    "LearnDicReady",
    "SearchUnreg",
    "ClearCache",
    "StartPart",
    "EndPart",
    "TranPart",
    "GetPart",
    "ChangePart",
    "GetEquivPart",
    "GetWordPart",
    "SetWordPart",
    "GetHinShiPart",
    "SetHinShiPart",
    "SetInflPart",
    "DeletePart",
    "IgnorePart",
    "UsePart",
    "InitBlock",
    "TermBlock",
    "TranBlock",
    "GetEquivBlock",
    "GetWordBlock",
    "SetWordBlock",
    "GetTextBlock",
    "GetHinShiBlock",
    "SetHinShiBlock",
    "DelDict",
    "ReferDict",
    "GetDict",
    "GetDictTop",
    "GetDictNext",
    "TranslateHTML",
    "SetMode",
    "Version",
    "GetUserDicFD",
    "AddPart",
    "GetInflPart",
    "GetSegAndOrg",
    "GetSegKeys",
    "GetConjList",
    "Init",
    "GetDictCode",
    "SetDict",
    "TranStop",
    "GetTranData",
    "IsBusy",
    "GetDicKind",
    "SeparateSentence",
    "ChgSysFt",
    "SetClientWnd",
    "EdtToText",
};
// Catches a lost or extra name at compile time, but not two names that changed places.
static_assert(std::size(kServerNames) == kServerMethodCount);

// Numbered independently of the server table, so id 1 here is "GetVisible".
const char* const kEditorNames[] = {
    "GetVisible",
    "SetVisible",
    "TranClose",
    "TranSetup",
    "TranVersion",
    "TranDict",
    "TranGet",
    "TranOpen",
    "TranStart",
    "TranHtml",
};
static_assert(std::size(kEditorNames) == kEditorMethodCount);

// Gives null outside 1 to N. The lower test matters for 0, which would pass the upper one and
// index before the table.
template <std::size_t N>
const char* nameAt(const char* const (&names)[N], std::int32_t dispid) {
  return (dispid >= 1 && static_cast<std::size_t>(dispid) <= N) ? names[dispid - 1] : nullptr;
}

// Compares exactly, including case, and returns 0 for an unknown name, which no listed method
// uses.
template <std::size_t N>
std::int32_t idOf(const char* const (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}
}  // namespace

const char* serverMethodName(std::int32_t dispid) { return nameAt(kServerNames, dispid); }
std::int32_t serverDispidOf(std::string_view name) { return idOf(kServerNames, name); }
const char* editorMethodName(std::int32_t dispid) { return nameAt(kEditorNames, dispid); }
std::int32_t editorDispidOf(std::string_view name) { return idOf(kEditorNames, name); }

}  // namespace common
