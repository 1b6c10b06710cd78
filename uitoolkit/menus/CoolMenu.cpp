/*
 * Turns the menus of a hooked window into owner-drawn ones with toolbar images, and keeps listed
 * commands that were not used recently behind a chevron until the menu is expanded.
 * WM_INITMENUPOPUP stores a record in the data of the items it converts; measuring, drawing and
 * keyboard matching find text, image and flags through it. Hidden items are really taken out of
 * the menu, and their records hold what is needed to put them back. When the menus close,
 * WM_MENUSELECT first restores the items, then makes them ordinary again and deletes the records.
 */
#include "uitoolkit/menus/CoolMenu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/framework/FrameWnd.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SystemTables.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MenuItemInfo.h"
#include "uitoolkit/core/OSVersion.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/SysColorBitmap.h"
#include "uitoolkit/menus/MenuState.h"
#include "uitoolkit/menus/MenuWndHook.h"

IMPLEMENT_DYNAMIC(CKTCoolMenu, CKTWndHook)

namespace {

// Serves as the chevron's text and also as a mark: OnDrawItem takes a record with this text for
// the chevron even when the command differs.
constexpr const char* kExpandText = ">> chevron";

// The position goes into the low word and the action into the high word. As the actions used here
// are nonzero, even position 0 gives a nonzero result, and WindowProc can read 0 as "not handled".
constexpr LRESULT MenuCharResult(int pos, WORD action) {
  return static_cast<LRESULT>(MAKELONG(static_cast<unsigned>(pos), action));
}

// Every live record, so that item data of someone else is never taken for one.
std::set<const CKTCoolMenuItem*>& LiveRecords() {
  // Built on first use, so the set exists before the first record enters itself, wherever that
  // record is created.
  static std::set<const CKTCoolMenuItem*> records;
  return records;
}

bool Win2000OrLater() {
  return IsWin2000OrLater(*GetOSVersionInfo());
}

// An item read by position: state, id, submenu, type, data and text.
struct ReadItem {
  CKTMenuItemInfo info;
  char text[256] = {};
  bool ok = false;
  ReadItem(HMENU menu, int pos, UINT mask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA) {
    info.fMask = mask;
    // This points into the object itself, so a ReadItem has to be used where it was made: a copy
    // would still refer to the text buffer of the first one.
    info.dwTypeData = text;
    info.cch = sizeof text;
    ok = GetMenuItemInfo(menu, static_cast<UINT>(pos), TRUE, &info) != FALSE;
  }
  // Null both when the item could not be read and when its data belongs to someone else, so
  // callers need one test for the two cases.
  CKTCoolMenuItem* Record() const { return ok ? CKTCoolMenuItem::FromItemData(info.dwItemData) : nullptr; }
};

// Asks for the item data alone, which is enough to find the record and leaves the text unread.
CKTCoolMenuItem* RecordAt(HMENU menu, int pos) {
  return ReadItem(menu, pos, MIIM_DATA).Record();
}

bool IsDefaultItem(const CKTCoolMenuItem* record) {
  const UINT state = GetMenuState(record->m_hMenu, record->m_nCommand, MF_BYCOMMAND);
  // A missing item is reported as -1, which has every bit set and would pass for a default item
  // without the first test.
  return state != static_cast<UINT>(-1) && (state & MFS_DEFAULT);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

CString ProfileSection() {
  return LoadMenuString(kIdsRecentItemSection);
}
CString ProfileEntry(int n) {
  CString entry;
  entry.Format(LoadMenuString(kIdsRecentItemEntry).GetString(), n);
  return entry;
}

}  // namespace

// ---- Records ----------------------------------------------------------------

CKTCoolMenuItem::CKTCoolMenuItem() : m_dwTag(kTag) {
  LiveRecords().insert(this);
}

CKTCoolMenuItem::~CKTCoolMenuItem() {
  // Clearing the tag and leaving the live set both make FromItemData refuse a pointer to this
  // record that is still stored in some menu.
  m_dwTag = 0;
  LiveRecords().erase(this);
}

CKTCoolMenuItem* CKTCoolMenuItem::FromItemData(ULONG_PTR data) {
  auto* record = reinterpret_cast<CKTCoolMenuItem*>(data);
  // The order matters: the data may be any number another owner stored, or the address of a
  // deleted record. Looking the address up in the live set does not touch the memory, and m_dwTag
  // is read only after that has succeeded.
  if (!record || !LiveRecords().count(record) || record->m_dwTag != kTag) return nullptr;
  return record;
}

// ---- Construction -----------------------------------------------------------

CKTCoolMenu::CKTCoolMenu() {
  AddMenuResources();
  m_bKeyboardCues = Win2000OrLater() ? ReadKeyboardCues() : FALSE;
}

CKTCoolMenu::~CKTCoolMenu() {
  // Menus that are still converted keep the addresses of these records in their item data.
  // FromItemData rejects them from here on, because each record leaves the live set as it is
  // deleted.
  for (CKTCoolMenuItem* record : m_items) delete record;
  m_items.clear();
  RemoveAllImages();
  HookWindow(static_cast<HWND>(nullptr));
  // OnDrawItem stores this object in the newest menu hook. Hooks can outlive the object, so their
  // pointers to it are cleared here.
  for (CKTMenuWndHook* hook : KTMenuWndHooks().m_hooks)
    if (hook->m_pCoolMenu == this) hook->m_pCoolMenu = nullptr;
}

BOOL CKTCoolMenu::ReadKeyboardCues() const {
  BOOL cues = FALSE;
  SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  return cues;
}

BOOL CKTCoolMenu::Install(CWnd* wnd) {
  return HookWindow(wnd);
}

// ---- Images -----------------------------------------------------------------

int CKTCoolMenu::ImageOf(UINT id) const {
  auto it = m_imageMap.find(id);
  return it == m_imageMap.end() ? -1 : it->second;
}

// Takes over the icon: it is destroyed at the end whether or not it was added, so callers must not
// use it again. The display copy is dropped first because it would lack the new image.
void CKTCoolMenu::AddImage(UINT id, HICON icon, int cx, int cy) {
  delete m_pDisplayImages;
  m_pDisplayImages = nullptr;
  // The first usable size creates the list and fixes the image size for the images that follow;
  // later calls with another size do not change it.
  if (m_bImagesPending && cx > 0 && cy > 0) {
    m_sizeImage = SIZE{cx, cy};
    if (m_images.Create(cx, cy, ILC_COLOR | ILC_MASK, 0, 10)) m_bImagesPending = FALSE;
  }
  // The first image given for a command wins. A second toolbar with the same command leaves the
  // existing index alone, so indexes already copied into records stay right.
  if (!m_bImagesPending && !m_imageMap.count(id) && icon) {
    const int index = ImageList_ReplaceIcon(m_images, -1, icon);
    if (index >= 0) m_imageMap[id] = index;
  }
  if (icon) DestroyIcon(icon);
}

// FALSE means that the window has no image list. An empty list gives TRUE with nothing loaded, so
// LoadToolbars goes on to the next toolbar.
BOOL CKTCoolMenu::LoadToolbarWindow(HWND toolBar) {
  auto images = reinterpret_cast<HIMAGELIST>(SendMessage(toolBar, TB_GETIMAGELIST, 0, 0));
  if (!images) return FALSE;
  if (ImageList_GetImageCount(images) == 0) return TRUE;
  IMAGEINFO info;
  if (!ImageList_GetImageInfo(images, 0, &info)) return TRUE;
  // The size of the first image is taken for the whole list, as the images of one list share their
  // size.
  const int cx = info.rcImage.right - info.rcImage.left, cy = info.rcImage.bottom - info.rcImage.top;
  const int count = static_cast<int>(SendMessage(toolBar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON button;
    if (!SendMessage(toolBar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
      continue;
    // Separators have no command to file an image under, and a negative command would turn into a
    // huge id in the cast below.
    if ((button.fsStyle & TBSTYLE_SEP) || button.idCommand < 0) continue;
    AddImage(static_cast<UINT>(button.idCommand), ImageList_GetIcon(images, button.iBitmap, ILD_NORMAL), cx,
             cy);
  }
  return TRUE;
}

BOOL CKTCoolMenu::LoadToolbar(CWnd* toolBar) {
  return toolBar && toolBar->GetSafeHwnd() ? LoadToolbarWindow(toolBar->GetSafeHwnd()) : FALSE;
}

BOOL CKTCoolMenu::LoadToolbar(UINT toolBarId) {
  // A hidden toolbar window of the resource's buttons and images, for this call only.
  HINSTANCE module = ktAfxData->m_hResModule;
  ToolbarResource resource;
  // The resource module is tried first, then the program itself. The bitmap is searched in the
  // same order but on its own, so the two parts may come from different modules.
  if (!LoadToolbarResource(ResourceName(toolBarId), &resource, module) &&
      !LoadToolbarResource(ResourceName(toolBarId), &resource, nullptr))
    return FALSE;
  HRSRC bitmapResource = FindResource(module, MAKEINTRESOURCE(toolBarId), RT_BITMAP);
  if (!bitmapResource) {
    // The module is changed together with the resource handle, because the bitmap must be loaded
    // from the module it was found in.
    module = nullptr;
    bitmapResource = FindResource(nullptr, MAKEINTRESOURCE(toolBarId), RT_BITMAP);
  }
  HBITMAP bitmap = bitmapResource ? LoadSysColorBitmap(module, bitmapResource, FALSE) : nullptr;
  if (!bitmap) return FALSE;
  // A hidden top-level toolbar window, never shown: the window system here
  // makes no child windows of the desktop.
  HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!bar) {
    DeleteObject(bitmap);
    return FALSE;
  }
  HIMAGELIST images = ImageList_Create(resource.width, resource.height, ILC_COLOR | ILC_MASK, 0, 10);
  ImageList_AddMasked(images, bitmap, ktAfxData->m_clrBtnFace);
  DeleteObject(bitmap);
  SendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  std::vector<TBBUTTON> buttons;
  int image = 0;
  // Separators use up no image in the bitmap: the ids 100, 0, 101 give image 0, a separator and
  // image 1. Advancing the counter for a separator would shift the images of the buttons after it.
  for (WORD id : resource.ids) {
    TBBUTTON b;
    if (id == 0) {
      b.fsStyle = TBSTYLE_SEP;
    } else {
      b.idCommand = id;
      b.iBitmap = image++;
      b.fsState = TBSTATE_ENABLED;
    }
    buttons.push_back(b);
  }
  // The toolbar has to know the structure size before it is given buttons.
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessage(bar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  const BOOL result = LoadToolbarWindow(bar);
  DestroyWindow(bar);
  // A toolbar does not free the image list it was given. The list must last until
  // LoadToolbarWindow has taken its icons, which are separate copies, and is freed after the
  // window.
  ImageList_Destroy(images);
  return result;
}

// Stops at the first toolbar that fails; the images of those before it stay loaded. Without an id
// array nothing is loaded and the result is TRUE.
BOOL CKTCoolMenu::LoadToolbars(const UINT* ids, int count) {
  for (int i = 0; i < count && ids; ++i)
    if (!LoadToolbar(ids[i])) return FALSE;
  return TRUE;
}

BOOL CKTCoolMenu::AddImages(HBITMAP bitmap, const UINT* ids, int count) {
  if (!bitmap || !ids) return FALSE;
  // The bitmap is cut into cells of the current m_sizeImage, so that size must already be the size
  // of one image in the strip.
  HIMAGELIST temp = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR | ILC_MASK, 0, 10);
  ImageList_AddMasked(temp, bitmap, ktAfxData->m_clrBtnFace);
  // Unlike in a toolbar resource, an id of 0 skips a picture but still counts its place: ids 10,
  // 0, 12 take pictures 0 and 2.
  for (int i = 0; i < count; ++i)
    if (ids[i] != 0) AddImage(ids[i], ImageList_GetIcon(temp, i, ILD_NORMAL), m_sizeImage.cx, m_sizeImage.cy);
  ImageList_Destroy(temp);
  return TRUE;
}

BOOL CKTCoolMenu::AddImages(UINT bitmapId, const UINT* ids, int count) {
  HINSTANCE module = ktAfxData->m_hResModule;
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(bitmapId), RT_BITMAP);
  HBITMAP bitmap = resource ? LoadSysColorBitmap(module, resource, FALSE) : nullptr;
  const BOOL result = AddImages(bitmap, ids, count);
  // The other overload leaves the bitmap to its caller, so it is freed here after its pictures
  // have been copied.
  if (bitmap) DeleteObject(bitmap);
  return result;
}

void CKTCoolMenu::RemoveAllImages() {
  m_sizeImage = SIZE{0, 0};
  m_sizeCell = SIZE{0, 0};
  m_imageMap.clear();
  m_images.DeleteImageList();
  delete m_pDisplayImages;
  m_pDisplayImages = nullptr;
}

void CKTCoolMenu::OnSysColorChange() {
  // Dropping the copy is enough, since DisplayImages builds a new one at the next drawing.
  delete m_pDisplayImages;
  m_pDisplayImages = nullptr;
}

// Builds the copy used for drawing on first demand and keeps it until an image is added, the
// images are removed or the system colours change. Null means that there are no images or that the
// copy could not be made.
CImageList* CKTCoolMenu::DisplayImages() {
  if (m_pDisplayImages || !m_images.GetSafeHandle()) return m_pDisplayImages;
  auto* copy = new CImageList;
  if (!copy->Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR | ILC_MASK, 0, 10)) {
    delete copy;
    return nullptr;
  }
  // Copied in order from 0, so an index from m_imageMap means the same image in both lists.
  for (int i = 0; i < m_images.GetImageCount(); ++i) {
    HICON icon = ImageList_GetIcon(m_images, i, ILD_NORMAL);
    ImageList_ReplaceIcon(*copy, -1, icon);
    DestroyIcon(icon);
  }
  m_pDisplayImages = copy;
  return copy;
}

// ---- Hidden and recent commands ---------------------------------------------

BOOL CKTCoolMenu::ReservedForCommand(UINT) {
  return FALSE;
}
BOOL CKTCoolMenu::ReservedForCommands(const UINT*, int) {
  return FALSE;
}

BOOL CKTCoolMenu::AddHiddenCommand(UINT id) {
  // Adding a command also switches hiding on; no separate call is needed.
  m_bHideCommands = TRUE;
  m_hiddenCommands.push_back(id);
  return TRUE;
}

BOOL CKTCoolMenu::AddHiddenCommands(const UINT* ids, int count) {
  for (int i = 0; i < count && ids; ++i)
    if (!AddHiddenCommand(ids[i])) return FALSE;
  return TRUE;
}

void CKTCoolMenu::SetRecentItemCount(int count) {
  m_nRecentItems = count;
}

void CKTCoolMenu::ClearRecentItems() {
  CKTProfileStore store(HKEY_CURRENT_USER);
  const CString section = ProfileSection();
  for (int n = 1;; ++n) {
    const CString entry = ProfileEntry(n);
    // Entries are numbered from 1 without gaps, so the first one missing ends the loop. The loop
    // does not stop at m_nRecentItems, so entries left from a time with a larger count are deleted
    // too.
    if (store.GetProfileInt(section, entry, -1) == -1) break;
    store.DeleteProfileValue(section, entry);
  }
}

BOOL CKTCoolMenu::IsRecentItem(UINT id) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  const CString section = ProfileSection();
  for (int n = 1; n <= m_nRecentItems; ++n)
    if (static_cast<UINT>(store.GetProfileInt(section, ProfileEntry(n), 0)) == id) return TRUE;
  return FALSE;
}

