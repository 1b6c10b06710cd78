#include <gtest/gtest.h>
#include <sys/stat.h>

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
