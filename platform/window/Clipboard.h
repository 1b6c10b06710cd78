// The clipboard. CF_TEXT is Windows-1252 text with CR LF line ends and a
// terminating NUL, as programs expect it; registered formats keep their exact
// bytes. The platform states the calls; the host (platform/qt) implements
// them on the desktop's clipboard.
#pragma once

#include "platform/window/GlobalMemory.h"
#include "platform/window/Window.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Needs the clipboard open; makes the opener its owner.
BOOL EmptyClipboard();
// The clipboard takes the block over: the caller no longer frees or uses it.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block stays the clipboard's: valid until the clipboard is emptied or opened again.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR name, int maxCount);
HWND GetClipboardOwner();
