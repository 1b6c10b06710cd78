// Resources: tables keyed by (type, name), where type and name are each a
// 16-bit id or a text. Dialog templates, menus and accelerator tables are
// kept as C++ records; bitmaps (BMP file bytes), toolbars (the RT_TOOLBAR
// layout), string tables and binary data are kept as bytes. Programs build
// their tables at start-up with the Add* calls; the loaders find them here
// (LoadMenu and LoadAccelerators build their handles from these records).
//
// Ids collide across types (a string, a dialog and a bitmap may all be 4654),
// so nothing is ever looked up by id alone.
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/window/Messages.h"

// An id travels in a name pointer below 0x10000, as resource names do.
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }
// (The same definition as the drawing layer's, for its system cursor and icon ids.)
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#endif

// Standard resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

// A resource type or name: an id or a text (texts compare without case, as
// resource names do).
class ResourceName {
 public:
  ResourceName() = default;
  ResourceName(UINT id) : m_id(static_cast<WORD>(id)), m_isId(true) {}  // NOLINT(google-explicit-constructor)
  ResourceName(int id) : ResourceName(static_cast<UINT>(id)) {}         // NOLINT(google-explicit-constructor)
  ResourceName(LPCSTR name);                                            // NOLINT(google-explicit-constructor)

  bool IsId() const { return m_isId; }
  WORD Id() const { return m_id; }
  const CString& Text() const { return m_text; }
  bool operator==(const ResourceName& other) const;

 private:
  WORD m_id = 0;
  bool m_isId = true;
  CString m_text;
};

// Menu item flags (as the menu calls take them).
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MFT_RADIOCHECK = 0x0200;

// One item of a menu template: a command (id, text, flags), a separator
// (MF_SEPARATOR) or a popup (MF_POPUP) with its own items.
struct MenuTemplateItem {
  UINT flags = MF_STRING;
  UINT id = 0;
  CString text;
  std::vector<MenuTemplateItem> items;
};
struct MenuTemplate {
  std::vector<MenuTemplateItem> items;
};
// Shorthands for writing menu tables.
MenuTemplateItem MenuCommand(UINT id, const char* text, UINT flags = MF_STRING);
MenuTemplateItem MenuSeparator();
MenuTemplateItem MenuPopup(const char* text, std::vector<MenuTemplateItem> items, UINT flags = 0);

// Accelerators. The records are the documented ones: they are stored in the
// profile by the shortcut manager and must match exactly.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};
using LPACCEL = ACCEL*;
struct AcceleratorTemplate {
  std::vector<ACCEL> entries;
};

// Dialog templates, in dialog units.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

struct DialogItemTemplate {
  CString className;  // "Button", "Static", "Edit", ... or a registered class
  int id = 0;
  CString text;
  DWORD style = 0;  // WS_CHILD | WS_VISIBLE are added when the item is created
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
};
// One item of a dialog template, visible, at the given place in dialog units.
inline DialogItemTemplate DialogItem(const char* cls, int id, const char* text, DWORD style, short x, short y,
                                     short cx, short cy) {
  DialogItemTemplate item;
  item.className = cls;
  item.id = id;
  item.text = text;
  item.style = WS_VISIBLE | style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}
struct DialogTemplate {
  CString caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  CString fontFace = "MS Sans Serif";
  WORD pointSize = 8;
  LONG fontWeight = 400;
  std::vector<DialogItemTemplate> items;
};

// Dialog base units of a font: the average width of the letters (as the
// system measures it: the 52 letters' width / 26, rounded) and the character
// height. Horizontal dialog units are a quarter, vertical ones an eighth.
struct DialogBaseUnits {
  int cx = 0;
  int cy = 0;
};
DialogBaseUnits GetDialogBaseUnitsOf(const char* face, int pointSize, LONG weight = 400);
DialogBaseUnits GetDialogBaseUnitsOf(const DialogTemplate& dialog);
// Dialog units to pixels with the given base units.
RECT DialogUnitsToPixels(const RECT& dlu, DialogBaseUnits base);

// The module resources belong to. The program's own tables use the default
// (null) module; a separate module (for tests) uses its own handle.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();

