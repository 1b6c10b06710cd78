// The scene editor against the simulated network: sliders and typed levels
// send the panel its level packets in the Varnet2 or Varnet1 form, raw and in
// percent; Mute sends nothing; OK writes the scene files and the profile
// values, Cancel leaves every file as it was; the rows, the list, the
// channel selection and the refusal of too many scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "mainwindow/pcfile/PCFileExport.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/window/Wheel.h"
#include "project/LevelConversion.h"
#include "tests/panelcontent/dmx/ui/SceneSheetSupport.h"

namespace {

using namespace dmxui_test;

std::vector<std::pair<int, int>> Channels(int first, int count, int level) {
  std::vector<std::pair<int, int>> out;
  for (int c = first; c < first + count; ++c) out.push_back({c, level});
  return out;
}

class SceneSheet : public SceneSheetTest {};

// The save dialog of an export: answers with one path and keeps the request.
class SaveAs : public ICommonDialogService {
 public:
  explicit SaveAs(std::string path) : m_path(std::move(path)) { m_previous = SetCommonDialogService(this); }
  ~SaveAs() override { SetCommonDialogService(m_previous); }
  SaveAs(const SaveAs&) = delete;
  SaveAs& operator=(const SaveAs&) = delete;
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override {
    requests.push_back(request);
    FileDialogResult r;
    r.ok = true;
    r.path = m_path.c_str();
    r.filterIndex = request.filterIndex;
    return r;
  }
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest&) override { return {}; }
  std::vector<FileDialogRequest> requests;

 private:
  std::string m_path;
  ICommonDialogService* m_previous;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A listing line of channels and their levels in percent, as the export writes them.
std::string LevelsLine(const std::vector<std::pair<int, int>>& levels) {
  std::string line;
  for (auto [channel, level] : levels) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s%3d:%3d%%", line.empty() ? "" : ",", channel, LevelToPercent(level));
    line += entry;
  }
  return line;
}

TEST_F(SceneSheet, ASliderSendsItsLevelInTheFormOfTheVarnet2Box) {
  PutScenes({{4, 1, 1, "Warm", {{3, 10}, {9, 20}}}});
  COptKRN::SetDMXLastOptions(1 << 3);  // raw levels
  struct Case {
    bool varnet2;
    int row;
    int level;
    int channel;
  };
  const Case cases[] = {{true, 0, 200, 3}, {true, 1, 0, 9}, {false, 0, 255, 3}, {false, 1, 17, 9}};
  const bool written = Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 0);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
      // The box shows only with the Varnet2 features; its state is what counts.
      ::SendMessage(::GetDlgItem(page->m_hWnd, IDC_DMX_VARNET2), BM_SETCHECK, c.varnet2 ? BST_CHECKED : BST_UNCHECKED, 0);
      MoveSlider(page, c.row, c.level);
      EXPECT_EQ(ItemText(page, kDMXRowEdits[c.row]), std::to_string(c.level));
    }
    // The end of a drag sends nothing more.
    MoveSlider(page, 0, 99, TB_ENDTRACK);
    Close(sheet, IDOK);
  });
  EXPECT_TRUE(written);
  const std::vector<Level> expected = {{3, 200, true}, {9, 0, true}, {3, 255, false}, {9, 17, false}};
  EXPECT_EQ(WaitForLevels(4), expected);
  // The sender's own mode is as it was before each send.
  EXPECT_TRUE(m_sender->IsVarnet2Mode());
  EXPECT_EQ(StoredLevel(4, 3), 255);
  EXPECT_EQ(StoredLevel(4, 9), 17);
}

