// The scene editor "DMX Scene Edit": a modal sheet over the scenes of one
// touch panel (device code 207 or 243), with the pages Levels, Edit Scene and
// Channel Select. The sheet owns the scenes being edited; they go back into
// the project as a whole on OK, and Cancel leaves the project as it was.
#pragma once

#include "panelcontent/dmx/DMXIndexData.h"
#include "platform/framework/PropertySheet.h"

class CWnd;

class CTPDMXSceneSet {
 public:
  virtual ~CTPDMXSceneSet() = default;
  // Runs the whole editor for the device of the selection: nothing for a
  // device that is no touch panel with scenes. True when OK wrote the scenes.
  bool EditScenes(int deviceCode, int box, CWnd* parent = nullptr);
};

class CTPDMXScnSh : public CPropertySheet {
 public:
  explicit CTPDMXScnSh(const char* caption = "DMX Scene Edit", CWnd* parent = nullptr);
  ~CTPDMXScnSh() override = default;
  CTPDMXScnSh(const CTPDMXScnSh&) = delete;
  CTPDMXScnSh& operator=(const CTPDMXScnSh&) = delete;

  // Device code 1..255 and box 0..65535, else false.
  bool SetDevice(int deviceCode, int box);
  void GetDevice(int* deviceCode, int* box) const;
  int GetDeviceCode() const { return m_nDeviceCode; }
  int GetBox() const { return m_nBox; }
  CTPDMXIndexData* GetIndexData() { return &m_indexData; }
  int GetActiveScene() const { return m_nActiveScene; }
  void SetActiveScene(int number) { m_nActiveScene = number; }
  // The page that was active when OK was pressed.
  int GetOkPage() const { return m_nOkPage; }

  // The most scenes the scene index can list.
  static bool TooManyScenes(int count);

 protected:
  void OnOKCommand();

  int m_nActiveScene = 1;
  CTPDMXIndexData m_indexData;
  int m_nBox = 0;
  int m_nDeviceCode = 0;
  int m_nOkPage = 0;

  DECLARE_MESSAGE_MAP()
};