// Building the tables. A resource added again under the same (type, name)
// replaces the earlier one.
void AddStringResources(std::initializer_list<std::pair<UINT, const char*>> strings, HINSTANCE module = nullptr);
void AddStringResource(UINT id, const char* text, HINSTANCE module = nullptr);
void AddDialogResource(ResourceName name, DialogTemplate dialog, HINSTANCE module = nullptr);
void AddMenuResource(ResourceName name, MenuTemplate menu, HINSTANCE module = nullptr);
void AddAcceleratorResource(ResourceName name, std::vector<ACCEL> entries, HINSTANCE module = nullptr);
// Builds the RT_TOOLBAR record: version 1, image width, height, count, ids (0: separator).
void AddToolbarResource(ResourceName name, WORD width, WORD height, const std::vector<WORD>& ids,
                        HINSTANCE module = nullptr);
// A bottom-up 24-bit bitmap (its header and rows, no file header) of width x
// height pixels given top row first, each as 0x00RRGGBB: what the program's
// drawn image strips are added as.
std::vector<BYTE> PackedDib24(int width, int height, const std::vector<DWORD>& pixels);
// An icon image as an icon resource holds it: a 24-bit colour image of width
// x height over its AND mask (set bits transparent), bottom-up, in one DIB of
// twice the height. Pixels are given top row first as 0x00RRGGBB; those equal
// to `transparent` become the mask.
std::vector<BYTE> PackedIcon24(int width, int height, const std::vector<DWORD>& pixels, DWORD transparent);
// Bitmaps are the bytes of a BMP file (with or without its 14-byte file header).
void AddBitmapResource(ResourceName name, std::vector<BYTE> bmpFile, HINSTANCE module = nullptr);
void AddBinaryResource(ResourceName type, ResourceName name, std::vector<BYTE> data, HINSTANCE module = nullptr);
bool RemoveResource(const ResourceName& type, const ResourceName& name, HINSTANCE module = nullptr);

// The loaders.
DECLARE_HANDLE(HRSRC);
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceOf(HINSTANCE module, const ResourceName& name, const ResourceName& type);
// The handle of the loaded resource (the same as the HRSRC's data; resources never move).
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
// For byte resources: the bytes. For dialogs, menus and accelerators: the
// C++ record (const DialogTemplate*, const MenuTemplate*, const AcceleratorTemplate*).
const void* LockResource(HGLOBAL resource);
// The byte count of a byte resource; the record's size for the others.
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

const DialogTemplate* FindDialogTemplate(const ResourceName& name, HINSTANCE module = nullptr);
const MenuTemplate* FindMenuTemplate(const ResourceName& name, HINSTANCE module = nullptr);
const AcceleratorTemplate* FindAcceleratorTemplate(const ResourceName& name, HINSTANCE module = nullptr);
// The bytes of a byte resource (null when there is none).
const std::vector<BYTE>* FindResourceBytes(const ResourceName& type, const ResourceName& name,
                                           HINSTANCE module = nullptr);

// Strings: copies at most maxCount - 1 bytes and a terminator; returns the
// length copied, 0 when the string is missing. With maxCount 0 the buffer
// receives a pointer to the read-only text and the full length is returned.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxCount);
// The string, or false (and out empty) when there is none.
bool AfxLoadString(UINT id, CString& out);
CString AfxLoadString(UINT id);

// A toolbar record read back (false for a missing or malformed record).
struct ToolbarResource {
  WORD version = 0;
  WORD width = 0;
  WORD height = 0;
  std::vector<WORD> ids;
};
bool ParseToolbarResource(const BYTE* data, size_t size, ToolbarResource* out);
bool LoadToolbarResource(const ResourceName& name, ToolbarResource* out, HINSTANCE module = nullptr);

// Bitmaps: a device-dependent bitmap made from the BMP resource (null when
// missing or malformed). The caller deletes it with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name);
// A bitmap from the bytes of a BMP file (with or without the file header).
HBITMAP CreateBitmapFromBmp(const BYTE* data, size_t size);
// An icon from an RT_ICON resource in the PackedIcon24 form (null when missing
// or malformed). The caller destroys it with DestroyIcon.
HICON LoadIconResource(HINSTANCE module, LPCSTR name);
