/*
 * Runs the application against a simulated bus on a serial port and answers the modal dialogs its
 * commands open from a script. SetUp stores the connection settings and installs the idle hook; a
 * test then adds its devices, calls StartOnBus, selects something and sends commands. The hook and
 * OnDialogs share the list of steps, the count of dialogs seen and the last window handle, so a
 * script has to be set before the command that needs it. RunTransfers drives the application's
 * timer work by hand while messages are pumped.
 */
#include "CommandsFixture.h"

#include "tests/support/DevicesAhead.h"

#include "app/dialogs/TPNew.h"
#include "mainwindow/MainFrame.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Controls.h"
#include "uitoolkit/controls/TreeView.h"

void CommandsTest::SetUp() {
  // The commands are tried on selections the tests make in the document; the
  // device tree, which pushes its own selection back into the document when
  // it refreshes, has tests of its own.
  CMainFrame::SetProjectViewClass(RUNTIME_CLASS(CKTTreeView));
  AppTest::SetUp();
  ASSERT_TRUE(bus.IsValid());
  // The port number stored below is 1, matching COM1 in this name; both are in place before
  // StartOnBus starts the program.
  setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
  SetInt("Options", "Connection", kConnectionSerial);
  SetInt("Options", "SerialPort", 1);
  dialogs = std::make_unique<FakeDeviceDialogs>();
  SetModalIdleHook([this](CWnd* dialog) {
    // The hook can fire repeatedly while one dialog idles; remembering its handle keeps a step
    // from running twice. Only the latest handle is kept, so an outer dialog that idles again
    // after a nested one counts as new.
    if (!dialog || dialog->m_hWnd == m_lastDialog) return;
    m_lastDialog = dialog->m_hWnd;
    // Counted before the step runs, so a dialog opened from inside a step takes the next index.
    const size_t index = m_dialogsSeen++;
    if (index < m_steps.size() && m_steps[index]) {
      m_steps[index](dialog);
    } else {
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  });
}

// The application is torn down while the fake dialogs and the bus still exist, since it may use
// both until it is gone. Resetting the fake puts back the dialogs installed before it.
void CommandsTest::TearDown() {
  CMainFrame::SetProjectViewClass(nullptr);
  SetModalIdleHook(nullptr);
  AppTest::TearDown();
  dialogs.reset();
  bus.Stop();
  unsetenv("KESTRUNE_COM1");
}

varnetsim::SimFlashDevice* CommandsTest::AddSimDevice(int code, int box) {
  auto device = std::make_unique<varnetsim::SimFlashDevice>(static_cast<std::uint8_t>(code),
                                                            static_cast<std::uint16_t>(box));
  // Taken before the move, after which the bus owns the device and the local pointer is empty.
  varnetsim::SimFlashDevice* raw = device.get();
  bus.AddDevice(std::move(device));
  return raw;
}

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
// failure itself.
void CommandsTest::StartOnBus() {
  StartAhead([&] { bus.Start(); });
  ASSERT_TRUE(Start());
  ASSERT_NE(m_app->GetTransferStack(), nullptr);
  ASSERT_TRUE(m_app->GetVarnet() && m_app->GetVarnet()->IsPortOpen());
  // The network asks for the PC node when the program signs on; the tests run
  // the timer work as fast as they pump, far faster than its timer would, so
  // they go on only once the answer went out, before the PC-node check's ticks.
  const auto answer = [](const varnetsim::Bytes& p) {
    return p.size() > 3 && p[0] == 0x5C && p[1] == 0xD6 && p[3] == 0x41;
  };
  ASSERT_TRUE(WaitSent(answer, 20000)) << ReceivedDump();
}

void CommandsTest::Select(int code, int box, int kind, const char* name, int board, int index) {
  CSelObj selection;
  selection.SetDevice(code, box);
  selection.SetKind(kind);
  selection.SetName(name);
  selection.SetBoard(board);
  selection.SetIndex(index);
  ASSERT_TRUE(Doc()->SetSelection(&selection));
}

// The document keeps the file only when AddFile succeeds; when it refuses, the file is deleted
// here and the caller gets null. Empty data leaves the file without a SetData call.
CFFile* CommandsTest::AddProjectFile(int code, int box, const char* name, const std::vector<BYTE>& data,
                                     bool modified) {
  auto* file = new CFFile;
  file->SetDevice(code, box);
  EXPECT_TRUE(file->SetName(name));
  if (!data.empty()) file->SetData(data.data(), static_cast<DWORD>(data.size()));
  // Set after the data, so the mark ends as the caller asked whatever SetData did to it.
  file->SetModified(modified);
  // An unmarked copy stands for one read from its device; a marked one holds edits.
  if (!modified) file->SetDeviceBaseline();
  if (!Doc()->AddFile(file, true)) {
    delete file;
    return nullptr;
  }
  return file;
}

void CommandsTest::Command(UINT id) {
  CMainFrame* frame = m_app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  // SendMessage returns only when the handler is done, including the modal dialogs it ran, so a
  // test can check results right after Command.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

bool CommandsTest::RunTransfers(const std::function<bool()>& condition, int milliseconds) {
  return PumpUntil(
      [&] {
        // One round of timer work goes before each look at the condition.
        m_app->OnTimerWork();
        return condition();
      },
      milliseconds);
}

// Clearing the last handle matters as well as the count: a new dialog may be given the handle
// value of a closed one and would otherwise be skipped.
void CommandsTest::OnDialogs(std::vector<std::function<void(CWnd*)>> steps) {
  m_steps = std::move(steps);
  m_dialogsSeen = 0;
  m_lastDialog = nullptr;
}

std::vector<CString> CommandsTest::BoxTexts() const {
  std::vector<CString> texts;
  for (const MessageBoxRequest& box : m_boxes->Shown()) texts.push_back(box.text);
  return texts;
}

void PressButton(CWnd* dialog, int id) {
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, id)));
}

// Sets the state without a click, so the dialog gets no BN_CLICKED and the other radio buttons of
// a group keep their state; callers set each one themselves.
void SetCheck(CWnd* dialog, int id, bool checked) {
  ::SendMessage(::GetDlgItem(dialog->m_hWnd, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool ChooseNewRow(CWnd* dialog, int row) {
  HWND list = ::GetDlgItem(dialog->m_hWnd, IDC_NEW_LIST);
  const auto count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = i;
    ::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    // The row is matched by the number kept in the item's lParam, not by its position in the list,
    // as the dialog may leave rows out.
    if (item.lParam != row) continue;
    LVITEM state;
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    PressButton(dialog, IDOK);
    return true;
  }
  PressButton(dialog, IDCANCEL);
  return false;
}

// Rows not marked as device rows are passed over even if their code matches; the first match wins.
int RowOfDevice(int code) {
  for (int row = 0; row < CTPNew::kRowCount; ++row)
    if (CTPNew::Row(row).deviceRow && CTPNew::Row(row).deviceCode == code) return row;
  return -1;
}
