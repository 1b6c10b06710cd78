/*
 * Fills a list from one fixed table of things that can be made and hands back the table index of
 * the row the user picks. The caller sets the mode and the selected device first, because the
 * filter runs once, while the dialog is being set up. The list may hold only part of the table, so
 * each item carries its table index as item data, and both OK and a double click read the choice
 * back from there. The row pictures and the dialog template are built in code and have to be
 * registered before the dialog is opened.
 */
#include "app/dialogs/TPNew.h"

#include <vector>

#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"

namespace {

// Images of the rows' bitmap, 16 x 16 each.
enum Image : int { kImgProject, kImgPage, kImgBitmap, kImgFont, kImgDmx, kImgPanel, kImgDevice, kImgIR, kImgCount };

// The position in this table is the row number callers receive, and the kRow constants in the
// header name some of those positions. Inserting or moving a row therefore means changing those
// constants and kRowCount with it.
constexpr NewItemRow kRows[CTPNew::kRowCount] = {
    {"New Project", kImgProject, false, false, false, 0},
    {nullptr, kImgPanel, true, false, false, 207},
    {"New Page", kImgPage, false, true, false, 0},
    {"Bitmap from a PC file", kImgBitmap, false, true, false, 0},
    {"Font from a PC file", kImgFont, false, true, false, 0},
    {"DMX Scene Data", kImgDmx, false, true, false, 0},
    {nullptr, kImgPanel, true, false, false, 243},
    {nullptr, kImgPanel, true, false, false, 245},
    {nullptr, kImgPanel, true, true, false, 244},
    {"DMX Dimmer Data", kImgDmx, false, false, false, 0},
    {nullptr, kImgDevice, true, false, false, 80},
    {nullptr, kImgDevice, true, false, false, 96},
    {nullptr, kImgDevice, true, false, false, 72},
    {nullptr, kImgDevice, true, false, false, 194},
    {nullptr, kImgDevice, true, false, false, 104},
    {nullptr, kImgDevice, true, false, false, 146},
    {nullptr, kImgDevice, true, false, false, 145},
    {nullptr, kImgDevice, true, false, false, 88},
    {nullptr, kImgDevice, true, false, false, 246},
    {nullptr, kImgDevice, true, false, false, 223},
    {nullptr, kImgDevice, true, false, false, 241},
    {nullptr, kImgDevice, true, false, true, 234},
    {nullptr, kImgDevice, true, false, true, 240},
    {nullptr, kImgDevice, true, false, true, 165},
    {nullptr, kImgDevice, true, false, true, 192},
    {nullptr, kImgDevice, true, false, true, 171},
    {nullptr, kImgDevice, true, false, true, 167},
    {nullptr, kImgDevice, true, false, false, 235},
    {nullptr, kImgDevice, true, false, false, 201},
    {nullptr, kImgIR, true, false, false, 172},
    {nullptr, kImgDevice, true, false, false, 128},
    {nullptr, kImgDevice, true, false, false, 120},
    {nullptr, kImgDevice, true, false, false, 136},
    {nullptr, kImgDevice, true, false, false, 177},
    {nullptr, kImgDevice, true, false, false, 184},
};

}  // namespace

BEGIN_MESSAGE_MAP(CTPNew, CDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_NEW_LIST, &CTPNew::OnDoubleClick)
END_MESSAGE_MAP()

CTPNew::CTPNew(CWnd* parent) : CDialog(IDD_NEW, parent) {}

// Has to be called before the dialog opens, since OnInitDialog filters by this code. Without it
// the code stays -1, which matches no touch panel, so the panel rows are left out.
bool CTPNew::SetDevice(int code, int box) {
  m_nDevice = code;
  m_nBox = box;
  return true;
}

// A number outside the table gives row 0 rather than a read past its end.
const NewItemRow& CTPNew::Row(int row) { return kRows[row >= 0 && row < kRowCount ? row : 0]; }

CString CTPNew::RowText(int row) {
  const NewItemRow& r = Row(row);
  return r.text ? CString(r.text) : GetDeviceTypeNameString(r.deviceCode, 1, 1);
}

