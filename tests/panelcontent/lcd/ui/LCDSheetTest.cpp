// The LCD settings sheet driven through its controls: confirmed unchanged it
// leaves the panel's image as it was; each control changes only its own
// bytes; images it cannot read get a message and no sheet. Also the panel
// page of the device settings sheet, the area list and the screen outline.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <functional>
#include <string>
#include <vector>

#include "panelcontent/lcd/ui/LCDDialogIds.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "panelcontent/lcd/ui/TPLCD.h"
#include "panelcontent/lcd/ui/TPLCDAreaListCtrl.h"
#include "panelcontent/lcd/ui/TPLCDSh.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Trackbar.h"
#include "platform/framework/DC.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/GdiObject.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"
#include "project/document/KestruneDoc.h"
#include "tests/panelcontent/lcd/ui/LCDTestProject.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using lcd_test::Image;
using lcd_test::PanelImage;

// Tests the settings dialogs by running them on a Qt host. HostEnvironment starts that host once
// for the whole program and stops it at the end. Since a modal sheet blocks its caller,
// LCDSheetTest::Run installs an idle hook that catches the sheet once it is up, lets a lambda work
// its controls, and closes it with the command the lambda returns; the test then compares the
// image's bytes. Item, Click and Slide send the window messages that a user's actions would cause.
// The general page, area list and outline tests at the end run on the same host without that
// fixture.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment, so the tests can also
    // be watched on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, so that argc and argv outlive SetUp: a Qt application object refers to them for as
    // long as it exists.
    static int argc = 1;
    static char name[] = "panelcontent_lcd_ui_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
// The initialiser registers the environment before the tests run. GoogleTest takes ownership of it
// and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

// The values are page indexes for SetActivePage and GetPage, so their order must follow the order
// of the sheet's tabs.
enum Page { kGlobal, kStart, kDisplay };

// Activates the page before its window handle is read, because a property page normally gets its
// window only when it is first shown. The page stays active afterwards.
HWND Item(CPropertySheet* sheet, int page, int id) {
  sheet->SetActivePage(page);
  return ::GetDlgItem(sheet->GetPage(page)->m_hWnd, id);
}

void Click(HWND button) { ::SendMessage(button, BM_CLICK, 0, 0); }

// Moves a slider as a drag does: the position, then the page hears the scroll.
void Slide(CPropertySheet* sheet, int id, int pos) {
  // All three sliders sit on the Display page. Setting a trackbar's position by message does not
  // notify its parent, so the scroll message has to be sent as well. Positions run opposite to
  // percents: position 0 is 100 %, position 30 is 70 %.
  HWND slider = Item(sheet, kDisplay, id);
  ::SendMessage(slider, TBM_SETPOS, TRUE, pos);
  ::SendMessage(::GetParent(slider), WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(slider));
}

std::string Text(HWND window) { return GetWindowTextString(window).GetString(); }

class LCDSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Added out of numeric order, for the same device code 207 and box 4 that Image uses by
    // default.
    for (int page : {12, 1, 255, 40}) {
      char name[16];
      std::snprintf(name, sizeof name, "PAGE%04dPAG_", page);
      project.AddPage(207, 4, name, "Page " + std::to_string(page));
    }
  }
  // Also covers a test that leaves early on a failed assertion with its hook, and the references
  // that hook holds, still installed.
  void TearDown() override { SetModalIdleHook(nullptr); }

  // Runs the sheet on the image; `drive` acts on it once it is up and says
  // how it ends. Returns what EditImage returned.
  bool Run(CFFile* image, const std::function<int(CTPLCDSh*)>& drive) {
    // Reset on each run, since several tests call Run more than once and read the flag afterwards.
    opened = false;
    SetModalIdleHook([&](CWnd* d) {
      auto* sheet = dynamic_cast<CTPLCDSh*>(d);
      // Ignores windows that are not the settings sheet, and acts once per run. The flag is set
      // before drive is called, so calls of the hook caused by the driving itself do nothing.
      if (!sheet || opened) return;
      opened = true;
      caption = sheet->GetWindowText().GetString();
      pages = sheet->GetPageCount();
      // IDOK makes the sheet store its values and IDCANCEL drops them; either one ends the modal
      // loop, so EditImage below can return.
      d->SendMessage(WM_COMMAND, static_cast<WPARAM>(drive(sheet)), 0);
    });
    const bool stored = CTPLCDSet::EditImage(image);
    // The hook refers to drive and to this fixture, so it must not stay installed after the run.
    SetModalIdleHook(nullptr);
    return stored;
  }

  lcd_test::PanelProject project;
  // Holds the address of project, so it has to be declared after it: members are built in this
  // order and destroyed in reverse.
  CPanelProjectScope scope{&project};
  // Counts the message boxes that come up, which the refusal tests check.
  ScriptedMessageBox boxes;
  bool opened = false;
  std::string caption;
  int pages = 0;
};

