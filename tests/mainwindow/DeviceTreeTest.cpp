// The device tree over a real document: the placeholder and the populated
// tree, the children's order, texts and images, the selections items stand
// for, the hints (a finished read among them), renaming in place and the
// context menus' entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/ViewDeviceTree.h"
#include "mainwindow/ViewDeviceTreeMenus.h"
#include "platform/framework/WinApp.h"
#include "platform/window/WindowHost.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"
#include "tests/mainwindow/DeviceTreeTestSupport.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"

using treetest::AddEeprom;
using treetest::File;
using treetest::Listing;
using treetest::NewEeprom;
using treetest::NewFile;
using treetest::SetListing;

namespace {

// One entry of a shown menu.
struct MenuEntry {
  // The command id as GetMenuItemID gives it; the tests compare menus mostly by these ids in menu
  // order.
  UINT id;
  std::string text;
  // Taken from the MF_GRAYED bit alone, so a checked or default entry that can be chosen still
  // counts as not grey.
  bool grey;
  // Lets EXPECT_EQ compare whole vectors of entries. Text and grey state count too, so two menus
  // with the same commands differ when one of them has an entry greyed.
  bool operator==(const MenuEntry& o) const { return id == o.id && text == o.text && grey == o.grey; }
};

// Reads a popup from top to bottom by position, not by command, so the result keeps the menu's
// order and shows a moved entry as a difference. Separators are dropped, which is why tests that
// care about them walk the menu themselves.
std::vector<MenuEntry> Entries(HMENU popup) {
  std::vector<MenuEntry> out;
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    if (id == 0) continue;  // separators
    // Cleared for each entry, so a text that cannot be read comes out empty instead of repeating
    // the previous one. Texts of 128 characters or more are cut to fit.
    char text[128] = {};
    ::GetMenuString(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
    out.push_back({id, text, (state & MF_GRAYED) != 0});
  }
  return out;
}

// A tree whose context menus are recorded instead of shown.
class RecordingTree : public CViewDeviceTree {
 public:
  // Stands in for the menu loop, which would wait for a user. The entries are copied out during
  // the call, so the record stays usable after the caller destroys the menu.
  void TrackMenu(HMENU popup, UINT flags, POINT, CWnd* owner) override {
    shown = Entries(popup);
    menuFlags = flags;
    menuOwner = owner;
    ++menus;
  }
  // Holds the last menu shown; a further one overwrites it together with the flags and the owner.
  std::vector<MenuEntry> shown;
  UINT menuFlags = 0;
  CWnd* menuOwner = nullptr;
  // Counts the calls since the test last set it to zero. Tests that expect no menu check this,
  // because shown would still hold the previous one.
  int menus = 0;
};

// Each test gets its own parent window and document. The tree itself is made by Make, so a test
// can fill the document before the view exists, or start from an empty one and watch it change.
class DeviceTreeTest : public ::testing::Test {
 protected:
  // The order matters: the framework must be up before a window class is registered, the document
  // must exist before irFiles takes it by reference, and the menus and images are registered
  // before Make creates a view that uses them.
  void SetUp() override {
    EnsureFrameworkHost();
    m_parent = std::make_unique<CWnd>();
    ASSERT_TRUE(m_parent->CreateEx(0, AfxRegisterWndClass(0), "tree", WS_POPUP | WS_VISIBLE, 20, 20, 260, 420,
                                   nullptr, nullptr));
    doc = std::make_unique<CKestruneDoc>();
    ASSERT_TRUE(doc->OnNewDocument());
    irFiles = std::make_unique<treetest::DocumentIRFiles>(*doc);
    RegisterDeviceTreeResources();
  }
  // Destroying the parent takes the child view with it, and the view deletes itself, so view and
  // tree must not be used after this. The document goes after the window that shows it and after
  // irFiles, which was built on it.
  void TearDown() override {
    // SetUp may have stopped at a failed ASSERT, leaving no parent or one without a window, and
    // TearDown still runs then.
    if (m_parent && ::IsWindow(m_parent->m_hWnd)) m_parent->DestroyWindow();
    DrainMessages();
    m_parent.reset();
    irFiles.reset();
    doc.reset();
    CWnd::DeleteTempMap();
  }
  // Creates the view on the fixture's document and returns it. Call it after any content that the
  // first build should find; content filed later arrives through the document's updates.
  RecordingTree* Make() {
    view = new RecordingTree;  // deletes itself with its window
    // The create context is how a view learns its document while its window is being created.
    CCreateContext context;
    context.m_pCurrentDoc = doc.get();
    EXPECT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 400), m_parent.get(),
                             100, &context));
    // Called by hand because the parent is a plain window and not a frame that would send the
    // first update.
    view->OnInitialUpdate();
    // The control belongs to the view, so this pointer is valid from Create until the parent
    // window is destroyed.
    tree = &view->GetTreeCtrl();
    DrainMessages();
    return view;
  }
  // Every item's text in display order (all branches opened), indented by depth.
  std::vector<std::string> Texts(HTREEITEM from = nullptr, int depth = 0) const {
    // Walks depth first and starts at the roots when from is null. Depth counts from the starting
    // point: Texts() gives "  EEPROM" below a device, while Texts(device) gives "EEPROM" without
    // an indent. Calling it has a side effect, since it leaves each branch it visits open.
    std::vector<std::string> out;
    // A device gets its child items when it first opens, so without this GetChildItem would find
    // nothing below an unopened one.
    if (from) tree->Expand(from, TVE_EXPAND);
    for (HTREEITEM i = from ? tree->GetChildItem(from) : tree->GetRootItem(); i;
         i = tree->GetNextSiblingItem(i)) {
      // Opened before the recursion for the same reason; expanding an item without children does
      // nothing.
      tree->Expand(i, TVE_EXPAND);
      out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + tree->GetItemText(i).GetString());
      for (const std::string& s : Texts(i, depth + 1)) out.push_back(s);
    }
    return out;
  }
  // Gives the image index of the direct children in display order, opening the parent first. It
  // also checks that an item looks the same whether selected or not.
  std::vector<int> ChildImages(HTREEITEM parent) const {
    std::vector<int> out;
    tree->Expand(parent, TVE_EXPAND);
    for (HTREEITEM i = tree->GetChildItem(parent); i; i = tree->GetNextSiblingItem(i)) {
      // Starts at -1, which is no image index, so a failed read shows up as -1 in the result.
      int image = -1, selected = -1;
      tree->GetItemImage(i, image, selected);
      EXPECT_EQ(image, selected);
      out.push_back(image);
    }
    return out;
  }
  // Returns the first child with exactly this text, so of two "EEPROM AM1" items the second must
  // be reached through its sibling. A null parent searches the top level, which is also what
  // happens when a failed Device lookup is passed straight in.
  HTREEITEM Child(HTREEITEM parent, const char* text) const {
    if (parent) tree->Expand(parent, TVE_EXPAND);
    for (HTREEITEM i = parent ? tree->GetChildItem(parent) : tree->GetRootItem(); i;
         i = tree->GetNextSiblingItem(i))
      if (tree->GetItemText(i) == text) return i;
    return nullptr;
  }
  // Looks the device up through the view's own search, in group 0, and turns a miss into null so
  // that tests can compare handles.
  HTREEITEM Device(int code, int box) const {
    HTREEITEM item = nullptr;
    return view->FindDeviceItem(code, box, 0, &item) ? item : nullptr;
  }
  // A refused item fails the test but still returns a default selection, so the checks that follow
  // run on empty values.
  CSelObj SelectionOf(HTREEITEM item) const {
    CSelObj s;
    EXPECT_TRUE(view->GetItemSelection(item, &s));
    return s;
  }
  // Edits the item's label as the user does: the edit box opens, the text is
  // typed and Enter (or Escape) closes it.
  void Edit(HTREEITEM item, const char* text, bool escape = false) {
    // Selected first, as a user would have it, so the document's selection is already this item
    // when the rename arrives.
    tree->SelectItem(item);
    CWnd* edit = tree->EditLabel(item);
    // This ASSERT leaves Edit but not the test that called it; the test goes on with the label
    // unchanged.
    ASSERT_NE(edit, nullptr);
    ::SetWindowText(edit->m_hWnd, text);
    ::SendMessage(edit->m_hWnd, WM_KEYDOWN, escape ? VK_ESCAPE : VK_RETURN, 0);
    // Handles whatever closing the edit box has posted, before the check that the box is gone.
    DrainMessages();
    EXPECT_EQ(tree->GetEditControl(), nullptr);
  }
  int CountTexts(const char* text) const {
    int n = 0;
    for (const std::string& s : Texts())
      if (s.find(text) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<CWnd> m_parent;
  // The document outlives the view and irFiles; TearDown releases them in that order.
  std::unique_ptr<CKestruneDoc> doc;
  // Not owned here: the view deletes itself with its window.
  RecordingTree* view = nullptr;
  CTreeCtrl* tree = nullptr;
  // Takes the place of message boxes: a test queues the answers beforehand with Answer and reads
  // the boxes back with Count and Shown. As a member it is in place before SetUp and until after
  // TearDown.
  ScriptedMessageBox boxes;
  std::unique_ptr<treetest::DocumentIRFiles> irFiles;
};

// ---- The two states -------------------------------------------------------------------------

TEST_F(DeviceTreeTest, AnEmptyProjectShowsThePlaceholderThatCannotBeEdited) {
  Make();
  EXPECT_EQ(Texts(), std::vector<std::string>{"No devices"});
  // Item data 0 marks the placeholder as an item without a record; the record count below is 0 to
  // match.
  EXPECT_EQ(tree->GetItemData(tree->GetRootItem()), 0u);
  EXPECT_EQ(tree->GetImageList(TVSIL_NORMAL), nullptr);
  // Without TVS_EDITLABELS the control refuses to open a label, which is what makes EditLabel
  // return null further down.
  EXPECT_EQ(view->GetStyle() & (TVS_EDITLABELS | TVS_LINESATROOT), 0u);
  EXPECT_NE(view->GetStyle() & TVS_HASBUTTONS, 0u);
  EXPECT_EQ(tree->EditLabel(tree->GetRootItem()), nullptr);
  EXPECT_EQ(view->GetRecords().GetCount(), 0);
  // The view has loaded its images already, although the tree has no image list attached while the
  // placeholder shows.
  EXPECT_EQ(view->GetImages().GetImageCount(), kDeviceTreeImageCount);
}

TEST_F(DeviceTreeTest, TheFirstDeviceReplacesThePlaceholderAndBecomesTheSelection) {
  Make();
  // Filing a file for an unknown device makes the device as well, and the view hears of it without
  // an explicit update from the test.
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
  const HTREEITEM first = tree->GetRootItem();
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{GetDeviceTypeNameString(207, 2, 1).GetString(), "  PAGE0001PAG_"}));
  EXPECT_NE(tree->GetImageList(TVSIL_NORMAL), nullptr);
  // Attaching the images and turning on label editing and root lines go together with the first
  // device, and the last device's removal undoes all of it.
  EXPECT_EQ(view->GetStyle() & (TVS_EDITLABELS | TVS_LINESATROOT), TVS_EDITLABELS | TVS_LINESATROOT);
  EXPECT_EQ(tree->GetSelectedItem(), first);
  EXPECT_NE(tree->GetItemState(first, TVIS_SELECTED), 0u);
  const CSelObj* selection = doc->GetSelection();
  // Nobody clicked: with no selection made before, the tree picks the new device and hands that
  // choice to the document.
  EXPECT_EQ(selection->GetKind(), kSelDevice);
  EXPECT_EQ(selection->GetIndex(), 0);
  EXPECT_EQ(selection->m_nDeviceCode, 207);
  EXPECT_EQ(selection->m_nBox, 1);

  // The last device going brings the placeholder back, with a capital D.
  ASSERT_TRUE(doc->DeleteDevice(207, 1));
  EXPECT_EQ(Texts(), std::vector<std::string>{"No Devices"});
  EXPECT_EQ(tree->GetImageList(TVSIL_NORMAL), nullptr);
  EXPECT_EQ(view->GetStyle() & (TVS_EDITLABELS | TVS_LINESATROOT), 0u);
  EXPECT_EQ(view->GetRecords().GetCount(), 0);
}

