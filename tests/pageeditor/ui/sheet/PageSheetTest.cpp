// The page and widget property sheet driven through its controls: an
// unchanged OK leaves the page byte for byte as it was, on every widget kind
// and form; each control changes exactly what the page editor's own call
// for that field changes; the openers' tab memory, the Backdrop page's
// coming and going, a new page whose number is taken, and the area-link
// dialog's lists and mask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pageeditor/PanelResources.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/TPWidgetFuncData.h"
#include "pageeditor/V2WidgetSupport.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "pageeditor/ui/sheet/TPPageBackdrop.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "pageeditor/ui/sheet/TPWidgAreaLink.h"
#include "pageeditor/ui/sheet/TPWidgFunction.h"
#include "pageeditor/ui/sheet/TPWidgGeneral.h"
#include "pageeditor/ui/sheet/TPWidgGoto.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/LevelConversion.h"
#include "project/OptKRN.h"
#include "tests/pageeditor/ui/sheet/SheetFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

using namespace sheet_test;

// Runs once around the whole test program. The host must be up before controls are registered, and
// the panel resources must be there before a sheet is opened.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 leaves a platform chosen in the environment alone, so the tests can be
    // watched on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The arguments are static because a Qt application object refers to them for its whole life,
    // long after SetUp has returned.
    static int argc = 1;
    static char name[] = "pageeditor_sheet_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
    AddPanelResources();
  }
  void TearDown() override { StopQtHost(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

// Activates the page first, so that its window exists when the control is looked up. This has a
// side effect: fetching an item from another page leaves the current one, and leaving a page can
// store what it shows. The order of Item calls in a test is therefore part of what it tests.
HWND Item(CPropertySheet* sheet, int page, int id) {
  sheet->SetActivePage(page);
  return ::GetDlgItem(sheet->GetPage(page)->m_hWnd, id);
}

void Click(HWND button) { ::SendMessage(button, BM_CLICK, 0, 0); }

// Selecting an entry by message does not tell the parent, unlike a choice made by the user. This
// sends the WM_COMMAND that the control would have sent, with its id and the code packed into the
// first parameter.
void Notify(HWND control, WORD code) {
  ::SendMessage(::GetParent(control), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), code),
                reinterpret_cast<LPARAM>(control));
}

// The index is the position in the combo, counted from 0, and the page reacts to the notification,
// not to the selection itself.
void PickCombo(HWND combo, int index) {
  ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(combo, CBN_SELCHANGE);
}

// Takes a list position. Where the tests know the entry's meaning instead, they look the position
// up with FindListEntry first.
void PickList(HWND list, int index) {
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(list, LBN_SELCHANGE);
}

// Searches by the data stored with each entry (a function number or a widget index), because the
// position depends on which entries the list offers. Returns -1 when nothing matches, and
// LB_SETCURSEL takes -1 as "no selection".
int FindListEntry(HWND list, int data) {
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) return i;
  return -1;
}

// Replaces the whole text in one go. An edit control reports a change of its text by itself, so no
// Notify follows.
void Type(HWND edit, const char* text) { ::SetWindowText(edit, text); }

std::string Text(HWND window) { return GetWindowTextString(window).GetString(); }

// Where two page images differ, for the failure messages.
std::string Diff(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  // The sizes come first, because the loop compares just the common length: two images that differ
  // by appended bytes would otherwise show no difference.
  std::string out = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", bytes";
  int shown = 0;
  // Stops after 12 differences, since one shifted record would otherwise fill the log.
  for (size_t i = 0; i < std::min(a.size(), b.size()) && shown < 12; ++i)
    if (a[i] != b[i]) {
      out += " @" + std::to_string(i) + ":" + std::to_string(a[i]) + "/" + std::to_string(b[i]);
      ++shown;
    }
  return out;
}

// Index of the sheet's page of that type, -1 when it has none.
template <class Page>
int PageOf(CPropertySheet* sheet) {
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (dynamic_cast<Page*>(sheet->GetPage(i))) return i;
  return -1;
}

// Pages by position in the widget sheet of a button.
enum ButtonPage { kGeneral, kPosition, kStyle, kAttributes, kBinding, kGoto, kFunction, kBackdrop };
// Positions in the page sheet. Neither enum fits a slider's sheet, which has six pages with
// Function at 5; the slider cases below write that 5 out.
enum PagePage { kPageGeneral, kPageBackdrop, kPageSecurity };

// Gives each test a fresh project, an editor on one of its pages and private settings. The sheets
// edit the editor's data directly; the tests then compare it with the image kept in original or
// with a second editor changed by plain calls.
class PageSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the profile is set up, so that settings are kept in the temporary folder and
    // not in the user's own store.
    RegSetStoreFolder(dir.Path());
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    previousProfile = AfxGetProfile();
    AfxSetProfile(&profile);
    previousOptions = GetAppOptions();
    SetAppOptions(&options);
    // Lets each device pass as able to take version-2 widgets, so the version-2 cases do not
    // depend on the project's device data.
    SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
    CFFile* page = FillProject(project);
    ASSERT_TRUE(editor.SetFile(page));
    // The untouched image. Tests that run several sheets load it again before each one, so that a
    // case does not start from the result of the case before.
    original = editor.Data();
  }
  // The hook goes first: it may hold references to locals of a test that has ended, and some tests
  // leave it set. Options and profile go back to their previous pointers because the objects set
  // by SetUp are members and die with the fixture.
  void TearDown() override {
    SetModalIdleHook(nullptr);
    SetV2WidgetSupportCheck({});
    SetAppOptions(previousOptions);
    AfxSetProfile(previousProfile);
    RegSetStoreFolder(nullptr);
  }

  // Runs the widget sheet (n > 0) or the page sheet (n == 0); drive acts on
  // it once it is up and returns the command that ends it.
  bool Run(int n, const std::function<int(CTPPageSh*)>& drive) {
    // The sheet is modal, so the test acts from the idle hook that its message loop calls. The
    // hook fires repeatedly; opened is set before drive runs, so drive runs once. The command it
    // returns must therefore be one that ends the sheet: after a refused OK nothing would close
    // it.
    opened = false;
    SetModalIdleHook([&](CWnd* d) {
      auto* sheet = dynamic_cast<CTPPageSh*>(d);
      if (!sheet || opened) return;
      opened = true;
      // Caption, page count and active page are taken before drive runs, so they describe the
      // sheet as it opened.
      caption = sheet->GetWindowText().GetString();
      pages = sheet->GetPageCount();
      active = sheet->GetActiveIndex();
      d->SendMessage(WM_COMMAND, static_cast<WPARAM>(drive(sheet)), 0);
    });
    const bool accepted = n == 0 ? CTPPageSh::EditPageProperties(&editor) : CTPPageSh::EditWidgetProperties(&editor, n);
    // The hook refers to drive and to this call's frame, so it must not outlive them.
    SetModalIdleHook(nullptr);
    return accepted;
  }

  TempDir dir;
  CProfile profile;
  CProfile* previousProfile = nullptr;
  COptKRN options;
  COptKRN* previousOptions = nullptr;
  PanelProject project;
  // Holds a pointer to project and is declared after it, so it is gone before the project is
  // destroyed.
  CPanelProjectScope scope{&project};
  // Answers message boxes from a prepared list and counts them, so a question neither blocks the
  // test nor goes unnoticed.
  ScriptedMessageBox boxes;
  CTPPageEd editor;
  std::vector<BYTE> original;
  bool opened = false;
  std::string caption;
  int pages = 0;
  int active = -1;
};

