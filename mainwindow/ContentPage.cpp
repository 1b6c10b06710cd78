/*
 * Draws the message pages and the text listings of the main view, and makes the two fonts they
 * use. A message page supplies only its text and is centred in the visible part of the view. A
 * listing page supplies only ReadLines; both DrawContent and AllLines call it and put the file
 * name line in front. Each ReadLines writes three header lines before its items, and the scroll
 * height in DrawContent counts on that. No page keeps parsed data, so the file is read again on
 * every paint.
 */
#include "mainwindow/ContentPage.h"

#include <algorithm>
#include <cstring>

#include "mainwindow/ViewDefault.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXScene.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "platform/gdi/Gdi.h"
#include "project/FFile.h"
#include "project/LevelConversion.h"
#include "project/OptKRN.h"

namespace {
// The DMX editor option that shows raw levels instead of percentages.
constexpr int kDmxRawLevels = 0x8;
// Used both to break the channel lines and to count them for the scroll size, so the two stay in
// step.
constexpr int kEntriesPerLine = 5;

// Both bytes are printed in hexadecimal: 0x0123 gives major 1 and minor 23. Bits above the low
// sixteen are dropped.
CString VersionText(int version) {
  CString text;
  text.Format("Version:: %2x.%02x", (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

// The visible part of the picture, in the DC's coordinates.
CRect VisibleBox(CDC* dc) {
  RECT box{};
  dc->GetClipBox(&box);
  return CRect(box);
}
}  // namespace

void MakeListingFont(CFont* font) {
  LOGFONT lf{};
  lf.lfHeight = 15;
  std::strcpy(lf.lfFaceName, "Courier New");
  font->CreateFontIndirect(&lf);
}

void MakeMessageFont(CFont* font) {
  LOGFONT lf{};
  // GDI takes a negative height as the character height and a positive one as the cell height, so
  // the sign is part of the size.
  lf.lfHeight = -10;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  font->CreateFontIndirect(&lf);
}

// ---- Messages ---------------------------------------------------------------------------

void CViewPageNoObj::DrawContent(CDC* dc) {
  dc->TextOut(10, 10, "??", 2);
  m_pView->HideTracker();
}

// Measures the wrapped text first, then draws it in a box of exactly that size in the middle of
// the client area.
void CViewPageMessage::DrawContent(CDC* dc) {
  const CString text = GetText();
  if (text.IsEmpty()) return;
  CFont font;
  MakeMessageFont(&font);
  CFont* old = dc->SelectObject(&font);
  CRect client;
  m_pView->GetClientRect(&client);
  // Centred in what is on screen, wherever the view was scrolled to.
  const POINT scroll = m_pView->GetScrollPosition();
  client.OffsetRect(scroll.x, scroll.y);
  CRect measured = client;
  // DT_CALCRECT only changes the rectangle and draws nothing. The client width is the wrapping
  // limit, and the other flags must match the drawing call below or the lines would break
  // differently.
  dc->DrawText(text, &measured, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
  const int width = measured.Width();
  const int height = measured.Height();
  // With a 400 by 300 client scrolled down by 100 and a text of 200 by 40, the box starts at x 100
  // and y 100 + 130 = 230.
  CRect placed(client.left + (client.Width() - width) / 2, client.top + (client.Height() - height) / 2, 0, 0);
  placed.right = placed.left + width;
  placed.bottom = placed.top + height;
  dc->DrawText(text, &placed, DT_CENTER | DT_WORDBREAK);
  // The font is a local object, so it must leave the DC before it is destroyed.
  dc->SelectObject(old);
}

// No view or no selection gives an empty text, which draws nothing. Anything selected that is not
// a device with a name gives the fixed text.
CString CViewPageDeviceSelected::GetText() const {
  const CSelObj* selection = m_pView ? m_pView->GetSelection() : nullptr;
  if (!selection) return CString();
  CString name = selection->GetNameString();
  if ((selection->GetKind() & SELKIND_DEVICE) && !name.IsEmpty()) return name;
  return "Empty Project";
}

// ---- Listings ---------------------------------------------------------------------------

std::vector<CString> CViewPageListing::AllLines(const CFFile& file) const {
  std::vector<CString> all;
  all.push_back(CString("Filename:: ") + file.GetName());
  std::vector<CString> lines;
  int itemLines = 0;
  // The lines go to a local list first, so whatever ReadLines wrote before failing is dropped and
  // only the name line remains.
  if (file.GetDataLength() > 0 && ReadLines(file, &lines, &itemLines))
    all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

void CViewPageListing::DrawContent(CDC* dc) {
  m_pView->HideTracker();
  const CSelObj* selection = m_pView->GetSelection();
  const CFFile* file = m_pView->GetSelectedFile();
  if (!selection || !file) return;
  CFont font;
  MakeListingFont(&font);
  CFont* old = dc->SelectObject(&font);
  const SIZE m = dc->GetTextExtent("M", 1);
  const int w = m.cx;
  // The height divides the clip box below, so it must not be zero.
  const int h = std::max(1, static_cast<int>(m.cy));
  dc->TextOut(1, 1, CString("Filename:: ") + file->GetName());
  std::vector<CString> lines;
  int itemLines = 0;
  // ReadLines has to run before FitScrollTotal because itemLines sets the height. The 4 stands for
  // the name line and the three header lines: ten items at a line height of 16 give 14 * 16 + 1 =
  // 225. When FitScrollTotal returns true, this paint ends with just the name line.
  if (file->GetDataLength() > 0 && ReadLines(*file, &lines, &itemLines) &&
      !m_pView->FitScrollTotal(SIZE{62 * w + 1, (itemLines + 4) * h + 1}, SIZE{std::max(1, w), h})) {
    // Only the lines on screen are written.
    const CRect box = VisibleBox(dc);
    const int first = std::max(1, static_cast<int>((box.top - 1) / h));
    const int last = std::min(static_cast<int>(lines.size()), static_cast<int>(box.bottom / h) + 1);
    for (int n = first; n <= last; ++n) dc->TextOut(1, n * h + 1, lines[static_cast<size_t>(n - 1)]);
  }
  dc->SelectObject(old);
}

bool CViewPageVeskFontEnum::ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const {
  CTPLCDFontEnum fonts;
  CString id;
  if (!fonts.Attach(&file) || !fonts.GetHeaderId(&id)) return false;
  const int count = fonts.GetCount();
  const bool numbered = CViewDefault::DeveloperFlags() != 0;
  CString line;
  lines->push_back("Header ID:: " + id);
  lines->push_back(VersionText(fonts.GetVersion()));
  line.Format("Number Fonts:: %d", count);
  lines->push_back(line);
  for (int i = 0; i < count; ++i) {
    int number = 0;
    int language = 0;
    CString name;
    // A font with an unreadable field is left out, but it still counts in itemLines, so the scroll
    // height can only be too large for the lines.
    if (!fonts.GetFontNumber(&number, i) || !fonts.GetFontLanguage(&language, i) || !fonts.GetFileName(&name, i))
      continue;
    const char* mark = number == CTPLCDFontEnum::kDefaultFontNumber ? " (default font)" : "";
    if (numbered) {
      line.Format("#%02d::Font number=%2d, Font Language=%2d, Filename=%s%s", i, number, language, name.GetString(),
                  mark);
    } else {
      line.Format("Font number=%2d, Font Language=%2d, Filename=%s%s", number, language, name.GetString(), mark);
    }
    lines->push_back(line);
  }
  *itemLines = std::max(0, count);
  return true;
}

// The file only tells which device is meant; the records come from the index loaded for that
// device code and box.
bool CViewPageDMXSci::ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const {
  int code = 0;
  int box = 0;
  CTPDMXIndexData index;
  CString id;
  if (!file.GetDevice(&code, &box) || !index.Load(code, box) || !index.GetHeaderId(&id)) return false;
  const int count = index.GetSceneCount();
  CString line;
  lines->push_back("Header ID:: " + id);
  lines->push_back(VersionText(index.GetVersion()));
  line.Format("Number Scenes:: %d", count);
  lines->push_back(line);
  for (int i = 0; i < count; ++i) {
    int scene = 0;
    int dataFile = 0;
    int dataOffset = 0;
    int nameFile = 0;
    int nameOffset = 0;
    // The first unreadable record ends the listing, while the other listings skip just the bad
    // entry.
    if (!index.GetRecord(i, &scene, &dataFile, &dataOffset, &nameFile, &nameOffset)) break;
    line.Format("ScnNum=%d,ScnFNum=%d,ScnFOff=%d,ScnNmNum=%d,ScnNmOff=%d", scene, dataFile, dataOffset, nameFile,
                nameOffset);
    lines->push_back(line);
  }
  *itemLines = count;
  return true;
}

bool CViewPageDMXSnm::ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const {
  CTPDMXSceneData data;
  CString id;
  if (!data.SetNameFile(&file) || !data.GetNameFileHeaderId(&id)) return false;
  const int count = data.GetNameCount();
  CString line;
  lines->push_back("Header String:: " + id);
  lines->push_back(VersionText(data.GetNameFileVersion()));
  line.Format("Number Scene Names:: %d", count);
  lines->push_back(line);
  CTPDMXScene scene;
  for (int i = 0; i < count; ++i) {
    if (!data.GetNameEntry(&scene, i)) continue;
    line.Format("Scene Number:: %d, Name=\"%s\"", scene.GetNumber(), scene.GetName().GetString());
    lines->push_back(line);
  }
  *itemLines = std::max(0, count);
  return true;
}

bool CViewPageDMXScn::ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const {
  CTPDMXSceneData data;
  CString id;
  if (!data.SetSceneFile(&file) || !data.GetSceneFileHeaderId(&id)) return false;
  const int count = data.GetSceneCount();
  // Read once, so one listing never mixes raw levels and percentages.
  const bool raw = (COptKRN::GetDMXLastOptions() & kDmxRawLevels) != 0;
  CString line;
  lines->push_back("Header ID:: " + id);
  lines->push_back(VersionText(data.GetSceneFileVersion()));
  line.Format("Number Scenes:: %d", count);
  lines->push_back(line);
  // Starts with one heading line per scene; the loop adds the channel lines.
  int items = std::max(0, count);
  CTPDMXScene scene;
  for (int i = 0; i < count; ++i) {
    if (!data.GetScene(&scene, i)) continue;
    const int channels = scene.GetChannelCount();
    // Twelve channels count 12 / 5 + 1 = 3 lines, of 5, 5 and 2 entries. Ten channels also count 3
    // although they fill 2, which leaves a blank line's height at the end.
    items += channels / kEntriesPerLine + 1;
    line.Format("Scene Number:: %d, Area=%d,Preset=%d,Number Ch=%d", scene.GetNumber(), scene.GetArea(),
                scene.GetPreset(), channels);
    lines->push_back(line);
    CString entries;
    int onLine = 0;
    for (int n = 0; n < channels; ++n) {
      int channel = 0;
      if (!scene.GetNthChannel(n, &channel)) continue;
      // Levels are looked up by channel number, not by the position n in the scene.
      const int level = scene.GetLevel(channel);
      const int shown = raw ? level : LevelToPercent(level);
      CString entry;
      entry.Format(raw ? "%s%3d:%3d" : "%s%3d:%3d%%", onLine == 0 ? "" : ",", channel, shown);
      entries += entry;
      if (++onLine == kEntriesPerLine) {
        lines->push_back(entries);
        entries.Empty();
        onLine = 0;
      }
    }
    // Writes the last, partly filled line; after an exact multiple of five there is nothing left
    // over.
    if (onLine > 0) lines->push_back(entries);
  }
  *itemLines = items;
  return true;
}
