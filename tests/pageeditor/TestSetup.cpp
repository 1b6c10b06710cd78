// The tests decide version-2 support themselves, so that no test reads the
// user's profile: without a choice of their own, no owner takes version 2.
#include <gtest/gtest.h>

#include "pageeditor/V2WidgetSupport.h"

namespace {
class NoVersion2ByDefault : public testing::Environment {
 public:
  void SetUp() override {
    SetV2WidgetSupportCheck([](const CDeviceInfo&) { return false; });
  }
};
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new NoVersion2ByDefault);
}  // namespace
