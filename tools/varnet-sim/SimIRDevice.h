// The IR device (code 172) as the network sees it: besides its flash file
// system and EEPROM it takes the IR commands — learn mode, transmit mode,
// start learn, transmit from its database or from an EEPROM code buffer,
// identify channels — and answers learn and transmit with an acknowledgement
// carrying a status byte. Knobs make it fail, stay silent or answer late.
#pragma once

#include <set>

#include "tools/varnet-sim/SimFlashDevice.h"

namespace varnetsim {

class SimIRDevice : public SimFlashDevice {
 public:
  explicit SimIRDevice(std::uint16_t box, bool varnet2 = true);

  std::vector<Bytes> Answer(const Bytes& packet) override;

  // Writes the IR data vector and two code buffers into the EEPROM, as the
  // factory does; a fresh device has them.
  void FactorySet(std::uint16_t buffer0 = 0x0200, std::uint16_t buffer1 = 0x0600);
  // Clears the IR data vector: the device then refuses every IR operation.
  void ClearFactorySettings();
  std::uint16_t BufferStart(int buffer) const;

  // What the remote control held to the learner sends next.
  Bytes remoteCode;

  // Knobs.
  int learnStatus = 0;           // the status the next learns end with (0: learnt)
  int playStatus = 0;            // the status of every transmit from the database
  int silentAcks = 0;            // the next N acknowledgements are not sent
  std::set<int> silentChannels;  // transmissions on these outputs are never acknowledged

  // What happened.
  enum class Mode { Transmit, Learn, IndicateChannels };
  Mode mode = Mode::Transmit;
  struct Transmission {
    int channel;
    int sequenceCount;
    int power;
    bool carrier;
    Bytes code;  // what the buffer held when it was sent
  };
  std::vector<Transmission> transmissions;
  struct Play {
    int component;
    int operation;
    int sequenceCount;
  };
  std::vector<Play> plays;
  int learns = 0;
  int eeAccessBrackets = 0;

 private:
  std::vector<Bytes> Acknowledge(int status);
  std::vector<Bytes> StartLearn(const Bytes& p);
  std::vector<Bytes> TransmitFromBuffer(const Bytes& p);
  Bytes BufferCode(int buffer) const;
};

}  // namespace varnetsim
