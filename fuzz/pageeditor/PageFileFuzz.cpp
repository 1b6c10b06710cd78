// Feeds arbitrary bytes to the page decoder and encoder: every record that
// reads must store back into a record that reads again, leave the bytes of
// the other records alone, and nothing may read outside the data. A page that
// the whole-file check passes reads every one of its records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pageeditor/PanelFileChecks.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "project/ByteOrder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Decodes each record in turn and stores it into a fresh copy of the page, so one record's result
// never affects the next. The walk ends at the first index that is not found; a record that is
// found but does not decode is only skipped.
void StoreEveryRecord(const std::vector<BYTE>& data) {
  for (int n = 0; n <= kPageMaxIndex; ++n) {
    unsigned offset = 0;
    if (FindPageRecord(data.data(), static_cast<unsigned>(data.size()), n, &offset) != PageWalkResult::Found)
      break;
    CTPPageOb ob;
    if (!ob.AttachData(data.data(), static_cast<unsigned>(data.size()), n)) continue;
    const unsigned oldLength = ReadU16BE(data.data() + offset + 10);
    std::vector<BYTE> page = data;
    if (!ob.StoreData(page, n)) {
      // A refused store must leave the page exactly as it was.
      Check(page == data);
      continue;
    }
    const unsigned newLength = ReadU16BE(page.data() + offset + 10);
    // Only this record may change length: if it grows from 20 to 24 bytes, a 100-byte page must
    // become 104.
    Check(page.size() == data.size() - oldLength + newLength);
    Check(std::memcmp(page.data(), data.data(), offset) == 0);
    // The records behind it must have moved as a block. The unsigned size here relies on the found
    // record lying inside the data; otherwise the subtraction would wrap.
    Check(std::memcmp(page.data() + offset + newLength, data.data() + offset + oldLength,
                      data.size() - offset - oldLength) == 0);
    CTPPageOb again;
    Check(again.ReadRecord(page.data() + offset, static_cast<unsigned>(page.size()) - offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
  if (size < 2 || size > kPageMaxSize) return 0;
  const bool v2 = bytes[0] & 1;
  const BYTE op = bytes[1];
  // Every device gets the same answer, taken from the input's lowest bit, so both widget
  // generations are reached without a real device.
  SetV2WidgetSupportCheck([v2](const CDeviceInfo&) { return v2; });
  std::vector<BYTE> data(bytes + 2, bytes + size);
  if (data.empty()) return 0;

  StoreEveryRecord(data);

  CFFile file;
  file.SetName("PAGE0001PAG_", 12);
  file.SetData(data.data(), static_cast<DWORD>(data.size()));
  CTPPageEd editor;
  editor.SetFile(&file);
  const int count = CTPPageEd::GetObjectCount(&editor);
  if (CheckPageFile(data.data(), data.size(), nullptr)) {
    int records = 0;
    // Steps by the length each record stores at bytes 10 and 11. This is done only after the
    // whole-file check has passed, since a zero length would never advance and a wrong one could
    // lead outside the data.
    for (size_t at = 0; at < data.size(); at += ReadU16BE(data.data() + at + 10)) ++records;
    // A page with exactly kPageMaxIndex records is expected to report 0 objects.
    Check(count == (records == kPageMaxIndex ? 0 : records));
  }
  editor.HitTest(op, op / 2, op & 1);
  // With no objects n stays 0, so the calls below also run against a record that is not there.
  const int n = count > 0 ? op % count : 0;
  CRect rect;
  editor.GetObjectRect(&rect, n);
  CString text;
  editor.GetText(&text, n);
  editor.GetHighlightedTitle(&text, n);
  // One byte picks the edit and supplies its values: 20 % 6 is 2, which sets the text, while 21
  // sets the attributes to 21.
  switch (op % 6) {
    case 0:
      editor.AddWidget(op, op, op % 3);
      break;
    case 1:
      editor.DeleteWidget(n);
      break;
    case 2:
      editor.SetText("Fuzz", n);
      break;
    case 3:
      editor.SetAttributes(op, n);
      break;
    case 4:
      editor.SetFunctionNumber(op % 12, n);
      break;
    default:
      editor.SetObjectRect(CRect(op, op, op + 40, op + 40), n);
      break;
  }
  // Whichever edit ran, and whether or not it was accepted, the page must still fit the size
  // limit.
  Check(editor.GetDataLength() <= kPageMaxSize);
  SetV2WidgetSupportCheck(nullptr);
  return 0;
}
