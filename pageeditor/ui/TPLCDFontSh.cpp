/*
 * Runs a modal property sheet whose single page shows and rewrites the font list of one device.
 * ManageFonts copies the file's device into the sheet before DoModal; the page holds no device
 * itself and asks its sheet each time through SheetDevice. Both page commands work on the list
 * through a CTPLCDFontEnum and then refill the rows from the device. Without a valid device the
 * sheet still opens, with an empty list and commands that do nothing.
 */
#include "pageeditor/ui/TPLCDFontSh.h"

#include "pageeditor/PanelProject.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "project/EditedCopies.h"
#include "project/FFile.h"

void AddFontManagementResources() {
  // The static's initializer runs once per process, so later calls add no second template. The
  // page constructor calls this in a comma expression, before its base class receives the dialog
  // id.
  static const bool added = [] {
    DialogTemplate page;
    page.caption = "Enumeration";
    page.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    page.cx = 200;
    page.cy = 150;
    page.items = {
        DialogItem(WC_LISTVIEW, IDC_FONT_LIST, "",
                   LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 186, 112),
        DialogItem(WC_BUTTON, IDC_CREATE_ENUM_FILE, "Create Enumeration File", BS_PUSHBUTTON | WS_TABSTOP, 7, 127,
                   100, 16),
    };
    AddDialogResource(IDD_TPLCDFONT_ENUM, page);
    return true;
  }();
  (void)added;
}

BEGIN_MESSAGE_MAP(CTPLCDFontPgEnum, CPropertyPage)
ON_BN_CLICKED(IDC_CREATE_ENUM_FILE, &CTPLCDFontPgEnum::OnCreateEnumFile)
ON_COMMAND(ID_FONT_MAKE_DEFAULT, &CTPLCDFontPgEnum::OnMakeDefault)
END_MESSAGE_MAP()

CTPLCDFontPgEnum::CTPLCDFontPgEnum() : CPropertyPage((AddFontManagementResources(), IDD_TPLCDFONT_ENUM)) {}

bool CTPLCDFontPgEnum::SheetDevice(int* deviceCode, int* box) const {
  // In any other kind of sheet the cast gives null and the page acts as if no device were set.
  const auto* sheet = dynamic_cast<const CTPLCDFontSh*>(GetSheet());
  return sheet && sheet->GetDevice(deviceCode, box);
}

BOOL CTPLCDFontPgEnum::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // m_list has no window until this call, and FillFonts needs one for its columns and rows.
  m_list.SubclassDlgItem(IDC_FONT_LIST, this);
  int code = 0, box = 0;
  if (SheetDevice(&code, &box)) m_list.FillFonts(code, box);
  return TRUE;
}

void CTPLCDFontPgEnum::OnCreateEnumFile() {
  int code = 0, box = 0;
  if (!SheetDevice(&code, &box)) return;
  if (CTPLCDFontEnum::DeviceHasFontList(code, box)) {
    // The list's copy may hold changes its device lacks: the question names them.
    const CFFile* older = nullptr;
    int index = -1;
    if (const CFFiles* files = GetPanelDeviceFiles(code, box); files && files->FindByName(CTPLCDFontEnum::kListName, &index))
      older = files->GetFile(index);
    const CString text = QuestionNamingEdits("File already exists\r\nOverwrite?", {older}, "Overwriting it");
    // Cancel is the default button, and any answer but OK keeps the existing list.
    if (MessageBox(m_hWnd, text.GetString(), GetMessageBoxAppName(), MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2) != IDOK)
      return;
  }
  CTPLCDFontEnum list;
  list.WriteEnumFile(code, box);
  m_list.FillFonts(code, box);
}

void CTPLCDFontPgEnum::OnMakeDefault() {
  int code = 0, box = 0;
  if (!SheetDevice(&code, &box) || !CTPLCDFontEnum::DeviceHasFontList(code, box)) return;
  const int number = m_list.GetSelectedFont();
  if (number < 0) return;
  CTPLCDFontEnum list;
  if (list.ReadAndSetDefaultFont(code, box, number)) m_list.FillFonts(code, box);
}

CTPLCDFontSh::CTPLCDFontSh(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  AddPage(&m_enumPage);
}

CTPLCDFontSh::CTPLCDFontSh(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(nullptr, parent, selectPage) {
  // The base class gets no caption because the text is loaded only here; if the string is missing,
  // the zeroed buffer leaves the caption empty.
  char caption[256] = {};
  LoadString(AfxGetResourceHandle(), captionId, caption, sizeof caption);
  m_strCaption = caption;
  AddPage(&m_enumPage);
}

bool CTPLCDFontSh::SetDevice(int deviceCode, int box) {
  if (deviceCode < 1 || deviceCode > 255 || box < 0 || box > 0xFFFF) return false;
  m_deviceCode = deviceCode;
  m_box = box;
  return true;
}

bool CTPLCDFontSh::GetDevice(int* deviceCode, int* box) const {
  // The initial code 0 fails this test, so a sheet that was never given a device reports none.
  if (m_deviceCode < 1 || m_deviceCode > 255 || m_box < 0 || m_box > 0xFFFF) return false;
  if (deviceCode) *deviceCode = m_deviceCode;
  if (box) *box = m_box;
  return true;
}

void CTPLCDFontSet::ManageFonts(CFFile* file) {
  CTPLCDFontSh sheet("Font Management");
  int code = 0, box = 0;
  if (file && file->GetDevice(&code, &box)) sheet.SetDevice(code, box);
  sheet.DoModal();
}
