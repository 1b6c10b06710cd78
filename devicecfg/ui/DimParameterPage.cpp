/*
 * Shows one device parameter through a table of controls and writes it back as a whole. After
 * opening, the step timer sends a single request; a matching reply fills the list and the
 * controls, whose values then count as the device's. A write gathers the controls into a record
 * and marks them as written once the sender accepts it. On closing, a request follows the write,
 * so that the reply confirms or contradicts what was sent. Derived pages supply the request and
 * can widen the set of parameters they accept.
 */
#include "devicecfg/ui/DimParameterPage.h"

#include <algorithm>
#include <array>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "devicecfg/ui/DimTableControls.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/framework/HeaderCtrl.h"

namespace {
constexpr int kInstances = 8;
}  // namespace

BEGIN_MESSAGE_MAP(CDimParameterPage, CDimPage)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_MOT_REQUEST, &CDimParameterPage::OnRequest)
ON_BN_CLICKED(IDC_MOT_WRITE, &CDimParameterPage::OnWrite)
END_MESSAGE_MAP()

CDimParameterPage::CDimParameterPage(UINT templateId, const DimTablePage* layout)
    : CDimPage((RegisterDimSetupDialogResources(), templateId)), m_layout(layout) {
  m_writeButtons = {IDC_MOT_WRITE};
}

CDimParameterPage::~CDimParameterPage() = default;

// Gives 1 until the spin is attached, the same value OnInitDialog sets it to.
int CDimParameterPage::Instance() const {
  if (!m_layout->instanceLabel) return 0;
  return m_instance.m_hWnd ? m_instance.GetPos32() : 1;
}

BOOL CDimParameterPage::OnInitDialog() {
  CDimPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_MOT_LIST, this);
  for (const char* heading : {"Field", "Data 1"})
    m_list.InsertColumn(m_list.GetHeaderCtrl()->GetItemCount(), heading, LVCFMT_LEFT, 100);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES);
  if (m_layout->instanceLabel) {
    m_instance.SubclassDlgItem(IDC_MOT_INSTANCE_SPIN, this);
    m_instance.SetRange32(1, kInstances);
    m_instance.SetPos32(1);
  }
  InitTableControls(this, m_layout->table);
  // Must follow InitTableControls, so that the values it leaves in the controls are the starting
  // point and not taken for typing.
  TrackDeviceValues(TableControls());
  m_step = -1;
  if (IsAutoRead()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return TRUE;
}

void CDimParameterPage::OnOK() { StopStepTimer(); }

void CDimParameterPage::OnCancel() { StopStepTimer(); }

void CDimParameterPage::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  // m_step starts at -1: the first tick makes it 0 and sends, the second only counts to 1, and the
  // third finds s at 1 and stops the timer. At 250 ms the request goes out after 250 ms and the
  // timer ends at 750 ms.
  const int s = m_step++;
  if (s > 0) {
    StopStepTimer();
    return;
  }
  // One request, on the first tick.
  int code = 0, box = 0;
  if (m_step == 0 && Sender() && GetSheetDevice(&code, &box)) SendRequest(Sender(), code, box);
}

void CDimParameterPage::OnRequest() {
  int code = 0, box = 0;
  if (Sender() && GetSheetDevice(&code, &box)) SendRequest(Sender(), code, box);
}

std::vector<int> CDimParameterPage::TableControls() const {
  std::vector<int> ids;
  // A negative count would turn into a huge size_t, so it is raised to 0.
  ids.reserve(static_cast<size_t>(std::max(m_layout->table->count, 0)));
  for (int r = 0; r < m_layout->table->count; ++r) ids.push_back(m_layout->table->rows[r].id);
  return ids;
}

bool CDimParameterPage::GatherParameter(EntityParameterRecord* record) {
  if (!record || !record->data) return false;
  const DimControlTable* table = m_layout->table;
  for (int r = 0; r < table->count; ++r) {
    // Only spins are asked, as UDM_GETPOS32 reports through its last argument whether the buddy's
    // text could be read as a position. One bad spin refuses the whole record before it is filled.
    if (table->rows[r].kind != kDimControlSpin) continue;
    BOOL error = FALSE;
    ::SendMessage(::GetDlgItem(m_hWnd, table->rows[r].id), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    if (error) return false;
  }
  record->entity = m_layout->entity;
  record->parameter = m_layout->parameter;
  // First and last index are equal: a write covers just the instance shown.
  record->firstIndex = record->lastIndex = Instance();
  return GetControlsIntoParameter(this, table, record);
}

void CDimParameterPage::OnWrite() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !GetSheetDevice(&code, &box)) return;
  std::array<BYTE, 128> data{};
  EntityParameterRecord record;
  record.data = data.data();
  // The controls are marked only after the sender accepts the record; otherwise they go on
  // counting as unwritten.
  if (GatherParameter(&record) && sender->WriteEntityParameter(code, box, &record))
    for (int id : TableControls()) KeepAsWritten(id);
}

bool CDimParameterPage::WriteUnwritten() {
  int code = 0, box = 0;
  if (!m_hWnd || !Sender() || !GetSheetDevice(&code, &box)) return false;
  OnWrite();
  OnRequest();
  return true;
}

void CDimParameterPage::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kParameterReply || head.status != 2 ||
      head.entity != m_layout->entity || !IsParameter(head.parameter))
    return;
  FillFieldList(&m_list, packet);
  SetControlsFromReply(this, m_layout->table, packet);
  // Has to follow SetControlsFromReply, because KeepAsDeviceValue records what the controls show.
  KeepAsDeviceValues(TableControls());
}
