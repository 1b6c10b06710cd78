/*
 * Lets a test script what happens inside a modal loop: the constructor installs an idle hook that
 * runs one queued step per call, and the destructor puts the previous hook back.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include "platform/controls/Controls.h"

ModalSteps::ModalSteps() {
  m_previous = SetModalIdleHook([this](CWnd* dialog) {
    if (m_steps.empty()) {
      ADD_FAILURE() << "a modal window is open with no step left: closing it";
      dialog->SendMessage(WM_CLOSE);
      return;
    }
    // The step leaves the queue before it runs, so a modal loop opened inside it gets the
    // following step.
    auto step = std::move(m_steps.front());
    m_steps.pop_front();
    step(dialog);
  });
}

ModalSteps::~ModalSteps() { SetModalIdleHook(std::move(m_previous)); }

void PressButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  ::SendMessage(button, BM_CLICK, 0, 0);
}

RECT ChildRectIn(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(parent, &a);
  ::ScreenToClient(parent, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

RECT ChildRectIn(HWND parent, int id) { return ChildRectIn(parent, ::GetDlgItem(parent, id)); }
