// Runs steps inside the modal loops the toolkit's sheets open: each step gets
// the modal window when its loop is idle.
#pragma once

#include <deque>
#include <functional>

#include "platform/framework/Dialog.h"

class ModalSteps {
 public:
  ModalSteps();
  ~ModalSteps();
  ModalSteps(const ModalSteps&) = delete;
  ModalSteps& operator=(const ModalSteps&) = delete;
  void Then(std::function<void(CWnd* dialog)> step) { m_steps.push_back(std::move(step)); }
  bool Done() const { return m_steps.empty(); }

 private:
  std::deque<std::function<void(CWnd*)>> m_steps;
  ModalIdleHook m_previous;
};

// A button pressed as the user does (BN_CLICKED from the button).
void PressButton(HWND dialog, int id);
RECT ChildRectIn(HWND parent, HWND child);
RECT ChildRectIn(HWND parent, int id);