// The tests only take rows away; what passes them all is offered. With device 243 in mode 0, row 8
// stays while row 2 (New Page) goes, because the other panel rows need 207. In mode 1 row 2 is
// gone for any device, as it adds none.
bool CTPNew::IsRowOffered(int row, int mode, int deviceCode, unsigned d2Features) {
  if (row < 0 || row >= kRowCount) return false;
  const NewItemRow& r = kRows[row];
  if (mode == 1 && !r.deviceRow) return false;
  if (row == kRowBothPanels && deviceCode != 207 && deviceCode != 243) return false;
  if (r.panel && row != kRowBothPanels && deviceCode != 207) return false;
  // Withheld in every mode and for every device; the row keeps its place so that the numbers after
  // it do not shift.
  if (row == kRowDmxScenes) return false;
  if (r.varnet2 && d2Features == 0) return false;
  return true;
}

BOOL CTPNew::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.Attach(::GetDlgItem(m_hWnd, IDC_NEW_LIST));
  // Pixels of this green become transparent, so it has to equal the mask colour that NewTypesBmp
  // paints as background.
  if (m_images.Create(IDB_NEW_TYPES, 16, 1, RGB(0, 128, 0))) m_list.SetImageList(m_images.m_hImageList, LVSIL_SMALL);
  RECT client{};
  ::GetClientRect(m_list.m_hWnd, &client);
  // Room for a vertical scroll bar is left out of the width, so that a long list does not need a
  // horizontal one as well.
  m_list.InsertColumn(0, "New Type", LVCFMT_LEFT, client.right - client.left - GetSystemMetrics(SM_CXVSCROLL));
  const COptKRN* options = GetAppOptions();
  const unsigned d2 = options ? options->GetD2Features() : 0;
  for (int row = 0; row < kRowCount; ++row) {
    if (!IsRowOffered(row, m_nMode, m_nDevice, d2)) continue;
    const int at = m_list.InsertItem(m_list.GetItemCount(), RowText(row), kRows[row].image);
    // Item positions and table rows differ once a row is filtered out: in mode 1 the first item is
    // table row 1, not row 0.
    m_list.SetItemData(at, static_cast<DWORD_PTR>(row));
    // Only the project row is preselected. Mode 1 does not offer it, so there the list opens with
    // nothing chosen.
    if (row == kRowProject) m_list.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  ::SetFocus(m_list.m_hWnd);
  // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
  // focus to its own choice.
  return FALSE;
}

int CTPNew::LastSelectedRow() const {
  int chosen = -1;
  const int count = m_list.GetItemCount();
  for (int i = 0; i < count && i < kRowCount; ++i)
    if (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) chosen = static_cast<int>(m_list.GetItemData(i));
  return chosen;
}

// The selection is read before Detach, while m_list still has its window. With nothing selected
// the dialog still ends with IDOK and the row is -1, so the caller has to test for that as well as
// for IDOK. Before any choice m_nRow is 0, the project row, and thus says nothing after a cancel.
void CTPNew::OnOK() {
  m_nRow = LastSelectedRow();
  m_list.Detach();
  EndDialog(IDOK);
}

void CTPNew::OnDoubleClick(NMHDR* header, LRESULT* result) {
  (void)header;
  if (result) *result = 0;
  const int row = LastSelectedRow();
  // A double click on no item leaves the dialog open.
  if (row < 0) return;
  m_nRow = row;
  m_list.Detach();
  EndDialog(IDOK);
}

// ---- Resources ----

