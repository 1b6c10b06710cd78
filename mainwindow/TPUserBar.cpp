#include "mainwindow/TPUserBar.h"

#include "platform/controls/Controls.h"

namespace {
const char* const kTexts[kUserButtonCount] = {"B 1 ", "B 2 ", "B 3 ", "B 4 ", "B 5 ",
                                              "B 6 ", "B 7 ", "B 8 ", "B 9 ", "B 10"};
// The other bars' buttons: 16 x 16 images in buttons 23 pixels high.
constexpr int kListButtonWidth = 7;
constexpr int kListButtonHeight = 23;
constexpr int kListImageHeight = 16;
}  // namespace

CTPUserBar::~CTPUserBar() = default;

const char* CTPUserBar::ButtonText(int index) {
  return index >= 0 && index < kUserButtonCount ? kTexts[index] : "";
}

void CTPUserBar::CreateButtons() {
  // Text buttons without images: the text stands beside an image space of no
  // width, so the bar is as high as the bars with images instead of
  // reserving an empty image band above each text.
  ModifyStyle(0, TBSTYLE_LIST);
  SetSizes(SIZE{kListButtonWidth, kListButtonHeight}, SIZE{0, kListImageHeight});
  for (int i = 0; i < kUserButtonCount; ++i) {
    TBBUTTON button;
    button.iBitmap = -1;
    button.idCommand = static_cast<int>(kFirstUserButtonCommand) + i;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_AUTOSIZE | kButtonShowsText;
    button.dwData = static_cast<DWORD_PTR>(i);
    button.iString = i;
    SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&button));
    // The toolkit keeps the text with the button it is set on: the last one.
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT, 0, 0));
    SetButtonText(count - 1, kTexts[i]);
  }
}
