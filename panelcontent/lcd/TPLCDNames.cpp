/*
 * Makes an area's label from its number: 3 gives "3:Area 3".
 */
#include "panelcontent/lcd/TPLCDNames.h"

bool CTPLCDNames::GetAreaName(int /*id1*/, int /*id2*/, CString* name, int area) {
  if (name) name->Format("%d:Area %d", area, area);
  return true;
}
