// Printing from a view: the job's hooks in order, the pages at their size in
// inches, the PDF, the print system's client (a fake lp first on PATH), the
// print dialog and the print preview.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/base/File.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/Print.h"
#include "platform/framework/PrintPreview.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Records the printing hooks; draws a one-inch (96-pixel) black square at the
// origin and a one-pixel red line along y = 200.
class CPrintTestView : public CView {
  // The runtime class lets the frame create the view from a CCreateContext; the tests never
  // construct it themselves and get it back from MakeView.
  DECLARE_DYNCREATE(CPrintTestView)
 public:
  // The hooks in call order, with the page number where there is one. Tests compare whole lists,
  // so recording another hook here changes what they must expect.
  std::vector<std::string> calls;
  UINT maxPage = 0;  // 0: the view leaves the page count unknown
  // Counts drawing on the screen and on paper alike, so a test has to compare it with an earlier
  // value.
  int draws = 0;
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    calls.emplace_back("prepare");
    // The count goes into info before the base call, so that whatever the base class does with it
    // sees the final value.
    if (maxPage) info->SetMaxPage(maxPage);
    return CView::OnPreparePrinting(info);
  }
  void OnBeginPrinting(HDC, CPrintInfo*) override { calls.emplace_back("begin"); }
  void OnPrepareDC(HDC dc, CPrintInfo* info) override {
    CView::OnPrepareDC(dc, info);
    // Without print info there is no page to name, and the call is not recorded.
    if (info) calls.push_back("prepare-dc " + std::to_string(info->m_nCurPage));
  }
  void OnPrint(HDC dc, CPrintInfo* info) override {
    calls.push_back("print " + std::to_string(info->m_nCurPage));
    // The base class is what calls OnDraw for the page; without this call the hooks would be
    // recorded but the sheet would stay blank.
    CView::OnPrint(dc, info);
  }
  void OnEndPrinting(HDC, CPrintInfo*) override { calls.emplace_back("end"); }
  void OnDraw(HDC dc) override {
    ++draws;
    FillSolidRect(dc, 0, 0, 96, 96, RGB(0, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, 200, nullptr);
    // LineTo leaves out its end point, so the line covers x = 0 to 49.
    LineTo(dc, 50, 200);
    // The pen must be out of the device context before it is deleted, so the old one is selected
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
};
IMPLEMENT_DYNCREATE(CPrintTestView, CView)

class CTreeLikeView : public CCtrlView {
  // A view around a list box control, without an OnDraw of its own. It serves as the view whose
  // print commands must be disabled.
  DECLARE_DYNCREATE(CTreeLikeView)
 public:
  CTreeLikeView() : CCtrlView(WC_LISTBOX, LBS_NOTIFY) {}
};
IMPLEMENT_DYNCREATE(CTreeLikeView, CCtrlView)

std::string ReadText(const CString& path) {
  const std::vector<BYTE> bytes = TempDir::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// True for whatever stat can reach, folders included; a failure of any kind counts as absent.
bool Exists(const CString& path) {
  struct stat st {};
  return ::stat(path, &st) == 0;
}

// The pages of a PDF file and the size of each, in points.
struct PdfFacts {
  bool pdf = false;
  int pages = 0;
  std::vector<std::pair<double, double>> boxes;
};
// Searches the raw bytes instead of parsing the file, so it finds pages only while the page
// objects are written uncompressed. An empty file gives pdf false, no pages and no boxes.
PdfFacts ReadPdf(const CString& path) {
  PdfFacts f;
  const std::string text = ReadText(path);
  f.pdf = text.rfind("%PDF-", 0) == 0;
  // The last class keeps the "/Type /Pages" node of the page tree out of the count.
  const std::regex page(R"(/Type\s*/Page[^s])");
  f.pages = static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
  // Matches boxes whose corner is 0 0. A page with another corner is counted in pages but has no
  // entry in boxes, so a test should compare the two numbers before it trusts the sizes.
  const std::regex box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), box); it != std::sregex_iterator(); ++it)
    f.boxes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return f;
}

