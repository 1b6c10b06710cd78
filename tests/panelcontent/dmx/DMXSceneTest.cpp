/*
 * Checks a single scene, and the array that holds scenes, through their public calls alone, with
 * no file or window involved. The tests store levels by channel number and read them back singly,
 * by rank or as a 64-byte mask. An unset channel from 1 to 512 reads -1, while level 0 counts as a
 * held channel. The last test turns to the array: unique scene numbers, bounds, and who deletes a
 * scene that was refused.
 */
#include "panelcontent/dmx/DMXScene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DMXScene, NewSceneHoldsNoChannels) {
  CTPDMXScene scene;
  EXPECT_EQ(scene.GetChannelCount(), 0);
  EXPECT_EQ(scene.GetNumber(), 0);
  EXPECT_TRUE(scene.GetName().IsEmpty());
  for (int c = 1; c <= 512; ++c) ASSERT_EQ(scene.GetLevel(c), -1) << c;
  EXPECT_EQ(scene.GetMaxChannel(), 512);
}

TEST(DMXScene, LevelsOnlyForChannelsOneTo512) {
  // An out-of-range channel reads 0, not the -1 of an unset one, so GetLevel alone can't tell it
  // from a held channel at level 0; the false from SetLevel is what marks it.
  struct Case {
    int channel;
    bool stored;
    int readBack;
  } cases[] = {{0, false, 0}, {1, true, 77}, {512, true, 77}, {513, false, 0}, {-4, false, 0}};
  for (const auto& c : cases) {
    CTPDMXScene scene;
    EXPECT_EQ(scene.SetLevel(c.channel, 77), c.stored) << c.channel;
    EXPECT_EQ(scene.GetLevel(c.channel), c.readBack) << c.channel;
  }
}

// A stored value reads back as it was while it fits the scene's 16-bit
// store; anything beyond reads as not in the scene, never as another level.
TEST(DMXScene, StoredValuesReadBackOrAreNotInTheScene) {
  // 65536 + 7 has 7 in its low 16 bits, so a plain cut to 16 bits would read back as level 7; the
  // row expects -1. 300 fits the store and reads back, yet it is above 255 and is not counted.
  const struct {
    int stored;
    int readBack;
    bool inScene;
  } cases[] = {{-1, -1, false}, {0, 0, true}, {255, 255, true}, {300, 300, false},
               {65536 + 7, -1, false}, {-70000, -1, false}};
  for (const auto& c : cases) {
    CTPDMXScene scene;
    ASSERT_TRUE(scene.SetLevel(9, c.stored));
    EXPECT_EQ(scene.GetLevel(9), c.readBack) << c.stored;
    EXPECT_EQ(scene.GetChannelCount(), c.inScene ? 1 : 0) << c.stored;
  }
}

TEST(DMXScene, NthChannelCountsInAscendingOrder) {
  CTPDMXScene scene;
  scene.SetLevel(512, 255);
  scene.SetLevel(3, 0);
  scene.SetLevel(17, 9);
  scene.SetLevel(40, 300);  // not a level: not in the scene
  EXPECT_EQ(scene.GetChannelCount(), 3);
  int channel = 0;
  // n counts from 0 over the held channels, here 3, 17 and 512, so n = 3 is already past the end.
  struct Case {
    int n;
    bool found;
    int channel;
  } cases[] = {{0, true, 3}, {1, true, 17}, {2, true, 512}, {3, false, 0}, {-1, false, 0}, {513, false, 0}};
  for (const auto& c : cases) {
    channel = 0;
    EXPECT_EQ(scene.GetNthChannel(c.n, &channel), c.found) << c.n;
    if (c.found) {
      EXPECT_EQ(channel, c.channel) << c.n;
    }
  }
}

