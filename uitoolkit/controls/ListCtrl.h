// The toolkit list control with its behaviour (sorting, column widths in the profile) and the flat header.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/Wnd.h"

class CKTListBehavior {
 public:
  virtual ~CKTListBehavior() = default;
};

// Meant to derive from the platform's header class (not there yet).
class CKTHeaderCtrl : public CWnd {
 public:
  CKTHeaderCtrl();
  ~CKTHeaderCtrl() override;
};

class CKTFlatHeaderCtrl : public CKTHeaderCtrl {
 public:
  CKTFlatHeaderCtrl();
  ~CKTFlatHeaderCtrl() override;
};

// Meant to derive from the platform's list view class (not there yet).
class CKTListCtrl : public CWnd {
 public:
  CKTListCtrl();
  ~CKTListCtrl() override;
};