// A fake print system client first on PATH for the test's lifetime: it
// writes its arguments to lp.log and copies the file it is given to got.pdf,
// or fails with a message when told to.
class FakeLp {
 public:
  // kWorks and kFails both install a script that logs its arguments; they differ in the exit code
  // and in what follows the log. kMissing installs none.
  enum Kind { kWorks, kFails, kMissing };
  explicit FakeLp(Kind kind) {
    const char* old = std::getenv("PATH");
    m_oldPath = old ? old : "";
    if (kind != kMissing) {
      const std::string log = m_dir.File("lp.log").GetString();
      const std::string got = m_dir.File("got.pdf").GetString();
      // Each argument goes on a line of its own, and ">" starts the log afresh at each run, so
      // after two jobs Args shows the second one.
      std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log + "'\n";
      // The empty loop leaves the last argument in "last", which is the file to print. The copy is
      // needed because the job removes its own file once the client has finished.
      if (kind == kWorks)
        script += "for last; do :; done\ncp \"$last\" '" + got + "'\nexit 0\n";
      else
        script += "echo 'lp: The printer or class does not exist.' >&2\nexit 1\n";
      // The folder goes before the old PATH instead of replacing it, since the script itself needs
      // cp from there.
      TempDir::WriteBytes(m_dir.File("lp"), std::vector<BYTE>(script.begin(), script.end()));
      ::chmod(m_dir.File("lp"), 0755);
      ::setenv("PATH", (std::string(m_dir.Path().GetString()) + ":" + m_oldPath).c_str(), 1);
    } else {
      ::setenv("PATH", m_dir.Path(), 1);  // a folder without lp
    }
  }
  // The body runs before m_dir is destroyed, so PATH is back before the folder goes.
  ~FakeLp() { ::setenv("PATH", m_oldPath.c_str(), 1); }
  // A copy would put PATH back when it is destroyed, while the first object is still in use.
  FakeLp(const FakeLp&) = delete;
  FakeLp& operator=(const FakeLp&) = delete;
  // The script writes the log before anything else, so this is true for a client that fails as
  // well.
  bool Ran() const { return Exists(m_dir.File("lp.log")); }
  std::vector<std::string> Args() const {
    std::vector<std::string> out;
    std::string all = ReadText(m_dir.File("lp.log"));
    size_t start = 0;
    // Cuts at the line ends. The script ends each argument with one, so nothing is left over after
    // the last; an argument with a newline inside would come out as two.
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(all.substr(start, nl - start));
    return out;
  }
  CString Got() const { return m_dir.File("got.pdf"); }

 private:
  TempDir m_dir;
  std::string m_oldPath;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    // Read before the test's own CWinApp is made, so that TearDown can make the former application
    // current again.
    m_previousApp = AfxGetApp();
    m_app = std::make_unique<CWinApp>();
    // Paper, orientation and printer are fixed here, so the expected page sizes and lp arguments
    // do not depend on the system's settings.
    m_app->m_printSetup.paper = PaperSize::A4;
    m_app->m_printSetup.orientation = PageOrientation::Portrait;
    m_app->m_printSetup.printer = "office-laser";
    ::setenv("TMPDIR", m_tmp.Path(), 1);
  }
  void TearDown() override {
    // m_frame keeps its value when a test destroys the frame itself, so the window handle is asked
    // whether there is still something to destroy.
    if (m_frame && IsWindow(m_hwnd)) m_frame->DestroyWindow();
    DrainMessages();
    CWnd::DeleteTempMap();
    // The test's application goes first and the former one is made current after it; the other way
    // round, the destructor would run with the former one already in place.
    m_app.reset();
    AfxSetApp(m_previousApp);
    ::unsetenv("TMPDIR");
  }
  template <class View>
  View* MakeView(const CRuntimeClass* viewClass) {
    // Nothing here deletes the frame; it is taken down through DestroyWindow. A second call
    // overwrites m_frame and m_hwnd, so a test that needs another view must destroy the first
    // frame before.
    m_frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "printing", WS_POPUP | WS_VISIBLE, 0, 0, 480, 360, nullptr, nullptr,
                                  &context));
    m_hwnd = m_frame->m_hWnd;
    m_frame->InitialUpdateFrame(nullptr, TRUE);
    DrainMessages();
    // Null if the active view is of another type, which is why the tests assert the result before
    // they use it.
    return DynamicDowncast<View>(m_frame->GetActiveView());
  }
  // The job's files left in TMPDIR.
  int Leftovers() const {
    // TMPDIR points to m_tmp during a test, so the job's files land there. Counting by prefix
    // leaves out the PDFs that tests write to the same folder. A folder that cannot be opened
    // counts as empty.
    int n = 0;
    if (DIR* dir = ::opendir(m_tmp.Path())) {
      while (const dirent* e = ::readdir(dir))
        if (std::string(e->d_name).rfind("kestrune-print-", 0) == 0) ++n;
      ::closedir(dir);
    }
    return n;
  }

  TempDir m_tmp;
  std::unique_ptr<CWinApp> m_app;
  CWinApp* m_previousApp = nullptr;
  CFrameWnd* m_frame = nullptr;
  HWND m_hwnd = nullptr;
};

