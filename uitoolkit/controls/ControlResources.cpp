/*
 * Creates the toolkit controls' strings, menus, toolbars, images and dialog templates in code and
 * registers them in the module held by ktAfxData. EnsureKTControlResources is the entry and calls
 * one adder for each kind. The menu images are painted pixel by pixel: ImageStrip holds the pixels
 * and the drawing primitives, and its two derived classes fill a strip in their constructors.
 * Menus, toolbars and strips are tied together by command ids and by the order of the images, so a
 * change to one has to be carried through to the others.
 */
#include "uitoolkit/controls/ControlResources.h"

#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Menu.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/controls/FlatHeaderCtrl.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// In a command's string the part before the line break is the status bar prompt and the part after
// it is the tooltip, as MFC splits them.
void AddStrings(HINSTANCE module) {
  AddStringResources(
      {
          {kIdsKTColumnInfo, "Column Info"},
          {kIdsKTResetToolbar, "This will restore the toolbar to it's original state, do you wish to continue?"},
          {kIdsKTAccelSheet, "Manage Keyboard Shortcuts"},
          {kIdsKTColCommand, "Command"},
          {kIdsKTColKeys, "Keys"},
          {kIdsKTColDescription, "Description"},
          {kIdsKTAllCommands, "[All Commands]"},
          {kIdsKTReassign,
           "This shortcut is currently assigned to the command: %s\n\nDo you want to re-assign this shortcut?"},
          {ID_KT_HEADER_SORTASC, "Sorts the selected column in ascending order\nSort Ascending"},
          {ID_KT_HEADER_SORTDESC, "Sorts the selected column in descending order\nSort Descending"},
          {ID_KT_HEADER_ALIGNLEFT, "Left alligns the contents of the selected column\nAlign Left"},
          {ID_KT_HEADER_ALIGNCENTER, "Center alligns the contents of the selected column\nAlign Center"},
          {ID_KT_HEADER_ALIGNRIGHT, "Right alligns the contents of the selected column\nAlign Right"},
      },
      module);
}

// The toolkit's context menus. The first popup is not used by the toolkit's
// controls; the hex editor's and the header's follow it.
void AddMenus(HINSTANCE module) {
  if (FindMenuTemplate(MAKEINTRESOURCE(kIdrKTPopupMenus), module)) return;
  MenuTemplate menu;
  // A popup's position here is its index: kKTHexEditPopupIndex is 1 and kKTHeaderPopupIndex is 2.
  // Removing the empty first popup would shift both.
  menu.items = {
      MenuPopup("RClickUnused", {}),
      MenuPopup("RClickHexEdit",
                {MenuCommand(57643, "&Undo"), MenuSeparator(), MenuCommand(57635, "Cu&t"), MenuCommand(57634, "&Copy"),
                 MenuCommand(57637, "&Paste"), MenuCommand(57632, "&Delete"), MenuSeparator(),
                 MenuCommand(57642, "Select &All")}),
      MenuPopup("RClickHeader",
                {MenuCommand(ID_KT_HEADER_SORTASC, "Sort Ascending"), MenuCommand(ID_KT_HEADER_SORTDESC, "Sort Descending"),
                 MenuSeparator(),
                 MenuPopup("Alignment", {MenuCommand(ID_KT_HEADER_ALIGNLEFT, "Align Left"),
                                         MenuCommand(ID_KT_HEADER_ALIGNCENTER, "Align Center"),
                                         MenuCommand(ID_KT_HEADER_ALIGNRIGHT, "Align Right")})}),
  };
  AddMenuResource(MAKEINTRESOURCE(kIdrKTPopupMenus), menu, module);
}

// A strip of command images for a context menu, 16 x 15 each, drawn on the
// light grey that the toolbar maps to the button face.
class ImageStrip {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 15;
  static constexpr COLORREF kFace = RGB(192, 192, 192);

  // The pixels start as the face colour, so whatever the drawing leaves alone shows as background.
  // Five images take 16 * 5 * 15 = 1200 pixels.
  explicit ImageStrip(int count)
      : m_count(count), m_px(static_cast<size_t>(kWidth * count * kHeight), Rgb(kFace)) {}

  // The strip as a bottom-up 24-bit bitmap (no file header).
  std::vector<BYTE> Bmp() const { return PackedDib24(kWidth * m_count, kHeight, m_px); }

