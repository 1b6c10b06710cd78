#include "devicecfg/ui/DimPEEng.h"

#include "comm/VarnetPacketSender.h"
#include "devicecfg/ui/DimSetupDialogIds.h"

CDimPEEng::CDimPEEng() : CDimParameterPage(IDD_DIM_PEENGINEERING, &kDimPEEngineeringPage) {}

CDimPEEng::~CDimPEEng() = default;

bool CDimPEEng::SendRequest(CVarnetPacketSender* sender, int code, int box) {
  return sender->RequestPEStartup(code, box);
}
