/*
 * Checks the byte string class: conversion between Windows-1252, UTF-8 and UTF-16, then
 * formatting, extraction, searching, editing, case and raw buffer access. Text is stored as single
 * bytes, so lengths and positions count bytes, even where a marked path character spans several of
 * them.
 */
#include <gtest/gtest.h>

#include "platform/base/String.h"

TEST(CString, EveryByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  // The counter is an int because an unsigned char would never reach 256. In this sequence 0x81
  // and 0x8D are followed by bytes that are not hex digits, so neither reads as a mark.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  CString s(all);
  EXPECT_EQ(CString::FromUtf8(s.ToUtf8()), s);
  EXPECT_EQ(CString::FromUtf16(s.ToUtf16()), s);
}

TEST(CString, Windows1252MapsToTheRightCodePoints) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0x8A, "\xC5\xA0"},      // S caron
      {0x99, "\xE2\x84\xA2"},  // trade mark
      {0xE9, "\xC3\xA9"},      // e acute
      {0x81, "\xC2\x81"},      // no character: kept as the C1 control
  };
  for (const Case& c : cases) {
    CString s(static_cast<char>(c.byte));
    EXPECT_EQ(s.ToUtf8(), c.utf8) << int(c.byte);
    EXPECT_EQ(CString::FromUtf8(c.utf8), s) << int(c.byte);
  }
  EXPECT_EQ(CString::FromUtf8("\xE2\x98\x83"), "?");   // snowman has no byte
  EXPECT_EQ(CString::FromUtf8("a\xC3"), "a?");         // cut sequence
  EXPECT_EQ(CString::FromUtf16(u"\xD83D\xDE00x"), "?x");  // surrogate pair, one character
}

// A path carries a character Windows-1252 lacks as a mark and hex digits;
// only a well-formed mark of such a character reads as one, so text that
// merely holds the mark's byte shows as it always did.
TEST(CString, APathsMarkedCharactersShowAsThemselvesAndNothingElseDoes) {
  // 0x81 takes six hex digits for a code point, 0x8D two for a raw byte. The literals are split
  // after the mark because a hex escape would otherwise swallow the digits that follow.
  const struct {
    const char* what;
    CString text;
    std::u16string shown;
  } cases[] = {
      {"a letter", "\x81" "0065E5", u"\u65e5"},
      {"digits in small letters", "x\x81" "0065e5y", u"x\u65e5y"},
      {"beyond the first plane", "\x81" "01F600!", u"\U0001F600!"},
      {"a byte that is not UTF-8", "\x8D" "E4", u"\uFFFD"},
      {"a letter Windows-1252 has", "\x81" "0000E4", u"\u0081" "0000E4"},
      {"cut short", "\x81" "0065E", u"\u0081" "0065E"},
      {"past Unicode", "\x81" "110000", u"\u0081" "110000"},
      {"a surrogate", "\x81" "00D800", u"\u0081" "00D800"},
      {"an ASCII byte", "\x8D" "41", u"\u008D" "41"},
      {"the mark alone", "\x81", u"\u0081"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.text.ToUtf16(), c.shown);
    // The result is not compared with the marked text, since FromUtf8 turns a character without a
    // byte into a question mark.
    EXPECT_EQ(CString::FromUtf8(c.text.ToUtf8()), CString::FromUtf16(c.shown));
  }
  // A marked character is one character: the caret and cuts never stand inside it.
  const CString path = "a\x81" "0065E5\x8D" "FFb";
  // The text is a at 0, a seven-byte mark at 1, a three-byte mark at 8 and b at 11. Position 5
  // therefore goes back to 1, and the end, 12, is its own start.
  const int starts[] = {0, 1, 1, 1, 1, 1, 1, 1, 8, 8, 8, 11, 12};
  for (int pos = 0; pos <= path.GetLength(); ++pos) EXPECT_EQ(CharStart(path.view(), pos), starts[pos]) << pos;
  int length = 0;
  EXPECT_EQ(CharAt(path.view(), 1, &length), U'\u65e5');
  EXPECT_EQ(length, 7);
  EXPECT_EQ(CharAt(path.view(), 8, &length), U'\uFFFD');
  EXPECT_EQ(length, 3);
  EXPECT_EQ(CharAt(path.view(), 11, &length), U'b');
  EXPECT_EQ(length, 1);
  // At the end the length is 0, so a loop that steps by it must test for the end itself.
  CharAt(path.view(), 12, &length);
  EXPECT_EQ(length, 0);
}

