// The window system host on Qt Widgets: one QWidget per window, Qt events
// turned into the messages window procedures expect, and the Qt event loop
// pumped by GetMessage/PeekMessage. The platform's application object starts
// it; headless runs use QT_QPA_PLATFORM=offscreen.
#pragma once

#include "platform/window/Window.h"

class QWidget;

// Creates the QApplication (when there is none yet) and attaches the host to
// the message core on the calling thread, which becomes the user-interface
// thread; installs Qt message boxes unless another box service is installed.
// Returns false when no display can be opened.
bool StartQtHost(int& argc, char** argv);
// Starts reading the font configuration on a thread of its own, ahead of
// StartQtHost: a program calls it first thing, so that the reading overlaps
// the rest of its start. Without it the configuration is read where the first
// font is made. The thread reads the environment for a while: a program that
// calls this does not change its environment afterwards.
void StartFontWarmUp();
// Detaches the host; windows still alive lose their widgets.
void StopQtHost();
// The version of the toolkit the host runs on, as it reports it ("6.4.2").
const char* QtRuntimeVersion();
// The widget that shows a window (null without one), for tests and the framework.
QWidget* WidgetOfWindow(HWND hwnd);

// Virtual-key code for a Qt key and keypad flag (0: none).
int VirtualKeyFromQt(int qtKey, bool keypad);
