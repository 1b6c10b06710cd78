#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "tests/support/TempDir.h"

TEST(CFile, WritesReadsAndSeeks) {
  TempDir dir;
  CString path = dir.File("a.bin");
  {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    f.Write("hello world", 11);
  }
  CFile f(path, CFile::modeRead);
  EXPECT_EQ(f.GetLength(), 11u);
  f.Seek(6, CFile::begin);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  EXPECT_EQ(f.GetFileName(), "a.bin");
}

TEST(CFile, ErrorsSayWhichFileAndWhy) {
  TempDir dir;
  CFile f;
  CFileException e;
  CString missing = dir.File("missing.qnp");
  EXPECT_FALSE(f.Open(missing, CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_NE(e.GetErrorMessage().Find("missing.qnp"), -1) << e.GetErrorMessage().GetString();
  EXPECT_NE(e.GetErrorMessage().Find("the file does not exist"), -1) << e.GetErrorMessage().GetString();
  EXPECT_THROW(CFile(missing, CFile::modeRead), CFileException);

  EXPECT_FALSE(f.Open(dir.Path(), CFile::modeRead, &e));  // a folder is not a file
  EXPECT_EQ(e.m_cause, CFileException::accessDenied);
}

TEST(CFile, ExclusiveUseIsRefusedWhileHeldAndNothingIsTruncated) {
  TempDir dir;
  CString path = dir.File("port.lock");
  TempDir::WriteBytes(path, {1, 2, 3});
  CFile first(path, CFile::modeReadWrite | CFile::shareExclusive);
  CFile second;
  CFileException e;
  EXPECT_FALSE(second.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &e));
  EXPECT_EQ(e.m_cause, CFileException::lockViolation);
  EXPECT_EQ(TempDir::ReadBytes(path).size(), 3u);
  first.Close();
  EXPECT_TRUE(second.Open(path, CFile::modeRead | CFile::shareExclusive, &e));
}

TEST(CStdioFile, TextModeWritesCrLfAndReadsEitherLineEnd) {
  TempDir dir;
  CString path = dir.File("t.csv");
  {
    CStdioFile f(path, CFile::modeCreate | CFile::modeWrite);
    f.WriteString("one,two\nthree\n");
  }
  std::vector<BYTE> bytes = TempDir::ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one,two\r\nthree\r\n");

  TempDir::WriteBytes(path, {'a', '\r', '\n', 'b', '\n', 'c'});
  CStdioFile f(path, CFile::modeRead);
  CString line;
  std::vector<std::string> lines;
  while (f.ReadString(line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CAtomicFile, OldFileStaysWholeUntilCommit) {
  TempDir dir;
  CString path = dir.File("project.qnp");
  TempDir::WriteBytes(path, {'o', 'l', 'd'});
  chmod(path.GetString(), 0600);
  {
    CAtomicFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeWrite));
    f.Write("new!", 4);
    EXPECT_EQ(TempDir::ReadBytes(path).size(), 3u);
    // Destroyed without commit: the new data is thrown away.
  }
  EXPECT_EQ(TempDir::ReadBytes(path).size(), 3u);
  {
    CAtomicFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeWrite));
    f.Write("new!", 4);
    f.Commit();
  }
  EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'n', 'e', 'w', '!'}));
  struct stat st {};
  stat(path.GetString(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the target is left in the folder.
  CFile probe;
  EXPECT_FALSE(CFile::Exists(path + ".tmp"));
}

// A save killed before its rename leaves its temporary file; the next
// successful save of the same file removes those, and nothing else.
TEST(CAtomicFile, NextSaveRemovesTemporariesOfKilledSaves) {
  TempDir dir;
  const CString path = dir.File("project.qnp");
  TempDir::WriteBytes(path, {'o', 'l', 'd'});
  for (int i = 0; i < 3; ++i) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CAtomicFile f;
      if (!f.Open(path, CFile::modeWrite)) _exit(1);
      f.Write("half", 4);
      _exit(0);  // killed halfway: no commit, no destructor
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto names = [&dir] {
    std::set<std::string> found;
    DIR* d = opendir(dir.Path().GetString());
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') found.insert(e->d_name);
    closedir(d);
    return found;
  };
  ASSERT_EQ(names().size(), 4u) << "three temporaries beside the project";
  // Files of the user's that look alike, and temporaries of another file, stay.
  const std::vector<std::string> kept = {
      "project.qnp.backup",        "project.qnp.ABC123",          "project.qnp.ABC12.kestrune-tmp",
      "project.qnp.ABC1234.kestrune-tmp", "project.qnp.AB-123.kestrune-tmp", "project.qnp.ABC123.kestrune-tmp.txt",
      "other.qnp.ABC123.kestrune-tmp", "xproject.qnp.ABC123.kestrune-tmp"};
  for (const std::string& name : kept) TempDir::WriteBytes(dir.File(name.c_str()), {'u'});
  // A directory of the pattern is not ours either.
  ASSERT_EQ(mkdir(dir.File("project.qnp.DIR123.kestrune-tmp").GetString(), 0755), 0);
  // Nor is a temporary that a save still running holds.
  CAtomicFile running;
  ASSERT_TRUE(running.Open(path, CFile::modeWrite));
  {
    CAtomicFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeWrite));
    f.Write("new!", 4);
    f.Commit();
  }
  EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'n', 'e', 'w', '!'}));
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("project.qnp");
  expected.insert("project.qnp.DIR123.kestrune-tmp");
  std::set<std::string> left = names();
  for (const std::string& name : expected) EXPECT_EQ(left.count(name), 1u) << name;
  EXPECT_EQ(left.size(), expected.size() + 1) << "only the running save's temporary besides";
  running.Abort();
  EXPECT_EQ(names(), expected);
}