TEST_F(PageSheetTest, EachKindGetsItsCaptionAndPages) {
  struct Case {
    int n;
    const char* caption;
    int pages;
  };
  // Version-1 widgets lose the Backdrop page; a version-2 button keeps it.
  const Case cases[] = {
      {kPage, "Page Properties", 3},        {kPresetButton, "Button Properties", 7},
      {kSlider, "Slider Properties", 6},    {kText, "Text Properties", 3},
      {kV2Button, "Button Properties", 8},  {kV2Slider, "Slider Properties", 6},
      {kTaskButton, "Button Properties", 7},      {kAreaLinkButton, "Button Properties", 8},
  };
  for (const Case& c : cases) {
    // Run passes on the sheet's verdict: a Cancel with no Apply before it is false.
    EXPECT_FALSE(Run(c.n, [](CTPPageSh*) { return IDCANCEL; })) << c.n;
    EXPECT_TRUE(opened) << c.n;
    EXPECT_EQ(caption, c.caption) << c.n;
    EXPECT_EQ(pages, c.pages) << c.n;
  }
  // The sheets all ran on the same editor, so this one comparison covers the whole table: opening
  // and cancelling writes nothing.
  EXPECT_EQ(editor.Data(), original);
}

// Apply stores what the pages show; a Cancel after it keeps that and drops
// only what came after: the sheet counts as accepted with the Apply's page.
TEST_F(PageSheetTest, CancelAfterApplyKeepsWhatApplyStored) {
  // Holds the original page with just the beep bit added. The x position typed after the Apply
  // must be missing from the result, which a comparison of the full image proves.
  CTPPageEd expected;
  ASSERT_TRUE(expected.SetData(original.data(), static_cast<DWORD>(original.size())));
  expected.SetAttributes(expected.GetAttributes(kPresetButton) | 1u, kPresetButton);
  EXPECT_TRUE(Run(kPresetButton, [](CTPPageSh* s) {
    s->SetActivePage(kAttributes);
    Click(Item(s, kAttributes, IDC_WA_BEEP));
    s->SendMessage(WM_COMMAND, static_cast<WPARAM>(ID_APPLY_NOW), 0);
    EXPECT_TRUE(s->WasApplied());
    s->SetActivePage(kPosition);
    Type(Item(s, kPosition, IDC_WP_X), "30");
    return IDCANCEL;
  }));
  EXPECT_EQ(editor.Data(), expected.Data());
  // Without an Apply, Cancel is no acceptance.
  ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
  // Changes the same box, but the page is still active when Cancel arrives and nothing was
  // applied.
  EXPECT_FALSE(Run(kPresetButton, [](CTPPageSh* s) {
    Click(Item(s, kAttributes, IDC_WA_BEEP));
    return IDCANCEL;
  }));
}

// Opening a page loads its controls and leaving it can store them, so a value that does not
// survive that round trip shows up as changed bytes. Each object is run with the opening page
// alone and with all pages visited, and both with and without the developer flags, which decide
// which controls are offered.
TEST_F(PageSheetTest, OkWithoutChangesLeavesThePageByteIdentical) {
  for (unsigned tba : {0u, 0x60u}) {
    options.SetTBA(static_cast<int>(tba));
    for (int n = 0; n < kObjectCount; ++n) {
      for (bool visitAll : {false, true}) {
        // Starts each run from the original, so one failure is reported for its own object and
        // does not spread to the next.
        ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
        EXPECT_TRUE(Run(n, [&](CTPPageSh* sheet) {
          if (visitAll)
            for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
          return IDOK;
        })) << "object " << n;
        EXPECT_TRUE(editor.Data() == original) << "object " << n << " TBA " << tba
                                               << (visitAll ? " (all pages seen): " : ": ") << Diff(editor.Data(), original);
      }
    }
  }
}

// One row of the table below: act works the sheet's controls as a user would, expect makes the
// same change with the editor's own calls on a second copy.
struct ChangeCase {
  const char* name;
  int n;
  std::function<void(CTPPageSh*)> act;
  std::function<void(CTPPageEd&)> expect;
};

// Reads the 32 bytes of function data, changes one decoded field and encodes them again over the
// same buffer. The layout depends on the function, so the number passed in must be the one the
// widget has; a wrong one would decode other fields.
std::vector<BYTE> FunctionDataWith(const CTPPageEd& ed, int n, int function,
                                   const std::function<void(CTPWidgetFuncData&)>& change) {
  BYTE data[32] = {};
  ed.GetFunctionData(data, n);
  CTPWidgetFuncData fd;
  fd.FromBytes(data, function);
  change(fd);
  fd.ToBytes(data, function);
  return std::vector<BYTE>(data, data + 32);
}

