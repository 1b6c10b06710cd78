#include "platform/qt/X11HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>
#include <vector>

#include "platform/window/HotKey.h"

#if KESTRUNE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// X modifier bits of the core protocol.
constexpr unsigned kXShift = 1U << 0;
constexpr unsigned kXLock = 1U << 1;
constexpr unsigned kXControl = 1U << 2;
constexpr unsigned kXMod1 = 1U << 3;  // Alt
constexpr unsigned kXMod2 = 1U << 4;  // Num Lock
constexpr unsigned kXMod4 = 1U << 6;  // Super

struct KeyPair {
  UINT vk;
  unsigned keysym;
};

// Virtual keys that are not a letter, a digit, a function key or a keypad digit.
constexpr KeyPair kKeys[] = {
    {0x08, 0xFF08},  // Back -> BackSpace
    {0x09, 0xFF09},  // Tab
    {0x0C, 0xFF0B},  // Clear
    {0x0D, 0xFF0D},  // Return
    {0x13, 0xFF13},  // Pause
    {0x14, 0xFFE5},  // Capital -> Caps_Lock
    {0x1B, 0xFF1B},  // Escape
    {0x20, 0x0020},  // space
    {0x21, 0xFF55},  // Prior -> Page_Up
    {0x22, 0xFF56},  // Next -> Page_Down
    {0x23, 0xFF57},  // End
    {0x24, 0xFF50},  // Home
    {0x25, 0xFF51},  // Left
    {0x26, 0xFF52},  // Up
    {0x27, 0xFF53},  // Right
    {0x28, 0xFF54},  // Down
    {0x29, 0xFF60},  // Select
    {0x2B, 0xFF62},  // Execute
    {0x2C, 0xFF61},  // Snapshot -> Print
    {0x2D, 0xFF63},  // Insert
    {0x2E, 0xFFFF},  // Delete
    {0x2F, 0xFF6A},  // Help
    {0x5B, 0xFFEB},  // LWin -> Super_L
    {0x5C, 0xFFEC},  // RWin -> Super_R
    {0x5D, 0xFF67},  // Apps -> Menu
    {0x6A, 0xFFAA},  // Multiply -> KP_Multiply
    {0x6B, 0xFFAB},  // Add -> KP_Add
    {0x6C, 0xFFAC},  // Separator -> KP_Separator
    {0x6D, 0xFFAD},  // Subtract -> KP_Subtract
    {0x6E, 0xFFAE},  // Decimal -> KP_Decimal
    {0x6F, 0xFFAF},  // Divide -> KP_Divide
    {0x90, 0xFF7F},  // NumLock -> Num_Lock
    {0x91, 0xFF14},  // Scroll -> Scroll_Lock
    {0xBA, 0x003B},  // OEM_1 -> semicolon
    {0xBB, 0x003D},  // OEM_PLUS -> equal
    {0xBC, 0x002C},  // OEM_COMMA -> comma
    {0xBD, 0x002D},  // OEM_MINUS -> minus
    {0xBE, 0x002E},  // OEM_PERIOD -> period
    {0xBF, 0x002F},  // OEM_2 -> slash
    {0xC0, 0x0060},  // OEM_3 -> grave
    {0xDB, 0x005B},  // OEM_4 -> bracketleft
    {0xDC, 0x005C},  // OEM_5 -> backslash
    {0xDD, 0x005D},  // OEM_6 -> bracketright
    {0xDE, 0x0027},  // OEM_7 -> apostrophe
    {0xE2, 0x003C},  // OEM_102 -> less
};

}  // namespace

unsigned KeysymForVirtualKey(UINT vk) {
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + (vk - 0x60);  // KP_0 .. KP_9
  if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + (vk - 0x70);  // F1 .. F24
  for (const KeyPair& k : kKeys)
    if (k.vk == vk) return k.keysym;
  return 0;
}

unsigned X11ModifierMask(UINT modifiers) {
  unsigned mask = 0;
  if (modifiers & MOD_SHIFT) mask |= kXShift;
  if (modifiers & MOD_CONTROL) mask |= kXControl;
  if (modifiers & MOD_ALT) mask |= kXMod1;
  if (modifiers & MOD_WIN) mask |= kXMod4;
  return mask;
}