TEST_F(PrintTest, TheLoopCallsTheHooksInOrderAndStopsAfterPageOneWithoutACount) {
  struct Case {
    UINT maxPage;
    std::vector<std::string> calls;
  };
  // Without a count, the loop prepares page 2 before it learns that it has to stop, so "prepare-dc
  // 2" comes without "print 2". With a count of 3 it stops by the number, and there is no
  // "prepare-dc 4".
  const Case cases[] = {
      {0, {"prepare", "begin", "prepare-dc 1", "print 1", "prepare-dc 2", "end"}},
      {3, {"prepare", "begin", "prepare-dc 1", "print 1", "prepare-dc 2", "print 2", "prepare-dc 3", "print 3", "end"}},
  };
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  for (const Case& c : cases) {
    // A new client for each case, so that its log and its PDF cannot come from the case before.
    FakeLp lp(FakeLp::kWorks);
    view->calls.clear();
    view->maxPage = c.maxPage;
    view->OnFilePrint(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(view->calls, c.calls);
    ASSERT_TRUE(lp.Ran());
    EXPECT_EQ(ReadPdf(lp.Got()).pages, c.maxPage ? static_cast<int>(c.maxPage) : 1);
  }
}

TEST_F(PrintTest, AnInchOnScreenIsAnInchOnThePage) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  CPrintInfo info;
  info.m_setup = m_app->m_printSetup;
  // The page is made and drawn without a job or a file, so that its pixels can be read directly.
  HDC page = CreatePrinterDC(PageFormatFor(info.m_setup));
  ASSERT_NE(page, nullptr);
  // A4 at 288 dpi less a quarter inch each side.
  EXPECT_EQ(GetDeviceCaps(page, HORZRES), 2381 - 2 * 72);
  // A4 is 297 mm high: 297 / 25.4 * 288 gives 3368 pixels, and 72 of them, a quarter inch, are
  // lost at the top and at the bottom.
  EXPECT_EQ(GetDeviceCaps(page, VERTRES), 3368 - 2 * 72);
  EXPECT_EQ(GetDeviceCaps(page, LOGPIXELSX), kPrintDpi);
  ASSERT_TRUE(view->PrintPage(page, &info));
  // The 96-pixel square covers exactly 288 x 288 page pixels.
  const int dpi = GetDeviceCaps(page, LOGPIXELSX);
  // 96 view pixels become 96 * 3 = 288 page pixels, numbered 0 to 287. So dpi - 1 is the last
  // black pixel in both directions and dpi the first white one.
  EXPECT_EQ(GetPrinterPagePixel(page, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPrinterPagePixel(page, dpi - 1, dpi - 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPrinterPagePixel(page, dpi, dpi / 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPrinterPagePixel(page, dpi / 2, dpi), RGB(255, 255, 255));
  // The one-pixel line is one screen pixel thick: three page pixels.
  EXPECT_EQ(GetPrinterPagePixel(page, 30, 599), RGB(255, 255, 255));
  // y = 200 becomes 200 * 3 = 600, and three pixels of thickness fill the rows 600 to 602. x = 30
  // is well inside the line, which ends before 50 * 3 = 150.
  for (int y = 600; y < 603; ++y) EXPECT_EQ(GetPrinterPagePixel(page, 30, y), RGB(255, 0, 0)) << y;
  EXPECT_EQ(GetPrinterPagePixel(page, 30, 603), RGB(255, 255, 255));
  // The drawing area is the printable part in view pixels.
  EXPECT_EQ(info.m_rectDraw.left, 0);
  // 2237 / 3 is 745.67, so with this tolerance 746 is the one whole number that passes.
  EXPECT_NEAR(info.m_rectDraw.right, (2381 - 144) / 3.0, 0.5);
  // A view that sets its own mapping keeps it: here, one unit per page pixel.
  SetMapMode(page, MM_TEXT);
  // The page must be blank again: the point (96, 50) checked below lies inside the 288-pixel
  // square drawn before.
  ResetPrinterPage(page);
  // OnDraw is called directly, not through PrintPage, so no hook runs that could replace the
  // mapping just set.
  view->OnDraw(page);
  EXPECT_EQ(GetPrinterPagePixel(page, 95, 95), RGB(0, 0, 0));
  EXPECT_EQ(GetPrinterPagePixel(page, 96, 50), RGB(255, 255, 255));
  DeleteDC(page);
}

TEST_F(PrintTest, ThePdfHasThePagesAndTheSheetOfTheSetup) {
  struct Case {
    PaperSize paper;
    PageOrientation orientation;
    UINT pages;
    double width, height;  // points
  };
  // A point is 1/72 inch, and the box is the whole sheet, not the printable part. Landscape Letter
  // is 11 * 72 = 792 by 8.5 * 72 = 612.
  const Case cases[] = {{PaperSize::A4, PageOrientation::Portrait, 2, 595.3, 841.9},
                        {PaperSize::Letter, PageOrientation::Landscape, 1, 792, 612},
                        {PaperSize::A5, PageOrientation::Portrait, 3, 419.5, 595.3}};
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  for (const Case& c : cases) {
    CPrintInfo info;
    // The setup comes from info itself; the application's stays at A4 portrait, so a size taken
    // from there would fail the second and third case.
    info.m_setup.paper = c.paper;
    info.m_setup.orientation = c.orientation;
    info.SetMaxPage(c.pages);
    // The cases write to the same path, with 2, 1 and then 3 pages, so a file that was not
    // replaced would show in the count.
    const CString path = m_tmp.File("out.pdf");
    CString reason;
    ASSERT_TRUE(view->PrintToPdf(&info, path, &reason)) << reason.GetString();
    const PdfFacts pdf = ReadPdf(path);
    EXPECT_TRUE(pdf.pdf);
    EXPECT_EQ(pdf.pages, static_cast<int>(c.pages));
    ASSERT_EQ(pdf.boxes.size(), c.pages);
    for (const auto& [w, h] : pdf.boxes) {
      EXPECT_NEAR(w, c.width, 1.0);
      EXPECT_NEAR(h, c.height, 1.0);
    }
  }
  // A file that cannot be written is no printout.
  CPrintInfo info;
  CString reason;
  EXPECT_FALSE(view->PrintToPdf(&info, m_tmp.File("missing-folder/out.pdf"), &reason));
  // The reason has to name the path, so that the user can tell which file failed.
  EXPECT_NE(reason.Find("missing-folder"), -1);
}

TEST_F(PrintTest, PrintDirectSendsThePdfToTheSetupsPrinterWithoutADialog) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  FakeLp lp(FakeLp::kWorks);
  ScriptedMessageBox boxes;
  ModalScript none;  // a dialog would find no steps and fail the test
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  ASSERT_TRUE(lp.Ran());
  const std::vector<std::string> args = lp.Args();
  // The checks below index the arguments, so a shorter list must end the test here.
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "-d");
  EXPECT_EQ(args[1], "office-laser");
  EXPECT_EQ(args[2], "-n");
  EXPECT_EQ(args[3], "1");
  // "--" ends the options, so the file name in the last place cannot be taken for one.
  EXPECT_EQ(args[args.size() - 2], "--");
  EXPECT_TRUE(ReadPdf(lp.Got()).pdf);
  EXPECT_EQ(ReadPdf(lp.Got()).pages, 1);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(Leftovers(), 0);  // the job's file is gone once lp has it
  // The default printer: no -d.
  m_app->m_printSetup.printer.Empty();
  // The same client runs a second time and starts its log afresh. With an empty printer name the
  // "-d" pair is left out, and "-n" moves from the third place to the first.
  view->OnFilePrint(ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(lp.Args()[0], "-n");
}

TEST_F(PrintTest, AFailingOrMissingClientSaysWhyAndNothingIsPrinted) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  struct Case {
    FakeLp::Kind kind;
    const char* says;
  };
  const Case cases[] = {{FakeLp::kFails, "The printer or class does not exist."},
                        {FakeLp::kMissing, "\"lp\" was not found"}};
  for (const Case& c : cases) {
    FakeLp lp(c.kind);
    ScriptedMessageBox boxes;
    CPrintInfo info;
    // Printing directly needs no dialog, and so no script. The two halves of the job are called
    // one by one here so that the result of PrintJob can be checked.
    info.m_bDirect = TRUE;
    ASSERT_TRUE(view->DoPreparePrinting(&info));
    EXPECT_FALSE(view->PrintJob(&info));
    ASSERT_EQ(boxes.Count(), 1u);
    const CString text = boxes.Last().text;
    EXPECT_NE(text.Find("not printed on office-laser"), -1) << text.GetString();
    // For the failing client this is the text it wrote to its standard error, so that output has
    // to reach the message.
    EXPECT_NE(text.Find(c.says), -1) << text.GetString();
    // The job's file must be removed after a failure too, not just after a successful run.
    EXPECT_EQ(Leftovers(), 0);
  }
}

TEST_F(PrintTest, ThePrintDialogPrintsOnTheChosenPrinterAndCancelPrintsNothing) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  ::setenv("PRINTER", "plotter", 1);
  {
    FakeLp lp(FakeLp::kWorks);
    ModalScript script;
    script.Then([&](CWnd* box) {
      EXPECT_EQ(box->GetWindowText(), "Print");
      ClickButton(box, IDCANCEL);
    });
    // SendMessage returns after the dialog has closed, so the results can be checked on the next
    // lines.
    m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(lp.Ran());
    // Cancel in the dialog ends the job inside the preparation: neither "begin" nor "end" may
    // follow.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"prepare"}));
  }
  {
    FakeLp lp(FakeLp::kWorks);
    std::vector<std::string> problems;
    ModalScript script;
    script.Then([&](CWnd* box) {
      problems = LayoutProblems(box->m_hWnd);
      HWND combo = ::GetDlgItem(box->m_hWnd, IDC_PRINT_DIALOG_NAME);
      ASSERT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 2);  // "Default printer", "plotter"
      ::SendMessage(combo, CB_SETCURSEL, 1, 0);
      // The copies are passed on to the client as its "-n" argument, which is checked below as
      // args[3].
      SetItemText(box, IDC_PRINT_COPIES, "2");
      ClickButton(box, IDOK);
    });
    m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    ASSERT_TRUE(lp.Ran());
    const std::vector<std::string> args = lp.Args();
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[1], "plotter");
    EXPECT_EQ(args[3], "2");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(m_app->m_printSetup.printer, "plotter");  // the program's printer from now on
  }
  {
    // Copies outside 1..999 are refused and the dialog stays.
    FakeLp lp(FakeLp::kWorks);
    ScriptedMessageBox boxes;
    ModalScript script;
    script.Then([&](CWnd* box) {
      SetItemText(box, IDC_PRINT_COPIES, "0");
      ClickButton(box, IDOK);
    });
    // OK was refused, so the same dialog is still open and needs a second step to close it;
    // without this step the script would run out.
    script.Then([&](CWnd* box) { ClickButton(box, IDCANCEL); });
    m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(lp.Ran());
  }
  ::unsetenv("PRINTER");
}

