// The catalogues against the lists they were typed from, and the entity
// walk called directly with the bounds a caller may give it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/EntityCatalogue.h"
#include "comm/VarnetString.h"

namespace {

// What one catalogue entity must look like. The place of a shape in its list is the entity number,
// so moving a line changes which number it describes.
struct EntityShape {
  const char* name;  // nullptr: not named
  size_t parameters;
};

// Compares a catalogue with a list entry by entry. The size check must be fatal, since the loop
// indexes the catalogue by the length of the list; a fatal failure leaves only this helper, not
// the test that called it.
void ExpectShape(std::span<const CatalogueEntity> catalogue, const std::vector<EntityShape>& shape) {
  ASSERT_EQ(catalogue.size(), shape.size());
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i].name == nullptr) {
      // An unnamed entity must hold a null pointer, not an empty text. Descriptors follow the
      // opposite rule: an unnamed one holds "" and its name is never null.
      EXPECT_EQ(catalogue[i].name, nullptr) << "entity " << i;
    } else {
      ASSERT_NE(catalogue[i].name, nullptr) << "entity " << i;
      EXPECT_STREQ(catalogue[i].name, shape[i].name) << "entity " << i;
    }
    EXPECT_EQ(catalogue[i].parameters.size(), shape[i].parameters) << "entity " << i;
  }
}

// Entities are chosen by number, so the order counts as much as the names: 18 entities, 0 to 17,
// with the unnamed one last. Entity 0 has 16 parameters, so its highest parameter number is 15.
TEST(EntityCatalogue, StatusEntitiesAndParameterCounts) {
  ExpectShape(StatusCatalogue(), {{"Physical box status", 16},
                                  {"Physical channel status", 5},
                                  {"Communications port status", 5},
                                  {"Presets status", 1},
                                  {"PE Cell status", 7},
                                  {"Motion status", 2},
                                  {"IR status", 1},
                                  {"Buttons status", 1},
                                  {"Tasks status", 1},
                                  {"Events status", 1},
                                  {"Sliders status", 1},
                                  {"KeySwitch status", 1},
                                  {"Auxiliary Input status", 1},
                                  {"DMX status", 1},
                                  {"Battery status", 4},
                                  {"Load Current Test", 2},
                                  {"Track Length-Position", 3},
                                  {nullptr, 2}});
}

// The parameter catalogue is numbered separately and is shorter, 0 to 15 with two unnamed entities
// at the end. The same entity number can have different counts in the two: entity 7 has one status
// parameter but two here.
TEST(EntityCatalogue, ParameterEntitiesAndParameterCounts) {
  ExpectShape(ParameterCatalogue(), {{"Physical box parameter", 41},
                                     {"Physical channel parameter", 20},
                                     {"Communications port parameter", 8},
                                     {"Presets parameter", 4},
                                     {"PE Cell parameter", 3},
                                     {"Motion parameter", 7},
                                     {"IR parameter", 1},
                                     {"Buttons parameter", 2},
                                     {"Tasks parameter", 1},
                                     {"Events parameter", 1},
                                     {"Sliders parameter", 1},
                                     {"KeySwitch parameter", 1},
                                     {"Auxiliary Input parameter", 1},
                                     {"DMX parameter", 1},
                                     {nullptr, 1},
                                     {nullptr, 1}});
}

// A spot check of one descriptor, found by catalogue, entity number and parameter number. The
// record size is in bytes: port error status has eleven 4-byte and two 2-byte fields, which makes
// 48.
struct DescriptorCase {
  bool status;
  int entity;
  int parameter;
  const char* name;
  int fields;
  int recordSize;
  const char* lastField;  // nullptr when there are no fields
};

