// The IR code database of one IR device: the dataset "default.qds" that the
// device sends its codes from, the models file "IR_MODL_IMO_" with every
// model and its description, and the marker file "IR_COMP_ICP_". Made fresh
// for each piece of work: Read, edit, Save, drop.
#pragma once

#include <map>

#include "panelcontent/ir/TPDIRComponent.h"
#include "panelcontent/ir/TPDIRModel.h"
#include "project/DeviceInfo.h"

class CFFile;

constexpr char kIRDatasetName[] = "default.qds";
constexpr char kIRComponentsName[] = "IR_COMP_ICP_";
constexpr char kIRModelsName[] = "IR_MODL_IMO_";
// The most bytes a name or a description keeps in the files.
constexpr int kIRTextLimit = 255;

class CTPDIRFileInfo {
 public:
  CTPDIRFileInfo();
  virtual ~CTPDIRFileInfo();
  CTPDIRFileInfo(const CTPDIRFileInfo&) = delete;
  CTPDIRFileInfo& operator=(const CTPDIRFileInfo&) = delete;

  // Loads the device's three files from the project; loaded only when all
  // exist and the dataset and the models file hold together to their last
  // byte. A damaged file keeps what was read before the damage for showing,
  // but the database stays unloaded, so no save overwrites the file, and
  // GetProblem says which file and what is wrong.
  void Read(const CDeviceInfo& device);
  const CString& GetProblem() const { return m_strProblem; }
  // Writes the three files into the project (without force only when loaded).
  // False when nothing was written.
  bool Save(BOOL force);
  // Gives a device without IR files an empty database.
  void CreateFiles(const CDeviceInfo& device);
  // Appends copies of the models (renumbering their operations) and saves.
  bool ImportModels(const CObArray& models);

  CTPDIRModel* AddModel(const char* name, const char* description);
  int DeleteModel(int id);
  int GetModelList(CStringArray& names, CDWordArray& ids) const;
  CTPDIRComponent* AddComponent(const char* name);
  int DeleteComponent(int id);
  CTPDIROperation* AddOperation(CTPDIRModel* model, const char* name);
  int DeleteOperation(CTPDIRModel* model, int id);
  void UpdateModelsInUse();

  CTPDIRModels& GetModels() { return m_models; }
  CTPDIRComponents& GetComponents() { return m_components; }
  const CDeviceInfo& GetDevice() const { return m_device; }
  bool IsLoaded() const { return m_bLoaded; }
  WORD GetDatasetChecksum() const { return m_wChecksum; }
  CTPDIRModel* FindModel(int id) const;

  // The file formats, on their own.
  void ParseDataset(const BYTE* data, DWORD length);
  // The dataset, the models file and the components marker against their
  // layouts: every record inside the file, no chain turning back, output
  // channels 0..7, codes of whole words, and no byte that no record holds.
  static bool CheckDataset(const BYTE* data, DWORD length, CString* problem);
  static bool CheckModelsFile(const BYTE* data, DWORD length, CString* problem);
  static bool CheckComponentsFile(const BYTE* data, DWORD length, CString* problem);
  // Fills the file with the dataset; false (file untouched) when it cannot be stored.
  bool BuildDataset(CFFile* file);
  void ReadModelsV1(const BYTE* data, DWORD length);
  void ReadModelsV2(const BYTE* data, DWORD length);
  bool WriteModelsV2(CFFile* file);

  // The dataset's size for the current components and models in use.
  DWORD GetDatasetLength() const;

 private:
  struct ModelsLayout;
  void Clear();
  // False where a record breaks; m_nUnread then holds the bytes no record took.
  bool ReadModels(const ModelsLayout& layout, const BYTE* data, DWORD length);
  bool Broken(const char* what);
  bool CanStore() const;

  CDeviceInfo m_device;
  bool m_bLoaded = false;
  CTPDIRModels m_models;
  CTPDIRComponents m_components;
  int m_nModelId = 0;
  int m_nComponentId = 0;
  int m_nOperationId = 0;
  WORD m_wChecksum = 0;
  bool m_bDatasetComplete = false;
  DWORD m_nUnread = 0;     // bytes of the last file read that no record took
  CString m_strBreak;      // where the last file read broke
  CString m_strProblem;
  std::map<unsigned, CTPDIRModel*> m_offsetMap;
};
