/*
 * Builds the main window's resources in code and registers them in one call. Each picture function
 * makes a Strip, paints its images side by side with the small drawing methods, which all end in
 * Set, and returns the finished bitmap bytes. RegisterMainFrameResources then files these bytes
 * beside the toolbar that uses them, together with the menu, the accelerators and the strings.
 * Toolbar and bitmap share a number, and images and button ids are matched by position alone, so a
 * button that is added or moved needs the same change in its strip.
 */
#include "resources/MainFrameResources.h"

#include <vector>

#include "platform/framework/FrameworkIds.h"
#include "resources/CommandIds.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

namespace {

// Toolbar and bitmap resources (the frame names them too).
constexpr UINT kMainBar = 128;
constexpr UINT kPanelBar = 147;
constexpr UINT kControlsBar = 292;
constexpr UINT kTabImages = 130;

// ---- Images -------------------------------------------------------------------------------------

constexpr DWORD kFace = 0xC0C0C0;  // the button face: the toolbar maps it to the system colour
// Colours are written 0xRRGGBB, as kRed and kNavy show. A COLORREF has red in the low byte
// instead, so RGB() values do not fit here.
constexpr DWORD kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080, kDark = 0x404040, kBlue = 0x2040A0,
                kNavy = 0x000080, kAmber = 0xE0B030, kYellow = 0xFFFF80, kRed = 0xC02020, kGreen = 0x208040,
                kTeal = 0x008080;

// A strip of images, drawn pixel by pixel and written as a bottom-up 24-bit BMP.
class Strip {
 public:
  // Every pixel starts as the background, so whatever a picture leaves unpainted shows that
  // colour. Width and height are those of one image; the bitmap is count times as wide.
  Strip(int count, int width, int height, DWORD background)
      : m_width(width), m_height(height), m_total(count * width),
        m_px(static_cast<size_t>(count * width * height), background) {}

  // Paints one pixel, with x and y counted from the image's own top left corner. The image number
  // is not checked here and must lie between 0 and count - 1.
  void Set(int image, int x, int y, DWORD c) {
    // Clipping to the image, not to the strip, keeps a shape that runs over the edge from painting
    // into the neighbouring image.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
    // A row spans all images, so the row step is m_total. In a strip of 13 images 16 wide (m_total
    // 208), pixel (3, 4) of image 2 is 4 * 208 + 2 * 16 + 3 = 867.
    m_px[static_cast<size_t>(y) * static_cast<size_t>(m_total) + static_cast<size_t>(image * m_width + x)] = c;
  }
  // A filled rectangle with a one-pixel edge (inclusive corners).
  void Box(int image, int x0, int y0, int x1, int y1, DWORD fill, DWORD edge) {
    // With the same colour for fill and edge this gives a plain solid rectangle. Corners in the
    // wrong order draw nothing.
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(image, x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? edge : fill);
  }
  // Both ends are painted; an x1 below x0 paints nothing, which the arrow pointer's narrow rows
  // rely on.
  void HLine(int image, int x0, int x1, int y, DWORD c) {
    for (int x = x0; x <= x1; ++x) Set(image, x, y, c);
  }
  void VLine(int image, int x, int y0, int y1, DWORD c) {
    for (int y = y0; y <= y1; ++y) Set(image, x, y, c);
  }
  // A digit 3 pixels wide and 5 high.
  void Digit(int image, int x, int y, int digit, DWORD c) {
    // One string per digit 0 to 9, five rows of three pixels from the top, '1' for a painted
    // pixel. The digit is used as the index as it stands, so it must be 0 to 9.
    static const char* const kGlyphs[10] = {"111101101101111", "010110010010111", "111001111100111",
                                            "111001111001111", "101101111001001", "111100111001111",
                                            "111100111101111", "111001001010010", "111101111101111",
                                            "111101111001111"};
    // i % 3 is the column and i / 3 the row: character 14 is column 2 of row 4, the bottom right
    // pixel. A '0' leaves the pixel below as it was.
    for (int i = 0; i < 15; ++i)
      if (kGlyphs[digit][i] == '1') Set(image, x + i % 3, y + i / 3, c);
  }

  // Passes the width of the whole strip, not of one image: a toolbar's pictures form a single
  // bitmap.
  std::vector<BYTE> Bmp() const { return PackedDib24(m_total, m_height, m_px); }

