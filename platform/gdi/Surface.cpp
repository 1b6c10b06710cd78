// Window surfaces, their composition into pictures, and the default painting
// of windows (paint validation, background, WM_PRINT).
#include "platform/gdi/Surface.h"

#include <sys/mman.h>

#include <QRegion>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHost.h"

namespace gdi {
namespace {

struct Surface {
  QImage image;
  bool ownMemory = false;  // mapped for it alone, so its pages can be given back
  // Rows [first, last) whose memory was given back: visible children cover
  // them from edge to edge, so nothing shows them. They read as black until
  // drawn again.
  std::vector<std::pair<int, int>> released;
};
std::map<HWND, Surface> g_surfaces;

// A large surface gets memory of its own, in huge pages where the kernel has
// them: the first write to each fresh 4 KB page is a page fault, a main
// window's surface is hundreds of them, and on a virtual machine those faults
// cost more than everything else the first paint does. Only the whole huge
// pages inside the picture are huge; its last part is in small pages, so that
// no surface holds up to 2 MB it never uses. Smaller surfaces (most controls)
// come from the heap.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kOwnMemoryFrom = std::size_t{512} << 10;

struct Mapping {
  void* base;
  std::size_t length;
};

void Unmap(void* info) {
  auto* m = static_cast<Mapping*>(info);
  munmap(m->base, m->length);
  delete m;
}

// A white RGB32 image of the given size; own tells whether it has memory of its own.
QImage NewSurfaceImage(int w, int h, bool* own) {
  *own = false;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (bytes >= kOwnMemoryFrom) {
    // On a huge-page boundary: more is asked for and the unaligned ends are
    // given back.
    const std::size_t length = (bytes + kPage - 1) / kPage * kPage;
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      const auto start = reinterpret_cast<std::uintptr_t>(raw);
      const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
      if (aligned > start) munmap(raw, aligned - start);
      if (const std::uintptr_t tail = start + length + kHugePage - (aligned + length); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
      auto* base = reinterpret_cast<uchar*>(aligned);
      madvise(base, length, MADV_HUGEPAGE);  // a hint; without it the pages are small
      // All pages at once rather than a fault each; a kernel that cannot
      // leaves them to be faulted in.
      madvise(base, length, MADV_POPULATE_WRITE);
      QImage img(base, w, h, static_cast<qsizetype>(w) * 4, QImage::Format_RGB32, Unmap, new Mapping{base, length});
      img.fill(0xFFFFFFFFu);
      *own = true;
      return img;
    }
  }
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(0xFFFFFFFFu);
  return img;
}

void DefaultPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
}

LRESULT DefaultErase(HWND hwnd, HDC hdc) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(GetClassLong(hwnd, GCL_HBRBACKGROUND)));
  if (!brush || !hdc) return 0;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(hdc, &r, brush);
  return 1;
}

// WM_PRINTCLIENT: what the window last painted, from its surface.
void DefaultPrintClient(HWND hwnd, HDC hdc, LPARAM) {
  QImage* s = WindowSurface(hwnd);
  Dc* dc = LookupDc(hdc);
  if (!s || !dc) return;
  RECT c = GetClientOffsetRect(hwnd);
  HDC src = GetDC(hwnd);
  BitBlt(hdc, 0, 0, c.right - c.left, c.bottom - c.top, src, 0, 0, SRCCOPY);
  ReleaseDC(hwnd, src);
}

// WM_PRINT: the parts the flags ask for, drawn into the DC in window coordinates.
void DefaultPrint(HWND hwnd, HDC hdc, LPARAM flags) {
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return;
  Dc* dc = LookupDc(hdc);
  if (!dc) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT c = GetClientOffsetRect(hwnd);
  if (flags & PRF_NONCLIENT) {
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    HDC src = GetWindowDC(hwnd);
    BitBlt(hdc, 0, 0, wr.right - wr.left, wr.bottom - wr.top, src, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, src);
  }
  POINT old;
  OffsetViewportOrgEx(hdc, c.left, c.top, &old);
  if (flags & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  if (flags & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), flags);
  if (flags & PRF_CHILDREN) {
    std::vector<HWND> kids;
    for (HWND k = GetWindow(hwnd, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) kids.push_back(k);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if (!IsWindowVisible(*it)) continue;
      RECT kr;
      GetWindowRect(*it, &kr);
      POINT inner;
      OffsetViewportOrgEx(hdc, kr.left - wr.left - c.left, kr.top - wr.top - c.top, &inner);
      SendMessage(*it, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags);
      SetViewportOrgEx(hdc, inner.x, inner.y, nullptr);
    }
  }
  SetViewportOrgEx(hdc, old.x, old.y, nullptr);
}

