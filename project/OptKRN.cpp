/*
 * Keeps the program's settings in the application profile, reached through four small read and
 * write helpers that also tell an observer about writes. Some settings go to the profile on every
 * call; others are read by Load into members, changed there, and written back by Save or by a
 * setter that writes at once. Load therefore has to run before Save, or the members' defaults
 * replace what was stored. Hot keys are stored the same way, but their value names come from a
 * host object, which also does the registration. The observer, host and settings object are shared
 * through atomic pointers that this code does not own.
 */
#include "project/OptKRN.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/base/File.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/DeviceTypeName.h"

namespace {

// Section names are part of the stored format: after a change here, values already saved under the
// old name are no longer found and the defaults come back.
constexpr const char* kOptions = "Options";
constexpr const char* kSearch = "Search";
constexpr const char* kView = "View";
constexpr const char* kVeskEdit = "VeskEdit";
constexpr const char* kDIRSettings = "DIRSettings";
constexpr const char* kDimmerSettings = "DimmerSettings";
constexpr const char* kDMXSettings = "DMXSettings";
constexpr const char* kFirmware = "Firmware";

// Load clamps to these limits, the setters refuse values outside them, and the limit getters hand
// them out, so all three agree.
constexpr int kRetryDelayMin = 100;
constexpr int kRetryDelayMax = 2000;
constexpr int kRetriesMin = 1;
constexpr int kRetriesMax = 20;

std::atomic<IProfileWriteObserver*> g_observer{nullptr};
std::atomic<COptKRN*> g_appOptions{nullptr};

// The zoom factor in thousandths, truncated toward zero. A factor loaded
// from a stored value is that value's nearest float (0.251 is 0.25099999...),
// so a product within the float's own rounding of a whole number is that
// number: stored zooms do not drift down on every save.
int ZoomToThousandths(float factor) {
  // A float has 24 significant bits and 1000 needs 10, so the product is exact in a double and the
  // only error left is the float's own.
  double x = static_cast<double>(factor) * 1000.0;
  double nearest = std::round(x);
  // The tolerance is relative, so it grows with the zoom. For 0.251 the product lies within about
  // 0.00003 of 251 and gives 251, while 0.2515 gives about 251.5, is not near a whole number, and
  // is cut to 251.
  if (std::fabs(x - nearest) <= std::fabs(x) * 0x1p-23) return static_cast<int>(nearest);
  return static_cast<int>(std::trunc(x));
}

}  // namespace

// ---- COpt: the profile on every call ----

UINT COpt::ReadInt(const char* section, const char* entry, int defaultValue) {
  // Without a profile the default is returned as UINT, so a default of -1 arrives as the largest
  // unsigned value; GetLastFirmwareBoard compares against just that.
  CProfile* profile = AfxGetProfile();
  return profile ? profile->GetProfileInt(section, entry, defaultValue) : static_cast<UINT>(defaultValue);
}

void COpt::WriteInt(const char* section, const char* entry, int value) {
  if (CProfile* profile = AfxGetProfile()) profile->WriteProfileInt(section, entry, value);
  // The pointer is loaded once, so clearing the observer on another thread cannot make it null
  // between the test and the call. The observer is told after the write, and also when there is no
  // profile to write to.
  if (IProfileWriteObserver* observer = g_observer.load()) observer->OnProfileWrite(section, entry);
}

CString COpt::ReadString(const char* section, const char* entry, const char* defaultValue) {
  CProfile* profile = AfxGetProfile();
  return profile ? profile->GetProfileString(section, entry, defaultValue) : CString(defaultValue);
}

void COpt::WriteString(const char* section, const char* entry, const char* value) {
  if (CProfile* profile = AfxGetProfile()) profile->WriteProfileString(section, entry, value);
  if (IProfileWriteObserver* observer = g_observer.load()) observer->OnProfileWrite(section, entry);
}

void COpt::SetWriteObserver(IProfileWriteObserver* observer) { g_observer.store(observer); }

void COpt::GetRetryDelayLimits(int* min, int* max) {
  if (min) *min = kRetryDelayMin;
  if (max) *max = kRetryDelayMax;
}

