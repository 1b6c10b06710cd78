/*
 * Lets the user pick a bitmap file for each backdrop slot and writes the chosen names to the page
 * editor on OK. OnInitDialog fills the lists and marks the stored names, OnSelect and OnNone keep
 * list, check box and preview in step, and OnOK stores the slots marked in m_touched. A list index
 * doubles as the index of the bitmap file on the device, so the lists must keep the order in which
 * they were filled. The page owns the preview bitmaps and deletes them itself.
 */
#include "pageeditor/ui/sheet/TPPageBackdrop.h"

#include <cstring>
#include <string>

#include "pageeditor/TPBitmap.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/controls/Controls.h"

namespace {

// These four tables are indexed by slot, 0 for normal and 1 for secondary.
constexpr int kLists[] = {IDC_BD_LIST0, IDC_BD_LIST1};
constexpr int kNone[] = {IDC_BD_NONE0, IDC_BD_NONE1};
constexpr int kSizes[] = {IDC_BD_SIZE0, IDC_BD_SIZE1};
constexpr int kPictures[] = {IDC_BD_PICTURE0, IDC_BD_PICTURE1};

// Returns 0 when the page has no such control.
LRESULT SendItem(HWND page, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = ::GetDlgItem(page, id);
  return item ? ::SendMessage(item, message, wParam, lParam) : 0;
}

// Any id other than the second one gives slot 0, so the result is a valid index into the tables.
int SlotOf(UINT id, const int (&ids)[2]) { return static_cast<int>(id) == ids[1] ? 1 : 0; }

CString ListText(HWND list, int index) {
  // LB_GETTEXTLEN does not count the terminating zero, so the buffer gets one more byte. An
  // invalid index gives a negative length and, like an empty entry, ends in an empty string.
  const auto length = static_cast<int>(::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  return CString(text.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CTPPageBackdrop, CPropertyPage)
ON_CONTROL_RANGE(LBN_SELCHANGE, IDC_BD_LIST0, IDC_BD_LIST1, &CTPPageBackdrop::OnSelect)
ON_CONTROL_RANGE(BN_CLICKED, IDC_BD_NONE0, IDC_BD_NONE1, &CTPPageBackdrop::OnNone)
END_MESSAGE_MAP()

CTPPageBackdrop::CTPPageBackdrop() : CTPPageShPage(IDD_TPPAGE_BACKDROP) {}

// A static control does not delete a bitmap it was given with STM_SETIMAGE, so the page has to
// release what is left.
CTPPageBackdrop::~CTPPageBackdrop() {
  for (HBITMAP& bitmap : m_preview) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
}

// Object 0 is the page record, which has a single backdrop.
int CTPPageBackdrop::Slots() const { return Object() == 0 ? 1 : kSlots; }

// Returns false without an editor and then leaves code and box as they were.
bool CTPPageBackdrop::Device(int* code, int* box) const {
  CTPPageEd* editor = Editor();
  return editor && editor->GetPageDevice(code, box);
}

BOOL CTPPageBackdrop::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Resets both slots, also the one that may be hidden, so that no mark or preview from an earlier
  // window remains.
  for (int slot = 0; slot < kSlots; ++slot) {
    m_touched[slot] = false;
    ClearPreview(slot);
  }
  CTPPageEd* editor = Editor();
  if (!editor) return TRUE;
  if (Slots() == 1)
    for (int id : {IDC_BD_LABEL1, IDC_BD_LIST1, IDC_BD_NONE1, IDC_BD_SIZE1, IDC_BD_PICTURE1}) Show(id, false);
  int code = 0, box = 0;
  const bool device = Device(&code, &box);
  for (int slot = 0; slot < Slots(); ++slot) {
    char name[15] = {};
    editor->GetBackdropName(name, Object(), slot);
    // No stored name means no backdrop. A stored name that matches no file leaves the box clear
    // and the list without a selection.
    Check(kNone[slot], name[0] == 0);
    HWND list = ::GetDlgItem(m_hWnd, kLists[slot]);
    ::SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Without a device the list stays empty, yet the check box still reflects the stored name.
    const int count = device ? CTPBitmap::CountBitmapFiles(code, box) : 0;
    for (int i = 0; i < count; ++i) {
      CString file;
      // A file whose name cannot be read still gets an empty entry. Skipping it would shift the
      // later entries, and ShowPreview would load the wrong bitmap for them.
      if (!CTPBitmap::GetBitmapFileName(code, box, &file, i)) file.Empty();
      ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.GetString()));
      // Matched exactly, case and all.
      if (name[0] && std::strcmp(file.GetString(), name) == 0 && ::SendMessage(list, LB_GETCURSEL, 0, 0) < 0)
        ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    ShowPreview(slot);
  }
  return TRUE;
}

void CTPPageBackdrop::ClearPreview(int slot) {
  if (m_hWnd) {
    // The control lets go of the bitmap before it is deleted below, so it never paints a deleted
    // one.
    SendItem(m_hWnd, kPictures[slot], STM_SETIMAGE, IMAGE_BITMAP, 0);
    SetDlgItemText(kSizes[slot], "");
  }
  if (m_preview[slot]) DeleteObject(m_preview[slot]);
  m_preview[slot] = nullptr;
}

void CTPPageBackdrop::ShowPreview(int slot) {
  ClearPreview(slot);
  const auto index = static_cast<int>(SendItem(m_hWnd, kLists[slot], LB_GETCURSEL, 0, 0));
  int code = 0, box = 0;
  // Without a selection or a device the slot stays cleared.
  if (index < 0 || !Device(&code, &box)) return;
  HBITMAP bitmap = nullptr;
  if (!CTPBitmap::LoadBitmap(code, box, &bitmap, index) || !bitmap) return;
  // From here the page owns the bitmap, until ClearPreview or the destructor deletes it.
  m_preview[slot] = bitmap;
  SendItem(m_hWnd, kPictures[slot], STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  BITMAP info{};
  if (GetObject(bitmap, sizeof info, &info)) {
    CString size;
    size.Format("Width=%d, Height=%d", info.bmWidth, info.bmHeight);
    SetDlgItemText(kSizes[slot], size);
  }
}

void CTPPageBackdrop::OnSelect(UINT id) {
  const int slot = SlotOf(id, kLists);
  SetModified(TRUE);
  m_touched[slot] = true;
  Check(kNone[slot], false);
  // Picks the first entry when the list reports a change but has no selection.
  if (SendItem(m_hWnd, kLists[slot], LB_GETCURSEL, 0, 0) < 0)
    SendItem(m_hWnd, kLists[slot], LB_SETCURSEL, 0, 0);
  ShowPreview(slot);
}

void CTPPageBackdrop::OnNone(UINT id) {
  const int slot = SlotOf(id, kNone);
  SetModified(TRUE);
  m_touched[slot] = true;
  if (Checked(kNone[slot])) {
    // An index of -1 removes the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so OnSelect does
    // not run and the preview is cleared here.
    SendItem(m_hWnd, kLists[slot], LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ClearPreview(slot);
  } else {
    // Clearing the box selects the first file. If the list is empty there is still no selection,
    // so the preview stays empty and OnOK stores an empty name.
    SendItem(m_hWnd, kLists[slot], LB_SETCURSEL, 0, 0);
    ShowPreview(slot);
  }
}

void CTPPageBackdrop::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  // The page record's rectangle: corner (0xFFFF, 0xFFFF), one by one.
  if (n == 0) editor->SetPageRect(0xFFFF, 0xFFFF, 0, 0);
  for (int slot = 0; slot < Slots(); ++slot) {
    // A slot left alone keeps the name it has, matched or not.
    if (!m_touched[slot]) continue;
    // Stays empty for a ticked "No ... Image" box or a list without a selection, which removes the
    // slot's backdrop.
    CString name;
    HWND list = ::GetDlgItem(m_hWnd, kLists[slot]);
    const auto index = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
    // Stores at most 12 characters of the file name.
    if (!Checked(kNone[slot]) && index >= 0) name = ListText(list, index).Left(12);
    editor->SetBackdropName(name, n, slot);
  }
}
