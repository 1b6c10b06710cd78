// What the run command's simulated devices hold when new, read back with the
// program's own readers: every file reads, and what one file names (a page,
// a bitmap, a font, a model) is on the device.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>
#include <string>

#include "mainwindow/pcfile/PCFileConversion.h"
#include "pageeditor/PanelBitmap.h"
#include "pageeditor/TPLCDFont.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/TPPageEd.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/lcd/TPLCDSettings.h"
#include "panelcontent/names/Names.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimDimmer.h"
#include "tools/varnet-sim/content/NetworkContent.h"

using namespace varnetsim;

namespace {

// Builds the simulated content anew for each test and copies every file into m_project, under the
// code and box of its device. The tests then reach the same data in two ways: through the
// program's readers, which look in the project, and through Device, which gives the raw content.
class NetworkContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry store is moved to the temporary folder before any content is made or read, so
    // the test works on an empty store of its own.
    RegSetStoreFolder(m_profile.Path());
    std::string error;
    m_devices = MakeNetworkContent(&error);
    // The four devices are the ones the tests ask for: 207:2, 243:5, 172:1 and 72:3. A fatal
    // failure here keeps the test body from running.
    ASSERT_EQ(m_devices.size(), 4u) << error;
    // Into a project, as the program holds what it read from the devices.
    for (const DeviceContent& d : m_devices) {
      for (const auto& [name, data] : d.files) {
        auto* file = new CFFile;
        // The length limit of 1 << 24 (16,777,216) bytes is set before the data that has to fit in
        // it.
        ASSERT_TRUE(file->SetDevice(d.code, d.box) && file->SetName(name.c_str()) &&
                    file->SetMaxLength(1u << 24) &&
                    file->SetData(data.data(), static_cast<DWORD>(data.size())))
            << name;
        ASSERT_TRUE(m_project.AddFile(file, false)) << name;
      }
    }
  }
  void TearDown() override { RegSetStoreFolder(nullptr); }

  const DeviceContent& Device(int code, int box) const {
    for (const DeviceContent& d : m_devices)
      if (d.code == code && d.box == box) return d;
    // The failure is recorded but does not stop the test, so some reference must still be
    // returned. front() is valid because SetUp insists on four devices.
    ADD_FAILURE() << "no device " << code << ":" << box;
    return m_devices.front();
  }
  static CDeviceInfo Identity(int code, int box) {
    CDeviceInfo info;
    info.m_nDeviceCode = code;
    info.m_nBox = box;
    return info;
  }

  TempDir m_profile;
  std::vector<DeviceContent> m_devices;
  ContentProject m_project;
  // Declared after m_project because it is built on it; members are destroyed in reverse order, so
  // the scope ends while the project still exists.
  ContentProject::Scope m_scope{m_project};
};

}  // namespace

