/*
 * Keeps a tree control in step with the document: devices at the root, their EEPROM images and
 * files below them, and the IR models below the models file. An item carries just a record id as
 * its item data; the record in m_pItems holds device, kind, name and state, and images, labels and
 * selections are worked out from it. Document changes arrive in OnUpdate as hints that add,
 * refresh or delete items, while user actions go the other way, through GetItemSelection into the
 * document's selection. A device's children are made late, when it is opened or when a selection
 * below it has to be found. m_bSelecting is raised around caret moves that the document must not
 * hear of, which OnSelChanged then ignores.
 */
#include "mainwindow/ViewDeviceTree.h"

#include <cstring>
#include <vector>

#include "mainwindow/ViewDeviceTreeMenus.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/WinApp.h"
#include "platform/resources/Resources.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"

IMPLEMENT_DYNCREATE(CViewDeviceTree, CKTTreeView)

BEGIN_MESSAGE_MAP(CViewDeviceTree, CKTTreeView)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CViewDeviceTree::OnSelChanged)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CViewDeviceTree::OnItemExpanding)
ON_NOTIFY_REFLECT(NM_RCLICK, &CViewDeviceTree::OnRClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, &CViewDeviceTree::OnDblClk)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CViewDeviceTree::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CViewDeviceTree::OnEndLabelEdit)
ON_WM_KEYDOWN()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace {

// The flash name of the one file whose item has children of its own. It is compared whole, so a
// name that merely begins like this is an ordinary file.
constexpr const char* kModelsName = "IR_MODL_IMO_";
constexpr const char* kComponentsName = "IR_COMP_ICP_";
// Added when the placeholder gives way to devices and taken off when it returns, so the
// placeholder's label cannot be edited.
constexpr DWORD kPopulatedStyles = TVS_LINESATROOT | TVS_EDITLABELS;

// The category picks the image group in GetItemImage; file types not named here share the general
// one.
int CategoryOfType(int type) {
  switch (type) {
    case 8:
      return kCategoryBitmap;
    case 3:
      return kCategoryPage;
    case 9:
      return kCategoryFont;
    case 4:
      return kCategoryPassword;
    case 6:
      return kCategoryPassFilter;
    default:
      return kCategoryOther;
  }
}

// The kind of an EEPROM item is kItemEeprom plus its board number, so the whole range counts,
// board 0 included.
bool IsEepromKind(int kind) {
  return kind >= kItemEeprom && kind <= kItemEepromLast;
}

// Whether the device has anything to show under its item.
bool HasChildItems(const CDeviceData* device) {
  // The counts first: they are known without making the device's files.
  if (device->GetDirectory()->GetCount() > 0 || device->GetFlashFiles()->GetCount() > 0) return true;
  // The same boards 0 to 4 as in AddDeviceItems, so that the button promises what opening the
  // device then makes.
  for (int board = 0; board <= 4; ++board)
    if (device->FindEepromFile(board)) return true;
  return false;
}

}  // namespace

// The resources are registered here because OnCreate already needs the image bitmap, and the
// context menus are loaded later still.
CViewDeviceTree::CViewDeviceTree() : m_pItems(std::make_unique<CSXItemDataCol>()) {
  RegisterDeviceTreeResources();
}

CViewDeviceTree::~CViewDeviceTree() = default;

// Null while no document is attached or when it is of another class; the callers test for that.
CKestruneDoc* CViewDeviceTree::GetDocument() const {
  return dynamic_cast<CKestruneDoc*>(m_pDocument);
}

// TVS_SHOWSELALWAYS keeps the selected item marked while another window has the focus.
// TVS_EDITLABELS is taken off again in OnCreate until devices show.
BOOL CViewDeviceTree::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
  return CKTTreeView::PreCreateWindow(cs);
}

int CViewDeviceTree::OnCreate(LPCREATESTRUCT cs) {
  if (CKTTreeView::OnCreate(cs) == -1) return -1;
  // Labels are edited only once devices show: the placeholder never opens.
  ModifyStyle(TVS_EDITLABELS | TVS_LINESATROOT, 0);
  m_images.Create(IDB_DEVICE_TREE, 16, 1, kDeviceTreeImageMask);
  // The placeholder's item data is 0. Rebuild and OnFileAdded recognise it by that, and
  // GetItemRecord gives no record for it.
  GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_PARAM, "No devices", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
  return 0;
}

// ---- Hints ---------------------------------------------------------------------------------

void CViewDeviceTree::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
  // A hint can come before the tree window exists or after it is gone; there are no items to
  // change then.
  if (!GetDocument() || !m_hWnd) return;
  constexpr LPARAM kHandled = kHintFile | kHintFileDeleted | kHintDeviceDeleted | kHintModified | kHintIRItem;
  if (hint != kHintRefresh && (hint & kHandled) == 0) return;
  // Windows locks one window at a time, so the call fails while another is locked. The result is
  // kept so that only a lock taken here is released at the end.
  const BOOL locked = ::LockWindowUpdate(m_hWnd);
  // The tree lays itself out once, after the whole update, not after each item.
  SendMessage(WM_SETREDRAW, FALSE);
  // Just one branch runs. A hint with several bits set is taken by the first match, deletions
  // before changes and additions. A hint object of the wrong class fails its cast and changes
  // nothing.
  if (hint & kHintDeviceDeleted) {
    if (auto* selection = dynamic_cast<CSelObj*>(hintObject)) OnDeviceDeleted(selection);
  } else if (hint & kHintFileDeleted) {
    if (auto* selection = dynamic_cast<CSelObj*>(hintObject)) OnFileDeleted(selection);
  } else if (hint & kHintModified) {
    RefreshVisibleItems();
  } else if (hint & kHintFile) {
    if (auto* file = dynamic_cast<CFFile*>(hintObject)) OnFileAdded(file);
  } else if (hint & kHintIRItem) {
    if (auto* selection = dynamic_cast<CSelObj*>(hintObject)) OnModelsChanged(selection);
  } else {
    // Reached only by kHintRefresh, since the test at the top turned away other hints without a
    // handled bit.
    Rebuild();
  }
  SendMessage(WM_SETREDRAW, TRUE);
  if (locked) ::LockWindowUpdate(nullptr);
}