namespace {

// The names in a folder, without "." and "..".
std::set<std::string> NamesIn(const CString& folder) {
  std::set<std::string> found;
  DIR* d = opendir(folder.GetString());
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") found.insert(e->d_name);
  closedir(d);
  return found;
}

// Runs body in kWriters child processes at once; each child's exit status.
template <typename Body>
std::vector<int> InChildren(int writers, Body body) {
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    pid_t child = fork();
    if (child == 0) _exit(body(w));
    children.push_back(child);
  }
  std::vector<int> results;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    results.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return results;
}

}  // namespace

// Several programs saving one file at the same moment: every save succeeds
// (none finds its temporary taken by another's sweep), the file is always one
// save's whole content, and no temporary is left.
TEST(CAtomicFile, SavesOfOneFileAtTheSameMomentAllSucceed) {
  TempDir dir;
  const CString path = dir.File("project.qnp");
  TempDir::WriteBytes(path, std::vector<BYTE>(4096, 'o'));
  constexpr int kWriters = 4;
  constexpr int kRounds = 300;
  const std::vector<int> results = InChildren(kWriters, [&path](int writer) {
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<BYTE> data(4096 + round, static_cast<BYTE>('a' + writer));
      try {
        CAtomicFile f;
        CFileException e;
        if (!f.Open(path, CFile::modeWrite, &e)) throw e;
        f.Write(data.data(), static_cast<UINT>(data.size()));
        f.Commit();
      } catch (const CFileException& e) {
        std::fprintf(stderr, "writer %d, save %d: %s\n", writer, round, e.GetErrorMessage().GetString());
        return 1;
      }
    }
    return 0;
  });
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(results[w], 0) << "writer " << w;
  const std::vector<BYTE> bytes = TempDir::ReadBytes(path);
  ASSERT_GE(bytes.size(), 4096u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), bytes[0]), static_cast<long>(bytes.size())) << "one save, whole";
  EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"project.qnp"});
}

// Saves that each add a line to what they read, and commit only while the
// file is still the one they read (else read again): no line is lost.
TEST(CAtomicFile, SavesThatCommitIfUnchangedLoseNoOtherSave) {
  TempDir dir;
  const CString path = dir.File("project.qnp");
  TempDir::WriteBytes(path, {});
  constexpr int kWriters = 3;
  constexpr int kLines = 60;
  const std::vector<int> results = InChildren(kWriters, [&path](int writer) {
    for (int line = 0; line < kLines; ++line) {
      for (;;) {
        try {
          CFile in(path, CFile::modeRead);
          const FileIdentity read = FileIdentity::OfDescriptor(in.GetDescriptor());
          std::vector<BYTE> data(static_cast<size_t>(in.GetLength()));
          in.Read(data.data(), static_cast<UINT>(data.size()));
          in.Close();
          const std::string add = std::to_string(writer) + ":" + std::to_string(line) + "\n";
          data.insert(data.end(), add.begin(), add.end());
          CAtomicFile f;
          if (!f.Open(path, CFile::modeWrite)) return 2;
          f.Write(data.data(), static_cast<UINT>(data.size()));
          if (f.CommitIfUnchanged(read)) break;
        } catch (const CFileException& e) {
          std::fprintf(stderr, "writer %d: %s\n", writer, e.GetErrorMessage().GetString());
          return 1;
        }
      }
    }
    return 0;
  });
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(results[w], 0) << "writer " << w;
  const std::vector<BYTE> bytes = TempDir::ReadBytes(path);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), kWriters * kLines);
}

