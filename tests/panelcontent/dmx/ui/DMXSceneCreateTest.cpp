// The scene creation dialogs over the scenes of the editor: a range of
// scenes (names, presets, channels, the overwrite question, the ends of the
// number and preset ranges), the new-scene wizard (its proposals, the
// channels, a number already held) and the copy dialog.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/TPDMXSceneCreate.h"
#include "platform/framework/FrameworkIds.h"
#include "tests/panelcontent/dmx/ui/SceneSheetSupport.h"

namespace {

using namespace dmxui_test;

// Acts on each modal window as it comes up, one step each.
class Steps {
 public:
  // Replaces the modal idle hook for the life of the object. The index moves on before the step
  // runs, which matters when a step opens another modal window: that window's idle calls come back
  // here and get the following step, while the first is still waiting in its Press. When the steps
  // are used up, the hook does nothing.
  explicit Steps(std::vector<std::function<void(CWnd*)>> steps) : m_steps(std::move(steps)) {
    m_previous = SetModalIdleHook([this](CWnd* w) {
      if (m_next < m_steps.size()) m_steps[m_next++](w);
    });
  }
  // Puts back the hook found at construction, so nested Steps objects must end in the reverse
  // order of their making.
  ~Steps() { SetModalIdleHook(m_previous); }
  // Counts steps started, so a step that left early on a failed ASSERT is counted too.
  size_t Done() const { return m_next; }

