// Editing a touch-panel page in the main view: selecting by hit test, the
// tracker's grid, moving and sizing with the mouse (snapped and held inside
// the page), inserting and deleting widgets, the popup's state rules, the
// grid commands, new pages, the page file as it is saved, and reference
// pictures of an edited page as the view paints it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/ContentPage.h"
#include "mainwindow/PageEditMenu.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/framework/Dialog.h"
#include "platform/gdi/Surface.h"
#include "platform/window/WindowHost.h"
#include "resources/CommandIds.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/pageeditor/graphics/GoldenImage.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TestDevices.h"
#include "uitoolkit/menus/PopupMenu.h"

// The main view with its popup recorded instead of shown.
class CRecordingPopupView : public CViewDefault {
  DECLARE_DYNCREATE(CRecordingPopupView)
 public:
  struct Shown {
    bool properties, saveToDevice, remove, insert, addPage;
    int selected;
  };
  std::vector<Shown> shown;

 protected:
  void TrackPopup(CKTPopupMenu* popup, POINT) override {
    HMENU menu = popup->GetSafeHmenu();
    auto greyed = [&](UINT item, UINT by) { return (::GetMenuState(menu, item, by) & MF_GRAYED) != 0; };
    shown.push_back(Shown{greyed(ID_EDIT_PROPERTIES, MF_BYCOMMAND), greyed(6, MF_BYPOSITION),
                          greyed(ID_DELETE_WIDGET, MF_BYCOMMAND), greyed(9, MF_BYPOSITION),
                          greyed(ID_NEW_PAGE, MF_BYCOMMAND), GetSelectedObject()});
  }
};
IMPLEMENT_DYNCREATE(CRecordingPopupView, CViewDefault)

namespace {

using namespace mainview_test;

using test_devices::kBox;
using test_devices::kPanel;

// A page with a button at (20, 20), a text at (20, 60) and a slider at (200, 40).
std::vector<BYTE> ThreeWidgetPage() {
  CTPPageEd page;
  OpenNewPage(&page, kPanel, kBox);
  page.AddWidget(20, 20, kKindButton);
  page.AddWidget(20, 60, kKindText);
  page.AddWidget(200, 40, kKindSlider);
  return page.Data();
}

class PageEditTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    EnsureFrameworkHost();
    m_options.Get().SetViewIndex(kViewGraphic);
    m_options.Get().SetZoom(1.0f);
    m_host = std::make_unique<ViewHost>(640, 480);
    ASSERT_NE(m_host->View(), nullptr);
    DrainMessages();
  }
  void TearDown() override {
    SetModalIdleHook(nullptr);
    m_host.reset();
    DrainMessages();
    CWnd::DeleteTempMap();
    ProfileTest::TearDown();
  }
  CViewDefault* View() { return m_host->View(); }
  CKestruneDoc* Doc() { return m_host->Doc(); }
  void Add(const char* name, const std::vector<BYTE>& data) {
    ASSERT_TRUE(Doc()->AddFile(MakeFile(kPanel, kBox, name, data), false));
  }
  void SelectFile(const char* name) {
    m_host->Select(FileSelection(kPanel, kBox, name));
    m_host->Paint();
  }
  CFFile* Page(const char* name = "PAGE0001PAG_") {
    CSelObj sel = FileSelection(kPanel, kBox, name);
    return Doc()->GetSelectedFile(&sel);
  }
  // The rectangle of object n as the project's page file holds it.
  CRect Stored(int n, const char* name = "PAGE0001PAG_") {
    CTPPageEd editor;
    CRect r(-1, -1, -1, -1);
    if (editor.SetFile(Page(name))) editor.GetObjectRect(&r, n);
    return r;
  }
  int Objects() { return CTPPageEd::GetObjectCount(Page()); }
  int Kind(int n) {
    CTPPageEd editor;
    return editor.SetFile(Page()) ? editor.GetObjectKind(n) : -9;
  }
  // A left press at a client point, with the moves and the release the
  // tracker's loop then reads.
  void Drag(POINT from, std::initializer_list<POINT> moves) {
    HWND hwnd = View()->m_hWnd;
    auto screen = [&](POINT p) {
      ::ClientToScreen(hwnd, &p);
      return p;
    };
    POINT last = from;
    for (POINT p : moves) {
      PostInputMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y), screen(p));
      last = p;
    }
    PostInputMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y), screen(last));
    // The press is handled at once: the tracker's loop then reads the rest.
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    DrainMessages();
  }
  void SelectPagePoint(int x, int y) {
    View()->SetInsertPoint(POINT{x, y});
    View()->SelectAt();
  }

  OptionsScope m_options;
  ScriptedMessageBox m_boxes;
  std::unique_ptr<ViewHost> m_host;
};

