/*
 * Creates a pseudo-terminal pair and runs one thread that reads the master side, cuts the bytes
 * into packets and passes them to the simulated devices, whose replies go back out through the
 * fault plan, the random damage and the paced writer. m_lock guards the devices, the packet log,
 * the fault settings and the counters; m_writeLock keeps the bytes of two senders apart. Neither
 * is recursive, so device answers are gathered under m_lock and sent after its release. Replies to
 * a packet are sent on the reading thread, so further input waits meanwhile.
 */
#include "tools/varnet-sim/SimBus.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace varnetsim {

namespace {

// A device's receiver drops a packet that stops arriving for this long.
constexpr int kQuietGapMs = 30;

// At 9600 baud 20 bytes take 20 * 10,000,000 / 9600 = 20833 microseconds. A rate of 0 means no
// pacing and must return before the division.
void PaceFor(std::size_t bytes, unsigned baud) {
  if (baud == 0) return;
  // Ten bit times a byte: start, eight data bits, stop.
  auto us = std::chrono::microseconds(static_cast<long long>(bytes) * 10'000'000LL / baud);
  std::this_thread::sleep_for(us);
}

}  // namespace

SimBus::SimBus() {
  char name[256] = {};
  if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
    m_master = m_slave = -1;
    return;
  }
  m_slavePath = name;
  // Raw from the start, so nothing written before the program opens the port is echoed or translated.
  termios tio{};
  if (tcgetattr(m_slave, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
  }
  fcntl(m_master, F_SETFD, FD_CLOEXEC);
  // Writes wait in poll, where a stop can end them: a program that no longer
  // reads would otherwise keep the bus thread in write() for good.
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  fcntl(m_slave, F_SETFD, FD_CLOEXEC);
  // The read end must not block, because Stop reads until the pipe is empty. Without a pipe the
  // descriptors are -1, which poll ignores, and ReaderLoop notices m_running after its next
  // timeout.
  if (pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) m_stopPipe[0] = m_stopPipe[1] = -1;
}

SimBus::~SimBus() {
  Stop();
  for (int fd : {m_master, m_slave, m_stopPipe[0], m_stopPipe[1]}) {
    if (fd >= 0) close(fd);
  }
}

SimDevice& SimBus::AddDevice(std::uint8_t code, std::uint16_t box, bool varnet2) {
  auto device = std::make_unique<SimDevice>(code, box, varnet2);
  SimDevice& ref = *device;
  AddDevice(std::move(device));
  return ref;
}

void SimBus::AddDevice(std::unique_ptr<SimDevice> device) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_devices.push_back(std::move(device));
}

void SimBus::Start() {
  if (m_running || m_master < 0) return;
  m_running = true;
  m_thread = std::thread([this] { ReaderLoop(); });
}

void SimBus::Stop() {
  if (!m_running) return;
  m_running = false;
  char one = 1;
  // The byte stays in the pipe until the thread has ended, so it can wake a write waiting in
  // WriteAll and still end the poll in ReaderLoop. It is drained after the join, or a later Start
  // would stop at once. Because of the join, Stop must not be called from the bus thread.
  [[maybe_unused]] ssize_t n = write(m_stopPipe[1], &one, 1);
  if (m_thread.joinable()) m_thread.join();
  char drain[16];
  while (read(m_stopPipe[0], drain, sizeof drain) > 0) {
  }
}

void SimBus::SetFaults(const FaultPlan& plan) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_faults = plan;
}

void SimBus::SetRandomFaults(const RandomFaults& faults) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_random = faults;
  m_rng.seed(faults.seed);
}

std::size_t SimBus::RandomLosses() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_losses;
}

std::size_t SimBus::RandomCorruptions() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_corruptions;
}

// Loss is drawn first, so a lost packet is not also counted as corrupted. This takes m_lock
// itself, so callers must not hold it.
bool SimBus::Damage(Bytes& packet) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_random.loss <= 0 && m_random.corruption <= 0) return true;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (chance(m_rng) < m_random.loss) {
    ++m_losses;
    return false;
  }
  if (!packet.empty() && chance(m_rng) < m_random.corruption) {
    std::uniform_int_distribution<std::size_t> at(0, packet.size() - 1);
    std::uniform_int_distribution<int> flip(1, 255);
    // The mask is 1 to 255, never 0, so the byte is sure to change: 0x5C with mask 0x01 becomes
    // 0x5D.
    packet[at(m_rng)] ^= static_cast<std::uint8_t>(flip(m_rng));
    ++m_corruptions;
  }
  return true;
}

