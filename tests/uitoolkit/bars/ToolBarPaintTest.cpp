// Toolbar buttons in the flat look, state by state, checked pixel by pixel;
// the flat button's borders; and the chevron's popup with the hidden buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/bars/ToolBarPainter.h"
#include "uitoolkit/core/Button.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

using bartest::Surface;

constexpr UINT kStates = 7201;  // 301, 302, 303

class CommandFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == 0 && LOWORD(wParam) >= 300) commands.push_back(LOWORD(wParam));
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) override {
    if (nID >= 300 && nID < 400 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, info);
  }
};

class FlatPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool added = false;
    if (!added) {
      AddToolbarResource(kStates, 16, 15, {301, 302, 303, 304, 305});
      AddBitmapResource(kStates, bartest::ImageStrip(5, 16, 15));
      added = true;
    }
    m_flat = KTGlobalData().m_bFlatLook;
    m_shadows = KTGlobalData().m_bMenuShadows;
    KTGlobalData().m_bFlatLook = TRUE;
    m_frame = new CommandFrame;
    ASSERT_TRUE(
        m_frame->CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
    ASSERT_TRUE(m_bar.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
    ASSERT_TRUE(m_bar.LoadToolBar(kStates));
    const SIZE size = m_bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    m_bar.MoveWindow(RECT{0, 0, size.cx, size.cy});
    SetCursorPos(0, 0);  // away from every button
  }
  void TearDown() override {
    if (m_bar.m_hWnd) m_bar.DestroyWindow();
    if (m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
    KTGlobalData().m_bFlatLook = m_flat;
    KTGlobalData().m_bMenuShadows = m_shadows;
  }
  // Button `index` painted by the flat painter on a surface of the bar's client size.
  std::unique_ptr<Surface> Paint(int index) {
    auto s = std::make_unique<Surface>(200, 40, RGB(1, 2, 3));
    CKTToolBarPainter* painter = GetTheme()->GetToolBarPainter();
    EXPECT_NE(painter, nullptr);
    if (painter) painter->DrawToolBarButton(s->dc(), &m_bar, index);
    return s;
  }
  CRect Item(int index) {
    CRect r;
    m_bar.GetItemRect(index, &r);
    return r;
  }
  CommandFrame* m_frame = nullptr;
  CKTToolBar m_bar;
  BOOL m_flat = FALSE;
  BOOL m_shadows = FALSE;
};

TEST_F(FlatPaintTest, EachStateHasItsFillFrameAndImagePlace) {
  const CKTGlobalData& g = KTGlobalData();
  const COLORREF back = m_bar.GetBackColor();
  const CRect r = Item(0);
  // The image's coloured square starts 3 pixels into the 16 x 15 image; the
  // image sits centred across and 3 pixels down.
  const int imageX = r.left + (r.Width() - 16) / 2;
  const int imageY = r.top + 3;
  const COLORREF red = bartest::ImageColour(0);
  struct Case {
    const char* name;
    UINT style;  // packed button style
    bool hot;    // hot and under the cursor
    bool dropped;
    COLORREF fill;   // at the inner corner
    COLORREF frame;  // at the outer corner
    int offset;      // where the image moved
    COLORREF image;  // inside the image
  };
  const Case cases[] = {
      {"normal", 0, false, false, back, back, 0, red},
      {"hot", 0, true, false, g.m_clrFlatHot, g.m_clrHighlight, -1, red},
      {"pressed", TBBS_PRESSED, false, false, g.m_clrFlatPressed, g.m_clrHighlight, 1, red},
      {"checked", TBBS_CHECKBOX | TBBS_CHECKED, false, false, g.m_clrFlatChecked, g.m_clrHighlight, -1, red},
      {"checked and hot", TBBS_CHECKBOX | TBBS_CHECKED, true, false, g.m_clrFlatPressed, g.m_clrHighlight, -1,
       red},
      {"disabled", TBBS_DISABLED, false, false, back, back, 0, g.m_clrBtnShadow},
      {"disabled and checked", TBBS_DISABLED | TBBS_CHECKBOX | TBBS_CHECKED, false, false, g.m_clrBtnFace,
       g.m_clrFlatBorder, -1, g.m_clrBtnShadow},
      {"dropped", 0, false, true, back, g.m_clrFlatBorder, 0, red},
  };
  for (const Case& c : cases) {
    m_bar.SetButtonStyle(0, c.style);
    m_bar.SendMessage(TB_SETHOTITEM, c.hot ? 0 : static_cast<WPARAM>(-1));
    if (c.hot) {
      POINT over{r.left + 2, r.top + 2};
      ::ClientToScreen(m_bar.m_hWnd, &over);
      SetCursorPos(over.x, over.y);
    } else {
      SetCursorPos(0, 0);
    }
    m_bar.m_nDroppedIndex = c.dropped ? 0 : -1;
    auto s = Paint(0);
    EXPECT_EQ(s->At(r.left + 1, r.top + 1), c.fill) << c.name;
    EXPECT_EQ(s->At(r.left, r.top + 5), c.frame) << c.name;
    const int x = imageX + c.offset + 8;
    const int y = imageY + c.offset + 7;
    EXPECT_EQ(s->At(x, y), c.image) << c.name;
    // The image's own top-left corner pixel is transparent: the fill shows.
    EXPECT_EQ(s->At(imageX + c.offset, imageY + c.offset), c.fill) << c.name;
  }
  m_bar.m_nDroppedIndex = -1;
}

TEST_F(FlatPaintTest, AHotButtonCastsAShadowSilhouette) {
  const CKTGlobalData& g = KTGlobalData();
  const CRect r = Item(1);
  m_bar.SendMessage(TB_SETHOTITEM, 1);
  POINT over{r.left + 2, r.top + 2};
  ::ClientToScreen(m_bar.m_hWnd, &over);
  SetCursorPos(over.x, over.y);
  auto s = Paint(1);
  const int imageX = r.left + (r.Width() - 16) / 2 - 1;
  const int imageY = r.top + 3 - 1;
  // The square's bottom-right corner is at (12, 11) of the image; two pixels further lies the shadow.
  EXPECT_EQ(s->At(imageX + 12, imageY + 11), bartest::ImageColour(1));
  EXPECT_EQ(s->At(imageX + 13 + 1, imageY + 12 + 1), g.m_clrBtnShadow);
}

TEST_F(FlatPaintTest, MovingOffAButtonTheControlStillCallsHotDrawsItNormal) {
  const CRect r = Item(0);
  m_bar.SendMessage(TB_SETHOTITEM, 0);
  SetCursorPos(0, 0);
  auto s = Paint(0);
  EXPECT_EQ(s->At(r.left + 1, r.top + 1), m_bar.GetBackColor());
}

TEST_F(FlatPaintTest, SeparatorsAreAThinLineThreePixelsIn) {
  const CKTGlobalData& g = KTGlobalData();
  const UINT ids[] = {301, 0, 302};
  m_bar.SetButtons(ids, 3);
  m_bar.Layout();
  const CRect sep = Item(1);
  Surface s(200, 40, RGB(1, 2, 3));
  GetTheme()->GetToolBarPainter()->DrawSeparator(s.dc(), &m_bar, 1);
  EXPECT_EQ(s.At(sep.left + 3, sep.top + 2), g.m_clrFlatFaceDark);
  EXPECT_EQ(s.At(sep.left + 3, sep.bottom - 3), g.m_clrFlatFaceDark);
  EXPECT_EQ(s.At(sep.left + 3, sep.bottom - 2), m_bar.GetBackColor());
  EXPECT_EQ(s.At(sep.left + 2, sep.top + 5), m_bar.GetBackColor());
}

// Five 16 x 15 images, each all one colour.
HIMAGELIST SolidImages(COLORREF colour) {
  HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR24, 5, 1);
  Surface strip(16 * 5, 15, colour);
  CBitmap picture;
  picture.CreateBitmap(16 * 5, 15, 1, 32, nullptr);
  CDC copy;
  copy.CreateCompatibleDC(nullptr);
  CBitmap* old = copy.SelectObject(&picture);
  copy.BitBlt(0, 0, 16 * 5, 15, strip.dc(), 0, 0, SRCCOPY);
  copy.SelectObject(old);
  ImageList_Add(list, static_cast<HBITMAP>(picture.GetSafeHandle()), nullptr);
  return list;
}

