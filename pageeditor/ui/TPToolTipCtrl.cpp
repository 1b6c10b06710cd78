/*
 * Turns the option bits and one object's properties into a multi-line tip. UpdateWidgetTip reloads
 * the bits, has BuildWidgetTip compose the text and hands it to the tool window; BuildWidgetTip is
 * static and works only from its arguments. Title, index, id and backdrop come first and are the
 * lines object 0 shares with the others; it returns before the geometry and function lines. The
 * order of the tests, not the value of the bits, fixes the order of the lines.
 */
#include "pageeditor/ui/TPToolTipCtrl.h"

#include "pageeditor/TPPageObALink.h"
#include "pageeditor/TPPageObOT.h"
#include "project/OptKRN.h"

namespace {

constexpr DWORD kAttrTwoTitles = 0x8;
constexpr int kFunctionAreaLink = 9;
constexpr int kFunctionOneTouch = 10;

// The arguments go on to a printf-style call, so each type must match its place in the format.
template <class... Args>
CString Format(const char* format, const Args&... args) {
  CString out;
  out.Format(format, args...);
  return out;
}

// A line after the text so far, with a line break only when there is text.
void Add(CString& text, const CString& line) {
  if (!text.IsEmpty()) text += "\n";
  text += line;
}

// A line after a line break, even at the start.
void Append(CString& text, const CString& line) {
  text += "\n";
  text += line;
}

}  // namespace

bool CTPToolTipCtrl::LoadOptions() {
  // Without settings, m_options keeps its last value, at first kDefaultOptions.
  if (const COptKRN* options = GetAppOptions()) m_options = options->GetTPTT();
  return (m_options & kOnlyWithCtrl) != 0;
}

void CTPToolTipCtrl::UpdateWidgetTip(CWnd* tool, CTPPageEd* editor, int n) {
  LoadOptions();
  // No options or no editor gives an empty text, which still goes to the tool so that the former
  // tip does not linger.
  const CString text = (m_options == 0 || !editor) ? CString() : BuildWidgetTip(m_options, *editor, n);
  if (m_hWnd && tool) UpdateTipText(text, tool);
}

CString CTPToolTipCtrl::BuildWidgetTip(unsigned options, const CTPPageEd& editor, int n) {
  CString text;
  if (options == 0) return text;
  if (options & kTitle) {
    CString title;
    editor.GetText(&title, n);
    if (editor.GetAttributes(n) & kAttrTwoTitles) {
      CString highlighted;
      editor.GetHighlightedTitle(&highlighted, n);
      // With the attribute bit set both titles are shown, marked T1 and T2, even if one is empty.
      text = "T1:" + title + "\nT2:" + highlighted;
    } else {
      text = title;
    }
  }
  if (options & kObjectIndex) Add(text, Format("Object %d", n));
  if (options & kObjectId) Add(text, Format("ID %d", editor.GetObjectId(n)));
  if (options & kBackdrop) {
    char name[15] = {};
    if (editor.GetBackdropName(name, n, 0) && name[0]) Add(text, CString(name));
  }
  // Object 0 has only the page rights to add. Without that option the lines gathered so far are
  // dropped: the default 63 gives object 0 no text at all.
  if (n == 0) {
    if (options & kPageRights)
      Add(text, Format("Rights=%04x", static_cast<unsigned>(editor.GetPageRights())));
    else
      text.Empty();
    return text;
  }
  if (options & kGeometry) {
    CRect r;
    editor.GetObjectRect(&r, n);
    // From here on Append is used, so a line starts with a break even if nothing precedes it:
    // geometry alone gives a text that begins with an empty line.
    Append(text, Format("x=%d,y=%d\nw=%d,h=%d", static_cast<int>(r.left), static_cast<int>(r.top),
                        static_cast<int>(r.Width()), static_cast<int>(r.Height())));
  }
  if (options & kStyle) Append(text, Format("Style=%08x", static_cast<unsigned>(editor.GetStyle(n))));
  if (options & kAttributes) Append(text, Format("Attrib=%08x", static_cast<unsigned>(editor.GetAttributes(n))));
  if (options & kBinding) {
    const int binding = editor.GetBinding(n);
    Append(text, Format("Binding=%d %s", binding, binding == 255 ? "(none)" : ""));
  }
  if (options & kFont) {
    int font = 0;
    editor.GetFontId(&font, n);
    Append(text, Format("Font=%d", font));
  }
  if (options & kGotoPage) {
    const unsigned code = editor.GetGotoCode(n);
    // The same code in both bases: 65533 reads 65533(fffd).
    Append(text, Format("Goto Page=%u(%04x)", code, code));
  }
  if (options & kFunction) {
    const int function = editor.GetFunctionNumber(n);
    Append(text, Format("Function=%d(%04xhex)", function, static_cast<unsigned>(function)));
    const unsigned optionBits = editor.GetOptionBits(n);
    // Only these two function numbers have details to add; others end after the function line.
    if (function == kFunctionAreaLink) {
      CTPPageObALink link;
      editor.GetAreaLink(&link, n);
      Append(text, Format("Option=%02xhex", optionBits));
      Append(text, Format("Native Area=%d", link.GetArea()));
      Append(text, Format("BLA=%d", link.GetBaseLinkArea()));
      Append(text, Format("Areas Linked=%04x", static_cast<unsigned>(link.GetLinkMask())));
    } else if (function == kFunctionOneTouch) {
      CTPPageObOT oneTouch;
      editor.GetOneTouch(&oneTouch, n);
      CString name;
      CTPPageObOT::GetFunctionName(&name, oneTouch.GetFunction());
      Append(text, Format("Option=%02xwhex", optionBits));
      Append(text, Format("Native Area=%d", oneTouch.GetArea()));
      Append(text, Format("BLA=%d", oneTouch.GetBaseLinkArea()));
      Append(text, "Func= " + name);
      Append(text, oneTouch.GetChannel() == 0 ? CString("All Channels") : Format("Chan=%d", oneTouch.GetChannel()));
      if (oneTouch.GetFunction() == CTPPageObOT::kFadeToPreset) {
        Append(text, Format("On Preset=%d", oneTouch.GetOnPreset()));
        Append(text, Format("Off Preset=%d", oneTouch.GetOffPreset()));
      } else {
        Append(text, Format("Off Level=%d", oneTouch.GetOffLevel()));
      }
    }
  }
  return text;
}
