// The document's menu commands. The document knows the selection and the
// user buttons; what a command does with the network, the dialogs and the
// files on disk is the application's, so nearly every command is handed on.
#include "project/document/KestruneDoc.h"

#include <cstring>

#include "platform/framework/CmdTarget.h"
#include "platform/window/Window.h"
#include "resources/CommandIds.h"

namespace {
constexpr int kIRDeviceCode = 172;
constexpr char kIRDatabaseName[] = "default.qds";
}  // namespace

void CKestruneDoc::OnFileCommand(UINT id) {
  // A command the selection does not take (see OnUpdateFileCommand) does nothing, however it came.
  if (!TakesFileCommand(id)) return;
  if (IKestruneDocHost* host = Host()) host->OnFileCommand(id);
}

void CKestruneDoc::OnDeviceCommand(UINT id) {
  if (!TakesFileCommand(id)) return;
  if (IKestruneDocHost* host = Host()) host->OnDeviceCommand(id);
}

void CKestruneDoc::OnTemporaryPassFilter() {
  if (IKestruneDocHost* host = Host()) host->OnTemporaryPassFilter();
}

void CKestruneDoc::OnUpdateTemporaryPassFilter(CCmdUI* ui) { ui->Enable(TRUE); }

void CKestruneDoc::OnUpdateCodeUpgrade(CCmdUI* ui) {
  int code = 0, box = 0;
  m_selection.GetDevice(&code, &box);
  ui->Enable(code != 0);
}

void CKestruneDoc::OnUpdateRemoveFile(CCmdUI* ui) {
  const int kind = m_selection.GetKind();
  ui->Enable((kind & kSelFlashFile) != 0 && (kind & kSelEeprom) == 0 && !m_selection.GetNameString().IsEmpty() &&
             TakesFileCommand(ui->m_nID));
}

void CKestruneDoc::OnUpdateFileCommand(CCmdUI* ui) { ui->Enable(TakesFileCommand(ui->m_nID)); }

bool CKestruneDoc::TakesFileCommand(UINT id, int code, int kind, const char* name) {
  if (code != kIRDeviceCode) return true;
  const bool projectFile = (kind & kSelFlashFile) != 0 && (kind & kSelEeprom) == 0;
  const bool model = (kind & kSelIRModel) != 0;
  if (id == ID_FILE_SETTINGS) return !projectFile && !model;
  const bool oneByOne = id == ID_FILE_READ || id == ID_FILE_WRITE || id == ID_FILE_EXPORT || id == ID_FILE_REMOVE ||
                        id == ID_DEVICE_IMPORT_FILE;
  if (!oneByOne) return true;
  // The database compares on its twelve bytes, the terminator included.
  const bool database = name && std::strcmp(name, kIRDatabaseName) == 0;
  return !model && !(projectFile && !database);
}

bool CKestruneDoc::TakesFileCommand(UINT id) const {
  int code = 0, box = 0;
  m_selection.GetDevice(&code, &box);
  const CString name = m_selection.GetNameString();
  return TakesFileCommand(id, code, m_selection.GetKind(), name.GetString());
}

void CKestruneDoc::OnUserButton(UINT id) {
  if (!m_pUserButtons) NewUserButtons();
  if (m_pUserButtons->GetCount() == 0) m_pUserButtons->AddDefaultButtons();
  // 32879 + n acts on button n + 1; the first id of the range acts on none.
  if (id < ID_USER_BUTTON_1 || id > ID_USER_BUTTON_10) return;
  const INT_PTR index = static_cast<INT_PTR>(id - ID_USER_BUTTON_1);
  if (index >= m_pUserButtons->GetCount()) return;
  CTPUserButton* button = m_pUserButtons->GetButton(index);
  if (!button) return;
  const bool edit = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (IKestruneDocHost* host = Host()) host->OnUserButton(button, edit);
}

void CKestruneDoc::OnIRCommand(UINT id) {
  int code = 0, box = 0;
  m_selection.GetDevice(&code, &box);
  if (code != kIRDeviceCode) return;
  // Learning and testing work on one model: the selection must be a model item.
  const bool needsModel = id == ID_IR_LEARN_CODES || id == ID_IR_TEST_CODE;
  if (needsModel && (m_selection.GetKind() & kSelIRModel) == 0) return;
  if (IKestruneDocHost* host = Host()) host->OnIRCommand(id, box, m_selection.GetIndex());
}