TEST_F(DeviceTreeTest, AnOpenedProjectIsBuiltWhenTheViewStarts) {
  // Filled before Make, so the whole tree comes from the view's first update and not from later
  // changes.
  treetest::FillSampleProject(*doc);
  Make();
  // Devices with a name of their own, such as "Hall sensor", show it in place of the type name.
  // The database files of the IR device show as "Components" and "Models", and its models are one
  // level deeper, hence the four spaces.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         GetDeviceTypeNameString(207, 2, 1).GetString(),
                         "  EEPROM",
                         "  EEPROM AM1",
                         "  PAGE0001PAG_",
                         "  PAGE0002PAG_",
                         "  LOGO____BMP_",
                         "  ARIAL12_FNT_",
                         "  PASSWORDDAT_",
                         "  BACKDROPBMP_",
                         "  SETTINGSDAT_",
                         GetDeviceTypeNameString(243, 2, 2).GetString(),
                         "  PASSFLT0BIN_",
                         GetDeviceTypeNameString(172, 2, 3).GetString(),
                         "  default.qds",
                         "  Components",
                         "  Models",
                         "    TV set",
                         "    Projector",
                         "    Blind motor",
                         "Hall sensor",
                         "  EEPROM",
                         "Reception",
                         "  EEPROM",
                     }));
  EXPECT_EQ(doc->GetSelection()->GetKind(), kSelDevice);
}

// Child items are made late. The checks before the first Expand must not call Texts or Child,
// since both open the device and would make the children themselves.
TEST_F(DeviceTreeTest, ADevicesChildrenAreMadeWhenItFirstOpens) {
  treetest::FillSampleProject(*doc);
  Make();
  const HTREEITEM panel = Device(207, 1);
  EXPECT_EQ(tree->GetChildItem(panel), nullptr);
  // The control draws the button from this flag alone, so the device can be opened although no
  // child item exists yet.
  EXPECT_TRUE(tree->ItemHasChildren(panel));
  // One record for each of the five devices; the children's records are made together with their
  // items.
  EXPECT_EQ(view->GetRecords().GetCount(), 5);
  // A file read for a device that is not open yet only says it has children.
  ASSERT_TRUE(File(*doc, NewFile("PAGE0009PAG_", 207, 1)));
  EXPECT_EQ(tree->GetChildItem(panel), nullptr);
  tree->Expand(panel, TVE_EXPAND);
  // The sample gives this panel nine children, and the file just filed is the tenth. It comes last
  // because files follow the order in which the project holds them.
  EXPECT_EQ(Texts(panel).size(), 10u);
  EXPECT_EQ(Texts(panel).back(), "PAGE0009PAG_");
  // A device whose only file goes has nothing to open.
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 6)));
  // A selection built by hand is enough to name a file: device, kind and flash name. No tree item
  // is needed for it.
  CSelObj only;
  only.SetDevice(207, 6);
  only.SetKind(kSelFlashFile);
  only.SetName("PAGE0001PAG_");
  ASSERT_TRUE(doc->DeleteSelectedFile(&only));
  // The refresh makes the view work out again whether the device has anything to open.
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  EXPECT_FALSE(tree->ItemHasChildren(Device(207, 6)));
}

// ---- Children, images and labels --------------------------------------------------------------

