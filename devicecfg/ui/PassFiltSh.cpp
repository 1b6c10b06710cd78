/*
 * Lets the user edit one bridge's filters and serial settings on working copies and puts them into
 * the project. EditSettings drives a run: it fills the copies from the project, shows the sheet
 * and, after OK, calls Apply. The Apply button takes the route through OnApplyNow, which has the
 * pages save first and then calls the same Apply.
 */
#include "devicecfg/ui/PassFiltSh.h"

#include <cstring>

#include "platform/framework/FrameworkIds.h"
#include "project/DeviceData.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"

namespace {

// Files a copy of the filter into the project, marked as edited.
void FileCopy(CKestruneDoc* doc, const CPassFilter& filter) {
  if (!doc) return;
  auto* copy = new CFFile;
  copy->CopyFrom(&filter, true);
  copy->SetModified(true);
  // The document takes the copy over when AddFile succeeds; a refused one still belongs to this
  // function.
  if (!doc->AddFile(copy, true)) delete copy;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPassFiltSh, CPropertySheet)
ON_COMMAND(ID_APPLY_NOW, &CPassFiltSh::OnApplyNow)
END_MESSAGE_MAP()

CPassFiltSh::CPassFiltSh(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  m_physical.SetMode(CPassFiltLogPg::kPhysical);
  // The order fixes the page numbers used by SetStartPage and SetTabCaption: 1 is the logical
  // page, 2 the physical page and 4 the device-to ranges. A page added later starts at 5.
  AddPage(&m_protocol);
  AddPage(&m_logical);
  AddPage(&m_physical);
  AddPage(&m_area);
  AddPage(&m_deviceTo);
  m_filter1.SetName(kPassFilterPort1Name);
  m_filter2.SetName(kPassFilterPort2Name);
  m_settings1.SetPort(0);
  m_settings2.SetPort(1);
}

CPassFiltSh::~CPassFiltSh() = default;

void CPassFiltSh::SetCurrentPort(int port) {
  if (!IsValidPort(port)) return;
  m_nPort = port;
  // A logical page already made keeps the port its controls show until it saves them.
  if (!m_logical.m_hWnd) m_logical.SetPort(port);
}

// The sheet's own code and box change only after both filters have accepted the device.
bool CPassFiltSh::SetDevice(int code, int box) {
  if (!m_filter1.SetDevice(code, box) || !m_filter2.SetDevice(code, box)) return false;
  m_nCode = code;
  m_nBox = box;
  return true;
}

void CPassFiltSh::GetDevice(int* code, int* box) const {
  if (code) *code = m_nCode;
  if (box) *box = m_nBox;
}

CPassFilter* CPassFiltSh::GetFilterFile(int port) {
  if (port == 0) return &m_filter1;
  if (port == 1) return &m_filter2;
  return nullptr;
}

void CPassFiltSh::SetFilterFile(const CFFile* file, int port) {
  CPassFilter* filter = GetFilterFile(port);
  if (filter && file) filter->CopyFrom(file, true);
}

CCommsSettings* CPassFiltSh::GetCommsSettings(int port) {
  if (port == 0) return &m_settings1;
  if (port == 1) return &m_settings2;
  return nullptr;
}

void CPassFiltSh::SetCommsSettings(const BYTE* settings16, int port) {
  CCommsSettings* settings = GetCommsSettings(port);
  if (!settings || !settings16) return;
  settings->SetBytes(settings16);
  settings->SetPort(port);
}

bool CPassFiltSh::Apply() {
  if (m_eeprom) {
    const bool written = m_settings1.Write(m_eeprom, 0);
    // The second write stands first in the condition so that it runs even when port 1 has already
    // reported a write; with the operands swapped, the short circuit would skip port 2.
    if (m_settings2.Write(m_eeprom, 1) || written) {
      // The image now differs from the bridge's.
      m_eeprom->SetModified(true);
      if (m_doc) m_doc->SetModifiedFlag(TRUE);
    }
  }
  // The filters are filed even when there is no EEPROM image to take the serial settings.
  FileCopy(m_doc, m_filter1);
  FileCopy(m_doc, m_filter2);
  return true;
}

void CPassFiltSh::OnApplyNow() {
  // Every page saves what it shows; then both ports are stored whichever page changed.
  CPropertyPage* current = GetActivePage();
  // A page that refuses to be left stops the whole step, and nothing reaches the project.
  if (current && current->m_hWnd && !current->OnKillActive()) return;
  if (!ApplyPages(TRUE)) return;
  m_bApplied = TRUE;
  Apply();
  if (m_doc) m_doc->UpdateAllViews(nullptr, 0, nullptr);
}

INT_PTR CPassFiltSh::DoModal() {
  const int count = GetPageCount();
  // The captions are put on the pages before the base class runs the sheet with them. The loop
  // ends at the shorter of the two lists, so a caption without a page is ignored.
  for (int i = 0; i < m_tabs.GetCount() && i < count; ++i) {
    CString caption;
    if (m_tabs.GetCaption(i, &caption)) GetPage(i)->m_strCaption = caption;
  }
  m_selectPage = (m_nStartPage == 1 || m_nStartPage == 2) ? static_cast<UINT>(m_nStartPage) : 0;
  return CPropertySheet::DoModal();
}

bool CPassFilterSet::EditSettings(CKestruneDoc* doc, const CSelObj* sel, UINT command, CWnd* parent) {
  (void)command;
  if (!doc || !sel) return false;
  // Made before the sheet, so that it outlives the sheet's windows.
  auto from = std::make_unique<CCommFiltDevRange>();
  CPassFiltSh sheet("Message Transmission and Translation Filters", parent);
  const CString name = sel->GetNameString();
  sheet.SetCurrentPort(name == kPassFilterPort2Name ? 1 : 0);
  // The name alone selects the port; opening on the logical page also needs the selection to be a
  // flash file.
  if ((sel->GetKind() & kSelFlashFile) && (name == kPassFilterPort1Name || name == kPassFilterPort2Name))
    sheet.SetStartPage(1);
  int code = 0, box = 0;
  if (!sel->GetDevice(&code, &box) || !sheet.SetDevice(code, box)) return false;

  CFFile* eeprom = nullptr;
  // Without an image that holds data, eeprom stays null: the settings are not read here, and Apply
  // leaves them out.
  if (CDeviceData* device = doc->FindDevice(code, box); device && device->HasEepromData(0)) {
    eeprom = device->FindEepromFile(0);
    sheet.GetCommsSettings(0)->Read(eeprom, 0);
    sheet.GetCommsSettings(1)->Read(eeprom, 1);
  }
  sheet.SetTarget(doc, eeprom);

  sheet.SetTabCaption(2, "Physical");
  sheet.SetTabCaption(4, "Device To Ranges");
  from->SetDeviceFrom(true);
  sheet.AddExtraPage(from.get());
  sheet.SetTabCaption(5, "Device From Ranges");

  // The project is asked for the two filters through a made-up selection of device, file name and
  // kind. Where it has none, the working copy stays as the sheet created it, and OK files that
  // copy like the other.
  for (int port = 0; port < 2; ++port) {
    CSelObj probe;
    probe.SetDevice(code, box);
    probe.SetName(port == 0 ? kPassFilterPort1Name : kPassFilterPort2Name);
    probe.SetKind(kSelFlashFile);
    if (const CFFile* file = doc->GetSelectedFile(&probe)) sheet.SetFilterFile(file, port);
  }

  if (sheet.DoModal() != IDOK) return false;
  sheet.Apply();
  doc->UpdateAllViews(nullptr, 0, nullptr);
  return true;
}
