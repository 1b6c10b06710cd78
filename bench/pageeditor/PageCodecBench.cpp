// Decoding and encoding a page of 200 widgets, against copying its bytes.
// Each codec benchmark reports "x_copy": its time per page divided by the
// time to copy the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "project/ByteOrder.h"
#include "tests/pageeditor/PageBytes.h"

using namespace pagebytes;

namespace {

// 200 widgets: version-1 buttons and texts and version-2 buttons with a
// title, a highlighted title, a backdrop and a preset action.
Bytes MakePage() {
  // The page's own record comes first, so the 200 widgets below bring the page to 201 records, the
  // number BM_DecodePage checks.
  std::vector<Bytes> records{NewPageRecord()};
  for (unsigned i = 1; i <= 200; ++i) {
    Head h;
    h.id = i;
    h.x = (i * 7) % 300;
    h.y = (i * 11) % 220;
    h.attributes = 0x08;
    if (i % 2) {
      // Odd i only, so i % 4 is 1 or 3 and the tags alternate: widget 1 is a button, 3 a text, 5 a
      // button.
      h.tag = i % 4 == 1 ? "<butt>" : "<text>";
      Bytes image(32, 0);
      image[0] = 0x9C;
      image[4] = 0x1C;
      image[5] = 1;
      image[7] = static_cast<std::uint8_t>(i % 8);
      image[19] = 1;
      records.push_back(V1Record(h, "BACKDRP1BMP_", "Widget " + std::to_string(i), 1, image));
    } else {
      h.tag = "<but2>";
      Bytes preset = Head20Bytes(Head20());
      U16(preset, i);
      records.push_back(V2Record(h, {TextBlock(1, "Button " + std::to_string(i), 1), TextBlock(2, "On", 1),
                                     BackdropBlock("NORMAL__BMP_", 1, 1), ActionBlock(5, 1, preset)}));
    }
  }
  return Page(records);
}

const Bytes& ThePage() {
  // Built on the first call and shared from then on. Each benchmark calls this before its loop, so
  // the building stays out of the measured time.
  static const Bytes page = MakePage();
  return page;
}

double CopyNanosPerPage() {
  // Measured once per process, as the mean of 20,000 copies into a buffer allocated beforehand.
  // RunAgainstCopy asks for it after its loop, so this work falls outside the library's timing.
  static const double ns = [] {
    const Bytes& page = ThePage();
    std::vector<BYTE> copy(page.size());
    const int rounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      std::memcpy(copy.data(), page.data(), page.size());
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           rounds;
  }();
  return ns;
}

template <class Body>
void RunAgainstCopy(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  // If the body took 5,000,000 ns over 1,000 iterations, that is 5,000 ns per page; against a copy
  // of 500 ns the counter shows 10.
  state.counters["x_copy"] = total / static_cast<double>(state.iterations()) / CopyNanosPerPage();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ThePage().size()));
}

void BM_CopyPage(benchmark::State& state) {
  const Bytes& page = ThePage();
  RunAgainstCopy(state, [&] {
    // Allocates a fresh vector in each iteration, which CopyNanosPerPage does not, so x_copy here
    // includes the cost of the allocation.
    std::vector<BYTE> copy(page.begin(), page.end());
    benchmark::DoNotOptimize(copy.data());
  });
}

// Every record read into a page object.
void BM_DecodePage(benchmark::State& state) {
  SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
  const Bytes& page = ThePage();
  CTPPageOb ob;
  RunAgainstCopy(state, [&] {
    unsigned pos = 0;
    int records = 0;
    while (pos < page.size() && ob.ReadRecord(page.data() + pos, static_cast<unsigned>(page.size() - pos))) {
      // Steps by the record's own length, a big-endian 16-bit value at offset 10: bytes 0x01 0x20
      // there move pos on by 288. It is read only after ReadRecord has accepted the record.
      pos += ReadU16BE(page.data() + pos + 10);
      ++records;
    }
    if (records != 201) state.SkipWithError("page did not decode");
  });
  SetV2WidgetSupportCheck(nullptr);
}

// Every record read and written back into a new page.
void BM_DecodeEncodePage(benchmark::State& state) {
  SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
  const Bytes& page = ThePage();
  CTPPageOb ob;
  std::vector<BYTE> out;
  // clear() keeps the capacity, so a page that encodes to its old size fits without growing the
  // vector inside the loop.
  out.reserve(page.size());
  RunAgainstCopy(state, [&] {
    out.clear();
    unsigned pos = 0;
    while (pos < page.size() && ob.ReadRecord(page.data() + pos, static_cast<unsigned>(page.size() - pos))) {
      const unsigned length = ReadU16BE(page.data() + pos + 10);
      ob.BuildRecord(out, page.data() + pos, length);
      pos += length;
    }
    // Compares sizes, not bytes. A record refused by ReadRecord ends the loop early and leaves out
    // short, which shows here too.
    if (out.size() != page.size()) state.SkipWithError("page did not encode to its size");
  });
  SetV2WidgetSupportCheck(nullptr);
}

// The editor's own path for one edit: object count, then one record read,
// changed and spliced back.
void BM_EditorEditLastWidget(benchmark::State& state) {
  SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
  CFFile file;
  file.SetName("PAGE0001PAG_", 12);
  file.SetData(ThePage().data(), static_cast<DWORD>(ThePage().size()));
  CTPPageEd editor;
  editor.SetFile(&file);
  int round = 0;
  RunAgainstCopy(state, [&] {
    const int count = CTPPageEd::GetObjectCount(&editor);
    // The value stays in 1..9999 and changes with each iteration, so no edit repeats the one
    // before: round 1 writes 2, round 9998 writes 9999, round 9999 writes 1.
    if (!editor.SetGotoCode(static_cast<WORD>(++round % 9999 + 1), count - 1))
      state.SkipWithError("edit refused");
  });
  SetV2WidgetSupportCheck(nullptr);
}

}  // namespace

BENCHMARK(BM_CopyPage);
BENCHMARK(BM_DecodePage);
BENCHMARK(BM_DecodeEncodePage);
BENCHMARK(BM_EditorEditLastWidget);
BENCHMARK_MAIN();
