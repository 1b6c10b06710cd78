/*
 * Keeps child windows anchored to a resizable parent by adding a share of the parent's growth to
 * each stored edge. InitLayout comes first: it drops earlier registrations, records the parent's
 * size as the baseline and adds the grip, after which the controls are registered. ResizeChildren
 * measures the growth since the last pass, lets MoveItem update the stored edges and queue the
 * moves, and then makes the new size the baseline. The same baseline feeds the fixed-size limits
 * in GetMinMaxInfo. The window's placement can also be kept in the profile as 44 bytes.
 */
#include "uitoolkit/controls/SizeLayout.h"

#include <algorithm>
#include <iterator>

#include "platform/controls/Controls.h"
#include "platform/registry/Profile.h"
#include "uitoolkit/core/WindowPlacement.h"

namespace {

// Works on the unsigned value so that shifting a negative coordinate is well defined: 0x12345678
// is stored as 78 56 34 12, and -1 as four FF bytes.
void PutInt(BYTE* out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(u >> (8 * i));
}

int32_t GetInt(const BYTE* in) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

// Only stores its arguments, so the parent's window may be created later; the parent object must
// outlive the layout.
CKTSizeLayout::CKTSizeLayout(CWnd* parent, DWORD flags) : m_parent(parent), m_flags(flags) {}

CKTSizeLayout::~CKTSizeLayout() { RemoveAllControls(); }

// Gives the rectangle in the parent's client coordinates, the ones DeferWindowPos expects for a
// child window.
RECT CKTSizeLayout::ChildRect(HWND hwnd) const {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  m_parent->ScreenToClient(&r);
  return r;
}

void CKTSizeLayout::InitLayout() {
  if (!m_parent || !m_parent->m_hWnd) return;
  RemoveAllControls();
  m_parent->GetWindowRect(&m_windowRect);
  // The size at this moment becomes the smallest the user can drag to, so the parent must already
  // have its initial size.
  if (!HasLayoutFlag(LAYOUT_NOMINSIZE))
    m_minSize = SIZE{m_windowRect.right - m_windowRect.left, m_windowRect.bottom - m_windowRect.top};
  if (!HasLayoutFlag(LAYOUT_NOCLIPCHILDREN)) m_parent->ModifyStyle(0, WS_CLIPCHILDREN);
  if (HasLayoutFlag(LAYOUT_NOGRIP)) return;
  // The grip window is reused on a second call. SS_NOTIFY matters: without it a static is
  // transparent to the mouse and the grip would get no presses.
  if (!m_grip.m_hWnd)
    m_grip.CreateEx(0, "Static", nullptr, WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BITMAP, CRect(0, 0, 16, 16), m_parent,
                    kGripId);
  if (!m_grip.m_hWnd) return;
  m_grip.AttachImage();
  RECT client, grip;
  m_parent->GetClientRect(&client);
  m_grip.GetWindowRect(&grip);
  m_grip.SetWindowPos(nullptr, client.right - (grip.right - grip.left), client.bottom - (grip.bottom - grip.top), 0,
                      0, SWP_NOSIZE | SWP_NOACTIVATE);
  // Beneath its siblings: a button reaching into the corner (a sheet's Apply) stays whole,
  // and the grip's ridges, in the corner's lower right, stay clear of it.
  ::SetWindowPos(m_grip.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  AddControl(kGripId, m_grip.m_hWnd, KTLayoutProportions{1, 1, 1, 1});
}

void CKTSizeLayout::AddControl(UINT id, HWND hwnd, const KTLayoutProportions& p) {
  // A repeated id adds to the proportions already held and ignores hwnd: 0.5 registered twice for
  // the left edge makes it follow fully. The stored rectangle stays as it is.
  for (auto& item : m_items) {
    if (item->id != id) continue;
    item->proportions.left += p.left;
    item->proportions.top += p.top;
    item->proportions.right += p.right;
    item->proportions.bottom += p.bottom;
    return;
  }
  if (!m_parent || !m_parent->m_hWnd) return;
  HWND window = hwnd ? hwnd : ::GetDlgItem(m_parent->m_hWnd, static_cast<int>(id));
  if (!window) return;
  auto item = std::make_unique<Item>();
  item->id = id;
  // A window that already has a permanent CWnd is borrowed. Otherwise a wrapper is allocated here
  // and marked as owned, so that removal frees it.
  item->wnd = CWnd::FromHandlePermanent(window);
  if (!item->wnd) {
    item->wnd = new CWnd;
    item->wnd->Attach(window);
    item->owned = true;
  }
  item->proportions = p;
  const RECT r = ChildRect(window);
  item->rect[0] = static_cast<float>(r.left);
  item->rect[1] = static_cast<float>(r.top);
  item->rect[2] = static_cast<float>(r.right);
  item->rect[3] = static_cast<float>(r.bottom);
  if (!HasLayoutFlag(LAYOUT_NOTRANSPARENT)) {
    char cls[32] = {};
    GetClassName(window, cls, static_cast<int>(sizeof(cls)));
    const DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
    // Picks buttons without a tab stop whose low three style bits are not zero. A group box (7)
    // qualifies, a plain push button (0) does not. The transparent style makes such a window paint
    // after the siblings beneath it.
    if (CString(cls).CompareNoCase("Button") == 0 && (style & 7) != 0 && !(style & WS_TABSTOP))
      SetWindowLong(window, GWL_EXSTYLE, GetWindowLong(window, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_TRANSPARENT));
  }
  m_items.push_back(std::move(item));
}

void CKTSizeLayout::AddControls(const KTLayoutControl* controls, int count) {
  for (int i = 0; i < count; ++i)
    AddControl(controls[i].id, nullptr,
               KTLayoutProportions{controls[i].left, controls[i].top, controls[i].right, controls[i].bottom});
}

// Takes the starting rectangle from the caller instead of measuring the window, and does not look
// for a duplicate id. The CWnd stays the caller's, and a null one gives an item with id 0 whose
// rectangle is tracked without moving anything.
void CKTSizeLayout::AddWindow(CWnd* wnd, const KTLayoutProportions& p, const RECT& rect) {
  auto item = std::make_unique<Item>();
  item->wnd = wnd;
  item->id = wnd && wnd->m_hWnd ? static_cast<UINT>(wnd->GetDlgCtrlID()) : 0;
  item->proportions = p;
  item->rect[0] = static_cast<float>(rect.left);
  item->rect[1] = static_cast<float>(rect.top);
  item->rect[2] = static_cast<float>(rect.right);
  item->rect[3] = static_cast<float>(rect.bottom);
  m_items.push_back(std::move(item));
}

BOOL CKTSizeLayout::RemoveControl(UINT id) {
  // Searches from the back, so the latest of several items with the same id goes first. A live
  // window's current control id counts before the stored one.
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    Item& item = **it;
    const UINT itemId = item.wnd && item.wnd->m_hWnd ? static_cast<UINT>(item.wnd->GetDlgCtrlID()) : item.id;
    if (itemId != id) continue;
    if (item.owned) {
      // Detached before the delete so that destroying the wrapper leaves the control's window
      // alone.
      item.wnd->Detach();
      delete item.wnd;
    }
    // A reverse iterator's base lies one element further on, so stepping once before base() names
    // the element just matched.
    m_items.erase(std::next(it).base());
    return TRUE;
  }
  return FALSE;
}

void CKTSizeLayout::RemoveAllControls() {
  for (auto& item : m_items)
    if (item->owned) {
      item->wnd->Detach();
      delete item->wnd;
    }
  m_items.clear();
}

// Returns false only when the move could not be queued; an unchanged item or one without a window
// counts as done.
bool CKTSizeLayout::MoveItem(HDWP* pass, Item& item, int dx, int dy) {
  const float next[4] = {item.rect[0] + static_cast<float>(dx) * item.proportions.left,
                         item.rect[1] + static_cast<float>(dy) * item.proportions.top,
                         item.rect[2] + static_cast<float>(dx) * item.proportions.right,
                         item.rect[3] + static_cast<float>(dy) * item.proportions.bottom};
  if (std::equal(std::begin(next), std::end(next), std::begin(item.rect))) return true;
  // The edges are kept as floats so that fractions add up over many small steps: at proportion
  // 0.5, two growths of one pixel take 10 to 10.5 and then 11, where whole numbers would stay at
  // 10.
  std::copy(std::begin(next), std::end(next), std::begin(item.rect));
  HWND hwnd = item.wnd ? item.wnd->m_hWnd : nullptr;
  if (!hwnd || !::IsWindow(hwnd)) return true;
  const int x = static_cast<int>(next[0]);
  const int y = static_cast<int>(next[1]);
  const int cx = static_cast<int>(next[2] - next[0]);
  const int cy = static_cast<int>(next[3] - next[1]);
  // Compared with the real window, so a change of less than a pixel neither moves nor resizes it.
  const RECT now = ChildRect(hwnd);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  if (now.left == x && now.top == y) flags |= SWP_NOMOVE;
  if (now.right - now.left == cx && now.bottom - now.top == cy) flags |= SWP_NOSIZE;
  HDWP moved = *pass ? DeferWindowPos(*pass, hwnd, nullptr, x, y, cx, cy, flags) : nullptr;
  if (!moved) return false;
  *pass = moved;
  return true;
}

void CKTSizeLayout::ResizeChildren() {
  if (m_items.empty() || !m_parent || !m_parent->m_hWnd) return;
  RECT now;
  m_parent->GetWindowRect(&now);
  // Only sizes are subtracted, so moving the parent gives zero growth.
  const int dx = (now.right - now.left) - (m_windowRect.right - m_windowRect.left);
  const int dy = (now.bottom - now.top) - (m_windowRect.bottom - m_windowRect.top);
  HDWP pass = BeginDeferWindowPos(static_cast<int>(m_items.size()));
  bool any = false;
  for (auto& item : m_items)
    if (MoveItem(&pass, *item, dx, dy)) any = true;
  if (any && pass) EndDeferWindowPos(pass);
  // The items now hold their new edges, so the baseline must advance too, or the next pass would
  // add the same growth again.
  m_windowRect = now;
}

// Zero limits leave the system's values in place. A maximum size is applied last and so overrides
// the tracking limit of a fixed width or height.
void CKTSizeLayout::GetMinMaxInfo(MINMAXINFO* info) const {
  if (!IsRectEmpty(&m_windowRect)) {
    if (HasLayoutFlag(LAYOUT_FIXEDWIDTH)) {
      info->ptMaxSize.x = m_windowRect.right - m_windowRect.left;
      info->ptMaxTrackSize.x = info->ptMaxSize.x;
    }
    if (HasLayoutFlag(LAYOUT_FIXEDHEIGHT)) {
      info->ptMaxSize.y = m_windowRect.bottom - m_windowRect.top;
      info->ptMaxTrackSize.y = info->ptMaxSize.y;
    }
  }
  if (m_minSize.cx || m_minSize.cy) info->ptMinTrackSize = POINT{m_minSize.cx, m_minSize.cy};
  if (m_maxSize.cx || m_maxSize.cy) info->ptMaxTrackSize = POINT{m_maxSize.cx, m_maxSize.cy};
}

void CKTSizeLayout::PackPlacement(const WINDOWPLACEMENT& wp, BYTE out[44]) {
  const int32_t values[11] = {static_cast<int32_t>(wp.length),        static_cast<int32_t>(wp.flags),
                              static_cast<int32_t>(wp.showCmd),       wp.ptMinPosition.x,
                              wp.ptMinPosition.y,                      wp.ptMaxPosition.x,
                              wp.ptMaxPosition.y,                      wp.rcNormalPosition.left,
                              wp.rcNormalPosition.top,                 wp.rcNormalPosition.right,
                              wp.rcNormalPosition.bottom};
  // Value i lands at byte 4 * i, so the normal rectangle's left edge, the eighth value, starts at
  // byte 28, where UnpackPlacement reads it.
  for (int i = 0; i < 11; ++i) PutInt(out + 4 * i, values[i]);
}

void CKTSizeLayout::UnpackPlacement(const BYTE in[44], WINDOWPLACEMENT* wp) {
  wp->length = static_cast<UINT>(GetInt(in));
  wp->flags = static_cast<UINT>(GetInt(in + 4));
  wp->showCmd = static_cast<UINT>(GetInt(in + 8));
  wp->ptMinPosition = POINT{GetInt(in + 12), GetInt(in + 16)};
  wp->ptMaxPosition = POINT{GetInt(in + 20), GetInt(in + 24)};
  wp->rcNormalPosition = RECT{GetInt(in + 28), GetInt(in + 32), GetInt(in + 36), GetInt(in + 40)};
}

void CKTSizeLayout::LoadPlacement(LPCTSTR section) {
  CProfile* profile = AfxGetProfile();
  if (!profile || !m_parent || !m_parent->m_hWnd) return;
  std::vector<BYTE> data;
  // Data of another length is ignored and the window keeps its present placement.
  if (!profile->GetProfileBinary(section, "WindowPlacement", data) || data.size() != 44) return;
  WINDOWPLACEMENT wp;
  UnpackPlacement(data.data(), &wp);
  // The stored length is replaced by this build's structure size, which SetWindowPlacement
  // expects.
  wp.length = sizeof(WINDOWPLACEMENT);
  wp.showCmd = CKTWindowPlacement::RestoredShowCommand(wp.showCmd);
  SetWindowPlacement(m_parent->m_hWnd, &wp);
}

BOOL CKTSizeLayout::SavePlacement(LPCTSTR section) {
  CProfile* profile = AfxGetProfile();
  if (!profile || !m_parent || !m_parent->m_hWnd) return FALSE;
  WINDOWPLACEMENT wp;
  // GetWindowPlacement needs the length filled in beforehand.
  wp.length = sizeof(WINDOWPLACEMENT);
  if (!GetWindowPlacement(m_parent->m_hWnd, &wp)) return FALSE;
  BYTE bytes[44];
  PackPlacement(wp, bytes);
  return profile->WriteProfileBinary(section, "WindowPlacement", bytes, 44);
}
