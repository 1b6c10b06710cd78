// The shortcut sheet: its two pages and the edit that takes a key.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/PropertySheet.h"

class CKTShortcutTable;

// Meant to derive from the platform's edit class (not there yet).
class CKTShortcutKeyEdit : public CWnd {
 public:
  CKTShortcutKeyEdit();
  ~CKTShortcutKeyEdit() override;
};

class CKTAccelPropertyPage1 : public CPropertyPage {
 public:
  CKTAccelPropertyPage1();
  ~CKTAccelPropertyPage1() override;
};

class CKTAccelPropertyPage2 : public CPropertyPage {
 public:
  CKTAccelPropertyPage2();
  ~CKTAccelPropertyPage2() override;
};

class CKTAccelPropertySheet : public CPropertySheet {
 public:
  explicit CKTAccelPropertySheet(CKTShortcutTable* table);
  ~CKTAccelPropertySheet() override;
};
