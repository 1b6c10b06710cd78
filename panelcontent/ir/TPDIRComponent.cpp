/*
 * Builds the component record and makes its array the owner: the destructor goes through
 * RemoveAll, which deletes the objects before it drops their pointers.
 */
#include "panelcontent/ir/TPDIRComponent.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTPDIRComponent, CObject)

CTPDIRComponent::CTPDIRComponent(int id, int number, const char* name, int modelId, int output, int powerType,
                                 int carrier)
    : m_nId(id),
      m_nNumber(number),
      m_strName(name),
      m_nModelId(modelId),
      m_nOutput(output),
      m_nPowerType(powerType),
      m_nCarrier(carrier) {}

CTPDIRComponents::~CTPDIRComponents() {
  RemoveAll();
}

void CTPDIRComponents::RemoveAll() {
  for (CObject* component : Items()) delete component;
  CObArray::RemoveAll();
}

void CTPDIRComponents::SortByNumber() {
  auto& items = Items();
  // Stable, so components with equal numbers keep their order. The casts are unchecked: the array
  // must hold components only.
  std::stable_sort(items.begin(), items.end(), [](CObject* a, CObject* b) {
    return static_cast<CTPDIRComponent*>(a)->m_nNumber < static_cast<CTPDIRComponent*>(b)->m_nNumber;
  });
}
