/*
 * Walks the bytes of a CCF image by offset, from its header through devices, panels, buttons,
 * action lists and timers, and turns the IR codes it reaches into operations grouped by model.
 * Outer records leave the device name and key label in one process-wide state, and TakeCode at the
 * innermost level reads them from there. An offset of 0 means no reference; other reads are
 * bounds-checked first. A failed check throws WalkFailure, which ImportCcfData turns into the
 * result, and models gathered before it stay in the state until the next import clears them.
 */
#include "panelcontent/ir/CcfImport.h"

#include <algorithm>
#include <set>
#include <vector>

#include "panelcontent/ir/Crc16Xmodem.h"
#include "platform/base/File.h"
#include "project/ByteOrder.h"

namespace {

// Header fields the walk uses.
constexpr size_t kHeaderSize = 74;
constexpr size_t kChecksumRef = 16;
constexpr size_t kLayoutVersion = 36;
constexpr size_t kChecksumLength = 40;
constexpr size_t kHomeDevice = 48;
constexpr size_t kFirstDevice = 52;
constexpr size_t kFirstMacro = 56;
constexpr size_t kExtraPanelsV1 = 64;
constexpr size_t kExtraPanelsV2 = 68;

// Records are packed without padding, as the 9-byte actions show, so fields are read through these
// byte offsets and not by casting to a struct.
constexpr size_t kDeviceRecordSize = 65;
constexpr size_t kDeviceName = 4;
constexpr size_t kDevicePanels = 60;
constexpr size_t kPanelHeaderSize = 10;
constexpr size_t kPanelItemSize = 9;
constexpr size_t kButtonRecordSize = 38;
constexpr size_t kFrameRecordSize = 20;
constexpr size_t kActionSize = 9;
constexpr size_t kTimerRecordSize = 30;
constexpr size_t kCodeHeaderSize = 6;

enum ActionType : BYTE { kActionIRCode = 1, kActionTimer = 7 };
enum PanelItemKind : BYTE { kItemFrame = 0, kItemButton = 1 };

// A device record's action lists in walk order, each with its key label;
// labelRef, when not 0, is the record's own label for that key.
struct ActionListField {
  size_t listRef;
  size_t labelRef;
  const char* label;
};
constexpr ActionListField kDeviceActionLists[] = {
    {16, 0, "Action"}, {20, 52, "Left"}, {24, 56, "Right"}, {28, 0, "Vol-"},
    {32, 0, "Vol+"},   {36, 0, "Chan-"}, {40, 0, "Chan+"},  {44, 0, "Mute"},
};

// Timers inside timers deeper than this are not a remote control's doing.
constexpr size_t kMaxTimerDepth = 16;

struct ImporterState {
  CTPDIRModels models;
  CTPDIRModel* currentModel = nullptr;
  CString fileName;
  CString deviceName;
  CString keyLabel;
  CString codeName;
  CcfImportResult lastResult = CcfImportResult::Ok;
  size_t lastSteps = 0;
};

// Built on first use and kept until the program ends, so GetModels may be called before an import.
// Nothing here locks, so imports and readers must not overlap.
ImporterState& State() {
  static ImporterState state;
  return state;
}

struct WalkFailure {
  CcfImportResult reason;
};

class CcfWalker {
 public:
  CcfWalker(const BYTE* data, size_t size, ImporterState& state)
      : m_data(data), m_size(size), m_state(state), m_limit(CCcfImport::GetStepLimit(size)) {}

  size_t Steps() const { return m_steps; }

  // The order matters: the header must fit before its fields are read, and the checksum must match
  // before a record is followed, so a mismatch leaves no models.
  void Walk() {
    Need(0, kHeaderSize);
    size_t covered = U32(kChecksumLength);
    Need(0, covered);
    WORD stored = U16(U32(kChecksumRef));
    if (Crc16Xmodem(m_data, covered) != stored) throw WalkFailure{CcfImportResult::ChecksumMismatch};

    WORD version = U16(kLayoutVersion);
    if (DWORD home = U32(kHomeDevice)) WalkDevice(home);
    WalkDeviceList(U32(kFirstDevice));
    WalkDeviceList(U32(kFirstMacro));
    // The extra panels join whatever device and model the lists left current.
    WalkPanelList(U32(version < 2 ? kExtraPanelsV1 : kExtraPanelsV2));
  }

