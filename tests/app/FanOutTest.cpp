// The received-packet fan-out: its order, the slots, the hand-on to the
// user-interface thread, and the timer work's PC-node warning.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/DeviceCommandDialogs.h"
#include "comm/PacketLog.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "devicecfg/ui/SerialNumberDlg.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "mainwindow/pcfile/PCFile.h"
#include "project/document/KestruneDoc.h"
#include "resources/CommandIds.h"
#include "platform/base/Sync.h"

namespace {

// Shared by the consumers of one test, so that the order of entries is the order in which they
// were called. The lock is needed because the burst test adds from the worker and from the
// user-interface thread.
struct Journal {
  std::mutex lock;
  std::vector<std::string> entries;
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> g(lock);
    entries.push_back(e);
  }
  // Returns a copy and leaves the entries in place, so a later call gives the earlier ones again.
  // A test that expects nothing new has to compare with the old total.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> g(lock);
    return entries;
  }
};

// Stands in the listener slot and records who called it: the thread and the number that Record put
// in the packet. The two vectors have no lock, so a test reads them only when no other thread
// delivers any more.
struct Listener : CVarnetPacketListener {
  Listener(Journal* j, const char* n) : journal(j), name(n) {}
  void OnPacket(const BYTE* p) override {
    journal->Add(name);
    threads.push_back(GetCurrentThreadId());
    // Puts the number together again, low byte first: 9999 travels as 0x0F, 0x27, 0x00 and gives
    // 0x270F.
    seq.push_back(p[2] | (p[3] << 8) | (p[4] << 16));
  }
  Journal* journal;
  std::string name;
  std::vector<DWORD> threads;
  std::vector<int> seq;
};

// A consumer that its slot owns, made with new and handed over. The destructor adds to a counter
// of the test, which can thus see the deletion without touching the freed object.
struct Sink : CDevicePacketSink {
  Sink(Journal* j, const char* n, int* deleted) : journal(j), name(n), deletions(deleted) {}
  ~Sink() override { ++*deletions; }
  void OnPacket(const BYTE* p) override {
    journal->Add(name);
    threads.push_back(GetCurrentThreadId());
    seq.push_back(p[2] | (p[3] << 8) | (p[4] << 16));
  }
  Journal* journal;
  std::string name;
  int* deletions;
  std::vector<DWORD> threads;
  std::vector<int> seq;
};

// Unlike the listener and the sinks, this consumer gets the whole packet record, flags included,
// and not just the bytes.
struct OpenDialog : CTPOpenDialog {
  explicit OpenDialog(Journal* j) : journal(j) {}
  void OnPacket(VarnetRawPacket* p) override {
    journal->Add("open dialog");
    lastFlags = p->flags;
  }
  Journal* journal;
  DWORD lastFlags = 0;
};

struct RangeNotifier : CTPNotifyREADEERange {
  // The notifier owns the block it is given, so the length is noted first and the block then
  // deleted.
  void OnReadEERange(CFFile* block) override {
    lengths.push_back(block->GetDataLength());
    delete block;
  }
  std::vector<DWORD> lengths;
};

// Makes a packet that carries its number in bytes 2 to 4, where Listener and Sink read it back.
// Three bytes hold numbers up to 16777215, well above the 10000 of the burst.
VarnetRawPacket Record(int seq, DWORD flags = kPacketReceived) {
  VarnetRawPacket r;
  r.flags = flags;
  r.bytes[0] = 0x1C;
  r.bytes[1] = 0x01;
  r.bytes[2] = static_cast<BYTE>(seq);
  r.bytes[3] = static_cast<BYTE>(seq >> 8);
  r.bytes[4] = static_cast<BYTE>(seq >> 16);
  return r;
}

class FanOutTest : public AppTest {
 protected:
  // The connection is stored before Start, and so are the other options a test needs, which it
  // sets before calling this. Clearing the boxes lets a test count message boxes from zero,
  // whatever the start showed.
  void StartWith(int connection) {
    SetInt("Options", "Connection", connection);
    ASSERT_TRUE(Start());
    m_boxes->Clear();
  }
  Journal journal;
  // All the sinks of a test add to this one counter.
  int deletions = 0;
};