TEST_F(DeviceTreeTest, AListedFileThatTheProjectHoldsShowsOnceAtItsListingPlaceWithTheProjectsState) {
  Make();
  // The font is filed first, but the device stays closed until Texts opens it below. Its children
  // are therefore made in one go, listing entries first and then the project's other files.
  ASSERT_TRUE(File(*doc, NewFile("FONT1___FNT_", 207, 1)));
  SetListing(*doc, 207, 1, {"PAGE0002PAG_", "LOGO____BMP_"});
  ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 1, {1, 2}, true)));
  // A file without data counts as absent and gets the greyed image, just like a listed file that
  // the project lacks.
  ASSERT_TRUE(File(*doc, NewFile("EMPTY___BMP_", 207, 1, {})));
  const HTREEITEM device = Device(207, 1);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(Texts(device),
            (std::vector<std::string>{"PAGE0002PAG_", "LOGO____BMP_", "FONT1___FNT_", "EMPTY___BMP_"}));
  // Listed page absent (greyed), picture modified (pen), font present, empty picture absent.
  EXPECT_EQ(ChildImages(device), (std::vector<int>{21, 14, 28, 13}));
  // A rebuild adds nothing twice and removes nothing.
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  EXPECT_EQ(Texts(device),
            (std::vector<std::string>{"PAGE0002PAG_", "LOGO____BMP_", "FONT1___FNT_", "EMPTY___BMP_"}));
  // A file read later goes after the others, a listed one into its item.
  ASSERT_TRUE(File(*doc, NewFile("ARIAL12_FNT_", 207, 1)));
  ASSERT_TRUE(File(*doc, NewFile("PAGE0002PAG_", 207, 1)));
  EXPECT_EQ(Texts(device), (std::vector<std::string>{"PAGE0002PAG_", "LOGO____BMP_", "FONT1___FNT_",
                                                     "EMPTY___BMP_", "ARIAL12_FNT_"}));
  // The listed page now has data, so its image goes from 21 to 20 in the same place, and the new
  // font is added as 28 at the end.
  EXPECT_EQ(ChildImages(device), (std::vector<int>{20, 14, 28, 13, 28}));
  // One record for the device and five for its files; the two files that are also listed have one
  // record each.
  EXPECT_EQ(view->GetRecords().GetCount(), 6);
}

TEST_F(DeviceTreeTest, EepromImagesComeFirstByBoard) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 243, 7)));
  // Opens the device now, so that its children exist before the EEPROM images are added and the
  // images have to go behind them.
  Texts();
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(243, 7, 3)));
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(243, 7, 0, false)));
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(243, 7, 1)));
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  const HTREEITEM device = Device(243, 7);
  // Boards 1 and 3 share one label, so the texts cannot tell them apart; their records do.
  EXPECT_EQ(Texts(device), (std::vector<std::string>{"PAGE0001PAG_", "EEPROM", "EEPROM AM1", "EEPROM AM1"}));
  // Items made later append; a fresh tree puts the images first.
  tree->DeleteAllItems();
  CTreeCtrl& t = *tree;
  t.InsertItem(TVIF_TEXT | TVIF_PARAM, "No devices", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  const HTREEITEM fresh = Device(243, 7);
  EXPECT_EQ(Texts(fresh), (std::vector<std::string>{"EEPROM", "EEPROM AM1", "EEPROM AM1", "PAGE0001PAG_"}));
  // The main board's image is empty: greyed chip; accessory images: the document with a key.
  EXPECT_EQ(ChildImages(fresh), (std::vector<int>{33, 0, 0, 20}));
}

TEST_F(DeviceTreeTest, ImagesFollowDeviceCodeKindStateAndCategory) {
  // Devices take their image from the device code. Files take the base of their category plus an
  // offset for the state: 0 for state 1, 1 for state 2 and 2 for state 3. A category 3 file in
  // state 3 is 28 + 2 = 30. State 0 looks like state 2, and the unlisted category 9 falls back to
  // base 16, so state 3 gives 18.
  struct Case {
    int kind, code, state, category;
    const char* label;
    int image;
  } cases[] = {
      {kItemDevice, 207, 0, 0, "d", 8},
      {kItemDevice, 172, 0, 0, "d", 10},
      {kItemDevice, 165, 0, 0, "d", 40},
      {kItemDevice, 177, 0, 0, "d", 40},
      {kItemDevice, 184, 0, 0, "d", 40},
      {kItemDevice, 128, 0, 0, "d", 44},
      {kItemDevice, 136, 0, 0, "d", 44},
      {kItemDevice, 167, 0, 0, "d", 44},
      {kItemDevice, 171, 0, 0, "d", 44},
      {kItemDevice, 192, 0, 0, "d", 44},
      {kItemDevice, 243, 0, 0, "d", 4},
      {kItemDevice, 1, 0, 0, "d", 4},
      {5, 207, 1, 0, "x", 0},
      {8, 207, 3, 1, "x", 0},
      {kItemModel, 172, 1, 2, "x", 0},
      {kItemFile, 207, 1, 1, "", 17},
      {kItemEeprom, 207, 1, 0, "", 17},
      {kItemFile, 207, 1, 1, "b", 12},
      {kItemFile, 207, 2, 1, "b", 13},
      {kItemFile, 207, 3, 1, "b", 14},
      {kItemFile, 207, 0, 1, "b", 13},
      {kItemFile, 207, 1, 2, "p", 20},
      {kItemFile, 207, 3, 3, "f", 30},
      {kItemFile, 207, 2, 4, "k", 37},
      {kItemFile, 243, 1, 5, "f", 24},
      {kItemFile, 207, 1, 0, "o", 16},
      {kItemFile, 207, 3, 9, "o", 18},
      {kItemEeprom, 207, 1, 0, "e", 32},
      {kItemEeprom, 207, 2, 0, "e", 33},
      {kItemEeprom, 207, 3, 1, "e", 14},
  };
  // The records are filled directly and belong to no tree, since the image depends on the record
  // alone. An empty label wins over category and state: both such rows give 17. A modified EEPROM
  // image leaves its own pair 32 and 33 and takes the category's image, here 12 + 2 = 14.
  for (const Case& c : cases) {
    CSXItemData record;
    record.Init(c.code, 1, 0, c.kind);
    record.SetState(c.state);
    record.SetCategory(c.category);
    record.SetLabel(c.label);
    EXPECT_EQ(CViewDeviceTree::GetItemImage(&record), c.image)
        << "kind " << c.kind << " code " << c.code << " state " << c.state << " category " << c.category;
  }
}

TEST_F(DeviceTreeTest, LabelsNameModelsComponentsAndEepromImages) {
  // For files the label is the flash name except for the two IR database files. For EEPROM images
  // the kind decides, and the digit at the end of the flash name does not show.
  struct Case {
    int kind;
    const char* flashName;
    const char* label;
  } cases[] = {
      {kItemFile, "IR_MODL_IMO_", "Models"},
      {kItemFile, "IR_COMP_ICP_", "Components"},
      {kItemFile, "PAGE0001PAG_", "PAGE0001PAG_"},
      {kItemModel, "TV set", "TV set"},
      {kItemEeprom, "readee", "EEPROM"},
      {5, "readee1", "EEPROM AM1"},
      {8, "readee4", "EEPROM AM1"},
  };
  // The message names the flash name, since several rows share a kind or a label.
  for (const Case& c : cases) {
    CSXItemData record;
    record.Init(207, 1, 0, c.kind);
    record.SetFlashName(c.flashName);
    EXPECT_EQ(CViewDeviceTree::GetItemLabel(&record), c.label) << c.flashName;
  }
}

// ---- Selections -------------------------------------------------------------------------------

TEST_F(DeviceTreeTest, EveryKindOfItemStandsForItsSelection) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 9)));
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(207, 9, 0)));
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(207, 9, 1)));
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(207, 9, 2)));
  // The device may have its items already, in the order in which things were filed. Starting again
  // from a placeholder puts the EEPROM images first, and the expected indexes below rely on that.
  tree->DeleteAllItems();
  tree->InsertItem(TVIF_TEXT | TVIF_PARAM, "No devices", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  const HTREEITEM device = Device(207, 9);
  ASSERT_NE(device, nullptr);
  // Kept in a variable of its own because the table stores a bare pointer into it.
  const CString deviceName = GetDeviceTypeNameString(207, 2, 9);
  // The index is the item's place among its siblings: three EEPROM images come first, so the page
  // is 3. The accessory images give kind 0 and an empty name, and are told apart by board. Both
  // carry the same label, so they are reached by stepping through the siblings.
  struct Case {
    HTREEITEM item;
    int kind;
    const char* name;
    int board;
    int index;
  } cases[] = {
      {device, kSelDevice, deviceName.GetString(), 0, 0},
      {Child(device, "EEPROM"), kSelEeprom, "readee", 0, 0},
      {tree->GetNextSiblingItem(Child(device, "EEPROM")), 0, "", 1, 1},
      {tree->GetNextSiblingItem(tree->GetNextSiblingItem(Child(device, "EEPROM"))), 0, "", 2, 2},
      {Child(device, "PAGE0001PAG_"), kSelFlashFile, "PAGE0001PAG_", 0, 3},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.item, nullptr);
    const CSelObj s = SelectionOf(c.item);
    EXPECT_EQ(s.GetKind(), c.kind) << c.name;
    EXPECT_EQ(s.GetNameString(), c.name);
    EXPECT_EQ(s.GetBoard(), c.board) << c.name;
    EXPECT_EQ(s.GetIndex(), c.index) << c.name;
    EXPECT_EQ(s.m_nDeviceCode, 207);
    EXPECT_EQ(s.m_nBox, 9);
    // Selecting the item gives the document the same selection.
    tree->SelectItem(c.item);
    // Checks the path from a caret change to the document: the selection the document now has must
    // equal the one worked out from the item.
    EXPECT_TRUE(doc->GetSelection()->IsEqual(&s)) << c.name;
    EXPECT_EQ(doc->GetSelection()->GetKind(), c.kind) << c.name;
  }
  // Without an item there is nothing to select, and the call reports that by returning false.
  CSelObj untouched;
  EXPECT_FALSE(view->GetItemSelection(nullptr, &untouched));
}

