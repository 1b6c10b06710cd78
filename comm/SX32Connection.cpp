/*
 * Carries packets to the network over a serial line or through a communications server, which is
 * either handed in or connected to here. SendPacket picks the route, turns the bytes into a string
 * for the server and passes a server error to ReportServerError. That method remembers a loss or a
 * stall, so that each is told once, and hands the text to the holding thread's list, to the
 * failure holder or to a posted message box. An answer ends a stall, while a loss lasts until
 * Connect succeeds. One lock guards the shared state; sending and telling the user happen outside
 * it.
 */
#include "comm/SX32Connection.h"

#include <mutex>
#include <utility>

#include "platform/base/MessageBox.h"

namespace {

// Only a connection that is over ends the link; a server that did not answer
// in time is asked again by the next command.
bool IsLoss(HRESULT error) { return error == RPC_E_DISCONNECTED; }
bool IsStall(HRESULT error) { return error == RPC_E_TIMEOUT; }

// "The communications server did not answer in time." as part of a sentence.
CString InSentence(CString text) {
  // Drops one final full stop and lowers the first letter, so "The server is busy." becomes "the
  // server is busy". A text whose second letter is also a capital, such as "RPC failed", keeps its
  // first letter, because it begins with an abbreviation.
  text.TrimRight();
  if (text.GetLength() > 0 && text[text.GetLength() - 1] == '.') text = text.Left(text.GetLength() - 1);
  if (text.GetLength() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
    text.SetAt(0, static_cast<char>(text[0] - 'A' + 'a'));
  return text;
}

}  // namespace

// Puts the lead value in front of the packet and widens each byte to one character, with no text
// conversion. No buffer size is passed, so the caller must supply as many readable bytes as the
// packet's form calls for.
bool PacketToBstr(CPacketString* string, const BYTE* bytes, BYTE lead) {
  if (!string || !bytes) return false;
  int length = kVarnet1Length;
  if (bytes[0] == kVarnet2Start) {
    // The second byte counts groups of four on top of four fixed bytes: a count of 3 gives 4 * 3 +
    // 4 = 16 bytes, and so a string of 17 characters with the lead. The limits are checked before
    // anything past the second byte is read.
    length = 4 * bytes[1] + 4;
    if (length > kVarnetMaxPacket || length < kVarnet2MinLength) return false;
  }
  string->assign(static_cast<size_t>(length) + 1, u'\x01');
  (*string)[0] = lead;
  for (int i = 1; i <= length; ++i) (*string)[static_cast<size_t>(i)] = bytes[i - 1];
  return true;
}

CSX32Connection::CSX32Connection(std::shared_ptr<IServerMain> main, std::shared_ptr<IServerSender> sender,
                                 LONG clientId, CVarnet* serial)
    : m_main(std::move(main)), m_sender(std::move(sender)) {
  // A serial line takes precedence over server interfaces that are passed in. Only when neither is
  // given does the object make its own connection, and a failure of that is told by Connect, since
  // the constructor ignores the result.
  if (serial) {
    m_serial = serial;
    m_mode = kSerial;
  } else if (m_main || m_sender) {
    m_givenClientId = clientId;
    m_mode = kGivenServer;
  } else {
    m_mode = kOwnServer;
    Connect();
  }
}

CSX32Connection::~CSX32Connection() {
  CCriticalSectionLock lock(m_lock);
  if (m_mode == kOwnServer && m_sender) m_mode = kReleased;
  m_sender.reset();
  m_main.reset();
}

// Each way to fail, whether no instance, no sender, a failed client number or a thrown server
// error, ends in the one message at the bottom.
bool CSX32Connection::Connect() {
  HRESULT error = S_OK;
  CString errorText;
  std::shared_ptr<IServerMain> main;
  {
    CCriticalSectionLock lock(m_lock);
    m_main.reset();
    main = CreateServerInstance(kOutsideServerClass, &error, &errorText);
    m_main = main;
    if (main) {
      m_sender.reset();
      try {
        m_sender = main->GetSender();
        if (!m_sender) {
          error = E_NOTIMPL;
          errorText = ErrorText(error);
        } else {
          LONG id = 0;
          error = main->GetClientId(&id);
          if (SUCCEEDED(error)) {
            m_ownClientId = id;
            // Only a complete connection clears the remembered loss. SendPacket refuses to use the
            // server while that flag is set, so without this a new connection would stay silent.
            m_lossReported = false;
            m_stallReported = false;
            m_lossText.Empty();
            return true;
          }
          errorText = ErrorText(error);
        }
      } catch (const CServerError& e) {
        error = e.Error();
        errorText = e.ErrorMessage();
      }
    }
  }
  // The box waits for the user, so it is shown after the lock is released; otherwise other threads
  // would be blocked until it is closed.
  AfxMessageBox(CString("Could not connect to Sorvex32Server\n") + errorText);
  return false;
}

LONG CSX32Connection::GetClientId() const {
  CCriticalSectionLock lock(m_lock);
  return m_mode == kOwnServer ? m_ownClientId : m_givenClientId;
}

int CSX32Connection::GetMode() const {
  CCriticalSectionLock lock(m_lock);
  return m_mode;
}

std::shared_ptr<IServerSender> CSX32Connection::GetSender() const {
  CCriticalSectionLock lock(m_lock);
  return m_sender;
}

std::shared_ptr<IServerMain> CSX32Connection::GetMain() const {
  CCriticalSectionLock lock(m_lock);
  return m_main;
}

// The interface is not owned: the caller must pass null before releasing it. There is one slot, so
// a second thread that registers takes the place of the first.
void CSX32Connection::SetThreadInterface(IServerSender* sender) {
  CCriticalSectionLock lock(m_lock);
  m_threadInterface = sender;
  m_threadId = sender ? GetCurrentThreadId() : 0;
}

bool CSX32Connection::SendPacket(const BYTE* bytes, BYTE lead) {
  if (!bytes) return false;
  std::shared_ptr<IServerSender> sender;
  IServerSender* target = nullptr;
  LONG clientId;
  {
    CCriticalSectionLock lock(m_lock);
    // This copy keeps the sender alive during the call below, which runs without the lock, even if
    // the member is reset meanwhile.
    sender = m_sender;
    clientId = m_mode == kOwnServer ? m_ownClientId : m_givenClientId;
    // A lost server is not asked again: every caller would wait out its time-out.
    if (sender && m_lossReported) return false;
    if (sender) target = (m_threadInterface && m_threadId == GetCurrentThreadId()) ? m_threadInterface : sender.get();
  }
  if (!sender) {
    if (m_serial) m_serial->SendPacket(bytes);
    return true;
  }
  CPacketString string;
  if (!PacketToBstr(&string, bytes, lead)) return false;
  try {
    // Sent without the lock, because the server may take until its time-out to answer and other
    // threads must still be able to ask for the state of the link.
    HRESULT result = target->Send(clientId, 1, string);
    // Any returned result counts as an answer, even a failure code: the server spoke, so the stall
    // is over although the packet may have been refused.
    ServerAnswered();
    return SUCCEEDED(result);
  } catch (const CServerError& e) {
    ReportServerError(e);
    return false;
  }
}

// Sorts the error into stall, loss or other. A stall is dropped if a stall or a loss is already
// known, but a loss after a stall is still told. Other errors are not remembered, so they are told
// each time, and they skip the failure holder.
void CSX32Connection::ReportServerError(const CServerError& error) {
  CString text = error.ErrorMessage();
  std::function<bool(const CString&)> holder;
  {
    CCriticalSectionLock lock(m_lock);
    if (IsStall(error.Error())) {
      // Told once while the server keeps silent; an answer ends the stall. A
      // later command that meets the same silence tells it in its own words
      // (the batch's box, the page that was not read).
      if (m_lossReported || m_stallReported) return;
      m_stallReported = true;
      m_stallText = InSentence(error.ErrorMessage());
      ++m_lossReports;
      const CString where = m_main ? m_main->Where() : CString();
      text.AppendFormat(
          "\n\nWhat was being sent through %s%s%s%s did not reach the network, and what this command needed of "
          "the server was not done.\n\nThe next command asks the server again.",
          kOutsideServerClass, where.IsEmpty() ? "" : " (", where.GetString(), where.IsEmpty() ? "" : ")");
    } else if (IsLoss(error.Error())) {
      if (m_lossReported) return;
      m_lossReported = true;
      m_lossText = InSentence(error.ErrorMessage());
      ++m_lossReports;
      const CString where = m_main ? m_main->Where() : CString();
      const CString program = GetMessageBoxAppName();
      text.AppendFormat(
          "\n\nNothing more is sent to the network through %s%s%s%s: what was being sent did not reach it, and "
          "the transfers that wait for it end without being done.\n\nStart %s again to connect to the server "
          "once it works again.",
          kOutsideServerClass, where.IsEmpty() ? "" : " (", where.GetString(), where.IsEmpty() ? "" : ")",
          program.GetString());
    }
    // Only errors met on the holding thread are collected; those of other threads go on to the
    // holder or the box at once.
    if (m_holdDepth > 0 && m_holdingThread == GetCurrentThreadId()) {
      m_heldReports.push_back(text);
      return;
    }
    // A loss and a silence alike wait for the transfers they leave undone.
    if (IsLoss(error.Error()) || IsStall(error.Error())) holder = m_failureHolder;
  }
  // Called on a copy and outside the lock, so the holder may call back into this object or be
  // replaced meanwhile. True means that it has taken over the text and no box is needed.
  if (holder && holder(text)) return;
  // Shown by the user-interface thread, and never inside this call: a send
  // runs on the transfer and IR workers too, and under its callers' locks (the
  // transfer queue's step, a reply handler, the link lock).
  PostMessageBox(nullptr, text, GetMessageBoxAppName(), MB_OK | MB_ICONEXCLAMATION);
}

void CSX32Connection::ServerAnswered() {
  CCriticalSectionLock lock(m_lock);
  m_stallReported = false;
  m_stallText.Empty();
}

bool CSX32Connection::IsLost() const {
  CCriticalSectionLock lock(m_lock);
  return m_lossReported;
}

bool CSX32Connection::LineGone() const { return !LineProblem().IsEmpty(); }

CString CSX32Connection::LineProblem() const { return m_serial ? m_serial->LineProblem() : CString(); }

// A loss outranks a stall. The text has been through InSentence, ready to be placed inside a
// longer sentence.
CString CSX32Connection::LinkProblem() const {
  CCriticalSectionLock lock(m_lock);
  if (m_lossReported) return m_lossText;
  return m_stallReported ? m_stallText : CString();
}

// Counts stalls as well as losses and is not reset by a new connection, so a caller can compare
// the values before and after a command to learn whether one was reported in between.
int CSX32Connection::LossReports() const {
  CCriticalSectionLock lock(m_lock);
  return m_lossReports;
}

void CSX32Connection::SetFailureHolder(std::function<bool(const CString&)> holder) {
  CCriticalSectionLock lock(m_lock);
  m_failureHolder = std::move(holder);
}

// Holds can be nested. The outermost call decides which thread's reports are held, and inner calls
// only raise the depth.
void CSX32Connection::HoldReports() {
  CCriticalSectionLock lock(m_lock);
  if (m_holdDepth++ == 0) m_holdingThread = GetCurrentThreadId();
}

std::vector<CString> CSX32Connection::EndHoldingReports() {
  CCriticalSectionLock lock(m_lock);
  // Only the call that ends the outermost hold gets the texts: at depth 2 the first call returns
  // nothing and the second returns them all. The caller then has to show them, as they went to
  // neither the holder nor a box. A call without a hold returns an empty list.
  if (m_holdDepth == 0 || --m_holdDepth > 0) return {};
  m_holdingThread = 0;
  return std::exchange(m_heldReports, {});
}
