// CFrameWnd: the frame around the views, with its control bars, status
// pane texts, accelerators and title; commands reach the active view first.
// CStatusBar: the framework's status bar, panes named by indicator ids.
#pragma once

#include <vector>

#include "platform/framework/View.h"

class CDocument;
class CDocTemplate;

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
constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x4000;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

// A bar the frame lays out around the view: it takes a strip of the client
// area at the top or the bottom.
class CControlBarBase : public CWnd {
  DECLARE_DYNAMIC(CControlBarBase)
 public:
  virtual SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) = 0;
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
  DWORD m_dwBarStyle = CBRS_ALIGN_TOP;

 protected:
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class CStatusBar : public CControlBarBase {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // Panes in order; each takes its default text (and width) from the string of its id.
  BOOL SetIndicators(const UINT* ids, int count);
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void GetItemRect(int index, RECT* rect) const;

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    CString text;
  };
  HFONT Font() const;
  void OnPaint();
  LRESULT OnSetText(WPARAM, LPARAM);
  std::vector<Pane> m_panes;

  DECLARE_MESSAGE_MAP()
};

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
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

  // Layout: bars take their strips, the view gets the rest.
  virtual void RecalcLayout(BOOL notify = TRUE);
  void RepositionBars(UINT first, UINT last, UINT leftOver, RECT* clientOut = nullptr);
  void DelayRecalcLayout(BOOL notify = TRUE);
  void AddControlBar(CControlBarBase* bar);
  void RemoveControlBar(CControlBarBase* bar);
  CControlBarBase* GetControlBar(UINT id) const;
  void ShowControlBar(CControlBarBase* bar, BOOL show, BOOL delay);
  BOOL m_bInRecalcLayout = FALSE;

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
  std::vector<CControlBarBase*> m_listControlBars;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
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

  DECLARE_MESSAGE_MAP()
};