// Compares whole page images, so a control that also touches a neighbouring field fails even when
// its own field is right. Style expectations clear the old bits with a mask before setting the new
// ones; plain OR would mix both values, for example 0x10 and 0x20 in the border bits 0x30.
TEST_F(PageSheetTest, EachControlChangesOnlyItsOwnField) {
  const std::vector<ChangeCase> cases = {
      {"ignore this page", kPage, [](CTPPageSh* s) { Click(Item(s, kPageGeneral, IDC_PG_IGNORE)); },
       [](CTPPageEd& e) { e.SetAttributes(e.GetAttributes(0) | 0x80000000u, 0); }},
      {"beep on background off", kPage, [](CTPPageSh* s) { Click(Item(s, kPageGeneral, IDC_PG_BEEP)); },
       [](CTPPageEd& e) { e.SetAttributes(e.GetAttributes(0) & ~1u, 0); }},
      {"page title", kPage, [](CTPPageSh* s) { Type(Item(s, kPageGeneral, IDC_PG_TITLE), "Lobby 2"); },
       [](CTPPageEd& e) { e.SetText("Lobby 2", 0); }},
      {"group 2", kPage, [](CTPPageSh* s) { Click(Item(s, kPageSecurity, IDC_PG_GROUP1 + 1)); },
       [](CTPPageEd& e) { e.SetPageRights(e.GetPageRights() | 2u); }},
      {"page backdrop picked", kPage, [](CTPPageSh* s) { PickList(Item(s, kPageBackdrop, IDC_BD_LIST0), 0); },
       [](CTPPageEd& e) { e.SetBackdropName("ARROWUP_BMP_", 0, 0); }},
      {"no page backdrop", kPage, [](CTPPageSh* s) { Click(Item(s, kPageBackdrop, IDC_BD_NONE0)); },
       [](CTPPageEd& e) { e.SetBackdropName("", 0, 0); }},
      {"widget title", kPresetButton, [](CTPPageSh* s) { Type(Item(s, kGeneral, IDC_WG_TITLE), "Lamps"); },
       [](CTPPageEd& e) { e.SetText("Lamps", kPresetButton); }},
      {"hide title", kPresetButton, [](CTPPageSh* s) { Click(Item(s, kGeneral, IDC_WG_HIDE)); },
       [](CTPPageEd& e) { e.SetStyle((e.GetStyle(kPresetButton) & ~0xFu) | 3u, kPresetButton); }},
      {"title right, bottom", kPresetButton,
       [](CTPPageSh* s) {
         // Both combos are set to entry 2. In the style's low four bits right is 2 and bottom is
         // 8, so the two together give 0xA.
         PickCombo(Item(s, kGeneral, IDC_WG_HALIGN), 2);
         PickCombo(Item(s, kGeneral, IDC_WG_VALIGN), 2);
       },
       [](CTPPageEd& e) { e.SetStyle((e.GetStyle(kPresetButton) & ~0xFu) | 2u | 8u, kPresetButton); }},
      {"system font for the text", kText, [](CTPPageSh* s) { Click(Item(s, kGeneral, IDC_WG_DEFAULT_FONT)); },
       [](CTPPageEd& e) { e.SetFontId(1, kText); }},
      {"panel font for the button", kPresetButton,
       [](CTPPageSh* s) {
         // The default-font box is switched off before a panel font is picked. Entry 0 of the
         // combo is stored as font id 2; id 1 is what the box itself stands for, as the case
         // before shows.
         Click(Item(s, kGeneral, IDC_WG_DEFAULT_FONT));
         PickCombo(Item(s, kGeneral, IDC_WG_FONT), 0);
       },
       [](CTPPageEd& e) { e.SetFontId(2, kPresetButton); }},
      {"x position", kPresetButton, [](CTPPageSh* s) { Type(Item(s, kPosition, IDC_WP_X), "30"); },
       [](CTPPageEd& e) { e.SetObjectRect(CRect(30, 20, 110, 50), kPresetButton); }},
      {"slider height 10 is 30", kSlider, [](CTPPageSh* s) { Type(Item(s, kPosition, IDC_WP_H), "10"); },
       [](CTPPageEd& e) { e.SetObjectRect(CRect(280, 60, 300, 90), kSlider); }},
      {"border double", kPresetButton, [](CTPPageSh* s) { PickCombo(Item(s, kStyle, IDC_WS_BORDER), 2); },
       [](CTPPageEd& e) { e.SetStyle((e.GetStyle(kPresetButton) & ~0x30u) | 0x10u, kPresetButton); }},
      {"fill black", kPresetButton, [](CTPPageSh* s) { PickCombo(Item(s, kStyle, IDC_WS_FILL), 2); },
       [](CTPPageEd& e) { e.SetStyle((e.GetStyle(kPresetButton) & ~0xC0u) | 0x80u, kPresetButton); }},
      {"value as percent", kSlider, [](CTPPageSh* s) { PickCombo(Item(s, kStyle, IDC_WS_VALUE), 1); },
       [](CTPPageEd& e) { e.SetStyle((e.GetStyle(kSlider) & ~0x50100u) | 0x10100u, kSlider); }},
      {"beep", kPresetButton, [](CTPPageSh* s) { Click(Item(s, kAttributes, IDC_WA_BEEP)); },
       [](CTPPageEd& e) { e.SetAttributes(e.GetAttributes(kPresetButton) | 1u, kPresetButton); }},
      {"ignore", kPresetButton, [](CTPPageSh* s) { Click(Item(s, kAttributes, IDC_WA_IGNORE)); },
       [](CTPPageEd& e) { e.SetAttributes(e.GetAttributes(kPresetButton) | 0x80000000u, kPresetButton); }},
      {"bound to the slider", kPresetButton,
       [](CTPPageSh* s) {
         // The "not bound" box is cleared first, then the slider's entry is found by its widget
         // index, which need not be its place in the list.
         Click(Item(s, kBinding, IDC_WB_NOT_BOUND));
         HWND list = Item(s, kBinding, IDC_WB_LIST);
         PickList(list, FindListEntry(list, kSlider));
       },
       [](CTPPageEd& e) { e.SetBinding(kSlider, kPresetButton); }},
      {"not bound", kBoundButton, [](CTPPageSh* s) { Click(Item(s, kBinding, IDC_WB_NOT_BOUND)); },
       [](CTPPageEd& e) { e.SetBinding(255, kBoundButton); }},
      {"goto start page", kPresetButton,
       [](CTPPageSh* s) {
         // The goto picker belongs to the page's window, so the page has to be active before the
         // picker is used.
         s->SetActivePage(kGoto);
         static_cast<CTPWidgGoto*>(s->GetPage(kGoto))->Picker().SelectPage(0);
       },
       [](CTPPageEd& e) { e.SetGotoCode(0, kPresetButton); }},
      {"preset panel area", kV2Button, [](CTPPageSh* s) { Type(Item(s, kGoto, IDC_WGO_EDIT_FIRST), "9"); },
       [](CTPPageEd& e) {
         // A version-2 button keeps its goto in a special target. It is read, changed in one field
         // and written back, so the other fields stay as they are.
         CTPSpecialTarget t;
         e.GetSpecialTarget(&t, kV2Button);
         t.area = 9;
         e.SetSpecialTarget(&t, kV2Button);
       }},
      {"goto page 2 on version 2", kV2Button,
       [](CTPPageSh* s) {
         s->SetActivePage(kGoto);
         static_cast<CTPWidgGoto*>(s->GetPage(kGoto))->Picker().SelectPage(2);
       },
       [](CTPPageEd& e) {
         CTPSpecialTarget t;
         e.GetSpecialTarget(&t, kV2Button);
         t.code = 2;
         e.SetSpecialTarget(&t, kV2Button);
       }},
      {"preset 4", kPresetButton, [](CTPPageSh* s) { Type(Item(s, kFunction, IDC_WF_EDITS[4]), "4"); },
       [](CTPPageEd& e) {
         auto data = FunctionDataWith(e, kPresetButton, 1, [](CTPWidgetFuncData& fd) { fd.m_nPreset = 4; });
         e.SetFunctionData(data.data(), kPresetButton);
       }},
      // Clearing "Disable" gives the base link area just below the area (5).
      {"base link area enabled", kPresetButton, [](CTPPageSh* s) { Click(Item(s, kFunction, IDC_WF_DISABLE)); },
       [](CTPPageEd& e) {
         auto data = FunctionDataWith(e, kPresetButton, 1, [](CTPWidgetFuncData& fd) { fd.m_nBaseLinkArea = 4; });
         e.SetFunctionData(data.data(), kPresetButton);
       }},
      {"preset fade 1:20.30", kPresetButton, [](CTPPageSh* s) { Type(Item(s, kFunction, IDC_WF_EDITS[2]), "1:20.30"); },
       [](CTPPageEd& e) {
         // The field counts milliseconds: 1:20.30 is 60 + 20 = 80 seconds and 0.30 more, which
         // makes 80300.
         auto data = FunctionDataWith(e, kPresetButton, 1, [](CTPWidgetFuncData& fd) { fd.m_nFade = 80300; });
         e.SetFunctionData(data.data(), kPresetButton);
       }},
      {"level 100 %", kSlider, [](CTPPageSh* s) { Type(Item(s, 5, IDC_WF_EDITS[5]), "100"); },
       [](CTPPageEd& e) {
         // This level is stored upside down, as 255 minus the level. 100 % is level 254, so the
         // byte becomes 1.
         auto data = FunctionDataWith(e, kSlider, 2, [](CTPWidgetFuncData& fd) { fd.m_nLevel = 255 - 254; });
         e.SetFunctionData(data.data(), kSlider);
       }},
      {"message byte", kMessageButton, [](CTPPageSh* s) { Type(Item(s, kFunction, IDC_WF_MESSAGE_FIRST + 2), "32"); },
       [](CTPPageEd& e) {
         // The byte fields show hex at first, so the typed "32" means 0x32, which is 50.
         auto data = FunctionDataWith(e, kMessageButton, 3, [](CTPWidgetFuncData& fd) { fd.m_message[2] = 0x32; });
         e.SetFunctionData(data.data(), kMessageButton);
       }},
      {"pause task", kTaskButton, [](CTPPageSh* s) { Click(Item(s, kFunction, IDC_WF_RADIO3)); },
       [](CTPPageEd& e) {
         // The task function counts from 0, so the third radio button stores 2.
         auto data = FunctionDataWith(e, kTaskButton, 4, [](CTPWidgetFuncData& fd) { fd.m_nTaskFunction = 2; });
         e.SetFunctionData(data.data(), kTaskButton);
       }},
      {"event 13", kEventButton, [](CTPPageSh* s) { Type(Item(s, kFunction, IDC_WF_EDITS[4]), "13"); },
       [](CTPPageEd& e) {
         auto data = FunctionDataWith(e, kEventButton, 5, [](CTPWidgetFuncData& fd) { fd.m_nEventNumber = 13; });
         e.SetFunctionData(data.data(), kEventButton);
       }},
      {"area link join", kAreaLinkButton, [](CTPPageSh* s) { Type(Item(s, kFunction, IDC_WF_EDITS[1]), "7"); },
       [](CTPPageEd& e) {
         // Reads the whole record before changing the join, so that area, base, mask and direction
         // are written back unchanged.
         CTPPageObALink link;
         e.GetAreaLink(&link, kAreaLinkButton);
         link.SetJoin(7);
         e.SetAreaLink(&link, kAreaLinkButton);
       }},
      {"one touch off preset", kOneTouchButton, [](CTPPageSh* s) { Type(Item(s, kFunction, IDC_WF_EDITS[6]), "6"); },
       [](CTPPageEd& e) {
         CTPPageObOT touch;
         e.GetOneTouch(&touch, kOneTouchButton);
         touch.SetOffPreset(6);
         e.SetOneTouch(&touch, kOneTouchButton);
       }},
      {"slider max level 90 %", kV2Slider, [](CTPPageSh* s) { Type(Item(s, 5, IDC_WF_EDITS[6]), "90"); },
       [](CTPPageEd& e) {
         CTPPageObFunc action;
         e.GetAction(&action, kV2Slider);
         // The slider's maximum is stored as the level itself, without the 255-minus step used for
         // m_nLevel above.
         action.m_sliderMaxLevel = static_cast<BYTE>(PercentToLevel(90));
         e.SetAction(&action, kV2Slider);
       }},
      {"log off", kPresetButton,
       [](CTPPageSh* s) {
         HWND list = Item(s, kFunction, IDC_WF_LIST);
         PickList(list, FindListEntry(list, kFuncLogOff));
       },
       [](CTPPageEd& e) { e.SetFunctionNumber(kFuncLogOff, kPresetButton); }},
  };
  for (const ChangeCase& c : cases) {
    ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
    EXPECT_TRUE(Run(c.n, [&](CTPPageSh* sheet) {
      c.act(sheet);
      return IDOK;
    })) << c.name;
    CTPPageEd expected;
    // Takes over the file the editor works on, whose bytes the sheet has already changed. The next
    // call puts the original bytes back, so the expectation starts from the same state as the
    // sheet did.
    ASSERT_TRUE(expected.SetFile(&editor));
    ASSERT_TRUE(expected.SetData(original.data(), static_cast<DWORD>(original.size())));
    c.expect(expected);
    // Guards the table itself: if a case expected the value that is already there, a control that
    // does nothing would pass.
    EXPECT_NE(expected.Data(), original) << c.name << ": the expectation changes nothing";
    EXPECT_TRUE(editor.Data() == expected.Data()) << c.name << ": " << Diff(editor.Data(), expected.Data());
  }
}

