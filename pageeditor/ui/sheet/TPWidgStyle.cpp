/*
 * Translates between a widget's style bits and three combo boxes for border, fill and value
 * display. The tables pair each combo entry with its bits, and the combo index is the table index,
 * so the entries must be added in table order. OnInitDialog selects the entries that match the
 * stored style; OnOK swaps the chosen bits into the current style and leaves the other bits alone.
 */
#include "pageeditor/ui/sheet/TPWidgStyle.h"

#include <iterator>

#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/controls/Controls.h"

namespace {

// Combo entries in order, with the style bits each stands for.
struct Choice {
  const char* text;
  DWORD bits;
};
// The entries of kBorders and of kFills cover all four values of their two-bit masks, so a masked
// style finds its match in either table.
constexpr Choice kBorders[] = {{"None", 0x30}, {"Flat", 0x00}, {"Double", 0x10}, {"3D", 0x20}};
constexpr Choice kFills[] = {{"None", 0x40}, {"White", 0xC0}, {"Black", 0x80}, {"Grey", 0x00}};
// "Fade Time" has no style bits; the page takes it out of the list.
constexpr Choice kValues[] = {{"Show", 0x100}, {"Show as Percent", 0x10100}, {"Show as Level Percent", 0x40100},
                              {"Hide", 0x0}};
constexpr DWORD kBorderBits = 0x30;
constexpr DWORD kFillBits = 0xC0;
// The union of the bits used in kValues: 0x100, 0x10000 and 0x40000. All three are cleared before
// a new choice is set, or the old display form would linger.
constexpr DWORD kValueBits = 0x50100;

template <size_t N>
void Fill(HWND combo, const Choice (&choices)[N]) {
  for (const Choice& c : choices) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text));
}

template <size_t N>
int IndexOf(const Choice (&choices)[N], DWORD bits) {
  for (size_t i = 0; i < N; ++i)
    if (choices[i].bits == bits) return static_cast<int>(i);
  return 0;
}

// CB_GETCURSEL gives -1 when nothing is selected; the range test turns that into the first entry's
// bits instead of reading outside the table.
template <size_t N>
DWORD BitsAt(const Choice (&choices)[N], HWND combo) {
  const auto index = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
  return index >= 0 && index < static_cast<int>(N) ? choices[index].bits : choices[0].bits;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTPWidgStyle, CPropertyPage)
ON_CBN_SELCHANGE(IDC_WS_BORDER, &CTPWidgStyle::OnChange)
ON_CBN_SELCHANGE(IDC_WS_FILL, &CTPWidgStyle::OnChange)
ON_CBN_SELCHANGE(IDC_WS_VALUE, &CTPWidgStyle::OnValueChange)
END_MESSAGE_MAP()

CTPWidgStyle::CTPWidgStyle() : CTPPageShPage(IDD_TPWIDG_STYLE) {}

BOOL CTPWidgStyle::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (int id : {IDC_WS_SPIN_GROUP, 1169, 1171, 1173, 1175, 1029, 1030, 1031, IDC_WS_SPIN_MIN, IDC_WS_SPIN_MAX,
                 IDC_WS_SPIN_STEP, IDC_WS_SPIN_TYPE})
    Show(id, false);
  HWND border = ::GetDlgItem(m_hWnd, IDC_WS_BORDER);
  HWND fill = ::GetDlgItem(m_hWnd, IDC_WS_FILL);
  HWND value = ::GetDlgItem(m_hWnd, IDC_WS_VALUE);
  Fill(border, kBorders);
  Fill(fill, kFills);
  Fill(value, kValues);
  for (const char* text : {"Plus-Minus", "FFWD"})
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_WS_SPIN_TYPE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // Reset on each dialog creation, so a value choice made in an earlier showing does not count as
  // a change in this one.
  m_valueTouched = false;
  CTPPageEd* editor = Editor();
  if (!editor) return TRUE;
  const int n = Object();
  const DWORD style = editor->GetStyle(n);
  ::SendMessage(border, CB_SETCURSEL, static_cast<WPARAM>(IndexOf(kBorders, style & kBorderBits)), 0);
  ::SendMessage(fill, CB_SETCURSEL, static_cast<WPARAM>(IndexOf(kFills, style & kFillBits)), 0);
  m_slider = editor->GetObjectKind(n) == kKindSlider;
  int shown = 3;  // "Hide"
  // Bit 0x100 decides whether a value is shown at all; without it the entry is "Hide" whatever the
  // other two bits say. When both are set, as in 0x50100, the percent form wins.
  if (style & 0x100) shown = (style & 0x10000) ? 1 : (style & 0x40000) ? 2 : 0;
  ::SendMessage(value, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  for (int id : {IDC_WS_VALUE, IDC_WS_VALUE_CAPTION, IDC_WS_VALUE_NOTE}) Show(id, m_slider);
  return TRUE;
}

void CTPWidgStyle::OnChange() { SetModified(TRUE); }

// Kept apart from OnChange because OnOK must know whether this combo itself was used, not merely
// that something on the page changed.
void CTPWidgStyle::OnValueChange() {
  SetModified(TRUE);
  m_valueTouched = true;
}

void CTPWidgStyle::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  // Border and fill are cleared and set anew, the rest carried over. Changing the fill of 0x10130
  // from Grey to White first leaves 0x10100, then adds 0x30 for the border and 0xC0 for the fill,
  // giving 0x101F0.
  DWORD style = editor->GetStyle(n) & ~(kBorderBits | kFillBits);
  style |= BitsAt(kBorders, ::GetDlgItem(m_hWnd, IDC_WS_BORDER)) | BitsAt(kFills, ::GetDlgItem(m_hWnd, IDC_WS_FILL));
  // The value display is written once chosen, so that bit combinations the
  // list cannot show survive an unchanged page.
  if (m_slider && m_valueTouched)
    style = (style & ~kValueBits) | BitsAt(kValues, ::GetDlgItem(m_hWnd, IDC_WS_VALUE));
  // Writing only a differing style keeps an OK without changes from touching the object.
  if (style != editor->GetStyle(n)) editor->SetStyle(style, n);
}