TEST_F(NetworkContent, EachPanelsPagesNameOnlyWhatThePanelHolds) {
  for (const auto& [code, box] : {std::pair{207, 2}, {243, 5}}) {
    SCOPED_TRACE(std::to_string(code) + ":" + std::to_string(box));
    const DeviceContent& panel = Device(code, box);
    CTPLCDFontEnum fonts;
    ASSERT_TRUE(fonts.ReadForDevice(code, box));
    ASSERT_GE(fonts.GetCount(), 1);
    std::set<int> kinds, functions, pages;
    int checked = 0;
    // Only PAGE0001PAG_ to PAGE0009PAG_ are looked for; a page numbered 10 or more would go
    // unchecked, and a goto to it would fail.
    for (int number = 1; number <= 9; ++number) {
      char name[16];
      std::snprintf(name, sizeof name, "PAGE%04dPAG_", number);
      if (panel.files.count(name)) pages.insert(number);
    }
    ASSERT_GE(pages.size(), 2u);
    // The set of pages is complete before the first one is opened, so a goto from page 1 to page 2
    // finds its target.
    for (int number : pages) {
      char name[16];
      std::snprintf(name, sizeof name, "PAGE%04dPAG_", number);
      CTPPageEd page;
      ASSERT_TRUE(page.SetFile(FindProjectFile(code, box, name))) << name;
      const int objects = CTPPageEd::GetObjectCount(&page);
      // Object 0 is counted too, so more than 5 objects means at least five widgets.
      ASSERT_GT(objects, 5) << name;
      for (int n = 0; n < objects; ++n) {
        SCOPED_TRACE(std::string(name) + " object " + std::to_string(n));
        ASSERT_TRUE(page.IsObject(n));
        CString text;
        ASSERT_TRUE(page.GetText(&text, n));
        EXPECT_FALSE(text.IsEmpty());
        // Object 0 must have a text, but it is no widget here: its kind, function and font are not
        // looked at, and the overlap check below also starts at 1.
        if (n == 0) continue;
        kinds.insert(page.GetObjectKind(n));
        const int function = page.GetFunctionNumber(n);
        functions.insert(function);
        if (function == kFuncGotoPage) {
          EXPECT_TRUE(pages.count(page.GetGotoCode(n))) << "goto " << page.GetGotoCode(n);
        }
        int font = 0;
        ASSERT_TRUE(page.GetFontId(&font, n));
        // Font 1 needs no file on the panel. Any other number must lead to a font file that loads,
        // passes the data check and has a glyph for 'A'.
        if (font != 1) {
          CFFile* fontFile = nullptr;
          ASSERT_TRUE(fonts.GetFontFile(&fontFile, font)) << "font " << font;
          CTPLCDFont loaded;
          EXPECT_TRUE(loaded.Load(fontFile));
          EXPECT_TRUE(CheckPanelFontData(fontFile->Data().data(), fontFile->Data().size()));
          EXPECT_TRUE(loaded.HasChar('A'));
        }
        ++checked;
      }
      // The widgets lie on the panel's 320 x 240 screen, none over another.
      std::vector<CRect> rects;
      // Each widget is compared with those before it, so every pair is tested once. rects[0]
      // belongs to object 1, hence other + 1 in the message.
      for (int n = 1; n < objects; ++n) {
        CRect r;
        ASSERT_TRUE(page.GetObjectRect(&r, n));
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 320 && r.bottom <= 240) << name << " object " << n;
        for (size_t other = 0; other < rects.size(); ++other) {
          const CRect& o = rects[other];
          // Edges may touch: a widget whose left is 100 is apart from one whose right is 100.
          const bool apart = r.right <= o.left || o.right <= r.left || r.bottom <= o.top || o.bottom <= r.top;
          EXPECT_TRUE(apart) << name << ": objects " << other + 1 << " and " << n << " overlap";
        }
        rects.push_back(r);
      }
      // This loop starts at 0, since object 0 can name a backdrop as well. Objects without one are
      // skipped; a name that is given must be a bitmap on the same panel.
      for (int n = 0; n < objects; ++n) {
        char backdrop[15] = {};
        if (!page.GetBackdropName(backdrop, n, 0) || backdrop[0] == '\0') continue;
        const CFFile* bitmap = FindProjectFile(code, box, backdrop);
        ASSERT_NE(bitmap, nullptr) << name << " names the bitmap " << backdrop;
        PanelBitmapLayout layout;
        EXPECT_TRUE(CheckPanelBitmap(bitmap->Data().data(), bitmap->Data().size(), &layout)) << backdrop;
      }
    }
    // Both sets are gathered over all pages of one panel. The kinds must be exactly these three,
    // while functions beyond the four listed are allowed.
    EXPECT_EQ(kinds, (std::set<int>{kKindSlider, kKindButton, kKindText}));
    for (int function : {kFuncPreset, kFuncChannelLevel, kFuncGotoPage, kFuncAreaLink})
      EXPECT_TRUE(functions.count(function)) << "no widget with function " << function;
    EXPECT_GT(checked, 20);
  }
}

TEST_F(NetworkContent, PanelsHoldTheirNamesAndLcdSettings) {
  for (const auto& [code, box] : {std::pair{207, 2}, {243, 5}}) {
    SCOPED_TRACE(std::to_string(code) + ":" + std::to_string(box));
    for (int kind = 1; kind <= 4; ++kind) {
      CTPNamesFileInfo names(kind);
      names.Load(Identity(code, box));
      EXPECT_TRUE(names.IsLoaded()) << NamesFileName(kind);
      ASSERT_GE(names.GetNames().GetSize(), 3) << NamesFileName(kind);
      // Areas count from 1; channels, presets and events from 0 (shown from 1).
      const CTPName* first = names.GetNames().GetName(0);
      // The first entry is 1, 0 for kinds 1 to 3 and 0, 0 for kind 4.
      EXPECT_EQ(first->GetFirst(), kind == 4 ? 0 : 1) << NamesFileName(kind);
      EXPECT_EQ(first->GetSecond(), 0) << NamesFileName(kind);
    }
    const std::vector<std::uint8_t>& eeprom = Device(code, box).eeprom;
    ASSERT_EQ(eeprom.size(), 8192u);
    CTPLCDSettings lcd;
    ASSERT_TRUE(lcd.Decode(eeprom.data(), eeprom.size()));
    EXPECT_EQ(lcd.GetStartPage(), 1);
    EXPECT_TRUE(lcd.IsBeepEnabled());
    EXPECT_TRUE(lcd.IsRotationNormal());
    // The expected contrast comes from a second settings object, so the test does not depend on
    // how 70 percent is stored.
    CTPLCDSettings seventyPercent;
    seventyPercent.SetContrastPercent(70);
    EXPECT_EQ(lcd.GetContrast(), seventyPercent.GetContrast());
    EXPECT_EQ(lcd.GetTimeout(), 300);
  }
}