void COpt::GetRetryCountLimits(int* min, int* max) {
  if (min) *min = kRetriesMin;
  if (max) *max = kRetriesMax;
}

CString COpt::GetDefaultLogFolder() {
  // The user's state folder: the program's own folder is not writable once installed.
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute path counts; an empty or relative value is treated as unset, so the log
  // folder does not depend on the current directory here.
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      // With HOME unset or empty, the user database supplies the home folder. Its entry is in
      // storage owned by the C library, so the path is copied into base right away.
      const passwd* user = ::getpwuid(::getuid());
      home = user ? user->pw_dir : nullptr;
    }
    // If no home folder is found at all, the path becomes ./.local/state under the current
    // directory.
    base = std::string(home && *home ? home : ".") + "/.local/state";
  }
  // base cannot be empty here, as back() requires: it either starts with a slash or ends in
  // /.local/state.
  if (base.back() != '/') base += '/';
  return PathFromSystem(base + "kestrune/log/");
}

void COpt::PrepareLogFolder(const CString& folder) {
  // The folder is compared as text, so the default folder spelled another way, for instance
  // without its final separator, counts as a stored folder and is not made.
  if (folder == GetDefaultLogFolder()) MakeDirectories(folder);
}

CString COpt::GetLogFilePath() {
  // A stored empty string stays empty here; only a missing value gives the default.
  return ReadString(kOptions, "LogFilePath", GetDefaultLogFolder());
}

int COpt::GetReportNum() { return static_cast<int>(ReadInt(kSearch, "ReportNum", 0)); }
void COpt::SetReportNum(int value) { WriteInt(kSearch, "ReportNum", value); }
int COpt::GetReportFlags() { return static_cast<int>(ReadInt(kSearch, "ReportFlags", 0)); }
void COpt::SetReportFlags(int value) { WriteInt(kSearch, "ReportFlags", value); }
CString COpt::GetReportFile(CString* out) {
  CString value = ReadString(kSearch, "ReportFile", "");
  // The same text goes to both the optional output and the return value, so callers may use
  // either.
  if (out) *out = value;
  return value;
}
void COpt::SetReportFile(const CString& path) { WriteString(kSearch, "ReportFile", path); }
int COpt::GetDCode() { return static_cast<int>(ReadInt(kSearch, "DCode", 0)); }
void COpt::SetDCode(int value) { WriteInt(kSearch, "DCode", value); }
int COpt::GetBMin() { return static_cast<int>(ReadInt(kSearch, "BMin", 0)); }
void COpt::SetBMin(int value) { WriteInt(kSearch, "BMin", value); }
int COpt::GetBMax() { return static_cast<int>(ReadInt(kSearch, "BMax", 0)); }
void COpt::SetBMax(int value) { WriteInt(kSearch, "BMax", value); }
int COpt::GetSearchRetries() { return static_cast<int>(ReadInt(kSearch, "SearchRetries", 2)); }
void COpt::SetSearchRetries(int value) { WriteInt(kSearch, "SearchRetries", value); }
int COpt::GetSearchForceD1() { return static_cast<int>(ReadInt(kSearch, "SearchForceD1", 0)); }
void COpt::SetSearchForceD1(int value) { WriteInt(kSearch, "SearchForceD1", value); }

CString COpt::LastFWFileName(int deviceCode, int variant) {
  CString suffix;
  // The variant is added only when it is not 0, so variant 0 keeps the plain name: device 0x31
  // gives LastFWFile31, and with variant 2 LastFWFile31-2.
  if (variant != 0) suffix.Format("-%d", variant);
  return CString::Formatted("LastFWFile%02x%s", deviceCode, suffix);
}

CString COpt::GetLastFWFile(int deviceCode, int variant) {
  return ReadString(kSearch, LastFWFileName(deviceCode, variant), "");
}

void COpt::SetLastFWFile(const CString& path, int deviceCode, int variant) {
  WriteString(kSearch, LastFWFileName(deviceCode, variant), path);
}

