// The one notion of a project copy that holds edits, and the words every
// question before a command replaces or drops such copies is built from: the
// device, the copies named, and what the command would lose.
#pragma once

#include <vector>

#include "platform/base/String.h"

class CFFile;

// Whether the copy holds data its device lacks (see CFFile::DiffersFromDevice).
bool HoldsEdits(const CFFile* copy);

// The device as messages name it: "Touch Panel Box 2", or "device 99 Box 2"
// for a type known only by its number.
CString MessageDeviceName(int deviceCode, int box);

// The copies among these that hold edits, by the names the questions give
// them (an EEPROM image as "EEPROM image").
std::vector<CString> EditedCopyNames(const std::vector<const CFFile*>& copies);

// The start of every question about edited copies: how many, on which
// device, and their names (the first eight, then how many more).
CString EditedCopiesText(const std::vector<CString>& names, const CString& device);

// What an action would lose: the edited copies, named.
CString LossText(const std::vector<CString>& names, const CString& device, const CString& action);

// A command's own question before it replaces copies, followed, when any of
// them holds edits, by their names and what the action would lose; the
// question as it is otherwise. Null copies are skipped.
CString QuestionNamingEdits(const CString& question, const std::vector<const CFFile*>& copies,
                            const CString& action);
