// The tab caption slots of the settings sheets and the reading of device
// replies: which packets are a device's, their heads, and values read only
// inside the packet.
#include <gtest/gtest.h>

#include <vector>

#include "devicecfg/DeviceReply.h"
#include "devicecfg/DeviceReplyWatch.h"
#include "devicecfg/TabSettings.h"

namespace {

// The count is the highest filled slot plus one, not the number of captions. Filling slot 3 gives
// 4, filling slot 0 afterwards leaves it at 4, and filling slot 9 gives 10.
TEST(TabSettings, SlotsZeroToNineAndTheCountUpToTheHighest) {
  CTabSettings tabs;
  EXPECT_EQ(tabs.GetCount(), 0);
  CString text;
  EXPECT_FALSE(tabs.GetCaption(0, &text));
  struct Case {
    int index;
    bool stored;
    int count;
  };
  for (const Case c : {Case{3, true, 4}, {0, true, 4}, {9, true, 10}, {10, false, 10}, {-1, false, 10}, {5, true, 10}}) {
    EXPECT_EQ(tabs.SetCaption(c.index, "PE"), c.stored) << c.index;
    EXPECT_EQ(tabs.GetCount(), c.count) << c.index;
  }
  EXPECT_TRUE(tabs.GetCaption(3, &text));
  EXPECT_EQ(std::string(text.GetString()), "PE");
  // Slot 1 lies below the count but was never filled, so code that walks up to GetCount must still
  // check the result of GetCaption.
  EXPECT_FALSE(tabs.GetCaption(1, &text));
  EXPECT_FALSE(tabs.GetCaption(10, &text));
  EXPECT_TRUE(tabs.SetCaption(3, "Buttons"));
  EXPECT_TRUE(tabs.GetCaption(3, &text));
  EXPECT_EQ(std::string(text.GetString()), "Buttons");
}

// Builds a full 128-byte buffer whose bytes 3 to 5 name the sending device: its code, then the box
// number with the high byte first. Box 0x0103 becomes 0x01, 0x03.
std::vector<BYTE> Reply(int n, int opcode, int code, int box) {
  std::vector<BYTE> p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = static_cast<BYTE>(opcode);
  p[3] = static_cast<BYTE>(code);
  p[4] = static_cast<BYTE>(box >> 8);
  p[5] = static_cast<BYTE>(box);
  return p;
}

// The length is 4 * n + 4 bytes, so n = 4 gives 20 and n = 31 fills the buffer at 128. With n = 32
// it would be 132, which is reported as 0, as is n = 1. Length does not look at the sender, so
// another device's packet still has one.
TEST(DeviceReply, PacketsOfTheDevice) {
  struct Case {
    const char* name;
    std::vector<BYTE> packet;
    bool from;
    int length;
  };
  auto other = Reply(4, 0x86, 72, 0x0103);
  // A different first byte is enough to make the packet neither the device's nor measurable.
  other[0] = 0x5C;
  const Case cases[] = {
      {"its reply", Reply(4, 0x86, 72, 0x0103), true, 20},
      {"another box", Reply(4, 0x86, 72, 0x0104), false, 20},
      {"another code", Reply(4, 0x86, 73, 0x0103), false, 20},
      {"n 1", Reply(1, 0x86, 72, 0x0103), false, 0},
      {"n 2", Reply(2, 0x86, 72, 0x0103), true, 12},
      {"n 31", Reply(31, 0x86, 72, 0x0103), true, 128},
      {"n 32", Reply(32, 0x86, 72, 0x0103), false, 0},
      {"not Varnet2", other, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devicereply::IsFrom(c.packet.data(), 72, 0x0103), c.from) << c.name;
    EXPECT_EQ(devicereply::Length(c.packet.data()), c.length) << c.name;
  }
  EXPECT_FALSE(devicereply::IsFrom(nullptr, 72, 3));
}

TEST(DeviceReply, HeadsAndValuesInsideThePacket) {
  auto p = Reply(5, 0x86, 72, 3);  // 24 bytes: values 16..21, sums 22-23
  // Copied to byte 9, these become the head in bytes 9 to 15, the values 0x01 to 0x06 in bytes 16
  // to 21, and the two sum bytes 0xEE and 0xFF.
  const BYTE head[] = {2, 1, 18, 0, 1, 0, 2, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xFF};
  std::copy(std::begin(head), std::end(head), p.begin() + 9);
  devicereply::Head h;
  ASSERT_TRUE(devicereply::ReadHead(p.data(), &h));
  EXPECT_EQ(h.opcode, 0x86);
  EXPECT_EQ(h.status, 2);
  EXPECT_EQ(h.entity, 1);
  EXPECT_EQ(h.parameter, 18);
  EXPECT_EQ(h.first, 1);
  EXPECT_EQ(h.last, 2);
  struct Case {
    int offset, width;
    bool read;
    unsigned value;
  };
  // Values are read high byte first and must end before the sums, so two bytes from 21 are refused
  // because the second would be byte 22. Width 5 from 16 would end inside the values and is
  // refused for its width alone.
  for (const Case c : {Case{16, 3, true, 0x010203}, {19, 3, true, 0x040506}, {20, 2, true, 0x0506},
                       {21, 1, true, 0x06}, {21, 2, false, 0}, {22, 1, false, 0}, {16, 0, false, 0}, {-1, 1, false, 0},
                       {16, 5, false, 0}}) {
    unsigned v = 0;
    EXPECT_EQ(devicereply::ReadValue(p.data(), c.offset, c.width, &v), c.read) << c.offset << "/" << c.width;
    if (c.read) {
      EXPECT_EQ(v, c.value) << c.offset << "/" << c.width;
    }
  }
  // Other opcodes, and packets too short for the head, have none.
  auto status = Reply(4, 0x83, 72, 3);
  EXPECT_TRUE(devicereply::ReadHead(status.data(), &h));
  EXPECT_FALSE(devicereply::ReadHead(Reply(4, 0x81, 72, 3).data(), &h));
  // With n = 3 the packet has 16 bytes, too few for a head that ends at byte 15 and the two sums
  // after it.
  EXPECT_FALSE(devicereply::ReadHead(Reply(3, 0x86, 72, 3).data(), &h));
}

// A request to the device as the sender hands it on.
std::vector<BYTE> Request(int opcode, int code, int box) {
  // A request names its target in bytes 6 to 8, whereas a reply names its sender in bytes 3 to 5,
  // so the watch has to look in a different place for each direction.
  std::vector<BYTE> p(128, 0);
  p[0] = 0xAC;
  p[1] = 4;
  p[2] = static_cast<BYTE>(opcode);
  p[3] = 0xD1;
  p[6] = static_cast<BYTE>(code);
  p[7] = static_cast<BYTE>(box >> 8);
  p[8] = static_cast<BYTE>(box);
  return p;
}

// The limit runs from the latest request: the one at 5900 moves the deadline from 6000 to 6900,
// where silence is reported. Further requests do not bring a second report until a packet from the
// device arrives. After the reply at 20000, the request at 21000 can be reported again at 22000.
TEST(DeviceReplyWatch, ARequestLeftUnansweredIsToldOnceUntilTheDeviceIsHeard) {
  CDeviceReplyWatch watch;
  watch.SetDevice(72, 0x0103);
  watch.SetLimit(1000);
  std::vector<BYTE> v1Reply(128, 0);
  // This older form starts with 0x5C and carries the code in byte 1 and only the low byte of the
  // box, 3 for 0x0103, in byte 2.
  v1Reply[0] = 0x5C;
  v1Reply[1] = 72;
  v1Reply[2] = 3;
  struct Event {
    const char* what;
    char kind;  // s sent, r received, t time check
    std::vector<BYTE> packet;
    DWORD now;
    bool silence;  // what the check finds
  };
  const Event events[] = {
      {"a request to another device", 's', Request(0x84, 72, 0x0104), 0, false},
      {"a level set, which has no answer", 's', Request(0xA0, 72, 0x0103), 0, false},
      {"nothing asked yet", 't', {}, 5000, false},
      {"a parameter request", 's', Request(0x84, 72, 0x0103), 5000, false},
      {"within the limit", 't', {}, 5999, false},
      {"a second request: the limit runs from it", 's', Request(0x82, 72, 0x0103), 5900, false},
      {"past the first request's limit", 't', {}, 6500, false},
      {"a reply of another device", 'r', Reply(4, 0x86, 72, 0x0104), 6800, false},
      {"past the limit", 't', {}, 6900, true},
      {"told once", 't', {}, 9000, false},
      {"asked again while silent", 's', Request(0x80, 72, 0x0103), 9000, false},
      {"not told again", 't', {}, 20000, false},
      {"the device answers", 'r', Reply(4, 0x83, 72, 0x0103), 20000, false},
      {"asked after it answered", 's', Request(0x84, 72, 0x0103), 21000, false},
      {"silent again", 't', {}, 22000, true},
      {"asked once more", 's', Request(0x84, 72, 0x0103), 22000, false},
      {"a Varnet1 answer of the device", 'r', v1Reply, 22100, false},
      {"answered in time", 't', {}, 30000, false},
  };
  for (const Event& e : events) {
    if (e.kind == 's') watch.OnSent(e.packet.data(), e.now);
    if (e.kind == 'r') watch.OnReceived(e.packet.data());
    // The check runs after every event, not just the time checks, so sending or receiving must not
    // produce a report either. It also changes state, since a silence it returns is not returned
    // again.
    EXPECT_EQ(watch.TakeSilence(e.now), e.silence) << e.what;
  }
  EXPECT_TRUE(watch.Heard());
}

// Only what was sent to the device since it was last heard may not have reached it.
TEST(DeviceReplyWatch, WritesSinceTheDeviceWasLastHeardAreKnown) {
  CDeviceReplyWatch watch;
  watch.SetDevice(72, 0x0103);
  // The steps share one watch, so their order matters. The setting 0x85 raises the flag, the
  // request 0x82 after it leaves the flag raised, and a reply from the device clears it.
  const struct {
    const char* what;
    bool sent;
    std::vector<BYTE> packet;
    bool wrote;
  } steps[] = {
      {"a request writes nothing", true, Request(0x84, 72, 0x0103), false},
      {"a setting for another device", true, Request(0x85, 72, 0x0104), false},
      {"a setting", true, Request(0x85, 72, 0x0103), true},
      {"a request after it", true, Request(0x82, 72, 0x0103), true},
      {"the device answers", false, Reply(4, 0x86, 72, 0x0103), false},
      {"a test command", true, Request(0xA2, 72, 0x0103), true},
  };
  for (const auto& step : steps) {
    if (step.sent) {
      watch.OnSent(step.packet.data(), 0);
    } else {
      watch.OnReceived(step.packet.data());
    }
    EXPECT_EQ(watch.WroteSinceHeard(), step.wrote) << step.what;
  }
  // The last step left the flag raised, so this shows that SetDevice clears it even when the
  // device stays the same.
  watch.SetDevice(72, 0x0103);
  EXPECT_FALSE(watch.WroteSinceHeard());
}

}  // namespace
