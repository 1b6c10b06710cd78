// "PEIR Enable": logical messages to an area (always with join 255): motion
// and PE detection suspended and resumed per preset, panic and unpanic,
// panels locked and unlocked. Nothing is read; no packets are taken.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimPEIREnable : public CDimPage {
 public:
  static constexpr int kJoin = 255;

  CDimPEIREnable();
  ~CDimPEIREnable() override;

  // Bit i - 1 for each preset i whose box in the row is ticked.
  int PresetMask(int firstId) const;

  // On closing: Write Motion and Write PE for the rows that changed. No
  // device answers these messages, so they are sent, never confirmed.
  bool WriteUnwritten() override;
  WriteProof HowWritesAreProven() const override { return WriteProof::kNone; }
  CString UnansweredDestination() const override;

 protected:
  BOOL OnInitDialog() override;
  void OnWriteMotion();
  void OnWritePE();
  void OnPanic();
  void OnUnpanic();
  void OnPanelEnable();
  void OnPanelDisable();

 private:
  // The area; false when its text does not read as one, or the sheet has no device.
  bool Area(int* area) const;
  // The row's eight boxes, presets 1..8.
  static std::vector<int> Row(int firstId);

  CSpinButtonCtrl m_area;

  DECLARE_MESSAGE_MAP()
};
