// The desktop's file-type registration for the user: a shared-mime-info
// package that names the type of a document's files, and a desktop entry
// that opens such a file with this program, both under the user's data
// folder. A file manager then opens a double-clicked document here.
#pragma once

#include <string>
#include <vector>

struct DesktopFileType {
  std::string appId;     // names both files: "<appId>.xml" and "<appId>.desktop"
  std::string appName;   // the entry's Name
  std::string program;   // absolute path of the program, as the file system's bytes
  std::string mimeType;  // "application/x-..."
  std::string comment;   // the type's description
  std::string glob;      // "*.ext"
};

struct DesktopRegistrationResult {
  bool mimeWritten = false;
  bool entryWritten = false;
  // Both files hold this registration now (written or already so).
  bool complete = false;
  // The cache tools started (detached), by name.
  std::vector<std::string> refreshStarted;
  // Why a file could not be written; empty when nothing failed.
  std::string problem;
};

// "$XDG_DATA_HOME", else "$HOME/.local/share"; empty when neither is usable.
std::string DesktopDataHome();
// The absolute path of the running program; empty when it cannot be told.
std::string RunningProgramPath();

// One argument of a desktop entry's Exec value, quoted as desktop entries
// quote, with the string escapes of the entry file applied on top.
std::string DesktopExecArgument(const std::string& argument);
std::string DesktopEntryText(const DesktopFileType& type);
std::string MimePackageText(const DesktopFileType& type);

// Writes "<dataHome>/mime/packages/<appId>.xml" and
// "<dataHome>/applications/<appId>.desktop" where missing or different, each
// whole or not at all, and then starts the desktop's cache tools (when they
// are installed) for what was written, without waiting for them.
DesktopRegistrationResult RegisterDesktopFileType(const DesktopFileType& type, const std::string& dataHome);
