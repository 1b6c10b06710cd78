/*
 * Edits the infrared settings in a device's EEPROM image, which the document holds. Load checks
 * the image, copies a block of it into m_block and fills the fields; OnUpdate checks the fields,
 * puts them into that block and copies it back over the image. OnDefaults changes the fields
 * alone. Without a successful Load, m_loaded keeps the buttons off and nothing is written. A
 * successful update records the fields as stored, which is how WriteUnwritten learns that it went
 * through.
 */
#include "devicecfg/ui/DimIREng.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"

namespace {

// Offsets in the image.
constexpr int kBeepByte = 6;
constexpr BYTE kBeepBit = 0x04;
constexpr int kDataVector = 53;  // 0x0080 once the device is factory-set
constexpr int kLedByte = 144;
constexpr int kVector0 = 146;
constexpr int kVector1 = 148;
constexpr int kEndTime = 150;
constexpr int kSyncMode = 152;
constexpr int kAcqTimeout = 153;
constexpr int kMinVector = 0xAA;
constexpr int kBufferGap = 0x400;
constexpr int kVectorEnd = 0x7C00;

struct Item {
  const char* text;
  int data;
};
const Item kSyncModes[] = {{"Immediate", 0},
                           {"Use Database Reaction Time", 1},
                           {"Sync. to Configured Time", 2},
                           {"Sync. to Minimum Time", 3}};
const Item kLedColours[] = {{"Red", 1}, {"Green", 2}, {"Amber", 3}};

const char kNotUpdated[] = "\r\nEEPROM file has not been updated.";

// The fields that the image holds (the time-out shown is the application's).
std::vector<int> ImageFields() {
  return {IDC_IRE_VECTOR0, IDC_IRE_VECTOR1, IDC_IRE_SYNC_MODE, IDC_IRE_LED_COLOUR, IDC_IRE_END_TIME_SPIN, IDC_IRE_BEEP};
}

// Falls back to 5 when there are no options. It is asked again on each update, so the value stored
// is the setting at that moment, not the one shown at opening.
int AcquisitionTimeout() {
  const COptKRN* options = GetAppOptions();
  return options ? options->m_nLearnAcqTimeout : 5;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDimIREng, CDimPage)
ON_BN_CLICKED(IDC_IRE_DEFAULTS, &CDimIREng::OnDefaults)
ON_BN_CLICKED(IDC_IRE_UPDATE, &CDimIREng::OnUpdate)
END_MESSAGE_MAP()

CDimIREng::CDimIREng() : CDimPage((RegisterDimSetupDialogResources(), IDD_DIM_IRPROPERTIES)) {
  m_writeButtons = {IDC_IRE_UPDATE};
}

CDimIREng::~CDimIREng() = default;

// Reads up to four hex digits: "01F4" gives 500. A character that is no hex digit counts as 0 and
// does not end the number, so "1G" gives 0x10; null or empty text gives 0. FindRefusedField is
// what detects such text.
int CDimIREng::ReadVector(const char* text) {
  int value = 0;
  for (int i = 0; text && i < 4 && text[i]; ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
    value = value * 16 + digit;
  }
  return value;
}

// Reports the first field that cannot be taken, the base page's own checks coming first. refusal
// may be null when only the yes or no matters.
bool CDimIREng::FindRefusedField(FieldRefusal* refusal) {
  if (CDimPage::FindRefusedField(refusal)) return true;
  // Without a loaded image the page writes nothing, and its fields are empty.
  if (!m_hWnd || !m_loaded) return false;
  for (int id : {IDC_IRE_VECTOR0, IDC_IRE_VECTOR1}) {
    const CString text = GetDlgItemText(id);
    bool hex = !text.IsEmpty() && text.GetLength() <= 4;
    // The cast matters: isxdigit is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (int i = 0; hex && i < text.GetLength(); ++i) hex = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
    if (hex) continue;
    if (refusal) {
      *refusal = FieldRefusal();
      refusal->control = ::GetDlgItem(m_hWnd, id);
      refusal->field = FieldLabel(refusal->control);
      refusal->form = "a hex number it can take";
      refusal->takes = "0000 to FFFF";
    }
    return true;
  }
  return false;
}

void CDimIREng::Fail(const char* text) {
  MessageBox(m_hWnd, text, GetMessageBoxAppName().GetString(), MB_OK | MB_ICONERROR);
}

// Looks the item up by its data and not its position, since LED values start at 1. If none
// matches, the selection is cleared, so that SelectedData returns -1.
void CDimIREng::SelectData(int combo, int value) {
  HWND box = ::GetDlgItem(m_hWnd, combo);
  const auto count = ::SendMessage(box, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (::SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
      ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// -1 stands for no selection; 0 cannot, because it is the data of "Immediate".
int CDimIREng::SelectedData(int combo) const {
  HWND box = ::GetDlgItem(m_hWnd, combo);
  const auto index = ::SendMessage(box, CB_GETCURSEL, 0, 0);
  return index < 0 ? -1 : static_cast<int>(::SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

BOOL CDimIREng::OnInitDialog() {
  CDimPage::OnInitDialog();
  auto fill = [this](int id, const Item* items, size_t count) {
    HWND box = ::GetDlgItem(m_hWnd, id);
    for (size_t i = 0; i < count; ++i) {
      // The data goes to the index that the combo returns, which holds even if the list is sorted
      // and the text lands elsewhere.
      const auto index = ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].text));
      ::SendMessage(box, CB_SETITEMDATA, static_cast<WPARAM>(index), items[i].data);
    }
  };
  fill(IDC_IRE_SYNC_MODE, kSyncModes, std::size(kSyncModes));
  fill(IDC_IRE_LED_COLOUR, kLedColours, std::size(kLedColours));
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_END_TIME_SPIN), UDM_SETRANGE32, 0, 65535);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_END_TIME), EM_LIMITTEXT, 5, 0);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_VECTOR0), EM_LIMITTEXT, 4, 0);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_VECTOR1), EM_LIMITTEXT, 4, 0);
  m_loaded = Load();
  // What the image holds is the base against which typing counts as not yet stored.
  if (m_loaded) TrackDeviceValues(ImageFields());
  EnableItem(IDC_IRE_UPDATE, m_loaded);
  EnableItem(IDC_IRE_DEFAULTS, m_loaded);
  return TRUE;
}

