// The framework's drawing classes: handle ownership, selection with the old
// object given back, temporary objects for borrowed handles, window DCs and
// image lists.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/DcScope.h"
#include "platform/gdi/SystemTables.h"

namespace {

// The fixture only makes sure the host is running; each test builds its own DCs and objects on the
// stack, so C++ destruction order (last declared goes first) decides when handles are deleted.
class DrawingClasses : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFrameworkHost(); }
};

TEST_F(DrawingClasses, ObjectsOwnTheirHandles) {
  // The raw handle is kept outside the block so that it can still be asked about once the pen's
  // destructor has run; GetObjectType answers 0 for a handle that no longer names an object.
  HGDIOBJ handle = nullptr;
  {
    CPen pen(PS_SOLID, 2, RGB(1, 2, 3));
    handle = pen.m_hObject;
    ASSERT_NE(handle, nullptr);
    LOGPEN lp{};
    EXPECT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_FALSE(pen.CreatePen(PS_SOLID, 1, 0));  // one handle per object
  }
  EXPECT_EQ(GetObjectType(handle), 0u);  // deleted with the object

  // Detach hands the handle to the caller: the CBrush is left with null and its destructor deletes
  // nothing, so the test has to call DeleteObject on the brush itself.
  CBrush detached(RGB(4, 5, 6));
  HBRUSH kept = static_cast<HBRUSH>(detached.Detach());
  EXPECT_EQ(detached.m_hObject, nullptr);
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BRUSH));
  DeleteObject(kept);

  {
    CBrush system;
    EXPECT_TRUE(system.CreateSysColorBrush(COLOR_3DFACE));
  }
  EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_3DFACE)), static_cast<DWORD>(OBJ_BRUSH));  // never deleted

  CFont font;
  // The size is in tenths of a point, so 80 means 8 points: 8 * 96 / 72 = 10.67, rounded to 11.
  // The height is negative because it measures the characters, not the whole line cell.
  EXPECT_TRUE(font.CreatePointFont(80, "Tahoma"));
  LOGFONT lf{};
  font.GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -11);  // 8 points at 96 DPI
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");

  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 20, 20);
  // CombineRgn writes into a region that must already exist, so an empty one is created first as
  // the destination.
  both.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  // The union of the two squares is not a rectangle, though its box is (0,0)-(20,20). Point
  // (15,15) lies in b alone; (15,2) lies inside the box but in neither square, so it must miss.
  EXPECT_TRUE(both.PtInRegion(15, 15));
  EXPECT_FALSE(both.PtInRegion(15, 2));
  RECT box;
  both.GetRgnBox(&box);
  EXPECT_EQ(box.right, 20);
}

TEST_F(DrawingClasses, SelectionGivesBackTheOldObjectAsATemporary) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  // A new memory DC holds a 1 x 1 monochrome bitmap, so a colour bitmap has to be selected before
  // the pixel checks below can mean anything.
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 32, nullptr));
  EXPECT_EQ(dc.m_hAttribDC, dc.m_hDC);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  ASSERT_NE(oldBitmap, nullptr);
  EXPECT_EQ(oldBitmap->GetObjectType(), static_cast<UINT>(OBJ_BITMAP));
  EXPECT_EQ(CBitmap::FromHandle(*oldBitmap), oldBitmap);  // one temporary per handle

  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* oldPen = dc.SelectObject(&pen);
  EXPECT_EQ(dc.GetCurrentPen(), CPen::FromHandle(pen));
  dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
  dc.MoveTo(0, 2);
  // The line fills row 2 from x = 0 to 7, as LineTo leaves out its end point; row 3 must keep the
  // white fill.
  dc.LineTo(8, 2);
  EXPECT_EQ(dc.GetPixel(3, 2), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
  // The pen and bitmap are declared after the DC and so are destroyed before it. Both must be
  // selected out by then, because a GDI object must not be deleted while a DC still holds it.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBitmap);
  // Deselected, the objects are deleted by their owners; the temporaries hold no ownership.
  SIZE extent = dc.GetTextExtent(CString("Wide"));
  EXPECT_GT(extent.cx, 0);
}

