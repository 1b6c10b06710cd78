/*
 * Takes one panel's scenes through a modal edit: EditScenes loads them into the index data the
 * sheet owns, and writes them back only after DoModal returns IDOK. OnOKCommand stands in between
 * and can turn OK down. COptKRN carries the last tab and scene from one run to the next.
 */
#include "panelcontent/dmx/ui/TPDMXScnSh.h"

#include "panelcontent/dmx/ui/TPDMXScnPages.h"
#include "platform/base/MessageBox.h"
#include "project/OptKRN.h"

BEGIN_MESSAGE_MAP(CTPDMXScnSh, CPropertySheet)
ON_COMMAND(IDOK, &CTPDMXScnSh::OnOKCommand)
END_MESSAGE_MAP()

CTPDMXScnSh::CTPDMXScnSh(const char* caption, CWnd* parent) : CPropertySheet(caption, parent) {}

bool CTPDMXScnSh::SetDevice(int deviceCode, int box) {
  if (deviceCode < 1 || deviceCode > 255 || box < 0 || box > 65535) return false;
  m_nDeviceCode = deviceCode;
  m_nBox = box;
  return true;
}

void CTPDMXScnSh::GetDevice(int* deviceCode, int* box) const {
  if (deviceCode) *deviceCode = m_nDeviceCode;
  if (box) *box = m_nBox;
}

// A size equal to the limit already counts as too many.
bool CTPDMXScnSh::TooManyScenes(int count) {
  return dmxfile::IndexSize(static_cast<unsigned>(count)) >= dmxfile::kIndexLimit;
}

void CTPDMXScnSh::OnOKCommand() {
  // Noted before the sheet closes, since EditScenes asks for it after DoModal.
  m_nOkPage = GetActiveIndex();
  // The index could not list them all: say so while the edits can still be kept.
  if (TooManyScenes(m_indexData.GetSceneCount())) {
    MessageBox(m_hWnd, "Scene file too large\ntoo many scenes.", GetMessageBoxAppName(), MB_OK);
    // Skipping OnOKButton keeps the sheet open, so scenes can still be deleted.
    return;
  }
  OnOKButton();
}

bool CTPDMXSceneSet::EditScenes(int deviceCode, int box, CWnd* parent) {
  if (deviceCode != 207 && deviceCode != 243) return false;
  CTPDMXScnSh sheet("DMX Scene Edit", parent);
  if (!sheet.SetDevice(deviceCode, box)) return false;
  // A panel without an index gets one with its scenes on OK; Cancel leaves
  // the project as it was.
  if (!CTPDMXIndexData::HasIndexFile(deviceCode, box) && !sheet.GetIndexData()->StartSceneIndex(deviceCode, box)) {
    AfxMessageBox("Can't find DMX index file", MB_OK);
    return false;
  }
  sheet.GetIndexData()->Load(deviceCode, box);
  sheet.SetActiveScene(COptKRN::GetDMXLastActiveScnNum());
  // The pages are locals and must outlive DoModal, which uses them through the pointers added
  // below.
  CTPDMXScnLevels levels;
  CTPDMXScnEdit edit;
  CTPDMXChanSel channels;
  sheet.m_dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&levels);
  sheet.AddPage(&edit);
  sheet.AddPage(&channels);
  const int tab = COptKRN::GetDMXLastSceneTab();
  // A remembered tab outside 0..2, say 3, leaves the sheet's default page.
  if (tab >= 0 && tab < 3) sheet.SetActivePage(tab);
  if (sheet.DoModal() != IDOK) return false;
  const bool written = sheet.GetIndexData()->WriteSceneIndex();
  // Tab and scene are remembered even when the write failed; only the return value tells.
  COptKRN::SetDMXLastSceneTab(sheet.GetOkPage());
  COptKRN::SetDMXLastActiveScnNum(sheet.GetActiveScene());
  return written;
}
