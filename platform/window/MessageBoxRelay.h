// The relay that brings a message box asked for on a worker thread (a server
// error met by the transfer worker, a failure the IR worker reports) to the
// user-interface thread, the only one whose windows are seen. The box is
// queued for a hidden window of that thread and shown when its loop next
// runs (the program's loop, or any modal loop: a dialog's, another box's);
// that thread's waits and the sends it serves while waiting do not show it,
// so a box never opens inside a wait for a worker. Boxes are shown one after
// the other, each when the one before it is closed.
//
// MessageBox on a worker waits for its box to close, as long as that can end:
// the worker is let go with the box's cancel answer (OK for a box that only
// tells) when the relay is removed, when the user-interface thread waits for
// the worker's end (itself or through threads it waits for, ThreadWaits.h),
// or when that thread runs no loop for a long while (it is stuck elsewhere).
// A question let go so is taken back, or, if it is up already, left to close
// with its answer going nowhere; a box that only tells is still shown.
#pragma once

// Installs the relay for the calling thread, the user-interface thread (the
// host's start does this). Removing it, on that thread, lets every waiting
// worker go and writes the boxes never shown to stderr.
void InstallMessageBoxRelay();
void RemoveMessageBoxRelay();
