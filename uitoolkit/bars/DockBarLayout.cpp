#include "uitoolkit/bars/DockBarLayout.h"

#include <algorithm>

namespace ktdock {

bool SashBefore(const std::vector<RowEntry>& row, size_t i) {
  if (i == 0 || i >= row.size()) return false;
  if (!row[i].dockWindow && !row[i - 1].dockWindow) return false;
  const auto isWindow = [](const RowEntry& e) { return e.dockWindow; };
  const auto at = row.begin() + static_cast<std::ptrdiff_t>(i);
  return std::any_of(row.begin(), at, isWindow) && std::any_of(at, row.end(), isWindow);
}

int LengthUsedByOthers(const std::vector<RowEntry>& row) {
  int used = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    if (!row[i].dockWindow) used += row[i].length;
    if (SashBefore(row, i)) used += kSashSize;
  }
  return used;
}

bool RowFits(const std::vector<RowEntry>& row, int available) {
  int total = LengthUsedByOthers(row);
  for (const RowEntry& e : row) {
    if (e.newcomer) return false;
    if (e.dockWindow) total += e.length;
  }
  return total == available;
}

std::vector<int> FitRow(const std::vector<RowEntry>& row, int available) {
  std::vector<int> lengths;
  lengths.reserve(row.size());
  int windows = 0;
  int newcomer = -1;
  for (size_t i = 0; i < row.size(); ++i) {
    const RowEntry& e = row[i];
    // Every docking window of the row starts again from its docked length.
    lengths.push_back(e.dockWindow ? e.docked : e.length);
    if (!e.dockWindow) continue;
    ++windows;
    if (e.newcomer && newcomer < 0) newcomer = static_cast<int>(i);
  }
  if (windows == 0) return lengths;
  // The sashes of the whole row count, the newcomer's too: the row then adds
  // up at once rather than on the next layout.
  const int used = LengthUsedByOthers(row);
  if (windows == 1) {
    for (size_t i = 0; i < row.size(); ++i)
      if (row[i].dockWindow) lengths[i] = std::max(row[i].caption, available - used);
    return lengths;
  }
  int free = available - used;
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i].dockWindow && static_cast<int>(i) != newcomer) free -= lengths[i];
  int k = windows;
  if (newcomer >= 0) {
    free -= lengths[static_cast<size_t>(newcomer)];
    --k;
  }
  for (size_t i = 0; i < row.size(); ++i) {
    if (!row[i].dockWindow || static_cast<int>(i) == newcomer) continue;
    int share = free / k;
    if (free < 0) {
      // What this and the following windows can still give up.
      int rest = 0, captions = 0;
      for (size_t j = i; j < row.size(); ++j)
        if (row[j].dockWindow && static_cast<int>(j) != newcomer) {
          rest += lengths[j];
          captions += row[j].caption;
        }
      if (free + rest - share - captions <= 0) share = free + rest - captions;
    }
    const int now = lengths[i];
    lengths[i] = std::max(row[i].caption, now + share);
    free -= lengths[i] - now;
    --k;
  }
  if (newcomer >= 0) {
    const auto n = static_cast<size_t>(newcomer);
    const int now = lengths[n];
    lengths[n] = std::max(row[n].caption, now + free);
    free -= lengths[n] - now;
  }
  // Equal shares can leave the row longer than the side when some windows
  // stop at their captions; the others then give up the rest, in row order,
  // so that the row never runs past the side while its captions fit.
  for (size_t i = 0; free < 0 && i < row.size(); ++i) {
    if (!row[i].dockWindow) continue;
    const int taken = std::max(free, std::min(0, row[i].caption - lengths[i]));
    lengths[i] += taken;
    free -= taken;
  }
  return lengths;
}

int TrackSash(const SashRange& range, int movement, bool reversed) {
  const int maximum = std::max(range.minimum, range.maximum);
  return std::clamp(range.start + (reversed ? -movement : movement), range.minimum, maximum);
}

SashRange RowSashRange(int rowThickness, int minimumThickness, int roomOnSide) {
  return SashRange{rowThickness, minimumThickness, roomOnSide + rowThickness};
}

SashRange WindowSashRange(int position, const std::vector<int>& lengths, const std::vector<int>& captions,
                          size_t firstAfter) {
  SashRange range{position, position, position};
  for (size_t i = 0; i < lengths.size() && i < captions.size(); ++i) {
    const int slack = std::max(0, lengths[i] - captions[i]);
    if (i < firstAfter)
      range.minimum -= slack;
    else
      range.maximum += slack;
  }
  return range;
}

std::vector<int> ApplyWindowSash(const std::vector<int>& lengths, const std::vector<int>& captions,
                                 size_t firstAfter, int diff) {
  std::vector<int> out = lengths;
  const size_t n = std::min(lengths.size(), captions.size());
  firstAfter = std::min(firstAfter, n);
  // One side takes `amount`: growing goes wholly to the nearest window,
  // shrinking stops at each caption and passes the rest on.
  auto take = [&](int amount, auto first, auto last, auto step) {
    for (auto i = first; amount != 0 && i != last; i = step(i)) {
      const auto at = static_cast<size_t>(i);
      if (amount > 0) {
        out[at] += amount;
        amount = 0;
      } else {
        const int taken = std::max(amount, std::min(0, captions[at] - out[at]));
        out[at] += taken;
        amount -= taken;
      }
    }
  };
  if (firstAfter > 0)
    take(diff, static_cast<std::ptrdiff_t>(firstAfter) - 1, std::ptrdiff_t{-1},
         [](std::ptrdiff_t i) { return i - 1; });
  take(-diff, static_cast<std::ptrdiff_t>(firstAfter), static_cast<std::ptrdiff_t>(n),
       [](std::ptrdiff_t i) { return i + 1; });
  return out;
}

int EdgeAllowance(Side side, bool lastRowHasWindows) {
  switch (side) {
    case Side::Top: return lastRowHasWindows ? kSashSize : 1;
    // Its bars carry no border line on their right for it to overlap: it keeps their last column,
    // and a toolbar alone at the left shows its buttons whole.
    case Side::Left: return lastRowHasWindows ? kSashSize - 2 : 0;
    case Side::Bottom: return 1;
    case Side::Right: return 0;
  }
  return 0;
}

}  // namespace ktdock
