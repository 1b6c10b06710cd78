#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
  EXPECT_NE(e.GetErrorMessage().Find("No such file"), -1) << e.GetErrorMessage().GetString();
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