// ---- COptKRN: cached values ----

bool COptKRN::Load() {
  UINT delay = ReadInt(kOptions, "RetryDelay", 400);  // compared unsigned: a negative value is large
  // A stored 50 becomes 100 and 5000 becomes 2000; -1 becomes 2000 as well, through the unsigned
  // comparison. The next Save writes the clamped value back.
  m_nRetryDelay = delay > static_cast<UINT>(kRetryDelayMax)   ? kRetryDelayMax
                  : delay < static_cast<UINT>(kRetryDelayMin) ? kRetryDelayMin
                                                              : static_cast<int>(delay);
  UINT retries = ReadInt(kOptions, "Retries", 6);
  // As the value is unsigned and the minimum is 1, zero is the only value below the range.
  m_nRetries = retries > static_cast<UINT>(kRetriesMax) ? kRetriesMax
               : retries == 0                           ? kRetriesMin
                                                        : static_cast<int>(retries);
  m_bReloadProjectOnStart = ReadInt(kOptions, "ReloadProjectOnStart", 0) != 0;
  m_bOptReqestDeviceSettings = ReadInt(kOptions, "OptReqestDeviceSettings", 1) != 0;
  m_bConnectionTypeEnabled = true;
  m_nStartupConnection = static_cast<int>(ReadInt(kOptions, "Connection", 0));
  // The startup value stays as loaded, while SetConnection changes only m_nConnection; Save writes
  // the latter, so a new choice becomes the startup connection at the next Load.
  m_nConnection = m_nStartupConnection;
  m_nSerialPort = static_cast<int>(ReadInt(kOptions, "SerialPort", 1));
  m_nBaud = static_cast<int>(ReadInt(kOptions, "Baud", 9600));
  // Save does not write D2Features or TBA; TBA is written by its own setter.
  m_nD2Features = ReadInt(kOptions, "D2Features", 0);
  m_nTBA = ReadInt(kOptions, "TBA", 0);

  m_nViewIndex = static_cast<int>(ReadInt(kView, "Index", 1));
  // Zoom is stored in thousandths, so 1500 loads as 1.5. The inner cast to int keeps a negative
  // stored value negative instead of turning it into a huge unsigned one.
  m_fZoom = static_cast<float>(static_cast<int>(ReadInt(kView, "Zoom", 1000)) * 0.001);
  m_nGrid = static_cast<int>(ReadInt(kView, "Grid", 0));
  m_nGridSize = static_cast<int>(ReadInt(kView, "GridSize", 10));

  m_nWTab = static_cast<int>(ReadInt(kVeskEdit, "WTab", 0));
  m_nPgTab = static_cast<int>(ReadInt(kVeskEdit, "PgTab", 0));
  m_nTPTT = ReadInt(kVeskEdit, "TPTT", 63);

  m_nLearnBufferSelect = static_cast<int>(ReadInt(kDIRSettings, "LearnBufferSelect", 0));
  m_nLearnAcqTimeout = static_cast<int>(ReadInt(kDIRSettings, "LearnAcqTimeout", 5));
  m_nLearnDualCompare = static_cast<int>(ReadInt(kDIRSettings, "LearnDualCompare", 0));
  m_nLearnDisableSpecialCodes = static_cast<int>(ReadInt(kDIRSettings, "LearnDisableSpecialCodes", 0));
  m_nTestSeqCount = static_cast<int>(ReadInt(kDIRSettings, "TestSeqCount", 1));
  m_nTestPowerLevel = static_cast<int>(ReadInt(kDIRSettings, "TestPowerLevel", 1));
  m_nTestUseCarrier = static_cast<int>(ReadInt(kDIRSettings, "TestUseCarrier", 1));
  return true;
}

