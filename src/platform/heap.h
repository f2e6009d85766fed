#pragma once
// The process heap.

namespace platform {

// Gives the heap's free pages back to the system: after loading, much of what was read, decoded
// and uploaded has been freed, and the allocator would otherwise keep it.
void ReleaseFreeHeap();

}  // namespace platform
