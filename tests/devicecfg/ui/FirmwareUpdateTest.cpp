// The firmware commands end to end: the dialogs driven through their
// controls, the image they hand on queued and written into simulated devices,
// and the image compared with srec_cat's reading of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs/DeviceSelectCombo.h"
#include "comm/D2FTransferStack.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/FirmwareUpdate.h"
#include "devicecfg/ui/PathParts.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "devicecfg/ui/UpdateFWPSh.h"
#include "platform/controls/Controls.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tests/devicecfg/SrecTool.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

using transfer_test::Bytes;

// Starts the Qt host once for the whole test program and registers the standard controls, since
// every dialog here needs both before its first window is made. GoogleTest runs SetUp before the
// first test and TearDown after the last.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The final 0 leaves a platform that is already set in the environment alone, so the tests can
    // also be run on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // These are static because Qt's application object keeps using argc and argv after the call
    // returns; locals would leave it with dangling references.
    static int argc = 1;
    static char name[] = "devicecfg_tools_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
// The call runs during static initialization, before the tests start. GoogleTest takes ownership
// of the object and deletes it, so nothing here may free it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

constexpr const char* kMotorola = "-motorola";
constexpr const char* kIntel = "-intel";
constexpr int kSensor = 177;

// Reads four bytes, highest first: 00 00 01 40 gives 320. The casts come before the shifts because
// a byte of 0x80 or more, promoted to int and shifted by 24, would not fit a signed value.
unsigned Be32(const BYTE* p) { return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3]; }

// Answers file dialogs with a path (or cancels when it is empty) and records the requests.
class ScriptedFileDialogs : public ICommonDialogService {
 public:
  // The object is the service from construction to destruction and then puts back the one it
  // replaced, so nested instances must end in reverse order, as locals do.
  ScriptedFileDialogs() { m_previous = SetCommonDialogService(this); }
  ~ScriptedFileDialogs() override { SetCommonDialogService(m_previous); }
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override {
    requests.push_back(request);
    FileDialogResult r;
    // An empty answer is the cancel case: ok is false and the path is empty. The request is
    // recorded either way.
    r.ok = !answer.empty();
    r.path = answer.c_str();
    return r;
  }
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest&) override { return {}; }
  std::string answer;
  std::vector<FileDialogRequest> requests;

 private:
  ICommonDialogService* m_previous = nullptr;
};

// Firmware data carrying, where the device's window starts (at), the version
// header that devices and the range update read.
std::vector<BYTE> FirmwareBlob(int code, int version, int build, size_t size, size_t at = 0) {
  // The size must be at least at + 24, since the header writes reach data[at + 23] without a
  // check.
  std::vector<BYTE> data(size);
  // 37 is odd, so the pattern repeats only after 256 bytes. Data sent from the wrong offset
  // therefore differs from what is expected, which a constant fill would hide.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>((i * 37 + 11) & 0xFF);
  data[at + 0] = 'B';
  data[at + 1] = 2;
  data[at + 2] = static_cast<BYTE>(code);
  // Version and build are stored high byte first: version 0x0402 becomes 4 and 2, and build 300
  // becomes 0x01 and 0x2C.
  data[at + 3] = static_cast<BYTE>(version >> 8);
  data[at + 4] = static_cast<BYTE>(version);
  data[at + 22] = static_cast<BYTE>(build >> 8);
  data[at + 23] = static_cast<BYTE>(build);
  return data;
}