TEST_F(FlatPaintTest, DisabledAndHotButtonsTakeTheirImagesFromTheirOwnListsWhenTheBarHasThem) {
  const CKTGlobalData& g = KTGlobalData();
  CKTToolBar bar;
  ASSERT_TRUE(bar.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                           CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR + 6));
  ASSERT_TRUE(bar.LoadToolBar(kStates));
  const SIZE size = bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  bar.MoveWindow(RECT{0, 0, size.cx, size.cy});
  const COLORREF grey = RGB(90, 90, 90);
  const COLORREF gold = RGB(230, 180, 20);
  // Given to the bar's control, which keeps them for the painter to ask for.
  HIMAGELIST disabledList = SolidImages(grey);
  HIMAGELIST hotList = SolidImages(gold);
  bar.SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabledList));
  bar.SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(hotList));
  CRect r;
  bar.GetItemRect(0, &r);
  const int imageX = r.left + (r.Width() - 16) / 2;
  const int imageY = r.top + 3;
  const auto paint = [&bar](int index) {
    auto s = std::make_unique<Surface>(200, 40, RGB(1, 2, 3));
    GetTheme()->GetToolBarPainter()->DrawToolBarButton(s->dc(), &bar, index);
    return s;
  };

  // Disabled: the disabled list's image, drawn as it is (no silhouette).
  bar.SetButtonStyle(0, TBBS_DISABLED);
  auto disabled = paint(0);
  EXPECT_EQ(disabled->At(imageX, imageY), grey);
  EXPECT_EQ(disabled->At(imageX + 15, imageY + 14), grey);

  // Hot: the hot list's image one pixel up and left, over the disabled list's image two pixels lower right.
  bar.SetButtonStyle(0, 0);
  bar.SendMessage(TB_SETHOTITEM, 0);
  POINT over{r.left + 2, r.top + 2};
  ::ClientToScreen(bar.m_hWnd, &over);
  SetCursorPos(over.x, over.y);
  auto hot = paint(0);
  EXPECT_EQ(hot->At(imageX - 1, imageY - 1), gold);
  EXPECT_EQ(hot->At(imageX + 16, imageY + 15), grey) << "the shadow comes from the disabled list";
  EXPECT_NE(hot->At(imageX + 16, imageY + 15), g.m_clrBtnShadow);
  SetCursorPos(0, 0);

  bar.DestroyWindow();
  ImageList_Destroy(disabledList);
  ImageList_Destroy(hotList);
}