bool CDimIREng::Load() {
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) {
    Fail("Unable to get device properties.\r\nUnable to configure IR settings.");
    return false;
  }
  // A page without a document is treated like one whose image is missing.
  CFFile* image = m_doc ? m_doc->FindEepromFile(code, box, 0) : nullptr;
  if (!image) {
    Fail("EEPROM file missing.\r\nUnable to configure IR settings.");
    return false;
  }
  const BYTE* data = nullptr;
  const DWORD length = image->GetData(&data);
  if (length == 0 || !data) {
    Fail("EEPROM file not yet uploaded.\r\nRight-Click the file and select 'Read from Device'.");
    return false;
  }
  // The length is checked before any byte is read, as the offsets below are used without further
  // tests.
  if (length < kMinImageLength) {
    Fail("EEPROM data file appears to be invalid (length < 0x00AA).\r\nUnable to configure IR settings.");
    return false;
  }
  // Words in the image have the high byte first, so this wants 0x00 at offset 53 and 0x80 at 54.
  if (((data[kDataVector] << 8) | data[kDataVector + 1]) != 0x0080) {
    Fail("IR data vector is incorrect.\r\nDevice needs to be factory-set before IR operations can be configured.");
    return false;
  }
  // The whole block is kept, so bytes that no field shows go back on update as they were loaded.
  std::memcpy(m_block, data + kBlockStart, kBlockLength);
  auto word = [data](int at) { return (data[at] << 8) | data[at + 1]; };
  CString text;
  text.Format("%04.4X", word(kVector0));
  SetDlgItemText(IDC_IRE_VECTOR0, text);
  text.Format("%04.4X", word(kVector1));
  SetDlgItemText(IDC_IRE_VECTOR1, text);
  // A byte no item stands for selects nothing, and is written back as it is.
  SelectData(IDC_IRE_SYNC_MODE, data[kSyncMode]);
  // The colour is in the low two bits. A value of 0 matches no item and leaves the list without a
  // selection.
  SelectData(IDC_IRE_LED_COLOUR, data[kLedByte] & 3);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_END_TIME_SPIN), UDM_SETPOS32, 0, word(kEndTime));
  CheckDlgButton(m_hWnd, IDC_IRE_BEEP, (data[kBeepByte] & kBeepBit) ? BST_CHECKED : BST_UNCHECKED);
  const int timeout = AcquisitionTimeout();
  // Only the field shown takes the application's time-out here; the byte in the image is set by
  // OnUpdate.
  if (data[kAcqTimeout] != timeout)
    MessageBox(m_hWnd,
               "EEPROM Acquisition Timeout value differs from application setting.\r\nValue has been updated.",
               GetMessageBoxAppName().GetString(), MB_OK);
  SetDlgItemInt(IDC_IRE_ACQ_TIMEOUT, timeout);
  return true;
}

// Fills in the fields only; the image changes when OnUpdate runs. The two vectors lie exactly
// 0x400 apart, the smallest gap that OnUpdate accepts.
void CDimIREng::OnDefaults() {
  SetDlgItemText(IDC_IRE_VECTOR0, "0100");
  SetDlgItemText(IDC_IRE_VECTOR1, "0500");
  SelectData(IDC_IRE_SYNC_MODE, 0);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_END_TIME_SPIN), UDM_SETPOS32, 0, 0);
  SelectData(IDC_IRE_LED_COLOUR, 3);
  CheckDlgButton(m_hWnd, IDC_IRE_BEEP, BST_CHECKED);
}

