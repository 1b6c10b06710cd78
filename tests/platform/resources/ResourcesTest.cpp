/*
 * Registers strings, dialogs, bitmaps, toolbars, menus and accelerators in memory, then reads them
 * back through the Win32-style lookup calls and the typed finders. The tests that register do so
 * under their own fake module handles, so an entry of one cannot satisfy a lookup in another.
 * Small byte writers build toolbar and BMP records independently of the code under test, and the
 * malformed variants start from a good record with a small part broken. A global environment keeps
 * one Qt application alive around the whole run.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"

namespace {

// Fonts need a GUI application; the tests run headless.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 leaves a platform already chosen in the environment alone. The variable
    // has to be set before the application is constructed, because that is when Qt picks its
    // platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static rather than locals of SetUp.
    static int argc = 1;
    static char name[] = "platform_resources_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> app_;
};
// Registration happens during static initialisation, before RUN_ALL_TESTS calls SetUp. GoogleTest
// takes ownership of the object, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A separate module per test keeps the program's own tables out of the way.
HINSTANCE Module(int n) { return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x5000 + n)); }

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. The casts drop the higher
// bits.
void Put16(std::vector<BYTE>& v, unsigned x) {
  v.push_back(static_cast<BYTE>(x));
  v.push_back(static_cast<BYTE>(x >> 8));
}
void Put32(std::vector<BYTE>& v, unsigned x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A BMP file written from the documented layout: file header, info header, pixels.
std::vector<BYTE> Bmp24(int w, int h, const std::vector<COLORREF>& topDownPixels, bool fileHeader = true) {
  // Rows are padded to a multiple of four bytes. Width 3 needs 9 bytes: (72 + 31) / 32 = 3 words,
  // so the stride is 12. Width 4 fills its 12 bytes and gets no padding.
  const unsigned stride = ((w * 24 + 31) / 32) * 4;
  std::vector<BYTE> v;
  if (fileHeader) {
    v.push_back('B');
    v.push_back('M');
    Put32(v, 14 + 40 + stride * h);
    Put32(v, 0);
    Put32(v, 14 + 40);
  }
  Put32(v, 40);
  Put32(v, static_cast<unsigned>(w));
  Put32(v, static_cast<unsigned>(h));  // bottom-up
  Put16(v, 1);
  Put16(v, 24);
  Put32(v, 0);
  Put32(v, stride * h);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  // The input lists the top row first while the file stores the bottom row first, so the rows are
  // walked backwards.
  for (int row = h - 1; row >= 0; --row) {
    unsigned written = 0;
    for (int x = 0; x < w; ++x) {
      COLORREF c = topDownPixels[static_cast<size_t>(row * w + x)];
      v.push_back(GetBValue(c));
      v.push_back(GetGValue(c));
      v.push_back(GetRValue(c));
      written += 3;
    }
    for (; written < stride; ++written) v.push_back(0);
  }
  return v;
}

// One id is registered under three types, and each lookup must return the entry of its own type.
// Type and module are both part of the key: the last two lookups change just one of them and must
// find nothing.
TEST(Resources, SameIdOfDifferentTypesStaysApart) {
  HINSTANCE m = Module(1);
  AddStringResource(4654, "Shortcut text", m);
  DialogTemplate d;
  d.caption = "Shortcut Assignments";
  AddDialogResource(4654, d, m);
  AddBinaryResource(RT_BITMAP, 4654, {1, 2, 3}, m);

  char buffer[64];
  EXPECT_EQ(LoadString(m, 4654, buffer, sizeof buffer), 13);
  EXPECT_STREQ(buffer, "Shortcut text");
  ASSERT_NE(FindDialogTemplate(4654, m), nullptr);
  EXPECT_EQ(FindDialogTemplate(4654, m)->caption, "Shortcut Assignments");
  HRSRC r = FindResource(m, MAKEINTRESOURCE(4654), RT_BITMAP);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(m, r), 3u);
  EXPECT_EQ(static_cast<const BYTE*>(LockResource(LoadResource(m, r)))[2], 3);
  EXPECT_EQ(FindResource(m, MAKEINTRESOURCE(4654), RT_MENU), nullptr);
  EXPECT_EQ(FindResource(Module(99), MAKEINTRESOURCE(4654), RT_BITMAP), nullptr);
}

TEST(Resources, NamesByTextIgnoreCaseAndHashNamesAreIds) {
  HINSTANCE m = Module(2);
  AddBinaryResource("BinaryData", 314, {9, 8, 7, 6}, m);
  AddBinaryResource(RT_RCDATA, "Firmware", {5}, m);
  EXPECT_NE(FindResource(m, MAKEINTRESOURCE(314), "binarydata"), nullptr);
  // A name of the form #314 is read as the number 314, so it reaches the entry added by integer
  // id.
  EXPECT_NE(FindResource(m, "#314", "BINARYDATA"), nullptr);
  EXPECT_NE(FindResource(m, "FIRMWARE", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(m, "Firmware2", RT_RCDATA), nullptr);
  // Adding again replaces.
  AddBinaryResource(RT_RCDATA, "firmware", {1, 1}, m);
  EXPECT_EQ(SizeofResource(m, FindResource(m, "Firmware", RT_RCDATA)), 2u);
  EXPECT_TRUE(RemoveResource(RT_RCDATA, "Firmware", m));
  EXPECT_EQ(FindResource(m, "Firmware", RT_RCDATA), nullptr);
  EXPECT_FALSE(RemoveResource(RT_RCDATA, "Firmware", m));
}

TEST(Resources, LoadStringCopiesWithinTheBuffer) {
  HINSTANCE m = Module(3);
  AddStringResource(61714, "Please enter an integer between %1 and %2.", m);
  // The size includes room for the terminator, so 43 holds all 42 characters, 42 loses the full
  // stop, 7 keeps six letters and 1 leaves an empty string.
  struct Case {
    int size;
    int expectLength;
    const char* expect;
  } cases[] = {
      {100, 42, "Please enter an integer between %1 and %2."},
      {43, 42, "Please enter an integer between %1 and %2."},
      {42, 41, "Please enter an integer between %1 and %2"},
      {7, 6, "Please"},
      {1, 0, ""},
  };
  for (const Case& c : cases) {
    // Eight spare bytes of 'X' follow the size passed in, so buffer[c.size] is the first byte
    // LoadString must leave untouched.
    std::vector<char> buffer(static_cast<size_t>(c.size) + 8, 'X');
    EXPECT_EQ(LoadString(m, 61714, buffer.data(), c.size), c.expectLength) << c.size;
    EXPECT_STREQ(buffer.data(), c.expect) << c.size;
    EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 'X') << "wrote past the buffer for size " << c.size;
  }
  char missing[8] = "junk";
  EXPECT_EQ(LoadString(m, 61715, missing, sizeof missing), 0);
  EXPECT_STREQ(missing, "");
  const char* direct = nullptr;
  // With size 0 no text is copied: the buffer argument is taken as the address of a pointer, which
  // is set to the text, and the full length is returned.
  EXPECT_EQ(LoadString(m, 61714, reinterpret_cast<char*>(&direct), 0), 42);
  EXPECT_STREQ(direct, "Please enter an integer between %1 and %2.");
}

TEST(Resources, ToolbarRecordHasTheDocumentedLayout) {
  HINSTANCE m = Module(4);
  AddToolbarResource(4524, 16, 15, {57643, 57635, 0, 57634}, m);
  // Written by hand from the layout: version, width, height, count, ids.
  std::vector<BYTE> expect;
  for (unsigned v : {1u, 16u, 15u, 4u, 57643u, 57635u, 0u, 57634u}) Put16(expect, v);
  const std::vector<BYTE>* bytes = FindResourceBytes(RT_TOOLBAR, 4524, m);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(*bytes, expect);
  ToolbarResource tb;
  ASSERT_TRUE(LoadToolbarResource(4524, &tb, m));
  EXPECT_EQ(tb.width, 16);
  EXPECT_EQ(tb.height, 15);
  EXPECT_EQ(tb.ids, (std::vector<WORD>{57643, 57635, 0, 57634}));
}

TEST(Resources, MalformedToolbarRecordsAreRefused) {
  std::vector<BYTE> good;
  for (unsigned v : {1u, 16u, 15u, 2u, 100u, 101u}) Put16(good, v);
  // The good record is 12 bytes: four header words and two ids. Lengths 7, 10 and 11 end inside
  // the header, after the first id and inside the second.
  struct Case {
    const char* name;
    size_t size;
  } cases[] = {{"empty", 0}, {"header cut", 7}, {"ids cut", 10}, {"one byte short", 11}};
  for (const Case& c : cases) {
    ToolbarResource tb;
    EXPECT_FALSE(ParseToolbarResource(good.data(), c.size, &tb)) << c.name;
  }
  std::vector<BYTE> huge = good;
  // Bytes 6 and 7 hold the count, so the record now claims 8 + 65535 * 2 = 131078 bytes. The
  // parser has to check the count against the size it was given.
  huge[6] = 0xFF;
  huge[7] = 0xFF;  // 65535 ids in 12 bytes
  ToolbarResource tb;
  EXPECT_FALSE(ParseToolbarResource(huge.data(), huge.size(), &tb));
  EXPECT_TRUE(ParseToolbarResource(good.data(), good.size(), &tb));
}

TEST(Resources, BitmapsLoadWithTheirPixels) {
  HINSTANCE m = Module(5);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 128, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
  AddBitmapResource(130, Bmp24(3, 2, {red, green, blue, white, red, green}), m);
  // Without the file header the record starts at the info header; the loader has to accept both
  // forms.
  AddBitmapResource(131, Bmp24(3, 2, {blue, blue, blue, red, red, red}, false), m);
  for (int id : {130, 131}) {
    HBITMAP bmp = LoadBitmap(m, MAKEINTRESOURCE(id));
    ASSERT_NE(bmp, nullptr) << id;
    BITMAP info;
    GetObject(bmp, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    if (id == 130) {
      EXPECT_EQ(GetPixel(dc, 0, 0), red);
      EXPECT_EQ(GetPixel(dc, 1, 0), green);
      EXPECT_EQ(GetPixel(dc, 2, 0), blue);
      EXPECT_EQ(GetPixel(dc, 0, 1), white);
    } else {
      EXPECT_EQ(GetPixel(dc, 0, 0), blue);
      EXPECT_EQ(GetPixel(dc, 2, 1), red);
    }
    // A bitmap must not be deleted while it is selected into a device context, so the old object
    // goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  EXPECT_EQ(LoadBitmap(m, MAKEINTRESOURCE(132)), nullptr);
}

TEST(Resources, MalformedBitmapsAreRefused) {
  const std::vector<BYTE> good = Bmp24(4, 4, std::vector<COLORREF>(16, RGB(1, 2, 3)));
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"pixels cut", std::vector<BYTE>(good.begin(), good.end() - 1)});
  cases.push_back({"header cut", std::vector<BYTE>(good.begin(), good.begin() + 30)});
  auto bad = [&](size_t at, BYTE value) {
    std::vector<BYTE> v = good;
    v[at] = value;
    return v;
  };
  // Byte 13 is the high byte of the little-endian pixel offset, which becomes 0x7F000036.
  cases.push_back({"pixel offset past the end", bad(13, 0x7F)});
  cases.push_back({"header size past the end", bad(14 + 1, 0x7F)});
  cases.push_back({"compressed", bad(14 + 16, 1)});
  cases.push_back({"bit count 7", bad(14 + 14, 7)});
  cases.push_back({"zero width", bad(14 + 4, 0)});
  cases.push_back({"two planes", bad(14 + 12, 2)});
  {
    // An 8-bit image whose colour table would run past the file.
    std::vector<BYTE> v = bad(14 + 14, 8);
    // The offset was 54, held in this byte alone, so clearing it gives zero. A full 8-bit table
    // takes 256 * 4 = 1024 bytes, while the whole file has 14 + 40 + 48 = 102.
    v[10] = 0;  // no pixel offset: the table follows the header
    cases.push_back({"colour table past the end", v});
  }
  for (const Case& c : cases) EXPECT_EQ(CreateBitmapFromBmp(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
  HBITMAP ok = CreateBitmapFromBmp(good.data(), good.size());
  EXPECT_NE(ok, nullptr);
  DeleteObject(ok);
}

TEST(Resources, DialogUnitsFollowTheFontMetrics) {
  DialogBaseUnits base = GetDialogBaseUnitsOf("MS Sans Serif", 8);
  // An 8-point sans face at 96 DPI: letters about 5-7 pixels wide, lines 12-16 high.
  EXPECT_GE(base.cx, 5);
  EXPECT_LE(base.cx, 7);
  EXPECT_GE(base.cy, 12);
  EXPECT_LE(base.cy, 16);
  DialogBaseUnits larger = GetDialogBaseUnitsOf("MS Sans Serif", 12);
  EXPECT_GT(larger.cx, base.cx);
  EXPECT_GT(larger.cy, base.cy);

  // Halves round up: 147 * 6 / 4 = 220.5 gives 221 and 4 * 13 / 8 = 6.5 gives 7, while 7 * 13 / 8
  // = 11.375 gives 11.
  struct Case {
    RECT dlu;
    DialogBaseUnits base;
    RECT px;
  } cases[] = {
      {{0, 0, 147, 161}, {6, 13}, {0, 0, 221, 262}},  // x * 6 / 4, y * 13 / 8, rounded
      {{2, 4, 45, 14}, {6, 13}, {3, 7, 68, 23}},
      {{7, 7, 57, 21}, {5, 13}, {9, 11, 71, 34}},
  };
  for (const Case& c : cases) {
    RECT r = DialogUnitsToPixels(c.dlu, c.base);
    EXPECT_EQ(r.left, c.px.left);
    EXPECT_EQ(r.top, c.px.top);
    EXPECT_EQ(r.right, c.px.right);
    EXPECT_EQ(r.bottom, c.px.bottom);
  }
}

TEST(Resources, RecordsComeBackThroughLockResource) {
  HINSTANCE m = Module(6);
  MenuTemplate menu;
  menu.items = {MenuPopup("&File", {MenuCommand(0xE100, "&New\tCtrl+N"), MenuSeparator(),
                                     MenuCommand(0xE141, "E&xit")})};
  AddMenuResource(128, menu, m);
  AddAcceleratorResource(128, {{FVIRTKEY | FCONTROL, 'N', 0xE100}}, m);
  HRSRC r = FindResource(m, MAKEINTRESOURCE(128), RT_MENU);
  ASSERT_NE(r, nullptr);
  // For a menu the locked pointer leads to a MenuTemplate object, not to raw bytes as it does for
  // RT_BITMAP.
  const auto* loaded = static_cast<const MenuTemplate*>(LockResource(LoadResource(m, r)));
  ASSERT_EQ(loaded->items.size(), 1u);
  EXPECT_EQ(loaded->items[0].flags & MF_POPUP, MF_POPUP);
  ASSERT_EQ(loaded->items[0].items.size(), 3u);
  EXPECT_EQ(loaded->items[0].items[1].flags, MF_SEPARATOR);
  EXPECT_EQ(loaded->items[0].items[2].id, 0xE141u);
  const AcceleratorTemplate* accel = FindAcceleratorTemplate(128, m);
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(accel->entries[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(accel->entries[0].cmd, 0xE100);
}

}  // namespace
