// CKestruneDoc: the one document, the open project. It holds the devices
// with their files, images and listings, the user buttons and the selection;
// it files every file that arrives into its device, tells the views what
// changed through numbered hints, and drives the progress and position panes.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/Document.h"
#include "project/D2Task.h"
#include "project/DeviceData.h"
#include "project/MappedFileBytes.h"
#include "project/SelObj.h"

// View-update hints.
enum : LPARAM {
  kHintRefresh = 0,
  kHintFile = 1,
  kHintSelection = 2,
  kHintFileDeleted = 4,
  kHintDeviceDeleted = 8,
  kHintViewMode = 16,
  kHintNewPage = 32,
  kHintModified = 64,
  kHintIRItem = 128,
};

// Status-bar indicators of the document's panes.
constexpr UINT ID_INDICATOR_MESSAGES = 59142;
constexpr UINT ID_INDICATOR_PROGRESS = 59143;
constexpr UINT ID_INDICATOR_MOUSEPOS = 59144;

constexpr int kProgressIdle = 1000;
// The bytes of a received packet handed to the document.
constexpr size_t kPacketBytes = 128;

// Kind flags of a selection.
enum : int { kSelDevice = 1, kSelFlashFile = 2, kSelEeprom = 4, kSelIRModel = 8 };

// What the document asks of the application; the application object
// implements it (found through AfxGetApp).
class IKestruneDocHost {
 public:
  virtual ~IKestruneDocHost() = default;
  virtual bool RequestRead(const char* name, int code, int box) = 0;
  virtual bool RequestRename(const CSelObj& selection, const char* newName) = 0;
  // Takes ownership of the block.
  virtual void NotifyReadEERange(CFFile* block) = 0;
  // The progress control of the main frame; null before it exists.
  virtual HWND GetProgressCtrl() = 0;
  // Loading all files of the device left these edited project copies as
  // they were (the user is told when the loading ends).
  virtual void KeptEditedCopies(int code, int box, const std::vector<CString>& names) {
    (void)code;
    (void)box;
    (void)names;
  }

  // The document's menu commands, carried out by the application.
  virtual void OnFileCommand(UINT id) { (void)id; }
  virtual void OnDeviceCommand(UINT id) { (void)id; }
  virtual void OnTemporaryPassFilter() {}
  // Runs the button's packet, or with edit opens the button's editor.
  virtual void OnUserButton(CTPUserButton* button, bool edit) {
    (void)button;
    (void)edit;
  }
  // An IR operation on the IR device of that box; index is the selected model's.
  virtual void OnIRCommand(UINT id, int box, int index) {
    (void)id;
    (void)box;
    (void)index;
  }
};

class CKestruneDoc : public CDocument {
  DECLARE_DYNCREATE(CKestruneDoc)
 public:
  CKestruneDoc();
  ~CKestruneDoc() override;

  // Framework overrides.
  void Serialize(CArchive& ar) override;
  void SetModifiedFlag(BOOL modified = TRUE) override;
  void DeleteContents() override;
  BOOL OnNewDocument() override;
  // Reads the whole file before anything of the open project is dropped: a
  // refused or malformed file leaves the project, its path and its flag as they were.
  BOOL OnOpenDocument(const char* path) override;
  // The project last opened was read where it lies in its file: once the
  // program is idle (the open painted), its bytes are copied into the
  // program's own memory behind it, so that nothing done to the file
  // afterwards reaches the project. True when a copy was started.
  bool KeepReadBytesPrivately();
  // A damaged project's message names the file and what is wrong with it.
  void ReportSaveLoadException(const char* path, const CException* e, BOOL saving, UINT defaultPrompt) override;
  // Asks whether to save only when the project differs from what was last
  // opened or saved: a project marked by transfers that failed, or by a sheet
  // closed without a change, is not asked about.
  BOOL SaveModified() override;
  // Whether the project, as a save would write it now, differs from the file
  // it was opened from or last saved to (a project never saved: from the
  // project New made). A file changed on disk since, or unreadable, differs.
  // Takes one serialisation of the project: for the question only.
  bool DiffersFromSaved();

