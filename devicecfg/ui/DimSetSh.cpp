#include "devicecfg/ui/DimSetSh.h"

#include <algorithm>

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
  return m_image.SetDevice(code, box);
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
  if (id == kReplyTimer) CheckReplies();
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
  // Only what was sent to it since it was last heard may have been lost on the way.
  text.Format("%s did not answer: the values shown were not read from it%s.\n\nCheck that the device is connected "
              "and switched on, and that its box number is right.",
              GetDeviceTypeNameString(code, 2, box).GetString(),
              m_watch.WroteSinceHeard() ? ", and what was written to it may not have reached it" : "");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

INT_PTR CDimSetSh::DoModal() {
  const int count = GetPageCount();
  for (int i = 0; i < m_tabs.GetCount() && i < count; ++i) {
    CString caption;
    if (m_tabs.GetCaption(i, &caption)) GetPage(i)->m_strCaption = caption;
  }
  return CPropertySheet::DoModal();
}
