/*
 * Turns a device's binary dimmer file into a list of channel objects and back. ReadDimmerFile
 * finds the file in the project and passes its bytes to ReadImage; WriteDimmerFile and
 * NewDimmerFile build an image with BuildImage and offer it to the project as a new file. The list
 * owns its channels and deletes them in RemoveAll. WriteDimmerFile does nothing unless the last
 * ReadDimmerFile on the same list succeeded. Numbers in the image are big-endian, and texts and
 * the scene list are located by 16-bit offsets, which limits how large an image can be built.
 */
#include "panelcontent/dmx/DMXDimCh.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/MessageBox.h"
#include "project/ByteOrder.h"
#include "project/DeviceTypeName.h"
#include "project/EditedCopies.h"
#include "project/FFile.h"

IMPLEMENT_DYNAMIC(CTPDMXDimCh, CObject)

using namespace dimmerfile;

namespace {

bool IsPrintable(BYTE ch) { return ch >= 0x20 && ch <= 0x7E; }

// The panel shows printable ASCII only and the reader stops at anything else,
// so other bytes are written as '?' rather than cutting the name on the next read.
void PutText(BYTE* at, const CString& text) {
  // The target needs room for up to kMaxText characters plus the terminator; BuildImage reserves
  // it.
  int n = text.GetLength() < kMaxText ? text.GetLength() : kMaxText;
  for (int i = 0; i < n; ++i) {
    BYTE ch = static_cast<BYTE>(text.GetAt(i));
    at[i] = IsPrintable(ch) ? ch : '?';
  }
  at[n] = 0;
}

// Counts the terminator and must apply the same cut as PutText, because BuildImage advances its
// offset by it: a name of 130 characters takes 121 bytes.
int WrittenLength(const CString& text) { return (text.GetLength() < kMaxText ? text.GetLength() : kMaxText) + 1; }

CString LongDeviceName(const CDeviceInfo& device) {
  return GetDeviceTypeNameString(device.m_nDeviceCode, 2, device.m_nBox);
}

// Expects a zeroed image, since the header bytes not set here are meant to stay 0. BuildImage
// later fills in the offsets at 22 (scene list) and 36 (device name), once it knows where those
// parts land.
void PutHeader(BYTE* image, int channels) {
  std::copy_n("DIMMER", 6, image);  // a fixed-width field, no terminator
  WriteU16BE(image + 6, 1);
  WriteU16BE(image + 8, static_cast<unsigned>(channels));
  image[10] = 0xEF;
  image[11] = 0xFF;
  WriteU16BE(image + 16, 100);
  std::memset(image + 24, 0xFF, 5);
  std::copy_n("SCENE001SCN_", 12, image + 38);
}

// Mirrors the field positions in ReadImage; a change to one needs the same change in the other.
// Bytes that have no member in the channel object get fixed values.
void PutRecord(BYTE* r, const CTPDMXDimCh& ch, unsigned nameOffset) {
  WriteU16BE(r + 0, static_cast<unsigned>(ch.GetDMXChannel()));
  WriteU16BE(r + 2, static_cast<unsigned>(ch.GetArea()));
  WriteU16BE(r + 4, static_cast<unsigned>(ch.GetChannel()));
  WriteU16BE(r + 6, static_cast<unsigned>(ch.GetBLA()));
  // Flags sit in the upper four bits, and the lower four are written as ones: a switch channel
  // with programmed presets gives 0x20 + 0x10 + 0x0F = 0x3F.
  r[8] = static_cast<BYTE>((ch.GetDuplicate() ? 0x80 : 0) | (ch.GetSettingsFixed() ? 0x40 : 0) |
                           (ch.GetSwitch() ? 0x20 : 0) | (ch.GetPresetsProgrammed() ? 0x10 : 0) | 0x0F);
  r[9] = static_cast<BYTE>(ch.GetJoinMask());
  r[10] = static_cast<BYTE>(ch.GetRMask());
  r[11] = 0xFF;
  int presetOffset = ch.GetPresetOffset();
  // Clamped so that the value minus 1 fits a byte: 0 is stored as 0, and 300 becomes 256 and is
  // stored as 255.
  presetOffset = presetOffset < 1 ? 1 : (presetOffset > 256 ? 256 : presetOffset);
  r[12] = static_cast<BYTE>(presetOffset - 1);
  WriteU16BE(r + 13, static_cast<unsigned>(ch.GetCurrentPreset()));
  r[15] = 0x00;
  r[16] = 0xFF;
  r[17] = 0x00;
  WriteU16BE(r + 18, static_cast<unsigned>(ch.GetStoredPreset()));
  r[20] = static_cast<BYTE>(ch.GetMinLevel());
  r[21] = static_cast<BYTE>(ch.GetMaxLevel());
  WriteU16BE(r + 22, static_cast<unsigned>(ch.GetUnshownValue()));
  r[24] = static_cast<BYTE>(ch.GetSwitchLevel());
  r[25] = 0xFF;
  WriteU16BE(r + 26, nameOffset);
  std::memset(r + 28, 0xFF, 4);
}

}  // namespace