void CViewDeviceTree::SwitchToPopulated() {
  ModifyStyle(0, kPopulatedStyles);
  // The placeholder going is no choice of the user's: the document keeps its selection.
  m_bSelecting = true;
  GetTreeCtrl().DeleteAllItems();
  m_bSelecting = false;
  // The records, the populated ids and the noted handles all describe items that were just
  // deleted, so they are emptied together with the tree.
  m_pItems->RemoveAll();
  m_populated.clear();
  m_deviceItems.clear();
  GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
}

// The way back from SwitchToPopulated: items, records, populated ids and noted handles go
// together, and the image list is detached because the placeholder shows no image.
void CViewDeviceTree::SwitchToEmpty() {
  CTreeCtrl& tree = GetTreeCtrl();
  tree.DeleteAllItems();
  m_pItems->RemoveAll();
  m_populated.clear();
  m_deviceItems.clear();
  ModifyStyle(kPopulatedStyles, 0);
  tree.SetImageList(nullptr, TVSIL_NORMAL);
  tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "No Devices", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
}

// Rebuild passes false for keepPending and OnFileAdded passes true, which leaves alone a document
// selection whose item has not been made yet.
void CViewDeviceTree::SelectFirstDevice(bool keepPending) {
  CKestruneDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM first = tree.GetRootItem();
  if (!first) return;
  // A selection the document already has wins over the first device. While
  // reads file a device after another, one whose item is not there yet is
  // kept for it (the caret follows when it comes); a project opened anew
  // starts at its first device.
  if (FollowDocumentSelection()) return;
  if (keepPending && doc && doc->GetSelection() && doc->GetSelection()->GetKind() != 0) return;
  // The first device becomes the caret too, so that one item shows selected
  // and the next click elsewhere moves the selection away from it.
  m_bSelecting = true;
  // OnSelChanged is silenced for this move, so the document is told explicitly below, once the
  // selection has been read from the item.
  tree.SelectItem(first);
  m_bSelecting = false;
  SetItemState(first, TVIS_SELECTED, TVIS_SELECTED);
  CSelObj selection;
  if (doc && GetItemSelection(first, &selection)) doc->SetSelection(&selection);
}

// Moves the caret to what the document has selected and never writes to the document. False means
// there is nothing to follow: no selection, kind 0, a device without an item, or no matching item
// below it. It may populate the device on the way.
bool CViewDeviceTree::FollowDocumentSelection() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return false;
  const CSelObj* selection = doc->GetSelection();
  if (!selection || selection->GetKind() == 0) return false;
  int code = 0, box = 0;
  selection->GetDevice(&code, &box);
  HTREEITEM deviceItem = nullptr;
  if (!FindDeviceItem(code, box, 0, &deviceItem) || !deviceItem) return false;
  HTREEITEM item = FindSelectionItem(deviceItem, *selection);
  if (!item) return false;
  CTreeCtrl& tree = GetTreeCtrl();
  // Selecting the item again is skipped when the caret is already there. Otherwise the move is
  // hidden from OnSelChanged, because it comes from the document and must not be sent back to it.
  if (tree.GetSelectedItem() != item) {
    m_bSelecting = true;
    tree.SelectItem(item);
    m_bSelecting = false;
  }
  SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
  return true;
}

// Searches breadth first, the device's children before the models below them. Null when no item
// stands for the selection.
HTREEITEM CViewDeviceTree::FindSelectionItem(HTREEITEM deviceItem, const CSelObj& selection) {
  const int kind = selection.GetKind();
  if (kind == kSelDevice) return deviceItem;
  // The item lies among the device's children (models one level further
  // down): they are made now if the device was never opened.
  PopulateDevice(deviceItem);
  CTreeCtrl& tree = GetTreeCtrl();
  std::vector<HTREEITEM> pending;
  for (HTREEITEM i = tree.GetChildItem(deviceItem); i; i = tree.GetNextSiblingItem(i)) pending.push_back(i);
  // The list grows inside the loop, so it is walked by index; push_back could invalidate
  // iterators.
  for (size_t at = 0; at < pending.size(); ++at) {
    HTREEITEM item = pending[at];
    CSelObj stands;
    if (GetItemSelection(item, &stands) && stands.GetKind() == kind) {
      // Files and models share their kind with many siblings and are told apart by name. An EEPROM
      // selection is told apart by its board instead, and its name is not compared.
      const bool named = kind == kSelFlashFile || kind == kSelIRModel;
      if ((!named || stands.GetNameString() == selection.GetNameString()) &&
          (kind != kSelEeprom || stands.GetBoard() == selection.GetBoard()))
        return item;
    }
    for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) pending.push_back(c);
  }
  return nullptr;
}

// Brings the tree in line with the document's devices. Device items that already stand are kept,
// with their handles and their open or closed state; only missing ones are added.
void CViewDeviceTree::Rebuild() {
  CKestruneDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  if (!doc || !m_hWnd) return;
  HTREEITEM root = tree.GetRootItem();
  if (!root) return;
  const bool placeholder = tree.GetItemData(root) == 0;
  if (doc->GetDeviceCount() == 0) {
    // The placeholder stays as it is; a populated tree goes back to it.
    if (!placeholder) SwitchToEmpty();
    return;
  }
  if (placeholder) SwitchToPopulated();
  for (int i = 0; i < doc->GetDeviceCount(); ++i) {
    CDeviceData* device = doc->GetDevice(i);
    HTREEITEM item = nullptr;
    // A new item is not populated yet and came with its children's button.
    if (AddDeviceItem(device, 0, &item) || !item) continue;
    // An opened device gets its items gone over again, where AddChildItem refreshes those already
    // present. One never opened only has its button corrected, which spares making its children.
    if (IsPopulated(item)) {
      AddDeviceItems(device, 0, item);
    } else {
      SetHasChildren(item, HasChildItems(device));
    }
  }
  // The caret follows the document's selection; a tree that just replaced its
  // placeholder without one selects its first device.
  if (placeholder) {
    SelectFirstDevice(false);
  } else {
    FollowDocumentSelection();
  }
}

