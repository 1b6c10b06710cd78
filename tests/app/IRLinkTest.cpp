// The IR conversations reach the running application from their worker
// threads: its project's EEPROM images and its message boxes, both on the
// user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AppFixture.h"
#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "project/FFile.h"

namespace {

class IRLinkTest : public AppTest {};

TEST_F(IRLinkTest, AWorkerSeesTheProjectsImageAndItsMessagesAreShownOnTheUserInterfaceThread) {
  ASSERT_TRUE(Start());
  m_boxes->Clear();  // what the start-up said
  ASSERT_NE(GetIRDeviceLink(), nullptr);
  CKestruneDoc* doc = m_app->GetDocument();
  ASSERT_NE(doc, nullptr);

  // No image yet: the worker's check says so in a box with the error icon.
  std::atomic<bool> done{false};
  std::vector<BYTE> vector = {1};
  std::thread worker([&] {
    vector = GetIRVector(172, 9);
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(vector.empty());
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "EEPROM file missing.");
  EXPECT_TRUE(m_boxes->Last().type & MB_ICONERROR);

  // With a factory-set image in the project the worker gets a copy of it.
  std::vector<BYTE> data(300, 0);
  data[54] = 0x80;
  data[146] = 0x00;
  data[147] = 0xC8;  // code buffer 0 at 200
  auto* image = new CFFile;
  image->SetName("readee");
  image->SetDevice(172, 9);
  image->SetMaxLength(static_cast<DWORD>(data.size()) + 1);
  image->SetData(data.data(), static_cast<DWORD>(data.size()));
  ASSERT_TRUE(doc->AddFile(image, false));
  done = false;
  int start = -1;
  std::thread second([&] {
    start = GetIRBufferPointer(172, 9, 0);
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 10000));
  second.join();
  EXPECT_EQ(start, 200);
  EXPECT_EQ(m_boxes->Count(), 1u);

  // On the user-interface thread itself the call runs at once.
  bool ran = false;
  EXPECT_TRUE(m_app->RunOnUiThread([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(GetIRDeviceLink(), nullptr) << "the link goes with the application";
}

}  // namespace
