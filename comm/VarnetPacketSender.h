// The packet sender: every request of the system is built here and sent
// through one packet connection, to the outside server or the serial link.
// Builders fill a zeroed 128-byte buffer, leave the checksum bytes zero (the
// transport layer or the server completes them) and never wait for a reply.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "comm/SX32Connection.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"

class CDeviceInfo;

// The argument of WriteEntityParameter: entity, parameter, index range and
// up to 110 data bytes.
struct EntityParameterRecord {
  int entity = 0;
  int parameter = 0;
  int dataLength = 0;
  int firstIndex = 0;
  int lastIndex = 0;
  BYTE* data = nullptr;  // the caller's buffer of 128 bytes
};

// Writes value big-endian into the record's data at position, count bytes;
// false for a missing record, a position above 127, a count of 0 or a value
// running past data byte 127.
bool PutParameterValue(EntityParameterRecord* record, int position, int count, unsigned value);

class IBaseVarnetPacketSender {
 public:
  virtual bool SendPacket(const BYTE* packet, int lead) = 0;
  virtual bool SetPhysicalChannelLevel(int deviceCode, int box, int channel, int level, int protocol) = 0;
  virtual bool SelectPreset(int area, int fade, int join, int preset) = 0;
  virtual void SetVarnet2Mode(bool flag) = 0;
  virtual void SetThreadSink(IServerSender* /*sender*/) {}
  virtual bool HasServer() { return false; }
  virtual IServerSender* GetServer() { return nullptr; }
  virtual ~IBaseVarnetPacketSender() = default;
};

class CVarnetPacketSender : public IBaseVarnetPacketSender {
 public:
  CVarnetPacketSender(std::shared_ptr<IServerMain> main, std::shared_ptr<IServerSender> sender, LONG clientId,
                      CVarnet* serial);
  ~CVarnetPacketSender() override;
  CVarnetPacketSender(const CVarnetPacketSender&) = delete;
  CVarnetPacketSender& operator=(const CVarnetPacketSender&) = delete;

  bool SendPacket(const BYTE* packet, int lead) override;
  bool SetPhysicalChannelLevel(int deviceCode, int box, int channel, int level, int protocol) override;
  bool SelectPreset(int area, int fade, int join, int preset) override;
  void SetVarnet2Mode(bool flag) override;
  bool IsVarnet2Mode() const;
  void SetThreadSink(IServerSender* sender) override;
  bool HasServer() override;
  IServerSender* GetServer() override;

  // The mode lock: a caller that switches the Varnet2 mode for one call
  // holds it from the switch to the restore (see CVarnet2ModeScope).
  CCriticalSection& ModeLock() const { return m_modeLock; }
  CSX32Connection* GetConnection() const { return m_connection.get(); }
  // Why what is sent does not reach the network, in a few words for a
  // sentence: the server lost or silent, the serial line gone; empty while
  // the link works. A device that did not answer is then not to blame.
  CString LinkProblem() const;
  // Sees every packet this sender hands on (its checksum not yet completed),
  // on the sending thread: the device settings sheet watches for the answers
  // to its requests. Empty: none.
  using SentObserver = std::function<void(const BYTE* packet)>;
  void SetSentObserver(SentObserver observer);

  // Device requests, opcode 0x80 (request code + 32 x board).
  bool RequestDeviceVersion(const CDeviceInfo* device, int board);
  bool RequestBootloaderVersion(const CDeviceInfo* device, int board);
  bool RequestFirmwareBuild(const CDeviceInfo* device, int board);
  bool RequestBootloaderBuild(const CDeviceInfo* device, int board);
  bool RequestSerialNumber(const CDeviceInfo* device, int board);
  bool RequestHardwareId(const CDeviceInfo* device, int board);