UINT HotKeyModifiersOfX11State(unsigned state) {
  UINT mods = 0;
  if (state & kXShift) mods |= MOD_SHIFT;
  if (state & kXControl) mods |= MOD_CONTROL;
  if (state & kXMod1) mods |= MOD_ALT;
  if (state & kXMod4) mods |= MOD_WIN;
  return mods;
}

#if KESTRUNE_HAVE_XCB

namespace {

// Caps Lock and Num Lock must not keep a hot key from working: each
// combination is grabbed with every state of the two.
constexpr unsigned kLockStates[] = {0, kXLock, kXMod2, kXLock | kXMod2};

class X11HotKeyBackend : public IHotKeyBackend, public QAbstractNativeEventFilter {
 public:
  X11HotKeyBackend(xcb_connection_t* connection, xcb_window_t root) : m_connection(connection), m_root(root) {}

  bool Grab(UINT modifiers, UINT virtualKey) override {
    const xcb_keycode_t code = KeycodeOf(KeysymForVirtualKey(virtualKey));
    if (code == 0) return false;
    const unsigned mask = X11ModifierMask(modifiers);
    int grabbed = 0;
    for (unsigned lock : kLockStates) {
      xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, static_cast<uint16_t>(mask | lock),
                                                      code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
        free(error);  // NOLINT(cppcoreguidelines-no-malloc): xcb allocates its replies with malloc
        // Another client holds it: give back what this call took.
        for (int i = 0; i < grabbed; ++i)
          xcb_ungrab_key(m_connection, code, m_root, static_cast<uint16_t>(mask | kLockStates[i]));
        xcb_flush(m_connection);
        return false;
      }
      ++grabbed;
    }
    xcb_flush(m_connection);
    m_grabs.push_back({modifiers, virtualKey, code});
    return true;
  }

  void Release(UINT modifiers, UINT virtualKey) override {
    for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
      if (it->modifiers != modifiers || it->virtualKey != virtualKey) continue;
      for (unsigned lock : kLockStates)
        xcb_ungrab_key(m_connection, it->code, m_root, static_cast<uint16_t>(X11ModifierMask(modifiers) | lock));
      xcb_flush(m_connection);
      m_grabs.erase(it);
      return;
    }
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
    (void)result;
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->event != m_root) return false;
    const UINT mods = HotKeyModifiersOfX11State(press->state);
    for (const GrabbedKey& g : m_grabs) {
      if (g.code == press->detail && g.modifiers == mods) {
        NotifyHotKeyPressed(g.modifiers, g.virtualKey);
        return true;
      }
    }
    return false;
  }

 private:
  struct GrabbedKey {
    UINT modifiers;
    UINT virtualKey;
    xcb_keycode_t code;
  };

  // The first key code whose mapping holds the keysym; 0 when none does.
  xcb_keycode_t KeycodeOf(unsigned keysym) {
    if (keysym == 0) return 0;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(m_connection, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count));
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(m_connection, cookie, nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(reply);
    xcb_keycode_t found = 0;
    for (int i = 0; i < total && perCode > 0; ++i) {
      if (syms[i] == keysym) {
        found = static_cast<xcb_keycode_t>(first + i / perCode);
        break;
      }
    }
    free(reply);  // NOLINT(cppcoreguidelines-no-malloc): xcb allocates its replies with malloc
    return found;
  }

  xcb_connection_t* m_connection;
  xcb_window_t m_root;
  std::vector<GrabbedKey> m_grabs;
};

std::unique_ptr<X11HotKeyBackend> g_backend;

}  // namespace

bool InstallX11HotKeys() {
  if (g_backend) return true;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (!screens.rem) return false;
  g_backend = std::make_unique<X11HotKeyBackend>(connection, screens.data->root);
  app->installNativeEventFilter(g_backend.get());
  SetHotKeyBackend(g_backend.get());
  return true;
}

void RemoveX11HotKeys() {
  if (!g_backend) return;
  if (GetHotKeyBackend() == g_backend.get()) SetHotKeyBackend(nullptr);
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(g_backend.get());
  g_backend.reset();
}

#else

bool InstallX11HotKeys() { return false; }
void RemoveX11HotKeys() {}

#endif
