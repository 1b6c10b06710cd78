/*
 * Stages clipboard writes and publishes them in one go: between OpenClipboard and CloseClipboard,
 * EmptyClipboard starts a fresh QMimeData, SetClipboardData fills it, and closing hands it to Qt.
 * Reads in that span see the staged data first, otherwise what the system clipboard holds.
 * Registered formats are found through a pair of maps, by name and by id.
 */
#include "platform/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

bool g_open = false;
HWND g_opener = nullptr;
HWND g_owner = nullptr;
std::unique_ptr<QMimeData> g_pending;  // filled between EmptyClipboard and CloseClipboard
std::vector<HGLOBAL> g_handedOut;      // blocks given by GetClipboardData
std::map<std::string, UINT> g_formatIds;  // lower-case name
std::map<UINT, CString> g_formatNames;
UINT g_nextFormat = 0xC000;

// Null unless a QGuiApplication exists, which makes OpenClipboard fail.
QClipboard* SystemClipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

void ReleaseHandedOut() {
  for (HGLOBAL h : g_handedOut) GlobalFree(h);
  g_handedOut.clear();
}

// Empty for an unregistered id. Lower case gives "My Data" and "MY DATA" the same type, whichever
// spelling was registered.
QString MimeOf(UINT format) {
  auto it = g_formatNames.find(format);
  if (it == g_formatNames.end()) return QString();
  std::string lower = it->second.str();
  for (char& c : lower) c = Cp1252ToLower(c);
  return QStringLiteral("application/x-kestrune-") + QString::fromLatin1(lower.c_str());
}

HGLOBAL Block(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  // Both branches lock, so the unlock below is balanced even for an empty block.
  if (size) std::memcpy(GlobalLock(h), data, size);
  else GlobalLock(h);
  GlobalUnlock(h);
  g_handedOut.push_back(h);
  return h;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  if (g_open || !SystemClipboard()) return FALSE;
  g_open = true;
  g_opener = owner;
  // Blocks from the previous session stay readable after CloseClipboard, but end here.
  ReleaseHandedOut();
  return TRUE;
}

BOOL CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  if (g_pending) {
    // Qt takes ownership, hence release(). Without an EmptyClipboard nothing is staged and the
    // clipboard stays as it was.
    if (QClipboard* c = SystemClipboard()) c->setMimeData(g_pending.release());
    g_pending.reset();
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_open) return FALSE;
  ReleaseHandedOut();
  g_pending = std::make_unique<QMimeData>();
  g_owner = g_opener;
  return TRUE;
}

// Needs a prior EmptyClipboard. On success the block is copied and freed, so the caller must not
// touch it again; on failure the caller still owns it.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!g_open || !g_pending || !data) return nullptr;
  HGLOBAL h = static_cast<HGLOBAL>(data);
  const size_t size = GlobalSize(h);
  const char* bytes = static_cast<const char*>(GlobalLock(h));
  if (!bytes) return nullptr;
  if (format == CF_TEXT) {
    // Up to the terminator only: neither the NUL nor any slack after it is text.
    size_t n = 0;
    while (n < size && bytes[n]) ++n;
    std::u16string u = CString(bytes, static_cast<int>(n)).ToUtf16();
    QString text = QString::fromStdU16String(u);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    g_pending->setText(text);
  } else {
    QString mime = MimeOf(format);
    if (mime.isEmpty()) {
      GlobalUnlock(h);
      return nullptr;
    }
    g_pending->setData(mime, QByteArray(bytes, static_cast<qsizetype>(size)));
  }
  GlobalUnlock(h);
  GlobalFree(h);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!g_open) return nullptr;
  QClipboard* c = SystemClipboard();
  const QMimeData* m = g_pending ? g_pending.get() : (c ? c->mimeData() : nullptr);
  if (!m) return nullptr;
  if (format == CF_TEXT) {
    if (!m->hasText()) return nullptr;
    QString text = m->text();
    // Folding to "\n" first keeps an existing "\r\n" from growing into "\r\r\n" in the next step.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    CString s = CString::FromUtf16(text.toStdU16String());
    // The extra byte carries the terminator: "abc" makes a block of 4.
    return Block(s.GetString(), static_cast<size_t>(s.GetLength()) + 1);
  }
  QString mime = MimeOf(format);
  if (mime.isEmpty() || !m->hasFormat(mime)) return nullptr;
  QByteArray bytes = m->data(mime);
  return Block(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Works without opening the clipboard.
BOOL IsClipboardFormatAvailable(UINT format) {
  QClipboard* c = SystemClipboard();
  const QMimeData* m = (g_open && g_pending) ? g_pending.get() : (c ? c->mimeData() : nullptr);
  if (!m) return FALSE;
  if (format == CF_TEXT) return m->hasText();
  QString mime = MimeOf(format);
  return !mime.isEmpty() && m->hasFormat(mime);
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string key = name;
  for (char& ch : key) ch = Cp1252ToLower(ch);
  auto it = g_formatIds.find(key);
  if (it != g_formatIds.end()) return it->second;
  UINT id = g_nextFormat++;
  g_formatIds[key] = id;
  // Keeps the first spelling; later registrations differing only in case get the same id.
  g_formatNames[id] = name;
  return id;
}

int GetClipboardFormatName(UINT format, LPSTR name, int maxCount) {
  auto it = g_formatNames.find(format);
  if (it == g_formatNames.end() || !name || maxCount <= 0) return 0;
  // maxCount includes the terminator: with 4, "Notes" is cut to "Not" and 3 is returned.
  int n = std::min(maxCount - 1, it->second.GetLength());
  std::memcpy(name, it->second.GetString(), static_cast<size_t>(n));
  name[n] = 0;
  return n;
}

HWND GetClipboardOwner() { return IsWindow(g_owner) ? g_owner : nullptr; }
