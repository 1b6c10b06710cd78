/*
 * Builds a dockable bar around the native toolbar control, which remains the store for the
 * buttons. GetButton and SetButton flip the enabled bit on the way out and in, so callers see a
 * set bit as disabled. Most changes only mark the layout as delayed; GetItemRect and PaintToolBar
 * carry it out before they use positions. Loading fills the control and then records the buttons
 * in m_arrInitialButtons, and AttachControl needs those records to find a control's slot. Painting
 * goes through a memory DC, and the control calls back into OnCustomDraw for buttons, separators
 * and colour bars.
 */
#include "uitoolkit/bars/ToolBar.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/RebarBandInfo.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/WinApp.h"
#include "platform/resources/Resources.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBarPainter.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/SysColorBitmap.h"

IMPLEMENT_DYNAMIC(CKTToolBar, CKTControlBar)

namespace {

// CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE: the bar, not the control, decides where it
// goes.
constexpr DWORD kBarControlStyles = 0x4E;
// Put on for a while during loading and while some messages are handled, even when the bar's own
// style lacks it.
constexpr DWORD kFlatTransparent = TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
// The format strings of the saved layout's place (string resources 4533 and 4541).
constexpr UINT kCustomizeKeyFormat = 4533;
constexpr UINT kCustomizeValueFormat = 4541;

// Packs a button's style and (inverted) state as callers see them.
UINT PackStyle(const TBBUTTON& b) {
  // The style goes in the low word and the state in the high word. A disabled check button, style
  // 2 with inverted state 4, packs to 0x00040002.
  return MAKELONG(b.fsStyle, b.fsState);
}

bool IsControlSlot(const TBBUTTON& b) {
  // A plain separator has command id 0; one with an id holds the place of a child control with the
  // same id.
  return (b.fsStyle & TBSTYLE_SEP) && b.idCommand != 0;
}

// The rectangle CalcInsideRect leaves of an empty one: its insets.
CRect Insets(const CKTControlBar* bar, BOOL horizontal) {
  // Callers treat the right and bottom values as negative: WM_NCCALCSIZE adds them to shrink the
  // window, and GetBandInfo subtracts them to add the borders to a size.
  CRect r(0, 0, 0, 0);
  bar->CalcInsideRect(r, horizontal);
  return r;
}

}  // namespace

// ---- CKTToolCmdUI ------------------------------------------------------------------

void CKTToolCmdUI::Enable(BOOL on) {
  // Records that a handler has decided the state, so that DoUpdate does not disable the button
  // automatically for lack of a handler.
  m_bEnableChanged = TRUE;
  auto* bar = static_cast<CKTToolBar*>(m_pOther);
  UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
  // A disabled button also loses its pressed state, so it cannot stay down while it takes no
  // clicks.
  if (!on) style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;
  bar->SetButtonStyle(static_cast<int>(m_nIndex), style);
}

void CKTToolCmdUI::SetCheck(int check) {
  auto* bar = static_cast<CKTToolBar*>(m_pOther);
  // Both marks are cleared first. 1 sets checked, 2 sets indeterminate, and other values leave the
  // button unchecked.
  UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
  if (check == 1) style |= TBBS_CHECKED;
  if (check == 2) style |= TBBS_INDETERMINATE;
  // The check style is always added, so a command that reports a check state turns its button into
  // a check button. SetButtonStyle returns early when nothing changed, which keeps repeated
  // updates from repainting.
  bar->SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
}

// ---- Construction and creation -------------------------------------------------------

CKTToolBar::CKTToolBar() {
  // These defaults reach the window through Create, which passes the four borders on to CreateEx.
  m_cyTopBorder = 3;
  m_cyBottomBorder = 3;
}

CKTToolBar::~CKTToolBar() {
  DeleteColorPopup();
  // The bar owns the bitmap behind its images; AddReplaceBitmap took it over when it was
  // installed.
  if (m_hbmImageWell) DeleteObject(m_hbmImageWell);
  m_hbmImageWell = nullptr;
  delete m_pStringMap;
  m_pStringMap = nullptr;
  m_nCount = 0;
  // Only drop-downs flagged as owned by their entry are deleted; the others are left alone.
  for (CKTToolBarButtonEntry& e : m_arrInitialButtons)
    if (e.m_bOwnsDropDown) delete e.m_pDropDown;
}

BOOL CKTToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  // The rectangle carries four border widths here, not a position and size.
  return CreateEx(parent, 0, style, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                  id);
}

BOOL CKTToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  SetBorders(borders);
  // The bar bits are kept in m_dwStyle and taken out of the window style below, where the same
  // bits would mean something else to the toolbar control.
  m_dwStyle = style & CBRS_ALL;
  if (id == AFX_IDW_TOOLBAR) m_dwStyle |= CBRS_HIDE_INPLACE;
  const DWORD windowStyle = (style & ~CBRS_ALL) | ctrlStyle | kBarControlStyles;
  // The window starts empty; docking and layout give it its size later.
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr, windowStyle, RECT{0, 0, 0, 0}, parent, id)) return FALSE;
  // Only a frame window can act as the dock site. With another kind of parent the bar is created
  // but not registered anywhere.
  if (auto* frame = DynamicDowncast<CFrameWnd>(parent)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  if (m_dwStyle & CBRS_TOOLTIPS) EnableToolTips(TRUE);
  // Sizes set before creation were only stored, so they are sent to the control now that it
  // exists.
  SetSizes(m_sizeButton, m_sizeImage);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), TRUE);

  // The application's profile (the application itself in the program); without
  // a registry key there is nowhere to keep a customised layout.
  const CProfile* profile = AfxGetProfile();
  const CString registryKey = profile ? profile->GetRegistryKey() : CString();
  const CString profileName = profile ? profile->GetProfileName() : CString();
  m_strCustomizeKey.Empty();
  m_strCustomizeValue.Empty();
  // An empty key leaves both names empty, and creation still succeeds.
  if (registryKey.IsEmpty()) return TRUE;
  CString keyFormat;
  CString valueFormat;
  if (!AfxLoadString(kCustomizeKeyFormat, keyFormat)) keyFormat = "Software\\%s\\%s\\Settings";
  if (!AfxLoadString(kCustomizeValueFormat, valueFormat)) valueFormat = "%s-Bar%d";
  // With the fallback formats, registry key "Vendor" and profile "Editor" give
  // Software\Vendor\Editor\Settings. Bar id 59392 gives the value name Editor-Bar59392, built from
  // the low 16 bits of the id.
  m_strCustomizeKey.Format(keyFormat, static_cast<LPCSTR>(registryKey), static_cast<LPCSTR>(profileName));
  m_strCustomizeValue.Format(valueFormat, static_cast<LPCSTR>(profileName),
                             static_cast<int>(static_cast<WORD>(id)));
  return TRUE;
}

