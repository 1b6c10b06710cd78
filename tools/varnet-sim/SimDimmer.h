// A simulated dimmer (or any device with channels): its channel levels, its
// channel parameters, preset levels and box parameters held in a store of
// its own, read with the parameter request (0x84) and written with the
// parameter configure (0x85); its levels read with the status request (0x82)
// and set with the physical channel level command (0xA0), in both Varnet2
// and Varnet1 forms. It recalls its presets on the area preset messages
// (Varnet2 logical preset, Varnet1 preset opcodes): each channel of the
// area whose join meets the message's takes its level in that preset.
// Box parameters (its box number among them: written, the
// device answers at the new box), the communications delay, and the
// parameter blocks of motion sensors, PE cells and buttons (instances 1..8)
// and of the PE start-up live in the same store. Knobs withhold the replies.
// Like every device with storage it has EEPROM, and answers identity queries,
// memory and file transfers.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "tools/varnet-sim/SimFlashDevice.h"

namespace varnetsim {

class SimDimmer : public SimFlashDevice {
 public:
  SimDimmer(std::uint8_t code, std::uint16_t box, int channels = 12);

  int Channels() const { return m_channels; }

  // The store: entity, parameter, index (a channel, or 0 for the box) and,
  // for preset levels, the preset number. Unknown entries read as 0.
  std::uint32_t Get(int entity, int parameter, int index, int preset = 0) const;
  void Set(int entity, int parameter, int index, std::uint32_t value, int preset = 0);
  std::uint8_t Level(int channel) const { return static_cast<std::uint8_t>(Get(kLevels, 0, channel)); }
  void SetLevel(int channel, std::uint8_t level) { Set(kLevels, 0, channel, level); }
  // The bytes a parameter's value takes on the wire; 0 for parameters this
  // device does not have.
  static int Width(int entity, int parameter);
  // A parameter block (motion, PE cell and button parameter 1 of an
  // instance, or the PE start-up block): its bytes as the device keeps them.
  Bytes Block(int entity, int parameter, int index) const;
  void SetBlock(int entity, int parameter, int index, const Bytes& bytes);
  // Status items (read with 0x82): battery test progress and results (entity
  // 14 items 0 and 1: the time in minutes and the test id, a byte each), load currents in mA (entity 1 item 2),
  // reference and detailed load test results (entity 15 items 0 and 1: the
  // current and a byte, the detailed one the test id), and the communications
  // ports' status (entity 2, index the port 0 or 1: item 0 the connected port,
  // 1 error flags, 2 buffer, 3 queue, 4 port type).
  std::uint32_t GetStatus(int entity, int item, int index) const { return Get(kStatusBase - entity, item, index); }
  void SetStatus(int entity, int item, int index, std::uint32_t value) { Set(kStatusBase - entity, item, index, value); }
  static int StatusWidth(int entity, int item);
  // Test commands taken (0xA2): the command byte and its two arguments.
  struct TestCommand {
    int command;
    int first;
    int second;
  };
  std::vector<TestCommand> tests;

  // Knobs: answer nothing at all (writes are still taken), and count the
  // writes and level commands taken.
  bool withholdReplies = false;
  int writesTaken = 0;
  int levelCommandsTaken = 0;

  std::vector<Bytes> Answer(const Bytes& packet) override;
  // The box parameter "sign-on enable" decides.
  bool SignOnEnabled() const override { return Get(0, 3, 0) != 0; }
  // The store as text: "ENTITY PARAMETER INDEX PRESET VALUE" and "block
  // ENTITY PARAMETER INDEX HEX" lines; taking it sets what it names.
  std::string SettingsText() const override;
  void TakeSettingsText(const std::string& text) override;

 private:
  static constexpr int kLevels = -1;  // the live channel levels, kept beside the parameters
  static constexpr int kStatusBase = -100;  // status items, kept beside the parameters
  using Key = std::tuple<int, int, int, int>;

  std::vector<Bytes> ParameterRequest(const Bytes& packet);
  void ParameterConfigure(const Bytes& packet);
  std::vector<Bytes> StatusRequest(const Bytes& packet);
  std::vector<Bytes> Varnet1(const Bytes& packet);
  // An area preset message, Varnet2 or Varnet1; false when it is none.
  bool AreaPreset(const Bytes& packet);
  // True when a channel took the preset.
  bool RecallPreset(int area, int join, int preset);
  bool IsChannel(int index) const { return index >= 1 && index <= m_channels; }

  // Which indexes a parameter of the entity has: channels, instances 1..8 or
  // the device itself (0).
  bool IsIndex(int entity, int index) const;

  int m_channels;
  std::map<Key, std::uint32_t> m_store;
  std::map<std::tuple<int, int, int>, Bytes> m_blocks;
};

}  // namespace varnetsim