TEST_F(FanOutTest, AGoodPacketReachesTheConsumersInOrderAndABadOneNone) {
  StartWith(kConnectionServer);  // no server: every consumer runs on this thread
  Listener listener(&journal, "listener");
  OpenDialog dialog(&journal);
  m_app->SetPacketListener(&listener);
  m_app->SetOpenDialog(&dialog);
  m_app->SetSettingsController(new Sink(&journal, "settings", &deletions));
  m_app->SetSerialNumberDialog(new Sink(&journal, "serial number", &deletions));
  VarnetRawPacket good = Record(1);
  m_app->OnRawPacket(&good);
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"listener", "settings", "serial number", "open dialog"}));
  // Only the flags tell this packet from a good one; its bytes are made in the same way.
  VarnetRawPacket bad = Record(2, kPacketReceived | kPacketBad | kPacketBadChecksum);
  m_app->OnRawPacket(&bad);
  EXPECT_EQ(journal.Take().size(), 4u) << "a bad packet reaches no consumer, not even the open dialog";
  m_app->SetOpenDialog(nullptr);
  m_app->SetPacketListener(nullptr);
  // Emptying the slot deletes the sink in it. The serial number sink is still in its own slot, so
  // the count is 1 and not 2.
  m_app->SetSettingsController(nullptr);
  EXPECT_EQ(deletions, 1) << "the settings controller is owned by its slot";
}

TEST_F(FanOutTest, BadPacketsAreLoggedToo) {
  SetInt("Options", "LogToFile", 1);
  StartWith(kConnectionServer);
  CString file = m_app->GetPacketLog().CurrentFilePath();
  ASSERT_TRUE(CFile::Exists(file));
  auto before = TempDir::ReadBytes(file).size();
  VarnetRawPacket bad = Record(2, kPacketReceived | kPacketBad);
  m_app->OnRawPacket(&bad);
  // The log is flushed before its size is taken, so that the new entry is in the file by then.
  m_app->GetPacketLog().Flush();
  EXPECT_GT(TempDir::ReadBytes(file).size(), before);
}

// There is one slot and no chain: the second listener replaces the first. Of the two packets sent,
// the one after the slot was emptied leaves no entry.
TEST_F(FanOutTest, TheLastListenerWinsAndRemovingItLeavesTheSlotEmpty) {
  StartWith(kConnectionServer);
  Listener first(&journal, "first"), second(&journal, "second");
  m_app->SetPacketListener(&first);
  m_app->SetPacketListener(&second);
  VarnetRawPacket good = Record(1);
  m_app->OnRawPacket(&good);
  m_app->SetPacketListener(nullptr);
  m_app->OnRawPacket(&good);
  EXPECT_EQ(journal.Take(), std::vector<std::string>{"second"});
}

TEST_F(FanOutTest, RangeBlocksGoToTheNotifierOrAreDeleted) {
  StartWith(kConnectionServer);
  RangeNotifier notifier;
  // Each call makes a new block of five bytes, because whoever receives a block deletes it and
  // none can be sent twice.
  auto block = [] {
    auto* f = new CFFile;
    f->SetName("readeerange");
    BYTE data[5] = {1, 2, 3, 4, 5};
    f->SetData(data, 5);
    return f;
  };
  m_app->NotifyReadEERange(block());  // no notifier: deleted (the sanitizer sees a leak otherwise)
  m_app->SetReadEERangeNotifier(&notifier);
  m_app->NotifyReadEERange(block());
  m_app->SetReadEERangeNotifier(nullptr);
  EXPECT_EQ(notifier.lengths, std::vector<DWORD>{5});
  // Through the document, as a finished read arrives.
  m_app->SetReadEERangeNotifier(&notifier);
  // This block takes the longer way, through AddFile, and ends at the same notifier, which deletes
  // it. The pointer must not be used after the call.
  CFFile* f = block();
  f->SetDevice(207, 2);
  EXPECT_TRUE(m_app->GetDocument()->AddFile(f, true));
  m_app->SetReadEERangeNotifier(nullptr);
  EXPECT_EQ(notifier.lengths.size(), 2u);
  EXPECT_TRUE(m_app->GetDocument()->IsModified());
}