BOOL CKTToolBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CKTControlBar::PreCreateWindow(cs)) return FALSE;
  // Customising has to be asked for when the window is created: these styles bring the control's
  // own customise dialog and dragging of buttons with Alt held down.
  if (m_nCustomizable == 1) cs.style |= CCS_ADJUSTABLE | TBSTYLE_ALTDRAG;
  cs.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  return TRUE;
}

void CKTToolBar::EnableDocking(DWORD dockStyle) {
  // A customizable bar takes its saved layout back first.
  if (m_nCustomizable == 1) RestoreToolBarState();
  CKTControlBar::EnableDocking(dockStyle);
}

void CKTToolBar::EnableDocking(DWORD dockStyle, DWORD styleEx) {
  if (m_nCustomizable == 1) RestoreToolBarState();
  CKTControlBar::EnableDocking(dockStyle, styleEx);
}

void CKTToolBar::SetOwner(CWnd* owner) {
  CKTControlBar::SetOwner(owner);
  // Makes the new owner the receiver of the control's notifications. Before the window exists the
  // owner is only remembered, and WM_NCCREATE passes it on.
  if (m_hWnd)
    SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(owner ? owner->m_hWnd : nullptr));
  else
    m_pOwnerBeforeCreate = owner;
}

// ---- Loading -------------------------------------------------------------------------------

BOOL CKTToolBar::LoadToolBar(LPCSTR resource) {
  const LONG oldStyle = GetWindowLong(m_hWnd, GWL_STYLE);
  // SetButtons looks at the flat style to choose its separator width, so it has to be on while the
  // buttons are added.
  SetWindowLong(m_hWnd, GWL_STYLE, oldStyle | static_cast<LONG>(kFlatTransparent));
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC found = FindResource(module, resource, RT_TOOLBAR);
  if (!found) return FALSE;
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD size = SizeofResource(module, found);
  // The header is four words long, so a shorter record cannot be read at all.
  if (!data || size < 8) return FALSE;
  // Words are put together from bytes, low byte first. For the count taken below, a record of 20
  // bytes has room for (20 - 8) / 2 = 6 ids, so a stated count of 10 is cut to 6.
  auto word = [data](DWORD at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); };
  const WORD width = word(2);
  const WORD height = word(4);
  // A record shorter than its count says is taken as far as it goes.
  const int count = std::min<int>(word(6), static_cast<int>((size - 8) / 2));
  std::vector<UINT> ids(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) ids[static_cast<size_t>(i)] = word(8 + 2 * static_cast<DWORD>(i));
  BOOL result = SetButtons(ids.data(), count);
  if (result) {
    // A button is 7 pixels larger than its image both ways: 16 by 15 images give 23 by 22 buttons.
    // The image size has to be set before LoadBitmap, because AddReplaceBitmap divides by it to
    // count the images.
    SetSizes(SIZE{width + 7, height + 7}, SIZE{width, height});
    result = LoadBitmap(resource);
  }
  SetWindowLong(m_hWnd, GWL_STYLE, oldStyle);
  // Records the buttons as loaded, for AttachControl and for the lookups by command id.
  SaveInitialButtons();
  return result;
}

BOOL CKTToolBar::LoadBitmap(LPCSTR resource) {
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC found = FindResource(module, resource, RT_BITMAP);
  if (!found) return FALSE;
  HBITMAP bitmap = LoadSysColorBitmap(module, found, FALSE);
  if (!bitmap || !AddReplaceBitmap(bitmap)) return FALSE;
  // Remembered only after success, so WM_SYSCOLORCHANGE can load the same resource again in the
  // new colours.
  m_hRsrcImageWell = found;
  m_hInstImageWell = module;
  return TRUE;
}

BOOL CKTToolBar::SetBitmap(HBITMAP bitmap) {
  // A bitmap given by handle has no resource to reload, so forgetting the old one keeps a colour
  // change from bringing the earlier images back.
  m_hRsrcImageWell = nullptr;
  m_hInstImageWell = nullptr;
  return AddReplaceBitmap(bitmap);
}

BOOL CKTToolBar::AddReplaceBitmap(HBITMAP bitmap) {
  // From here on the function owns the bitmap: it is stored when the control accepts it and
  // deleted when it does not. Callers must not delete it themselves.
  if (!bitmap) return FALSE;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  // A bitmap 160 pixels wide with 16 pixel images holds 10. A zero image width gives 0 instead of
  // a division by zero.
  const int images = m_sizeImage.cx > 0 ? info.bmWidth / m_sizeImage.cx : 0;
  BOOL ok = FALSE;
  if (m_hbmImageWell) {
    TBREPLACEBITMAP replace;
    replace.nIDOld = reinterpret_cast<UINT_PTR>(m_hbmImageWell);
    replace.nIDNew = reinterpret_cast<UINT_PTR>(bitmap);
    replace.nButtons = images;
    ok = SendMessage(TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&replace)) != 0;
  } else {
    TBADDBITMAP add;
    add.nID = reinterpret_cast<UINT_PTR>(bitmap);
    // The control returns the index of the first new image. This is the bar's first bitmap, so 0
    // is the expected answer, and anything else, -1 included, counts as failure.
    ok = SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) == 0;
  }
  if (!ok) {
    DeleteObject(bitmap);
    return FALSE;
  }
  // The old bitmap is deleted only after the control has switched to the new one.
  if (m_hbmImageWell) DeleteObject(m_hbmImageWell);
  m_hbmImageWell = bitmap;
  return TRUE;
}