TEST_F(DeviceTreeTest, SelectionHintsAloneChangeNothingAndModifiedRefreshesOnlyVisibleItems) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 2)));
  const HTREEITEM one = Device(207, 1), two = Device(207, 2);
  // The second device is opened once so that its child exists, then closed so that the child is
  // not visible. The two differ in nothing else that matters here.
  tree->Expand(one, TVE_EXPAND);
  tree->Expand(two, TVE_EXPAND);
  tree->Expand(two, TVE_COLLAPSE);
  // Texts opens both devices again, which is why the second is collapsed once more before the
  // modified flag is set.
  const std::vector<std::string> before = Texts();
  const CSelObj page = SelectionOf(Child(one, "PAGE0001PAG_"));
  CFFile* a = doc->GetSelectedFile(&page);
  ASSERT_NE(a, nullptr);
  // Both copies are edited: their bytes change.
  const BYTE edited[] = {7, 7, 7};
  // SetData changes the file without telling any view, so the tree goes on showing the old image
  // until a hint makes it look again.
  a->SetData(edited, 3);
  doc->FindDevice(207, 2)->GetFlashFiles()->GetFile(0)->SetData(edited, 3);
  // These three hints leave the items alone: the page still shows 20 although its bytes have
  // changed.
  for (LPARAM hint : {kHintSelection, kHintViewMode, kHintNewPage}) {
    doc->UpdateAllViews(nullptr, hint, nullptr);
    EXPECT_EQ(ChildImages(one), std::vector<int>{20}) << hint;
  }
  EXPECT_EQ(Texts(), before);
  // Closed again so that its child is out of sight when the modified hint goes round.
  tree->Expand(two, TVE_COLLAPSE);
  doc->SetModifiedFlag(TRUE);
  // The visible page was refreshed and shows the modified image, 20 + 2.
  EXPECT_EQ(ChildImages(one), std::vector<int>{22});
  // Reading the images opens the device, but opening it again does not work out the image anew, so
  // the hidden page still shows 20.
  EXPECT_EQ(ChildImages(two), std::vector<int>{20});
}

TEST_F(DeviceTreeTest, AFinishedReadRefreshesTheTreeAndKeepsTheSelection) {
  Make();
  // Filed without data, so the page starts as absent, image 21.
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1, {}, false)));
  ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 1)));
  const HTREEITEM device = Device(207, 1);
  const HTREEITEM page = Child(device, "PAGE0001PAG_");
  tree->SelectItem(page);
  EXPECT_EQ(ChildImages(device), (std::vector<int>{21, 12}));
  // A copy is needed because GetSelection returns a pointer to the document's own object, which
  // would change along with the document.
  CSelObj selected;
  selected.Copy(doc->GetSelection());
  // The transfer queue files what it read: the page's data and a new font.
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1, {9, 9, 9})));
  ASSERT_TRUE(File(*doc, NewFile("ARIAL12_FNT_", 207, 1)));
  // The handle is compared and not the text: the page's item must have been updated in place, not
  // removed and made again.
  EXPECT_EQ(tree->GetSelectedItem(), page);
  EXPECT_TRUE(doc->GetSelection()->IsEqual(&selected));
  EXPECT_EQ(doc->GetSelection()->GetKind(), kSelFlashFile);
  EXPECT_EQ(Texts(device), (std::vector<std::string>{"PAGE0001PAG_", "LOGO____BMP_", "ARIAL12_FNT_"}));
  // The page went from absent to present, 21 to 20, and the font was added behind the others.
  EXPECT_EQ(ChildImages(device), (std::vector<int>{20, 12, 28}));
  // A file of a device the tree does not show yet adds the device.
  ASSERT_TRUE(File(*doc, NewFile("PAGE0003PAG_", 207, 4)));
  EXPECT_NE(Device(207, 4), nullptr);
  // Unlike the first device in an empty project, a further device does not take the selection.
  EXPECT_EQ(tree->GetSelectedItem(), page);
}

TEST_F(DeviceTreeTest, AListingReadFromTheDeviceShowsItsEntriesAndKeepsTheSelection) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 1)));
  const HTREEITEM device = Device(207, 1);
  // Child opens the device, so the logo has its item before the listing arrives.
  const HTREEITEM logo = Child(device, "LOGO____BMP_");
  tree->SelectItem(logo);
  CSelObj selected;
  selected.Copy(doc->GetSelection());
  // The device answers a read of its directory: the document files the
  // listing (it gives the device an empty image) and the tree shows it.
  ASSERT_TRUE(
      File(*doc, NewFile("directory", 207, 1, Listing({"PAGE0001PAG_", "LOGO____BMP_", "ARIAL12_FNT_"}))));
  // The logo keeps its place, since its item was there first. The empty EEPROM image comes next,
  // and then the listed names in listing order, without a second logo.
  EXPECT_EQ(Texts(device),
            (std::vector<std::string>{"LOGO____BMP_", "EEPROM", "PAGE0001PAG_", "ARIAL12_FNT_"}));
  // The empty image and the listed files the project lacks are greyed.
  EXPECT_EQ(ChildImages(device), (std::vector<int>{12, 33, 21, 29}));
  EXPECT_EQ(tree->GetSelectedItem(), logo);
  EXPECT_TRUE(doc->GetSelection()->IsEqual(&selected));
  // A later listing adds what is new and keeps what is there.
  ASSERT_TRUE(File(*doc, NewFile("directory", 207, 1, Listing({"PAGE0002PAG_"}))));
  EXPECT_EQ(Texts(device), (std::vector<std::string>{"LOGO____BMP_", "EEPROM", "PAGE0001PAG_", "ARIAL12_FNT_",
                                                     "PAGE0002PAG_"}));
  // One record for the device and five for its children. PAGE0001PAG_ and ARIAL12_FNT_ stay
  // although the second listing no longer names them.
  EXPECT_EQ(view->GetRecords().GetCount(), 6);
  EXPECT_EQ(tree->GetSelectedItem(), logo);

  // A listing of a device the tree does not show yet adds the device; its
  // entries are there when it opens, in listing order after its image.
  ASSERT_TRUE(File(*doc, NewFile("directory", 128, 3, Listing({"NAMES___DAT_", "PAGE0001PAG_"}))));
  const HTREEITEM second = Device(128, 3);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(tree->ItemHasChildren(second));
  // This device was not open when its listing came, so its children are made in first-build order:
  // the image and then the entries.
  EXPECT_EQ(Texts(second), (std::vector<std::string>{"EEPROM", "NAMES___DAT_", "PAGE0001PAG_"}));
  EXPECT_EQ(tree->GetSelectedItem(), logo);
}