TEST_F(DrawingClasses, TheScopeHelperWorksWithTheClasses) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(4, 4, 1, 32, nullptr);
  CBrush brush(RGB(0, 0, 255));
  // The handle is noted before the scope begins, so the check after the block can tell that the
  // very same brush came back.
  HGDIOBJ oldBrush = GetCurrentObject(dc, OBJ_BRUSH);
  {
    // The block ends before the bitmap and brush are destroyed, so the scope has put the DC's
    // earlier objects back by the time their owners delete them.
    DcScope scope(dc);
    scope.Select(bitmap);
    scope.Select(brush);
    // PATCOPY paints with the DC's current brush, so a blue pixel shows that both selections took
    // effect.
    dc.PatBlt(0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 255));
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), oldBrush);
  EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), static_cast<HGDIOBJ>(bitmap));
}

TEST_F(DrawingClasses, WindowDcsLastAsLongAsTheirObject) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
  HDC seen = nullptr;
  {
    CClientDC dc(&wnd);
    seen = dc.m_hDC;
    ASSERT_NE(seen, nullptr);
    dc.FillSolidRect(0, 0, 5, 5, RGB(10, 20, 30));
    EXPECT_EQ(CDC::FromHandle(seen)->GetPixel(1, 1), RGB(10, 20, 30));
  }
  EXPECT_EQ(GetCurrentObject(seen, OBJ_PEN), nullptr);  // released
  {
    CWindowDC dc(&wnd);
    // The popup has no border or caption, so window and client coordinates share an origin and
    // (1,1) is the pixel painted through the client DC. The drawing belongs to the window and
    // outlives the DC that made it.
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(10, 20, 30));
  }
  // Marking the whole client area as needing paint gives the paint DC an update rectangle that
  // reaches the full width of 40.
  wnd.Invalidate(FALSE);
  {
    CPaintDC dc(&wnd);
    EXPECT_NE(dc.m_hDC, nullptr);
    EXPECT_EQ(dc.m_ps.rcPaint.right, 40);
  }
  RECT update;
  EXPECT_FALSE(::GetUpdateRect(wnd.m_hWnd, &update, FALSE));  // validated by the paint DC
  wnd.DestroyWindow();
}

TEST_F(DrawingClasses, ImageListsOwnTheirList) {
  CImageList images;
  ASSERT_TRUE(images.Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 2));
  CBitmap strip;
  const BYTE pixels[2 * 4 * 4 * 4] = {};  // black, 8 x 4
  strip.CreateBitmap(8, 4, 1, 32, pixels);
  // Add cuts the 8 pixel wide strip into images of the list's width, 4, which makes two, and
  // returns the index of the first, 0.
  EXPECT_EQ(images.Add(&strip, RGB(0, 0, 0)), 0);  // all black: all transparent
  EXPECT_EQ(images.GetImageCount(), 2);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap target;
  target.CreateBitmap(4, 4, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 4, 4, RGB(7, 7, 7));
  // Each pixel of image 1 matches the mask colour, so a transparent draw must leave the grey fill
  // showing.
  EXPECT_TRUE(images.Draw(&dc, 1, POINT{0, 0}, ILD_TRANSPARENT));
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(7, 7, 7));
  dc.SelectObject(old);
  // Detach leaves the list alive and Attach takes it back, so DeleteImageList destroys that same
  // list and the old handle then counts no images.
  HIMAGELIST handle = images.Detach();
  EXPECT_EQ(ImageList_GetImageCount(handle), 2);
  EXPECT_TRUE(images.Attach(handle));
  EXPECT_TRUE(images.DeleteImageList());
  EXPECT_EQ(ImageList_GetImageCount(handle), 0);
}

TEST_F(DrawingClasses, DrawStateShowsDisabledImagesEmbossed) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap target;
  target.CreateBitmap(10, 10, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
  CBitmap glyph;
  const BYTE black[4 * 4 * 4] = {};
  glyph.CreateBitmap(4, 4, 1, 32, black);
  // The glyph covers pixels 2 to 5 each way and its highlight copy 3 to 6. So (2,2) can only be
  // shadow, (6,6) only highlight, and (1,1) lies outside both.
  EXPECT_TRUE(dc.DrawState(POINT{2, 2}, SIZE{4, 4}, &glyph, DSS_DISABLED));
  EXPECT_EQ(dc.GetPixel(2, 2), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(dc.GetPixel(6, 6), GetSysColor(COLOR_3DHILIGHT));  // the highlight copy, one pixel down and right
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(1, 2, 3));
  dc.SelectObject(old);
}

}  // namespace
