/*
 * Finds a panel bitmap file of the open project, measures it and draws it. The drawing calls end
 * in the CDC form of DrawBitmapData, which turns the panel bytes into a monochrome image, selects
 * that into a memory DC and copies or stretches it to the target. Zoom and inversion are read from
 * the object at each draw, so they must be set before it.
 */
#include "pageeditor/TPBackdrop.h"

#include <cmath>
#include <cstring>

#include "pageeditor/PanelBitmap.h"
#include "pageeditor/PanelProject.h"
#include "platform/gdi/DcScope.h"
#include "project/FFile.h"
#include "project/SelObj.h"

namespace {
constexpr COLORREF kFrameColour = RGB(192, 192, 255);
constexpr char kDodgy[] = "Bitmap data dodgy";
// Far beyond any view zoom; keeps the zoomed size an int.
constexpr float kMaxZoomedSide = 32767.0f;
}  // namespace

CFFile* CTPBackdrop::FindBitmapFile(int deviceCode, int box, const char* name) {
  if (!name) return nullptr;
  CSelObj selection;
  selection.SetDevice(deviceCode, box);
  if (!selection.SetName(name)) return nullptr;
  selection.SetKind(SELKIND_FLASHFILE);
  return GetSelectedPanelFile(selection);
}

bool CTPBackdrop::GetBitmapRect(const CFFile* file, CRect* rect) {
  const BYTE* data = nullptr;
  const DWORD size = file ? file->GetData(&data) : 0;
  PanelBitmapLayout layout;
  if (size == 0 || !CheckPanelBitmap(data, size, &layout)) return false;
  if (rect) rect->SetRect(0, 0, layout.width, layout.height);
  return true;
}

void CTPBackdrop::Draw(CDC* dc, const CFFile* file, int x, int y, bool frame) const {
  const BYTE* data = nullptr;
  const DWORD size = file ? file->GetData(&data) : 0;
  if (size == 0 || !dc) return;
  if (!CheckPanelBitmap(data, size, nullptr)) {
    dc->TextOut(x, y, kDodgy, static_cast<int>(std::strlen(kDodgy)));
    return;
  }
  // The result is dropped: a zoom that is refused there leaves the place empty, without the text.
  DrawBitmapData(dc, data, size, x, y, frame);
}

bool CTPBackdrop::DrawBitmapData(CDC* dc, const BYTE* data, size_t size, int x, int y, bool frame) const {
  CMonoImage image;
  if (!dc || !PanelBitmapToMonoImage(data, size, &image)) return false;
  const bool unzoomed = m_zoom == 1.0f;
  int width = image.width;
  int height = image.height;
  if (!unzoomed) {
    // The product is tested as a float before it becomes an int, and the negated test also turns
    // away a NaN zoom. Sizes round down: 5 pixels at zoom 1.5 become 7.
    const float w = static_cast<float>(image.width) * m_zoom;
    const float h = static_cast<float>(image.height) * m_zoom;
    // A zoom that is not positive, or a size no int holds, has nothing to
    // draw. A size that truncates to 0 still gets its frame.
    if (!(m_zoom > 0.0f && w <= kMaxZoomedSide && h <= kMaxZoomedSide)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }

  CBitmap bitmap;
  CDC memory;
  if (!bitmap.CreateBitmap(image.width, image.height, 1, 1, image.bits.data()) ||
      !memory.CreateCompatibleDC(dc))
    return false;
  CPen pen(PS_SOLID, 1, kFrameColour);
  // The scopes are declared after the bitmap, memory DC and pen, so they end first, while the
  // objects selected through them still exist.
  DcScope source(memory);
  source.Select(bitmap);
  DcScope target(*dc);
  // The pen draws the frame just outside the image, as Rectangle leaves out its right and bottom
  // edge: for x = 20 and width 10 it gets 19 and 31, and the lines fall on columns 19 and 30.
  target.Select(pen);

  // The frame is drawn with the context's current brush; the image covers its interior.
  if (frame) dc->Rectangle(x - 1, y - 1, x + width + 1, y + height + 1);
  // Only the image is inverted; the frame keeps its colour.
  const DWORD rop = m_invert ? NOTSRCCOPY : SRCCOPY;
  if (unzoomed)
    dc->BitBlt(x, y, width, height, &memory, 0, 0, rop);
  else
    dc->StretchBlt(x, y, width, height, &memory, 0, 0, image.width, image.height, rop);
  return true;
}

void CTPBackdrop::Draw(HDC dc, const CFFile* file, int x, int y, bool frame) const {
  CDC borrowed;
  borrowed.Attach(dc);
  Draw(&borrowed, file, x, y, frame);
  // Without Detach the CDC destructor would delete a DC that belongs to the caller.
  borrowed.Detach();
}

bool CTPBackdrop::DrawBitmapData(HDC dc, const BYTE* data, size_t size, int x, int y, bool frame) const {
  CDC borrowed;
  borrowed.Attach(dc);
  const bool drawn = DrawBitmapData(&borrowed, data, size, x, y, frame);
  borrowed.Detach();
  return drawn;
}
