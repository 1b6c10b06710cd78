#include "devicecfg/ui/DimSetSh.h"

#include "platform/resources/Resources.h"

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

INT_PTR CDimSetSh::DoModal() {
  const int count = GetPageCount();
  for (int i = 0; i < m_tabs.GetCount() && i < count; ++i) {
    CString caption;
    if (m_tabs.GetCaption(i, &caption)) GetPage(i)->m_strCaption = caption;
  }
  return CPropertySheet::DoModal();
}