 private:
  std::vector<std::function<void(CWnd*)>> m_steps;
  size_t m_next = 0;
  ModalIdleHook m_previous;
};

void SetText(CWnd* w, int id, const char* text) { ::SetWindowText(::GetDlgItem(w->m_hWnd, id), text); }
// SendMessage returns after the handler has finished, including a dialog the handler runs, so
// later lines of a step see the window as it is after that.
void Press(CWnd* w, UINT id) { w->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// A scene reduced to plain values, with the channels it holds in ascending order, so that a whole
// list can be compared at once.
struct Held {
  int number;
  int area;
  int preset;
  std::string name;
  std::vector<int> channels;
  bool operator==(const Held& o) const {
    return number == o.number && area == o.area && preset == o.preset && name == o.name && channels == o.channels;
  }
};
std::ostream& operator<<(std::ostream& out, const Held& h) {
  out << "{" << h.number << "," << h.area << "," << h.preset << ",\"" << h.name << "\",[";
  for (int c : h.channels) out << c << " ";
  return out << "]}";
}

// The default -2 means no filter, and a channel is listed at whatever level it has; -1 would not
// do as the mark, being the reading of an unset channel. With a level given, just the channels at
// that level are listed.
std::vector<Held> Scenes(const CTPDMXIndexData& data, int level = -2) {
  std::vector<Held> out;
  for (int i = 0; i < data.GetSceneCount(); ++i) {
    const CTPDMXScene* s = data.GetSceneAt(i);
    Held h{s->GetNumber(), s->GetArea(), s->GetPreset(), s->GetName().GetString(), {}};
    for (int c = 1; c <= 512; ++c)
      if (CTPDMXScene::IsLevel(s->GetLevel(c)) && (level == -2 || s->GetLevel(c) == level)) h.channels.push_back(c);
    out.push_back(h);
  }
  // Order by number makes the expected lists independent of the order in which scenes were added.
  std::sort(out.begin(), out.end(), [](const Held& a, const Held& b) { return a.number < b.number; });
  return out;
}

void AddScene(CTPDMXIndexData& data, int number, int area, int preset, const char* name, const std::vector<int>& channels,
              int level = 100) {
  auto* s = new CTPDMXScene;
  s->SetNumber(number);
  s->SetArea(area);
  s->SetPreset(preset);
  s->SetName(name);
  for (int c : channels) s->SetLevel(c, level);
  // The scene is not deleted here: once AddScene has accepted it, it belongs to data.
  ASSERT_TRUE(data.AddScene(s));
}

class SceneCreate : public SceneSheetTest {
 protected:
  // Runs the range dialog with the six values and the name; answers the questions.
  bool Range(CTPDMXIndexData& data, const std::vector<int>& values, const char* name, std::initializer_list<int> answers) {
    m_boxes.Answer(answers);
    bool stayed = false;
    // The first step fills the six edits in the order of values and presses OK. If the dialog
    // closes, the second step is not reached; if it stays, the second cancels it, since DoModal
    // would otherwise not return.
    Steps steps({[&](CWnd* w) {
      const int edits[] = {IDC_RANGE_START,  IDC_RANGE_COUNT,   IDC_RANGE_AREA,
                           IDC_RANGE_PRESET, IDC_RANGE_CHANNEL, IDC_RANGE_CHANNELS};
      for (int i = 0; i < 6; ++i) SetText(w, edits[i], std::to_string(values[size_t(i)]).c_str());
      SetText(w, IDC_RANGE_NAME, name);
      Press(w, IDOK);
    },
                 // Only a dialog that OK left open comes here.
                 [&](CWnd* w) {
                   stayed = true;
                   Press(w, IDCANCEL);
                 }});
    CTPDMXScnEditNewRange dialog(&m_parent);
    dialog.SetIndexData(&data);
    const INT_PTR result = dialog.DoModal();
    // Ties the two signs together: the result is IDOK exactly when the second step did not run.
    EXPECT_EQ(result == IDOK, !stayed);
    return result == IDOK;
  }
};

TEST_F(SceneCreate, ARangeNamesAndNumbersItsScenes) {
  // The 13 channels from 500 to 512, which is what remains of the 20 asked for from 500.
  std::vector<int> ch500;
  for (int c = 500; c <= 512; ++c) ch500.push_back(c);
  struct Case {
    const char* what;
    std::vector<int> values;  // start, count, area, preset, channel, channels
    const char* name;
    std::vector<Held> expected;
  };
  // Number and preset both rise by one from scene to scene, and the name takes the preset, not the
  // number: scene 10 with preset 3 is Room 3. The last number given is 65534, so 20 scenes from
  // 65530 become 5, and a start of 65535 makes none, though the dialog still closes with OK.
  const Case cases[] = {
      {"five from 10", {10, 5, 4, 3, 1, 2}, "Room",
       {{10, 4, 3, "Room 3", {1, 2}}, {11, 4, 4, "Room 4", {1, 2}}, {12, 4, 5, "Room 5", {1, 2}},
        {13, 4, 6, "Room 6", {1, 2}}, {14, 4, 7, "Room 7", {1, 2}}}},
      {"an empty name is Scene", {1, 1, 1, 1, 7, 1}, "", {{1, 1, 1, "Scene 1", {7}}}},
      {"channels stop at 512", {3, 1, 1, 1, 500, 20}, "Top", {{3, 1, 1, "Top 1", ch500}}},
      {"never scene 65535", {65530, 20, 1, 1, 1, 1}, "End",
       {{65530, 1, 1, "End 1", {1}}, {65531, 1, 2, "End 2", {1}}, {65532, 1, 3, "End 3", {1}},
        {65533, 1, 4, "End 4", {1}}, {65534, 1, 5, "End 5", {1}}}},
      {"none from scene 65535", {65535, 3, 1, 1, 1, 1}, "End", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTPDMXIndexData data;
    EXPECT_TRUE(Range(data, c.values, c.name, {}));
    // A range sets its channels to 255; with this filter a channel at another level shows as
    // missing.
    EXPECT_EQ(Scenes(data, 255), c.expected);
  }
  // Twelve scenes number their names with two digits.
  CTPDMXIndexData data;
  // Presets run from 3 to 14, and the first name is padded to 03, where the five-scene range above
  // keeps a single digit.
  EXPECT_TRUE(Range(data, {20, 12, 1, 3, 1, 1}, "Room", {}));
  const std::vector<Held> held = Scenes(data);
  ASSERT_EQ(held.size(), 12u);
  EXPECT_EQ(held.front().name, "Room 03");
  EXPECT_EQ(held.back().name, "Room 14");
  // The values are remembered for the next range.
  EXPECT_EQ(COptKRN::GetDMXNewRange(), "20,12,1,3,1,1");
  EXPECT_EQ(COptKRN::GetDMXNewRangeName(), "Room");
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// A name field takes no more than a scene keeps of its name (the range's
// leaves room for the preset number each scene's name gets), so what is
// typed is what is kept; the text is put in as a paste puts it.
TEST_F(SceneCreate, ASceneNameFieldTakesNoMoreThanASceneKeeps) {
  // Longer than each of the limits, so the length that stays is the field's own limit.
  const std::string pasted(130, 'x');
  // EM_REPLACESEL inserts as a paste does and obeys the edit's text limit; SetWindowText would put
  // in all 130 characters whatever the limit.
  auto paste = [&](HWND field) {
    ::SetWindowText(field, "");
    ::SendMessage(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    return Text(field).size();
  };
  CTPDMXIndexData data;
  AddScene(data, 5, 2, 5, "Five", {1, 2});
  size_t wizardName = 0, copyName = 0, rangeName = 0;
  {
    Steps steps({[&](CWnd* w) {
      auto* wizard = dynamic_cast<CTPDMXSceneNewSh*>(w);
      // The name edit sits on the wizard's active page, not on the sheet, so it is looked up
      // there.
      wizardName = paste(::GetDlgItem(wizard->GetActivePage()->m_hWnd, IDC_DMX_NAME));
      Press(w, IDCANCEL);
    }});
    CTPDMXSceneNewSh wizard("Add New Scene", &m_parent);
    wizard.SetIndexData(&data);
    wizard.DoModal();
  }
  {
    Steps steps({[&](CWnd* w) {
      copyName = paste(::GetDlgItem(w->m_hWnd, IDC_DMX_NAME));
      Press(w, IDCANCEL);
    }});
    CTPDMXScnCopy dialog(&m_parent);
    dialog.SetSource(5, "Five", 5, 2);
    dialog.SetIndexData(&data);
    dialog.DoModal();
  }
  {
    Steps steps({[&](CWnd* w) {
      rangeName = paste(::GetDlgItem(w->m_hWnd, IDC_RANGE_NAME));
      Press(w, IDCANCEL);
    }});
    CTPDMXScnEditNewRange dialog(&m_parent);
    dialog.SetIndexData(&data);
    dialog.DoModal();
  }
  EXPECT_EQ(wizardName, 100u);
  EXPECT_EQ(copyName, 100u);
  EXPECT_EQ(rangeName, 94u);  // and " 65535" at most
}

TEST_F(SceneCreate, ARangeOverExistingScenesAsksAndReplacesThem) {
  CTPDMXIndexData data;
  AddScene(data, 2, 9, 9, "Old", {5, 6, 7});
  // Cancel keeps the dialog open and changes nothing.
  EXPECT_FALSE(Range(data, {1, 3, 1, 1, 1, 2}, "New", {IDCANCEL}));
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "Over-write existing scene(s)?");
  EXPECT_EQ(m_boxes.Last().caption, "Scene Creation");
  EXPECT_EQ(Scenes(data), (std::vector<Held>{{2, 9, 9, "Old", {5, 6, 7}}}));
  // OK replaces every field and every channel of the old scene.
  m_boxes.Clear();
  EXPECT_TRUE(Range(data, {1, 3, 1, 1, 1, 2}, "New", {IDOK}));
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(Scenes(data), (std::vector<Held>{{1, 1, 1, "New 1", {1, 2}}, {2, 1, 2, "New 2", {1, 2}},
                                             {3, 1, 3, "New 3", {1, 2}}}));
}

TEST_F(SceneCreate, ARangeStopsAtPreset65535WithAMessage) {
  CTPDMXIndexData data;
  // Presets 65533, 65534 and 65535 go to scenes 1 to 3; the fourth scene would need 65536, so the
  // range stops there, and the IDOK answers the message.
  EXPECT_TRUE(Range(data, {1, 10, 1, 65533, 1, 1}, "P", {IDOK}));
  ASSERT_EQ(m_boxes.Count(), 1u);
  const std::vector<Held> held = Scenes(data);
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held.back().preset, 65535);
  EXPECT_EQ(held.back().number, 3);
  // Cancel there creates nothing.
  CTPDMXIndexData none;
  m_boxes.Clear();
  // Cancel must leave no scene at all, not the three that would still fit.
  EXPECT_FALSE(Range(none, {1, 10, 1, 65533, 1, 1}, "P", {IDCANCEL}));
  EXPECT_EQ(none.GetSceneCount(), 0);
}

TEST_F(SceneCreate, TheWizardProposesAFreeSceneAndAddsItsChannels) {
  CTPDMXIndexData data;
  AddScene(data, 1, 1, 1, "One", {1});
  AddScene(data, 2, 1, 2, "Two", {1});
  struct Case {
    const char* what;
    std::vector<int> ticked;  // rows of the channel list
    std::vector<int> channels;
  };
  const Case cases[] = {{"no channel", {}, {}}, {"two channels", {4, 9}, {5, 10}}};
  // Scenes 1 and 2 are held, so 3 is proposed first; the copy added at the end of each pass makes
  // it 4 in the next.
  int expectNumber = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string number, name, preset, area;
    Steps steps({[&](CWnd* w) {
      auto* wizard = dynamic_cast<CTPDMXSceneNewSh*>(w);
      CPropertyPage* first = wizard->GetActivePage();
      number = Text(::GetDlgItem(first->m_hWnd, IDC_DMX_NUMBER));
      name = Text(::GetDlgItem(first->m_hWnd, IDC_DMX_NAME));
      preset = Text(::GetDlgItem(first->m_hWnd, IDC_DMX_PRESET));
      area = Text(::GetDlgItem(first->m_hWnd, IDC_DMX_AREA));
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(first->m_hWnd, IDC_DMX_LEVELSONLY)));
      // The first step offers Back and Next; Back stays on it.
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, ID_WIZBACK)));
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, ID_WIZNEXT)));
      Press(w, ID_WIZBACK);
      EXPECT_EQ(wizard->GetActiveIndex(), 0);
      Press(w, ID_WIZNEXT);
      auto* second = dynamic_cast<CTPDMXChanSelNew*>(wizard->GetActivePage());
      ASSERT_NE(second, nullptr);
      // Rows count from 0 and channels from 1: rows 4 and 9 are channels 5 and 10.
      for (int row : c.ticked) second->List().SetCheck(row, TRUE);
      Press(w, ID_WIZFINISH);
    }});
    CTPDMXSceneNewSh wizard("Add New Scene", &m_parent);
    wizard.SetIndexData(&data);
    ASSERT_EQ(wizard.DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));
    EXPECT_EQ(number, std::to_string(expectNumber));
    EXPECT_EQ(name, "Scene " + std::to_string(expectNumber));
    // Asked after the wizard has closed but before its scene is added to data, so the free preset
    // is still the one the wizard saw.
    EXPECT_EQ(preset, std::to_string(data.GetFreePresetNumber(1)));
    EXPECT_EQ(area, "1");
    const CTPDMXScene* scene = wizard.GetScene();
    EXPECT_EQ(scene->GetNumber(), expectNumber);
    std::vector<int> channels;
    // Ticked channels start at level 254 here, where a range sets 255.
    for (int ch = 1; ch <= 512; ++ch)
      if (scene->GetLevel(ch) == 254) channels.push_back(ch);
    EXPECT_EQ(channels, c.channels);
    // data gets a copy of its own, because the scene from GetScene() remains the wizard's.
    auto* copy = new CTPDMXScene;
    copy->CopyFrom(*scene);
    ASSERT_TRUE(data.AddScene(copy));
    ++expectNumber;
  }
}

