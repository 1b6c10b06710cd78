// The simulated device on its own: what it answers to repeated and
// out-of-order messages, written from the device's side with the
// simulator's own packet helpers.
#include <gtest/gtest.h>

#include "tools/varnet-sim/SimFlashDevice.h"

namespace {

using varnetsim::Bytes;
using varnetsim::MakeV2;

Bytes Request(std::uint8_t opcode, const Bytes& body) {
  return MakeV2(opcode, 0xD3, 1, 207, 2, body);
}

Bytes Open(std::uint8_t sub, const std::string& name, std::uint32_t length, std::uint8_t code = 207,
           std::uint16_t box = 2) {
  Bytes body(21, 0);
  body[0] = sub;
  body[1] = 0xFF;
  body[2] = 0x1E;
  body[3] = static_cast<std::uint8_t>(length >> 16);
  body[4] = static_cast<std::uint8_t>(length >> 8);
  body[5] = static_cast<std::uint8_t>(length);
  body[8] = static_cast<std::uint8_t>(name.size());
  for (size_t i = 0; i < name.size() && i < 12; ++i) body[9 + i] = static_cast<std::uint8_t>(name[i]);
  return MakeV2(0x90, 0xD3, 1, code, box, body);
}

TEST(SimFlashDevice, RepeatedMessagesGetTheSameAnswers) {
  varnetsim::SimFlashDevice d(207, 2);
  d.packetSizeCode = 5;  // 8 file bytes a block
  auto first = d.Answer(Open(0x01, "PAGE1", 10));
  auto again = d.Answer(Open(0x01, "PAGE1", 10));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(again, first);
  const std::uint8_t handle = first[0][10];
  EXPECT_EQ(first[0][9], 2);
  auto block = [&](int k, Bytes data) {
    Bytes body(5 + data.size(), 0);
    body[0] = handle;
    body[2] = static_cast<std::uint8_t>(k);
    body[4] = static_cast<std::uint8_t>(data.size());
    for (size_t i = 0; i < data.size(); ++i) body[5 + i] = data[i];
    return Request(0x93, body);
  };
  auto ack1 = d.Answer(block(1, {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(ack1.size(), 1u);
  EXPECT_EQ(d.Answer(block(1, {1, 2, 3, 4, 5, 6, 7, 8})), ack1);  // re-acknowledged, stored once
  EXPECT_TRUE(d.Answer(block(3, {9, 9})).empty());                // a gap is not acknowledged
  ASSERT_EQ(d.Answer(block(2, {9, 10})).size(), 1u);
  unsigned sum = 0;
  for (int b : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) sum += static_cast<unsigned>(b);
  std::uint16_t check = static_cast<std::uint16_t>(0u - sum);
  Bytes close = Request(0x90, {0x7F, handle, 5, 0, 0, 10, static_cast<std::uint8_t>(check >> 8),
                               static_cast<std::uint8_t>(check), 0});
  auto closed = d.Answer(close);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0][9], 0);
  EXPECT_EQ(d.Answer(close), closed);
  EXPECT_EQ(d.files["PAGE1"], (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(SimFlashDevice, ARenameIsAnsweredOnlyAfterItsNewName) {
  varnetsim::SimFlashDevice d(207, 2);
  d.files["OLD"] = Bytes{1};
  EXPECT_TRUE(d.Answer(Open(0x80, "OLD", 0)).empty());
  auto done = d.Answer(Open(0x81, "NEW", 0));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0][9], 0);
  EXPECT_EQ(d.Answer(Open(0x81, "NEW", 0)), done);  // a repeated second message
  EXPECT_EQ(d.files.count("OLD"), 0u);
  EXPECT_EQ(d.files["NEW"], Bytes{1});
}

TEST(SimFlashDevice, ChecksumErrorsAndForeignFirmwareAreDiscardedAtTheClose) {
  varnetsim::SimFlashDevice d(207, 2);
  auto open = d.Answer(Open(0x0F, "firmware", 60));
  ASSERT_EQ(open.size(), 1u);
  const std::uint8_t handle = open[0][10];
  Bytes image(60, 0);
  image[0] = 'B';
  image[1] = 2;
  image[34] = 172;  // built for another device
  for (int k = 0; k < 2; ++k) {
    Bytes body(35, 0);
    body[0] = handle;
    body[2] = static_cast<std::uint8_t>(k + 1);
    body[4] = 30;
    for (size_t i = 0; i < 30; ++i) body[5 + i] = image[30 * static_cast<size_t>(k) + i];
    d.Answer(Request(0x93, body));
  }
  unsigned sum = 0;
  for (auto b : image) sum += b;
  std::uint16_t check = static_cast<std::uint16_t>(0u - sum);
  auto closed = d.Answer(Request(0x90, {0x7F, handle, 30, 0, 0, 60, static_cast<std::uint8_t>(check >> 8),
                                        static_cast<std::uint8_t>(check), 0}));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0][9], 0x86);
  EXPECT_TRUE(d.firmwareSlot.empty());
}

}  // namespace