// Gives each test its own profile, options, simulated network and transfer stack. Dialogs queue
// their image on the stack, the poll driver keeps the stack working, and the results are read from
// the simulated devices through net.Inspect.
class FirmwareUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry store is pointed at the temporary folder before the profile is put in use, so
    // that what the dialogs remember is written there and is gone with the folder after the test.
    RegSetStoreFolder(m_profileDir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    m_previousOptions = GetAppOptions();
    SetAppOptions(&options);
    stack = std::make_unique<CD2FTransferStack>(nullptr, &net);
    net.SetSink(stack.get());
    clock = std::make_shared<transfer_test::DeliveredClock>(net, 0.05, 2);
    stack->GetTransfer()->SetClock(clock);
    stack->SetRetryDelay(100);
    stack->SetRetries(3);
    // Made last, once the stack has its network, clock and retry settings, because from here on
    // the stack is being polled.
    poll = std::make_unique<transfer_test::PollDriver>(*stack, 3);
  }
  void TearDown() override {
    // The hook goes first because the functions installed by the tests capture locals of the test
    // body, which no longer exist here.
    SetModalIdleHook(nullptr);
    // The order matters: the poll driver refers to the stack, and the network delivers to it as
    // its sink, so both must let go before the stack is destroyed.
    poll.reset();
    net.SetSink(nullptr);
    stack.reset();
    SetAppOptions(m_previousOptions);
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }
  // Runs `act` once on the first dialog (or sheet) of type T that comes up.
  template <typename T>
  void OnDialog(std::function<void(T*)> act) {
    // Cleared on each call so that a test can arm the hook again for its next dialog, as the loops
    // over cases do. The call must come before the modal dialog is run, because that call does not
    // return until the dialog closes.
    m_acted = false;
    SetModalIdleHook([this, act](CWnd* w) {
      auto* d = dynamic_cast<T*>(w);
      if (!d || m_acted) return;
      // Set before act runs, since act sends messages that may lead back into the idle hook;
      // otherwise the action could start a second time inside itself.
      m_acted = true;
      act(d);
    });
  }
  void EnableD2Features() {
    m_profile.WriteProfileInt("Options", "D2Features", 1);
    // The profile value alone does not reach the options object already in use, so it is loaded
    // again. The feature then stays on for the rest of the test.
    options.Load();
  }
  std::string MakeSRecord(const char* name, unsigned address, const std::vector<BYTE>& data) {
    const std::string blob = tool.Blob((std::string(name) + ".bin").c_str(), data);
    const std::string out = tool.Path(name);
    // srec_cat moves the blob to the given address and writes it with two-byte addresses, which
    // means S1 records, 16 data bytes to a line. Addresses must therefore stay within 0xFFFF. A
    // failed run is recorded by EXPECT_TRUE, but the path is still returned.
    EXPECT_TRUE(SrecTool::Run(blob + " -binary -offset " + Hex(address) + " -o " + out + " " + kMotorola +
                              " -address-length=2 -obs=16"));
    return out;
  }
  std::string MakeIntelHex(const char* name, const std::vector<BYTE>& data) {
    const std::string blob = tool.Blob((std::string(name) + ".bin").c_str(), data);
    const std::string out = tool.Path(name);
    // No offset is given, so an index in the data is also the address in the file. A caller whose
    // device window starts higher places the version header with FirmwareBlob's last argument.
    EXPECT_TRUE(SrecTool::Run(blob + " -binary -o " + out + " " + kIntel + " -obs=16"));
    return out;
  }
  static CDeviceInfo Target(int code, int box) {
    CDeviceInfo info;
    info.m_nDeviceCode = code;
    info.m_nBox = box;
    return info;
  }
  static std::vector<std::string> Comments(const std::string& report) {
    std::ifstream in(report);
    std::vector<std::string> comments;
    // number, date, time, then the comment, which may itself hold a comma
    for (std::string line; std::getline(in, line);) {
      size_t at = 0;
      // Steps over three commas. For "7,D,T,Found, requesting" the finds are 1, 3 and 5, and the
      // text from 6 on is "Found, requesting" with its own comma intact. A line with fewer than
      // three commas is kept whole.
      for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(',', at == 0 ? 0 : at + 1);
      comments.push_back(at == std::string::npos ? line : line.substr(at + 1));
    }
    return comments;
  }
  bool Idle(int ms = 20000) { return transfer_test::WaitIdle(*stack, ms); }

  SrecTool tool;
  COptKRN options;
  // Declared before the stack and the clock, which are both built on it, so that it is destroyed
  // after them.
  transfer_test::DirectNetwork net;
  std::unique_ptr<CD2FTransferStack> stack;
  std::shared_ptr<CScaledTransferClock> clock;
  std::unique_ptr<transfer_test::PollDriver> poll;
  ScriptedMessageBox boxes;
  TempDir work;

 private:
  TempDir m_profileDir;
  CProfile m_profile;
  CProfile* m_previousProfile = nullptr;
  COptKRN* m_previousOptions = nullptr;
  bool m_acted = false;
};