 protected:
  void Set(int image, int x, int y, COLORREF c) {
    // Clips to the image's own cell; without this a shape that runs over the right edge would
    // continue in the neighbouring image.
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    const int column = image * kWidth + x;
    // The strip is stored row by row across all its images. In a strip of five, 80 pixels wide,
    // image 2 at x 3, y 4 is column 35 and index 4 * 80 + 35 = 355.
    m_px[static_cast<size_t>(y) * static_cast<size_t>(kWidth * m_count) + static_cast<size_t>(column)] = Rgb(c);
  }
  // Rows of pixels: a letter per pixel from the palette, anything else left alone.
  void Art(int image, const char* const* rows, int count) {
    // A row ends at its terminator, so rows may be shorter than the cell and an empty one draws
    // nothing. The count has to match the array, which carries no end mark.
    for (int y = 0; y < count; ++y)
      for (int x = 0; rows[y][x] && x < kWidth; ++x) {
        switch (rows[y][x]) {
          case 'k': Set(image, x, y, RGB(0, 0, 0)); break;
          case 'b': Set(image, x, y, RGB(0, 0, 160)); break;
          case 'r': Set(image, x, y, RGB(200, 0, 0)); break;
          case 'g': Set(image, x, y, RGB(128, 128, 128)); break;
          default: break;
        }
      }
  }
  // Both corners are inclusive: 1, 1 to 11, 13 makes a box 11 wide and 13 high, border included.
  void Box(int image, int x0, int y0, int x1, int y1, COLORREF fill, COLORREF edge) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(image, x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? edge : fill);
  }
  // A sheet of paper with lines of text.
  void Page(int image, int x0, int y0, int x1, int y1) {
    Box(image, x0, y0, x1, y1, RGB(255, 255, 255), RGB(0, 0, 0));
    // Text lines go on alternate rows and keep one blank pixel inside the border. A sheet from 1,
    // 0 to 9, 10 gets them on rows 2, 4, 6 and 8, from x 3 to 7.
    for (int y = y0 + 2; y <= y1 - 2; y += 2)
      for (int x = x0 + 2; x <= x1 - 2; ++x) Set(image, x, y, RGB(128, 128, 128));
  }
  // A horizontal line.
  void Line(int image, int x0, int x1, int y, COLORREF c) {
    for (int x = x0; x <= x1; ++x) Set(image, x, y, c);
  }

 private:
  // A colour as the bitmap's 0x00RRGGBB.
  static DWORD Rgb(COLORREF c) {
    // A COLORREF keeps red in its low byte and the bitmap keeps blue there, so the two change
    // places: RGB(0, 0, 160) is 0x00A00000 as a COLORREF and 0x000000A0 here.
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
  }

  const int m_count;
  std::vector<DWORD> m_px;
};

// The images of the edit commands in the hex editor's context menu.
class EditImages : public ImageStrip {
 public:
  // The image numbers follow the order of the command ids in AddEditImages: undo, cut, copy,
  // paste, delete.
  EditImages() : ImageStrip(5) {
    Undo(0);
    Cut(1);
    // Copy is two overlapping sheets. The front one is drawn second so that it covers the corner
    // of the one behind.
    Page(2, 1, 0, 9, 10);
    Page(2, 5, 4, 14, 14);
    Paste(3);
    Delete(4);
  }

 private:
  // An arrow bending back to the left.
  void Undo(int image) {
    static const char* const rows[] = {
        "",
        "",
        "",
        "   b",
        "  bb",
        " bbbbbbbbb",
        "bbbbbbbbbbb",
        " bbbbbbbbbbb",
        "  bb      bbb",
        "   b       bb",
        "           bb",
        "           bb",
        "          bb",
        "         bb",
    };
    Art(image, rows, static_cast<int>(sizeof rows / sizeof rows[0]));
  }
  // Scissors: crossed blades over two red rings.
  void Cut(int image) {
    static const char* const rows[] = {
        "",
        "    k     k",
        "    k     k",
        "    k     k",
        "     k   k",
        "     k   k",
        "      k k",
        "       k",
        "      k k",
        "    rrr rrr",
        "   r  r r  r",
        "   r  r r  r",
        "   r  r r  r",
        "    rr   rr",
    };
    Art(image, rows, static_cast<int>(sizeof rows / sizeof rows[0]));
  }
  // A clipboard with its clip and a sheet on it.
  void Paste(int image) {
    // Later shapes cover earlier ones, so the order is board, clip, sheet.
    Box(image, 1, 1, 11, 13, RGB(176, 120, 48), RGB(0, 0, 0));
    Box(image, 4, 0, 8, 2, RGB(128, 128, 128), RGB(0, 0, 0));
    Page(image, 6, 5, 14, 14);
  }
  // A red cross.
  void Delete(int image) {
    // Two strokes, each two pixels wide, cross over rows 2 to 11. One runs from columns 3 and 4 to
    // 12 and 13, the other the opposite way.
    for (int i = 0; i < 10; ++i) {
      Set(image, 3 + i, 2 + i, RGB(200, 0, 0));
      Set(image, 4 + i, 2 + i, RGB(200, 0, 0));
      Set(image, 12 - i, 2 + i, RGB(200, 0, 0));
      Set(image, 13 - i, 2 + i, RGB(200, 0, 0));
    }
  }

};

