/*
 * Drives edit controls through the messages a user or program would cause and checks the text, the
 * selection, the notifications to the parent and some painted pixels. Characters go in as WM_CHAR
 * through Type, other keys as WM_KEYDOWN, and Sel reads the selection back. Everything is sent
 * synchronously, so results can be checked on the next line without pumping messages. Positions
 * are offsets into the stored text, so a line break counts as two and a marked path letter as
 * seven. Tests that compare notification codes first clear those left by creation and preparation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ControlTestSupport.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/Clipboard.h"
#include "platform/window/Wheel.h"
#include "platform/window/WindowHost.h"

namespace {

using EditTest = ControlTest;

// Sends WM_CHAR directly, with no key-down before it. The cast keeps bytes from 0x80 up from
// turning into negative values when widened.
void Type(HWND edit, const char* text) {
  for (const char* p = text; *p; ++p) SendMessage(edit, WM_CHAR, static_cast<unsigned char>(*p), 0);
}

// Reads the selection through the two pointers because the message's return value has just 16 bits
// for each end. Equal ends mean a bare caret.
std::pair<DWORD, DWORD> Sel(HWND edit) {
  DWORD a = 0, b = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  return {a, b};
}

TEST_F(EditTest, TypingInsertsAtTheCaretAndReportsUpdateThenChange) {
  HWND e = Create(WC_EDIT, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 120, 22, 5);
  ClearNotices();
  Type(e, "abc");
  EXPECT_EQ(GetWindowTextString(e), CString("abc"));
  SendMessage(e, WM_KEYDOWN, VK_LEFT, 0);
  Type(e, "X");
  EXPECT_EQ(GetWindowTextString(e), CString("abXc"));
  std::vector<WORD> expected;
  // Three characters and then one more make four insertions, each with its own pair of codes.
  // Moving the caret with the Left key adds none.
  for (int i = 0; i < 4; ++i) {
    expected.push_back(EN_UPDATE);
    expected.push_back(EN_CHANGE);
  }
  EXPECT_EQ(Codes(5), expected);
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, SetTextClearsModifyAndNotifiesOnlySingleLineEdits) {
  HWND single = Create(WC_EDIT, "", 0, 10, 10, 100, 20, 1);
  HWND multi = Create(WC_EDIT, "", ES_MULTILINE, 10, 40, 100, 60, 2);
  // Typing sets the modified flag first; without it the final check would pass even if setting the
  // text cleared nothing.
  Type(single, "x");
  ClearNotices();
  SetWindowText(single, "new");
  SetWindowText(multi, "new");
  EXPECT_EQ(Codes(1), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(Codes(2).empty());
  EXPECT_FALSE(SendMessage(single, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, NumberEditRefusesNonDigitsWhenTypedButNotWhenSet) {
  HWND e = Create(WC_EDIT, "", ES_NUMBER, 10, 10, 100, 20, 3);
  // The letter, the minus sign and the trailing space are all refused one by one, and the digits
  // around them still go in.
  Type(e, "1a2-3 ");
  EXPECT_EQ(GetWindowTextString(e), CString("123"));
  SetWindowText(e, "x9");
  EXPECT_EQ(GetWindowTextString(e), CString("x9"));
}

TEST_F(EditTest, LimitCutsInsertionsAndReportsMaxText) {
  HWND e = Create(WC_EDIT, "", 0, 10, 10, 100, 20, 4);
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 5);
  Type(e, "1234");
  ClearNotices();
  // With 4 of 5 characters used there is room for one, so "abcdef" is cut to "a". A partial
  // insertion still reports the change, followed by EN_MAXTEXT.
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("abcdef"));
  EXPECT_EQ(GetWindowTextString(e), CString("1234a"));
  EXPECT_EQ(Codes(4), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  ClearNotices();
  // With no room left nothing changes, so EN_MAXTEXT comes without the update and change codes.
  Type(e, "z");
  EXPECT_EQ(GetWindowTextString(e), CString("1234a"));
  EXPECT_EQ(Codes(4), std::vector<WORD>{EN_MAXTEXT});
  // Replacing a selection makes room.
  SendMessage(e, EM_SETSEL, 0, 2);
  // The two selected characters are counted as gone before the limit is applied: 5 - 2 + 1 = 4
  // characters fit.
  Type(e, "z");
  EXPECT_EQ(GetWindowTextString(e), CString("z34a"));
  // Zero lifts the limit.
  SendMessage(e, EM_LIMITTEXT, 0, 0);
  // Reading the limit back gives this large value, not the 0 that was set.
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditTest, ReadOnlyEditTakesNoTypingButSelects) {
  HWND e = Create(WC_EDIT, "fixed", ES_READONLY, 10, 10, 100, 20, 6);
  Type(e, "x");
  // Character 8 is Backspace. It arrives as WM_CHAR while Delete arrives as a key-down, so both
  // paths have to honour the read-only style.
  SendMessage(e, WM_CHAR, 8, 0);
  SendMessage(e, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("fixed"));
  SendMessage(e, EM_SETSEL, 1, 3);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{1, 3}));
  SendMessage(e, EM_SETREADONLY, FALSE, 0);
  // The selection 1 to 3 made while read-only is still in force, so the Q replaces "ix".
  Type(e, "Q");
  EXPECT_EQ(GetWindowTextString(e), CString("fQed"));
}

// The arguments of one EM_SETSEL and the ordered, clamped range expected back from EM_GETSEL.
struct SelCase {
  WPARAM start;
  LPARAM end;
  DWORD a, b;
};

TEST_F(EditTest, SetSelFollowsTheDocumentedSpecialValues) {
  HWND e = Create(WC_EDIT, "", 0, 10, 10, 100, 20, 7);
  SetWindowText(e, "hello");
  // On "hello", an end of -1 means the end of the text, a reversed pair is put in order, and 99 is
  // clamped to the length 5. A start of -1 drops the selection and leaves a bare caret.
  const SelCase cases[] = {
      {0, -1, 0, 5}, {2, 4, 2, 4}, {4, 2, 2, 4}, {3, 99, 3, 5}, {static_cast<WPARAM>(-1), 0, 4, 4},
  };
  // The last case keeps the caret where the previous selection put it (position 2 of "4, 2" is
  // replaced by 99 -> 5... so set a known caret first).
  for (const SelCase& c : cases) {
    // Selecting 1 to 4 puts the caret at 4, which is where the row expects it once the selection
    // is dropped.
    if (c.start == static_cast<WPARAM>(-1)) SendMessage(e, EM_SETSEL, 1, 4);
    SendMessage(e, EM_SETSEL, c.start, c.end);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{c.a, c.b})) << c.start << "," << c.end;
  }
}

TEST_F(EditTest, BackspaceAndDeleteTakeLineBreaksWhole) {
  HWND e = Create(WC_EDIT, "", ES_MULTILINE, 10, 10, 150, 80, 8);
  SetWindowText(e, "ab\r\ncd");
  // Position 4 is just after the break: a and b take 0 and 1, the carriage return 2 and the line
  // feed 3. One Backspace has to remove both.
  SendMessage(e, EM_SETSEL, 4, 4);
  SendMessage(e, WM_CHAR, 8, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("abcd"));
  // The caret was left at 2 by the Backspace, so a single typed carriage return is stored there as
  // the full two-character break.
  Type(e, "\r");
  EXPECT_EQ(GetWindowTextString(e), CString("ab\r\ncd"));
  SendMessage(e, EM_SETSEL, 2, 2);
  SendMessage(e, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("abcd"));
}

// A folder chosen for a path field may hold letters Windows-1252 lacks, which
// the path carries marked: each is one character to the caret, the keys and
// the mouse, and what the field keeps is the path it was given.
TEST_F(EditTest, APathsMarkedLetterIsOneCharacter) {
  HWND e = Create(WC_EDIT, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 22, 9);
  // Each marked letter is the byte 0x81 and six hex digits, seven characters in all. The literal
  // is split after each marker because a hex escape would otherwise swallow the digits that follow
  // it.
  const CString path = "/a\x81" "0065E5\x81" "01F600b";  // "/a日😀b"
  SetWindowText(e, path);
  SendMessage(e, EM_SETSEL, 0, 0);
  // The characters start at 0, 1, 2, 9 and 16, and the text ends at 17. The repeated 17 checks
  // that Right at the end stays put.
  const DWORD steps[] = {1, 2, 9, 16, 17, 17};
  for (DWORD at : steps) {
    SendMessage(e, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{at, at}));
  }
  // Two steps back from 17 pass over the b to 16 and then over the whole second letter to 9.
  SendMessage(e, WM_KEYDOWN, VK_LEFT, 0);
  SendMessage(e, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{9, 9}));
  // A position inside a marked letter is its start, wherever it comes from.
  SendMessage(e, EM_SETSEL, 12, 12);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{9, 9}));
  // Goes through offsets inside marked letters too; converting one to a point and back must give
  // the start of its letter, for example 5 gives 2.
  for (int i = 0; i <= path.GetLength(); ++i) {
    const LRESULT r = SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
    const LRESULT c = SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(r), HIWORD(r)));
    EXPECT_EQ(LOWORD(c), CharStart(path.view(), i)) << i;
  }
  // Delete and Backspace take a marked letter whole.
  SendMessage(e, EM_SETSEL, 2, 2);
  SendMessage(e, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("/a\x81" "01F600b"));
  // With the first letter gone the second occupies 2 to 8, so position 9 is directly behind it.
  SendMessage(e, EM_SETSEL, 9, 9);
  SendMessage(e, WM_CHAR, 8, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("/ab"));
  // Untouched, the field gives back the path it was given.
  SetWindowText(e, path);
  SendMessage(e, WM_KEYDOWN, VK_END, 0);
  SendMessage(e, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(GetWindowTextString(e), path);
}

TEST_F(EditTest, LineQueriesOfAMultiLineEdit) {
  HWND e = Create(WC_EDIT, "", ES_MULTILINE, 10, 10, 150, 80, 9);
  SetWindowText(e, "one\r\ntwo2\r\n\r\nfour");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  const std::pair<int, int> index[] = {{0, 0}, {1, 5}, {2, 11}, {3, 13}, {4, -1}};
  for (auto [line, start] : index) EXPECT_EQ(SendMessage(e, EM_LINEINDEX, line, 0), start) << line;
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 7, 0), 1);
  // The argument is a character position, not a line number. Position 6 lies in "two2", which has
  // 4 characters, and 11 is the empty line.
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 6, 0), 4);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 11, 0), 0);
  char buffer[8] = {};
  WORD room = 3;
  // EM_GETLINE reads the buffer's capacity from its first two bytes, which the text then
  // overwrites. The result has no terminator, so the string is built from the returned length: 3
  // of the 4 characters of "two2".
  std::memcpy(buffer, &room, sizeof room);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::string(buffer, 3), "two");
  // Down keeps the column; End goes to the end of the line.
  SendMessage(e, EM_SETSEL, 2, 2);
  SendMessage(e, WM_KEYDOWN, VK_DOWN, 0);
  // Column 2 of the second line is 5 + 2 = 7; End then goes to 5 + 4 = 9, in front of the line
  // break.
  EXPECT_EQ(Sel(e).first, 7u);
  SendMessage(e, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(Sel(e).first, 9u);
}

TEST_F(EditTest, UndoRestoresAndRedoes) {
  HWND e = Create(WC_EDIT, "", 0, 10, 10, 100, 20, 10);
  SetWindowText(e, "base");
  // Setting the text from the program leaves nothing to undo, so the first undo below can take
  // back the typing alone.
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_SETSEL, 0, -1);
  Type(e, "n");
  EXPECT_EQ(GetWindowTextString(e), CString("n"));
  EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(GetWindowTextString(e), CString("base"));
  // Undoing twice brings the typed text back: the second undo reverses the first instead of going
  // further into the past.
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("n"));
}

TEST_F(EditTest, CutCopyPasteGoThroughTheClipboard) {
  HWND e = Create(WC_EDIT, "", 0, 10, 10, 100, 20, 11);
  SetWindowText(e, "alpha beta");
  SendMessage(e, EM_SETSEL, 0, 5);
  SendMessage(e, WM_CUT, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), CString(" beta"));
  SendMessage(e, EM_SETSEL, 5, 5);
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), CString(" betaalpha"));
  // A password edit never gives its text away.
  HWND p = Create(WC_EDIT, "", ES_PASSWORD, 10, 40, 100, 20, 12);
  SetWindowText(p, "secret");
  SendMessage(p, EM_SETSEL, 0, -1);
  // The clipboard still holds "alpha" from the cut. The refused copy must leave it there, so the
  // paste below replaces the whole text with "alpha" and not with the password.
  SendMessage(p, WM_COPY, 0, 0);
  SendMessage(e, EM_SETSEL, 0, -1);
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(e), CString("alpha"));
  EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(EditTest, SingleLineEditDropsLineBreaksFromPastedText) {
  HWND e = Create(WC_EDIT, "", 0, 10, 10, 100, 20, 13);
  // All text from the first line break on is dropped, not just the break itself; "second" is not
  // joined to "first".
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("first\r\nsecond"));
  EXPECT_EQ(GetWindowTextString(e), CString("first"));
}

TEST_F(EditTest, FocusNotificationsAndSelectionHighlight) {
  HWND e = Create(WC_EDIT, "", WS_BORDER, 10, 10, 120, 22, 14);
  SetWindowText(e, "WWWW");
  // Selected before the edit has the focus, so the highlight seen below must come from gaining the
  // focus and not from a new selection.
  SendMessage(e, EM_SETSEL, 0, -1);
  ClearNotices();
  SetFocus(e);
  EXPECT_EQ(Codes(14), std::vector<WORD>{EN_SETFOCUS});
  POINT p;
  {
    // The answer packs x into the low word and y into the high word as signed 16-bit values.
    // Without the SHORT casts a position scrolled out to the left would read as a large positive
    // number.
    LRESULT r = SendMessage(e, EM_POSFROMCHAR, 1, 0);
    p = POINT{static_cast<SHORT>(LOWORD(r)), static_cast<SHORT>(HIWORD(r))};
  }
  EXPECT_EQ(Pixel(e, p.x, p.y + 1), GetSysColor(COLOR_HIGHLIGHT));
  SetFocus(parent);
  EXPECT_EQ(Codes(14), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
  EXPECT_NE(Pixel(e, p.x, p.y + 1), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(EditTest, CharFromPosAndPosFromCharAgree) {
  HWND e = Create(WC_EDIT, "", 0, 10, 10, 200, 22, 15);
  SetWindowText(e, "abcdefgh");
  // Includes 8, the position behind the last character, where the caret stands at the end of the
  // text.
  for (int i = 0; i <= 8; ++i) {
    LRESULT r = SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
    LRESULT c = SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(r), HIWORD(r)));
    EXPECT_EQ(LOWORD(c), i);
  }
  // A click puts the caret there.
  LRESULT r = SendMessage(e, EM_POSFROMCHAR, 3, 0);
  // The packed position can serve directly as the mouse message's lParam, since both keep x in the
  // low word and y in the high word.
  SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, r);
  SendMessage(e, WM_LBUTTONUP, 0, r);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{3, 3}));
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInside) {
  HWND e = Create(WC_EDIT, "", ES_AUTOHSCROLL, 10, 10, 60, 22, 16);
  Type(e, "a fairly long line of text that cannot fit");
  LRESULT r = SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(GetWindowTextLength(e)), 0);
  // The text is much wider than the 60 pixel edit, so the caret at its end is inside just because
  // the text scrolled.
  const int x = static_cast<SHORT>(LOWORD(r));
  EXPECT_GE(x, 0);
  EXPECT_LT(x, 60);
  // For a single-line edit this message answers with the first visible character, so a value above
  // 0 shows horizontal scrolling.
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// In a dialog, Tab moves on and Escape cancels from every edit; Return
// presses the default button unless a multi-line edit wants it (ES_WANTRETURN).
TEST_F(EditTest, ADialogKeepsTabEscapeAndReturnUnlessTheEditWantsThem) {
  // A style, a key and whether the edit should claim that key from the dialog.
  struct Case {
    DWORD style;
    WPARAM key;
    bool wanted;
  };
  const Case cases[] = {
      {0, VK_RETURN, false},
      {0, VK_TAB, false},
      {ES_MULTILINE, VK_TAB, false},
      {ES_MULTILINE, VK_ESCAPE, false},
      {ES_MULTILINE, VK_RETURN, false},
      {ES_MULTILINE | ES_WANTRETURN, VK_RETURN, true},
      {ES_MULTILINE, VK_DOWN, true},
      {ES_MULTILINE, 'A', true},
  };
  int id = 30;
  for (const Case& c : cases) {
    HWND e = Create(WC_EDIT, "", c.style, 10, 10, 120, 60, id++);
    // The dialog's question carries the message under discussion, so the edit can answer for this
    // one key. DLGC_WANTMESSAGE in the answer means that the edit wants it.
    MSG m{};
    m.hwnd = e;
    m.message = WM_KEYDOWN;
    m.wParam = c.key;
    const bool wanted = (SendMessage(e, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&m)) & DLGC_WANTMESSAGE) != 0;
    EXPECT_EQ(wanted, c.wanted) << "style " << c.style << " key " << c.key;
    DestroyWindow(e);
  }
}

// A multi-line edit made with WS_VSCROLL shows its bar while its lines do not fit.
TEST_F(EditTest, AMultiLineEditShowsItsScrollBarWhenTheTextDoesNotFit) {
  HWND e = Create(WC_EDIT, "", ES_MULTILINE | WS_VSCROLL, 10, 10, 120, 60, 40);
  // The style bit follows the bar's present visibility, so it is already cleared on an empty edit
  // although creation asked for it.
  EXPECT_FALSE(GetWindowLong(e, GWL_STYLE) & WS_VSCROLL);
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  SetWindowText(e, lines.c_str());
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & WS_VSCROLL);
  SetWindowText(e, "one line");
  EXPECT_FALSE(GetWindowLong(e, GWL_STYLE) & WS_VSCROLL);
}

// The wheel over a multi-line edit (a page's title, a read-only readout)
// scrolls its text by the desktop's lines a notch.
TEST_F(EditTest, TheWheelScrollsAMultiLineEditByTheDesktopsLines) {
  HWND e = Create(WC_EDIT, "", ES_MULTILINE | WS_VSCROLL, 10, 10, 120, 60, 41);
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  SetWindowText(e, lines.c_str());
  // The step depends on the desktop, so the expected lines are multiples of it. With 3 lines a
  // notch the turns end at 3, 6, 3 and 0.
  const int notch = static_cast<int>(GetWheelScrollLines());
  struct Turn {
    int delta;  // > 0: away from the user
    int first;  // the first line shown after it
  };
  const Turn turns[] = {{-WHEEL_DELTA, notch}, {-WHEEL_DELTA, 2 * notch}, {WHEEL_DELTA, notch}, {WHEEL_DELTA, 0}};
  for (const Turn& t : turns) {
    // The wheel delta travels as a signed 16-bit value in the high word; the cast keeps the bits
    // of -120 as 0xFF88.
    SendMessage(e, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(t.delta)), 0);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), t.first) << t.delta;
  }
}

}  // namespace
