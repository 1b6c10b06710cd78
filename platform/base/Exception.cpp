/*
 * Shows the message in a box; what() keeps a UTF-8 copy in m_what, so its pointer holds until the
 * next call.
 */
#include "platform/base/Exception.h"

#include "platform/base/MessageBox.h"

int CException::ReportError(UINT type, UINT helpId) const {
  return AfxMessageBox(GetErrorMessage(), type, helpId);
}

const char* CException::what() const noexcept {
  m_what = GetErrorMessage().ToUtf8();
  return m_what.c_str();
}
