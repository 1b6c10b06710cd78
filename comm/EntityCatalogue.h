// The entities of a device and the parameters each one has, as two data
// tables: the status catalogue (device-status messages) and the parameter
// catalogue (entity-parameter messages). A parameter's value is a record of
// named big-endian fields.
#pragma once

#include <span>

constexpr int kMaxCatalogueFields = 20;

struct CatalogueField {
  const char* name;
  int width;  // bytes: 0 is not shown, 1 to 4 are decoded, wider ones are listed without a value
};

struct CatalogueParameter {
  const char* name;  // "" for a descriptor without a name
  CatalogueField fields[kMaxCatalogueFields];

  // The fields run up to the first one without a name.
  constexpr int FieldCount() const {
    int count = 0;
    while (count < kMaxCatalogueFields && fields[count].name != nullptr) ++count;
    return count;
  }
  constexpr int RecordSize() const {
    int size = 0;
    for (int i = 0; i < FieldCount(); ++i) size += fields[i].width;
    return size;
  }
};

struct CatalogueEntity {
  const char* name;  // nullptr where the catalogue names no such entity
  std::span<const CatalogueParameter> parameters;
};

// Indexed by entity number, then by parameter number.
std::span<const CatalogueEntity> StatusCatalogue();
std::span<const CatalogueEntity> ParameterCatalogue();
