/*
 * Edits a button's packet as a line of numbers. The page works on its own copy of the button's
 * task: the packet is unpacked into a byte buffer, formatted as text, and parsed back through the
 * buffer into the copy, which reaches the button only on OK. The number base belongs to the text,
 * so switching it means parsing in the old base before formatting in the new one. A separate check
 * looks at the live text first and refuses numbers that would not fit a byte or could not begin a
 * packet.
 */
#include "app/dialogs/TPUserButtonPropSh.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Document.h"
#include "platform/framework/FieldCheck.h"
#include "platform/resources/Resources.h"

namespace {
constexpr BYTE kDefaultV1[] = {0x1C, 0x01, 0x0A, 0x00, 0x00, 0x00, 0xFF, 0x00};
constexpr BYTE kDefaultV2[] = {0xAC, 0x03, 0x01, 0xD3, 0x00, 0x01, 0x00, 0x01,
                               0xFF, 0x00, 0x01, 0x00, 0x00, 0xC8, 0x00, 0x00};
// Counts the numbers typed, not the bytes stored; the buffer's own size limits those.
constexpr int kMaxPieces = 130;
}  // namespace

BEGIN_MESSAGE_MAP(CTPUserButtonPropAction, CPropertyPage)
  ON_BN_CLICKED(IDC_USER_BUTTON_HEX, &CTPUserButtonPropAction::OnHex)
  ON_EN_CHANGE(IDC_USER_BUTTON_TEXT, &CTPUserButtonPropAction::OnTextChanged)
END_MESSAGE_MAP()

CTPUserButtonPropAction::CTPUserButtonPropAction(CTPUserButton* button, CDocument* document)
    : CPropertyPage(IDD_USER_BUTTON_ACTION), m_pButton(button), m_pDocument(document) {}

void CTPUserButtonPropAction::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_USER_BUTTON_TEXT, m_strText);
  DDX_Check(dx, IDC_USER_BUTTON_HEX, m_bHex);
}

// The text is made before the base class runs, so that m_strText and m_bHex are ready for
// DoDataExchange. SetModified comes last because filling the edit control can raise a change
// notice, which would mark the page as modified.
BOOL CTPUserButtonPropAction::OnInitDialog() {
  if (m_pButton) m_task.Copy(m_pButton->GetTask());
  int length = 0;
  if (m_task.GetPacket(m_buffer.data(), static_cast<int>(m_buffer.size()), &length)) m_nLength = length;
  m_nKind = m_task.GetKind();
  // Only kinds 1 and 2 have a text form here: a higher kind is edited as 1, and kind 0, no packet
  // yet, as 2.
  if (m_nKind > 2) m_nKind = 1;
  if (m_nKind == 0) m_nKind = 2;
  m_bHex = 1;
  m_strText = FormatAction();
  CPropertyPage::OnInitDialog();
  SetModified(FALSE);
  return TRUE;
}

// May change the buffer as well as read it: when the first bytes do not fit the kind, a default
// packet is copied in and shown instead.
CString CTPUserButtonPropAction::FormatAction() {
  int shown = 0;
  if (m_nKind == 1) {
    if (!CD2Task::IsVarnet1Start(m_buffer[0])) {
      std::memcpy(m_buffer.data(), kDefaultV1, sizeof kDefaultV1);
      m_nLength = sizeof kDefaultV1;
    }
    shown = 7;
  } else {
    // A length byte outside 2..31 names no packet either.
    if (m_buffer[0] != 0xAC || CD2Task::PacketLength(m_buffer.data()) == 0) {
      std::memcpy(m_buffer.data(), kDefaultV2, sizeof kDefaultV2);
      m_nLength = sizeof kDefaultV2;
    }
    // The last two bytes of the packet are left out of the text, so a packet length of 16 gives 14
    // numbers.
    shown = CD2Task::PacketLength(m_buffer.data()) - 2;
  }
  CString text;
  for (int i = 0; i < shown; ++i) {
    // The default of kind 1 reads "1c,01,0a,00,00,00,ff" in hexadecimal and "28,1,10,0,0,0,255" in
    // decimal.
    text += CString::Formatted(m_bHex ? "%02x" : "%d", m_buffer[static_cast<size_t>(i)]);
    if (i + 1 < shown) text += ",";
  }
  return text;
}