 private:
  // m_steps never passes m_limit, so the subtraction cannot wrap. The budget ends walks that are
  // free of cycles but reach shared records again and again.
  void Step(size_t cost = 1) {
    if (cost > m_limit - m_steps) throw WalkFailure{CcfImportResult::TooComplex};
    m_steps += cost;
  }

  // Compares by subtraction because offset + length could wrap. With 100 bytes, offset 98 and
  // length 4 fail since only 2 remain; offset 100 with length 0 passes.
  void Need(size_t offset, size_t length) const {
    if (offset > m_size || length > m_size - offset) throw WalkFailure{CcfImportResult::OutOfBounds};
  }
  BYTE U8(size_t offset) const {
    Need(offset, 1);
    return m_data[offset];
  }
  WORD U16(size_t offset) const {
    Need(offset, 2);
    return ReadU16BE(m_data + offset);
  }
  DWORD U32(size_t offset) const {
    Need(offset, 4);
    return ReadU32BE(m_data + offset);
  }
  CString String(size_t ref) const {
    if (ref == 0) return CString();
    size_t length = U8(ref);
    Need(ref + 1, length);
    return CString(reinterpret_cast<const char*>(m_data + ref + 1), static_cast<int>(length));
  }

  // The first four bytes of a record lead to the next one. The set belongs to this one list, so a
  // device that is also in another list is walked there again.
  void WalkDeviceList(size_t first) {
    std::set<size_t> visited;
    for (size_t record = first; record != 0;) {
      if (!visited.insert(record).second) throw WalkFailure{CcfImportResult::Cycle};
      WalkDevice(record);
      record = U32(record);
    }
  }

  void WalkDevice(size_t record) {
    Step();
    Need(record, kDeviceRecordSize);
    m_state.deviceName = String(U32(record + kDeviceName));
    // With no current model, TakeCode creates one at the device's first code, so a device without
    // codes gets none.
    m_state.currentModel = nullptr;
    for (const ActionListField& field : kDeviceActionLists) {
      DWORD list = U32(record + field.listRef);
      if (list == 0) continue;
      CString label = field.labelRef ? String(U32(record + field.labelRef)) : CString();
      // A key without its own label, or with an empty one, falls back to the table's: the list at
      // 20 becomes "Left" when the string behind 52 is empty.
      if (label.IsEmpty()) label = field.label;
      WalkActionList(list, label);
    }
    WalkPanelList(U32(record + kDevicePanels));
  }

  void WalkPanelList(size_t first) {
    std::set<size_t> visited;
    for (size_t panel = first; panel != 0;) {
      if (!visited.insert(panel).second) throw WalkFailure{CcfImportResult::Cycle};
      Step();
      Need(panel, kPanelHeaderSize);
      BYTE count = m_data[panel + 8];
      if (count != m_data[panel + 9]) return;  // a damaged panel ends its list quietly
      Need(panel + kPanelHeaderSize, count * kPanelItemSize);
      for (size_t i = 0; i < count; ++i) WalkPanelItem(panel + kPanelHeaderSize + i * kPanelItemSize);
      panel = U32(panel);
    }
  }

  void WalkPanelItem(size_t item) {
    Step();
    DWORD target = U32(item + 4);
    if (target == 0) return;
    switch (m_data[item + 8]) {
      case kItemFrame:
        // Frames are checked but not descended into; one whose children do not
        // fit is only skipped.
        Need(target, kFrameRecordSize);
        break;
      case kItemButton:
        Need(target, kButtonRecordSize);
        if (DWORD list = U32(target + 4)) WalkActionList(list, "Action");
        break;
      default:
        break;
    }
  }

  void WalkActionList(size_t list, const CString& label) {
    Step();
    BYTE count = U8(list);
    // The byte after the count is skipped: in a list at 200 with 3 actions, they start at 202, 211
    // and 220.
    Need(list + 2, count * kActionSize);
    // Set once for the whole list; timers below it do not change it, so their codes are named
    // after the same key.
    m_state.keyLabel = label;
    for (size_t i = 0; i < count; ++i) WalkAction(list + 2 + i * kActionSize, label);
  }

  void WalkAction(size_t action, const CString& label) {
    Step();
    Need(action, kActionSize);
    DWORD target = U32(action + 5);
    if (target == 0) return;
    switch (m_data[action]) {
      case kActionIRCode:
        TakeCode(target);
        break;
      case kActionTimer:
        WalkTimer(target, label);
        break;
      default:
        break;
    }
  }

