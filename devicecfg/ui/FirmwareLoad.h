// Reading a firmware file into a firmware PC file, shared by the firmware
// dialogs: the image is built for the file's device, the given board and the
// file's firmware options, whichever way the dialog got to the path.
#pragma once

#include "mainwindow/pcfile/PCFile.h"

// The most a firmware image may hold.
constexpr DWORD kFirmwareMaxLength = 0x1000000;

// On success the image becomes the file's data, the shortened file name its
// flash name and the path its auxiliary text; otherwise the file is unchanged
// and refusal (when given) holds the message for the user: "Specified File
// Not Found" for a file that is not there, else the file and what is wrong
// (empty when the file object already said why, refusing an image too long).
bool LoadFirmwareInto(CPCFile* file, const CString& path, int board, CString* refusal = nullptr);