TEST_F(LCDSheetTest, OpensWithThreePagesShowingTheImage) {
  auto image = Image(PanelImage());
  Run(image.get(), [](CTPLCDSh* sheet) {
    EXPECT_EQ(Text(Item(sheet, kGlobal, IDC_LCD_TIMEOUT)), "300");
    EXPECT_EQ(IsDlgButtonChecked(sheet->GetPage(kGlobal)->m_hWnd, IDC_LCD_NEVER), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(sheet->GetPage(kGlobal)->m_hWnd, IDC_LCD_BEEP), BST_CHECKED);
    EXPECT_TRUE(::IsWindowEnabled(Item(sheet, kGlobal, IDC_LCD_TIMEOUT)));
    auto* start = dynamic_cast<CTPLCDGeneral*>(sheet->GetPage(kStart));
    sheet->SetActivePage(kStart);
    int code = -1;
    EXPECT_TRUE(start->List().GetSelectedPage(&code));
    EXPECT_EQ(code, 12);
    EXPECT_EQ(start->List().GetItemCount(), 5);  // Utils and four pages
    sheet->SetActivePage(kDisplay);
    const HWND page = sheet->GetPage(kDisplay)->m_hWnd;
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_LCD_NORMAL), BST_CHECKED);
    EXPECT_EQ(Text(::GetDlgItem(page, IDC_LCD_BRIGHTNESS_VALUE)), "80");
    EXPECT_EQ(Text(::GetDlgItem(page, IDC_LCD_CONTRAST_VALUE)), "51");  // 113: the highest percent that stores it
    EXPECT_EQ(Text(::GetDlgItem(page, IDC_LCD_INACTIVE_VALUE)), "20");
    // The slider is upside down compared with the percent: 100 - 80 = 20.
    EXPECT_EQ(::SendMessage(::GetDlgItem(page, IDC_LCD_BRIGHTNESS), TBM_GETPOS, 0, 0), 20);
    return IDCANCEL;
  });
  // The checks above sit inside the hook. Without this line the test would pass if the sheet did
  // not open at all.
  EXPECT_TRUE(opened);
  EXPECT_EQ(caption, "LCD Settings");
  EXPECT_EQ(pages, 3);
}

