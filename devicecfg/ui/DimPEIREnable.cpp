#include "devicecfg/ui/DimPEIREnable.h"

#include "comm/VarnetPacketSender.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/controls/Controls.h"
#include "project/OptKRN.h"

namespace {
constexpr int kPresets = 8;
constexpr int kPanicValue = 100;
}  // namespace

BEGIN_MESSAGE_MAP(CDimPEIREnable, CDimPage)
ON_BN_CLICKED(IDC_PIR_WRITE_MOTION, &CDimPEIREnable::OnWriteMotion)
ON_BN_CLICKED(IDC_PIR_WRITE_PE, &CDimPEIREnable::OnWritePE)
ON_BN_CLICKED(IDC_PIR_PANIC, &CDimPEIREnable::OnPanic)
ON_BN_CLICKED(IDC_PIR_UNPANIC, &CDimPEIREnable::OnUnpanic)
ON_BN_CLICKED(IDC_PIR_PANEL_ENABLE, &CDimPEIREnable::OnPanelEnable)
ON_BN_CLICKED(IDC_PIR_PANEL_DISABLE, &CDimPEIREnable::OnPanelDisable)
END_MESSAGE_MAP()

CDimPEIREnable::CDimPEIREnable() : CDimPage((RegisterDimSetupDialogResources(), IDD_DIM_PEIRENABLE)) {
  m_messagesId = IDC_PIR_MESSAGES;
  m_cacheId = IDC_PIR_CACHE;
  m_writeButtons = {IDC_PIR_WRITE_MOTION, IDC_PIR_WRITE_PE};
}

CDimPEIREnable::~CDimPEIREnable() = default;

BOOL CDimPEIREnable::OnInitDialog() {
  CDimPage::OnInitDialog();
  CheckDlgButton(m_hWnd, IDC_PIR_MESSAGES, BST_CHECKED);
  const COptKRN* options = GetAppOptions();
  const bool offered = options && options->IsConnectionTypeEnabled();
  const bool serial = options && options->GetStartupConnection() == 2;
  for (int id : {IDC_PIR_CONNECTION_GROUP, IDC_PIR_MESSAGES, IDC_PIR_BASE_INTERFACE, IDC_PIR_CACHE}) {
    if (!offered)
      ShowItem(id, false);
    else if (serial)
      EnableItem(id, false);
  }
  m_area.SubclassDlgItem(IDC_PIR_AREA_SPIN, this);
  m_area.SetRange32(0, 65535);
  m_area.SetPos32(1);
  // What the devices hold is not known: the boxes as shown are the base.
  std::vector<int> boxes = Row(IDC_PIR_MOTION_FIRST);
  const std::vector<int> pe = Row(IDC_PIR_PE_FIRST);
  boxes.insert(boxes.end(), pe.begin(), pe.end());
  TrackDeviceValues(boxes);
  return TRUE;
}

std::vector<int> CDimPEIREnable::Row(int firstId) {
  std::vector<int> ids;
  ids.reserve(kPresets);
  for (int preset = 0; preset < kPresets; ++preset) ids.push_back(firstId + 2 * preset);
  return ids;
}

bool CDimPEIREnable::WriteUnwritten() {
  int area = 0;
  if (!m_hWnd || !Sender() || !Area(&area)) return false;
  if (!UnwrittenAmong(Row(IDC_PIR_MOTION_FIRST)).empty()) OnWriteMotion();
  if (!UnwrittenAmong(Row(IDC_PIR_PE_FIRST)).empty()) OnWritePE();
  return true;
}

CString CDimPEIREnable::UnansweredDestination() const {
  int area = 0;
  CString text;
  if (Area(&area)) text.Format("to area %d", area);
  return text;
}

int CDimPEIREnable::PresetMask(int firstId) const {
  int mask = 0;
  for (int preset = 0; preset < kPresets; ++preset)
    if (IsChecked(firstId + 2 * preset)) mask |= 1 << preset;
  return mask;
}

bool CDimPEIREnable::Area(int* area) const {
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) return false;
  BOOL error = FALSE;
  const auto pos = ::SendMessage(m_area.m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  if (error) return false;
  *area = static_cast<int>(pos);
  return true;
}

void CDimPEIREnable::OnWriteMotion() {
  int area = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !Area(&area)) return;
  const int mask = PresetMask(IDC_PIR_MOTION_FIRST);
  if (sender->SuspendMotion(area, kJoin, mask ^ 0xFF, 0, GetConnectionType()) &&
      sender->ResumeMotion(area, kJoin, mask, 0, GetConnectionType()))
    KeepAsDeviceValues(Row(IDC_PIR_MOTION_FIRST));
}

void CDimPEIREnable::OnWritePE() {
  int area = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !Area(&area)) return;
  const int mask = PresetMask(IDC_PIR_PE_FIRST);
  if (sender->SuspendPE(area, kJoin, mask ^ 0xFF, 0, GetConnectionType()) &&
      sender->ResumePE(area, kJoin, mask, 0, GetConnectionType()))
    KeepAsDeviceValues(Row(IDC_PIR_PE_FIRST));
}

void CDimPEIREnable::OnPanic() {
  int area = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && Area(&area))
    sender->Panic(area, kJoin, kPanicValue, GetConnectionType());
}

void CDimPEIREnable::OnUnpanic() {
  int area = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && Area(&area))
    sender->Unpanic(area, kJoin, kPanicValue, GetConnectionType());
}

void CDimPEIREnable::OnPanelEnable() {
  int area = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && Area(&area))
    sender->UnlockPanel(area, kJoin, GetConnectionType());
}

void CDimPEIREnable::OnPanelDisable() {
  int area = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && Area(&area))
    sender->LockPanel(area, kJoin, GetConnectionType());
}