TEST(CString, FormatTakesStringsAndNumbers) {
  CString name = "PAGE0001PAG_";
  CString s;
  s.Format("%s has %d bytes (%02x) %5.1f", name, 42, 0xAB, 2.5);
  EXPECT_EQ(s, "PAGE0001PAG_ has 42 bytes (ab)   2.5");
  s.AppendFormat("|%s", std::string("x"));
  EXPECT_EQ(s.Right(2), "|x");
  CString big;
  big.Format("%0300d", 7);
  EXPECT_EQ(big.GetLength(), 300);
  EXPECT_EQ(big.Right(2), "07");
}

TEST(CString, ExtractionClampsOutOfRangeArguments) {
  CString s = "Kestrune";
  EXPECT_EQ(s.Mid(3), "trune");
  EXPECT_EQ(s.Mid(3, 2), "tr");
  // The negative start becomes 0 and the count stays 3; it is not shortened by the four missing
  // positions.
  EXPECT_EQ(s.Mid(-4, 3), "Kes");
  EXPECT_EQ(s.Mid(20), "");
  EXPECT_EQ(s.Left(100), "Kestrune");
  EXPECT_EQ(s.Right(-1), "");
  EXPECT_EQ(s.GetAt(99), '\0');
  EXPECT_EQ(s.SpanIncluding("Kse"), "Kes");
  EXPECT_EQ(s.SpanExcluding("u"), "Kestr");
}

TEST(CString, SearchAndEdit) {
  CString s = "a,b,,c";
  EXPECT_EQ(s.Find(','), 1);
  EXPECT_EQ(s.Find(',', 2), 3);
  EXPECT_EQ(s.Find(",,"), 3);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.ReverseFind(','), 4);
  EXPECT_EQ(s.FindOneOf("cb"), 2);
  int pos = 0;
  std::vector<std::string> tokens;
  // Runs of separators give no empty token. The position turns negative when no token is left, so
  // it is tested after each call and before the result is used.
  for (CString t = s.Tokenize(",", pos); pos >= 0; t = s.Tokenize(",", pos)) tokens.push_back(t.str());
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));

  CString r = "aXbXXc";
  EXPECT_EQ(r.Replace("X", "--"), 3);
  EXPECT_EQ(r, "a--b----c");
  EXPECT_EQ(r.Remove('-'), 6);
  EXPECT_EQ(r, "abc");
  r.Insert(1, "__");
  r.Delete(0);
  EXPECT_EQ(r, "__bc");
  CString t = "  \tpad \r\n";
  EXPECT_EQ(t.Trim(), "pad");
  CString u = "__NAME__";
  EXPECT_EQ(u.TrimRight('_'), "__NAME");
}

TEST(CString, CaseOperationsCoverWindows1252Letters) {
  // 0xE9 and 0xC9 lie 0x20 apart, but 0xFF pairs with 0x9F and 0x9A with 0x8A, so a fixed offset
  // cannot do this. It would also turn 0xF7 into 0xD7, the multiplication sign.
  CString s("abc\xE9\xFF\x9A\xF7");
  s.MakeUpper();
  EXPECT_EQ(s, CString("ABC\xC9\x9F\x8A\xF7"));  // division sign stays
  s.MakeLower();
  EXPECT_EQ(s, CString("abc\xE9\xFF\x9A\xF7"));
  EXPECT_EQ(CString("Name").CompareNoCase("NAME"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  // As signed chars 0xE9 would be -23 and sort before e, which is 101; unsigned it is 233.
  EXPECT_GT(CString("\xE9").Compare("e"), 0);  // bytes compare unsigned
}

TEST(CString, BufferAccess) {
  CString s;
  char* p = s.GetBuffer(10);
  // The size is 11 because the ten characters asked for leave room for a terminator as well.
  // ReleaseBuffer without a length then measures the text up to that terminator.
  std::snprintf(p, 11, "%s", "hello");
  s.ReleaseBuffer();
  EXPECT_EQ(s, "hello");
  p = s.GetBufferSetLength(3);
  p[0] = 'j';
  s.ReleaseBuffer(3);
  EXPECT_EQ(s, "jel");
}

TEST(CString, HoldsEmbeddedNulBytes) {
  // The length is passed because measuring to the first NUL would stop after one byte.
  CString s("a\0b", 3);
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s.GetAt(2), 'b');
}
