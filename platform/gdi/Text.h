// Reading the '&' prefixes of control, menu and tab texts, as DrawText reads them.
#pragma once

#include "platform/gdi/Gdi.h"

// "&&" stands for one '&', the first "&x" makes x the mnemonic (the character
// DrawText underlines) and a lone '&' at the end is dropped.
struct PrefixedText {
  CString text;       // as shown, without the prefixes
  int mnemonic = -1;  // index in `text` of the mnemonic character, or -1
};
PrefixedText ParsePrefixedText(const CString& text);
// The mnemonic of a prefixed text in lower case, or -1 without one.
int MnemonicOf(const CString& text);
