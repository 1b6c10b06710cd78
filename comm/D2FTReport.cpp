#include "comm/D2FTReport.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Time.h"

void CD2FTReport::SetFileName(const char* path) {
  m_path = path ? CString(path, static_cast<int>(strnlen(path, kMaxPath))) : CString();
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
  std::FILE* file = std::fopen(m_path, "ab");
  if (!file) return;  // the line is lost; its number stays used
  std::fwrite(text, 1, std::strlen(text), file);
  std::fputc('\n', file);
  std::fclose(file);
}