// Samples descriptors from both catalogues, among them named ones without fields, such as "Who has
// device", and unnamed ones, whose name is "".
TEST(EntityCatalogue, DescriptorsMatchTheirRecords) {
  const DescriptorCase cases[] = {
      {true, 0, 0, "Circuit breakers", 1, 1, "State"},
      {true, 0, 8, "Who has device", 0, 0, nullptr},
      {true, 0, 15, "Device presence, reply", 2, 4, "Reserved"},
      {true, 1, 1, "Current Level", 2, 2, "Target Level"},
      {true, 2, 1, "Port error status", 13, 48, "Last DMX Error"},
      {true, 2, 4, "Port type, speed, timing", 5, 10, "Retries delay(ms)"},
      {true, 3, 0, "", 0, 0, nullptr},
      {true, 4, 2, "Raw Light Level, Uniltered", 1, 3, "Level"},
      {true, 16, 2, "Track Fixture Position", 1, 2, "Position Scaled"},
      {true, 17, 0, "Temperature", 1, 2, "1/4 deg"},
      {false, 0, 2, "", 0, 0, nullptr},
      {false, 0, 5, "PE Startup", 16, 25, "Signon Enable"},
      {false, 0, 8, "Time", 1, 7, "Time"},
      {false, 0, 31, "Get Model", 0, 0, nullptr},
      {false, 0, 32, "Dimmer Engineering", 6, 7, "Duty"},
      {false, 0, 40, "Device Presence", 3, 4, "Flags"},
      {false, 1, 4, "Logical volatile join (Rmask) for a channel", 1, 2, "Join"},
      {false, 1, 13, "Lamp Type", 0, 0, nullptr},
      {false, 1, 19, "Emergency Sensor Assignment", 1, 2, "Sensor"},
      {false, 2, 2, "Filter", 2, 2, "Length"},
      {false, 2, 7, "Default Comm Port", 1, 1, "Port"},
      {false, 4, 0, "PE Cell Preset", 5, 9, "PE Delay"},
      {false, 4, 1, "PE Preset Function", 15, 26, "PE status"},
      {false, 5, 1, "Motion Action", 12, 18, "Status"},
      {false, 5, 6, "Motion Time Out", 0, 0, nullptr},
      {false, 7, 1, "Switch Function", 11, 17, "Options"},
      {false, 15, 0, "", 0, 0, nullptr},
  };
  for (const DescriptorCase& c : cases) {
    const auto catalogue = c.status ? StatusCatalogue() : ParameterCatalogue();
    // The indices are not checked here, so each case must stay within the counts the two shape
    // tests expect.
    const CatalogueParameter& d =
        catalogue[static_cast<size_t>(c.entity)].parameters[static_cast<size_t>(c.parameter)];
    SCOPED_TRACE(std::to_string(c.entity) + "/" + std::to_string(c.parameter));
    EXPECT_STREQ(d.name, c.name);
    EXPECT_EQ(d.FieldCount(), c.fields);
    EXPECT_EQ(d.RecordSize(), c.recordSize);
    // With no fields the index below would be -1, so such cases carry a null last field and skip
    // the comparison.
    if (c.lastField != nullptr) {
      EXPECT_STREQ(d.fields[c.fields - 1].name, c.lastField);
    }
  }
}

// Goes through every descriptor of both catalogues, so a new entry is held to these limits without
// being listed here.
TEST(EntityCatalogue, EveryDescriptorFitsTheFieldRows) {
  for (auto catalogue : {StatusCatalogue(), ParameterCatalogue()})
    for (const CatalogueEntity& entity : catalogue)
      for (const CatalogueParameter& parameter : entity.parameters) {
        ASSERT_NE(parameter.name, nullptr);
        // The breakdown puts the first field in row 9, so 18 fields end at row 26, well before the
        // data string in row 38.
        EXPECT_LE(parameter.FieldCount(), 18) << parameter.name;
        for (int i = 0; i < parameter.FieldCount(); ++i) {
          EXPECT_GE(parameter.fields[i].width, 1) << parameter.name;
          // Seven bytes is the width of the single "Time" field, whose record is 7 bytes long.
          EXPECT_LE(parameter.fields[i].width, 7) << parameter.name;
        }
      }
}