void CViewDeviceTree::OnFileAdded(const CFFile* file) {
  CKestruneDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  // A file without a device in the document still turns the placeholder into a populated tree, but
  // adds no item.
  if (!doc || !file) return;
  HTREEITEM root = tree.GetRootItem();
  if (!root || doc->GetDeviceCount() == 0) return;
  const bool placeholder = tree.GetItemData(root) == 0;
  if (placeholder) SwitchToPopulated();
  int code = 0, box = 0;
  if (file->GetDevice(&code, &box)) {
    if (CDeviceData* device = doc->FindDevice(code, box)) {
      HTREEITEM item = nullptr;
      // The result is not needed: the item is set both for a device just added and for one found,
      // and it stays null when neither worked.
      AddDeviceItem(device, 0, &item);
      if (item && !IsPopulated(item)) {
        // Its children are made when it opens.
        SetHasChildren(item, true);
      } else if (item) {
        AddDeviceItems(device, 0, item);
      }
    }
  }
  // The caret follows the document's selection; a tree that just replaced its
  // placeholder without one selects its first device.
  if (placeholder) {
    SelectFirstDevice(true);
  } else {
    FollowDocumentSelection();
  }
}

void CViewDeviceTree::OnDeviceDeleted(const CSelObj* selection) {
  CKestruneDoc* doc = GetDocument();
  // The kind is tested as a bit here, not for equality, so other bits may be set beside it.
  if (!doc || !selection || (selection->GetKind() & kSelDevice) == 0) return;
  int code = 0, box = 0;
  selection->GetDevice(&code, &box);
  HTREEITEM item = nullptr;
  if (!FindDeviceItem(code, box, 0, &item)) return;
  // The record id is the item's data, so it has to be read before the item is deleted.
  // DeleteItemAndRecords does not touch m_populated, which is why it is cleared here.
  m_populated.erase(static_cast<int>(GetTreeCtrl().GetItemData(item)));
  DeleteItemAndRecords(item);
  if (doc->GetDeviceCount() == 0) SwitchToEmpty();
}

// Looks among the device's direct children only. A device never opened has none, so there is
// nothing to remove; deleting the models item takes its models with it.
void CViewDeviceTree::OnFileDeleted(const CSelObj* selection) {
  if (!selection || (selection->GetKind() & kSelFlashFile) == 0) return;
  int code = 0, box = 0;
  selection->GetDevice(&code, &box);
  HTREEITEM device = nullptr;
  if (!FindDeviceItem(code, box, 0, &device)) return;
  if (HTREEITEM child = FindChildWithFlashName(device, selection->GetNameString()))
    DeleteItemAndRecords(child);
}

// Works out state and image again for the items reached without opening a closed branch. Device
// and model items pass through as well, but GetItemImage does not use their state.
void CViewDeviceTree::RefreshVisibleItems() {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item)) {
    CSXItemData* record = GetItemRecord(item);
    if (!record) continue;
    RefreshItemState(record);
    SetItemImages(item, record);
  }
}

// The hint names a changed file, and only the models file has a list to renew. If its item was not
// made yet nothing is done: AddDeviceItems lists the models when it makes the item.
void CViewDeviceTree::OnModelsChanged(const CSelObj* selection) {
  if (!selection || (selection->GetKind() & kSelFlashFile) == 0) return;
  int code = 0, box = 0;
  selection->GetDevice(&code, &box);
  HTREEITEM device = nullptr;
  if (!FindDeviceItem(code, box, 0, &device)) return;
  const CString name = selection->GetNameString();
  HTREEITEM child = FindChildWithFlashName(device, name);
  if (child && name == kModelsName) ListModels(name, code, box, child);
}

// ---- Building ------------------------------------------------------------------------------

BOOL CViewDeviceTree::AddDeviceItem(CDeviceData* device, int group, HTREEITEM* item) {
  // TRUE only when a new item was inserted. For a device already in the tree the result is FALSE
  // and *item is the existing one, so a caller must look at both; FALSE with a null item means
  // there is none to use.
  if (item) *item = nullptr;
  if (!device) return FALSE;
  int code = 0, box = 0;
  device->GetDevice(&code, &box);
  auto record = std::make_unique<CSXItemData>();
  record->Init(code, box, group, kItemDevice);
  if (m_pItems->FindDuplicate(record.get(), nullptr)) {
    HTREEITEM found = nullptr;
    FindDeviceItem(code, box, group, &found);
    if (item) *item = found;
    return FALSE;
  }
  record->SetId(m_pItems->NextId());
  CString label = device->GetName();
  // A device without a name is labelled by its type, worked out from code and box.
  if (label.IsEmpty()) label = GetDeviceTypeNameString(code, 2, box);
  record->SetLabel(label);
  const int image = GetItemImage(record.get());
  TVINSERTSTRUCT insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  insert.item.pszText = const_cast<char*>(label.GetString());
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  insert.item.lParam = record->GetId();
  // The button is shown before there are children. PopulateDevice makes them when the item opens
  // and then corrects the button.
  insert.item.cChildren = HasChildItems(device) ? 1 : 0;
  HTREEITEM inserted = GetTreeCtrl().InsertItem(&insert);
  if (!inserted) return FALSE;
  m_deviceItems[record->GetId()] = inserted;
  // The collection takes over the record when Add succeeds, so the pointer lets go of it only
  // then; otherwise the record is freed here.
  if (m_pItems->Add(record.get())) record.release();
  if (item) *item = inserted;
  return TRUE;
}