// The base array holds bare pointers, so the objects are deleted before the array drops them.
// Pointers obtained from GetChannel are dangling afterwards.
void CTPDMXDimChs::RemoveAll() {
  for (CObject* channel : *this) delete channel;
  CObArray::RemoveAll();
}

// Gives nullptr for an index outside the list; the returned channel still belongs to the list.
CTPDMXDimCh* CTPDMXDimChs::GetChannel(INT_PTR index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return static_cast<CTPDMXDimCh*>(GetAt(index));
}

bool CTPDMXDimChs::ReadImage(const BYTE* data, unsigned length) {
  RemoveAll();
  if (!data || length < kHeaderSize) return false;
  unsigned count = ReadU16BE(data + 8);
  // Names begin right behind the last record, at 50 + 32 * 64 = 2098 for 64 channels. The 16-bit
  // count keeps this product far from overflowing.
  unsigned namesStart = kHeaderSize + kRecordSize * count;
  if (length < namesStart) return false;

  m_nChannels = static_cast<int>(count);
  m_strDeviceName.Empty();
  // The offset is used only if it points past the records and before the last byte. Otherwise, or
  // when no printable text stands there, the name is derived from m_device, which therefore has to
  // be set before the call.
  unsigned d = ReadU16BE(data + 36);
  // A file without channels has its device name right after the header.
  if (d < length - 1 && d >= namesStart) {
    for (unsigned i = d; i < length && i - d < static_cast<unsigned>(kMaxText) && IsPrintable(data[i]); ++i) {
      m_strDeviceName += static_cast<char>(data[i]);
    }
  }
  if (m_strDeviceName.IsEmpty()) m_strDeviceName = LongDeviceName(m_device);

  // Names are read one after another from here, not through the offset in each record, so they
  // must lie in record order.
  unsigned p = namesStart;
  for (unsigned i = 0; i < count; ++i) {
    const BYTE* r = data + kHeaderSize + kRecordSize * i;
    auto* ch = new CTPDMXDimCh;
    ch->SetDMXChannel(ReadU16BE(r + 0));
    ch->SetArea(ReadU16BE(r + 2));
    ch->SetChannel(ReadU16BE(r + 4));
    ch->SetBLA(ReadU16BE(r + 6));
    ch->SetDuplicate((r[8] & 0x80) ? 1 : 0);
    ch->SetSettingsFixed((r[8] & 0x40) ? 1 : 0);
    ch->SetSwitch((r[8] & 0x20) ? 1 : 0);
    ch->SetPresetsProgrammed((r[8] & 0x10) ? 1 : 0);
    ch->SetJoinMask(r[9]);
    ch->SetRMask(r[10]);
    ch->SetPresetOffset(r[12] + 1);
    ch->SetCurrentPreset(ReadU16BE(r + 13));
    ch->SetStoredPreset(ReadU16BE(r + 18));
    ch->SetMinLevel(r[20]);
    ch->SetMaxLevel(r[21]);
    ch->SetUnshownValue(ReadU16BE(r + 22));
    ch->SetSwitchLevel(r[24]);
    // A name that is present but empty stays empty; the "Ch" fallback with the DMX number applies
    // once the data has run out.
    if (p < length) {
      CString name;
      while (p < length && name.GetLength() < kMaxText && IsPrintable(data[p])) name += static_cast<char>(data[p++]);
      // The name owns everything up to its terminator: a byte the name cannot
      // hold ends the text but not the name, so the next name keeps its place.
      while (p < length && data[p] != 0) ++p;
      // Steps over the terminator, which is absent if the data ended inside the name.
      if (p < length) ++p;
      ch->SetName(name);
    } else {
      ch->SetName(CString::Formatted("Ch%d", ch->GetDMXChannel()));
    }
    Add(ch);
  }
  return true;
}

void CTPDMXDimChs::ReadDimmerFile(const CDeviceInfo& device) {
  RemoveAll();
  // Loaded means this device's file was read: an earlier read of another
  // file must not let edits be stored over a missing or damaged one.
  m_bLoaded = 0;
  m_device = device;
  CFFile* file = FindProjectFile(device.m_nDeviceCode, device.m_nBox, kFileName);
  if (!file) return;
  const BYTE* data = nullptr;
  unsigned length = static_cast<const CFFile*>(file)->GetData(&data);
  if (ReadImage(data, length)) m_bLoaded = 1;
}

