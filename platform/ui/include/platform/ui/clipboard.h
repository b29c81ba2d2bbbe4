// The clipboard, shared by the user's processes, and movable memory blocks.
//
// The clipboard lives in a store in the runtime folder, replaced atomically
// at CloseClipboard; one process has it open at a time (OpenClipboard fails
// while another holds it, after waiting up to half a second). Formats are
// CF_TEXT (Shift-JIS, CR LF, always handed out NUL-terminated) and formats
// registered by name (RegisterClipboardFormatA: the same number in every
// process). With a display, the process that last set CF_TEXT also offers it
// on X's CLIPBOARD (UTF-8, LF) while it runs; text another X program puts
// there reads back as CF_TEXT (Shift-JIS, CR LF, at most 16 MiB, within one
// second or not at all), and the private formats stored with older text are
// then void. A damaged store reads as an empty clipboard.
//
// SetClipboardData takes the block: the caller must not free or use it
// afterwards. Blocks from GetClipboardData belong to the clipboard and stay
// valid until the clipboard is next opened.
#pragma once
#include <cstddef>

#include "platform/ui/gdi.h"

typedef struct HGLOBAL__* HGLOBAL;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);   // null when the memory is not there
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT flags);
void* GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);   // FALSE once the lock count is back at 0
std::size_t GlobalSize(HGLOBAL h);
HGLOBAL GlobalFree(HGLOBAL h);   // null on success

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);   // without opening it
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);   // open clipboard: the next format after `format`, 0 at the end
UINT RegisterClipboardFormatA(const char* name);
