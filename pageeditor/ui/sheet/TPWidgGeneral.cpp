/*
 * Fills a widget's general page from the page editor and writes the user's changes back: title,
 * highlighted title, alignment, hiding and font, plus a character list for inserting single
 * characters. Load copies the editor's state into the controls and keeps the loaded texts for
 * comparison; the handlers mark the page modified and set touch flags. OnOK then stores only what
 * differs or was touched. It also runs when the page loses activation, so that the Load on return
 * reads back what was entered.
 */
#include "pageeditor/ui/sheet/TPWidgGeneral.h"

#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/controls/Controls.h"
#include "project/FFile.h"

namespace {

// The low four style bits hold the alignment: bits 0-1 horizontal, bits 2-3 vertical. A horizontal
// value of 3 means the title is hidden.
constexpr DWORD kAlignBits = 0x0F;
constexpr DWORD kHideTitle = 3;

}  // namespace

BEGIN_MESSAGE_MAP(CTPWidgGeneral, CPropertyPage)
ON_EN_CHANGE(IDC_WG_TITLE, &CTPWidgGeneral::OnTitleChange)
ON_CBN_SELCHANGE(IDC_WG_HALIGN, &CTPWidgGeneral::OnAlignChange)
ON_CBN_SELCHANGE(IDC_WG_VALIGN, &CTPWidgGeneral::OnAlignChange)
ON_BN_CLICKED(IDC_WG_HIDE, &CTPWidgGeneral::OnHide)
ON_BN_CLICKED(IDC_WG_DEFAULT_FONT, &CTPWidgGeneral::OnDefaultFont)
ON_CBN_SELCHANGE(IDC_WG_FONT, &CTPWidgGeneral::OnFontChange)
ON_BN_CLICKED(IDC_WG_USE_HILIGHT, &CTPWidgGeneral::OnUseHighlighted)
ON_EN_KILLFOCUS(IDC_WG_TITLE, &CTPWidgGeneral::OnTitleKillFocus)
ON_EN_KILLFOCUS(IDC_WG_HILIGHT, &CTPWidgGeneral::OnHighlightedKillFocus)
ON_BN_CLICKED(IDC_WG_INSERT, &CTPWidgGeneral::InsertCharacter)
ON_NOTIFY(NM_DBLCLK, IDC_WG_CHARS, &CTPWidgGeneral::OnCharsDblClk)
END_MESSAGE_MAP()

CTPWidgGeneral::CTPWidgGeneral() : CTPPageShPage(IDD_TPWIDG_GENERAL) {}

BOOL CTPWidgGeneral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_fontCombo.SubclassDlgItem(IDC_WG_FONT, this);
  m_chars.SubclassDlgItem(IDC_WG_CHARS, this);
  m_chars.SetHintCtrlId(IDC_WG_CHARS_HINT);
  // The order of the entries matters: a list index is stored directly as the style value, so
  // Center is 0, Left or Top 1, and Right or Bottom 2.
  for (const char* text : {"Center", "Left", "Right"})
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_WG_HALIGN), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  for (const char* text : {"Center", "Top", "Bottom"})
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_WG_VALIGN), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  m_caret[0] = m_caret[1] = 0;
  m_target = kNormalTitle;
  Load();
  return TRUE;
}

BOOL CTPWidgGeneral::OnSetActive() {
  // On the first activation OnInitDialog has already loaded the page; later ones load again, since
  // the editor may hold other values by then.
  if (!m_bFirstSetActive) Load();
  return CPropertyPage::OnSetActive();
}

BOOL CTPWidgGeneral::OnKillActive() {
  OnOK();
  return CPropertyPage::OnKillActive();
}

