/*
 * Builds the two registration files as text, puts them under the user's data folder and starts the
 * desktop's cache tools. RegisterDesktopFileType drives it: it checks its input, has each text
 * compared with the file on disk and replaced only if different, and calls Refresh just for what
 * was written. A repeated call with the same input and untouched files therefore writes nothing
 * and starts no tool. Failures come back as text in the result, not as exceptions of this code.
 */
#include "platform/base/DesktopRegistration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Strict decoding: stray continuation bytes, cut sequences, overlong forms, surrogates and codes
// above 0x10FFFF all fail. Empty text passes.
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    unsigned long code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      more = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence is at i + more and must lie inside the text; a lone 0xC3 at
    // the end fails here.
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // The least code that needs each number of continuation bytes. 0xC0 0xAF decodes to 0x2F with
    // one such byte, below 0x80, so it is refused as overlong.
    static constexpr unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// The string escapes of an entry file's values.
std::string EscapeEntryValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Quotes are escaped too, because the results also go into attribute values. Working character by
// character keeps the ampersands it adds from being escaped again.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The error number is passed in because calls made in between, such as unlink, may change errno.
std::string ErrorText(const char* what, const std::string& path, int error) {
  return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

// Each missing folder of the path, made for the user alone, as the data folder is.
bool MakeFolders(const std::string& path, std::string* problem) {
  // Starting at 1 keeps the root slash from giving an empty part: "/a/b" tries "/a", then "/a/b".
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end != path.size() && path[end] != '/') continue;
    const std::string part = path.substr(0, end);
    struct stat st {};
    if (stat(part.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      *problem = ErrorText("Could not make the folder", part, ENOTDIR);
      return false;
    }
    // EEXIST is no failure: another process may have made the folder since the stat.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *problem = ErrorText("Could not make the folder", part, errno);
      return false;
    }
  }
  return true;
}

// A file that cannot be opened or read counts as different, so the caller goes on to write it.
bool HoldsExactly(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string read;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    read.append(buffer, static_cast<size_t>(n));
    // A file longer than the content differs whatever follows.
    if (read.size() > content.size()) break;
  }
  close(fd);
  return ok && read == content;
}

// The content under the name, whole or not at all: written beside it and renamed over it.
bool WriteIfDifferent(const std::string& folder, const std::string& name, const std::string& content, bool* written,
                      std::string* problem) {
  const std::string path = folder + "/" + name;
  // written stays false here, which later keeps the cache tool from being started.
  if (HoldsExactly(path, content)) return true;
  if (!MakeFolders(folder, problem)) return false;
  // In the target's own folder, so the rename stays within one file system and replaces the old
  // file in one step. mkostemp fills in the X's in place, so temp then holds the real name.
  std::string temp = folder + "/." + name + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *problem = ErrorText("Could not write into", folder, errno);
    return false;
  }
  size_t done = 0;
  int error = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // mkostemp makes the file with mode 0600; this lets others read it.
  if (error == 0 && fchmod(fd, 0644) != 0) error = errno;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (error == 0 && fsync(fd) != 0) error = errno;
  // Closed whatever happened before; the first error is the one kept for the message.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    *problem = ErrorText("Could not write", path, error);
    return false;
  }
  *written = true;
  return true;
}