TEST_F(PrintTest, PrintToFileWritesThePdfTheSaveDialogNames) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  view->maxPage = 2;
  FakeLp lp(FakeLp::kWorks);
  ScriptedCommonDialogs files;
  const CString target = m_tmp.File("pages.pdf");
  // Queued before the print dialog opens, because the file dialog is asked for while the command
  // is still running.
  files.Answer({target.GetString()});
  ModalScript script;
  script.Then([&](CWnd* box) {
    ClickButton(box, IDC_PRINT_TO_FILE);
    ClickButton(box, IDOK);
  });
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_FALSE(lp.Ran());
  ASSERT_EQ(files.m_fileRequests.size(), 1u);
  EXPECT_FALSE(files.m_fileRequests[0].open);
  EXPECT_EQ(files.m_fileRequests[0].defaultExt, "pdf");
  EXPECT_EQ(ReadPdf(target).pages, 2);
  // No partial file may stay beside the finished PDF.
  EXPECT_FALSE(Exists(target + ".part"));
  // Cancelling the file dialog prints nothing.
  const CString other = m_tmp.File("other.pdf");
  // An empty answer stands for a cancelled file dialog.
  files.Answer({""});
  script.Then([&](CWnd* box) {
    ClickButton(box, IDC_PRINT_TO_FILE);
    ClickButton(box, IDOK);
  });
  // The first job has left its calls in the list; cleared, it shows the second job alone.
  view->calls.clear();
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  // The file dialog comes before the job begins, so cancelling it leaves just the preparation.
  EXPECT_EQ(view->calls, (std::vector<std::string>{"prepare"}));
  EXPECT_FALSE(Exists(other));
}