// A path typed into the dialog and OK: the device's firmware slot receives
// the download header and exactly srec_cat's bytes of the device's window.
TEST_F(FirmwareUpdateTest, OneDeviceIsUpdatedFromAnSRecordAndFromAnIntelHexFile) {
  auto& sensor = net.Add(kSensor, 4);
  struct Case {
    const char* what;
    bool intel;
    unsigned lo;  // the device's window for the file
    unsigned hi;
  };
  // The upper bound is exclusive. The 300 bytes of S-record data are padded to 320. The Intel hex
  // file holds 0x1800 bytes, but only those from 0xB20 on belong to the device: 0x1800 - 0xB20 =
  // 3296 bytes.
  const Case cases[] = {{"S-records", false, 0, 320}, {"Intel hex", true, 0xB20, 0x1800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The header goes to the start of the window, not of the file, because the bytes below the
    // window are not part of the image.
    const std::vector<BYTE> data = FirmwareBlob(kSensor, 0x0402, 9, c.intel ? 0x1800 : 300, c.lo);
    const std::string file = c.intel ? MakeIntelHex("fw.hex", data) : MakeSRecord("fw.s19", 0, data);
    OnDialog<CUpdateFWDlg>([&](CUpdateFWDlg* d) {
      ::SetWindowText(::GetDlgItem(d->m_hWnd, IDC_FW_PATH), file.c_str());
      d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(RunFirmwareUpdateSingle(stack.get(), Target(kSensor, 4), nullptr));
    // The run returns once the dialog has closed and the write is queued; the download itself goes
    // on afterwards, so the slot may be read only when the stack is idle.
    ASSERT_TRUE(Idle());
    Bytes slot;
    net.Inspect([&] { slot = sensor.firmwareSlot; });
    // The slot starts with the 32-byte download header, so the sizes are 352 and 3328 bytes. The
    // size is asserted first because the checks below index into the slot.
    ASSERT_EQ(slot.size(), 32 + c.hi - c.lo);
    EXPECT_EQ(Bytes(slot.begin() + 32, slot.end()), tool.Binary(file, c.intel ? kIntel : kMotorola, c.lo, c.hi));
    EXPECT_EQ(slot[0], 'B');
    // The header holds the data length at bytes 2 to 5 and the sum at bytes 6 to 9, both high byte
    // first and both taken over the device's window only.
    EXPECT_EQ(Be32(slot.data() + 2), c.hi - c.lo);
    EXPECT_EQ(Be32(slot.data() + 6), tool.NegativeSum(file, c.intel ? kIntel : kMotorola, c.lo, c.hi));
    // The path is remembered for the device type on the main board.
    CString last;
    EXPECT_TRUE(COptKRN::GetLastFirmwareFile(&last, kSensor, 0, 0));
    EXPECT_EQ(last.str(), file);
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FirmwareUpdateTest, ATypedPathThatDoesNotExistKeepsTheDialogOpen) {
  auto& sensor = net.Add(kSensor, 4);
  int step = 0;
  bool stillOpen = false;
  // A two-step script: the hook sees the dialog a second time only if the first OK did not close
  // it. That second visit records the fact and cancels, which ends the modal loop.
  SetModalIdleHook([&](CWnd* w) {
    auto* d = dynamic_cast<CUpdateFWDlg*>(w);
    if (!d) return;
    if (step == 0) {
      ::SetWindowText(::GetDlgItem(d->m_hWnd, IDC_FW_PATH), work.File("missing.s19"));
      d->SendMessage(WM_COMMAND, IDOK, 0);
      step = 1;
    } else if (step == 1) {
      stillOpen = true;
      step = 2;
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_FALSE(RunFirmwareUpdateSingle(stack.get(), Target(kSensor, 4), nullptr));
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text.str(), "Specified File Not Found");
  EXPECT_EQ(stack->GetPendingCount(), 0);
  net.Inspect([&] { EXPECT_TRUE(sensor.firmwareSlot.empty()); });
  CString last;
  // A path that failed to load must not be remembered, or the next dialog would open with it.
  EXPECT_FALSE(COptKRN::GetLastFirmwareFile(&last, kSensor, 0, 0));
}

TEST_F(FirmwareUpdateTest, OkWithoutAnImageSendsNothingAndSaysWhy) {
  auto& sensor = net.Add(kSensor, 4);
  int step = 0;
  bool stillOpen = false;
  SetModalIdleHook([&](CWnd* w) {
    auto* d = dynamic_cast<CUpdateFWDlg*>(w);
    if (!d) return;
    if (step == 0) {
      // No file was ever chosen: the path is empty and no image is loaded.
      d->SendMessage(WM_COMMAND, IDOK, 0);
      step = 1;
    } else if (step == 1) {
      stillOpen = true;
      step = 2;
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_FALSE(RunFirmwareUpdateSingle(stack.get(), Target(kSensor, 4), nullptr));
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.Count(), 1u);
  // rfind with position 0 can match only at the start, so this checks the beginning of the message
  // without fixing the device text that follows; the box number in it is checked separately.
  EXPECT_EQ(boxes.Last().text.str().rfind("No firmware image is loaded, so nothing would be sent to ", 0), 0u)
      << boxes.Last().text.str();
  EXPECT_NE(boxes.Last().text.str().find("Box 4"), std::string::npos);
  EXPECT_EQ(stack->GetPendingCount(), 0);
  EXPECT_EQ(stack->GetTransfer()->GetBusyState(), 0);
  net.Inspect([&] { EXPECT_TRUE(sensor.firmwareSlot.empty()); });
}

// The address window of a dimmer's S-records depends on the board: the
// accessory modules' 0x980 file loads once "DAM 2" is chosen, and the board
// goes with the image.
TEST_F(FirmwareUpdateTest, TheImageIsReadForTheBoardChosen) {
  const std::string file = MakeSRecord("dam.s19", 0x980, FirmwareBlob(80, 0x0101, 1, 40));
  CPCFile* result = nullptr;
  // The dialog is run directly instead of through RunFirmwareUpdateSingle, so the image and its
  // board can be examined without anything being sent.
  CUpdateFWDlg dialog;
  CDeviceInfo target = Target(80, 7);
  ASSERT_TRUE(dialog.SetDeviceInfo(&target));
  OnDialog<CUpdateFWDlg>([&](CUpdateFWDlg* d) {
    HWND board = ::GetDlgItem(d->m_hWnd, IDC_FW_BOARD);
    ::SendMessage(board, CB_SETCURSEL, 2, 0);
    // CB_SETCURSEL does not notify the parent window, so the selection change is sent by hand. It
    // comes before the path and OK because the board decides which addresses are read from the
    // file.
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_BOARD, CBN_SELCHANGE), reinterpret_cast<LPARAM>(board));
    ::SetWindowText(::GetDlgItem(d->m_hWnd, IDC_FW_PATH), file.c_str());
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  result = dialog.GetFile();
  EXPECT_EQ(result->GetBoard(), 2);
  // The 40 bytes of firmware are padded to 64, so the window runs from 0x980 up to 0x9C0, and the
  // 32-byte header comes on top.
  ASSERT_EQ(result->GetDataLength(), 32u + 64u);
  EXPECT_EQ(Bytes(result->Data().begin() + 32, result->Data().end()), tool.Binary(file, kMotorola, 0x980, 0x980 + 64));
  int board = -1;
  EXPECT_TRUE(COptKRN::GetLastFirmwareBoard(80, 0, &board));
  EXPECT_EQ(board, 2);
}

TEST_F(FirmwareUpdateTest, TheOptionBoxFollowsTheFeaturesAndTheDeviceType) {
  const std::string hex = MakeIntelHex("psoc.hex", FirmwareBlob(240, 0x0101, 1, 0x2000));
  const std::string srec = MakeSRecord("panel.s19", 0, FirmwareBlob(207, 0x0101, 1, 100));
  struct Case {
    const char* what;
    bool features;
    int code;
    std::string path;
    bool check;
    bool shown;
    const char* label;
    int options;
    unsigned dataLength;
    int format;
  };
  // The same hex file gives different lengths: 0x1FFC - 0xB20 = 5340 bytes normally and 0x2000 -
  // 0x1020 = 4064 bytes with the PSoc option checked. A dataLength of 0 means that the length is
  // not compared.
  const Case cases[] = {
      {"features off", false, 240, hex, false, false, "&Old Style", 0, 0x1FFC - 0xB20, 2},
      {"PSoc device", true, 240, hex, true, true, "PSoc Device", 2, 0x2000 - 0x1020, 2},
      {"old style panel", true, 207, srec, true, true, "&Old Style", 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing turns the features off again within the test, so the case without them has to stay
    // first in the table.
    if (c.features) EnableD2Features();
    // The file is stored as the last one used for this device type, so the dialog finds it by
    // itself and the script has no path to type.
    COptKRN::SetLastFirmwareFile(c.path.c_str(), c.code, 0, 0);
    CUpdateFWDlg dialog;
    CDeviceInfo target = Target(c.code, 3);
    ASSERT_TRUE(dialog.SetDeviceInfo(&target));
    bool shown = false;
    std::string label;
    OnDialog<CUpdateFWDlg>([&](CUpdateFWDlg* d) {
      HWND box = ::GetDlgItem(d->m_hWnd, IDC_FW_OPTION);
      shown = ::IsWindowVisible(box) != FALSE;
      label = GetWindowTextString(box).str();
      if (c.check) {
        ::SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
        // BM_SETCHECK changes the box without telling the dialog, so the click notification is
        // sent separately.
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_OPTION, BN_CLICKED), reinterpret_cast<LPARAM>(box));
      }
      d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(label, c.label);
    CPCFile* file = dialog.GetFile();
    EXPECT_EQ(file->GetFirmwareOptions(), c.options);
    ASSERT_GT(file->GetDataLength(), 32u);
    // The second header byte is the image format: 2 for the first two cases and 1 for the old
    // style.
    EXPECT_EQ(file->Data()[1], c.format);
    if (c.dataLength) {
      EXPECT_EQ(file->GetDataLength(), 32u + c.dataLength);
    }
  }
}

TEST_F(FirmwareUpdateTest, TheFileInformationReadsTheImage) {
  CPCFile file;
  EXPECT_EQ(CUpdateFWDlg::FileInfoText(&file).str(), "");
  const std::string path = work.File("plain.s19").str();
  {
    // The inner scope closes the stream, so the line is on disk before the text is built. The
    // reported file size, 41 bytes, counts the newline, while the data size comes from the image
    // in memory.
    std::ofstream out(path);
    out << "S1130000000000000000000000000000000000EC\n";
  }
  file.SetText(path.c_str(), static_cast<int>(path.size()));
  std::vector<BYTE> image(64, 0);
  image[0] = 'B';
  // Without a 2 after the 'B' the device code, version and build are all shown as zero, although
  // the sizes are still given.
  image[1] = 1;  // no version-2 header
  file.SetData(image.data(), 64);
  EXPECT_EQ(CUpdateFWDlg::FileInfoText(&file).str(),
            path + "\nDC=00,version=0.00 build=0\nFile 41 bytes\r\nData 64 bytes (includes header)\r\nData 000040 hex "
                   "bytes (includes header)");
  // The firmware's own version header is put at 32, behind the download header whose first two
  // bytes are set next. Code 177 is shown as hex b1, version 0x0A05 as a.05 with a two-digit minor
  // part, and build 300 in decimal.
  image = FirmwareBlob(177, 0x0A05, 300, 96, 32);
  image[0] = 'B';
  image[1] = 2;
  file.SetData(image.data(), 96);
  EXPECT_NE(CUpdateFWDlg::FileInfoText(&file).str().find("\nDC=b1,version=a.05 build=300\n"), std::string::npos);
}

// Three sensors in the range, one switched off: the two that answer are
// updated with srec_cat's bytes, and the report (in the packet-log folder,
// since the sheet names no file) tells each outcome.
TEST_F(FirmwareUpdateTest, ARangeUpdateReportsEachDeviceFound) {
  auto& first = net.Add(kSensor, 1);
  auto& off = net.Add(kSensor, 2);
  auto& third = net.Add(kSensor, 3);
  net.Inspect([&] {
    // The file is version 3.05. Box 1 has 2.07, another major version, and box 3 has 3.01, the
    // same major version, so the report words the two requests differently.
    first.boards[0].version = 0x0207;
    off.faults.switchedOff = true;
    third.boards[0].version = 0x0301;
  });
  const std::string file = MakeSRecord("range.s19", 0, FirmwareBlob(kSensor, 0x0305, 12, 300));
  // The sheet takes its device code, box range and file from these stored values, so the script
  // only has to press OK. The range includes both ends, boxes 1 to 3.
  COpt::SetDCode(kSensor);
  COpt::SetBMin(1);
  COpt::SetBMax(3);
  COpt::SetLastFWFile(file.c_str(), kSensor, 0);
  COptKRN::SetLogFilePath(work.Path());
  OnDialog<CUpdateFWPSh>([&](CUpdateFWPSh* s) { s->SendMessage(WM_COMMAND, IDOK, 0); });
  ASSERT_TRUE(RunFirmwareUpdateRange(stack.get()));
  // The scan and both downloads run after the sheet has closed, and the report is complete only
  // once they have ended.
  ASSERT_TRUE(Idle(30000));
  const Bytes expected = tool.Binary(file, kMotorola, 0, 320);
  net.Inspect([&] {
    ASSERT_EQ(first.firmwareSlot.size(), 352u);
    EXPECT_EQ(Bytes(first.firmwareSlot.begin() + 32, first.firmwareSlot.end()), expected);
    EXPECT_EQ(third.firmwareSlot, first.firmwareSlot);
    EXPECT_TRUE(off.firmwareSlot.empty());
  });
  // These are the beginnings of the comments, in order. Both requests come before the first
  // download starts, and the box that is switched off gets no line of its own.
  const std::vector<std::string> expectedComments = {"**Report Startup**",
                                                     "Scanning for devices to update FW",
                                                     "Found different major version - requesting update",
                                                     "Found, requesting update from device",
                                                     "Commence Update FW to",
                                                     "Update FW success D2 signon",
                                                     "Commence Update FW to",
                                                     "Update FW success D2 signon"};
  const std::vector<std::string> comments = Comments(work.File(kDefaultFirmwareReportName).str());
  // Asserted before the loop, which indexes both lists with the same counter.
  ASSERT_EQ(comments.size(), expectedComments.size());
  for (size_t i = 0; i < comments.size(); ++i)
    EXPECT_EQ(comments[i].rfind(expectedComments[i], 0), 0u) << comments[i];
  // The sheet's values went back to the profile.
  EXPECT_EQ(COpt::GetBMin(), 1);
  EXPECT_EQ(COpt::GetBMax(), 3);
  EXPECT_EQ(COpt::GetDCode(), kSensor);
}

// A path typed into the range page is loaded before anything is queued, so
// the image sent is the file named; one that cannot be loaded keeps the sheet open.
TEST_F(FirmwareUpdateTest, TheRangePageLoadsATypedPathBeforeOk) {
  const std::string older = MakeSRecord("older.s19", 0, FirmwareBlob(kSensor, 0x0101, 1, 64));
  const std::string newer = MakeSRecord("newer.s19", 0, FirmwareBlob(kSensor, 0x0202, 2, 96));
  CUpdateFWPSh sheet("FW Update");
  // The sheet's file starts out naming the older firmware, so a sheet that ignored the typed path
  // would be caught by the path, data and version checks at the end.
  sheet.m_file.SetText(older.c_str(), static_cast<int>(older.size()));
  int step = 0;
  SetModalIdleHook([&](CWnd* w) {
    auto* s = dynamic_cast<CUpdateFWPSh*>(w);
    if (!s) return;
    // The path box is a child of the range page, not of the sheet, so it is looked up through the
    // page's window.
    HWND path = ::GetDlgItem(s->RangePage().m_hWnd, IDC_FW_PATH);
    if (step == 0) {
      ::SetWindowText(path, work.File("gone.s19"));
      s->SendMessage(WM_COMMAND, IDOK, 0);
      step = 1;
    } else if (step == 1) {
      ::SetWindowText(path, newer.c_str());
      s->SendMessage(WM_COMMAND, IDOK, 0);
      step = 2;
    }
  });
  ASSERT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(step, 2);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text.str(), "Specified File Not Found");
  EXPECT_EQ(sheet.m_file.GetText().str(), newer);
  // 96 bytes need no padding here, unlike the 300 and 40 byte images of other tests, so the image
  // is 128 bytes with its header.
  ASSERT_EQ(sheet.m_file.GetDataLength(), 32u + 96u);
  EXPECT_EQ(Bytes(sheet.m_file.Data().begin() + 32, sheet.m_file.Data().end()), tool.Binary(newer, kMotorola, 0, 96));
  EXPECT_EQ(sheet.m_file.DeviceInfo().GetVersion(0), 0x0202);
  int code = 0, box = 0;
  sheet.m_file.GetDevice(&code, &box);
  EXPECT_EQ(code, kSensor);
  EXPECT_EQ(box, 1);
}

TEST_F(FirmwareUpdateTest, TheReportPageKeepsTheFlagsItDoesNotShow) {
  const std::string firmware = MakeSRecord("any.s19", 0, FirmwareBlob(kSensor, 0x0101, 1, 64));
  CUpdateFWPSh sheet("FW Update");
  sheet.m_file.SetText(firmware.c_str(), static_cast<int>(firmware.size()));
  // This is 0xFFFFFFFE: bit 0 is clear, bits 1 to 5 are set, and so are all the higher bits, for
  // which the page has no boxes.
  sheet.m_nReportFlags = 0xFFFFFFC0u | 0x3E;
  sheet.SetReportFile("old.txt");
  ScriptedFileDialogs dialogs;
  const std::string chosen = work.File("chosen.txt").str();
  dialogs.answer = chosen;
  OnDialog<CUpdateFWPSh>([&](CUpdateFWPSh* s) {
    // The report page is made active before its window handle is read, because a property page
    // normally gets its window only when it is first shown.
    s->SetActivePage(1);
    HWND page = s->ReportPage().m_hWnd;
    for (int id = IDC_FWP_FIRST_FLAG; id < IDC_FWP_FIRST_FLAG + 5; ++id) CheckDlgButton(page, id, BST_UNCHECKED);
    CheckDlgButton(page, IDC_FWP_DISABLE, BST_CHECKED);
    ::SendMessage(::GetDlgItem(page, IDC_FW_BROWSE), BM_CLICK, 0, 0);
    s->SendMessage(WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(sheet.DoModal(), IDOK);
  // Checking the disable box sets bit 0, unchecking the five others clears bits 1 to 5, and the
  // bits from 6 up come through unchanged: 0xFFFFFFFE becomes 0xFFFFFFC1.
  EXPECT_EQ(sheet.m_nReportFlags, 0xFFFFFFC1u);
  CString report;
  sheet.GetReportFile(&report);
  EXPECT_EQ(report.str(), chosen);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_TRUE(dialogs.requests[0].flags & OFN_PATHMUSTEXIST);
  ASSERT_EQ(dialogs.requests[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].filters[0].first.str(), "Text files (*.txt)");
  // The file dialog opens on the report name the sheet already had, and the answer then replaces
  // it in both the sheet and the page.
  EXPECT_EQ(dialogs.requests[0].fileName.str(), "old.txt");
  EXPECT_EQ(sheet.ReportPage().GetPath().str(), chosen);
}

TEST(PathPartsTest, SplitsDriveDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  };
  // Both kinds of slash separate directories. The directory keeps its last slash and the extension
  // its dot, so the parts joined together give the path again. The dot in "dir.d/file" belongs to
  // the directory and starts no extension, and an empty path gives empty parts.
  const Case cases[] = {
      {"/home/tech/fw/sensor.s19", "", "/home/tech/fw/", "sensor", ".s19"},
      {"C:\\src\\Kestrune\\Log\\report.txt", "C:", "\\src\\Kestrune\\Log\\", "report", ".txt"},
      {"plain", "", "", "plain", ""},
      {"dir.d/file", "", "dir.d/", "file", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    CPathParts parts(c.path);
    EXPECT_EQ(parts.m_strPath.str(), c.path);
    EXPECT_EQ(parts.m_strDrive.str(), c.drive) << c.path;
    EXPECT_EQ(parts.m_strDirectory.str(), c.directory) << c.path;
    EXPECT_EQ(parts.m_strName.str(), c.name) << c.path;
    EXPECT_EQ(parts.m_strExtension.str(), c.extension) << c.path;
  }
}

}  // namespace
