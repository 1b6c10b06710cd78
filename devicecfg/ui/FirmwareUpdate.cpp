#include "devicecfg/ui/FirmwareUpdate.h"

#include "comm/D2FTransferStack.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "devicecfg/ui/UpdateFWPSh.h"
#include "platform/base/MessageBox.h"
#include "project/OptKRN.h"

namespace {

constexpr int kTouchPanelCode = 207;
constexpr int kDefaultDeviceCode = 177;
constexpr DWORD kFirmwareMaxLength = 0x1000000;

}  // namespace

CString FirmwareReportPath(const CString& chosen) {
  if (!chosen.IsEmpty()) return chosen;
  CString folder = COptKRN::GetLogFilePath();
  if (!folder.IsEmpty()) {
    const char last = folder[folder.GetLength() - 1];
    if (last != '/' && last != '\\') folder += '/';
  }
  return folder + kDefaultFirmwareReportName;
}

bool RunFirmwareUpdateSingle(CD2FTransferStack* queue, const CDeviceInfo& target, const CFFile* panelLoader,
                             CWnd* parent) {
  CUpdateFWDlg dialog(parent);
  if (!dialog.SetDeviceInfo(&target)) return false;
  if (dialog.DoModal() != IDOK || !queue) return false;
  CPCFile* file = dialog.GetFile();
  if (file->GetDataLength() == 0) return false;
  if (target.m_nDeviceCode == kTouchPanelCode && panelLoader && panelLoader->GetDataLength() > 0) {
    // A panel takes its loader first, written to the same device and board.
    CFFile loader;
    loader.CopyFrom(panelLoader, true);
    loader.SetDeviceInfo(target);
    loader.SetBoard(file->GetBoard());
    queue->RequestFirmwareWrite(&loader, false);
  }
  return queue->RequestFirmwareWrite(file, (file->GetFirmwareOptions() & 1) != 0);
}

bool RunFirmwareUpdateRange(CD2FTransferStack* queue, CWnd* parent) {
  CUpdateFWPSh sheet("FW Update", parent);
  sheet.m_nMinBox = COpt::GetBMin();
  sheet.m_nMaxBox = COpt::GetBMax();
  sheet.m_nDeviceCode = COpt::GetDCode();
  if (sheet.m_nDeviceCode == 0) sheet.m_nDeviceCode = kDefaultDeviceCode;
  sheet.m_bForceD1 = COpt::GetSearchForceD1() != 0;
  sheet.m_nRetries = COpt::GetSearchRetries();
  sheet.SetReportFile(COpt::GetReportFile());
  sheet.m_nReportFlags = static_cast<DWORD>(COpt::GetReportFlags());
  const CString last = COpt::GetLastFWFile(sheet.m_nDeviceCode, 0);
  sheet.m_file.SetText(last, last.GetLength());
  sheet.m_file.SetFileKind(kPCFileFirmware);
  sheet.m_file.SetDevice(sheet.m_nDeviceCode, 1);
  sheet.m_file.SetBoard(0);
  sheet.m_file.SetMaxLength(kFirmwareMaxLength);
  if (sheet.m_file.GetName().IsEmpty()) sheet.m_file.SetName("Firmware.qwf");
  if (sheet.DoModal() != IDOK) return false;

  COpt::SetBMin(sheet.m_nMinBox);
  COpt::SetBMax(sheet.m_nMaxBox);
  COpt::SetDCode(sheet.m_nDeviceCode);
  COpt::SetSearchForceD1(sheet.m_bForceD1 ? 1 : 0);
  COpt::SetSearchRetries(sheet.m_nRetries);
  CString report;
  sheet.GetReportFile(&report);
  COpt::SetReportFile(report);
  COpt::SetReportFlags(static_cast<int>(sheet.m_nReportFlags));
  const CString path = sheet.m_file.GetText();
  if (!path.IsEmpty()) COpt::SetLastFWFile(path, sheet.m_nDeviceCode, 0);
  if (!queue || sheet.m_file.GetDataLength() == 0) return false;
  return queue->RequestFirmwareRange(&sheet.m_file, sheet.m_nMinBox, sheet.m_nMaxBox, 1, FirmwareReportPath(report),
                                     false);
}