// The dialog's page range and copies reach a file: the pages of the range,
// in order, once per copy; a range the job cannot have is refused in the
// dialog, and a range past the pages of a job without a count prints
// nothing and says so.
TEST_F(PrintTest, ThePagesAndCopiesChosenInTheDialogAreWhatTheFileHolds) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  struct Case {
    UINT maxPage;
    const char* from;  // null: all pages
    const char* to;
    const char* copies;
    std::vector<std::string> printed;  // the view's OnPrint calls, in order
    size_t boxes;                      // messages: a refused range keeps the dialog, an empty job says so
  };
  // With copies, the whole range is repeated, not each page: two copies of pages 1 and 2 give 1,
  // 2, 1, 2. The file then holds as many pages as there are OnPrint calls.
  const Case cases[] = {
      {3, nullptr, nullptr, "1", {"print 1", "print 2", "print 3"}, 0},
      {3, "2", "3", "1", {"print 2", "print 3"}, 0},
      {3, "2", "2", "2", {"print 2", "print 2"}, 0},
      {2, nullptr, nullptr, "2", {"print 1", "print 2", "print 1", "print 2"}, 0},
      {3, "3", "4", "1", {}, 1},  // beyond the last page: refused, then cancelled
      {3, "3", "2", "1", {}, 1},  // backwards
      {0, "2", "2", "1", {}, 1},  // no count: there is no page 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.maxPage << " " << (c.from ? c.from : "all") << "-" << (c.to ? c.to : "")
                                      << " x" << c.copies);
    view->maxPage = c.maxPage;
    view->calls.clear();
    FakeLp lp(FakeLp::kWorks);
    ScriptedMessageBox boxes;
    ScriptedCommonDialogs files;
    const CString target = m_tmp.File("range.pdf");
    // An earlier case may have written this file, and the cases that print nothing check that it
    // does not exist.
    std::remove(target);
    files.Answer({target.GetString()});
    std::vector<std::string> problems;
    ModalScript script;
    script.Then([&](CWnd* box) {
      problems = LayoutProblems(box->m_hWnd);
      EXPECT_EQ(IsDlgButtonChecked(box->m_hWnd, IDC_PRINT_ALL), BST_CHECKED);
      if (c.from) {
        // The range is typed after the Pages button is chosen, as "all" is what the dialog starts
        // with.
        ClickButton(box, IDC_PRINT_PAGES);
        SetItemText(box, IDC_PRINT_FROM, c.from);
        SetItemText(box, IDC_PRINT_TO, c.to);
      }
      SetItemText(box, IDC_PRINT_COPIES, c.copies);
      ClickButton(box, IDC_PRINT_TO_FILE);
      ClickButton(box, IDOK);
    });
    // With a known count the dialog itself refuses the range and stays open, so a second step has
    // to cancel it. Without a count it accepts 2 to 2, and the message comes from the job after
    // the dialog has closed.
    const bool refused = c.boxes && c.maxPage != 0;
    if (refused) script.Then([&](CWnd* box) { ClickButton(box, IDCANCEL); });
    m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    std::vector<std::string> printed;
    // The list also holds the preparing, beginning and ending hooks; the prefix picks out the
    // pages that were really printed.
    for (const std::string& call : view->calls)
      if (call.rfind("print ", 0) == 0) printed.push_back(call);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(boxes.Count(), c.boxes);
    EXPECT_FALSE(lp.Ran());
    if (c.printed.empty()) {
      EXPECT_FALSE(Exists(target));
      if (!refused && boxes.Count()) {
        EXPECT_NE(boxes.Last().text.Find("no page 2"), -1) << boxes.Last().text.GetString();
      }
    } else {
      EXPECT_EQ(ReadPdf(target).pages, static_cast<int>(c.printed.size()));
    }
  }
}

