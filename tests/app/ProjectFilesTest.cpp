// The name and IR editors reach the running application's project: files the
// document holds are found by device and name, and files they hand over are
// filed in the document.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "pageeditor/PanelProject.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/names/ProjectFiles.h"
#include "project/FFile.h"

namespace {

class ProjectFilesTest : public AppTest {};

CFFile* MakeFile(const char* name, int code, int box, BYTE fill) {
  auto* file = new CFFile;
  file->SetName(name);
  file->SetDevice(code, box);
  const BYTE data[4] = {fill, fill, fill, fill};
  file->SetMaxLength(sizeof data + 1);
  file->SetData(data, sizeof data);
  return file;
}

TEST_F(ProjectFilesTest, TheEditorsFindAndFileTheDocumentsFiles) {
  ASSERT_TRUE(Start());
  CKestruneDoc* doc = m_app->GetDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(GetProjectFiles(), nullptr);
  ASSERT_NE(GetIRProjectFiles(), nullptr);

  // Nothing yet: no device, no file.
  EXPECT_EQ(GetProjectFiles()->GetDeviceFiles(207, 3), nullptr);
  EXPECT_EQ(GetIRProjectFiles()->GetProjectFile(207, 3, "names1"), nullptr);

  CFFile* first = MakeFile("names1", 207, 3, 1);
  ASSERT_TRUE(doc->AddFile(first, false));
  EXPECT_EQ(FindProjectFile(207, 3, "names1"), first);
  EXPECT_EQ(GetIRProjectFiles()->GetProjectFile(207, 3, "names1"), first);
  EXPECT_EQ(FindProjectFile(207, 4, "names1"), nullptr) << "another box is another device";

  // A file handed over by an editor replaces the document's file of that name.
  CFFile* second = MakeFile("names1", 207, 3, 2);
  ASSERT_TRUE(GetProjectFiles()->AddFile(second, true));
  EXPECT_EQ(FindProjectFile(207, 3, "names1"), second);
  EXPECT_EQ(ProjectFileCount(GetProjectFiles()->GetDeviceFiles(207, 3)), 1);
  EXPECT_TRUE(doc->IsModified());

  CFFile* ir = MakeFile("irdb", 172, 9, 3);
  ASSERT_TRUE(GetIRProjectFiles()->AddFile(ir, TRUE));
  EXPECT_EQ(GetIRProjectFiles()->GetProjectFile(172, 9, "irdb"), ir);
}

TEST_F(ProjectFilesTest, TheEditorsLoseTheProjectWhenTheProgramEnds) {
  ASSERT_TRUE(Start());
  ASSERT_NE(GetProjectFiles(), nullptr);
  Stop();
  EXPECT_EQ(GetProjectFiles(), nullptr);
  EXPECT_EQ(GetIRProjectFiles(), nullptr);
  EXPECT_EQ(GetPanelProject(), nullptr);
}

// The panel graphics (pages, pictures, fonts and the font list) see the
// document too: a font list made for a panel is filed in the project.
TEST_F(ProjectFilesTest, ThePanelGraphicsFindAndFileTheDocumentsFiles) {
  ASSERT_TRUE(Start());
  CKestruneDoc* doc = m_app->GetDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(GetPanelProject(), nullptr);
  EXPECT_EQ(GetPanelProject()->GetDeviceFiles(207, 3), nullptr);
  CFFile* page = MakeFile("MAIN____PAG_", 207, 3, 0);
  ASSERT_TRUE(doc->AddFile(page, false));
  ASSERT_NE(GetPanelProject()->GetDeviceFiles(207, 3), nullptr);
  EXPECT_EQ(ProjectFileCount(GetPanelProject()->GetDeviceFiles(207, 3)), 1);
  EXPECT_FALSE(CTPLCDFontEnum::DeviceHasFontList(207, 3));
  CTPLCDFontEnum fonts;
  ASSERT_TRUE(fonts.WriteEnumFile(207, 3));
  EXPECT_TRUE(CTPLCDFontEnum::DeviceHasFontList(207, 3));
  EXPECT_EQ(ProjectFileCount(GetPanelProject()->GetDeviceFiles(207, 3)), 2);
}

}  // namespace
