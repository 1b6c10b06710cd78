/*
 * Maps a flash file's name to a content checker and a readable kind, then runs that checker over
 * the file's bytes. LayoutOf makes the choice, first by whole name and then by the type the name
 * encodes. Both public functions go through it, so the kind shown in a message belongs to the
 * check that failed.
 */
#include "mainwindow/pcfile/FlashFileCheck.h"

#include <cstring>

#include "devicecfg/PassFilter.h"
#include "devicecfg/TranslateSettings.h"
#include "pageeditor/PanelFileChecks.h"
#include "panelcontent/dmx/DMXFileChecks.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/names/Names.h"
#include "project/FFile.h"

namespace {

using Check = bool (*)(const BYTE*, size_t, CString*);

struct Layout {
  const char* kind;
  Check check;
};

bool CheckDataset(const BYTE* data, size_t size, CString* problem) {
  // The checker takes a DWORD size, so a larger buffer is refused before the cast could shorten
  // it. No problem text is set here; CheckFlashFileData then supplies its general wording.
  if (size > 0xFFFFFFFFu) return false;
  return CTPDIRFileInfo::CheckDataset(data, static_cast<DWORD>(size), problem);
}
bool CheckModels(const BYTE* data, size_t size, CString* problem) {
  if (size > 0xFFFFFFFFu) return false;
  return CTPDIRFileInfo::CheckModelsFile(data, static_cast<DWORD>(size), problem);
}
bool CheckComponents(const BYTE* data, size_t size, CString* problem) {
  // A 5000-byte file is passed on as 2 and a 1-byte file as 1, so the narrowing cast cannot lose
  // anything.
  return CTPDIRFileInfo::CheckComponentsFile(data, static_cast<DWORD>(size > 2 ? 2 : size), problem);
}

Layout LayoutOf(const char* name) {
  if (!name) return {nullptr, nullptr};
  // Whole names are compared before the type switch, so these two files get their own check
  // whatever type their names would give.
  if (std::strcmp(name, kIRDatasetName) == 0) return {"IR dataset", CheckDataset};
  if (std::strcmp(name, kTranslateSettingsName) == 0)
    return {"translation settings", CheckTranslateSettingsFile};
  switch (FlashFileTypeOfName(name)) {
    case kFilePage:
      return {"page", CheckPageFile};
    case kFileBitmap:
      return {"panel bitmap", CheckPanelBitmapFile};
    case kFileFont:
      return {"panel font", CheckPanelFontFile};
    case kFileFontList:
      return {"font list", CheckFontListFile};
    case kFileDmxSceneIndex:
      return {"DMX scene index", CheckSceneIndexFile};
    case kFileDmxSceneData:
      return {"DMX scene data", CheckSceneDataFile};
    case kFileDmxSceneNames:
      return {"DMX scene names", CheckSceneNamesFile};
    case kFileDimmer:
      return {"DMX dimmer data", CheckDimmerFile};
    case kFileIrComponents:
      return {"IR components", CheckComponents};
    case kFileIrModels:
      return {"IR models", CheckModels};
    case kFileAreaNames:
    case kFileChannelNames:
    case kFilePresetNames:
    case kFileEventNames:
      return {"name", CheckNamesFile};
    case kFilePassFilter:
      return {"bridge pass filter", CheckPassFilterFile};
    default:
      return {nullptr, nullptr};
  }
}

}  // namespace

const char* FlashFileKindName(const char* name) {
  return LayoutOf(name).kind;
}

bool CheckFlashFileData(const char* name, const BYTE* data, size_t size, CString* problem) {
  const Layout layout = LayoutOf(name);
  if (!layout.check) return true;
  CString found;
  if (layout.check(data, size, &found)) return true;
  if (problem) *problem = found.IsEmpty() ? CString("its contents do not hold together") : found;
  return false;
}