// Where a colour's pixels lie on a surface: left, top, right, bottom (inclusive); right < 0 when none.
CRect InkOf(Surface& s, COLORREF ink, int width, int height) {
  CRect box(1000, 1000, -1, -1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (s.At(x, y) == ink) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x);
        box.bottom = std::max<LONG>(box.bottom, y);
      }
  return box;
}

// Text buttons made at run time on a bar that has no images, as the user toolbar's.
class TextBarTest : public FlatPaintTest {
 protected:
  void SetUp() override {
    FlatPaintTest::SetUp();
    ASSERT_TRUE(m_text.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                                CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR + 5));
    const char* const labels[] = {"B 1 ", "B 10"};
    for (int i = 0; i < 2; ++i) {
      TBBUTTON b{};
      b.iBitmap = -1;
      b.idCommand = 310 + i;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = BTNS_AUTOSIZE | 0x40;  // shows its text
      b.iString = -1;
      m_text.SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
      ASSERT_TRUE(m_text.SetButtonText(i, labels[i]));
    }
    const SIZE size = m_text.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    m_text.MoveWindow(RECT{0, 0, size.cx, size.cy});
  }
  void TearDown() override {
    if (m_text.m_hWnd) m_text.DestroyWindow();
    FlatPaintTest::TearDown();
  }
  // Button `index` of the text bar as the flat painter draws it, and its rectangle.
  CRect PaintText(int index, Surface& s) {
    CRect r;
    m_text.GetItemRect(index, &r);
    EXPECT_TRUE(GetTheme()->GetToolBarPainter()->DrawToolBarButton(s.dc(), &m_text, index));
    return r;
  }
  // How wide the bar's font sets a label, blanks included.
  int Extent(int index) {
    const CString label = m_text.GetButtonText(index);
    CClientDC dc(&m_text);
    CFont* old = dc.SelectObject(CFont::FromHandle(m_text.GetFont()));
    const int width = dc.GetTextExtent(label, label.GetLength()).cx;
    dc.SelectObject(old);
    return width;
  }
  // The ink of a text set from x on lies within its extent, starting at most two pixels in.
  static void ExpectSetAt(const CRect& ink, int x, int extent, const char* what) {
    EXPECT_GE(ink.left, x) << what;
    EXPECT_LE(ink.left, x + 2) << what;
    EXPECT_LT(ink.right, x + extent) << what;
  }
  CKTToolBar m_text;
};