BOOL CKTCoolMenu::IsHiddenCommand(UINT id) {
  const bool listed =
      std::find(m_hiddenCommands.begin(), m_hiddenCommands.end(), id) != m_hiddenCommands.end();
  // A listed command that is among the recent ones counts as visible, which is how using a hidden
  // command brings it into the short menu.
  return listed && !IsRecentItem(id);
}

BOOL CKTCoolMenu::AddToRecentItems(UINT id) {
  const bool hidden =
      std::find(m_hiddenCommands.begin(), m_hiddenCommands.end(), id) != m_hiddenCommands.end();
  // Commands that were never listed as hidden are not recorded, so ordinary commands do not push
  // the others out of the few places.
  if (!hidden && !IsRecentItem(id)) return FALSE;
  CKTProfileStore store(HKEY_CURRENT_USER);
  const CString section = ProfileSection();
  std::vector<UINT> recent;
  for (int n = 1; n <= m_nRecentItems; ++n)
    recent.push_back(static_cast<UINT>(store.GetProfileInt(section, ProfileEntry(n), 0)));
  // Removing the old place first keeps a command from appearing twice. With three places holding
  // 5, 7, 9, using 7 gives 7, 5, 9, while using 4 gives 4, 5, 7 and drops 9.
  if (auto it = std::find(recent.begin(), recent.end(), id); it != recent.end()) recent.erase(it);
  recent.insert(recent.begin(), id);
  for (int n = 1; n <= m_nRecentItems && n <= static_cast<int>(recent.size()); ++n)
    store.WriteProfileInt(section, ProfileEntry(n), static_cast<int>(recent[static_cast<size_t>(n - 1)]));
  return TRUE;
}