// Each value is a separate write. Save calls this inside its batch, whereas SaveViewAndIRSettings
// calls it without one.
void COptKRN::WriteIRSettings() {
  WriteInt(kDIRSettings, "LearnBufferSelect", m_nLearnBufferSelect);
  WriteInt(kDIRSettings, "LearnAcqTimeout", m_nLearnAcqTimeout);
  WriteInt(kDIRSettings, "LearnDualCompare", m_nLearnDualCompare);
  WriteInt(kDIRSettings, "LearnDisableSpecialCodes", m_nLearnDisableSpecialCodes);
  WriteInt(kDIRSettings, "TestSeqCount", m_nTestSeqCount);
  WriteInt(kDIRSettings, "TestPowerLevel", m_nTestPowerLevel);
  WriteInt(kDIRSettings, "TestUseCarrier", m_nTestUseCarrier);
}

void COptKRN::Save() {
  // The options reach the settings file together, in one write.
  CRegistryBatch batch;
  // The batch has to be declared before the first write and live until the last one. TBA, WTab and
  // PgTab are left out because their setters have already written them.
  WriteInt(kOptions, "RetryDelay", m_nRetryDelay);
  WriteInt(kOptions, "Retries", m_nRetries);
  WriteInt(kOptions, "ReloadProjectOnStart", m_bReloadProjectOnStart ? 1 : 0);
  WriteInt(kOptions, "OptReqestDeviceSettings", m_bOptReqestDeviceSettings ? 1 : 0);
  WriteInt(kOptions, "Connection", m_nConnection);
  WriteInt(kOptions, "SerialPort", m_nSerialPort);
  WriteInt(kOptions, "Baud", m_nBaud);
  WriteInt(kView, "Index", m_nViewIndex);
  // Load's float is turned back into the stored whole number, so loading and saving an unedited
  // zoom such as 251 writes 251 again.
  WriteInt(kView, "Zoom", ZoomToThousandths(m_fZoom));
  WriteInt(kView, "Grid", m_nGrid);
  WriteInt(kView, "GridSize", m_nGridSize);
  WriteInt(kVeskEdit, "TPTT", static_cast<int>(m_nTPTT));
  WriteIRSettings();
}

// Writes just the grid and infrared values; a changed zoom, view index or connection stays in
// memory until Save.
void COptKRN::SaveViewAndIRSettings() {
  WriteInt(kView, "Grid", m_nGrid);
  WriteInt(kView, "GridSize", m_nGridSize);
  WriteIRSettings();
}

bool COptKRN::SetRetryDelay(int ms) {
  // An out-of-range value is refused, not clamped, and the old one stays. An accepted value
  // reaches the profile only with Save.
  if (ms < kRetryDelayMin || ms > kRetryDelayMax) return false;
  m_nRetryDelay = ms;
  return true;
}

bool COptKRN::SetRetries(int count) {
  if (count < kRetriesMin || count > kRetriesMax) return false;
  m_nRetries = count;
  return true;
}

void COptKRN::SetTBA(int value) {
  // The member and the profile change together, so the getter and the next Load agree without a
  // Save.
  m_nTBA = static_cast<unsigned>(value);
  WriteInt(kOptions, "TBA", value);
}

void COptKRN::SetWidgetSheetTab(int value) {
  m_nWTab = value;
  WriteInt(kVeskEdit, "WTab", value);
}

void COptKRN::SetPageSheetTab(int value) {
  m_nPgTab = value;
  WriteInt(kVeskEdit, "PgTab", value);
}

// ---- COptKRN: the profile on every call ----

bool COptKRN::GetLogToFile() { return ReadInt(kOptions, "LogToFile", 0) != 0; }
void COptKRN::SetLogToFile(bool value) { WriteInt(kOptions, "LogToFile", value ? 1 : 0); }

CString COptKRN::GetLogFilePath() {
  // This hides the COpt function of the same name, and the two differ for a stored empty string:
  // here it gives the default folder, there it stays empty. The class named in the call decides
  // which rule applies.
  CString path = ReadString(kOptions, "LogFilePath", "");
  return path.IsEmpty() ? GetDefaultLogFolder() : path;
}
void COptKRN::SetLogFilePath(const CString& path) { WriteString(kOptions, "LogFilePath", path); }