TEST_F(TextBarTest, ATextStandsBelowTheImagePlaceCentredAcrossTheButton) {
  // The image place (16 x 15) is kept above the text: the button holds the text box that starts 5
  // pixels below it and is as high as an image.
  const SIZE image = m_text.GetImageSizeMember();
  ASSERT_EQ(image.cy, 15);
  const SIZE images = m_bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  const SIZE texts = m_text.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  CRect r;
  m_text.GetItemRect(1, &r);
  EXPECT_GE(r.Height(), image.cy + 5 + image.cy) << "the text box fits in the button";
  EXPECT_EQ(texts.cy - r.Height(), images.cy - Item(0).Height()) << "the bars' margins are the same";
  EXPECT_GT(texts.cy, images.cy) << "the texts lie below an image place";
  for (int index : {0, 1}) {
    Surface s(200, 60, RGB(1, 2, 3));
    r = PaintText(index, s);
    const CRect ink = InkOf(s, KTGlobalData().m_clrMenuText, 200, 60);
    ASSERT_GE(ink.right, 0) << "the text is drawn";
    EXPECT_GE(ink.top, r.top + image.cy + 5) << "below the image place";
    EXPECT_LT(ink.bottom, r.top + image.cy + 5 + image.cy) << "within the box";
    // Centred across the box from left + 3 to right - 3 (the trailing blank of "B 1 " is part of it).
    const int extent = Extent(index);
    ExpectSetAt(ink, r.left + 3 + (r.Width() - 6 - extent) / 2, extent, "centred");
  }
}

TEST_F(TextBarTest, TheBarsTextFlagsAreAddedWholeAndItsMaskTakesBitsOut) {
  // Wide buttons, so that where the text stands in its box shows.
  m_text.SetButtonWidth(60, 60);
  const SIZE size = m_text.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  m_text.MoveWindow(RECT{0, 0, size.cx, size.cy});
  struct Case {
    const char* name;
    DWORD mask, flags;
    int side;  // -1 the text starts at the box's left, 0 centred, 1 ends at its right
  };
  const Case cases[] = {
      {"no flags: centred", 0, 0, 0},
      {"the centring taken out, right added", DT_CENTER, DT_RIGHT, 1},
      {"the centring taken out, nothing added", DT_CENTER, 0, -1},
  };
  for (const Case& c : cases) {
    m_text.SetDrawTextFlags(c.mask, c.flags);
    Surface s(200, 60, RGB(1, 2, 3));
    const CRect r = PaintText(0, s);
    ASSERT_EQ(r.Width(), 60) << c.name;
    const CRect ink = InkOf(s, KTGlobalData().m_clrMenuText, 200, 60);
    ASSERT_GE(ink.right, 0) << c.name;
    const int box = r.left + 3, boxEnd = r.right - 3;  // the text box, right exclusive
    const int extent = Extent(0);
    const int at = c.side < 0 ? box : c.side > 0 ? boxEnd - extent : box + (boxEnd - box - extent) / 2;
    ExpectSetAt(ink, at, extent, c.name);
  }
}

