// Text drawing needs a GUI application for its font database; the tests run
// headless. The program's resources are added as the program does at start-up.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "pageeditor/PanelResources.h"

namespace {
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "pageeditor_graphics_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QGuiApplication>(argc, argv);
    AddPanelResources();
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> app_;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
}  // namespace
