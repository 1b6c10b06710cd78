// Filter, port-settings and translation files as a bridge or a project may
// hand them over: read every table, edit them, and check the file stays whole.
#include <cstdlib>

#include "devicecfg/CommsSettings.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/TranslateSettings.h"
#include "project/ByteOrder.h"

namespace {

// Works out from the header's counts where the three tables end, and aborts if that lies past the
// data. A filter that TablesValid rejects is left out, as its counts need not fit.
void CheckConsistent(const CPassFilter& filter) {
  const std::vector<BYTE>& data = filter.Data();
  if (!filter.TablesValid()) return;
  const size_t tables = kPassFilterHeaderSize + size_t(filter.GetAreaCount()) * kAreaRangeSize +
                        size_t(filter.GetDeviceToCount()) * kDeviceRangeSize +
                        size_t(filter.GetDeviceFromCount()) * kDeviceRangeSize;
  if (tables > data.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // At least one byte is needed because data[0] and data[size - 1] supply the area range below.
  if (size == 0 || size > 0x10000) return 0;
  CPassFilter filter;
  filter.SetData(data, static_cast<DWORD>(size));
  const int areas = filter.GetAreaCount();
  const int to = filter.GetDeviceToCount();
  const int from = filter.GetDeviceFromCount();
  int min = 0, max = 0;
  DeviceRangeRecord record;
  // Each loop runs from -1 up to and including the count, so both indexes just outside the table
  // are asked for as well.
  for (int i = -1; i <= areas; ++i) filter.GetAreaRange(i, &min, &max);
  for (int i = -1; i <= to; ++i) filter.GetDeviceToRange(i, &record);
  for (int i = -1; i <= from; ++i) filter.GetDeviceFromRange(i, &record);
  CheckConsistent(filter);
  BYTE* header = nullptr;
  if (filter.GetHeader(&header)) {
    for (const TransmissionClass& cls : kTransmissionClasses) {
      // The codes are changed before any range is added, because adding one can resize the data
      // and leave the header pointer dangling.
      SetTransmissionCode(header, cls, GetTransmissionCode(header, cls) ^ 1);
    }
  }

  const size_t before = filter.Data().size();
  if (filter.AddAreaRange(data[0], data[size - 1])) {
    // An accepted area range adds exactly four bytes, and the big-endian length at the start must
    // follow: 20 bytes become 24 and the first two bytes read 24. That length has 16 bits, so an
    // add that would pass 65535 bytes has to be refused or this check fails.
    if (filter.Data().size() != before + 4 || ReadU16BE(filter.Data().data()) != before + 4) std::abort();
    // The two bytes may come in either order, yet the range must be found by its lower and upper
    // bound: one added as 9, 4 is deleted as 4, 9.
    if (!filter.DeleteAreaRange(std::min(data[0], data[size - 1]), std::max(data[0], data[size - 1])))
      std::abort();
  }
  // The cast keeps the low 16 bits, so the largest input, 0x10000 bytes, gives 0 here.
  record = DeviceRangeRecord{170, data[0], 170, static_cast<WORD>(size)};
  // A refused add is acceptable, but an accepted one must be deletable with the same record.
  if (filter.AddDeviceToRange(&record) && !filter.DeleteDeviceToRange(&record)) std::abort();
  if (filter.AddDeviceFromRange(&record) && !filter.DeleteDeviceFromRange(&record)) std::abort();
  if (areas > 0 && filter.GetAreaRange(areas - 1, &min, &max)) filter.DeleteAreaRange(min, max);
  if (to > 0 && filter.GetDeviceToRange(0, &record)) filter.DeleteDeviceToRange(&record);
  CheckConsistent(filter);
  filter.UpdateLength();

  CFFile eeprom;
  eeprom.SetData(data, static_cast<DWORD>(size));
  for (int port = -1; port <= 2; ++port) {
    CCommsSettings settings;
    if (settings.Read(&eeprom, port)) {
      settings.SetProtocolChoice(settings.GetProtocolChoice());
      settings.SetBaudChoice(settings.GetBaudChoice());
      settings.SetDMXIdleTime(settings.GetDMXIdleTime());
      // Written back into the same file, so the next port is read from data this one has already
      // changed.
      settings.Write(&eeprom, port);
    }
  }

  CTranslateSettings translate;
  translate.SetData(data, static_cast<DWORD>(size));
  translate.SetFlags(CTranslateSettings::MergeFlags(translate.GetFlags(), 0));
  translate.SetPresetOffset(translate.GetBoxOffset() + translate.GetAreaOffset() +
                            translate.GetChannelOffset());
  CTranslateSettings other;
  translate.IsSame(&other);
  return 0;
}
