/*
 * Draws the preview's frame; the overload without a zoom takes it from the application options,
 * cut to a whole number, or uses 1 without options.
 */
#include "panelcontent/lcd/ui/TPLCD.h"

#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"
#include "project/OptKRN.h"

void CTPLCD::DrawScreenOutline(CDC* dc, int x, int y) {
  const COptZAD* options = GetAppOptions();
  DrawScreenOutline(dc, x, y, static_cast<int>(options ? options->GetZoom() : 1.0f));
}

void CTPLCD::DrawScreenOutline(CDC* dc, int x, int y, int zoom) {
  if (!dc) return;
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  // Rectangle leaves out its right and bottom edge: with x = 0 and zoom 1 the frame covers columns
  // -1 and 320.
  dc->Rectangle(x - 1, y - 1, x + kScreenWidth * zoom + 1, y + kScreenHeight * zoom + 1);
  dc->SelectObject(old);
}
