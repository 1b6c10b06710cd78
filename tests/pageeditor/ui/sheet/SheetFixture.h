// A touch panel in memory for the page sheet's tests and pictures: one page
// with a widget of every kind and form (version-1 buttons with each
// function, a slider, a text, version-2 button and slider), a second page
// for the picker, and two panel bitmaps for the Backdrop page.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pageeditor/PanelProject.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/TPPageObALink.h"
#include "pageeditor/TPPageObOT.h"
#include "project/FFile.h"
#include "tests/pageeditor/PageBytes.h"

namespace sheet_test {

constexpr int kCode = 207;
constexpr int kBox = 4;

// Object numbers on the fixture page.
enum Object : int {
  kPage = 0,
  kPresetButton = 1,
  kSlider = 2,
  kText = 3,
  kV2Button = 4,
  kV2Slider = 5,
  kAreaLinkButton = 6,
  kOneTouchButton = 7,
  kMessageButton = 8,
  kTaskButton = 9,
  kEventButton = 10,
  kBoundButton = 11,
  kObjectCount = 12,
};

class PanelProject : public IPanelProject {
 public:
  CFFiles* GetDeviceFiles(int deviceCode, int box) override {
    auto it = devices.find({deviceCode, box});
    return it == devices.end() ? nullptr : it->second.get();
  }
  bool AddFile(CFFile*, bool) override { return false; }
  CFFile* Add(const char* name, const std::vector<BYTE>& bytes) {
    auto& slot = devices[{kCode, kBox}];
    if (!slot) slot = std::make_unique<CFFiles>();
    auto file = std::make_unique<CFFile>();
    file->SetName(name);
    file->SetDevice(kCode, kBox);
    if (!bytes.empty()) file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    CFFile* raw = file.get();
    slot->AddFile(file.release());
    return raw;
  }
  std::map<std::pair<int, int>, std::unique_ptr<CFFiles>> devices;
};

// A panel bitmap: a frame with a diagonal, w x h pixels.
inline std::vector<BYTE> PanelBitmap(int w, int h) {
  using namespace pagebytes;
  const int units = (w + 15) / 16;
  Bytes b;
  U16(b, static_cast<unsigned>(w));
  U16(b, static_cast<unsigned>(h));
  U16(b, static_cast<unsigned>(units));
  U16(b, static_cast<unsigned>(h * units * 2));
  for (int y = 0; y < h; ++y) {
    std::vector<BYTE> row(static_cast<size_t>(units * 2), 0xFF);
    for (int x = 0; x < w; ++x) {
      const bool ink = x == 0 || y == 0 || x == w - 1 || y == h - 1 || x * h / w == y;
      if (ink) row[static_cast<size_t>(x / 8)] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    }
    Append(b, row);
  }
  return b;
}

inline pagebytes::Head WidgetHead(const char* tag, unsigned id, unsigned x, unsigned y, unsigned w, unsigned h,
                                  unsigned style) {
  pagebytes::Head head;
  head.tag = tag;
  head.id = id;
  head.x = x, head.y = y, head.w = w, head.h = h;
  head.style = style;
  return head;
}

// The function data image with the given bytes set and font id 1.
inline pagebytes::Bytes Image(std::initializer_list<std::pair<int, unsigned>> bytes) {
  pagebytes::Bytes image(32, 0);
  for (auto [offset, value] : bytes) image[static_cast<size_t>(offset)] = static_cast<BYTE>(value);
  image[19] = 1;
  return image;
}

// The fixture page's bytes. The area-link and one-touch buttons are set up
// through the page editor from plain buttons.
inline std::vector<BYTE> FixturePage() {
  using namespace pagebytes;
  Head page;
  page.tag = "<page>";
  page.id = 0;
  page.x = 0xFFFF, page.y = 0xFFFF, page.w = 1, page.h = 1;
  page.attributes = 0x00000001;
  page.style = 0x05;
  std::vector<Bytes> records{V1Record(page, "BACKDRP1BMP_", "Lobby", 0, Bytes(32, 0))};

  Head preset = WidgetHead("<butt>", 1, 20, 20, 80, 30, 0xE1);
  preset.gotoCode = 2;
  records.push_back(V1Record(preset, "", "Lights", 1,
                             Image({{4, 0x1C}, {5, 5}, {6, 100}, {7, 2}, {8, 0}, {9, 0}, {10, 0xFF}, {12, 0xFF},
                                    {13, 0xFF}})));
  records.push_back(V1Record(WidgetHead("<slid>", 2, 280, 60, 20, 120, 0x100), "", "", 2,
                             Image({{4, 0x1C}, {5, 2}, {6, 3}, {7, 0x71}, {8, 0x7D}, {9, 15}, {10, 0xFF}, {12, 0xFF},
                                    {13, 0xFF}})));
  records.push_back(V1Record(WidgetHead("<text>", 3, 20, 130, 200, 24, 0xC1), "", "Welcome", 0, Image({})));

  // A toggle button: its highlighted title shows while it is on.
  Head v2 = WidgetHead("<but2>", 4, 120, 20, 90, 40, 0xA0);
  v2.attributes = 0x08;
  Head20 action;
  action.area = 3;
  action.fade = 2000;
  Bytes presetPayload = Head20Bytes(action);
  U16(presetPayload, 6);
  Bytes special;
  U16(special, 0xFFF9);
  U16(special, 23);
  U16(special, 2);
  U16(special, 40);
  U16(special, 1);
  Raw(special, {5, 60, 1});
  records.push_back(V2Record(v2, {TextBlock(1, "Scenes", 1), TextBlock(2, "Scenes on", 1),
                                  BackdropBlock("ARROWUP_BMP_", 1, 1), BackdropBlock("BACKDRP1BMP_", 1, 1),
                                  ActionBlock(5, 1, presetPayload), Block(8, special)}));

  Head v2Slider = WidgetHead("<sld2>", 5, 240, 60, 20, 120, 0x10100);
  Head20 slide;
  slide.area = 7;
  slide.channel = 2;
  slide.fade = 1000;
  Bytes sliderPayload = Head20Bytes(slide);
  Raw(sliderPayload, {25, 230});
  records.push_back(V2Record(v2Slider, {TextBlock(1, "", 1), ActionBlock(5, 11, sliderPayload)}));

  records.push_back(V1Record(WidgetHead("<butt>", 6, 20, 180, 60, 40, 0xA0), "", "Link", 0, Image({})));
  records.push_back(V1Record(WidgetHead("<butt>", 7, 100, 180, 60, 40, 0xA0), "ARROWUP_BMP_", "One\ntouch", 0,
                             Image({})));
  records.push_back(V1Record(WidgetHead("<butt>", 8, 180, 180, 50, 20, 0x30), "", "Msg", 3,
                             Image({{4, 0x1C}, {5, 0x01}, {6, 0x64}, {7, 0}, {8, 0}, {9, 0}, {10, 0xFF}})));
  records.push_back(V1Record(WidgetHead("<butt>", 9, 180, 205, 50, 20, 0x30), "", "Task", 4,
                             Image({{2, 1}, {3, 0}, {4, 7}})));
  records.push_back(V1Record(WidgetHead("<butt>", 10, 240, 205, 50, 20, 0x30), "", "Event", 5,
                             Image({{2, 2}, {3, 0}, {4, 12}})));
  Head bound = WidgetHead("<butt>", 11, 240, 180, 50, 20, 0x30);
  bound.binding = 1;
  records.push_back(V1Record(bound, "", "Bound", 0, Image({})));
  Bytes bytes = Page(records);

  // Area link and one touch through the editor, as the program stores them.
  CFFile file;
  file.SetName("PAGE0001PAG_");
  file.SetDevice(kCode, kBox);
  file.SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
  CTPPageEd editor;
  editor.SetFile(&file);
  CTPPageObALink link;
  link.SetArea(10);
  link.SetBaseLinkArea(9);
  link.SetLinkMask(0xA0000001u);
  editor.SetFunctionNumber(9, kAreaLinkButton);
  editor.SetAreaLink(&link, kAreaLinkButton);
  editor.SetAttributes(editor.GetAttributes(kAreaLinkButton) | 0x08, kAreaLinkButton);
  CTPPageObOT touch;
  touch.SetArea(4);
  touch.SetChannel(3);
  touch.SetFunction(CTPPageObOT::kFadeToPreset);
  touch.SetOnPreset(2);
  touch.SetOffPreset(4);
  touch.SetFade(1500);
  editor.SetFunctionNumber(10, kOneTouchButton);
  editor.SetOneTouch(&touch, kOneTouchButton);
  editor.SetAttributes(editor.GetAttributes(kOneTouchButton) | 0x08, kOneTouchButton);
  return editor.Data();
}

// The panel: the fixture page, a second page and two bitmaps.
inline CFFile* FillProject(PanelProject& project) {
  project.Add("ARROWUP_BMP_", PanelBitmap(24, 16));
  CFFile* page = project.Add("PAGE0001PAG_", FixturePage());
  pagebytes::Head second;
  second.tag = "<page>";
  second.id = 0;
  project.Add("PAGE0002PAG_", pagebytes::V1Record(second, "", "Settings", 0, pagebytes::Bytes(32, 0)));
  project.Add("BACKDRP1BMP_", PanelBitmap(120, 60));
  return page;
}

}  // namespace sheet_test