TEST_F(SceneSheet, TypedLevelsInRawAndPercentAreStoredAndSent) {
  PutScenes({{1, 1, 1, "A", {{1, 0}, {2, 0}}}});
  struct Case {
    bool percent;
    const char* typed;
    int stored;     // and sent
    std::string shown;
  };
  const Case cases[] = {
      {false, "128", 128, "128"},
      {false, "300", 255, "255"},  // a slider holds 255: stored and sent as 255
      {true, "50", PercentToLevel(50), "50"},
      {true, "100", PercentToLevel(100), "100"},
      {false, "abc", -1, "abc"},  // no number: not stored, and OK names it
      {false, "63", 63, "63"},
      {true, "26", 63, "26"},  // the percent that 63 shows, left as it is: still 63, not 65
      {true, "27", PercentToLevel(27), "27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    COptKRN::SetDMXLastOptions(c.percent ? 0 : (1 << 3));
    const size_t before = LevelPackets().size();
    Edit([&](CTPDMXScnSh* sheet) {
      CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
      EXPECT_EQ(page->IsPercent(), c.percent);
      TypeLevel(page, 1, c.typed);
      EXPECT_EQ(ItemText(page, kDMXRowEdits[1]), c.shown);
      const size_t boxes = m_boxes.Count();
      Close(sheet, IDOK);
      if (c.stored < 0) {
        // The sheet stays, the field named; Cancel leaves it.
        ASSERT_EQ(m_boxes.Count(), boxes + 1);
        EXPECT_EQ(m_boxes.Last().text,
                  "Edit Scene: the level of channel 2 \"abc\" is not a number it can take (0 to 255). Nothing was changed.");
        Close(sheet, IDCANCEL);
      }
    });
    const std::vector<Level> sent = WaitForLevels(before + (c.stored >= 0 ? 1 : 0));
    if (c.stored >= 0) {
      ASSERT_EQ(sent.size(), before + 1);
      EXPECT_EQ(sent.back().channel, 2);
      EXPECT_EQ(sent.back().level, c.stored);
      EXPECT_EQ(StoredLevel(1, 2), c.stored);
    } else {
      EXPECT_EQ(sent.size(), before);
    }
  }
}

TEST_F(SceneSheet, MuteStoresTheLevelButSendsNothing) {
  PutScenes({{2, 1, 1, "M", {{5, 1}}}});
  COptKRN::SetDMXLastOptions((1 << 1) | (1 << 3));  // muted, raw
  Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    EXPECT_TRUE(::SendMessage(::GetDlgItem(page->m_hWnd, IDC_DMX_MUTE), BM_GETCHECK, 0, 0) == BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, IDC_DMX_RECALLSCENE)));
    MoveSlider(page, 0, 77);
    Click(page, IDC_DMX_RECALLFADERS);
    Close(sheet, IDOK);
  });
  EXPECT_TRUE(WaitForLevels(1).empty());
  EXPECT_EQ(StoredLevel(2, 5), 77);
  // Mute and the raw levels are remembered.
  EXPECT_EQ(COptKRN::GetDMXLastOptions() & 0x0E, (1 << 1) | (1 << 3));
}

TEST_F(SceneSheet, RecallSendsEveryChannelAndThePreset) {
  PutScenes({{6, 12, 9, "R", {{2, 40}, {1, 30}}}});
  Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    ::SendMessage(::GetDlgItem(page->m_hWnd, IDC_DMX_VARNET2), BM_SETCHECK, BST_CHECKED, 0);
    Click(page, IDC_DMX_RECALLFADERS);
    Click(page, IDC_DMX_RECALLSCENE);
    Close(sheet, IDCANCEL);
  });
  EXPECT_EQ(WaitForLevels(2), (std::vector<Level>{{1, 30, true}, {2, 40, true}}));
  Bytes preset;
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& p) { return p.size() == 16 && p[2] == 0x01; }, 2000, &preset));
  // Area 12, join 255, preset 9, fade 100.
  EXPECT_EQ(Bytes(preset.begin() + 6, preset.begin() + 14), (Bytes{0x00, 0x0C, 0xFF, 0x00, 0x09, 0x00, 0x00, 0x64}));
}

TEST_F(SceneSheet, CancelLeavesEveryFileAsItWas) {
  PutScenes({{1, 1, 1, "One", {{1, 10}, {7, 70}}}, {2, 1, 2, "Two", {{3, 30}}}});
  const auto before = Files();
  const int calls = m_project.AddFileCalls();
  EXPECT_FALSE(Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    MoveSlider(page, 0, 1);
    // Channel Select: every channel out.
    sheet->SetActivePage(2);
    Click(sheet->GetPage(2), IDC_DMX_CLEARALL);
    Close(sheet, IDCANCEL);
  }));
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(m_project.AddFileCalls(), calls);
}

// The scene's name field takes no more than the scene keeps: a longer
// paste is cut in the field, and the scene keeps what the field shows.
TEST_F(SceneSheet, TheNameFieldTakesNoMoreThanTheSceneKeeps) {
  PutScenes({{5, 2, 3, "Five", {{4, 40}}}});
  const std::string pasted(130, 'x');
  std::string shown;
  EXPECT_TRUE(Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    ASSERT_TRUE(page->List().SelectScene(5));
    HWND name = ::GetDlgItem(page->m_hWnd, IDC_DMX_NAME);
    ::SendMessage(name, EM_SETSEL, 0, -1);
    ::SendMessage(name, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    shown = ItemText(page, IDC_DMX_NAME);
    Close(sheet, IDOK);
  }));
  EXPECT_EQ(shown, std::string(100, 'x'));
  auto stored = Stored();
  CTPDMXScene* five = nullptr;
  ASSERT_TRUE(stored->FindScene(&five, 5));
  EXPECT_EQ(five->GetName().str(), shown);
}