// ---- Menu structure ---------------------------------------------------------

int CKTCoolMenu::FindItemPosition(HMENU menu, UINT id) {
  if (!IsMenu(menu)) return -1;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    if (GetMenuItemID(menu, i) == id) return i;
  return -1;
}

BOOL CKTCoolMenu::IsPrevItemHidden(HMENU menu, int pos) {
  if (!IsMenu(menu)) return FALSE;
  // The edge of the menu counts as hidden, so a run of hidden items that starts at the top gets no
  // boundary line there. IsNextItemHidden does the same at the bottom.
  if (pos <= 0) return TRUE;
  const CKTCoolMenuItem* record = RecordAt(menu, pos - 1);
  return record && (record->m_nFlags & CKTCoolMenuItem::kHidden);
}

BOOL CKTCoolMenu::IsNextItemHidden(HMENU menu, int pos) {
  if (!IsMenu(menu)) return FALSE;
  if (pos >= GetMenuItemCount(menu) - 1) return TRUE;
  const CKTCoolMenuItem* record = RecordAt(menu, pos + 1);
  return record && (record->m_nFlags & CKTCoolMenuItem::kHidden);
}

BOOL CKTCoolMenu::IsFirstItem(HMENU menu, int pos) {
  if (!IsMenu(menu)) return FALSE;
  const CKTCoolMenuItem* record = RecordAt(menu, 0);
  // Compares positions from the time of conversion, not current ones. If items 0 and 1 have been
  // taken out, the item converted at position 2 now stands at the top, and its record still says
  // 2.
  return record && record->m_nPosition == pos;
}

BOOL CKTCoolMenu::IsLastItem(HMENU menu, int pos, UINT id) {
  // UpdateChevron puts no menu handle into the chevron's record, so the chevron has to be
  // recognised by its id before the handle is tested.
  if (id == ID_KT_MENU_EXPAND) return TRUE;
  if (!IsMenu(menu)) return FALSE;
  const int count = GetMenuItemCount(menu);
  // While a chevron ends the menu, no other item is the last one.
  if (count > 0 && GetMenuItemID(menu, count - 1) == ID_KT_MENU_EXPAND) return FALSE;
  return pos == count - 1;
}

BOOL CKTCoolMenu::IsSystemMenu(HMENU menu) {
  if (!m_hWnd || !menu) return FALSE;
  CWnd* wnd = CWnd::FromHandlePermanent(m_hWnd);
  auto* frame = dynamic_cast<CFrameWnd*>(wnd);
  if (!frame) return FALSE;
  if (GetSystemMenu(m_hWnd, FALSE) == menu) return TRUE;
  // The active child frame has a system menu of its own, which must be left unconverted just like
  // that of the main frame.
  CFrameWnd* active = frame->GetActiveFrame();
  return active && active != frame && GetSystemMenu(active->GetSafeHwnd(), FALSE) == menu;
}

// The record is gone afterwards but the menu item still holds its address, so the callers delete
// the item or overwrite its data next.
void CKTCoolMenu::DeleteRecord(CKTCoolMenuItem* record) {
  m_items.erase(std::remove(m_items.begin(), m_items.end(), record), m_items.end());
  delete record;
}

// Converts in both directions and can be repeated: an item that already has a record keeps it,
// with its flags and its first position. Data without a live record belongs to someone else, and
// such an item is not changed.
void CKTCoolMenu::ConvertMenu(HMENU menu, BOOL ownerDraw) {
  if (!IsMenu(menu)) return;
  const int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    ReadItem item(menu, pos);
    if (!item.ok) continue;
    CKTCoolMenuItem* record = item.Record();
    if (item.info.dwItemData && !record) continue;  // someone else's item
    CKTMenuItemInfo write;
    write.fMask = MIIM_TYPE | MIIM_DATA;
    write.fType = item.info.fType;
    write.dwItemData = item.info.dwItemData;
    // The item's text outlives the write that points at it.
    CString text = item.text;
    if (ownerDraw) {
      if (!(write.fType & MFT_OWNERDRAW)) write.fType |= MFT_OWNERDRAW;
      if (!record) {
        record = new CKTCoolMenuItem;
        record->m_strText = item.text;
        record->m_hMenu = menu;
        record->m_hSubMenu = item.info.hSubMenu;
        // This is the position in the complete menu, before HideItems takes anything out;
        // RestoreHiddenItems relies on it to rebuild the order.
        record->m_nPosition = pos;
        record->m_nCommand = item.info.wID;
        record->m_nImage = ImageOf(record->m_nCommand);
        record->m_nType = write.fType;
        record->m_nState = item.info.fState;
        // The hidden flag is set when the record is made. An item that already has a record keeps
        // its flag even if its command has become recent in the meantime.
        if (IsHiddenCommand(record->m_nCommand) && m_bHideCommands && IsPopupMenuActive())
          record->m_nFlags = CKTCoolMenuItem::kHidden;
        m_items.push_back(record);
        write.dwItemData = reinterpret_cast<ULONG_PTR>(record);
      }
      // Each menu is listed once, so OnMenuSelect turns it back once when the menus close.
      if (std::find(m_convertedMenus.begin(), m_convertedMenus.end(), menu) == m_convertedMenus.end())
        m_convertedMenus.push_back(menu);
    } else {
      if (write.fType & MFT_OWNERDRAW) {
        write.fType &= ~MFT_OWNERDRAW;
        // The text is taken from the record before the record is deleted, because it has to be
        // written back into the item below.
        if (record) text = record->m_strText;
      }
      if (record) {
        DeleteRecord(record);
        write.dwItemData = 0;
      }
      // Separators and bitmap items have no string to write; for a bitmap item the data pointer
      // would mean something else.
      if (!(write.fType & (MFT_SEPARATOR | MFT_BITMAP))) {
        write.fMask |= MIIM_STRING;
        write.dwTypeData = const_cast<LPSTR>(text.GetString());
      }
    }
    SetMenuItemInfo(menu, static_cast<UINT>(pos), TRUE, &write);
  }
}