TEST_F(PageSheetTest, RememberedTabsOpenWhenInRange) {
  // Page sheet: PgTab below 3 opens that page; 5 is ignored.
  options.SetPageSheetTab(2);
  // The page sheet has three pages, 0 to 2, so 2 is the highest tab that can be remembered for it.
  Run(kPage, [](CTPPageSh*) { return IDCANCEL; });
  EXPECT_EQ(active, 2);
  options.SetPageSheetTab(5);
  Run(kPage, [](CTPPageSh*) { return IDCANCEL; });
  EXPECT_EQ(active, 0);
  // The last active page is remembered when the sheet ends.
  Run(kPage, [](CTPPageSh* s) {
    s->SetActivePage(kPageSecurity);
    return IDCANCEL;
  });
  EXPECT_EQ(options.GetPageSheetTab(), kPageSecurity);

  // Widget sheet: a tab of 6 is beyond a text widget's three pages.
  options.SetWidgetSheetTab(6);
  Run(kText, [](CTPPageSh*) { return IDCANCEL; });
  EXPECT_EQ(active, 0);
  // Set again, because a sheet remembers its active page when it ends and the text widget's run
  // has just replaced the 6. The button's seven pages go up to index 6, so here the tab is in
  // range.
  options.SetWidgetSheetTab(6);
  Run(kPresetButton, [](CTPPageSh*) { return IDCANCEL; });
  EXPECT_EQ(active, 6);
}

// ListedFunctions fills the caller's array and gives the number of entries; the longest list here
// has 11, so 12 places are enough. With the flag set a slider is offered 11 alone, and a button's
// list leaves out 7 and 8.
TEST_F(PageSheetTest, FunctionListDependsOnKindAndForm) {
  int list[12];
  int count = 0;
  CTPWidgFunction::ListedFunctions(kKindSlider, true, list, &count);
  EXPECT_EQ(std::vector<int>(list, list + count), std::vector<int>{11});
  CTPWidgFunction::ListedFunctions(kKindSlider, false, list, &count);
  EXPECT_EQ(std::vector<int>(list, list + count), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  CTPWidgFunction::ListedFunctions(kKindButton, true, list, &count);
  EXPECT_EQ(std::vector<int>(list, list + count), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9, 10}));
}

// The mask counts down from the base: bit 31 is base + 1 and bit 0 is base + 32, so an area is
// base + 32 - bit. With base 10 the two bits used here are areas 11 and 42. The wording changes
// with the number of areas and with the direction.
TEST_F(PageSheetTest, AreaLinkSummaryWordings) {
  CTPPageObALink link;
  link.SetArea(5);
  link.SetBaseLinkArea(10);
  link.SetOneWay(false);
  link.SetLinkMask(0);
  EXPECT_STREQ(CTPWidgFunction::AreaLinkSummary(link),
               "No linking enabled\nUse \"Edit Settings\"\nbutton to add linked areas");
  link.SetLinkMask(0x80000000u);
  EXPECT_STREQ(CTPWidgFunction::AreaLinkSummary(link), "Linking area 5 to\n1 area, 2 way\nIt is 11");
  link.SetLinkMask(0x80000001u);
  link.SetOneWay(true);
  EXPECT_STREQ(CTPWidgFunction::AreaLinkSummary(link), "Linking area 5 to\n2 areas, 1 way\nThey are 11, 42");
}

TEST_F(PageSheetTest, BackdropPageFollowsTheFunctionOfAVersion1Button) {
  // Area link and one touch bring the Backdrop page to a version-1 button;
  // another function takes it out again and drops the normal backdrop name,
  // which merely opening the page leaves alone.
  ASSERT_TRUE(editor.SetBackdropName("ARROWUP_BMP_", kPresetButton, 0));
  // The sheet opens with seven pages although a backdrop name is stored, because the function
  // decides about the page and not the name.
  Run(kPresetButton, [](CTPPageSh* s) {
    EXPECT_EQ(s->GetPageCount(), 7);
    HWND list = Item(s, kFunction, IDC_WF_LIST);
    EXPECT_EQ(PageOf<CTPPageBackdrop>(s), -1);
    PickList(list, FindListEntry(list, kFuncAreaLink));
    EXPECT_EQ(s->GetPageCount(), 8);
    EXPECT_EQ(PageOf<CTPPageBackdrop>(s), 7);
    // Going from one of the two functions to the other must keep the page that is there and not
    // add a second one, so the count stays at 8.
    PickList(list, FindListEntry(list, kFuncOneTouch));
    EXPECT_EQ(s->GetPageCount(), 8);
    PickList(list, FindListEntry(list, kFuncPreset));
    EXPECT_EQ(s->GetPageCount(), 7);
    EXPECT_EQ(PageOf<CTPPageBackdrop>(s), -1);
    return IDCANCEL;
  });
  // The sheet was cancelled, yet the name is gone: taking the page out changes the working copy at
  // once.
  char name[15] = {};
  editor.GetBackdropName(name, kPresetButton, 0);
  EXPECT_STREQ(name, "");
  // Leaving the Function page wrote the function: the working copy keeps it
  // after Cancel.
  ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
  Run(kTaskButton, [](CTPPageSh* s) {
    HWND list = Item(s, kFunction, IDC_WF_LIST);
    PickList(list, FindListEntry(list, kFuncEvent));
    s->SetActivePage(kGeneral);
    return IDCANCEL;
  });
  EXPECT_EQ(editor.GetFunctionNumber(kTaskButton), kFuncEvent);
}

