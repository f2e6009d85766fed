#include "platform/heap.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's headers

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void ReleaseFreeHeap() {
#if defined(__GLIBC__)
    // Every arena, the drawing threads' included.
    malloc_trim(0);
#endif
}

}  // namespace platform