TEST_F(PageEditTest, SelectingByHitTest) {
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  struct Case {
    POINT page;
    int selected;
    bool changed;
    bool tracker;
  } cases[] = {
      {{30, 30}, 1, true, true},      // the button
      {{35, 40}, 1, false, true},     // the same button again changes nothing
      {{100, 200}, 0, true, false},   // the page background
      {{100, 100}, 0, false, false},  // the background again
      {{400, 30}, -1, true, false},   // outside the page
      {{-5, 10}, -1, false, false},
      {{210, 60}, 3, true, true},     // the slider
      {{30, 70}, 2, true, true},      // the text
  };
  for (const Case& c : cases) {
    View()->SetInsertPoint(c.page);
    EXPECT_EQ(View()->SelectAt(), c.changed) << c.page.x << "," << c.page.y;
    EXPECT_EQ(View()->GetSelectedObject(), c.selected) << c.page.x << "," << c.page.y;
    EXPECT_EQ(View()->GetTracker().m_nStyle != 0, c.tracker) << c.page.x << "," << c.page.y;
  }
  // The tracker lies on the text: page (20, 60) 80 x 25 at the view's origin (10, 10).
  EXPECT_EQ(View()->GetTracker().m_rect, CRect(30, 70, 110, 95));
  // In hex mode there is no page to edit.
  m_options.Get().SetViewIndex(kViewHex);
  SelectPagePoint(30, 30);
  EXPECT_EQ(View()->GetSelectedObject(), -1);
}

TEST_F(PageEditTest, TrackerGridFollowsZoomSpacingAndOrigin) {
  struct Case {
    float zoom;
    int spacing;
    int flags;
    POINT offset;
    int snapSpacing;
  } cases[] = {
      {2.0f, 7, CGrid::kCentred, {12, 2}, 14},  {1.0f, 7, CGrid::kCentred, {6, 1}, 7},
      {2.0f, 7, 0, {0, 0}, 14},                 {3.0f, 10, CGrid::kCentred, {0, 0}, 30},
      {1.0f, 0, CGrid::kCentred, {0, 0}, 2},    // a stored spacing of 0 is taken as 2
  };
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  for (const Case& c : cases) {
    m_options.Get().SetZoom(c.zoom);
    View()->GetAlignmentGrid().SetSpacing(c.spacing);
    View()->GetAlignmentGrid().SetFlags(c.flags);
    const POINT offset = View()->TrackerGridOffset();
    EXPECT_EQ(offset.x, c.offset.x) << c.zoom << " " << c.spacing;
    EXPECT_EQ(offset.y, c.offset.y) << c.zoom << " " << c.spacing;
    EXPECT_TRUE(View()->RefitTracker(1));
    EXPECT_EQ(View()->GetTracker().GetGridSpacing(), c.snapSpacing);
    const int z = static_cast<int>(c.zoom);
    EXPECT_EQ(View()->GetTracker().m_rect, CRect(10 + 20 * z, 10 + 20 * z, 10 + 100 * z, 10 + 45 * z));
  }
  EXPECT_FALSE(View()->RefitTracker(9));
}

TEST_F(PageEditTest, DragMovesAndSizesOnTheGridInsideThePage) {
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  View()->GetAlignmentGrid().SetSpacing(10);
  View()->GetAlignmentGrid().SetFlags(CGrid::kShown | CGrid::kSnap);
  View()->GetTracker().SetSnap(true);
  Doc()->SetModifiedFlag(FALSE);
  // The button's body (view 30,30-110,55) pressed and moved by (37, 23): the
  // corner goes to (67, 53), snapped to the lines at 10 + 10 k: (60, 50).
  Drag(POINT{70, 42}, {POINT{90, 55}, POINT{107, 65}});
  EXPECT_EQ(Stored(1), CRect(50, 40, 130, 65));
  EXPECT_EQ(View()->GetTracker().m_rect, CRect(60, 50, 140, 75));
  EXPECT_EQ(View()->GetTracker().GetDragHandle(), -1);
  EXPECT_TRUE(Page()->IsModified());
  EXPECT_TRUE(Doc()->IsModified());
  // The edit's store-back updates the views, which ends the selection: no
  // frame is left round a widget the edit changed.
  EXPECT_EQ(View()->GetTracker().m_nStyle, 0U);
  EXPECT_EQ(View()->GetSelectedObject(), -1);
  // On by 150, then past the page's right edge: the widget stops where it
  // last fitted.
  Drag(POINT{100, 62}, {POINT{250, 62}, POINT{400, 62}});
  EXPECT_EQ(Stored(1), CRect(200, 40, 280, 65));
  EXPECT_EQ(View()->GetTracker().m_rect, CRect(210, 50, 290, 75));
  // The bottom-right handle by (23, 17): the corner snaps to (310, 90).
  Drag(POINT{288, 73}, {POINT{311, 90}});
  EXPECT_EQ(Stored(1), CRect(200, 40, 300, 80));
  EXPECT_EQ(View()->GetTracker().m_rect, CRect(210, 50, 310, 90));
  // Without snap the widget follows the mouse to the pixel.
  View()->GetTracker().SetSnap(false);
  Drag(POINT{250, 70}, {POINT{253, 71}});
  EXPECT_EQ(Stored(1), CRect(203, 41, 303, 81));
  // The other widgets stayed.
  EXPECT_EQ(Stored(2), CRect(20, 60, 100, 85));
  EXPECT_EQ(Stored(3), CRect(200, 40, 225, 120));
}