TEST_F(SceneCreate, TheWizardRefusesANumberThatIsHeld) {
  CTPDMXIndexData data;
  AddScene(data, 1, 1, 1, "One", {1});
  bool open = false;
  Steps steps({[&](CWnd* w) {
    auto* wizard = dynamic_cast<CTPDMXSceneNewSh*>(w);
    SetText(wizard->GetActivePage(), IDC_DMX_NUMBER, "1");
    // Next lets the held number pass; the refusal comes with Finish.
    Press(w, ID_WIZNEXT);
    // Queued before Finish, since the message box comes up and is answered inside that Press.
    m_boxes.Answer({IDOK});
    Press(w, ID_WIZFINISH);
    // Read at once, while the wizard is still up; after DoModal the window would be gone in either
    // case.
    open = ::IsWindow(w->m_hWnd) != FALSE;
    // Back on the first step with another number, Finish goes through.
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
    SetText(wizard->GetActivePage(), IDC_DMX_NUMBER, "8");
    Press(w, ID_WIZNEXT);
    Press(w, ID_WIZFINISH);
  }});
  CTPDMXSceneNewSh wizard("Add New Scene", &m_parent);
  wizard.SetIndexData(&data);
  EXPECT_EQ(wizard.DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));
  EXPECT_TRUE(open);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "Scene 1 already exists.\nPlease choose another scene number.");
  EXPECT_EQ(wizard.GetScene()->GetNumber(), 8);
}

