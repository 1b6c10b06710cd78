/*
 * Builds a small single-document program whose values travel from an archive or a dialog into the
 * document, and from there to the view and the status pane. The document holds the values; the
 * dialog and the option pages work on copies, which are written back on OK or by a page's OnApply.
 * Each write-back sets the modified flag and then calls UpdateAllViews with its own hint: 1 for
 * the dialog, 2 and 4 for the two pages. The application registers resources first, then the
 * document template, and only then runs the shell command that needs both.
 */
#include "SampleApp.h"

#include <cstring>

#include "platform/controls/Controls.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)
IMPLEMENT_DYNCREATE(CSampleView, CView)
IMPLEMENT_DYNCREATE(CSampleFrame, CFrameWnd)

bool CSampleDoc::s_failNextSave = false;

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION;
// Taken low byte first, the bytes are 0x53, 0x4D, 0x50, 0x31, which read as the text on the right.
constexpr int kMagic = 0x31504D53;  // "SMP1"

}  // namespace

// The static flag makes later calls return at once, so a second application object in the same
// process adds nothing twice.
void RegisterSampleResources() {
  static bool done = false;
  if (done) return;
  done = true;
  // The IDR_SAMPLE text is the document template string of MFC, with seven fields parted by
  // newlines. Their order is fixed and an empty field still needs its newline: here the second
  // field is empty, the fourth is the file filter's name and the fifth its extension.
  AddStringResources({
      {IDR_SAMPLE, "Sample\n\nSample\nSample files (*.smp)\n.smp\nSample.Document\nSample Document"},
      {ID_EDIT_VALUES, "Change the document's values\nValues"},
      {ID_EDIT_OPTIONS, "Change the options\nOptions"},
      {ID_INDICATOR_COUNT, "Count 000"},
  });
  // The text after a tab only shows the shortcut; the accelerator table added below makes the key
  // work, so change the two together.
  MenuTemplate menu;
  menu.items = {
      MenuPopup("&File", {MenuCommand(ID_FILE_NEW, "&New\tCtrl+N"), MenuCommand(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                          MenuCommand(ID_FILE_SAVE, "&Save\tCtrl+S"), MenuCommand(ID_FILE_SAVE_AS, "Save &As..."),
                          MenuSeparator(), MenuCommand(ID_FILE_MRU_FILE1, "Recent File"), MenuSeparator(),
                          MenuCommand(ID_APP_EXIT, "E&xit")}),
      MenuPopup("&Edit", {MenuCommand(ID_EDIT_VALUES, "&Values..."), MenuCommand(ID_EDIT_OPTIONS, "&Options..."),
                          MenuCommand(ID_EDIT_RESET, "&Reset")}),
      MenuPopup("&View", {MenuCommand(ID_VIEW_LARGE, "&Large Text"), MenuCommand(ID_VIEW_STATUS_BAR, "&Status Bar")}),
  };
  AddMenuResource(IDR_SAMPLE, menu);
  AddAcceleratorResource(IDR_SAMPLE, {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
                                      {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
                                      {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)}});

  // Sizes are in dialog units, with a margin of 7: the Cancel button ends at 129 + 50 = 179, which
  // is 186 - 7. Each label stands directly before its edit box because a label's mnemonic moves
  // the focus to the next control that can take it.
  DialogTemplate values;
  values.caption = "Values";
  values.style = kDialogStyle;
  values.cx = 186;
  values.cy = 95;
  values.items = {
      DialogItem(WC_STATIC, -1, "&Count (0-100):", SS_LEFT, 7, 9, 60, 8),
      DialogItem(WC_EDIT, IDC_COUNT, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER, 72, 7, 40, 14),
      DialogItem(WC_STATIC, -1, "&Name:", SS_LEFT, 7, 29, 60, 8),
      DialogItem(WC_EDIT, IDC_NAME, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 72, 27, 107, 14),
      DialogItem(WC_BUTTON, IDC_ENABLED, "&Enabled", BS_AUTOCHECKBOX | WS_TABSTOP, 72, 47, 80, 10),
      DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 75, 74, 50, 14),
      DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 129, 74, 50, 14),
  };
  AddDialogResource(IDD_VALUES, values);

  DialogTemplate general;
  general.caption = "General";
  general.style = kPageStyle;
  general.cx = 200;
  general.cy = 80;
  general.items = {
      DialogItem(WC_STATIC, -1, "&Interval (1-60 s):", SS_LEFT, 7, 9, 70, 8),
      DialogItem(WC_EDIT, IDC_INTERVAL, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 82, 7, 40, 14),
      DialogItem(WC_BUTTON, IDC_BEEP, "&Beep when done", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 30, 100, 10),
  };
  AddDialogResource(IDD_PAGE_GENERAL, general);

  // WS_GROUP on the Metric button starts the radio group and WS_GROUP on the grid box ends it.
  // Metric and Imperial must stay neighbours in this order, since the index of the chosen button
  // becomes m_units.
  DialogTemplate display;
  display.caption = "Display";
  display.style = kPageStyle;
  display.cx = 200;
  display.cy = 80;
  display.items = {
      DialogItem(WC_BUTTON, -1, "Units", BS_GROUPBOX, 7, 7, 110, 44),
      DialogItem(WC_BUTTON, IDC_METRIC, "&Metric", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 19, 90, 10),
      DialogItem(WC_BUTTON, IDC_IMPERIAL, "&Imperial", BS_AUTORADIOBUTTON, 14, 33, 90, 10),
      DialogItem(WC_BUTTON, IDC_GRID, "Show &grid", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 7, 58, 90, 10),
  };
  AddDialogResource(IDD_PAGE_DISPLAY, display);
}

