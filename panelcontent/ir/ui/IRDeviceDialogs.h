// The project's commands "Learn IR Codes", "Play IR Codes" and "Test IR
// Model Operation" for an IR device: each reads the device's IR database
// from the project and runs its dialog modally.
#pragma once

class CWnd;

// Learns into the model at modelIndex; an index outside the models does nothing.
void LearnIRCodes(int deviceCode, int box, int modelIndex, CWnd* parent = nullptr);
void PlayIRCodes(int deviceCode, int box, CWnd* parent = nullptr);
// Tests an operation of the model at modelIndex; "No model selected." otherwise.
void TestIRCode(int deviceCode, int box, int modelIndex, CWnd* parent = nullptr);
