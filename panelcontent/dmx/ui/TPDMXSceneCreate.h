// The scene creation dialogs of the scene editor: the "Add New Scene" wizard
// (the scene's number, name, area and preset, then its channels), "Create a
// Range of Scenes", the copy dialog and the inert "Capture Properties". They
// change the scenes held by the editor; the files are written when the
// editor closes with OK.
#pragma once

#include "pageeditor/ui/TPSpinButtonCtrl.h"
#include "panelcontent/dmx/DMXScene.h"
#include "panelcontent/dmx/ui/TPDMXChanSelListCtrl.h"
#include "platform/framework/PropertySheet.h"

class CTPDMXIndexData;

// Wizard buttons.
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;

class CTPDMXSceneNewSh;

class CTPDMXScnEditNew : public CPropertyPage {
 public:
  CTPDMXScnEditNew();
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

 protected:
  BOOL OnInitDialog() override;
  CTPDMXSceneNewSh* Wizard() const;

  CTPSpinButtonCtrl m_number;
  CTPSpinButtonCtrl m_preset;
  CTPSpinButtonCtrl m_area;
};

class CTPDMXChanSelNew : public CPropertyPage {
 public:
  CTPDMXChanSelNew();
  BOOL OnSetActive() override;
  // Puts the ticked channels into the new scene.
  void ApplyChecks();
  CTPDMXChanSelListCtrl& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CTPDMXSceneNewSh* Wizard() const;
  void ApplyAll(bool on);

  CTPDMXChanSelListCtrl m_list;
};

// A two-step wizard; DoModal gives ID_WIZFINISH when a scene was made.
class CTPDMXSceneNewSh : public CPropertySheet {
 public:
  explicit CTPDMXSceneNewSh(const char* caption = "Add New Scene", CWnd* parent = nullptr);
  ~CTPDMXSceneNewSh() override = default;
  CTPDMXSceneNewSh(const CTPDMXSceneNewSh&) = delete;
  CTPDMXSceneNewSh& operator=(const CTPDMXSceneNewSh&) = delete;

  void SetIndexData(CTPDMXIndexData* data) { m_pIndexData = data; }
  CTPDMXIndexData* GetIndexData() const { return m_pIndexData; }
  CTPDMXScene* GetScene() { return &m_scene; }
  void SetWizardButtons(DWORD flags);

 protected:
  void OnBack();
  void OnNext();
  void OnFinish();
  // The sheet's tabs and OK/Apply give way to Back, Next and Finish.
  void MakeWizardButtons();

  CTPDMXScene m_scene;
  CTPDMXScnEditNew m_edit;
  CTPDMXChanSelNew m_channels;
  CTPDMXIndexData* m_pIndexData = nullptr;
  bool m_bWizardButtons = false;

  DECLARE_MESSAGE_MAP()
};

class CTPDMXScnEditNewRange : public CDialog {
 public:
  explicit CTPDMXScnEditNewRange(CWnd* parent = nullptr);
  void SetIndexData(CTPDMXIndexData* data) { m_pIndexData = data; }

  // The name of the scene with preset p, from the name text and the count n.
  static CString SceneName(const CString& text, int count, int preset);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  CTPDMXIndexData* m_pIndexData = nullptr;
  CTPSpinButtonCtrl m_spins[6];
  CString m_strName;
};

class CTPDMXScnCopy : public CDialog {
 public:
  struct Result {
    int number = 0;
    CString name;
    int preset = 0;
    int area = 1;
    bool levelsOnly = false;
  };

  explicit CTPDMXScnCopy(CWnd* parent = nullptr);
  void SetSource(int number, const CString& name, int preset, int area);
  void SetIndexData(CTPDMXIndexData* data) { m_pIndexData = data; }
  Result GetResult() const { return m_result; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnNumberChanged();
  void FollowLevelsOnly();

  CTPDMXIndexData* m_pIndexData = nullptr;
  int m_nSourceNumber = 0;
  CString m_strSourceName;
  int m_nSourcePreset = 0;
  int m_nSourceArea = 1;
  Result m_result;
  bool m_bReady = false;
  bool m_bLevelsOnly = false;  // the remembered state of "Copy levels only"
  CTPSpinButtonCtrl m_number;
  CTPSpinButtonCtrl m_area;
  CTPSpinButtonCtrl m_preset;
};

// Applies a copy dialog's result to the scenes: true when a scene was added.
bool ApplySceneCopy(CTPDMXIndexData* data, int sourceNumber, const CTPDMXScnCopy::Result& result);

class CTPDMXCaptureProp : public CDialog {
 public:
  explicit CTPDMXCaptureProp(CWnd* parent = nullptr);
  // Nothing reads its fields (its caller ignores how it closed and no scene is
  // captured), so OK closes it whatever they hold: none is refused.
  bool FindRefusedField(FieldRefusal* refusal) override;
};
