// The file type registered with the desktop: each file written only when it
// is missing or different, whole or not at all, and the desktop's caches
// refreshed (by their own tools, not waited for) only for what was written.
#include "platform/base/DesktopRegistration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, not as an error; ToolsRan relies on this until the
// first tool has made its notes.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of its statement, so the content is complete
// before a caller examines or runs the file.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The expected texts and paths below are built on these values; the appId gives both registered
// files their names. Tests vary only the program path, or change a field of the copy they get.
DesktopFileType ProjectType(const std::string& program = "/opt/kestrune/bin/kestrune") {
  DesktopFileType type;
  type.appId = "kestrune";
  type.appName = "Kestrune";
  type.program = program;
  type.mimeType = "application/x-kestrunedoct";
  type.comment = "Kestrune Document";
  type.glob = "*.qnp";
  return type;
}

// Stand-ins for the cache tools on PATH: each notes its name and folder.
class DesktopRegistrationTest : public ::testing::Test {
 protected:
  // PATH is replaced, not extended, so the real cache tools cannot be started by a test. The data
  // folder is only named here, not created: making it is part of what is tested.
  void SetUp() override {
    m_tools = fs::path(m_dir.Path().str()) / "tools";
    m_data = fs::path(m_dir.Path().str()) / "data";
    fs::create_directories(m_tools);
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
      const fs::path script = m_tools / tool;
      // The script holds the full path of the notes file, so it works from any current folder, and
      // it needs nothing from PATH: the shell is named in full and echo is built into it.
      WriteText(script, "#!/bin/sh\necho \"" + std::string(tool) + " $1\" >> \"" + (m_tools / "ran").string() + "\"\n");
      fs::permissions(script, fs::perms::owner_all);
    }
    // Copied into a string, since the pointer from getenv may no longer hold once setenv changes
    // the variable.
    if (const char* path = std::getenv("PATH")) m_oldPath = path;
    setenv("PATH", m_tools.c_str(), 1);
  }
  void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

  fs::path MimeFile() const { return m_data / "mime/packages/kestrune.xml"; }
  fs::path EntryFile() const { return m_data / "applications/kestrune.desktop"; }
  // What the tools noted, once the expected number of lines is there.
  std::string ToolsRan(size_t lines) const {
    // The tools are not waited for by the registration, so their notes are polled for. After 30
    // seconds whatever is there is returned, and the caller's comparison fails instead of the test
    // hanging. With 0 lines expected it returns at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    for (;;) {
      text = ReadText(m_tools / "ran");
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines ||
          std::chrono::steady_clock::now() > end)
        return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Any temporary file left beside the registration's files.
  bool LeftOvers() const {
    for (const fs::path& folder : {m_data / "mime/packages", m_data / "applications"}) {
      // With an error code, a folder that is missing or is a plain file gives an empty loop
      // instead of an exception; both happen in the tests.
      std::error_code ec;
      // rfind with position 0 matches only at the start of the name. The finished files have no
      // leading dot, so they are not counted.
      for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(".kestrune", 0) == 0) return true;
    }
    return false;
  }

  TempDir m_dir;
  fs::path m_tools;
  fs::path m_data;
  std::string m_oldPath;
};

