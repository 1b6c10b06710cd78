// The "LCD Settings" sheet of a touch panel: time-out and beep ("Global"),
// the start page ("Start Page") and rotation, brightness and contrast ("LCD
// Display"). The sheet holds the decoded settings; each page reads them when
// it opens and writes back, on OK, only what the user changed on it, so a
// sheet confirmed unchanged leaves the panel's image exactly as it was.
#pragma once

#include <functional>

#include "pageeditor/ui/TPPageListCtrl.h"
#include "pageeditor/ui/TPSpinButtonCtrl.h"
#include "panelcontent/lcd/TPLCDSettings.h"
#include "platform/framework/PropertySheet.h"
#include "platform/framework/SliderCtrl.h"

class CFFile;
class CKestruneDoc;
class CTPLCDSh;

class CTPLCDGlobal : public CPropertyPage {
 public:
  CTPLCDGlobal();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNever();

 private:
  CTPLCDSh* Sheet() const;
  void EnableTime();

  CTPSpinButtonCtrl m_spin;
  bool m_initialNever = false;
  int m_initialTime = 0;

  DECLARE_MESSAGE_MAP()
};

class CTPLCDGeneral : public CPropertyPage {
 public:
  CTPLCDGeneral();
  CTPPageListCtrl& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CTPLCDSh* Sheet() const;

  CTPPageListCtrl m_list;
  bool m_initialSelected = false;
  int m_initialCode = 0;
};

class CTPLCDDisplay : public CPropertyPage {
 public:
  CTPLCDDisplay();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnVScroll(UINT code, UINT pos, CWnd* bar);

 private:
  CTPLCDSh* Sheet() const;
  void ShowValue(int slider);
  void KeepContrastShown(UINT code);

  CSliderCtrl m_brightness;
  CSliderCtrl m_contrast;
  CSliderCtrl m_inactive;
  bool m_initialNormal = false;
  int m_initialBrightness = 0;
  int m_initialContrast = 0;
  int m_shownContrast = 0;  // the contrast percent the slider last stopped at
  int m_initialInactive = 0;

  DECLARE_MESSAGE_MAP()
};

class CTPLCDSh : public CPropertySheet {
 public:
  explicit CTPLCDSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CTPLCDSh(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  // False for no image or one the settings cannot be decoded from.
  bool LoadSettings(const CFFile* image);
  CTPLCDSettings* GetSettings() { return &m_settings; }
  bool GetDevice(int* deviceCode, int* box) const { return m_settings.GetDevice(deviceCode, box); }

 private:
  CTPLCDSettings m_settings;
};

class CTPLCDSet {
 public:
  // The "LCD Settings" command for the document's selection: a selected
  // touch panel's EEPROM image is edited in the sheet.
  static void EditSettings(CKestruneDoc* doc, CWnd* parent = nullptr);
  // Runs the sheet on the image. An image the settings cannot be decoded
  // from gets a message and no sheet. True when OK stored the settings into
  // the image (then marked modified).
  static bool EditImage(CFFile* image, CWnd* parent = nullptr);

 private:
  // Runs the sheet on the image and stores the settings into the image that
  // target gives once OK is pressed, which must still hold what the sheet was
  // opened on.
  static bool RunSheet(const CFFile* image, CWnd* parent, const std::function<CFFile*()>& target);
};
