// The texts with which the IR device reports the outcome of a command, by
// the status byte of its acknowledgement.

#include "panelcontent/ir/IRStatusText.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. The texts are string literals, so a pointer handed out from here stays
// valid for the whole run and must not be freed. The codes have gaps, after 3, 67, 140, 172, 192
// and 211, so a row's position says nothing about its code and the look-up has to search.
struct StatusRow {
  // Must rise strictly from row to row: the binary search can miss a row that is out of order, and
  // of two rows with the same code only the first would be found. A code above 255 could not be
  // matched, because the look-up cuts the status to one byte.
  int code;
  const char* text;
};

// Sorted by code. The texts are the device's own, spelling included.
constexpr StatusRow kStatusTexts[] = {
    {1, "Subopcode not supported for the IR configure instruction."},
    {2, "Don't use configure instruction to trigger a Database play - this has a separate instruction."},
    {3, "Either no valid IR vector, or workStatus is FALSE (ie. No 'Listen to me' setup command received)."},
    {32, "TX error: Generic TX error."},
    {33, "TX error: Component not found in the database."},
    {34, "TX error: Operation not found in the database."},
    {35, "TX error: The number of transmissions that can be triggered at any time is limited to the number of engines, 4."},
    {36, "TX error: Read error for component read operation."},
    {37, "TX error: Read error for sequence read operation."},
    {38, "TX error: Sequence size exceeds the available buffer size (490 words)."},
    {39, "TX error: Sequence contains no data (base and repeat sequences have 0 length)."},
    {40, "TX error: RC5 (0x5000 style sequence) has a base sequence length that is not 0 (must be 0)."},
    {41, "TX error: RC5 (0x5000 style sequence) has a repeat sequence length that is not 1 (must be 1)."},
    {42, "TX error: RC5 (0x5000 style sequence) has a system identifier (first repeat sequence word) that is not between 0 and 31 (inclusive)."},
    {43, "TX error: RC5 (0x5000 style sequence) has a command identifier (second repeat sequence word) that is not between 0 and 127 (inclusive)."},
    {44, "TX error: RC5X (0x5001 style sequence) has a base sequence length that is not 0 (must be 0)."},
    {45, "TX error: RC5X (0x5001 style sequence) has a repeat sequence length that is not 2 (must be 2)."},
    {46, "TX error: RC5X (0x5001 style sequence) has a system identifier (first repeat sequence word) that is not between 0 and 31 (inclusive)."},
    {47, "TX error: RC5X (0x5001 style sequence) has a command identifier (second repeat sequence word) that is not between 0 and 127 (inclusive)."},
    {48, "TX error: RC5X (0x5001 style sequence) has a data identifier (third repeat sequence word) that is not between 0 and 63 (inclusive)."},
    {49, "TX error: RC6 (0x6000 style sequence) has a base sequence length that is not 0 (must be 0)."},
    {50, "TX error: RC6 (0x6000 style sequence) has a repeat sequence length that is not 1 (must be 1)."},
    {51, "TX error: RC6 (0x6000 style sequence) has a system identifier (first repeat sequence word) that is not between 0 and 255 (inclusive)."},
    {52, "TX error: RC6 (0x6000 style sequence) has a command identifier (second repeat sequence word) that is not between 0 and 255 (inclusive)."},
    {53, "TX error: Sequence style is not one of the supported types (ie. 0x0000, 0x5000, 0x5001, 0x6000)."},
    {54, "TX status: Channel is in use, transmission has been postponed (should not be returned as a status, status only returned once transmission has been attempted)."},
    {55, "TX error: Invalid channel specified for operation."},
    {56, "TX error: Insuffient number of RAM buffers remaining for the requested operation (too many things are going on at once)."},
    {57, "TX error: The specified operation uses a carrier frequency that exceeds the maximum supported (500KHz)."},
    {58, "TX error: The specified operation uses a carrier frequency that is below the minimum supported (10KHz)."},
    {59, "TX error: The specified carrier cannot be used with this hardware (should never occur for production systems)."},
    {60, "TX error: A descrepancy between the size in the database record, and the base/repeat sequence lengths - fault in assembly of database."},
    {61, "TX error: Dataset file does not exist."},
    {62, "TX error: Database file checksum error."},
    {63, "TX error: Database file does not exist (ie. no .qds exists)."},
    {64, "TX error: Component does not have a model associated with it."},
    {65, "TX error: Revision number of the .qds file is not supported by the IR TX parser."},
    {66, "TX error: Unexpected end of file when reading from the dataset file."},
    {67, "TX error: The resident dataset file does not contain a IR database structure."},
    {128, "Learn error: Generic learn error."},
    {129, "Learn error: Cannot demodulate RC5/RC5X/RC6 learnt codes properly (part of detecting RC5/RC5X/RC6 codes, will ultimately fall back to style 0x0000)"},
    {130, "Learn error: Cannot demodulate RC5/RC5X/RC6 learnt codes properly (part of detecting RC5/RC5X/RC6 codes, will ultimately fall back to style 0x0000)"},
    {131, "Learn error: Cannot decode Manchester coding in RC5/RC5X/RC6 learnt codes properly (part of detecting RC5/RC5X/RC6 codes, will ultimately fall back to style 0x0000)"},
    {132, "Learn error: Cannot match RC5/RC5X/RC6 template to learnt code (part of detecting RC5/RC5X/RC6 codes, will ultimately fall back to style 0x0000)"},
    {133, "Learn error: No signal detected within set time period."},
    {134, "Learn error: Carrier out of range for that expected for RC5/RC5X/RC6 learnt codes. (part of detecting RC5/RC5X/RC6 codes, will ultimately fall back to style 0x0000)"},
    {135, "Learn error: Carrier period varies significantly across the sample of those that were specifically measured."},
    {136, "Learn error: Learnt sequence fills the entire available buffer size (490 words) and may have over-run."},
    {137, "Learn error: Learn command received whilst device not in Learn mode."},
    {138, "Learn error: Already learning."},
    {139, "Learn error: No base or repeat codes contained in learnt sequence."},
    {140, "Learn error: Insuffient number of RAM buffers remaining for the requested operation (too many things are going on at once)."},
    {160, "Learn (Dual Compare) error: Decoded record styles differ between the two samples."},
    {161, "Learn (Dual Compare) error: Carrier frequencies vary by a significant amount between the two samples."},
    {162, "Learn (Dual Compare) error: Base lengths differ between the two samples."},
    {163, "Learn (Dual Compare) error: Repeat lengths differ between the two samples."},
    {164, "Learn (Dual Compare) error: Decided record style of the second sample is not supported."},
    {165, "Learn (Dual Compare) error: Two samples (of 0x0000 sequence) differ by a significant amount."},
    {166, "Learn (Dual Compare) error: Difference with System Identifier for both RC5 (0x5000) samples."},
    {167, "Learn (Dual Compare) error: Difference with Command Identifier for both RC5 (0x5000) samples."},
    {168, "Learn (Dual Compare) error: Difference with System Identifier for both RC5X (0x5001) samples."},
    {169, "Learn (Dual Compare) error: Difference with Command Identifier for both RC5X (0x5001) samples."},
    {170, "Learn (Dual Compare) error: Difference with Data Identifier for both RC5X (0x5001) samples."},
    {171, "Learn (Dual Compare) error: Difference with System Identifier for both RC6 (0x6000) samples."},
    {172, "Learn (Dual Compare) error: Difference with Command Identifier for both RC6 (0x6000) samples."},
    {192, "Switch error: Generic switch error."},
    {208, "Buffer error: Generic buffer error."},
    {209, "Buffer error: There are only two buffers in EEPROM, buffer number needs to be either 0 or 1."},
    {210, "Buffer error: Buffer pointer in EEPROM must point to an area greater than the fixed common area of EEPROM, and less than the end of EEPROM space."},
    {211, "Buffer error: Buffer in EEPROM bigger than what can be loaded into RAM for use.  (buffer will also be exceeding available space in EEPROM)."},
    {224, "Diagnostic error: Generic diagnostic error."},
    {225, "Diagnostic error: Channel index not between 0 and 7 (inclusive) - corresponding to channel numbers 1A to 4B."},
    {226, "Diagnostic error: IR signal detected by the learner during a blank period for a loopback style test."},
    {227, "Diagnostic error: No TX signal detected by the learner during a loopback style test."},
    {228, "Diagnostic error: Partial TX signal detected by the learner during a loopback style test."},
    {229, "Diagnostic error: Loopback style test feedback frequency is too low (115KHz).  Bandwidth of IR emitters may be too low."},
    {230, "Diagnostic error: When performing circuit test, discovered that one or more signals fail entirely (see circuit test results in EEPROM)."},
    {231, "Diagnostic error: When performing circuit test, discovered that delay between a signal and another is unsatisfactory."},
    {232, "Diagnostic error: Primitive test attempted when not in Primitive test mode."},
    {233, "Diagnostic error: Circuit test attempted when not in Circuit test mode."},
    {234, "Diagnostic error: Found that channel 4 is interferring with learner during a 'Channel 4 interference with Learner' Test."},
};

}  // namespace