// What another program may have done to the file since it was read, and
// whether a save that expects the file it read replaces it.
TEST(CAtomicFile, CommitIfUnchangedReplacesOnlyTheFileItRead) {
  struct Case {
    const char* what;
    void (*change)(const CString& path);
    bool replaced;
  };
  const Case cases[] = {
      {"nothing", [](const CString&) {}, true},
      {"saved anew", [](const CString& p) { TempDir::WriteBytes(p + ".other", {'x'}); rename(p + ".other", p); }, false},
      {"written in place, longer",
       [](const CString& p) {
         FILE* f = std::fopen(p, "ab");
         std::fputc('+', f);
         std::fclose(f);
       },
       false},
      {"written in place, same size, later",
       [](const CString& p) {
         struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
         clock_gettime(CLOCK_REALTIME, &times[1]);
         times[1].tv_sec += 5;
         utimensat(AT_FDCWD, p, times, 0);
       },
       false},
      {"removed", [](const CString& p) { unlink(p); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const CString path = dir.File("project.qnp");
    TempDir::WriteBytes(path, {'o', 'l', 'd'});
    const FileIdentity read = FileIdentity::OfPath(path);
    CAtomicFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeWrite));
    f.Write("new!", 4);
    c.change(path);
    const std::vector<BYTE> before = CFile::Exists(path) ? TempDir::ReadBytes(path) : std::vector<BYTE>{};
    ASSERT_EQ(f.CommitIfUnchanged(read), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'n', 'e', 'w', '!'}));
      EXPECT_EQ(f.Committed(), FileIdentity::OfPath(path));
      continue;
    }
    EXPECT_EQ(TempDir::ReadBytes(path), before) << "the other program's file stays";
    EXPECT_EQ(NamesIn(dir.Path()).size(), 2u) << "the temporary waits for the caller's decision";
    f.Commit();  // replaced anyway, as the user chose
    EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'n', 'e', 'w', '!'}));
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"project.qnp"});
  }
}

// A file without write permission is never replaced, whoever saves (root
// could write it, and a rename ignores it anyway); the others are.
TEST(CAtomicFile, ReadOnlyFilesAreNeverReplaced) {
  const struct {
    mode_t mode;
    bool replaced;
  } cases[] = {{0444, false}, {0400, false}, {0555, false}, {0000, false},
               {0644, true},  {0600, true},  {0660, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    const CString path = dir.File("project.qnp");
    TempDir::WriteBytes(path, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(path, c.mode), 0);
    struct stat before {};
    stat(path, &before);
    CAtomicFile f;
    CFileException e;
    const bool opened = f.Open(path, CFile::modeWrite, &e);
    EXPECT_EQ(IsFileReadOnly(path), !c.replaced);
    if (opened) {
      f.Write("new!", 4);
      f.Commit();
    }
    struct stat after {};
    stat(path, &after);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << "the file keeps its permissions";
    if (c.replaced) {
      EXPECT_TRUE(opened);
      EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'n', 'e', 'w', '!'}));
      continue;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(e.GetErrorMessage(), "Cannot write \"" + path + "\": the file is read-only.");
    EXPECT_EQ(after.st_ino, before.st_ino);
    chmod(path, 0644);
    EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'o', 'l', 'd'}));
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"project.qnp"});
  }
}

