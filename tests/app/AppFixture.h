// Starts the application object headless: a temporary profile with the
// settings a test asks for, scripted message boxes, the Qt host offscreen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/KestruneApp.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

void EnsureAppHost();
// The data folder every start of the program under test registers its file type in.
const CString& TestDataHome();
// Runs the user-interface thread's messages for about the given time.
void PumpFor(int milliseconds);
// Runs messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds);

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Profile values written before the start.
  void SetInt(const char* section, const char* entry, int value);
  void SetString(const char* section, const char* entry, const char* value);
  // Makes and starts the application; the frame's own timer is stopped so
  // that tests drive the timer work tick by tick.
  bool Start(bool keepTimer = false);
  // Closes the main window as the menu's Exit does, then runs the exit routine.
  int Stop();
  CString ProfileString(const char* section, const char* entry);
  int ProfileInt(const char* section, const char* entry, int defaultValue);

  TempDir m_profileDir;
  TempDir m_dir;
  CProfile m_profile;
  std::unique_ptr<ScriptedMessageBox> m_boxes;
  std::unique_ptr<CKestruneApp> m_app;
  std::function<void(CKestruneApp&)> m_beforeStart;
};