  void WalkTimer(size_t timer, const CString& label) {
    // m_timers holds only the timers still open above this one. Meeting one of them again is a
    // cycle, while two separate actions may share a timer.
    if (std::find(m_timers.begin(), m_timers.end(), timer) != m_timers.end())
      throw WalkFailure{CcfImportResult::Cycle};
    if (m_timers.size() >= kMaxTimerDepth) throw WalkFailure{CcfImportResult::TooComplex};
    Step();
    Need(timer, kTimerRecordSize);
    m_timers.push_back(timer);
    // The two actions, at 12 and 21, fill the record up to its 30 bytes. As each may lead to
    // another timer, work can double per level, and Step is what bounds it.
    WalkAction(timer + 12, label);
    WalkAction(timer + 21, label);
    m_timers.pop_back();
  }

  void TakeCode(size_t record) {
    Need(record, kCodeHeaderSize);
    // The length counts the 6 header bytes as well: 106 means 100 code bytes and costs 1 + 106 / 4
    // = 27 steps.
    size_t length = U16(record);
    Need(record, std::max(length, kCodeHeaderSize));
    // Copying the code is paid for by its size, so shared code records cannot
    // multiply the work beyond the file's own size.
    Step(1 + length / 4);
    m_state.codeName = String(U32(record + 2));

    if (!m_state.currentModel) {
      CString name = m_state.fileName + " " + m_state.deviceName;
      CString description = "Imported from " + m_state.fileName;
      auto* model = new CTPDIRModel(-1, name, description);
      m_state.models.Add(model);
      m_state.currentModel = model;
    }
    // Fewer than 2 code bytes give no operation, but the model made above stays.
    if (length < kCodeHeaderSize + 2) return;

    CString opName = m_state.keyLabel;
    if (!m_state.codeName.IsEmpty()) opName += " " + m_state.codeName;
    auto* op = new CTPDIROperation(-1, 0, opName);
    op->SetCodeBytes(m_data + record + kCodeHeaderSize, static_cast<int>(length - kCodeHeaderSize));
    m_state.currentModel->AddOperation(op);
  }

  const BYTE* m_data;
  size_t m_size;
  ImporterState& m_state;
  size_t m_limit;
  size_t m_steps = 0;
  std::vector<size_t> m_timers;
};

}  // namespace

size_t CCcfImport::GetStepLimit(size_t fileSize) {
  return 4 * fileSize + 64;
}

CTPDIRModels& CCcfImport::GetModels() {
  return State().models;
}

CcfImportResult CCcfImport::GetLastResult() {
  return State().lastResult;
}

size_t CCcfImport::GetLastStepCount() {
  return State().lastSteps;
}

bool CCcfImport::ImportCcf(const char* fileName, const char* path) {
  std::vector<BYTE> data;
  bool readable = path && *path;
  if (readable) {
    try {
      data = CFile::ReadAll(path);
    } catch (...) {
      readable = false;
    }
  }
  // A null or empty path and an exception from reading end alike as Unreadable. The old models are
  // cleared so they cannot pass for this file's.
  if (!readable) {
    ImporterState& state = State();
    state.fileName = fileName;
    state.models.RemoveAll();
    state.currentModel = nullptr;
    state.deviceName.Empty();
    state.lastResult = CcfImportResult::Unreadable;
    state.lastSteps = 0;
    return false;
  }
  return ImportCcfData(fileName, data.data(), data.size());
}

bool CCcfImport::ImportCcfData(const char* fileName, const BYTE* data, size_t size) {
  ImporterState& state = State();
  state.fileName = fileName;
  state.models.RemoveAll();
  // The old model has left the list, so no code may be added through this pointer any more.
  state.currentModel = nullptr;
  state.deviceName.Empty();
  state.keyLabel.Empty();
  state.codeName.Empty();

  static const BYTE kNothing = 0;
  // Null data counts as zero bytes: the walker still holds a valid pointer, and its header check
  // fails with OutOfBounds.
  CcfWalker walker(data ? data : &kNothing, data ? size : 0, state);
  state.lastResult = CcfImportResult::Ok;
  try {
    walker.Walk();
  } catch (const WalkFailure& failure) {
    state.lastResult = failure.reason;
  }
  state.lastSteps = walker.Steps();
  state.currentModel = nullptr;
  return state.lastResult == CcfImportResult::Ok;
}