TEST_F(SceneCreate, CopyToANewOrAnExistingScene) {
  struct Case {
    const char* what;
    const char* number;
    bool levelsOnly;
    const char* name;
    bool added;
    std::vector<Held> expected;
  };
  // Levels only gives scene 6 the channels 1 and 2 of scene 5 but leaves its area 3, preset 6 and
  // name; its own channel 7 goes. Without that option the area, preset and name come over too.
  // Copying scene 5 onto itself changes nothing.
  const Case cases[] = {
      {"to a new number", "9", false, "X", true,
       {{5, 2, 5, "Five", {1, 2}}, {6, 3, 6, "Six", {7}}, {9, 2, 5, "X", {1, 2}}}},
      {"levels only to an existing scene", "6", true, nullptr, false,
       {{5, 2, 5, "Five", {1, 2}}, {6, 3, 6, "Six", {1, 2}}}},
      {"everything to an existing scene", "6", false, nullptr, false,
       {{5, 2, 5, "Five", {1, 2}}, {6, 2, 5, "Five", {1, 2}}}},
      {"to its own number", "5", false, nullptr, false, {{5, 2, 5, "Five", {1, 2}}, {6, 3, 6, "Six", {7}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTPDMXIndexData data;
    AddScene(data, 5, 2, 5, "Five", {1, 2});
    AddScene(data, 6, 3, 6, "Six", {7});
    // The options outlast the dialog, so each case starts from none; bit 0 is the levels-only
    // choice checked at the end.
    COptKRN::SetDMXLastOptions(0);
    std::string heading, title;
    DWORD style = 0;
    Steps steps({[&](CWnd* w) {
      heading = Text(::GetDlgItem(w->m_hWnd, IDC_DMX_HEADING));
      title = Text(w->m_hWnd);
      style = w->GetStyle();
      SetText(w, IDC_DMX_NUMBER, c.number);
      // Sent by hand so that the dialog's handling of a changed number has run before the later
      // lines; the name is typed after it, so that handling can't overwrite the name.
      w->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DMX_NUMBER, EN_CHANGE), 0);
      if (c.levelsOnly) {
        ::SendMessage(::GetDlgItem(w->m_hWnd, IDC_DMX_LEVELSONLY), BM_SETCHECK, BST_CHECKED, 0);
        // The box is checked first and the click reported second, so the handler finds the new
        // state.
        Press(w, IDC_DMX_LEVELSONLY);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(w->m_hWnd, IDC_DMX_NAME)));
      }
      if (c.name) SetText(w, IDC_DMX_NAME, c.name);
      Press(w, IDOK);
    }});
    CTPDMXScnCopy dialog(&m_parent);
    dialog.SetSource(5, "Five", 5, 2);
    dialog.SetIndexData(&data);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(heading, "Copy from scene Five (number 5),\nPreset 5, Area 2\nTo ");
    // The copy dialog keeps its template's title.
    EXPECT_EQ(title, "Scene Select");
    // A window of its own with a caption, not a child drawn inside its page.
    EXPECT_EQ(style & (WS_CHILD | WS_POPUP | WS_CAPTION), static_cast<DWORD>(WS_POPUP | WS_CAPTION));
    // The copy is applied after the dialog has closed; the result is true for a new number and
    // false for one already held.
    EXPECT_EQ(ApplySceneCopy(&data, 5, dialog.GetResult()), c.added);
    EXPECT_EQ(Scenes(data), c.expected);
    EXPECT_EQ((COptKRN::GetDMXLastOptions() & 1) != 0, c.levelsOnly);
  }
}