TEST_F(SceneSheet, OkWritesTheScenesAndRemembersTheTabAndTheScene) {
  PutScenes({{1, 1, 1, "One", {{1, 10}}}, {5, 2, 3, "Five", {{4, 40}, {6, 60}}}});
  EXPECT_TRUE(Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    ASSERT_TRUE(page->List().SelectScene(5));
    EXPECT_EQ(ItemText(page, IDC_DMX_NAME), "Five");
    ::SetWindowText(::GetDlgItem(page->m_hWnd, IDC_DMX_NAME), "Fifth");
    MoveSlider(page, 1, 66);
    sheet->SetActivePage(2);
    Close(sheet, IDOK);
  }));
  auto stored = Stored();
  CTPDMXScene* five = nullptr;
  ASSERT_TRUE(stored->FindScene(&five, 5));
  EXPECT_EQ(five->GetName(), "Fifth");
  EXPECT_EQ(five->GetLevel(6), 66);
  EXPECT_EQ(five->GetLevel(4), 40);
  EXPECT_EQ(COptKRN::GetDMXLastSceneTab(), 2);
  EXPECT_EQ(COptKRN::GetDMXLastActiveScnNum(), 5);
  // The next run opens on that page and scene.
  Edit([&](CTPDMXScnSh* sheet) {
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    EXPECT_EQ(sheet->GetActiveScene(), 5);
    Close(sheet, IDCANCEL);
  });
}

TEST_F(SceneSheet, RowsFollowTheChannelsOfTheScene) {
  PutScenes({{1, 1, 1, "Five", Channels(10, 5, 100)}, {2, 1, 2, "Thirty", Channels(1, 30, 50)}});
  Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* edit = RowsPage(sheet, 1);
    ASSERT_TRUE(edit->List().SelectScene(1));
    for (int r = 0; r < kDMXEditRows; ++r) {
      EXPECT_EQ(Visible(edit, kDMXRowSliders[r]), r < 5) << r;
      EXPECT_EQ(Visible(edit, kDMXRowEdits[r]), r < 5) << r;
    }
    EXPECT_EQ(ItemText(edit, kDMXRowNumbers[0]), "10");
    EXPECT_EQ(ItemText(edit, kDMXRowNumbers[4]), "14");
    EXPECT_FALSE(Visible(edit, IDC_DMX_SCROLL));
    // Thirty channels on the Levels page: 24 rows and a scroll range 0..6.
    edit->List().SelectScene(2);
    CTPDMXScnRowsPage* levels = RowsPage(sheet, 0);
    EXPECT_EQ(levels->List().GetSelectedScene(), 2);
    HWND scroll = ::GetDlgItem(levels->m_hWnd, IDC_DMX_SCROLL);
    EXPECT_TRUE(::IsWindowVisible(scroll));
    EXPECT_EQ(::SendMessage(scroll, TBM_GETRANGEMAX, 0, 0), 6);
    EXPECT_TRUE(Visible(levels, IDC_DMX_FWD_SLIDER));
    for (int r = 0; r < kDMXLevelsRows; ++r) EXPECT_TRUE(Visible(levels, kDMXRowSliders[r])) << r;
    // A trap after the rows moves them on by one.
    levels->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DMX_FWD_SLIDER, BN_SETFOCUS),
                        reinterpret_cast<LPARAM>(::GetDlgItem(levels->m_hWnd, IDC_DMX_FWD_SLIDER)));
    EXPECT_EQ(levels->GetScrollOffset(), 1);
    EXPECT_EQ(ItemText(levels, kDMXRowNumbers[0]), "2");
    ::SendMessage(scroll, TBM_SETPOS, TRUE, 6);
    levels->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 6), reinterpret_cast<LPARAM>(scroll));
    EXPECT_EQ(ItemText(levels, kDMXRowNumbers[23]), "30");
    levels->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DMX_BACK_EDIT, BN_SETFOCUS),
                        reinterpret_cast<LPARAM>(::GetDlgItem(levels->m_hWnd, IDC_DMX_BACK_EDIT)));
    EXPECT_EQ(levels->GetScrollOffset(), 5);
    Close(sheet, IDCANCEL);
  });
}