  // Status requests, opcode 0x82.
  bool RequestChannelLevel(int deviceCode, int box, int channel, int* level, int* level2, int protocol);
  bool RequestChannelLevels(int deviceCode, int box, int first, int last, void* unused1, void* unused2,
                            int protocol);
  bool RequestChannelLoadCurrents(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestPortStatus(int deviceCode, int box, int item, int port);
  bool RequestBatteryTestProgress(int deviceCode, int box, int first, int last);
  bool RequestBatteryTestResults(int deviceCode, int box, int first, int last);
  bool RequestReferenceTestResults(int deviceCode, int box, int first, int last);
  bool RequestDetailedTestResults(int deviceCode, int box, int first, int last);

  // Entity parameter requests, opcode 0x84.
  bool RequestBoxNumber(const CDeviceInfo* device);
  bool RequestSignonEnable(const CDeviceInfo* device);
  bool RequestDimmerStartPreset(const CDeviceInfo* device);
  bool RequestPEStartup(int deviceCode, int box);
  bool RequestMaxChannel(const CDeviceInfo* device);
  bool RequestVarnet2Native(const CDeviceInfo* device);
  bool RequestStartDelay(const CDeviceInfo* device);
  bool RequestMaximumPreset(int deviceCode, int box);
  bool RequestCommsDelay(const CDeviceInfo* device);
  bool RequestChannelAreas(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestChannelLogicalChannels(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestChannelBaseAreas(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestChannelJoins(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestChannelDuplicates(int deviceCode, int box, int first, int last);
  bool RequestChannelSwitchedDim(int deviceCode, int box, int first, int last);
  bool RequestChannelLampRuntimes(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestChannelLampRuntimes(int deviceCode, int box, int first, int last, int protocol) {
    return RequestChannelLampRuntimes(deviceCode, box, first, last, nullptr, protocol);
  }
  bool RequestChannelEmergencySensor(int deviceCode, int box, int first, int last, void* unused, int protocol);
  bool RequestPresetLevels(int deviceCode, int box, int first, int last, int preset, void* unused, int protocol);
  bool RequestPECellParameter(int deviceCode, int box, int parameter, int instance);
  bool RequestMotionParameter(int deviceCode, int box, int parameter, int instance);
  bool RequestButtonSwitchFunction(int deviceCode, int box, int button);

  // Entity parameter configurations, opcode 0x85.
  bool SetBoxNumber(const CDeviceInfo* device, const int* newBox);
  bool SetSignonEnable(const CDeviceInfo* device, int value);
  bool SetDimmerStartPreset(const CDeviceInfo* device, int value);
  bool SetVarnet2Native(const CDeviceInfo* device, int value);
  bool SetVarnet2Native(int deviceCode, int box, int value);
  bool SetStartDelay(const CDeviceInfo* device, int value);
  bool SetMaximumPreset(int deviceCode, int box, int value);
  bool SetCommsDelay(const CDeviceInfo* device, int value);
  bool SetChannelAreas(int deviceCode, int box, int first, int last, const int* values, int protocol);
  bool SetChannelLogicalChannels(int deviceCode, int box, int first, int last, const int* values, int protocol);
  bool SetChannelBaseAreas(int deviceCode, int box, int first, int last, const int* values, int protocol);
  bool SetChannelJoins(int deviceCode, int box, int first, int last, const int* values, int protocol);
  bool SetChannelDuplicates(int deviceCode, int box, int first, int last, const BYTE* values);
  bool SetChannelSwitchedDim(int deviceCode, int box, int first, int last, const BYTE* values);
  bool SetChannelLampRuntime(int deviceCode, int box, int first, int last, const int* values, int protocol);
  bool SetChannelEmergencySensor(int deviceCode, int box, int first, int last, const int* values, int protocol);
  bool SetPresetLevels(int deviceCode, int box, int first, int last, int preset, const int* levels, int protocol);
  bool WriteEntityParameter(int deviceCode, int box, const EntityParameterRecord* record);

  // Physical channel names and device tests.
  bool RequestChannelName(int deviceCode, int box, int channel, void* unused1, void* unused2, int protocol);
  bool WriteChannelName(int deviceCode, int box, int channel, const char* text, int length, int protocol);
  bool InitiateBatteryTest(int deviceCode, int box, int testId, int value);
  bool InitiateReferenceTest(int deviceCode, int box);
  bool InitiateDetailedTest(int deviceCode, int box, int value);

  // Area messages.
  bool SuspendMotion(int area, int join, int data, int value, int protocol);
  bool ResumeMotion(int area, int join, int data, int value, int protocol);
  bool SuspendPE(int area, int join, int data, int value, int protocol);
  bool ResumePE(int area, int join, int data, int value, int protocol);
  bool LockPanel(int area, int join, int protocol);
  bool UnlockPanel(int area, int join, int protocol);
  bool Panic(int area, int join, int value, int protocol);
  bool Unpanic(int area, int join, int value, int protocol);

  // Range configurations from position 9 of a packet whose head (bytes 0-8)
  // is filled: entity, parameter, first and last, then one value per index
  // of 2, 1 or 3 bytes; refused when last < first or past 55, 111 or 37 values.
  struct RangeRecord {
    int entity;
    int parameter;
    int first;
    int last;
  };
  bool WriteParamRange(BYTE* packet, const RangeRecord& range, int position, const int* values);
  bool WriteByteRange(BYTE* packet, const RangeRecord& range, int position, const BYTE* values);
  bool WriteTripleRange(BYTE* packet, const RangeRecord& range, int position, const int* values);

 private:
  bool Varnet2() const;
  // The server path: calls the method on the main interface; false without one.
  bool CallServer(int method, const std::vector<LONG>& args, LONG* out1 = nullptr, LONG* out2 = nullptr,
                  bool quietErrors = false);
  bool DeviceRequest(const CDeviceInfo* device, int board, int code, bool varnet1Form);
  bool IndexedRequest(BYTE opcode, BYTE source, int deviceCode, int box, int entity, int item, int first, int last,
                      int preset = -1);
  bool DeviceParameterRequest(const CDeviceInfo* device, int entity, int parameter);
  bool ParameterSet(BYTE source, int deviceCode, int box, int entity, int parameter, unsigned value, int width);
  bool ChannelRequest(int method, int deviceCode, int box, int first, int last, int parameter, int protocol,
                      bool p21, bool quietErrors = false);
  bool Varnet1Request(int deviceCode, int box, BYTE opcode, int b4);
  bool WordRange(int deviceCode, int box, int first, int last, int parameter, const int* values, int protocol);
  bool AreaMessage(int method, BYTE opcode, BYTE code, int area, int join, int data, int value, bool hasData,
                   BYTE v1Opcode, int protocol);
  bool SendVarnet1(BYTE b0, int b1, int b2, int b3, int b4, int b5, int b6);
  bool SendBuilt(BYTE* packet, int end);

  std::unique_ptr<CSX32Connection> m_connection;
  Mutex m_observerLock;
  SentObserver m_sentObserver;
  bool m_varnet2Mode GUARDED_BY(m_modeLock) = true;
  mutable CCriticalSection m_modeLock;
};

// Switches the sender's Varnet2 mode for the scope's lifetime under its mode
// lock, and restores the old value at the end. A server error met meanwhile
// is shown once the lock is given back.
class CVarnet2ModeScope {
 public:
  CVarnet2ModeScope(CVarnetPacketSender* sender, bool flag) : m_sender(sender) {
    if (!m_sender) return;
    m_sender->ModeLock().Lock();
    if (CSX32Connection* connection = m_sender->GetConnection()) connection->HoldReports();
    m_previous = m_sender->IsVarnet2Mode();
    m_sender->SetVarnet2Mode(flag);
  }
  ~CVarnet2ModeScope() {
    if (!m_sender) return;
    m_sender->SetVarnet2Mode(m_previous);
    CSX32Connection* connection = m_sender->GetConnection();
    const std::vector<CString> held = connection ? connection->EndHoldingReports() : std::vector<CString>();
    m_sender->ModeLock().Unlock();
    // The caller may hold locks of its own, or run on a worker.
    for (const CString& text : held) PostMessageBox(nullptr, text, GetMessageBoxAppName());
  }
  CVarnet2ModeScope(const CVarnet2ModeScope&) = delete;
  CVarnet2ModeScope& operator=(const CVarnet2ModeScope&) = delete;

 private:
  CVarnetPacketSender* m_sender;
  bool m_previous = true;
};
