// What a rebar band's child hears with WM_KTBAR_BANDLAYOUT: the band as the
// rebar holds it and the child-size notification the rebar sent, whose
// child rectangle is the room the bar now has.
#pragma once

#include "platform/controls/Rebar.h"

struct KT_BANDLAYOUTINFO {
  REBARBANDINFO* band = nullptr;
  NMREBARCHILDSIZE* notify = nullptr;
};

// The child rectangle carried by the layout data (LPARAM of
// WM_KTBAR_BANDLAYOUT); null when there is none.
inline const RECT* KTBandChildRect(LPARAM data) {
  const auto* info = reinterpret_cast<const KT_BANDLAYOUTINFO*>(data);
  return info && info->notify ? &info->notify->rcChild : nullptr;
}
