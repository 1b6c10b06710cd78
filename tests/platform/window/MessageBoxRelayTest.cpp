// Message boxes asked for on worker threads: shown by the user-interface
// thread (this one) when its loop runs, never inside its waits; answered to
// the worker that asked; and never a wait for ever, whether this thread waits
// for the worker's end or removes the relay while a worker waits.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadWaits.h"
#include "platform/window/MessageBoxRelay.h"
#include "platform/window/ModalState.h"
#include "platform/window/Window.h"

namespace {

// A box service that records each box with the thread that showed it and
// how many boxes were up at once, and answers from a table by the box's text
// (else with the default button). A box's loop is played by taking what is
// queued for this thread at the moment, as a real box's loop would.
class RecordingBoxes : public IMessageBoxService {
 public:
  struct Shown {
    std::string text;
    UINT type;
    DWORD thread;
  };
  RecordingBoxes() : m_previous(SetMessageBoxService(this)) {}
  ~RecordingBoxes() override { SetMessageBoxService(m_previous); }
  RecordingBoxes(const RecordingBoxes&) = delete;
  RecordingBoxes& operator=(const RecordingBoxes&) = delete;

  void AnswerTo(const std::string& text, int answer) {
    std::lock_guard guard(m_lock);
    m_answers[text] = answer;
  }
  // Runs while the box is up, on the thread that shows it.
  void WhileUp(std::function<void(const MessageBoxRequest&)> call) { m_whileUp = std::move(call); }

  int Show(const MessageBoxRequest& request) override {
    const std::string text = request.text.GetString();
    {
      std::lock_guard guard(m_lock);
      m_shown.push_back({text, request.type, GetCurrentThreadId()});
      m_maxUp = std::max(m_maxUp, ++m_up);
    }
    if (m_whileUp) m_whileUp(request);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    std::lock_guard guard(m_lock);
    --m_up;
    auto it = m_answers.find(text);
    return it != m_answers.end() ? it->second : MessageBoxDefaultResult(request.type);
  }
  std::vector<Shown> All() const {
    std::lock_guard guard(m_lock);
    return m_shown;
  }
  size_t Count() const { return All().size(); }
  void Clear() {
    std::lock_guard guard(m_lock);
    m_shown.clear();
  }
  int MaxUp() const {
    std::lock_guard guard(m_lock);
    return m_maxUp;
  }

 private:
  mutable std::mutex m_lock;
  std::map<std::string, int> m_answers;
  std::vector<Shown> m_shown;
  int m_up = 0;
  int m_maxUp = 0;
  std::function<void(const MessageBoxRequest&)> m_whileUp;
  IMessageBoxService* m_previous;
};

// A worker made with the platform's threads: its handle is signalled when it ends.
HANDLE StartWorker(std::function<void()> body) {
  auto* owned = new std::function<void()>(std::move(body));
  HANDLE h = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        std::unique_ptr<std::function<void()>> call(static_cast<std::function<void()>*>(p));
        (*call)();
        return 0;
      },
      owned, 0, nullptr);
  EXPECT_NE(h, nullptr);
  return h;
}

bool Ended(HANDLE worker) { return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }

// This thread's loop, as the program's: messages are taken and dispatched
// until the worker has ended.
void LoopUntilEnded(HANDLE worker) {
  for (;;) {
    if (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  CloseHandle(worker);
}

// Takes what is queued now, once.
void RunQueued() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// Waits, without taking anything, until something is posted to this thread
// (the relay's request to show a box comes so).
void WaitForPosted() { MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT); }

class MessageBoxRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    RunQueued();
    InstallMessageBoxRelay();
    m_ui = GetCurrentThreadId();
  }
  void TearDown() override {
    RemoveMessageBoxRelay();
    RunQueued();
  }
  DWORD m_ui = 0;
  RecordingBoxes m_boxes;
};

// A worker's box is shown once, by this thread, when its loop runs: not while
// this thread waits, and the worker waits until it is closed.
TEST_F(MessageBoxRelay, AWorkersBoxIsShownByTheLoopOfTheInterfaceThread) {
  std::atomic<int> answer{0};
  HANDLE worker = StartWorker(
      [&] { answer = MessageBox(nullptr, "The device did not answer.", "Kestrune", MB_OK | MB_ICONERROR); });
  WaitForPosted();
  EXPECT_EQ(m_boxes.Count(), 0u) << "shown inside a wait";
  EXPECT_FALSE(Ended(worker)) << "the worker goes on before its box was seen";
  LoopUntilEnded(worker);
  const auto shown = m_boxes.All();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "The device did not answer.");
  EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(shown[0].thread, m_ui);
  EXPECT_EQ(answer, IDOK);
}