void CTPWidgGeneral::Load() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  // Setting the title text raises EN_CHANGE, and without this flag OnTitleChange would mark an
  // untouched page as modified.
  m_loading = true;
  const int n = Object();
  // Touch flags keep a stored value that the controls cannot show, such as vertical 3 (displayed
  // as Center), unless the user changes the alignment.
  m_alignTouched = m_fontTouched = false;
  editor->GetText(&m_loadedTitle, n);
  SetDlgItemText(IDC_WG_TITLE, m_loadedTitle);

  m_v2 = editor->IsV2Object(n);
  for (int id : {IDC_WG_HILIGHT_CAPTION, IDC_WG_HILIGHT, IDC_WG_USE_HILIGHT}) Show(id, m_v2);
  m_loadedHighlighted.Empty();
  m_loadedUseHighlighted = false;
  if (m_v2) {
    BYTE has = 0;
    editor->HasHighlightedTitle(&has, n);
    m_loadedUseHighlighted = has != 0;
    if (!editor->GetHighlightedTitle(&m_loadedHighlighted, n)) m_loadedHighlighted.Empty();
    Check(IDC_WG_USE_HILIGHT, m_loadedUseHighlighted);
    SetDlgItemText(IDC_WG_HILIGHT, m_loadedHighlighted);
    Enable(IDC_WG_HILIGHT, m_loadedUseHighlighted);
  } else {
    // The highlighted edit is hidden here, so inserted characters must go to the normal title.
    m_target = kNormalTitle;
  }

  const DWORD style = editor->GetStyle(n);
  const bool hidden = (style & 3) == kHideTitle;
  // Style 0x09, for example, gives horizontal 1 (Left) and vertical 2 (Bottom). A hidden title
  // shows Center in both lists.
  const int vertical = static_cast<int>((style >> 2) & 3);
  Check(IDC_WG_HIDE, hidden);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_WG_HALIGN), CB_SETCURSEL, hidden ? 0 : style & 3, 0);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_WG_VALIGN), CB_SETCURSEL, hidden || vertical == 3 ? 0 : vertical, 0);
  Enable(IDC_WG_HALIGN, !hidden);
  Enable(IDC_WG_VALIGN, !hidden);

  int code = 0, box = 0;
  editor->GetPageDevice(&code, &box);
  m_fontCombo.FillFonts(code, box);
  int fontId = 1;
  editor->GetFontId(&fontId, n);
  m_font = fontId;
  CTPLCDFontEnum list;
  m_hasFontList = list.ReadForDevice(code, box) && list.GetCount() > 0;
  if (m_hasFontList) {
    m_fontCombo.SelectFont(fontId);
    const int highest = list.GetMaxFontNumber(code, box);
    // Numbers 0 and 1, and those above the device's highest font number, count as the default
    // font.
    const bool system = fontId == 0 || fontId == 1 || fontId > highest;
    Check(IDC_WG_DEFAULT_FONT, system);
    Enable(IDC_WG_DEFAULT_FONT, true);
    Enable(IDC_WG_FONT, !system);
  } else {
    // With no font list both font controls are disabled, so the stored font number stays as it is.
    Check(IDC_WG_DEFAULT_FONT, true);
    Enable(IDC_WG_DEFAULT_FONT, false);
    Enable(IDC_WG_FONT, false);
  }
  LoadCharList();
  m_loading = false;
}

// Shows the characters of font m_font, or of the system font file if the device's list does not
// supply one. With neither, the list and the Insert button are hidden. Relies on m_hasFontList and
// m_font, so Load sets both before calling it.
void CTPWidgGeneral::LoadCharList() {
  CTPPageEd* editor = Editor();
  int code = 0, box = 0;
  if (editor) editor->GetPageDevice(&code, &box);
  CFFile* file = nullptr;
  CTPLCDFontEnum list;
  CFFile system;
  const CFFile* shown = nullptr;
  if (m_hasFontList && list.ReadForDevice(code, box) && list.GetFontFile(&file, m_font) && file)
    shown = file;
  else if (CTPLCDFontEnum::GetSystemFontFile(&system))
    shown = &system;
  Show(IDC_WG_CHARS, shown != nullptr);
  Show(IDC_WG_INSERT, shown != nullptr);
  if (shown) m_chars.LoadFont(shown);
}

void CTPWidgGeneral::OnTitleChange() {
  if (!m_loading) SetModified(TRUE);
}

void CTPWidgGeneral::OnAlignChange() {
  if (m_loading) return;
  SetModified(TRUE);
  m_alignTouched = true;
}

void CTPWidgGeneral::OnHide() {
  SetModified(TRUE);
  // Hiding is stored in the alignment bits, so it counts as an alignment change.
  m_alignTouched = true;
  const bool hidden = Checked(IDC_WG_HIDE);
  Enable(IDC_WG_HALIGN, !hidden);
  Enable(IDC_WG_VALIGN, !hidden);
}

void CTPWidgGeneral::OnDefaultFont() {
  m_fontTouched = true;
  SetModified(TRUE);
  Enable(IDC_WG_FONT, !Checked(IDC_WG_DEFAULT_FONT));
}

void CTPWidgGeneral::OnFontChange() {
  if (m_loading) return;
  m_fontTouched = true;
  SetModified(TRUE);
  const int number = m_fontCombo.GetSelectedFont();
  // With no selection the previous font number is kept for the character list.
  if (number >= 0) m_font = number;
  LoadCharList();
}