// The kind held so far picks the reader: kind 1 takes seven numbers at fixed places, the other as
// many as were typed. It reads m_strText, not the control, so the text must have been fetched
// before.
void CTPUserButtonPropAction::ParseAction() {
  if (m_nKind == 0) return;
  bool error = false;
  if (m_nKind == 1) {
    int v[7] = {};
    unsigned u[7] = {};
    // sscanf stops at the first thing it cannot read: "1c,01,zz,05" gives 2, so bytes 2 to 6 keep
    // their values and the beep sounds.
    const int read = m_bHex ? std::sscanf(m_strText, "%x,%x,%x,%x,%x,%x,%x", &u[0], &u[1], &u[2], &u[3], &u[4],
                                          &u[5], &u[6])
                            : std::sscanf(m_strText, "%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                                          &v[5], &v[6]);
    // Numbers that are not there keep the bytes the buffer had.
    const int count = read < 0 ? 0 : read;
    for (int i = 0; i < count; ++i)
      m_buffer[static_cast<size_t>(i)] = static_cast<BYTE>((m_bHex ? u[i] : static_cast<unsigned>(v[i])) & 0xFF);
    if (count < 7) error = true;
    // The eighth byte is not part of the text and is cleared, so no stale value stays behind the
    // seven typed ones.
    m_buffer[7] = 0;
    m_nLength = 8;
  } else {
    int index = 0;
    int pieces = 0;
    const char* p = m_strText;
    while (*p) {
      const char* end = std::strchr(p, ',');
      const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
      // Nothing between two commas takes no place: "ac,,03" puts 03 into byte 1.
      if (length > 0) {
        ++pieces;
        // Numbers beyond the end of the buffer are still counted but not stored.
        if (index < static_cast<int>(m_buffer.size())) {
          const CString piece(p, static_cast<int>(length));
          unsigned hex = 0;
          int decimal = 0;
          const bool read = m_bHex ? std::sscanf(piece, "%x", &hex) == 1 : std::sscanf(piece, "%d", &decimal) == 1;
          if (read)
            m_buffer[static_cast<size_t>(index)] =
                static_cast<BYTE>((m_bHex ? hex : static_cast<unsigned>(decimal)) & 0xFF);
          else
            error = true;
          // An unreadable number holds its place too: in "ac,zz,05" byte 1 keeps its value and 05
          // goes into byte 2.
          ++index;
        }
      }
      if (!end) break;
      p = end + 1;
    }
    if (pieces > kMaxPieces) error = true;
  }
  // When the task does not take the packet, its former packet, the length and the kind stay,
  // though the buffer already has the typed bytes.
  if (m_task.SetPacket(m_buffer.data())) {
    m_nLength = m_task.GetLength();
    // The page goes on with the kind the packet has now.
    m_nKind = m_task.GetKind();
  }
  // Sounds once at the end, however many numbers could not be read.
  if (error) Beep(3000, 10);
}

// Reads the text from the control, since m_strText may be older than what is on the screen. Blank
// pieces are skipped, and the others are numbered from 1 for the message.
bool CTPUserButtonPropAction::FindRefusedField(FieldRefusal* refusal) {
  if (CPropertyPage::FindRefusedField(refusal)) return true;
  HWND edit = ::GetDlgItem(m_hWnd, IDC_USER_BUTTON_TEXT);
  const CString text = GetWindowTextString(edit);
  const auto refuse = [&](int number, const CString& piece, const char* form, const char* takes) {
    // A null refusal asks only for yes or no, as OnHex does.
    if (refusal) {
      *refusal = FieldRefusal();
      refusal->control = edit;
      refusal->field = CString::Formatted("byte %d", number);
      refusal->text = piece;
      if (form) refusal->form = form;
      refusal->takes = takes;
    }
    return true;
  };
  int number = 0;
  long first = -1;
  for (const char* p = text; *p;) {
    const char* end = std::strchr(p, ',');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    CString piece(p, static_cast<int>(length));
    piece.Trim();
    if (!piece.IsEmpty()) {
      ++number;
      char* rest = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old error would make
      // a good number look too large.
      errno = 0;
      const long value = std::strtol(piece, &rest, m_bHex ? 16 : 10);
      // Text that is no number beeps and keeps its byte.
      const bool read = rest != piece.GetString() && *rest == '\0';
      // A byte is all there is room for: a wider number is refused, never cut
      // down to its low byte.
      if (read && (errno != 0 || value < 0 || value > 0xFF))
        return refuse(number, piece, nullptr, m_bHex ? "00 to ff" : "0 to 255");
      // Bytes that start no packet would leave the button's packet as it was
      // while the sheet closed as if it had taken them.
      if (read && number == 1 && !CD2Task::IsVarnet1Start(static_cast<BYTE>(value)) && value != 0xAC)
        return refuse(number, piece, "a byte that starts a packet",
                      m_bHex ? "1c, 3c, 5c, 6c or ac" : "28, 60, 92, 108 or 172");
      if (read && number == 2 && first == 0xAC && (value < 2 || value > 31))
        return refuse(number, piece, "the length of a Varnet2 packet", m_bHex ? "02 to 1f" : "2 to 31");
      // Kept for the test of the second number, which is a length only after ac; -1 means the
      // first one could not be read.
      if (number == 1) first = read ? value : -1;
    }
    if (!end) break;
    p = end + 1;
  }
  return false;
}

// The check box has already switched itself when this runs, while m_bHex still holds the base of
// the text. On a refusal the box is therefore set back from m_bHex.
void CTPUserButtonPropAction::OnHex() {
  // A byte that cannot be taken stays as typed, in the base it was typed in.
  if (FindRefusedField(nullptr)) {
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_USER_BUTTON_HEX), BM_SETCHECK, m_bHex ? BST_CHECKED : BST_UNCHECKED, 0);
    CheckFields();
    return;
  }
  // What the user typed is taken first, in the base it was typed in.
  m_strText = GetWindowTextString(::GetDlgItem(m_hWnd, IDC_USER_BUTTON_TEXT));
  ParseAction();
  // The base changes only between parsing and formatting: decimal "28,1" is stored as 1c and 01
  // and then shown in hexadecimal. Changed earlier, "28" would be read as hexadecimal 28, which is
  // 40.
  m_bHex = ::SendMessage(::GetDlgItem(m_hWnd, IDC_USER_BUTTON_HEX), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  m_strText = FormatAction();
  ::SetWindowText(::GetDlgItem(m_hWnd, IDC_USER_BUTTON_TEXT), m_strText);
}