struct CommandState : CCmdUI {
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int) override {}
  // Starts as neither TRUE nor FALSE, so a command that no handler has touched fails both
  // comparisons.
  BOOL enabled = -1;
};

TEST_F(PrintTest, ThePrintCommandsAreEnabledForViewsThatDraw) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
    CommandState state;
    state.m_nID = id;
    // The update goes to the frame, which has to pass it on to its active view for the view's
    // answer to arrive.
    EXPECT_TRUE(m_frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_EQ(state.enabled, TRUE) << id;
  }
  // The first frame must go before MakeView overwrites the pointer and the handle that TearDown
  // uses.
  m_frame->DestroyWindow();
  DrainMessages();
  auto* list = MakeView<CTreeLikeView>(RUNTIME_CLASS(CTreeLikeView));
  ASSERT_NE(list, nullptr);
  CommandState state;
  state.m_nID = ID_FILE_PRINT;
  m_frame->OnCmdMsg(ID_FILE_PRINT, CN_UPDATE_COMMAND_UI, &state, nullptr);
  // FALSE, not the initial -1: the command must be disabled by a handler, not merely left alone.
  EXPECT_EQ(state.enabled, FALSE);
}

TEST_F(PrintTest, ThePreviewPagesZoomsAndClosesWithoutChangingTheView) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  view->maxPage = 2;
  // The view has already drawn itself on the screen, so the test compares with this number at the
  // end.
  const int drawsBefore = view->draws;
  FakeLp lp(FakeLp::kWorks);
  ModalScript script;
  // Set in the first step and used in the later ones; it must not be used once the command has
  // returned, as the dialog is closed by then.
  CPrintPreviewDialog* preview = nullptr;
  script.Then([&](CWnd* w) {
    preview = dynamic_cast<CPrintPreviewDialog*>(w);
    // A failed ASSERT inside a step leaves that step alone, not the test, and the steps after it
    // still run.
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(w->GetWindowText(), "Print Preview");
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    EXPECT_EQ(ItemText(w, IDC_PREVIEW_PAGE_TEXT), "Page 1");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, IDC_PREVIEW_PREV)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, IDC_PREVIEW_NEXT)));
    // The page shows the view's square.
    EXPECT_EQ(GetPrinterPagePixel(preview->GetPageDC(), 10, 10), RGB(0, 0, 0));
    // The result is checked in the next step, so the key can be handled in between.
    PressKey(w->m_hWnd, VK_NEXT);
  });
  script.Then([&](CWnd* w) {
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    EXPECT_EQ(ItemText(w, IDC_PREVIEW_PAGE_TEXT), "Page 2");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, IDC_PREVIEW_NEXT)));
    PressKey(w->m_hWnd, VK_PRIOR);
  });
  script.Then([&](CWnd* w) {
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    ClickButton(w, IDC_PREVIEW_ZOOM_IN);
    ClickButton(w, IDC_PREVIEW_ZOOM_IN);
    // Two clicks lead to zoom 2, the highest: the Zoom In button is disabled there, as checked
    // further down.
    EXPECT_EQ(preview->GetZoom(), 2);
    // Zoomed in, the sheet scrolls with the wheel as with its bar's arrows.
    HWND sheet = nullptr;
    // The sheet is found by what it can do: it is the child that scrolls vertically, which it does
    // while zoomed in.
    for (HWND c = ::GetWindow(w->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (ScrollBarScrolls(c, SB_VERT)) sheet = c;
    ASSERT_NE(sheet, nullptr);
    ::SendMessage(sheet, WM_VSCROLL, SB_LINEDOWN, 0);
    // The size of one line step is measured with the bar's arrow, so the check of the wheel needs
    // no fixed number of pixels.
    const int line = GetScrollPos(sheet, SB_VERT);
    ::SendMessage(sheet, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    // One line from the arrow and then a notch of the wheel: with three lines a notch the position
    // is 1 + 3 = 4 lines.
    EXPECT_EQ(GetScrollPos(sheet, SB_VERT), line * (1 + static_cast<int>(GetWheelScrollLines())));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, IDC_PREVIEW_ZOOM_IN)));
    ClickButton(w, IDC_PREVIEW_ZOOM_OUT);
    EXPECT_EQ(preview->GetZoom(), 1);
    PressKey(w->m_hWnd, VK_ESCAPE);
  });
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(lp.Ran());
  EXPECT_EQ(m_frame->GetActiveView(), view);
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
  // The preview goes through the same hooks as a printout, from the preparation to the end, though
  // nothing is sent to the printer.
  EXPECT_EQ(view->calls.front(), "prepare");
  EXPECT_EQ(view->calls.back(), "end");
  EXPECT_GT(view->draws, drawsBefore);
}