// A selection the document got without the tree (a command chose it) is
// kept when reads refresh the tree: the caret moves to its item instead of
// the tree handing its own choice back.
TEST_F(DeviceTreeTest, TheCaretFollowsASelectionTheDocumentMadeWhenTheTreeRefreshes) {
  Make();
  struct Case {
    const char* what;
    int kind;
    const char* name;
    int board;
    // Null stands for the device item itself, which is compared by handle and not by text.
    const char* caret;  // the item's text
  };
  const Case cases[] = {
      {"a device", kSelDevice, "", 0, nullptr},
      {"a file of a device never opened", kSelFlashFile, "LOGO____BMP_", 0, "LOGO____BMP_"},
      {"a listed entry", kSelFlashFile, "PAGE0002PAG_", 0, "PAGE0002PAG_"},
      {"the main board's image", kSelEeprom, "", 0, "EEPROM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous case left. In the first case there is nothing to delete, so the
    // results are not checked; the count below is what matters.
    doc->DeleteDevice(207, 1);
    doc->DeleteDevice(207, 4);
    ASSERT_EQ(doc->GetDeviceCount(), 0);
    CSelObj chosen;
    chosen.SetDevice(207, 4);
    chosen.SetKind(c.kind);
    chosen.SetName(c.name);
    chosen.SetBoard(c.board);
    // The document accepts a selection of a device that it does not hold yet, so the selection
    // waits for its item to appear.
    ASSERT_TRUE(doc->SetSelection(&chosen));
    // Taken from the document and not from chosen, so any value that the document fills in or
    // adjusts belongs to the comparison.
    CSelObj wanted;
    wanted.Copy(doc->GetSelection());
    // A read files the first device (the placeholder goes), then the chosen one.
    ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
    EXPECT_TRUE(doc->GetSelection()->IsEqual(&wanted)) << "the first device did not take the selection";
    ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 4)));
    // The listing supplies both the entry PAGE0002PAG_ and the EEPROM item, so the last two cases
    // can find their item only from here on.
    ASSERT_TRUE(File(*doc, NewFile("directory", 207, 4, Listing({"PAGE0002PAG_"}))));
    EXPECT_TRUE(doc->GetSelection()->IsEqual(&wanted));
    const HTREEITEM device = Device(207, 4);
    ASSERT_NE(device, nullptr);
    const HTREEITEM caret = tree->GetSelectedItem();
    if (!c.caret) {
      EXPECT_EQ(caret, device);
    } else {
      ASSERT_NE(caret, nullptr);
      // Both devices can have children with the same text, so the parent is checked as well.
      EXPECT_EQ(tree->GetParentItem(caret), device);
      EXPECT_EQ(tree->GetItemText(caret), c.caret);
    }
    // Clicking elsewhere still hands the tree's choice to the document.
    tree->SelectItem(Device(207, 1));
    EXPECT_EQ(doc->GetSelection()->m_nBox, 1);
    EXPECT_EQ(doc->GetSelection()->GetKind(), kSelDevice);
  }
  // Without a selection of its own the document gets the first device, as before.
  doc->DeleteDevice(207, 1);
  doc->DeleteDevice(207, 4);
  // An empty selection is the counterpart to the cases above: with nothing chosen, the tree may
  // select its first device.
  CSelObj none;
  ASSERT_TRUE(doc->SetSelection(&none));
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 4)));
  EXPECT_EQ(doc->GetSelection()->GetKind(), kSelDevice);
  EXPECT_EQ(doc->GetSelection()->m_nBox, 4);
}

TEST_F(DeviceTreeTest, DeletedFilesAndDevicesLeaveWithTheirRecords) {
  treetest::FillSampleProject(*doc);
  Make();
  // Opens all branches so that every child has its record before the count is taken; a device
  // opened later would add records and spoil the difference.
  Texts();
  const int records = view->GetRecords().GetCount();
  CSelObj logo = SelectionOf(Child(Device(207, 1), "LOGO____BMP_"));
  ASSERT_TRUE(doc->DeleteSelectedFile(&logo));
  EXPECT_EQ(Child(Device(207, 1), "LOGO____BMP_"), nullptr);
  EXPECT_EQ(view->GetRecords().GetCount(), records - 1);
  ASSERT_TRUE(doc->DeleteDevice(207, 1));
  EXPECT_EQ(Device(207, 1), nullptr);
  // The panel had nine children and its own record, ten in all. The logo's record is among them,
  // so the device takes the remaining nine with it.
  EXPECT_EQ(view->GetRecords().GetCount(), records - 10);
  EXPECT_NE(Device(243, 2), nullptr);
}

TEST_F(DeviceTreeTest, IRModelsAreListedUnderTheModelsItemAndListedAgainWhenTheyChange) {
  Make();
  treetest::AddModels(172, 3, {"TV set", "Projector"});
  const HTREEITEM models = Child(Device(172, 3), "Models");
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(Texts(models), (std::vector<std::string>{"TV set", "Projector"}));
  const HTREEITEM projector = Child(models, "Projector");
  // A model's selection carries its name and its place below the models item, so "Projector" is 1.
  const CSelObj s = SelectionOf(projector);
  EXPECT_EQ(s.GetKind(), kSelIRModel);
  EXPECT_EQ(s.GetNameString(), "Projector");
  EXPECT_EQ(s.GetIndex(), 1);
  int image = -1, selected = -1;
  tree->GetItemImage(projector, image, selected);
  EXPECT_EQ(image, 0);
  tree->SelectItem(projector);

  // The models grid changes the database and tells the views.
  CDeviceInfo device;
  device.m_nDeviceCode = 172;
  device.m_nBox = 3;
  CTPDIRFileInfo database;
  // Read first, so that Save writes the two existing models together with the new one.
  database.Read(device);
  database.AddModel("Amplifier", "");
  ASSERT_TRUE(database.Save(FALSE));
  // The hint object tells the view which device's models have changed; it is the selection of the
  // models item, not of a single model.
  CSelObj modelsFile = SelectionOf(models);
  doc->UpdateAllViews(nullptr, kHintIRItem, &modelsFile);
  EXPECT_EQ(Texts(models), (std::vector<std::string>{"TV set", "Projector", "Amplifier"}));
  // The selected model is still the selection.
  EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), "Projector");
  EXPECT_EQ(doc->GetSelection()->GetNameString(), "Projector");
  EXPECT_EQ(doc->GetSelection()->GetKind(), kSelIRModel);
  // A hint object of another class does nothing.
  CFFile notASelection;
  doc->UpdateAllViews(nullptr, kHintIRItem, &notASelection);
  EXPECT_EQ(Texts(models).size(), 3u);
}

// A read of the IR device brings its database one file at a time, in the
// order the device lists them: the models are listed once the last one is
// in, though the models file came before it.
TEST_F(DeviceTreeTest, IRModelsAreListedWhenTheLastFileOfTheDatabaseArrives) {
  Make();
  treetest::AddModels(172, 3, {"TV set", "Projector"});
  ASSERT_NE(Child(Device(172, 3), "Models"), nullptr);
  // The models file is in the middle, so when it arrives the database is still incomplete and the
  // models cannot be listed yet.
  const char* const order[] = {"IR_COMP_ICP_", "IR_MODL_IMO_", "default.qds"};
  std::vector<std::vector<BYTE>> data;
  for (const char* name : order) {
    CSelObj file;
    file.SetDevice(172, 3);
    file.SetKind(kSelFlashFile);
    file.SetName(name);
    ASSERT_NE(doc->GetSelectedFile(&file), nullptr) << name;
    // The bytes are copied before the file is deleted, since the deletion takes the file's own
    // data with it.
    data.push_back(doc->GetSelectedFile(&file)->Data());
    ASSERT_TRUE(doc->DeleteSelectedFile(&file)) << name;
  }
  // Files come back one at a time, each with its own view update, as they would during a read.
  for (size_t i = 0; i < data.size(); ++i) ASSERT_TRUE(File(*doc, NewFile(order[i], 172, 3, data[i])));
  const HTREEITEM models = Child(Device(172, 3), "Models");
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(Texts(models), (std::vector<std::string>{"TV set", "Projector"}));
}

// A device whose listing names its models file, opened after its files came:
// the listing makes the models item, and the models are listed under it.
TEST_F(DeviceTreeTest, IRModelsAreListedUnderTheModelsItemThatTheListingMade) {
  treetest::AddModels(172, 3, {"TV set", "Projector"});
  // The listing names the same files that the project holds, so the models item is made from the
  // listing entry and the file falls into it. Make comes after both, so this is the first build.
  treetest::SetListing(*doc, 172, 3, {"IR_COMP_ICP_", "IR_MODL_IMO_", "default.qds"});
  Make();
  const HTREEITEM models = Child(Device(172, 3), "Models");
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(Texts(models), (std::vector<std::string>{"TV set", "Projector"}));
}

// ---- Renaming in place ---------------------------------------------------------------------------