// The wheel goes to what is under the pointer. Over the page beside the
// rows, a level edit or a channel number it moves the rows by the desktop's
// lines a notch (tilted right, on as well), and sends nothing; over a level
// slider it moves that level, over the scroll slider the rows by one; a
// scene list with nothing to scroll leaves the rows where they are, and so
// does a scene that fits its rows.
TEST_F(SceneSheet, TheWheelMovesTheRowsOrTheLevelUnderThePointer) {
  PutScenes({{1, 1, 1, "Forty", Channels(1, 40, 100)}, {2, 1, 2, "Five", Channels(1, 5, 100)}});
  COptKRN::SetDMXLastOptions(1 << 3);  // raw levels
  const int lines = static_cast<int>(GetWheelScrollLines());
  const int most = 40 - kDMXLevelsRows;
  enum Over { kBeside, kEdit, kNumber, kSlider, kScroll, kList };
  struct Turn {
    const char* what;
    Over over;
    UINT message;
    int delta;  // > 0: away from the user, or tilted right
    int moves;  // channels the rows move on
    int level;  // the first row's level after the turn
  };
  const Turn turns[] = {
      {"a notch down beside the rows", kBeside, WM_MOUSEWHEEL, -WHEEL_DELTA, lines, 100},
      {"a notch down over a level edit", kEdit, WM_MOUSEWHEEL, -WHEEL_DELTA, lines, 100},
      {"a notch up over a channel number", kNumber, WM_MOUSEWHEEL, WHEEL_DELTA, -lines, 100},
      {"half a notch down", kBeside, WM_MOUSEWHEEL, -WHEEL_DELTA / 2, lines / 2, 100},
      {"its other half", kBeside, WM_MOUSEWHEEL, -WHEEL_DELTA / 2, lines - lines / 2, 100},
      {"tilted right", kEdit, WM_MOUSEHWHEEL, WHEEL_DELTA, lines, 100},
      {"a notch down over the scroll slider", kScroll, WM_MOUSEWHEEL, -WHEEL_DELTA, 1, 100},
      {"a notch down over the scene list", kList, WM_MOUSEWHEEL, -WHEEL_DELTA, 0, 100},
      {"a notch down over the first row's slider", kSlider, WM_MOUSEWHEEL, -WHEEL_DELTA, 0, 99},
      {"ten notches down stop at the last channels", kBeside, WM_MOUSEWHEEL, -10 * WHEEL_DELTA, 40, 100},
      {"twenty up at the first", kNumber, WM_MOUSEWHEEL, 20 * WHEEL_DELTA, -40, 100},
  };
  int slid = 0;  // the channel the slider's notch moved
  Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 0);
    ASSERT_EQ(page->List().GetSelectedScene(), 1);
    auto item = [&](int id) { return ::GetDlgItem(page->m_hWnd, id); };
    const std::pair<HWND, HWND> targets[] = {
        {page->m_hWnd, item(kDMXRowSliders[0])}, {item(kDMXRowEdits[1]), nullptr},
        {item(kDMXRowNumbers[2]), nullptr},     {item(kDMXRowSliders[0]), nullptr},
        {item(IDC_DMX_SCROLL), nullptr},        {page->List().m_hWnd, nullptr}};
    // Where the pointer is: the middle of the control, or left of the first
    // row's slider; the wheel goes to the window there, as the desktop's does.
    auto pointer = [&](Over over) {
      const auto [target, beside] = targets[over];
      RECT r{};
      ::GetWindowRect(beside ? beside : target, &r);
      const POINT at{beside ? r.left - 14 : (r.left + r.right) / 2, (r.top + r.bottom) / 2};
      EXPECT_EQ(::WindowFromPoint(at), target) << over;
      return std::pair{target, MAKELPARAM(at.x, at.y)};
    };
    int offset = 0;
    for (const Turn& t : turns) {
      const auto [target, at] = pointer(t.over);
      if (t.over == kSlider) slid = page->RowChannel(0);
      ::SendMessage(target, t.message, MAKEWPARAM(0, static_cast<WORD>(t.delta)), at);
      offset = std::clamp(offset + t.moves, 0, most);
      EXPECT_EQ(page->GetScrollOffset(), offset) << t.what;
      EXPECT_EQ(ItemText(page, kDMXRowNumbers[0]), std::to_string(offset + 1)) << t.what;
      EXPECT_EQ(::SendMessage(item(IDC_DMX_SCROLL), TBM_GETPOS, 0, 0), offset) << t.what;
      EXPECT_EQ(ItemText(page, kDMXRowEdits[0]), std::to_string(t.level)) << t.what;
      // The slider's channel keeps its level when the rows move past it.
      if (slid) { EXPECT_EQ(page->ShownScene()->GetLevel(slid), 99) << t.what; }
    }
    page->List().SelectScene(2);
    const auto [target, at] = pointer(kBeside);
    ::SendMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
    EXPECT_EQ(page->GetScrollOffset(), 0) << "five channels in 24 rows do not move";
    EXPECT_EQ(ItemText(page, kDMXRowNumbers[0]), "1");
    Close(sheet, IDCANCEL);
  });
  ASSERT_GT(slid, 1);
  const std::vector<Level> expected = {{slid, 99, false}};
  EXPECT_EQ(WaitForLevels(2), expected) << "only the slider sent a level";
}