// Writers that append or write in place (the packet log, reports) do not
// write a file nobody may write either, root included; reading it still works.
TEST(CFile, ReadOnlyFilesAreNotOpenedForWriting) {
  const struct {
    UINT flags;
    bool opens;
  } cases[] = {{CFile::modeRead, true},
               {CFile::modeWrite, false},
               {CFile::modeReadWrite, false},
               {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, false},
               {CFile::modeCreate | CFile::modeWrite, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TempDir dir;
    const CString path = dir.File("report.txt");
    TempDir::WriteBytes(path, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(path, 0444), 0);
    CFile f;
    CFileException e;
    EXPECT_EQ(f.Open(path, c.flags, &e), c.opens);
    if (f.IsOpen()) f.Close();
    if (!c.opens) { EXPECT_EQ(e.m_lOsError, EACCES); }
    EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'o', 'l', 'd'}));
  }
}

// A failure while the new content is written (here a file-size limit, as a
// full disk would fail it) names the file being saved, not its temporary.
TEST(CAtomicFile, ErrorsNameTheFileBeingSavedNotItsTemporary) {
  TempDir dir;
  const CString path = dir.File("project.qnp");
  TempDir::WriteBytes(path, {'o', 'l', 'd'});
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CString message;
  {
    CAtomicFile f;
    if (f.Open(path, CFile::modeWrite)) {
      const std::vector<BYTE> data(64 * 1024, 'n');
      try {
        f.Write(data.data(), static_cast<UINT>(data.size()));
        f.Commit();
      } catch (const CFileException& e) {
        message = e.GetErrorMessage();
      }
    }
  }
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(message, "Cannot write \"" + path + "\": File too large.");
  EXPECT_EQ(TempDir::ReadBytes(path), (std::vector<BYTE>{'o', 'l', 'd'}));
  EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"project.qnp"});
}

