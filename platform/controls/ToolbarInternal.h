// The toolbar's layout arithmetic, apart from its window so that it can be
// checked alone: where each button goes for the sizes, styles and wrap states.
#pragma once

#include <vector>

#include "platform/controls/Controls.h"

namespace controls::toolbar {

// The usual gap a separator leaves when its TBBUTTON gives no width.
inline constexpr int kSeparatorWidth = 8;
// The width the arrow part of a drop-down button adds with TBSTYLE_EX_DRAWDDARROWS.
inline constexpr int kDropArrowWidth = 14;
// What a button adds around its image (and text).
inline constexpr int kPadX = 7;
inline constexpr int kPadY = 7;

// One button as the layout sees it.
struct LayoutItem {
  BYTE style = 0;
  BYTE state = 0;
  int separatorWidth = 0;  // TBBUTTON::iBitmap of a separator
  int textWidth = 0;       // 0: no text
  int fixedWidth = 0;      // TBIF_SIZE, 0: computed
};

struct LayoutInput {
  DWORD style = 0;    // the window's style (TBSTYLE_LIST, TBSTYLE_WRAPABLE, CCS_NODIVIDER)
  DWORD exStyle = 0;  // TBSTYLE_EX_*
  SIZE bitmap{16, 15};
  SIZE button{0, 0};       // TB_SETBUTTONSIZE, 0: from the bitmap and text
  int lineHeight = 0;      // text line height, used when some button has text
  int textRows = 1;        // TB_SETMAXTEXTROWS (0: text only in tooltips)
  int width = 0;           // client width for TBSTYLE_WRAPABLE, 0: no limit
  SIZE pad{kPadX, kPadY};  // TB_SETPADDING
  int minWidth = 0;        // TB_SETBUTTONWIDTH, 0: no limit
  int maxWidth = 0;
};

struct LayoutResult {
  SIZE button{0, 0};          // the common button size
  std::vector<RECT> rects;    // per item; empty for hidden items
  std::vector<bool> wrapped;  // per item: a new row starts after it
  int rows = 0;
  SIZE extent{0, 0};  // the rectangle all buttons take, from (0, 0)
  int top = 0;        // where the first row starts
};

// The common button size for the items.
SIZE ButtonSize(const LayoutInput& in, const std::vector<LayoutItem>& items);
// The width of one item in a row (separators their gap, autosize buttons their own).
int ItemWidth(const LayoutInput& in, const LayoutItem& item, SIZE button);
// Places the items in rows: a TBSTATE_WRAP item ends its row, and with
// TBSTYLE_WRAPABLE a button that would cross `width` starts a new one. A
// separator that ends a row leaves a gap as high as it is wide below the row;
// its rectangle reaches down over that gap.
LayoutResult Layout(const LayoutInput& in, const std::vector<LayoutItem>& items);
// Wrap flags that spread the items over about `rows` rows, as narrow as that allows.
std::vector<bool> WrapForRows(const LayoutInput& in, const std::vector<LayoutItem>& items, int rows);

// The part of a button the mouse is over.
enum class Part { kNone, kButton, kDropArrow };
// The item under p (a separator counts), or -1; `part` tells which part of a button.
int HitTest(const LayoutResult& layout, const std::vector<LayoutItem>& items, const LayoutInput& in, POINT p,
            Part* part);

}  // namespace controls::toolbar