BOOL CKTCoolMenu::HasHiddenItems(HMENU menu) {
  if (!IsMenu(menu) || m_hiddenCommands.empty()) return FALSE;
  const int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    const CKTCoolMenuItem* record = RecordAt(menu, pos);
    if (!record || record->m_nCommand == ID_KT_MENU_EXPAND) continue;
    if ((record->m_nFlags & CKTCoolMenuItem::kHidden) && !IsRecentItem(record->m_nCommand)) return TRUE;
  }
  return FALSE;
}

// Brings the chevron into line with the menu and returns TRUE if it was added or removed.
// HideItems calls it before taking items out, because HasHiddenItems looks for hidden records
// among the items still in the menu.
BOOL CKTCoolMenu::UpdateChevron(HMENU menu, BOOL remove) {
  BOOL result = FALSE;
  const int p = FindItemPosition(menu, ID_KT_MENU_EXPAND);
  // A chevron that is no longer last, for example because items were appended after it, is removed
  // here and can be added again at the end below.
  if (p >= 0 && p != GetMenuItemCount(menu) - 1) remove = TRUE;
  if ((ktMenuExpand || remove) && p >= 0) {
    // The record is found through the item, so it must be deleted before the item is.
    if (CKTCoolMenuItem* record = RecordAt(menu, p)) DeleteRecord(record);
    DeleteMenu(menu, ID_KT_MENU_EXPAND, MF_BYCOMMAND);
    result = TRUE;
  }
  if (ktMenuExpand || FindItemPosition(menu, ID_KT_MENU_EXPAND) >= 0 || !HasHiddenItems(menu)) return result;
  AppendMenu(menu, MF_STRING, ID_KT_MENU_EXPAND, kExpandText);
  auto* record = new CKTCoolMenuItem;
  record->m_strText = kExpandText;
  record->m_nType = MFT_STRING;
  record->m_nCommand = ID_KT_MENU_EXPAND;
  record->m_nImage = ImageOf(ID_KT_MENU_EXPAND);
  m_items.push_back(record);
  CKTMenuItemInfo write;
  write.fMask = MIIM_TYPE | MIIM_DATA;
  write.fType = MFT_OWNERDRAW;
  write.dwItemData = reinterpret_cast<ULONG_PTR>(record);
  // AppendMenu created a plain string item; this second step makes it owner-drawn and ties the
  // record to it, by command and not by position.
  SetMenuItemInfo(menu, ID_KT_MENU_EXPAND, FALSE, &write);
  return TRUE;
}

void CKTCoolMenu::HideItems(HMENU menu) {
  if (!IsMenu(menu)) return;
  int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    CKTCoolMenuItem* record = RecordAt(menu, pos);
    if (!record || record->m_nCommand == ID_KT_MENU_EXPAND || !(record->m_nFlags & CKTCoolMenuItem::kHidden))
      continue;
    // Marks the ends of each run of hidden items while the neighbours are still in place. With
    // items 1 and 2 hidden between visible 0 and 3, item 1 gets kNoHiddenAbove and item 2 gets
    // kNoHiddenBelow. OnDrawItem later draws the boundary lines from these flags.
    if (!IsPrevItemHidden(menu, pos)) record->m_nFlags |= CKTCoolMenuItem::kNoHiddenAbove;
    if (!IsNextItemHidden(menu, pos)) record->m_nFlags |= CKTCoolMenuItem::kNoHiddenBelow;
  }
  UpdateChevron(menu, ktMenuExpand);
  // An expanded menu needs the marks but keeps its items.
  if (ktMenuExpand) return;
  count = GetMenuItemCount(menu);
  // Goes from the bottom up, so removing an item does not move those still to be examined.
  for (int pos = count - 1; pos >= 0; --pos) {
    ReadItem item(menu, pos);
    CKTCoolMenuItem* record = item.Record();
    if (!record || !(record->m_nFlags & CKTCoolMenuItem::kHidden) || record->m_bRemoved) continue;
    record->m_nState = item.info.fState;
    record->m_bRemoved = TRUE;
    // DeleteMenu would destroy the submenu as well, but its handle is kept in the record and is
    // needed to insert the item again. RemoveMenu only detaches it.
    if (item.info.hSubMenu)
      RemoveMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    else
      DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
  }
  // No two separators stay side by side.
  count = GetMenuItemCount(menu);
  bool belowIsSeparator = false;
  for (int pos = count - 1; pos >= 0; --pos) {
    ReadItem item(menu, pos);
    CKTCoolMenuItem* record = item.Record();
    if (!record || record->m_nCommand == ID_KT_MENU_EXPAND) continue;
    const bool separator = (item.info.fType & MFT_SEPARATOR) != 0;
    // Of two separators left together the upper one goes. With A, separator, hidden item,
    // separator, B, the pass keeps the separator above B and removes the one below A, marking it
    // so that it is restored like a hidden item.
    if (separator && belowIsSeparator) {
      record->m_nState = item.info.fState;
      record->m_bRemoved = TRUE;
      DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
      continue;  // the separator below stays the one examined last
    }
    belowIsSeparator = separator;
  }
}

BOOL CKTCoolMenu::RestoreHiddenItems(HMENU menu) {
  if (!IsMenu(menu)) return FALSE;
  // The chevron goes first, as it is not part of the complete menu whose positions are used below.
  BOOL result = UpdateChevron(menu, TRUE);
  // Records of one menu were made from top to bottom, so when a position is reached the places
  // above it are filled again. With A, B, C and B removed, A is written at 0, B is inserted at 1,
  // and C, pushed back to 2, is written there.
  for (CKTCoolMenuItem* record : std::vector<CKTCoolMenuItem*>(m_items)) {
    if (record->m_hMenu != menu) continue;
    char text[256] = {};
    std::strncpy(text, record->m_strText.GetString(), sizeof text - 1);
    CKTMenuItemInfo item;
    item.fMask = MIIM_STATE | MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    item.fState = record->m_nState;
    item.fType = record->m_nType;
    item.wID = record->m_nCommand;
    item.hSubMenu = record->m_hSubMenu;
    item.dwItemData = reinterpret_cast<ULONG_PTR>(record);
    item.dwTypeData = text;
    item.cch = static_cast<UINT>(std::strlen(text));
    if (record->m_bRemoved) {
      if (InsertMenuItem(menu, static_cast<UINT>(record->m_nPosition), TRUE, &item)) {
        record->m_bRemoved = FALSE;
        result = TRUE;
      }
    } else {
      SetMenuItemInfo(menu, static_cast<UINT>(record->m_nPosition), TRUE, &item);
    }
  }
  return result;
}

