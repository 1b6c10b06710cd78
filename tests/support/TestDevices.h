// The devices most tests put in their projects: a touch panel, the dimmer and
// the IR device of the simulated network.
#pragma once

namespace test_devices {
inline constexpr int kPanel = 207;
inline constexpr int kBox = 3;
inline constexpr int kDimmer = 72;
inline constexpr int kIR = 172;
}  // namespace test_devices
