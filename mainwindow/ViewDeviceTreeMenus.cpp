/*
 * Builds the device tree's two context menus and its strip of item images, registers them as
 * resources, and fits a loaded menu to the item it is opened for. The Prepare functions take facts
 * about the item and remove entries that do not apply, or grey those that stay visible but cannot
 * be used. They never put an entry back, so each call needs a freshly loaded popup. The images are
 * drawn in code on one wide canvas and packed as a single bitmap.
 */
#include "mainwindow/ViewDeviceTreeMenus.h"

#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "project/DeviceFeatures.h"
#include "project/FFile.h"
#include "project/document/KestruneDoc.h"
#include "resources/CommandIds.h"

namespace {

// ---- Menus ---------------------------------------------------------------------------------

MenuTemplate DeviceMenu() {
  // All entries sit inside one popup, since a context menu is tracked from a popup and not from a
  // menu bar. PrepareDeviceMenu finds entries by command id, so their order here is free.
  MenuTemplate menu;
  menu.items = {
      MenuPopup("Load Search for Device", {
                                              MenuCommand(ID_DEVICE_READ_DIRECTORY, "Read From Device"),
                                              MenuCommand(ID_DEVICE_CODE_UPGRADE, "Update Firmware"),
                                              MenuCommand(ID_DEVICE_RESET, "&Reset device"),
                                              MenuCommand(ID_DEVICE_READ_ALL, "Load All Files from Device"),
                                              MenuCommand(ID_DEVICE_WRITE_ALL, "Save all files to Device"),
                                              MenuCommand(ID_DEVICE_FORMAT_FLASH, "Format flash"),
                                              MenuCommand(ID_DEVICE_ADD, "New device"),
                                              MenuCommand(ID_DEVICE_REMOVE, "Delete device"),
                                              MenuSeparator(),
                                              MenuCommand(ID_DEVICE_SCREEN_CAPTURE, "Screen Capture"),
                                              MenuSeparator(),
                                              MenuCommand(ID_DEVICE_IMPORT_FILE, "Import File"),
                                              MenuCommand(ID_DEVICE_EXPORT_FILE, "Export File"),
                                              MenuSeparator(),
                                              MenuCommand(ID_LCD_SETTINGS, "LCD Settings"),
                                              MenuCommand(ID_EDIT_DMX_SCENES, "Scene Edit"),
                                              MenuCommand(ID_DEVICE_DIAGNOSTICS, "Diagnostics"),
                                              MenuCommand(ID_DEVICE_SERIAL_NUMBER, "Set Serial Number"),
                                              MenuCommand(ID_DEVICE_DIMMER_LEVELS, "Channel Levels"),
                                              MenuCommand(ID_DEVICE_SETTINGS, "Device Config"),
                                              MenuCommand(ID_DEVICE_NETWORK_ELECTRICAL, "Engineering"),
                                              MenuCommand(ID_DEVICE_TRANSLATION, "Set Translation"),
                                              MenuCommand(ID_DEVICE_COMMS_SETTINGS, "Comms Settings"),
                                              MenuCommand(ID_TEMPORARY_PASS_FILTER, "Pass Fillter"),
                                          })};
  return menu;
}

MenuTemplate FileMenu() {
  MenuTemplate menu;
  menu.items = {MenuPopup("TreeMenu", {
                                          MenuCommand(ID_FILE_READ, "Read from device"),
                                          MenuCommand(ID_FILE_WRITE, "Save to  device"),
                                          MenuCommand(ID_FILE_WRITE_ALL, "Save all to device"),
                                          MenuCommand(ID_FILE_READ_ALL, "Read all files"),
                                          MenuCommand(ID_FILE_LOAD, "Load file from disk"),
                                          MenuCommand(ID_DEVICE_IMPORT_FILE, "Import File"),
                                          MenuCommand(ID_FILE_EXPORT, "Export File"),
                                          MenuCommand(ID_FILE_REMOVE, "Delete File"),
                                          MenuCommand(ID_FILE_RENAME, "Rename"),
                                          MenuCommand(ID_IR_LEARN_CODES, "Learn IR Codes"),
                                          MenuCommand(ID_IR_PLAY_CODES, "Play IR Codes"),
                                          MenuCommand(ID_IR_IDENTIFY_CHANNELS, "Identify IR Channels"),
                                          MenuCommand(ID_IR_TEST_CODE, "Test IR Model Operation"),
                                          MenuSeparator(),
                                          MenuCommand(ID_FILE_SETTINGS, "Properties\tAlt + Enter"),
                                      })};
  return menu;
}

void Remove(HMENU menu, UINT id) {
  ::RemoveMenu(menu, id, MF_BYCOMMAND);
}
void Grey(HMENU menu, UINT id) {
  ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}
bool IsSeparator(HMENU menu, int position) {
  const UINT state = ::GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // A missing item gives -1, which has every bit set and would pass for a separator. For a submenu
  // the high byte holds its number of entries, so one with eight entries would show the
  // MF_SEPARATOR bit, 0x800; hence the MF_POPUP test.
  return state != static_cast<UINT>(-1) && (state & MF_POPUP) == 0 && (state & MF_SEPARATOR) != 0;
}
// With entries removed, a separator that no longer stands between two entries goes too.
void DropLooseSeparators(HMENU menu) {
  // Runs from the end so that a removal shifts only positions already visited. From separator,
  // entry, separator, separator, the last goes, then the one before it, now last itself, then the
  // first, and the entry alone remains. The count is read anew each round because it shrinks.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const int count = ::GetMenuItemCount(menu);
    if (IsSeparator(menu, i) && (i == 0 || i == count - 1 || IsSeparator(menu, i + 1)))
      ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
}

// ---- Images --------------------------------------------------------------------------------

// The sixteen colours the images are drawn in.
constexpr DWORD kBlack = 0x000000, kMaroon = 0x800000, kNavy = 0x000080, kOlive = 0x808000, kTeal = 0x008080,
                kGrey = 0x808080, kSilver = 0xC0C0C0, kRed = 0xFF0000, kYellow = 0xFFFF00, kBlue = 0x0000FF,
                kWhite = 0xFFFFFF, kMask = 0x008000;

// The canvas for all the images, side by side in one row of 16 by 16 cells and stored row by row
// from the top. It starts filled with kMask, the transparent colour, so cells and pixels that are
// not drawn stay transparent.
class Strip {
 public:
  static constexpr int kSize = 16;
  static constexpr int kWidth = kSize * kDeviceTreeImageCount;
  Strip() : m_px(static_cast<size_t>(kWidth) * kSize, kMask) {}

