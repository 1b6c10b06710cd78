// "Device Config": for each channel its logical area, logical channel, base
// link area, join, non-dim and duplicate settings. Six "Select" boxes choose
// the columns a request or a write covers; a sequence sends one column per
// step of the timer. The choice of columns is kept in the profile.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimConfig : public CDimPage {
 public:
  static constexpr int kColumns = 6;
  // A column: its select box, its first row control, the channel parameter
  // it shows, the parameter's width in bytes, whether its rows are check
  // boxes, and its bit in the profile's column choice.
  struct Column {
    int select;
    int first;
    int parameter;
    int width;
    bool box;
    int bit;
  };
  static const Column kColumnTable[kColumns];

  CDimConfig();
  ~CDimConfig() override;

  void OnPacket(const BYTE* packet) override;
  // Writes the columns that hold typed values, whatever the select boxes say,
  // and reads them back.
  bool WriteUnwritten() override;
  // Besides the spins, every row of a column of numbers.
  bool FindRefusedField(FieldRefusal* refusal) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // A row is known by its column's heading.
  CString WrittenFieldName(int id) const override;
  void StopSequence() override { OnCancelSequence(); }
  void OnTimer(UINT_PTR id);
  void OnSelect(UINT id);
  void OnRequestSelected();
  void OnRequestAll();
  void OnWriteSelected();
  void OnWriteAll();
  void OnCancelSequence();

 private:
  void ResetSequence();
  void ApplyButtonState();
  void StartSequence(bool write);
  void FinishSequence();
  bool IsSelected(int column) const;
  // Whether the running sequence covers the column: the select boxes, or the
  // columns a write on closing names.
  bool InSequence(int column) const;
  int FirstSelected() const;
  // The value a row shows for its column; false for an edit that does not
  // hold a number of the parameter's width.
  bool ReadValue(int column, int channel, int* value) const;
  void Request(int column, int first, int last);
  // Writes channels first..last of the column from the rows; false (nothing
  // sent) when a row does not read.
  bool Write(int column, int first, int last);

  CSpinButtonCtrl m_selected;
  int m_column = 0;
  int m_counter = 0;
  bool m_write = false;
  bool m_userStarted = false;
  // The columns that hold values not written; -1 when one of them does not read.
  int UnwrittenColumns();

  int m_closeColumns = 0;  // bits of the columns a write on closing covers; 0 otherwise

  DECLARE_MESSAGE_MAP()
};