// Inserting a widget ends the selection of another: its frame goes.
TEST_F(PageEditTest, AnInsertEndsTheSelectionOfAnotherWidget) {
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  SelectPagePoint(30, 25);
  ASSERT_EQ(View()->GetSelectedObject(), 1);
  ASSERT_NE(View()->GetTracker().m_nStyle, 0U);
  View()->SetInsertPoint(POINT{100, 150});
  View()->SendMessage(WM_COMMAND, ID_INSERT_BUTTON, 0);
  EXPECT_EQ(Objects(), 5);  // the page and four widgets
  EXPECT_EQ(View()->GetTracker().m_nStyle, 0U);
  EXPECT_EQ(View()->GetSelectedObject(), -1);
}

// The frame is drawn in the window's pixels round the widget it frames: it
// goes with the page when the view scrolls, and when a zoom back to 1 takes
// the scrolled page to the top.
TEST_F(PageEditTest, TheFrameFollowsTheScrolledPage) {
  m_options.Get().SetZoom(4.0f);
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  m_host->Paint();
  View()->ScrollToPosition(POINT{120, 30});
  m_host->Paint();
  ASSERT_EQ(View()->GetScrollPosition().x, 120);
  SelectPagePoint(210, 60);  // the slider
  ASSERT_EQ(View()->GetSelectedObject(), 3);
  CRect slider;
  ASSERT_TRUE(View()->GetPageEditor().GetObjectRect(&slider, 3));
  EXPECT_EQ(View()->GetTracker().m_rect, View()->PageToView(slider));
  // Scrolled on: the frame still lies round the slider.
  View()->ScrollToPosition(POINT{60, 0});
  m_host->Paint();
  EXPECT_EQ(View()->GetTracker().m_rect, View()->PageToView(slider));
  // Back to zoom 1: the page fits and goes to the top; the frame goes with it.
  View()->OnZoom(ID_ZOOM_1);
  m_host->Paint();
  m_host->Paint();
  DrainMessages();
  EXPECT_EQ(View()->GetScrollPosition().x, 0);
  EXPECT_EQ(View()->GetTracker().m_rect, View()->PageToView(slider));
  EXPECT_EQ(View()->GetTracker().m_rect, CRect(210, 50, 235, 130));
}

TEST_F(PageEditTest, ZoomedDragStoresPagePixels) {
  m_options.Get().SetZoom(2.0f);
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  m_host->Paint();
  View()->GetAlignmentGrid().SetSpacing(10);
  View()->GetAlignmentGrid().SetFlags(CGrid::kSnap | CGrid::kCentred);
  View()->GetTracker().SetSnap(true);
  // The button at view (50, 50)-(210, 100); grid lines at 10 + 20 k (160
  // and 120 are whole multiples of 10, so centring moves nothing).
  Drag(POINT{100, 70}, {POINT{145, 95}});
  EXPECT_EQ(Stored(1), CRect(40, 30, 120, 55));
}

TEST_F(PageEditTest, InsertsStepFromTheLastInsertPoint) {
  Add("PAGE0001PAG_", NewPageBytes());
  SelectFile("PAGE0001PAG_");
  for (int i = 0; i < 3; ++i) {
    View()->AdvanceInsertPoint();
    View()->SendMessage(WM_COMMAND, ID_INSERT_BUTTON, 0);
  }
  ASSERT_EQ(Objects(), 4);
  EXPECT_EQ(Stored(1), CRect(11, 11, 91, 36));
  EXPECT_EQ(Stored(2), CRect(21, 21, 101, 46));
  EXPECT_EQ(Stored(3), CRect(31, 31, 111, 56));
  EXPECT_EQ(View()->GetLastInsertPoint().x, 31);
  // Ids of the range with no widget of their own insert nothing.
  for (UINT id : {ID_INSERT_SPIN, ID_INSERT_5, ID_INSERT_12}) {
    View()->AdvanceInsertPoint();
    View()->SendMessage(WM_COMMAND, id, 0);
  }
  EXPECT_EQ(Objects(), 4);
  struct KindCase {
    UINT id;
    int kind;
    CRect rect;
  } kinds[] = {// The insert point steps from the last insert that succeeded.
               {ID_INSERT_TEXT, kKindText, CRect(41, 41, 121, 66)},
               {ID_INSERT_SLIDER, kKindSlider, CRect(51, 51, 76, 131)}};
  int n = 4;
  for (const KindCase& k : kinds) {
    View()->AdvanceInsertPoint();
    View()->SendMessage(WM_COMMAND, k.id, 0);
    EXPECT_EQ(Kind(n), k.kind) << k.id;
    EXPECT_EQ(Stored(n), k.rect) << k.id;
    ++n;
  }
  EXPECT_EQ(Kind(1), kKindButton);
  EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(PageEditTest, EditsNeverReachAFileThatIsNotTheShownPage) {
  Add("PAGE0001PAG_", ThreeWidgetPage());
  Add("LOGO____BMP_", PanelBitmapBytes(16, 16, 0));
  SelectFile("PAGE0001PAG_");
  SelectPagePoint(30, 30);
  const std::vector<BYTE> page = Page()->Data();
  CSelObj logo = FileSelection(kPanel, kBox, "LOGO____BMP_");
  const std::vector<BYTE> bitmap = Doc()->GetSelectedFile(&logo)->Data();
  SelectFile("LOGO____BMP_");
  for (UINT id : {ID_INSERT_BUTTON, ID_DELETE_WIDGET}) View()->SendMessage(WM_COMMAND, id, 0);
  View()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Doc()->GetSelectedFile(&logo)->Data(), bitmap);
  EXPECT_EQ(Doc()->GetSelectedFile(&logo)->GetName(), CString("LOGO____BMP_"));
  EXPECT_EQ(Page()->Data(), page);
  // Hex mode on the page itself: nothing either.
  m_options.Get().SetViewIndex(kViewHex);
  SelectFile("PAGE0001PAG_");
  View()->SendMessage(WM_COMMAND, ID_INSERT_BUTTON, 0);
  EXPECT_EQ(Page()->Data(), page);
}