TEST_F(DeviceTreeTest, RenamingAFileRenamesItInTheProjectAndLeavesOneItem) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
  ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 1)));
  const HTREEITEM device = Device(207, 1);
  const HTREEITEM logo = Child(device, "LOGO____BMP_");
  // Renaming asks first whether to rename and then shows a second box. The queued answers say yes
  // to the first and no to the second.
  boxes.Answer({IDYES, IDNO});
  Edit(logo, "SPLASH__BMP_");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(CString(boxes.Shown()[0].text), "Rename LOGO____BMP_\r\nto\r\nSPLASH__BMP_?");
  EXPECT_EQ(Texts(device), (std::vector<std::string>{"PAGE0001PAG_", "SPLASH__BMP_"}));
  // The item's handle is unchanged: the rename alters the item and its record in place and does
  // not add a second one.
  EXPECT_EQ(tree->GetSelectedItem(), logo);
  EXPECT_EQ(view->GetItemRecord(logo)->GetFlashName(), "SPLASH__BMP_");
  EXPECT_EQ(doc->GetSelection()->GetNameString(), "SPLASH__BMP_");
  // Item text, record, selection and project must all carry the new name. If the selection still
  // had the old one, this lookup would find no file.
  EXPECT_NE(doc->GetSelectedFile(doc->GetSelection()), nullptr);
  EXPECT_TRUE(doc->IsModified());
  // The device and its two files; the refresh after the rename has not added a record for the new
  // name.
  EXPECT_EQ(view->GetRecords().GetCount(), 3);
}

TEST_F(DeviceTreeTest, RenamesThatTheDocumentRefusesOrEscapeKeepTheOldText) {
  // Static and at function level because the table keeps its c_str pointer.
  static const std::string kTooLong(127, 'A');
  struct Case {
    const char* typed;
    bool escape;
    // One answer for each box that the case brings up; cases without answers expect no box at all.
    std::vector<int> answers;
    // The 14-character name is refused with a message, while the 127-character one and the
    // unchanged name end without a box. A taken name is refused before the rename question is
    // asked.
    const char* message;  // the first box, empty for none
  } cases[] = {
      {"SPLASH__BMP_", true, {}, ""},
      {"PAGE0001PAG_", false, {IDOK}, "PAGE0001PAG_\r\nis already the name of a file of this device."},
      {"LOGO_TOO_LONG_", false, {IDOK}, "LOGO_TOO_LONG_\r\nis not a valid flash filname."},
      {"SPLASH__BMP_", false, {IDNO}, "Rename LOGO____BMP_\r\nto\r\nSPLASH__BMP_?"},
      {kTooLong.c_str(), false, {}, ""},
      {"LOGO____BMP_", false, {}, ""},
  };
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
  ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 1)));
  const HTREEITEM device = Device(207, 1);
  const HTREEITEM logo = Child(device, "LOGO____BMP_");
  for (const Case& c : cases) {
    // The boxes of the previous case would otherwise count for this one.
    boxes.Clear();
    for (int answer : c.answers) boxes.Answer({answer});
    Edit(logo, c.typed, c.escape);
    if (*c.message) {
      ASSERT_GE(boxes.Count(), 1u) << c.typed;
      EXPECT_EQ(CString(boxes.Shown()[0].text), c.message);
    } else {
      EXPECT_EQ(boxes.Count(), 0u) << c.typed;
    }
    EXPECT_EQ(Texts(device), (std::vector<std::string>{"PAGE0001PAG_", "LOGO____BMP_"})) << c.typed;
    // The label could be put back while the project had already been changed, so the project is
    // asked for the old name as well.
    int index = -1;
    EXPECT_TRUE(doc->FindDevice(207, 1)->GetFlashFiles()->FindByName("LOGO____BMP_", &index));
  }
}

TEST_F(DeviceTreeTest, RenamingAListedFileKeepsTheListingEntryAndSelectsTheRenamedFile) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("LOGO____BMP_", 207, 1)));
  // The view is not told of the listing here; the device is still closed, so the next line that
  // opens it brings the listing in.
  SetListing(*doc, 207, 1, {"LOGO____BMP_"});
  const HTREEITEM device = Device(207, 1);
  const HTREEITEM logo = Child(device, "LOGO____BMP_");
  boxes.Answer({IDYES, IDNO});
  Edit(logo, "SPLASH__BMP_");
  // The listing still names the old file, so its item stays as an absent picture (13), and the
  // renamed file gets an item of its own at the end (12).
  EXPECT_EQ(Texts(device), (std::vector<std::string>{"LOGO____BMP_", "SPLASH__BMP_"}));
  EXPECT_EQ(ChildImages(device), (std::vector<int>{13, 12}));
  // The old handle now stands for the listing entry, so the caret has to move to the new item.
  EXPECT_EQ(tree->GetSelectedItem(), Child(device, "SPLASH__BMP_"));
  EXPECT_EQ(doc->GetSelection()->GetNameString(), "SPLASH__BMP_");
}

TEST_F(DeviceTreeTest, RenamingADeviceNamesItInTheProject) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
  const HTREEITEM device = Device(207, 1);
  // No answer is queued: unlike a file, a device is renamed without a question.
  Edit(device, "Lobby panel");
  EXPECT_EQ(tree->GetItemText(device), "Lobby panel");
  EXPECT_EQ(doc->FindDevice(207, 1)->GetName(), "Lobby panel");
  EXPECT_EQ(SelectionOf(device).GetNameString(), "Lobby panel");
  EXPECT_TRUE(doc->IsModified());
  // EEPROM items are not renamed.
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(207, 1, 0)));
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  EXPECT_EQ(tree->EditLabel(Child(device, "EEPROM")), nullptr);
}

// ---- Context menus --------------------------------------------------------------------------------

std::vector<UINT> AllIds(const std::vector<MenuEntry>& entries) {
  // All ids, grey or not, in menu order. Ids below splits the same entries by their grey state.
  std::vector<UINT> out;
  out.reserve(entries.size());
  for (const MenuEntry& e : entries) out.push_back(e.id);
  return out;
}

// Keeps the menu's order, so the expected lists can be written as the menu reads.
std::vector<UINT> Ids(const std::vector<MenuEntry>& entries, bool grey) {
  std::vector<UINT> out;
  for (const MenuEntry& e : entries)
    if (e.grey == grey) out.push_back(e.id);
  return out;
}

TEST_F(DeviceTreeTest, ThePlaceholdersMenuOffersOnlyReadingAndANewDevice) {
  Make();
  const HTREEITEM placeholder = tree->GetRootItem();
  CRect r;
  ASSERT_TRUE(tree->GetItemRect(placeholder, &r, TRUE));
  // A point just inside the label at half its height, so that the click hits the item's text and
  // not the empty space beside it.
  POINT p{r.left + 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(view->m_hWnd, &p);
  // A right click notification carries no position, so the view takes it from the cursor; this
  // supplies it without moving the mouse.
  NoteCursorPos(p);
  // The id 100 is the one Make gave the view. The notification goes to the parent, as the control
  // would send it, and comes back to the view from there.
  NMHDR header{view->m_hWnd, 100, NM_RCLICK};
  ::SendMessage(m_parent->m_hWnd, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&header));
  ASSERT_EQ(view->menus, 1);
  EXPECT_EQ(view->menuOwner, view);
  EXPECT_EQ(view->menuFlags, TPM_RIGHTBUTTON);
  EXPECT_EQ(Ids(view->shown, false), (std::vector<UINT>{32820, 32831}));
  EXPECT_EQ(Ids(view->shown, true), (std::vector<UINT>{32822, 32824, 32825, 32832, 32827, 32833, 32837, 32823,
                                                       32829, 32818, 32816, 32817, 32819, 32830, 32828}));
}

