#include "platform/framework/MessageBoxDialog.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/Controls.h"
#include "platform/gdi/SystemTables.h"

BEGIN_MESSAGE_MAP(CMessageBoxDialog, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
  }
}

// Line breaks as the program writes them ("\r\n" or "\n") become one break.
CString NormalisedText(const CString& text) {
  CString t = text;
  t.Replace("\r\n", "\n");
  t.Replace('\r', '\n');
  return t;
}

constexpr int kIconSize = 32;

}  // namespace

CMessageBoxDialog::CMessageBoxDialog(const MessageBoxRequest& request) : m_request(request) {
  m_count = MessageBoxButtons(request.type, m_buttons);
  m_box.caption = request.caption;
  m_box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  m_box.fontFace = "MS Sans Serif";
  m_box.pointSize = 8;
  DialogBaseUnits base = GetDialogBaseUnitsOf(m_box);
  // Measure the text in pixels, wrapped at 400 pixels, then lay out in dialog units.
  CString text = NormalisedText(request.text);
  LOGFONT lf;
  lf.lfHeight = -MulDiv(8, 96, 72);
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT measure{0, 0, 400, 0};
  DrawText(dc, text, text.GetLength(), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  auto toDluX = [&](int px) { return static_cast<short>((px * 4 + base.cx - 1) / base.cx); };
  auto toDluY = [&](int px) { return static_cast<short>((px * 8 + base.cy - 1) / base.cy); };
  const bool icon = (request.type & MB_ICONMASK) != 0;
  const short margin = 7;
  const short iconW = icon ? static_cast<short>(toDluX(kIconSize) + 7) : 0;
  const short textW = static_cast<short>(toDluX(measure.right + 2));
  const short textH = static_cast<short>(std::max<int>(toDluY(measure.bottom + 1), icon ? toDluY(kIconSize) : 8));
  const short buttonW = 50, buttonH = 14, gap = 4;
  const short buttonsW = static_cast<short>(m_count * buttonW + (m_count - 1) * gap);
  const short width = static_cast<short>(std::max<int>(margin * 2 + iconW + textW, margin * 2 + buttonsW));
  // Never narrower than the window manager needs for the program's name in its title.
  m_box.cx = std::max<short>(width, 128);
  m_box.cy = static_cast<short>(margin + textH + margin + buttonH + margin);
  DialogItemTemplate label;
  label.className = WC_STATIC;
  label.id = 0xFFFF;
  label.text = text;
  label.style = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.x = static_cast<short>(margin + iconW);
  label.y = margin;
  label.cx = textW;
  label.cy = textH;
  m_box.items.push_back(label);
  const int defIndex = std::min(static_cast<int>((request.type & MB_DEFMASK) >> 8), m_count - 1);
  short x = static_cast<short>((m_box.cx - buttonsW) / 2);
  for (int i = 0; i < m_count; ++i) {
    DialogItemTemplate b;
    b.className = WC_BUTTON;
    b.id = m_buttons[i];
    b.text = ButtonText(m_buttons[i]);
    b.style = WS_VISIBLE | WS_TABSTOP | (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
    b.x = x;
    b.y = static_cast<short>(margin + textH + margin);
    b.cx = buttonW;
    b.cy = buttonH;
    m_box.items.push_back(b);
    x = static_cast<short>(x + buttonW + gap);
  }
  if (icon) {
    RECT r = DialogUnitsToPixels(RECT{margin, margin, margin, margin}, base);
    m_iconRect = RECT{r.left, r.top, r.left + kIconSize, r.top + kIconSize};
  }
  m_template = &m_box;
  m_pParentWnd = CWnd::FromHandle(request.owner);
}

INT_PTR CMessageBoxDialog::DoModal() {
  INT_PTR r = CDialog::DoModal();
  // Ended without an answer (the program is ending): the answer that changes nothing.
  return r < 0 ? MessageBoxCancelResult(m_request.type) : r;
}

BOOL CMessageBoxDialog::OnInitDialog() {
  // Only its answer closes a box: not the going of the window it was shown
  // over (a splash screen, a page, a dialog that closed meanwhile).
  SetOutlivesOwner(m_hWnd);
  const int defIndex = std::min(static_cast<int>((m_request.type & MB_DEFMASK) >> 8), m_count - 1);
  SetDefID(static_cast<UINT>(m_buttons[defIndex]));
  GotoDlgCtrl(::GetDlgItem(m_hWnd, m_buttons[defIndex]));
  return FALSE;
}

void CMessageBoxDialog::OnCancel() {
  // Escape and the close box answer what changes nothing, as a desktop's
  // boxes do: Cancel when the box has it, else No, OK when OK is all it has.
  // Abort, Retry and Ignore each do something: that box waits for a choice.
  for (int wanted : {IDCANCEL, IDNO})
    for (int i = 0; i < m_count; ++i)
      if (m_buttons[i] == wanted) {
        EndDialog(wanted);
        return;
      }
  if (m_count == 1 && m_buttons[0] == IDOK) EndDialog(IDOK);
}

BOOL CMessageBoxDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  for (int i = 0; i < m_count; ++i)
    if (m_buttons[i] == id && id != IDCANCEL) {
      EndDialog(id);
      return TRUE;
    }
  return CDialog::OnCommand(wParam, lParam);
}

void CMessageBoxDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  const UINT icon = m_request.type & MB_ICONMASK;
  if (icon) {
    // The mark of the box's kind: a red stop, a yellow warning, a blue question or information.
    COLORREF fill = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(240, 200, 0) : RGB(0, 70, 200);
    const char* mark = icon == MB_ICONHAND ? "X" : icon == MB_ICONEXCLAMATION ? "!" : icon == MB_ICONQUESTION ? "?" : "i";
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, m_iconRect.left, m_iconRect.top, m_iconRect.right, m_iconRect.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT r = m_iconRect;
    DrawText(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  EndPaint(m_hWnd, &ps);
}

int DialogMessageBoxService::Show(const MessageBoxRequest& request) {
  CMessageBoxDialog box(request);
  return static_cast<int>(box.DoModal());
}

IMessageBoxService* InstallDialogMessageBoxes() {
  static DialogMessageBoxService service;
  return SetMessageBoxService(&service);
}
