// What the platform's locks (CCriticalSection, CMutex, critical sections,
// Mutex, RecursiveMutex) know of the thread that holds them: how many it
// holds. A modal loop (a message box, a dialog, a sheet) runs the program's
// handlers while it waits (timers, posted work, sends from other threads);
// one started while its thread holds a lock waits for ever on the first
// handler that takes that lock, or keeps every other thread that needs it
// waiting for as long as the user leaves the window open. Every place that
// starts a modal loop asks CheckNoLockHeldForModal first.
#pragma once

// The count of this thread; each acquisition of a reentrant lock counts.
inline int& HeldLockCounter() {
  thread_local int count = 0;
  return count;
}
inline int HeldLockCount() { return HeldLockCounter(); }
inline void NoteLockTaken() { ++HeldLockCounter(); }
inline void NoteLockReleased() { --HeldLockCounter(); }

// Told of a modal loop that starts while its thread holds locks: what the
// loop shows and how many locks are held.
using HeldLockHandler = void (*)(const char* what, int held);
// Installs the handler (tests fail the running case in it); null restores the
// default. Returns the previous one.
HeldLockHandler SetHeldLockHandler(HeldLockHandler handler);

// Without a handler: a debug build, or KESTRUNE_LOCK_CHECK=abort in the
// environment, ends the program with the report on stderr, so that the
// breach is found where it happens; a release build writes the report to
// stderr and goes on, keeping the user's work. Returns whether no lock is held.
bool CheckNoLockHeldForModal(const char* what);
// Whether a breach of the modal loops' rules ends the program (above).
bool EndProgramOnModalBreach();
