// What the main-view tests and picture hosts share: the project document
// behind every service the content pages reach, the view in a frame over the
// document, and small files of each kind written from their byte layouts.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/ViewDefault.h"
#include "pageeditor/PanelBitmap.h"
#include "pageeditor/PanelProject.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPPageEd.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/qt/QtHost.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"

namespace mainview_test {

// The document as the editors and graphics reach it.
class DocumentProject : public IProjectFiles, public IPanelProject, public IIRProjectFiles {
 public:
  explicit DocumentProject(CKestruneDoc* doc) : m_doc(doc) {
    m_previousNames = SetProjectFiles(this);
    m_previousPanel = SetPanelProject(this);
    m_previousIR = SetIRProjectFiles(this);
  }
  ~DocumentProject() override {
    SetProjectFiles(m_previousNames);
    SetPanelProject(m_previousPanel);
    SetIRProjectFiles(m_previousIR);
  }
  DocumentProject(const DocumentProject&) = delete;
  DocumentProject& operator=(const DocumentProject&) = delete;

  CFFiles* GetDeviceFiles(int code, int box) override {
    CDeviceData* device = m_doc->FindDevice(code, box);
    return device ? device->GetFlashFiles() : nullptr;
  }
  bool AddFile(CFFile* file, bool updateViews) override { return m_doc->AddFile(file, updateViews); }
  CFFile* GetProjectFile(int code, int box, const char* name) override {
    CFFiles* files = GetDeviceFiles(code, box);
    int index = -1;
    return files && files->FindByName(name, &index) ? files->GetFile(index) : nullptr;
  }
  bool AddFile(CFFile* file, BOOL updateViews) override { return m_doc->AddFile(file, updateViews != FALSE); }
  void UpdateAllViews(LPARAM hint) override { m_doc->UpdateAllViews(nullptr, hint, nullptr); }

