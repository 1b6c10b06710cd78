/*
 * Paints the selected file's bytes as hex text and reports edits made in a hex editor control to
 * its parent window. Painting takes the selection and file from the view, sets the scroll extent,
 * then formats just the rows near the clip box. In the editor the base class changes the bytes
 * first and EN_CHANGE follows, so the parent finds the new content. Cut, paste and clear compare
 * against a copy taken beforehand and stay silent when nothing changed.
 */
#include "mainwindow/HexDump.h"

#include <algorithm>

#include "mainwindow/ViewDefault.h"
#include "platform/framework/FrameworkIds.h"
#include "project/FFile.h"

namespace {
constexpr int kBytesPerRow = 16;
// Must equal the 15 in RowY: painting divides by this step to find the rows that RowY places.
constexpr int kRowStep = 15;

// GetKeyState sets the high bit while a key is down, which makes the SHORT negative.
bool ControlHeld() { return GetKeyState(VK_CONTROL) < 0; }
}  // namespace

// ---- Hex dump ---------------------------------------------------------------------------

CString CViewPageHex::FormatRow(const BYTE* data, int length, int offset) {
  CString row;
  // Four digits are a minimum: from offset 0x10000 on, the address takes five and shifts the row
  // by one column.
  row.Format("%04x::", offset);
  CString chars;
  for (int i = 0; i < kBytesPerRow; ++i) {
    const int at = offset + i;
    if (at < length) {
      CString entry;
      entry.Format("%02x ", data[at]);
      row += entry;
      const BYTE b = data[at];
      chars += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : ' ';
    } else {
      // Pads a short last row so its characters stay in their column: with length 20 and offset
      // 16, 4 entries are followed by 12 blanks.
      row += "   ";
      chars += ' ';
    }
  }
  return row + " " + chars;
}

int CViewPageHex::RowCount(int length) {
  const int shown = std::min(std::max(length, 0), kMaxBytes);
  // Rounds up, so 17 bytes give 2 rows; zero or negative lengths give 0.
  return (shown + kBytesPerRow - 1) / kBytesPerRow;
}

void CViewPageHex::DrawContent(CDC* dc) {
  CFont font;
  MakeListingFont(&font);
  m_pView->HideTracker();
  const CSelObj* selection = m_pView->GetSelection();
  if (!selection || selection->GetKind() == 0) return;
  CFont* old = dc->SelectObject(&font);
  const CString sample(kSampleLine);
  const SIZE line = dc->GetTextExtent(sample, sample.GetLength());
  const CFFile* file = m_pView->GetSelectedFile();
  const CString name = selection->GetNameString();
  // A device node shows just its name; flash file and EEPROM selections go on to the file
  // branches.
  const bool deviceNode = (selection->GetKind() & SELKIND_DEVICE) && !(selection->GetKind() & (SELKIND_FLASHFILE | SELKIND_EEPROM));
  if (deviceNode && !name.IsEmpty()) {
    dc->TextOut(1, 1, name);
  } else if (!file) {
    m_pView->FitScrollTotal(SIZE{line.cx, 2 * line.cy});
  } else {
    dc->TextOut(1, 1, file->GetName());
    const int length = static_cast<int>(file->GetDataLength());
    if (length == 0) {
      if (!m_pView->FitScrollTotal(SIZE{line.cx, line.cy})) dc->TextOut(1, 15, "No data to display");
    } else {
      const int shown = std::min(length, kMaxBytes);
      const int rows = RowCount(length);
      // The name has its own line above the rows, so the scroll height counts
      // it. The arrows and the wheel move by rows and characters.
      const SIZE step{std::max(1, static_cast<int>(line.cx) / sample.GetLength()), kRowStep};
      if (!m_pView->FitScrollTotal(SIZE{line.cx, (shown / kBytesPerRow + 2) * line.cy}, step)) {
        RECT visible{};
        dc->GetClipBox(&visible);
        // Converts the clip box to row numbers: a top of 46 gives (46 - 16) / 15 = row 2. A top
        // above the first row is clamped to 0.
        const int first = std::max(0, static_cast<int>((visible.top - RowY(0)) / kRowStep));
        // One extra row covers a partly visible bottom line, and the limit keeps k inside the
        // data.
        const int last = std::min(rows - 1, static_cast<int>((visible.bottom - RowY(0)) / kRowStep) + 1);
        const BYTE* data = file->Data().data();
        for (int k = first; k <= last; ++k) dc->TextOut(1, RowY(k), FormatRow(data, shown, k * kBytesPerRow));
      }
    }
  }
  // The local font must leave the DC before it is destroyed.
  dc->SelectObject(old);
}

// ---- Hex editor -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHexEdit, CKTHexEdit)

BEGIN_MESSAGE_MAP(CHexEdit, CKTHexEdit)
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_GETDLGCODE, &CHexEdit::OnGetDlgCode)
  ON_WM_RBUTTONDOWN()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_COMMAND(ID_EDIT_CUT, &CHexEdit::OnCut)
  ON_COMMAND(ID_EDIT_PASTE, &CHexEdit::OnPaste)
  ON_COMMAND(ID_EDIT_CLEAR, &CHexEdit::OnClear)
END_MESSAGE_MAP()

// The clipboard keys are taken here, before the frame's accelerators and the
// character translation, so each press acts exactly once.
BOOL CHexEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && ControlHeld()) {
    UINT command = 0;
    switch (msg->wParam) {
      case 'C': command = ID_EDIT_COPY; break;
      case 'V': command = ID_EDIT_PASTE; break;
      case 'X': command = ID_EDIT_CUT; break;
      default: break;
    }
    if (command != 0) {
      // Goes through the message map, so cut and paste reach OnCut and OnPaste with their change
      // check; copy has no entry here and falls to the base class.
      SendMessage(WM_COMMAND, command, 0);
      return TRUE;
    }
  }
  return CKTHexEdit::PreTranslateMessage(msg);
}

std::vector<BYTE> CHexEdit::Snapshot() const {
  const HexEditModel& model = Model();
  return std::vector<BYTE>(model.Bytes(), model.Bytes() + model.Length());
}

void CHexEdit::NotifyChange() {
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CHexEdit::NotifyIfChanged(const std::vector<BYTE>& before) {
  const HexEditModel& model = Model();
  // Sizes are compared first, so std::equal cannot read past the model's bytes.
  const bool same = static_cast<int>(before.size()) == model.Length() &&
                    std::equal(before.begin(), before.end(), model.Bytes());
  if (!same) NotifyChange();
}

void CHexEdit::OnRButtonDown(UINT flags, POINT point) {
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessage(parent, WM_RBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
  Default();
}

// Every character, Insert and Delete tell the parent, which takes the bytes
// when they differ from the file's: an edit the file refused before is
// offered again with the next key.
void CHexEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  CKTHexEdit::OnChar(ch, repeat, flags);
  NotifyChange();
}

void CHexEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  CKTHexEdit::OnKeyDown(vk, repeat, flags);
  if (vk == VK_INSERT || vk == VK_DELETE) NotifyChange();
}

void CHexEdit::OnCut() {
  // Must be copied before the edit, which alters the model in place.
  const std::vector<BYTE> before = Snapshot();
  OnEditCut();
  NotifyIfChanged(before);
}

void CHexEdit::OnPaste() {
  const std::vector<BYTE> before = Snapshot();
  OnEditPaste();
  NotifyIfChanged(before);
}

void CHexEdit::OnClear() {
  const std::vector<BYTE> before = Snapshot();
  OnEditClear();
  NotifyIfChanged(before);
}
