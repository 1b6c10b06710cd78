/*
 * Answers the IR device code's requests by forwarding them to the application object, and keeps
 * nothing but a reference to it, so the application must outlive the link. The sender, queue and
 * slots are handed out as the application's own pointers, while settings and EEPROM images are
 * copied on the user-interface thread and returned by value.
 */
#include "app/AppIRDeviceLink.h"

#include "app/KestruneApp.h"
#include "app/TransferNotice.h"
#include "platform/base/MessageBox.h"
#include "project/FFile.h"

IBaseVarnetPacketSender* CAppIRDeviceLink::Sender() { return m_app.GetSender(); }

CD2FTransferStack* CAppIRDeviceLink::TransferQueue() { return m_app.GetTransferStack(); }

IPacketSlots* CAppIRDeviceLink::Slots() { return &m_app; }

IRSettings CAppIRDeviceLink::Settings() {
  IRSettings settings;
  // The lambda fills the local by reference, so it has to finish before the return below. If it is
  // not run, the caller gets the default settings.
  m_app.RunOnUiThread([&] {
    const COptKRN& opt = m_app.Options();
    settings.learnBufferSelect = opt.m_nLearnBufferSelect;
    settings.learnDualCompare = opt.m_nLearnDualCompare;
    settings.learnDisableSpecialCodes = opt.m_nLearnDisableSpecialCodes;
    settings.testSeqCount = opt.m_nTestSeqCount;
    settings.testPowerLevel = opt.m_nTestPowerLevel;
    settings.testUseCarrier = opt.m_nTestUseCarrier;
  });
  return settings;
}

EepromImageCopy CAppIRDeviceLink::EepromImage(int deviceCode, int box) {
  EepromImageCopy copy;
  m_app.RunOnUiThread([&] {
    CKestruneDoc* doc = m_app.GetDocument();
    const CFFile* image = doc ? doc->FindEepromFile(deviceCode, box, 0) : nullptr;
    // Leaves only the lambda: the copy is then returned without present having been set.
    if (!image) return;
    copy.present = true;
    // Takes only the first GetDataLength() bytes, not all that Data() holds.
    copy.data.assign(image->Data().begin(), image->Data().begin() + image->GetDataLength());
  });
  return copy;
}

void CAppIRDeviceLink::ShowError(const CString& text) {
  // From a worker the box is shown by the user-interface thread, which runs
  // its own loop meanwhile, not inside a call the worker waits for.
  AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

bool CAppIRDeviceLink::RunOnUiThread(const std::function<void()>& call) { return m_app.RunOnUiThread(call); }

void CAppIRDeviceLink::ShowStatus(const CString& text) {
  const CString copy(text);
  m_app.RunOnUiThread([&] { m_app.ShowStatus(copy); });
}

CString CAppIRDeviceLink::DeviceName(int deviceCode, int box) { return TransferDeviceName(deviceCode, box); }