TEST_F(PageEditTest, DeleteRemovesTheSelectedWidgetAndItsBindings) {
  std::vector<BYTE> bytes = ThreeWidgetPage();
  {
    CFFile file;
    file.SetName("PAGE0001PAG_");
    file.SetDevice(kPanel, kBox);
    file.SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    CTPPageEd editor;
    editor.SetFile(&file);
    editor.SetBinding(2, 3);  // the slider is bound to the text
    bytes = editor.Data();
  }
  Add("PAGE0001PAG_", bytes);
  SelectFile("PAGE0001PAG_");
  // The page itself is not deleted.
  SelectPagePoint(150, 200);
  View()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Objects(), 4);
  SelectPagePoint(30, 70);
  ASSERT_EQ(View()->GetSelectedObject(), 2);
  View()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Objects(), 3);
  EXPECT_EQ(View()->GetSelectedObject(), -1);
  EXPECT_EQ(View()->GetTracker().m_nStyle, 0U);
  CTPPageEd after;
  ASSERT_TRUE(after.SetFile(Page()));
  EXPECT_EQ(after.GetObjectKind(2), kKindSlider);
  EXPECT_EQ(after.GetBinding(2), 255);  // its widget is gone
  // The command does the same.
  SelectPagePoint(30, 30);
  View()->SendMessage(WM_COMMAND, ID_DELETE_WIDGET, 0);
  EXPECT_EQ(Objects(), 2);
  EXPECT_EQ(Kind(1), kKindSlider);
}

TEST_F(PageEditTest, TheSavedProjectHoldsWhatTheScreenShows) {
  Add("PAGE0001PAG_", NewPageBytes());
  SelectFile("PAGE0001PAG_");
  View()->SetInsertPoint(POINT{40, 50});
  View()->SendMessage(WM_COMMAND, ID_INSERT_BUTTON, 0);
  View()->SetInsertPoint(POINT{40, 100});
  View()->SendMessage(WM_COMMAND, ID_INSERT_BUTTON, 0);
  View()->SetInsertPoint(POINT{250, 60});
  View()->SendMessage(WM_COMMAND, ID_INSERT_SLIDER, 0);
  m_host->Paint();
  View()->GetTracker().SetSnap(false);
  Drag(POINT{60, 70}, {POINT{75, 78}});  // the first button by (15, 8)
  const CRect shown = View()->GetTracker().m_rect;
  const std::string path = std::string(m_dir.Path().GetString()) + "/pages.vkp";
  ASSERT_TRUE(Doc()->OnSaveDocument(path.c_str()));
  CKestruneDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(path.c_str()));
  CSelObj sel = FileSelection(kPanel, kBox, "PAGE0001PAG_");
  CFFile* saved = reread.GetSelectedFile(&sel);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Data(), Page()->Data());
  CTPPageEd editor;
  ASSERT_TRUE(editor.SetFile(saved));
  ASSERT_EQ(CTPPageEd::GetObjectCount(saved), 4);
  CRect r;
  ASSERT_TRUE(editor.GetObjectRect(&r, 1));
  EXPECT_EQ(View()->PageToView(r), shown);
  EXPECT_EQ(r, CRect(55, 58, 135, 83));
  ASSERT_TRUE(editor.GetObjectRect(&r, 2));
  EXPECT_EQ(r, CRect(40, 100, 120, 125));
  ASSERT_TRUE(editor.GetObjectRect(&r, 3));
  EXPECT_EQ(r, CRect(250, 60, 275, 140));
  EXPECT_EQ(editor.GetObjectKind(3), kKindSlider);
}

TEST_F(PageEditTest, GridCommandsToggleAndWriteTheProfile) {
  Add("PAGE0001PAG_", NewPageBytes());
  SelectFile("PAGE0001PAG_");
  View()->GetAlignmentGrid().SetFlags(0);
  View()->SendMessage(WM_COMMAND, ID_SHOW_GRID, 0);
  EXPECT_EQ(m_options.Get().GetGridFlags(), CGrid::kShown);
  EXPECT_EQ(static_cast<int>(m_profile.GetProfileInt("View", "Grid", -1)), CGrid::kShown);
  View()->SendMessage(WM_COMMAND, ID_SNAP_TO_GRID, 0);
  EXPECT_EQ(m_options.Get().GetGridFlags(), CGrid::kShown | CGrid::kSnap);
  EXPECT_TRUE(View()->GetTracker().GetSnap());
  View()->SendMessage(WM_COMMAND, ID_SHOW_GRID, 0);
  View()->SendMessage(WM_COMMAND, ID_SNAP_TO_GRID, 0);
  EXPECT_EQ(m_options.Get().GetGridFlags(), 0);
  EXPECT_FALSE(View()->GetTracker().GetSnap());
  EXPECT_EQ(static_cast<int>(m_profile.GetProfileInt("View", "Grid", -1)), 0);
}