// The Global page says what the panel's own page says, and nothing more.
TEST_F(LCDSheetTest, TheGlobalPageNamesItsControlsAsThePanelDoes) {
  auto image = Image(PanelImage());
  Run(image.get(), [](CTPLCDSh* sheet) {
    sheet->SetActivePage(kGlobal);
    std::vector<std::string> texts;
    // Follows the sibling order of the child windows, so the list expected below depends on the
    // order of the controls as well as on their texts.
    for (HWND child = ::GetWindow(sheet->GetPage(kGlobal)->m_hWnd, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      char kind[32] = {};
      ::GetClassName(child, kind, sizeof kind);
      // Skips other kinds of control, such as the time's edit box, whose text is a value and not a
      // label.
      if (std::string(kind) != WC_STATIC && std::string(kind) != WC_BUTTON) continue;
      std::string shown;
      // Drops the ampersands that mark keyboard shortcuts, so moving a shortcut to another letter
      // does not fail the test.
      for (char c : Text(child))
        if (c != '&') shown.push_back(c);
      texts.push_back(shown);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Time", "Seconds", "Never Timout", "Enable Budgie (Beep)"}));
    return IDCANCEL;
  });
  EXPECT_TRUE(opened);
}

// Values the controls cannot show as stored (time-out 0, contrast that does
// not convert back, a start page the picker lacks, rotation bits 0 or 3,
// brightness above 100) survive an unchanged OK, whichever pages were seen.
TEST_F(LCDSheetTest, OkWithoutChangesLeavesTheImageByteIdentical) {
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, BYTE>> bytes;
  };
  // Each case patches the standard image with values that the controls cannot represent. 0x03E7 is
  // page 999, which the project does not have; 12 lies below the lowest contrast, 90; 0x3B has
  // rotation bits 3 and the beep bit clear; 150 and 255 exceed 100 percent.
  const std::vector<Case> cases = {
      {"as made", {}},
      {"time-out 0", {{122, 0}, {123, 0}}},
      {"time-out never", {{122, 0xFF}, {123, 0xFF}}},
      {"contrast 113", {{96, 113}}},
      {"contrast below the range", {{96, 12}}},
      {"start page missing", {{116, 0x03}, {117, 0xE7}}},
      {"start page none", {{116, 0xFF}, {117, 0xFF}}},
      {"rotation bits 0", {{6, 0x04}}},
      {"rotation bits 3", {{6, 0x3B}}},
      {"brightness 150", {{97, 150}, {98, 255}}},
  };
  for (const auto& c : cases) {
    auto bytes = PanelImage();
    for (auto [offset, value] : c.bytes) bytes[offset] = value;
    // The two passes differ in which pages load their controls. With visitAll, a page that wrote
    // back what its controls show, and not what was stored, would change the bytes.
    for (bool visitAll : {false, true}) {
      auto image = Image(bytes);
      EXPECT_TRUE(Run(image.get(), [&](CTPLCDSh* sheet) {
        if (visitAll)
          for (int page : {kGlobal, kStart, kDisplay}) sheet->SetActivePage(page);
        return IDOK;
      })) << c.name;
      EXPECT_EQ(image->Data(), bytes) << c.name << (visitAll ? " (all pages seen)" : "");
      // OK marks the image modified even when no byte differs; the Cancel test expects the
      // opposite.
      EXPECT_TRUE(image->IsModified()) << c.name;
    }
  }
}

TEST_F(LCDSheetTest, EachControlChangesOnlyItsOwnBytes) {
  struct Case {
    const char* name;
    std::function<void(CTPLCDSh*)> act;
    std::vector<std::pair<size_t, BYTE>> bytes;
  };
  // The flag byte starts as 0x24, so turning the beep off gives 0x20 and reversing the rotation
  // gives 0x14. Slider positions are 100 minus the percent: 30 stores brightness 70, 0 stores full
  // contrast as 90, and 100 stores inactive brightness 0.
  const std::vector<Case> cases = {
      {"never time out", [](CTPLCDSh* s) { Click(Item(s, kGlobal, IDC_LCD_NEVER)); }, {{122, 0xFF}, {123, 0xFF}}},
      {"time typed",
       [](CTPLCDSh* s) { ::SetWindowText(Item(s, kGlobal, IDC_LCD_TIMEOUT), "45"); },
       {{122, 0x00}, {123, 0x2D}}},
      {"beep off", [](CTPLCDSh* s) { Click(Item(s, kGlobal, IDC_LCD_BEEP)); }, {{6, 0x20}}},
      {"start page 40",
       [](CTPLCDSh* s) {
         // The page is shown first so that its list exists and is filled before a row is selected.
         s->SetActivePage(kStart);
         EXPECT_TRUE(dynamic_cast<CTPLCDGeneral*>(s->GetPage(kStart))->List().SelectPage(40));
       },
       {{116, 0x00}, {117, 40}}},
      // Page 255 is an ordinary page.
      {"start page 255",
       [](CTPLCDSh* s) {
         // Stored in two bytes as 00 FF, which keeps page 255 apart from the Utils entry, stored
         // as FF FF.
         s->SetActivePage(kStart);
         EXPECT_TRUE(dynamic_cast<CTPLCDGeneral*>(s->GetPage(kStart))->List().SelectPage(255));
       },
       {{116, 0x00}, {117, 0xFF}}},
      {"start page utils",
       [](CTPLCDSh* s) {
         s->SetActivePage(kStart);
         EXPECT_TRUE(dynamic_cast<CTPLCDGeneral*>(s->GetPage(kStart))->List().SelectUtilsPage());
       },
       {{116, 0xFF}, {117, 0xFF}}},
      {"reverse", [](CTPLCDSh* s) { Click(Item(s, kDisplay, IDC_LCD_REVERSE)); }, {{6, 0x14}}},
      {"brightness", [](CTPLCDSh* s) { Slide(s, IDC_LCD_BRIGHTNESS, 30); }, {{97, 70}}},
      {"contrast 50 %", [](CTPLCDSh* s) { Slide(s, IDC_LCD_CONTRAST, 50); }, {{96, 113}}},
      {"contrast 100 %", [](CTPLCDSh* s) { Slide(s, IDC_LCD_CONTRAST, 0); }, {{96, 90}}},
      {"inactive brightness", [](CTPLCDSh* s) { Slide(s, IDC_LCD_INACTIVE, 100); }, {{98, 0}}},
  };
  for (const auto& c : cases) {
    const auto bytes = PanelImage();
    auto image = Image(bytes);
    EXPECT_TRUE(Run(image.get(), [&](CTPLCDSh* sheet) {
      c.act(sheet);
      return IDOK;
    })) << c.name;
    // Only the listed offsets may differ from the original, so a control that also touches another
    // field fails here.
    auto expected = bytes;
    for (auto [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(image->Data(), expected) << c.name;
  }
}

TEST_F(LCDSheetTest, NeverTimeoutDisablesTheTimeAndASliderShowsItsValue) {
  auto image = Image(PanelImage());
  Run(image.get(), [](CTPLCDSh* sheet) {
    const HWND never = Item(sheet, kGlobal, IDC_LCD_NEVER);
    Click(never);
    // The item is looked up again with Item, which keeps the Global page active; the spin button
    // has to follow the state of the edit box.
    EXPECT_FALSE(::IsWindowEnabled(Item(sheet, kGlobal, IDC_LCD_TIMEOUT)));
    EXPECT_FALSE(::IsWindowEnabled(Item(sheet, kGlobal, IDC_LCD_TIMEOUT_SPIN)));
    Click(never);
    EXPECT_TRUE(::IsWindowEnabled(Item(sheet, kGlobal, IDC_LCD_TIMEOUT)));
    Slide(sheet, IDC_LCD_CONTRAST, 25);
    // 75 % and 76 % store the same contrast: the slider stops at 76.
    EXPECT_EQ(Text(Item(sheet, kDisplay, IDC_LCD_CONTRAST_VALUE)), "76");
    // The slider was put at 25, for 75 %, and the page moved it to 100 - 76 = 24 to agree with the
    // text.
    EXPECT_EQ(::SendMessage(Item(sheet, kDisplay, IDC_LCD_CONTRAST), TBM_GETPOS, 0, 0), 24);
    return IDCANCEL;
  });
  // A stored time-out of 0 opens with "Never Timout" checked and the time disabled.
  auto bytes = PanelImage();
  // The time-out takes two bytes, and both must be 0 for a stored value of 0.
  bytes[122] = bytes[123] = 0;
  auto zero = Image(bytes);
  Run(zero.get(), [](CTPLCDSh* sheet) {
    EXPECT_EQ(IsDlgButtonChecked(sheet->GetPage(kGlobal)->m_hWnd, IDC_LCD_NEVER), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(Item(sheet, kGlobal, IDC_LCD_TIMEOUT)));
    return IDCANCEL;
  });
}

// Each percent the contrast slider can be left at, by a drag or by its keys,
// is what the sheet shows when it is opened again; each step of the keys
// moves it. Brightness is stored as shown.
TEST_F(LCDSheetTest, EverySliderValueReadsBackAsShown) {
  // The -1 defaults match no percent, so a run in which the sheet did not open cannot pass for a
  // reading.
  struct Shown {
    int contrast = -1;
    int brightness = -1;
  };
  // Opens the sheet again on an image already stored and reads it back. It ends with Cancel, so
  // reading does not alter the image.
  auto shownOn = [&](CFFile* image) {
    Shown shown;
    Run(image, [&](CTPLCDSh* sheet) {
      shown.contrast = std::atoi(Text(Item(sheet, kDisplay, IDC_LCD_CONTRAST_VALUE)).c_str());
      shown.brightness = std::atoi(Text(Item(sheet, kDisplay, IDC_LCD_BRIGHTNESS_VALUE)).c_str());
      // The text and the slider must agree: their values add up to 100.
      EXPECT_EQ(::SendMessage(Item(sheet, kDisplay, IDC_LCD_CONTRAST), TBM_GETPOS, 0, 0), 100 - shown.contrast);
      return IDCANCEL;
    });
    return shown;
  };
  for (int wanted = 0; wanted <= 100; ++wanted) {
    auto image = Image(PanelImage());
    Shown set;
    Run(image.get(), [&](CTPLCDSh* sheet) {
      Slide(sheet, IDC_LCD_CONTRAST, 100 - wanted);
      Slide(sheet, IDC_LCD_BRIGHTNESS, 100 - wanted);
      set.contrast = std::atoi(Text(Item(sheet, kDisplay, IDC_LCD_CONTRAST_VALUE)).c_str());
      set.brightness = std::atoi(Text(Item(sheet, kDisplay, IDC_LCD_BRIGHTNESS_VALUE)).c_str());
      return IDOK;
    });
    const Shown back = shownOn(image.get());
    // Compared with the percent shown after the drag, not with the one asked for, because contrast
    // moves to the highest percent with the same stored value: 75 becomes 76. Brightness has no
    // such step and must equal wanted.
    EXPECT_EQ(back.contrast, set.contrast) << "dragged to " << wanted;
    EXPECT_EQ(back.brightness, wanted) << "dragged to " << wanted;
  }
  // Down from the top, a key press at a time: every stop reads back as shown.
  for (const UINT key : {VK_DOWN, VK_UP}) {
    auto image = Image(PanelImage());
    std::vector<int> stops;
    Run(image.get(), [&](CTPLCDSh* sheet) {
      HWND slider = Item(sheet, kDisplay, IDC_LCD_CONTRAST);
      ::SendMessage(slider, WM_KEYDOWN, key == VK_DOWN ? VK_HOME : VK_END, 0);
      ::SendMessage(slider, WM_KEYUP, key == VK_DOWN ? VK_HOME : VK_END, 0);
      // Contrast has 48 stored values, 90 to 137, so at most 47 presses move the slider from one
      // end to the other. The remaining ones press against the end stop.
      for (int i = 0; i < 60; ++i) {
        // Read before the key press, so the first entry is the starting end.
        stops.push_back(std::atoi(Text(Item(sheet, kDisplay, IDC_LCD_CONTRAST_VALUE)).c_str()));
        ::SendMessage(slider, WM_KEYDOWN, key, 0);
        ::SendMessage(slider, WM_KEYUP, key, 0);
      }
      return IDCANCEL;
    });
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), key == VK_DOWN ? 100 : 0);
    EXPECT_EQ(stops.back(), key == VK_DOWN ? 0 : 100);
    for (size_t i = 1; i < stops.size(); ++i) {
      // Two equal stops in a row are allowed only at the far end. Anywhere else the key would be
      // stuck, for example if one step down from 76 to 75 were rounded back up to 76.
      if (stops[i] == stops[i - 1]) {
        EXPECT_EQ(stops[i], key == VK_DOWN ? 0 : 100) << "a key press that does not move, after " << stops[i - 1];
        continue;
      }
      // A stop must be a percent that converts to a stored value and back to itself. 76 does; 75
      // would come back as 76.
      CTPLCDSettings s;
      s.SetContrastPercent(stops[i]);
      EXPECT_EQ(s.GetContrastPercent(), stops[i]) << "a stop that cannot be kept";
    }
  }
}

TEST_F(LCDSheetTest, CancelKeepsTheImage) {
  const auto bytes = PanelImage();
  auto image = Image(bytes);
  EXPECT_FALSE(Run(image.get(), [](CTPLCDSh* sheet) {
    // Both changes are made on the controls before cancelling, so the test shows that nothing
    // reaches the image ahead of OK.
    Click(Item(sheet, kDisplay, IDC_LCD_REVERSE));
    Slide(sheet, IDC_LCD_BRIGHTNESS, 0);
    return IDCANCEL;
  }));
  EXPECT_EQ(image->Data(), bytes);
  EXPECT_FALSE(image->IsModified());
}

TEST_F(LCDSheetTest, AnImageThatCannotBeReadGetsAMessageAndNoSheet) {
  struct Case {
    const char* name;
    size_t length;
    int code;
  };
  for (const Case c : {Case{"short", 256, 207}, {"not a panel", 300, 101}}) {
    const auto bytes = lcd_test::PatternImage(c.length);
    auto image = Image(bytes, c.code);
    // Clears the count left by the previous case, so each case must bring up exactly one message.
    boxes.Clear();
    // The lambda would confirm the sheet if it opened; it is there only to satisfy Run, and the
    // check of opened shows that it was not called.
    EXPECT_FALSE(Run(image.get(), [](CTPLCDSh*) { return IDOK; })) << c.name;
    EXPECT_FALSE(opened) << c.name;
    EXPECT_EQ(boxes.Count(), 1u) << c.name;
    EXPECT_EQ(image->Data(), bytes) << c.name;
    EXPECT_FALSE(image->IsModified()) << c.name;
  }
}

TEST_F(LCDSheetTest, TheCommandEditsTheSelectedPanelsImage) {
  CKestruneDoc doc;
  auto* device = new CDeviceData;
  device->SetDevice(207, 4, 1);
  ASSERT_TRUE(doc.Devices().Add(device));
  // release() gives up the test's ownership, and the raw pointer is handed to the device below.
  // The test does not delete it.
  CFFile* image = Image(PanelImage()).release();
  image->SetName("readee");
  ASSERT_TRUE(device->AddEepromFile(image));
  auto* dimmer = new CDeviceData;
  dimmer->SetDevice(101, 2, 1);
  ASSERT_TRUE(doc.Devices().Add(dimmer));

  // Not a panel: nothing opens.
  CSelObj selection;
  selection.SetDevice(101, 2);
  selection.SetName("readee");
  ASSERT_TRUE(doc.SetSelection(&selection));
  // Reacts to whatever window comes up, not only to the settings sheet, so an unexpected dialog is
  // noticed too.
  SetModalIdleHook([&](CWnd*) { opened = true; });
  CTPLCDSet::EditSettings(&doc);
  EXPECT_FALSE(opened);

  selection.SetDevice(207, 4);
  // Selects the device itself and not its image. The command has to find the EEPROM image and move
  // the selection to it, as the kind checked after the run shows.
  selection.SetKind(kSelDevice);
  ASSERT_TRUE(doc.SetSelection(&selection));
  // Cleared after the setup, so a modified document at the end can only come from the command.
  doc.SetModifiedFlag(FALSE);
  SetModalIdleHook([&](CWnd* d) {
    auto* sheet = dynamic_cast<CTPLCDSh*>(d);
    if (!sheet || opened) return;
    opened = true;
    Click(Item(sheet, kDisplay, IDC_LCD_REVERSE));
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  CTPLCDSet::EditSettings(&doc);
  SetModalIdleHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(doc.GetSelection()->GetKind(), kSelFlashFile | kSelEeprom);
  // Reversing the rotation turns the flag byte 0x24 into 0x14, which shows that the edit reached
  // the device's own image.
  EXPECT_EQ(device->FindEepromFile(0)->Data()[6], 0x14);
  EXPECT_TRUE(device->FindEepromFile(0)->IsModified());
  EXPECT_TRUE(doc.IsModified());
}

// A read of the panel that arrives while the sheet is open replaces the
// image: OK then stores nothing into the new one and says why.
TEST_F(LCDSheetTest, AnImageReadWhileTheSheetIsOpenIsNotOverwritten) {
  CKestruneDoc doc;
  auto* device = new CDeviceData;
  device->SetDevice(207, 4, 1);
  ASSERT_TRUE(doc.Devices().Add(device));
  CFFile* image = Image(PanelImage()).release();
  image->SetName("readee");
  ASSERT_TRUE(device->AddEepromFile(image));
  CSelObj selection;
  selection.SetDevice(207, 4);
  selection.SetKind(kSelEeprom);
  selection.SetName("readee");
  ASSERT_TRUE(doc.SetSelection(&selection));
  doc.SetModifiedFlag(FALSE);
  std::vector<BYTE> read = PanelImage();
  // Differs from the sheet's brightness of 80, so the final comparison can tell the new image from
  // the old one.
  read[97] = 33;  // the panel's brightness, as it was read
  boxes.Clear();
  SetModalIdleHook([&](CWnd* d) {
    auto* sheet = dynamic_cast<CTPLCDSh*>(d);
    if (!sheet || opened) return;
    opened = true;
    // Gives the sheet a change to store. If OK wrote it into the new image, byte 6 would become
    // 0x14 and the comparison with read would fail.
    Click(Item(sheet, kDisplay, IDC_LCD_REVERSE));
    // Added under the same name while the sheet is still open, so it takes the place of the image
    // that the sheet was opened on. The pointer image should not be used from here on.
    CFFile* arrived = Image(read).release();
    arrived->SetName("readee");
    ASSERT_TRUE(device->AddEepromFile(arrived));
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  CTPLCDSet::EditSettings(&doc);
  SetModalIdleHook(nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(device->FindEepromFile(0)->Data(), read);
  // Neither the refused OK nor the arrival of the new image may mark the document as changed.
  EXPECT_FALSE(doc.IsModified());
}

// ---- The panel page of the device settings sheet ----------------------------------

TEST(TPGeneralPage, ShowsTheDecodedValuesReadOnly) {
  auto image = Image(PanelImage());
  CTPGeneral page;
  // Loaded before the sheet is shown, so the values are there when the page's controls are
  // created.
  ASSERT_TRUE(page.LoadSettings(image.get()));
  CPropertySheet sheet("Device");
  sheet.AddPage(&page);
  SetModalIdleHook([&](CWnd* d) {
    if (d != &sheet) return;
    const HWND p = page.m_hWnd;
    EXPECT_EQ(Text(::GetDlgItem(p, IDC_GEN_STARTPAGE)), "12");
    EXPECT_EQ(Text(::GetDlgItem(p, IDC_GEN_BRIGHTNESS)), "80");
    EXPECT_EQ(Text(::GetDlgItem(p, IDC_GEN_CONTRAST)), "51");
    EXPECT_EQ(Text(::GetDlgItem(p, IDC_GEN_INACTIVE)), "20");
    for (int id : {IDC_GEN_STARTPAGE, IDC_GEN_BRIGHTNESS, IDC_GEN_CONTRAST, IDC_GEN_INACTIVE})
      EXPECT_TRUE(::GetWindowLong(::GetDlgItem(p, id), GWL_STYLE) & ES_READONLY) << id;
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  sheet.DoModal();
  SetModalIdleHook(nullptr);
  auto other = Image(lcd_test::PatternImage(100));
  EXPECT_FALSE(page.LoadSettings(other.get()));
  const auto before = image->Data();
  // Saving reports success but writes nothing, in keeping with a page whose fields are read-only.
  EXPECT_TRUE(page.SaveSettings(image.get()));
  EXPECT_EQ(image->Data(), before);
}

// ---- Area list -------------------------------------------------------------------------

class AreaList : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.CreateEx(0, AfxWndClassName(), "areas", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    // The id 7 is used again in the column click test, where the notification must name this
    // control.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 250, 250}, &parent, 7));
  }
  void TearDown() override {
    // The child goes first, while its parent window still exists.
    list.DestroyWindow();
    parent.DestroyWindow();
  }
  // Reads the area numbers from the item data in row order, so the tests check order as well as
  // content.
  std::vector<int> Areas() {
    std::vector<int> out;
    out.reserve(static_cast<size_t>(list.GetItemCount()));
    for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(static_cast<int>(list.GetItemData(row)));
    return out;
  }
  CWnd parent;
  CTPLCDAreaListCtrl list;
};

TEST_F(AreaList, FillsARangeWithoutItsUpperBound) {
  // The bounds may come in either order: 10 and 5 fill areas 5 to 9, with the larger one left out.
  list.FillAreas(0, 1, 2, 10, 5);
  EXPECT_EQ(Areas(), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(std::string(list.GetItemText(0, 0).GetString()), "5");
  EXPECT_EQ(std::string(list.GetItemText(4, 1).GetString()), "9:Area 9");
  EXPECT_EQ(list.GetColumnWidth(0), 35);
  EXPECT_EQ(list.GetColumnWidth(1), 250 - 51);
  // A negative bound, mode 1 or two equal bounds give an empty list. The list has rows before the
  // first of these calls, so an empty result also shows that old rows are cleared.
  for (auto [mode, from, to] : {std::tuple{0, -1, 5}, {0, 3, -2}, {1, 0, 10}, {0, 4, 4}}) {
    list.FillAreas(mode, 0, 0, from, to);
    EXPECT_EQ(list.GetItemCount(), 0) << mode << " " << from << " " << to;
  }
}

TEST_F(AreaList, AddRemoveSelectAndIterate) {
  // Mode 1 adds no areas by itself, so the list starts empty and is filled by AddArea.
  list.FillAreas(1, 0, 0, 0, 0);
  for (int area : {30, 4, 17}) EXPECT_TRUE(list.AddArea(area));
  // A duplicate is refused, and the rows keep the order in which they were added.
  EXPECT_FALSE(list.AddArea(4));
  EXPECT_EQ(Areas(), (std::vector<int>{30, 4, 17}));
  EXPECT_TRUE(list.HasArea(17));
  int index = -1;
  EXPECT_TRUE(list.FindAreaIndex(17, &index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.GetFirstSelectedArea(), -1);
  EXPECT_TRUE(list.SelectArea(17));
  EXPECT_TRUE(list.SelectArea(30));
  EXPECT_FALSE(list.SelectArea(99));
  // Goes by row and not by the order of selecting: 30 is in row 0 and 17 in row 2.
  // GetNextSelectedArea continues from there and returns -1 at the end.
  EXPECT_EQ(list.GetFirstSelectedArea(), 30);
  EXPECT_EQ(list.GetNextSelectedArea(), 17);
  EXPECT_EQ(list.GetNextSelectedArea(), -1);
  EXPECT_TRUE(list.ClearSelection());
  EXPECT_EQ(list.GetFirstSelectedArea(), -1);
  EXPECT_TRUE(list.RemoveArea(4));
  EXPECT_FALSE(list.RemoveArea(4));
  EXPECT_EQ(Areas(), (std::vector<int>{30, 17}));
}

TEST_F(AreaList, AHeadingClickSortsAndASecondReverses) {
  list.FillAreas(1, 0, 0, 0, 0);
  for (int area : {30, 4, 100, 17}) list.AddArea(area);
  list.SelectArea(100);
  // Built by hand as the list's header would send it. It goes to the parent, so the test also
  // covers the way the notification gets back to the list.
  NMLISTVIEW click{};
  click.hdr.hwndFrom = list.m_hWnd;
  click.hdr.idFrom = 7;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = 0;
  parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Areas(), (std::vector<int>{4, 17, 30, 100}));
  parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Areas(), (std::vector<int>{100, 30, 17, 4}));
  // Changing the column starts in ascending order again, although the last click on the first
  // column had reversed it.
  click.iSubItem = 1;  // by name text: "100:..." < "17:..." < "30:..." < "4:..."
  parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Areas(), (std::vector<int>{100, 17, 30, 4}));
  // The selection stays with the area and not with the row, through all three sorts.
  EXPECT_EQ(list.GetFirstSelectedArea(), 100);
}

// ---- Screen outline ----------------------------------------------------------------------

TEST(ScreenOutline, FramesTheScreenOnePixelOutsideAtTheWholeZoom) {
  HDC screen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(::CreateCompatibleDC(screen));
  CBitmap bitmap;
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that could not show the colours.
  bitmap.Attach(::CreateCompatibleBitmap(screen, 700, 560));
  ::ReleaseDC(nullptr, screen);
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  CBrush white(RGB(255, 255, 255));
  RECT all{0, 0, 700, 560};
  ::FillRect(dc.m_hDC, &all, static_cast<HBRUSH>(white.m_hObject));
  // Rectangle fills its inside with the selected brush, so green marks the inside, red the frame
  // and white whatever was left untouched.
  CBrush green(RGB(0, 128, 0));
  CBrush* oldBrush = dc.SelectObject(&green);
  CTPLCD::DrawScreenOutline(&dc, 10, 20, 2);  // Rectangle(9, 19, 651, 501)
  const COLORREF red = RGB(255, 0, 0);
  struct Case {
    int x, y;
    COLORREF colour;
  };
  // At zoom 2 the screen covers 640 by 480 pixels from (10, 20), so its last pixel is (649, 499).
  // The frame lies one pixel outside, from (9, 19) to (650, 500), because Rectangle leaves out its
  // right and bottom coordinates, 651 and 501.
  for (const Case c : {Case{9, 19, red}, {650, 19, red}, {9, 500, red}, {650, 500, red}, {300, 19, red},
                       {651, 300, RGB(255, 255, 255)}, {300, 501, RGB(255, 255, 255)}, {8, 18, RGB(255, 255, 255)},
                       {10, 20, RGB(0, 128, 0)}, {649, 499, RGB(0, 128, 0)}})
    EXPECT_EQ(::GetPixel(dc.m_hDC, c.x, c.y), c.colour) << c.x << "," << c.y;
  // The old objects go back first, since a brush or bitmap should not be deleted while it is
  // selected into a DC. Detach then keeps the CDC from deleting the handle a second time.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldBitmap);
  ::DeleteDC(dc.Detach());
}

}  // namespace
