// A small program that shows a channel-name grid over an in-memory project
// with a few names, a focused cell and a selected row, and writes its picture.
//   names_grid_host shot FILE.png
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "panelcontent/names/Names.h"
#include "panelcontent/names/ProjectFiles.h"
#include "panelcontent/names/ui/NamesGridCtrl.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "tests/support/HostSupport.h"

namespace {

void RunFor(int milliseconds) { PumpMessagesFor(milliseconds); }

// Notifications sent to the frame as parent window get a plain 0; the rest goes to the default
// handling.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

struct Entry {
  int area;
  int channel;
  const char* text;
};

// Writes the names into a project file first, because the grid fills itself from the project.
// Returns 0 only when the picture was saved, otherwise 1.
int Shot(const char* path) {
  // The file as the project holds it: numbers as stored, channels less one.
  const std::vector<Entry> entries = {
      {1, 0, "Stage wash"}, {1, 1, "Front spots"}, {1, 2, "Cyclorama"}, {2, 0, "Foyer downlights"}, {2, 4, "Bar"}};
  CMemoryProjectFiles project;
  project.AddDevice(207, 3);
  CProjectFilesScope scope(&project);
  CTPNamesFileInfo names(2);
  for (const Entry& e : entries) {
    CTPName* name = names.AddName(e.text);
    name->SetFirst(e.area);
    name->SetSecond(e.channel);
  }
  auto* file = new CFFile;
  file->SetDevice(207, 3);
  file->SetName(NamesFileName(2));
  if (!names.Write(file) || !project.AddFile(file, false)) return 1;

  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "NamesGridHostFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "NamesGridHostFrame", "Channel names", WS_POPUP | WS_VISIBLE, 40, 40,
                              420, 170, nullptr, nullptr, nullptr, nullptr);
  if (!frame) return 1;
  int code = 1;
  {
    // The inner block ends the grid's life before DestroyWindow takes its parent frame away.
    CTPChannelNamesGridCtrl grid(nullptr);
    if (grid.Create(RECT{8, 8, 412, 162}, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP)) {
      CDeviceInfo device;
      device.m_nDeviceCode = 207;
      device.m_nBox = 3;
      grid.LoadNames(device);
      // Row 0 is the heading, so the focus lands on the text "Front spots" and the selection below
      // covers the row of "Foyer downlights".
      grid.SetFocusCell(2, 2);
      grid.SelectRange(4, 0, 4, 2);
      // Lets waiting messages run first; the redraw then paints at once (RDW_UPDATENOW), so the
      // picture shows the finished state.
      RunFor(50);
      RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      code = SaveWindowPng(frame, path) ? 0 : 1;
      if (code == 0) std::printf("%s\n", path);
    }
  }
  DestroyWindow(frame);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for a wrong call, 1 when the host or the picture fails, 0 on success.
  if (argc < 3 || std::strcmp(argv[1], "shot") != 0) {
    std::fprintf(stderr, "usage: %s shot FILE.png\n", argv[0]);
    return 2;
  }
  // A count of 1 shows the Qt host only the program name, not "shot" and the file.
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  const int code = Shot(argv[2]);
  StopQtHost();
  return code;
}
