/*
 * Runs the two firmware dialogs and queues what they return. The single-device path takes the file
 * built by RunFirmwareDialog and queues it, behind a loader when the target is a touch panel. The
 * range path fills a choice from the stored options, lets RunFirmwareRangeSheet edit choice and
 * file in place, stores the values back and queues one range request.
 */
#include "devicecfg/ui/FirmwareUpdate.h"
#include "devicecfg/ui/FirmwareLoad.h"

#include "comm/D2FTransferStack.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "devicecfg/ui/UpdateFWPSh.h"
#include "platform/base/MessageBox.h"
#include "project/OptKRN.h"

namespace {

constexpr int kTouchPanelCode = 207;
constexpr int kDefaultDeviceCode = 177;

}  // namespace

// A chosen name is returned as it stands, with no folder added. Otherwise a log folder "/logs"
// gives "/logs/Kestrune FW Report.txt", and an empty one leaves the bare file name.
CString FirmwareReportPath(const CString& chosen) {
  if (!chosen.IsEmpty()) return chosen;
  CString folder = COptKRN::GetLogFilePath();
  if (!folder.IsEmpty()) {
    const char last = folder[folder.GetLength() - 1];
    if (last != '/' && last != '\\') folder += '/';
  }
  return folder + kDefaultFirmwareReportName;
}

// The result is a new file rather than the dialog's pointer, because the dialog is local to this
// function. Null means Cancel or a device the dialog refused.
std::unique_ptr<CPCFile> RunFirmwareDialog(const CDeviceInfo& target, CWnd* parent) {
  CUpdateFWDlg dialog(parent);
  if (!dialog.SetDeviceInfo(&target) || dialog.DoModal() != IDOK) return nullptr;
  auto file = std::make_unique<CPCFile>();
  CPCFile* loaded = dialog.GetFile();
  // Set before the copy, so that the limit is already in force when the image data arrives.
  file->SetMaxLength(kFirmwareMaxLength);
  file->CopyFrom(loaded, true);
  file->SetFileKind(loaded->GetFileKind());
  file->SetFirmwareOptions(loaded->GetFirmwareOptions());
  const CString path = loaded->GetText();
  file->SetText(path, path.GetLength());
  return file;
}

// Choice and file are both input and output. The sheet works on its own copies, and nothing is
// written back before OK, so Cancel leaves both as they were.
bool RunFirmwareRangeSheet(FirmwareRangeChoice* choice, CPCFile* file, CWnd* parent) {
  if (!choice || !file) return false;
  CUpdateFWPSh sheet("FW Update", parent);
  sheet.m_nMinBox = choice->firstBox;
  sheet.m_nMaxBox = choice->lastBox;
  sheet.m_nDeviceCode = choice->deviceCode == 0 ? kDefaultDeviceCode : choice->deviceCode;
  sheet.m_bForceD1 = choice->forceVarnet1;
  sheet.m_nRetries = choice->retries;
  sheet.SetReportFile(choice->reportFile);
  sheet.m_nReportFlags = choice->reportFlags;
  sheet.m_file.CopyFrom(file, true);
  const CString path = file->GetText();
  sheet.m_file.SetText(path, path.GetLength());
  sheet.m_file.SetFileKind(kPCFileFirmware);
  sheet.m_file.SetMaxLength(kFirmwareMaxLength);
  if (sheet.DoModal() != IDOK) return false;
  choice->firstBox = sheet.m_nMinBox;
  choice->lastBox = sheet.m_nMaxBox;
  choice->deviceCode = sheet.m_nDeviceCode;
  choice->forceVarnet1 = sheet.m_bForceD1;
  choice->retries = sheet.m_nRetries;
  sheet.GetReportFile(&choice->reportFile);
  choice->reportFlags = sheet.m_nReportFlags;
  file->SetMaxLength(kFirmwareMaxLength);
  file->CopyFrom(&sheet.m_file, true);
  const CString chosen = sheet.m_file.GetText();
  file->SetText(chosen, chosen.GetLength());
  return true;
}

bool RunFirmwareUpdateSingle(CD2FTransferStack* queue, const CDeviceInfo& target, const CFFile* panelLoader,
                             CWnd* parent) {
  std::unique_ptr<CPCFile> file = RunFirmwareDialog(target, parent);
  // An empty image is turned down before the loader is queued, so that no loader goes out without
  // the firmware meant to follow it.
  if (!file || !queue || file->GetDataLength() == 0) return false;
  if (target.m_nDeviceCode == kTouchPanelCode && panelLoader && panelLoader->GetDataLength() > 0) {
    // A panel takes its loader first, written to the same device and board.
    CFFile loader;
    // The caller's loader is const, so a copy takes on the target's identity and the image's
    // board.
    loader.CopyFrom(panelLoader, true);
    loader.SetDeviceInfo(target);
    loader.SetBoard(file->GetBoard());
    queue->RequestFirmwareWrite(&loader, false);
  }
  return queue->RequestFirmwareWrite(file.get(), (file->GetFirmwareOptions() & 1) != 0);
}

bool RunFirmwareUpdateRange(CD2FTransferStack* queue, CWnd* parent) {
  FirmwareRangeChoice choice;
  choice.firstBox = COpt::GetBMin();
  choice.lastBox = COpt::GetBMax();
  choice.deviceCode = COpt::GetDCode();
  if (choice.deviceCode == 0) choice.deviceCode = kDefaultDeviceCode;
  choice.forceVarnet1 = COpt::GetSearchForceD1() != 0;
  choice.retries = COpt::GetSearchRetries();
  choice.reportFile = COpt::GetReportFile();
  choice.reportFlags = static_cast<DWORD>(COpt::GetReportFlags());
  CPCFile file;
  // The last file is looked up by device code, so this has to come after a zero code has been
  // replaced.
  const CString last = COpt::GetLastFWFile(choice.deviceCode, 0);
  file.SetText(last, last.GetLength());
  file.SetFileKind(kPCFileFirmware);
  file.SetDevice(choice.deviceCode, 1);
  file.SetBoard(0);
  file.SetMaxLength(kFirmwareMaxLength);
  if (file.GetName().IsEmpty()) file.SetName("Firmware.qwf");
  if (!RunFirmwareRangeSheet(&choice, &file, parent)) return false;

  // Stored as soon as the sheet closes with OK, so the values are kept even when a missing queue
  // or an empty image makes the function return false below.
  COpt::SetBMin(choice.firstBox);
  COpt::SetBMax(choice.lastBox);
  COpt::SetDCode(choice.deviceCode);
  COpt::SetSearchForceD1(choice.forceVarnet1 ? 1 : 0);
  COpt::SetSearchRetries(choice.retries);
  COpt::SetReportFile(choice.reportFile);
  COpt::SetReportFlags(static_cast<int>(choice.reportFlags));
  const CString path = file.GetText();
  // Filed under the code the sheet returned, which may differ from the one the path was read with;
  // an empty path does not overwrite the remembered one.
  if (!path.IsEmpty()) COpt::SetLastFWFile(path, choice.deviceCode, 0);
  if (!queue || file.GetDataLength() == 0) return false;
  return queue->RequestFirmwareRange(&file, choice.firstBox, choice.lastBox, 1, FirmwareReportPath(choice.reportFile),
                                     false);
}
