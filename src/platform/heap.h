#pragma once
// The process heap.

namespace platform {

// Sets the heap up for the program's run, before anything is loaded: blocks from 32 KiB up (the
// pictures being decoded, the drivers' buffers) get pages of their own, given back to the system
// as each is freed, instead of the allocator raising that size as it goes and keeping them in its
// heap, where a small block still in use above them holds the freed pages.
void SetUpHeap();

// Gives the heap's free pages back to the system: after loading, much of what was read, decoded
// and uploaded has been freed, and the allocator would otherwise keep it.
void ReleaseFreeHeap();

}  // namespace platform
