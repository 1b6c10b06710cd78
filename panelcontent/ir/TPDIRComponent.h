// One piece of equipment wired to an output of the IR device, and the owning
// array of components.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CTPDIRComponent : public CObject {
  DECLARE_DYNAMIC(CTPDIRComponent)

 public:
  CTPDIRComponent(int id, int number, const char* name, int modelId, int output, int powerType, int carrier);
  ~CTPDIRComponent() override = default;

  CString GetName() const { return m_strName; }
  void SetName(const char* name) { m_strName = name; }

  int m_nId;
  int m_nNumber;
  CString m_strName;
  int m_nModelId;    // -1: no model
  int m_nOutput;     // 0..7, index into the output-channel list
  int m_nPowerType;  // 1 Low, 2 High, 3 Super High (0 from an odd dataset)
  int m_nCarrier;    // 1: sent on the carrier
};

// Owns its components.
class CTPDIRComponents : public CObArray {
 public:
  CTPDIRComponents() = default;
  ~CTPDIRComponents();
  CTPDIRComponents(const CTPDIRComponents&) = delete;
  CTPDIRComponents& operator=(const CTPDIRComponents&) = delete;

  CTPDIRComponent* GetComponent(INT_PTR index) const { return static_cast<CTPDIRComponent*>(GetAt(index)); }
  // Deletes every component and empties the array.
  void RemoveAll();
  // By ascending number.
  void SortByNumber();
};
