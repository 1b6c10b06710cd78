// Each access key (the letter after "&" in a label or button) is used once
// on a dialog or page: two controls on one Alt+letter leave the second out
// of reach of the keyboard. Checked over every dialog template the program
// registers.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/KestruneApp.h"
#include "app/PresetsDlg.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/OptSh.h"
#include "app/dialogs/SplashWnd.h"
#include "app/dialogs/TPNew.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "mainwindow/PageEditMenu.h"
#include "mainwindow/ViewDeviceTreeMenus.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "pageeditor/ui/TPLCDFontSh.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "panelcontent/lcd/ui/LCDDialogIds.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "resources/MainFrameResources.h"
#include "uitoolkit/controls/ColorResources.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/menus/MenuState.h"

namespace {

void RegisterEveryResource() {
  RegisterKestruneResources();
  RegisterMainFrameResources();
  RegisterCommandResources();
  RegisterAboutResources();
  RegisterNewItemResources();
  RegisterSplashResources();
  RegisterOptionsResources();
  RegisterListSearchResources();
  RegisterUserButtonResources();
  RegisterPresetsResources();
  RegisterPCFileResources();
  RegisterDeviceTreeResources();
  RegisterPageEditResources();
  RegisterPageSheetResources();
  AddFontManagementResources();
  RegisterDMXDialogResources();
  RegisterLCDDialogResources();
  RegisterIRDialogResources();
  RegisterDimSetupDialogResources();
  RegisterDeviceToolResources();
  RegisterDimDialogResources();
  AddMenuResources();
  EnsureKTControlResources();
  EnsureColorResources();
}

// The access key of a control's text, as the dialog manager reads it: the
// letter after a single "&" ("&&" is an ampersand); 0 when there is none.
char AccessKey(const CString& text) {
  const std::string t = text.str();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != '&') continue;
    if (t[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(t[i + 1])));
  }
  return 0;
}

bool TakesAccessKey(const DialogItemTemplate& item) {
  CString cls = item.className;
  cls.MakeLower();
  if (cls == "static") return !(item.style & SS_NOPREFIX);
  return cls == "button";
}

// "key 'I': "Test &ID" and "&Initiate Test"" for each key used more than once.
std::vector<std::string> SharedKeys(const DialogTemplate& dialog) {
  std::map<char, std::vector<std::string>> users;
  for (const DialogItemTemplate& item : dialog.items) {
    if (!TakesAccessKey(item)) continue;
    if (const char key = AccessKey(item.text)) users[key].push_back(item.text.str());
  }
  std::vector<std::string> shared;
  for (const auto& [key, texts] : users) {
    if (texts.size() < 2) continue;
    std::string line = std::string("key '") + key + "':";
    for (const std::string& t : texts) line += " \"" + t + "\"";
    shared.push_back(line);
  }
  return shared;
}

}  // namespace

TEST(AccessKeys, TheReaderTakesTheLetterAfterASingleAmpersand) {
  struct Case {
    const char* text;
    char key;
  };
  const Case cases[] = {{"Test &ID", 'I'}, {"I&nitiate Test", 'N'}, {"Save && &close", 'C'},
                        {"Fish && Chips", 0}, {"No key", 0},        {"Trailing &", 0}};
  for (const Case& c : cases) EXPECT_EQ(AccessKey(c.text), c.key) << c.text;
  DialogTemplate page;
  page.items = {DialogItem(WC_STATIC, -1, "Test &ID", SS_LEFT, 0, 0, 10, 8),
                DialogItem(WC_BUTTON, 1, "&Initiate Test", BS_PUSHBUTTON, 0, 0, 10, 8),
                DialogItem(WC_STATIC, -1, "&Info", SS_LEFT | SS_NOPREFIX, 0, 0, 10, 8),
                DialogItem(WC_EDIT, 2, "&Edit text", 0, 0, 0, 10, 8)};
  EXPECT_EQ(SharedKeys(page), (std::vector<std::string>{"key 'I': \"Test &ID\" \"&Initiate Test\""}));
}

TEST(AccessKeys, EachKeyOfEveryDialogAndPageIsUsedOnce) {
  // Some tables are drawn as they are made (the splash screen's picture).
  EnsureAppHost();
  RegisterEveryResource();
  int dialogs = 0;
  // Every dialog template is numbered; ids run through 16 bits.
  for (UINT id = 1; id <= 0xFFFF; ++id) {
    const DialogTemplate* dialog = FindDialogTemplate(ResourceName(id));
    if (!dialog) continue;
    ++dialogs;
    for (const std::string& shared : SharedKeys(*dialog))
      ADD_FAILURE() << "dialog " << id << " \"" << dialog->caption.str() << "\": " << shared;
  }
  // The program's dialogs and pages are all there.
  EXPECT_GT(dialogs, 60);
}
