// Names by which the suite's programs find each other: registered window
// messages, automation ProgIDs, main-window classes, program files and the
// editors' private clipboard format.
#pragma once

namespace common {

// Registered messages between windows of the suite.
inline constexpr const char kMsgEjPair[] = "WM_QLN_EJ_PAIR";  // bilingual translation of the clipboard
inline constexpr const char kMsgJePair[] = "WM_QLN_JE_PAIR";  // bilingual translation of the clipboard
inline constexpr const char kMsgJeCorpus[] = "WM_QLN_JE_CPUS";  // example search
inline constexpr const char kMsgQzDict[] = "WM_QLN_QZ_DICT";
inline constexpr const char kMsgQzOneTouch[] = "WM_QLN_QZ_ONET";
inline constexpr const char kMsgQzTalk[] = "WM_QLN_QZ_TALK";
inline constexpr const char kMsgShow[] = "WM_QLN_SHOW";  // show the main window
inline constexpr const char kMsgHide[] = "WM_QLN_HIDE";  // hide the main window

// Registered messages from an editor to its automation client.
inline constexpr const char kMsgTransComplete[] = "WM_TRANSCOMPLETE";
inline constexpr const char kMsgQuillonClose[] = "WM_QUILLONCLOSE";
inline constexpr const char kMsgTrnsSetupClose[] = "WM_TRNSSETUPCLOSE";
inline constexpr const char kMsgPelmoraRate[] = "WM_PELMORASRATE";
inline constexpr const char kMsgPelmoraComplete[] = "WM_PELMORASCOMPLETE";
inline constexpr const char kMsgPelmoraStop[] = "WM_PELMORASSTOP";

// The find dialog's registered message.
inline constexpr const char kMsgFindReplace[] = "commdlg_FindReplace";

// Automation ProgIDs.
inline constexpr const char kProgIdServerJE[] = "DalvSrv.Document.JE";
inline constexpr const char kProgIdServerEJ[] = "DalvSrv.Document.EJ";
inline constexpr const char kProgIdEditorJE[] = "Vexa1JE.Document";
inline constexpr const char kProgIdEditorEJ[] = "Vexa1EJ.Document";
inline constexpr const char kProgIdPelMora[] = "PelMora.Document";

// Main-window classes of the two editors.
inline constexpr const char kClassEditorJE[] = "Vexa1JeV3Class";
inline constexpr const char kClassEditorEJ[] = "Vexa1EjV3Class";

// Program files of the translation servers.
inline constexpr const char kServerProgramJE[] = "vexa1je3.srv";
inline constexpr const char kServerProgramEJ[] = "vexa1ej3.srv";

// The editors' private clipboard format.
inline constexpr const char kClipFormatFlag[] = "WelmQuillonClipFlag";

}  // namespace common