TEST_F(SceneSheet, TheListSortsAndDeletes) {
  PutScenes({{1, 3, 1, "b", {}}, {2, 1, 2, "a", {}}, {3, 2, 3, "C", {}}});
  Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    CTPDMXScnListCtrl& list = page->List();
    auto order = [&] {
      std::vector<int> out;
      out.reserve(static_cast<size_t>(list.GetItemCount()));
      for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetSceneAt(r));
      return out;
    };
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::string(list.GetItemText(0, 3).GetString()), "b");
    list.SortByColumn(CTPDMXScnListCtrl::kColArea);
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 1}));
    list.SortByColumn(CTPDMXScnListCtrl::kColArea);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2}));
    list.SortByColumn(CTPDMXScnListCtrl::kColName);  // byte by byte: "C" < "a" < "b"
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1}));
    // Deleting the first row selects the new first row.
    list.SelectScene(3);
    m_boxes.Answer({IDOK});
    Click(page, IDC_DMX_DELETE);
    EXPECT_EQ(m_boxes.Last().text, "Delete Scene?");
    EXPECT_EQ(m_boxes.Last().caption, "Confirm Scene Deletion");
    EXPECT_EQ(order(), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.GetSelectedScene(), 2);
    // Cancel in the question keeps the scene.
    m_boxes.Answer({IDCANCEL});
    Click(page, IDC_DMX_DELETE);
    EXPECT_EQ(list.GetItemCount(), 2);
    Close(sheet, IDOK);
  });
  auto stored = Stored();
  EXPECT_EQ(stored->GetSceneCount(), 2);
  CTPDMXScene* gone = nullptr;
  EXPECT_FALSE(stored->FindScene(&gone, 3));
}

TEST_F(SceneSheet, ChannelSelectPutsNewChannelsInAt254) {
  PutScenes({{1, 1, 1, "S", {{1, 11}, {2, 22}}}});
  Edit([&](CTPDMXScnSh* sheet) {
    sheet->SetActivePage(2);
    auto* page = dynamic_cast<CTPDMXChanSel*>(sheet->GetPage(2));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->List().GetItemCount(), 512);
    EXPECT_TRUE(page->List().GetCheck(0));
    EXPECT_FALSE(page->List().GetCheck(6));
    EXPECT_EQ(ItemText(page, IDC_DMX_SUMMARY), "Channels Selected\n1, 2");
    page->List().SetCheck(6, TRUE);   // channel 7 in
    page->List().SetCheck(1, FALSE);  // channel 2 out
    EXPECT_EQ(ItemText(page, IDC_DMX_SUMMARY), "Channels Selected\n1, 7");
    EXPECT_FALSE(Visible(page, IDC_DMX_CHECKALL));
    Close(sheet, IDOK);
  });
  EXPECT_EQ(StoredLevel(1, 7), 254);
  EXPECT_EQ(StoredLevel(1, 1), 11);
  EXPECT_EQ(StoredLevel(1, 2), -1);
}

TEST_F(SceneSheet, TooManyScenesKeepTheSheetOpenWithTheMessage) {
  std::vector<SceneSpec> many;
  for (int n = 1; n <= 6551; ++n) many.push_back({n, 1, n, "", {}});
  PutScenes(many);
  int closes = 0;
  Edit([&](CTPDMXScnSh* sheet) {
    // One scene too many: OK says so and the edits stay in the open sheet.
    auto* scene = new CTPDMXScene;
    scene->SetNumber(7000);
    ASSERT_TRUE(sheet->GetIndexData()->AddScene(scene));
    m_boxes.Answer({IDOK});
    Close(sheet, IDOK);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "Scene file too large\ntoo many scenes.");
    EXPECT_TRUE(::IsWindow(sheet->m_hWnd));
    ++closes;
    // Deleting one lets OK through.
    sheet->GetIndexData()->DeleteScene(scene);
    Close(sheet, IDOK);
  });
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Stored()->GetSceneCount(), 6551);
}