// ---- the entity walk called directly ----

std::string Value(const VarnetFieldTable& t, int row, int column = 0) {
  // The table is indexed by column first, then row; a column holds the values of one record.
  // Returning std::string makes the checks compare text.
  return t.values[static_cast<size_t>(column)][static_cast<size_t>(row)];
}
std::string Label(const VarnetFieldTable& t, int row) {
  return t.labels[static_cast<size_t>(row)];
}

TEST(DecodeDataFields, StartsAtTheGivenRowAndStaysInTheTable) {
  // Port error status with two records; a first row of 30 leaves room for
  // the header and six fields (rows 34 to 39).
  std::vector<BYTE> e(112, 0);
  // Bytes 0 and 1 are the entity and parameter, bytes 2-3 the first index and 4-5 the last, high
  // byte first. Here that is entity 2, parameter 1, indices 0 to 1.
  e[0] = 2;
  e[1] = 1;
  e[5] = 1;
  // Records start at byte 6. Offset 3 is the low byte of the first 4-byte field, and the second
  // record follows 48 bytes later, at byte 54.
  e[6 + 3] = 42;
  e[6 + 48 + 3] = 43;
  VarnetFieldTable table;
  // Rows 30 to 33 take entity, parameter, first and last index. Thirteen fields from row 34 would
  // reach row 46, so the walk has to stop at the table's end, row 39.
  CVarnetString::DecodeDataFields(table, 30, e.data(), true, true, true, static_cast<int>(e.size()));
  EXPECT_EQ(Label(table, 30), "data SOP");
  EXPECT_EQ(Value(table, 30), "Communications port status");
  EXPECT_EQ(Label(table, 34), "Overrun errors");
  EXPECT_EQ(Value(table, 34), "42");
  EXPECT_EQ(Value(table, 34, 1), "43");
  EXPECT_EQ(Label(table, 39), "D2 size byte errors");
  // Nothing may be written above the given first row.
  for (int row = 0; row < 30; ++row) EXPECT_EQ(Label(table, row), "") << row;
}

TEST(DecodeDataFields, DataLengthBoundsEveryRead) {
  struct Case {
    int dataLength;
    const char* entity;
    const char* parameter;
    const char* min;
    const char* max;
    const char* first;
    const char* second;  // last - first = 1 asks for a second record once last is known
  } cases[] = {
      {0, "??", "??", "??", "??", nullptr, ""},
      {1, "??", "??", "??", "??", nullptr, ""},
      {2, "Physical channel status", "Current preset", "??", "??", "??", ""},
      {4, "Physical channel status", "Current preset", "7", "??", "??", ""},
      {7, "Physical channel status", "Current preset", "7", "8", "??", "??"},
      {8, "Physical channel status", "Current preset", "7", "8", "513", "??"},
      {10, "Physical channel status", "Current preset", "7", "8", "513", "61166"},
  };
  const BYTE e[] = {1, 0, 0, 7, 0, 8, 0x02, 0x01, 0xEE, 0xEE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataLength);
    VarnetFieldTable table;
    CVarnetString::DecodeDataFields(table, 5, e, true, true, true, c.dataLength);
    EXPECT_EQ(Value(table, 5), c.entity);
    EXPECT_EQ(Value(table, 6), c.parameter);
    EXPECT_EQ(Value(table, 7), c.min);
    EXPECT_EQ(Value(table, 8), c.max);
    EXPECT_EQ(Label(table, 9), c.first != nullptr ? "Preset" : "");
    EXPECT_EQ(Value(table, 9), c.first != nullptr ? c.first : "");
    EXPECT_EQ(Value(table, 9, 1), c.second);
  }
}

// ---- the breakdown as the pages see it ----

