// The print setup dialog: the printers the print system names, the system's
// paper, and the choice the application keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "FrameworkTestSupport.h"
#include "platform/base/File.h"
#include "platform/controls/Controls.h"
#include "platform/framework/PrintSetup.h"
#include "platform/framework/WinApp.h"
#include "tests/support/TempDir.h"

namespace {

// Checks where the print setup gets its printers and its paper, then drives the modal dialog
// through scripted steps. The first tests feed small option files in a temporary folder, and
// environment variables, to KnownPrinters and DefaultPaperSize and compare the results. The dialog
// tests queue a ModalScript step before they start the dialog, because the modal call holds the
// test until a step has closed it; the step picks entries and presses buttons, and the setup is
// checked afterwards. Environment variables and the current application belong to the whole
// process, so the tests put them back.
void WriteText(const CString& path, const char* text) {
  const std::string s(text);
  TempDir::WriteBytes(path, std::vector<BYTE>(s.begin(), s.end()));
}

// The variables that name a printer, set for one test and restored after it.
class PrinterVariables {
 public:
  // A null argument removes the variable instead of setting it to an empty string, so a test does
  // not depend on the printers named where it runs.
  PrinterVariables(const char* printer, const char* lpdest) {
    Keep("PRINTER", printer);
    Keep("LPDEST", lpdest);
  }
  ~PrinterVariables() {
    for (const auto& [name, value] : m_saved) {
      if (value.second)
        ::setenv(name.c_str(), value.first.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  void Keep(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv runs, which may invalidate the pointer from getenv.
    // The flag tells an empty variable, which the destructor sets again, from one that did not
    // exist, which it unsets.
    m_saved.emplace_back(name, std::make_pair(std::string(old ? old : ""), old != nullptr));
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> m_saved;
};

TEST(PrintSetup, PrintersComeFromTheVariablesThenTheUsersThenTheSystemsOptions) {
  TempDir home;
  MakeDirectories(home.File(".cups"));
  WriteText(home.File(".cups/lpoptions"), "Dest office-laser/draft sides=one-sided\nDefault front-desk\n");
  WriteText(home.File("system-lpoptions"), "Default office-laser\nDest plotter\n# comment\nOption x\n");
  {
    PrinterVariables vars("front-desk", "lab");
    // The order is PRINTER, LPDEST, the user's file, the system's file. front-desk and
    // office-laser are each named twice and listed once, at their first place; the "/draft" and
    // the options after a name are dropped.
    EXPECT_EQ(KnownPrinters(home.Path(), home.File("system-lpoptions")),
              (std::vector<CString>{"front-desk", "lab", "office-laser", "plotter"}));
  }
  PrinterVariables none(nullptr, nullptr);
  EXPECT_TRUE(KnownPrinters(home.File("nowhere"), home.File("missing")).empty());
}

TEST(PrintSetup, DefaultPaperIsTheSystemsOrA4) {
  TempDir dir;
  struct Case {
    const char* text;
    PaperSize paper;
  };
  // The newline may be there or not. A name that is not mapped, here b5, gives A4 just as an empty
  // file does.
  const Case cases[] = {{"letter\n", PaperSize::Letter}, {"A5", PaperSize::A5}, {"legal", PaperSize::Legal},
                        {"b5\n", PaperSize::A4},         {"", PaperSize::A4}};
  for (const Case& c : cases) {
    WriteText(dir.File("papersize"), c.text);
    EXPECT_EQ(DefaultPaperSize(dir.File("papersize")), c.paper) << c.text;
  }
  EXPECT_EQ(DefaultPaperSize(dir.File("missing")), PaperSize::A4);
}

class PrintSetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFrameworkHost(); }
  void TearDown() override {
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  static int Selected(CWnd* box, int id) {
    return static_cast<int>(::SendMessage(::GetDlgItem(box->m_hWnd, id), CB_GETCURSEL, 0, 0));
  }
  static void Choose(CWnd* box, int id, int index) {
    HWND combo = ::GetDlgItem(box->m_hWnd, id);
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so the message that a user's choice would cause is
    // sent by hand.
    box->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
};

TEST_F(PrintSetupDialogTest, ShowsTheSetupAndOKTakesTheChoice) {
  PrintSetup setup;
  setup.printer = "plotter";
  setup.paper = PaperSize::Letter;
  CPrintSetupDialog dialog(setup, {"office-laser", "plotter"});
  std::vector<std::string> problems;
  ModalScript script;
  script.Then([&](CWnd* box) {
    EXPECT_EQ(box->GetWindowText(), "Print Setup");
    EXPECT_EQ(Selected(box, IDC_PRINT_NAME), 2);  // after "Default printer"
    EXPECT_EQ(Selected(box, IDC_PRINT_SIZE), 0);  // Letter
    EXPECT_EQ(IsDlgButtonChecked(box->m_hWnd, IDC_PRINT_PORTRAIT), BST_CHECKED);
    problems = LayoutProblems(box->m_hWnd);
    // Entry 0 is the default printer, so entry 1 is the first name passed in, office-laser.
    Choose(box, IDC_PRINT_NAME, 1);
    Choose(box, IDC_PRINT_SIZE, 3);  // A4
    ClickButton(box, IDC_PRINT_LANDSCAPE);
    ClickButton(box, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSetup().printer, "office-laser");
  EXPECT_EQ(dialog.GetSetup().paper, PaperSize::A4);
  EXPECT_EQ(dialog.GetSetup().orientation, PageOrientation::Landscape);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(PrintSetupDialogTest, DefaultPrinterIsKeptAsNoNameAndAnUnknownOneShowsTheDefault) {
  PrintSetup setup;
  // This name is not in the list given to the dialog, so entry 0 is shown, and OK then stores an
  // empty name in place of it.
  setup.printer = "gone";
  CPrintSetupDialog dialog(setup, {"office-laser"});
  ModalScript script;
  script.Then([&](CWnd* box) {
    EXPECT_EQ(Selected(box, IDC_PRINT_NAME), 0);
    ClickButton(box, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.GetSetup().printer.IsEmpty());
}

TEST_F(PrintSetupDialogTest, TheApplicationKeepsTheChoiceOnOKOnly) {
  CWinApp* const previous = AfxGetApp();
  auto owned = std::make_unique<CWinApp>();
  CWinApp* app = owned.get();
  const PrintSetup before = app->m_printSetup;
  EXPECT_EQ(before.paper, DefaultPaperSize());
  EXPECT_TRUE(before.printer.IsEmpty());
  {
    ModalScript script;
    script.Then([&](CWnd* box) {
      ClickButton(box, IDC_PRINT_LANDSCAPE);
      ClickButton(box, IDCANCEL);
    });
    app->OnFilePrintSetup();
  }
  EXPECT_EQ(app->m_printSetup.orientation, before.orientation);
  {
    ModalScript script;
    script.Then([&](CWnd* box) {
      Choose(box, IDC_PRINT_SIZE, 4);  // A5
      ClickButton(box, IDC_PRINT_LANDSCAPE);
      ClickButton(box, IDOK);
    });
    app->OnFilePrintSetup();
  }
  EXPECT_EQ(app->m_printSetup.orientation, PageOrientation::Landscape);
  EXPECT_EQ(app->m_printSetup.paper, PaperSize::A5);
  // The test's application is destroyed before the former one is made current, so nothing its
  // destructor does can undo that.
  owned.reset();
  AfxSetApp(previous);
}

}  // namespace
