// The settings object: every setting that outlives a run is a value in the
// application profile. COpt reaches the profile on every call; COptKRN adds
// the values read once at start-up (Load), held here and written back
// together (Save) when an options page is confirmed.
#pragma once

#include "platform/base/String.h"
#include "project/HotKeyData.h"

// Told of every value the settings object writes, in order (for tools and tests).
class IProfileWriteObserver {
 public:
  virtual ~IProfileWriteObserver() = default;
  virtual void OnProfileWrite(const char* section, const char* entry) = 0;
};

class COpt {
 public:
  static void GetRetryDelayLimits(int* min, int* max);
  static void GetRetryCountLimits(int* min, int* max);

  // Options/LogFilePath; the default folder only when the value is absent.
  static CString GetLogFilePath();
  // The packet log's folder when none is stored: $XDG_STATE_HOME/kestrune/log/,
  // else ~/.local/state/kestrune/log/ (ending with a separator).
  static CString GetDefaultLogFolder();
  // Makes the folder when it is the default one, which nobody else makes; a
  // stored folder is used as it stands.
  static void PrepareLogFolder(const CString& folder);

  // Section "Search".
  static int GetReportNum();
  static void SetReportNum(int value);
  static int GetReportFlags();
  static void SetReportFlags(int value);
  static CString GetReportFile(CString* out = nullptr);
  static void SetReportFile(const CString& path);
  static int GetDCode();
  static void SetDCode(int value);
  static int GetBMin();
  static void SetBMin(int value);
  static int GetBMax();
  static void SetBMax(int value);
  static int GetSearchRetries();
  static void SetSearchRetries(int value);
  static int GetSearchForceD1();
  static void SetSearchForceD1(int value);
  // "LastFWFile" + device code as two hex digits + "-variant" when variant is not 0.
  static CString LastFWFileName(int deviceCode, int variant);
  static CString GetLastFWFile(int deviceCode, int variant);
  static void SetLastFWFile(const CString& path, int deviceCode, int variant);

  static void SetWriteObserver(IProfileWriteObserver* observer);

 protected:
  static UINT ReadInt(const char* section, const char* entry, int defaultValue);
  static void WriteInt(const char* section, const char* entry, int value);
  static CString ReadString(const char* section, const char* entry, const char* defaultValue);
  static void WriteString(const char* section, const char* entry, const char* value);
};

class COptKRN : public COpt {
 public:
  COptKRN() = default;
  virtual ~COptKRN() = default;

  bool Load();
  void Save();
  void SaveViewAndIRSettings();

  int GetRetryDelay() const { return m_nRetryDelay; }
  bool SetRetryDelay(int ms);
  int GetRetries() const { return m_nRetries; }
  bool SetRetries(int count);
  bool GetReloadProjectOnStart() const { return m_bReloadProjectOnStart; }
  void SetReloadProjectOnStart(bool value) { m_bReloadProjectOnStart = value; }
  bool GetOptReqestDeviceSettings() const { return m_bOptReqestDeviceSettings; }
  void SetOptReqestDeviceSettings(bool value) { m_bOptReqestDeviceSettings = value; }
  int GetConnection() const { return m_nConnection; }
  void SetConnection(int value) { m_nConnection = value; }
  int GetStartupConnection() const { return m_nStartupConnection; }
  bool IsConnectionTypeEnabled() const { return m_bConnectionTypeEnabled; }
  int GetSerialPort() const { return m_nSerialPort; }
  void SetSerialPort(int value) { m_nSerialPort = value; }
  int GetBaud() const { return m_nBaud; }
  void SetBaud(int value) { m_nBaud = value; }
  unsigned GetD2Features() const { return m_nD2Features; }
  unsigned GetTBA() const { return m_nTBA; }
  void SetTBA(int value);  // writes Options/TBA at once
  int GetViewIndex() const { return m_nViewIndex; }
  void SetViewIndex(int value) { m_nViewIndex = value; }
  float GetZoom() const { return m_fZoom; }
  void SetZoom(float value) { m_fZoom = value; }
  int GetGridFlags() const { return m_nGrid; }
  void SetGridFlags(int value) { m_nGrid = value; }
  int GetGridSize() const { return m_nGridSize; }
  void SetGridSize(int value) { m_nGridSize = value; }
  int GetWidgetSheetTab() const { return m_nWTab; }
  void SetWidgetSheetTab(int value);  // writes VeskEdit/WTab at once
  int GetPageSheetTab() const { return m_nPgTab; }
  void SetPageSheetTab(int value);  // writes VeskEdit/PgTab at once
  unsigned GetTPTT() const { return m_nTPTT; }
  void SetTPTT(unsigned value) { m_nTPTT = value; }

