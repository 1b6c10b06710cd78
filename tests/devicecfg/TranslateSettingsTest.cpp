/*
 * Checks the 18-byte settings image: eight fixed bytes, then five big-endian words for the flags
 * and the box, area, channel and preset offsets. Setters are judged by the whole image, so a write
 * to a wrong place shows as well. The remaining tests cover the merging of flag bits, the
 * comparison of two images, data that is too short for some fields, and copying.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devicecfg/TranslateSettings.h"

namespace {

const std::vector<BYTE> kDefault = {0x44, 0x31, 0x44, 0x32, 0x78, 0x6C, 0x00, 0x01, 0xFF,
                                    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(TranslateSettingsTest, NewSettingsHoldTheDefaultImage) {
  CTranslateSettings settings;
  EXPECT_EQ(settings.Data(), kDefault);
  EXPECT_EQ(settings.GetFlags(), 0xFFFF);
  EXPECT_EQ(settings.GetBoxOffset(), 0);
  EXPECT_EQ(settings.GetPresetOffset(), 0);
  EXPECT_EQ(settings.GetName(), CString(""));
  ASSERT_TRUE(settings.SetName(kTranslateSettingsName, 12));
}

TEST(TranslateSettingsTest, FieldsAreBigEndianWordsAtTheirOffsets) {
  struct Case {
    const char* what;
    void (CTranslateSettings::*set)(int);
    int (CTranslateSettings::*get)() const;
    unsigned offset;
  };
  const Case cases[] = {
      {"flags", &CTranslateSettings::SetFlags, &CTranslateSettings::GetFlags, 8},
      {"box", &CTranslateSettings::SetBoxOffset, &CTranslateSettings::GetBoxOffset, 10},
      {"area", &CTranslateSettings::SetAreaOffset, &CTranslateSettings::GetAreaOffset, 12},
      {"channel", &CTranslateSettings::SetChannelOffset, &CTranslateSettings::GetChannelOffset, 14},
      {"preset", &CTranslateSettings::SetPresetOffset, &CTranslateSettings::GetPresetOffset, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each row, so the expected image is the default with only this field's two
    // bytes changed.
    CTranslateSettings settings;
    (settings.*c.set)(0x12FE);
    std::vector<BYTE> expected = kDefault;
    expected[c.offset] = 0x12;
    expected[c.offset + 1] = 0xFE;
    EXPECT_EQ(settings.Data(), expected);
    EXPECT_EQ((settings.*c.get)(), 0x12FE);
    (settings.*c.set)(0x1FFFF);  // cut to 16 bits
    EXPECT_EQ((settings.*c.get)(), 0xFFFF);
  }
}

TEST(TranslateSettingsTest, StoredFlagsKeepTheDeviceBits) {
  struct Case {
    int old;
    int checked;
    int stored;
  };
  // Bits 10 to 15 come from the checked value and bits 0 to 9 from the old one. For 0x1234 and
  // 0x8000, the old value keeps 0x0234 and the result is 0x8234.
  const Case cases[] = {
      {0xFFFF, 0x7C00, 0x7FFF},                            // "Enable translation" cleared
      {0x0401, 0x0000, 0x0001},                            // all boxes cleared
      {0x0000, 0xFC00, 0xFC00}, {0x03FF, 0xFFFF, 0xFFFF},  // checked bits never reach bits 0-9
      {0x1234, 0x8000, 0x8234},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CTranslateSettings::MergeFlags(c.old, c.checked), c.stored)
        << std::hex << c.old << " " << c.checked;
  }
}

TEST(TranslateSettingsTest, IsSameNeedsEighteenEqualBytes) {
  struct Case {
    const char* what;
    std::vector<BYTE> other;  // empty: no data
    bool same;
  };
  std::vector<BYTE> changed = kDefault;
  // Byte 17 is the low byte of the preset offset, the last byte of the image, so a comparison that
  // stopped early would miss it.
  changed[17] = 1;
  std::vector<BYTE> magic = kDefault;
  magic[0] = 'X';
  std::vector<BYTE> longer = kDefault;
  longer.push_back(0);
  const Case cases[] = {
      {"equal", kDefault, true},
      {"17 bytes", std::vector<BYTE>(kDefault.begin(), kDefault.end() - 1), false},
      {"19 bytes", longer, false},
      {"preset differs", changed, false},
      {"magic differs", magic, false},
      {"no data", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTranslateSettings mine;
    CFFile other;
    // Without this call the other file stays as constructed, with no data, which must count as
    // different.
    if (!c.other.empty()) {
      ASSERT_TRUE(other.SetData(c.other.data(), static_cast<DWORD>(c.other.size())));
    }
    EXPECT_EQ(mine.IsSame(&other), c.same);
    if (c.other.empty()) continue;  // a settings object always holds data
    CTranslateSettings reversed;
    // Swaps the roles: the odd-sized or changed image is now the object that is asked, and the
    // answer must be the same.
    ASSERT_TRUE(reversed.SetData(c.other.data(), static_cast<DWORD>(c.other.size())));
    EXPECT_EQ(reversed.IsSame(&mine), c.same);
  }
  CTranslateSettings mine;
  EXPECT_FALSE(mine.IsSame(nullptr));
}

TEST(TranslateSettingsTest, ShortFilesReadDefaultsAndAreNotWrittenPastTheirEnd) {
  CTranslateSettings settings;
  // Eleven bytes hold the flags at 8 and 9 in full but only the first byte of the box offset at
  // 10. A field that is not wholly there reads as 0, and setting it writes nothing, not even the
  // half that would fit.
  const std::vector<BYTE> shortData = {'D', '1', 'D', '2', 'x', 'l', 0, 1, 0x12, 0x34, 0x00};
  ASSERT_TRUE(settings.SetData(shortData.data(), static_cast<DWORD>(shortData.size())));
  EXPECT_EQ(settings.GetFlags(), 0x1234);
  EXPECT_EQ(settings.GetBoxOffset(), 0);
  EXPECT_EQ(settings.GetPresetOffset(), 0);
  settings.SetBoxOffset(0x5555);
  settings.SetPresetOffset(0x5555);
  EXPECT_EQ(settings.Data(), shortData);
}

TEST(TranslateSettingsTest, CopyCarriesNameAndData) {
  CTranslateSettings source;
  ASSERT_TRUE(source.SetName(kTranslateSettingsName, 12));
  ASSERT_TRUE(source.SetDevice(202, 7));
  source.SetAreaOffset(100);
  CTranslateSettings copy;
  // The copy starts with the default image and no name, so the name and the area offset of 100
  // found below can only have come from the source.
  ASSERT_TRUE(copy.CopyFrom(&source, true));
  EXPECT_EQ(copy.GetName(), CString(kTranslateSettingsName));
  EXPECT_EQ(copy.GetAreaOffset(), 100);
  EXPECT_TRUE(copy.IsSame(&source));
}

}  // namespace