// The menu key and Shift+F10 (WM_CONTEXTMENU at (-1, -1)) open the selected
// item's menu as a right click on it does; F2 opens its label where the tree
// lets it be renamed.
TEST_F(DeviceTreeTest, TheKeyboardOpensTheSelectedItemsMenuAndItsLabel) {
  Make();
  ASSERT_TRUE(File(*doc, NewFile("PAGE0001PAG_", 207, 1)));
  ASSERT_TRUE(AddEeprom(*doc, NewEeprom(207, 1, 0)));
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  const HTREEITEM device = Device(207, 1);
  // A device, a file and an EEPROM image, so that both kinds of menu are covered and also an item
  // whose label cannot be edited.
  for (const HTREEITEM item : {device, Child(device, "PAGE0001PAG_"), Child(device, "EEPROM")}) {
    ASSERT_NE(item, nullptr);
    const std::string what = tree->GetItemText(item).GetString();
    CRect r;
    ASSERT_TRUE(tree->GetItemRect(item, &r, TRUE));
    POINT p{r.left + 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(view->m_hWnd, &p);
    NoteCursorPos(p);
    NMHDR header{view->m_hWnd, 100, NM_RCLICK};
    ::SendMessage(m_parent->m_hWnd, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(view->menus, 1) << what;
    // The right click's menu is the yardstick that both keyboard ways are compared with.
    const std::vector<MenuEntry> clicked = view->shown;
    CWnd* const owner = view->menuOwner;
    // The caret stays on the item; the pointer is elsewhere.
    NoteCursorPos(POINT{0, 0});
    for (const char* how : {"the menu key", "Shift+F10"}) {
      view->menus = 0;
      view->shown.clear();
      if (how[0] == 't') {
        // Goes in as the key message itself, so the step from the released menu key to the context
        // menu is tested too.
        view->SendMessage(WM_KEYUP, VK_APPS, 0);
      } else {
        // Both halves of the value are -1, the position Windows uses for a context menu asked for
        // with the keyboard.
        view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), static_cast<LPARAM>(0xFFFFFFFF));
      }
      EXPECT_EQ(view->menus, 1) << what << ": " << how;
      EXPECT_EQ(view->shown, clicked) << what << ": " << how;
      EXPECT_EQ(view->menuOwner, owner) << what << ": " << how;
      EXPECT_EQ(tree->GetSelectedItem(), item) << what << ": " << how;
    }
    // A menu asked for at a point of the mouse is the right click's, which was shown.
    view->menus = 0;
    // A position other than (-1, -1) means the mouse. The right click has already shown its menu,
    // so a second one must not open.
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(view->menus, 0) << what;
    // F2 opens the label of a device and a file, not of an EEPROM image.
    view->SendMessage(WM_KEYDOWN, VK_F1 + 1, 0);
    CWnd* edit = tree->GetEditControl();
    // The edit box must open for the device and the page and must stay away for the EEPROM item.
    EXPECT_EQ(edit != nullptr, what != "EEPROM") << what;
    // Escape closes the box without a rename, so no message box comes up and the text below is
    // unchanged.
    if (edit) ::SendMessage(edit->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    DrainMessages();
    EXPECT_EQ(tree->GetItemText(item).GetString(), what);
    // The next item's right click expects a count of exactly 1.
    view->menus = 0;
  }
}

TEST_F(DeviceTreeTest, DeviceMenusFollowTheDevicesCapabilities) {
  struct Case {
    int code;
    // Whether the main board's image is filed first; without one the entries that depend on it
    // stay in the menu but are greyed.
    bool eeprom;
    // The firmware version has the major number in the high byte: 0x0601 is major 6 and keeps
    // 32918 enabled, 0x0501 is major 5 and greys it.
    int version;
    unsigned d2, tba;
    std::vector<UINT> shown;
    std::vector<UINT> grey;
    const char* configText;
  } cases[] = {
      // A touch panel with its image: LCD settings, scene edit, translation, comms.
      {207,
       true,
       0x0102,
       0,
       0,
       {32820, 32822, 32824, 32825, 32832, 32827, 32831, 32833, 32837, 32823, 32856, 32857, 32819, 32830,
        32828},
       {},
       ""},
      // Without an image LCD settings and comms settings are greyed.
      {207,
       false,
       0,
       0,
       0,
       {32820, 32822, 32824, 32825, 32832, 32827, 32831, 32833, 32837, 32823, 32856, 32857, 32819, 32830,
        32828},
       {32856, 32828},
       ""},
      // The IR device reads and saves no files; no screen capture.
      {172, true, 0, 0, 0, {32822, 32824, 32825, 32827, 32831, 32833, 32837, 32823, 32819}, {32837}, ""},
      // The panel family's 243: pass filter offered for firmware major 6, greyed otherwise.
      {243,
       true,
       0x0601,
       0,
       0,
       {32820, 32822, 32824, 32825, 32832, 32827, 32831, 32833, 32837, 32823, 32857, 32819, 32830, 32828,
        32918},
       {32837},
       ""},
      {243,
       true,
       0x0501,
       0,
       0,
       {32820, 32822, 32824, 32825, 32832, 32827, 32831, 32833, 32837, 32823, 32857, 32819, 32830, 32828,
        32918},
       {32837, 32918},
       ""},
  };
  Make();
  for (const Case& c : cases) {
    // Any file will do here; it brings the device into the project.
    ASSERT_TRUE(File(*doc, NewFile("SETTINGSDAT_", c.code, 1)));
    if (c.eeprom) {
      ASSERT_TRUE(AddEeprom(*doc, NewEeprom(c.code, 1, 0, true, c.version)));
    }
    // Loaded anew for each case, because preparing the menu removes and greys entries in the
    // loaded copy.
    HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TREE_DEVICE_MENU));
    ASSERT_NE(menu, nullptr);
    DeviceMenuFacts facts;
    facts.kind = kSelDevice;
    facts.code = c.code;
    facts.box = 1;
    facts.d2Features = c.d2;
    facts.tba = c.tba;
    CSelObj image;
    image.SetDevice(c.code, 1);
    image.SetKind(6);
    image.SetName("readee");
    facts.eeprom = doc->GetSelectedFile(&image);
    PrepareDeviceMenu(::GetSubMenu(menu, 0), facts);
    const std::vector<MenuEntry> entries = Entries(::GetSubMenu(menu, 0));
    const std::vector<UINT> ids = AllIds(entries);
    EXPECT_EQ(ids, c.shown) << c.code;
    EXPECT_EQ(Ids(entries, true), c.grey) << c.code;
    ::DestroyMenu(menu);
    // The second case uses code 207 again but without an image, so what the first one filed has to
    // go.
    ASSERT_TRUE(doc->DeleteDevice(c.code, 1));
  }
}

TEST_F(DeviceTreeTest, FileMenusFollowTheItemAndTheDevice) {
  struct Case {
    int kind;
    int code;
    const char* name;
    // Whether the project holds the file; false passes a null file, as for a listed name without
    // data in the project or for an IR model.
    bool found;
    bool empty;
    std::vector<UINT> shown;
    std::vector<UINT> grey;
  } cases[] = {
      // A page of a touch panel with data.
      {kSelFlashFile, 207, "PAGE0001PAG_", true, false, {32806, 32807, 32823, 32811, 32812, 32814}, {}},
      // An empty file: no properties, no export.
      {kSelFlashFile,
       207,
       "PAGE0001PAG_",
       true,
       true,
       {32806, 32807, 32823, 32811, 32812, 32814},
       {32811, 32814}},
      // A listed file the project lacks: nothing to save or export.
      {kSelFlashFile, 207, "PAGE0002PAG_", false, false, {32806, 32823, 32812, 32814}, {32814}},
      // The main board's EEPROM image.
      {kSelEeprom, 207, "readee", true, false, {32806, 32807, 32823, 32811, 32812, 32814}, {32812}},
      // The IR device's dataset offers reading, saving, play and identify, but no properties.
      {kSelFlashFile, 172, "default.qds", true, false, {32806, 32807, 32823, 32811, 32812, 32914, 32916}, {}},
      // Its other files only play and identify.
      {kSelFlashFile, 172, "IR_MODL_IMO_", true, false, {32914, 32916}, {}},
      {kSelFlashFile, 172, "IR_COMP_ICP_", true, false, {32914, 32916}, {}},
      // A model learns, plays, identifies and tests.
      {kSelIRModel, 172, "TV set", false, false, {32913, 32914, 32916, 32915}, {}},
  };
  for (const Case& c : cases) {
    // A file on its own that is not filed in the document: the menu is worked out from the facts
    // alone.
    CFFile file;
    file.SetName(c.name);
    // An unfilled CFFile has no data, which is the empty case; one byte is enough for the other.
    if (!c.empty) {
      const BYTE b[] = {1};
      file.SetData(b, 1);
    }
    // A fresh copy for each case, since entries removed for one would be missing in the next.
    HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TREE_FILE_MENU));
    ASSERT_NE(menu, nullptr);
    FileMenuFacts facts;
    facts.kind = c.kind;
    facts.code = c.code;
    facts.name = c.name;
    facts.file = c.found ? &file : nullptr;
    PrepareFileMenu(::GetSubMenu(menu, 0), facts);
    const std::vector<MenuEntry> entries = Entries(::GetSubMenu(menu, 0));
    const std::vector<UINT> ids = AllIds(entries);
    EXPECT_EQ(ids, c.shown) << c.name << " kind " << c.kind;
    EXPECT_EQ(Ids(entries, true), c.grey) << c.name << " kind " << c.kind;
    // No separator is left at either end or beside another.
    HMENU popup = ::GetSubMenu(menu, 0);
    // Counts separators as well, unlike Entries. Removing entries can leave two separators side by
    // side or one at an end, and this loop looks for both.
    const int count = ::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
      if ((::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) == 0) continue;
      EXPECT_TRUE(i > 0 && i < count - 1) << c.name << " a separator at an end";
      if (i + 1 < count)
        EXPECT_FALSE(::GetMenuState(popup, static_cast<UINT>(i + 1), MF_BYPOSITION) & MF_SEPARATOR) << c.name;
    }
    ::DestroyMenu(menu);
  }
}

