// "Packet translation settings": the sheet and its page that edit a device's
// Varnet1-to-Varnet2 translation file "D1TOD2__XLT_", and the command that
// opens it for the selected device and files the result into the project.
#pragma once

#include "devicecfg/TranslateSettings.h"
#include "platform/framework/PropertySheet.h"

class CKestruneDoc;
class CSelObj;
class CTranslateSettingsSh;

class CTranslateSettingsVarnetPg : public CPropertyPage {
 public:
  CTranslateSettingsVarnetPg();
  // What was filed becomes where the page starts from.
  void Filed();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCheck(UINT id);
  void OnHex(UINT id);
  void OnEditChanged(UINT id);
  void OnSpinDelta(UINT id, NMHDR* header, LRESULT* result);

 private:
  CTranslateSettingsSh* Sheet() const;
  void Load();
  void Store();

  CTranslateSettings m_start;  // the settings as the page found them
  bool m_bFilling = false;

  DECLARE_MESSAGE_MAP()
};

class CTranslateSettingsSh : public CPropertySheet {
 public:
  explicit CTranslateSettingsSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CTranslateSettingsSh(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  bool SetDevice(int deviceCode, int box) { return m_settings.SetDevice(deviceCode, box); }
  bool LoadFrom(const CFFile* file) { return file && m_settings.CopyFrom(file, true); }
  CTranslateSettings* GetSettings() { return &m_settings; }
  CTranslateSettingsVarnetPg& Page() { return m_page; }

  BOOL OnInitDialog() override;
  // Where OK and Apply file the settings: a copy into the project.
  void SetTarget(CKestruneDoc* doc) { m_doc = doc; }
  // Files a copy of the settings into the project; true when it did.
  bool FileSettings();
  // Apply filed the settings since the sheet opened (a later Cancel keeps that).
  bool WasFiled() const { return m_filed; }

 protected:
  void OnApplyNow();

 private:
  CTranslateSettingsVarnetPg m_page;
  CTranslateSettings m_settings;
  CKestruneDoc* m_doc = nullptr;
  bool m_filed = false;

  DECLARE_MESSAGE_MAP()
};

class CTranslateSettingsSet {
 public:
  virtual ~CTranslateSettingsSet() = default;
  // The translation settings command for the selection's device: OK and
  // Apply file a copy of the settings into the project. True when they did.
  static bool EditSettings(CKestruneDoc* doc, const CSelObj* sel, UINT command = 0, CWnd* parent = nullptr);
};