TEST_F(SceneCreate, TheEditPageAddsTheWizardsSceneToItsList) {
  PutScenes({{1, 1, 1, "One", {{1, 5}}}});
  Steps steps({
      [](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        sheet->SetActivePage(1);
        // The wizard runs inside this call, so the next step starts before this one has ended; the
        // third comes back to the sheet once the wizard is gone.
        Press(sheet->GetPage(1), IDC_DMX_NEWSCENE);
      },
      [](CWnd* w) {
        Press(w, ID_WIZNEXT);
        auto* wizard = dynamic_cast<CTPDMXSceneNewSh*>(w);
        // Row 2 is channel 3, the channel whose level 254 is read back from the stored scenes
        // below.
        dynamic_cast<CTPDMXChanSelNew*>(wizard->GetActivePage())->List().SetCheck(2, TRUE);
        Press(w, ID_WIZFINISH);
      },
      [](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        auto* page = dynamic_cast<CTPDMXScnRowsPage*>(sheet->GetPage(1));
        EXPECT_EQ(page->List().GetItemCount(), 2);
        EXPECT_EQ(page->List().GetSelectedScene(), 2);
        Close(sheet, IDOK);
      },
  });
  CTPDMXSceneSet set;
  EXPECT_TRUE(set.EditScenes(kPanelCode, kPanelBox, &m_parent));
  EXPECT_EQ(steps.Done(), 3u);
  EXPECT_EQ(StoredLevel(2, 3), 254);
  EXPECT_EQ(StoredLevel(1, 1), 5);
}