TEST_F(PageSheetTest, LeavingTheFunctionPageSetsTheToggleOnlyForItsOwnFunctions) {
  struct Case {
    int n;
    int function;  // -1: leave the function as it is
    DWORD bit3;
    bool toggleBefore = false;  // bit 3 set before the sheet opens
  };
  // The version-2 toggle button keeps its toggle through an unchanged page,
  // as does a preset button toggled on the Attributes page: the actions carry
  // it. Area link sets it; giving up one touch clears it, and so does a
  // function that has no data of its own (no function, goto page).
  const Case cases[] = {{kV2Button, -1, 0x08},
                        {kPresetButton, kFuncAreaLink, 0x08},
                        {kOneTouchButton, kFuncEvent, 0},
                        {kPresetButton, -1, 0x08, true},
                        {kBoundButton, -1, 0, true},
                        {kPresetButton, kFuncGotoPage, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.function));
    ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
    // Sets the bit through the editor, before the sheet reads the attributes.
    if (c.toggleBefore) ASSERT_TRUE(editor.SetAttributes(editor.GetAttributes(c.n) | 0x08u, c.n));
    Run(c.n, [&](CTPPageSh* s) {
      HWND list = Item(s, kFunction, IDC_WF_LIST);
      if (c.function >= 0) PickList(list, FindListEntry(list, c.function));
      // Leaving the Function page is what stores the function and its toggle; the Cancel after it
      // does not take that back.
      s->SetActivePage(kGeneral);
      return IDCANCEL;
    });
    EXPECT_EQ(editor.GetAttributes(c.n) & 0x08u, c.bit3) << c.n;
  }
}

// The name matches none of the two listed pictures, so nothing is selected and no size is shown.
// On OK the page must not take "no selection" for "no backdrop" and wipe the name; an actual pick
// replaces it.
TEST_F(PageSheetTest, UnmatchedBackdropNameSurvivesUnlessTheUserPicks) {
  ASSERT_TRUE(editor.SetBackdropName("GONE____BMP_", 0, 0));
  const auto before = editor.Data();
  Run(kPage, [](CTPPageSh* s) {
    HWND list = Item(s, kPageBackdrop, IDC_BD_LIST0);
    EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(::GetDlgItem(s->GetPage(kPageBackdrop)->m_hWnd, IDC_BD_SIZE0)), "");
    return IDOK;
  });
  EXPECT_EQ(editor.Data(), before);
  Run(kPage, [](CTPPageSh* s) {
    PickList(Item(s, kPageBackdrop, IDC_BD_LIST0), 1);
    EXPECT_EQ(Text(::GetDlgItem(s->GetPage(kPageBackdrop)->m_hWnd, IDC_BD_SIZE0)), "Width=120, Height=60");
    return IDOK;
  });
  char name[15] = {};
  editor.GetBackdropName(name, 0, 0);
  EXPECT_STREQ(name, "BACKDRP1BMP_");
}

TEST_F(PageSheetTest, AttributesTheUserIsNotOfferedKeepTheirValues) {
  // Without the developer flags Toggle and protocol are not offered: the
  // area link's toggle (bit 3) and a protocol bit survive the page.
  options.SetTBA(0);
  // Adds protocol bit 0x10 to the toggle 0x08 that the area link already has, so two settings
  // without visible controls are at stake.
  ASSERT_TRUE(editor.SetAttributes(editor.GetAttributes(kAreaLinkButton) | 0x10u, kAreaLinkButton));
  const DWORD before = editor.GetAttributes(kAreaLinkButton);
  Run(kAreaLinkButton, [](CTPPageSh* s) {
    Click(Item(s, kAttributes, IDC_WA_BEEP));
    EXPECT_FALSE(::IsWindowVisible(Item(s, kAttributes, IDC_WA_TOGGLE)));
    return IDOK;
  });
  // The beep click proves that the page did write the attributes; the two hidden bits came through
  // that write.
  EXPECT_EQ(editor.GetAttributes(kAreaLinkButton), before | 1u);
  // With them the boxes decide.
  options.SetTBA(0x60);
  Run(kAreaLinkButton, [](CTPPageSh* s) {
    // Both boxes start ticked, so one click each clears them: 0x08 and 0x10 together are the 0x18
    // checked below.
    Click(Item(s, kAttributes, IDC_WA_TOGGLE));
    Click(Item(s, kAttributes, IDC_WA_VARNET1));
    return IDOK;
  });
  EXPECT_EQ(editor.GetAttributes(kAreaLinkButton) & 0x18u, 0u);
}