TEST_F(FlatPaintTest, ThePopupShowsExactlyTheHiddenButtonsAndRunsTheirCommands) {
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  m_bar.EnableDocking(CBRS_ALIGN_ANY);
  m_frame->DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
  m_bar.HideOverflowButtons(5 * 23, 80, TRUE);
  m_bar.Layout();
  std::vector<UINT> hidden;
  for (UINT id = 301; id <= 305; ++id)
    if (m_bar.IsButtonHidden(id)) hidden.push_back(id);
  ASSERT_FALSE(hidden.empty());
  CKTExpButton* expand = m_bar.GetExpandButton();
  ASSERT_NE(expand, nullptr);
  expand->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  CKTExpMenuWnd* popup = expand->GetPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->m_hWnd, nullptr);
  CKTToolBar* inside = popup->GetHiddenButtonsToolbar();
  std::vector<UINT> shown;
  for (int i = 0; i < inside->GetButtonCount(); ++i)
    if (inside->GetItemID(i) != 0) shown.push_back(inside->GetItemID(i));
  EXPECT_EQ(shown, hidden);
  // Its buttons show the source's current states.
  EXPECT_EQ(inside->GetButtonStyle(0) & TBBS_DISABLED, 0U);

  // A click on a button in the popup: the popup goes, then the command runs.
  CRect r;
  inside->GetItemRect(0, &r);
  const HWND popupWindow = popup->m_hWnd;
  inside->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 3, r.top + 3));
  inside->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 3, r.top + 3));
  EXPECT_FALSE(::IsWindow(popupWindow)) << "the popup went";
  EXPECT_TRUE(m_frame->commands.empty());  // posted, not yet run
  DrainToolkitMessages();
  EXPECT_EQ(m_frame->commands, std::vector<UINT>{hidden.front()});
  EXPECT_EQ(expand->GetPopup(), nullptr);
  EXPECT_FALSE(expand->IsMouseDown());
}

// ---- The flat button --------------------------------------------------------------------

class FlatButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(m_button.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 20}, &m_host, 10));
    DrainToolkitMessages();
  }
  void TearDown() override {
    m_button.DestroyWindow();
    m_host.DestroyWindow();
    DrainToolkitMessages();
  }
  std::unique_ptr<Surface> Draw(UINT drawStyle, UINT itemState) {
    auto s = std::make_unique<Surface>(40, 20, RGB(1, 2, 3));
    m_button.SetDrawStyle(drawStyle, FALSE);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.hwndItem = m_button.m_hWnd;
    item.hDC = s->hdc();
    item.rcItem = RECT{0, 0, 40, 20};
    item.itemState = itemState;
    m_button.DrawItem(&item);
    return s;
  }
  CWnd m_host;
  CKTButton m_button;
};

TEST_F(FlatButtonTest, BecomesOwnerDrawnWithTheToolkitFontOnceTheQueueHasRun) {
  EXPECT_EQ(m_button.GetStyle() & 0x0F, BS_OWNERDRAW);
  EXPECT_EQ(m_button.GetFont(), static_cast<HFONT>(KTGlobalData().m_font));
}

TEST_F(FlatButtonTest, BordersByDrawStyleAndState) {
  const CKTGlobalData& g = KTGlobalData();
  const COLORREF face = m_button.GetFaceColor();
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
  struct Case {
    const char* name;
    UINT style;
    UINT state;
    COLORREF topLeft;
    COLORREF bottomRight;
  };
  const Case cases[] = {
      {"flat, at rest", BTN_FLAT, 0, face, face},
      {"flat, pressed", BTN_FLAT, ODS_SELECTED, dark, light},
      {"thin border", BTN_THINBORDER, 0, g.m_clrBtnHilite, g.m_clrBtnShadow},
      {"thin border, pressed", BTN_THINBORDER, ODS_SELECTED, g.m_clrBtnShadow, g.m_clrBtnHilite},
      {"3-D", 0, 0, light, g.m_clr3DDkShadow},
      {"3-D, pressed", 0, ODS_SELECTED, g.m_clr3DDkShadow, light},
      {"hot fill, pressed", BTN_HOTFILL, ODS_SELECTED, g.m_clrHighlight, g.m_clrHighlight},
  };
  for (const Case& c : cases) {
    auto s = Draw(c.style, c.state);
    EXPECT_EQ(s->At(0, 0), c.topLeft) << c.name;
    EXPECT_EQ(s->At(39, 19), c.bottomRight) << c.name;
  }
  // Hot fill: the pressed fill inside the frame.
  EXPECT_EQ(Draw(BTN_HOTFILL, ODS_SELECTED)->At(5, 5), g.m_clrFlatPressed);
  // 3-D: a second, inner border.
  EXPECT_EQ(Draw(0, 0)->At(38, 18), dark);
  // Dithered while pressed: the face becomes a checkerboard of face and highlight.
  auto dither = Draw(BTN_DITHERPRESSED | BTN_THINBORDER, ODS_SELECTED);
  EXPECT_NE(dither->At(5, 5), dither->At(6, 5));
}

}  // namespace