  void Set(int image, int x, int y, DWORD c) {
    // Clips to the image's own cell; without this, x = 16 would land in column 0 of the next
    // image. The image number itself is not checked.
    if (x >= 0 && x < kSize && y >= 0 && y < kSize)
      m_px[static_cast<size_t>(y) * kWidth + image * kSize + x] = c;
  }
  DWORD Get(int image, int x, int y) const {
    // Unlike Set this does not clip; Copy and Greyed pass only 0 to 15.
    return m_px[static_cast<size_t>(y) * kWidth + image * kSize + x];
  }
  void Box(int image, int x0, int y0, int x1, int y1, DWORD fill, DWORD edge) {
    // Both corners are included and the edge wins over the fill, so fill shows only in a box at
    // least three pixels wide and three high.
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        Set(image, x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? edge : fill);
  }
  void HLine(int image, int x0, int x1, int y, DWORD c) {
    for (int x = x0; x <= x1; ++x) Set(image, x, y, c);
  }
  void VLine(int image, int x, int y0, int y1, DWORD c) {
    for (int y = y0; y <= y1; ++y) Set(image, x, y, c);
  }
  void Copy(int from, int to) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) Set(to, x, y, Get(from, x, y));
  }
  // Every colour but the transparent one turned to the greys of a disabled picture.
  void Greyed(int from, int to) {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const DWORD c = Get(from, x, y);
        // Must come before the brightness test: kMask has brightness 76 and would turn grey,
        // giving the picture an opaque background.
        if (c == kMask) {
          Set(to, x, y, kMask);
          continue;
        }
        // Weighs red, green and blue 3:6:1 and maps the result to three greys. Red gives 76 and
        // becomes kGrey, silver gives 192 and stays kSilver, yellow gives 229 and becomes kWhite.
        const unsigned lum = (((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
        Set(to, x, y, lum < 0x60 ? kGrey : (lum < 0xE0 ? kSilver : kWhite));
      }
    }
  }
  // The picture with a pen across its lower right corner: the copy was changed.
  void WithPen(int from, int to) {
    Copy(from, to);
    // Climbs from (8,15) to (14,9). The black pixel above the yellow one is where the next step's
    // left edge starts, so the outline closes without gaps.
    for (int i = 0; i < 7; ++i) {
      const int x = 8 + i, y = 15 - i;
      Set(to, x, y, kBlack);
      Set(to, x + 1, y, kYellow);
      Set(to, x + 1, y - 1, kBlack);
    }
    Set(to, 7, 15, kBlack);
    // The red tip goes on last, as it covers the black and yellow pixels of the loop's final step
    // at (15,8) and (15,9).
    Set(to, 14, 8, kRed);
    Set(to, 15, 8, kRed);
    Set(to, 15, 9, kRed);
  }
  // Fills the two cells after base with the greyed picture and the one with the pen. Both are
  // derived from base's pixels as they are now, so base must be finished first and the next two
  // cells must be free.
  void Triple(int base) {
    Greyed(base, base + 1);
    WithPen(base, base + 2);
  }

  // A bottom-up 24-bit device-independent bitmap.
  std::vector<BYTE> Bmp() const { return PackedDib24(kWidth, kSize, m_px); }

 private:
  std::vector<DWORD> m_px;
};

