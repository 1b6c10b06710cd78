/*
 * Manages the lifetime, order and comparison of a model's operations, and the lifetime of the
 * models themselves. Both arrays hold raw pointers to objects they own, so each clearing method
 * deletes the objects before it drops the pointers.
 */
#include "panelcontent/ir/TPDIRModel.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTPDIRModel, CObject)

CTPDIRModel::CTPDIRModel(int id, const char* name, const char* description)
    : m_nId(id), m_strName(name), m_strDescription(description) {}

CTPDIRModel::~CTPDIRModel() {
  RemoveAllOperations();
}

CTPDIROperation* CTPDIRModel::GetOperation(INT_PTR index) const {
  if (index < 0 || index >= m_Operations.GetSize()) return nullptr;
  return static_cast<CTPDIROperation*>(m_Operations.GetAt(index));
}

void CTPDIRModel::RemoveAllOperations() {
  for (CObject* op : m_Operations) delete op;
  m_Operations.RemoveAll();
}

// Only this model's in-use flag is tested, so a.IsEqual(b) and b.IsEqual(a) can differ.
// Descriptions are not compared.
bool CTPDIRModel::IsEqual(const CTPDIRModel* other) const {
  if (!other || !m_bInUse || m_strName != other->m_strName) return false;
  if (GetOperationCount() != other->GetOperationCount()) return false;
  for (INT_PTR i = 0; i < GetOperationCount(); ++i) {
    if (!GetOperation(i)->IsEqual(*other->GetOperation(i))) return false;
  }
  return true;
}

void CTPDIRModel::SortOperations() {
  auto& items = m_Operations.Items();
  std::stable_sort(items.begin(), items.end(), [](CObject* a, CObject* b) {
    return static_cast<CTPDIROperation*>(a)->m_nNumber < static_cast<CTPDIROperation*>(b)->m_nNumber;
  });
}

CTPDIRModels::~CTPDIRModels() {
  RemoveAll();
}

void CTPDIRModels::RemoveAll() {
  for (CObject* model : Items()) delete model;
  // The base class must be named here, or the method would call itself without end.
  CObArray::RemoveAll();
}
