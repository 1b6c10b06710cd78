#include "devicecfg/ui/DimMot.h"

#include "comm/VarnetPacketSender.h"
#include "devicecfg/ui/DimSetupDialogIds.h"

namespace {
const DimTablePage* LayoutOf(int mode) {
  switch (mode) {
    case CDimMot::kPEFunctions:
      return &kDimPEFunctionPage;
    case CDimMot::kButtons:
      return &kDimButtonPage;
    default:
      return &kDimMotionPage;
  }
}
}  // namespace

CDimMot::CDimMot(UINT dialogId) : CDimParameterPage(dialogId, &kDimMotionPage) {}

CDimMot::~CDimMot() = default;

void CDimMot::SetMode(int mode) {
  m_mode = mode == kPEFunctions || mode == kButtons ? mode : kMotion;
  SetLayout(LayoutOf(m_mode));
}

bool CDimMot::SendRequest(CVarnetPacketSender* sender, int code, int box) {
  const int instance = Instance();
  switch (m_mode) {
    case kPEFunctions:
      return sender->RequestPECellParameter(code, box, 1, instance);
    case kButtons:
      return sender->RequestButtonSwitchFunction(code, box, instance);
    default:
      return sender->RequestMotionParameter(code, box, 1, instance);
  }
}
