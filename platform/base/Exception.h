// Exceptions of the platform layer. They are thrown by value and caught by
// reference; GetErrorMessage gives the text a message box shows.
#pragma once

#include <exception>

#include "platform/base/String.h"

class CException : public std::exception {
 public:
  ~CException() override = default;
  virtual CString GetErrorMessage() const = 0;
  // Shows the error text in a message box (MB_OK | MB_ICONEXCLAMATION).
  int ReportError(UINT type = 0x30, UINT helpId = 0) const;
  const char* what() const noexcept override;

 private:
  mutable std::string m_what;
};

class CMemoryException : public CException {
 public:
  CString GetErrorMessage() const override { return "Out of memory."; }
};

class CNotSupportedException : public CException {
 public:
  CString GetErrorMessage() const override { return "Unsupported operation was attempted."; }
};