TEST_F(PageSheetTest, NewPageWithATakenNumberAsksBeforeReplacing) {
  // Device code and box say where the new page belongs, and with that which numbers are taken.
  CDeviceInfo owner;
  owner.m_nDeviceCode = kCode;
  owner.m_nBox = kBox;
  // The proposal is the first free number.
  int step = 0;
  SetModalIdleHook([&](CWnd* d) {
    auto* sheet = dynamic_cast<CTPPageSh*>(d);
    // The hook can fire again while the sheet is closing; step keeps the typing and the OK to one
    // time.
    if (!sheet || step > 0) return;
    step = 1;
    EXPECT_EQ(Text(Item(sheet, kPageGeneral, IDC_PG_NUMBER)), "3");
    EXPECT_TRUE(::IsWindowEnabled(Item(sheet, kPageGeneral, IDC_PG_NUMBER)));
    Type(Item(sheet, kPageGeneral, IDC_PG_TITLE), "Fresh");
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  auto file = CTPPageSh::NewPageProperties(owner);
  ASSERT_TRUE(file);
  EXPECT_STREQ(file->GetName(), "PAGE0003PAG_");
  // A free number raises no question.
  EXPECT_EQ(boxes.Count(), 0u);
  CTPPageEd fresh;
  fresh.SetFile(file.get());
  CString title;
  fresh.GetText(&title, 0);
  EXPECT_STREQ(title, "Fresh");

  // Number 2 is taken: "No" keeps the sheet open, "Yes" replaces.
  for (int answer : {IDNO, IDYES}) {
    step = 0;
    boxes.Clear();
    boxes.Answer({answer});
    bool stillOpen = false;
    // Works in two steps. The first call types the taken number and presses OK, which brings up
    // the question. If the answer was No, the sheet is still there at the next call, which notes
    // it and cancels. After a Yes the sheet is closed and the second step is not needed.
    SetModalIdleHook([&](CWnd* d) {
      auto* sheet = dynamic_cast<CTPPageSh*>(d);
      if (!sheet) return;
      if (step == 0) {
        step = 1;
        Type(Item(sheet, kPageGeneral, IDC_PG_NUMBER), "2");
        d->SendMessage(WM_COMMAND, IDOK, 0);
      } else if (step == 1) {
        step = 2;
        stillOpen = true;
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
      }
    });
    auto replaced = CTPPageSh::NewPageProperties(owner);
    // One question for either answer; the Cancel after a No must not ask again.
    EXPECT_EQ(boxes.Count(), 1u);
    if (answer == IDNO) {
      EXPECT_TRUE(stillOpen);
      EXPECT_FALSE(replaced);
    } else {
      ASSERT_TRUE(replaced);
      EXPECT_STREQ(replaced->GetName(), "PAGE0002PAG_");
    }
  }
}

TEST_F(PageSheetTest, AreaLinkDialogListsAndMask) {
  // Area 10, base 9, mask bits 31, 29 and 0: areas 10 (never offered), 12 and 41.
  int stage = 0;
  SetModalIdleHook([&](CWnd* d) {
    auto* dialog = dynamic_cast<CTPWidgAreaLink*>(d);
    if (!dialog || stage > 0) return;
    stage = 1;
    EXPECT_FALSE(dialog->AvailableList().HasArea(10));
    EXPECT_FALSE(dialog->LinkedList().HasArea(10));
    EXPECT_TRUE(dialog->LinkedList().HasArea(12));
    EXPECT_TRUE(dialog->LinkedList().HasArea(41));
    // Base 9 reaches 32 areas, 10 to 41. Area 10 is the link's own and 12 and 41 are already
    // linked, which leaves 29.
    EXPECT_EQ(dialog->AvailableList().GetItemCount(), 29);
    // Link 33 too, then take 12 away.
    dialog->AvailableList().ClearSelection();
    dialog->AvailableList().SelectArea(33);
    ::SendMessage(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AL_ADD, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, IDC_AL_ADD)));
    dialog->LinkedList().ClearSelection();
    dialog->LinkedList().SelectArea(12);
    ::SendMessage(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AL_REMOVE, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, IDC_AL_REMOVE)));
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  // The dialog is used on its own, without the sheet, so it has to be told the editor and the
  // widget before DoModal.
  CTPWidgAreaLink dialog;
  dialog.SetPageEd(&editor);
  dialog.SetObjectIndex(kAreaLinkButton);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  SetModalIdleHook(nullptr);
  CTPPageObALink link;
  ASSERT_TRUE(editor.GetAreaLink(&link, kAreaLinkButton));
  // 33 is bit 31 - 23 = 8; 41 is bit 0; 12 is gone.
  // Bit 31 was the area itself, which is never linked.
  EXPECT_EQ(link.GetLinkMask(), (1u << 8) | 1u);
  EXPECT_EQ(editor.GetFunctionNumber(kAreaLinkButton), kFuncAreaLink);

  // From base 10, area 11 is bit 31, 42 is bit 0 and 12 is bit 30. Area 5 lies below the base, has
  // no bit and is left out without an error.
  const int areas[] = {11, 42, 5, 12};
  EXPECT_EQ(CTPWidgAreaLink::BuildMask(areas, 4, 10), 0x80000000u | 1u | (1u << 30));
  EXPECT_EQ(CTPWidgAreaLink::BuildMask(areas, 0, 10), 0u);
}

TEST_F(PageSheetTest, AreaLinkDisableAndHiddenLists) {
  struct Case {
    int base, area;
    bool click;
    // Whether the available list is visible after the click, if there was one.
    bool listsShown;
    int storedBase;
  };
  // Ticking Disable stores no base; clearing it with area 0 gives base 0;
  // base 65520 hides the lists although Disable is clear.
  const Case cases[] = {{9, 10, true, false, 0xFFFF}, {0xFFFF, 0, true, true, 0}, {65520, 65530, false, false, 65520}};
  for (const Case& c : cases) {
    CTPPageObALink link;
    editor.GetAreaLink(&link, kAreaLinkButton);
    link.SetBaseLinkArea(c.base);
    link.SetArea(c.area);
    ASSERT_TRUE(editor.SetAreaLink(&link, kAreaLinkButton));
    editor.GetAreaLink(&link, kAreaLinkButton);
    // Makes sure the editor stored the base as given; otherwise the dialog would be tested on
    // another value than the table says.
    ASSERT_EQ(link.GetBaseLinkArea(), c.base);
    bool shown = false;
    SetModalIdleHook([&](CWnd* d) {
      auto* dialog = dynamic_cast<CTPWidgAreaLink*>(d);
      if (!dialog) return;
      // The click toggles the box. It ticks Disable for base 9, and clears it for 0xFFFF, the
      // value that means no base link area.
      if (c.click) ::SendMessage(::GetDlgItem(dialog->m_hWnd, IDC_AL_DISABLE), BM_CLICK, 0, 0);
      // Must be read before the OK below, which ends the dialog and its controls.
      shown = ::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, IDC_AL_AVAILABLE));
      d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CTPWidgAreaLink dialog;
    dialog.SetPageEd(&editor);
    dialog.SetObjectIndex(kAreaLinkButton);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetModalIdleHook(nullptr);
    EXPECT_EQ(shown, c.listsShown) << c.base;
    editor.GetAreaLink(&link, kAreaLinkButton);
    EXPECT_EQ(link.GetBaseLinkArea(), c.storedBase) << c.base;
  }
}

TEST_F(PageSheetTest, InsertCharacterRunsOnAtTheCaret) {
  Run(kText, [](CTPPageSh* s) {
    HWND title = Item(s, kGeneral, IDC_WG_TITLE);
    Type(title, "");
    auto* general = dynamic_cast<CTPWidgGeneral*>(s->GetPage(kGeneral));
    EXPECT_TRUE(::IsWindowVisible(Item(s, kGeneral, IDC_WG_CHARS)));
    // The character list starts with the blank, character 32, so 'A' (65) is in row 33.
    const int row = 'A' - 32;
    general->CharList().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(general->CharList().GetSelectedChar(), 'A');
    // Called twice without touching the caret: the first call has to leave it behind the new
    // character. With the caret back at the start two equal letters would still read "AA", so what
    // is checked here is that the second does not replace the first.
    general->InsertCharacter();
    general->InsertCharacter();
    EXPECT_EQ(Text(title), "AA");
    return IDOK;
  });
  CString title;
  editor.GetText(&title, kText);
  EXPECT_STREQ(title, "AA");
}

TEST_F(PageSheetTest, HideTitleLosesTheAlignment) {
  // The button's title is left-aligned; hiding it and showing it again
  // writes "Center".
  Run(kPresetButton, [](CTPPageSh* s) {
    // Hiding has no bit of its own: it is the value 3 in the style's four alignment bits, so
    // storing it overwrites the alignment.
    Click(Item(s, kGeneral, IDC_WG_HIDE));
    EXPECT_FALSE(::IsWindowEnabled(Item(s, kGeneral, IDC_WG_HALIGN)));
    // Going to another page and back makes the sheet store the hidden title and load it again.
    // After that the old alignment is no longer known, and the combo shows entry 0.
    s->SetActivePage(kPosition);
    s->SetActivePage(kGeneral);
    EXPECT_EQ(::SendMessage(Item(s, kGeneral, IDC_WG_HALIGN), CB_GETCURSEL, 0, 0), 0);
    Click(Item(s, kGeneral, IDC_WG_HIDE));
    return IDOK;
  });
  // Both alignments are 0, the centre, and no longer the left alignment the title started with.
  EXPECT_EQ(editor.GetStyle(kPresetButton) & 0xFu, 0u);
}

