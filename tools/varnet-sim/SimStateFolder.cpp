/*
 * Keeps each simulated device's storage in a folder named by its code and box, one file per memory
 * and one per flash file. Lock claims the root for one process and should come before the other
 * calls. Load fills a device from its folder, and Save writes back what differs. Both share
 * m_written, which remembers the last known contents by path, so unchanged pieces cost no disk
 * write.
 */
#include "tools/varnet-sim/SimStateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace varnetsim {

namespace fs = std::filesystem;

namespace {

// A flash file is never larger than a device's flash; anything bigger in the
// folder is not a file the device could hold.
constexpr std::uintmax_t kLargestPiece = 16u << 20;

bool ReadPiece(const fs::path& path, Bytes* out) {
  std::error_code ec;
  // When the size cannot be read, file_size returns the largest possible number, so the piece is
  // refused. Refusals up to the opening leave out untouched.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kLargestPiece || ec) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Memory keeps the size the device has: the folder's bytes fill it from the start.
void Fill(Bytes& memory, const Bytes& stored) {
  // A shorter piece leaves the rest of the memory as it was, and a longer one is cut off.
  std::copy_n(stored.begin(), std::min(stored.size(), memory.size()), memory.begin());
}

// A leading dot is not plain, so an encoded name can never be "." or "..". The percent sign is
// left out because it starts an escape.
bool IsPlain(char c, bool first) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         (c == '.' && !first);
}

// Lower-case digits are refused; EncodeName writes upper case only.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Bytes IdentityText(const SimFlashDevice& device) {
  std::string text;
  char line[96];
  for (int b = 0; b < 5; ++b) {
    // The version is hexadecimal and the build decimal; ReadIdentity scans the same form, so the
    // two must change together.
    std::snprintf(line, sizeof line, "board %d version %04x build %u\n", b, device.boards[b].version,
                  device.boards[b].build);
    text += line;
  }
  text += device.bootLoaderReady ? "bootloader 1\n" : "bootloader 0\n";
  return Bytes(text.begin(), text.end());
}

void ReadIdentity(const Bytes& data, SimFlashDevice& device) {
  std::istringstream in(std::string(data.begin(), data.end()));
  std::string line;
  while (std::getline(in, line)) {
    int board = -1;
    unsigned version = 0, build = 0;
    int waiting = 0;
    // A line that does not scan or has a value out of range is passed over, and that board keeps
    // what it had.
    if (std::sscanf(line.c_str(), "board %d version %x build %u", &board, &version, &build) == 3 &&
        board >= 0 && board < 5 && version <= 0xFFFF && build <= 0xFFFF) {
      device.boards[board].version = static_cast<std::uint16_t>(version);
      device.boards[board].build = static_cast<std::uint16_t>(build);
    } else if (std::sscanf(line.c_str(), "bootloader %d", &waiting) == 1) {
      device.bootLoaderReady = waiting != 0;
    }
  }
}

}  // namespace

SimStateFolder::~SimStateFolder() {
  if (m_lock < 0) return;
  // The folder is free again: no process is named as its holder.
  std::error_code ec;
  // Removed while the lock is still held. After the close another process could take the folder
  // and write its own number, which this would then delete.
  fs::remove(fs::path(m_root) / "varnet-sim.pid", ec);
  close(m_lock);
}

std::string SimStateFolder::DeviceFolderName(std::uint8_t code, std::uint16_t box) {
  return std::to_string(code) + "-" + std::to_string(box);
}