void CTPWidgGeneral::OnUseHighlighted() {
  SetModified(TRUE);
  // Switching either way empties the text, so a newly enabled highlighted title starts blank.
  SetDlgItemText(IDC_WG_HILIGHT, "");
  Enable(IDC_WG_HILIGHT, Checked(IDC_WG_USE_HILIGHT));
}

// Saves the start of the selection when an edit loses focus, because clicking Insert or the
// character list takes the focus away. The edit left last becomes the target.
void CTPWidgGeneral::RememberCaret(int target) {
  const int id = target == kHighlightedTitle ? IDC_WG_HILIGHT : IDC_WG_TITLE;
  const auto selection = static_cast<DWORD>(::SendMessage(::GetDlgItem(m_hWnd, id), EM_GETSEL, 0, 0));
  m_caret[target] = static_cast<int>(LOWORD(selection));
  m_target = target;
}

void CTPWidgGeneral::OnTitleKillFocus() { RememberCaret(kNormalTitle); }

void CTPWidgGeneral::OnHighlightedKillFocus() { RememberCaret(kHighlightedTitle); }

void CTPWidgGeneral::OnCharsDblClk(NMHDR*, LRESULT* result) {
  InsertCharacter();
  if (result) *result = 0;
}

void CTPWidgGeneral::InsertCharacter() {
  const int c = m_chars.GetSelectedChar();
  if (c < 0) return;
  const int id = m_target == kHighlightedTitle ? IDC_WG_HILIGHT : IDC_WG_TITLE;
  CString text = GetDlgItemText(id);
  const int position = m_caret[m_target];
  // The text may have become shorter since the caret was saved; nothing is inserted then.
  if (position < 0 || position > text.GetLength()) return;
  const CString before = text.Left(position);
  const CString after = text.Mid(position);
  const char one[2] = {static_cast<char>(c), 0};
  const CString grown = before + CString(one) + after;
  SetDlgItemText(id, grown);
  // With the caret at 1, inserting X into "Vol" gives "VXol" and moves the caret to 2, so repeated
  // inserts follow each other. Character 0 adds nothing, and the caret stays.
  if (grown.GetLength() > text.GetLength()) ++m_caret[m_target];
}

void CTPWidgGeneral::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor || !m_hWnd) return;
  const int n = Object();
  const CString title = GetDlgItemText(IDC_WG_TITLE);
  if (title != m_loadedTitle) editor->SetText(title, n);
  if (m_v2) {
    const bool use = Checked(IDC_WG_USE_HILIGHT);
    const CString highlighted = GetDlgItemText(IDC_WG_HILIGHT);
    // The text matters only while the highlighted title is in use; switching it off writes just
    // the flag.
    if (use != m_loadedUseHighlighted || (use && highlighted != m_loadedHighlighted)) {
      if (use) editor->SetHighlightedTitle(highlighted, n);
      editor->SetHasHighlightedTitle(use, n);
    }
  }
  if (m_alignTouched) {
    DWORD bits = kHideTitle;
    if (!Checked(IDC_WG_HIDE)) {
      const auto h = static_cast<DWORD>(::SendMessage(::GetDlgItem(m_hWnd, IDC_WG_HALIGN), CB_GETCURSEL, 0, 0));
      const auto v = static_cast<DWORD>(::SendMessage(::GetDlgItem(m_hWnd, IDC_WG_VALIGN), CB_GETCURSEL, 0, 0));
      // A list without a selection returns -1, which is huge as a DWORD and so falls back to 0,
      // Center. Right and Bottom give 2 | (2 << 2) = 0x0A.
      bits = (h <= 2 ? h : 0) | ((v <= 2 ? v : 0) << 2);
    }
    // Style bits above the low four are preserved: 0x35 with new bits 0x0A becomes 0x3A.
    editor->SetStyle((editor->GetStyle(n) & ~kAlignBits) | bits, n);
  }
  if (m_fontTouched) {
    const int number = m_fontCombo.GetSelectedFont();
    // The default font is stored as number 1, as is a missing selection.
    editor->SetFontId(static_cast<BYTE>(Checked(IDC_WG_DEFAULT_FONT) || number < 0 ? 1 : number), n);
  }
  // What was written is now what the page shows.
  m_loadedTitle = title;
  m_loadedUseHighlighted = Checked(IDC_WG_USE_HILIGHT);
  m_loadedHighlighted = GetDlgItemText(IDC_WG_HILIGHT);
  m_alignTouched = m_fontTouched = false;
}