// The images of the column menu of the flat header: two sorts and three alignments.
class HeaderImages : public ImageStrip {
 public:
  // The numbering follows the command ids in AddHeaderImages, leaving out the separator, which has
  // no image.
  HeaderImages() : ImageStrip(5) {
    Sort(0, true);
    Sort(1, false);
    Align(2, 0);
    Align(3, 1);
    Align(4, 2);
  }

 private:
  // Bars growing downwards (ascending) or upwards (descending), with an arrow beside them.
  void Sort(int image, bool ascending) {
    for (int i = 0; i < 5; ++i) {
      // The bars sit on rows 2, 4, 6, 8 and 10. Their lengths run 2, 4, 6, 8, 10 for ascending and
      // 10, 8, 6, 4, 2 for descending.
      const int length = ascending ? 2 + 2 * i : 10 - 2 * i;
      Line(image, 1, length, 2 + 2 * i, RGB(0, 0, 0));
    }
    for (int y = 1; y <= 12; ++y) Set(image, 13, y, RGB(0, 0, 160));
    // The arrow's shaft is column 13. Ascending has its tip at the bottom, row 12, and the head
    // spreads upwards over rows 11 to 9; descending has it at row 1 and spreads down.
    const int tip = ascending ? 12 : 1;
    const int step = ascending ? -1 : 1;
    for (int i = 1; i <= 3; ++i) {
      Set(image, 13 - i, tip + step * i, RGB(0, 0, 160));
      // At i = 3 this is column 16, outside the cell, and Set drops it.
      Set(image, 13 + i, tip + step * i, RGB(0, 0, 160));
    }
  }
  // Lines of text set left (0), centred (1) or right (2).
  void Align(int image, int how) {
    static const int kLengths[] = {12, 8, 12, 6, 10};
    for (int i = 0; i < 5; ++i) {
      const int length = kLengths[i];
      // The text area is columns 2 to 13. A line of length 8 starts at 2 when left, 4 when centred
      // and 6 when right; a line of 12 fills the area in all three.
      const int x0 = how == 0 ? 2 : how == 1 ? 8 - length / 2 : 14 - length;
      Line(image, x0, x0 + length - 1, 3 + 2 * i, RGB(0, 0, 0));
    }
  }
};

// The toolbar of the edit commands' images.
void AddEditImages(HINSTANCE module) {
  // The toolbar and the bitmap share one id and are added together, so finding the bitmap stands
  // for both.
  if (FindResource(module, MAKEINTRESOURCE(kIdrKTEditImages), RT_BITMAP)) return;
  // The ids are those of the hex editor's menu commands, listed in the order in which EditImages
  // draws their pictures.
  AddToolbarResource(MAKEINTRESOURCE(kIdrKTEditImages), ImageStrip::kWidth, ImageStrip::kHeight,
                     {57643, 57635, 57634, 57637, 57632}, module);
  AddBitmapResource(MAKEINTRESOURCE(kIdrKTEditImages), EditImages().Bmp(), module);
}

// The toolbar of the column menu's images; the separator matches the menu's.
void AddHeaderImages(HINSTANCE module) {
  if (FindResource(module, MAKEINTRESOURCE(kIdrKTHeaderImages), RT_BITMAP)) return;
  // The 0 is a separator and uses up no image, so the six entries go with five pictures.
  AddToolbarResource(MAKEINTRESOURCE(kIdrKTHeaderImages), ImageStrip::kWidth, ImageStrip::kHeight,
                     {ID_KT_HEADER_SORTASC, ID_KT_HEADER_SORTDESC, 0, ID_KT_HEADER_ALIGNLEFT, ID_KT_HEADER_ALIGNCENTER,
                      ID_KT_HEADER_ALIGNRIGHT},
                     module);
  AddBitmapResource(MAKEINTRESOURCE(kIdrKTHeaderImages), HeaderImages().Bmp(), module);
}