// ---- Messages ---------------------------------------------------------------

void CKTCoolMenu::OnTimer(UINT id) {
  // A window timer repeats, so it is stopped before the command is sent; otherwise one stay on the
  // chevron would ask for the expansion again and again.
  KillTimer(m_hWnd, m_nExpandTimerId);
  m_bExpandTimer = FALSE;
  if (id == m_nExpandTimerId && !ktMenuBarIdle) SendMessage(m_hWnd, WM_COMMAND, ID_KT_MENU_EXPAND, 0);
}

BOOL CKTCoolMenu::IsPopupMenuActive() {
  return ktPopupMenuActive;
}

void CKTCoolMenu::OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu) {
  (void)index;
  ktExpandSelected = FALSE;
  ktMenuImageMarginX = ktAfxData->m_bFlatLook ? 4 : 1;
  ktMenuImageMarginY = ktAfxData->m_bFlatLook ? 3 : 1;
  // Worked out for each popup, since both the look and the image size can change. A 16 by 16 image
  // gives a cell of 24 by 22 in the flat look and 18 by 18 otherwise.
  m_sizeCell = SIZE{m_sizeImage.cx + 2 * ktMenuImageMarginX, m_sizeImage.cy + 2 * ktMenuImageMarginY};
  if (sysMenu || IsSystemMenu(menu)) {
    ktWaitingMenuHook = nullptr;
    return;
  }
  // Hand the menu to the hook of the window that shows it.
  if (CKTMenuWndHook* hook = ktWaitingMenuHook; hook && IsWindow(hook->GetHookedWindow())) {
    hook->m_hMenu = menu;
    ktWaitingMenuHook = nullptr;
    if (ktAfxData->m_bFlatLook) {
      HWND hwnd = hook->GetHookedWindow();
      // The flat look draws its own border in OnDrawItem, so the frame styles of the menu window
      // are taken off.
      SetWindowLong(hwnd, GWL_STYLE,
                    static_cast<LONG>(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) &
                                      ~(WS_CAPTION | WS_THICKFRAME)));
      SetWindowLong(hwnd, GWL_EXSTYLE,
                    static_cast<LONG>(static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) &
                                      ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE)));
    }
  } else {
    ktPendingMenu = menu;
  }
  // Conversion has to come before hiding, because HideItems works through the records and passes
  // over items without one.
  ConvertMenu(menu, TRUE);
  if (m_bHideCommands && IsPopupMenuActive()) HideItems(menu);
  // Runs after hiding, so that the first and last positions are those the user will see.
  if (ktMenuAttachSide != 0) {
    const int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
      CKTCoolMenuItem* record = RecordAt(menu, pos);
      if (!record) continue;
      const bool every = ktMenuAttachSide == 0x1000 || ktMenuAttachSide == 0x4000;
      // The values 0x1000 and 0x4000 stand for the left and right edges in OnDrawItem, which run
      // past every item. The bottom edge, 0x8000, concerns the last item and the remaining case,
      // the top edge, the first.
      const bool mine = every || (ktMenuAttachSide == 0x8000 ? pos == count - 1 : pos == 0);
      if (mine) record->m_nAttachSide = ktMenuAttachSide;
    }
    // The side is good for one popup; left set, it would also open the border of the next submenu.
    ktMenuAttachSide = 0;
  }
}

BOOL CKTCoolMenu::OnMeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis || mis->CtlType != ODT_MENU) return FALSE;
  CKTCoolMenuItem* record = CKTCoolMenuItem::FromItemData(mis->itemData);
  if (!record) return FALSE;
  const BOOL flat = ktAfxData->m_bFlatLook;
  const int cy = GetSystemMetrics(SM_CYMENU);
  const bool separator = (record->m_nType & MFT_SEPARATOR) != 0;
  if (separator) {
    mis->itemHeight = static_cast<UINT>(cy / 2);
    mis->itemWidth = 0;
  } else if (!record->m_strText.IsEmpty()) {
    HDC dc = GetWindowDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, IsDefaultItem(record) ? static_cast<HFONT>(ktAfxData->m_fontBold)
                                                         : static_cast<HFONT>(ktAfxData->m_font));
    CString text = record->m_strText;
    // The tab is replaced by three wide letters to keep a gap between the command and its
    // shortcut, which DrawMenuText sets at the right edge.
    ReplaceSubstring(text, "\t", "XXX");
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text, text.GetLength(), &size);
    // With text 80 wide and images of 16, the flat look gives 80 + 16 + 28 = 124 and the classic
    // one 80 + 32 + 2 = 114. Anything narrower than 100 is widened to 100.
    const int width = flat ? size.cx + m_sizeImage.cx + 28 : size.cx + 2 * m_sizeImage.cx + 2;
    mis->itemWidth = static_cast<UINT>(std::max(width, 100));
    mis->itemHeight = static_cast<UINT>(m_sizeImage.cy + 4 + (flat ? 2 : 0));
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
  } else {
    mis->itemHeight = static_cast<UINT>(cy);
    mis->itemWidth = 100;
  }
  if (!separator) {
    if (record->m_nCommand == ID_KT_MENU_EXPAND)
      mis->itemHeight = static_cast<UINT>(flat ? m_sizeImage.cy : cy + 1);
    else
      mis->itemHeight = std::max(mis->itemHeight, static_cast<UINT>(cy));
  }
  if (flat) {
    int height = static_cast<int>(mis->itemHeight);
    if (IsFirstItem(record->m_hMenu, record->m_nPosition)) height += 2;
    // OnDrawItem extends the last item downwards by twice the frame height, so that much is left
    // out here. With a height of 22 and a frame of 3 the last item measures 22 + 2 - 6 = 18 and is
    // drawn 24 high.
    if (IsLastItem(record->m_hMenu, record->m_nPosition, record->m_nCommand))
      height += 2 - 2 * KTDialogFrameY();
    // The sum can fall below zero for a low item, and the cast would turn that into an enormous
    // height.
    mis->itemHeight = static_cast<UINT>(std::max(height, 1));
  }
  return TRUE;
}