// Can be run again at any time: AddChildItem refreshes an item that is already there instead of
// doubling it. The order is EEPROM images, then the names the device lists, then the files the
// project holds.
void CViewDeviceTree::AddDeviceItems(CDeviceData* device, int group, HTREEITEM deviceItem) {
  if (!device || !deviceItem) return;
  int code = 0, box = 0;
  device->GetDevice(&code, &box);
  for (int board = 0; board <= 4; ++board) {
    // The board goes into the kind, so board 3 becomes kItemEeprom + 3, and GetItemSelection gets
    // 3 back by subtracting.
    if (CFFile* image = device->FindEepromFile(board))
      AddChildItem(image->GetName(), group, code, box, kItemEeprom + board, deviceItem, nullptr);
  }
  HTREEITEM root = nullptr;
  if (!FindDeviceItem(code, box, group, &root)) return;
  const CFlashDirectory* listing = device->GetDirectory();
  for (UINT i = 0; i < listing->GetCount(); ++i) {
    FLASH_DIR_ENTRY entry{};
    if (listing->GetEntry(&entry, i)) {
      // The name is a field of fixed size. The last byte is forced to zero so that a name filling
      // the field cannot be read past its end.
      entry.szName[sizeof entry.szName - 1] = '\0';
      AddChildItem(entry.szName, group, code, box, kItemFile, root, nullptr);
    }
  }
  const CFFiles* files = device->GetFlashFiles();
  // A file that the directory also lists meets its own item here as a duplicate. The pass still
  // matters for files the listing lacks and for the models item, which gets its children below.
  for (INT_PTR i = 0; i < files->GetCount(); ++i) {
    const CFFile* file = files->GetFile(static_cast<int>(i));
    if (!file) continue;
    const CString name = file->GetName();
    HTREEITEM child = nullptr;
    // The models are listed from the whole IR database, as it stands each
    // time the device's items are brought up to date: a models item that the
    // listing made before the files came, or a database whose last file just
    // came, lists them.
    AddChildItem(name, group, code, box, kItemFile, root, &child);
    if (child && name == kModelsName) ListModels(name, code, box, child);
  }
}

BOOL CViewDeviceTree::AddChildItem(const char* flashName, int group, int code, int box, int kind,
                                   HTREEITEM parent, HTREEITEM* item) {
  // TRUE only for a new item. For a duplicate the result is FALSE and *item is the existing one,
  // or null when that one does not lie directly under this parent.
  if (item) *item = nullptr;
  auto record = std::make_unique<CSXItemData>();
  record->Init(code, box, group, kind);
  // The flash name has to be set first: both the label and the file lookup in RefreshItemState are
  // derived from it.
  record->SetFlashName(flashName);
  record->SetLabel(GetItemLabel(record.get()));
  RefreshItemState(record.get());
  int duplicate = -1;
  if (m_pItems->FindDuplicate(record.get(), &duplicate)) {
    CSXItemData* existing = m_pItems->GetAt(duplicate);
    HTREEITEM found = FindChildWithId(parent, existing->GetId());
    if (found) {
      // The fresh record was filled from the document's present state, so its state and category
      // are copied into the record that stays. The probe itself is dropped, and the item keeps its
      // id and its place.
      existing->SetState(record->GetState());
      existing->SetCategory(record->GetCategory());
      SetItemImages(found, record.get());
    }
    if (item) *item = found;
    return FALSE;
  }
  record->SetId(m_pItems->NextId());
  const int image = GetItemImage(record.get());
  HTREEITEM inserted =
      GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, record->GetLabel(),
                               image, image, 0, 0, record->GetId(), parent, TVI_LAST);
  if (!inserted) return FALSE;
  // As with devices, the record changes owner only when the collection accepts it.
  if (m_pItems->Add(record.get())) record.release();
  if (item) *item = inserted;
  return TRUE;
}

// Empties the models item and fills it again from the database, so removed and renamed models need
// no comparing. For another flash name it only clears the children.
void CViewDeviceTree::ListModels(const char* flashName, int code, int box, HTREEITEM modelsItem) {
  if (!modelsItem) return;
  CTreeCtrl& tree = GetTreeCtrl();
  // A model that was selected is selected again when the new list still has it.
  CString selectedModel;
  int selectedIndex = -1;
  HTREEITEM caret = tree.GetSelectedItem();
  if (caret && tree.GetParentItem(caret) == modelsItem) {
    selectedModel = tree.GetItemText(caret);
    // Counts the siblings before the caret. For the third model the loop raises -1 to 1 and the
    // step after it gives 2, its position counted from zero.
    for (HTREEITEM i = tree.GetChildItem(modelsItem); i && i != caret; i = tree.GetNextSiblingItem(i))
      ++selectedIndex;
    ++selectedIndex;
    m_bSelecting = true;
    // The caret leaves the model before it is deleted. Otherwise the control would choose a new
    // selection itself and report it to the document as if the user had made it.
    tree.SelectItem(modelsItem);
    m_bSelecting = false;
  }
  while (HTREEITEM child = tree.GetChildItem(modelsItem)) DeleteItemAndRecords(child);
  if (!flashName || std::strcmp(flashName, kModelsName) != 0) return;
  CTPDIRFileInfo database;
  CDeviceInfo device;
  device.m_nDeviceCode = code;
  device.m_nBox = box;
  database.Read(device);
  CTPDIRModels& models = database.GetModels();
  HTREEITEM reselect = nullptr;
  // Counts only models that got an item, so it compares with selectedIndex. If the lost caret was
  // "A" at 2 and the new list has "A" at 0 and at 2, the first is noted and then replaced by the
  // one at 2. With "A" at 0 and 1 instead, the one at 0 stays.
  int index = 0;
  for (INT_PTR i = 0; i < models.GetSize(); ++i) {
    const CTPDIRModel* model = models.GetModel(i);
    if (!model) continue;
    auto record = std::make_unique<CSXItemData>();
    record->Init(code, box, 0, kItemModel);
    record->SetFlashName(model->GetName());
    record->SetLabel(model->GetName());
    RefreshItemState(record.get());
    record->SetId(m_pItems->NextId());
    const int image = GetItemImage(record.get());
    HTREEITEM inserted =
        tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, record->GetLabel(), image,
                        image, 0, 0, record->GetId(), modelsItem, TVI_LAST);
    if (!inserted) continue;
    if (m_pItems->Add(record.get())) record.release();
    // Two models may share a name: the one at the old position wins.
    if (!selectedModel.IsEmpty() && model->GetName() == selectedModel &&
        (!reselect || index == selectedIndex))
      reselect = inserted;
    ++index;
  }
  if (reselect) {
    // The document still has this model selected, so putting the caret back is kept from it.
    m_bSelecting = true;
    tree.SelectItem(reselect);
    m_bSelecting = false;
  } else if (!selectedModel.IsEmpty()) {
    // The selected model is gone: the models item it was under is the selection now.
    CSelObj selection;
    // The caret was already moved to the models item while m_bSelecting hid it, so no notification
    // will tell the document; this call does.
    if (CKestruneDoc* doc = GetDocument(); doc && GetItemSelection(modelsItem, &selection))
      doc->SetSelection(&selection);
  }
}