BOOL CKTToolBar::SetButtons(const UINT* ids, int count) {
  // Button 0 is deleted as many times as there are buttons, since the rest move down after each
  // deletion.
  for (int n = static_cast<int>(SendMessage(TB_BUTTONCOUNT)); n > 0; --n) SendMessage(TB_DELETEBUTTON, 0);
  const bool narrowSeparators = (GetStyle() & TBSTYLE_FLAT) != 0;
  // Counts images, not buttons, because separators use none. Ids 100, 0, 101 get image 0, a
  // separator and image 1.
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    b.fsState = TBSTATE_ENABLED;
    b.iString = -1;
    // With a null list the loop still adds count buttons, without giving them ids or images.
    if (ids) {
      if (ids[i] != 0) {
        b.idCommand = static_cast<int>(ids[i]);
        b.iBitmap = image++;
      } else {
        b.fsStyle = TBSTYLE_SEP;
        // For a separator the control reads iBitmap as its width in pixels.
        b.iBitmap = narrowSeparators ? 6 : 8;
      }
    }
    if (!SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b))) return FALSE;
  }
  m_nCount = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  m_bDelayedLayout = TRUE;
  RestoreHiddenButtons();
  return TRUE;
}

void CKTToolBar::SetSizes(SIZE button, SIZE image) {
  // Without a window the sizes are only kept; CreateEx calls this again to apply them.
  if (!m_hWnd) {
    m_sizeButton = button;
    m_sizeImage = image;
    return;
  }
  // Flat bars with text beside the images get buttons 4 pixels narrower and an explicit padding of
  // 3 by 7.
  if (KTGlobalData().m_bFlatLook && (GetStyle() & TBSTYLE_LIST)) {
    button.cx -= 4;
    SendMessage(TB_SETPADDING, 0, MAKELONG(3, 7));
  }
  SetBitmapSize(image);
  SetButtonSize(button);
  Invalidate(TRUE);
}

void CKTToolBar::SetHeight(int height) {
  const int cy2 = 2 * GetSystemMetrics(SM_CYBORDER);
  int h = height;
  if (m_dwStyle & CBRS_BORDER_TOP) h -= cy2;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) h -= cy2;
  h -= m_sizeButton.cy;
  // The spare height is shared between the borders, and an odd pixel goes to the top. Height 33
  // with 22 pixel buttons and no border lines leaves 11: 5 below and 6 above.
  m_cyBottomBorder = h / 2;
  m_cyTopBorder = h - h / 2;
  // A height smaller than the buttons gives a negative rest. Height 20 with 22 pixel buttons
  // leaves -2, all of it put into the bottom border while the top stays at 0.
  if (m_cyTopBorder < 0) {
    m_cyBottomBorder = h;
    m_cyTopBorder = 0;
  }
  if (m_hWnd) {
    // Nothing moves, but SWP_DRAWFRAME makes Windows send WM_NCCALCSIZE, where the new borders
    // take effect.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DRAWFRAME);
    Invalidate(TRUE);
  }
}

SIZE CKTToolBar::SetPadding(int cx, int cy) {
  const auto old = static_cast<DWORD>(
      SendMessage(TB_SETPADDING, 0, MAKELONG(static_cast<unsigned>(cx), static_cast<unsigned>(cy))));
  // The control returns the earlier padding packed in one value, with the horizontal part in the
  // low word.
  return SIZE{static_cast<SHORT>(LOWORD(old)), static_cast<SHORT>(HIWORD(old))};
}

// ---- Buttons -------------------------------------------------------------------------------

int CKTToolBar::GetButtonCount() const {
  return m_hWnd ? static_cast<int>(SendMessage(TB_BUTTONCOUNT)) : 0;
}

int CKTToolBar::CommandToIndex(UINT id) const {
  return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id));
}

UINT CKTToolBar::GetItemID(int index) const {
  TBBUTTON b;
  GetButton(index, &b);
  // GetButton clears the structure first, so an index out of range gives 0, the same as a plain
  // separator.
  return static_cast<UINT>(b.idCommand);
}

void CKTToolBar::GetItemRect(int index, LPRECT rect) {
  // Pending changes may still move buttons, so the layout is brought up to date first. If the
  // control gives no rectangle, as for a hidden button, the caller gets an empty one.
  if (m_bDelayedLayout) Layout();
  if (!SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)))
    *rect = RECT{0, 0, 0, 0};
}

void CKTToolBar::GetButton(int index, TBBUTTON* button) const {
  *button = TBBUTTON{};
  SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button));
  // The enabled bit (4) is flipped: an enabled button reads as 0 and a disabled one as 4. This
  // matches the packed style constants, and SetButton flips it back.
  button->fsState ^= TBSTATE_ENABLED;
}

std::vector<TBBUTTON> CKTToolBar::ReadButtons() const {
  std::vector<TBBUTTON> buttons(static_cast<size_t>(GetButtonCount()));
  for (size_t i = 0; i < buttons.size(); ++i) GetButton(static_cast<int>(i), &buttons[i]);
  return buttons;
}