bool COptKRN::GetV2Widgets() { return ReadInt(kOptions, "V2Widgets", 0) != 0; }
bool COptKRN::GetD2Presets() { return ReadInt(kOptions, "D2Presets", 0) != 0; }
void COptKRN::SetD2Presets(bool value) { WriteInt(kOptions, "D2Presets", value ? 1 : 0); }

int COptKRN::GetLastCfgSettings() { return static_cast<int>(ReadInt(kDimmerSettings, "LastCfgSettings", 1)); }
void COptKRN::SetLastCfgSettings(int value) { WriteInt(kDimmerSettings, "LastCfgSettings", value); }
int COptKRN::GetDMXLastOptions() { return static_cast<int>(ReadInt(kDMXSettings, "DMXLastOptions", 0)); }
void COptKRN::SetDMXLastOptions(int value) { WriteInt(kDMXSettings, "DMXLastOptions", value); }
int COptKRN::GetDMXLastActiveScnNum() { return static_cast<int>(ReadInt(kDMXSettings, "DMXLastActiveScnNum", 1)); }
void COptKRN::SetDMXLastActiveScnNum(int value) { WriteInt(kDMXSettings, "DMXLastActiveScnNum", value); }
int COptKRN::GetDMXLastSceneTab() { return static_cast<int>(ReadInt(kDMXSettings, "DMXLastSceneTab", 0)); }
void COptKRN::SetDMXLastSceneTab(int value) { WriteInt(kDMXSettings, "DMXLastSceneTab", value); }

CString COptKRN::GetDMXNewRange(CString* out) {
  CString value = ReadString(kDMXSettings, "DMXNewRange", "");
  if (out) *out = value;
  return value;
}
void COptKRN::SetDMXNewRange(const CString& value) { WriteString(kDMXSettings, "DMXNewRange", value); }
CString COptKRN::GetDMXNewRangeName(CString* out) {
  CString value = ReadString(kDMXSettings, "DMXNewRangeName", "");
  if (out) *out = value;
  return value;
}
void COptKRN::SetDMXNewRangeName(const CString& value) { WriteString(kDMXSettings, "DMXNewRangeName", value); }

bool COptKRN::FirmwareKeyName(CString* out, int deviceCode, int version, int board) {
  CString name = GetDeviceTypeNameString(deviceCode, 3, -1);
  // Only the high byte of the version enters the name, in hex, so all versions with the same major
  // number share one entry: 0x0312 and 0x03FF both add 3.xx. Version 0 adds nothing.
  if (version != 0) name.AppendFormat("%x.xx", (version / 256) & 0xFF);
  // The board follows the version in decimal, so version 0x0312 with board 2 ends in 3.xxAM2. Any
  // change to this format loses the files remembered so far.
  if (board != 0) name.AppendFormat("AM%d", board & 0xFF);
  if (out) *out = name;
  return true;
}

bool COptKRN::GetLastFirmwareFile(CString* out, int deviceCode, int version, int board) {
  CString key;
  FirmwareKeyName(&key, deviceCode, version, board);
  CString path = ReadString(kFirmware, key, "");
  if (out) *out = path;
  // A missing entry and a stored empty path both count as no file; the output is still set, to an
  // empty string.
  return !path.IsEmpty();
}

void COptKRN::SetLastFirmwareFile(const CString& path, int deviceCode, int version, int board) {
  CString key;
  FirmwareKeyName(&key, deviceCode, version, board);
  WriteString(kFirmware, key, path);
}

bool COptKRN::GetLastFirmwareBoard(int deviceCode, int version, int* board) {
  CString key;
  // Board 0 keeps the board out of the key, since the board is what is being looked up.
  // SetLastFirmwareBoard builds its key the same way, and the two must stay alike.
  FirmwareKeyName(&key, deviceCode, version, 0);
  UINT stored = ReadInt(kFirmware, "Last" + key, -1);
  // -1 stands for a missing value, so a board stored as -1 also reads as none. On false the output
  // is left untouched.
  if (stored == static_cast<UINT>(-1)) return false;
  if (board) *board = static_cast<int>(stored);
  return true;
}

