// The packet connection of a sender: to the outside server (its own
// connection, or interfaces handed in by the creator) or to the direct
// serial link.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "comm/Varnet.h"
#include "platform/base/Sync.h"
#include "platform/com/OutsideServer.h"

// Builds the server's string form of a packet; false for a Varnet2 length
// byte outside 2..31.
bool PacketToBstr(CPacketString* string, const BYTE* bytes, BYTE lead);

class CSX32Connection {
 public:
  enum Mode { kReleased = 0, kOwnServer = 1, kGivenServer = 2, kSerial = 3 };

  // Mode 3 with a serial object, mode 2 when either interface is given,
  // else mode 1, which connects at once.
  CSX32Connection(std::shared_ptr<IServerMain> main, std::shared_ptr<IServerSender> sender, LONG clientId,
                  CVarnet* serial);
  virtual ~CSX32Connection();
  CSX32Connection(const CSX32Connection&) = delete;
  CSX32Connection& operator=(const CSX32Connection&) = delete;

  // Connects to the server on its own; shows "Could not connect..." on failure.
  bool Connect();
  bool SendPacket(const BYTE* bytes, BYTE lead);
  std::shared_ptr<IServerSender> GetSender() const;
  std::shared_ptr<IServerMain> GetMain() const;
  LONG GetClientId() const;
  // Registers the interface for the calling thread; null clears the registration.
  void SetThreadInterface(IServerSender* sender);
  int GetMode() const;
  // Shows a server error's text in a box, from any thread and under any lock
  // (PostMessageBox). A server whose connection is over (closed, or given up
  // on data that are not of its protocol) is lost: one box names it and what
  // to do, and every send after it fails at once without a word, until a
  // connection succeeds again. A server that did not answer in time is told
  // once while it keeps silent, and asked again by the next command, or a
  // while after by the server client on its own, whoever calls meanwhile.
  void ReportServerError(const CServerError& error);
  // A call went through: a silence told before is over.
  void ServerAnswered();
  // Whether the server was lost, and what is wrong with it in a few words
  // for a sentence ("the communications server closed the connection", or
  // while it keeps silent "... did not answer in time"); empty while it works.
  bool IsLost() const;
  CString LinkProblem() const;
  // Whether the serial line of a direct link is gone (hung up, failing), and
  // why in a few words for a sentence; empty while it works.
  bool LineGone() const;
  CString LineProblem() const;
  // How many times a loss or a silence was reported in a box.
  int LossReports() const;
  // Between these, on the calling thread, the texts of server errors wait
  // instead of being shown: a caller holds a lock around its call (the
  // sender's mode lock), and a box's loop runs the program's handlers. The
  // end gives the texts that waited; calls nest.
  void HoldReports();
  std::vector<CString> EndHoldingReports();
  // The box of a lost server, or of one that did not answer in time, is
  // handed to this instead of being shown, when it takes it (returns true):
  // the application shows it when the transfers the failure left undone have
  // ended, naming them. Called on the thread that met the failure, under its
  // locks: it must only keep the text (and may post a message).
  void SetFailureHolder(std::function<bool(const CString&)> holder);

 private:
  LONG m_givenClientId GUARDED_BY(m_lock) = 0;
  LONG m_ownClientId GUARDED_BY(m_lock) = 0;
  CVarnet* m_serial = nullptr;  // not owned
  int m_mode GUARDED_BY(m_lock) = kReleased;
  std::shared_ptr<IServerMain> m_main GUARDED_BY(m_lock);
  std::shared_ptr<IServerSender> m_sender GUARDED_BY(m_lock);
  IServerSender* m_threadInterface GUARDED_BY(m_lock) = nullptr;  // not counted
  DWORD m_threadId GUARDED_BY(m_lock) = 0;
  mutable CCriticalSection m_lock;
  // A lost server is reported once, not on every send after it.
  bool m_lossReported GUARDED_BY(m_lock) = false;
  CString m_lossText GUARDED_BY(m_lock);
  bool m_stallReported GUARDED_BY(m_lock) = false;  // told, and no answer since
  CString m_stallText GUARDED_BY(m_lock);
  int m_lossReports GUARDED_BY(m_lock) = 0;
  DWORD m_holdingThread GUARDED_BY(m_lock) = 0;
  int m_holdDepth GUARDED_BY(m_lock) = 0;
  std::vector<CString> m_heldReports GUARDED_BY(m_lock);
  std::function<bool(const CString&)> m_failureHolder GUARDED_BY(m_lock);
};
