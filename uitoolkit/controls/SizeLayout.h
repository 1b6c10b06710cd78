// The toolkit's anchoring engine for resizable sheets and pages: each
// registered child has four proportions that say how far each of its edges
// follows the parent's growth; one deferred pass moves them all on WM_SIZE.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/Wnd.h"
#include "uitoolkit/controls/SizeGripWnd.h"

constexpr DWORD LAYOUT_NOGRIP = 0x01;
constexpr DWORD LAYOUT_FIXEDWIDTH = 0x02;
constexpr DWORD LAYOUT_FIXEDHEIGHT = 0x04;
constexpr DWORD LAYOUT_NOMINSIZE = 0x08;
constexpr DWORD LAYOUT_NOCLIPCHILDREN = 0x10;
constexpr DWORD LAYOUT_NOTRANSPARENT = 0x20;

// How far each edge of a child follows the parent: 0 stays, 1 follows fully.
struct KTLayoutProportions {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// One control of an array registration.
struct KTLayoutControl {
  UINT id;
  float left, top, right, bottom;
};

class CKTSizeLayout {
 public:
  static constexpr UINT kGripId = 0x7FFF;

  CKTSizeLayout(CWnd* parent, DWORD flags);
  virtual ~CKTSizeLayout();
  CKTSizeLayout(const CKTSizeLayout&) = delete;
  CKTSizeLayout& operator=(const CKTSizeLayout&) = delete;

  void InitLayout();
  void AddControl(UINT id, HWND hwnd, const KTLayoutProportions& proportions);
  void AddControl(UINT id, POINT topLeft, POINT bottomRight) {
    AddControl(id, nullptr, KTLayoutProportions{static_cast<float>(topLeft.x), static_cast<float>(topLeft.y),
                                                static_cast<float>(bottomRight.x), static_cast<float>(bottomRight.y)});
  }
  void AddControl(UINT id, float left, float top, float right, float bottom) {
    AddControl(id, nullptr, KTLayoutProportions{left, top, right, bottom});
  }
  void AddControls(const KTLayoutControl* controls, int count);
  void AddWindow(CWnd* wnd, const KTLayoutProportions& proportions, const RECT& rect);
  BOOL RemoveControl(UINT id);
  void RemoveAllControls();
  void ResizeChildren();
  void GetMinMaxInfo(MINMAXINFO* info) const;
  void LoadPlacement(LPCTSTR section);
  BOOL SavePlacement(LPCTSTR section);
  BOOL HasLayoutFlag(DWORD bits) const { return (m_flags & bits) != 0; }
  void SetLayoutFlag(DWORD bits) { m_flags |= bits; }

  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  SIZE GetMinSize() const { return m_minSize; }
  void SetMaxSize(SIZE size) { m_maxSize = size; }
  CKTSizeGripWnd& GetGrip() { return m_grip; }

  // The 44 bytes of a window placement as the profile keeps them: eleven little-endian 32-bit values.
  static void PackPlacement(const WINDOWPLACEMENT& wp, BYTE out[44]);
  static void UnpackPlacement(const BYTE in[44], WINDOWPLACEMENT* wp);

 private:
  struct Item {
    CWnd* wnd = nullptr;
    UINT id = 0;
    KTLayoutProportions proportions;
    float rect[4] = {0, 0, 0, 0};
    bool owned = false;
  };
  bool MoveItem(HDWP* pass, Item& item, int dx, int dy);
  RECT ChildRect(HWND hwnd) const;

  std::vector<std::unique_ptr<Item>> m_items;
  CWnd* m_parent;
  DWORD m_flags;
  RECT m_windowRect{};
  SIZE m_minSize{};
  SIZE m_maxSize{};
  CKTSizeGripWnd m_grip;
};
