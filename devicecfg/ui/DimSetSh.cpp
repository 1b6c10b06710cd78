#include "devicecfg/ui/DimSetSh.h"

#include <algorithm>

#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/DimPage.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Time.h"
#include "platform/resources/Resources.h"
#include "project/DeviceTypeName.h"

namespace {
constexpr UINT_PTR kReplyTimer = 0x7E1;
constexpr UINT kReplyCheckMs = 250;
}  // namespace

BEGIN_MESSAGE_MAP(CDimSetSh, CPropertySheet)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_COMMAND(IDOK, &CDimSetSh::OnSheetOK)
  ON_COMMAND(IDCANCEL, &CDimSetSh::OnSheetCancel)
  ON_MESSAGE(WM_CLOSE, &CDimSetSh::OnSheetClose)
END_MESSAGE_MAP()

CDimSetSh::CDimSetSh(const char* caption, CWnd* parent, UINT selectPage) : CPropertySheet(caption, parent, selectPage) {
  m_dwFlags |= PSH_NOAPPLYNOW;
}

CDimSetSh::CDimSetSh(UINT captionId, CWnd* parent, UINT selectPage) : CPropertySheet(nullptr, parent, selectPage) {
  char caption[256] = {};
  LoadString(AfxGetResourceHandle(), captionId, caption, sizeof caption);
  m_strCaption = caption;
  m_dwFlags |= PSH_NOAPPLYNOW;
}

CDimSetSh::~CDimSetSh() = default;

bool CDimSetSh::SetDevice(int code, int box) {
  if (code < 0 || code > 255 || box < 0 || box > 0xFFFF) return false;
  if (!m_image.SetDevice(code, box)) return false;
  // Once it runs, the sheet listens for the device where it now is.
  if (m_hWnd) m_watch.SetDevice(code, box);
  return true;
}

bool CDimSetSh::GetDevice(int* code, int* box) const {
  int c = -1, b = -1;
  if (!m_image.GetDevice(&c, &b) || c < 0 || c > 255 || b < 0 || b > 0xFFFF) return false;
  if (code) *code = c;
  if (box) *box = b;
  return true;
}

bool CDimSetSh::GetDeviceInfo(CDeviceInfo* out) const { return out && m_image.GetDeviceInfo(*out); }

BOOL CDimSetSh::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  int code = 0, box = 0;
  if (GetDevice(&code, &box)) m_watch.SetDevice(code, box);
  // A device answers within a few of the pages' steps (the reply wait of the settings).
  m_watch.SetLimit(static_cast<DWORD>(std::max(400, 4 * m_stepInterval)));
  SetTimer(kReplyTimer, kReplyCheckMs);
  return result;
}

void CDimSetSh::OnTimer(UINT_PTR id) {
  if (id != kReplyTimer) return;
  if (m_closing)
    CheckWriteOnClose();
  else
    CheckReplies();
}

void CDimSetSh::OnDestroy() {
  if (m_hWnd) KillTimer(kReplyTimer);
  CPropertySheet::OnDestroy();
}