// A worker's question gets the answer the user gave, whatever the buttons.
TEST_F(MessageBoxRelay, AWorkersQuestionGetsTheUsersAnswer) {
  struct Case {
    UINT type;
    int given;
  };
  const Case cases[] = {{MB_YESNO, IDNO}, {MB_YESNO, IDYES},         {MB_YESNOCANCEL, IDCANCEL},
                        {MB_OKCANCEL, IDOK}, {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDIGNORE}};
  for (const Case& c : cases) {
    const std::string text = "Question " + std::to_string(c.type) + " answered " + std::to_string(c.given);
    m_boxes.AnswerTo(text, c.given);
    std::atomic<int> answer{0};
    LoopUntilEnded(StartWorker([&] { answer = MessageBox(nullptr, text.c_str(), "Kestrune", c.type); }));
    EXPECT_EQ(answer, c.given) << text;
  }
  for (const auto& shown : m_boxes.All()) EXPECT_EQ(shown.thread, m_ui) << shown.text;
  EXPECT_EQ(m_boxes.Count(), std::size(cases));
}

// Workers asking at once, and one more posting a box while the first box is
// up: each box is shown once, on this thread, one at a time (the loop of the
// box that is up takes the request to show the posted one and leaves it for
// later), and each worker gets its own box's answer.
TEST_F(MessageBoxRelay, BoxesOfSeveralWorkersAreShownOneAfterTheOther) {
  constexpr int kWorkers = 4;
  std::atomic<int> answers[kWorkers] = {};
  bool posted = false;
  m_boxes.WhileUp([&](const MessageBoxRequest&) {
    if (std::exchange(posted, true)) return;
    HANDLE poster = StartWorker([] { PostMessageBox(nullptr, "Posted while a box is up", "Kestrune"); });
    WaitForSingleObject(poster, INFINITE);
    CloseHandle(poster);
  });
  std::vector<HANDLE> workers;
  for (int i = 0; i < kWorkers; ++i) {
    const std::string text = "Worker " + std::to_string(i);
    m_boxes.AnswerTo(text, i % 2 ? IDYES : IDNO);
    workers.push_back(StartWorker([&answers, i, text] {
      answers[i] = MessageBox(nullptr, text.c_str(), "Kestrune", MB_YESNO);
    }));
  }
  for (HANDLE worker : workers) LoopUntilEnded(worker);
  RunQueued();
  const auto shown = m_boxes.All();
  ASSERT_EQ(shown.size(), static_cast<size_t>(kWorkers + 1));
  EXPECT_EQ(m_boxes.MaxUp(), 1);
  EXPECT_NE(shown[0].text, "Posted while a box is up");
  for (int i = 0; i < kWorkers; ++i) EXPECT_EQ(answers[i], i % 2 ? IDYES : IDNO) << i;
  for (const auto& box : shown) EXPECT_EQ(box.thread, m_ui) << box.text;
}

// This thread waits for a worker's end (as the program does when it stops
// its workers) while the worker asks: nobody waits for ever. A question
// gets its cancel answer and is never shown; a box that only tells lets the
// worker go and is shown once this thread's loop runs again.
TEST_F(MessageBoxRelay, WaitingForTheAskingWorkersEndLetsItGo) {
  struct Wait {
    const char* what;
    std::function<void(std::function<void()> body)> run;  // starts body on a worker and waits for its end
  };
  const Wait waits[] = {
      {"WaitForSingleObject on its handle",
       [](std::function<void()> body) {
         HANDLE h = StartWorker(std::move(body));
         WaitForSingleObject(h, INFINITE);
         CloseHandle(h);
       }},
      {"WaitServingSends on its handle",
       [](std::function<void()> body) {
         HANDLE h = StartWorker(std::move(body));
         WaitServingSends(h, INFINITE);
         CloseHandle(h);
       }},
      {"JoinThread",
       [](std::function<void()> body) {
         std::thread t(std::move(body));
         JoinThread(t);
       }},
      {"a helper thread that joins it",
       [](std::function<void()> body) {
         HANDLE helper = StartWorker([body = std::move(body)] {
           std::thread t(body);
           JoinThread(t);
         });
         WaitForSingleObject(helper, INFINITE);
         CloseHandle(helper);
       }},
  };
  struct Box {
    UINT type;
    int answer;  // what the worker gets
    bool shownLater;
  };
  const Box boxes[] = {{MB_YESNOCANCEL, IDCANCEL, false}, {MB_YESNO, IDNO, false}, {MB_OK, IDOK, true}};
  for (const Wait& wait : waits) {
    for (const Box& box : boxes) {
      const std::string text = std::string("Asked while waited for, ") + wait.what + ", " + std::to_string(box.type);
      m_boxes.AnswerTo(text, IDYES);
      std::atomic<int> answer{0};
      testing::internal::CaptureStderr();
      wait.run([&] { answer = MessageBox(nullptr, text.c_str(), "Kestrune", box.type); });
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(answer, box.answer) << text;
      // Let go for that reason, not after the long wait for a loop that runs no more.
      if (!box.shownLater) { EXPECT_NE(said.find("waits for the asking thread to end"), std::string::npos) << said; }
      EXPECT_EQ(m_boxes.Count(), 0u) << text << ": shown inside the wait";
      RunQueued();
      const auto shown = m_boxes.All();
      EXPECT_EQ(shown.size(), box.shownLater ? 1u : 0u) << text;
      if (!shown.empty()) { EXPECT_EQ(shown[0].thread, m_ui) << text; }
      m_boxes.Clear();
    }
  }
}