BOOL CKTCoolMenu::OnDrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis || dis->CtlType != ODT_MENU) return FALSE;
  CKTCoolMenuItem* record = CKTCoolMenuItem::FromItemData(dis->itemData);
  if (!record) return FALSE;
  CKTGlobalData& g = KTGlobalData();
  const BOOL flat = g.m_bFlatLook;
  CDC* dc = CDC::FromHandle(dis->hDC);
  HDC hdc = dis->hDC;
  CRect r(dis->rcItem);
  const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  const BOOL disabled = (dis->itemState & ODS_GRAYED) != 0;
  const BOOL checked = (dis->itemState & ODS_CHECKED) != 0;
  const BOOL shownHidden = (record->m_nFlags & CKTCoolMenuItem::kHidden) && ktMenuExpand;
  HMENU menu = record->m_hMenu;
  const BOOL first = IsFirstItem(menu, record->m_nPosition);
  const BOOL last = IsLastItem(menu, record->m_nPosition, record->m_nCommand);
  const bool separator = (record->m_nType & MFT_SEPARATOR) != 0;

  // The newest hook belongs to the menu opened last; the destructor of this class clears the
  // pointer again.
  if (CKTMenuWndHook* hook = KTMenuWndHooks().Newest()) hook->m_pCoolMenu = this;
  const int saved = SaveDC(hdc);

  COLORREF back;
  if (flat) {
    back = g.m_clrFlatMenuBack;
    r.right += 2 * KTDialogFrameX();
    if (last) r.bottom += 2 * KTDialogFrameY();
    // Every item draws a full frame, but the fill that follows covers the parts inside the menu. A
    // middle item keeps its left and right lines, the first item also keeps the top one and the
    // last item the bottom one, so together they form one border.
    FrameSolid(hdc, r, g.m_clrFlatBorder);
    if (record->m_nAttachSide) {
      const int w = ktMenuAttachRect.Width(), h = ktMenuAttachRect.Height();
      switch (record->m_nAttachSide) {
        case 0x1000:
          // The gap is given from the top of the menu and not of the item, so each item paints the
          // same stretch again after its own frame may have covered part of it.
          FillSolidRect(hdc, r.left, 1, 1, h - 2, g.m_clrFlatFace);
          break;
        case 0x4000:
          FillSolidRect(hdc, r.right - 1, 1, 1, h - 2, g.m_clrFlatFace);
          break;
        case 0x2000:
          FillSolidRect(hdc, r.left + 1, r.top, w - 2, 1, g.m_clrFlatFace);
          break;
        case 0x8000:
          FillSolidRect(hdc, r.left + 1, r.bottom - 1, w - 2, 1, g.m_clrFlatFace);
          break;
        default:
          break;
      }
    }
    r.left += 1;
    r.right -= 1;
    if (last) r.bottom -= 1;
    if (first) r.top += 1;
  } else {
    back = shownHidden ? g.m_clrBtnLight : g.m_clrMenu;
  }
  // The unshortened r is still needed for the boundary lines at the end, so the background gets a
  // rectangle of its own.
  CRect t = r;
  if (!flat && !shownHidden) t.top += 1;
  FillSolidRect(hdc, &t, back);
  SetBkMode(hdc, TRANSPARENT);

  CRect column;
  if (flat) {
    if (first) r.top += 1;
    if (last) r.bottom -= 1;
    column = CRect(r.left, r.top, r.left + 24, r.bottom);
    // A separator between two hidden items is shaded like them, so the shaded column runs on
    // without a break.
    const bool shadeColumn = shownHidden || (separator && IsPrevItemHidden(menu, record->m_nPosition) &&
                                             IsNextItemHidden(menu, record->m_nPosition));
    FillSolidRect(hdc, &column, shadeColumn ? g.m_clrFlatFaceShade : g.m_clrFlatFace);
    if (selected && !disabled) {
      CRect hot(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
      FillSolidRect(hdc, &hot, g.m_clrFlatHot);
      FrameSolid(hdc, hot, g.m_clrHighlight);
    }
  }

  if (record->m_nCommand == ID_KT_MENU_EXPAND || record->m_strText == kExpandText) {
    DrawChevron(dc, r, selected);
    ktExpandSelected = selected;
    // This early return has to undo the SaveDC above just as the normal end does.
    RestoreDC(hdc, saved);
    return TRUE;
  }

  if (separator) {
    if (flat) {
      const int x = column.right + 2;
      FillSolidRect(hdc, x, r.top + (r.bottom - r.top) / 2, r.right - x - 1, 1, g.m_clrFlatFaceDark);
    } else {
      if (ktMenuExpand && IsPrevItemHidden(menu, record->m_nPosition) &&
          IsNextItemHidden(menu, record->m_nPosition)) {
        // The background t left out the top row; taking it in again lets the light band of the
        // expanded items pass through the separator.
        CRect up = t;
        up.top -= 1;
        FillSolidRect(hdc, &up, g.m_clrBtnLight);
      }
      RECT edge{r.left + 12, r.top + (r.bottom - r.top) / 2, r.right - 12, r.bottom};
      DrawEdge(hdc, &edge, EDGE_ETCHED, BF_TOP);
    }
  } else {
    CRect cell(r.left, r.top + ((r.Height() - m_sizeCell.cy) >> 1), 0, 0);
    cell.right = cell.left + m_sizeCell.cx;
    cell.bottom = cell.top + m_sizeCell.cy;
    bool marked = false;
    // DisplayImages is called in the condition because it creates m_pDisplayImages, which the code
    // below uses directly.
    if (record->m_nImage >= 0 && DisplayImages()) {
      marked = true;
      cell.top -= 1;
      cell.right += 1;
      cell.bottom += 1;
      // With a classic 18 by 18 cell and a 16 by 16 image the enlarged cell is 19 by 20. The image
      // then lies 1 pixel right of the cell's left edge and 2 below its raised top, which is 1
      // below the first top.
      const int x = cell.left + ((cell.Width() - m_sizeImage.cx) >> 1);
      int y = cell.top + ((cell.Height() - m_sizeImage.cy) >> 1);
      HICON icon = ImageList_GetIcon(*m_pDisplayImages, record->m_nImage, ILD_NORMAL);
      if (flat) {
        if (checked) {
          CRect f(cell.left + 2, cell.top + 2, cell.right - 3, cell.bottom - 2);
          FrameSolid(hdc, f, disabled ? g.m_clrFlatBorder : g.m_clrHighlight);
          f = CRect(f.left + 1, f.top + 1, f.right - 1, f.bottom - 1);
          if (!disabled) FillSolidRect(hdc, &f, selected ? g.m_clrFlatPressed : g.m_clrFlatChecked);
        }
        HBRUSH shadow = CreateSolidBrush(g.m_clrBtnShadow);
        if (disabled) {
          DrawState(hdc, shadow, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, 0, 0, DST_ICON | DSS_MONO);
        } else if (selected && !checked) {
          // A grey silhouette one pixel down and right, then the icon one pixel up and left, make
          // the image seem to lift off the menu.
          DrawState(hdc, shadow, nullptr, reinterpret_cast<LPARAM>(icon), 0, x + 1, y + 1, 0, 0,
                    DST_ICON | DSS_MONO);
          DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x - 1, y - 1, 0, 0, DST_ICON);
        } else {
          DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, 0, 0, DST_ICON);
        }
        DeleteObject(shadow);
      } else {
        if (!shownHidden) cell.top += 1;
        FillSolidRect(hdc, &cell, back);
        if (disabled) {
          DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, 0, 0,
                    DST_ICON | DSS_DISABLED);
        } else {
          if (checked) {
            DrawEdge(hdc, &cell, BDR_SUNKENOUTER, BF_RECT);
            if (!selected) {
              CRect inside(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
              FillDitherRect(dc, &inside);
            }
          } else if (selected) {
            CRect raised = cell;
            if (record->m_nFlags & CKTCoolMenuItem::kNoHiddenAbove) raised.top += 1;
            DrawEdge(hdc, &raised, BDR_RAISEDINNER, BF_RECT);
          }
          m_pDisplayImages->Draw(dc, record->m_nImage, POINT{x, y}, ILD_TRANSPARENT);
        }
      }
      if (icon) DestroyIcon(icon);
    } else {
      CKTMenuItemInfo marks;
      marks.fMask = MIIM_CHECKMARKS;
      GetMenuItemInfo(menu, record->m_nCommand, FALSE, &marks);
      const bool radio = (record->m_nType & MFT_RADIOCHECK) != 0;
      // The platform keeps radio items as a type bit; they stand for an item with a checked-state bitmap.
      HBITMAP mark = checked ? marks.hbmpChecked : marks.hbmpUnchecked;
      // The value 1 is no real bitmap. DrawCheckMark merely tests the handle for null to choose
      // between dot and tick, so it must not be passed to any drawing call.
      if (checked && radio && !mark) mark = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(1));
      if (checked || marks.hbmpUnchecked) {
        marked = true;
        cell.top -= 1;
        cell.right += 1;
        cell.bottom += 1;
        DrawCheckMark(dc, cell, selected, disabled, mark);
      }
    }
    COLORREF textColour;
    if (!flat && selected) {
      CRect sel = t;
      // The highlight starts beyond the image or check mark: with an 18 wide cell it begins 20
      // pixels from the left. Without a mark it covers the whole row.
      if (marked) sel.left = t.left + m_sizeCell.cx + 2;
      FillSolidRect(hdc, &sel, g.m_clrHighlight);
      back = g.m_clrHighlight;
    }
    CRect x(r.left + m_sizeCell.cx + (flat ? 8 : 7), r.top, r.right, r.bottom);
    if (flat)
      textColour = disabled ? g.m_clrGrayText : g.m_clrBtnText;
    else if (disabled)
      textColour = selected ? g.m_clrBtnFace : g.m_clrGrayText;
    else
      textColour = selected ? g.m_clrHighlightText : g.m_clrMenuText;
    CString text = record->m_strText;
    if (Win2000OrLater()) m_bKeyboardCues = ReadKeyboardCues();
    // The marks are taken out of a local copy. The record keeps its '&', which OnMenuChar needs to
    // find the item's key.
    if (!m_bKeyboardCues && !ktShowMnemonics) StripMenuMnemonics(text);
    SelectObject(hdc,
                 IsDefaultItem(record) ? static_cast<HFONT>(g.m_fontBold) : static_cast<HFONT>(g.m_font));
    // Disabled classic text looks engraved: a light copy one pixel down and right goes under the
    // grey one. On a selected item the copy is left out if the text already differs from the
    // highlight colour.
    if (!flat && disabled && !(selected && textColour != back)) {
      CRect emboss = x;
      emboss.OffsetRect(1, 1);
      DrawMenuText(dc, emboss, text, g.m_clrBtnHilite);
    }
    DrawMenuText(dc, x, text, textColour);
  }

  if (!flat && shownHidden) {
    const int pos = record->m_nPosition;
    if (record->m_nFlags & CKTCoolMenuItem::kNoHiddenAbove) {
      const CKTCoolMenuItem* above = pos > 0 ? RecordAt(menu, pos - 1) : nullptr;
      // When the item above is a separator with another hidden item over it, the band goes on
      // through the separator and no line may cut it. The lower edge is tested in the same way.
      const bool skip = above && (above->m_nType & MFT_SEPARATOR) && IsPrevItemHidden(menu, pos - 1);
      if (!skip) FillSolidRect(hdc, r.left, r.top, r.Width(), 1, g.m_clrBtnShadow);
    }
    if (record->m_nFlags & CKTCoolMenuItem::kNoHiddenBelow) {
      const CKTCoolMenuItem* below = RecordAt(menu, pos + 1);
      const bool skip = below && (below->m_nType & MFT_SEPARATOR) && IsNextItemHidden(menu, pos + 1);
      if (!skip) FillSolidRect(hdc, r.left, r.bottom - 1, r.Width(), 1, g.m_clrBtnHilite);
    }
  }
  RestoreDC(hdc, saved);
  return TRUE;
}

