// CTPUserBar: the main frame's toolbar of ten user buttons, "B 1 " .. "B 10".
// Each sends one command (32879 .. 32888); the document runs the action the
// user stored for that button, or with Ctrl held opens its editor.
#pragma once

#include "resources/CommandIds.h"
#include "uitoolkit/bars/ToolBar.h"

constexpr UINT kFirstUserButtonCommand = ID_USER_BUTTON_1;
constexpr int kUserButtonCount = 10;
// A button that shows its text beside (or without) an image.
constexpr BYTE kButtonShowsText = 0x40;

class CTPUserBar : public CKTToolBar {
 public:
  CTPUserBar() = default;
  ~CTPUserBar() override;

  // Appends the ten text buttons; called once, after the bar's window exists.
  void CreateButtons();
  // The text of button i (0 .. 9), four characters.
  static const char* ButtonText(int index);
};