// The two pages of the shortcut sheet.
void AddDialogs(HINSTANCE module) {
  // DS_CONTROL makes the page act as part of the sheet's dialog, so the Tab key moves between the
  // page's controls and the sheet's.
  const DWORD page = WS_CHILD | DS_SETFONT | DS_CONTROL;
  DialogTemplate assignments;
  assignments.caption = "Shortcut Assignments";
  assignments.style = page;
  assignments.cx = 280;
  assignments.cy = 192;
  // The heading has SS_NOPREFIX, so an ampersand in text set at run time is shown and not taken as
  // a mnemonic. Labels with id -1 are fixed text that is not looked up by id.
  assignments.items = {
      DialogItem(WC_STATIC, IDC_KT_HEADING, "", SS_LEFT | SS_NOPREFIX, 7, 7, 266, 16),
      DialogItem(WC_STATIC, -1, "Category:", SS_LEFT, 7, 30, 40, 8),
      DialogItem(WC_COMBOBOX, IDC_KT_CATEGORY, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 28, 120, 100),
      DialogItem(WC_BUTTON, IDC_KT_EXPORT, "Export...", BS_PUSHBUTTON | WS_TABSTOP, 223, 28, 50, 14),
      DialogItem(WC_LISTVIEW, IDC_KT_COMMANDLIST, "",
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 7, 46,
                 266, 139),
  };
  AddDialogResource(MAKEINTRESOURCE(kIddKTAccelPage1), assignments, module);

  DialogTemplate configure;
  configure.caption = "Configure Shortcuts";
  configure.style = page;
  configure.cx = 280;
  configure.cy = 192;
  // The order of the items is the tab order: category, commands, assignments, key field, then
  // Assign, Remove and Reset All. The heading and category ids repeat those of the first page,
  // which is fine because ids need to be unique only within one dialog.
  configure.items = {
      DialogItem(WC_STATIC, IDC_KT_HEADING, "", SS_LEFT | SS_NOPREFIX, 7, 7, 266, 16),
      DialogItem(WC_STATIC, -1, "Category:", SS_LEFT, 7, 30, 40, 8),
      DialogItem(WC_COMBOBOX, IDC_KT_CATEGORY, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 28, 110, 100),
      DialogItem(WC_STATIC, -1, "Commands:", SS_LEFT, 7, 46, 100, 8),
      DialogItem(WC_LISTBOX, IDC_KT_COMMANDS, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 56, 153, 98),
      DialogItem(WC_STATIC, IDC_KT_ASSIGNLABEL, "Current Assignments:", SS_LEFT, 168, 46, 105, 8),
      DialogItem(WC_LISTBOX, IDC_KT_ASSIGNMENTS, "", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 168,
                 56, 105, 40),
      DialogItem(WC_STATIC, IDC_KT_KEYLABEL, "Press new shortcut key:", SS_LEFT, 168, 100, 105, 8),
      DialogItem(WC_EDIT, IDC_KT_KEYEDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 168, 110, 105, 13),
      DialogItem(WC_BUTTON, IDC_KT_ASSIGN, "&Assign", BS_PUSHBUTTON | WS_TABSTOP, 168, 128, 50, 14),
      DialogItem(WC_BUTTON, IDC_KT_REMOVE, "&Remove", BS_PUSHBUTTON | WS_TABSTOP, 223, 128, 50, 14),
      DialogItem(WC_BUTTON, IDC_KT_RESETALL, "Re&set All", BS_PUSHBUTTON | WS_TABSTOP, 223, 146, 50, 14),
      DialogItem(WC_STATIC, IDC_KT_DESCLABEL, "Description:", SS_LEFT, 7, 160, 100, 8),
      DialogItem(WC_STATIC, IDC_KT_DESCRIPTION, "", SS_LEFT | SS_NOPREFIX, 7, 170, 266, 16),
  };
  AddDialogResource(MAKEINTRESOURCE(kIddKTAccelPage2), configure, module);
}

}  // namespace

// Remembers the module it filled last and runs the adders again when ktAfxData names another. The
// menu and image adders also check the module themselves, while the strings and dialogs rely on
// this guard. ktAfxData has to exist before the call.
void EnsureKTControlResources() {
  static HINSTANCE added = nullptr;
  static bool done = false;
  HINSTANCE module = ktAfxData->m_hResModule;
  // The done flag is needed as well as the handle: a null module on the first call would equal the
  // initial null in added, and nothing would be registered.
  if (done && added == module) return;
  done = true;
  added = module;
  AddStrings(module);
  AddMenus(module);
  AddEditImages(module);
  AddHeaderImages(module);
  AddDialogs(module);
}