bool COptKRN::SetLastFirmwareBoard(int deviceCode, int version, int board) {
  CString key;
  FirmwareKeyName(&key, deviceCode, version, 0);
  WriteInt(kFirmware, "Last" + key, board);
  return true;
}

COptKRN* GetAppOptions() { return g_appOptions.load(); }
// Only the pointer is kept, so whoever registers an object must keep it alive while others may
// fetch it, or set null first.
void SetAppOptions(COptKRN* options) { g_appOptions.store(options); }

// ---- Global hot keys ----

namespace {
constexpr const char* kHotkeys = "Hotkeys";
std::atomic<IHotKeyHost*> g_hotKeyHost{nullptr};

// The row's profile value name; false when the row has none or it does not load.
bool HotKeyValueName(const CHotKeyData& table, int row, CString* name) {
  IHotKeyHost* host = g_hotKeyHost.load();
  const int id = table.GetValueNameId(row);
  if (!host || id == 0) return false;
  // An empty name is refused along with a failed load, so no hot key is read or written under a
  // nameless value.
  return host->LoadText(static_cast<UINT>(id), name) && !name->IsEmpty();
}
}  // namespace

void COptKRN::SetHotKeyHost(IHotKeyHost* host) { g_hotKeyHost.store(host); }
IHotKeyHost* COptKRN::GetHotKeyHost() { return g_hotKeyHost.load(); }

int COptKRN::GetHotKey(int command, int* virtualKey, int* modifiers) const {
  const CHotKeyData table;
  CString name;
  UINT value = 0;
  const int row = table.FindCommand(command);
  // An unknown command, a missing host or a name that does not load leaves value at 0, and both
  // halves are then 0 too.
  if (row >= 0 && HotKeyValueName(table, row, &name)) value = ReadInt(kHotkeys, name, 0);
  if (virtualKey) *virtualKey = static_cast<int>(value & 0xFFFF);
  // The value is unsigned, so the shift brings in zeros: 0x00020041 splits into modifiers 2 and
  // key 0x41.
  if (modifiers) *modifiers = static_cast<int>(value >> 16);
  return static_cast<int>(value);
}

void COptKRN::SetHotKey(int command, int virtualKey, int modifiers) {
  const CHotKeyData table;
  CString name;
  const int row = table.FindCommand(command);
  if (row < 0 || !HotKeyValueName(table, row, &name)) return;
  // The mask keeps a key above 16 bits from spilling into the modifiers. Modifiers 2 with key 0x70
  // give 0x00020070; both zero store 0, which means no hot key.
  const UINT value = (static_cast<UINT>(modifiers) << 16) | (static_cast<UINT>(virtualKey) & 0xFFFF);
  WriteInt(kHotkeys, name, static_cast<int>(value));
}

// Works from the profile and not from members, so it needs the host but not Load, and a key
// changed by SetHotKey takes effect only when this runs again.
void COptKRN::RegisterHotKeys() {
  IHotKeyHost* host = g_hotKeyHost.load();
  if (!host) return;
  const CHotKeyData table;
  for (int row = 0; row < table.GetCount(); ++row) {
    CString name;
    if (!HotKeyValueName(table, row, &name)) continue;
    const UINT value = ReadInt(kHotkeys, name, 0);
    // Zero is both the default for a missing entry and the stored form of a cleared key, so
    // neither is registered.
    if (value == 0) continue;
    // A combination another program holds is skipped without a word.
    host->RegisterHotKey(table.GetCommand(row), value >> 16, value & 0xFFFF);
  }
}

void COptKRN::UnregisterHotKeys() {
  IHotKeyHost* host = g_hotKeyHost.load();
  if (!host) return;
  const CHotKeyData table;
  for (int row = 0; row < table.GetCount(); ++row) {
    CString name;
    if (!HotKeyValueName(table, row, &name) || table.GetCommand(row) == 0) continue;
    // The stored value decides what is released, so this has to run before SetHotKey clears a
    // registered key; once its value is 0, the row is passed over here.
    if (ReadInt(kHotkeys, name, 0) == 0) continue;
    host->UnregisterHotKey(table.GetCommand(row));
  }
}
