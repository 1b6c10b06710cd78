// The framework's image list: owns one HIMAGELIST of platform/gdi.
#pragma once

#include "platform/framework/DC.h"
#include "platform/gdi/ImageList.h"

class CImageList {
 public:
  CImageList() = default;
  virtual ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;

  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }  // NOLINT(google-explicit-constructor)
  BOOL Attach(HIMAGELIST list);
  HIMAGELIST Detach();
  // An empty list of cx x cy images.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // A list made of the bitmap resource cut into cx-wide images, with `mask` as the transparent colour.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
  // The index of the first image added, or -1.
  int Add(CBitmap* image, CBitmap* mask) {
    return image ? ImageList_Add(m_hImageList, *image, mask ? static_cast<HBITMAP>(*mask) : nullptr) : -1;
  }
  int Add(CBitmap* image, COLORREF mask) {
    return image ? ImageList_AddMasked(m_hImageList, *image, mask) : -1;
  }
  BOOL Replace(int index, CBitmap* image, CBitmap* mask) {
    return image &&
           ImageList_Replace(m_hImageList, index, *image, mask ? static_cast<HBITMAP>(*mask) : nullptr);
  }
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  BOOL Draw(CDC* dc, int index, POINT at, UINT style) {
    return dc && ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
  }
  // Image `index` as a one-colour silhouette: its opaque pixels in `colour`,
  // the rest of the target untouched (how disabled and shadowed images look).
  BOOL DrawSilhouette(CDC* dc, int index, POINT at, COLORREF colour);
  COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
};
