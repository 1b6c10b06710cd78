// A touch panel with DMX scenes in an in-memory project, the scene editor run
// on it, and the live preview going out through the real packet sender over
// the serial link to the simulated network, which records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/Varnet.h"
#include "comm/VarnetPacketSender.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/DMXPreview.h"
#include "panelcontent/dmx/ui/TPDMXScnPages.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/controls/Trackbar.h"
#include "platform/gdi/SystemTables.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"
#include "tests/panelcontent/dmx/ui/DmxUiTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimBus.h"

namespace dmxui_test {

using Bytes = std::vector<std::uint8_t>;
// The code and box must match between the project and the simulated bus. LevelPackets compares the
// code with a single packet byte (207 is 0xCF), so it has to stay below 256.
constexpr int kPanelCode = 207;
constexpr int kPanelBox = 3;

struct SceneSpec {
  int number;
  int area;
  int preset;
  std::string name;
  std::vector<std::pair<int, int>> levels;  // channel, level
};

class NoListener : public IClientEventSinkPrimitiveListener {
 public:
  void OnRawPacket(VarnetRawPacket*) override {}
};

class SceneSheetTest : public ::testing::Test {
 protected:
  // The order matters: the profile values and KESTRUNE_COM1 have to be in place before CVarnet is
  // built, because the port is expected to be open right after construction. A failed ASSERT here
  // skips the test body, yet TearDown still runs with whatever was set up by then.
  void SetUp() override {
    ResetSystemTables();
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    m_profile.WriteProfileInt("Options", "SerialPort", 1);
    m_profile.WriteProfileInt("Options", "Baud", 57600);
    m_profile.WriteProfileInt("Options", "BoxNumber", 0x0102);
    m_profile.WriteProfileInt("Options", "TxMsgDelay", 1);
    m_project.AddDevice(kPanelCode, kPanelBox);
    ASSERT_TRUE(m_bus.IsValid());
    m_bus.SetAutoPcNodeQuery(false);
    m_bus.AddDevice(kPanelCode, kPanelBox);
    m_bus.Start();
    setenv("KESTRUNE_COM1", m_bus.SlavePath().c_str(), 1);
    m_varnet = std::make_unique<CVarnet>(&m_listener);
    ASSERT_TRUE(m_varnet->IsPortOpen()) << m_varnet->LastOpenError().GetString();
    m_sender = std::make_unique<CVarnetPacketSender>(nullptr, nullptr, 0, m_varnet.get());
    m_previousSource = SetDMXSenderSource([this] { return m_sender.get(); });
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "scenes", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
  }
  // Undoes SetUp from the outside in: the window goes and its messages are pumped while the sender
  // still exists, the sender source is restored before the sender is freed, and the sender goes
  // before the CVarnet it was given as a raw pointer.
  void TearDown() override {
    m_parent.DestroyWindow();
    Pump();
    SetDMXSenderSource(m_previousSource);
    m_sender.reset();
    m_varnet.reset();
    m_bus.Stop();
    unsetenv("KESTRUNE_COM1");
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }

