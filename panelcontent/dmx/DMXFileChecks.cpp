/*
 * Walks raw DMX file images field by field and stops at the first thing that does not fit the
 * format, leaving one line of text about it. The three scene file checks begin with a shared head
 * check and then test their own layout, while the dimmer check tests its own header. Sizes are
 * tested before the bytes they cover are read, so the order of the tests matters. Nothing is kept
 * between calls.
 */
#include "panelcontent/dmx/DMXFileChecks.h"

#include <cstring>

#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXScene.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "project/ByteOrder.h"

namespace {

// Returns false whatever happens, so a check can report and leave in one statement. A caller that
// wants only the verdict passes a null problem.
bool Fail(CString* problem, const CString& text) {
  if (problem) *problem = text;
  return false;
}

constexpr unsigned kDimmerFileLimit = 131072;

unsigned long long Size(size_t size) {
  return static_cast<unsigned long long>(size);
}

// Highest byte first: 00 01 2C gives 300. The caller must have made sure that all three bytes lie
// within the data.
unsigned ReadU24BE(const BYTE* p) {
  return (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
}

// Kind, version 1 and the six-letter tag that open the three scene files.
bool CheckSceneHead(const BYTE* data, size_t size, BYTE kind, const char* tag, CString* problem) {
  if (!data || size < 10)
    return Fail(problem,
                CString::Formatted("the file is %llu bytes long, shorter than its 10-byte head", Size(size)));
  if (data[0] != 0 || data[1] != kind || std::memcmp(data + 4, tag, 6) != 0)
    return Fail(problem, CString::Formatted("it does not begin with 00 %02X and \"%s\"", kind, tag));
  if (ReadU16BE(data + 2) != 1)
    return Fail(problem, CString::Formatted("it has the version %u; version 1 is read", ReadU16BE(data + 2)));
  return true;
}

// A NUL within limit + 1 bytes from at: the length of the text before it, or -1.
int TextBefore(const BYTE* data, size_t size, size_t at, int limit) {
  // The bound is inclusive because the NUL may sit right after a text of full length: with limit
  // 120, a NUL at index 120 passes, while 121 characters give -1.
  for (int n = 0; n <= limit && at + static_cast<size_t>(n) < size; ++n)
    if (data[at + static_cast<size_t>(n)] == 0) return n;
  return -1;
}

}  // namespace

bool CheckSceneIndexFile(const BYTE* data, size_t size, CString* problem) {
  using namespace dmxfile;
  if (!CheckSceneHead(data, size, 0x42, "SCNIDX", problem)) return false;
  // The size alone gives the record count: 50 bytes are 20 for head and trailer plus 3 records,
  // while 55 bytes leave a remainder of 5 and are refused. The first test keeps the unsigned
  // subtraction from wrapping.
  if (size < kIndexHeaderSize + kIndexTrailerSize || size >= kIndexLimit ||
      (size - kIndexHeaderSize - kIndexTrailerSize) % kIndexRecordSize != 0)
    return Fail(problem,
                CString::Formatted("the index is %llu bytes long; an index is 20 bytes and 10 a scene, "
                                   "below 65535",
                                   Size(size)));
  const size_t records = (size - kIndexHeaderSize - kIndexTrailerSize) / kIndexRecordSize;
  for (size_t i = 0; i < records; ++i) {
    const BYTE* r = data + kIndexHeaderSize + kIndexRecordSize * i;
    if (r[0] != 0)
      return Fail(problem, CString::Formatted("index record %llu does not begin with 00", Size(i + 1)));
    // A record with scene number 0 is an unused slot and may be blank, as in a newly made index;
    // only a numbered scene needs a data file.
    if (ReadU24BE(r + 1) != 0 && r[4] == 0)
      return Fail(problem, CString::Formatted("index record %llu names no scene data file", Size(i + 1)));
  }
  for (size_t i = size - kIndexTrailerSize; i < size; ++i)
    if (data[i] != 0) return Fail(problem, "the index's last 10 bytes are not zero");
  return true;
}

bool CheckSceneDataFile(const BYTE* data, size_t size, CString* problem) {
  using namespace dmxfile;
  if (!CheckSceneHead(data, size, 0x40, "SCENES", problem)) return false;
  if (size < kSceneHeaderSize) return Fail(problem, "the file is cut short before its scene count");
  if (size >= kSceneFileLimit)
    return Fail(problem,
                CString::Formatted("the file is %llu bytes long; a scene data file stays below %u bytes",
                                   Size(size), kSceneFileLimit));
  const auto length = static_cast<unsigned>(size);
  const unsigned count = ReadU16BE(data + 10);
  const unsigned tableEnd = kSceneHeaderSize + 2 * count;
  if (tableEnd > length)
    return Fail(problem,
                CString::Formatted("the file gives %u scenes, whose table alone takes more than its %u bytes",
                                   count, length));
  // Farthest record end so far. The table may list records in any order, so this is a maximum and
  // not a running sum. Without scenes it stays at the table's end, which must then be the end of
  // the file.
  unsigned end = tableEnd;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned at = ReadU16BE(data + kSceneHeaderSize + 2 * i);
    unsigned recordLength = 0;
    // An offset into the head or the table is refused before the record is measured. RecordFits
    // must pass before the scene number at that offset is read below.
    if (at < tableEnd || !RecordFits(data, length, at, &recordLength))
      return Fail(problem, CString::Formatted("scene record %u (at offset %u) does not lie within the file",
                                              i + 1, at));
    if (ReadU24BE(data + at) == 0)
      return Fail(problem, CString::Formatted("scene record %u has the number 0", i + 1));
    if (at + recordLength > end) end = at + recordLength;
  }
  if (end != length)
    return Fail(problem,
                CString::Formatted("the file has %u bytes after its last scene record", length - end));
  return true;
}