// Goes by record id, not by handle. A device can be populated and still have no children.
bool CViewDeviceTree::IsPopulated(HTREEITEM deviceItem) const {
  return deviceItem && m_populated.count(static_cast<int>(GetTreeCtrl().GetItemData(deviceItem))) != 0;
}

void CViewDeviceTree::SetHasChildren(HTREEITEM item, bool children) {
  // Setting an item lays the tree out again: only a change is set.
  if ((GetTreeCtrl().ItemHasChildren(item) != FALSE) == children) return;
  TVITEM it{};
  it.mask = TVIF_HANDLE | TVIF_CHILDREN;
  it.hItem = item;
  it.cChildren = children ? 1 : 0;
  GetTreeCtrl().SetItem(&it);
}

// Does its work once for each device; later changes reach a populated device through Rebuild and
// OnFileAdded.
void CViewDeviceTree::PopulateDevice(HTREEITEM deviceItem) {
  CKestruneDoc* doc = GetDocument();
  const CSXItemData* record = GetItemRecord(deviceItem);
  if (!doc || !record || record->GetKind() != kItemDevice || IsPopulated(deviceItem)) return;
  // Marked before the children are made, and also when none result, so opening the device again
  // does not repeat the work.
  m_populated.insert(record->GetId());
  CDeviceData* device = doc->FindDevice(record->DeviceCode(), record->Box());
  SendMessage(WM_SETREDRAW, FALSE);
  if (device) AddDeviceItems(device, record->GetGroup(), deviceItem);
  SendMessage(WM_SETREDRAW, TRUE);
  // Takes the button from the children that really exist, so a device that yielded none loses it.
  SetHasChildren(deviceItem, GetTreeCtrl().GetChildItem(deviceItem) != nullptr);
}

void CViewDeviceTree::OnItemExpanding(NMHDR* header, LRESULT* result) {
  CKTTreeView::OnItemExpanding(header, result);
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
  // The two low bits of the action tell collapse (1) from expand (2), and TVE_TOGGLE (3) masks
  // them. The notification comes before the branch opens, so the children are there in time to
  // show.
  if ((nm->action & TVE_TOGGLE) == TVE_EXPAND) PopulateDevice(nm->itemNew.hItem);
}

// Goes from the record to its item: a probe finds the device's record, then the noted handle is
// tried, and last the root items are walked. FALSE when there is no record or no item carries its
// id.
BOOL CViewDeviceTree::FindDeviceItem(int code, int box, int group, HTREEITEM* item) {
  CSXItemData probe;
  probe.Init(code, box, group, kItemDevice);
  int index = -1;
  if (!m_pItems->FindDuplicate(&probe, &index)) return FALSE;
  const int recordId = m_pItems->GetAt(index)->GetId();
  const auto id = static_cast<DWORD_PTR>(recordId);
  CTreeCtrl& tree = GetTreeCtrl();
  // The item noted when it was made, as long as it still stands for the record.
  if (auto known = m_deviceItems.find(recordId); known != m_deviceItems.end()) {
    if (tree.GetItemData(known->second) == id && !tree.GetParentItem(known->second)) {
      if (item) *item = known->second;
      return TRUE;
    }
    m_deviceItems.erase(known);
  }
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
    if (tree.GetItemData(i) == id) {
      // The handle found by walking is noted, so the next lookup is direct again.
      m_deviceItems[recordId] = i;
      if (item) *item = i;
      return TRUE;
    }
  }
  return FALSE;
}

HTREEITEM CViewDeviceTree::FindChildWithId(HTREEITEM parent, int id) const {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i))
    if (tree.GetItemData(i) == static_cast<DWORD_PTR>(id)) return i;
  return nullptr;
}

// Compares the flash name in the record, not the text shown: the models file is found by its own
// name although its item reads "Models". Only direct children are searched.
HTREEITEM CViewDeviceTree::FindChildWithFlashName(HTREEITEM parent, const CString& name) const {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
    const CSXItemData* record = GetItemRecord(i);
    if (record && record->GetFlashName() == name) return i;
  }
  return nullptr;
}

// Removes an item with everything below it. The ids are gathered first, because the tree cannot
// give them once the items are gone.
void CViewDeviceTree::DeleteItemAndRecords(HTREEITEM item) {
  if (!item) return;
  CTreeCtrl& tree = GetTreeCtrl();
  std::vector<int> ids;
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    HTREEITEM i = pending.back();
    pending.pop_back();
    if (const DWORD_PTR id = tree.GetItemData(i)) ids.push_back(static_cast<int>(id));
    for (HTREEITEM c = tree.GetChildItem(i); c; c = tree.GetNextSiblingItem(c)) pending.push_back(c);
  }
  // The records go after the items, so a notification the control sends while deleting still finds
  // them.
  tree.DeleteItem(item);
  for (int id : ids) {
    m_pItems->RemoveById(id);
    m_deviceItems.erase(id);
  }
}

// ---- Records, images and labels --------------------------------------------------------------

CSXItemData* CViewDeviceTree::GetItemRecord(HTREEITEM item) const {
  // Null for no item, for a tree without a window and for the placeholder, whose id is 0. The
  // collection keeps ownership of the record.
  if (!item || !m_hWnd) return nullptr;
  const DWORD_PTR id = GetTreeCtrl().GetItemData(item);
  return id ? m_pItems->FindById(static_cast<int>(id)) : nullptr;
}

