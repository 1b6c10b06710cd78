// The offscreen Qt host and a parent window for the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Types.h"

class DialogHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A child control of the parent window.
  HWND CreateControl(const char* cls, DWORD style, int x, int y, int cx, int cy, int id = 0);
  static std::string ComboText(HWND combo, int index);

  HWND parent = nullptr;
};