namespace {

// The row images as one 24-bit bitmap, 16 x 16 each, on the mask colour.
std::vector<BYTE> NewTypesBmp() {
  constexpr int kSize = 16;
  constexpr int kWidth = kSize * kImgCount;
  constexpr DWORD kMask = 0x008000;  // RGB(0, 128, 0) as 0xRRGGBB
  // One strip of 128 x 16 pixels, row by row from the top: pixel (3, 1) of image 2 is at 1 * 128 +
  // 2 * 16 + 3 = 163. A drawing must not use the mask colour for a part that should be seen.
  std::vector<DWORD> px(static_cast<size_t>(kWidth) * kSize, kMask);
  // Clipped to the image's own cell, so a drawing that runs over its edge cannot mark the
  // neighbouring picture.
  auto set = [&](int image, int x, int y, DWORD c) {
    if (x >= 0 && x < kSize && y >= 0 && y < kSize) px[static_cast<size_t>(y) * kWidth + image * kSize + x] = c;
  };
  // Both corners are included, and the outermost pixels take the edge colour.
  auto box = [&](int image, int x0, int y0, int x1, int y1, DWORD fill, DWORD edge) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(image, x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? edge : fill);
  };
  constexpr DWORD kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080, kBlue = 0x203880, kAmber = 0xF0B020,
                  kRed = 0xC03020, kLight = 0xC0C0C0;
  // Project: a folder.
  box(kImgProject, 1, 4, 14, 13, kAmber, kBlack);
  box(kImgProject, 1, 2, 6, 4, kAmber, kBlack);
  // Page: a sheet with lines.
  box(kImgPage, 3, 1, 12, 14, kWhite, kBlack);
  for (int y = 4; y <= 11; y += 2)
    for (int x = 5; x <= 10; ++x) set(kImgPage, x, y, kGrey);
  // Bitmap: a framed picture with a sun and hills.
  box(kImgBitmap, 1, 2, 14, 13, 0x80C0F0, kBlack);
  // The hills start at y = 9, one pixel higher where x is 5 or 10, and stay inside the frame.
  for (int x = 2; x <= 13; ++x)
    for (int y = 9 + (x % 5 == 0 ? -1 : 0); y <= 12; ++y) set(kImgBitmap, x, y, 0x208020);
  box(kImgBitmap, 10, 4, 12, 6, kAmber, kAmber);
  // Font: a large A.
  for (int y = 2; y <= 13; ++y) {
    // The legs move apart by one pixel every two rows. At y = 9 half is 3, which puts them at x =
    // 4 and 11, so the crossbar from 5 to 10 just fills the gap.
    const int half = (y - 2) / 2;
    set(kImgFont, 7 - half, y, kBlack);
    set(kImgFont, 8 + half, y, kBlack);
  }
  for (int x = 5; x <= 10; ++x) set(kImgFont, x, 9, kBlack);
  // DMX: three faders.
  for (int f = 0; f < 3; ++f) {
    for (int y = 2; y <= 13; ++y) set(kImgDmx, 3 + f * 5, y, kGrey);
    // Each knob sits five pixels further right and three lower than the one before, centred on its
    // track.
    box(kImgDmx, 2 + f * 5, 4 + f * 3, 4 + f * 5, 6 + f * 3, kRed, kBlack);
  }
  // Touch panel: a screen in a frame.
  box(kImgPanel, 1, 2, 14, 13, kLight, kBlack);
  box(kImgPanel, 3, 4, 12, 11, kBlue, kBlack);
  // A device: a box with a lamp.
  box(kImgDevice, 2, 4, 13, 12, kLight, kBlack);
  box(kImgDevice, 4, 6, 6, 8, kAmber, kBlack);
  for (int x = 8; x <= 11; ++x) set(kImgDevice, x, 10, kGrey);
  // The IR device: a box with a red window and rays.
  box(kImgIR, 2, 6, 11, 13, kLight, kBlack);
  box(kImgIR, 9, 8, 11, 11, kRed, kBlack);
  // The middle ray stands one pixel further out: x is 13, 14, 13 at y = 7, 9, 11.
  for (int i = 0; i < 3; ++i) set(kImgIR, 13 + (i == 1 ? 1 : 0), 7 + i * 2, kRed);
  return PackedDib24(kWidth, kSize, px);
}

}  // namespace

// The static initialiser runs its body on the first call only, so repeated calls do not add the
// resources twice.
void RegisterNewItemResources() {
  static const bool done = [] {
    AddBitmapResource(IDB_NEW_TYPES, NewTypesBmp());
    DialogTemplate t;
    t.caption = "New";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.cx = 186;
    t.cy = 172;
    t.items = {
        DialogItem(WC_LISTVIEW, IDC_NEW_LIST, "",
                   LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 172, 136),
        DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 75, 151, 50, 14),
        DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 129, 151, 50, 14),
    };
    AddDialogResource(IDD_NEW, t);
    return true;
  }();
  (void)done;
}