TEST_F(DesktopRegistrationTest, WritesWhatIsMissingOrDifferentAndRefreshesOnlyForIt) {
  const DesktopFileType type = ProjectType();
  const std::string mime = MimePackageText(type);
  const std::string entry = DesktopEntryText(type);
  struct Case {
    const char* name;
    const char* mimeBefore;   // null: no file
    const char* entryBefore;  // null: no file
    bool mimeWritten;
    bool entryWritten;
  };
  // The last row begins with exactly the right text and then goes on, so comparing only the
  // expected length would wrongly leave it alone.
  const Case cases[] = {
      {"fresh folder", nullptr, nullptr, true, true},
      {"both already there", "", "", false, false},
      {"stale package", "<mime-info/>\n", "", true, false},
      {"stale entry (an older program path)", "", "[Desktop Entry]\nExec=\"/old/kestrune\" %f\n", false, true},
      {"entry with more after the same text", "", "+", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_data);
    // The notes start anew for each case. The previous round waited for its expected lines, so no
    // late note of that round should land in this one.
    fs::remove(m_tools / "ran");
    // "" stands for the current content; "+" for it with a line added.
    auto before = [](const char* text, const std::string& current) {
      return std::string(text) == "+" ? current + "X=1\n" : std::string(*text ? text : current.c_str());
    };
    // Zeroed because stat fails for a file that is not there. The inode is compared only where the
    // case expects no write, and in those rows the file existed before.
    struct stat mimeStat {};
    struct stat entryStat {};
    if (c.mimeBefore) WriteText(MimeFile(), before(c.mimeBefore, mime));
    if (c.entryBefore) WriteText(EntryFile(), before(c.entryBefore, entry));
    stat(MimeFile().c_str(), &mimeStat);
    stat(EntryFile().c_str(), &entryStat);

    const DesktopRegistrationResult result = RegisterDesktopFileType(type, m_data.string());
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.problem, "");
    EXPECT_EQ(result.mimeWritten, c.mimeWritten);
    EXPECT_EQ(result.entryWritten, c.entryWritten);
    EXPECT_EQ(ReadText(MimeFile()), mime);
    EXPECT_EQ(ReadText(EntryFile()), entry);
    EXPECT_FALSE(LeftOvers());
    // A file left alone is the same file: not even rewritten with the same bytes.
    struct stat after {};
    if (!c.mimeWritten) {
      stat(MimeFile().c_str(), &after);
      // A new file renamed into place would have another inode number.
      EXPECT_EQ(after.st_ino, mimeStat.st_ino);
    }
    if (!c.entryWritten) {
      stat(EntryFile().c_str(), &after);
      EXPECT_EQ(after.st_ino, entryStat.st_ino);
    }
    std::vector<std::string> started;
    std::string expectRan;
    if (c.mimeWritten) {
      started.emplace_back("update-mime-database");
      expectRan += "update-mime-database " + (m_data / "mime").string() + "\n";
    }
    if (c.entryWritten) {
      started.emplace_back("update-desktop-database");
      expectRan += "update-desktop-database " + (m_data / "applications").string() + "\n";
    }
    // Compared in order: the MIME tool is listed before the desktop one when both start.
    EXPECT_EQ(result.refreshStarted, started);
    // The tools run detached: each noted itself, whichever came first.
    const std::string ran = ToolsRan(started.size());
    // The two lines may come in either order, so the total length is compared and then each name
    // looked for. The length also covers the folder each tool was given.
    EXPECT_EQ(ran.size(), expectRan.size()) << ran;
    for (const std::string& tool : started) EXPECT_NE(ran.find(tool + " "), std::string::npos) << ran;
  }
}

TEST_F(DesktopRegistrationTest, AFolderThatCannotBeWrittenLeavesNothingHalfWritten) {
  const DesktopFileType type = ProjectType();
  struct Case {
    const char* name;
    const char* blocked;  // a plain file where this folder should be
    bool mimeWritten;
    bool entryWritten;
  };
  // A plain file in the folder's place stops root too, which missing permissions would not. The
  // last two rows show that the files are independent: one failing does not keep the other from
  // being written, though the result is then not complete.
  const Case cases[] = {
      {"data folder", "", false, false},
      {"applications folder", "applications", true, false},
      {"MIME packages folder", "mime/packages", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_data);
    fs::remove(m_tools / "ran");
    // The empty string stands for the data folder itself. WriteText makes the parents, so for the
    // packages row the folder "mime" exists and only "packages" is blocked.
    WriteText(*c.blocked ? m_data / c.blocked : m_data, "not a folder");
    const DesktopRegistrationResult result = RegisterDesktopFileType(type, m_data.string());
    EXPECT_FALSE(result.complete);
    EXPECT_NE(result.problem, "");
    EXPECT_EQ(result.mimeWritten, c.mimeWritten);
    EXPECT_EQ(result.entryWritten, c.entryWritten);
    // Gives false, not an exception, when a parent in the path is a plain file.
    EXPECT_EQ(fs::is_regular_file(MimeFile()), c.mimeWritten);
    EXPECT_EQ(fs::is_regular_file(EntryFile()), c.entryWritten);
    if (c.mimeWritten) EXPECT_EQ(ReadText(MimeFile()), MimePackageText(type));
    if (c.entryWritten) EXPECT_EQ(ReadText(EntryFile()), DesktopEntryText(type));
    EXPECT_FALSE(LeftOvers());
    // One tool for each file written: 0 in the first row, 1 in the others.
    EXPECT_EQ(result.refreshStarted.size(), size_t{c.mimeWritten} + size_t{c.entryWritten});
  }
}