TEST_F(SceneSheet, NoPanelNoEditor) {
  m_project.AddDevice(100, 1);
  CTPDMXSceneSet set;
  EXPECT_FALSE(set.EditScenes(100, 1, &m_parent));
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// Export Scene hands the panel's scene data file, as last written, to the
// export: chosen as a text listing, it is written where the save dialog says.
TEST_F(SceneSheet, ExportSceneWritesTheStoredScenesAsAListing) {
  RegisterPCFileResources();
  PutScenes({{1, 2, 3, "One", {{1, 10}, {7, 70}}}, {5, 4, 9, "Five", {{2, 128}}}});
  const auto before = Files();
  const std::string path = std::string(m_dir.Path().GetString()) + "/scenes.txt";
  SaveAs save(path);
  bool asked = false;
  EXPECT_FALSE(Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    ASSERT_TRUE(page->List().SelectScene(1));
    // An edit not yet written is not in the export.
    MoveSlider(page, 0, 200);
    DialogScript format([&](HWND dialog) {
      asked = true;
      EXPECT_EQ(Text(dialog), "Export File");
      CWnd* box = CWnd::FromHandle(dialog);
      ::SendMessage(::GetDlgItem(dialog, IDC_EXPORT_TEXT), BM_CLICK, 0, 0);
      box->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EXPORT_TEXT, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_EXPORT_TEXT)));
      box->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    });
    Click(page, IDC_DMX_EXPORT);
    EXPECT_TRUE(::IsWindow(sheet->m_hWnd));
    Close(sheet, IDCANCEL);
  }));
  EXPECT_TRUE(asked);
  ASSERT_EQ(save.requests.size(), 1u);
  EXPECT_FALSE(save.requests[0].open);
  EXPECT_EQ(save.requests[0].fileName, "SCENE001SCN_.txt");
  const std::vector<std::string> lines = Lines(path);
  const std::vector<std::string> expected = {
      "Filename:: SCENE001SCN_",
      "Header ID:: SCENES",
      "Version::  0.01",
      "Number Scenes:: 2",
      "Scene Number:: 1, Name=\"One\", Area=2, Preset=3, Number of Ch=2",
      LevelsLine({{1, 10}, {7, 70}}),
      "Scene Number:: 5, Name=\"Five\", Area=4, Preset=9, Number of Ch=1",
      LevelsLine({{2, 128}}),
  };
  EXPECT_EQ(lines, expected);
  // The export leaves the project as it was.
  EXPECT_EQ(Files(), before);
}

// The area and preset spins and the typed area change the shown scene as
// OK stores it; the fade spin goes only into the preset that Recall sends.
TEST_F(SceneSheet, TheSpinsChangeTheSceneAsStoredOnOk) {
  PutScenes({{1, 2, 3, "One", {{1, 10}}}, {5, 4, 9, "Five", {{2, 20}}}});
  COptKRN::SetDMXLastOptions(1 << 3);
  auto press = [](CWnd* page, int buddy, UINT key, int times) {
    for (int i = 0; i < times; ++i) ::SendMessage(::GetDlgItem(page->m_hWnd, buddy), WM_KEYDOWN, key, 0);
  };
  EXPECT_TRUE(Edit([&](CTPDMXScnSh* sheet) {
    CTPDMXScnRowsPage* page = RowsPage(sheet, 1);
    ASSERT_TRUE(page->List().SelectScene(1));
    press(page, IDC_DMX_AREA, VK_UP, 2);
    EXPECT_EQ(ItemText(page, IDC_DMX_AREA), "4");
    press(page, IDC_DMX_PRESET, VK_DOWN, 1);
    EXPECT_EQ(ItemText(page, IDC_DMX_PRESET), "2");
    press(page, IDC_DMX_FADE, VK_UP, 3);
    ::SendMessage(::GetDlgItem(page->m_hWnd, IDC_DMX_VARNET2), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(ItemText(page, IDC_DMX_FADE), "103");
    Click(page, IDC_DMX_RECALLSCENE);
    // The spins stop at their ends.
    ASSERT_TRUE(page->List().SelectScene(5));
    EXPECT_EQ(ItemText(page, IDC_DMX_AREA), "4");
    EXPECT_EQ(ItemText(page, IDC_DMX_PRESET), "9");
    ::SetWindowText(::GetDlgItem(page->m_hWnd, IDC_DMX_PRESET), "65535");
    press(page, IDC_DMX_PRESET, VK_UP, 1);
    EXPECT_EQ(ItemText(page, IDC_DMX_PRESET), "65535");
    // A typed area is stored when the box is left.
    ::SetWindowText(::GetDlgItem(page->m_hWnd, IDC_DMX_AREA), "300");
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DMX_AREA, EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_DMX_AREA)));
    // Back on scene 1 the page shows what it holds.
    ASSERT_TRUE(page->List().SelectScene(1));
    EXPECT_EQ(ItemText(page, IDC_DMX_AREA), "4");
    EXPECT_EQ(ItemText(page, IDC_DMX_PRESET), "2");
    Close(sheet, IDOK);
  }));
  Bytes preset;
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& p) { return p.size() == 16 && p[2] == 0x01; }, 2000, &preset));
  // Area 4, join 255, preset 2, fade 103.
  EXPECT_EQ(Bytes(preset.begin() + 6, preset.begin() + 14), (Bytes{0x00, 0x04, 0xFF, 0x00, 0x02, 0x00, 0x00, 0x67}));
  auto stored = Stored();
  CTPDMXScene* one = nullptr;
  CTPDMXScene* five = nullptr;
  ASSERT_TRUE(stored->FindScene(&one, 1));
  ASSERT_TRUE(stored->FindScene(&five, 5));
  EXPECT_EQ(one->GetArea(), 4);
  EXPECT_EQ(one->GetPreset(), 2);
  EXPECT_EQ(one->GetName(), "One");
  EXPECT_EQ(one->GetLevel(1), 10);
  EXPECT_EQ(one->GetChannelCount(), 1);
  EXPECT_EQ(five->GetArea(), 300);
  EXPECT_EQ(five->GetPreset(), 65535);
  EXPECT_EQ(five->GetName(), "Five");
  EXPECT_EQ(five->GetLevel(2), 20);
}

