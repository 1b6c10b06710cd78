/*
 * Builds two dialog templates in memory and registers them, with their strings, in the current
 * resource module. Page supplies the frame and label that both pages share, and StandardPage and
 * CustomPage append their own controls. EnsureColorResources has to run before a page is created
 * from its template id.
 */
#include "uitoolkit/controls/ColorResources.h"

#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

namespace {

// The order of the items is the tab order. The label is added first, so its mnemonic, Alt+C, moves
// the focus to the picture that the caller appends next.
DialogTemplate Page(const char* caption) {
  DialogTemplate t;
  t.caption = caption;
  t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
  t.cx = 147;
  t.cy = 161;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  t.items.push_back(DialogItem(WC_STATIC, IDC_KT_COLOR_CAPTION, "&Colors:", SS_LEFT, 2, 4, 43, 10));
  return t;
}

DialogTemplate StandardPage() {
  DialogTemplate t = Page("Standard");
  t.items.push_back(DialogItem(WC_STATIC, IDC_KT_COLOR_HONEYCOMB, "", SS_BLACKFRAME | WS_TABSTOP, 0, 15, 147, 145));
  return t;
}

DialogTemplate CustomPage() {
  DialogTemplate t = Page("Custom");
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
  // Without UDS_AUTOBUDDY a spin does not attach itself to the edit before it; the alignment and
  // number styles take effect once a buddy is set at run time.
  const DWORD spin = UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS;
  t.items.push_back(DialogItem(WC_STATIC, IDC_KT_COLOR_SPECTRUM, "", SS_BLACKFRAME | WS_TABSTOP, 3, 15, 119, 86));
  t.items.push_back(DialogItem(WC_STATIC, IDC_KT_COLOR_LUMINANCE, "", SS_BLACKFRAME | WS_TABSTOP, 126, 15, 20, 86));
  struct Field {
    int label;
    const char* text;
    int edit;
    int spin;
    short x;
    short y;
    short labelWidth;
    short spinWidth;
  };
  const Field fields[] = {
      {IDC_KT_COLOR_HUE_LABEL, "&Hue:", IDC_KT_COLOR_HUE, IDC_KT_COLOR_HUE_SPIN, 7, 106, 18, 10},
      {IDC_KT_COLOR_SAT_LABEL, "&Sat:", IDC_KT_COLOR_SAT, IDC_KT_COLOR_SAT_SPIN, 7, 122, 18, 10},
      {IDC_KT_COLOR_LUM_LABEL, "&Lum:", IDC_KT_COLOR_LUM, IDC_KT_COLOR_LUM_SPIN, 7, 138, 18, 10},
      {IDC_KT_COLOR_RED_LABEL, "&Red:", IDC_KT_COLOR_RED, IDC_KT_COLOR_RED_SPIN, 65, 106, 23, 11},
      {IDC_KT_COLOR_GREEN_LABEL, "&Green:", IDC_KT_COLOR_GREEN, IDC_KT_COLOR_GREEN_SPIN, 65, 122, 23, 11},
      {IDC_KT_COLOR_BLUE_LABEL, "&Blue:", IDC_KT_COLOR_BLUE, IDC_KT_COLOR_BLUE_SPIN, 65, 138, 23, 11},
  };
  // The label sits two units below its edit (three for saturation and luminance's spins, as laid out).
  const short labelDy[] = {2, 3, 2, 2, 3, 2};
  // Both offset tables run parallel to fields through k. Hue (k = 0, y = 106) gets its label at
  // 108 and its spin at 105; saturation (k = 1, y = 122) gets 125 and 122.
  const short spinDy[] = {-1, 0, -1, -1, 0, -1};
  int k = 0;
  for (const Field& f : fields) {
    // Splits the two columns: labels at x 7 have edits at 25, labels at 65 have them at 89.
    const short editX = f.x < 60 ? 25 : 89;
    t.items.push_back(DialogItem(WC_STATIC, f.label, f.text, SS_LEFT, f.x, static_cast<short>(f.y + labelDy[k]),
                                 f.labelWidth, 8));
    t.items.push_back(DialogItem(WC_EDIT, f.edit, "", edit, editX, f.y, 33, 13));
    t.items.push_back(DialogItem(UPDOWN_CLASS, f.spin, "", spin, static_cast<short>(editX + 24),
                                 static_cast<short>(f.y + spinDy[k]), f.spinWidth, 14));
    ++k;
  }
  return t;
}

}  // namespace

void EnsureColorResources() {
  HINSTANCE module = AfxGetResourceHandle();
  // This template stands for the whole set, because the rest is added in the same call.
  if (FindDialogTemplate(IDD_KT_COLOR_STANDARD, module)) return;
  AddDialogResource(IDD_KT_COLOR_STANDARD, StandardPage(), module);
  AddDialogResource(IDD_KT_COLOR_CUSTOM, CustomPage(), module);
  AddStringResources({{IDS_KT_COLORS, "Colors"}, {IDS_KT_COLOR_NEW, "New"}, {IDS_KT_COLOR_CURRENT, "Current"}},
                     module);
}
