// The print preview of a view three pages long, for the tests with the real
// mouse. Page n prints n black squares an inch wide in a row, so that each
// page looks different at any zoom.
//
//   platform_framework_preview_host
//       opens the preview over its frame and reports on standard output, one
//       line each:
//         state PAGE ZOOM LEFT TOP RIGHT BOTTOM X Y
//             whenever any of it changes: the page shown, the zoom, the
//             sheet's area on the screen (scroll bars aside) and the middle of the Print button
//         end
//             once the preview is closed
#include <cstdio>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/PrintPreview.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

class CPagesView : public CView {
  DECLARE_DYNCREATE(CPagesView)
 public:
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(3);
    return CView::OnPreparePrinting(info);
  }
  void OnPrint(HDC dc, CPrintInfo* info) override {
    for (UINT i = 0; i < info->m_nCurPage; ++i)
      FillSolidRect(dc, 144 * static_cast<int>(i), 0, 96, 96, RGB(0, 0, 0));
  }
  void OnDraw(HDC) override {}
};
IMPLEMENT_DYNCREATE(CPagesView, CView)

POINT Middle(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  int code = 1;
  {
    CWinApp app;
    app.m_printSetup.paper = PaperSize::A4;
    app.m_printSetup.orientation = PageOrientation::Portrait;
    auto* frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
    if (frame->CreateEx(0, nullptr, "Pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 720, nullptr, nullptr,
                        &context)) {
      frame->InitialUpdateFrame(nullptr, TRUE);
      bool shown = false;
      std::string last;
      SetModalIdleHook([&](CWnd* w) {
        auto* preview = dynamic_cast<CPrintPreviewDialog*>(w);
        if (!preview || !::IsWindowVisible(w->m_hWnd)) return;
        shown = true;
        // The sheet's area without its scroll bars.
        HWND area = ::GetDlgItem(w->m_hWnd, IDC_PREVIEW_PAGE);
        RECT sheet{};
        ::GetClientRect(area, &sheet);
        ::MapWindowPoints(area, nullptr, reinterpret_cast<POINT*>(&sheet), 2);
        const POINT print = Middle(::GetDlgItem(w->m_hWnd, IDC_PREVIEW_PRINT));
        char line[160];
        std::snprintf(line, sizeof line, "state %u %d %d %d %d %d %d %d\n", preview->GetCurrentPage(),
                      preview->GetZoom(), int(sheet.left), int(sheet.top), int(sheet.right), int(sheet.bottom),
                      int(print.x), int(print.y));
        if (line != last) {
          last = line;
          std::fputs(line, stdout);
          std::fflush(stdout);
        }
        // Nothing changes until the next input.
        WaitMessage();
      });
      frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
      SetModalIdleHook(nullptr);
      std::printf("end\n");
      std::fflush(stdout);
      frame->DestroyWindow();
      code = shown ? 0 : 1;
    }
  }
  StopQtHost();
  return code;
}
