// The hourly packet log: every received packet as one line of comma-separated
// text, packed into 7-bit characters and scrambled, in "<name> Log mMMdDDhHH.elg".
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "comm/VarnetRawPacket.h"
#include "platform/base/File.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/base/Time.h"

constexpr int kLogHeaderSize = 7;

class CPacketLog {
 public:
  // Fills the seven header bytes of a new file (H0 = 1, H1..H6 random).
  using HeaderSource = std::function<void(BYTE header[kLogHeaderSize])>;

  CPacketLog();
  ~CPacketLog();
  CPacketLog(const CPacketLog&) = delete;
  CPacketLog& operator=(const CPacketLog&) = delete;

  // The switch and the folder come from the settings (LogToFile, LogFilePath).
  void SetEnabled(bool enabled);
  void SetPath(const CString& folder);
  // The application's name, the first part of every file name.
  void SetProgramName(const CString& name);
  void SetHeaderSource(HeaderSource source);

  // With background writing on, LogPacket only queues the record: a thread of
  // the log's own formats the lines and writes them, so that the receive
  // path never waits for the disk. The files get the same bytes either way.
  // At most kBacklogLimit records wait: past it a record is not logged but
  // counted, and the log says how many it missed in a line of its own, where
  // they would have been.
  void SetBackgroundWriting(bool on);
  static constexpr size_t kBacklogLimit = 16384;
  // Waits until every line logged so far is in its file.
  void Flush();

  // Writes the column header line into the current hour's file. False when
  // logging is on and the file cannot be written: OpenProblem() then says
  // which folder and why, for the user.
  bool Open();
  // Whether the current hour's file could take lines, found without writing
  // anything: for settings changed while the program runs, which begin no new
  // log. False (OpenProblem() then says which folder and why) when logging is
  // on and the file or its folder cannot be written.
  bool CheckFolder();
  CString OpenProblem() const;
  // When lines stop reaching the file (a full disk, a folder gone), what to
  // tell the user: once, naming the folder and the cause, until a line is
  // written again; empty when there is nothing new. The file keeps only whole
  // lines: an append that fails is cut back to where it began.
  CString TakeWriteProblem();
  // Writes one line for a received record, good or bad.
  void LogPacket(const VarnetRawPacket& record);
  // Writes the line that says how many records were lost before they reached
  // the log (the last of them received at last), in their place among the others.
  void CountMissed(unsigned long count, const SYSTEMTIME& last);

  // The file that a call made now would write to.
  CString CurrentFilePath() const;
  // The text of one log line for a record (without scrambling); the delay
  // text is passed in.
  static std::string FormatLine(const VarnetRawPacket& record, const std::string& delay);
  // The eight field texts of that line, unquoted.
  static std::vector<std::string> LineFields(const VarnetRawPacket& record, const std::string& delay);

  // Packs up to 8 characters (7 bits each) into out; returns the number of
  // bytes up to the most significant non-zero one.
  static int Pack7(const char in[8], BYTE out[8]);
  // Unpacks 7 bytes into 8 characters; returns the count up to the last
  // non-zero one.
  static int Unpack7(const BYTE in[7], char out[8]);

  static constexpr BYTE kStepTable[6] = {2, 5, 11, 4, 8, 14};
  static constexpr BYTE kKeyTable[20] = {79,  18,  179, 119, 8,   197, 106, 41, 225, 61,
                                         148, 80,  27,  216, 102, 242, 44,  133, 71, 174};

 private:
  CString PathForNow() const REQUIRES(m_lock);
  bool OpenFile(int* osError) REQUIRES(m_lock);
  // Why a file in the folder of the path cannot be written, for the user.
  static CString WhyNotWritten(const CString& path, int osError, const CString& fallback);
  // After Open or CheckFolder: what the user is told (problem empty when the
  // file can be written), and whether later failures are news.
  bool NoteOpened(const CString& path, const CString& problem) REQUIRES(m_lock);
  // After an open or append of the path; the end the last append reached or meant to reach counts too.
  void NoteWritten(const CString& path, bool written, int osError);
  // Appends a text to the open file in the packed, scrambled form.
  void WriteLine(const std::string& text) REQUIRES(m_lock);
  // Appends several texts as one append each would, with one write.
  void WritePieces(const std::vector<std::string>& pieces, const HeaderSource& headerSource);
  void AppendPieces(const std::vector<std::string>& pieces, const HeaderSource& headerSource);

  // A line waiting for the writer: the record, or the header text, or the
  // count of records that were not logged, and the file it goes to (the one
  // current when it was logged).
  struct PendingLine {
    CString path;
    VarnetRawPacket record;
    const char* text = nullptr;
    unsigned long missed = 0;
  };
  void WriterLoop();
  void Queue(PendingLine&& line);
  // Without background writing: the line goes into its file now.
  void WriteAtOnce(const PendingLine& line) REQUIRES(m_lock);
  void WriteBatch(std::deque<PendingLine>& batch);
  // Formats the line of one record into pieces, advancing the delay's clock.
  void AddLinePieces(const VarnetRawPacket& record, std::vector<std::string>& pieces);
  // The line that stands for records that were not logged, the last of them received at last.
  void AddMissedPieces(unsigned long count, const SYSTEMTIME& last, std::vector<std::string>& pieces);
  void StopWriter();

  mutable CCriticalSection m_lock;
  Mutex m_fileLock;  // the file and the delay's clock, for whichever thread writes
  Mutex m_queueLock;
  CondVar m_queueChanged;
  std::deque<PendingLine> m_queue;
  // The records refused since the writer last took the queue: their count,
  // the last one's receive time and its file.
  PendingLine m_missed;
  bool m_batchInHand = false;
  bool m_writerWaiting = false;
  bool m_stopWriter = false;
  bool m_background GUARDED_BY(m_lock) = false;
  std::thread m_writer;
  bool m_enabled GUARDED_BY(m_lock) = false;
  CString m_folder GUARDED_BY(m_lock);
  CString m_programName GUARDED_BY(m_lock) = "Kestrune";
  CFile m_file;
  ULONGLONG m_appendEnd = 0;  // where the last append ended or would have ended
  SYSTEMTIME m_previous;
  bool m_hasPrevious = false;
  HeaderSource m_headerSource GUARDED_BY(m_lock);
  // The last file name made, and what it was made from.
  mutable CString m_path GUARDED_BY(m_lock);
  mutable std::tuple<int, int, int, int> m_pathHour GUARDED_BY(m_lock){-1, -1, -1, -1};
  mutable CString m_pathFolder GUARDED_BY(m_lock);
  mutable CString m_pathProgram GUARDED_BY(m_lock);
  CString m_openProblem GUARDED_BY(m_lock);
  Mutex m_problemLock;
  bool m_failing GUARDED_BY(m_problemLock) = false;  // since the last line that was written
  CString m_failedPath GUARDED_BY(m_problemLock);
  ULONGLONG m_failedEnd GUARDED_BY(m_problemLock) = 0;
  CString m_writeProblem GUARDED_BY(m_problemLock);
};

// The delay between two receive times of one day; 0 when the previous one is
// later (a packet after midnight).
SYSTEMTIME TimeBetween(const SYSTEMTIME& current, const SYSTEMTIME& previous);