// The wheel over a preview that shows the whole sheet turns its pages, a
// notch a page, down to the next one; it reaches the preview from the sheet
// and from the buttons alike. Zoomed in, the wheel scrolls the sheet instead.
TEST_F(PrintTest, TheWheelTurnsThePagesOfTheWholeSheetAndScrollsAZoomedOne) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  view->maxPage = 3;
  struct Turn {
    const char* what;
    int over;   // the control the pointer is over
    int delta;  // > 0: away from the user
    UINT page;  // shown after the turn
  };
  // The turns build on each other: each one starts from the page the one before has left, so their
  // order matters. Two halves of a notch add up to WHEEL_DELTA, and the page changes with the
  // second.
  const Turn turns[] = {
      {"a notch down shows the next page", IDC_PREVIEW_PAGE, -WHEEL_DELTA, 2},
      {"another the last one", IDC_PREVIEW_PAGE, -WHEEL_DELTA, 3},
      {"none follows the last", IDC_PREVIEW_PAGE, -WHEEL_DELTA, 3},
      {"a notch up shows the page before", IDC_PREVIEW_PAGE, WHEEL_DELTA, 2},
      {"over a button as well", IDC_PREVIEW_PRINT, WHEEL_DELTA, 1},
      {"none comes before the first", IDC_PREVIEW_PAGE, WHEEL_DELTA, 1},
      {"two notches at once turn two pages", IDC_PREVIEW_PAGE, -2 * WHEEL_DELTA, 3},
      {"half a notch turns nothing yet", IDC_PREVIEW_PAGE, WHEEL_DELTA / 2, 3},
      {"its other half turns the page", IDC_PREVIEW_PAGE, WHEEL_DELTA / 2, 2},
  };
  ModalScript script;
  script.Then([&](CWnd* w) {
    auto* preview = dynamic_cast<CPrintPreviewDialog*>(w);
    ASSERT_NE(preview, nullptr);
    for (const Turn& t : turns) {
      ::SendMessage(::GetDlgItem(w->m_hWnd, t.over), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(t.delta)), 0);
      // The wheel message is sent, not posted, so the page can be checked at once and all turns
      // fit into one step.
      EXPECT_EQ(preview->GetCurrentPage(), t.page) << t.what;
      EXPECT_EQ(ItemText(w, IDC_PREVIEW_PAGE_TEXT), CString::Formatted("Page %u", t.page)) << t.what;
    }
    // The last turn ends on page 2, which has a page on either side, so a wheel that still turned
    // pages would be noticed.
    const UINT shown = preview->GetCurrentPage();
    ClickButton(w, IDC_PREVIEW_ZOOM_IN);
    HWND sheet = ::GetDlgItem(w->m_hWnd, IDC_PREVIEW_PAGE);
    ASSERT_TRUE(ScrollBarScrolls(sheet, SB_VERT));
    ::SendMessage(sheet, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_GT(GetScrollPos(sheet, SB_VERT), 0) << "zoomed in, the wheel scrolls the sheet";
    EXPECT_EQ(preview->GetCurrentPage(), shown) << "and keeps the page";
    PressKey(w->m_hWnd, VK_ESCAPE);
  });
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_TRUE(script.Done());
}

