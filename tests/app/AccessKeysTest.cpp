// Each access key (the letter after "&" in a label or button) is used once
// on a dialog, or on a property sheet's page together with the sheet's own
// buttons: two controls on one Alt+letter leave the second out of reach of
// the keyboard. A label's key reaches the field after it. Checked over every
// dialog template the program registers.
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
#include "platform/framework/PropertySheet.h"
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

// The buttons a property sheet puts beside a page: OK, Cancel, Apply and
// Help (a sheet may leave Apply and Help out). Apply takes a letter that
// none of the sheet's pages marks; here the page is counted alone, and the
// windows' check under X counts every sheet with all of its pages.
std::vector<std::string> SheetButtons(const DialogTemplate& page) {
  return {"OK", "Cancel", SheetApplyText({&page}).str(), "Help"};
}

// A page of a property sheet: its template makes a child window.
bool IsSheetPage(const DialogTemplate& dialog) { return (dialog.style & WS_CHILD) != 0; }

bool IsLabel(const DialogItemTemplate& item) {
  CString cls = item.className;
  cls.MakeLower();
  return cls == "static" || (cls == "button" && (item.style & BS_TYPEMASK) == BS_GROUPBOX);
}

bool IsStatic(const DialogItemTemplate& item) {
  CString cls = item.className;
  cls.MakeLower();
  return cls == "static";
}

// A control the keyboard can reach: a shown, enabled tab stop (a frame that
// stands for a control made in its place, such as the colour dialog's
// honeycomb, is one).
bool TakesFocus(const DialogItemTemplate& item) {
  const bool groupBox = CString(item.className).CompareNoCase("button") == 0 && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
  return (item.style & WS_TABSTOP) && (item.style & WS_VISIBLE) && !(item.style & WS_DISABLED) && !groupBox;
}

// "key 'I': "Test &ID" and "&Initiate Test"" for each key used more than once;
// a page's keys are counted with its sheet's buttons.
std::vector<std::string> SharedKeys(const DialogTemplate& dialog) {
  std::map<char, std::vector<std::string>> users;
  for (const DialogItemTemplate& item : dialog.items) {
    if (!TakesAccessKey(item)) continue;
    if (const char key = AccessKey(item.text)) users[key].push_back(item.text.str());
  }
  if (IsSheetPage(dialog))
    for (const std::string& text : SheetButtons(dialog))
      if (const char key = AccessKey(text.c_str())) users[key].push_back(text + " (the sheet's)");
  std::vector<std::string> shared;
  for (const auto& [key, texts] : users) {
    if (texts.size() < 2) continue;
    std::string line = std::string("key '") + key + "':";
    for (const std::string& t : texts) line += " \"" + t + "\"";
    shared.push_back(line);
  }
  return shared;
}

// A label's key goes to the control after it that takes the focus: that
// control must be there, and a text's label must lead to a control that has
// no key of its own (a field, a list), not past it to another labelled one.
std::vector<std::string> UnreachedKeys(const DialogTemplate& dialog) {
  std::vector<std::string> unreached;
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    const DialogItemTemplate& label = dialog.items[i];
    if (!IsLabel(label) || !TakesAccessKey(label) || !AccessKey(label.text)) continue;
    const DialogItemTemplate* target = nullptr;
    for (size_t j = i + 1; j < dialog.items.size() && !target; ++j)
      if (TakesFocus(dialog.items[j])) target = &dialog.items[j];
    if (!target) {
      unreached.push_back("\"" + label.text.str() + "\" leads to no control");
    } else if (IsStatic(label) && TakesAccessKey(*target) && AccessKey(target->text)) {
      unreached.push_back("\"" + label.text.str() + "\" leads to \"" + target->text.str() + "\", which has a key of its own");
    }
  }
  return unreached;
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
  // A page shares its sheet's keys; a dialog does not. The sheet's Apply
  // leaves the page's keys to it: a page that marks every letter of "Apply"
  // still meets it.
  DialogTemplate sheetPage;
  sheetPage.style = WS_CHILD | WS_CAPTION;
  sheetPage.items = {DialogItem(WC_STATIC, -1, "&Acquisition", SS_LEFT, 0, 0, 10, 8),
                     DialogItem(WC_EDIT, 2, "", WS_TABSTOP, 0, 0, 10, 8),
                     DialogItem(WC_BUTTON, 3, "&OK here", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 8)};
  EXPECT_EQ(SheetButtons(sheetPage)[2], "A&pply");
  EXPECT_EQ(SharedKeys(sheetPage), (std::vector<std::string>{}));
  sheetPage.items.push_back(DialogItem(WC_BUTTON, 4, "&Cancel it", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 8));
  EXPECT_TRUE(SharedKeys(sheetPage).empty()) << "the sheet's OK and Cancel mark no key";
  DialogTemplate dialog = sheetPage;
  dialog.style = WS_POPUP | WS_CAPTION;
  dialog.items.push_back(DialogItem(WC_BUTTON, 5, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 8));
  EXPECT_EQ(SharedKeys(dialog), (std::vector<std::string>{"key 'A': \"&Acquisition\" \"&Apply\""}));
}

TEST(AccessKeys, ALabelsKeyReachesTheFieldAfterIt) {
  DialogTemplate dialog;
  dialog.items = {DialogItem(WC_STATIC, -1, "&Name", SS_LEFT, 0, 0, 10, 8),
                  DialogItem(WC_EDIT, 1, "", WS_TABSTOP, 0, 0, 10, 8),
                  DialogItem(WC_STATIC, -1, "&Hidden field", SS_LEFT, 0, 0, 10, 8),
                  DialogItem(WC_EDIT, 2, "", WS_TABSTOP | WS_DISABLED, 0, 0, 10, 8),
                  DialogItem(WC_BUTTON, 3, "&Go", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 8),
                  DialogItem(WC_BUTTON, -1, "&Options", BS_GROUPBOX, 0, 0, 10, 8),
                  DialogItem(WC_BUTTON, 4, "&Fast", BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 0, 10, 8),
                  DialogItem(WC_STATIC, -1, "&Last", SS_LEFT, 0, 0, 10, 8)};
  EXPECT_EQ(UnreachedKeys(dialog), (std::vector<std::string>{"\"&Hidden field\" leads to \"&Go\", which has a key of its own",
                                                             "\"&Last\" leads to no control"}));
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
    for (const std::string& unreached : UnreachedKeys(*dialog))
      ADD_FAILURE() << "dialog " << id << " \"" << dialog->caption.str() << "\": " << unreached;
  }
  // The program's dialogs and pages are all there.
  EXPECT_GT(dialogs, 60);
}
