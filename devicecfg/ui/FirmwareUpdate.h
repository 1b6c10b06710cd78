// The application's two firmware commands: update one device, or every
// device of one type within a range of boxes. Each runs its dialog and, after
// OK, hands the loaded download image to the transfer queue, which keeps its
// own copy; the dialogs themselves send nothing.
#pragma once

#include "platform/base/String.h"

class CD2FTransferStack;
class CDeviceInfo;
class CFFile;
class CWnd;

// The name of the range report when the sheet names no file; it goes into
// the packet-log folder (Options/LogFilePath).
constexpr const char* kDefaultFirmwareReportName = "Kestrune FW Report.txt";

// "Update Device Firmware" for the target (a project device's identity).
// After OK the image is queued as a firmware write of the board chosen, in
// mode bit 0 of the firmware options; a touch panel (code 207) gets the
// loader image first (mode 0) when one is given. True when the write was
// queued; false on Cancel, without a queue, or when the queue refused.
bool RunFirmwareUpdateSingle(CD2FTransferStack* queue, const CDeviceInfo& target, const CFFile* panelLoader,
                             CWnd* parent = nullptr);

// "FW Update": the sheet is filled from the profile section "Search", and
// after OK the values go back there and a range update of the sheet's image
// over the chosen boxes is queued, reporting into the sheet's report file
// (or the default report in the packet-log folder). True when queued.
bool RunFirmwareUpdateRange(CD2FTransferStack* queue, CWnd* parent = nullptr);

// The report file a range update writes to for the sheet's choice.
CString FirmwareReportPath(const CString& chosen);
