/*
 * Rewrites the function word of a window's _MOTIF_WM_HINTS property: reads the five words, changes
 * the first two and writes all five back, so the other three keep their values. The write is sent
 * only when something would change. In a build without xcb the function does nothing.
 */
#include "platform/qt/X11WindowFunctions.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if KESTRUNE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {
// The Motif hints: flags, functions, decorations, input mode, status.
constexpr uint32_t kHintsFunctions = 1U << 0;
// In Motif, bit 0 of this word means all functions except those listed, so setting it would turn
// the choice round.
constexpr uint32_t kFunctionResize = 1U << 1;
constexpr uint32_t kFunctionMove = 1U << 2;
constexpr uint32_t kFunctionMinimize = 1U << 3;
constexpr uint32_t kFunctionMaximize = 1U << 4;
constexpr uint32_t kFunctionClose = 1U << 5;
constexpr int kHintsLength = 5;
}  // namespace

void TellWindowManagerFunctions(QWidget* window, bool sizing, bool minimising, bool maximising, bool closing) {
#if KESTRUNE_HAVE_XCB
  // A dialog that can only be moved and closed gives 4 | 32 = 36.
  const uint32_t functions = kFunctionMove | (sizing ? kFunctionResize : 0) | (minimising ? kFunctionMinimize : 0) |
                             (maximising ? kFunctionMaximize : 0) | (closing ? kFunctionClose : 0);
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!window || !app || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  // A widget has no windowHandle() before its native window exists; a call made that early has no
  // effect and must be repeated later.
  if (!x11 || !x11->connection() || !window->windowHandle()) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  if (!atom) return;
  const xcb_atom_t hintsAtom = atom->atom;
  free(atom);  // NOLINT(cppcoreguidelines-no-malloc): xcb allocates its replies with malloc
  // Zeros stand in for a property that is missing, short or of another format.
  uint32_t hints[kHintsLength] = {};
  xcb_get_property_reply_t* old = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, hintsAtom, hintsAtom, 0, kHintsLength), nullptr);
  if (old) {
    // This length is in bytes: a property of three words gives 12 and leaves the last two hints
    // zero.
    const int length = xcb_get_property_value_length(old);
    if (old->format == 32 && length > 0)
      std::memcpy(hints, xcb_get_property_value(old), std::min<size_t>(sizeof hints, static_cast<size_t>(length)));
    free(old);  // NOLINT(cppcoreguidelines-no-malloc): as above
  }
  if ((hints[0] & kHintsFunctions) && hints[1] == functions) return;
  hints[0] |= kHintsFunctions;
  hints[1] = functions;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, kHintsLength, hints);
  xcb_flush(connection);
#else
  (void)window;
  (void)sizing;
  (void)minimising;
  (void)maximising;
  (void)closing;
#endif
}