// The button receives the page's task, not the buffer, so it gets only a packet that SetPacket
// took. The document is marked as modified without comparing old and new.
void CTPUserButtonPropAction::OnOK() {
  ParseAction();
  if (m_pButton) m_pButton->GetTask()->Copy(&m_task);
  if (m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
}

// The page is a member, so it lives as long as the sheet. It keeps plain pointers to the button
// and the document, which must both outlive it.
CTPUserButtonPropSh::CTPUserButtonPropSh(CTPUserButton* button, CDocument* document, CWnd* parent)
    : CPropertySheet("Action", parent), m_action(button, document) {
  AddPage(&m_action);
}

void RegisterUserButtonResources() {
  static const bool done = [] {
    DialogTemplate t;
    t.caption = "Varnet Message";
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t.cx = 250;
    t.cy = 62;
    // The label comes directly before the edit control, so that its mnemonic, Alt+P, moves the
    // focus there.
    t.items = {
        DialogItem(WC_STATIC, -1, "&Packet bytes, separated by commas (checksums are added when sent):", SS_LEFT, 7,
                   7, 236, 8),
        DialogItem(WC_EDIT, IDC_USER_BUTTON_TEXT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 18, 236, 12),
        DialogItem(WC_BUTTON, IDC_USER_BUTTON_HEX, "&Hex", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 36, 50, 10),
    };
    AddDialogResource(IDD_USER_BUTTON_ACTION, t);
    return true;
  }();
  (void)done;
}
