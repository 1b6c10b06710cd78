/*
 * Saves and restores the resource handle around a scope, so nested switches must end in reverse
 * order.
 */
#include "uitoolkit/core/ResourceSwitch.h"

#include "platform/resources/Resources.h"
#include "uitoolkit/core/GlobalData.h"

CKTResourceSwitch::CKTResourceSwitch() : m_previous(AfxGetResourceHandle()) {
  if (ktAfxData->m_hResModule) AfxSetResourceHandle(ktAfxData->m_hResModule);
}

CKTResourceSwitch::~CKTResourceSwitch() { AfxSetResourceHandle(m_previous); }