 private:
  int m_width;
  int m_height;
  int m_total;
  // Row by row from the top, each row running through all the images.
  std::vector<DWORD> m_px;
};

// A sheet of paper with a folded corner and lines of text.
void Page(Strip& s, int i, int x0, int y0, int x1, int y1, bool lines) {
  // The sheet comes first because the fold below is painted over its top right corner.
  s.Box(i, x0, y0, x1, y1, kWhite, kBlack);
  for (int k = 0; k < 3; ++k) s.Set(i, x1 - k, y0 + 2 - k, kFace);
  // These two lines frame the fold's square. For a sheet with x1 = 12 and y0 = 1 they run along y
  // = 4 from x = 9 to 12, and along x = 9 from y = 1 to 4.
  s.HLine(i, x1 - 3, x1, y0 + 3, kBlack);
  s.VLine(i, x1 - 3, y0, y0 + 3, kBlack);
  for (int k = 0; k < 3; ++k) s.Set(i, x1 - k, y0 + k, kFace);
  s.Set(i, x1 - 2, y0 + 1, kBlack);
  s.Set(i, x1 - 1, y0 + 2, kBlack);
  // Text starts below the fold and keeps clear of the edges. The Paste sheet (7, 6 to 14, 14) has
  // room for one line, at y = 11; the first Copy sheet (1, 1 to 9, 10) for two, at y = 6 and 8.
  if (lines)
    for (int y = y0 + 5; y <= y1 - 2; y += 2) s.HLine(i, x0 + 2, x1 - 2, y, kGrey);
}

// New, Open, Save, Cut, Copy, Paste, Print, About.
std::vector<BYTE> MainBarImages() {
  // Eight images for the eight non-zero ids of the main toolbar, in the same order.
  Strip s(8, 16, 16, kFace);
  Page(s, 0, 3, 1, 12, 14, false);
  // Open: a folder with its lid up.
  s.Box(1, 1, 5, 12, 13, kAmber, kBlack);
  s.HLine(1, 2, 5, 4, kBlack);
  // Integer division slants the lid: each pair of k paints the same row, and the left end moves in
  // by one per pair. The pairs give rows 7, 8, 9 and 11, starting at x = 4, 5, 6 and 7.
  for (int k = 0; k < 8; ++k) s.HLine(1, 4 + k / 2, 14 - k / 4, 7 + k / 2 + (k > 5 ? 1 : 0), kYellow);
  // Painted after the yellow, so that the lid's top row becomes its outline.
  s.HLine(1, 4, 14, 7, kBlack);
  // The right outline steps in by one every three rows: x = 14 for y 7 to 9, 13 for 10 to 12, and
  // 12 at y = 13, where it meets the folder's bottom corner.
  for (int y = 7; y <= 13; ++y) s.Set(1, 14 - (y - 7) / 3, y, kBlack);
  s.HLine(1, 1, 12, 13, kBlack);
  // Save: a disk with its label and shutter.
  s.Box(2, 1, 1, 14, 14, kNavy, kBlack);
  s.Box(2, 4, 2, 11, 7, kWhite, kWhite);
  s.Box(2, 4, 10, 11, 14, kGrey, kGrey);
  s.Box(2, 8, 11, 9, 13, kNavy, kNavy);
  // Cut: two rings and the crossing blades.
  for (int k = 0; k < 7; ++k) {
    // One blade runs from (4, 1) to (10, 7), the other from (11, 1) to (5, 7); they cross between
    // rows 4 and 5.
    s.Set(3, 4 + k, 1 + k, kDark);
    s.Set(3, 11 - k, 1 + k, kDark);
  }
  // Filling with the face colour makes the rings look hollow.
  s.Box(3, 2, 9, 6, 13, kFace, kBlue);
  s.Box(3, 9, 9, 13, 13, kFace, kBlue);
  // Copy: two sheets.
  Page(s, 4, 1, 1, 9, 10, true);
  // The later sheet hides the part of the first one that it overlaps, so the order decides which
  // lies in front.
  Page(s, 4, 6, 5, 14, 14, true);
  // Paste: a clipboard with a sheet.
  s.Box(5, 1, 2, 11, 14, kAmber, kBlack);
  s.Box(5, 4, 1, 8, 3, kGrey, kBlack);
  Page(s, 5, 7, 6, 14, 14, true);
  // Print: a printer with paper.
  Page(s, 6, 4, 1, 11, 8, false);
  // Starts on the paper's bottom row and covers it, so the sheet seems to stand in the printer.
  s.Box(6, 1, 8, 14, 13, kFace, kBlack);
  s.HLine(6, 2, 13, 9, kWhite);
  s.Set(6, 12, 11, kGreen);
  s.HLine(6, 4, 11, 14, kBlack);
  // About: a question mark on a blue disc.
  for (int y = 1; y <= 14; ++y)
    for (int x = 1; x <= 14; ++x) {
      // The centre lies between pixels, at 7.5, so distances are doubled to stay whole numbers.
      const int dx = 2 * x - 15, dy = 2 * y - 15;
      // 169 is 13 squared, a radius of 6.5 pixels, and from 120 on the pixel belongs to the dark
      // rim. On row 7, x = 3 gives 81 + 1 = 82 (blue), x = 2 gives 121 + 1 = 122 (rim), and x = 1
      // gives 170, which stays background.
      if (dx * dx + dy * dy <= 169) s.Set(7, x, y, dx * dx + dy * dy >= 120 ? kNavy : kBlue);
    }
  s.HLine(7, 6, 9, 3, kWhite);
  s.VLine(7, 5, 4, 5, kWhite);
  s.VLine(7, 10, 4, 6, kWhite);
  s.HLine(7, 8, 9, 7, kWhite);
  // The stem ends at row 9 and the dot starts at row 11; the empty row 10 separates them.
  s.VLine(7, 7, 8, 9, kWhite);
  s.VLine(7, 7, 11, 12, kWhite);
  s.VLine(7, 8, 8, 9, kWhite);
  s.VLine(7, 8, 11, 12, kWhite);
  return s.Bmp();
}

// Message 1 .. 12 (a panel's message key with its number), then Panel Config.
std::vector<BYTE> PanelBarImages() {
  // Twelve keys and the settings picture. The height of 15 must agree with the size given for this
  // toolbar at registration.
  Strip s(13, 16, 15, kFace);
  for (int i = 0; i < 12; ++i) {
    s.Box(i, 1, 1, 14, 13, kTeal, kBlack);
    // Covers the whole teal inside of the first box, which leaves a black rim, a teal rim and a
    // white field.
    s.Box(i, 2, 2, 13, 12, kWhite, kTeal);
    const int n = i + 1;
    if (n < 10) {
      s.Digit(i, 6, 5, n, kBlack);
    } else {
      // The tens digit is fixed at 1, so this branch serves 10 to 19. Image 11 has n = 12 and
      // shows a 1 at x = 3 and a 2 at x = 8.
      s.Digit(i, 3, 5, 1, kBlack);
      s.Digit(i, 8, 5, n - 10, kBlack);
    }
  }
  // Panel Config: a panel with three setting sliders.
  s.Box(12, 1, 1, 14, 13, kFace, kBlack);
  for (int k = 0; k < 3; ++k) {
    s.VLine(12, 4 + 4 * k, 3, 11, kDark);
    // Painted over its track, each knob sits 4 pixels right of and 2 below the one before: top
    // left corners (3, 4), (7, 6) and (11, 8).
    s.Box(12, 3 + 4 * k, 4 + 2 * k, 5 + 4 * k, 6 + 2 * k, kRed, kBlack);
  }
  return s.Bmp();
}

// Select, Text, Button, Slider, Page.
std::vector<BYTE> ControlsBarImages() {
  Strip s(5, 16, 16, kFace);
  // Select: the arrow pointer.
  for (int y = 2; y <= 11; ++y) s.HLine(0, 4, 4 + (y - 2) * 6 / 9, y, kBlack);
  // Fills the arrow inside its black outline. The range is empty for rows 3 and 4, one pixel at
  // row 5, and x = 5 to 7 at row 9.
  for (int y = 3; y <= 9; ++y) s.HLine(0, 5, 4 + (y - 2) * 6 / 9 - 1, y, kWhite);
  s.VLine(0, 8, 11, 14, kBlack);
  s.VLine(0, 9, 11, 14, kBlack);
  // Text: a capital T.
  s.HLine(1, 3, 12, 2, kBlack);
  s.HLine(1, 3, 12, 3, kBlack);
  s.VLine(1, 7, 4, 13, kBlack);
  s.VLine(1, 8, 4, 13, kBlack);
  s.HLine(1, 5, 10, 13, kBlack);
  // Button: a raised key.
  s.Box(2, 1, 4, 14, 12, kFace, kDark);
  // The light top and left edges stop one pixel short of the far corners, so the dark right and
  // bottom edges stay whole and the key looks raised.
  s.HLine(2, 1, 13, 4, kWhite);
  s.VLine(2, 1, 4, 11, kWhite);
  s.HLine(2, 5, 10, 8, kBlack);
  // Slider: a track and its knob.
  s.HLine(3, 1, 14, 8, kDark);
  // A light line under the dark one makes the track look sunken; the knob is painted afterwards to
  // cover both.
  s.HLine(3, 1, 14, 9, kWhite);
  s.Box(3, 5, 3, 8, 13, kFace, kBlack);
  s.VLine(3, 6, 4, 12, kWhite);
  // Page.
  Page(s, 4, 3, 1, 12, 14, true);
  return s.Bmp();
}

// The "Files" tab: a tree of devices, on the transparent green.
std::vector<BYTE> TabImages() {
  // The background here is the transparent colour and not the button face, so no shape in this
  // picture may use 0x00FF00.
  Strip s(1, 16, 16, 0x00FF00);
  s.Box(0, 1, 1, 6, 5, kAmber, kBlack);
  // The trunk starts just under the root box, and its branches at y = 9 and 13 end at x = 7,
  // against the left edges of the two boxes.
  s.VLine(0, 3, 6, 13, kGrey);
  s.HLine(0, 4, 7, 9, kGrey);
  s.HLine(0, 4, 7, 13, kGrey);
  s.Box(0, 8, 7, 14, 11, kWhite, kBlack);
  s.Box(0, 8, 12, 14, 15, kWhite, kBlack);
  return s.Bmp();
}

// ---- Menu ---------------------------------------------------------------------------------------

MenuTemplate MainMenu() {
  MenuTemplate menu;
  // Text after a tab is only shown; the key itself works through the accelerator table below, so
  // the two must be changed together. Within each popup a letter after "&" is used once. "Message
  // 11" and "Message 12" have none, as the digits 0 to 9 are taken by the first ten.
  menu.items = {
      MenuPopup("&File",
                {MenuCommand(ID_FILE_NEW, "&New...\tCtrl+N"), MenuCommand(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                 MenuCommand(ID_FILE_SAVE, "&Save\tCtrl+S"), MenuCommand(ID_FILE_SAVE_AS, "Save &As..."),
                 MenuSeparator(), MenuCommand(ID_FILE_PRINT, "&Print...\tCtrl+P"),
                 MenuCommand(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                 MenuCommand(ID_FILE_PRINT_SETUP, "Print Set&up..."), MenuSeparator(),
                 MenuCommand(ID_APP_OPTIONS, "Op&tions..."), MenuSeparator(), MenuCommand(ID_FILE_MRU_FILE1, "Recent File"),
                 MenuSeparator(), MenuCommand(ID_APP_EXIT, "E&xit")}),
      MenuPopup("&Edit", {MenuCommand(ID_EDIT_CUT, "Cu&t"), MenuCommand(ID_EDIT_COPY, "&Copy"),
                          MenuCommand(ID_EDIT_PASTE, "&Paste")}),
      MenuPopup("&View",
                {MenuCommand(ID_VIEW_HEX, "&Hex Data"), MenuCommand(ID_VIEW_GRAPHIC, "&Graphics"), MenuCommand(ID_VIEW_TEXT, "&Text"),
                 MenuSeparator(),
                 MenuPopup("&Zoom", {MenuCommand(ID_ZOOM_1, "&One times"), MenuCommand(ID_ZOOM_2, "T&wo Times"),
                                     MenuCommand(ID_ZOOM_3, "T&hree Times"), MenuCommand(ID_ZOOM_4, "&Four Times")}),
                 MenuSeparator(), MenuCommand(ID_SHOW_GRID, "View G&rid"), MenuCommand(ID_SNAP_TO_GRID, "&Snap to Grid"),
                 MenuCommand(ID_GRID_SETTINGS, "Gr&id Settings...")}),
      MenuPopup("&Page",
                {MenuPopup("&Insert", {MenuCommand(ID_INSERT_BUTTON, "&Button"), MenuCommand(ID_INSERT_TEXT, "&Text"),
                                       MenuCommand(ID_INSERT_SLIDER, "&Slider")}),
                 MenuCommand(ID_NEW_PAGE, "Add &Page"), MenuCommand(ID_DELETE_WIDGET, "&Delete"), MenuSeparator(),
                 MenuCommand(ID_ADD_ROW, "Add &Row"), MenuCommand(ID_DELETE_ROW, "Delete Ro&w"), MenuSeparator(),
                 MenuCommand(ID_EDIT_PROPERTIES, "Pr&operties")}),
      MenuPopup("&Device",
                {MenuCommand(ID_DEVICE_READ_DIRECTORY, "&Read From Device..."), MenuCommand(ID_DEVICE_READ_ALL, "&Load All Files from Device"),
                 MenuCommand(ID_DEVICE_WRITE_ALL, "&Save all files to Device"), MenuSeparator(),
                 MenuCommand(ID_DEVICE_ADD, "Ne&w device..."), MenuCommand(ID_DEVICE_REMOVE, "&Delete device"), MenuSeparator(),
                 MenuCommand(ID_DEVICE_CODE_UPGRADE, "&Update Firmware..."), MenuCommand(ID_FIRMWARE_UPDATE_RANGE, "Update Firmware of a R&ange..."),
                 MenuCommand(ID_DEVICE_FORMAT_FLASH, "&Format flash..."), MenuCommand(ID_DEVICE_RESET, "Reset de&vice"),
                 MenuCommand(ID_DEVICE_SCREEN_CAPTURE, "Screen &Capture"), MenuCommand(ID_DEVICE_SERIAL_NUMBER, "Set Serial Num&ber..."), MenuSeparator(),
                 MenuCommand(ID_LCD_SETTINGS, "LCD Sett&ings..."), MenuCommand(ID_EDIT_DMX_SCENES, "Scene &Edit..."),
                 MenuCommand(ID_DEVICE_DIAGNOSTICS, "Dia&gnostics..."), MenuCommand(ID_DEVICE_DIMMER_LEVELS, "C&hannel Levels..."),
                 MenuCommand(ID_DEVICE_SETTINGS, "Device C&onfig..."), MenuCommand(ID_DEVICE_NETWORK_ELECTRICAL, "E&ngineering..."),
                 MenuCommand(ID_DEVICE_TRANSLATION, "Set &Translation..."), MenuCommand(ID_DEVICE_COMMS_SETTINGS, "Co&mms Settings..."),
                 MenuCommand(ID_TEMPORARY_PASS_FILTER, "&Pass Filter..."), MenuSeparator(),
                 MenuCommand(ID_TRANSFERS_STOP, "Stop Transfer &Queue")}),
      MenuPopup("F&lash",
                // Reading and saving a whole device are the Device menu's; a file is
                // renamed by editing its label in the device tree.
                {MenuCommand(ID_FILE_READ, "&Read from device"), MenuCommand(ID_FILE_WRITE, "&Save to device"), MenuSeparator(),
                 MenuCommand(ID_DEVICE_IMPORT_FILE, "&Import File..."),
                 MenuCommand(ID_FILE_EXPORT, "&Export File..."), MenuCommand(ID_FILE_REMOVE, "&Delete File"),
                 MenuSeparator(), MenuCommand(ID_IR_LEARN_CODES, "Learn IR &Codes"),
                 MenuCommand(ID_IR_PLAY_CODES, "&Play IR Codes"), MenuCommand(ID_IR_IDENTIFY_CHANNELS, "Identify IR C&hannels"),
                 MenuCommand(ID_IR_TEST_CODE, "&Test IR Model Operation"), MenuSeparator(),
                 MenuCommand(ID_FILE_SETTINGS, "Pr&operties\tAlt+Enter")}),
      MenuPopup("P&resets",
                {MenuCommand(ID_PRESET_1, "Message &1"), MenuCommand(ID_PRESET_2, "Message &2"), MenuCommand(ID_PRESET_3, "Message &3"),
                 MenuCommand(ID_PRESET_4, "Message &4"), MenuCommand(ID_PRESET_5, "Message &5"), MenuCommand(ID_PRESET_6, "Message &6"),
                 MenuCommand(ID_PRESET_7, "Message &7"), MenuCommand(ID_PRESET_8, "Message &8"), MenuCommand(ID_PRESET_9, "Message &9"),
                 MenuCommand(ID_PRESET_10, "Message 1&0"), MenuCommand(ID_PRESET_11, "Message 11"),
                 MenuCommand(ID_PRESET_12, "Message 12"), MenuSeparator(), MenuCommand(ID_PRESET_CONFIG, "&Panel Config...")}),
      MenuPopup("&Help", {MenuCommand(ID_APP_ABOUT, "&About Kestrune...")}),
  };
  return menu;
}

}  // namespace

void RegisterMainFrameResources() {
  // The initialiser of a local static runs on the first call only, even with several threads
  // calling. Should it throw, it counts as not done and the next call starts again from the top.
  static const bool done = [] {
    AddMenuResource(IDR_MAINFRAME_MENU, MainMenu());
    // These five entries match the five shortcut texts in the menu. FVIRTKEY compares key codes,
    // so Caps Lock makes no difference.
    AddAcceleratorResource(IDR_MAINFRAME_MENU,
                           {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
                            {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
                            {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)},
                            {FVIRTKEY | FCONTROL, 'P', static_cast<WORD>(ID_FILE_PRINT)},
                            {FVIRTKEY | FALT, VK_RETURN, static_cast<WORD>(ID_FILE_SETTINGS)}});
    // The zeros are gaps between groups and have no image: ID_EDIT_CUT follows one, yet takes
    // image 3. The button size must be the strip's image size.
    AddToolbarResource(kMainBar, 16, 16, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT});
    AddBitmapResource(kMainBar, MainBarImages());
    // Thirteen ids for thirteen images; ID_PRESET_5 takes image 4 in spite of the gap before it.
    AddToolbarResource(kPanelBar, 16, 15,
                       {ID_PRESET_1, ID_PRESET_2, ID_PRESET_3, ID_PRESET_4, 0, ID_PRESET_5, ID_PRESET_6, ID_PRESET_7, ID_PRESET_8, 0, ID_PRESET_9, ID_PRESET_10, ID_PRESET_11, ID_PRESET_12, 0,
                        ID_PRESET_CONFIG});
    AddBitmapResource(kPanelBar, PanelBarImages());
    AddToolbarResource(kControlsBar, 16, 16, {ID_CONTROLS_POINTER, ID_CONTROLS_TEXT, ID_CONTROLS_BUTTON, ID_CONTROLS_SLIDER, ID_CONTROLS_PAGE});
    AddBitmapResource(kControlsBar, ControlsBarImages());
    AddBitmapResource(kTabImages, TabImages());
    // In the command texts, the part before the line break is the status bar prompt and the part
    // after it the tool tip. Pane texts have no second part.
    AddStringResources({
        // The document's progress and mouse-position panes, by their widest texts.
        {59143, "100.0%"},
        {59144, "MOUSEPOSITION"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {ID_FILE_NEW, "Create a new project, page, device or file\nNew"},
        {ID_FILE_OPEN, "Open a project\nOpen"},
        {ID_FILE_SAVE, "Save the project\nSave"},
        {ID_FILE_SAVE_AS, "Save the project under a new name\nSave As"},
        {ID_FILE_PRINT, "Print the main view\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Show the main view as it prints\nPrint Preview"},
        {ID_FILE_PRINT_SETUP, "Choose a printer and its options\nPrint Setup"},
        {ID_EDIT_CUT, "Cut the selection to the clipboard\nCut"},
        {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy"},
        {ID_EDIT_PASTE, "Paste the clipboard\nPaste"},
        {ID_APP_ABOUT, "Show the program's version\nAbout"},
        {ID_APP_EXIT, "Quit Kestrune\nExit"},
        {ID_TRANSFERS_STOP, "Stop the running transfer or firmware update and drop the waiting ones\nStop Transfers"},
        {ID_PRESET_1, "Recall preset 1\nMessage 1"},
        {ID_PRESET_2, "Recall preset 2\nMessage 2"},
        {ID_PRESET_3, "Recall preset 3\nMessage 3"},
        {ID_PRESET_4, "Recall preset 4\nMessage 4"},
        {ID_PRESET_5, "Recall preset 5\nMessage 5"},
        {ID_PRESET_6, "Recall preset 6\nMessage 6"},
        {ID_PRESET_7, "Recall preset 7\nMessage 7"},
        {ID_PRESET_8, "Recall preset 8\nMessage 8"},
        {ID_PRESET_9, "Recall preset 9\nMessage 9"},
        {ID_PRESET_10, "Recall preset 10\nMessage 10"},
        {ID_PRESET_11, "Recall preset 11\nMessage 11"},
        {ID_PRESET_12, "Recall preset 12\nMessage 12"},
        {ID_PRESET_CONFIG, "The preset sender's settings\nPanel Config"},
        {ID_CONTROLS_TEXT, "Insert a text on the page\nText"},
        {ID_CONTROLS_BUTTON, "Insert a button on the page\nButton"},
        {ID_CONTROLS_SLIDER, "Insert a slider on the page\nSlider"},
        {ID_CONTROLS_PAGE, "Add a page to the touch panel\nPage"},
    });
    // The value has no meaning; it just gives the static something to hold.
    return true;
  }();
  (void)done;
}