void CDimSetSh::CheckReplies() {
  if (!m_watch.TakeSilence(GetTickCount())) return;
  int code = 0, box = 0;
  GetDevice(&code, &box);
  CString text;
  if (const CString link = DeviceSettingsLinkProblem(); !link.IsEmpty()) {
    // Nothing reached the device: it is not the one that failed.
    text.Format("The values shown were not read from %s: %s.", GetDeviceTypeNameString(code, 2, box).GetString(),
                link.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Only what was sent to it since it was last heard may have been lost on the way.
  text.Format("%s did not answer: the values shown were not read from it%s.\n\nCheck that the device is connected "
              "and switched on, and that its box number is right.",
              GetDeviceTypeNameString(code, 2, box).GetString(),
              m_watch.WroteSinceHeard() ? ", and what was written to it may not have reached it" : "");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString CDimSetSh::DeviceName() const {
  int code = 0, box = 0;
  GetDevice(&code, &box);
  return GetDeviceTypeNameString(code, 2, box);
}

std::vector<CDimPage*> CDimSetSh::PagesWithUnwritten(bool unconfirmedToo) const {
  std::vector<CDimPage*> pages;
  for (int i = 0; i < GetPageCount(); ++i) {
    auto* page = dynamic_cast<CDimPage*>(GetPage(i));
    if (!page || !page->IsCreated()) continue;
    if (!page->UnwrittenControls().empty() || (unconfirmedToo && !page->UnconfirmedControls().empty()))
      pages.push_back(page);
  }
  return pages;
}

namespace {

// "A", "A and B", "A, B and C".
CString NameList(const std::vector<CString>& names) {
  CString list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

}  // namespace

CString CDimSetSh::StopWrites() {
  CString lines;
  for (int i = 0; i < GetPageCount(); ++i) {
    auto* page = dynamic_cast<CDimPage*>(GetPage(i));
    if (!page || !page->IsCreated() || !page->IsWriting()) continue;
    const CDimPage::StoppedWrite stopped = page->StopSteps();
    CString line = "\"" + page->GetCaption() + "\": ";
    if (!stopped.sent.empty())
      line += NameList(stopped.sent) + (stopped.sent.size() == 1 ? " was sent" : " were sent");
    if (!stopped.notSent.empty())
      line += (stopped.sent.empty() ? "" : "; ") + NameList(stopped.notSent) +
              (stopped.notSent.size() == 1 ? " was not sent" : " were not sent");
    lines += (lines.IsEmpty() ? "" : "\n") + line + ".";
  }
  if (lines.IsEmpty()) return lines;
  return CString::Formatted("The write to %s was stopped.", DeviceName().GetString()) + "\n\n" + lines;
}

void CDimSetSh::ReleaseHeldBack() {
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CDimPage*>(GetPage(i))) page->ReleaseHeldBack();
}

bool CDimSetSh::MayClose(int result) {
  if (m_closing) {
    StopWriteOnClose();
    return false;
  }
  // Closing stops a write under way, as it stops every page's steps: what
  // it sent is said, and what it did not send is not offered again.
  const CString stopped = StopWrites();
  const std::vector<CDimPage*> pages = PagesWithUnwritten();
  if (pages.empty()) {
    if (!stopped.IsEmpty()) AfxMessageBox(stopped, MB_OK | MB_ICONINFORMATION);
    return true;
  }
  CString text;
  text.Format(stopped.IsEmpty() ? "Write the changes to %s?" : "Write the other changes to %s?",
              DeviceName().GetString());
  if (!stopped.IsEmpty()) text = stopped + "\n\n" + text;
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDNO:
      return true;
    case IDYES:
      BeginWriteOnClose(pages, result);
      if (!m_closing) ReleaseHeldBack();
      return false;
    default:
      // Back to the sheet: what a stopped write did not send is typed there again.
      ReleaseHeldBack();
      return false;
  }
}

void CDimSetSh::StopWriteOnClose() {
  const CString stopped = StopWrites();
  // The reading back stops too.
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CDimPage*>(GetPage(i)); page && page->IsCreated()) page->StopSteps();
  CString text;
  if (stopped.IsEmpty())
    text.Format("The write to %s was stopped while it was read back: the changes were sent, but %s has not "
                "confirmed them.",
                DeviceName().GetString(), DeviceName().GetString());
  else
    text.Format("%s\n\nWhat was sent was not read back: %s has not confirmed it.", stopped.GetString(),
                DeviceName().GetString());
  for (CDimPage* page : m_stored)
    text += CString::Formatted("\n\nThe changes on \"%s\" are stored in the project's copy of the EEPROM image of "
                               "%s; they reach the device when the image is written to it.",
                               page->GetCaption().GetString(), DeviceName().GetString());
  EndWriteOnClose(true);
  AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CDimSetSh::EnableClosing(bool enable) {
  // Cancel stays: it stops the write.
  if (HWND button = ::GetDlgItem(m_hWnd, IDOK)) ::EnableWindow(button, enable);
  // Another page would stop the step timer of the page that writes.
  if (CWnd* tabs = GetTabControl()) tabs->EnableWindow(enable);
}

void CDimSetSh::BeginWriteOnClose(const std::vector<CDimPage*>& pages, int result) {
  // Every page is checked before anything counts as being written: the
  // reply timer must not take the page's message as the wait for an answer.
  for (CDimPage* page : pages) {
    if (!page->FindRefusedField(nullptr)) continue;
    // The page says why; what was typed stays there to be mended.
    SetActivePage(page);
    page->CanWriteUnwritten();
    return;
  }
  using Proof = CDimPage::WriteProof;
  std::vector<CDimPage*> stored;
  // What is stored at once goes first: when it cannot be, the page has said
  // why, and nothing has gone to the network.
  for (CDimPage* page : pages) {
    if (page->HowWritesAreProven() != Proof::kAtOnce) continue;
    page->ForgetWrites();
    page->ExpectWrites();
    if (!page->WriteUnwritten()) {
      SetActivePage(page);
      return;
    }
    stored.push_back(page);
  }
  m_closing = true;
  m_closeResult = result;
  m_repliesBefore = m_watch.Replies();
  m_readBack = false;
  m_unanswered.clear();
  m_stored = stored;
  EnableClosing(false);
  for (CDimPage* page : pages) {
    const Proof proof = page->HowWritesAreProven();
    if (proof == Proof::kAtOnce) continue;
    page->ForgetWrites();
    page->ExpectWrites();
    const bool sent = page->WriteUnwritten();
    if (proof == Proof::kReadBack)
      m_readBack = true;
    else if (sent)
      m_unanswered.push_back(page);
  }
}

void CDimSetSh::CheckWriteOnClose() {
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CDimPage*>(GetPage(i)); page && page->IsCreated() && page->IsBusy()) return;
  // The last reading back is answered, or the device stays silent.
  if (m_watch.IsWaiting() && !m_watch.TakeSilence(GetTickCount())) return;
  // Only a reading back needs the device's answer.
  const bool heard = !m_readBack || (m_watch.Replies() != m_repliesBefore && !m_watch.IsWaiting());
  const std::vector<CDimPage*> left = PagesWithUnwritten(true);
  CString text;
  const CString link = heard ? CString() : DeviceSettingsLinkProblem();
  if (!link.IsEmpty()) {
    text.Format("The changes did not reach %s: %s. They are still shown here.\n\nWrite them again once the link "
                "works, or close without them.",
                DeviceName().GetString(), link.GetString());
  } else if (!heard) {
    text.Format("%s did not answer: the changes were sent, but it did not confirm them. They are still shown "
                "here.\n\nCheck that the device is connected and switched on, then write them again or close "
                "without them.",
                DeviceName().GetString());
  } else if (!left.empty()) {
    CString names;
    for (CDimPage* page : left) names += (names.IsEmpty() ? "" : ", ") + CString("\"") + page->GetCaption() + "\"";
    text.Format("%s did not take every change that was written: %s now %s what the device holds.",
                DeviceName().GetString(), names.GetString(), left.size() == 1 ? "shows" : "show");
  }
  if (!text.IsEmpty()) {
    EndWriteOnClose(false);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Each kind of write is told as what it is: read back from the device,
  // stored in the project's copy, or sent without an answer to be had.
  std::vector<CString> lines;
  if (m_readBack) {
    text.Format("Wrote the changes to %s.", DeviceName().GetString());
    lines.push_back(text);
  }
  for (CDimPage* page : m_stored) {
    text.Format("The changes on \"%s\" are stored in the project's copy of the EEPROM image of %s; they reach "
                "the device when the image is written to it.",
                page->GetCaption().GetString(), DeviceName().GetString());
    lines.push_back(text);
  }
  for (CDimPage* page : m_unanswered) {
    text.Format("The changes on \"%s\" were sent %s as messages that no device answers: whether the devices "
                "took them cannot be confirmed.",
                page->GetCaption().GetString(), page->UnansweredDestination().GetString());
    lines.push_back(text);
  }
  text.Empty();
  for (const CString& line : lines) text += (text.IsEmpty() ? "" : "\n\n") + line;
  EndWriteOnClose(true);
  AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CDimSetSh::EndWriteOnClose(bool close) {
  m_closing = false;
  EnableClosing(true);
  if (!close) {
    ReleaseHeldBack();
    return;
  }
  if (m_closeResult == IDOK)
    OnOKButton();
  else
    OnCancelButton();
}

BOOL CDimSetSh::PreTranslateMessage(MSG* msg) {
  if (m_closing && msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 &&
      (msg->wParam == VK_TAB || msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT) &&
      (msg->hwnd == m_hWnd || IsChild(m_hWnd, msg->hwnd)))
    return TRUE;
  return CPropertySheet::PreTranslateMessage(msg);
}

void CDimSetSh::OnSheetOK() {
  if (MayClose(IDOK)) OnOKButton();
}

void CDimSetSh::OnSheetCancel() {
  if (MayClose(IDCANCEL)) OnCancelButton();
}

LRESULT CDimSetSh::OnSheetClose(WPARAM, LPARAM) {
  OnSheetCancel();
  return 0;
}

INT_PTR CDimSetSh::DoModal() {
  const int count = GetPageCount();
  for (int i = 0; i < m_tabs.GetCount() && i < count; ++i) {
    CString caption;
    if (m_tabs.GetCaption(i, &caption)) GetPage(i)->m_strCaption = caption;
  }
  return CPropertySheet::DoModal();
}