void CViewDeviceTree::SetItemImages(HTREEITEM item, const CSXItemData* record) {
  const int image = GetItemImage(record);
  // Setting an item lays the tree out again: only a change is set.
  int now = -1, selected = -1;
  if (GetTreeCtrl().GetItemImage(item, now, selected) && now == image && selected == image) return;
  GetTreeCtrl().SetItemImage(item, image, image);
}

// The index into the device tree's image list. Devices go by their code; files and the board 0
// EEPROM by category and state; models and the other boards use image 0.
int CViewDeviceTree::GetItemImage(const CSXItemData* record) {
  if (!record) return 0;
  const int kind = record->GetKind();
  if (kind == kItemDevice) {
    switch (record->DeviceCode()) {
      case 207:
        return 8;
      case 172:
        return 10;
      case 165:
      case 177:
      case 184:
        return 40;
      case 128:
      case 136:
      case 167:
      case 171:
      case 192:
        return 44;
      default:
        return 4;
    }
  }
  if (kind > kItemEeprom && kind <= kItemModel) return 0;
  if (kind != kItemFile && kind != kItemEeprom) return 0;
  // The same image as an absent file of the general group, 16 + 1.
  if (record->GetLabel().IsEmpty()) return 17;
  const int state = record->GetState();
  // Each group holds present, absent and modified in that order. A modified page is 20 + 2 = 22,
  // an absent bitmap 12 + 1 = 13.
  const int offset = state == kItemPresent ? 0 : (state == kItemModified ? 2 : 1);
  int base = 0;
  switch (record->GetCategory()) {
    case kCategoryBitmap:
      base = 12;
      break;
    case kCategoryPage:
      base = 20;
      break;
    case kCategoryFont:
      base = 28;
      break;
    case kCategoryPassword:
      base = 36;
      break;
    case kCategoryPassFilter:
      base = 24;
      break;
    default:
      base = kind == kItemEeprom ? 32 : 16;
      break;
  }
  return base + offset;
}

// Works out the text from kind and flash name. A device is the exception: its label was set by
// AddDeviceItem or by a rename and is returned as it is.
CString CViewDeviceTree::GetItemLabel(const CSXItemData* record) {
  if (!record) return {};
  switch (record->GetKind()) {
    case kItemFile:
      if (record->GetFlashName() == kModelsName) return "Models";
      if (record->GetFlashName() == kComponentsName) return "Components";
      return record->GetFlashName();
    case kItemModel:
      return record->GetFlashName();
    case kItemEeprom:
      return "EEPROM";
    case kItemDevice:
      return record->GetLabel();
    default:
      return IsEepromKind(record->GetKind()) ? CString("EEPROM AM1") : CString();
  }
}

// Sets state and category from the file the document holds for the record. It changes the record
// only; the caller sets the images.
void CViewDeviceTree::RefreshItemState(CSXItemData* record) {
  CKestruneDoc* doc = GetDocument();
  if (!record) return;
  CSelObj selection;
  selection.SetDevice(record->DeviceCode(), record->Box());
  selection.SetName(record->GetFlashName());
  if (record->GetKind() == kItemFile) {
    selection.SetKind(kSelFlashFile);
  } else {
    // Every kind other than a file is looked up as the EEPROM image of board 0, devices and models
    // included, whose images ignore the result.
    selection.SetKind(kSelEeprom);
    selection.SetBoard(0);
  }
  const CFFile* file = doc ? doc->GetSelectedFile(&selection) : nullptr;
  // A file that exists but has no data counts as absent, like one that is not there.
  if (!file || file->GetDataLength() == 0) {
    record->SetState(kItemAbsent);
  } else {
    // Marked as the questions before a read or a load decide.
    record->SetState(CKestruneDoc::HoldsEdits(file) ? kItemModified : kItemPresent);
  }
  if (file) {
    record->SetCategory(CategoryOfType(file->GetFileType()));
  } else {
    // Without a file to ask, an empty one with the same device and name gives the type, so an
    // absent page still gets the page images.
    CFFile named;
    named.SetDevice(record->DeviceCode(), record->Box());
    named.SetName(record->GetFlashName());
    record->SetCategory(CategoryOfType(named.GetFileType()));
  }
}

// Translates an item into what the document understands as a selection. TRUE means only that the
// arguments were usable: the placeholder and the EEPROM boards above 0 give kind 0, so callers
// have to look at the kind.
BOOL CViewDeviceTree::GetItemSelection(HTREEITEM item, CSelObj* selection) {
  if (!item || !selection) return FALSE;
  if (const CSXItemData* record = GetItemRecord(item)) {
    selection->SetDevice(record->DeviceCode(), record->Box());
    const int kind = record->GetKind();
    // Set for each kind first; the branch for the boards above 0 replaces it. That branch must
    // come after the test for kItemEeprom, which lies in the same range.
    selection->SetBoard(0);
    if (kind == kItemDevice) {
      selection->SetName(record->GetLabel());
      selection->SetKind(kSelDevice);
    } else if (kind == kItemFile) {
      selection->SetName(record->GetFlashName());
      selection->SetKind(kSelFlashFile);
    } else if (kind == kItemEeprom) {
      selection->SetName(record->GetFlashName());
      selection->SetKind(kSelEeprom);
    } else if (IsEepromKind(kind)) {
      selection->SetKind(0);
      selection->SetBoard(kind - kItemEeprom);
    } else if (kind == kItemModel) {
      selection->SetName(record->GetLabel());
      selection->SetKind(kSelIRModel);
    } else {
      selection->SetKind(0);
    }
  } else {
    selection->SetKind(0);
  }
  // The position among the siblings, counted from zero: the third item under a parent has two
  // before it and gets 2.
  int index = 0;
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetPrevSiblingItem(item); i; i = tree.GetPrevSiblingItem(i)) ++index;
  selection->SetIndex(index);
  return TRUE;
}