// Every check comes before the first change to m_block or the image, so a refused update leaves
// both as they were.
void CDimIREng::OnUpdate() {
  if (!m_loaded) {
    Fail("Program error (IR settings not loaded).\r\nEEPROM file has not been updated.");
    return;
  }
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) {
    Fail("Unable to get device properties.\r\nEEPROM file has not been updated.");
    return;
  }
  const int vector0 = ReadVector(GetDlgItemText(IDC_IRE_VECTOR0).GetString());
  const int vector1 = ReadVector(GetDlgItemText(IDC_IRE_VECTOR1).GetString());
  // Together the four tests accept a first vector from 0x00AA to 0x77FF and a second one at least
  // 0x400 above it, up to 0x7BFF.
  if (vector0 < kMinVector || vector1 < kMinVector) {
    Fail((CString("Buffer vectors must be bigger than 00AA hex.") + kNotUpdated).GetString());
    return;
  }
  // The gap test below would refuse this order as well; testing it first gives the user the more
  // exact message.
  if (vector0 >= vector1) {
    Fail((CString("Buffer address 1 must be after Buffer address 0.") + kNotUpdated).GetString());
    return;
  }
  if (vector1 < vector0 + kBufferGap) {
    Fail((CString("Need to allow for least 0400 hex bytes between IR buffers.") + kNotUpdated).GetString());
    return;
  }
  if (vector1 >= kVectorEnd) {
    Fail((CString("Buffer address 1 must be before 7BFF hex.") + kNotUpdated).GetString());
    return;
  }
  // The edit field takes five characters, so 99999 can be typed although the spin ends at 65535.
  // The error flag catches that.
  BOOL error = FALSE;
  const auto endTime =
      ::SendMessage(::GetDlgItem(m_hWnd, IDC_IRE_END_TIME_SPIN), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  if (error) {
    // The time's two bytes hold 0..65535; another text would be stored as something else.
    Fail((CString("TX End Time must be 0 to 65535 ms.") + kNotUpdated).GetString());
    return;
  }
  CFFile* image = m_doc ? m_doc->FindEepromFile(code, box, 0) : nullptr;
  BYTE* data = nullptr;
  const DWORD length = image ? image->GetData(&data) : 0;
  // The image is looked up again and not remembered from Load, so its length has to be tested anew
  // before the block is copied over it.
  if (!data || length <= kBlockStart + kBlockLength) {
    Fail("EEPROM data file appears to be invalid (invalid length).\r\nEEPROM file has not been updated.");
    return;
  }
  // Stores a word high byte first, as Load reads it: 0x0500 becomes 05 00. Offsets count from the
  // start of the image, hence the subtraction.
  auto put = [this](int at, int value) {
    m_block[at - kBlockStart] = static_cast<BYTE>(value >> 8);
    m_block[at - kBlockStart + 1] = static_cast<BYTE>(value);
  };
  put(kVector0, vector0);
  put(kVector1, vector1);
  put(kEndTime, static_cast<int>(endTime));
  // Nothing selected keeps what the image holds.
  if (const int sync = SelectedData(IDC_IRE_SYNC_MODE); sync >= 0) m_block[kSyncMode - kBlockStart] = static_cast<BYTE>(sync);
  // Only the low two bits change: with green chosen, 0xF5 becomes 0xF6.
  if (const int led = SelectedData(IDC_IRE_LED_COLOUR); led >= 0)
    m_block[kLedByte - kBlockStart] = static_cast<BYTE>((m_block[kLedByte - kBlockStart] & ~3) | (led & 3));
  m_block[kAcqTimeout - kBlockStart] = static_cast<BYTE>(AcquisitionTimeout());
  std::memcpy(data + kBlockStart, m_block, kBlockLength);
  // The beep bit is set in the image itself and not through m_block; the other seven bits of its
  // byte are kept.
  if (IsChecked(IDC_IRE_BEEP))
    data[kBeepByte] = static_cast<BYTE>(data[kBeepByte] | kBeepBit);
  else
    data[kBeepByte] = static_cast<BYTE>(data[kBeepByte] & ~kBeepBit);
  // The stored values become the new base, so the fields no longer count as unwritten.
  KeepAsDeviceValues(ImageFields());
}

// OnUpdate returns no result, so success is read from the fields: a refused update returns before
// recording them, and the changed ones still count as unwritten.
bool CDimIREng::WriteUnwritten() {
  if (!m_hWnd || !m_loaded) return false;
  OnUpdate();
  return UnwrittenControls().empty();
}