void SimBus::WriteAll(const std::uint8_t* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = write(m_master, data + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      m_waitingForLine = false;
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      break;
    } else if (n < 0 && errno == EAGAIN) {
      m_waitingForLine = true;
      pollfd p[2] = {{m_master, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
      if (poll(p, 2, 10) > 0 && (p[1].revents & POLLIN)) break;  // stopping: the rest is not sent
    }
  }
  m_waitingForLine = false;
}

void SimBus::Send(const Bytes& bytes) {
  std::lock_guard<std::mutex> guard(m_writeLock);
  WriteAll(bytes.data(), bytes.size());
  PaceFor(bytes.size(), m_lineRate);
}

void SimBus::SendWithGaps(const Bytes& bytes, int gapMs) {
  // Held across all the gaps, so no reply from the bus thread lands between two of these bytes.
  std::lock_guard<std::mutex> guard(m_writeLock);
  for (std::uint8_t b : bytes) {
    WriteAll(&b, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
}

void SimBus::SendPcNodeQuery() {
  // A version request to the PC node (device code 214, box 0).
  Send(MakeV1({0x5C, 0xD6, 0x00, 0x80, 0x00, 0x00, 0x00}));
}

int SimBus::PowerCycle(std::uint8_t code, std::uint16_t box) {
  std::vector<Bytes> signOns;
  int cycled = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    cycled = PowerCycleDevices(m_devices, code, box, &signOns);
  }
  // SendReply takes m_lock, so it has to wait until the block above has released it. These
  // sign-ons go out on the caller's thread and spend the fault plan like other replies.
  for (Bytes& s : signOns) SendReply(std::move(s));
  return cycled;
}

void SimBus::SendReply(Bytes reply) {
  FaultPlan plan;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The copy is taken before the counts go down, so a count of 1 still hits this reply. One
    // reply spends one of drop, corrupt and cut, in that order: with dropReplies and
    // corruptReplies both 1, the first reply is dropped and the second corrupted. The stray count
    // goes down alongside, even for a dropped reply.
    plan = m_faults;
    if (m_faults.dropReplies > 0) --m_faults.dropReplies;
    else if (m_faults.corruptReplies > 0) --m_faults.corruptReplies;
    else if (m_faults.cutReplies > 0) --m_faults.cutReplies;
    if (m_faults.strayBeforeReplies > 0) --m_faults.strayBeforeReplies;
  }
  if (plan.replyDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.replyDelayMs));
  if (plan.dropReplies > 0) return;
  if (plan.corruptReplies > 0) {
    reply.back() = static_cast<std::uint8_t>(reply.back() + 1);
  } else if (plan.cutReplies > 0) {
    reply.resize(reply.size() / 2);
  }
  if (plan.strayBeforeReplies > 0) reply.insert(reply.begin(), 0x55);
  if (!Damage(reply)) return;
  if (onReplied) onReplied(reply);
  Send(reply);
}

void SimBus::Dispatch(const Bytes& packet) {
  if (m_keepReceived) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_received.push_back(packet);
  }
  m_changed.notify_all();
  if (onReceived) onReceived(packet);

  // The program's own sign-on: the network queries the PC node, each time
  // it signs on (a program started again signs on again).
  static const Bytes kSignOnHead = {0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12};
  const bool join = packet.size() == 8 && std::equal(kSignOnHead.begin(), kSignOnHead.end(), packet.begin());
  if (join && m_autoQuery) SendPcNodeQuery();
  if (join && m_signOnAtJoin) {
    std::vector<Bytes> signOns;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      for (auto& device : m_devices) {
        for (Bytes& s : device->SignOn(false)) signOns.push_back(std::move(s));
      }
    }
    for (Bytes& s : signOns) SendReply(std::move(s));
  }

  // One draw covers the whole network: a lost packet is heard by no device, and a changed byte is
  // the same for all. The log and onReceived work on the packet as the program sent it.
  Bytes heard = packet;
  if (!Damage(heard)) return;
  std::vector<Bytes> replies;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& device : m_devices) {
      for (Bytes& r : device->Answer(heard)) replies.push_back(std::move(r));
    }
  }
  for (Bytes& r : replies) SendReply(std::move(r));
}

void SimBus::ReaderLoop() {
  Framer framer([this](const Bytes& packet) { Dispatch(packet); },
                [this](std::uint8_t) {
                  std::lock_guard<std::mutex> guard(m_lock);
                  ++m_junk;
                });
  while (m_running) {
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    int n = poll(fds, 2, kQuietGapMs);
    if (n < 0 && errno == EINTR) continue;
    if (fds[1].revents & POLLIN) break;
    if (n == 0) {
      framer.Reset();  // a packet that stopped arriving is dropped, as a device does
      continue;
    }
    if (fds[0].revents & POLLIN) {
      std::uint8_t buf[512];
      ssize_t got = read(m_master, buf, sizeof buf);
      if (got > 0) framer.Feed(buf, static_cast<std::size_t>(got));
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // A hang-up is reported again at once by the next poll, so without this pause the loop would
      // spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

std::vector<Bytes> SimBus::Received() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_received;
}

std::size_t SimBus::JunkCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_junk;
}

bool SimBus::WaitForReceived(const std::function<bool(const Bytes&)>& match, int timeoutMs, Bytes* out) {
  std::unique_lock<std::mutex> guard(m_lock);
  // Starts at 0, so packets logged before the call count too, and keeps its place across wake-ups,
  // so match sees a packet once. match runs with m_lock held and must not call bus methods that
  // take it.
  std::size_t checked = 0;
  auto found = [&] {
    for (; checked < m_received.size(); ++checked) {
      if (match(m_received[checked])) {
        if (out) *out = m_received[checked];
        return true;
      }
    }
    return false;
  };
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), found);
}

}  // namespace varnetsim
