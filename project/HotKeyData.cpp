/*
 * Holds the fixed table of commands that can have a hot key, the English texts its ids refer to,
 * and the conversion between two layouts of modifier bits. Rows are addressed by index:
 * FindCommand turns a command id into a row, and the getters read that row's fields. The tables
 * are constant, so an object carries no state of its own.
 */
#include "project/HotKeyData.h"

namespace {

struct HotKeyRow {
  int command;
  int nameId;
  int descriptionId;
  int valueNameId;
};

// Each row is the command id, then its name, description and value-name ids. All three must also
// appear in kTexts, or HotKeyDefaultText returns null for them.
constexpr HotKeyRow kHotKeyRows[] = {
    {32857, 246, 247, 248}, {32856, 273, 274, 275}, {32863, 249, 250, 251}, {32864, 252, 253, 254},
    {32865, 255, 256, 257}, {32858, 258, 259, 260}, {32859, 261, 262, 263}, {32860, 264, 265, 266},
    {32861, 267, 268, 269}, {32839, 276, 277, 278}, {32840, 279, 280, 281}, {32841, 282, 283, 284},
};
// Taken from the table, so a new row is counted without further change.
constexpr int kHotKeyRowCount = static_cast<int>(sizeof kHotKeyRows / sizeof kHotKeyRows[0]);

struct Text {
  UINT id;
  const char* text;
};

constexpr Text kTexts[] = {
    {246, "DMX Channel Assignment"},
    {247, "Opens the DMX channel assignment dialog"},
    {248, "DMXChanAssignment"},
    {249, "Hex View"},
    {250, "View flash file data as a hex and ASCII display"},
    {251, "ViewHex"},
    {252, "Graphics View"},
    {253, "View a graphic display of the flash file data, not all flash files can be viewed thsi way"},
    {254, "ViewGraph"},
    {255, "Text View"},
    {256, "Decode flash file data as text,  not all flash files can be displayed in the manner"},
    {257, "ViewText"},
    {258, "Zoom 1 times"},
    {259, "Zoom the graphics view to one time scaling"},
    {260, "ZoomX1"},
    {261, "Zoom 2 times"},
    {262, "Zoom the graphics view to two times scaling"},
    {263, "ZoomX2"},
    {264, "Zoom 3 times"},
    {265, "Zoom the graphics view to three times scaling"},
    {266, "ZoomX3"},
    {267, "Zoom 4 times"},
    {268, "Zoom the graphics view to 4 times scaling"},
    {269, "ZoomX4"},
    {273, "LCD Settings"},
    {274, "Configuration settings for the Touch Panel."},
    {275, "LCDSettings"},
    {276, "Insert a button"},
    {277, "Insert a button onto the selected page"},
    {278, "InsertButton"},
    {279, "Insert Text"},
    {280, "Insert a text widget onto the selected page"},
    {281, "InsText"},
    {282, "Insert a Slider"},
    {283, "Insert a slider widget onto the selected page"},
    {284, "InsertSlider"},
};

// The one bounds check behind the four getters; they turn its null into 0, so FindCommand's -1 may
// be passed straight to them.
const HotKeyRow* RowAt(int row) { return row >= 0 && row < kHotKeyRowCount ? &kHotKeyRows[row] : nullptr; }

}  // namespace

int CHotKeyData::GetCount() const { return kHotKeyRowCount; }

int CHotKeyData::GetCommand(int row) const {
  const HotKeyRow* r = RowAt(row);
  return r ? r->command : 0;
}

int CHotKeyData::GetNameId(int row) const {
  const HotKeyRow* r = RowAt(row);
  return r ? r->nameId : 0;
}

int CHotKeyData::GetDescriptionId(int row) const {
  const HotKeyRow* r = RowAt(row);
  return r ? r->descriptionId : 0;
}

int CHotKeyData::GetValueNameId(int row) const {
  const HotKeyRow* r = RowAt(row);
  return r ? r->valueNameId : 0;
}

int CHotKeyData::FindCommand(int command) const {
  for (int i = 0; i < kHotKeyRowCount; ++i)
    if (kHotKeyRows[i].command == command) return i;
  return -1;
}

// The text returned is a string literal, so it stays valid and must not be freed.
const char* HotKeyDefaultText(UINT id) {
  for (const Text& t : kTexts)
    if (t.id == id) return t.text;
  return nullptr;
}

// Shift and Alt trade places between the layouts while Control is 2 in both: flags 3 (Shift and
// Control) become modifiers 6.
void HotKeyToModifiers(int controlFlags, int* modifiers) {
  int m = 0;
  if (controlFlags & 1) m |= 4;  // Shift
  if (controlFlags & 2) m |= 2;  // Control
  if (controlFlags & 4) m |= 1;  // Alt
  // 8, the extended-key flag, names no modifier the user pressed.
  if (modifiers) *modifiers = m;
}

// Undoes the conversion above for Shift, Control and Alt, but bit 8 goes one way only: modifiers
// 12 (Windows and Shift) give flags 9, and converting 9 back gives 4, Shift alone.
void ModifiersToHotKey(int modifiers, int* controlFlags) {
  int f = 0;
  if (modifiers & 4) f |= 1;  // Shift
  if (modifiers & 2) f |= 2;  // Control
  if (modifiers & 1) f |= 4;  // Alt
  if (modifiers & 8) f |= 8;  // Windows key
  if (controlFlags) *controlFlags = f;
}
