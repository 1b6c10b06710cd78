// The pages of the "Options" sheet, each on its own dialog template.
#pragma once

#include <span>

#include "platform/framework/PropertySheet.h"
#include "project/OptKRN.h"

// What the pages change in the running program beyond the settings object.
class IOptionsHost {
 public:
  virtual ~IOptionsHost() = default;
  // The transfer queue takes the cached retry delay and retry count.
  virtual void ApplyTransferSettings() = 0;
  // The running serial link moves to another port or rate.
  virtual bool SetSerialPort(int port, int baud) = 0;
  // The packet log is switched on or off and given its folder, at once.
  virtual void ApplyPacketLog(bool enabled, const CString& folder) = 0;
  // The main window repaints with new developer switches.
  virtual void InvalidateMainWindow() = 0;
};

// Template ids of the pages.
constexpr UINT IDD_OPT_TIMING = 169;
constexpr UINT IDD_OPT_GENERAL = 171;
constexpr UINT IDD_OPT_REQUESTER = 172;
constexpr UINT IDD_OPT_CONNECTION = 183;
constexpr UINT IDD_OPT_TOOLTIPS = 201;
constexpr UINT IDD_OPT_YORN = 231;
constexpr UINT IDD_OPT_HOTKEY = 232;
constexpr UINT IDD_OPT_IR = 317;

// Control ids.
constexpr int IDC_OPT_RELOAD = 1161;
constexpr int IDC_OPT_REQUEST = 1162;
constexpr int IDC_OPT_RETRY_DELAY_SPIN = 1103;
constexpr int IDC_OPT_RETRY_DELAY = 1105;
constexpr int IDC_OPT_RETRIES = 1108;
constexpr int IDC_OPT_RETRIES_SPIN = 1109;
constexpr int IDC_OPT_CONNECTION = 1233;
constexpr int IDC_OPT_BAUD = 1235;
constexpr int IDC_OPT_LOG = 1459;
constexpr int IDC_OPT_LOG_PATH = 1460;
constexpr int IDC_OPT_LOG_BROWSE = 1013;
constexpr int IDC_OPT_IR_BUFFER = 1479;
constexpr int IDC_OPT_IR_TIMEOUT = 1480;
constexpr int IDC_OPT_IR_TIMEOUT_SPIN = 1481;
constexpr int IDC_OPT_IR_DUAL = 1482;
constexpr int IDC_OPT_IR_SEQUENCE = 1483;
constexpr int IDC_OPT_IR_SEQUENCE_SPIN = 1484;
constexpr int IDC_OPT_IR_POWER = 1485;
constexpr int IDC_OPT_IR_CARRIER = 1486;
constexpr int IDC_OPT_IR_NO_SPECIAL = 1487;
constexpr int IDC_OPT_HOTKEY = 1359;
constexpr int IDC_OPT_HOTKEY_ASSIGN = 1360;
constexpr int IDC_OPT_HOTKEY_LIST = 1361;
constexpr int IDC_OPT_HOTKEY_TEXT = 1363;

// The restart message of the Connection page.
constexpr const char* kRestartMessage = "Program needs to restart before changes take effect.\n";

// A page with the settings object and the program it acts on.
class COptPage : public CPropertyPage {
 public:
  COptPage(UINT templateId, COptKRN* options, IOptionsHost* host)
      : CPropertyPage(templateId), m_pOpt(options), m_pHost(host) {}

  // One bit of a settings word and the check box that shows it.
  struct Bit {
    unsigned mask;
    int control;
    const char* text;
  };

 protected:
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  bool Checked(int id) const;
  void Check(int id, bool on);
  // Any control the user changes marks the page modified.
  void OnChange() { SetModified(TRUE); }
  // Checks the boxes of the bits set in word.
  void ShowBits(std::span<const Bit> bits, unsigned word);
  // word with the bits of the checked boxes set and those of the others clear.
  unsigned ReadBits(std::span<const Bit> bits, unsigned word) const;

  COptKRN* m_pOpt;
  IOptionsHost* m_pHost;
};

class COptGeneral : public COptPage {
 public:
  COptGeneral(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_GENERAL, options, host) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

class COptTiming : public COptPage {
 public:
  COptTiming(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_TIMING, options, host) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

class COptRequester : public COptPage {
 public:
  COptRequester(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_REQUESTER, options, host) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

class COptConnection : public COptPage {
 public:
  COptConnection(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_CONNECTION, options, host) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // The fourteen rates of the baud list.
  static const int kBaudRates[14];

  int m_bLogToFile = 0;
  CString m_strLogPath;

 protected:
  void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

class COptIR : public COptPage {
 public:
  COptIR(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_IR, options, host) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  int m_bDualCompare = 0;
  int m_bDisableSpecialCodes = 0;
  int m_bUseCarrier = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};

class COptTPToolTips : public COptPage {
 public:
  COptTPToolTips(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_TOOLTIPS, options, host) {}
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The bits of VeskEdit/TPTT and their check boxes, in table order.
  static const Bit kBits[13];
  // The bits that the page does not show and keeps (11 to 29).
  static constexpr unsigned kKeptBits = 0x3FFFF800;

 protected:
  DECLARE_MESSAGE_MAP()
};

class COptYorn : public COptPage {
 public:
  COptYorn(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_YORN, options, host) {}
  BOOL OnInitDialog() override;
  void OnOK() override;

  static const Bit kBits[8];
  static constexpr unsigned kEditedBits = 0x1FE;

 protected:
  DECLARE_MESSAGE_MAP()
};

// The "Shortcut Keys" page: assigns the global hot keys. "Assign" writes the
// profile at once; the page's OK and Cancel do nothing.
class COptHotKey : public COptPage {
 public:
  COptHotKey(COptKRN* options, IOptionsHost* host) : COptPage(IDD_OPT_HOTKEY, options, host) {}
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 protected:
  // The hot-key table row of the selected list item, -1 when none.
  int SelectedRow() const;
  void ShowSelected();
  void OnAssign();
  DECLARE_MESSAGE_MAP()
};
