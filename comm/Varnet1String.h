// Turns one 8-byte Varnet1 packet into a line of English text.
#pragma once

#include <string>

#include "platform/base/Types.h"

class CVarnet1String {
 public:
  // Flags: what the text holds, in this order.
  enum : int { kMessage = 1, kDevice = 2, kDataCharacters = 16 };

  CVarnet1String() = default;
  virtual ~CVarnet1String() = default;

  // packet: the 8 packet bytes. Writes at most capacity - 1 characters and a
  // terminator; a start byte that is not Varnet1 leaves out untouched.
  void Decode(const BYTE* packet, char* out, int capacity, int flags);
  // The same, as a string; false (text empty) for a start byte that is not Varnet1.
  bool DecodeToString(const BYTE* packet, int flags, std::string& text);

  // A fade in 20 ms units, with or without the "Fade=" prefix.
  static void FormatFade(int value, std::string& out, bool prefix);
  static void FormatChannel(std::string& out, const BYTE* packet);
  static void FormatChannelNumber(std::string& out, int b4);
  // Writes the role text and returns the role code of b6 (1 for 00 in the top
  // two bits, 3 for 01, 2 for 10, 4 for 11).
  static int FormatDeviceRole(std::string& out, const BYTE* packet, bool moduleForm, bool portForm);
  static const char* DayName(int index);

 private:
  static std::string MessageText(const BYTE* p);
  static std::string AreaMessage(const BYTE* p);
  static std::string ChannelLevelMessage(const BYTE* p);
  static std::string DeviceMessage(const BYTE* p);
  static std::string ReplyStatus(const BYTE* p);
  static std::string PhysicalState(const BYTE* p);
  static std::string SignOn(const BYTE* p);
};