TEST_F(PageSheetTest, ReleaseActionKeepsTheTwoActionsApart) {
  Run(kV2Button, [](CTPPageSh* s) {
    HWND list = Item(s, kFunction, IDC_WF_LIST);
    EXPECT_TRUE(::IsWindowVisible(Item(s, kFunction, IDC_WF_RELEASE)));
    // The button switches the same controls between the press action and the release action, so
    // list and the edits below now belong to the second one.
    Click(Item(s, kFunction, IDC_WF_RELEASE));
    // The release action has no function yet.
    EXPECT_EQ(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(::SendMessage(list, LB_GETCURSEL, 0, 0)), 0),
              kFuncNone);
    PickList(list, FindListEntry(list, kFuncPreset));
    Type(Item(s, kFunction, IDC_WF_EDITS[4]), "9");
    Click(Item(s, kFunction, IDC_WF_RELEASE));
    // Back on the press action the edit must show its own preset 6, not the 9 just typed for the
    // release.
    EXPECT_EQ(Text(Item(s, kFunction, IDC_WF_EDITS[4])), "6");
    return IDOK;
  });
  CTPPageObFunc first, second;
  ASSERT_TRUE(editor.GetAction(&first, kV2Button));
  ASSERT_TRUE(editor.GetSecondAction(&second, kV2Button));
  EXPECT_EQ(first.m_code, kFuncPreset);
  EXPECT_EQ(first.m_preset, 6);
  EXPECT_EQ(second.m_code, kFuncPreset);
  EXPECT_EQ(second.m_preset, 9);
}

TEST_F(PageSheetTest, AnAreaLinkTurnedIntoActionsKeepsBothActionsSetOnTheVisit) {
  // The area-link (and the one-touch) button takes a press and a release
  // action; whichever of the two is shown when the sheet is accepted, both
  // are stored, and the toggle of the area link or one touch goes with it.
  struct Case {
    int n;
    bool endOnRelease;
  };
  for (const Case& c : {Case{kAreaLinkButton, false}, Case{kAreaLinkButton, true}, Case{kOneTouchButton, false}}) {
    const int n = c.n;
    const bool endOnRelease = c.endOnRelease;
    SCOPED_TRACE(std::to_string(n) + (endOnRelease ? " ending on the release action" : ""));
    ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
    ASSERT_TRUE(editor.IsV2Object(n));
    Run(n, [&](CTPPageSh* s) {
      HWND list = Item(s, kFunction, IDC_WF_LIST);
      PickList(list, FindListEntry(list, kFuncPreset));
      Type(Item(s, kFunction, IDC_WF_EDITS[4]), "7");
      Click(Item(s, kFunction, IDC_WF_RELEASE));
      // The edits change their meaning with the function: edit 4 held the preset above and takes
      // the channel here, and edit 5 takes the level in percent.
      PickList(list, FindListEntry(list, kFuncChannelLevel));
      Type(Item(s, kFunction, IDC_WF_EDITS[4]), "5");
      Type(Item(s, kFunction, IDC_WF_EDITS[5]), "40");
      // Switches back to the press action, so the sheet is accepted with that one showing;
      // otherwise the release action is on display at OK.
      if (!endOnRelease) Click(Item(s, kFunction, IDC_WF_RELEASE));
      return IDOK;
    });
    CTPPageObFunc first, second;
    ASSERT_TRUE(editor.GetAction(&first, n));
    ASSERT_TRUE(editor.GetSecondAction(&second, n));
    EXPECT_EQ(first.m_code, kFuncPreset);
    EXPECT_EQ(first.m_preset, 7);
    EXPECT_EQ(second.m_code, kFuncChannelLevel);
    EXPECT_EQ(second.m_channel, 5);
    // The action keeps its level as 255 minus the value, so it is turned round before the
    // conversion to percent.
    EXPECT_EQ(LevelToPercent(255 - second.m_level), 40);
    // The widget's function number follows the press action, even when the release action was the
    // last one shown.
    EXPECT_EQ(editor.GetFunctionNumber(n), kFuncPreset);
    EXPECT_EQ(editor.GetAttributes(n) & 0x08u, 0u);
  }
}

TEST_F(PageSheetTest, TheToggleSetOnTheAttributesPageSurvivesTheFunctionPage) {
  // The Function page does not offer the toggle: what the Attributes page
  // made of it stays, though the Function page stores its action after.
  options.SetTBA(0x20);
  for (bool toggle : {false, true}) {
    SCOPED_TRACE(toggle);
    ASSERT_TRUE(editor.SetData(original.data(), static_cast<DWORD>(original.size())));
    ASSERT_EQ(editor.GetAttributes(kV2Button) & 0x08u, 0x08u);
    // The widget starts with the toggle set. For the second round it is removed here, so that the
    // same click sets it instead of clearing it.
    if (toggle) ASSERT_TRUE(editor.SetAttributes(editor.GetAttributes(kV2Button) & ~0x08u, kV2Button));
    Run(kV2Button, [&](CTPPageSh* s) {
      Click(Item(s, kAttributes, IDC_WA_TOGGLE));
      // Fetching this edit leaves the Attributes page, so the toggle is stored before the Function
      // page stores its action.
      Type(Item(s, kFunction, IDC_WF_EDITS[4]), "8");
      return IDOK;
    });
    CTPPageObFunc first;
    ASSERT_TRUE(editor.GetAction(&first, kV2Button));
    EXPECT_EQ(first.m_preset, 8);
    EXPECT_EQ(editor.GetAttributes(kV2Button) & 0x08u, toggle ? 0x08u : 0u);
  }
}

TEST_F(PageSheetTest, AreaLinkPageShowsTheStoredBaseLinkAreaAndKeepsIt) {
  // Area 4 linked to areas 11 and 42 through base link area 10, as the
  // settings dialog lets it be: the page names the same base as its summary,
  // and an unchanged OK keeps the record.
  CTPPageObALink link;
  ASSERT_TRUE(editor.GetAreaLink(&link, kAreaLinkButton));
  link.SetArea(4);
  link.SetBaseLinkArea(10);
  // With base 10, bit 31 is area 11 and bit 0 is area 42, the two areas the summary is checked
  // for.
  link.SetLinkMask(0x80000001u);
  ASSERT_TRUE(editor.SetAreaLink(&link, kAreaLinkButton));
  const std::vector<BYTE> before = editor.Data();
  std::string base, summary;
  EXPECT_TRUE(Run(kAreaLinkButton, [&](CTPPageSh* s) {
    base = Text(Item(s, kFunction, IDC_WF_EDITS[3]));
    summary = Text(Item(s, kFunction, IDC_WF_SUMMARY));
    return IDOK;
  }));
  EXPECT_EQ(base, "10");
  EXPECT_NE(summary.find("They are 11, 42"), std::string::npos) << summary;
  // The base stays above the area in the record: showing the page must not pull 10 down below 4.
  EXPECT_EQ(editor.Data(), before) << Diff(editor.Data(), before);
}

TEST_F(PageSheetTest, AOneTouchBaseAboveItsAreaIsShownAndRefusedByNameNotLowered) {
  // The page keeps a one touch's base link area below its area; a stored
  // base above it is shown as stored, and OK names the field instead of
  // storing a lowered one.
  CTPPageObOT touch;
  ASSERT_TRUE(editor.GetOneTouch(&touch, kOneTouchButton));
  touch.SetArea(4);
  touch.SetBaseLinkArea(10);
  ASSERT_TRUE(editor.SetOneTouch(&touch, kOneTouchButton));
  const std::vector<BYTE> before = editor.Data();
  std::string base;
  size_t refusals = 0;
  // The one answer is for the box that reports the refusal.
  boxes.Answer({IDOK});
  EXPECT_FALSE(Run(kOneTouchButton, [&](CTPPageSh* s) {
    base = Text(Item(s, kFunction, IDC_WF_EDITS[3]));
    // OK is sent from inside, because Run acts once and a refused OK leaves the sheet open. The
    // Cancel returned afterwards is what ends it.
    s->SendMessage(WM_COMMAND, IDOK, 0);
    refusals = boxes.Count();
    return IDCANCEL;
  }));
  EXPECT_EQ(base, "10");
  // An ASSERT, because the next line reads the last box and there has to be one.
  ASSERT_EQ(refusals, 1u);
  EXPECT_NE(boxes.Last().text.Find("Base Link Area"), -1) << boxes.Last().text.GetString();
  EXPECT_EQ(editor.Data(), before) << Diff(editor.Data(), before);
}

