// A kind of IR equipment (one remote-control type) with its operations, and
// the owning array of models.
#pragma once

#include "panelcontent/ir/TPDIROperation.h"

class CTPDIRModel : public CObject {
  DECLARE_DYNAMIC(CTPDIRModel)

 public:
  CTPDIRModel(int id, const char* name, const char* description);
  ~CTPDIRModel() override;
  CTPDIRModel(const CTPDIRModel&) = delete;
  CTPDIRModel& operator=(const CTPDIRModel&) = delete;

  CString GetName() const { return m_strName; }
  void SetName(const char* name) { m_strName = name; }
  CString GetDescription() const { return m_strDescription; }
  void SetDescription(const char* description) { m_strDescription = description; }

  INT_PTR GetOperationCount() const { return m_Operations.GetSize(); }
  CTPDIROperation* GetOperation(INT_PTR index) const;
  // Takes ownership.
  INT_PTR AddOperation(CTPDIROperation* op) { return m_Operations.Add(op); }
  void RemoveAllOperations();

  // Same name, the same operations in the same order, and this model in use.
  bool IsEqual(const CTPDIRModel* other) const;
  // By ascending number; equal numbers keep their order.
  void SortOperations();

  int m_nId;
  CString m_strName;
  CString m_strDescription;
  int m_bInUse = 0;
  CObArray m_Operations;  // of CTPDIROperation, owned
  int m_nDatasetOffset = 0;
};

// Owns its models.
class CTPDIRModels : public CObArray {
 public:
  CTPDIRModels() = default;
  ~CTPDIRModels();
  CTPDIRModels(const CTPDIRModels&) = delete;
  CTPDIRModels& operator=(const CTPDIRModels&) = delete;

  CTPDIRModel* GetModel(INT_PTR index) const { return static_cast<CTPDIRModel*>(GetAt(index)); }
  // Deletes every model and empties the array.
  void RemoveAll();
};