void CKTToolBar::SetButton(int index, const TBBUTTON* button) {
  TBBUTTON old{};
  // Read straight from the control and not through GetButton, so old holds the real state bits.
  // The caller's copy is flipped back to the same form before the comparison.
  SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&old));
  TBBUTTON now = *button;
  std::memset(old.bReserved, 0, sizeof old.bReserved);
  std::memset(now.bReserved, 0, sizeof now.bReserved);
  now.fsState ^= TBSTATE_ENABLED;
  if (old.iBitmap == now.iBitmap && old.idCommand == now.idCommand && old.fsState == now.fsState &&
      old.fsStyle == now.fsStyle && old.dwData == now.dwData && old.iString == now.iString)
    return;
  // Rewritten unseen, so the control does not paint the gap in between.
  const DWORD style = GetStyle();
  // Dropping the visible bit directly suppresses painting without hiding the window in the usual
  // way; it comes back below only if it was set before.
  ModifyStyle(WS_VISIBLE, 0);
  SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index));
  SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&now));
  ModifyStyle(0, style & WS_VISIBLE);

  // When a control slot is hidden or shown, the child window has to follow, because the toolbar
  // control knows only the separator.
  if (((old.fsState ^ now.fsState) & TBSTATE_HIDDEN) && IsControlSlot(old) && IsControlSlot(now)) {
    if (CWnd* control = GetDlgItem(now.idCommand)) {
      if (now.fsState & TBSTATE_HIDDEN) {
        control->ShowWindow(SW_HIDE);
      } else {
        CRect slot;
        // Asks the control directly, since GetItemRect could start a layout in the middle of this
        // change. The exact place is settled by the delayed layout requested below.
        SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&slot));
        control->SetWindowPos(nullptr, slot.left, slot.top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
    }
    m_bDelayedLayout = TRUE;
  }
  // A button that stays a button, or a separator of unchanged width, needs only its own rectangle
  // repainted. A change of kind or separator width shifts its neighbours, so the whole bar is
  // redrawn.
  const bool sameKind = ((old.fsStyle ^ now.fsStyle) & TBSTYLE_SEP) == 0;
  if (sameKind && (!(now.fsStyle & TBSTYLE_SEP) || old.iBitmap == now.iBitmap)) {
    CRect r;
    if (SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
      InvalidateRect(m_hWnd, &r, FALSE);
  } else {
    Invalidate(FALSE);
  }
}

UINT CKTToolBar::GetButtonStyle(int index) const {
  TBBUTTON b;
  GetButton(index, &b);
  return PackStyle(b);
}

void CKTToolBar::SetButtonStyle(int index, UINT style) {
  TBBUTTON b;
  GetButton(index, &b);
  const auto newStyle = static_cast<BYTE>(LOWORD(style));
  const auto newState = static_cast<BYTE>(HIWORD(style));
  // Command updates come through here again and again, so an unchanged button must not cause a
  // rewrite or a new layout.
  if (b.fsStyle == newStyle && b.fsState == newState) return;
  b.fsStyle = newStyle;
  b.fsState = newState;
  SetButton(index, &b);
  m_bDelayedLayout = TRUE;
}

void CKTToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
  TBBUTTON b;
  GetButton(index, &b);
  id = static_cast<UINT>(b.idCommand);
  style = PackStyle(b);
  image = b.iBitmap;
}

void CKTToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTON b;
  GetButton(index, &b);
  TBBUTTON n = b;
  n.idCommand = static_cast<int>(id);
  // For a separator the image argument is its width; PositionControl uses this to fit a slot to
  // its control.
  n.iBitmap = image;
  n.fsStyle = static_cast<BYTE>(LOWORD(style));
  n.fsState = static_cast<BYTE>(HIWORD(style));
  if (n.idCommand == b.idCommand && n.iBitmap == b.iBitmap && n.fsStyle == b.fsStyle &&
      n.fsState == b.fsState)
    return;
  SetButton(index, &n);
  m_bDelayedLayout = TRUE;
}

BOOL CKTToolBar::SetButtonText(int index, LPCSTR text) {
  if (!m_pStringMap) m_pStringMap = new std::map<std::string, int>;
  const std::string key = text ? text : "";
  int stringIndex = 0;
  auto found = m_pStringMap->find(key);
  // Each different text is added to the control's pool once and its index reused, so repeated
  // texts do not make the pool grow.
  if (found == m_pStringMap->end()) {
    // The pool takes a list of texts ended by an empty one.
    std::string pooled = key;
    pooled.push_back('\0');
    pooled.push_back('\0');
    stringIndex = static_cast<int>(SendMessage(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pooled.data())));
    if (stringIndex == -1) return FALSE;
    (*m_pStringMap)[key] = stringIndex;
    m_mapTexts[GetItemID(index)] = CString(key.c_str());
  } else {
    stringIndex = found->second;
  }
  TBBUTTON b;
  GetButton(index, &b);
  if (b.iString == stringIndex) return TRUE;
  b.iString = stringIndex;
  SetButton(index, &b);
  m_bDelayedLayout = TRUE;
  // A new text can change the button's width and with it the bar's size, so the frame lays its
  // bars out again.
  if (CFrameWnd* frame = GetParentFrame()) {
    frame->RecalcLayout(TRUE);
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  return TRUE;
}

CString CKTToolBar::GetButtonText(int index) const {
  if (!m_pStringMap) return CString();
  TBBUTTON b;
  GetButton(index, &b);
  // Looks the text up backwards by pool index, so only texts set through SetButtonText can be
  // found; others give an empty string.
  for (const auto& [text, stringIndex] : *m_pStringMap)
    if (stringIndex == b.iString) return CString(text.c_str());
  return CString();
}

// ---- Controls in separator slots -------------------------------------------------------------

CKTToolBarButtonEntry* CKTToolBar::FindInitialButton(UINT id) {
  // Searches in load order and returns the first match, or null. Do not keep the pointer across
  // SaveInitialButtons, which appends to the array and may move its entries.
  for (CKTToolBarButtonEntry& e : m_arrInitialButtons)
    if (static_cast<UINT>(e.m_button.idCommand) == id) return &e;
  return nullptr;
}

