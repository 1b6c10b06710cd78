// CCF files for tests, laid out record by record from the format's tables.
#pragma once

#include <string>
#include <vector>

#include "IRTestBytes.h"

namespace irtest {

struct Action {
  unsigned type;
  unsigned target;
};

// Lays out a CCF file record by record from the format's tables. Records are
// appended after the 74-byte header; references are patched in afterwards.
class CcfBuilder {
 public:
  // The 74 zero bytes are the header that Finish fills in. Since every record lies behind them,
  // offset 0 can stand for no reference.
  CcfBuilder() : b(74, 0) {}

  size_t Str(const std::string& s) {
    size_t at = b.size();
    PutStr(b, s);
    return at;
  }
  // An IR code record; totalLength overrides L when given.
  size_t Code(const std::string& name, const std::vector<unsigned>& words, int totalLength = -1) {
    // The name goes in before the record's offset is taken, so the returned offset is that of the
    // record. The default length counts the 6 leading bytes: three words give 12. A totalLength
    // changes only the claim, not the bytes written.
    size_t nameRef = name.empty() ? 0 : Str(name);
    size_t at = b.size();
    Put16(b, totalLength >= 0 ? static_cast<unsigned>(totalLength)
                              : static_cast<unsigned>(6 + 2 * words.size()));
    Put32(b, static_cast<unsigned>(nameRef));
    for (unsigned w : words) Put16(b, w);
    return at;
  }
  size_t RawCode(unsigned length, const Bytes& tail) {
    size_t at = b.size();
    Put16(b, length);
    Put32(b, 0);
    b.insert(b.end(), tail.begin(), tail.end());
    return at;
  }
  // An action takes 9 bytes with its target at +5; tests that patch a target count on this.
  void PutAction(const Action& a) {
    Put8(b, a.type);
    Put32(b, 0);
    Put32(b, a.target);
  }
  size_t ActionList(const std::vector<Action>& actions) {
    size_t at = b.size();
    Put8(b, static_cast<unsigned>(actions.size()));
    Put8(b, 0);
    for (const Action& a : actions) PutAction(a);
    return at;
  }
  // The start action lies at +12 and the stop action at +21, after three 4-byte fields.
  size_t Timer(const Action& start, const Action& stop) {
    size_t at = b.size();
    Put32(b, 0);
    Put32(b, 0x01020304);
    Put32(b, 0x05060708);
    PutAction(start);
    PutAction(stop);
    return at;
  }
  // lists: Action, Left, Right, Vol-, Vol+, Chan-, Chan+, Mute.
  size_t Device(const std::string& name, const std::vector<unsigned>& lists, unsigned panels = 0,
                const std::string& leftLabel = "", const std::string& rightLabel = "") {
    size_t nameRef = Str(name);
    size_t leftRef = leftLabel.empty() ? 0 : Str(leftLabel);
    size_t rightRef = rightLabel.empty() ? 0 : Str(rightLabel);
    size_t at = b.size();
    b.resize(at + 65, 0);
    Set32(b, at + 4, static_cast<unsigned>(nameRef));
    // Slot i lies at +16 + 4 * i, so Mute, slot 7, is at +44. Slots not given stay 0.
    for (size_t i = 0; i < lists.size() && i < 8; ++i) Set32(b, at + 16 + 4 * i, lists[i]);
    Set32(b, at + 52, static_cast<unsigned>(leftRef));
    Set32(b, at + 56, static_cast<unsigned>(rightRef));
    Set32(b, at + 60, panels);
    return at;
  }
  struct Item {
    unsigned kind;
    unsigned target;
  };
  // The counts are at +8 and +9 and the items follow from +10, 9 bytes each. A secondCount makes
  // the two counts disagree on purpose.
  size_t Panel(const std::vector<Item>& items, int secondCount = -1) {
    size_t at = b.size();
    Put32(b, 0);
    Put32(b, 0x80000000);  // the flag bit on a name of none
    Put8(b, static_cast<unsigned>(items.size()));
    Put8(b, secondCount >= 0 ? static_cast<unsigned>(secondCount) : static_cast<unsigned>(items.size()));
    for (const Item& it : items) {
      Put16(b, 10);
      Put16(b, 20);
      Put32(b, it.target);
      Put8(b, it.kind);
    }
    return at;
  }
  size_t Button(unsigned actionList) {
    size_t at = b.size();
    b.resize(at + 38, 0);
    Set16(b, at, 60);
    Set16(b, at + 2, 30);
    Set32(b, at + 4, actionList);
    return at;
  }
  size_t Frame(const std::vector<Item>& children, int claimedChildren = -1) {
    size_t at = b.size();
    b.resize(at + 20, 0);
    b[at + 18] =
        static_cast<BYTE>(claimedChildren >= 0 ? claimedChildren : static_cast<int>(children.size()));
    for (const Item& it : children) {
      Put16(b, 0);
      Put16(b, 0);
      Put32(b, it.target);
      Put8(b, it.kind);
    }
    return at;
  }
  // Works for devices and panels, whose first four bytes hold the link; in a code record it would
  // overwrite the length.
  void Next(size_t record, size_t next) { Set32(b, record, static_cast<unsigned>(next)); }

  // Header fields and the checksum over everything before it.
  Bytes Finish(unsigned version, unsigned home, unsigned firstDevice, unsigned firstMacro,
               unsigned extraV1 = 0, unsigned extraV2 = 0, bool goodChecksum = true) {
    Set16(b, 36, version);
    Set32(b, 48, home);
    Set32(b, 52, firstDevice);
    Set32(b, 56, firstMacro);
    Set32(b, 64, extraV1);
    Set32(b, 68, extraV2);
    // The size is taken before the checksum is appended, so it serves both as the length covered
    // (at 40) and as the place of the checksum (at 16). Both must be set before the CRC is
    // computed, because it covers the header too. Finish appends to b, so calling it twice on one
    // builder would cover the first checksum as well.
    size_t covered = b.size();
    Set32(b, 40, static_cast<unsigned>(covered));
    Set32(b, 16, static_cast<unsigned>(covered));
    unsigned crc = BitwiseCrcXmodem(b.data(), covered);
    Put16(b, goodChecksum ? crc : crc ^ 0x0100);
    return b;
  }

  Bytes b;
};

}  // namespace irtest