std::string SimStateFolder::EncodeName(const std::string& flashName) {
  std::string out;
  char hex[4];
  for (std::size_t i = 0; i < flashName.size(); ++i) {
    const char c = flashName[i];
    if (IsPlain(c, i == 0)) {
      out += c;
    } else {
      // "A B" becomes "A%20B". Without the cast a negative char such as 0xE9 would print as
      // FFFFFFE9, and the four-byte buffer would keep only "%FF".
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

bool SimStateFolder::DecodeName(const std::string& fileName, std::string* flashName) {
  std::string out;
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    const char c = fileName[i];
    if (c == '%') {
      // Both digits must lie inside the name, so one ending in "%2" is refused.
      if (i + 2 >= fileName.size()) return false;
      const int high = HexValue(fileName[i + 1]);
      const int low = HexValue(fileName[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (IsPlain(c, i == 0)) {
      out += c;
    } else {
      return false;
    }
  }
  // The limit counts decoded characters: "A%20B" counts as three.
  if (out.empty() || out.size() > 12) return false;
  *flashName = out;
  return true;
}

bool SimStateFolder::Lock(std::string* error) {
  std::error_code ec;
  fs::create_directories(m_root, ec);
  if (ec) {
    if (error) *error = "cannot make " + m_root + ": " + ec.message();
    return false;
  }
  const std::string lockPath = (fs::path(m_root) / "lock").string();
  // Close-on-exec keeps a program started from here from inheriting the descriptor, and the lock
  // with it.
  m_lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_lock < 0) {
    if (error) *error = "cannot open " + lockPath + ": " + std::strerror(errno);
    return false;
  }
  // The lock decides who owns the folder, not the pid file. The system drops it when the process
  // ends, even in a crash, so a leftover pid file blocks nobody. The call does not wait for a
  // holder.
  if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
    Bytes holder;
    // Read only to word the message; without the file the pid is left out.
    ReadPiece(fs::path(m_root) / "varnet-sim.pid", &holder);
    std::string pid(holder.begin(), holder.end());
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r')) pid.pop_back();
    if (error)
      *error = m_root + " is in use by another simulated network" + (pid.empty() ? "" : " (pid " + pid + ")");
    close(m_lock);
    // Tells the destructor that nothing is held, so it leaves the other process's pid file alone.
    m_lock = -1;
    return false;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  return WritePiece((fs::path(m_root) / "varnet-sim.pid").string(), Bytes(pid.begin(), pid.end()), error);
}

bool SimStateFolder::Clear(std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(m_root, ec)) return true;
  for (const fs::directory_entry& entry : fs::directory_iterator(m_root, ec)) {
    unsigned code = 0, box = 0;
    // Catches a character after the box number: "207-1" gives two conversions and matches,
    // "207-1x" gives three and stays.
    char rest = 0;
    const std::string name = entry.path().filename().string();
    // Only the device folders: whatever else lives beside them stays.
    if (!entry.is_directory() || std::sscanf(name.c_str(), "%u-%u%c", &code, &box, &rest) != 2) continue;
    fs::remove_all(entry.path(), ec);
    if (ec) {
      if (error) *error = "cannot remove " + entry.path().string() + ": " + ec.message();
      return false;
    }
  }
  // Otherwise WritePiece would take the removed pieces for still present and skip writing them.
  m_written.clear();
  return !ec;
}

std::string SimStateFolder::DeviceFolder(const SimFlashDevice& device) const {
  return (fs::path(m_root) / DeviceFolderName(device.Code(), device.Box())).string();
}

bool SimStateFolder::Has(std::uint8_t code, std::uint16_t box) const {
  std::error_code ec;
  return fs::is_directory(fs::path(m_root) / DeviceFolderName(code, box), ec);
}

// False means there is no folder for the device. A missing piece is no failure: the device keeps
// its own value for it.
bool SimStateFolder::Load(SimFlashDevice& device) {
  const fs::path folder = DeviceFolder(device);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  Bytes data;
  for (int b = 0; b < 5; ++b) {
    const fs::path path = folder / ("eeprom" + std::to_string(b));
    if (ReadPiece(path, &data)) {
      Fill(device.eeprom[b], data);
      // Records the memory after filling, not the file's bytes, because Save compares with the
      // whole memory.
      m_written[path.string()] = device.eeprom[b];
    }
  }
  if (ReadPiece(folder / "dataflash", &data)) {
    Fill(device.dataFlash, data);
    m_written[(folder / "dataflash").string()] = device.dataFlash;
  }
  if (ReadPiece(folder / "firmware", &data)) {
    device.firmwareSlot = data;
    m_written[(folder / "firmware").string()] = data;
  }
  if (ReadPiece(folder / "settings", &data)) {
    device.TakeSettingsText(std::string(data.begin(), data.end()));
    // Asked back from the device, since its own wording is what Save will compare, and that may
    // differ from the file's text.
    const std::string kept = device.SettingsText();
    m_written[(folder / "settings").string()] = Bytes(kept.begin(), kept.end());
  }
  if (ReadPiece(folder / "identity", &data)) {
    ReadIdentity(data, device);
    m_written[(folder / "identity").string()] = IdentityText(device);
  }
  const fs::path files = folder / "files";
  if (fs::is_directory(files, ec)) {
    // The folder's files replace those the device started with; without a "files" folder the
    // device keeps its own.
    device.files.clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(files, ec)) {
      std::string name;
      if (!DecodeName(entry.path().filename().string(), &name) || !ReadPiece(entry.path(), &data)) continue;
      device.files[name] = data;
      m_written[entry.path().string()] = data;
    }
  }
  return true;
}

bool SimStateFolder::WritePiece(const std::string& path, const Bytes& data, std::string* error) {
  auto found = m_written.find(path);
  // Compares with the remembered contents, not with the disk, so a change made to the folder from
  // outside goes unnoticed here.
  if (found != m_written.end() && found->second == data) return true;
  // A new file beside the old one, renamed over it: a stop half-way leaves the old piece whole.
  // ('~' is no character of an encoded name, so a stray one is never taken for a file.)
  const std::string temporary = path + "~";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closed before the test because buffered bytes may reach the disk only now, and a full disk
    // would show up here.
    out.close();
    if (!out) {
      if (error) *error = "cannot write " + temporary;
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot rename " + temporary + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  // Noted only after the rename succeeded, so a failed piece is tried again at the next Save.
  m_written[path] = data;
  return true;
}

bool SimStateFolder::Save(const SimFlashDevice& device, std::string* error) {
  const fs::path folder = DeviceFolder(device);
  const fs::path files = folder / "files";
  std::error_code ec;
  fs::create_directories(files, ec);
  if (ec) {
    if (error) *error = "cannot make " + files.string() + ": " + ec.message();
    return false;
  }
  // WritePiece stands to the left of && below, so the remaining pieces are still written after one
  // fails. The error text is then that of the last failure.
  bool ok = true;
  for (int b = 0; b < 5; ++b)
    ok = WritePiece((folder / ("eeprom" + std::to_string(b))).string(), device.eeprom[b], error) && ok;
  ok = WritePiece((folder / "dataflash").string(), device.dataFlash, error) && ok;
  ok = WritePiece((folder / "firmware").string(), device.firmwareSlot, error) && ok;
  ok = WritePiece((folder / "identity").string(), IdentityText(device), error) && ok;
  const std::string settings = device.SettingsText();
  if (!settings.empty())
    ok = WritePiece((folder / "settings").string(), Bytes(settings.begin(), settings.end()), error) && ok;
  for (const auto& [name, data] : device.files)
    ok = WritePiece((files / EncodeName(name)).string(), data, error) && ok;
  // Files the device no longer has leave the folder.
  for (const fs::directory_entry& entry : fs::directory_iterator(files, ec)) {
    std::string name;
    // A name that does not decode also counts as not kept, which clears away stray temporary
    // files.
    const bool kept = DecodeName(entry.path().filename().string(), &name) && device.files.count(name);
    if (kept) continue;
    fs::remove(entry.path(), ec);
    // Forgotten as well, so that a file deleted and later created again with the same contents is
    // written and not skipped.
    m_written.erase(entry.path().string());
  }
  return ok;
}

}  // namespace varnetsim
