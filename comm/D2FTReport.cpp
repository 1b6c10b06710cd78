/*
 * Numbers events and appends each as a comma-separated line to the file whose path was set. Log
 * takes the next number and the UTC time, formats the line and passes it to WriteLine, which opens
 * and closes the file for that one line. A failure is kept as a problem text that TakeProblem
 * hands out once, and further losses stay silent until a write succeeds.
 */
#include "comm/D2FTReport.h"

#include <cstring>

#include "platform/base/File.h"
#include "platform/base/Time.h"

void CD2FTReport::SetFileName(const char* path) {
  m_path = path ? CString(path) : CString();
  if (m_path.GetLength() > kMaxPath) {
    // A cut path names another file: nothing is written, and the user is told.
    m_problem.Format(
        "The firmware report path \"%s\" is longer than the %d characters a report path can have. "
        "Its lines are not written.",
        m_path.GetString(), kMaxPath);
    m_path.Empty();
  }
  // Needs both a kept path and a pending start, so a null or refused path leaves the startup line
  // for a later one.
  if (!m_path.IsEmpty() && m_startupPending) {
    Log("**Report Startup**", 0, 0, 0, 0, 0);
    m_startupPending = false;
  }
}

void CD2FTReport::Log(const char* text, int deviceCode, int boxMin, int boxMax, int version, unsigned build) {
  int number = m_lineNumber++;
  SYSTEMTIME t{};
  GetSystemTime(&t);
  CString line;
  line.Format("%d,%d/%d/%d,%d:%d:%d.%03d,%s,%d,%d,%d,%d,%u", number, t.wDay, t.wMonth, t.wYear, t.wHour,
              t.wMinute, t.wSecond, t.wMilliseconds, text ? text : "", deviceCode, boxMin, boxMax, version,
              build);
  WriteLine(line);
}

void CD2FTReport::WriteLine(const char* text) {
  if (m_path.IsEmpty() || !text || !*text) return;
  // Lost lines keep their numbers.
  CString why;
  if (IsFileReadOnly(m_path)) {
    why = "the file is read-only";
  } else {
    // Opened by the platform's file, which refuses a pipe, a device or a
    // folder before it could wait on it.
    CFile file;
    CFileException error;
    // modeNoTruncate keeps the earlier lines; modeCreate alone would empty an existing file.
    if (!file.Open(m_path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate, &error)) {
      why = error.m_strReason.IsEmpty() ? DescribeFileError(error.m_lOsError, m_path) : error.m_strReason;
    } else {
      try {
        file.SeekToEnd();
        file.Write(text, static_cast<UINT>(std::strlen(text)));
        file.Write("\n", 1);
        file.Close();
      } catch (const CFileException& e) {
        why = DescribeFileError(e.m_lOsError, m_path);
      }
    }
  }
  if (why.IsEmpty()) {
    // A line that went in rearms the telling: the next failure sets a problem again.
    m_failing = false;
    return;
  }
  if (m_failing) return;
  m_failing = true;
  m_problem.Format("The firmware report cannot be written to \"%s\": %s. Its lines are lost until it can be.",
                   m_path.GetString(), why.GetString());
}

CString CD2FTReport::TakeProblem() {
  CString problem = m_problem;
  m_problem.Empty();
  return problem;
}
