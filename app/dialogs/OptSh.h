// The "Options" sheet: the pages on which the user edits the settings. Each
// page fills its controls from the settings object when it opens and stores
// them back in its OK operation, which the sheet runs on OK and Apply; two
// developer pages appear only when the developer switch word asks for them.
#pragma once

#include "app/dialogs/OptPages.h"
#include "platform/framework/PropertySheet.h"

class COptSh : public CPropertySheet {
 public:
  COptSh(const char* title, COptKRN* options, IOptionsHost* host);

  COptGeneral m_general;
  COptTiming m_timing;
  COptRequester m_requester;
  COptConnection m_connection;
  COptIR m_ir;
};

// Builds the sheet with its pages, takes the hot keys away while it is open
// (so the shortcut page can take any combination), shows it modally and
// registers the hot keys again from the profile. Called by the Options
// command as the settings object's ShowOptionsSheet.
void ShowOptionsSheet(COptKRN& options, IOptionsHost* host);

// Adds the sheet's page templates to the program's resources.
void RegisterOptionsResources();