TEST_F(PageSheetTest, MessageBytesInHexOrDecimal) {
  Run(kMessageButton, [](CTPPageSh* s) {
    HWND first = Item(s, kFunction, IDC_WF_MESSAGE_FIRST);
    // 0x1c is 16 + 12 = 28, so switching the display to decimal below must change the text and not
    // the byte.
    EXPECT_EQ(Text(first), "1c");
    Click(Item(s, kFunction, IDC_WF_HEX));
    EXPECT_EQ(Text(first), "28");
    // A byte that does not read keeps its value.
    Type(Item(s, kFunction, IDC_WF_MESSAGE_FIRST + 1), "300");
    // Decimal is on by now, so this is 17; read as hex it would be 23.
    Type(Item(s, kFunction, IDC_WF_MESSAGE_FIRST + 3), "17");
    return IDOK;
  });
  BYTE data[32] = {};
  editor.GetFunctionData(data, kMessageButton);
  // The message bytes start at offset 4 of the function data, so the second field is data[5] and
  // the fourth is data[7]. The refused 300 leaves 0x01 in place.
  EXPECT_EQ(data[5], 0x01);
  EXPECT_EQ(data[7], 17);
}

TEST_F(PageSheetTest, EditSettingsRunsTheAreaLinkDialogOnTheWidget) {
  bool dialogSeen = false;
  opened = false;
  // This hook serves two windows, which is why Run is not used. The click on the settings button
  // does not return until the dialog has closed, and the dialog's own loop calls the hook in the
  // meantime. The flags are set before acting, so neither part runs twice.
  SetModalIdleHook([&](CWnd* d) {
    if (auto* dialog = dynamic_cast<CTPWidgAreaLink*>(d)) {
      if (dialogSeen) return;
      dialogSeen = true;
      ::SendMessage(::GetDlgItem(dialog->m_hWnd, IDC_AL_ONE_WAY), BM_CLICK, 0, 0);
      d->SendMessage(WM_COMMAND, IDOK, 0);
      return;
    }
    auto* sheet = dynamic_cast<CTPPageSh*>(d);
    if (!sheet || opened) return;
    opened = true;
    Click(Item(sheet, kFunction, IDC_WF_EDIT_SETTINGS));
    // The dialog has stored its change by now, and the page below it must have refreshed its
    // summary.
    EXPECT_NE(Text(Item(sheet, kFunction, IDC_WF_SUMMARY)).find("1 way"), std::string::npos);
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(CTPPageSh::EditWidgetProperties(&editor, kAreaLinkButton));
  SetModalIdleHook(nullptr);
  EXPECT_TRUE(dialogSeen);
  CTPPageObALink link;
  ASSERT_TRUE(editor.GetAreaLink(&link, kAreaLinkButton));
  EXPECT_TRUE(link.IsOneWay());
}

TEST_F(PageSheetTest, AreaSpinStepBoundsTheBaseLinkArea) {
  // Area link with area 10, base 9: stepping the area down to 5 lowers the base to 4.
  Run(kAreaLinkButton, [](CTPPageSh* s) {
    HWND spin = Item(s, kFunction, IDC_WF_SPINS[0]);
    // A spin announces a step with UDN_DELTAPOS before it moves: iPos is the present position and
    // iDelta the step, so 10 and -5 propose 5. The handler has to work from that sum, since the
    // edit still shows the old area.
    NMUPDOWN step{};
    step.hdr.hwndFrom = spin;
    step.hdr.idFrom = IDC_WF_SPINS[0];
    step.hdr.code = UDN_DELTAPOS;
    step.iPos = 10;
    step.iDelta = -5;
    ::SendMessage(::GetParent(spin), WM_NOTIFY, IDC_WF_SPINS[0], reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(Text(Item(s, kFunction, IDC_WF_EDITS[3])), "4");
    return IDCANCEL;
  });
}

TEST_F(PageSheetTest, BaseLinkAreaStepMovesTheLinkedAreasWithIt) {
  // Base 9 links 12 and 41; one step up the lists show 13 and 42, and the
  // stored mask is the same relative to base 10.
  CTPPageObALink before;
  ASSERT_TRUE(editor.GetAreaLink(&before, kAreaLinkButton));
  SetModalIdleHook([&](CWnd* d) {
    auto* dialog = dynamic_cast<CTPWidgAreaLink*>(d);
    if (!dialog) return;
    HWND spin = ::GetDlgItem(dialog->m_hWnd, IDC_AL_BASE_SPIN);
    NMUPDOWN step{};
    step.hdr.hwndFrom = spin;
    step.hdr.idFrom = IDC_AL_BASE_SPIN;
    step.hdr.code = UDN_DELTAPOS;
    // Position 9 and a step of 1 propose base 10.
    step.iPos = 9;
    step.iDelta = 1;
    ::SendMessage(dialog->m_hWnd, WM_NOTIFY, IDC_AL_BASE_SPIN, reinterpret_cast<LPARAM>(&step));
    // The control then takes the position it proposed.
    ::SetWindowText(::GetDlgItem(dialog->m_hWnd, IDC_AL_BASE), "10");
    EXPECT_TRUE(dialog->LinkedList().HasArea(13));
    EXPECT_TRUE(dialog->LinkedList().HasArea(42));
    // Area 12 would be bit 30 from base 10, and that bit is not set. If the areas stayed in place
    // and the mask moved instead, 12 would still be listed here.
    EXPECT_FALSE(dialog->LinkedList().HasArea(12));
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  CTPWidgAreaLink dialog;
  dialog.SetPageEd(&editor);
  dialog.SetObjectIndex(kAreaLinkButton);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  SetModalIdleHook(nullptr);
  CTPPageObALink after;
  ASSERT_TRUE(editor.GetAreaLink(&after, kAreaLinkButton));
  EXPECT_EQ(after.GetBaseLinkArea(), 10);
  // Bit 31 (the area itself, 10) is never kept.
  EXPECT_EQ(after.GetLinkMask(), before.GetLinkMask() & 0x7FFFFFFFu);
}

TEST_F(PageSheetTest, BindingsFollowTheirWidgetsWhenOneIsDeleted) {
  // The bound button (bound to "Lights") moves down one place when the
  // slider goes; its Binding page still selects "1: Lights".
  ASSERT_TRUE(editor.DeleteWidget(kSlider));
  // Deleting a widget closes the gap, so the ones behind it move down by one.
  const int bound = kBoundButton - 1;
  // The preset button stands before the slider and keeps its index, so the binding stays at 1.
  EXPECT_EQ(editor.GetBinding(bound), 1);
  Run(bound, [](CTPPageSh* s) {
    HWND list = Item(s, kBinding, IDC_WB_LIST);
    const auto index = ::SendMessage(list, LB_GETCURSEL, 0, 0);
    EXPECT_GE(index, 0);
    // Compares the entry's data, which is the widget index, and not its position in the list.
    EXPECT_EQ(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0), kPresetButton);
    EXPECT_FALSE(IsDlgButtonChecked(s->GetPage(kBinding)->m_hWnd, IDC_WB_NOT_BOUND));
    return IDCANCEL;
  });
  // Deleting the widget it is bound to leaves it unbound.
  ASSERT_TRUE(editor.DeleteWidget(kPresetButton));
  // The second deletion moves the widget down once more, hence bound - 1. The value 255 means not
  // bound; a binding left at 1 would now point at another widget.
  EXPECT_EQ(editor.GetBinding(bound - 1), 255);
}

}  // namespace