// After an add, a range, a copy or a delete on the Edit Scene page, the
// Levels page and the Edit Scene page shown again list the scenes as the
// sheet holds them and show the scene that was active.
TEST_F(SceneCreate, APageShownAgainListsTheScenesAsTheyAre) {
  PutScenes({{1, 1, 1, "One", {{1, 10}}}, {3, 1, 3, "Three", {{3, 30}}}, {5, 1, 5, "Five", {{5, 50}}}});
  using Act = std::function<void(CWnd*)>;
  // selected is the active scene when the button is pressed, shown the one active afterwards. A
  // new scene takes 2, the first gap in 1, 3, 5, and becomes active with no channel. A range
  // leaves 5 active. A copy makes 7 active, with first channel 5 as in its source. Deleting 3
  // moves to 1.
  struct Case {
    const char* what;
    int selected;  // on the Edit Scene page
    int button;
    Act dialog;    // the dialog the button opens; null for none
    std::vector<int> listed;
    int shown;
    int firstChannel;  // 0: no rows
  };
  const Case cases[] = {
      {"a new scene", 5, IDC_DMX_NEWSCENE,
       [](CWnd* w) {
         Press(w, ID_WIZNEXT);
         Press(w, ID_WIZFINISH);
       },
       {1, 2, 3, 5}, 2, 0},
      {"a range", 5, IDC_DMX_MAKEUP,
       [](CWnd* w) {
         const int edits[] = {IDC_RANGE_START, IDC_RANGE_COUNT, IDC_RANGE_AREA,
                              IDC_RANGE_PRESET, IDC_RANGE_CHANNEL, IDC_RANGE_CHANNELS};
         const char* values[] = {"10", "2", "1", "1", "9", "1"};
         for (int i = 0; i < 6; ++i) SetText(w, edits[i], values[i]);
         Press(w, IDOK);
       },
       {1, 3, 5, 10, 11}, 5, 5},
      {"a copy", 5, IDC_DMX_COPY,
       [](CWnd* w) {
         SetText(w, IDC_DMX_NUMBER, "7");
         w->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DMX_NUMBER, EN_CHANGE), 0);
         Press(w, IDOK);
       },
       {1, 3, 5, 7}, 7, 5},
      {"a delete", 3, IDC_DMX_DELETE, nullptr, {1, 5}, 1, 1},
  };
  auto listed = [](CTPDMXScnRowsPage* page) {
    std::vector<int> out;
    out.reserve(static_cast<size_t>(page->List().GetItemCount()));
    for (int r = 0; r < page->List().GetItemCount(); ++r) out.push_back(page->List().GetSceneAt(r));
    return out;
  };
  // Each case closes the sheet with Cancel, so the project's files must be the same after all of
  // them.
  const auto before = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_boxes.Clear();
    m_boxes.Answer({IDOK});  // the delete question
    // Compares both pages in turn, each one shown anew by SetActivePage, then Channel Select, and
    // ends by closing the sheet, so it has to come last.
    auto check = [&](CWnd* w) {
      auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
      for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        sheet->SetActivePage(index);
        auto* page = dynamic_cast<CTPDMXScnRowsPage*>(sheet->GetPage(index));
        EXPECT_EQ(listed(page), c.listed);
        EXPECT_EQ(page->List().GetSelectedScene(), c.shown);
        ASSERT_NE(page->ShownScene(), nullptr);
        EXPECT_EQ(page->ShownScene()->GetNumber(), c.shown);
        EXPECT_EQ(page->RowChannel(0), c.firstChannel);
      }
      // Channel Select follows the active scene.
      sheet->SetActivePage(2);
      auto* channels = dynamic_cast<CTPDMXChanSel*>(sheet->GetPage(2));
      // Channel 5, for example, is row 4. A scene with no channels is tested on row 0, which must
      // be unticked.
      EXPECT_EQ(channels->List().GetCheck(c.firstChannel > 0 ? c.firstChannel - 1 : 0) != FALSE, c.firstChannel > 0);
      Close(sheet, IDCANCEL);
    };
    std::vector<std::function<void(CWnd*)>> steps = {[&](CWnd* w) {
      auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
      // The Levels page has been shown before the change.
      sheet->SetActivePage(0);
      sheet->SetActivePage(1);
      auto* page = dynamic_cast<CTPDMXScnRowsPage*>(sheet->GetPage(1));
      ASSERT_TRUE(page->List().SelectScene(c.selected));
      Press(page, c.button);
      // With no dialog in between, the button's work is done when Press returns, so the check runs
      // in this same step.
      if (!c.dialog) check(w);
    }};
    // The dialog's step runs while the Press above is waiting, and check runs after the dialog has
    // closed.
    if (c.dialog) {
      steps.push_back(c.dialog);
      steps.push_back(check);
    }
    Steps run(steps);
    CTPDMXSceneSet set;
    // False because the sheet was closed with Cancel.
    EXPECT_FALSE(set.EditScenes(kPanelCode, kPanelBox, &m_parent));
    EXPECT_EQ(run.Done(), steps.size());
  }
  EXPECT_EQ(Files(), before);
}

