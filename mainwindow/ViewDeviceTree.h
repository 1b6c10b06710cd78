// CViewDeviceTree: the project as a tree, in the "Files" tab of the frame's
// "Project" bar. One root item per device; under it the device's EEPROM
// images, the entries of its flash directory listing and the files the
// project keeps for it, and under its IR models file the models of its IR
// database. The tree follows the document's hints, makes the selected item
// the document's selection, renames devices and files in place through the
// document and offers the device and file context menus.
//
// A device's children are made when its item is first expanded, so that
// building and updating the tree cost what is shown, not the project's size.
//
// The frame makes it as one of the document's views:
//   m_wndProjectBar.AddView("Files", RUNTIME_CLASS(CViewDeviceTree), doc);
// (the tab control creates it with the document in its creation context and
// sends it WM_INITIALUPDATE, which builds the tree).
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "mainwindow/ViewDeviceTreeItems.h"
#include "platform/framework/ImageList.h"
#include "uitoolkit/controls/TreeView.h"

class CDeviceData;
class CFFile;
class CKestruneDoc;
class CSelObj;

class CViewDeviceTree : public CKTTreeView {
  DECLARE_DYNCREATE(CViewDeviceTree)
 public:
  CViewDeviceTree();
  ~CViewDeviceTree() override;

  CKestruneDoc* GetDocument() const;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  // Commands of the device menu that neither the view nor the document
  // handles go on to the frame, which routes them to the application.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Building. A rebuild adds what is missing and refreshes what it meets;
  // it removes nothing.
  void Rebuild();
  BOOL AddDeviceItem(CDeviceData* device, int group, HTREEITEM* item);
  void AddDeviceItems(CDeviceData* device, int group, HTREEITEM deviceItem);
  BOOL AddChildItem(const char* flashName, int group, int code, int box, int kind, HTREEITEM parent,
                    HTREEITEM* item);
  void ListModels(const char* flashName, int code, int box, HTREEITEM modelsItem);
  BOOL FindDeviceItem(int code, int box, int group, HTREEITEM* item);

  // The hints' work.
  void OnDeviceDeleted(const CSelObj* selection);
  void OnFileDeleted(const CSelObj* selection);
  void RefreshVisibleItems();
  void OnFileAdded(const CFFile* file);
  void OnModelsChanged(const CSelObj* selection);

  // The selection an item stands for; false for a null item.
  BOOL GetItemSelection(HTREEITEM item, CSelObj* selection);
  // Recomputes the record's state and category from the project.
  void RefreshItemState(CSXItemData* record);
  static int GetItemImage(const CSXItemData* record);
  static CString GetItemLabel(const CSXItemData* record);

  // The record an item carries; null for the placeholder.
  CSXItemData* GetItemRecord(HTREEITEM item) const;
  const CSXItemDataCol& GetRecords() const { return *m_pItems; }
  CImageList& GetImages() { return m_images; }

  // Shows a context menu; tests put their own answer here.
  virtual void TrackMenu(HMENU popup, UINT flags, POINT screen, CWnd* owner);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSelChanged(NMHDR* header, LRESULT* result);
  void OnItemExpanding(NMHDR* header, LRESULT* result);
  void OnRClick(NMHDR* header, LRESULT* result);
  void OnDblClk(NMHDR* header, LRESULT* result);
  void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnContextMenu(CWnd* wnd, POINT point);

  // The item's menu (the device menu or the file menu), as a right click on
  // the item opens it, at the screen point; nothing for a null item.
  void ShowItemMenu(HTREEITEM item, POINT screen);
  // Both menus, for the item's selection; they are shown at the screen point.
  void ShowDeviceMenu(CSelObj* selection, POINT screen);
  void ShowFileMenu(CSelObj* selection, POINT screen);

 private:
  void SwitchToPopulated();
  void SwitchToEmpty();
  // keepPending: a document selection whose item is not shown yet stays.
  void SelectFirstDevice(bool keepPending);
  // Moves the caret to the item the document's selection names, without
  // handing it back: a selection the document got elsewhere (a command, a
  // read) survives the refresh. False when the tree shows no such item.
  bool FollowDocumentSelection();
  // The item under the device item (or the device item itself) that stands
  // for the selection; null when none does.
  HTREEITEM FindSelectionItem(HTREEITEM deviceItem, const CSelObj& selection);
  // A device's children are made when its item first opens (or a hint needs
  // them): the tree's cost follows what is shown, not the project's size.
  bool IsPopulated(HTREEITEM deviceItem) const;
  void PopulateDevice(HTREEITEM deviceItem);
  void SetHasChildren(HTREEITEM item, bool children);
  void DeleteItemAndRecords(HTREEITEM item);
  void SetItemImages(HTREEITEM item, const CSXItemData* record);
  HTREEITEM FindChildWithId(HTREEITEM parent, int id) const;
  HTREEITEM FindChildWithFlashName(HTREEITEM parent, const CString& name) const;
  // After a file was renamed in place, the item and its record name the new
  // file and no second item stands for it.
  bool SettleRenamedFile(HTREEITEM item, const CString& oldName, const CString& newName);

  CImageList m_images;
  std::unique_ptr<CSXItemDataCol> m_pItems;
  // The ids of the device records whose children are made.
  std::unordered_set<int> m_populated;
  // Each device record's root item, so that finding a device costs the same
  // in a project of any size.
  std::unordered_map<int, HTREEITEM> m_deviceItems;
  // Set while the tree moves its own caret, so that the document hears of it once.
  bool m_bSelecting = false;

  DECLARE_MESSAGE_MAP()
};