// Switching Percent while the sheet is open shows the levels the other way;
// what is stored stays the raw level, however often it is switched.
TEST_F(SceneSheet, SwitchingPercentChangesTheShownLevelsNotTheStoredOnes) {
  struct Case {
    int page;
    int percentBox;
  };
  for (const Case& c : {Case{0, IDC_DMX_LEVELS_PERCENT}, Case{1, IDC_DMX_PERCENT}}) {
    SCOPED_TRACE(c.page);
    const int number = 10 + c.page;
    PutScenes({{number, 1, 1, "P", {{1, 77}, {2, 200}, {3, 3}}}});
    COptKRN::SetDMXLastActiveScnNum(number);
    COptKRN::SetDMXLastOptions(1 << 3);  // raw
    EXPECT_TRUE(Edit([&](CTPDMXScnSh* sheet) {
      CTPDMXScnRowsPage* page = RowsPage(sheet, c.page);
      auto shown = [&] {
        return std::vector<std::string>{ItemText(page, kDMXRowEdits[0]), ItemText(page, kDMXRowEdits[1]),
                                        ItemText(page, kDMXRowEdits[2])};
      };
      auto percent = [&](bool on) {
        ::SendMessage(::GetDlgItem(page->m_hWnd, c.percentBox), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        Click(page, c.percentBox);
      };
      const std::vector<std::string> raw = {"77", "200", "3"};
      const std::vector<std::string> inPercent = {std::to_string(LevelToPercent(77)),
                                                  std::to_string(LevelToPercent(200)),
                                                  std::to_string(LevelToPercent(3))};
      EXPECT_EQ(shown(), raw);
      for (int round = 0; round < 2; ++round) {
        percent(true);
        EXPECT_TRUE(page->IsPercent());
        EXPECT_EQ(shown(), inPercent);
        EXPECT_EQ((COptKRN::GetDMXLastOptions() >> 3) & 1, 0);
        percent(false);
        EXPECT_EQ(shown(), raw);
        EXPECT_EQ((COptKRN::GetDMXLastOptions() >> 3) & 1, 1);
      }
      // In percent a typed 50 is stored as its level.
      percent(true);
      TypeLevel(page, 2, "50");
      EXPECT_EQ(ItemText(page, kDMXRowEdits[2]), "50");
      Close(sheet, IDOK);
    }));
    EXPECT_EQ(StoredLevel(number, 1), 77);
    EXPECT_EQ(StoredLevel(number, 2), 200);
    EXPECT_EQ(StoredLevel(number, 3), PercentToLevel(50));
    // The next run opens in percent.
    Edit([&](CTPDMXScnSh* sheet) {
      EXPECT_TRUE(RowsPage(sheet, c.page)->IsPercent());
      Close(sheet, IDCANCEL);
    });
  }
}

}  // namespace

