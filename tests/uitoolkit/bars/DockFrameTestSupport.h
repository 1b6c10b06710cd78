// A toolkit frame with a view for the docking tests, docking windows and
// plain bars of a fixed size.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/FrameWnd.h"

// A toolkit bar of one length and thickness lying along its side.
class CBlockBar : public CKTControlBar {
 public:
  CBlockBar(int length, int thickness) : m_length(length), m_thickness(thickness) {}
  // Only the side and the borders come in through style; the window styles are added here, so a
  // caller passes nothing but CBRS_ flags.
  BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, WS_CHILD | WS_VISIBLE | style, id); }
  SIZE CalcDynamicLayout(int, DWORD mode) override {
    // LM_HORZ alone picks the orientation: a bar made as 100 by 20 answers 100 x 20 with it and 20
    // x 100 without it. The requested length is ignored, so the answer stays the same while a bar
    // is dragged or stretched.
    return (mode & LM_HORZ) ? SIZE{m_length, m_thickness} : SIZE{m_thickness, m_length};
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  BOOL WantsFullWindowDrag() override { return TRUE; }
  int m_length;
  int m_thickness;
};

class DockFrameTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    m_frame = NewFrame();
    ASSERT_TRUE(m_frame);
  }
  void TearDown() override {
    // Destroying the frame takes its child windows along while their C++ objects in m_windows and
    // m_bars are still alive to receive the messages. The queue is drained before those objects
    // are freed.
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
    m_windows.clear();
    m_bars.clear();
    ProfileTest::TearDown();
  }
  // An 800 x 600 frame without a border, with a view.
  static CKTFrameWnd* NewFrame() {
    auto* frame = new CKTFrameWnd;
    if (!frame->CreateEx(0, nullptr, "docking", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr))
      return nullptr;
    auto* view = new CViewWnd;
    // The 10 x 10 size is provisional: a frame's layout gives the pane with AFX_IDW_PANE_FIRST the
    // room the bars leave.
    view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame, AFX_IDW_PANE_FIRST);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    return frame;
  }
  CKTDockWindow* AddWindow(const char* title, SIZE size, DWORD align, UINT id, CKTFrameWnd* frame = nullptr) {
    // The vector holds pointers, so the address returned stays valid when later windows make the
    // vector grow. It ends in TearDown.
    m_windows.push_back(std::make_unique<CKTDockWindow>());
    CKTDockWindow* w = m_windows.back().get();
    EXPECT_TRUE(w->Create(frame ? frame : m_frame, id, title, SIZE{size.cx, size.cy},
                          WS_CHILD | WS_VISIBLE | align | CBRS_GRIPPER, 0x23));
    w->EnableDocking(CBRS_ALIGN_ANY);
    return w;
  }
  CBlockBar* AddBar(int length, int thickness, DWORD align, UINT id, CKTFrameWnd* frame = nullptr) {
    m_bars.push_back(std::make_unique<CBlockBar>(length, thickness));
    EXPECT_TRUE(m_bars.back()->Create(frame ? frame : m_frame, align | CBRS_BORDER_ANY, id));
    m_bars.back()->EnableDocking(CBRS_ALIGN_ANY);
    return m_bars.back().get();
  }
  RECT FrameRect(HWND hwnd, CFrameWnd* frame = nullptr) const {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    // Both corners are mapped to the frame's client area, so expected positions don't depend on
    // where the frame stands on the screen.
    HWND f = (frame ? frame : m_frame)->m_hWnd;
    ::ScreenToClient(f, reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(f, reinterpret_cast<POINT*>(&r.right));
    return r;
  }
  CKTDockBar* DockBar(UINT id, CFrameWnd* frame = nullptr) const {
    return DynamicDowncast<CKTDockBar>((frame ? frame : m_frame)->GetControlBar(id));
  }

  class CViewWnd : public CWnd {
    // NewFrame keeps no pointer to the view, so the view frees itself once its window is gone.
    void PostNcDestroy() override { delete this; }
  };

  CKTFrameWnd* m_frame = nullptr;
  std::vector<std::unique_ptr<CKTDockWindow>> m_windows;
  std::vector<std::unique_ptr<CBlockBar>> m_bars;
};
