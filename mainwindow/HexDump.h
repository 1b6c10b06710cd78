// The raw bytes of the selected file in the main view: a read-only hex dump
// drawn as text (CViewPageHex), and the hex editor child (CHexEdit), the
// toolkit's hex editor that tells the view of every change of its bytes.
#pragma once

#include <vector>

#include "mainwindow/ContentPage.h"
#include "uitoolkit/controls/HexEdit.h"

class CViewPageHex : public CViewPage {
 public:
  // Bytes shown at most.
  static constexpr int kMaxBytes = 0x40200;
  // The sample line whose extent gives the dump's line width and height.
  static constexpr const char* kSampleLine =
      "xxxx::000111222333444555666777888999aaabbbcccdddeeefff 0123456789abcdef ";
  // The row at offset of data (n bytes): address, 16 hex entries, the characters.
  static CString FormatRow(const BYTE* data, int length, int offset);
  // The dump's lines for a file of that many bytes: the rows shown.
  static int RowCount(int length);
  // Where row k lies: below the line of the flash name.
  static int RowY(int row) { return 16 + 15 * row; }

 protected:
  void DrawContent(CDC* dc) override;
};

// The hex editor of the main view. Ctrl+C, Ctrl+V and Ctrl+X act once per
// key press, before any accelerator of the frame; every typed character,
// Insert and Delete, and every cut, paste or clear that changes the bytes,
// sends EN_CHANGE to the parent; the right button is passed to the parent
// for its menu.
class CHexEdit : public CKTHexEdit {
  DECLARE_DYNAMIC(CHexEdit)
 public:
  CHexEdit() = default;
  ~CHexEdit() override = default;
  CHexEdit(const CHexEdit&) = delete;
  CHexEdit& operator=(const CHexEdit&) = delete;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnContextMenu(CWnd*, POINT) {}
  LRESULT OnGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTCHARS | DLGC_WANTALLKEYS; }
  void OnRButtonDown(UINT flags, POINT point);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnCut();
  void OnPaste();
  void OnClear();
  // EN_CHANGE to the parent; the second only when the bytes differ from before.
  void NotifyChange();
  void NotifyIfChanged(const std::vector<BYTE>& before);
  std::vector<BYTE> Snapshot() const;

  DECLARE_MESSAGE_MAP()
};
