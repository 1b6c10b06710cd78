/*
 * Checks the message box functions through a scripted double, which records each box and answers
 * it from a queue or, once that is empty, with the default button. It also checks the two
 * functions that derive a result from the type flags alone, and an exception's report, which ends
 * in the same recorded list.
 */
#include <gtest/gtest.h>

#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "tests/support/ScriptedMessageBox.h"

TEST(MessageBox, ScriptedDoubleRecordsAndAnswers) {
  ScriptedMessageBox boxes;
  boxes.Answer({IDNO});
  // AfxMessageBox takes no caption, so the recorded one comes from this name.
  SetMessageBoxAppName("Kestrune");
  EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Second", "Cap", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // default button
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Kestrune");
  EXPECT_EQ(boxes.Shown()[0].text, "Save changes?");
  EXPECT_EQ(boxes.Last().caption, "Cap");
}

TEST(MessageBox, DefaultResultFollowsTheDefaultButton) {
  EXPECT_EQ(MessageBoxDefaultResult(MB_OK), IDOK);
  EXPECT_EQ(MessageBoxDefaultResult(MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxDefaultResult(MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxDefaultResult(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBoxDefaultResult(MB_OK | MB_DEFBUTTON3), IDOK);  // no third button
}

// A box closed without an answer (the program ends under it) answers what changes nothing.
TEST(MessageBox, CancelResultChangesNothing) {
  const struct {
    UINT type;
    int result;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_YESNO, IDNO},
      {MB_YESNO | MB_DEFBUTTON1, IDNO},
      {MB_YESNOCANCEL, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
  };
  // The default button plays no part here: plain MB_YESNO defaults to IDYES but cancels to IDNO.
  for (const auto& c : cases) EXPECT_EQ(MessageBoxCancelResult(c.type), c.result) << c.type;
}

TEST(MessageBox, ExceptionsReportThroughTheService) {
  ScriptedMessageBox boxes;
  CFileException e(CFileException::accessDenied, EACCES, "/x/y.qnp");
  e.m_strAction = "open";
  e.ReportError();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Last().text.Find("/x/y.qnp"), -1);
  // The type also carries button flags, so the icon bits are masked out before comparing.
  EXPECT_EQ(boxes.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
}
