/*
 * Gives a cell its own format, font and margin or, where one is unset (-1, or a null font record),
 * the value of the grid's default cell. The default cell works out its margin and size from its
 * font. Editing goes to a window made by the installed factory: StartEdit opens it, EndEdit asks
 * it to close, and OnEditEnded clears the editing state.
 */
#include "grid/GridCell.h"

#include "grid/GridCtrl.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNCREATE(CGridCell, CGridCellBase)
IMPLEMENT_DYNCREATE(CGridDefaultCell, CGridCell)

namespace {

GridEditBoxFactory g_editBoxFactory = nullptr;

// The one font object that cells with a font of their own draw with; valid
// until the next cell asks for it.
struct SharedCellFont {
  HFONT font = nullptr;
  ~SharedCellFont() {
    if (font) DeleteObject(font);
  }
};
SharedCellFont g_cellFont;

}  // namespace

void SetGridEditBoxFactory(GridEditBoxFactory factory) {
  g_editBoxFactory = factory;
}

void CGridCell::SetFont(const LOGFONT* font) {
  if (!font) {
    m_plfFont.reset();
    return;
  }
  if (!m_plfFont) m_plfFont = std::make_unique<LOGFONT>();
  *m_plfFont = *font;
}

DWORD CGridCell::GetFormat() const {
  if (m_nFormat != static_cast<DWORD>(-1)) return m_nFormat;
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFormat() : 0;
}

const LOGFONT* CGridCell::GetFont() const {
  if (m_plfFont) return m_plfFont.get();
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetFont() : nullptr;
}

HFONT CGridCell::GetFontObject() const {
  if (!m_plfFont) {
    CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFontObject() : nullptr;
  }
  // The previous shared font dies here, so a caller must deselect its handle before another cell
  // with its own font is asked, and must not delete it.
  if (g_cellFont.font) DeleteObject(g_cellFont.font);
  g_cellFont.font = CreateFontIndirect(m_plfFont.get());
  return g_cellFont.font;
}

UINT CGridCell::GetMargin() const {
  if (m_nMargin != static_cast<UINT>(-1)) return m_nMargin;
  CGridDefaultCell* def = GetDefaultCell();
  return def ? def->GetMargin() : 0;
}

BOOL CGridCell::StartEdit(int row, int col, RECT rect, POINT /*point*/, UINT id, UINT ch) {
  if (m_bEditing) {
    // A cell already being edited passes the key to its open editor instead of opening a second
    // one.
    if (m_pEditWnd) SendMessage(m_pEditWnd, WM_CHAR, ch, 0);
    return TRUE;
  }
  DWORD format = GetFormat();
  DWORD style = ES_LEFT;
  if (format & DT_RIGHT)
    style = ES_RIGHT;
  else if (format & DT_CENTER)
    style = ES_CENTER;
  // Tested before m_bEditing is set, so a refused edit leaves the cell free to try again.
  if (!g_editBoxFactory) return FALSE;  // no editor installed in this program
  m_bEditing = true;
  m_pEditWnd = g_editBoxFactory(m_pGrid, rect, style, id, row, col, m_strText, ch);
  return TRUE;
}

void CGridCell::EndEdit() {
  // m_bEditing and m_pEditWnd are left as they are here; OnEditEnded resets them.
  if (m_pEditWnd && IsWindow(m_pEditWnd)) SendMessage(m_pEditWnd, WM_CLOSE, 0, 0);
}

CGridDefaultCell::CGridDefaultCell() {
  m_nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  m_crFgClr = CLR_DEFAULT;
  m_crBkClr = CLR_DEFAULT;
  m_Size = SIZE{30, 10};
  NONCLIENTMETRICS ncm;
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) SetFont(&ncm.lfMessageFont);
}

CGridDefaultCell::~CGridDefaultCell() {
  if (m_font) DeleteObject(m_font);
}

// Null keeps the old font. A new one also resets margin and size, overwriting what SetMargin,
// SetWidth or SetHeight stored: the margin becomes one space wide, the height one and a half text
// heights (16 gives 24).
void CGridDefaultCell::SetFont(const LOGFONT* font) {
  if (!font) return;
  if (m_font) DeleteObject(m_font);
  m_font = CreateFontIndirect(font);
  CGridCell::SetFont(font);
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc) {
    HGDIOBJ old = SelectObject(dc, m_font);
    SIZE space{0, 0};
    GetTextExtentPoint32(dc, " ", 1, &space);
    m_nMargin = static_cast<UINT>(space.cx);
    SIZE wide{0, 0};
    GetTextExtentPoint32(dc, " XXXXXXXXXXXX ", 14, &wide);
    m_Size.cx = wide.cx;
    m_Size.cy = wide.cy * 3 / 2;
    SelectObject(dc, old);
    DeleteDC(dc);
  } else {
    m_nMargin = 3;
    m_Size = SIZE{40, 16};
  }
}