TEST(FieldBreakdown, DecodingAgainLeavesNoRowsOfTheLastPacket) {
  // The filler makes every field non-zero: four bytes of 0x11 read as 286331153. The head asks for
  // two port error records, which fill rows 9 to 21 in two columns.
  std::vector<BYTE> big(128, 0x11);
  const BYTE head[] = {0xAC, 31, 0x83, 0xD6, 0, 1, 0xCF, 0, 3, 0, 2, 1, 0, 0, 0, 1};
  std::memcpy(big.data(), head, sizeof head);
  std::vector<BYTE> small(128, 0);
  const BYTE smallHead[] = {0xAC, 2, 0x80, 0xD6, 0, 1, 0xCF, 0, 3, 0x01};
  std::memcpy(small.data(), smallHead, sizeof smallHead);

  CVarnetString decoder;
  char out[kFieldTextSize];
  decoder.Decode(big.data(), out, sizeof out, CVarnetString::kMessage);
  // These two checks are fatal because the rest proves nothing unless the first packet really
  // filled the late rows and the second column.
  ASSERT_EQ(decoder.GetRowLabelText(21).str(), "Last DMX Error");
  ASSERT_EQ(decoder.GetRowValueText(9, 1).str(), "286331153");
  decoder.Decode(small.data(), out, sizeof out, CVarnetString::kMessage);
  // Row 4 is left out, as the second packet writes its own text there.
  for (int row = 5; row < kFieldRows; ++row) {
    EXPECT_EQ(decoder.GetRowLabelText(row).str(), "") << row;
    for (int column = 0; column < kFieldValueColumns; ++column)
      EXPECT_EQ(decoder.GetRowValueText(row, column).str(), "") << row << "/" << column;
  }
}

TEST(FieldBreakdown, OnlyVarnet2PacketsAreBrokenDown) {
  // Apart from the start byte this is a well-formed 0x81 reply, so only that byte can keep the
  // table empty.
  for (BYTE start : {BYTE{0x1C}, BYTE{0x5C}, BYTE{0xAB}, BYTE{0x00}}) {
    std::vector<BYTE> p(128, 0);
    const BYTE head[] = {start, 4, 0x81, 0xD6, 0, 1, 0xCF, 0, 3, 0x01, 0x00};
    std::memcpy(p.data(), head, sizeof head);
    VarnetFieldTable table;
    CVarnetString::DecodePhysical(table, p.data());
    for (int row = 0; row < kFieldRows; ++row) {
      EXPECT_EQ(Label(table, row), "") << int{start} << " row " << row;
      EXPECT_EQ(Value(table, row), "") << int{start} << " row " << row;
    }
  }
  VarnetFieldTable table;
  // A null packet is accepted and leaves the table empty.
  CVarnetString::DecodePhysical(table, nullptr);
  EXPECT_EQ(Value(table, 4), "");
}

// A length byte outside 2..31 reaches the breakdown only when it is called
// directly; it then reads as 2 or 31 and stays inside the 128 bytes.
TEST(FieldBreakdown, LengthByteOutsideTheRangeIsHeldToIt) {
  std::vector<BYTE> p(128, 0xFF);
  // Length byte 200 would mean 804 bytes. Held to 31 it gives 128, and the second record ends at
  // byte 111 with 0xFFFF, or 65535.
  const BYTE head[] = {0xAC, 200, 0x83, 0xD6, 0, 1, 0xCF, 0, 3, 0, 2, 1, 0, 0, 0, 1};
  std::memcpy(p.data(), head, sizeof head);
  VarnetFieldTable table;
  CVarnetString::DecodePhysical(table, p.data());
  EXPECT_EQ(Label(table, 21), "Last DMX Error");
  EXPECT_EQ(Value(table, 21, 1), "65535");

  p[1] = 0;
  p[2] = 0x90;
  VarnetFieldTable shortTable;
  CVarnetString::DecodePhysical(shortTable, p.data());
  EXPECT_EQ(Value(shortTable, 29), "??");
}

}  // namespace
