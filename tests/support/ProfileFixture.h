// A fresh, empty application profile in a temporary folder for each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
  }
  void TearDown() override {
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }

  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
};