 private:
  CKestruneDoc* m_doc;
  IProjectFiles* m_previousNames = nullptr;
  IPanelProject* m_previousPanel = nullptr;
  IIRProjectFiles* m_previousIR = nullptr;
};

// ---- Files ------------------------------------------------------------------------------

inline CFFile* MakeFile(int code, int box, const char* name, const std::vector<BYTE>& data) {
  auto* file = new CFFile;
  file->SetName(name);
  file->SetDevice(code, box);
  if (!data.empty()) file->SetData(data.data(), static_cast<DWORD>(data.size()));
  return file;
}

// A panel bitmap: 8-byte header, rows of 16-bit words, a set bit lit.
inline std::vector<BYTE> PanelBitmapBytes(int width, int height, int pattern) {
  const int units = (width + 15) / 16;
  std::vector<BYTE> bytes(8 + static_cast<size_t>(units * 2 * height));
  PackPanelBitmapHeader(bytes.data(), width, height, units, units * 2 * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (((x / 4 + y / 4 + pattern) % 2) == 0) bytes[8 + static_cast<size_t>(y * units * 2 + x / 8)] |= 0x80 >> (x % 8);
  return bytes;
}

// A fixed-cell font of 5 x 7 glyphs for 'A'..'C': header, one range, glyph bits.
inline std::vector<BYTE> FixedFontBytes() {
  std::vector<BYTE> b = {0, 5, 7, 0, 0, 1, 1, 1, 2, 5, 'A', 'C'};
  const BYTE glyphs[3][5] = {{0x74, 0x63, 0xF8, 0xC6, 0x20}, {0xF4, 0x7D, 0x18, 0xFC, 0x00}, {0x74, 0x61, 0x08, 0xB8, 0x00}};
  for (const auto& g : glyphs) b.insert(b.end(), g, g + 5);
  return b;
}

// A font list: "FONTID", version 1, count, then number, language and name per record.
inline std::vector<BYTE> FontListBytes(const std::vector<std::pair<int, std::string>>& fonts) {
  std::vector<BYTE> b = {'F', 'O', 'N', 'T', 'I', 'D', 0, 1, 0, static_cast<BYTE>(fonts.size())};
  for (const auto& [number, name] : fonts) {
    b.push_back(static_cast<BYTE>(number >> 8));
    b.push_back(static_cast<BYTE>(number));
    b.push_back(0);
    b.push_back(1);
    for (size_t i = 0; i < 12; ++i) b.push_back(static_cast<BYTE>(i < name.size() ? name[i] : '_'));
  }
  return b;
}

// Opens a new, empty page of a device in the page editor, to build a test page on.
inline bool OpenNewPage(CTPPageEd* page, int code, int box, const char* name = "PAGE0001PAG_") {
  CFFile blank;
  blank.SetName(name);
  blank.SetDevice(code, box);
  CTPPageEd::InitNewPage(&blank);
  return page->SetFile(&blank);
}

inline std::vector<BYTE> NewPageBytes() {
  CFFile page;
  CTPPageEd::InitNewPage(&page);
  return page.Data();
}

inline std::vector<BYTE> CountingBytes(int count) {
  std::vector<BYTE> b(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) b[static_cast<size_t>(i)] = static_cast<BYTE>(i * 7 + 0x20);
  return b;
}

// ---- Selections -------------------------------------------------------------------------

inline CSelObj FileSelection(int code, int box, const char* name) {
  CSelObj sel;
  sel.SetDevice(code, box);
  sel.SetKind(SELKIND_FLASHFILE);
  sel.SetName(name);
  return sel;
}

inline CSelObj DeviceSelection(int code, int box, const char* name) {
  CSelObj sel;
  sel.SetDevice(code, box);
  sel.SetKind(SELKIND_DEVICE);
  sel.SetName(name);
  return sel;
}

// ---- The view in its frame --------------------------------------------------------------

// Settings of the view, installed while the object lives.
class OptionsScope {
 public:
  OptionsScope() : m_previous(GetAppOptions()) { SetAppOptions(&m_options); }
  ~OptionsScope() { SetAppOptions(m_previous); }
  OptionsScope(const OptionsScope&) = delete;
  OptionsScope& operator=(const OptionsScope&) = delete;
  COptKRN& Get() { return m_options; }

 private:
  COptKRN m_options;
  COptKRN* m_previous;
};

// A frame holding the main view over a document of its own.
class ViewHost {
 public:
  // viewClass: the main view or a class derived from it.
  ViewHost(int width, int height, DWORD style = WS_POPUP | WS_VISIBLE, const CRuntimeClass* viewClass = nullptr)
      : m_doc(std::make_unique<CKestruneDoc>()) {
    m_project = std::make_unique<DocumentProject>(m_doc.get());
    m_frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = viewClass ? viewClass : RUNTIME_CLASS(CViewDefault);
    context.m_pCurrentDoc = m_doc.get();
    if (!m_frame->CreateEx(0, nullptr, "Kestrune", style, 0, 0, width, height, nullptr, nullptr, &context)) {
      m_frame = nullptr;
      return;
    }
    m_hwnd = m_frame->m_hWnd;
    m_frame->InitialUpdateFrame(nullptr, TRUE);
    m_view = DynamicDowncast<CViewDefault>(m_frame->GetActiveView());
  }
  ~ViewHost() {
    if (m_frame && ::IsWindow(m_hwnd)) m_frame->DestroyWindow();
    m_project.reset();
    m_doc.reset();
  }
  ViewHost(const ViewHost&) = delete;
  ViewHost& operator=(const ViewHost&) = delete;

  CKestruneDoc* Doc() { return m_doc.get(); }
  CViewDefault* View() { return m_view; }
  CFrameWnd* Frame() { return m_frame; }
  void Select(const CSelObj& sel) { m_doc->SetSelection(&sel); }
  // Paints the view now, as the screen would.
  void Paint() {
    if (!m_view) return;
    m_view->UpdateWindow();
  }

 private:
  std::unique_ptr<CKestruneDoc> m_doc;
  std::unique_ptr<DocumentProject> m_project;
  CFrameWnd* m_frame = nullptr;
  HWND m_hwnd = nullptr;
  CViewDefault* m_view = nullptr;
};

// The main of a view host: "shots DIR" writes its pictures into DIR,
// "input" drives it with real input; the exit code of the mode run.
inline int RunViewHost(int argc, char** argv, int (*shots)(const std::string& dir), int (*input)()) {
  if (argc < 2 || (std::strcmp(argv[1], "shots") == 0 && argc < 3) ||
      (std::strcmp(argv[1], "shots") != 0 && std::strcmp(argv[1], "input") != 0)) {
    std::fprintf(stderr, "usage: %s shots DIR | input\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  // The panel's system font and fill patterns, as the program adds them at start-up.
  AddPanelResources();
  const int code = std::strcmp(argv[1], "shots") == 0 ? shots(argv[2]) : input();
  StopQtHost();
  return code;
}

}  // namespace mainview_test