TEST(DMXScene, CopyKeepsEveryChannelAndField) {
  CTPDMXScene a;
  a.SetLevel(1, 0);
  a.SetLevel(512, 255);
  a.SetNumber(0xFFFFFF);
  a.SetArea(4);
  a.SetPreset(9);
  a.SetName("Stage wash");
  a.SetDataFileNumber(2);
  a.SetDataOffset(100);
  a.SetNameFileNumber(1);
  a.SetNameOffset(10);
  CTPDMXScene b;
  // Channel 5 exists in b alone before the copy, so its -1 afterwards proves that CopyFrom
  // replaces the channels and does not merge them.
  b.SetLevel(5, 5);
  b.CopyFrom(a);
  EXPECT_EQ(b.GetLevel(1), 0);
  EXPECT_EQ(b.GetLevel(512), 255);
  EXPECT_EQ(b.GetLevel(5), -1);
  EXPECT_EQ(b.GetNumber(), 0xFFFFFF);
  EXPECT_EQ(b.GetArea(), 4);
  EXPECT_EQ(b.GetPreset(), 9);
  EXPECT_EQ(b.GetName(), "Stage wash");
  EXPECT_EQ(b.GetDataFileNumber(), 2);
  EXPECT_EQ(b.GetDataOffset(), 100);
  EXPECT_EQ(b.GetNameFileNumber(), 1);
  EXPECT_EQ(b.GetNameOffset(), 10);
  b.Clear();
  EXPECT_EQ(b.GetChannelCount(), 0);
  EXPECT_EQ(b.GetNumber(), 0);
  EXPECT_EQ(b.GetDataOffset(), 0);
  EXPECT_TRUE(b.GetName().IsEmpty());
}

TEST(DMXScene, ChannelMaskBitsAndNewChannelsAt254) {
  CTPDMXScene scene;
  scene.SetLevel(1, 10);
  scene.SetLevel(9, 0);
  scene.SetLevel(512, 200);
  BYTE mask[64];
  // With this fill, a byte that GetChannelMask failed to write would not read 0 below.
  std::memset(mask, 0xAA, sizeof mask);
  scene.GetChannelMask(mask);
  // Channel c sits in byte (c - 1) / 8 at bit (c - 1) % 8: channel 9 gives byte 1, bit 0, and 512
  // gives byte 63, bit 7, which is 0x80.
  EXPECT_EQ(mask[0], 0x01);
  EXPECT_EQ(mask[1], 0x01);
  EXPECT_EQ(mask[63], 0x80);
  for (int i = 2; i < 63; ++i) EXPECT_EQ(mask[i], 0) << i;

  BYTE apply[64] = {};
  apply[0] = 0x01 | 0x40;  // keep 1, add 7
  apply[63] = 0x80;        // keep 512; 9 is dropped
  scene.ApplyChannelMask(apply);
  EXPECT_EQ(scene.GetLevel(1), 10);
  EXPECT_EQ(scene.GetLevel(7), 254);
  EXPECT_EQ(scene.GetLevel(9), -1);
  EXPECT_EQ(scene.GetLevel(512), 200);
  EXPECT_EQ(scene.GetChannelCount(), 3);
}

TEST(DMXScenes, NumbersAreUniqueAndTheArrayOwnsItsScenes) {
  CTPDMXScenes scenes;
  auto make = [](int number) {
    auto* s = new CTPDMXScene;
    s->SetNumber(number);
    return s;
  };
  EXPECT_FALSE(scenes.Add(nullptr));
  EXPECT_TRUE(scenes.Add(make(5)));
  EXPECT_TRUE(scenes.Add(make(2)));
  // A refused Add leaves the scene with the caller, hence the delete; accepted scenes are left to
  // the array.
  CTPDMXScene* dup = make(5);
  EXPECT_FALSE(scenes.Add(dup));
  delete dup;
  EXPECT_EQ(scenes.GetSize(), 2);
  INT_PTR index = -1;
  EXPECT_TRUE(scenes.FindIndex(2, &index));
  // Index 1 for number 2 shows that scenes stay in the order they were added, not sorted by
  // number.
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(scenes.FindIndex(0, &index));
  EXPECT_FALSE(scenes.FindIndex(3, &index));
  CTPDMXScene* found = nullptr;
  EXPECT_TRUE(scenes.FindScene(&found, 5));
  EXPECT_EQ(found, scenes.GetAt(0));
  EXPECT_EQ(scenes.GetAt(2), nullptr);
  EXPECT_EQ(scenes.GetAt(-1), nullptr);
  EXPECT_TRUE(scenes.IsKindOf(RUNTIME_CLASS(CTPDMXScenes)));
  EXPECT_EQ(RUNTIME_CLASS(CTPDMXScenes)->m_wSchema, 1u);
  std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CTPDMXScenes"));
  EXPECT_NE(DynamicDowncast<CTPDMXScenes>(created.get()), nullptr);
}

}  // namespace
