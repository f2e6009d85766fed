#pragma once
// The settings the program runs with.

namespace platform {

// Makes the process's settings, first thing in main(), before any thread or library starts: the
// game and every benchmark program call it, so that a benchmark measures what the game runs.
// Mesa's software rasteriser draws with two threads (a number the user set is kept). The heap
// keeps the C library's own threshold for giving blocks pages of their own, which rises with the
// large blocks that come and go, so that the drivers' short-lived blocks of each frame are reused
// from the heap instead of each being mapped and unmapped; loading gives its freed pages back
// through ReleaseFreeHeap() instead.
void SetUpProcess();

}  // namespace platform
