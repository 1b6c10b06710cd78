// The control tables of the sensor and button pages: which control shows
// which bytes of the parameter, with the label each control carries.
#pragma once

#include "devicecfg/DimControlTable.h"

// The parameter a table page shows: entity, parameter and its data bytes.
struct DimTablePage {
  const char* caption;
  int entity;
  int parameter;
  int dataBytes;
  const DimControlTable* table;
  const char* const* labels;  // one per table row
  const char* instanceLabel;  // the instance spin's label; null: no instance (index 0)
};

// Motion (entity 5), PE functions (entity 4) and buttons (entity 7), each
// parameter 1 of an instance 1..8; and the PE start-up block (entity 0,
// parameter 5).
extern const DimTablePage kDimMotionPage;
extern const DimTablePage kDimPEFunctionPage;
extern const DimTablePage kDimButtonPage;
extern const DimTablePage kDimPEEngineeringPage;
