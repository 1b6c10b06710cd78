// Font management: a sheet for one device with its "Enumeration" page, which
// lists the device's font list and builds a new list from its font files.
#pragma once

#include "pageeditor/ui/TPLCDFontListCtrl.h"
#include "platform/framework/PropertySheet.h"
#include "project/FFile.h"

// The control and command ids of the "Enumeration" page (dialog 223).
constexpr UINT IDD_TPLCDFONT_ENUM = 223;
constexpr UINT IDC_CREATE_ENUM_FILE = 1340;
constexpr UINT IDC_FONT_LIST = 1343;
// Makes the selected font the default; the page's dialog has no control with this id.
constexpr UINT ID_FONT_MAKE_DEFAULT = 1346;

class CTPLCDFontPgEnum : public CPropertyPage {
 public:
  CTPLCDFontPgEnum();

  CTPLCDFontListCtrl& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void OnCreateEnumFile();
  void OnMakeDefault();

 private:
  bool SheetDevice(int* deviceCode, int* box) const;

  CTPLCDFontListCtrl m_list;

  DECLARE_MESSAGE_MAP()
};

class CTPLCDFontSh : public CPropertySheet {
 public:
  explicit CTPLCDFontSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CTPLCDFontSh(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  // Device codes 1..255 and boxes 0..65535; anything else is refused and changes nothing.
  bool SetDevice(int deviceCode, int box);
  bool GetDevice(int* deviceCode, int* box) const;
  CTPLCDFontPgEnum& EnumPage() { return m_enumPage; }

 private:
  CTPLCDFontPgEnum m_enumPage;
  int m_deviceCode = 0;
  int m_box = 0;
};

class CTPLCDFontSet {
 public:
  // Runs the font-management sheet for the file's owner device.
  static void ManageFonts(CFFile* file);
};

// Adds the page's dialog template to the resources (again is harmless).
void AddFontManagementResources();