// With scenes 1 to 1023 all held, New and the copy's "Next Free" propose
// the first number beyond them, which Finish takes without a word.
TEST_F(SceneCreate, WithTheFirst1023NumbersHeldTheNextFreeOneIsProposed) {
  PutScenes({{1, 1, 1, "One", {{1, 10}}}});
  std::string proposed, proposedName, nextFree, nextFreeName;
  Steps steps({
      [](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        // Adds 1022 scenes straight to the sheet's data; with scene 1 from the file that makes
        // 1023.
        for (int n = 2; n <= 1023; ++n) {
          auto* scene = new CTPDMXScene;
          scene->SetNumber(n);
          ASSERT_TRUE(sheet->GetIndexData()->AddScene(scene));
        }
        sheet->SetActivePage(1);
        Press(sheet->GetPage(1), IDC_DMX_NEWSCENE);
      },
      [&](CWnd* w) {
        auto* wizard = dynamic_cast<CTPDMXSceneNewSh*>(w);
        proposed = Text(::GetDlgItem(wizard->GetActivePage()->m_hWnd, IDC_DMX_NUMBER));
        proposedName = Text(::GetDlgItem(wizard->GetActivePage()->m_hWnd, IDC_DMX_NAME));
        Press(w, ID_WIZNEXT);
        Press(w, ID_WIZFINISH);
        // A refused Finish leaves the wizard open.
        EXPECT_EQ(m_boxes.Count(), 0u);
        // Closes a wizard that was refused, so that the next step finds the sheet and not the
        // wizard.
        if (m_boxes.Count() > 0) Press(w, IDCANCEL);
      },
      [](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        ASSERT_NE(sheet, nullptr);
        auto* page = dynamic_cast<CTPDMXScnRowsPage*>(sheet->GetPage(1));
        EXPECT_EQ(page->List().GetSelectedScene(), 1024);
        Press(page, IDC_DMX_COPY);
      },
      [&](CWnd* w) {
        // The scene just added holds 1024, so the first free number is now 1025; the Cancel that
        // follows leaves no copy behind.
        Press(w, IDC_DMX_NEXTFREE);
        nextFree = Text(::GetDlgItem(w->m_hWnd, IDC_DMX_NUMBER));
        nextFreeName = Text(::GetDlgItem(w->m_hWnd, IDC_DMX_NAME));
        Press(w, IDCANCEL);
      },
      [](CWnd* w) { Close(dynamic_cast<CTPDMXScnSh*>(w), IDOK); },
  });
  CTPDMXSceneSet set;
  EXPECT_TRUE(set.EditScenes(kPanelCode, kPanelBox, &m_parent));
  EXPECT_EQ(steps.Done(), 5u);
  EXPECT_EQ(proposed, "1024");
  EXPECT_EQ(proposedName, "Scene 1024");
  EXPECT_EQ(nextFree, "1025");
  EXPECT_EQ(nextFreeName, "Scene 1025");
  EXPECT_EQ(m_boxes.Count(), 0u);
  auto stored = Stored();
  // The 1023 scenes plus the wizard's one; the cancelled copy adds nothing.
  EXPECT_EQ(stored->GetSceneCount(), 1024);
  CTPDMXScene* added = nullptr;
  EXPECT_TRUE(stored->FindScene(&added, 1024));
}

}  // namespace