// Draws the part before the tab at the left and the part after it, the shortcut, against the right
// margin. Text without a tab is drawn whole; text that begins with one gets no shortcut.
void CKTCoolMenu::DrawMenuText(CDC* dc, CRect rect, const CString& text, COLORREF colour) {
  HDC hdc = dc->m_hDC;
  SetTextColor(hdc, colour);
  const int tab = text.Find('\t');
  const CString left = tab >= 0 ? text.Left(tab) : text;
  DrawText(hdc, left, left.GetLength(), &rect, DT_SINGLELINE | DT_VCENTER);
  if (tab > 0) {
    rect.right -= ktAfxData->m_bFlatLook ? 20 : m_sizeCell.cx;
    const CString right = text.Mid(tab + 1);
    DrawText(hdc, right, right.GetLength(), &rect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

// The bitmap itself is not drawn: any non-null handle selects the radio dot, null the tick.
void CKTCoolMenu::DrawCheckMark(CDC* dc, CRect rect, BOOL selected, BOOL disabled, HBITMAP bitmap) {
  CKTGlobalData& g = KTGlobalData();
  HDC hdc = dc->m_hDC;
  COLORREF mark = g.m_clr3DDkShadow;
  if (g.m_bFlatLook) {
    CRect f(rect.left + 2, rect.top + 2, rect.right - 3, rect.bottom - 2);
    FrameSolid(hdc, f, disabled ? g.m_clrFlatBorder : g.m_clrHighlight);
    f = CRect(f.left + 1, f.top + 1, f.right - 1, f.bottom - 1);
    rect.OffsetRect(2, 2);
    if (disabled)
      mark = g.m_clrFlatBorder;
    else
      FillSolidRect(hdc, &f, selected ? g.m_clrFlatPressed : g.m_clrFlatChecked);
  } else {
    if (selected)
      FillSolidRect(hdc, &rect, g.m_clrMenu);
    else
      FillDitherRect(dc, &rect);
    RECT edge = rect;
    DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
  }
  const int x = rect.left, y = rect.top;
  if (bitmap) {
    // A radio dot: five short rows drawn with the pen the DC holds.
    const struct {
      int from, to, dy;
    } rows[] = {{8, 10, 8}, {7, 11, 9}, {7, 11, 10}, {7, 11, 11}, {8, 10, 12}};
    for (const auto& row : rows) {
      MoveToEx(hdc, x + row.from, y + row.dy, nullptr);
      // LineTo leaves out its end point, hence the extra 1: the row {8, 10, 8} sets the pixels 8,
      // 9 and 10.
      LineTo(hdc, x + row.to + 1, y + row.dy);
    }
    return;
  }
  // The tick falls through (6,9), (7,10), (8,11) and climbs through (9,11), (10,10), (11,9), each
  // column two pixels high. The two calls after the loop add its tip in column 12.
  for (int i = 0; i < 3; ++i) {
    SetPixel(hdc, x + 6 + i, y + 9 + i, mark);
    SetPixel(hdc, x + 6 + i, y + 10 + i, mark);
    SetPixel(hdc, x + 9 + i, y + 11 - i, mark);
    SetPixel(hdc, x + 9 + i, y + 10 - i, mark);
  }
  SetPixel(hdc, x + 12, y + 8, mark);
  SetPixel(hdc, x + 12, y + 7, mark);
  if (!g.m_bFlatLook && selected) {
    SetPixel(hdc, x + 5, y + 9, g.m_clrBtnHilite);
    for (int i = 0; i <= 3; ++i) SetPixel(hdc, x + 5 + i, y + 10 + i, g.m_clrBtnHilite);
    for (int i = 0; i <= 4; ++i) SetPixel(hdc, x + 9 + i, y + 12 - i, g.m_clrBtnHilite);
    SetPixel(hdc, x + 13, y + 7, g.m_clrBtnHilite);
  }
}

// Drawing also drives the expansion: a selected chevron starts the timer and one drawn unselected
// stops it. A redraw while selected sets the same timer again, so the delay starts over.
void CKTCoolMenu::DrawChevron(CDC* dc, CRect rect, BOOL selected) {
  CKTGlobalData& g = KTGlobalData();
  HDC hdc = dc->m_hDC;
  if (!ktMenuBarIdle && selected) {
    if (!KTIsWin95OrNT4() && m_hWnd) {
      SetTimer(m_hWnd, m_nExpandTimerId, m_nExpandDelay, nullptr);
      m_bExpandTimer = TRUE;
    }
  } else if (m_bExpandTimer) {
    KillTimer(m_hWnd, m_nExpandTimerId);
    m_bExpandTimer = FALSE;
  }
  CRect a(rect.left, rect.bottom - 13, rect.right, rect.bottom);
  if (!g.m_bFlatLook) {
    if (selected) {
      FillSolidRect(hdc, &a, g.m_clrBtnLight);
      Draw3dRect(hdc, a.left, a.top, a.Width(), a.Height(), g.m_clrBtnHilite, g.m_clrBtnShadow);
    } else {
      FillSolidRect(hdc, &a, g.m_clrMenu);
    }
  }
  const int x = (a.right - a.left - 5) / 2;
  // The two arrows are together 8 rows high in a band of 13, so they start at row 2 and end at row
  // 9.
  const int y = a.top + (a.bottom - a.top - 8) / 2;
  // One arrow covers 5 columns and 4 rows, falling in the first three columns and rising in the
  // last two; the second follows directly below the first.
  for (const int top : {y, y + 4}) {
    for (int i = 0; i < 3; ++i) {
      SetPixel(hdc, x + i, top + i, g.m_clrMenuText);
      SetPixel(hdc, x + i, top + i + 1, g.m_clrMenuText);
    }
    SetPixel(hdc, x + 3, top + 1, g.m_clrMenuText);
    SetPixel(hdc, x + 3, top + 2, g.m_clrMenuText);
    SetPixel(hdc, x + 4, top, g.m_clrMenuText);
    SetPixel(hdc, x + 4, top + 1, g.m_clrMenuText);
  }
}

// One match is executed at once. Several matches are stepped through: with matches at 2 and 5, the
// key selects 5 when 2 is highlighted and goes back to 2 when 5 is. No match gives 0, and the
// message is passed on.
LRESULT CKTCoolMenu::OnMenuChar(UINT ch, UINT flags, HMENU menu) {
  (void)flags;
  if (!IsMenu(menu)) return 0;
  const int count = GetMenuItemCount(menu);
  std::vector<int> candidates;
  int highlighted = -1;
  for (int pos = 0; pos < count; ++pos) {
    ReadItem item(menu, pos, MIIM_STATE | MIIM_TYPE | MIIM_DATA);
    if (!item.ok) continue;
    if (item.info.fState & MFS_HILITE) highlighted = pos;
    const CKTCoolMenuItem* record = item.Record();
    if (!(item.info.fType & MFT_OWNERDRAW) || !record) continue;
    const int amp = record->m_strText.Find('&');
    // A lone '&' at the end of the text has no key after it.
    if (amp < 0 || amp + 1 >= record->m_strText.GetLength()) continue;
    const auto c = static_cast<unsigned char>(record->m_strText[amp + 1]);
    // WindowProc passes the character with its sign extended, so just the low byte is compared;
    // toupper must not be given a negative value.
    if (std::toupper(c) == std::toupper(static_cast<int>(ch & 0xFF))) candidates.push_back(pos);
  }
  if (candidates.empty()) return 0;
  if (candidates.size() == 1) return MenuCharResult(candidates[0], MNC_EXECUTE);
  for (int pos : candidates)
    if (pos > highlighted) return MenuCharResult(pos, MNC_SELECT);
  return MenuCharResult(candidates[0], MNC_SELECT);
}

void CKTCoolMenu::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
  (void)id;
  // These values together report that the menus have closed. A selection inside an open menu
  // leaves the conversion in place.
  if (flags != 0xFFFF || menu) return;
  while (!m_convertedMenus.empty()) {
    HMENU converted = m_convertedMenus.front();
    m_convertedMenus.erase(m_convertedMenus.begin());
    // Restoring comes first because it needs the records, which ConvertMenu deletes. It also puts
    // the missing items back as owner-drawn ones, so the second call turns them into ordinary
    // items with the rest.
    RestoreHiddenItems(converted);
    ConvertMenu(converted, FALSE);
  }
  ktMenuExpand = FALSE;
}

void CKTCoolMenu::ExpandOpenMenu() {
  CKTMenuWndHook* hook = KTMenuWndHooks().Newest();
  // Nothing is redrawn unless the chevron or a hidden item was really changed.
  if (!hook || !hook->m_hMenu || !RestoreHiddenItems(hook->m_hMenu)) return;
  HWND hwnd = hook->GetHookedWindow();
  // The window is off the screen while its shadow and background are replaced, so the capture is
  // not made with the old, shorter menu showing. SW_SHOWNA brings it back without activating it.
  ShowWindow(hwnd, SW_HIDE);
  hook->RemoveShadow();
  hook->DropBackground();
  InvalidateRect(hwnd, nullptr, TRUE);
  if (hook->WantsOwnShadow()) hook->CaptureBackground(nullptr);
  hook->ShowShadow();
  ShowWindow(hwnd, SW_SHOWNA);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INTERNALPAINT | RDW_INVALIDATE);
}

LRESULT CKTCoolMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_WININICHANGE:
      OnSysColorChange();
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (dis && dis->CtlType == ODT_MENU && OnDrawItem(dis)) return TRUE;
      break;
    }
    case WM_MEASUREITEM:
      if (OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_COMMAND:
      if (wParam == ID_KT_MENU_EXPAND) {
        // Set before ExpandOpenMenu, because drawing reads it to show the returned items as
        // formerly hidden ones.
        ktMenuExpand = TRUE;
        ktExpandSelected = FALSE;
        ExpandOpenMenu();
      } else {
        ktMenuExpand = FALSE;
        AddToRecentItems(static_cast<UINT>(wParam));
      }
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      break;
    case WM_INITMENUPOPUP:
      if (ktSysMenuSkipCount != 0) {
        --ktSysMenuSkipCount;
        break;
      }
      // The window's own handler goes first, so that items it adds or changes are converted too.
      // Having passed the message on already, this case returns instead of reaching the call at
      // the end.
      CKTWndHook::WindowProc(message, wParam, lParam);
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MENUSELECT:
      OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      break;
    case WM_MENUCHAR: {
      const LRESULT r = OnMenuChar(static_cast<UINT>(static_cast<char>(LOBYTE(LOWORD(wParam)))),
                                   HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      if (r) return r;
      break;
    }
    case WM_ENTERMENULOOP:
      m_bPopupLoop = static_cast<BOOL>(wParam);
      break;
    default:
      break;
  }
  return CKTWndHook::WindowProc(message, wParam, lParam);
}
