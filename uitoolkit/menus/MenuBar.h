// The menu bar: a control bar that shows a frame's menu as a row of items,
// tracks its popups with the keyboard and the mouse and, in an MDI frame,
// carries the active child's buttons; two hooks follow the frame and the MDI
// client for it.
//
// Declaration only, built with the menu bar.
#pragma once

#include "platform/controls/Menu.h"
#include "uitoolkit/bars/ControlBar.h"

class CKTMenuBar;

class CKTMenuBarItem : public CObject {
 public:
  virtual BOOL IsHidden() const { return FALSE; }
  virtual void Draw(CDC* dc) = 0;
  virtual BOOL GetMnemonic(char* out) const { return FALSE; }
  virtual SIZE GetSize() const = 0;
  virtual BOOL CanWrap() const { return TRUE; }
  virtual int GetSpacing() const { return 0; }
  virtual void Click() {}

  POINT m_pos{};
  CKTMenuBar* m_pBar = nullptr;
  BYTE m_bWrap = 0;
};

class CKTMenuBar : public CKTControlBar {
 public:
  CKTMenuBar();
  ~CKTMenuBar() override;

  virtual BOOL TranslateFrameMessage(MSG* msg);
  virtual BOOL Create(CWnd* parent, DWORD style, UINT id);
  virtual BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id);
  virtual BOOL HideCommand(UINT id);
  virtual BOOL HideCommands(const UINT* ids, int count);
  virtual POINT GetPopupPosition(CRect* itemRect, TPMPARAMS* params);
  virtual void UpdateWindowMenu();
  virtual BOOL OnMDIButtonMouse(UINT message, UINT flags, int x, int y);
  virtual int HitTest(int x, int y, const int* first, const int* last);
  virtual BOOL OnMenuFilterMessage(MSG* msg, BOOL clientPoint);
  virtual int GetTrackingState(int* item);
  virtual void RefreshWindowMenu();
  virtual void ShowMDIButtonTip(int x, int y, int type);

  BOOL LoadMenuBar(LPCTSTR name);
  BOOL LoadMenuBar(UINT id);
  HMENU SetMDIMenu(HMENU menu, HMENU windowMenu);
  HMENU GetMenu() const;
  void UpdateMaximizedChild(BOOL redraw);
  void NoteMenuSelect(HMENU menu, UINT item);
  // The window of an in-place server that owns the menu a message concerns, or null.
  HWND GetMenuMessageTarget(BOOL* send, UINT message, WPARAM wParam, LPARAM lParam);
  void LayoutItems(BOOL horz);
  CRect GetItemRect(int item) const;
};
