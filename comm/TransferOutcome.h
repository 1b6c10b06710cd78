// How one transfer operation ended, or what the running one is doing: the
// record the transfer queue keeps for the application, which tells the user.
// The engine's own states and report are unchanged by it.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Types.h"

struct TransferOutcome {
  enum Result : int {
    kDone = 0,        // ended as asked (a status may still say more, e.g. nothing to delete)
    kRefused = 1,     // the device answered with a refusal (status)
    kFailed = 2,      // the device stopped answering, or refused at the end (status)
    kStopped = 3,     // stopped by the user before it ended
    kNotStarted = 4,  // the worker refused to start it (a bad image, no link)
  };
  // Where a failure happened: the first request, the data, or the close with
  // its reset and sign-on wait.
  enum Phase : int { kPhaseRequest = 0, kPhaseData = 1, kPhaseClose = 2 };
  // Status values of endings that no device status byte describes.
  static constexpr int kNoStatus = -1;
  static constexpr int kBadReply = 0x100;  // a reply that cannot be used (packet size, block count)
  static constexpr int kTooLong = 0x101;   // a file longer than the project can hold
  static constexpr int kNoMemory = 0x102;  // no room for the data on this side
  static constexpr int kNoLink = 0x103;    // nowhere to send it
  // A read whose blocks do not add up to the length its reply announced:
  // the device holds more, or its file ended before it.
  static constexpr int kWrongLength = 0x104;
  // A file list that came whole but is damaged, or longer than a project
  // keeps: `detail` says what is wrong with it, and nothing of it is kept.
  static constexpr int kBadListing = 0x105;

  int requestId = -1;  // the queue's id of a queued request; -1 for one started at once
  int operation = 0;   // the operation as it was started (DFTOP...)
  char name[13] = {};  // file name or keyword
  char newName[13] = {};
  int deviceCode = 0;
  int box = 0;
  int board = 0;
  Result result = kDone;
  int status = kNoStatus;
  Phase phase = kPhaseRequest;
  DWORD length = 0;  // bytes of the file or image
  // A read that ended on its length (kTooLong, kWrongLength): the length its
  // reply announced, and the bytes its blocks held (at least, when more came).
  DWORD announced = 0;
  DWORD received = 0;
  // What was wrong with the data of a read (kBadListing).
  CString detail;
  // The image's own header, for firmware: device code, version and build (-1 without one).
  int imageDevice = -1;
  int imageVersion = 0;
  int imageBuild = 0;
  // A firmware update over a range: the boxes searched, the devices that
  // answered and those asked to take the image.
  int firstBox = 0;
  int lastBox = 0;
  int answered = 0;
  int updates = 0;
  // Running: progress in tenths of a percent, and requests waiting behind it.
  int progress = 0;
  int waiting = 0;
  // A flash file, EEPROM image or EEPROM range write that ended as asked: the
  // bytes the device took (null for every other outcome), and for a range
  // where in the EEPROM they went.
  std::shared_ptr<const std::vector<BYTE>> written;
  DWORD start = 0;
};
