/*
 * Trims glibc's free heap memory; does nothing under other C libraries.
 */
#include "platform/base/Heap.h"

#include <malloc.h>

void CompactHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
