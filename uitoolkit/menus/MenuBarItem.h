// The items of the menu bar: the active MDI child's icon, one button per
// top-level item of the menu, and the child's minimize, restore and close
// buttons. Each draws and clicks through its bar.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Rect.h"
#include "platform/base/String.h"
#include "platform/framework/DC.h"

class CKTMenuBar;

class CKTMenuBarItem : public CObject {
 public:
  explicit CKTMenuBarItem(CKTMenuBar* bar) : m_pBar(bar) {}
  virtual BOOL IsHidden() const { return FALSE; }
  virtual void Draw(CDC* dc) = 0;
  virtual BOOL GetMnemonic(char* out) const { return FALSE; }
  virtual SIZE GetSize() const = 0;
  virtual BOOL CanWrap() const { return TRUE; }
  virtual int GetSpacing() const { return 0; }
  virtual void Click() {}

  CRect GetRect() const {
    const SIZE s = GetSize();
    return CRect(m_pos.x, m_pos.y, m_pos.x + s.cx, m_pos.y + s.cy);
  }

  POINT m_pos{};
  CKTMenuBar* m_pBar;
  BYTE m_bWrap = 0;
};

// The maximized MDI child's icon, which opens the child's system menu.
class CKTMenuBarSysIcon : public CKTMenuBarItem {
 public:
  using CKTMenuBarItem::CKTMenuBarItem;
  BOOL IsHidden() const override;
  void Draw(CDC* dc) override;
  SIZE GetSize() const override;
  int GetSpacing() const override { return 2; }
  void Click() override;
};

// A top-level item of the menu: its popup, or its command.
class CKTMenuBarButton : public CKTMenuBarItem {
 public:
  CKTMenuBarButton(CKTMenuBar* bar, int position, const CString& text, int width, int height);
  void Draw(CDC* dc) override;
  BOOL GetMnemonic(char* out) const override;
  SIZE GetSize() const override { return SIZE{m_nWidth, m_nHeight}; }
  void Click() override;

  int m_nPosition;
  CString m_strText;  // with its "&"
  int m_nWidth;
  int m_nHeight;
  char m_cMnemonic = 0;
};

// The maximized MDI child's minimize, restore or close button.
class CKTMenuBarMDIButton : public CKTMenuBarItem {
 public:
  CKTMenuBarMDIButton(CKTMenuBar* bar, int glyph, UINT command, int gap)
      : CKTMenuBarItem(bar), m_nGlyph(glyph), m_nCommand(command), m_nGap(gap) {}
  BOOL IsHidden() const override;
  void Draw(CDC* dc) override;
  SIZE GetSize() const override;
  BOOL CanWrap() const override { return m_nGlyph == 3; }
  int GetSpacing() const override { return m_nGap; }

  int m_nGlyph;  // 1 minimize, 3 restore, 0 close
  UINT m_nCommand;
  int m_nGap;
};

// The mnemonic of a menu text: the character after the first "&" that is
// neither another "&" nor the last character; 0 when there is none.
char MenuTextMnemonic(const CString& text);
