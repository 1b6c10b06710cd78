/*
 * Measures text for the controls and registers their window classes. RegisterStandardControls is
 * the entry point: it calls the hot-key and rebar functions, then walks a table that ties each
 * class name to its window procedure, style and cursor. It must run before a window of these
 * classes is created. The once flags let it be called again, from several threads too, without
 * registering a class twice.
 */
#include "platform/controls/Controls.h"

#include <mutex>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Rebar.h"
#include "platform/gdi/Icon.h"

namespace controls {

// Measures in a memory DC, so no window is needed. The old font goes back before the DC is
// deleted, and the result is never 0.
int LineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

// A count of 0 or less returns before the text is touched.
int TextWidth(HFONT font, LPCSTR text, int count) {
  if (count <= 0) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32(dc, text, count, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

}  // namespace controls

// ---- Hot-key control ("msctls_hotkey32") ----
namespace controls {
LRESULT HotKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace controls

namespace {
void RegisterHotKeyControl() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc;
    // CS_GLOBALCLASS makes the class usable from every module of the process.
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = controls::HotKeyProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = HOTKEY_CLASS;
    RegisterClass(&wc);
  });
}
}  // namespace
// ---- end of the hot-key control ----

void RegisterStandardControls() {
  RegisterHotKeyControl();
  RegisterRebarControl();
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace controls;
    struct Entry {
      const char* name;
      WNDPROC proc;
      UINT style;
      LPCSTR cursor;
    };
    // "ComboLBox" is the list that a combo box creates for itself in WM_CREATE.
    const Entry entries[] = {
        {WC_BUTTON, ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {WC_STATIC, StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {WC_EDIT, EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
        {WC_LISTBOX, ListBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {WC_COMBOBOX, ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
        {WC_SCROLLBAR, ScrollBarCtlProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {PROGRESS_CLASS, ProgressProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
        {UPDOWN_CLASS, UpDownProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
        {TOOLTIPS_CLASS, ToolTipProc, CS_SAVEBITS, IDC_ARROW},
        {TOOLBARCLASSNAME, ToolbarProc, CS_DBLCLKS, IDC_ARROW},
        // List view, header and trackbar.
        {WC_LISTVIEW, ListViewProc, CS_DBLCLKS, IDC_ARROW},
        {WC_HEADER, HeaderProc, CS_DBLCLKS, IDC_ARROW},
        {TRACKBAR_CLASS, TrackbarProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},

        // Tree view and tab control.
        {WC_TREEVIEW, TreeViewProc, CS_DBLCLKS, IDC_ARROW},
        {WC_TABCONTROL, TabControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    };
    for (const Entry& e : entries) {
      WNDCLASS wc;
      wc.style = e.style | CS_GLOBALCLASS;
      wc.lpfnWndProc = e.proc;
      wc.hCursor = LoadCursor(nullptr, e.cursor);
      wc.lpszClassName = e.name;
      RegisterClass(&wc);
    }
  });
}
