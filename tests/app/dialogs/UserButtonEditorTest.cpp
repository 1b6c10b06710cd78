// The user-button editor driven through its edit box and "Hex" check box:
// what it shows, what it stores on OK, and the answers to text it cannot read.
#include <functional>
#include <vector>

#include "DialogHost.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes PacketOf(const CTPUserButton& button) {
  BYTE buffer[CD2Task::kMaxPacket] = {};
  int length = 0;
  if (!button.GetTask()->GetPacket(buffer, sizeof buffer, &length)) return {};
  return Bytes(buffer, buffer + length);
}

class UserButtonEditorTest : public DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    RegisterUserButtonResources();
    m_previousBeep = SetBeepHandler([](DWORD f, DWORD d, void* self) {
      static_cast<UserButtonEditorTest*>(self)->beeps.emplace_back(f, d);
    }, this);
  }
  void TearDown() override {
    SetModalIdleHook(nullptr);
    SetBeepHandler(m_previousBeep);
    DialogHostTest::TearDown();
  }
  // Runs the editor on the button; `drive` gets the page's window and says
  // how the sheet ends. Returns the text the edit box showed at the end.
  CString Edit(CTPUserButton& button, const std::function<int(HWND page)>& drive) {
    CTPUserButtonPropSh sheet(&button, nullptr, CWnd::FromHandle(parent));
    CString last;
    SetModalIdleHook([&](CWnd* d) {
      SetModalIdleHook(nullptr);
      HWND page = sheet.m_action.m_hWnd;
      const int end = drive(page);
      last = GetWindowTextString(::GetDlgItem(page, IDC_USER_BUTTON_TEXT));
      d->SendMessage(WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    sheet.DoModal();
    return last;
  }
  static CString Text(HWND page) { return GetWindowTextString(::GetDlgItem(page, IDC_USER_BUTTON_TEXT)); }
  static void Type(HWND page, const char* text) { ::SetWindowText(::GetDlgItem(page, IDC_USER_BUTTON_TEXT), text); }
  static void ClickHex(HWND page) { ::SendMessage(::GetDlgItem(page, IDC_USER_BUTTON_HEX), BM_CLICK, 0, 0); }

  std::vector<std::pair<DWORD, DWORD>> beeps;
  ScriptedMessageBox dialogs;
  BeepHandler m_previousBeep = nullptr;
};

TEST_F(UserButtonEditorTest, ANewButtonOpensAsAVarnet2PageWithTheDefault) {
  CTPUserButton button;
  CString shown;
  bool hex = false;
  Edit(button, [&](HWND page) {
    shown = Text(page);
    hex = ::SendMessage(::GetDlgItem(page, IDC_USER_BUTTON_HEX), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return IDCANCEL;
  });
  EXPECT_EQ(shown, "ac,03,01,d3,00,01,00,01,ff,00,01,00,00,c8");
  EXPECT_TRUE(hex);
  EXPECT_EQ(button.GetTask()->GetKind(), 0) << "Cancel leaves the button as it was";
}

TEST_F(UserButtonEditorTest, AVarnet1PacketTypedInHexIsStoredAndShownInDecimal) {
  CTPUserButton button;
  const BYTE v1[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  button.GetTask()->SetPacket(v1);
  CString before;
  Edit(button, [&](HWND page) {
    before = Text(page);
    Type(page, "5c,10,20,30,40,50,60");
    return IDOK;
  });
  EXPECT_EQ(before, "1c,01,02,03,04,05,06") << "seven numbers, no checksum";
  EXPECT_EQ(PacketOf(button), (Bytes{0x5C, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00}));
  const CString decimal = Edit(button, [&](HWND page) {
    ClickHex(page);
    return IDCANCEL;
  });
  EXPECT_EQ(decimal, "92,16,32,48,64,80,96");
  EXPECT_TRUE(beeps.empty());
}

TEST_F(UserButtonEditorTest, ToggelingHexKeepsWhatWasTyped) {
  CTPUserButton button;
  CString decimal, hexAgain;
  Edit(button, [&](HWND page) {
    Type(page, "ac,02,81,cf,00,03,00,01,ff,00");
    ClickHex(page);
    decimal = Text(page);
    Type(page, "172,2,129,207,0,4,0,1,255,0");
    ClickHex(page);
    hexAgain = Text(page);
    return IDOK;
  });
  EXPECT_EQ(decimal, "172,2,129,207,0,3,0,1,255,0");
  EXPECT_EQ(hexAgain, "ac,02,81,cf,00,04,00,01,ff,00");
  // Bytes past the typed ones (the checksum places) keep what the buffer had: the default's.
  EXPECT_EQ(PacketOf(button), (Bytes{0xAC, 0x02, 0x81, 0xCF, 0x00, 0x04, 0x00, 0x01, 0xFF, 0x00, 0x01, 0x00}));
  EXPECT_TRUE(beeps.empty());
}

TEST_F(UserButtonEditorTest, TheLengthByteDecidesHowManyBytesAreKept) {
  const struct {
    const char* typed;
    size_t length;
  } cases[] = {
      {"ac,02,01,d3,00,01,00,01,ff,00", 12},
      {"ac,02,01,d3,00,01,00,01,ff,00,11,22,33,44", 12},
      {"ac,03,01,d3", 16},
      {"ac,04,01,d3,00,01,00,01,ff,00,01,00,00,c8,aa,bb,cc,dd", 20},
  };
  for (const auto& c : cases) {
    CTPUserButton button;
    Edit(button, [&](HWND page) {
      Type(page, c.typed);
      return IDOK;
    });
    EXPECT_EQ(PacketOf(button).size(), c.length) << c.typed;
    EXPECT_EQ(button.GetTask()->GetKind(), 2) << c.typed;
  }
}

TEST_F(UserButtonEditorTest, UnreadableTextBeepsAndKeepsItsBytes) {
  // A piece that is no number leaves its byte as it was.
  CTPUserButton button;
  Edit(button, [&](HWND page) {
    Type(page, "ac,03,zz,d3,00,01,00,01,ff,00,01,00,00,c8");
    return IDOK;
  });
  ASSERT_EQ(beeps.size(), 1U);
  EXPECT_EQ(beeps[0], std::make_pair(DWORD{3000}, DWORD{10}));
  const Bytes stored = PacketOf(button);
  ASSERT_EQ(stored.size(), 16U);
  EXPECT_EQ(stored[2], 0x01) << "the default's byte stays";
  // A short Varnet1 text keeps the buffer's other bytes and beeps too.
  beeps.clear();
  CTPUserButton v1;
  const BYTE packet[8] = {0x5C, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0};
  v1.GetTask()->SetPacket(packet);
  Edit(v1, [&](HWND page) {
    Type(page, "5c,11,22");
    return IDOK;
  });
  EXPECT_EQ(beeps.size(), 1U);
  EXPECT_EQ(PacketOf(v1), (Bytes{0x5C, 0x11, 0x22, 0x30, 0x40, 0x50, 0x60, 0x00}));
  // More than 130 numbers are an error as well.
  beeps.clear();
  CString many = "ac,03";
  for (int i = 0; i < 130; ++i) many += ",01";
  CTPUserButton longer;
  Edit(longer, [&](HWND page) {
    Type(page, many);
    return IDOK;
  });
  EXPECT_EQ(beeps.size(), 1U);
  EXPECT_EQ(PacketOf(longer).size(), 16U);
}

TEST_F(UserButtonEditorTest, ANumberWiderThanAByteIsRefusedByName) {
  // Decimal 300 and hexadecimal 100 do not fit a byte: OK and the Hex box refuse
  // them, naming the byte, and the button keeps its packet; nothing is cut to 0x2c.
  struct Case {
    bool hex;
    const char* typed;
    const char* message;
  } cases[] = {
      {false, "92,72,0,3,144,300,0",
       "Varnet Message: the byte 6 \"300\" is not a number it can take (0 to 255). Nothing was changed."},
      {false, "172,3,1,211,0,1,0,1,255,0,1,0,0,-1",
       "Varnet Message: the byte 14 \"-1\" is not a number it can take (0 to 255). Nothing was changed."},
      {true, "ac,03,01,d3,00,01,00,01,100,00,01,00,00,c8",
       "Varnet Message: the byte 9 \"100\" is not a number it can take (00 to ff). Nothing was changed."},
  };
  for (const Case& c : cases) {
    CTPUserButton button;
    const Bytes before = PacketOf(button);
    int stayed = 0;
    Edit(button, [&](HWND page) {
      if (!c.hex) ClickHex(page);
      Type(page, c.typed);
      dialogs.Clear();
      ClickHex(page);  // shown in the other base: refused, the text and the box stay as they were
      EXPECT_EQ(Text(page), c.typed);
      EXPECT_EQ(::SendMessage(::GetDlgItem(page, IDC_USER_BUTTON_HEX), BM_GETCHECK, 0, 0) == BST_CHECKED, c.hex);
      ::SendMessage(::GetParent(page), WM_COMMAND, IDOK, 0);
      stayed = ::IsWindow(page) && ::IsWindowVisible(page);
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(page, IDC_USER_BUTTON_TEXT));
      return IDCANCEL;
    });
    EXPECT_TRUE(stayed) << c.typed;
    ASSERT_EQ(dialogs.Count(), 2u) << c.typed;
    EXPECT_EQ(dialogs.Shown()[0].text, CString(c.message));
    EXPECT_EQ(dialogs.Last().text, CString(c.message));
    EXPECT_EQ(PacketOf(button), before) << c.typed;
  }
}

TEST_F(UserButtonEditorTest, TheFirstByteDecidesTheKind) {
  // A Varnet2 start byte typed on a Varnet1 page makes a Varnet2 task, and back.
  CTPUserButton button;
  const BYTE v1[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  button.GetTask()->SetPacket(v1);
  CString afterHex;
  Edit(button, [&](HWND page) {
    Type(page, "ac,02,81,cf,00,03,00,01,ff,00");
    ClickHex(page);
    afterHex = Text(page);
    return IDOK;
  });
  // A Varnet1 page reads seven numbers; the packet they start is a Varnet2 one,
  // shown as such, not replaced by the Varnet1 default.
  EXPECT_EQ(afterHex, "172,2,129,207,0,3,0,0,0,0");
  EXPECT_EQ(button.GetTask()->GetKind(), 2);
  Edit(button, [&](HWND page) {
    Type(page, "3c,01,02,03,04,05,06");
    return IDOK;
  });
  EXPECT_EQ(button.GetTask()->GetKind(), 1);
  EXPECT_EQ(PacketOf(button), (Bytes{0x3C, 1, 2, 3, 4, 5, 6, 0}));
}

TEST_F(UserButtonEditorTest, BytesThatStartNoPacketAreRefusedByName) {
  // A first byte that is no start byte, or a Varnet2 length byte outside 2..31,
  // makes no packet: OK and the Hex box refuse it by name, and the button keeps
  // its packet, instead of the sheet closing as if it had stored it.
  struct Case {
    bool hex;
    const char* typed;
    const char* message;
  } cases[] = {
      {true, "12,01,02,03,04,05,06",
       "Varnet Message: the byte 1 \"12\" is not a byte that starts a packet (1c, 3c, 5c, 6c or ac). Nothing was "
       "changed."},
      {false, "0,1,2,3,4,5,6",
       "Varnet Message: the byte 1 \"0\" is not a byte that starts a packet (28, 60, 92, 108 or 172). Nothing was "
       "changed."},
      {true, "ac,01,81,cf,00,03",
       "Varnet Message: the byte 2 \"01\" is not the length of a Varnet2 packet (02 to 1f). Nothing was changed."},
      {false, "172,32,129,207,0,3,0,1,255,0",
       "Varnet Message: the byte 2 \"32\" is not the length of a Varnet2 packet (2 to 31). Nothing was changed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CTPUserButton button;
    const BYTE v1[8] = {0x3C, 1, 2, 3, 4, 5, 6, 0};
    button.GetTask()->SetPacket(v1);
    int stayed = 0;
    Edit(button, [&](HWND page) {
      if (!c.hex) ClickHex(page);
      Type(page, c.typed);
      dialogs.Clear();
      ClickHex(page);  // refused: the text and the box stay as they were
      EXPECT_EQ(Text(page), c.typed);
      EXPECT_EQ(::SendMessage(::GetDlgItem(page, IDC_USER_BUTTON_HEX), BM_GETCHECK, 0, 0) == BST_CHECKED, c.hex);
      ::SendMessage(::GetParent(page), WM_COMMAND, IDOK, 0);
      stayed = ::IsWindow(page) && ::IsWindowVisible(page);
      return IDCANCEL;
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].text, CString(c.message));
    EXPECT_EQ(dialogs.Last().text, CString(c.message));
    EXPECT_EQ(PacketOf(button), (Bytes{0x3C, 1, 2, 3, 4, 5, 6, 0}));
  }
}

}  // namespace