void CKTToolBar::SaveInitialButtons() {
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    CKTToolBarButtonEntry e;
    GetButton(i, &e.m_button);
    e.m_bHiddenAtLoad = (e.m_button.fsState & TBSTATE_HIDDEN) ? 1 : 0;
    m_arrInitialButtons.push_back(e);
  }
}

void CKTToolBar::AttachControl(CWnd* control, BOOL boldFont) {
  if (!control) return;
  // The control is matched by its id to a button recorded at load time. If the bar has not been
  // loaded, or has no such button, the call does nothing.
  CKTToolBarButtonEntry* e = FindInitialButton(static_cast<UINT>(control->GetDlgCtrlID()));
  if (!e) return;
  e->m_pControl = control;
  e->m_bBoldFont = boldFont ? 1 : 0;
  // The font is set before positioning, because it can change the size that PositionControl
  // measures.
  control->SendMessage(WM_SETFONT,
                       reinterpret_cast<WPARAM>(static_cast<HFONT>(boldFont ? m_fontBold : m_font)), TRUE);
  PositionControl(control);
}

void CKTToolBar::PositionControl(CWnd* control) {
  const UINT id = static_cast<UINT>(control->GetDlgCtrlID());
  const int index = CommandToIndex(id);
  // The slot may be absent from the bar, for instance after customising; the control is then left
  // as it is.
  if (index < 0) return;
  if (IsButtonHidden(id)) {
    control->ShowWindow(SW_HIDE);
    return;
  }
  control->ShowWindow(SW_SHOWNA);
  CRect window;
  control->GetWindowRect(&window);
  // The slot becomes a separator as wide as the control, so a control 120 pixels wide gets a gap
  // of 120 pixels and the following buttons move along.
  SetButtonInfo(index, id, TBBS_SEPARATOR, window.Width());
  CRect slot;
  // Has to come after the width change: GetItemRect runs the layout just requested and returns the
  // final slot.
  GetItemRect(index, &slot);
  CRect now = window;
  ScreenToClient(&now);
  if (now.left != slot.left || now.top != slot.top || now.Width() != slot.Width() ||
      now.Height() != slot.Height()) {
    control->SetWindowPos(nullptr, slot.left, slot.top, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    // Centres the control in the slot but never above the bar's top. In a slot from 0 to 22, a
    // control 16 high goes to 3, while one 24 high would go to -1 and is held at 0.
    if (window.Height() != slot.Height())
      control->SetWindowPos(nullptr, slot.left,
                            std::max<LONG>(0, (slot.top + slot.bottom - window.Height()) / 2), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
}

void CKTToolBar::PositionControls() {
  // Setting one slot's width moves other slots, so the second pass places the controls using the
  // widths from the first.
  for (int pass = 0; pass < 2; ++pass)
    for (CKTToolBarButtonEntry& e : m_arrInitialButtons)
      if (e.m_pControl) PositionControl(e.m_pControl);
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
  // Without text beside the images the control's own sizing is enough; the loop below is for
  // list-style bars only.
  if (!(GetStyle() & TBSTYLE_LIST)) {
    SendMessage(TB_AUTOSIZE);
    return;
  }
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    GetButton(i, &b);
    if (b.idCommand == 0) continue;
    CKTToolBarButtonEntry* e = FindInitialButton(static_cast<UINT>(b.idCommand));
    if (e && e->m_pControl) {
      if (!e->m_pControl->m_hWnd) continue;
      CRect r;
      GetItemRect(i, &r);
      CRect now;
      e->m_pControl->GetWindowRect(&now);
      ScreenToClient(&now);
      if (now.left != r.left || now.top != r.top || e->m_pControl->IsWindowVisible())
        e->m_pControl->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    } else if (!e || !e->m_pControl) {
      // Buttons without a control take their width from their own text and image.
      b.fsStyle |= TBSTYLE_AUTOSIZE;
      SetButton(i, &b);
    }
  }
}

// ---- Command update and tips ----------------------------------------------------------------

void CKTToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CKTToolCmdUI state;
  // The CKTToolCmdUI methods cast m_pOther back to the bar, so it must point to this object.
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetButtonCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    TBBUTTON b;
    GetButton(static_cast<int>(state.m_nIndex), &b);
    // Separators have no command state; the controls in their slots are updated in the second
    // loop.
    if (b.fsStyle & TBSTYLE_SEP) continue;
    state.m_nID = static_cast<UINT>(b.idCommand);
    // The bar gets two chances before the target: a reflected handler covering the whole bar, then
    // a handler for the single command. The first that answers ends the search.
    if (CWnd::OnCmdMsg(0, MAKELONG(CN_UPDATE_COMMAND_UI & 0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &state,
                       nullptr))
      continue;
    if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    state.DoUpdate(target, disableIfNoHandler);
  }
  // The child windows (controls in slots, the chevron): each may answer its
  // own update (reflected) before the target is asked.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (id <= 0) continue;
    CCmdUI ui;
    ui.m_nID = static_cast<UINT>(id);
    ui.m_pOther = CWnd::FromHandle(child);
    // Only a window with a lasting object of its own can have handlers; the rest go straight to
    // the target.
    CWnd* own = CWnd::FromHandlePermanent(child);
    if (own &&
        own->OnCmdMsg(0, MAKELONG(CN_UPDATE_COMMAND_UI & 0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &ui, nullptr))
      continue;
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

INT_PTR CKTToolBar::OnToolHitTest(POINT point, TOOLINFO* info) const {
  // Child windows come first, so a control in a slot wins over the separator beneath it.
  const INT_PTR child = CKTControlBar::OnToolHitTest(point, info);
  if (child != -1) return child;
  // GetItemRect can run a delayed layout and so is not const, although this test is.
  auto* self = const_cast<CKTToolBar*>(this);
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    CRect r;
    self->GetItemRect(i, &r);
    // PtInRect leaves out the right and bottom edges, so one more pixel lets the last row and
    // column count as part of the button.
    ++r.right;
    ++r.bottom;
    TBBUTTON b;
    GetButton(i, &b);
    if (!r.PtInRect(point) || (b.fsStyle & TBSTYLE_SEP)) continue;
    // A button without a command id reports -1, the same as empty bar. WindowProc relies on that
    // value to tell a press on a button from a drag of the bar.
    const INT_PTR hit = b.idCommand ? b.idCommand : -1;
    if (info && info->cbSize >= sizeof(TOOLINFO)) {
      info->hwnd = m_hWnd;
      info->rect = r;
      info->uId = static_cast<UINT_PTR>(hit);
      // The text is not supplied here; the tooltip asks for it when it is about to show.
      info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return hit;
  }
  return -1;
}

// ---- Messages --------------------------------------------------------------------------------

LRESULT CKTToolBar::DefaultWithFlatStyle(UINT message, WPARAM wParam, LPARAM lParam) {
  const LONG old = GetWindowLong(m_hWnd, GWL_STYLE);
  const LONG with = old | static_cast<LONG>(kFlatTransparent);
  // The style is touched only when a bit is missing, and then restored, so a bar that is already
  // flat and transparent goes straight through.
  if (with != old) SetWindowLong(m_hWnd, GWL_STYLE, with);
  const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
  if (with != old) SetWindowLong(m_hWnd, GWL_STYLE, old);
  return result;
}

LRESULT CKTToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
      if (m_pOwnerBeforeCreate)
        SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(m_pOwnerBeforeCreate->m_hWnd));
      // The control must know the structure size before the first button is added, so it is told
      // while the window is being created.
      SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
      return result;
    }
    case WM_CREATE: {
      if (CKTControlBar::WindowProc(message, wParam, lParam) == -1) return -1;
      if (HasExpandButton()) {
        auto* expand = new CKTExpButton;
        if (!expand->Create(this, ID_KT_TOOLBAR_EXPAND)) {
          // A failed creation may already have destroyed the object; deleting it again would free
          // it twice.
          if (!CWnd::LastCreateDestroyedObject()) delete expand;
          return -1;
        }
      }
      return 0;
    }
    case WM_NCHITTEST:
      // The borders report as client area too, so presses on them arrive as ordinary client clicks
      // and can start a drag.
      return HTCLIENT;
    case WM_NCCALCSIZE: {
      RECT* r =
          wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // The borders are reserved as non-client space. With a top inset of 3 and a bottom inset of
      // -3, a window from 0 to 28 gets a client area from 3 to 25. The checks below stop a tiny
      // window from turning inside out.
      const CRect inset = Insets(this, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
      r->left += inset.left;
      r->top += inset.top;
      r->right += inset.right;
      r->bottom += inset.bottom;
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      const DWORD borders = m_dwStyle & CBRS_BORDER_ANY;
      // The border bits are hidden from the base class for this one call and then added back.
      m_dwStyle &= ~CBRS_BORDER_ANY;
      const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
      m_dwStyle |= borders;
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && pos && !(pos->flags & SWP_NOSIZE)) Invalidate(TRUE);
      return result;
    }
    case WM_PAINT:
      PaintToolBar();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on a button is the control's; elsewhere it drags the bar, and
      // a double click there opens a customizable bar's customise dialog.
      const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      if (OnToolHitTest(p, nullptr) != -1) return CWnd::DefWindowProc(message, wParam, lParam);
      if (message == WM_LBUTTONDBLCLK && (GetStyle() & CCS_ADJUSTABLE))
        return CWnd::DefWindowProc(message, wParam, lParam);
      break;
    }
    case WM_DESTROY:
      // Saved now, while the control still holds its buttons.
      if (m_nCustomizable == 1) SaveToolBarState();
      DeleteColorPopup();
      break;
    case WM_LBUTTONUP:
      if (m_bCaptureAfterDropDown) {
        ReleaseCapture();
        m_bCaptureAfterDropDown = 0;
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      break;
    case WM_SYSCOLORCHANGE:
      // Only images loaded from a resource can be made again in the new system colours; those set
      // by handle stay as they are.
      if (m_hRsrcImageWell && m_hbmImageWell) {
        if (HBITMAP bitmap = LoadSysColorBitmap(m_hInstImageWell, m_hRsrcImageWell, FALSE))
          AddReplaceBitmap(bitmap);
      }
      break;
    case WM_SETTINGCHANGE:
    case WM_SETFONT:
      return DefaultWithFlatStyle(message, wParam, lParam);
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: {
      const LRESULT result = DefaultWithFlatStyle(message, wParam, lParam);
      // The stored size changes only if the control accepted the new one, so m_sizeButton and
      // m_sizeImage follow what it really uses.
      if (result) {
        const SIZE size{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        (message == TB_SETBUTTONSIZE ? m_sizeButton : m_sizeImage) = size;
        m_bDelayedLayout = TRUE;
      }
      return result;
    }
    case WM_KTCOLOR_SELCHANGE:
      return OnColorSelChange(wParam, lParam);
    case WM_KTCOLOR_CLOSEUP:
      return OnColorCloseUp(wParam, lParam);
    case TB_SETDRAWTEXTFLAGS:
      // The flags are noted here and the message still goes on to the control.
      m_dwDrawTextMask = static_cast<DWORD>(wParam);
      m_dwDrawTextFlags = static_cast<DWORD>(lParam);
      break;
    default:
      break;
  }
  return CKTControlBar::WindowProc(message, wParam, lParam);
}

