/*
 * Fills the toolbar with ten text buttons whose command ids follow each other, so a button's index
 * is its command less kFirstUserButtonCommand.
 */
#include "mainwindow/TPUserBar.h"

#include "platform/controls/Controls.h"

namespace {
const char* const kTexts[kUserButtonCount] = {"B 1 ", "B 2 ", "B 3 ", "B 4 ", "B 5 ",
                                              "B 6 ", "B 7 ", "B 8 ", "B 9 ", "B 10"};
}  // namespace

CTPUserBar::~CTPUserBar() = default;

const char* CTPUserBar::ButtonText(int index) {
  // An index outside 0 to 9 gives an empty text, not null.
  return index >= 0 && index < kUserButtonCount ? kTexts[index] : "";
}

void CTPUserBar::CreateButtons() {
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
    // The new button is the last one, so its index is the count less one.
    SetButtonText(count - 1, kTexts[i]);
  }
}