TEST_F(PageEditTest, GridSettingsSheetSetsGridTrackerAndProfile) {
  Add("PAGE0001PAG_", NewPageBytes());
  SelectFile("PAGE0001PAG_");
  View()->GetAlignmentGrid().SetFlags(0x10);  // a higher bit passes through
  View()->GetAlignmentGrid().SetSpacing(10);
  m_options.Get().SetZoom(2.0f);
  std::string caption;
  SetModalIdleHook([&](CWnd* dialog) {
    auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
    if (!sheet || !caption.empty()) return;
    caption = sheet->GetWindowText().GetString();
    CPropertyPage* page = sheet->GetActivePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDlgItemText(IDC_GRID_SPACING), CString("10"));
    page->SetDlgItemText(IDC_GRID_SPACING, "7");
    CheckDlgButton(page->m_hWnd, IDC_GRID_ENABLE, BST_CHECKED);
    CheckDlgButton(page->m_hWnd, IDC_GRID_SNAP, BST_CHECKED);
    CheckDlgButton(page->m_hWnd, IDC_GRID_TOP_LEFT, BST_UNCHECKED);
    CheckDlgButton(page->m_hWnd, IDC_GRID_CENTRE, BST_CHECKED);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
  });
  View()->SendMessage(WM_COMMAND, ID_GRID_SETTINGS, 0);
  SetModalIdleHook(nullptr);
  EXPECT_EQ(caption, "Editor view settings");
  EXPECT_EQ(View()->GetAlignmentGrid().GetFlags(), 0x17);
  EXPECT_EQ(View()->GetAlignmentGrid().GetSpacing(), 7);
  EXPECT_EQ(View()->GetTracker().GetGridSpacing(), 14);
  EXPECT_TRUE(View()->GetTracker().GetSnap());
  EXPECT_EQ(m_options.Get().GetGridSize(), 7);
  EXPECT_EQ(static_cast<int>(m_profile.GetProfileInt("View", "GridSize", -1)), 7);
}

