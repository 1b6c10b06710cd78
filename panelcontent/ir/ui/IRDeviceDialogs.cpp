/*
 * Opens the three IR dialogs of a device. Each function reads a fresh database for the device code
 * and box into a local object, and the modal dialog works on that object through a pointer, so the
 * database and the model inside it outlive the dialog. Learning refuses a database that reports a
 * problem, while playing and testing open without that check.
 */
#include "panelcontent/ir/ui/IRDeviceDialogs.h"

#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/ui/TPDIRLrnOpDlg.h"
#include "panelcontent/ir/ui/TPDIRPlayIRCodeDlg.h"
#include "panelcontent/ir/ui/TPDIRTestModelDlg.h"
#include "platform/base/MessageBox.h"

namespace {

CDeviceInfo Device(int deviceCode, int box) {
  CDeviceInfo info;
  info.m_nDeviceCode = deviceCode;
  info.m_nBox = box;
  return info;
}

// The model stays in the database's list, so the pointer is good only while the database lives.
// With three models, 0 to 2 give a model; -1 and 3 give null.
CTPDIRModel* ModelAt(CTPDIRFileInfo& database, int index) {
  CTPDIRModels& models = database.GetModels();
  return index >= 0 && index < models.GetSize() ? models.GetModel(index) : nullptr;
}

}  // namespace

void LearnIRCodes(int deviceCode, int box, int modelIndex, CWnd* parent) {
  CTPDIRFileInfo database;
  database.Read(Device(deviceCode, box));
  // Learned codes could not be stored into damaged files without losing what lies beyond the damage.
  if (!database.GetProblem().IsEmpty()) {
    AfxMessageBox(CString::Formatted("The IR files of this device are damaged, so no codes can be learned into "
                                     "them:\n%s",
                                     database.GetProblem().GetString()),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CTPDIRModel* model = ModelAt(database, modelIndex);
  if (!model) return;
  CTPDIRLrnOpDlg dialog(deviceCode, box, &database, model, parent);
  dialog.DoModal();
}

void PlayIRCodes(int deviceCode, int box, CWnd* parent) {
  CTPDIRFileInfo database;
  database.Read(Device(deviceCode, box));
  CTPDIRPlayIRCodeDlg dialog(deviceCode, box, &database, parent);
  dialog.DoModal();
}

void TestIRCode(int deviceCode, int box, int modelIndex, CWnd* parent) {
  CTPDIRFileInfo database;
  database.Read(Device(deviceCode, box));
  CTPDIRModel* model = ModelAt(database, modelIndex);
  if (!model) {
    AfxMessageBox("No model selected.", MB_OK);
    return;
  }
  CTPDIRTestModelDlg dialog(deviceCode, box, &database, model, parent);
  dialog.DoModal();
}
