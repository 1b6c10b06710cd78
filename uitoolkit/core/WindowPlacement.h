// A frame window's placement kept in the profile ("Settings"/"Window
// Position", 48 bytes: a reserved zero word, then the placement record).
#pragma once

#include "platform/window/Window.h"

class CWnd;

class CKTWindowPlacement {
 public:
  CKTWindowPlacement();
  virtual ~CKTWindowPlacement() = default;
  CKTWindowPlacement(const CKTWindowPlacement&) = delete;
  CKTWindowPlacement& operator=(const CKTWindowPlacement&) = delete;

  // FALSE when the window does not exist. Without an entry name the value is
  // "Window Position" and a frame that is not maximised is stored as normal.
  BOOL SaveWindowPlacement(CWnd* wnd, LPCTSTR entry = nullptr);
  // FALSE when the window does not exist or no value of exactly 48 bytes is stored.
  BOOL RestoreWindowPlacement(CWnd* wnd, LPCTSTR entry = nullptr);

  // The stored value: 4 reserved bytes, then the 44-byte placement, little-endian.
  static constexpr UINT kValueSize = 48;
  static void Pack(const WINDOWPLACEMENT& placement, BYTE out[kValueSize]);
  static void Unpack(const BYTE in[kValueSize], WINDOWPLACEMENT* placement);
  // The show command a stored placement is restored with: one that would leave
  // the window off the screen (hidden, minimised, or no command at all) shows it
  // normal; maximised and the other showing commands are kept.
  static UINT RestoredShowCommand(UINT stored);

  WINDOWPLACEMENT m_wp;  // showCmd is what the frame shows itself with after restoring
};