// ---- Document ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSampleDoc, CDocument)
  ON_COMMAND(ID_EDIT_VALUES, &CSampleDoc::OnEditValues)
  ON_COMMAND(ID_EDIT_OPTIONS, &CSampleDoc::OnEditOptions)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_COUNT, &CSampleDoc::OnUpdateCount)
END_MESSAGE_MAP()

void CSampleDoc::Serialize(CArchive& ar) {
  // Both branches must name the fields in the same order, because the stream carries no field
  // names.
  if (ar.IsStoring()) {
    ar << kMagic << m_count;
    if (s_failNextSave) {
      // Cleared before the throw, so one request fails one save and the next save runs through.
      s_failNextSave = false;
      ar.Flush();  // some bytes reach the file before the failure
      ar.ThrowError(CArchiveException::genericException, "the disk is full");
    }
    ar << m_name << m_enabled << m_interval << m_beep << m_units << m_grid;
    return;
  }
  int magic = 0;
  ar >> magic;
  // Checked before any member is read, so a foreign file is rejected with the document's fields
  // untouched.
  if (magic != kMagic) ar.ThrowError(CArchiveException::badSchema, "not a sample file");
  ar >> m_count;
  // The same bounds as in the values dialog: 0 and 100 pass, -1 and 101 throw.
  if (m_count < 0 || m_count > 100) ar.ThrowError(CArchiveException::badIndex, "count out of range");
  ar >> m_name >> m_enabled >> m_interval >> m_beep >> m_units >> m_grid;
}

// Restores the defaults of the member initialisers, because a single-document template reuses one
// document object for New and Open. The interval goes back to 10, not 0, as its page accepts only
// 1 to 60.
void CSampleDoc::DeleteContents() {
  m_count = 0;
  m_name.Empty();
  m_enabled = 0;
  m_interval = 10;
  m_beep = 0;
  m_units = 0;
  m_grid = 0;
}

void CSampleDoc::OnEditValues() {
  CValuesDialog dialog(AfxGetMainWnd());
  dialog.m_count = m_count;
  dialog.m_name = m_name;
  dialog.m_enabled = m_enabled;
  // The dialog edited copies, so any result but IDOK leaves the document and its modified flag as
  // they were.
  if (dialog.DoModal() != IDOK) return;
  m_count = dialog.m_count;
  m_name = dialog.m_name;
  m_enabled = dialog.m_enabled;
  SetModifiedFlag(TRUE);
  // A null sender leaves no view out. The call comes after the assignments because views read the
  // document's members when they draw.
  UpdateAllViews(nullptr, 1);
}

void CSampleDoc::OnEditOptions() {
  CPropertySheet sheet("Options", AfxGetMainWnd());
  CGeneralPage general;
  CDisplayPage display;
  general.m_doc = this;
  general.m_interval = m_interval;
  general.m_beep = m_beep;
  display.m_doc = this;
  display.m_units = m_units;
  display.m_grid = m_grid;
  sheet.AddPage(&general);
  sheet.AddPage(&display);
  // The result is not needed: the pages write to the document themselves in OnApply. Values
  // applied before a Cancel therefore stay. The pages are locals and must live until this call
  // returns.
  sheet.DoModal();
}

void CSampleDoc::OnUpdateCount(CCmdUI* ui) {
  ++s_countUpdates;
  s_lastCountText = CString::Formatted("Count %d", m_count);
  ui->SetText(s_lastCountText);
}

// ---- View ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSampleView, CView)
  ON_COMMAND(ID_VIEW_LARGE, &CSampleView::OnViewLarge)
  ON_UPDATE_COMMAND_UI(ID_VIEW_LARGE, &CSampleView::OnUpdateViewLarge)
END_MESSAGE_MAP()