// ---- Notifications ------------------------------------------------------------------------------

void CViewDeviceTree::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  CKestruneDoc* doc = GetDocument();
  // Caret moves made under m_bSelecting end here, so only the remaining ones change the document's
  // selection.
  if (!doc || m_bSelecting) return;
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
  constexpr UINT kWanted = TVIF_PARAM | TVIF_HANDLE;
  // Without both the handle and the item data in the notification there is no item to go by, and
  // the selection is cleared.
  if ((nm->itemNew.mask & kWanted) != kWanted) {
    doc->SetSelection(nullptr);
    return;
  }
  if (nm->itemNew.hItem) {
    CSelObj selection;
    GetItemSelection(nm->itemNew.hItem, &selection);
    doc->SetSelection(&selection);
  } else if (nm->itemOld.hItem) {
    CSelObj empty;
    doc->SetSelection(&empty);
  }
}

void CViewDeviceTree::OnDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
}

// A nonzero result refuses the edit, so refusal is set first and withdrawn only for devices and
// flash files. The item becomes the document's selection either way.
void CViewDeviceTree::OnBeginLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 1;
  const auto* nm = reinterpret_cast<const NMTVDISPINFO*>(header);
  CKestruneDoc* doc = GetDocument();
  if (!doc || (nm->item.mask & TVIF_PARAM) == 0) return;
  CSelObj selection;
  GetItemSelection(nm->item.hItem, &selection);
  doc->SetSelection(&selection);
  if (selection.GetKind() & (kSelDevice | kSelFlashFile)) *result = 0;
}

// A nonzero result lets the control keep the typed text. It is therefore set only once the
// document has accepted the new name and the item is to show exactly that text.
void CViewDeviceTree::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* nm = reinterpret_cast<const NMTVDISPINFO*>(header);
  CKestruneDoc* doc = GetDocument();
  // An abandoned edit (Escape) brings no text: the label stays.
  if (!doc || (nm->item.mask & TVIF_TEXT) == 0 || !nm->item.pszText) return;
  HTREEITEM item = nm->item.hItem;
  CSelObj edited;
  if (!GetItemSelection(item, &edited) || (edited.GetKind() & (kSelDevice | kSelFlashFile)) == 0) return;
  const CString oldName = edited.GetNameString();
  const CString typed = nm->item.pszText;
  // A text the selection cannot hold, or the same text, renames nothing.
  if (typed == oldName || !edited.SetName(typed)) return;
  CSelObj current;
  // Holds the selection as it was before the rename, which RenameFile takes beside the edited one.
  current.Copy(doc->GetSelection());
  if (edited.GetKind() & kSelDevice) {
    if (!doc->RenameSelectedDevice(&edited)) return;
    if (CSXItemData* record = GetItemRecord(item)) record->SetLabel(typed);
    *result = 1;
    return;
  }
  if (!doc->RenameFile(&current, &edited)) return;
  *result = SettleRenamedFile(item, oldName, typed) ? 1 : 0;
}

// Sorts out the tree after the document renamed a file. True lets the control keep the typed text;
// false means the item keeps its old label or already got its right one here.
bool CViewDeviceTree::SettleRenamedFile(HTREEITEM item, const CString& oldName, const CString& newName) {
  CKestruneDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  CSXItemData* record = GetItemRecord(item);
  HTREEITEM parent = tree.GetParentItem(item);
  if (!doc || !record || !parent) return false;
  // The document told the views of the renamed file; its item may stand
  // beside this one now.
  HTREEITEM renamed = FindChildWithFlashName(parent, newName);
  // Only another item counts as the renamed file's own; this one may already carry the name.
  if (renamed == item) renamed = nullptr;
  bool listed = false;
  if (const CDeviceData* device = doc->FindDevice(record->DeviceCode(), record->Box())) {
    const CFlashDirectory* listing = device->GetDirectory();
    for (UINT i = 0; i < listing->GetCount() && !listed; ++i) {
      FLASH_DIR_ENTRY entry{};
      entry.szName[0] = '\0';
      if (listing->GetEntry(&entry, i)) {
        entry.szName[sizeof entry.szName - 1] = '\0';
        listed = oldName == entry.szName;
      }
    }
  }
  if (listed) {
    // The device still lists the old name: its item stays, and the renamed
    // file's own item becomes the selection.
    RefreshItemState(record);
    SetItemImages(item, record);
    // If the document's hints did not bring the new item, it is made now.
    if (!renamed)
      AddChildItem(newName, record->GetGroup(), record->DeviceCode(), record->Box(), kItemFile, parent,
                   &renamed);
    // m_bSelecting stays down here on purpose of the result: OnSelChanged passes the renamed file
    // on to the document as its selection.
    if (renamed) tree.SelectItem(renamed);
    return false;
  }
  // This item takes over the new name, so the one made for it meanwhile goes first; two items
  // would otherwise stand for the same file.
  if (renamed) DeleteItemAndRecords(renamed);
  m_pItems->SetFlashName(record, newName);
  record->SetLabel(GetItemLabel(record));
  RefreshItemState(record);
  SetItemImages(item, record);
  CSelObj selection;
  if (GetItemSelection(item, &selection)) doc->SetSelection(&selection);
  // A name can have a label of its own: a file renamed to IR_MODL_IMO_ shows as "Models". The text
  // is set here, and false keeps the control from putting the typed name over it.
  if (record->GetLabel() != newName) {
    tree.SetItemText(item, record->GetLabel());
    return false;
  }
  return true;
}

void CViewDeviceTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CKTTreeView::OnKeyDown(key, repeat, flags);
}

// ---- Context menus --------------------------------------------------------------------------

