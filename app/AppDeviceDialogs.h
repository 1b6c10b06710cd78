// Installs the device-configuration dialogs (firmware updates, pass filters,
// translation settings, the temporary port filter and the device model
// dialog) that the application's device commands open.
#pragma once

// Dialogs installed already are kept.
void InstallDeviceDialogs();
