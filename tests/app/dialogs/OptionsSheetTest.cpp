// The options sheet driven through its controls: which pages it shows, what
// each page writes to the profile on OK, and the answers to bad input.
#include <functional>
#include <string>
#include <vector>

#include "DialogHost.h"
#include "app/dialogs/HotKeyHost.h"
#include "app/dialogs/OptSh.h"
#include "platform/controls/Controls.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Opens the options sheet on a profile kept in a temporary folder, works its controls with window
// messages, and checks the profile entries, host calls and message boxes that follow. Each Run
// loads the settings anew from the profile and shows the sheet modally; an idle hook then calls
// the test's lambda and sends the button id it returns. The profile must therefore be written
// before Run, and results read after it. RecordingHost takes the main program's place, and its
// counts, like the recorded boxes, add up over the Runs of one test.
class RecordingHost : public IOptionsHost {
 public:
  void ApplyTransferSettings() override { ++transfers; }
  bool SetSerialPort(int port, int baud) override {
    ports.push_back({port, baud});
    return true;
  }
  void ApplyPacketLog(bool enabled, const CString& folder) override {
    logEnabled = enabled;
    logFolder = folder;
    ++logChanges;
  }
  void InvalidateMainWindow() override { ++invalidated; }

  int transfers = 0;
  std::vector<std::pair<int, int>> ports;
  bool logEnabled = false;
  CString logFolder;
  int logChanges = 0;
  int invalidated = 0;
};

// Gives each test its own profile and host. The profile, the hot-key host and the idle hook are
// registered outside the fixture by pointer or callback, so TearDown has to withdraw them before
// the members they refer to are destroyed.
class OptionsSheetTest : public DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
    RegisterHotKeyStrings();
    RegisterOptionsResources();
    COptKRN::SetHotKeyHost(&m_hotKeyHost);
  }
  void TearDown() override {
    SetModalIdleHook(nullptr);
    COptKRN::SetHotKeyHost(nullptr);
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
    DialogHostTest::TearDown();
  }
  // The fallback 0x5A5A marks an entry that was never written. A stored 0 comes back as 0, so a
  // test can tell "written as 0" from "not written".
  UINT Int(const char* section, const char* entry) { return m_profile.GetProfileInt(section, entry, 0x5A5A); }

  // Shows the sheet with the settings as the profile has them; `drive` runs
  // once the sheet is up and says which button ends it (IDOK, IDCANCEL). When
  // OK leaves the sheet open, `stayedOpen` is set and the sheet is cancelled.
  void Run(const std::function<int(CPropertySheet*)>& drive) {
    // A new object drops what an earlier Run left in memory, so a reopened sheet can show only
    // what the profile holds.
    m_opt = COptKRN();
    m_opt.Load();
    pageCount = 0;
    stayedOpen = false;
    int step = 0;
    SetModalIdleHook([&](CWnd* d) {
      auto* sheet = dynamic_cast<CPropertySheet*>(d);
      if (!sheet) return;
      if (step == 0) {
        // The step moves on before drive runs, so drive is called once. If the button closes the
        // sheet, the other branch is not reached; if the sheet refuses it, the next idle call gets
        // there, notes the page and cancels, without which ShowOptionsSheet would not return.
        step = 1;
        pageCount = sheet->GetPageCount();
        d->SendMessage(WM_COMMAND, static_cast<WPARAM>(drive(sheet)), 0);
      } else {
        stayedOpen = true;
        stayedOnPage = sheet->GetActiveIndex();
        SetModalIdleHook(nullptr);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
      }
    });
    ShowOptionsSheet(m_opt, &host);
    // When the sheet closed at the first button the hook is still set, and it refers to step and
    // drive, which end with this function.
    SetModalIdleHook(nullptr);
  }
  static HWND PageItem(CPropertySheet* sheet, int page, int id) {
    // A property page gets its window when it is first activated, so the page is activated before
    // its handle is used. It stays the active page afterwards.
    sheet->SetActivePage(page);
    return ::GetDlgItem(sheet->GetPage(page)->m_hWnd, id);
  }
  static void Click(HWND button) {
    ::SendMessage(button, BM_CLICK, 0, 0);
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, unlike a choice made by the user, so the parent is
  // notified here by hand.
  static void SelectItem(HWND combo, int index) {
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(::GetParent(combo), WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(::GetDlgCtrlID(combo)), CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(combo));
  }

  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
  COptKRN m_opt;
  CMainWindowHotKeyHost m_hotKeyHost;
  RecordingHost host;
  ScriptedMessageBox boxes;
  int pageCount = 0;
  bool stayedOpen = false;
  // Set only when stayedOpen becomes true; Run does not reset it, so check stayedOpen first.
  int stayedOnPage = -1;
};