BOOL CKTToolBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only notifications sent by the toolbar itself are handled; those with another sender go to
    // the base class.
    if (header && header->hwndFrom == m_hWnd) {
      switch (header->code) {
        case NM_CUSTOMDRAW:
          if (result) *result = OnCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(lParam));
          return TRUE;
        case TBN_BEGINDRAG:
        case TBN_ENDDRAG:
        case TBN_QUERYINSERT:
        case TBN_QUERYDELETE:
        case TBN_BEGINADJUST:
        case TBN_ENDADJUST:
        case TBN_GETBUTTONINFO:
        case TBN_RESET:
        case TBN_TOOLBARCHANGE:
        case TBN_CUSTHELP:
          return OnCustomizeNotify(reinterpret_cast<NMTOOLBAR*>(lParam), result);
        case TBN_DROPDOWN:
          if (result) *result = OnDropDownNotify(reinterpret_cast<NMTOOLBAR*>(lParam));
          return TRUE;
        case TBN_HOTITEMCHANGE: {
          // The hot button stays while the mouse button is held down.
          const auto* hot = reinterpret_cast<const NMTBHOTITEM*>(lParam);
          // Returning 1 refuses the change of hot button and 0 allows it.
          if (result) *result = (hot->idOld != hot->idNew && GetKeyState(VK_LBUTTON) < 0) ? 1 : 0;
          return TRUE;
        }
        default:
          break;
      }
    }
  }
  return CKTControlBar::OnChildNotify(message, wParam, lParam, result);
}