void CSampleView::OnDraw(HDC dc) {
  CSampleDoc* doc = GetDocument();
  if (!doc) return;
  RECT client;
  GetClientRect(&client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  LOGFONT lf;
  // A negative height asks for the character height instead of the cell height.
  lf.lfHeight = m_large ? -20 : -13;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const CString lines[] = {
      CString::Formatted("Count: %d", doc->m_count),
      CString("Name: ") + doc->m_name,
      CString("Enabled: ") + (doc->m_enabled ? "yes" : "no"),
      CString::Formatted("Interval: %d s", doc->m_interval),
      CString("Units: ") + (doc->m_units ? "imperial" : "metric") + (doc->m_grid ? ", grid" : ""),
  };
  // Lines start at 10, 30, 50, 70, 90 in the small size and at 10, 38, 66, 94, 122 in the large
  // one.
  int y = 10;
  for (const CString& line : lines) {
    TextOut(dc, 10, y, line, line.GetLength());
    y += m_large ? 28 : 20;
  }
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

void CSampleView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  ++m_updates;
  m_lastHint = hint;
  CView::OnUpdate(sender, hint, hintObject);
}

// The text size belongs to the view, so switching it neither marks the document modified nor
// reaches the file.
void CSampleView::OnViewLarge() {
  m_large = !m_large;
  Invalidate(TRUE);
}

void CSampleView::OnUpdateViewLarge(CCmdUI* ui) { ui->SetCheck(m_large ? 1 : 0); }

// ---- Frame -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSampleFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CSampleFrame::OnCreate(LPCREATESTRUCT cs) {
  // The base class goes first, and -1 from here makes the window's creation fail.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_COUNT, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
  if (!m_wndStatusBar.Create(this)) return -1;
  // The count must match the array above. The second pane gets its text from
  // CSampleDoc::OnUpdateCount.
  m_wndStatusBar.SetIndicators(indicators, 4);
  RecalcLayout();
  return 0;
}

// ---- Dialog and pages -----------------------------------------------------------------

void CValuesDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_COUNT, m_count);
  DDV_MinMaxInt(dx, m_count, 0, 100);
  DDX_Text(dx, IDC_NAME, m_name);
  DDV_MaxChars(dx, m_name, 20);
  DDX_Check(dx, IDC_ENABLED, m_enabled);
}

BEGIN_MESSAGE_MAP(CGeneralPage, CPropertyPage)
  ON_EN_CHANGE(IDC_INTERVAL, &CGeneralPage::OnChanged)
  ON_BN_CLICKED(IDC_BEEP, &CGeneralPage::OnChanged)
END_MESSAGE_MAP()

void CGeneralPage::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_INTERVAL, m_interval);
  DDV_MinMaxInt(dx, m_interval, 1, 60);
  DDX_Check(dx, IDC_BEEP, m_beep);
}

// Writes only this page's two fields, so the values of the other page are not overwritten with old
// copies. Without a document it just counts the call.
BOOL CGeneralPage::OnApply() {
  ++m_applied;
  if (m_doc) {
    m_doc->m_interval = m_interval;
    m_doc->m_beep = m_beep;
    m_doc->SetModifiedFlag(TRUE);
    m_doc->UpdateAllViews(nullptr, 2);
  }
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDisplayPage, CPropertyPage)
  ON_BN_CLICKED(IDC_METRIC, &CDisplayPage::OnChanged)
  ON_BN_CLICKED(IDC_IMPERIAL, &CDisplayPage::OnChanged)
  ON_BN_CLICKED(IDC_GRID, &CDisplayPage::OnChanged)
END_MESSAGE_MAP()

void CDisplayPage::DoDataExchange(CDataExchange* dx) {
  // Names the first button of the group; 0 stands for metric and 1 for imperial, as OnDraw reads
  // it.
  DDX_Radio(dx, IDC_METRIC, m_units);
  DDX_Check(dx, IDC_GRID, m_grid);
}

BOOL CDisplayPage::OnApply() {
  ++m_applied;
  if (m_doc) {
    m_doc->m_units = m_units;
    m_doc->m_grid = m_grid;
    m_doc->SetModifiedFlag(TRUE);
    m_doc->UpdateAllViews(nullptr, 4);
  }
  return TRUE;
}

// ---- Application -------------------------------------------------------------------------

BOOL CSampleApp::InitInstance() {
  RegisterSampleResources();
  SetRegistryKey("Orvelion");
  SetProfileName("Sample");
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(IDR_SAMPLE, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CSampleFrame),
                                        RUNTIME_CLASS(CSampleView)));
  CCommandLineInfo info;
  ParseCommandLine(info);
  if (!ProcessShellCommand(info)) return FALSE;
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

// Null while no template is registered. The unchecked cast relies on InitInstance adding a single
// template, whose document class is CSampleDoc.
CSampleDoc* CSampleApp::Document() const {
  CDocTemplate* t = GetFirstDocTemplate();
  return t ? static_cast<CSampleDoc*>(t->GetFirstDocument()) : nullptr;
}

CSampleView* CSampleApp::View() const {
  return m_pMainWnd ? static_cast<CSampleView*>(static_cast<CFrameWnd*>(m_pMainWnd)->GetActiveView()) : nullptr;
}