// A sheet of paper with a folded corner.
void Sheet(Strip& s, int i) {
  s.Box(i, 2, 1, 13, 14, kWhite, kBlack);
  // Clears the corner above the diagonal, from four pixels in row 1 down to one in row 4. The
  // diagonal is drawn afterwards because its pixels are the first of each cleared run.
  for (int k = 0; k < 4; ++k) s.HLine(i, 10 + k, 13, 1 + k, kMask);
  for (int k = 0; k < 4; ++k) s.Set(i, 10 + k, 1 + k, kBlack);
  s.VLine(i, 10, 1, 4, kBlack);
  s.HLine(i, 10, 13, 4, kBlack);
}

// A small key in the lower left corner.
void Key(Strip& s, int i) {
  // Overlaps the sheet's left edge, so the sheet has to be drawn before the key.
  s.Box(i, 1, 9, 4, 12, kYellow, kOlive);
  s.HLine(i, 5, 9, 10, kOlive);
  s.HLine(i, 5, 9, 11, kYellow);
  s.Set(i, 8, 12, kOlive);
  s.Set(i, 9, 12, kOlive);
}

// Draws each picture at its fixed place in the strip; the number is the image index, so moving a
// picture changes what that index shows. The highest one drawn is 44, so kDeviceTreeImageCount
// must be at least 45. Pictures passed to Triple also take the two places after them, and places
// not drawn stay transparent.
void DrawImages(Strip& s) {
  // 0: a document with a key.
  Sheet(s, 0);
  Key(s, 0);
  // 4: a device: a box with a lamp and vents.
  s.Box(4, 1, 4, 14, 12, kSilver, kBlack);
  s.Box(4, 3, 6, 5, 8, kRed, kBlack);
  for (int x = 8; x <= 12; x += 2) s.VLine(4, x, 6, 10, kGrey);
  s.HLine(4, 2, 13, 13, kGrey);
  // 8: a touch panel: a screen in a frame.
  s.Box(8, 0, 2, 15, 13, kSilver, kBlack);
  s.Box(8, 2, 4, 13, 11, kTeal, kNavy);
  s.Box(8, 4, 6, 7, 7, kWhite, kWhite);
  s.Box(8, 9, 8, 11, 9, kYellow, kYellow);
  // 10: an IR emitter: a box with a red window and rays.
  s.Box(10, 1, 6, 10, 13, kSilver, kBlack);
  s.Box(10, 7, 8, 10, 11, kRed, kBlack);
  s.Set(10, 12, 6, kRed);
  s.Set(10, 13, 5, kRed);
  s.HLine(10, 12, 14, 9, kRed);
  s.Set(10, 12, 12, kRed);
  s.Set(10, 13, 13, kRed);
  // 12: a picture file: a framed picture with a sun and hills.
  s.Box(12, 1, 2, 14, 13, 0x80C0FF, kBlack);
  s.Box(12, 10, 4, 12, 6, kYellow, kYellow);
  // Makes an uneven skyline from the column number: the hill starts at row 10 for x = 4, at row 8
  // for x = 5 and at row 9 for x = 10, where both terms apply. It ends at row 12, inside the
  // frame.
  for (int x = 2; x <= 13; ++x) s.VLine(12, x, 9 + (x % 5 == 0 ? -1 : 0) + (x % 3 == 1 ? 1 : 0), 12, kTeal);
  s.Triple(12);
  // 16: a file of ones and zeros.
  Sheet(s, 16);
  const char* rows[] = {"1010", "0110", "1001", "0101", "1100"};
  // Digits stand two pixels apart, from x = 4 and y = 5. A one is two pixels tall and a zero one
  // pixel, so ones below each other join into a longer stroke.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c)
      s.VLine(16, 4 + c * 2, 5 + r * 2, 5 + r * 2 + (rows[r][c] == '1' ? 1 : 0),
              rows[r][c] == '1' ? kNavy : kBlue);
  s.Triple(16);
  // 20: a page: a grid of buttons on a screen.
  s.Box(20, 1, 2, 14, 13, kWhite, kBlack);
  // Buttons are three pixels wide and two high, with a gap of one between them; the last covers x
  // 11 to 13 and y 10 to 11, inside the frame.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s.Box(20, 3 + c * 4, 4 + r * 3, 5 + c * 4, 5 + r * 3, kBlue, kNavy);
  s.Triple(20);
  // 24: a funnel: the pass filter.
  for (int y = 2; y <= 8; ++y) {
    // The funnel narrows by one pixel on each side per row, from x 1 to 14 at y = 2 down to x 7 to
    // 8 at y = 8, where the spout follows.
    const int half = 7 - (y - 2);
    s.HLine(24, 8 - half, 7 + half, y, y == 2 ? kBlack : kTeal);
    s.Set(24, 8 - half, y, kBlack);
    s.Set(24, 7 + half, y, kBlack);
  }
  s.Box(24, 6, 9, 9, 14, kTeal, kBlack);
  s.Triple(24);
  // 28: a font: a large A beside a small a.
  for (int y = 2; y <= 13; ++y) {
    // The legs move apart by one pixel every two rows: half is 0 at y = 2 and 3, and 5 at y = 12
    // and 13.
    const int half = (y - 2) / 2;
    s.Set(28, 6 - half, y, kBlack);
    s.Set(28, 7 - half, y, kBlack);
    s.Set(28, 6 + half, y, kBlack);
    s.Set(28, 7 + half, y, kBlack);
  }
  s.HLine(28, 4, 9, 9, kBlack);
  // Drawn after the large letter, whose right leg reaches into this area; the kMask fill clears
  // the leg's pixels inside the small one.
  s.Box(28, 11, 9, 14, 13, kMask, kMaroon);
  s.Triple(28);
  // 32: a chip: the EEPROM image.
  s.Box(32, 3, 3, 12, 12, kGrey, kBlack);
  for (int k = 4; k <= 11; k += 2) {
    s.HLine(32, 0, 2, k, kSilver);
    s.HLine(32, 13, 15, k, kSilver);
  }
  s.Box(32, 5, 5, 6, 6, kSilver, kSilver);
  s.Triple(32);
  // 36: the password file: a document with a key.
  s.Copy(0, 36);
  s.Triple(36);
  // 40: a wall-mounted sensor: a plate with a round eye.
  s.Box(40, 3, 1, 12, 14, kWhite, kBlack);
  s.Box(40, 6, 5, 9, 8, kMaroon, kBlack);
  // Painting the four corners in the plate's colour makes the square look round.
  s.Set(40, 6, 5, kWhite);
  s.Set(40, 9, 5, kWhite);
  s.Set(40, 6, 8, kWhite);
  s.Set(40, 9, 8, kWhite);
  s.HLine(40, 5, 10, 11, kGrey);
  // 44: a list panel: a panel with lines of text and buttons.
  s.Box(44, 1, 1, 14, 14, kSilver, kBlack);
  s.Box(44, 3, 3, 12, 9, kNavy, kBlack);
  for (int y = 4; y <= 8; y += 2) s.HLine(44, 4, 10, y, kWhite);
  for (int x = 3; x <= 11; x += 4) s.Box(44, x, 11, x + 1, 12, kGrey, kBlack);
}

