// CFrameWnd: the frame around the views, with its control bars, status
// pane texts, accelerators and title; commands reach the active view first.
#pragma once

#include <vector>

#include "platform/framework/ControlBar.h"
#include "platform/framework/StatusBar.h"
#include "platform/framework/View.h"

class CDocument;
class CDocTemplate;
class CDockBar;
class CMiniDockFrameWnd;
class CDockState;

// The menu operations the frame needs: the standard menus and accelerators
// unless replaced (tests record menu updates through their own).
struct FrameMenuSupport {
  HMENU (*loadMenu)(HINSTANCE, LPCSTR) = nullptr;
  BOOL (*setMenu)(HWND, HMENU) = nullptr;
  HMENU (*getMenu)(HWND) = nullptr;
  BOOL (*destroyMenu)(HMENU) = nullptr;
  int (*getItemCount)(HMENU) = nullptr;
  UINT (*getItemId)(HMENU, int) = nullptr;          // 0xFFFFFFFF for popups
  HMENU (*getSubMenu)(HMENU, int) = nullptr;
  UINT (*enableItem)(HMENU, UINT, UINT) = nullptr;  // (menu, position, MF_BYPOSITION | MF_GRAYED ...)
  DWORD (*checkItem)(HMENU, UINT, UINT) = nullptr;
  BOOL (*setItemText)(HMENU, UINT position, const char* text) = nullptr;
  BOOL (*setRadioCheck)(HMENU, UINT position, BOOL on) = nullptr;
  BOOL (*insertItem)(HMENU, UINT position, UINT id, const char* text) = nullptr;  // a command item
  BOOL (*deleteItem)(HMENU, UINT position) = nullptr;
  HACCEL (*loadAccelerators)(HINSTANCE, LPCSTR) = nullptr;
  int (*translateAccelerator)(HWND, HACCEL, MSG*) = nullptr;
};
void SetFrameMenuSupport(const FrameMenuSupport& support);
const FrameMenuSupport& GetFrameMenuSupport();

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;
class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd() = default;
  ~CFrameWnd() override;

  // Creates the frame from the resources named by id: the title (string id,
  // first substring), the menu and the accelerators; then the view in the context.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override { delete this; }

  // Views and documents.
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();

  // A context menu made for one clicked thing greys the entries that do not
  // apply to it. While that menu is shown (until this is called with null),
  // the command update leaves those entries greyed, although their commands
  // have handlers.
  void KeepGreyed(HMENU popup, std::vector<UINT> ids);
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

  // Layout: bars take their strips, the view gets the rest. A frame with
  // FWS_SNAPTOBARS (a floating bar's frame) is sized around its bars.
  virtual void RecalcLayout(BOOL notify = TRUE);
  enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
  // Sends WM_SIZEPARENT to the children with ids first..last, in their
  // order, each taking a strip of the rectangle (the client area, or
  // rectClient); the child leftOver gets what remains. reposQuery moves
  // nothing and answers in rectParam the rectangle left (stretch) or the
  // size the bars need (no stretch); reposExtra first insets the rest by
  // rectParam's four values.
  void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault, RECT* rectParam = nullptr,
                      const RECT* rectClient = nullptr, BOOL stretch = TRUE);
  void DelayRecalcLayout(BOOL notify = TRUE);
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  CControlBar* GetControlBar(UINT id) const;
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  BOOL m_bInRecalcLayout = FALSE;

  // Docking: a dock bar on each side dockStyle names (top, bottom, left,
  // right, in that order; none twice), into which bars dock in rows.
  void EnableDocking(DWORD dockStyle);
  // Docks the bar on the dock bar with that id (0: the side its alignment
  // names exactly), at the place the rectangle (screen) points to, or in a
  // new last row.
  void DockControlBar(CControlBar* bar, UINT dockBarId = 0, const RECT* rect = nullptr);
  void DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect = nullptr);
  // Floats the bar in a floating frame whose window rectangle starts at the
  // point (screen); style: CBRS_ALIGN_TOP (lying) or CBRS_ALIGN_LEFT (standing).
  void FloatControlBar(CControlBar* bar, POINT point, DWORD style = CBRS_ALIGN_TOP);
  // A new, hidden floating frame of the floating frame class.
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD style);
  const CRuntimeClass* m_pFloatingFrameClass = nullptr;
  POINT m_ptNextFloatingFrame{0, 0};  // where CreateFloatingFrame makes the next one

  // The bars' places: gathered from the bars, applied to them (floating
  // frames are made as the state asks), and saved to and loaded from the
  // profile under the given name. A loaded state that names a bar (or a
  // bar's place) this frame lacks is not applied at all.
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  void SaveBarState(const char* profileName) const;
  void LoadBarState(const char* profileName);
  // Whether a loaded state fits this frame's bars.
  BOOL CanApplyDockState(const CDockState& state) const;

  // Title, prompts and the status bar's message pane.
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void SetMessageText(const char* text);
  void SetMessageText(UINT id);
  virtual void GetMessageString(UINT id, CString& message) const;
  CString m_strTitle;
  UINT m_nIdleFlags = 0;
  DWORD m_dwFrameStyle = 0;
  enum { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
  HACCEL m_hAccelTable = nullptr;
  HMENU m_hMenuDefault = nullptr;
  UINT m_nIDHelp = 0;
  std::vector<CControlBar*> m_listControlBars;
  CRect m_rectBorder{0, 0, 0, 0};  // room kept free inside the bars

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  // Floating bars' captions follow the frame's activation.
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  void OnUpdateControlBarMenu(CCmdUI* ui);
  BOOL OnBarCheck(UINT id);
  void OnUpdateKeyIndicator(CCmdUI* ui);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);

  // The least of the view a frame can be sized down to.
  static constexpr LONG kMinimumViewWidth = 120;
  static constexpr LONG kMinimumViewHeight = 48;

  CView* m_pViewActive = nullptr;
  UINT m_nIDTracking = 0;
  UINT m_nIDLastMessage = 0;
  HMENU m_hMenuKeepGreyed = nullptr;
  std::vector<UINT> m_keepGreyed;

  DECLARE_MESSAGE_MAP()
};
