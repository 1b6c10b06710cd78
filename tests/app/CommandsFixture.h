// The menu commands in the running application against the simulated
// network: commands go through the main window's command routing (frame,
// view, document, application) as a menu sends them; their dialogs and
// questions are answered by script, and their effect is looked for on the
// simulated devices and in the project.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "AppFixture.h"
#include "app/DeviceCommandDialogs.h"
#include "mainwindow/pcfile/PCFile.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Dialog.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimFlashDevice.h"

// A command's update handler's answer: whether it enabled the command.
class RecordingCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  bool enabled = false;
};

// Bytes that differ from their neighbours, starting at seed.
inline std::vector<BYTE> Pattern(size_t size, BYTE seed) {
  std::vector<BYTE> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>(seed + i * 13);
  return data;
}

// What the device-configuration dialogs would do, scripted, with every call recorded.
class FakeDeviceDialogs : public IDeviceCommandDialogs {
 public:
  FakeDeviceDialogs() : m_previous(SetDeviceCommandDialogs(this)) {}
  ~FakeDeviceDialogs() override { SetDeviceCommandDialogs(m_previous); }
  FakeDeviceDialogs(const FakeDeviceDialogs&) = delete;
  FakeDeviceDialogs& operator=(const FakeDeviceDialogs&) = delete;

  std::unique_ptr<CPCFile> RunFirmwareSingle(CWnd*, int deviceCode, int box, const CDeviceInfo& identity) override {
    singleCalls.push_back({deviceCode, box, identity.m_nDeviceCode});
    if (firmware.empty()) return nullptr;
    auto file = std::make_unique<CPCFile>();
    file->SetFileKind(kPCFileFirmware);
    file->SetDeviceInfo(identity);
    file->SetMaxLength(0x1000000);
    file->SetData(firmware.data(), static_cast<DWORD>(firmware.size()));
    file->SetName("Panel___HEX_");
    file->SetFirmwareOptions(firmwareOptions);
    return file;
  }
  bool RunFirmwareRange(CWnd*, FirmwareRangeRequest* request) override {
    ++rangeRuns;
    rangeSeen = *request;
    rangeFileText = request->file ? request->file->GetText() : CString();
    rangeFileName = request->file ? request->file->GetName() : CString();
    if (!rangeAnswer) return false;
    rangeAnswer(request);
    return true;
  }
  void EditPassFilters(CWnd*, const CSelObj&, UINT command) override { calls.push_back({"pass filters", command}); }
  void EditTranslation(CWnd*, const CSelObj&, UINT command) override { calls.push_back({"translation", command}); }
  void RunTemporaryPassFilter(CWnd*, const CSelObj&) override { calls.push_back({"temporary filter", 0}); }
  std::unique_ptr<CDevicePacketSink> CreateSerialNumberDialog(CWnd*, int deviceCode, int box) override {
    calls.push_back({"serial number", static_cast<UINT>(deviceCode * 100000 + box)});
    return std::make_unique<Sink>();
  }
  void RunSerialNumberDialog(CDevicePacketSink* dialog) override {
    calls.push_back({"serial number run", 0});
    if (whileSerialNumberRuns) whileSerialNumberRuns(dialog);
  }

  struct Sink : CDevicePacketSink {
    void OnPacket(const BYTE*) override {}
  };
  struct SingleCall {
    int code, box, identityCode;
  };
  struct Call {
    const char* what;
    UINT command;
  };
  std::vector<BYTE> firmware;
  int firmwareOptions = 0;
  std::vector<SingleCall> singleCalls;
  int rangeRuns = 0;
  FirmwareRangeRequest rangeSeen;
  CString rangeFileText, rangeFileName;
  std::function<void(FirmwareRangeRequest*)> rangeAnswer;
  std::function<void(CDevicePacketSink*)> whileSerialNumberRuns;
  std::vector<Call> calls;

 private:
  IDeviceCommandDialogs* m_previous;
};

class CommandsTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a simulated storage device; the pointer stays valid while the bus lives.
  varnetsim::SimFlashDevice* AddSimDevice(int code, int box);
  // Starts the program on the simulated network.
  void StartOnBus();

  // The document's selection (index: the item's place among its siblings, as
  // the device tree gives it: an IR model's place in the model list; -1: none).
  void Select(int code, int box, int kind, const char* name = "", int board = 0, int index = -1);
  // A file of the project (the device is made when the project lacks it): marked, a copy with edits;
  // unmarked, one as its device holds it.
  CFFile* AddProjectFile(int code, int box, const char* name, const std::vector<BYTE>& data, bool modified = false);
  // A command as the menu sends it: through the main window's routing.
  void Command(UINT id);
  // Runs the timer work (the transfers and the filing) until the condition holds.
  bool RunTransfers(const std::function<bool()>& condition, int milliseconds = 20000);
  // Each modal dialog the command opens, in order, gets the next step; a
  // dialog without a step is cancelled.
  void OnDialogs(std::vector<std::function<void(CWnd*)>> steps);
  size_t DialogsSeen() const { return m_dialogsSeen; }
  // Texts of the message boxes shown so far.
  std::vector<CString> BoxTexts() const;

  CKestruneDoc* Doc() { return m_app->GetDocument(); }
  // Runs the program's messages until the network received a matching
  // packet (the first match in *out); the link hands received packets to
  // this thread, so waiting without running it would stall the link.
  bool WaitSent(const std::function<bool(const varnetsim::Bytes&)>& match, int milliseconds,
                varnetsim::Bytes* out = nullptr) {
    return PumpUntil(
        [&] {
          for (const varnetsim::Bytes& p : bus.Received()) {
            if (!match(p)) continue;
            if (out) *out = p;
            return true;
          }
          return false;
        },
        milliseconds);
  }
  // What the network received, in hex, one packet a line (for failure messages).
  std::string ReceivedDump() const {
    std::string out;
    char hex[4];
    for (const varnetsim::Bytes& p : bus.Received()) {
      for (std::uint8_t b : p) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        out += hex;
      }
      out += "\n";
    }
    return out;
  }
  // The files a simulated device holds now.
  std::map<std::string, varnetsim::Bytes> FilesOf(varnetsim::SimFlashDevice* device) const {
    std::map<std::string, varnetsim::Bytes> files;
    bus.Inspect([&] { files = device->files; });
    return files;
  }

  varnetsim::SimBus bus;
  std::unique_ptr<FakeDeviceDialogs> dialogs;

 private:
  std::vector<std::function<void(CWnd*)>> m_steps;
  size_t m_dialogsSeen = 0;
  HWND m_lastDialog = nullptr;
};

// Selects the "New" dialog's item of that row and presses OK; false when the
// dialog does not offer the row (it is then cancelled).
bool ChooseNewRow(CWnd* dialog, int row);
// The "New" dialog's row of a device code; -1 when none.
int RowOfDevice(int code);
// Presses a dialog's button as a click does.
void PressButton(CWnd* dialog, int id);
void SetCheck(CWnd* dialog, int id, bool checked);