std::vector<BYTE> DeviceTreeBmp() {
  Strip strip;
  DrawImages(strip);
  return strip.Bmp();
}

}  // namespace

void RegisterDeviceTreeResources() {
  // The static initializer runs the registration on the first call only, so repeated calls add
  // nothing twice. The menus and the bitmap can be loaded only after that call.
  static const bool done = [] {
    AddMenuResource(IDR_TREE_FILE_MENU, FileMenu());
    AddMenuResource(IDR_TREE_DEVICE_MENU, DeviceMenu());
    AddBitmapResource(IDB_DEVICE_TREE, DeviceTreeBmp());
    return true;
  }();
  (void)done;
}

// Narrows the menu in passes: by the item's kind, by the device's features, then by device code. A
// later pass may name an entry that an earlier one removed, which leaves the menu as it is.
void PrepareDeviceMenu(HMENU popup, const DeviceMenuFacts& f) {
  if (!popup) return;
  if (f.kind == 0) {
    // An item that names no device file: only reading and making devices stay.
    for (UINT id :
         {ID_DEVICE_CODE_UPGRADE, ID_DEVICE_IMPORT_FILE, ID_DEVICE_RESET, ID_DEVICE_READ_ALL,
          ID_DEVICE_FORMAT_FLASH, ID_DEVICE_COMMS_SETTINGS, ID_DEVICE_EXPORT_FILE, ID_DEVICE_TRANSLATION,
          ID_DEVICE_WRITE_ALL, ID_DEVICE_REMOVE, ID_DEVICE_DIMMER_LEVELS, ID_DEVICE_SCREEN_CAPTURE,
          ID_DEVICE_DIAGNOSTICS, ID_DEVICE_SETTINGS, ID_DEVICE_NETWORK_ELECTRICAL})
      Grey(popup, id);
    for (UINT id : {ID_LCD_SETTINGS, ID_EDIT_DMX_SCENES, ID_DEVICE_SERIAL_NUMBER, ID_TEMPORARY_PASS_FILTER})
      Remove(popup, id);
    return;
  }
  // Other kinds without the low bit, such as 4, keep the menu as it was loaded.
  if ((f.kind & 1) == 0) return;

  Remove(popup, ID_DEVICE_SERIAL_NUMBER);
  // Stays false when the features refuse the device or there is no EEPROM image, so the pass
  // filter entry of a 243 is then greyed.
  bool firmware6 = false;
  CDeviceFeatures features;
  if (features.SetDevice(f.code, f.box)) {
    const bool d2 = f.d2Features != 0;
    if (!(features.HasDimmerChannels() && d2)) Remove(popup, ID_DEVICE_DIMMER_LEVELS);
    if (!(features.HasDiagnostics() && d2)) Remove(popup, ID_DEVICE_DIAGNOSTICS);
    if (!features.IsPanelFamily()) {
      Remove(popup, ID_DEVICE_TRANSLATION);
      Remove(popup, ID_DEVICE_COMMS_SETTINGS);
    }
    if (!features.IsTouchPanelDevice()) Grey(popup, ID_DEVICE_SCREEN_CAPTURE);
    // This case does not ask for d2Features: a device with channel levels and flash files and bit
    // 8 set in tba gets the DMX title even when d2Features is 0. Otherwise the entry needs both
    // channel levels and d2Features. The command id is the same under either title.
    const bool dmxConfig = features.HasChannelLevels() && features.HasFlashFiles() && (f.tba & 8) != 0;
    if (dmxConfig) {
      ::ModifyMenu(popup, ID_DEVICE_SETTINGS, MF_BYCOMMAND | MF_STRING, ID_DEVICE_SETTINGS,
                   "DMX Dimmer Config");
    } else if (!features.HasChannelLevels() || !d2) {
      Remove(popup, ID_DEVICE_SETTINGS);
    } else {
      ::ModifyMenu(popup, ID_DEVICE_SETTINGS, MF_BYCOMMAND | MF_STRING, ID_DEVICE_SETTINGS, "Device Config");
    }
    if (!features.IsTouchPanel()) Remove(popup, ID_LCD_SETTINGS);
    // An absent image counts like an empty one. The null test has to come first, as the length is
    // read through the pointer.
    if (!f.eeprom || f.eeprom->GetDataLength() == 0) {
      Grey(popup, ID_LCD_SETTINGS);
      Grey(popup, ID_DEVICE_COMMS_SETTINGS);
    }
    // Compares what lies above the low eight bits of the version: 0x0612 counts as 6, 0x0712 does
    // not.
    if (f.code == 243 && f.eeprom) firmware6 = (f.eeprom->DeviceInfo().GetVersion(0) >> 8) == 6;
  }
  if (f.code != 243) {
    Remove(popup, ID_TEMPORARY_PASS_FILTER);
  } else if (!firmware6) {
    Grey(popup, ID_TEMPORARY_PASS_FILTER);
  }
  Remove(popup, ID_DEVICE_EXPORT_FILE);
  // Works on top of the feature pass: code 207 keeps the LCD entry only if the touch panel test
  // did not remove it already.
  if (f.code != 207) Remove(popup, ID_LCD_SETTINGS);
  if (f.code != 207 && f.code != 243) Remove(popup, ID_EDIT_DMX_SCENES);
  if (f.code == 172) {
    Remove(popup, ID_DEVICE_READ_DIRECTORY);
    Remove(popup, ID_DEVICE_WRITE_ALL);
  }
}