TEST_F(DesktopRegistrationTest, NoToolNoRefreshAndAProgramPathThatIsNotTextIsNotRegistered) {
  // The folder does not exist, so neither tool can be found. The files still count as a complete
  // registration, because the refresh is not part of it.
  setenv("PATH", (m_dir.Path().str() + "/nothing-here").c_str(), 1);
  DesktopRegistrationResult result = RegisterDesktopFileType(ProjectType(), m_data.string());
  EXPECT_TRUE(result.complete);
  EXPECT_TRUE(result.mimeWritten && result.entryWritten);
  EXPECT_TRUE(result.refreshStarted.empty());

  fs::remove_all(m_data);
  // A lone FC byte is not valid UTF-8, so this path cannot stand in the entry. It is refused
  // before anything is made, not even the data folder.
  result = RegisterDesktopFileType(ProjectType("/home/b\xFChne/kestrune"), m_data.string());
  EXPECT_FALSE(result.complete);
  EXPECT_FALSE(fs::exists(m_data));
  // An empty data folder is what DesktopDataHome gives when it finds no setting; it must be
  // refused, not taken as the current folder.
  result = RegisterDesktopFileType(ProjectType(), "");
  EXPECT_FALSE(result.complete);
}

TEST(DesktopEntry, ExecQuotesTheProgramPath) {
  struct Case {
    const char* path;
    const char* exec;  // as it stands in the file
  };
  // These literals are escaped once more for C++. A single backslash in the path becomes two
  // inside the quotes and four in the file; a quote becomes two backslashes and the quote. A
  // percent sign is doubled because it would start a field code such as %f, and a line break is
  // written as \n because a real one would end the Exec line.
  const Case cases[] = {
      {"/opt/kestrune/bin/kestrune", "\"/opt/kestrune/bin/kestrune\""},
      {"/home/ann/my tools/kestrune", "\"/home/ann/my tools/kestrune\""},
      {"/home/ann/100% sure/kestrune", "\"/home/ann/100%% sure/kestrune\""},
      {"/home/j\xC3\xBCrgen/B\xC3\xBChne/kestrune", "\"/home/j\xC3\xBCrgen/B\xC3\xBChne/kestrune\""},
      // Inside the quotes '"', '`', '$' and '\' take a backslash; the file's
      // own escapes then double every backslash.
      {"/a\"b`c$d/kestrune", "\"/a\\\\\"b\\\\`c\\\\$d/kestrune\""},
      {"/back\\slash/kestrune", "\"/back\\\\\\\\slash/kestrune\""},
      {"/new\nline/kestrune", "\"/new\\nline/kestrune\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DesktopExecArgument(c.path), c.exec);
    const std::string entry = DesktopEntryText(ProjectType(c.path));
    // The line breaks on both sides make this match the whole line, with %f outside the quotes,
    // where it is a field code and not part of the path.
    EXPECT_NE(entry.find(std::string("\nExec=") + c.exec + " %f\n"), std::string::npos) << entry;
  }
}

TEST(DesktopEntry, NamesTheTypeAndTheProgram) {
  // Compared as a whole, so a changed, added or moved line must be changed here too.
  EXPECT_EQ(DesktopEntryText(ProjectType()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Kestrune\n"
            "Exec=\"/opt/kestrune/bin/kestrune\" %f\n"
            "MimeType=application/x-kestrunedoct;\n"
            "Terminal=false\n"
            "Categories=Utility;\n");
  DesktopFileType type = ProjectType();
  // These characters are markup in XML and would break the package file if written as they are.
  type.comment = "Plans & <Notes>";
  const std::string mime = MimePackageText(type);
  EXPECT_NE(mime.find("<mime-type type=\"application/x-kestrunedoct\">"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<comment>Plans &amp; &lt;Notes&gt;</comment>"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<glob pattern=\"*.qnp\"/>"), std::string::npos) << mime;
}

TEST(DesktopEntry, TheDataFolderFollowsTheUsersSettings) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied before the first setenv, which may make the pointers from getenv invalid.
  const std::string keptData = oldData ? oldData : "";
  const std::string keptHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/ann", 1);
  setenv("XDG_DATA_HOME", "/srv/ann/share", 1);
  EXPECT_EQ(DesktopDataHome(), "/srv/ann/share");
  // A relative setting is no setting.
  setenv("XDG_DATA_HOME", "share", 1);
  EXPECT_EQ(DesktopDataHome(), "/home/ann/.local/share");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DesktopDataHome(), "/home/ann/.local/share");
  unsetenv("HOME");
  EXPECT_EQ(DesktopDataHome(), "");
  // A variable that was not set before needs no work: the lines above leave both unset. The checks
  // are EXPECT, not ASSERT, so a failed one still reaches this restoring.
  if (oldData) setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  if (oldHome) setenv("HOME", keptHome.c_str(), 1);
  // The last slash must stand 20 characters before the end, in front of the 19 of the test
  // program's name, so renaming that program to another length fails here.
  EXPECT_EQ(RunningProgramPath().rfind('/'), RunningProgramPath().size() - std::string("platform_base_tests").size() - 1);
}

}  // namespace
