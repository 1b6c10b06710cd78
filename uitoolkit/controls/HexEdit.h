// The hex editor control: addresses, hex and text areas, selection, clipboard and a context menu.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/Wnd.h"

// Meant to derive from the platform's edit class (not there yet).
class CKTHexEdit : public CWnd {
 public:
  CKTHexEdit();
  ~CKTHexEdit() override;
  void SetData(const BYTE* data, int length);
  int GetData(BYTE* out, int capacity) const;
  void SetSelection(int start, int end);
  void SetBytesPerRow(int count);
  void SetAddressBase(int base);
  void SetOptions(BOOL address, BOOL hex, BOOL ascii, BOOL wide);
};