// The relay goes (the program ends) while a worker waits for its question
// and a box posted under a lock waits to be shown: the worker goes on with
// the cancel answer, nothing is shown, and the texts are on stderr.
TEST_F(MessageBoxRelay, RemovingTheRelayLetsAWaitingWorkerGo) {
  std::atomic<int> question{0};
  HANDLE asking = StartWorker([&] { question = MessageBox(nullptr, "Keep the changes?", "Kestrune", MB_YESNO); });
  // The worker's request is queued before it is posted.
  WaitForPosted();
  CCriticalSection lock;
  lock.Lock();
  PostMessageBox(nullptr, "The server has gone.", "Kestrune");
  lock.Unlock();
  testing::internal::CaptureStderr();
  RemoveMessageBoxRelay();
  WaitForSingleObject(asking, INFINITE);
  const std::string said = testing::internal::GetCapturedStderr();
  CloseHandle(asking);
  EXPECT_EQ(question, IDNO);
  RunQueued();
  EXPECT_EQ(m_boxes.Count(), 0u);
  EXPECT_NE(said.find("Keep the changes?"), std::string::npos) << said;
  EXPECT_NE(said.find("The server has gone."), std::string::npos) << said;
}

// A box that only tells, asked deep inside a call: on this thread with no
// lock held it is shown before the call returns; with a lock held, or on a
// worker, the call returns at once and the box is shown by this thread's
// loop afterwards, with no lock held (a breach would fail the case).
TEST_F(MessageBoxRelay, APostedBoxIsShownWhereNoLockIsHeld) {
  CCriticalSection lock;
  struct Case {
    const char* what;
    bool onWorker;
    bool locked;
    bool shownInCall;
  };
  const Case cases[] = {{"this thread, no lock", false, false, true},
                        {"this thread, holding a lock", false, true, false},
                        {"a worker, holding a lock", true, true, false},
                        {"a worker, no lock", true, false, false}};
  for (const Case& c : cases) {
    const std::string text = std::string("Posted from ") + c.what;
    auto post = [&] {
      if (!c.locked) {
        PostMessageBox(nullptr, text.c_str(), "Kestrune");
        return;
      }
      CCriticalSectionLock held(lock);
      PostMessageBox(nullptr, text.c_str(), "Kestrune");
    };
    const size_t before = m_boxes.Count();
    if (c.onWorker) {
      HANDLE worker = StartWorker(post);
      WaitForSingleObject(worker, INFINITE);
      CloseHandle(worker);
    } else {
      post();
    }
    EXPECT_EQ(m_boxes.Count() - before, c.shownInCall ? 1u : 0u) << c.what;
    RunQueued();
    const auto shown = m_boxes.All();
    ASSERT_EQ(shown.size() - before, 1u) << c.what;
    EXPECT_EQ(shown.back().text, text);
    EXPECT_EQ(shown.back().thread, m_ui) << c.what;
  }
}

// A modal loop started on a worker, past the relay, is reported; a box shown
// so still reaches the user through this thread. This thread's own loops are
// not reported.
TEST_F(MessageBoxRelay, AModalLoopOnAWorkerIsReported) {
  static std::vector<std::string> reports;
  static std::mutex reportLock;
  reports.clear();
  ModalThreadHandler previous = SetModalThreadHandler([](const char* what) {
    std::lock_guard guard(reportLock);
    reports.emplace_back(what);
  });
  { CModalState here(nullptr, nullptr, "a dialog of this thread"); }
  EXPECT_TRUE(reports.empty());
  std::atomic<int> answer{0};
  HANDLE worker = StartWorker([&] {
    { CModalState there(nullptr, nullptr, "a dialog of a worker"); }
    answer = ShowMessageBoxHere(MessageBoxRequest{nullptr, "Shown past the relay", "Kestrune", MB_YESNO});
  });
  m_boxes.AnswerTo("Shown past the relay", IDYES);
  LoopUntilEnded(worker);
  SetModalThreadHandler(previous);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "a dialog of a worker");
  EXPECT_NE(reports[1].find("Shown past the relay"), std::string::npos) << reports[1];
  const auto shown = m_boxes.All();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].thread, m_ui);
  EXPECT_EQ(answer, IDYES);
}

}  // namespace
