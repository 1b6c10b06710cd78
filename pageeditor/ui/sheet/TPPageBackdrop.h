// "Backdrop": the backdrop bitmaps of the page record (one) or of a
// version-2 widget (normal and secondary), picked from the bitmap files of
// the page's device, with a preview and its size. A slot the user leaves
// alone keeps its name, also a name that no bitmap file of the project has.
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/gdi/Gdi.h"

class CTPPageBackdrop : public CTPPageShPage {
 public:
  static constexpr int kSlots = 2;

  CTPPageBackdrop();
  ~CTPPageBackdrop() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSelect(UINT id);
  void OnNone(UINT id);

 private:
  int Slots() const;
  bool Device(int* code, int* box) const;
  // Shows the slot's selected bitmap and its size, or nothing.
  void ShowPreview(int slot);
  void ClearPreview(int slot);

  HBITMAP m_preview[kSlots] = {};
  bool m_touched[kSlots] = {};

  DECLARE_MESSAGE_MAP()
};