// ---- Painting --------------------------------------------------------------------------------

BOOL CKTToolBar::UseFlatBackground() {
  return KTGlobalData().m_bFlatLook && !m_bInReBar;
}

void CKTToolBar::PaintToolBar() {
  // Done before the paint DC is opened, so the drawing code can ask the control for rectangles
  // directly.
  if (m_bDelayedLayout) Layout();
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC mem(&dc, client, KTGlobalData().m_clrBtnFace);
  if (UseFlatBackground()) mem.FillSolidRect(&client, GetBackColor());
  // The control draws into the memory DC passed as wParam, and its custom draw notifications come
  // back to OnCustomDraw with that DC.
  CWnd::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.m_hDC), 0);
}

LRESULT CKTToolBar::OnCustomDraw(NMTBCUSTOMDRAW* draw) {
  // m_nPainting is above zero while DrawButton forces a nested paint for a rebar's background;
  // that inner pass gets the control's default drawing.
  if (!(GetStyle() & TBSTYLE_FLAT) || m_nPainting) return CDRF_DODEFAULT;
  CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Asks for a callback before each button and one more after the whole bar.
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT:
      return DrawButton(dc, &draw->nmcd) ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
    case CDDS_POSTPAINT:
      // The gaps are erased before the separators are drawn, so the fill cannot cover an etched
      // line.
      EraseWrapGaps(dc);
      DrawSeparators(dc);
      // The control's own drawing of a button covers its colour bar: drawn again on top.
      if (!GetTheme()->GetToolBarPainter()) {
        const int saved = dc->SaveDC();
        for (int i = 0; i < GetButtonCount(); ++i) {
          TBBUTTON b;
          GetButton(i, &b);
          if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN)) continue;
          CRect r;
          SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
          DrawColorBar(dc, r, b, (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0);
        }
        dc->RestoreDC(saved);
      }
      if (CKTToolBarPainter* painter = GetTheme()->GetToolBarPainter(); painter && m_nDroppedIndex >= 0)
        painter->DrawDropShadow(dc, this, m_nDroppedIndex);
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

void CKTToolBar::DrawColorBar(CDC* dc, const CRect& rect, const TBBUTTON& button, BOOL shifted) {
  CKTToolBarButtonEntry* e = FindInitialButton(static_cast<UINT>(button.idCommand));
  if (!e || !e->m_pDropDown || !e->m_pDropDown->m_bColorBar) return;
  // The width comes from the plain button size, so an arrow part beside it is left out. For a
  // button 23 wide at left 0 and bottom 22, the bar is 4,15 to 19,18.
  CRect bar(rect.left + 4, rect.bottom - 7, rect.left + m_sizeButton.cx - 4, rect.bottom - 4);
  if (shifted) {
    ++bar.left;
    ++bar.right;
    ++bar.top;
    ++bar.bottom;
  }
  const bool disabled = (button.fsState & TBSTATE_ENABLED) != 0;  // inverted: set means disabled
  // 0xFF000000 stands for no chosen colour, so the drop-down's default is shown instead.
  const COLORREF colour = e->m_pDropDown->m_clrCurrent == 0xFF000000 ? e->m_pDropDown->m_clrDefault
                                                                     : e->m_pDropDown->m_clrCurrent;
  dc->FillSolidRect(&bar, disabled ? KTGlobalData().m_clrBtnShadow : (colour & 0xFFFFFF));
  // Takes the bar out of the clip region, so the background that DrawButton fills next does not
  // paint over it.
  dc->ExcludeClipRect(&bar);
}

