/*
 * Parses a font file into the control's own m_font and turns it into rows that borrow the font's
 * glyph images. LoadFont lets go of the old images, reloads the font, adds the rows and selects
 * the first one. A later selection change comes back as a reflected LVN_ITEMCHANGED and rewrites
 * the hint, which takes its code from the selected row's item data.
 */
#include "pageeditor/ui/TPLCDFontCharListCtrl.h"

BEGIN_MESSAGE_MAP(CTPLCDFontCharListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CTPLCDFontCharListCtrl::OnItemChanged)
END_MESSAGE_MAP()

namespace {
constexpr unsigned kFixedCell = 0;
}  // namespace

CTPLCDFontCharListCtrl::~CTPLCDFontCharListCtrl() {
  // This runs before m_font is destroyed, so the window drops its handle to the font's images
  // while they still exist.
  if (m_hWnd) SetImageList(nullptr, LVSIL_SMALL);
}

void CTPLCDFontCharListCtrl::LoadFont(const CFFile* file) {
  DeleteAllItems();
  SetImageList(nullptr, LVSIL_SMALL);
  // The glyph pictures belong to the font: the list must not destroy them with itself.
  ModifyStyle(0, LVS_SHAREIMAGELISTS);
  if (!m_columnsAdded) {
    RECT client;
    GetClientRect(&client);
    const int width = (static_cast<int>(client.right - client.left) - 16) / 3;
    InsertColumn(0, "Img", LVCFMT_LEFT, width);
    InsertColumn(1, "Dec", LVCFMT_LEFT, width);
    InsertColumn(2, "Hex", LVCFMT_LEFT, width);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_columnsAdded = true;
  }
  const bool loaded = file && m_font.Load(file);
  // The former font's images go even when the new file fails to load; the list was detached from
  // them above.
  m_font.FreeImageList();
  if (loaded) {
    m_font.BuildImageList();
    const CGlyphImageList* images = m_font.GetImageList();
    const bool pictures = images && images->GetSafeHandle() && m_font.GetFlags() == kFixedCell;
    if (pictures) SetImageList(images->GetSafeHandle(), LVSIL_SMALL);
    for (int code = 0; code < 256; ++code) {
      if (!m_font.HasChar(code)) continue;
      const int row = GetItemCount();
      CString text;
      if (!pictures) text.Format("%c", code);
      LVITEM item;
      item.mask = LVIF_TEXT | LVIF_PARAM | (pictures ? LVIF_IMAGE : 0);
      item.iItem = row;
      item.pszText = const_cast<LPSTR>(text.GetString());
      // Images are numbered by row, not by code: if the font has only 65 and 67, they use images 0
      // and 1.
      item.iImage = row;
      item.lParam = code;
      if (InsertItem(&item) < 0) continue;
      text.Format("%d", code);
      SetItemText(row, 1, text);
      text.Format("%02x", code);
      SetItemText(row, 2, text);
    }
  }
  if (GetItemCount() > 0) {
    SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(0, FALSE);
  }
  // Needed for an empty list too, where no row is selected above: the hint then loses its Alt
  // line.
  UpdateHint();
}

int CTPLCDFontCharListCtrl::GetSelectedChar() const {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? -1 : static_cast<int>(GetItemData(row));
}

void CTPLCDFontCharListCtrl::UpdateHint() {
  if (m_hintId == kNoHint) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  const int ch = GetSelectedChar();
  CString hint = "Double click list\nto enter character";
  if (ch >= 0) hint.AppendFormat("\n\nAlt+%04d", ch);
  parent->SetDlgItemText(m_hintId, hint);
}

void CTPLCDFontCharListCtrl::OnItemChanged(NMHDR* header, LRESULT* result) {
  (void)header;
  UpdateHint();
  if (result) *result = 0;
}
