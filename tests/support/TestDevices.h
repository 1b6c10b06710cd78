// The touch panel most tests put in their projects.
#pragma once

namespace test_devices {
inline constexpr int kPanel = 207;
inline constexpr int kBox = 3;
}  // namespace test_devices