// WM_NCPAINT: the border, caption, client edges and scroll bars the styles ask for.
void DefaultNonClient(HWND hwnd) {
  if (IsDecoratedTopLevel(hwnd)) return;
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  RECT ins = NonClientInsets(style, ex, false);
  if (ins.left == 0 && ins.top == 0 && ins.right == 0 && ins.bottom == 0) return;
  HDC hdc = GetWindowDC(hwnd);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  StylePainter::WindowBorder(hdc, &r, style, ex);
  if ((style & WS_CAPTION) == WS_CAPTION)
    StylePainter::Caption(hdc, &r, GetWindowTextString(hwnd), GetActiveWindow() == GetAncestor(hwnd, GA_ROOT),
                          ex & WS_EX_TOOLWINDOW, style & WS_SYSMENU);
  StylePainter::ClientEdges(hdc, &r, ex);
  ScrollBarLayout bars[2] = {GetScrollBarLayout(hwnd, SB_HORZ), GetScrollBarLayout(hwnd, SB_VERT)};
  for (int i = 0; i < 2; ++i) {
    const ScrollBarLayout& l = bars[i];
    if (!l.visible) continue;
    StylePainter::ScrollBarLook look;
    look.vertical = i == SB_VERT;
    look.arrow1 = l.arrow1;
    look.arrow2 = l.arrow2;
    look.track = l.bar;
    if (look.vertical) {
      look.track.top = l.arrow1.bottom;
      look.track.bottom = l.arrow2.top;
    } else {
      look.track.left = l.arrow1.right;
      look.track.right = l.arrow2.left;
    }
    look.thumb = l.thumb;
    look.arrow1Inactive = !l.enabled || (l.disabledArrows & ESB_DISABLE_LTUP);
    look.arrow2Inactive = !l.enabled || (l.disabledArrows & ESB_DISABLE_RTDN);
    look.pressed = l.pressedPart == 1   ? StylePainter::kScrollArrow1
                   : l.pressedPart == 2 ? StylePainter::kScrollArrow2
                   : l.pressedPart == 3 ? StylePainter::kScrollThumb
                                        : StylePainter::kScrollNone;
    StylePainter::ScrollBar(hdc, look);
  }
  if (bars[0].visible && bars[1].visible)
    StylePainter::ScrollBarCorner(
        hdc, RECT{bars[1].bar.left, bars[0].bar.top, bars[1].bar.right, bars[0].bar.bottom});
  ReleaseDC(hwnd, hdc);
}

}  // namespace
}  // namespace gdi

void InstallDefaultPainters() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace gdi;
  DefaultPainters p;
  p.paint = DefaultPaint;
  p.eraseBackground = DefaultErase;
  p.paintNonClient = DefaultNonClient;
  p.print = DefaultPrint;
  p.printClient = DefaultPrintClient;
  SetDefaultPainters(p);
}

using namespace gdi;

// ---- Surfaces ----------------------------------------------------------------

QImage* WindowSurface(HWND hwnd) {
  RECT wr;
  if (!hwnd || !IsWindow(hwnd) || hwnd == GetDesktopWindow() || !GetWindowRect(hwnd, &wr)) return nullptr;
  const int w = std::max<LONG>(1, wr.right - wr.left), h = std::max<LONG>(1, wr.bottom - wr.top);
  std::lock_guard lock(g_mutex);
  auto it = g_surfaces.find(hwnd);
  if (it == g_surfaces.end()) {
    for (auto s = g_surfaces.begin(); s != g_surfaces.end();)
      s = IsWindow(s->first) ? std::next(s) : g_surfaces.erase(s);
    Surface surface;
    surface.image = NewSurfaceImage(w, h, &surface.ownMemory);
    it = g_surfaces.emplace(hwnd, std::move(surface)).first;
  } else if (it->second.image.width() != w || it->second.image.height() != h) {
    // End painters that still point at the old pixels.
    EndPaintersOf(hwnd);
    Surface surface;
    surface.image = NewSurfaceImage(w, h, &surface.ownMemory);
    QPainter p(&surface.image);
    p.drawImage(0, 0, it->second.image);
    p.end();
    it->second = std::move(surface);
  }
  return &it->second.image;
}

void DropWindowSurface(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  EndPaintersOf(hwnd);
  g_surfaces.erase(hwnd);
}

