// The "Editor view settings" sheet of the main view and its one page, the
// alignment grid: spacing, shown, snap and where the grid starts.
#pragma once

#include "platform/framework/PropertySheet.h"
#include "platform/framework/SpinButtonCtrl.h"

class CViewSh : public CPropertySheet {
 public:
  explicit CViewSh(const char* caption, CWnd* parent = nullptr) : CPropertySheet(caption, parent) {}
};

class CViewGrid : public CPropertyPage {
 public:
  static constexpr int kMinSpacing = 2;
  static constexpr int kMaxSpacing = 239;
  // Bits of the flags: shown, snap, origin at the page centre.
  static constexpr int kShown = 0x1;
  static constexpr int kSnap = 0x2;
  static constexpr int kCentred = 0x4;

  CViewGrid();

  int GetFlags() const { return m_flags; }
  void SetFlags(int flags) { m_flags = flags; }
  int GetSpacing() const { return m_spacing; }
  void SetSpacing(int spacing) { m_spacing = spacing; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  int m_flags = 0;
  int m_spacing = 10;
  CSpinButtonCtrl m_spin;
};