// Cuts the status to one byte, searches the sorted table for it and then checks that the row found
// is an exact hit. The result is not null for any input, so it can go straight to a %s.
const char* IRStatusText(int status) {
  // Higher bits of a wider value are dropped: 0x0185 becomes 0x85, which is 133, the text for no
  // signal within the set time. Negative values land in 0..255 as well: -1 becomes 255, which has
  // no row.
  const int code = status & 0xFF;
  // One past the last row. The search returns it when each code in the table is smaller than the
  // one sought, so it may be compared with but not read.
  const auto* end = std::end(kStatusTexts);
  // Finds the first row whose code is not less than the one sought, halving the range at each
  // step. The comparison takes a row on its left and a bare number on its right, because the value
  // sought is not itself a row. Seeking 33 gives row 33, seeking 4 gives row 32, and seeking 240
  // gives the end.
  const auto* row = std::lower_bound(std::begin(kStatusTexts), end, code,
                                     [](const StatusRow& r, int c) { return r.code < c; });
  // Both tests are needed, in this order. For 240 the search stops at the end, where reading a
  // code would run past the table. For 4 it stops at row 32, whose text would be wrong without the
  // comparison. Status 0 stops at row 1 and gets the fallback in the same way.
  return row != end && row->code == code ? row->text : "<No Details>";
}

// The number is masked here as well as in the look-up, so that number and text speak of the same
// byte: 0x0103 prints as code 3 with the text of row 3. A code without a row still shows its
// number, as in "Code 5 - <No Details>". The text goes in as an argument and not as the format, so
// a percent sign in a table text would print as it stands.
void FormatIRStatus(int status, CString& out) { out.Format("Code %d - %s", status & 0xFF, IRStatusText(status)); }

// Taken from the array's own size, so adding or removing a row needs no change here. It counts
// rows and is not the highest code, and the fallback text is not included: 3 + 36 + 13 + 13 + 1 +
// 4 + 11 = 81 for the present groups.
int IRStatusTextCount() { return static_cast<int>(std::size(kStatusTexts)); }
