// The simulated devices stand in for devices with processors of their own,
// which a busy computer does not slow down: on a loaded machine they must
// still answer within the program's reply times. Threads started through
// StartAhead run ahead of the machine's other work where the test may raise
// their priority (as root; elsewhere they run as the rest does): on Linux a
// thread takes the priority of the thread that starts it.
#pragma once

#include <sys/resource.h>

#include <cerrno>

template <class Start>
void StartAhead(Start&& start) {
  errno = 0;
  const int before = getpriority(PRIO_PROCESS, 0);  // this thread's own
  const bool raised = errno == 0 && setpriority(PRIO_PROCESS, 0, -10) == 0;
  start();
  if (raised) setpriority(PRIO_PROCESS, 0, before);
}
