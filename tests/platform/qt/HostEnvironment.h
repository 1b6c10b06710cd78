// Starts the Qt host once for the test program (offscreen unless told otherwise).
#pragma once

void EnsureQtHost();