namespace {

// The touch panels answer the Diagnostics page's requests: the status of their
// two communications ports (entity 2), cleared by parameter 5; other devices
// with storage do not know them.
TEST(SimFlashDevice, TouchPanelsAnswerThePortStatusOfTheDiagnostics) {
  struct Case {
    std::uint8_t item, first, last;
    Bytes values;
  };
  varnetsim::SimFlashDevice panel(207, 2);
  panel.connectedPort = 1;
  panel.portErrors[1] = 0x0102;
  for (const Case& c : {Case{0, 0, 0, {1}}, Case{1, 0, 1, {0, 0, 1, 2}}, Case{4, 0, 1, {0, 1}},
                        Case{2, 1, 1, {0, 0}}, Case{3, 0, 0, {0, 0}}}) {
    SCOPED_TRACE(c.item);
    const auto replies = panel.Answer(Request(0x82, {2, c.item, 0, c.first, 0, c.last}));
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& r = replies[0];
    ASSERT_GE(r.size(), 16 + c.values.size() + 2);
    EXPECT_EQ(r[2], 0x83);
    EXPECT_EQ((Bytes{r[3], r[4], r[5]}), (Bytes{207, 0, 2}));
    EXPECT_EQ((Bytes(r.begin() + 9, r.begin() + 16)), (Bytes{0, 2, c.item, 0, c.first, 0, c.last}));
    EXPECT_EQ((Bytes(r.begin() + 16, r.begin() + 16 + static_cast<long>(c.values.size()))), c.values);
  }
  EXPECT_TRUE(panel.Answer(Request(0x82, {2, 9, 0, 0, 0, 0})).empty()) << "an item it does not have";
  EXPECT_TRUE(panel.Answer(Request(0x82, {2, 0, 0, 0, 0, 2})).empty()) << "a port it does not have";
  EXPECT_TRUE(panel.Answer(Request(0x85, {2, 5, 0, 0, 0, 1, 0, 0})).empty());
  EXPECT_EQ(panel.portErrors[1], 0u);
  varnetsim::SimFlashDevice ir(172, 2);
  EXPECT_TRUE(ir.Answer(MakeV2(0x82, 0xD3, 1, 172, 2, {2, 0, 0, 0, 0, 0})).empty());
}

}  // namespace

namespace {

// A touch panel's screen capture is a 320 x 240 panel bitmap of what it
// shows: its first page's backdrop on white. A device without a screen
// refuses the capture.
TEST(SimFlashDevice, ATouchPanelsScreenCaptureIsAPanelBitmapOfItsFirstPagesBackdrop) {
  varnetsim::SimFlashDevice panel(207, 2);
  const std::size_t row = 40;  // 320 pixels in 16-bit units
  Bytes white = {0x01, 0x40, 0x00, 0xF0, 0x00, 0x14, 0x25, 0x80};
  white.resize(8 + 240 * row, 0xFF);
  EXPECT_EQ(panel.ScreenPicture(), white) << "no page: a white screen";
  // A page record naming its backdrop, and a 17 x 2 bitmap: two units a row, its black pixels at (0, 0),
  // (16, 0) and all of row 1; the bits past its width carry nothing.
  Bytes page(160, 0);
  const std::string tag = "<page>";
  std::copy(tag.begin(), tag.end(), page.begin());
  const std::string backdrop = "STRIPES_BMP_";
  std::copy(backdrop.begin(), backdrop.end(), page.begin() + 32);
  panel.files["PAGE0001PAG_"] = page;
  panel.files["STRIPES_BMP_"] = {0, 17, 0, 2, 0, 2, 0, 8, 0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  Bytes shown = white;
  shown[8] = 0x7F;
  shown[8 + 2] = 0x7F;
  shown[8 + row] = 0x00;
  shown[8 + row + 1] = 0x00;
  shown[8 + row + 2] = 0x7F;
  EXPECT_EQ(panel.ScreenPicture(), shown);
  // Asked for over the network it announces that many bytes.
  const auto opened = panel.Answer(Open(0x13, "screendump", 0));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0][9], 1);
  EXPECT_EQ((opened[0][12] << 16) | (opened[0][13] << 8) | opened[0][14], static_cast<int>(shown.size()));
  varnetsim::SimFlashDevice dimmer(72, 3);
  const auto refused = dimmer.Answer(Open(0x13, "screendump", 0, 72, 3));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0][9], 0x81);
}

}  // namespace
