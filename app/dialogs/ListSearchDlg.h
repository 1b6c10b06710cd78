// The device-search dialog: names one device of the network by device code,
// box and board before a command reads, writes, formats or adds it, with two
// options whose meaning the caller gives. While "Load device on signon" is
// ticked it listens: the next device that signs on or answers a version
// query fills in its code and box, with a short beep.
#pragma once

#include <atomic>

#include "platform/framework/Dialog.h"
#include "project/document/PacketSlots.h"

constexpr UINT IDD_LIST_SEARCH = 152;
constexpr int IDC_SEARCH_BOX = 1003;
constexpr int IDC_SEARCH_BOX_SPIN = 1004;
constexpr int IDC_SEARCH_DEVICE = 1005;
constexpr int IDC_SEARCH_BOARD = 1006;
constexpr int IDC_SEARCH_OPTION1 = 1050;
constexpr int IDC_SEARCH_OPTION2 = 1051;
constexpr int IDC_SEARCH_ON_SIGNON = 1463;

// Layout flags.
constexpr int kSearchRelabelOldFormat = 1;
constexpr int kSearchDeviceFixed = 2;
constexpr int kSearchHideOption1 = 8;
constexpr int kSearchHideSignOn = 16;

class CListSearchDlg : public CDialog, public CTPOpenDialog {
 public:
  explicit CListSearchDlg(CWnd* parent = nullptr);

  // False (and nothing changed) unless 1 <= code <= 255 and 0 <= box <= 65535.
  bool SetDevice(int code, int box);
  // False (nothing written) unless the stored device is valid.
  bool GetDevice(int* code, int* box) const;
  void SetFlags(int flags) { m_nFlags = flags; }
  void SetBoard(int board) { m_nBoard = board; }
  // The title for what OK will do ("Read EEPROM Image from Device"); the
  // template's "Search-List devices" when none is given.
  void SetCaption(const CString& caption) { m_caption = caption; }
  int GetBoard() const { return m_nBoard; }

  // Offered every good packet record while the dialog is in the application's
  // open-dialog slot, on the thread that delivers packets. The controls are
  // changed on the user-interface thread only: a sign-on is posted there.
  void OnPacket(VarnetRawPacket* packet) override;

  // The device a packet names when the dialog listens for it; false for
  // every other packet (not a sign-on or version reply, or a bad record).
  static bool SignOnOf(const VarnetRawPacket& packet, int* code, int* box);

  int m_bOption1 = 0;  // "Load EE Config" (or "Old Format")
  int m_bOption2 = 0;  // "Load file data", always hidden

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnDestroy();
  void OnSignOnClicked();
  LRESULT OnSignOn(WPARAM code, LPARAM box);

  int m_nBoard = 0;
  CString m_caption;
  int m_nFlags = 0;
  int m_nDevice = 0;
  int m_nBox = 0;
  // What the delivering thread may read: the window to post to and whether
  // the dialog listens.
  std::atomic<HWND> m_hPostTo{nullptr};
  std::atomic<bool> m_bListening{false};

  DECLARE_MESSAGE_MAP()
};

void RegisterListSearchResources();