// The keys of the preview: while the whole sheet shows, the page keys turn
// the pages and Home and End go to the first and the last; zoomed in, they
// scroll the sheet as a view scrolls, Page Down at its foot goes on to the
// top of the next page, Page Up at its top back to the foot of the one before,
// and Ctrl+Home and Ctrl+End go to the first and the last page.
TEST_F(PrintTest, TheKeysTurnThePagesOfTheWholeSheetAndScrollAZoomedOne) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  view->maxPage = 3;
  // Scroll positions are not negative here, so -1 can mark the foot until its real value is
  // measured.
  constexpr int kFoot = -1;  // the sheet's last position, whatever it is
  struct Press {
    const char* what;
    int vk;
    bool ctrl;
    UINT page;  // shown after the key
    int pos;    // the sheet's vertical position after it, zoomed in
  };
  // Each press starts from the state the one before has left. The last field is not checked in
  // this table, as the whole sheet has nothing to scroll.
  const Press whole[] = {
      {"Page Down shows the next page", VK_NEXT, false, 2, 0},
      {"End the last one", VK_END, false, 3, 0},
      {"none follows the last", VK_NEXT, false, 3, 0},
      {"Page Up the one before", VK_PRIOR, false, 2, 0},
      {"Home the first", VK_HOME, false, 1, 0},
      {"none comes before the first", VK_PRIOR, false, 1, 0},
      {"an arrow turns no page", VK_DOWN, false, 1, 0},
  };
  // These presses go on from page 1 at the top, where the first table ends. Page Down from the
  // foot of page 1 lands at position 0 of page 2, and Page Up from there at the foot of page 1
  // again.
  const Press zoomed[] = {
      {"Down scrolls a line", VK_DOWN, false, 1, 20},
      {"End goes to the foot of the sheet", VK_END, false, 1, kFoot},
      {"Page Down at the foot goes on to the top of the next page", VK_NEXT, false, 2, 0},
      {"Page Up at the top goes back to the foot of the one before", VK_PRIOR, false, 1, kFoot},
      {"Home to the top of the sheet", VK_HOME, false, 1, 0},
      {"Ctrl+End to the foot of the last page", VK_END, true, 3, kFoot},
      {"Ctrl+Home to the top of the first", VK_HOME, true, 1, 0},
      {"Up at the top stays", VK_UP, false, 1, 0},
  };
  auto press = [](HWND w, const Press& p) {
    POINT pt{};
    // Ctrl goes down before the key and up after it, so it counts as held while the key is
    // handled.
    if (p.ctrl) PostInputMessage(w, WM_KEYDOWN, VK_CONTROL, 1, pt);
    PressKey(w, p.vk);
    if (p.ctrl) PostInputMessage(w, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u), pt);
  };
  CPrintPreviewDialog* preview = nullptr;
  HWND sheet = nullptr;
  int foot = 0;
  ModalScript script;
  script.Then([&](CWnd* w) {
    preview = dynamic_cast<CPrintPreviewDialog*>(w);
    ASSERT_NE(preview, nullptr);
    // The first key alone is pressed here; its result is checked by the first step of the loop
    // below.
    press(w->m_hWnd, whole[0]);
  });
  for (size_t i = 0; i < std::size(whole); ++i) {
    // Each step checks the key pressed by the one before and then presses the next, so a key is
    // handled between two steps. The index is captured by value, since the loop is over when the
    // step runs.
    script.Then([&, i](CWnd* w) {
      EXPECT_EQ(preview->GetCurrentPage(), whole[i].page) << whole[i].what;
      if (i + 1 < std::size(whole)) {
        press(w->m_hWnd, whole[i + 1]);
        return;
      }
      // All keys of the first table are done, so the last of these steps zooms in, measures the
      // foot and presses the first key of the second table.
      ClickButton(w, IDC_PREVIEW_ZOOM_IN);
      sheet = ::GetDlgItem(w->m_hWnd, IDC_PREVIEW_PAGE);
      ASSERT_TRUE(ScrollBarScrolls(sheet, SB_VERT));
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(sheet, SB_VERT, &si);
      // The highest position the bar can reach is one page short of its range: with nMax 999 and
      // nPage 400 it is 999 - 400 + 1 = 600.
      foot = si.nMax - static_cast<int>(si.nPage) + 1;
      // A shorter way would cut off the first Down, which is expected to stop at 20, or make that
      // position the same as the foot.
      ASSERT_GT(foot, 20);
      press(w->m_hWnd, zoomed[0]);
    });
  }
  for (size_t i = 0; i < std::size(zoomed); ++i) {
    script.Then([&, i](CWnd* w) {
      EXPECT_EQ(preview->GetCurrentPage(), zoomed[i].page) << zoomed[i].what;
      EXPECT_EQ(GetScrollPos(sheet, SB_VERT), zoomed[i].pos == kFoot ? foot : zoomed[i].pos) << zoomed[i].what;
      // After the last entry Escape closes the preview; otherwise the modal call would not return.
      press(w->m_hWnd, i + 1 < std::size(zoomed) ? zoomed[i + 1] : Press{"", VK_ESCAPE, false, 0, 0});
    });
  }
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_TRUE(script.Done());
}

TEST_F(PrintTest, PrintFromThePreviewClosesItAndPrints) {
  auto* view = MakeView<CPrintTestView>(RUNTIME_CLASS(CPrintTestView));
  ASSERT_NE(view, nullptr);
  FakeLp lp(FakeLp::kWorks);
  ModalScript script;
  // The two steps meet two different windows: the preview first, then the print dialog that its
  // Print button leads to. The titles tell them apart.
  script.Then([&](CWnd* w) {
    EXPECT_EQ(w->GetWindowText(), "Print Preview");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, IDC_PREVIEW_NEXT)));  // one page: no count
    ClickButton(w, IDC_PREVIEW_PRINT);
  });
  script.Then([&](CWnd* box) {
    EXPECT_EQ(box->GetWindowText(), "Print");
    ClickButton(box, IDOK);
  });
  m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_TRUE(script.Done());
  ASSERT_TRUE(lp.Ran());
  // The view gives no count, so the job stops after page 1.
  EXPECT_EQ(ReadPdf(lp.Got()).pages, 1);
}

}  // namespace