TEST_F(PageEditTest, PropertiesOpenTheSheetOfTheSelection) {
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  std::vector<std::string> captions;
  std::vector<int> counts;
  SetModalIdleHook([&](CWnd* dialog) {
    auto* sheet = dynamic_cast<CTPPageSh*>(dialog);
    if (!sheet) return;
    captions.emplace_back(sheet->GetWindowText().GetString());
    counts.push_back(sheet->GetPageCount());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  struct Case {
    POINT page;
  } cases[] = {{{150, 200}}, {{30, 30}}, {{30, 70}}, {{210, 60}}, {{400, 10}}};
  for (const Case& c : cases) {
    SelectPagePoint(c.page.x, c.page.y);
    View()->SendMessage(WM_COMMAND, ID_EDIT_PROPERTIES, 0);
  }
  SetModalIdleHook(nullptr);
  const std::vector<std::string> expected = {"Page Properties", "Button Properties", "Text Properties",
                                             "Slider Properties", "Page Properties"};
  EXPECT_EQ(captions, expected);
  ASSERT_EQ(counts.size(), 5U);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[3], 6);
}

TEST_F(PageEditTest, NewPageIsAddedOnlyWhenConfirmed) {
  Add("PAGE0001PAG_", NewPageBytes());
  Add("PAGE0002PAG_", NewPageBytes());
  SelectFile("PAGE0001PAG_");
  int proposed = -1;
  UINT answer = IDCANCEL;
  SetModalIdleHook([&](CWnd* dialog) {
    auto* sheet = dynamic_cast<CTPPageSh*>(dialog);
    if (!sheet) return;
    proposed = sheet->GetPageNumber();
    dialog->SendMessage(WM_COMMAND, answer, 0);
  });
  View()->SendMessage(WM_COMMAND, ID_NEW_PAGE, 0);
  EXPECT_EQ(proposed, 3);
  EXPECT_EQ(Page("PAGE0003PAG_"), nullptr);
  answer = IDOK;
  // As the application's "New" dialog asks for it.
  Doc()->UpdateAllViews(nullptr, kHintNewPage, nullptr);
  SetModalIdleHook(nullptr);
  ASSERT_NE(Page("PAGE0003PAG_"), nullptr);
  EXPECT_EQ(CTPPageEd::GetObjectCount(Page("PAGE0003PAG_")), 1);
  // With another device's bitmap selected after the page was shown, the new
  // page belongs to the selected device.
  ASSERT_TRUE(Doc()->AddFile(MakeFile(kPanel, kBox + 1, "LOGO____BMP_", PanelBitmapBytes(16, 16, 0)), false));
  m_host->Select(FileSelection(kPanel, kBox + 1, "LOGO____BMP_"));
  m_host->Paint();
  int box = -1;
  SetModalIdleHook([&](CWnd* dialog) {
    auto* sheet = dynamic_cast<CTPPageSh*>(dialog);
    if (!sheet) return;
    int code = 0;
    if (sheet->GetPageEd()) sheet->GetPageEd()->GetPageDevice(&code, &box);
    proposed = sheet->GetPageNumber();
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  View()->SendMessage(WM_COMMAND, ID_NEW_PAGE, 0);
  EXPECT_EQ(box, kBox + 1);
  EXPECT_EQ(proposed, 1);
  // Without a device nothing is made.
  m_host->Select(CSelObj());
  proposed = -1;
  SetModalIdleHook([&](CWnd*) { proposed = 0; });
  View()->SendMessage(WM_COMMAND, ID_NEW_PAGE, 0);
  SetModalIdleHook(nullptr);
  EXPECT_EQ(proposed, -1);
}

TEST_F(PageEditTest, MouseMovesShowThePositionAndTheWidgetTip) {
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  CTPToolTipCtrl& tip = View()->GetToolTip();
  ASSERT_NE(tip.m_hWnd, nullptr);
  // Lines break where the text breaks them, never by width; the tip stays up.
  EXPECT_EQ(tip.SendMessage(TTM_GETMAXTIPWIDTH, 0, 0), 0x7FFF);
  EXPECT_EQ(tip.SendMessage(TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 0x7FFF);
  EXPECT_EQ(tip.SendMessage(TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  EXPECT_EQ(tip.SendMessage(TTM_GETDELAYTIME, TTDT_RESHOW, 0), 200);
  struct Case {
    POINT client;
    const char* position;
    bool active;
    const char* text;  // null: as before
  } cases[] = {
      {{50, 40}, "40,30", true, "Button 1"},
      {{40, 80}, "30,70", true, "Text 2"},
      {{200, 200}, "190,190", true, nullptr},  // the page background
      {{500, 40}, "490,30", false, nullptr},
  };
  for (const Case& c : cases) {
    View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.client.x, c.client.y));
    EXPECT_EQ(Doc()->MousePositionText(), CString(c.position));
    EXPECT_EQ(tip.IsActive() != FALSE, c.active) << c.position;
    if (!c.text) continue;
    CString text;
    tip.GetText(text, View());
    EXPECT_NE(std::string(text.GetString()).find(c.text), std::string::npos) << text.GetString();
  }
}

// ---- The popup ---------------------------------------------------------------------------

TEST_F(PageEditTest, RightClicksSelectAndShowThePopupOnce) {
  m_host.reset();
  m_host = std::make_unique<ViewHost>(640, 480, WS_POPUP | WS_VISIBLE, RUNTIME_CLASS(CRecordingPopupView));
  auto* view = dynamic_cast<CRecordingPopupView*>(View());
  ASSERT_NE(view, nullptr);
  Add("PAGE0001PAG_", ThreeWidgetPage());
  SelectFile("PAGE0001PAG_");
  struct Case {
    POINT client;
    int selected;
    bool properties, saveToDevice, remove, insert;
  } cases[] = {
      {{500, 40}, -1, true, true, true, true},     // outside the page
      {{50, 40}, 1, false, false, false, false},   // the button
      {{150, 200}, 0, false, false, true, false},  // the page background
  };
  for (const Case& c : cases) {
    const size_t before = view->shown.size();
    // The press shows the menu; the release's context-menu request shows none.
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.client.x, c.client.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(c.client.x, c.client.y));
    ASSERT_EQ(view->shown.size(), before + 1) << c.client.x;
    const CRecordingPopupView::Shown& s = view->shown.back();
    EXPECT_EQ(s.selected, c.selected) << c.client.x;
    EXPECT_EQ(s.properties, c.properties) << c.client.x;
    EXPECT_EQ(s.saveToDevice, c.saveToDevice) << c.client.x;
    EXPECT_EQ(s.remove, c.remove) << c.client.x;
    EXPECT_EQ(s.insert, c.insert) << c.client.x;
    EXPECT_FALSE(s.addPage) << c.client.x;
  }
  // From the keyboard the selection stays.
  view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), static_cast<LPARAM>(0xFFFFFFFF));
  ASSERT_EQ(view->shown.size(), 4U);
  EXPECT_EQ(view->shown.back().selected, 0);
}

std::vector<UINT> Ids(HMENU menu) {
  std::vector<UINT> ids;
  ids.reserve(static_cast<size_t>(std::max(0, ::GetMenuItemCount(menu))));
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) ids.push_back(::GetMenuItemID(menu, i));
  return ids;
}
bool Greyed(HMENU menu, UINT item, UINT by = MF_BYCOMMAND) {
  return (::GetMenuState(menu, item, by) & MF_GRAYED) != 0;
}
bool Checked(HMENU menu, UINT item) { return (::GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0; }

TEST(PageEditPopup, EntriesFollowModeSelectionContentAndDevice) {
  RegisterPageEditResources();
  struct Case {
    const char* what;
    ViewPopupFacts facts;
    bool properties, saveToDevice, remove, insert, addPage;
  } cases[] = {
      {"graphic, a widget", {1, 1, 2, false, true, 0}, false, false, false, false, false},
      {"graphic, the page", {1, 1, 0, false, true, 0}, false, false, true, false, false},
      {"graphic, outside the page", {1, 1, -1, false, true, 0}, true, true, true, true, false},
      {"graphic, outside, not a panel", {1, 1, -1, false, false, 0}, true, true, true, true, true},
      {"hex, a widget", {0, 1, 2, false, false, 0}, false, true, true, false, true},
      {"text, the page, a panel", {2, 1, 0, false, true, 0}, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_VIEW_POPUP));
    ASSERT_NE(menu, nullptr);
    HMENU popup = ::GetSubMenu(menu, 0);
    PrepareViewPopup(popup, c.facts);
    EXPECT_EQ(Greyed(popup, ID_EDIT_PROPERTIES), c.properties) << c.what;
    EXPECT_EQ(Greyed(popup, 6, MF_BYPOSITION), c.saveToDevice) << c.what;
    EXPECT_EQ(::GetMenuItemID(popup, 6), ID_FILE_WRITE) << c.what;
    EXPECT_EQ(Greyed(popup, ID_DELETE_WIDGET), c.remove) << c.what;
    EXPECT_EQ(Greyed(popup, 9, MF_BYPOSITION), c.insert) << c.what;
    EXPECT_EQ(Greyed(popup, ID_NEW_PAGE), c.addPage) << c.what;
    ::DestroyMenu(menu);
  }
}