bool CheckSceneNamesFile(const BYTE* data, size_t size, CString* problem) {
  using namespace dmxfile;
  if (!CheckSceneHead(data, size, 0x41, "SCNAME", problem)) return false;
  size_t at = kNameHeaderSize;
  for (int entry = 1; at < size; ++entry) {
    if (size - at < 4)
      return Fail(problem,
                  CString::Formatted("name entry %d is cut short (%llu bytes left)", entry, Size(size - at)));
    if (ReadU24BE(data + at) == 0)
      return Fail(problem, CString::Formatted("name entry %d has the scene number 0", entry));
    const int text = TextBefore(data, size, at + 3, kMaxSceneName);
    if (text < 0)
      return Fail(problem,
                  CString::Formatted("name entry %d has no end within %d characters", entry, kMaxSceneName));
    // Number, text and NUL: a five-letter name takes 3 + 5 + 1 = 9 bytes. The NUL was found inside
    // the data, so this step can reach size but not pass it.
    at += 3 + static_cast<size_t>(text) + 1;
  }
  return true;
}

bool CheckDimmerFile(const BYTE* data, size_t size, CString* problem) {
  using namespace dimmerfile;
  if (!data || size < kHeaderSize)
    return Fail(problem, CString::Formatted("the file is %llu bytes long, shorter than its %u-byte header",
                                            Size(size), kHeaderSize));
  if (std::memcmp(data, "DIMMER", 6) != 0) return Fail(problem, "it does not begin with \"DIMMER\"");
  if (ReadU16BE(data + 6) != 1)
    return Fail(problem, CString::Formatted("it has the version %u; version 1 is read", ReadU16BE(data + 6)));
  const size_t count = ReadU16BE(data + 8);
  const size_t namesStart = kHeaderSize + kRecordSize * count;
  if (namesStart > size)
    return Fail(problem, CString::Formatted(
                             "the file gives %llu channels, whose records alone take %llu bytes, but it "
                             "is %llu bytes long",
                             Size(count), Size(namesStart), Size(size)));
  // The names follow the records in channel order, then the device name;
  // each record and the header point at theirs.
  size_t at = namesStart;
  // Takes the text that must start exactly at the running position and moves that position past
  // its NUL. The calls must therefore follow the file's order: channel names first, the device
  // name last.
  auto text = [&](size_t offset, const CString& what) {
    if (offset != at)
      return Fail(problem,
                  CString::Formatted("%s is at offset %llu, not where the text before it ends (%llu)",
                                     what.GetString(), Size(offset), Size(at)));
    const int n = TextBefore(data, size, at, kMaxText);
    if (n < 0)
      return Fail(problem,
                  CString::Formatted("%s has no end within %d characters", what.GetString(), kMaxText));
    at += static_cast<size_t>(n) + 1;
    return true;
  };
  for (size_t i = 0; i < count; ++i) {
    const BYTE* r = data + kHeaderSize + kRecordSize * i;
    const unsigned dmx = ReadU16BE(r);
    if (dmx < 1 || dmx > static_cast<unsigned>(CTPDMXScene::kMaxChannel))
      return Fail(problem, CString::Formatted("channel %llu gives the DMX channel %u; DMX channels are 1..%d",
                                              Size(i + 1), dmx, CTPDMXScene::kMaxChannel));
    if (!text(ReadU16BE(r + 26), CString::Formatted("the name of channel %llu", Size(i + 1)))) return false;
  }
  if (!text(ReadU16BE(data + 36), "the device name")) return false;
  const size_t scenes = ReadU16BE(data + 22);
  if (scenes != 0) {
    // The list starts on an even offset, at most one byte after the names: names ending at 301 put
    // it at 302, names ending at 300 put it at 300. Offset 0 means that there is no list.
    if (scenes < at || scenes > at + 1 || scenes % 2 != 0)
      return Fail(problem,
                  CString::Formatted("the scene list's offset %llu does not follow the names", Size(scenes)));
    at = scenes;
    for (;;) {
      // The first test matters when the names end the file and the list's offset is one beyond it:
      // size - at would then wrap to a huge number.
      if (at > size || size - at < 2) return Fail(problem, "the scene list runs past the end of the file");
      const unsigned number = ReadU16BE(data + at);
      at += 2;
      if (number == 0) break;
    }
  }
  // Names cut to 120 characters leave zeros at the end, never more than a
  // flash file holds.
  if (size >= kDimmerFileLimit)
    return Fail(problem,
                CString::Formatted("the file is %llu bytes long; a dimmer file holds less than %u bytes",
                                   Size(size), kDimmerFileLimit));
  for (size_t i = at; i < size; ++i)
    if (data[i] != 0)
      return Fail(problem, CString::Formatted("the file has %llu bytes after its names and scene list",
                                              Size(size - at)));
  return true;
}