// Bits of kind tell an EEPROM image (4) from a model (8). The order matters at the end: separators
// can be judged only once all removals are done.
void PrepareFileMenu(HMENU popup, const FileMenuFacts& f) {
  if (!popup) return;
  const bool eeprom = (f.kind & 4) != 0;
  const bool model = (f.kind & 8) != 0;
  Grey(popup, ID_FILE_WRITE_ALL);
  Grey(popup, ID_FILE_READ_ALL);
  if (eeprom) Grey(popup, ID_FILE_REMOVE);
  if (f.code == 172) {
    // The commands the document refuses for the item are not offered.
    for (UINT id : {ID_FILE_WRITE, ID_FILE_READ, ID_FILE_REMOVE, ID_DEVICE_IMPORT_FILE, ID_FILE_EXPORT,
                    ID_FILE_SETTINGS}) {
      if (!CKestruneDoc::TakesFileCommand(id, f.code, f.kind, f.name)) Remove(popup, id);
    }
    // For code 172, playing codes stays for everything but an EEPROM image, learning and testing
    // only for a model, and identifying channels for every item.
    if (eeprom) Remove(popup, ID_IR_PLAY_CODES);
    if (!model) {
      Remove(popup, ID_IR_LEARN_CODES);
      Remove(popup, ID_IR_TEST_CODE);
    }
  } else {
    for (UINT id : {ID_IR_LEARN_CODES, ID_IR_PLAY_CODES, ID_IR_TEST_CODE, ID_IR_IDENTIFY_CHANNELS})
      Remove(popup, id);
  }
  // An empty file can still be written to the device, but its properties and export are greyed.
  // With no file at all, writing and exporting disappear.
  if (f.file) {
    if (f.file->GetDataLength() == 0) {
      Grey(popup, ID_FILE_SETTINGS);
      Grey(popup, ID_FILE_EXPORT);
    }
  } else {
    Remove(popup, ID_FILE_WRITE);
    if (eeprom) Grey(popup, ID_FILE_RENAME);
    Grey(popup, ID_FILE_SETTINGS);
    Remove(popup, ID_FILE_EXPORT);
  }
  // These four leave the menu for every item. If Properties was refused above, the separator
  // before it is now last and the next call drops it.
  for (UINT id : {ID_FILE_WRITE_ALL, ID_FILE_READ_ALL, ID_FILE_RENAME, ID_FILE_LOAD}) Remove(popup, id);
  DropLooseSeparators(popup);
}

std::vector<UINT> GreyedEntries(HMENU popup) {
  std::vector<UINT> ids;
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    // Separators report id 0 and submenus 0xFFFFFFFF, so neither is listed. Entries inside a
    // submenu are not searched, and the ids come back in menu order.
    if (id == 0 || id == 0xFFFFFFFF) continue;
    if (::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) ids.push_back(id);
  }
  return ids;
}
