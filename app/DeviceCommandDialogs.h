// The device-configuration dialogs that the application's device commands
// open: the firmware update of one device and of a range of devices, the
// pass-filter and translation settings, the temporary port filter and the
// device model (serial number) dialog. The commands decide when each runs and
// what becomes of its result; the dialogs themselves live with the device
// configuration and are reached through the one installed implementation.
// Without one these commands open nothing.
#pragma once

#include <memory>

#include "platform/base/String.h"
#include "project/DeviceInfo.h"
#include "project/SelObj.h"

class CDevicePacketSink;
class CPCFile;
class CWnd;

// What the range firmware update presets on its sheet and reads back on OK.
struct FirmwareRangeRequest {
  int firstBox = 0;
  int lastBox = 0;
  int deviceCode = 0;
  int forceVarnet1 = 0;
  int retries = 0;
  // The firmware file (kind 2) whose text is the path of the file to load;
  // owned by the command.
  CPCFile* file = nullptr;
  CString reportFile;
  int reportFlags = 0;
};

class IDeviceCommandDialogs {
 public:
  virtual ~IDeviceCommandDialogs() = default;
  // The single-device firmware dialog preset with the device and its
  // identity; on OK the firmware file it loaded, null when cancelled.
  virtual std::unique_ptr<CPCFile> RunFirmwareSingle(CWnd* parent, int deviceCode, int box,
                                                     const CDeviceInfo& identity) = 0;
  // The "FW Update" sheet over the request; true on OK (the request then
  // holds what the user chose).
  virtual bool RunFirmwareRange(CWnd* parent, FirmwareRangeRequest* request) = 0;
  // The pass-filter and the translation settings of the selection's device.
  virtual void EditPassFilters(CWnd* parent, const CSelObj& selection, UINT command) = 0;
  virtual void EditTranslation(CWnd* parent, const CSelObj& selection, UINT command) = 0;
  // "Dynamic Port Transmission Filter Setting" for the selection's device, modal.
  virtual void RunTemporaryPassFilter(CWnd* parent, const CSelObj& selection) = 0;
  // The "Device Model Settings" dialog for the device, made and then run
  // modally; the application hands it received packets in between.
  virtual std::unique_ptr<CDevicePacketSink> CreateSerialNumberDialog(CWnd* parent, int deviceCode, int box) = 0;
  virtual void RunSerialNumberDialog(CDevicePacketSink* dialog) = 0;
};

// Installs the dialogs (null: none); returns the previous ones.
IDeviceCommandDialogs* SetDeviceCommandDialogs(IDeviceCommandDialogs* dialogs);
IDeviceCommandDialogs* GetDeviceCommandDialogs();