  void PutScenes(const std::vector<SceneSpec>& scenes) {
    ASSERT_TRUE(CTPDMXIndexData::CreateSceneIndex(kPanelCode, kPanelBox));
    CTPDMXIndexData data;
    ASSERT_TRUE(data.Load(kPanelCode, kPanelBox));
    for (const SceneSpec& s : scenes) {
      auto* scene = new CTPDMXScene;
      scene->SetNumber(s.number);
      scene->SetArea(s.area);
      scene->SetPreset(s.preset);
      scene->SetName(s.name.c_str());
      for (auto [c, l] : s.levels) scene->SetLevel(c, l);
      ASSERT_TRUE(data.AddScene(scene));
    }
    ASSERT_TRUE(data.WriteSceneIndex());
  }
  // The scenes the project holds now, read by the file classes.
  std::unique_ptr<CTPDMXIndexData> Stored() {
    auto data = std::make_unique<CTPDMXIndexData>();
    data->Load(kPanelCode, kPanelBox);
    return data;
  }
  // Loads the files again at each call, so it sees what was written and not what an open editor
  // holds. The -100 stands for a scene that was not found and lies outside the 0 to 255 of the
  // sliders.
  int StoredLevel(int number, int channel) {
    auto data = Stored();
    CTPDMXScene* scene = nullptr;
    return data->FindScene(&scene, number) && scene ? scene->GetLevel(channel) : -100;
  }
  // Every file of the panel, by name.
  std::map<std::string, Bytes> Files() {
    std::map<std::string, Bytes> out;
    CFFiles* files = m_project.GetDeviceFiles(kPanelCode, kPanelBox);
    for (int i = 0; i < ProjectFileCount(files); ++i) {
      CFFile* f = ProjectFileAt(files, i);
      const BYTE* data = nullptr;
      const DWORD length = f->GetData(&data);
      // Copies the bytes, so a map taken before an edit can be compared with one taken after it. A
      // null data pointer gives an empty entry.
      out[f->GetName().GetString()] = data ? Bytes(data, data + length) : Bytes();
    }
    return out;
  }
  // Runs the editor; act gets the sheet once it is up and must close it.
  bool Edit(const std::function<void(CTPDMXScnSh*)>& act) {
    // The script has to exist before EditScenes, which does not return until the sheet is closed.
    // act receives null if the window that came up is not a CTPDMXScnSh.
    DialogScript script([&](HWND hwnd) { act(dynamic_cast<CTPDMXScnSh*>(CWnd::FromHandle(hwnd))); });
    CTPDMXSceneSet set;
    const bool written = set.EditScenes(kPanelCode, kPanelBox, &m_parent);
    EXPECT_TRUE(script.Ran());
    return written;
  }
  // Activates the page before fetching it, since a property sheet creates a page's window on first
  // activation and the row helpers need m_hWnd. Null means the page is of another class.
  static CTPDMXScnRowsPage* RowsPage(CTPDMXScnSh* sheet, int index) {
    sheet->SetActivePage(index);
    return dynamic_cast<CTPDMXScnRowsPage*>(sheet->GetPage(index));
  }
  // The slider runs upside down: position 0 at the top is level 255, so level 200 is sent as
  // position 55. The position is set in the control and also packed in the high word of
  // WM_VSCROLL, because a handler may read either.
  static void MoveSlider(CTPDMXScnRowsPage* page, int row, int level, WORD code = TB_THUMBTRACK) {
    HWND slider = ::GetDlgItem(page->m_hWnd, kDMXRowSliders[row]);
    // The end of a drag leaves the thumb where the drag left it.
    if (code != TB_ENDTRACK) ::SendMessage(slider, TBM_SETPOS, TRUE, 255 - level);
    page->SendMessage(WM_VSCROLL, MAKEWPARAM(code, 255 - level), reinterpret_cast<LPARAM>(slider));
  }
  static void TypeLevel(CTPDMXScnRowsPage* page, int row, const char* text) {
    HWND edit = ::GetDlgItem(page->m_hWnd, kDMXRowEdits[row]);
    ::SetWindowText(edit, text);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kDMXRowEdits[row], EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
  }
  // The message goes straight to the dialog, so a disabled or hidden button gets through as well,
  // and the handler has finished when Click returns.
  static void Click(CWnd* dialog, int id) {
    HWND button = ::GetDlgItem(dialog->m_hWnd, id);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  static std::string ItemText(CWnd* dialog, int id) { return Text(::GetDlgItem(dialog->m_hWnd, id)); }
  static bool Visible(CWnd* dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, id)) != FALSE; }
  static void Close(CTPDMXScnSh* sheet, int id) { sheet->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // The level packets the simulated network has received so far: (channel, level, varnet2).
  struct Level {
    int channel;
    int level;
    bool varnet2;
    bool operator==(const Level& o) const { return channel == o.channel && level == o.level && varnet2 == o.varnet2; }
  };
  std::vector<Level> LevelPackets() {
    std::vector<Level> out;
    for (const Bytes& p : m_bus.Received()) {
      // The long form has a two-byte channel, high byte first (0x01, 0x2C is 300); the short form
      // has one byte for it and cannot go past 255. The size is tested first, which keeps the
      // indexing in range. Packets are matched on the panel's code but not on its box.
      if (p.size() == 20 && p[0] == 0xAC && p[2] == 0xA0 && p[6] == kPanelCode && p[9] == 0x02)
        out.push_back({(p[10] << 8) | p[11], p[15], true});
      else if (p.size() == 8 && p[0] == 0x5C && p[1] == kPanelCode && p[3] == 0x92)
        out.push_back({p[4], p[5], false});
    }
    return out;
  }
  // Waits until n level packets have arrived (or a while has passed).
  std::vector<Level> WaitForLevels(size_t n) {
    Bytes unused;
    // The predicate never accepts a packet, so each round only spends its wait before the packets
    // are counted again, up to 100 rounds. The result can hold fewer than n levels, so callers
    // have to check the size.
    for (int i = 0; i < 100 && LevelPackets().size() < n; ++i)
      m_bus.WaitForReceived([](const Bytes&) { return false; }, 20, &unused);
    return LevelPackets();
  }

  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previousProfile = nullptr;
  CMemoryProjectFiles m_project;
  CProjectFilesScope m_scope{&m_project};
  varnetsim::SimBus m_bus;
  NoListener m_listener;
  std::unique_ptr<CVarnet> m_varnet;
  std::unique_ptr<CVarnetPacketSender> m_sender;
  DMXSenderSource m_previousSource;
  CWnd m_parent;
  ScriptedMessageBox m_boxes;
};

}  // namespace dmxui_test
