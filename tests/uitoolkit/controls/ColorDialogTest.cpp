// The colour dialog run modally, driven with messages from inside its loop: every way of
// choosing a colour shows the same colour in the swatch, the hex field and the fields.
#include "uitoolkit/controls/ColorDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "platform/framework/Dialog.h"
#include "platform/window/Clipboard.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/controls/ColorMath.h"
#include "uitoolkit/controls/ColorResources.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Runs the steps, one each time the dialog's loop is idle, then cancels.
class Steps {
 public:
  explicit Steps(std::deque<std::function<void(CKTColorDialog*)>> steps) : m_steps(std::move(steps)) {
    m_previous = SetModalIdleHook([this](CWnd* w) {
      auto* dialog = static_cast<CKTColorDialog*>(w);
      if (m_steps.empty()) {
        w->SendMessage(WM_COMMAND, IDCANCEL);
        return;
      }
      auto step = std::move(m_steps.front());
      m_steps.pop_front();
      step(dialog);
    });
  }
  ~Steps() { SetModalIdleHook(std::move(m_previous)); }

 private:
  std::deque<std::function<void(CKTColorDialog*)>> m_steps;
  ModalIdleHook m_previous;
};

int Field(CKTColorDialog* d, int id) {
  return std::stoi(std::string(GetWindowTextString(::GetDlgItem(d->GetCustomPage()->m_hWnd, id)).GetString()));
}
void Type(CKTColorDialog* d, int id, const char* text) {
  ::SetWindowText(::GetDlgItem(d->GetCustomPage()->m_hWnd, id), text);
}
COLORREF SwatchPixel(CKTColorDialog* d, bool top) {
  RedrawWindow(d->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const CRect& r = top ? d->m_rcNew : d->m_rcCurrent;
  HDC dc = GetDC(d->m_hWnd);
  const COLORREF c = GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(d->m_hWnd, dc);
  return c;
}
void Click(CWnd* control, POINT p, UINT message = WM_LBUTTONDOWN) {
  control->SendMessage(message, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  if (message == WM_LBUTTONDOWN) control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}
// Everything the dialog shows of its new colour agrees.
void ExpectShown(CKTColorDialog* d, COLORREF c) {
  EXPECT_EQ(d->GetNewColor(), c);
  EXPECT_EQ(SwatchPixel(d, true), c);
  EXPECT_EQ(CString(GetWindowTextString(d->m_hexEdit.m_hWnd)), FormatColorHex(c));
  CKTColorPageCustom* page = d->GetCustomPage();
  if (page->m_hWnd && page->IsWindowVisible()) {
    EXPECT_EQ(RGB(Field(d, IDC_KT_COLOR_RED), Field(d, IDC_KT_COLOR_GREEN), Field(d, IDC_KT_COLOR_BLUE)), c);
    EXPECT_EQ(page->m_spectrum.GetColor(), c);
    EXPECT_EQ(page->m_luminance.GetColor(), c);
  }
}

TEST(ColorDialog, TheStandardPageChoosesTheNewColourOnly) {
  const COLORREF current = RGB(10, 20, 30);
  CKTColorDialog dialog(current, current, KT_CD_HEXEDIT);
  Steps steps({
      [&](CKTColorDialog* d) {
        EXPECT_EQ(CString(GetWindowTextString(d->m_hexEdit.m_hWnd)), "Hex: 0A141E");
        CKTColorHexCtrl& comb = d->GetStandardPage()->m_hexCtrl;
        Click(&comb, POINT{100 + 7, 79 + 4});  // the small white hexagon
        ExpectShown(d, RGB(255, 255, 255));
        EXPECT_EQ(SwatchPixel(d, false), current);
        // Right from white's reference moves along the honeycomb.
        comb.SetFocus();
        MSG key{comb.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
        EXPECT_TRUE(comb.PreTranslateMessage(&key));
        ExpectShown(d, RGB(0xFF, 0xCC, 0xFF));
        Click(&comb, POINT{169 + 14, 176 + 8});  // the large black hexagon
        ExpectShown(d, RGB(0, 0, 0));
        key.wParam = VK_DOWN;
        comb.PreTranslateMessage(&key);
        ExpectShown(d, RGB(0, 0, 0));
        d->SendMessage(WM_COMMAND, IDOK);
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetNewColor(), RGB(0, 0, 0));
  EXPECT_EQ(dialog.GetCurrentColor(), current);
}

// The sheet is owned by a window (as the picker opens it over the program's main window): a
// double click or Enter ends the sheet, not its owner.
TEST(ColorDialog, ADoubleClickTakesTheColourAndCloses) {
  HWND owner = CreateWindowEx(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  {
    CKTColorDialog dialog(RGB(1, 2, 3), RGB(1, 2, 3), 0, CWnd::FromHandle(owner));
    Steps steps({
        [&](CKTColorDialog* d) {
          CKTColorHexCtrl& comb = d->GetStandardPage()->m_hexCtrl;
          Click(&comb, POINT{142 + 7, 151 + 4}, WM_LBUTTONDBLCLK);  // A50021
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetNewColor(), RGB(0xA5, 0x00, 0x21));
  }
  {
    CKTColorDialog dialog(RGB(1, 2, 3), RGB(1, 2, 3), 0, CWnd::FromHandle(owner));
    Steps steps({
        [&](CKTColorDialog* d) { d->SetActivePage(1); },
        [&](CKTColorDialog* d) {
          CKTSpectrumCtrl& spectrum = d->GetCustomPage()->m_spectrum;
          Click(&spectrum, POINT{3, 3}, WM_LBUTTONDBLCLK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  EXPECT_TRUE(IsWindow(owner));
  DestroyWindow(owner);
}

TEST(ColorDialog, TheCustomPageShowsTheColourInEveryField) {
  CKTColorDialog dialog(RGB(255, 0, 0), RGB(0, 0, 255), KT_CD_HEXEDIT | KT_CD_SUNKENSWATCH);
  Steps steps({
      [&](CKTColorDialog* d) { d->SetActivePage(1); },
      [&](CKTColorDialog* d) {
        CKTColorPageCustom* page = d->GetCustomPage();
        EXPECT_EQ(Field(d, IDC_KT_COLOR_RED), 255);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_GREEN), 0);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_BLUE), 0);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_HUE), 0);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_SAT), 255);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_LUM), 127);
        EXPECT_EQ(page->m_spectrum.GetMarker().x, 0);
        EXPECT_EQ(page->m_spectrum.GetMarker().y, 0);
        ExpectShown(d, RGB(255, 0, 0));
        // Red typed: both pictures and the swatch follow; hue, saturation and luminance stay.
        Type(d, IDC_KT_COLOR_RED, "10");
        ExpectShown(d, RGB(10, 0, 0));
        EXPECT_EQ(Field(d, IDC_KT_COLOR_HUE), 0);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_SAT), 255);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_LUM), 127);
        // The spin beside a field steps it, and the step is a change like typing.
        HWND red = ::GetDlgItem(page->m_hWnd, IDC_KT_COLOR_RED);
        ::SendMessage(::GetDlgItem(page->m_hWnd, IDC_KT_COLOR_RED_SPIN), WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_RED), 11);
        ExpectShown(d, RGB(11, 0, 0));
        EXPECT_EQ(reinterpret_cast<HWND>(::SendMessage(::GetDlgItem(page->m_hWnd, IDC_KT_COLOR_RED_SPIN), UDM_GETBUDDY,
                                                       0, 0)),
                  red);
        // A hue typed: the colour under the moved crosshair, shown in red, green and blue.
        Type(d, IDC_KT_COLOR_HUE, "85");
        const COLORREF afterHue = page->m_spectrum.GetColor();
        EXPECT_EQ(Field(d, IDC_KT_COLOR_HUE), 85);
        EXPECT_GT(GetGValue(afterHue), GetRValue(afterHue));
        ExpectShown(d, afterHue);
        // A hue of 255 lands one past the picture: the colour stays.
        Type(d, IDC_KT_COLOR_HUE, "255");
        ExpectShown(d, afterHue);
        // A luminance typed: the strip row's colour.
        Type(d, IDC_KT_COLOR_LUM, "200");
        ExpectShown(d, page->m_luminance.GetColor());
        EXPECT_GT(GetGValue(d->GetNewColor()), 150);
        // A click on the spectrum: every field is rewritten from the colour there.
        CRect r;
        page->m_spectrum.GetClientRect(&r);
        Click(&page->m_spectrum, POINT{r.Width() * 2 / 3, r.Height() / 4});
        const COLORREF picked = SpectrumColorAt(r.Width() * 2 / 3, r.Height() / 4, r.Width(), r.Height());
        ExpectShown(d, picked);
        const ColorHSL255 v = RGBToHSL255(picked);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_HUE), v.hue);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_SAT), v.saturation);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_LUM), v.luminance);
        // A click on the luminance bar changes the colour, not the crosshair.
        const POINT crosshair = page->m_spectrum.GetMarker();
        Click(&page->m_luminance, POINT{5, 4 + 10});
        ExpectShown(d, page->m_luminance.GetColor());
        EXPECT_EQ(page->m_spectrum.GetMarker().x, crosshair.x);
        EXPECT_EQ(SwatchPixel(d, false), RGB(0, 0, 255));
        // The standard page after that: the honeycomb shows no outline for a colour it lacks.
        const COLORREF chosen = d->GetNewColor();
        d->SetActivePage(0);
        EXPECT_EQ(d->GetNewColor(), chosen);
        d->SendMessage(WM_COMMAND, IDOK);
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST(ColorDialog, AGreyHasNoHueAndTheCrosshairBelowThePicture) {
  CKTColorDialog dialog(RGB(128, 128, 128), RGB(0, 0, 0), 0);
  Steps steps({
      [&](CKTColorDialog* d) { d->SetActivePage(1); },
      [&](CKTColorDialog* d) {
        EXPECT_EQ(Field(d, IDC_KT_COLOR_HUE), 0);
        EXPECT_EQ(Field(d, IDC_KT_COLOR_SAT), 0);
        CRect r;
        d->GetCustomPage()->m_spectrum.GetClientRect(&r);
        EXPECT_EQ(d->GetCustomPage()->m_spectrum.GetMarker().y, r.Height());
        EXPECT_TRUE(d->CopyTextToClipboard(CKTColorDialog::FormatColorHex(d->GetNewColor())));
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  ASSERT_TRUE(block);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block))), "Hex: 808080");
  GlobalUnlock(block);
  CloseClipboard();
}

