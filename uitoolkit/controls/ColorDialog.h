// The colour dialog: a "Colors" sheet with the standard and custom pages, OK
// and Cancel at its right, an optional "Hex: RRGGBB" field and a swatch of
// the new colour over the current one. Its result is the new colour.
#pragma once

#include "platform/framework/PropertySheet.h"
#include "uitoolkit/controls/ColorPageCustom.h"
#include "uitoolkit/controls/ColorPageStandard.h"
#include "uitoolkit/core/ResourceSwitch.h"
#include "uitoolkit/core/ToolkitMessages.h"

constexpr DWORD KT_CD_HEXEDIT = 0x20;
constexpr DWORD KT_CD_SUNKENSWATCH = 0x40;

class CKTColorDialog : public CKTResourceSwitch, public CPropertySheet {
  DECLARE_DYNAMIC(CKTColorDialog)
 public:
  CKTColorDialog(COLORREF newColor = 0, COLORREF currentColor = 0, DWORD flags = 0, CWnd* parent = nullptr);
  ~CKTColorDialog() override;

  void SetNewColor(COLORREF color, BOOL notifyPages);
  void SetCurrentColor(COLORREF color);
  COLORREF GetNewColor() const { return m_clrNew; }
  COLORREF GetCurrentColor() const { return m_clrCurrent; }
  static CString FormatColorHex(COLORREF color);
  BOOL CopyTextToClipboard(const CString& text);

  CKTColorPageStandard* GetStandardPage() const { return m_pStandard; }
  CKTColorPageCustom* GetCustomPage() const { return m_pCustom; }
  CWnd m_hexEdit;
  CRect m_rcNew;
  CRect m_rcCurrent;
  DWORD m_dwColorFlags = 0;

  BOOL OnInitDialog() override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnPaint();

 private:
  CRect SwatchRect() const;
  void FillSwatch();
  COLORREF m_clrNew = 0;
  COLORREF m_clrCurrent = 0;
  CKTColorPageStandard* m_pStandard = nullptr;
  CKTColorPageCustom* m_pCustom = nullptr;

  DECLARE_MESSAGE_MAP()
};