std::vector<BYTE> CTPDMXDimChs::BuildImage(int sceneCount) const {
  INT_PTR count = GetSize();
  // The header holds the count in 16 bits.
  if (count > 0xFFFF) return {};
  size_t size = kHeaderSize + kRecordSize * static_cast<size_t>(count);
  // An upper bound: names count at full length here although PutText cuts them at kMaxText. What a
  // cut saves remains as zero bytes at the end of the image.
  for (INT_PTR i = 0; i < count; ++i) size += static_cast<size_t>(GetChannel(i)->GetName().GetLength()) + 1;
  size += static_cast<size_t>(m_strDeviceName.GetLength()) + 1;
  // Rounds up to an even start for the scene list, then adds two bytes per scene and two for the
  // closing 0: 2501 bytes and 3 scenes give 2502 + 8 = 2510.
  if (sceneCount > 0) size = ((size + 1) & ~static_cast<size_t>(1)) + 2 * static_cast<size_t>(sceneCount) + 2;

  std::vector<BYTE> image(size, 0);
  PutHeader(image.data(), static_cast<int>(count));
  size_t at = kHeaderSize + kRecordSize * static_cast<size_t>(count);
  for (INT_PTR i = 0; i < count; ++i) {
    const CTPDMXDimCh& ch = *GetChannel(i);
    // A name starting beyond 0xFFFF could not be addressed by its record, so the whole image is
    // given up and the callers store nothing.
    if (at > 0xFFFF) return {};
    PutRecord(image.data() + kHeaderSize + kRecordSize * static_cast<size_t>(i), ch, static_cast<unsigned>(at));
    PutText(image.data() + at, ch.GetName());
    at += static_cast<size_t>(WrittenLength(ch.GetName()));
  }
  if (at > 0xFFFF) return {};
  WriteU16BE(image.data() + 36, static_cast<unsigned>(at));
  PutText(image.data() + at, m_strDeviceName);
  at += static_cast<size_t>(WrittenLength(m_strDeviceName));
  if (sceneCount > 0) {
    // The scene list starts at an even offset, matching the rounding in the size computation
    // above.
    if (at & 1) ++at;
    if (at > 0xFFFF) return {};
    WriteU16BE(image.data() + 22, static_cast<unsigned>(at));
    // Scenes are plain numbers closed by a 0: two scenes give the words 1, 2, 0.
    for (int s = 1; s <= sceneCount; ++s, at += 2) WriteU16BE(image.data() + at, static_cast<unsigned>(s));
    WriteU16BE(image.data() + at, 0);
  }
  return image;
}

void CTPDMXDimChs::WriteDimmerFile() {
  if (!m_bLoaded) return;
  IProjectFiles* project = GetProjectFiles();
  if (!project) return;
  // One scene is listed when the index cannot be loaded or reports no scenes.
  int scenes = 1;
  {
    CTPDMXIndexData index;
    if (index.Load(m_device.m_nDeviceCode, m_device.m_nBox) && index.GetSceneCount() > 0) {
      scenes = index.GetSceneCount();
    }
  }
  std::vector<BYTE> image = BuildImage(scenes);
  if (image.empty()) return;
  auto file = std::make_unique<CFFile>();
  file->SetDeviceInfo(m_device);
  if (!file->SetName(kFileName) || !file->SetData(image.data(), static_cast<DWORD>(image.size()))) return;
  // The project owns the file once AddFile succeeds, so the pointer is released to avoid a second
  // delete; after a failure the unique_ptr frees it.
  if (project->AddFile(file.get(), false)) file.release();
}

bool CTPDMXDimChs::NewDimmerFile(const CDeviceInfo& device) {
  m_device = device;
  if (m_nChannels == 0) m_nChannels = kDefaultChannels;
  if (m_nChannels < 1 || m_nChannels > kMaxNewChannels) return false;
  m_strDeviceName = LongDeviceName(device);
  IProjectFiles* project = GetProjectFiles();
  if (!project) return false;
  const CFFile* older = FindProjectFile(device.m_nDeviceCode, device.m_nBox, kFileName);
  const bool replacing = older != nullptr;
  // A copy with changes its device lacks is named in the question.
  if (replacing && AfxMessageBox(QuestionNamingEdits("Replace existing Dimmer Data File?", {older}, "Replacing it"),
                                 MB_YESNO) != IDYES)
    return false;
  // The old channels are dropped only after the user has agreed to the replacement, so a "No"
  // leaves the list's channels in place.
  RemoveAll();
  for (int i = 1; i <= m_nChannels; ++i) {
    // DMX channel and channel both count from 1; area, levels and the remaining fields keep the
    // defaults of CTPDMXDimCh.
    auto* ch = new CTPDMXDimCh;
    ch->SetDMXChannel(i);
    ch->SetChannel(i);
    ch->SetName(CString::Formatted("Channel %d", i));
    Add(ch);
  }
  // With 0 scenes no list is appended and the scene offset in the header stays 0.
  std::vector<BYTE> image = BuildImage(0);
  auto file = std::make_unique<CFFile>();
  file->SetDeviceInfo(m_device);
  if (image.empty() || !file->SetName(kFileName) || !file->SetData(image.data(), static_cast<DWORD>(image.size()))) {
    return false;
  }
  // A first dimmer file is the program's default and holds no edits; one that
  // replaces a copy is compared with what the device held of that one.
  if (!replacing) file->SetMadeBaseline();
  if (!project->AddFile(file.get(), true)) return false;
  file.release();
  return true;
}
