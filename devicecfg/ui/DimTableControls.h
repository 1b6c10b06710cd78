// The table-driven control operations of the sensor and button pages: the
// controls set up from a control table, filled from a parameter reply and
// read back into a parameter record, and a reply's decoded fields listed.
#pragma once

#include "devicecfg/DimControlTable.h"
#include "platform/base/Types.h"

class CDialog;
class CListCtrl;
struct EntityParameterRecord;

// Spin ranges (held to what the value's bytes can carry) and combo items.
void InitTableControls(CDialog* page, const DimControlTable* table);
// Each control takes its value from the reply's data at the row's byte
// position (reply byte 16 on), the layout GetControlsIntoParameter writes,
// so a read followed by a write sends back exactly what was read. Values
// whose bytes are not inside the reply are left alone. A combo value that is
// none of its items' gets an item of its own, so it is kept. Returns false.
bool SetControlsFromReply(CDialog* page, const DimControlTable* table, const BYTE* packet);
// The controls' values into the record's data at their positions; the data
// length becomes the sum of the rows' widths. False without a record or data.
bool GetControlsIntoParameter(CDialog* page, const DimControlTable* table, EntityParameterRecord* record);
// The reply's decoded fields, one row each ("Field", value). Returns false.
bool FillFieldList(CListCtrl* list, const BYTE* packet);
