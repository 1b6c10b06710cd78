// The "New" dialog, the first step of the New and Add-device commands: a
// list of what can be made (a project, a page, a picture or font from the
// PC, DMX dimmer data, or a device of one type), filtered by the selected
// device and by what the caller wants.
#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/ListCtrl.h"

constexpr UINT IDD_NEW = 288;
// The rows' images have a bitmap of their own: the device tree's strip (289)
// is drawn for the tree's roles, and both live in the one program.
constexpr UINT IDB_NEW_TYPES = 290;
constexpr int IDC_NEW_LIST = 1417;

// One row of the new-item table.
struct NewItemRow {
  const char* text;  // null: the device type's name
  int image;
  bool deviceRow;  // adds a device of deviceCode; the only rows of mode 1
  bool panel;      // concerns a touch panel
  bool varnet2;    // offered only with the Varnet2 features
  int deviceCode;
};

class CTPNew : public CDialog {
 public:
  // The rows whose meaning the New command knows.
  enum : int { kRowProject = 0, kRowPage = 2, kRowPcBitmap = 3, kRowPcFont = 4, kRowDmxScenes = 5, kRowDmxDimmer = 9 };
  static constexpr int kRowCount = 35;
  // Row 8 is offered for both touch panels.
  static constexpr int kRowBothPanels = 8;

  explicit CTPNew(CWnd* parent = nullptr);

  bool SetDevice(int code, int box);
  // The chosen row after the dialog; -1 when none was selected.
  int GetSelectedRow() const { return m_nRow; }

  static const NewItemRow& Row(int row);
  // The row's label: its text, or the name of its device type.
  static CString RowText(int row);
  // Whether the dialog offers the row to a caller in this mode with this
  // device selected and these Varnet2 features.
  static bool IsRowOffered(int row, int mode, int deviceCode, unsigned d2Features);

  int m_nMode = 0;  // 1: add a device

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDoubleClick(NMHDR* header, LRESULT* result);
  // The item data of the last selected item among the first rows, -1 when none.
  int LastSelectedRow() const;

  CListCtrl m_list;
  CImageList m_images;
  int m_nRow = 0;
  int m_nDevice = -1;
  int m_nBox = -1;

  DECLARE_MESSAGE_MAP()
};

// The dialog's template and the row images.
void RegisterNewItemResources();