TEST_F(NetworkContent, TheIRDeviceHoldsComponentsWithModelsAndCodes) {
  CTPDIRFileInfo db;
  db.Read(Identity(172, 1));
  ASSERT_TRUE(db.IsLoaded());
  EXPECT_TRUE(Device(172, 1).eeprom.empty()) << "the IR device keeps its own factory-set EEPROM";
  ASSERT_GE(db.GetComponents().GetSize(), 4);
  std::set<int> outputs;
  for (INT_PTR i = 0; i < db.GetComponents().GetSize(); ++i) {
    const CTPDIRComponent* component = db.GetComponents().GetComponent(i);
    const CTPDIRModel* model = db.FindModel(component->m_nModelId);
    ASSERT_NE(model, nullptr) << component->GetName().GetString();
    ASSERT_GE(model->GetOperationCount(), 3);
    // The 34 + 2 = 36 pairs are 72 words; with the 4 words of the header that makes 76 words, or
    // 152 bytes at two bytes each.
    for (INT_PTR o = 0; o < model->GetOperationCount(); ++o) {
      // A Pronto code: 38 kHz, 34 pairs once and 2 pairs repeated.
      EXPECT_EQ(model->GetOperation(o)->GetCodeByteCount(), 2 * (4 + 2 * 36)) << model->GetName().GetString();
    }
    // A set drops duplicates, so its size equals the number of components only when no two share
    // an output.
    outputs.insert(component->m_nOutput);
  }
  EXPECT_EQ(outputs.size(), static_cast<size_t>(db.GetComponents().GetSize())) << "one output each";
}

TEST_F(NetworkContent, ThePanelThatDrivesTheDimmerHoldsItsChannelsAndScenes) {
  CTPDMXDimChs dimmer;
  // The identity is that of panel 207:2, not of the dimmer 72:3: the channel names and scenes are
  // read from the panel's own files.
  dimmer.ReadDimmerFile(Identity(207, 2));
  ASSERT_TRUE(dimmer.IsLoaded());
  ASSERT_EQ(dimmer.GetSize(), 12);
  for (INT_PTR c = 0; c < dimmer.GetSize(); ++c) EXPECT_FALSE(dimmer.GetChannel(c)->GetName().IsEmpty()) << c;
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(207, 2));
  ASSERT_EQ(index.GetSceneCount(), 6);
  for (int i = 0; i < index.GetSceneCount(); ++i) {
    const CTPDMXScene* scene = index.GetSceneAt(i);
    EXPECT_FALSE(scene->GetName().IsEmpty());
    // Each scene covers as many channels as the dimmer file lists, 12.
    EXPECT_EQ(scene->GetChannelCount(), 12) << scene->GetName().GetString();
  }
}

TEST_F(NetworkContent, TheDimmerKeepsItsChannelsAreasAndPresets) {
  const DeviceContent& content = Device(72, 3);
  // The dimmer has no files; its content is the settings text, which a new SimDimmer takes over
  // below.
  EXPECT_TRUE(content.files.empty());
  SimDimmer dimmer(72, 3);
  dimmer.TakeSettingsText(content.settings);
  for (int c = 1; c <= 12; ++c) {
    EXPECT_GE(dimmer.Get(1, 0, c), 1u) << "channel " << c << " has an area";
    // Preset 1 holds the highest value a byte can have on all twelve channels and preset 4 holds
    // 0.
    EXPECT_EQ(dimmer.Get(3, 3, c, 1), 255u) << "preset 1 of channel " << c;
    EXPECT_EQ(dimmer.Get(3, 3, c, 4), 0u) << "preset 4 of channel " << c;
  }
  EXPECT_EQ(dimmer.Level(1), 255);
  // What it keeps reads back as it was.
  SimDimmer again(72, 3);
  // The second dimmer is fed the first one's output, and the two outputs are compared. The text in
  // content.settings may therefore be laid out differently without failing the test.
  again.TakeSettingsText(dimmer.SettingsText());
  EXPECT_EQ(again.SettingsText(), dimmer.SettingsText());
}