// A burst from another thread, as the serial dispatch thread delivers: the
// user-interface consumers see every packet once, in order, on their thread,
// while the listener sees them on the delivering thread.
TEST_F(FanOutTest, ABurstFromTheDispatchThreadIsHandedOnWhole) {
  StartWith(kConnectionServerLite);
  constexpr int kPackets = 10000;
  Listener listener(&journal, "listener");
  // The slot owns the sink; the pointer is kept only to read its records while it is still in the
  // slot.
  auto* settings = new Sink(&journal, "settings", &deletions);
  m_app->SetPacketListener(&listener);
  m_app->SetSettingsController(settings);
  DWORD uiThread = GetCurrentThreadId();
  // Carries the application to the worker and the worker's thread id back. The thread function has
  // to be a lambda without captures to convert to a plain function pointer, so everything passes
  // through this struct.
  struct Burst {
    CKestruneApp* app;
    DWORD thread = 0;
  } burst{m_app.get()};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* b = static_cast<Burst*>(p);
        b->thread = GetCurrentThreadId();
        for (int i = 0; i < kPackets; ++i) {
          VarnetRawPacket r = Record(i);
          b->app->OnRawPacket(&r);
        }
        return 0;
      },
      &burst, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  // The worker's packets are handed on to this thread, which therefore has to serve them while it
  // waits. A wait that only blocked would leave the worker stuck in its first hand-on until the
  // time ran out.
  ASSERT_EQ(WaitServingSends(worker, 60000), WAIT_OBJECT_0);
  CloseHandle(worker);
  // The listener is a local object, so it leaves the slot before it goes out of scope.
  m_app->SetPacketListener(nullptr);
  // The worker has ended, so the records can be read without a lock. The sizes are checked first
  // because the loop below indexes up to kPackets.
  ASSERT_EQ(settings->seq.size(), static_cast<size_t>(kPackets));
  ASSERT_EQ(listener.seq.size(), static_cast<size_t>(kPackets));
  for (int i = 0; i < kPackets; ++i) {
    ASSERT_EQ(settings->seq[static_cast<size_t>(i)], i);
    ASSERT_EQ(listener.seq[static_cast<size_t>(i)], i);
    ASSERT_EQ(settings->threads[static_cast<size_t>(i)], uiThread);
    ASSERT_EQ(listener.threads[static_cast<size_t>(i)], burst.thread);
  }
  // Each hand-on completed before the next packet reached the listener.
  auto order = journal.Take();
  // The journal holds two entries a packet, so the listener stands at each even index and the
  // settings sink right after it. Two listener entries in a row would mean that a hand-on had not
  // been waited for.
  for (size_t i = 0; i + 1 < order.size(); i += 2) {
    ASSERT_EQ(order[i], "listener");
    ASSERT_EQ(order[i + 1], "settings");
  }
}

TEST_F(FanOutTest, WithoutAMainWindowTheUserInterfaceConsumersMissThePacket) {
  StartWith(kConnectionServerLite);
  auto* settings = new Sink(&journal, "settings", &deletions);
  m_app->SetSettingsController(settings);
  // The sink stays in its slot; only the window through which packets are handed on is gone. The
  // packet is then dropped for it, not delivered on the calling thread instead.
  m_app->m_pMainWnd->DestroyWindow();
  VarnetRawPacket r = Record(1);
  m_app->OnRawPacket(&r);
  EXPECT_TRUE(settings->seq.empty());
}

TEST_F(FanOutTest, PcNodeWarningComesOnceOnTheEleventhTick) {
  // The serial link on a port that does not open: nothing ever asks for the PC node.
  setenv("KESTRUNE_COM3", m_dir.File("no-such-port").GetString(), 1);
  SetInt("Options", "SerialPort", 3);
  StartWith(kConnectionSerial);
  EXPECT_FALSE(m_app->IsPCNodeAnswered());
  for (int tick = 1; tick <= 10; ++tick) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 0u);
  // Ten ticks pass in silence. The eleventh shows the box and returns 1.
  EXPECT_EQ(m_app->OnTimerWork(), 1);
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "PC Node Not Connected");
  for (int tick = 0; tick < 50; ++tick) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 1u);
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("KESTRUNE_COM3");
}

TEST_F(FanOutTest, AnAnsweredPcNodeIsNeverWarnedAbout) {
  setenv("KESTRUNE_COM3", m_dir.File("no-such-port").GetString(), 1);
  SetInt("Options", "SerialPort", 3);
  StartWith(kConnectionSerial);
  // Five ticks are fewer than the eleven that bring the warning, so the answer still comes in
  // time. The 50 ticks after it go well past that point.
  for (int tick = 0; tick < 5; ++tick) m_app->OnTimerWork();
  VarnetRawPacket query = Record(0);
  // Record's first two bytes are replaced: a packet that begins with these two is what makes the
  // application count the PC node as answered.
  query.bytes[0] = 0x5C;
  query.bytes[1] = 0xD6;
  m_app->OnRawPacket(&query);
  EXPECT_TRUE(m_app->IsPCNodeAnswered());
  for (int tick = 0; tick < 50; ++tick) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 0u);
  unsetenv("KESTRUNE_COM3");
}

}  // namespace