// ---- Rows that children cover -------------------------------------------------

namespace {

using Rows = std::vector<std::pair<int, int>>;

// The rows of the window, in window coordinates, that its visible children
// cover from its left edge to its right, as they are composed: inside its
// client area, unshaped.
Rows CoveredRows(HWND hwnd) {
  RECT wr;
  if (!GetWindowRect(hwnd, &wr)) return {};
  const int width = wr.right - wr.left;
  const RECT client = GetClientOffsetRect(hwnd);
  std::vector<RECT> kids;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE) || GetWindowShape(c, [](const RECT&) {})) continue;
    RECT kr;
    GetWindowRect(c, &kr);
    OffsetRect(&kr, -wr.left, -wr.top);
    RECT in;
    if (IntersectRect(&in, &kr, &client)) kids.push_back(in);
  }
  if (kids.empty()) return {};
  // Coverage changes only at the children's tops and bottoms.
  std::vector<int> edges;
  for (const RECT& k : kids) edges.insert(edges.end(), {k.top, k.bottom});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Rows rows;
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i], bottom = edges[i + 1];
    spans.clear();
    for (const RECT& k : kids)
      if (k.top <= top && k.bottom >= bottom) spans.emplace_back(k.left, k.right);
    std::sort(spans.begin(), spans.end());
    int reach = 0;
    for (const auto& [left, right] : spans) {
      if (left > reach) break;
      reach = std::max(reach, right);
    }
    if (reach < width) continue;
    if (!rows.empty() && rows.back().second == top) {
      rows.back().second = bottom;
    } else {
      rows.emplace_back(top, bottom);
    }
  }
  return rows;
}

bool Inside(const Rows& rows, int first, int last) {
  for (const auto& [a, b] : rows)
    if (a <= first && last <= b) return true;
  return false;
}

// Whether any page of [from, to) is in memory.
bool AnyResident(std::uintptr_t from, std::uintptr_t to) {
  std::vector<unsigned char> pages((to - from) / kPage);
  if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0) return true;
  return std::any_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
}