// The popup's entries in order, as the menu shows them (without the access keys' marks).
TEST(PageEditPopup, OffersItsEntriesInOrderUnderTheirNames) {
  RegisterPageEditResources();
  HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_VIEW_POPUP));
  ASSERT_NE(menu, nullptr);
  HMENU popup = ::GetSubMenu(menu, 0);
  auto texts = [](HMENU m) {
    std::vector<std::string> out;
    for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
      char text[64] = {};
      ::GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      std::string shown;
      for (const char* c = text; *c; ++c)
        if (*c != '&') shown.push_back(*c);
      out.push_back(shown);
    }
    return out;
  };
  EXPECT_EQ(texts(popup), (std::vector<std::string>{"View", "Zoom", "View Grid", "Snap to Grid", "Grid Settings", "",
                                                    "Save to Device", "Save to disk", "", "Insert", "Add Row",
                                                    "Add Page", "Delete", "Delete Row", "", "Properties"}));
  EXPECT_EQ(texts(::GetSubMenu(popup, 0)), (std::vector<std::string>{"Hex Data", "Graphics", "Text"}));
  EXPECT_EQ(texts(::GetSubMenu(popup, 1)),
            (std::vector<std::string>{"One times", "Two Times", "Three Times", "Four Times"}));
  ::DestroyMenu(menu);
}

TEST(PageEditPopup, RemovesAndChecksItsEntries) {
  RegisterPageEditResources();
  HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_VIEW_POPUP));
  HMENU popup = ::GetSubMenu(menu, 0);
  PrepareViewPopup(popup, ViewPopupFacts{2, 3, 1, false, true, CGrid::kSnap});
  // Drawn content: no row commands; "Insert" keeps its three widgets.
  const std::vector<UINT> ids = Ids(popup);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ID_ADD_ROW), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ID_DELETE_ROW), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ID_DELETE_WIDGET), 1);
  EXPECT_EQ(Ids(::GetSubMenu(popup, 9)), (std::vector<UINT>{ID_INSERT_BUTTON, ID_INSERT_TEXT, ID_INSERT_SLIDER}));
  EXPECT_TRUE(Checked(popup, ID_VIEW_TEXT));
  EXPECT_FALSE(Checked(popup, ID_VIEW_GRAPHIC));
  EXPECT_TRUE(Checked(popup, ID_ZOOM_3));
  EXPECT_FALSE(Checked(popup, ID_SHOW_GRID));
  EXPECT_TRUE(Checked(popup, ID_SNAP_TO_GRID));
  ::DestroyMenu(menu);
  // A record grid: the row commands stay and "Delete" goes.
  menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_VIEW_POPUP));
  popup = ::GetSubMenu(menu, 0);
  PrepareViewPopup(popup, ViewPopupFacts{1, 1, -1, true, false, CGrid::kShown});
  const std::vector<UINT> grid = Ids(popup);
  EXPECT_EQ(std::count(grid.begin(), grid.end(), ID_ADD_ROW), 1);
  EXPECT_EQ(std::count(grid.begin(), grid.end(), ID_DELETE_ROW), 1);
  EXPECT_EQ(std::count(grid.begin(), grid.end(), ID_DELETE_WIDGET), 0);
  EXPECT_TRUE(Checked(popup, ID_ZOOM_1));
  EXPECT_TRUE(Checked(popup, ID_SHOW_GRID));
  ::DestroyMenu(menu);
}

