/*
 * Finds a prompt's text by its id and fills in the arguments. The lookup asks the string table
 * first and turns to the built-in texts only when that load fails. Formatting by id is this lookup
 * followed by one replacement pass, which can also be used alone on a given text.
 */
#include "platform/framework/FrameworkStrings.h"

#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"

namespace {

// Texts a Windows user knows from the framework's prompts.
const char* BuiltIn(UINT id) {
  switch (id) {
    case AFX_IDS_IDLEMESSAGE: return "Ready";
    case AFX_IDS_UNTITLED: return "Untitled";
    case AFX_IDS_SAVEFILE: return "Save As";
    case AFX_IDS_ALLFILTER: return "All Files (*.*)";
    case AFX_IDP_ASK_TO_SAVE: return "Save changes to %1?";
    case AFX_IDP_FAILED_TO_OPEN_DOC: return "Failed to open document.";
    case AFX_IDP_FAILED_TO_SAVE_DOC: return "Failed to save document.";
    case AFX_IDP_FILE_CORRUPT: return "Unexpected file format.";
    case AFX_IDP_PARSE_INT: return "Please enter an integer.";
    case AFX_IDP_PARSE_REAL: return "Please enter a number.";
    case AFX_IDP_PARSE_INT_RANGE: return "Please enter an integer between %1 and %2.";
    case AFX_IDP_PARSE_REAL_RANGE: return "Please enter a number between %1 and %2.";
    case AFX_IDP_PARSE_STRING_SIZE: return "Please enter no more than %1 characters.";
    case ID_INDICATOR_CAPS: return "CAP";
    case ID_INDICATOR_NUM: return "NUM";
    case ID_INDICATOR_SCRL: return "SCRL";
    // An id with no built-in text gives an empty string, not null.
    default: return "";
  }
}

}  // namespace

CString AfxFrameworkString(UINT id) {
  CString s;
  if (AfxLoadString(id, s)) return s;
  return BuiltIn(id);
}

// Inserted arguments are not scanned again: "%1 and %2" with the arguments "%2" and "b" gives "%2
// and b". A null format gives an empty text, and a null argument inserts nothing.
CString AfxFormatString2(const char* format, const char* arg1, const char* arg2) {
  CString out;
  for (const char* p = format; p && *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      const char* arg = p[1] == '1' ? arg1 : arg2;
      out += arg ? arg : "";
      ++p;
    } else {
      // Also copies a % that no 1 or 2 follows, such as one at the end.
      out += *p;
    }
  }
  return out;
}

CString AfxFormatFrameworkString(UINT id, const char* arg1, const char* arg2) {
  return AfxFormatString2(AfxFrameworkString(id), arg1, arg2);
}
