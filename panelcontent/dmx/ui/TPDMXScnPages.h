// The pages of the scene editor. Levels and Edit Scene share the channel
// rows (a slider, a level edit and a channel number per row, scrolled over
// the scene's channels) and the scene list; Channel Select chooses which
// channels the active scene holds.
#pragma once

#include "pageeditor/ui/TPSpinButtonCtrl.h"
#include "panelcontent/dmx/ui/TPDMXChanSelListCtrl.h"
#include "panelcontent/dmx/ui/TPDMXScnListCtrl.h"
#include "platform/framework/PropertySheet.h"

class CTPDMXScene;
class CTPDMXScnSh;
class CTPDMXIndexData;

class CTPDMXScnRowsPage : public CPropertyPage {
 public:
  CTPDMXScnRowsPage(UINT templateId, int rows, int percentId);

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  CTPDMXScnSh* Sheet() const;
  CTPDMXScnListCtrl& List() { return m_list; }
  // The scene the page shows; null when none.
  CTPDMXScene* ShownScene() const;
  int GetScrollOffset() const { return m_nOffset; }
  int GetRowCount() const { return m_nRows; }
  // The channel row r shows; 0 when the row is hidden.
  int RowChannel(int row) const;
  bool IsPercent() const { return m_bPercent; }

  // Shows the scene (null: none) in the rows and the scene controls.
  void ShowScene(CTPDMXScene* scene);
  // Stores the controls into the shown scene (not while loading or before
  // the page was first active).
  virtual void StoreScene();
  // A row's slider moved to pos (0 = full).
  void OnRowSlider(int row, int pos);
  // A row's edit was left with its text.
  void OnRowEdit(int row);
  // Moves the first row shown by delta channels.
  void ScrollBy(int delta);
  // Sends one channel's level to the panel, unless muted or without a scene.
  void SendLevel(int channel, int level);
  // The fields OK refuses: the spins' edits, then each shown row's level,
  // which takes an unsigned number.
  bool FindRefusedField(FieldRefusal* refusal) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  void OnHScroll(UINT code, UINT pos, CWnd* bar);
  // The wheel over the page (beside and between the rows, over a level edit
  // or a channel number) moves the rows by the desktop's lines a notch; the
  // sliders and the scene list take it themselves.
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseHWheel(WPARAM wParam, LPARAM lParam);
  bool ScrollRowsByWheel(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSceneChanged(NMHDR* header, LRESULT* result);
  // Whether the shown scene's fields may be left (another scene, rows,
  // display): false when a field holds what it cannot take, which is then
  // named once the present notice is done, the keyboard left on it.
  bool MayLeaveFields();
  LRESULT OnRefusedField(WPARAM, LPARAM);
  void OnPercent();
  void OnTrap(int id);
  // The scene controls of the Edit Scene page; the Levels page has none.
  virtual void EnableSceneControls(bool enable) { (void)enable; }
  virtual void ShowSceneFields(const CTPDMXScene& scene) { (void)scene; }
  virtual void StoreSceneFields(CTPDMXScene& scene) { (void)scene; }
  virtual bool MayStore(const CTPDMXScene& scene) const { (void)scene; return true; }
  // A new scene was selected in the list.
  virtual void OnSceneSelected(CTPDMXScene* scene) { (void)scene; }
  virtual bool TrapsFollowScroll() const { return false; }
  bool Checked(int id) const;
  void Check(int id, bool on);
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  void ShowLevel(int row, int level);

  CTPDMXScnListCtrl m_list;
  int m_nRows;
  int m_nPercentId;
  int m_nOffset = 0;
  int m_nShown = -1;  // the number of the scene shown
  bool m_bLoading = false;
  bool m_bNotYetActive = true;
  bool m_bPercent = true;
  bool m_bRefusalPosted = false;

  DECLARE_MESSAGE_MAP()
};

class CTPDMXScnLevels : public CTPDMXScnRowsPage {
 public:
  CTPDMXScnLevels();

 protected:
  BOOL OnInitDialog() override;
  bool MayStore(const CTPDMXScene& scene) const override;
  bool TrapsFollowScroll() const override { return true; }
};

class CTPDMXScnEdit : public CTPDMXScnRowsPage {
 public:
  CTPDMXScnEdit();

  void OnOK() override;
  // Deletes the selected scene after asking.
  void DeleteSelectedScene();
  void RecallFaderLevels();
  void RecallScene();
  void ExportScene();
  void NewScene();
  void CopyScene();
  void CreateRange();
  // Fills the list again and shows the scene, or the first one.
  void RefillList(int number);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSpinDelta(NMHDR* header, LRESULT* result);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void EnableSceneControls(bool enable) override;
  void ShowSceneFields(const CTPDMXScene& scene) override;
  void StoreSceneFields(CTPDMXScene& scene) override;
  void OnSceneSelected(CTPDMXScene* scene) override;
  void OnMute();

  CTPSpinButtonCtrl m_area;
  CTPSpinButtonCtrl m_preset;
  CTPSpinButtonCtrl m_fade;
  int m_nLastPreset = 1;

  DECLARE_MESSAGE_MAP()
};

class CTPDMXChanSel : public CPropertyPage {
 public:
  CTPDMXChanSel();

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  CTPDMXScnSh* Sheet() const;
  CTPDMXChanSelListCtrl& List() { return m_list; }
  void ClearAll();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CTPDMXScene* ActiveScene() const;

  CTPDMXChanSelListCtrl m_list;
};