TEST(Paths, JoinFolderAndName) {
  EXPECT_EQ(PathJoin("/a/b", "c.txt"), "/a/b/c.txt");
  EXPECT_EQ(PathJoin("/a/b/", "c.txt"), "/a/b/c.txt");
  EXPECT_EQ(PathFolder("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(PathFolder("/c.txt"), "/");
  EXPECT_EQ(PathFileName("/a/b/c.txt"), "c.txt");
  TempDir dir;
  EXPECT_TRUE(MakeDirectories(dir.File("x/y/z")));
  EXPECT_TRUE(CFile::Exists(dir.File("x/y/z")));
}

// Each failure is told with its true cause, whichever path led to it: the
// file or a folder on its way missing, a file standing where a folder should,
// a file without write permission, a read-only file system.
TEST(FileErrors, EachCauseIsToldAsItIs) {
  TempDir dir;
  const CString file = dir.File("plain.txt");
  TempDir::WriteBytes(file, {'x'});
  const CString locked = dir.File("locked.txt");
  TempDir::WriteBytes(locked, {'x'});
  ASSERT_EQ(chmod(locked, 0444), 0);
  const struct {
    const char* what;
    CString path;
    UINT mode;
    CString told;
  } cases[] = {
      {"a missing file", dir.File("missing.qnp"), CFile::modeRead, "the file does not exist"},
      {"a file in a missing folder", dir.File("gone/a.qnp"), CFile::modeRead, "the folder does not exist"},
      {"a new file in a missing folder", dir.File("gone/a.qnp"), CFile::modeCreate | CFile::modeWrite,
       "the folder does not exist"},
      {"a file where a folder should be", PathJoin(file, "a.qnp"), CFile::modeRead,
       "\"" + file + "\" is not a folder"},
      {"a file without write permission", locked, CFile::modeWrite, "the file is read-only"},
      {"a folder", dir.Path(), CFile::modeRead, "it is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFile f;
    CFileException e;
    ASSERT_FALSE(f.Open(c.path, c.mode, &e));
    EXPECT_EQ(e.GetErrorMessage(), "Cannot open \"" + c.path + "\": " + c.told + ".");
  }
  // A save in a missing folder says the same.
  CAtomicFile save;
  CFileException e;
  ASSERT_FALSE(save.Open(dir.File("gone/a.qnp"), CFile::modeWrite, &e));
  EXPECT_EQ(e.GetErrorMessage(), "Cannot write \"" + dir.File("gone/a.qnp") + "\": the folder does not exist.");
  // Causes that a test cannot bring about, from the system's own numbers.
  EXPECT_EQ(DescribeFileError(EROFS, file), "the file system is read-only");
  EXPECT_EQ(DescribeFileError(EROFS, locked), "the file system is read-only") << "not the file's doing";
  EXPECT_EQ(DescribeFileError(ENOSPC, file), "the disk is full");
  EXPECT_EQ(DescribeFileError(EACCES, file), "permission is denied");
}

TEST(FileErrors, AFolderThatCannotBeUsedSaysWhy) {
  TempDir dir;
  const CString file = dir.File("plain.txt");
  TempDir::WriteBytes(file, {'x'});
  const struct {
    const char* what;
    CString folder;
    CString told;
  } cases[] = {
      {"a writable folder", dir.Path(), ""},
      {"a missing folder that can be made", dir.File("new/deeper"), "the folder does not exist"},
      {"a file", file, "it is not a folder"},
      {"a missing folder under a file", PathJoin(file, "logs"),
       "the folder cannot be created: \"" + file + "\" is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DescribeFolderProblem(c.folder), c.told);
  }
  // Folders nobody may write (root may, so only others see these rows).
  if (geteuid() != 0) {
    const CString fixed = dir.File("fixed");
    ASSERT_EQ(mkdir(fixed, 0555), 0);
    EXPECT_EQ(DescribeFolderProblem(fixed), "the folder is read-only");
    EXPECT_EQ(DescribeFolderProblem(PathJoin(fixed, "logs")),
              "the folder does not exist and cannot be created in \"" + fixed + "\": the folder is read-only");
  }
}

// A named pipe, a device or a folder is refused at once, naming what it is:
// opening a pipe for reading would otherwise wait until something writes to it.
TEST(CFile, WhatIsNotAPlainFileIsRefusedBeforeItCanBlock) {
  TempDir dir;
  const CString pipe = dir.File("pipe.qnp");
  ASSERT_EQ(mkfifo(pipe, 0644), 0);
  const struct {
    CString path;
    UINT mode;
    const char* told;
  } cases[] = {
      {pipe, CFile::modeRead, "it is a named pipe, not a file"},
      {pipe, CFile::modeRead | CFile::shareDenyNone, "it is a named pipe, not a file"},
      {pipe, CFile::modeWrite, "it is a named pipe, not a file"},
      {"/dev/null", CFile::modeRead, "it is a device, not a file"},
      {"/dev/zero", CFile::modeRead, "it is a device, not a file"},
      {dir.Path(), CFile::modeRead, "it is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.GetString());
    CFile f;
    CFileException e;
    ASSERT_FALSE(f.Open(c.path, c.mode, &e));
    EXPECT_EQ(e.GetErrorMessage(), "Cannot open \"" + c.path + "\": " + c.told + ".");
    EXPECT_EQ(WhyNotAFile(c.path), c.told);
    try {
      CFile::ReadAll(c.path);
      ADD_FAILURE() << "read";
    } catch (const CFileException& thrown) {
      EXPECT_EQ(thrown.GetErrorMessage(), e.GetErrorMessage());
    }
  }
  EXPECT_EQ(WhyNotAFile(dir.File("missing")), "");
}

// A path is the user's text: it names the file whose name the file system
// holds in UTF-8.
TEST(Paths, APathIsTheUsersTextAndTheFileSystemNamesItInUtf8) {
  TempDir dir;
  const CString folder = dir.File("B\xFChne S\xFC" "d \xF1");  // "Bühne Süd ñ"
  const CString path = PathJoin(folder, "projekt \xE4 \xF6.qnp");
  ASSERT_TRUE(MakeDirectories(folder));
  {
    CAtomicFile save;
    ASSERT_TRUE(save.Open(path, CFile::modeWrite));
    save.Write("kept", 4);
    save.Commit();
  }
  // On disk: the names in UTF-8, and nothing else beside the file.
  std::set<std::string> names;
  for (const std::string& where : {dir.Path().str(), SystemPath(folder)}) {
    DIR* d = opendir(where.c_str());
    ASSERT_NE(d, nullptr) << where;
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  EXPECT_EQ(names, (std::set<std::string>{"B\u00fchne S\u00fcd \u00f1", "projekt \u00e4 \u00f6.qnp"}));
  EXPECT_TRUE(CFile::Exists(path));
  EXPECT_EQ(CFile::ReadAll(path), (std::vector<BYTE>{'k', 'e', 'p', 't'}));
  EXPECT_EQ(PathFromSystem(SystemPath(path)), path);
}

// Whatever a name on disk holds, the path the program takes from the system
// names that file again, shows the name as the system does, and what the
// program saves under it lands on it; a name in Windows-1252 letters keeps
// the bytes older builds kept.
TEST(Paths, AnyNameTheFileSystemHoldsIsKeptShownAndUsed) {
  const struct {
    const char* what;
    std::string system;  // the name's bytes on disk
    CString text;        // the path's text in the program
    std::string shown;   // as the window system shows it
    CString plain;       // as Windows-1252 text that a device or report keeps
  } cases[] = {
      {"plain letters", "plan 1.qnp", "plan 1.qnp", "plan 1.qnp", "plan 1.qnp"},
      {"accented letters", "Pr\u00fcfung \u00e4 \u20ac.qnp", "Pr\xFC" "fung \xE4 \x80.qnp", "Pr\u00fcfung \u00e4 \u20ac.qnp",
       "Pr\xFC" "fung \xE4 \x80.qnp"},
      {"letters Windows-1252 lacks", "\u0141\u00f3d\u017a.qnp", "\x81" "000141\xF3" "d\x81" "00017A.qnp",
       "\u0141\u00f3d\u017a.qnp", "?\xF3" "d?.qnp"},
      {"Japanese", "\u65e5\u672c.qnp", "\x81" "0065E5\x81" "00672C.qnp", "\u65e5\u672c.qnp", "??.qnp"},
      {"an emoji", "\U0001F600.qnp", "\x81" "01F600.qnp", "\U0001F600.qnp", "?.qnp"},
      {"a control character", "a\u0081b", "a\x81" "000081b", "a\u0081b", "a\x81" "b"},
      {"bytes that are not UTF-8", "a\xE4\xC3.qnp", "a\x8D" "E4\x8D" "C3.qnp", "a\uFFFD\uFFFD.qnp", "a??.qnp"},
      {"a sequence cut short", "b\xE6\x97.qnp", "b\x8D" "E6\x8D" "97.qnp", "b\uFFFD\uFFFD.qnp", "b??.qnp"},
      {"all at once", "\u00e4-\u65e5\u672c-\U0001F600-\xFF", "\xE4-\x81" "0065E5\x81" "00672C-\x81" "01F600-\x8D" "FF",
       "\u00e4-\u65e5\u672c-\U0001F600-\uFFFD", "\xE4-?" "?-?-?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string folder = SystemPath(dir.Path()) + "/" + c.system;
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/" + c.system;
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("on disk", f);
    std::fclose(f);
    // Taken from the folder's listing, as a dialog or the command line gives it.
    CString listed;
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') listed = PathFromSystem(e->d_name);
    closedir(d);
    EXPECT_EQ(listed, c.text);
    EXPECT_EQ(SystemPath(listed), c.system);
    EXPECT_EQ(listed.ToUtf8(), c.shown);
    EXPECT_EQ(TextOfPath(listed), c.plain);
    // The whole path splits and joins as bytes, and opens the file.
    const CString path = PathJoin(PathJoin(dir.Path(), listed), listed);
    EXPECT_EQ(PathFileName(path), c.text);
    EXPECT_EQ(PathFolder(path), PathJoin(dir.Path(), c.text));
    EXPECT_EQ(SystemPath(path), file);
    EXPECT_TRUE(CFile::Exists(path));
    EXPECT_EQ(CFile::ReadAll(path), (std::vector<BYTE>{'o', 'n', ' ', 'd', 'i', 's', 'k'}));
    // Saved over, renamed and removed under that path: the same name on disk.
    {
      CAtomicFile save;
      ASSERT_TRUE(save.Open(path, CFile::modeWrite));
      save.Write("saved", 5);
      save.Commit();
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 5);
    const CString moved = path + "~";
    EXPECT_TRUE(CFile::Rename(path, moved));
    EXPECT_EQ(::stat((file + "~").c_str(), &st), 0);
    EXPECT_TRUE(CFile::Remove(moved));
    EXPECT_NE(::stat((file + "~").c_str(), &st), 0);
  }
}
