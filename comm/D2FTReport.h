// The transfer and firmware report: one numbered comma-separated line per
// event, appended to the file the range update names. Until a path is set
// the events are numbered but nothing is written. A file that cannot take a
// line (read-only, even for root, or not to be opened or written) loses it,
// and the user is to be told once, until a line goes in again.
#pragma once

#include "platform/base/String.h"

class CD2FTReport {
 public:
  static constexpr int kMaxPath = 512;

  CD2FTReport() = default;
  virtual ~CD2FTReport() = default;

  // A path of more than 512 characters is not kept (nothing is written) and
  // is told as the problem; the first path kept in a run logs the startup line.
  void SetFileName(const char* path);
  const CString& GetFileName() const { return m_path; }
  void Log(const char* text, int deviceCode, int boxMin, int boxMax, int version, unsigned build);
  // Appends text and a line feed; nothing without a path or text.
  void WriteLine(const char* text);
  // Why the report lost lines, naming the file and the cause, once; empty when nothing new went wrong.
  CString TakeProblem();

  void SetLineNumber(int number) { m_lineNumber = number; }
  int GetLineNumber() const { return m_lineNumber; }

 private:
  bool m_startupPending = true;
  int m_lineNumber = 1;
  CString m_path;
  CString m_problem;        // not taken yet
  bool m_failing = false;   // the last line was lost (its problem was told)
};
