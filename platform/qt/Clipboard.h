// The host's clipboard: the calls of platform/window/Clipboard.h on Qt's
// clipboard; registered formats travel as application/x-kestrune-<name>.
#pragma once

#include "platform/window/Clipboard.h"
