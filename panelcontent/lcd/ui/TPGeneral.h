// "General", the touch panel's page of the device settings sheet: the
// panel's start page, brightness, contrast and inactive brightness as its
// EEPROM image holds them, shown read-only (they are changed in the LCD
// settings sheet).
#pragma once

#include "panelcontent/lcd/TPLCDSettings.h"
#include "platform/framework/PropertySheet.h"

class CFFile;

class CTPGeneral : public CPropertyPage {
 public:
  CTPGeneral();

  bool LoadSettings(const CFFile* image);
  bool SaveSettings(CFFile* image) const;
  const CTPLCDSettings& Settings() const { return m_settings; }

 protected:
  BOOL OnInitDialog() override;

 private:
  CTPLCDSettings m_settings;
  bool m_loaded = false;
};