// A panel bitmap whose pixel (x, y) is lit where lit(x, y) says so.
std::vector<BYTE> PanelBitmapOf(int width, int height, const std::function<bool(int, int)>& lit) {
  const int units = (width + 15) / 16;
  std::vector<BYTE> bytes(8 + static_cast<size_t>(units * 2 * height));
  PackPanelBitmapHeader(bytes.data(), width, height, units, units * 2 * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (lit(x, y)) bytes[8 + static_cast<size_t>(y * units * 2 + x / 8)] |= 0x80 >> (x % 8);
  return bytes;
}

DWORD WidgetStyle(int hText, int vText, int border, int fill, int hPicture, int vPicture) {
  return DWORD(hText) | DWORD(vText) << 2 | DWORD(border) << 4 | DWORD(fill) << 6 | DWORD(hPicture) << 12 |
         DWORD(vPicture) << 14;
}

// A page of a touch panel as a person builds it: a backdrop smaller than the
// screen (so it is centred), a black 3D button with a picture at its left and
// a title, a white text of two lines at the top left, and a tall slider.
std::vector<BYTE> EditedPage() {
  CTPPageEd page;
  const bool built = OpenNewPage(&page, kPanel, kBox) && page.SetText("Lobby", 0) &&
                     page.SetBackdropName("LOBBY___BMP_", 0, 0) && page.AddWidget(20, 40, kKindButton) &&
                     page.SetObjectRect(CRect(20, 40, 140, 80), 1) &&
                     page.SetStyle(WidgetStyle(0, 0, 2, 2, 1, 0), 1) && page.SetText("Lights", 1) &&
                     page.SetBackdropName("BULB____BMP_", 1, 0) && page.AddWidget(20, 110, kKindText) &&
                     page.SetObjectRect(CRect(20, 110, 160, 150), 2) &&
                     page.SetStyle(WidgetStyle(1, 1, 0, 3, 0, 0), 2) && page.SetText("Lobby\r\nLevel 2", 2) &&
                     page.AddWidget(270, 40, kKindSlider) && page.SetObjectRect(CRect(270, 40, 295, 190), 3);
  EXPECT_TRUE(built);
  return page.Data();
}

// The view's client area around the page: what the person sees of it.
QImage PageOnScreen(HWND view, int z) {
  RECT window{};
  ::GetWindowRect(view, &window);
  POINT origin{0, 0};
  ::ClientToScreen(view, &origin);
  return ComposeWindow(view).copy(origin.x - window.left, origin.y - window.top, 320 * z + 20, 240 * z + 20);
}

// The edited page painted by the view itself (its own WM_PAINT into its
// window surface): backdrop, grid, widgets and the selected widget's tracker,
// compared with pictures a person has approved.
TEST_F(PageEditTest, EditedPageMatchesItsReferencePicture) {
  struct Case {
    UINT zoom;
    int spacing;
    int gridFlags;
    POINT pick;  // page point of the widget to select
    int selected;
    const char* golden;
  } cases[] = {
      {ID_ZOOM_1, 20, CGrid::kShown | CGrid::kSnap, {60, 60}, 1, "edited_page_z1"},
      {ID_ZOOM_2, 25, CGrid::kShown | CGrid::kSnap | CGrid::kCentred, {30, 120}, 2, "edited_page_z2"},
  };
  // Room for the page at zoom 2 without scroll bars. The old host goes first:
  // it hands the project hooks back as it found them.
  m_host.reset();
  m_host = std::make_unique<ViewHost>(720, 560);
  ASSERT_NE(View(), nullptr);
  // The panel's system font and fill patterns, as the program adds them at start-up.
  AddPanelResources();
  Add("LOBBY___BMP_", PanelBitmapOf(300, 200, [](int x, int y) {
        return x == 0 || y == 0 || x == 299 || y == 199 || (y > 160 && (x + y) % 12 == 0) ||
               (y == 24 && x > 8 && x < 291);
      }));
  Add("BULB____BMP_", PanelBitmapOf(16, 16, [](int x, int y) {
        const int d = (x - 8) * (x - 8) + (y - 6) * (y - 6);
        return (d <= 30 && d >= 12) || (y >= 12 && y <= 14 && x >= 5 && x <= 10);
      }));
  Add("PAGE0001PAG_", EditedPage());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    View()->GetAlignmentGrid().SetSpacing(c.spacing);
    View()->GetAlignmentGrid().SetFlags(c.gridFlags);
    View()->OnZoom(c.zoom);
    SelectFile("PAGE0001PAG_");
    DrainMessages();
    SelectPagePoint(c.pick.x, c.pick.y);
    ASSERT_EQ(View()->GetSelectedObject(), c.selected);
    View()->Invalidate(TRUE);
    m_host->Paint();
    DrainMessages();
    const int z = CViewDefault::ZoomFactor();
    CRect widget;
    ASSERT_TRUE(View()->GetPageEditor().GetObjectRect(&widget, c.selected));
    EXPECT_EQ(View()->GetTracker().m_rect, View()->PageToView(widget));
    EXPECT_TRUE(golden::MatchesGolden(PageOnScreen(View()->m_hWnd, z), c.golden));
  }
}

}  // namespace