BOOL CKTToolBar::DrawButton(CDC* dc, NMCUSTOMDRAW* item) {
  // TRUE tells OnCustomDraw to skip the control's drawing, and FALSE lets the control draw the
  // button on what has been painted here.
  if (m_nPainting) return TRUE;
  const int index = CommandToIndex(static_cast<UINT>(item->dwItemSpec));
  if (index < 0) return FALSE;
  if (CKTToolBarPainter* painter = GetTheme()->GetToolBarPainter())
    return painter->DrawToolBarButton(dc, this, index);
  TBBUTTON b;
  GetButton(index, &b);
  if (b.iBitmap < 0) return FALSE;
  CRect rect(item->rc);
  const bool disabled = (b.fsState & TBSTATE_ENABLED) != 0;
  const bool checked = (b.fsState & TBSTATE_CHECKED) != 0;
  dc->SetBkMode(TRANSPARENT);
  DrawColorBar(dc, rect, b, (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0);
  if (m_bInReBar) {
    // The rebar's background shows under the button.
    CRect clip;
    dc->GetClipBox(&clip);
    CRect under;
    if (IntersectRect(&under, &clip, &rect)) {
      // UpdateWindow paints at once and comes back through OnCustomDraw; the counter keeps that
      // inner paint from calling this code again.
      ++m_nPainting;
      InvalidateRect(m_hWnd, &under, TRUE);
      UpdateWindow();
      --m_nPainting;
    }
  } else {
    dc->FillSolidRect(&rect, GetBackColor());
  }
  const bool popupOpen = m_pColorPopup && m_nColorPopupCommand == b.idCommand;
  if (!checked && ((disabled && m_nDrawDisabledImages) || popupOpen)) {
    const bool arrow = (GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS) && (b.fsStyle & TBSTYLE_DROPDOWN);
    // Buttons with an arrow or a text are left to the control, since only the image is drawn
    // below.
    if (arrow || b.iString >= 0) return FALSE;
    CImageList images;
    // The list belongs to the control. It is wrapped only for the call and detached again, so the
    // wrapper's destructor does not destroy it.
    images.Attach(GetImageList());
    // Centres the image and shifts it by one pixel: a 16 pixel image in a 23 pixel button starts
    // at 7 / 2 + 1 = 4.
    DrawEmbossedImage(dc, &images, b.iBitmap, rect.left + (m_sizeButton.cx - m_sizeImage.cx) / 2 + 1,
                      rect.top + (m_sizeButton.cy - m_sizeImage.cy) / 2 + 1, TRUE);
    images.Detach();
    return TRUE;
  }
  return FALSE;
}

void CKTToolBar::DrawSeparators(CDC* dc) {
  CKTToolBarPainter* painter = GetTheme()->GetToolBarPainter();
  const int count = GetButtonCount();
  CRect client;
  GetClientRect(&client);
  const CKTGlobalData& g = KTGlobalData();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    GetButton(i, &b);
    if (!(b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN)) continue;
    CRect rect;
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect));
    if (b.idCommand != 0) {
      // In a rebar the slot is not filled, so the band's background stays visible around the
      // control.
      if (!m_bInReBar) {
        if (painter)
          painter->DrawControlBackground(dc, this, i);
        else
          dc->FillSolidRect(&rect, GetBackColor());
      }
      if (CWnd* control = GetDlgItem(b.idCommand); control && control->m_hWnd) {
        // The memory DC would cover the control: it is printed into it.
        CRect at;
        control->GetWindowRect(&at);
        ScreenToClient(&at);
        // Moves the origin so that the control's own 0,0 falls on its place in the bar. For a
        // control at 50,4 the origin becomes -50,-4, and it is put back after printing.
        const POINT old = dc->SetWindowOrg(-at.left, -at.top);
        control->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(dc->m_hDC),
                             PRF_CHECKVISIBLE | PRF_CLIENT | PRF_CHILDREN | PRF_OWNED);
        dc->SetWindowOrg(old);
      }
      continue;
    }
    if (painter) {
      painter->DrawSeparator(dc, this, i);
      continue;
    }
    // A separator that ends a row is drawn lying down, with its width and height exchanged. For
    // 40,0 to 48,22 the gap is 40,14 to 62,22, and the etched line runs along (14 + 22) / 2 - 1 =
    // 17.
    if (b.fsState & TBSTATE_WRAP) {
      CRect gap(rect.left, rect.bottom - rect.Width(), rect.left + rect.Height(), rect.bottom);
      gap.top = (gap.top + gap.bottom) / 2 - 1;
      dc->FillSolidRect(&gap, GetBackColor());
      DrawEdge(dc->m_hDC, &gap, EDGE_ETCHED, BF_TOP);
      dc->SetPixel(gap.right - 1, gap.top, g.m_clrBtnShadow);
    } else {
      dc->FillSolidRect(&rect, GetBackColor());
      CRect line = rect;
      // The line stands 2 pixels inside the separator, and the fill before it clears whatever the
      // control drew there.
      line.left += 2;
      line.right -= 2;
      DrawEdge(dc->m_hDC, &line, EDGE_ETCHED, BF_LEFT);
      dc->SetPixel(line.left, line.bottom - 1, g.m_clrBtnShadow);
    }
  }
}

void CKTToolBar::EraseWrapGaps(CDC* dc) {
  const int count = GetButtonCount();
  CBrush brush;
  brush.CreateSolidBrush(GetBackColor());
  CBrush* old = dc->SelectObject(&brush);
  // Starts at 1 because each gap is measured from the button before the separator.
  for (int i = 1; i < count; ++i) {
    TBBUTTON b;
    GetButton(i, &b);
    if (!(b.fsStyle & TBSTYLE_SEP) || !(b.fsState & TBSTATE_WRAP)) continue;
    CRect previous;
    CRect own;
    if (!SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i - 1), reinterpret_cast<LPARAM>(&previous)))
      continue;
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&own));
    // Fills a piece as wide as the separator and as high as the previous button, directly to that
    // button's right, where the row ends.
    dc->PatBlt(previous.right, previous.top, own.Width(), previous.Height(), PATCOPY);
  }
  dc->SelectObject(old);
}

// ---- Rebar bands ---------------------------------------------------------------------------------

BOOL CKTToolBar::GetBandInfo(REBARBANDINFO* info, BOOL horz) {
  if (!CKTControlBar::GetBandInfo(info, horz)) return FALSE;
  if (!HasExpandButton()) return TRUE;
  // The full size worked out by the base class becomes the ideal size. The minimum is then cut
  // below, so the band can be made narrower than its buttons.
  info->cxIdeal = info->cxMinChild;
  info->cx = info->cxMinChild + 14;
  info->fMask |= RBBIM_IDEALSIZE | RBBIM_SIZE;
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    GetButton(i, &b);
    // Hidden buttons do not count. If none is visible, the minimum from the base class stays.
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const CRect inset = Insets(this, horz);
    const SIZE first = GetButtonSize(nullptr, i);
    // The minimum is the first visible button plus the borders and 13 more. A button 23 wide with
    // insets 2 and -2 gives 23 + 2 + 2 + 13 = 40. The loop then ends, as later buttons do not
    // matter.
    info->cxMinChild = static_cast<UINT>(
        (horz ? first.cx + inset.left - inset.right : first.cy + inset.top - inset.bottom) + 13);
    break;
  }
  return TRUE;
}