// A window's rectangle in its parent's client coordinates (a top-level one's on the screen).
CRect Placed(HWND hwnd) {
  CRect r;
  ::GetWindowRect(hwnd, &r);
  if (HWND parent = ::GetParent(hwnd); parent && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
std::string Describe(const CRect& r, bool position) {
  std::string text = std::to_string(r.Width()) + "x" + std::to_string(r.Height());
  return position ? std::to_string(r.left) + "," + std::to_string(r.top) + " " + text : text;
}
// The honeycomb's extent with the outlines: up to the large black one's outer ring.
constexpr int kHoneycombRight = 169 + 31;
constexpr int kHoneycombBottom = 188 + 14;

TEST(ColorDialog, TheSheetTakesItsLayoutInTheToolkitFont) {
  CKTColorDialog dialog(RGB(0, 0, 0), RGB(255, 255, 255), KT_CD_HEXEDIT);
  Steps steps({
      [&](CKTColorDialog* d) {
        const struct {
          const char* what;
          HWND window;
          int x, y, cx, cy;  // -1: not stated
        } table[] = {
            {"sheet", d->m_hWnd, -1, -1, 329, 341},
            {"tabs", d->GetTabControl()->m_hWnd, -1, -1, 226, 280},
            {"OK", d->GetDlgItem(IDOK)->m_hWnd, 243, 29, 75, 22},
            {"Cancel", d->GetDlgItem(IDCANCEL)->m_hWnd, 243, 58, 75, 22},
            {"hex field", d->m_hexEdit.m_hWnd, 243, 170, 74, 18},
        };
        for (const auto& row : table) {
          SCOPED_TRACE(row.what);
          const CRect r = Placed(row.window);
          const CRect want(row.x, row.y, row.x + row.cx, row.y + row.cy);
          EXPECT_EQ(Describe(r, row.x >= 0), Describe(want, row.x >= 0));
        }
        // Both pages fill the tab control's inside, and their controls stay inside them.
        const CRect tabs = Placed(d->GetTabControl()->m_hWnd);
        d->SetActivePage(1);
        for (CPropertyPage* page : {static_cast<CPropertyPage*>(d->GetStandardPage()),
                                    static_cast<CPropertyPage*>(d->GetCustomPage())}) {
          const CRect p = Placed(page->m_hWnd);
          EXPECT_TRUE(p.left > tabs.left && p.top > tabs.top && p.right < tabs.right && p.bottom < tabs.bottom)
              << Describe(p, true) << " in " << Describe(tabs, true);
          EXPECT_EQ(p.Width(), tabs.Width() - 4);
          for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            const CRect r = Placed(c);
            EXPECT_LE(r.right, p.Width()) << ::GetDlgCtrlID(c);
            EXPECT_LE(r.bottom, p.Height()) << ::GetDlgCtrlID(c);
          }
        }
        // The honeycomb is drawn whole: nothing scaled, nothing cut.
        CKTColorHexCtrl& comb = d->GetStandardPage()->m_hexCtrl;
        CRect c;
        comb.GetClientRect(&c);
        EXPECT_EQ(c.Width(), comb.GetNaturalSize().cx);
        EXPECT_EQ(c.Height(), comb.GetNaturalSize().cy);
        EXPECT_GE(c.Width(), kHoneycombRight);
        EXPECT_GE(c.Height(), kHoneycombBottom);
        // The swatch sits under the hex field, beside nothing else.
        const CRect hex = Placed(d->m_hexEdit.m_hWnd);
        EXPECT_LE(hex.bottom, d->m_rcNew.top - 22);
      },
  });
  dialog.DoModal();
}

// With a smaller toolkit font the pages shrink, and the honeycomb with them: its last rows
// still show, and a click where a hexagon is drawn chooses it.
TEST(ColorDialog, TheHoneycombScalesWithItsPage) {
  LOGFONT lf{};
  lf.lfHeight = -8;
  std::strcpy(lf.lfFaceName, "Tahoma");
  CFont small;
  small.CreateFontIndirect(&lf);
  ktAfxData->SetInterfaceFont(&small);
  CKTColorDialog dialog(RGB(1, 2, 3), RGB(1, 2, 3), KT_CD_HEXEDIT);
  Steps steps({
      [&](CKTColorDialog* d) {
        // The buttons and the hex field keep their places beside the smaller pages.
        EXPECT_EQ(Describe(Placed(d->m_hexEdit.m_hWnd), true), "243,170 74x18");
        EXPECT_EQ(Describe(Placed(d->GetDlgItem(IDOK)->m_hWnd), true), "243,29 75x22");
        CKTColorHexCtrl& comb = d->GetStandardPage()->m_hexCtrl;
        CRect c;
        comb.GetClientRect(&c);
        const SIZE natural = comb.GetNaturalSize();
        ASSERT_LT(c.Height(), kHoneycombBottom);  // smaller than the honeycomb: scaled, or cut
        const auto at = [&](int x, int y) { return POINT{x * c.Width() / natural.cx, y * c.Height() / natural.cy}; };
        RedrawWindow(comb.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(comb.m_hWnd);
        const POINT grey = at(58 + 14 * 6 + 7, 188 + 8);  // 111111, the last grey of the bottom row
        EXPECT_EQ(GetPixel(dc, grey.x, grey.y), RGB(0x11, 0x11, 0x11));
        const POINT black = at(169 + 14, 176 + 20);  // the large black hexagon's lower part
        EXPECT_EQ(GetPixel(dc, black.x, black.y), RGB(0, 0, 0));
        ReleaseDC(comb.m_hWnd, dc);
        Click(&comb, grey);
        EXPECT_EQ(d->GetNewColor(), RGB(0x11, 0x11, 0x11));
        Click(&comb, black);
        EXPECT_EQ(d->GetNewColor(), RGB(0, 0, 0));
      },
  });
  dialog.DoModal();
  ktAfxData->UpdateFonts();
}

}  // namespace
