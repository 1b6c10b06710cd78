// The device-configuration dialogs behind the application's device commands.
#include "app/AppDeviceDialogs.h"

#include "app/DeviceCommandDialogs.h"
#include "app/KestruneApp.h"
#include "devicecfg/ui/FirmwareUpdate.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "devicecfg/ui/PassFilterSetDlg.h"
#include "devicecfg/ui/SerialNumberDlg.h"
#include "devicecfg/ui/TranslateSettingsSh.h"
#include "mainwindow/pcfile/PCFile.h"

namespace {

// Null when the running application is not a CKestruneApp or has no document; the edit commands
// below then return without opening anything.
CKestruneDoc* AppDocument() {
  auto* app = dynamic_cast<CKestruneApp*>(AfxGetApp());
  return app ? app->GetDocument() : nullptr;
}

// Holds no state of its own, so one shared instance can serve every command: each call works from
// its arguments and looks the document up anew.
class CAppDeviceDialogs : public IDeviceCommandDialogs {
 public:
  std::unique_ptr<CPCFile> RunFirmwareSingle(CWnd* parent, int deviceCode, int box,
                                             const CDeviceInfo& identity) override {
    // The dialog is preset with the device the command chose and the identity it has.
    CDeviceInfo target = identity;
    // Only the copy is changed. If the identity says box 1 and the command chose box 3, the dialog
    // starts with box 3 and keeps the other identity fields.
    target.m_nDeviceCode = deviceCode;
    target.m_nBox = box;
    return RunFirmwareDialog(target, parent);
  }

  bool RunFirmwareRange(CWnd* parent, FirmwareRangeRequest* request) override {
    if (!request || !request->file) return false;
    // The sheet works on this local choice, copied back only after it returns true, so a cancelled
    // sheet leaves the caller's request as it was.
    FirmwareRangeChoice choice;
    choice.firstBox = request->firstBox;
    choice.lastBox = request->lastBox;
    choice.deviceCode = request->deviceCode;
    // Any nonzero value counts as set and comes back as exactly 1: a 2 passed in returns as 1 if
    // the sheet leaves it alone.
    choice.forceVarnet1 = request->forceVarnet1 != 0;
    choice.retries = request->retries;
    choice.reportFile = request->reportFile;
    choice.reportFlags = static_cast<DWORD>(request->reportFlags);
    if (!RunFirmwareRangeSheet(&choice, request->file, parent)) return false;
    request->firstBox = choice.firstBox;
    request->lastBox = choice.lastBox;
    request->deviceCode = choice.deviceCode;
    request->forceVarnet1 = choice.forceVarnet1 ? 1 : 0;
    request->retries = choice.retries;
    request->reportFile = choice.reportFile;
    request->reportFlags = static_cast<int>(choice.reportFlags);
    return true;
  }

  void EditPassFilters(CWnd* parent, const CSelObj& selection, UINT command) override {
    if (CKestruneDoc* doc = AppDocument()) CPassFilterSet::EditSettings(doc, &selection, command, parent);
  }

  void EditTranslation(CWnd* parent, const CSelObj& selection, UINT command) override {
    if (CKestruneDoc* doc = AppDocument()) CTranslateSettingsSet::EditSettings(doc, &selection, command, parent);
  }

  void RunTemporaryPassFilter(CWnd* parent, const CSelObj& selection) override {
    // The dialog works on the document's selection, which is the one given.
    (void)selection;
    // The leading :: is needed: inside this class the plain name finds the member function, which
    // hides the free one.
    if (CKestruneDoc* doc = AppDocument()) ::RunTemporaryPassFilter(doc, parent);
  }

  std::unique_ptr<CDevicePacketSink> CreateSerialNumberDialog(CWnd* parent, int deviceCode, int box) override {
    auto dialog = std::make_unique<CSerialNumberDlg>(parent);
    // On failure the half-prepared dialog is destroyed here and the caller gets null.
    if (!dialog->SetDevice(deviceCode, box)) return nullptr;
    return dialog;
  }

  void RunSerialNumberDialog(CDevicePacketSink* dialog) override {
    // Null or a sink of another type fails the cast and opens nothing. The caller keeps ownership.
    if (auto* serial = dynamic_cast<CSerialNumberDlg*>(dialog)) serial->DoModal();
  }
};

}  // namespace

void InstallDeviceDialogs() {
  // Static because only its address is handed over, so it must outlive this call.
  static CAppDeviceDialogs dialogs;
  // Dialogs installed before the start (a test's own) are kept.
  if (!GetDeviceCommandDialogs()) SetDeviceCommandDialogs(&dialogs);
}