// A field that holds what it cannot take keeps the page where it is, whatever
// way the page is left: another scene, the rows moved on, the levels shown the
// other way. The field is named in the message, keeps its text and the
// keyboard, nothing of it is stored; what is then typed over it is.
TEST_F(SceneSheet, AFieldItCannotTakeKeepsThePageOnItsScene) {
  struct Case {
    const char* what;
    int page;
    int field;
    const char* typed;
    const char* message;
    std::function<void(CTPDMXScnRowsPage*, int)> leave;  // given the other scene's number
  };
  auto another = [](CTPDMXScnRowsPage* page, int other) { page->List().SelectScene(other); };
  auto onwards = [](CTPDMXScnRowsPage* page, int) { page->ScrollBy(1); };
  auto slider = [](CTPDMXScnRowsPage* page, int) {
    HWND scroll = ::GetDlgItem(page->m_hWnd, IDC_DMX_SCROLL);
    ::SendMessage(scroll, TBM_SETPOS, TRUE, 3);
    page->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 3), reinterpret_cast<LPARAM>(scroll));
  };
  auto percent = [](int box) {
    return [box](CTPDMXScnRowsPage* page, int) {
      ::SendMessage(::GetDlgItem(page->m_hWnd, box), BM_SETCHECK, BST_CHECKED, 0);
      Click(page, box);
    };
  };
  const char* const area = "Edit Scene: the Area \"70000\" is not a number it can take (1 to 65535). Nothing was changed.";
  const char* const preset = "Edit Scene: the Preset \"0\" is not a number it can take (1 to 65535). Nothing was changed.";
  const Case cases[] = {
      {"Area, another scene", 1, IDC_DMX_AREA, "70000", area, another},
      {"Preset, another scene", 1, IDC_DMX_PRESET, "0", preset, another},
      {"Area, the rows moved on", 1, IDC_DMX_AREA, "70000", area, onwards},
      {"Area, the levels in percent", 1, IDC_DMX_AREA, "70000", area, percent(IDC_DMX_PERCENT)},
      {"a level, another scene", 0, kDMXRowEdits[0], "abc",
       "Levels: the level of channel 1 \"abc\" is not a number it can take (0 to 255). Nothing was changed.", another},
      {"a level, the scroll slider", 0, kDMXRowEdits[2], "",
       "Levels: the level of channel 3 \"\" is not a number it can take (0 to 255). Nothing was changed.", slider},
      {"a level, the levels in percent", 0, kDMXRowEdits[1], "x7",
       "Levels: the level of channel 2 \"x7\" is not a number it can take (0 to 255). Nothing was changed.",
       percent(IDC_DMX_LEVELS_PERCENT)},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Scenes of their own for each case: the project keeps those of the cases before.
    const int first = 10 * ++round + 1;
    const int other = first + 4;
    PutScenes({{first, 2, 3, "One", Channels(1, 30, 40)}, {other, 4, 9, "Five", Channels(1, 30, 50)}});
    COptKRN::SetDMXLastActiveScnNum(first);
    COptKRN::SetDMXLastOptions(1 << 3);  // raw levels
    m_boxes.Clear();
    EXPECT_TRUE(Edit([&](CTPDMXScnSh* sheet) {
      CTPDMXScnRowsPage* page = RowsPage(sheet, c.page);
      HWND field = ::GetDlgItem(page->m_hWnd, c.field);
      ::SetWindowText(field, c.typed);
      page->SendMessage(WM_COMMAND, MAKEWPARAM(c.field, EN_KILLFOCUS), reinterpret_cast<LPARAM>(field));
      c.leave(page, other);
      Pump();
      ASSERT_EQ(m_boxes.Count(), 1u);
      EXPECT_EQ(m_boxes.Last().text, c.message);
      EXPECT_EQ(::GetFocus(), field);
      EXPECT_EQ(Text(field), c.typed);
      EXPECT_EQ(page->List().GetSelectedScene(), first);
      EXPECT_EQ(page->GetScrollOffset(), 0);
      EXPECT_FALSE(page->IsPercent());
      // Typed over, the field is left for the other scene and kept.
      ::SetWindowText(field, "7");
      page->SendMessage(WM_COMMAND, MAKEWPARAM(c.field, EN_KILLFOCUS), reinterpret_cast<LPARAM>(field));
      page->List().SelectScene(other);
      page->List().SelectScene(first);
      EXPECT_EQ(Text(field), "7");
      Pump();
      EXPECT_EQ(m_boxes.Count(), 1u);
      Close(sheet, IDOK);
    }));
    auto stored = Stored();
    CTPDMXScene* one = nullptr;
    ASSERT_TRUE(stored->FindScene(&one, first));
    const int kept = c.field == IDC_DMX_AREA     ? one->GetArea()
                     : c.field == IDC_DMX_PRESET ? one->GetPreset()
                                                 : one->GetLevel(c.field == kDMXRowEdits[0]   ? 1
                                                                 : c.field == kDMXRowEdits[1] ? 2
                                                                                              : 3);
    EXPECT_EQ(kept, 7);
  }
}
