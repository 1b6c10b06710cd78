// "Dynamic Port Transmission Filter Setting": sends a bridge a temporary
// filter for one port, loaded from a disk file (typically a ".kpf" default
// file), and tells it to use the temporary filter or to revert to its normal
// one. The target is a project device from the list or a device type and box.
#pragma once

#include <vector>

#include "devicecfg/PassFilter.h"
#include "mainwindow/pcfile/PCFile.h"
#include "platform/framework/Dialog.h"

class CKestruneDoc;

// The largest filter image a temporary filter message carries.
constexpr unsigned kTemporaryFilterMax = kTemporaryFilterLimit - 1;

// The configure message that carries a temporary filter for the port (0 or
// 1) of the target, before its two checksum bytes; empty when the image is
// empty or too large.
std::vector<BYTE> BuildTemporaryFilterMessage(int deviceCode, int box, int port, const BYTE* data, unsigned length);
// The "use temporary" (use true) or "revert to normal" message.
std::vector<BYTE> BuildUseTemporaryFilterMessage(int deviceCode, int box, int port, bool use);

// The "Edit temporary Pass Filter settings" command: the dialog for the
// device of the document's selection (type 243, box 1 when none is selected).
// Messages go through the device settings sender (DeviceSettingsLink.h).
void RunTemporaryPassFilter(CKestruneDoc* doc, CWnd* parent = nullptr);

class CPassFilterSetDlg : public CDialog {
 public:
  // The project's devices fill the list; doc may be null (no list).
  explicit CPassFilterSetDlg(CKestruneDoc* doc, CWnd* parent = nullptr);

  // The target and the owner of both port files; false when either file
  // refuses the device.
  bool SetDevice(int code, int box);
  CPCFile& PortFile(int port) { return port == 1 ? m_file2 : m_file1; }
  const CString& GetPath(int port) const { return port == 1 ? m_strPath2 : m_strPath1; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSource();
  void OnPort();
  void OnListChanged();
  void OnDeviceChanged();
  void OnBoxChanged();
  void OnBrowse1();
  void OnBrowse2();
  void OnSend();
  void OnUse();
  void OnRevert();
  void OnBeep();
  void OnDefaults();

 private:
  int ChosenPort() const;
  // The folder of the path a port's field holds; empty when it names none.
  CString FieldFolder(int port) const;
  // Where "Create default files" writes: the folder the chosen port's
  // Browse opens in.
  CString DefaultFilesFolder() const;
  bool GetTarget(int* code, int* box) const;
  void ShowSource();
  void EnableSend();
  void SelectListLine(int code, int box);
  void Browse(int port);
  bool Send(const std::vector<BYTE>& message);

  CKestruneDoc* m_doc;
  CString m_strPath1;
  CString m_strPath2;
  int m_nBox = 1;
  int m_nCode = 243;
  CPCFile m_file1;
  CPCFile m_file2;
  bool m_bFilling = false;

  DECLARE_MESSAGE_MAP()
};
