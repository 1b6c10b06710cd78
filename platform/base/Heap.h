// The process's heap as a whole.
#pragma once

// Gives the heap's free memory back to the system: after a burst of
// allocations that are all freed again (a queue that filled and drained), so
// that the process does not keep the burst's peak for the rest of its run.
void CompactHeap();