TEST_F(DeviceTreeTest, MenuTextsAreTheProgramsOwn) {
  RegisterDeviceTreeResources();
  HMENU file = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TREE_FILE_MENU));
  HMENU device = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TREE_DEVICE_MENU));
  // The texts are compared exactly as they stand in the resource, spacing and tab included. The
  // first two are read by position because a top-level popup has no command id.
  char text[64] = {};
  ::GetMenuString(file, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "TreeMenu");
  ::GetMenuString(device, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Load Search for Device");
  ::GetMenuString(::GetSubMenu(file, 0), 32807, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Save to  device");
  ::GetMenuString(::GetSubMenu(file, 0), 32814, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Properties\tAlt + Enter");
  ::GetMenuString(::GetSubMenu(device, 0), 32918, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Pass Fillter");
  // Separators: after "Delete device", "Screen Capture" and "Export File"; before "Properties".
  EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(device, 0)), 21 + 3);
  EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(file, 0)), 14 + 1);
  ::DestroyMenu(file);
  ::DestroyMenu(device);
}

// The records behind the items: which records stand for the same thing, and
// that a record is still found by its identity after others go or it is renamed.
TEST(DeviceTreeRecords, DuplicatesFollowKindDeviceGroupAndExactFlashName) {
  // The fields that can make up a record's identity. Which of them count depends on the kind: the
  // cases show the name ignored for devices and EEPROM images but decisive for files.
  struct Record {
    int code, box, group, kind;
    const char* name;
  };
  struct Case {
    const char* name;
    Record first, second;
    bool same;
  };
  // Swapped box and code, names differing in case and a name that is the start of another guard
  // against an identity that is too loose. An EEPROM image's board is part of its kind, and two IR
  // models of the same name may stand side by side.
  const Case cases[] = {
      {"the same device", {207, 2, 0, kItemDevice, ""}, {207, 2, 0, kItemDevice, "x"}, true},
      {"another box", {207, 2, 0, kItemDevice, ""}, {207, 3, 0, kItemDevice, ""}, false},
      {"another code", {207, 2, 0, kItemDevice, ""}, {208, 2, 0, kItemDevice, ""}, false},
      {"another group", {207, 2, 0, kItemDevice, ""}, {207, 2, 1, kItemDevice, ""}, false},
      {"box and code swapped", {2, 207, 0, kItemDevice, ""}, {207, 2, 0, kItemDevice, ""}, false},
      {"a file of the same name", {207, 2, 0, kItemFile, "PAGE0001PAG_"}, {207, 2, 0, kItemFile, "PAGE0001PAG_"}, true},
      {"names differ in case", {207, 2, 0, kItemFile, "PAGE0001PAG_"}, {207, 2, 0, kItemFile, "page0001PAG_"}, false},
      {"a name that is longer", {207, 2, 0, kItemFile, "PAGE"}, {207, 2, 0, kItemFile, "PAGE0"}, false},
      {"a file of another box", {207, 2, 0, kItemFile, "A"}, {207, 3, 0, kItemFile, "A"}, false},
      {"a device and a file", {207, 2, 0, kItemDevice, ""}, {207, 2, 0, kItemFile, ""}, false},
      {"an EEPROM image by device", {207, 2, 0, kItemEeprom, "a"}, {207, 2, 0, kItemEeprom, "b"}, true},
      {"EEPROM images of two boards", {207, 2, 0, kItemEeprom, ""}, {207, 2, 0, kItemEeprom + 1, ""}, false},
      {"IR models never match", {207, 2, 0, kItemModel, "M"}, {207, 2, 0, kItemModel, "M"}, false},
  };
  for (const Case& c : cases) {
    CSXItemDataCol records;
    // Returns a record that the caller owns until a collection accepts it. The id comes from the
    // collection, since FindById relies on it.
    auto make = [&records](const Record& r) {
      auto* record = new CSXItemData;
      record->Init(r.code, r.box, r.group, r.kind);
      record->SetFlashName(r.name);
      record->SetId(records.NextId());
      return record;
    };
    CSXItemData* first = make(c.first);
    // From here on the collection owns the first record, so the test does not delete it.
    ASSERT_TRUE(records.Add(first)) << c.name;
    // Held by a unique_ptr because a refused Add leaves the record with the caller, who then has
    // to delete it.
    std::unique_ptr<CSXItemData> second(make(c.second));
    int index = -1;
    EXPECT_EQ(records.FindDuplicate(second.get(), &index), c.same) << c.name;
    if (c.same) EXPECT_EQ(index, 0) << c.name;
    EXPECT_EQ(records.Add(second.get()), !c.same) << c.name;
    // An accepted record belongs to the collection; keeping it here would delete it twice.
    if (!c.same) second.release();
    EXPECT_EQ(records.GetCount(), c.same ? 1 : 2) << c.name;
  }

  // Removing a record moves the later ones down; each is still found, by id and by identity.
  CSXItemDataCol records;
  const char* names[] = {"A", "B", "C", "D"};
  for (const char* name : names) {
    auto* record = new CSXItemData;
    record->Init(207, 2, 0, kItemFile);
    record->SetFlashName(name);
    record->SetId(records.NextId());
    ASSERT_TRUE(records.Add(record));
  }
  // Ids start at 1, so 2 is "B". What remains is A, C and D at places 0, 1 and 2, with the ids 1,
  // 3 and 4 unchanged.
  ASSERT_TRUE(records.RemoveById(2));
  for (int n = 0; n < 4; ++n) {
    CSXItemData probe;
    probe.Init(207, 2, 0, kItemFile);
    probe.SetFlashName(names[n]);
    int index = -1;
    // All names are found except "B", which has n == 1. A search that remembered the old places
    // would give the wrong record for "C" and "D".
    EXPECT_EQ(records.FindDuplicate(&probe, &index), n != 1) << names[n];
    if (n != 1) {
      EXPECT_EQ(records.GetAt(index)->GetFlashName(), CString(names[n]));
      // For "D" n is 3: id 4 must lead to the record that has moved from place 3 to place 2.
      EXPECT_EQ(records.FindById(n + 1), records.GetAt(index));
    }
  }
  // A rename is refused onto a taken name, and the new name is the one found.
  CSXItemData* c = records.FindById(3);
  // "D" is taken by another record of the same device, so the rename is refused, and the rename to
  // "E" below starts from the unchanged name.
  EXPECT_FALSE(records.SetFlashName(c, "D"));
  ASSERT_TRUE(records.SetFlashName(c, "E"));
  CSXItemData probe;
  probe.Init(207, 2, 0, kItemFile);
  probe.SetFlashName("C");
  // The old name must be gone from the search. A caller that does not need the place may pass null
  // for the index.
  EXPECT_FALSE(records.FindDuplicate(&probe, nullptr));
  probe.SetFlashName("E");
  int index = -1;
  ASSERT_TRUE(records.FindDuplicate(&probe, &index));
  EXPECT_EQ(records.GetAt(index), c);
}

}  // namespace
