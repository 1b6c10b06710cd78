/*
 * Cuts a path into drive, directory, name and extension from left to right, each part starting
 * where the one before it ended; a null path counts as empty text.
 */
#include "devicecfg/ui/PathParts.h"

#include <cctype>
#include <string>

void CPathParts::Split(const char* path) {
  const std::string whole = path ? path : "";
  m_strPath = whole.c_str();
  size_t start = 0;
  m_strDrive.Empty();
  if (whole.size() >= 2 && whole[1] == ':' && std::isalpha(static_cast<unsigned char>(whole[0]))) {
    m_strDrive = whole.substr(0, 2).c_str();
    start = 2;
  }
  const size_t slash = whole.find_last_of("/\\");
  size_t nameStart = start;
  if (slash != std::string::npos && slash >= start) {
    m_strDirectory = whole.substr(start, slash + 1 - start).c_str();
    nameStart = slash + 1;
  } else {
    m_strDirectory.Empty();
  }
  const std::string file = whole.substr(nameStart);
  // Only the part after the last separator is searched, so "C:\a.b\file" has no extension; the
  // last dot wins, so "x.tar.gz" splits into "x.tar" and ".gz".
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) {
    m_strName = file.c_str();
    m_strExtension.Empty();
  } else {
    m_strName = file.substr(0, dot).c_str();
    m_strExtension = file.substr(dot).c_str();
  }
}