// The tool's path in $PATH; empty when it is not installed.
std::string FindTool(const char* name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    // Empty and relative entries are skipped, so the tool found does not depend on the current
    // folder.
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = folder + "/" + name;
      struct stat st {};
      // The regular-file test is needed because folders can pass the X_OK test as well.
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Runs the tool in a grandchild that nobody waits for: the child in between
// ends at once and is reaped here, so the grandchild belongs to the system's
// reaper and start-up goes on while it works.
bool StartDetached(const std::string& tool, const std::string& argument) {
  // The argument strings and argv are made before the fork, so the children need not allocate
  // memory, which could hang if another thread held the allocator's lock.
  std::string arg0 = tool;
  std::string arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    // In a session of its own the tool gets no Ctrl-C or hangup from the program's terminal.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      // Nothing of the program's (ports, sockets) stays open in the tool.
      close_range(3, ~0U, 0);
      // Blocked and ignored signals are inherited through execv, so the tool gets an empty mask
      // and the default SIGPIPE.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      execv(argv[0], argv);
      // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, which
      // would write their text twice.
      _exit(127);
    }
    // The status tells only whether the second fork worked, so true from StartDetached means
    // started, not that the tool ran or succeeded.
    _exit(grandchild < 0 ? 1 : 0);
  }
  close(null);
  if (child < 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A tool that is missing or does not start is left out of refreshStarted and sets no problem.
void Refresh(const char* toolName, const std::string& folder, DesktopRegistrationResult* result) {
  const std::string tool = FindTool(toolName);
  if (!tool.empty() && StartDetached(tool, folder)) result->refreshStarted.emplace_back(toolName);
}

}  // namespace

std::string DesktopDataHome() {
  // A relative value is passed over, and HOME is tried instead.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    std::string path = home;
    // "/home/u/" gives "/home/u/.local/share", and a HOME of "/" gives "/.local/share" without a
    // double slash.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return (path == "/" ? std::string() : path) + "/.local/share";
  }
  return {};
}

std::string RunningProgramPath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a result that fills the whole buffer is taken
  // as cut and refused.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  return path[0] == '/' ? path : std::string();
}

std::string DesktopExecArgument(const std::string& argument) {
  // Quoted whole, whatever it holds; inside the quotes these four take a backslash.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A percent sign is a field code unless doubled.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The second layer doubles the backslashes of the first: a$b becomes "a\$b" in quotes, then
  // "a\\$b" in the file. A reader undoes the layers in reverse order.
  return EscapeEntryValue(quoted);
}

// The %f stays outside the quoted program path and its percent sign is not doubled, so the desktop
// replaces it with the opened file.
std::string DesktopEntryText(const DesktopFileType& type) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + EscapeEntryValue(type.appName) + "\n"
         "Exec=" + DesktopExecArgument(type.program) + " %f\n"
         "MimeType=" + EscapeEntryValue(type.mimeType) + ";\n"
         "Terminal=false\n"
         "Categories=Utility;\n";
}

std::string MimePackageText(const DesktopFileType& type) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + EscapeXml(type.mimeType) + "\">\n"
         "    <comment>" + EscapeXml(type.comment) + "</comment>\n"
         "    <glob pattern=\"" + EscapeXml(type.glob) + "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

DesktopRegistrationResult RegisterDesktopFileType(const DesktopFileType& type, const std::string& dataHome) {
  DesktopRegistrationResult result;
  // Input is checked before anything is written, so a refusal leaves the disk untouched.
  if (dataHome.empty() || dataHome[0] != '/') {
    result.problem = "There is no data folder for the user.";
    return result;
  }
  // Both files are UTF-8 text: a program path that is not cannot be named in them.
  if (type.program.empty() || type.program[0] != '/' || !IsUtf8(type.program)) {
    result.problem = "The program's path cannot be named in a desktop entry: \"" + type.program + "\"";
    return result;
  }
  const std::string mime = dataHome + "/mime";
  const std::string applications = dataHome + "/applications";
  const bool mimeDone = WriteIfDifferent(mime + "/packages", type.appId + ".xml", MimePackageText(type),
                                         &result.mimeWritten, &result.problem);
  // The entry is tried even if the package failed. Its problem is kept apart so that the first one
  // is reported when both fail.
  std::string entryProblem;
  const bool entryDone = WriteIfDifferent(applications, type.appId + ".desktop", DesktopEntryText(type),
                                          &result.entryWritten, &entryProblem);
  if (result.problem.empty()) result.problem = entryProblem;
  result.complete = mimeDone && entryDone;
  // The tool gets the mime folder itself, not the packages folder below it that holds the file.
  if (result.mimeWritten) Refresh("update-mime-database", mime, &result);
  if (result.entryWritten) Refresh("update-desktop-database", applications, &result);
  return result;
}