// Capture Properties shows its four fields under their names (no mark after
// them), "Capture Now", OK and Cancel, and captures nothing: the scenes stay,
// however it is closed.
TEST_F(SceneCreate, TheCaptureDialogShowsItsFieldsAndChangesNothing) {
  CTPDMXIndexData data;
  AddScene(data, 4, 2, 3, "Four", {1, 2});
  const std::vector<Held> before = Scenes(data);
  struct Field {
    int edit;
    const char* label;
  };
  const Field fields[] = {{IDC_DMX_NUMBER, "Scene &Number"},
                          {IDC_DMX_NAME, "Scene Na&me"},
                          {IDC_DMX_AREA, "&Area"},
                          {IDC_DMX_PRESET, "&Preset"}};
  std::string title;
  Steps steps({[&](CWnd* w) {
    title = GetWindowTextString(w->m_hWnd).GetString();
    for (const Field& f : fields) {
      // The label is the static just before its edit.
      HWND label = ::GetWindow(::GetDlgItem(w->m_hWnd, f.edit), GW_HWNDPREV);
      EXPECT_EQ(std::string(GetWindowTextString(label).GetString()), f.label);
    }
    EXPECT_EQ(std::string(GetWindowTextString(::GetDlgItem(w->m_hWnd, IDC_DMX_RECALLFADERS)).GetString()),
              "&Capture Now");
    Press(w, IDC_DMX_RECALLFADERS);
    Press(w, IDCANCEL);
  }});
  CTPDMXCaptureProp dialog(&m_parent);
  dialog.DoModal();
  EXPECT_EQ(steps.Done(), 1u);
  EXPECT_EQ(title, "Capture Properties");
  EXPECT_EQ(Scenes(data), before);
  // OK closes it whatever its fields hold, empty as they start or not a
  // number: nothing reads them, so none is refused.
  for (const char* number : {"", "abc", "99999999"}) {
    SCOPED_TRACE(number);
    m_boxes.Clear();
    bool stayed = false;
    Steps ok({[&](CWnd* w) {
                SetText(w, IDC_DMX_NUMBER, number);
                Press(w, IDOK);
              },
              [&](CWnd* w) {  // only a dialog that OK left open comes here
                stayed = true;
                Press(w, IDCANCEL);
              }});
    CTPDMXCaptureProp again(&m_parent);
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(Scenes(data), before);
  }
}
