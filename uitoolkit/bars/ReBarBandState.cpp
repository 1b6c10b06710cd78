/*
 * Writes a rebar's band layout to the profile and puts it back. Both functions talk to the control
 * only through window messages, so any rebar window handle will do. The entry names built by Entry
 * have to stay the same for saving and loading.
 */
#include "uitoolkit/bars/ReBarBandState.h"

#include <cstdio>

#include "platform/controls/Rebar.h"
#include "uitoolkit/core/ProfileStore.h"

namespace {
CString Entry(int position, const char* field) {
  char name[32];
  std::snprintf(name, sizeof name, "%d.%s", position, field);
  return CString(name);
}
}  // namespace

BOOL SaveRebarBandState(HWND rebar, CKTProfileStore& store, LPCSTR section) {
  const int count = static_cast<int>(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0));
  BOOL ok = TRUE;
  // A failed write does not stop the others; it only turns the result to FALSE. The saved style
  // includes the hidden flag, so visibility is kept as well.
  for (int i = 0; i < count; ++i) {
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID;
    SendMessage(rebar, RB_GETBANDINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    ok &= store.WriteProfileInt(section, Entry(i, "wID"), static_cast<int>(info.wID));
    ok &= store.WriteProfileInt(section, Entry(i, "cx"), static_cast<int>(info.cx));
    ok &= store.WriteProfileInt(section, Entry(i, "fStyle"), static_cast<int>(info.fStyle));
    ok &= store.WriteProfileInt(section, Entry(i, "iIndex"), i);
  }
  ok &= store.WriteProfileInt(section, "Count", count);
  return ok;
}

BOOL LoadRebarBandState(HWND rebar, CKTProfileStore& store, LPCSTR section) {
  const int count = store.GetProfileInt(section, "Count", 0);
  // With nothing saved the count is 0, so only a rebar without bands gets past this test.
  if (count != static_cast<int>(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0))) return FALSE;
  for (int i = 0; i < count; ++i) {
    const int id = store.GetProfileInt(section, Entry(i, "wID"), 0);
    const int cx = store.GetProfileInt(section, Entry(i, "cx"), 0);
    const int style = store.GetProfileInt(section, Entry(i, "fStyle"), 0);
    const int position = store.GetProfileInt(section, Entry(i, "iIndex"), 0);
    // The index is looked up afresh on each pass because earlier moves shift the bands. Going up
    // from position 0 leaves the settled ones in place: with 5, 7, 9 saved and 9, 5, 7 present,
    // moving 5 to 0 gives 5, 9, 7, and moving 7 to 1 gives 5, 7, 9.
    const auto band = static_cast<int>(SendMessage(rebar, RB_IDTOINDEX, static_cast<WPARAM>(id), 0));
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE | RBBIM_SIZE;
    SendMessage(rebar, RB_GETBANDINFO, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info));
    info.cx = static_cast<UINT>(cx);
    info.fStyle = static_cast<UINT>(style);
    SendMessage(rebar, RB_SETBANDINFO, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info));
    if (band != position) SendMessage(rebar, RB_MOVEBAND, static_cast<WPARAM>(band), position);
  }
  return TRUE;
}
