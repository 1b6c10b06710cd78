// The sheet's tabs read '&' in their titles as the text shows it: "&&" is a
// '&' that takes room, a single '&' marks the mnemonic and takes none.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

TEST(PropertySheetTabs, DoubledAmpersandsKeepTheirWidth) {
  EnsureFrameworkHost();
  RegisterSampleResources();
  ScriptedMessageBox boxes;
  CSampleDoc doc;
  CGeneralPage general;
  CDisplayPage display;
  general.m_doc = &doc;
  display.m_doc = &doc;
  // The same width but for one character: '&' on the first tab, a second space on the other.
  general.m_strCaption = "Fish && Chips";
  display.m_strCaption = "Fish & Chips";
  CPropertySheet sheet("Options");
  sheet.AddPage(&general);
  sheet.AddPage(&display);
  ModalScript script;
  script.Then([&](CWnd* s) {
    CWnd* tabs = static_cast<CPropertySheet*>(s)->GetTabControl();
    RECT first{}, second{};
    EXPECT_TRUE(tabs->SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_TRUE(tabs->SendMessage(TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    // Each tab is as wide as its shown text: "Fish & Chips" against "Fish  Chips". Read with
    // '&' dropped, as before, both were "Fish  Chips".
    EXPECT_GT(first.right - first.left, second.right - second.left);
    ClickButton(s, IDCANCEL);
  });
  sheet.DoModal();
  DrainMessages();
  CWnd::DeleteTempMap();
}

}  // namespace
