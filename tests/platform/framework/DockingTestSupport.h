// A frame with a view for the docking tests, and bars of a fixed size.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/framework/FrameWnd.h"

// A bar of one length and thickness, lying along its side (or along the top
// when it floats); it records the last mode it was asked in.
class CBlockBar : public CControlBar {
 public:
  CBlockBar(int length, int thickness) : m_length(length), m_thickness(thickness) {}
  BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }
  SIZE CalcDynamicLayout(int, DWORD mode) override {
    m_lastMode = mode;
    return (mode & LM_HORZ) ? SIZE{m_length, m_thickness} : SIZE{m_thickness, m_length};
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  int m_length;
  int m_thickness;
  DWORD m_lastMode = 0;
};

inline ::testing::AssertionResult SameRect(const RECT& got, const RECT& want) {
  if (EqualRect(&got, &want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.left << "," << got.top << "," << got.right << "," << got.bottom
                                       << ") instead of (" << want.left << "," << want.top << "," << want.right
                                       << "," << want.bottom << ")";
}

// A 300 x 200 frame without a frame border at (0, 0), with a view.
class DockingFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    m_frame = NewFrame();
    ASSERT_TRUE(m_frame);
  }
  void TearDown() override {
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();  // the frame deletes itself
    DrainMessages();
    m_bars.clear();
  }
  CFrameWnd* NewFrame() {
    auto* frame = new CFrameWnd;
    if (!frame->CreateEx(0, nullptr, "docking", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr)) return nullptr;
    auto* view = new CViewWnd;
    view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame, AFX_IDW_PANE_FIRST);
    return frame;
  }
  CBlockBar* AddBar(int length, int thickness, DWORD style, UINT id, CFrameWnd* frame = nullptr) {
    m_bars.push_back(std::make_unique<CBlockBar>(length, thickness));
    EXPECT_TRUE(m_bars.back()->Create(frame ? frame : m_frame, WS_CHILD | WS_VISIBLE | style, id));
    return m_bars.back().get();
  }
  // A window's rectangle in the frame's client coordinates.
  RECT FrameRect(HWND hwnd) const {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    ::ScreenToClient(m_frame->m_hWnd, reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(m_frame->m_hWnd, reinterpret_cast<POINT*>(&r.right));
    return r;
  }
  RECT ScreenRect(RECT r) const {
    ::ClientToScreen(m_frame->m_hWnd, reinterpret_cast<POINT*>(&r.left));
    ::ClientToScreen(m_frame->m_hWnd, reinterpret_cast<POINT*>(&r.right));
    return r;
  }
  RECT ViewRect() const { return FrameRect(m_frame->GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST))->m_hWnd); }

  // The view window deletes itself with its window.
  class CViewWnd : public CWnd {
    void PostNcDestroy() override { delete this; }
  };

  CFrameWnd* m_frame = nullptr;
  std::vector<std::unique_ptr<CBlockBar>> m_bars;
};