namespace {

// The device configuration's dialogs as the running program installs them;
// here only the device model dialog is needed.
struct ModelDialogOnly : IDeviceCommandDialogs {
  // The commands this test does not use do nothing: no file, no range, no dialog.
  std::unique_ptr<CPCFile> RunFirmwareSingle(CWnd*, int, int, const CDeviceInfo&) override { return nullptr; }
  bool RunFirmwareRange(CWnd*, FirmwareRangeRequest*) override { return false; }
  void EditPassFilters(CWnd*, const CSelObj&, UINT) override {}
  void EditTranslation(CWnd*, const CSelObj&, UINT) override {}
  void RunTemporaryPassFilter(CWnd*, const CSelObj&) override {}
  // The caller owns the dialog it gets. Null means that the dialog did not accept the device, and
  // the unique_ptr has then already deleted it.
  std::unique_ptr<CDevicePacketSink> CreateSerialNumberDialog(CWnd* parent, int deviceCode, int box) override {
    auto dialog = std::make_unique<CSerialNumberDlg>(parent);
    if (!dialog->SetDevice(deviceCode, box)) return nullptr;
    return dialog;
  }
  // Runs the dialog without taking it over. The slot knows it only as a packet sink, hence the
  // cast back, and a sink of another type is left alone.
  void RunSerialNumberDialog(CDevicePacketSink* dialog) override {
    if (auto* model = dynamic_cast<CSerialNumberDlg*>(dialog)) model->DoModal();
  }
};

// The device model dialog, opened by its command for the selected device,
// hears the device's replies through its slot while it is open; the slot is
// empty again once it has closed.
TEST_F(FanOutTest, TheDeviceModelDialogHearsRepliesThroughItsSlotWhileOpen) {
  StartWith(kConnectionServerLite);
  ModelDialogOnly dialogs;
  // The installed dialogs are a setting beyond this test, while the object here is local, so the
  // previous ones are kept and put back at the end.
  IDeviceCommandDialogs* previous = SetDeviceCommandDialogs(&dialogs);
  CKestruneDoc* doc = m_app->GetDocument();
  ASSERT_NE(doc, nullptr);
  CSelObj selection;
  // The reply below names the same device, code 72 and box 3.
  selection.SetDevice(72, 3);
  selection.SetKind(kSelDevice);
  doc->SetSelection(&selection);
  std::string shown;
  bool opened = false;
  // The command does not return while the dialog is open, so the reply has to be sent from inside
  // the modal loop. The hook may be called often and for other windows; the cast and the opened
  // flag let it act once, on the right dialog.
  SetModalIdleHook([&](CWnd* window) {
    auto* dialog = dynamic_cast<CSerialNumberDlg*>(window);
    if (!dialog || opened) return;
    opened = true;
    VarnetRawPacket reply;
    reply.flags = kPacketReceived;
    // The serial number is in bytes 11 to 14, high byte first: 0x0001E240 is 65536 + 226 * 256 +
    // 64 = 123456, the text expected below.
    const BYTE bytes[] = {0xAC, 4, 0x81, 72, 0, 3, 0xD3, 0, 1, 10, 0, 0x00, 0x01, 0xE2, 0x40, 0, 0, 0, 0, 0};
    std::memcpy(reply.bytes, bytes, sizeof bytes);
    m_app->OnRawPacket(&reply);
    // The text is read before EndDialog, while the control still exists.
    shown = GetWindowTextString(::GetDlgItem(dialog->m_hWnd, IDC_SN_SERIAL)).GetString();
    dialog->EndDialog(IDCANCEL);
  });
  // SendMessage returns only when the command is done, which is after the hook has closed the
  // dialog, so opened and shown are final by the next line.
  m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_DEVICE_SERIAL_NUMBER, 0);
  SetModalIdleHook(nullptr);
  SetDeviceCommandDialogs(previous);
  EXPECT_TRUE(opened);
  EXPECT_EQ(shown, "123456");
  // Closed, it hears nothing more: a later packet reaches no freed dialog.
  VarnetRawPacket later = Record(5);
  m_app->OnRawPacket(&later);
}

}  // namespace