void CViewDeviceTree::OnContextMenu(CWnd*, POINT point) {
  // The mouse's menu is the right click's (NM_RCLICK). From the keyboard (the
  // menu key, Shift+F10) the point is (-1, -1): the selected item's menu, at the item.
  if (point.x != -1 || point.y != -1) return;
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  if (!item) item = tree.GetRootItem();
  if (!item) return;
  // Scrolled into view first, because the menu is placed by the item's rectangle in the window.
  tree.EnsureVisible(item);
  RECT label{};
  if (!tree.GetItemRect(item, &label, TRUE)) return;
  // Just below the label and slightly in from its left edge, in client coordinates until the
  // conversion that follows.
  POINT screen{label.left + 4, label.bottom};
  ::ClientToScreen(m_hWnd, &screen);
  ShowItemMenu(item, screen);
}

// The notification carries no position, so the cursor's is read: screen coordinates place the
// menu, client coordinates find the item. A click beside the items finds none and shows no menu.
// The nonzero result stops the control's default handling.
void CViewDeviceTree::OnRClick(NMHDR*, LRESULT* result) {
  *result = 1;
  POINT screen{};
  ::GetCursorPos(&screen);
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  ShowItemMenu(GetTreeCtrl().HitTest(client), screen);
}

void CViewDeviceTree::ShowItemMenu(HTREEITEM item, POINT screen) {
  CKestruneDoc* doc = GetDocument();
  if (!doc || !item) return;
  CTreeCtrl& tree = GetTreeCtrl();
  CSelObj selection;
  GetItemSelection(item, &selection);
  // Moving the caret also reports the item to the document through OnSelChanged, so the menu's
  // commands act on the item clicked.
  tree.Select(item, TVGN_CARET);
  // Kind 0, which the placeholder and the EEPROM boards above 0 give, shares the device menu.
  if (selection.GetKind() == 0 || (selection.GetKind() & kSelDevice)) {
    ShowDeviceMenu(&selection, screen);
  } else {
    ShowFileMenu(&selection, screen);
  }
}

void CViewDeviceTree::ShowDeviceMenu(CSelObj* selection, POINT screen) {
  CKestruneDoc* doc = GetDocument();
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TREE_DEVICE_MENU));
  if (!menu) return;
  // The popup is part of the loaded menu and goes with it in DestroyMenu, so it is never destroyed
  // by itself.
  HMENU popup = ::GetSubMenu(menu, 0);
  DeviceMenuFacts facts;
  facts.kind = selection->GetKind();
  selection->GetDevice(&facts.code, &facts.box);
  if (const COptKRN* options = GetAppOptions()) {
    facts.d2Features = options->GetD2Features();
    facts.tba = options->GetTBA();
  }
  // An item of kind 0 leaves the document's selection as it is and looks up no image.
  if ((facts.kind & kSelDevice) && doc) {
    doc->SetSelection(selection);
    CSelObj image;
    image.SetDevice(facts.code, facts.box);
    image.SetKind(6);
    image.SetName("readee");
    facts.eeprom = doc->GetSelectedFile(&image);
  }
  PrepareDeviceMenu(popup, facts);
  if (popup) {
    // Its commands run only where their update handlers let them act: an
    // entry they refuse shows greyed, as in the frame's own menus, and what
    // was greyed for this item stays greyed.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
      // The greyed entries are read after PrepareDeviceMenu has set them. The frame's update is
      // then sent by hand, because this view owns the menu and would get the message in its place;
      // the list is dropped right after.
      frame->KeepGreyed(popup, GreyedEntries(popup));
      frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
      frame->KeepGreyed(nullptr, {});
    }
    // With the view as owner the chosen command comes to OnCommand, which hands on what is not
    // taken here.
    TrackMenu(popup, TPM_RIGHTBUTTON, screen, this);
  }
  ::DestroyMenu(menu);
}

void CViewDeviceTree::ShowFileMenu(CSelObj* selection, POINT screen) {
  CKestruneDoc* doc = GetDocument();
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TREE_FILE_MENU));
  if (!menu) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  if (doc) doc->SetSelection(selection);
  FileMenuFacts facts;
  facts.kind = selection->GetKind();
  int box = 0;
  selection->GetDevice(&facts.code, &box);
  const CString name = selection->GetNameString();
  facts.name = name;
  facts.file = doc ? doc->GetSelectedFile(selection) : nullptr;
  PrepareFileMenu(popup, facts);
  CWnd* owner = AfxGetMainWnd();
  if (!owner) owner = this;
  if (!popup) {
    ::DestroyMenu(menu);
    return;
  }
  // The frame's command update would offer every entry whose command has a
  // handler again: what was greyed for this item stays greyed.
  auto* frame = dynamic_cast<CFrameWnd*>(owner);
  // The handle is noted before the menu opens. Tracking runs its own message loop, in which the
  // frame may be destroyed, and the frame is touched afterwards only if its window still exists.
  const HWND frameWnd = frame ? frame->m_hWnd : nullptr;
  // Here the frame owns the menu and updates it as it opens, during tracking, so the greyed
  // entries have to be handed over beforehand and stay set until the menu closes.
  if (frame) frame->KeepGreyed(popup, GreyedEntries(popup));
  TrackMenu(popup, TPM_RIGHTBUTTON, screen, owner);
  if (frame && ::IsWindow(frameWnd)) frame->KeepGreyed(nullptr, {});
  ::DestroyMenu(menu);
}

// Returns once the menu has closed. The callers do not ask for the command as a result, so the
// choice arrives at the owner as WM_COMMAND.
void CViewDeviceTree::TrackMenu(HMENU popup, UINT flags, POINT screen, CWnd* owner) {
  ::TrackPopupMenu(popup, flags, screen.x, screen.y, 0, owner ? owner->m_hWnd : m_hWnd, nullptr);
}

BOOL CViewDeviceTree::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CKTTreeView::OnCommand(wParam, lParam)) return TRUE;
  // A command of the device menu that the view and the document leave alone
  // goes to the frame, which routes it on to the application.
  if (lParam != 0) return FALSE;
  CWnd* main = AfxGetMainWnd();
  // When this view is itself the main window, sending the command on would bring it straight back
  // here without end.
  if (!main || main == this || !main->m_hWnd) return FALSE;
  main->SendMessage(WM_COMMAND, wParam, 0);
  // A forwarded command counts as handled, whatever the frame made of it.
  return TRUE;
}