  // Read and written on every call.
  static bool GetLogToFile();
  static void SetLogToFile(bool value);
  // The default folder when the value is absent or empty.
  static CString GetLogFilePath();
  static void SetLogFilePath(const CString& path);
  static bool GetV2Widgets();
  static bool GetD2Presets();
  static void SetD2Presets(bool value);
  static int GetLastCfgSettings();
  static void SetLastCfgSettings(int value);
  static int GetDMXLastOptions();
  static void SetDMXLastOptions(int value);
  static int GetDMXLastActiveScnNum();
  static void SetDMXLastActiveScnNum(int value);
  static int GetDMXLastSceneTab();
  static void SetDMXLastSceneTab(int value);
  static CString GetDMXNewRange(CString* out = nullptr);
  static void SetDMXNewRange(const CString& value);
  static CString GetDMXNewRangeName(CString* out = nullptr);
  static void SetDMXNewRangeName(const CString& value);

  // Section "Firmware": the last file per device type, major version and board,
  // and the last board per device type and major version.
  static bool FirmwareKeyName(CString* out, int deviceCode, int version, int board);
  static bool GetLastFirmwareFile(CString* out, int deviceCode, int version, int board);
  static void SetLastFirmwareFile(const CString& path, int deviceCode, int version, int board);
  static bool GetLastFirmwareBoard(int deviceCode, int version, int* board);
  static bool SetLastFirmwareBoard(int deviceCode, int version, int board);

  // Global hot keys (section "Hotkeys"). GetHotKey gives the stored value
  // (0 when the command has no row or its value name does not load) and its
  // halves; SetHotKey stores (modifiers << 16) | virtual key at once.
  // Registration is on the main window with the command id as identifier;
  // a refused registration is skipped. Both need the hot-key host.
  int GetHotKey(int command, int* virtualKey, int* modifiers) const;
  void SetHotKey(int command, int virtualKey, int modifiers);
  void RegisterHotKeys();
  void UnregisterHotKeys();
  static void SetHotKeyHost(IHotKeyHost* host);
  static IHotKeyHost* GetHotKeyHost();

  // The infrared learning and testing values (section "DIRSettings"); the IR
  // options page and the infrared operations use them directly.
  int m_nLearnBufferSelect = 0;
  int m_nLearnAcqTimeout = 5;
  int m_nLearnDualCompare = 0;
  int m_nLearnDisableSpecialCodes = 0;
  int m_nTestSeqCount = 1;
  int m_nTestPowerLevel = 1;
  int m_nTestUseCarrier = 1;

 private:
  void WriteIRSettings();

  int m_nViewIndex = 1;
  unsigned m_nTBA = 0;
  int m_nGrid = 0;
  int m_nGridSize = 10;
  unsigned m_nTPTT = 63;
  int m_nWTab = 0;
  int m_nPgTab = 0;
  float m_fZoom = 1.0f;
  unsigned m_nD2Features = 0;
  bool m_bConnectionTypeEnabled = false;
  int m_nStartupConnection = 0;
  int m_nBaud = 9600;
  int m_nSerialPort = 1;
  int m_nConnection = 0;
  bool m_bOptReqestDeviceSettings = true;
  bool m_bReloadProjectOnStart = false;
  int m_nRetryDelay = 400;
  int m_nRetries = 6;
};

// The other pieces of the program name the settings object COptZAD.
using COptZAD = COptKRN;

// The application's settings object, for code that is not handed one; the
// application object registers its own here. Null until then.
COptKRN* GetAppOptions();
void SetAppOptions(COptKRN* options);
