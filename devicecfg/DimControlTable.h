// A control table maps the controls of one settings page to the data bytes
// of one device parameter: per row the control, its kind, the byte position
// and width of its value, a combo box's item list and the value's range.
#pragma once

enum DimControlKind : int { kDimControlIgnored = 0, kDimControlSpin = 3, kDimControlCombo = 6, kDimControlCheck = 7 };

struct DimComboItem {
  char text[36];
  int data;
};

struct DimComboList {
  int count;
  const DimComboItem* items;
};

struct DimControlEntry {
  int id;        // a spin (whose buddy edit shows the number), a combo box or a check box
  int kind;      // DimControlKind
  int position;  // the value's first byte in the parameter data
  int count;     // the value's bytes, 1..3, big-endian
  const DimComboList* list;  // a combo box's items; null: "Action 0" .. "Action <minimum>"
  int minimum;
  int maximum;
};

struct DimControlTable {
  int count;
  const DimControlEntry* rows;
};