// Tab positions, used as page indexes. The first six tabs show with no TBA bit set; kYorn and
// kShortcuts need bits that add tabs, so a test must write TBA before it uses them.
enum Page { kGeneral, kTiming, kRequester, kConnection, kIR, kToolTips, kYorn, kShortcuts };

TEST_F(OptionsSheetTest, TheDeveloperWordDecidesTheTabs) {
  const std::pair<int, int> cases[] = {{0, 6}, {0x2, 7}, {0x10, 8}, {0x100, 7}};
  for (auto [tba, pages] : cases) {
    m_profile.WriteProfileInt("Options", "TBA", tba);
    Run([](CPropertySheet*) { return IDCANCEL; });
    EXPECT_EQ(pageCount, pages) << "TBA " << tba;
  }
}

TEST_F(OptionsSheetTest, EveryValueIsWrittenOnOkAndReadBackOnReopen) {
  // The profile is empty here, so each click flips a default. The request and carrier boxes start
  // checked, which is why one click on them is expected to store 0.
  Run([](CPropertySheet* sheet) {
    Click(PageItem(sheet, kGeneral, IDC_OPT_RELOAD));
    ::SetWindowText(PageItem(sheet, kTiming, IDC_OPT_RETRY_DELAY), "750");
    ::SetWindowText(PageItem(sheet, kTiming, IDC_OPT_RETRIES), "9");
    Click(PageItem(sheet, kRequester, IDC_OPT_REQUEST));
    // The list position is one less than the port: position 4 stores SerialPort 5 and, as a serial
    // choice, Connection 2.
    SelectItem(PageItem(sheet, kConnection, IDC_OPT_CONNECTION), 4);  // Comm: 5
    SelectItem(PageItem(sheet, kConnection, IDC_OPT_BAUD), 8);        // 115200
    Click(PageItem(sheet, kConnection, IDC_OPT_LOG));
    ::SetWindowText(PageItem(sheet, kConnection, IDC_OPT_LOG_PATH), "/tmp/logs");
    SelectItem(PageItem(sheet, kIR, IDC_OPT_IR_BUFFER), 1);
    ::SetWindowText(PageItem(sheet, kIR, IDC_OPT_IR_TIMEOUT), "30");
    Click(PageItem(sheet, kIR, IDC_OPT_IR_DUAL));
    Click(PageItem(sheet, kIR, IDC_OPT_IR_NO_SPECIAL));
    ::SetWindowText(PageItem(sheet, kIR, IDC_OPT_IR_SEQUENCE), "0");
    SelectItem(PageItem(sheet, kIR, IDC_OPT_IR_POWER), 2);  // Super High
    Click(PageItem(sheet, kIR, IDC_OPT_IR_CARRIER));
    Click(PageItem(sheet, kToolTips, 1268));                // Title off
    Click(PageItem(sheet, kToolTips, 1277));                // ctrl key on
    return IDOK;
  });
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(Int("Options", "ReloadProjectOnStart"), 1U);
  EXPECT_EQ(Int("Options", "RetryDelay"), 750U);
  EXPECT_EQ(Int("Options", "Retries"), 9U);
  EXPECT_EQ(Int("Options", "OptReqestDeviceSettings"), 0U);
  EXPECT_EQ(Int("Options", "Connection"), 2U);
  EXPECT_EQ(Int("Options", "SerialPort"), 5U);
  EXPECT_EQ(Int("Options", "Baud"), 115200U);
  EXPECT_EQ(Int("Options", "LogToFile"), 1U);
  EXPECT_EQ(m_profile.GetProfileString("Options", "LogFilePath", ""), "/tmp/logs") << "stored as typed";
  EXPECT_EQ(Int("DIRSettings", "LearnBufferSelect"), 1U);
  EXPECT_EQ(Int("DIRSettings", "LearnAcqTimeout"), 30U);
  EXPECT_EQ(Int("DIRSettings", "LearnDualCompare"), 1U);
  EXPECT_EQ(Int("DIRSettings", "LearnDisableSpecialCodes"), 1U);
  EXPECT_EQ(Int("DIRSettings", "TestSeqCount"), 0U);
  // The stored level is not the list position: position 2 is stored as 3, and the reopened page
  // has to turn 3 back into position 2.
  EXPECT_EQ(Int("DIRSettings", "TestPowerLevel"), 3U);
  EXPECT_EQ(Int("DIRSettings", "TestUseCarrier"), 0U);
  // The default 63 (0x3F) has the low six bits set. Box 1268 clears bit 0, giving 0x3E, and box
  // 1277 sets bit 31, so 0x8000003E is expected.
  EXPECT_EQ(Int("VeskEdit", "TPTT"), (63U & ~1U) | 0x80000000U);
  // What the program took at once: the transfer settings, the log; the
  // serial link is not in force, so it is not moved, and a restart is asked for.
  EXPECT_EQ(host.transfers, 1);
  EXPECT_TRUE(host.ports.empty());
  EXPECT_TRUE(host.logEnabled);
  EXPECT_EQ(host.logFolder, "/tmp/logs");
  ASSERT_EQ(boxes.Count(), 1U);
  EXPECT_EQ(boxes.Last().text, kRestartMessage);

  // Reopened, the pages show what was stored.
  Run([](CPropertySheet* sheet) {
    EXPECT_EQ(::SendMessage(PageItem(sheet, kGeneral, IDC_OPT_RELOAD), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetWindowTextString(PageItem(sheet, kTiming, IDC_OPT_RETRY_DELAY)), "750");
    EXPECT_EQ(GetWindowTextString(PageItem(sheet, kTiming, IDC_OPT_RETRIES)), "9");
    EXPECT_EQ(::SendMessage(PageItem(sheet, kConnection, IDC_OPT_CONNECTION), CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(::SendMessage(PageItem(sheet, kConnection, IDC_OPT_BAUD), CB_GETCURSEL, 0, 0), 8);
    EXPECT_EQ(GetWindowTextString(PageItem(sheet, kConnection, IDC_OPT_LOG_PATH)), "/tmp/logs");
    EXPECT_EQ(GetWindowTextString(PageItem(sheet, kIR, IDC_OPT_IR_TIMEOUT)), "30");
    EXPECT_EQ(::SendMessage(PageItem(sheet, kIR, IDC_OPT_IR_POWER), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(::SendMessage(PageItem(sheet, kToolTips, 1268), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    return IDCANCEL;
  });
}

// The three Runs build on each other: each starts from what the last one stored, apart from the
// entries written in between, so their order matters.
TEST_F(OptionsSheetTest, ConnectionChoicesAsTheStartupLinkHasThem) {
  // A stored server-lite choice shows no selection; confirming stores the server.
  m_profile.WriteProfileInt("Options", "Connection", 1);
  Run([](CPropertySheet* sheet) {
    HWND combo = PageItem(sheet, kConnection, IDC_OPT_CONNECTION);
    EXPECT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 9);
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    return IDOK;
  });
  EXPECT_EQ(Int("Options", "Connection"), 0U);
  EXPECT_EQ(Int("Options", "SerialPort"), 1U);
  EXPECT_EQ(boxes.Count(), 1U) << "the type in force was 1";

  // Comm 3 under the server link: serial port 3 and the restart message.
  boxes.Clear();
  m_profile.WriteProfileInt("Options", "Connection", 0);
  m_profile.WriteProfileInt("Options", "Baud", 4000);
  Run([](CPropertySheet* sheet) {
    EXPECT_EQ(GetWindowTextString(PageItem(sheet, kConnection, IDC_OPT_BAUD)), "9600") << "4000 is no rate";
    SelectItem(PageItem(sheet, kConnection, IDC_OPT_CONNECTION), 2);
    return IDOK;
  });
  EXPECT_EQ(Int("Options", "Connection"), 2U);
  EXPECT_EQ(Int("Options", "SerialPort"), 3U);
  EXPECT_EQ(Int("Options", "Baud"), 9600U);
  EXPECT_EQ(boxes.Count(), 1U);
  EXPECT_TRUE(host.ports.empty());

  // Under the serial link it moves the running link, without the message.
  boxes.Clear();
  // Connection is still 2 from the Run before, so the serial link is in force. Starting from port
  // 1 makes position 2 (port 3) a change to pass on.
  m_profile.WriteProfileInt("Options", "SerialPort", 1);
  Run([](CPropertySheet* sheet) {
    SelectItem(PageItem(sheet, kConnection, IDC_OPT_CONNECTION), 2);
    SelectItem(PageItem(sheet, kConnection, IDC_OPT_BAUD), 5);
    return IDOK;
  });
  EXPECT_EQ(boxes.Count(), 0U);
  ASSERT_EQ(host.ports.size(), 1U);
  EXPECT_EQ(host.ports[0], std::make_pair(3, 19200));
}

TEST_F(OptionsSheetTest, BadNumbersAreRefusedAsThePagesSay) {
  m_profile.WriteProfileInt("Options", "RetryDelay", 500);
  // A retry delay out of range is refused by name; the sheet stays on its
  // page and nothing is stored, of any page.
  Run([](CPropertySheet* sheet) {
    // This change is valid; it is made so that the check below can show that a refusal on the
    // Timing page holds it back too.
    Click(PageItem(sheet, kGeneral, IDC_OPT_RELOAD));
    ::SetWindowText(PageItem(sheet, kTiming, IDC_OPT_RETRY_DELAY), "5000");
    ::SetWindowText(PageItem(sheet, kTiming, IDC_OPT_RETRIES), "0");
    return IDOK;
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(stayedOnPage, kTiming);
  EXPECT_EQ(Int("Options", "RetryDelay"), 500U);
  EXPECT_EQ(Int("Options", "Retries"), 0x5A5AU) << "nothing stored";
  EXPECT_EQ(Int("Options", "ReloadProjectOnStart"), 0x5A5AU) << "no other page stored either";
  ASSERT_EQ(boxes.Count(), 1U);
  int low = 0, high = 0;
  COpt::GetRetryDelayLimits(&low, &high);
  EXPECT_EQ(boxes.Last().text, CString::Formatted("Timing: the Retry Delay \"5000\" is not a number it can take (%d to "
                                                  "%d). Nothing was changed.",
                                                  low, high));
  // An IR time-out of 300 gives the range message and keeps the sheet on the page.
  Run([](CPropertySheet* sheet) {
    ::SetWindowText(PageItem(sheet, kIR, IDC_OPT_IR_TIMEOUT), "300");
    return IDOK;
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(stayedOnPage, kIR);
  ASSERT_EQ(boxes.Count(), 2U);
  EXPECT_EQ(boxes.Last().text, "IR Options: the Acquisition Timeout (sec) * \"300\" is not a number it can take (2 to "
                               "255). Nothing was changed.");
  EXPECT_EQ(Int("DIRSettings", "LearnAcqTimeout"), 0x5A5AU) << "the page stored nothing";
}

TEST_F(OptionsSheetTest, DeveloperPagesKeepTheBitsTheyDoNotShow) {
  // 0x80000013 has bits 0, 1, 4 and 31 set. Bit 4 brings in all eight tabs, so kYorn can be used.
  m_profile.WriteProfileInt("Options", "TBA", static_cast<int>(0x80000013U));
  m_profile.WriteProfileInt("VeskEdit", "TPTT", static_cast<int>(0x1234F83FU));
  Run([](CPropertySheet* sheet) {
    Click(PageItem(sheet, kYorn, 1355));  // 0x2 off
    Click(PageItem(sheet, kYorn, 1366));  // 0x100 on
    Click(PageItem(sheet, kToolTips, 1280));  // 0x400 on
    return IDOK;
  });
  EXPECT_EQ(Int("Options", "TBA"), 0x80000111U) << "bit 0 and bits 9-31 stay";
  // 0x1234F83F keeps 0x1234F800 under the mask; the low six bits 0x3F and the new 0x400 make it
  // 0x1234FC3F.
  EXPECT_EQ(Int("VeskEdit", "TPTT"), (0x1234F83FU & 0x3FFFF800U) | 0x3F | 0x400) << "bits 11-29 stay";
  EXPECT_EQ(host.invalidated, 1);
}

TEST_F(OptionsSheetTest, TheShortcutPageAssignsAtOnce) {
  m_profile.WriteProfileInt("Options", "TBA", 0x10);
  Run([](CPropertySheet* sheet) {
    // LB_SETCURSEL sends no LBN_SELCHANGE, so each selection below is followed by that message by
    // hand; the page follows the selection through it, and Assign then works on the selected
    // command.
    HWND list = PageItem(sheet, kShortcuts, IDC_OPT_HOTKEY_LIST);
    EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 12);
    ::SendMessage(list, LB_SETCURSEL, 8, 0);  // Zoom 4 times
    ::SendMessage(::GetParent(list), WM_COMMAND, MAKEWPARAM(IDC_OPT_HOTKEY_LIST, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(list));
    HWND page = ::GetParent(list);
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(page, IDC_OPT_HOTKEY_TEXT)), "Zoom the graphics view to 4 times scaling");
    ::SendMessage(list, LB_SETCURSEL, 6, 0);  // Zoom 2 times
    ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_OPT_HOTKEY_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    // Ctrl+Shift+F5 in the control's form.
    ::SendMessage(::GetDlgItem(page, IDC_OPT_HOTKEY), HKM_SETHOTKEY,
                  MAKEWORD(0x74, HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
    Click(::GetDlgItem(page, IDC_OPT_HOTKEY_ASSIGN));
    // Ctrl+Delete: the extended flag is no Windows key.
    ::SendMessage(list, LB_SETCURSEL, 2, 0);  // Hex View
    ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_OPT_HOTKEY_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ::SendMessage(::GetDlgItem(page, IDC_OPT_HOTKEY), HKM_SETHOTKEY, MAKEWORD(VK_DELETE, HOTKEYF_CONTROL | HOTKEYF_EXT),
                  0);
    Click(::GetDlgItem(page, IDC_OPT_HOTKEY_ASSIGN));
    return IDCANCEL;
  });
  // The control and the profile order the modifier bits differently. The control has Shift 1 and
  // Control 2, giving 3; the stored form is that of RegisterHotKey, Control 2 and Shift 4, giving
  // 6 in the high word and 0x60074 in all.
  EXPECT_EQ(Int("Hotkeys", "ZoomX2"), (6U << 16) | 0x74) << "kept though the sheet was cancelled";
  // HOTKEYF_EXT is dropped: only Control, 2, reaches the high word, giving 0x2002E.
  EXPECT_EQ(Int("Hotkeys", "ViewHex"), (2U << 16) | VK_DELETE);
}

}  // namespace
