// "IR Properties": the IR device's transmitter settings (buffer vectors,
// sync mode, LED colour, end time, beep, acquisition time-out) edited in the
// project's copy of its main-board EEPROM image; nothing goes to the device.
#pragma once

#include "devicecfg/ui/DimPage.h"

class CKestruneDoc;

class CDimIREng : public CDimPage {
 public:
  // The IR settings block of the image and the bytes around it.
  static constexpr int kBlockStart = 128;
  static constexpr int kBlockLength = 26;
  static constexpr int kMinImageLength = 170;

  CDimIREng();
  ~CDimIREng() override;

  // The project whose image the page edits; set before the sheet runs.
  void SetDocument(CKestruneDoc* doc) { m_doc = doc; }
  bool IsLoaded() const { return m_loaded; }
  // Up to four characters as hexadecimal digits; any other character counts as 0.
  static int ReadVector(const char* text);
  // A buffer vector whose text is not one to four hex digits (it would be
  // read as another address) is refused before anything is checked or stored.
  bool FindRefusedField(FieldRefusal* refusal) override;
  CString FieldRefusalOutcome() const override { return "The EEPROM file has not been updated."; }

  // On closing: "Update EEPROM file"; true when the image took every value.
  bool WriteUnwritten() override;
  WriteProof HowWritesAreProven() const override { return WriteProof::kAtOnce; }

 protected:
  BOOL OnInitDialog() override;
  void OnDefaults();
  void OnUpdate();

 private:
  bool Load();
  void Fail(const char* text);
  // Selects the item whose data is value; none when no item has it.
  void SelectData(int combo, int value);
  // The selected item's data, or -1 when nothing is selected.
  int SelectedData(int combo) const;

  CKestruneDoc* m_doc = nullptr;
  BYTE m_block[kBlockLength] = {};
  bool m_loaded = false;

  DECLARE_MESSAGE_MAP()
};
