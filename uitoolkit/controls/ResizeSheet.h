// Resizable property sheets and pages: controls anchored to the edges, a size grip and the placement in the
// profile.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/PropertySheet.h"

class CKTSizeLayout {
 public:
  CKTSizeLayout();
  virtual ~CKTSizeLayout();
};

class CKTSizeGripWnd : public CWnd {
 public:
  CKTSizeGripWnd();
  ~CKTSizeGripWnd() override;
};

class CKTResizePropertyPage : public CPropertyPage {
 public:
  CKTResizePropertyPage();
  ~CKTResizePropertyPage() override;
};

class CKTResizePropertySheet : public CPropertySheet {
 public:
  CKTResizePropertySheet();
  ~CKTResizePropertySheet() override;
};
