/*
 * Keeps one handle per object and passes every newly made handle through Attach, which refuses
 * null, so a failed creation comes back as FALSE. Borrowed handles take another path: FromHandle
 * looks them up in a map of the current thread and makes a wrapper on the first request. Wrappers
 * of deleted handles are detached and dropped when the map reaches its limit.
 */
#include "platform/framework/GdiObject.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "platform/framework/DC.h"
#include "platform/resources/Resources.h"

namespace {

// Temporary objects for borrowed handles, per thread, of the class the handle's kind asks
// for; those of deleted handles are dropped as the map grows.
thread_local std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> t_tempObjects;
thread_local size_t t_objectPruneAt = 64;

// The class made here must match the handle's kind, because the typed FromHandle functions cast
// the result without a check.
std::unique_ptr<CGdiObject> MakeFor(HGDIOBJ object) {
  switch (GetObjectType(object)) {
    case OBJ_PEN:
      return std::make_unique<CPen>();
    case OBJ_BRUSH:
      return std::make_unique<CBrush>();
    case OBJ_FONT:
      return std::make_unique<CFont>();
    case OBJ_BITMAP:
      return std::make_unique<CBitmap>();
    case OBJ_REGION:
      return std::make_unique<CRgn>();
    default:
      return std::make_unique<CGdiObject>();
  }
}

}  // namespace

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject || !object) return FALSE;
  m_hObject = object;
  return TRUE;
}

// Ownership passes to the caller; the object is empty afterwards and can attach again.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

// The member is cleared before the handle is deleted, so a second call, such as the destructor's
// after an explicit delete, finds null and returns FALSE.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Stock objects and the system colour brushes refuse deletion and are only let go.
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) {
  return Attach(GetStockObject(index));
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  if (!object) return nullptr;
  auto it = t_tempObjects.find(object);
  if (it != t_tempObjects.end()) return it->second.get();
  if (t_tempObjects.size() >= t_objectPruneAt) {
    for (auto k = t_tempObjects.begin(); k != t_tempObjects.end();) {
      if (::GetObjectType(k->first) == 0) {
        // Without this the wrapper's destructor would delete a handle value that is already dead.
        k->second->Detach();
        k = t_tempObjects.erase(k);
      } else {
        ++k;
      }
    }
    // Doubling keeps the sweeps rare: 40 survivors set the next one at 80 entries, 10 leave it at
    // 64.
    t_objectPruneAt = std::max<size_t>(64, 2 * t_tempObjects.size());
  }
  auto temp = MakeFor(object);
  temp->Attach(object);
  return t_tempObjects.emplace(object, std::move(temp)).first->second.get();
}

CBrush::CBrush(CBitmap* bitmap) {
  CreatePatternBrush(bitmap);
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(*bitmap)));
}

BOOL CBrush::CreateSysColorBrush(int index) {
  return Attach(GetSysColorBrush(index));
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face) {
  LOGFONT lf{};
  // 720 tenths of a point make an inch of 96 pixels, so 120 (12 points) gives -16. The negative
  // sign asks for character height rather than cell height.
  lf.lfHeight = -MulDiv(pointSize, 96, 720);
  lf.lfWeight = FW_NORMAL;
  // A longer name is cut to fit the field and still terminated; a null face leaves the name empty.
  if (face) std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::LoadBitmap(UINT id) {
  return LoadBitmap(MAKEINTRESOURCE(id));
}

BOOL CBitmap::LoadBitmap(LPCSTR name) {
  return Attach(::LoadBitmap(AfxGetResourceHandle(), name));
}