  CSelObj* GetSelection() { return &m_selection; }
  bool SetSelection(const CSelObj* selection);
  bool SetProgress(int progress);
  int GetProgress() const { return m_nProgress; }
  void ShowProgress();
  bool SetMousePosition(int x, int y);
  void OnPacket(const BYTE* packet);

  bool AddFile(CFFile* file, bool updateViews);
  int GetDeviceCount() const { return static_cast<int>(m_devices.GetCount()); }
  CDeviceData* GetDevice(int index) const;
  CDeviceData* FindDevice(int code, int box) const;
  bool DeleteDevice(int code, int box);
  // The device at (code, box) now answers at newBox: it, its files and a
  // selection naming it move there, and the views show it there. False, and
  // nothing changes, when there is no such device or another holds newBox.
  bool MoveDevice(int code, int box, int newBox);
  bool RenameSelectedDevice(const CSelObj* selection);
  CFFile* GetSelectedFile(const CSelObj* selection) const;
  CFFile* FindEepromFile(int code, int box, int board) const;
  bool HasFile(const CFFile* file) const;
  // Whether a project copy holds edits that its device lacks: data other
  // than the bytes last read from the device or confirmed written to it (any
  // data the device was never known to hold). Every question before a read
  // replaces copies asks this, whatever the copy's modified flag says.
  static bool HoldsEdits(const CFFile* copy);
  // Whether the device holds a flash file with data to write to it.
  static bool HasFilesToWrite(const CDeviceData& device);
  // Whether a file command acts on an item of the device: the IR device keeps
  // its components and models in its database ("default.qds"), so its other
  // files and its models are not read, saved, exported, deleted or imported
  // one by one, and none of its files has properties. Every other command
  // and item: true. The menus, the command update and the command itself ask this.
  static bool TakesFileCommand(UINT id, int code, int kind, const char* name);
  bool TakesFileCommand(UINT id) const;
  // Why a command of the Device and Flash menus cannot act on the selection,
  // as a box says it; empty when it can. The menus grey what cannot act (the
  // command update asks this), and a command that comes all the same (a hot
  // key) is refused with it, by the application that carries commands out.
  CString WhyCommandCannotAct(UINT id) const;
  bool DeleteSelectedFile(const CSelObj* selection);
  bool RenameFile(const CSelObj* oldSelection, const CSelObj* newSelection);

  CDeviceDataCol& Devices() { return m_devices; }
  CTPUserButtons* GetUserButtons() const { return m_pUserButtons.get(); }

  // Pane texts.
  CString MessagesText() const;
  CString ProgressText() const;
  CString MousePositionText() const;

 protected:
  void OnUpdateMessages(CCmdUI* ui);
  void OnUpdateProgress(CCmdUI* ui);
  void OnUpdateMousePosition(CCmdUI* ui);
  void UpdateProgressCtrl();
  void NewUserButtons();
  // Menu commands, handed on to the application (KestruneDocCommands.cpp).
  void OnFileCommand(UINT id);
  void OnDeviceCommand(UINT id);
  void OnTemporaryPassFilter();
  void OnUpdateTemporaryPassFilter(CCmdUI* ui);
  // The Device and Flash menus' commands: offered where they can act.
  void OnUpdateSelectionCommand(CCmdUI* ui);
  // Delete File is offered for a flash file only: an EEPROM image is no file
  // to delete, and a device or an IR model names none.
  void OnUpdateRemoveFile(CCmdUI* ui);
  // Read, Save, Export, Import and Properties: offered where the selection takes them.
  void OnUpdateFileCommand(CCmdUI* ui);
  void OnUserButton(UINT id);
  void OnIRCommand(UINT id);
  IKestruneDocHost* Host() const;

  CSelObj m_selection;
  CDeviceDataCol m_devices;
  int m_nProgress = kProgressIdle;
  int m_nMessageCount = 0;
  int m_nMouseX = 0;
  int m_nMouseY = 0;
  std::unique_ptr<CTPUserButtons> m_pUserButtons;
  // The project file of the project New made, for a project never saved.
  std::vector<BYTE> m_newProject;
  // The bytes the open project was read from, until they are the program's own.
  std::shared_ptr<MappedFileBytes> m_readBytes;

  DECLARE_MESSAGE_MAP()
};
