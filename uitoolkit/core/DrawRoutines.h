// Drawing and text helpers the toolkit's windows share.
#pragma once

#include "platform/base/String.h"
#include "platform/framework/DC.h"
#include "platform/framework/ImageList.h"

class CWnd;
class CFont;

// Image `index` of the list at (x, y) as disabled images look: embossed in
// the highlight and shadow colours, through a colour or a monochrome copy.
void DrawEmbossedImage(CDC* dc, CImageList* images, int index, int x, int y, BOOL colour);
// A 50 % checkerboard of the button face and highlight colours.
void FillDitherRect(CDC* dc, const CRect* rect);
// Gives the dialog and every child the font and scales their geometry by the
// change in the font's height and average character width.
void ApplyDialogFont(CWnd* dialog, CFont* font);
// Removes the mnemonic ampersands of a menu or button text, keeping an escaped "&&".
void StripMenuMnemonics(CString& text);
// Replaces every occurrence, left to right, continuing after each replacement;
// returns how many were made (0 for an empty or null find).
int ReplaceSubstring(CString& text, LPCTSTR find, LPCTSTR replacement);
// The first visible child (in Z order) whose window contains the point (in
// the parent's client coordinates) and whose id is not 0xFFFF; null when none.
HWND FindVisibleChildAt(HWND parent, POINT point);