// Gives back the whole pages of rows [first, last) of the surface.
void ReleaseRows(Surface& s, int first, int last) {
  const auto bpl = static_cast<std::uintptr_t>(s.image.bytesPerLine());
  const auto bits = reinterpret_cast<std::uintptr_t>(s.image.constBits());
  const std::uintptr_t from = (bits + first * bpl + kPage - 1) / kPage * kPage;
  const std::uintptr_t to = (bits + last * bpl) / kPage * kPage;
  if (to <= from || !AnyResident(from, to)) return;
  // Out of huge pages first: the kernel would otherwise gather the rows back
  // into one, filled, when it next looks for pages to merge.
  madvise(reinterpret_cast<void*>(from), to - from, MADV_NOHUGEPAGE);
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return;
  // Every row with a byte in the pages given back.
  const int a = static_cast<int>((from - bits) / bpl), b = static_cast<int>((to - bits + bpl - 1) / bpl);
  s.released.emplace_back(a, b);
  std::sort(s.released.begin(), s.released.end());
  Rows merged;
  for (const auto& r : s.released) {
    if (!merged.empty() && r.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  s.released = std::move(merged);
}

}  // namespace

bool HasOwnSurfaceMemory(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  auto it = g_surfaces.find(hwnd);
  return it != g_surfaces.end() && it->second.ownMemory;
}

void ReleaseCoveredRows(HWND hwnd) {
  {
    std::lock_guard lock(g_mutex);
    auto it = g_surfaces.find(hwnd);
    if (it == g_surfaces.end() || !it->second.ownMemory) return;
  }
  const Rows covered = CoveredRows(hwnd);
  if (covered.empty()) return;
  std::lock_guard lock(g_mutex);
  auto it = g_surfaces.find(hwnd);
  if (it == g_surfaces.end() || !it->second.ownMemory) return;
  Surface& s = it->second;
  for (const auto& [first, last] : covered)
    ReleaseRows(s, std::max(0, first), std::min(last, s.image.height()));
}

void UncoverReleasedRows() {
  std::vector<HWND> holders;
  {
    std::lock_guard lock(g_mutex);
    for (const auto& [h, s] : g_surfaces)
      if (!s.released.empty()) holders.push_back(h);
  }
  for (HWND hwnd : holders) {
    if (!IsWindow(hwnd)) continue;
    const Rows covered = CoveredRows(hwnd);
    Rows uncovered;
    {
      std::lock_guard lock(g_mutex);
      auto it = g_surfaces.find(hwnd);
      if (it == g_surfaces.end()) continue;
      Surface& s = it->second;
      Rows still;
      for (const auto& [first, last] : s.released) {
        // Runs of rows still covered, or not.
        for (int y = first; y < last;) {
          const bool hidden = Inside(covered, y, y + 1);
          int end = y + 1;
          while (end < last && Inside(covered, end, end + 1) == hidden) ++end;
          (hidden ? still : uncovered).emplace_back(y, end);
          y = end;
        }
      }
      s.released = std::move(still);
      // White, as a new surface is, until the window draws them again.
      for (const auto& [first, last] : uncovered) {
        auto* bits = const_cast<uchar*>(s.image.constBits());
        std::memset(bits + static_cast<qsizetype>(first) * s.image.bytesPerLine(), 0xFF,
                    static_cast<size_t>(last - first) * static_cast<size_t>(s.image.bytesPerLine()));
      }
    }
    if (uncovered.empty()) continue;
    const RECT client = GetClientOffsetRect(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    for (const auto& [first, last] : uncovered) {
      RECT r{-client.left, first - client.top, wr.right - wr.left - client.left, last - client.top};
      RedrawWindow(hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
  }
}

namespace {
// The window and its visible descendants drawn at a point, leaving out one
// window (and what it holds), when one is given.
void ComposeInto(QPainter& p, HWND hwnd, QPoint at, HWND leftOut = nullptr) {
  // A window of no width or height shows nothing (its surface is kept one pixel wide).
  RECT wr;
  GetWindowRect(hwnd, &wr);
  if (wr.right <= wr.left || wr.bottom <= wr.top) return;
  QImage* s = WindowSurface(hwnd);
  if (!s) return;
  p.save();
  bool shaped = GetWindowShape(hwnd, [](const RECT&) {});
  if (shaped) {
    QRegion region;
    GetWindowShape(hwnd, [&](const RECT& r) {
      region += QRect(at.x() + r.left, at.y() + r.top, r.right - r.left, r.bottom - r.top);
    });
    p.setClipRegion(region, Qt::IntersectClip);
  }
  p.drawImage(at, *s);
  RECT client = GetClientOffsetRect(hwnd);
  p.setClipRect(QRect(at.x() + client.left, at.y() + client.top, client.right - client.left,
                      client.bottom - client.top),
                Qt::IntersectClip);
  // Children bottom first, so the top of the z-order ends on top.
  std::vector<HWND> kids;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (*it == leftOut || !(GetWindowLong(*it, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT cr, pr;
    GetWindowRect(*it, &cr);
    GetWindowRect(hwnd, &pr);
    ComposeInto(p, *it, QPoint(at.x() + cr.left - pr.left, at.y() + cr.top - pr.top), leftOut);
  }
  p.restore();
}
}  // namespace

QImage ComposeWindow(HWND hwnd) {
  QImage* s = WindowSurface(hwnd);
  if (!s) return QImage();
  QImage out(s->size(), QImage::Format_RGB32);
  out.fill(0xFFFFFFFFu);
  QPainter p(&out);
  ComposeInto(p, hwnd, QPoint(0, 0));
  p.end();
  return out;
}

BOOL CopyWhatLiesBeneath(HWND hwnd, HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !IsWindow(hwnd)) return FALSE;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  RECT client;
  GetClientRect(hwnd, &client);
  if (!top || top == hwnd || client.right <= 0 || client.bottom <= 0) return FALSE;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  RECT topRect;
  GetWindowRect(top, &topRect);
  // The top-level window as it shows without this one, cut to its client area.
  QImage beneath(client.right, client.bottom, QImage::Format_RGB32);
  beneath.fill(0xFFFFFFFFu);
  {
    QPainter p(&beneath);
    ComposeInto(p, top, QPoint(topRect.left - origin.x, topRect.top - origin.y), hwnd);
  }
  QPainter* painter = Painter(*dc);
  if (!painter) return FALSE;
  const POINT at = ToDevice(*dc, 0, 0);
  painter->drawImage(QPoint(at.x, at.y), beneath);
  Touch(*dc);
  return TRUE;
}

bool SaveWindowPng(HWND hwnd, const char* path) {
  QImage img = ComposeWindow(hwnd);
  return !img.isNull() && path && img.save(QString::fromStdU16String(CString(path).ToUtf16()), "PNG");
}

QImage* DcImage(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  EndPainter(*dc);
  return Target(*dc);
}
