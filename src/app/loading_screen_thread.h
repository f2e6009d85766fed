#pragma once
// The loading-screen threads: they keep an animation running while the main thread loads.

#include <atomic>
#include <cstdint>
#include <functional>

// Draws and presents a frame of "nowload.pg8" every 33 ms while the run flag is non-zero; the
// wait between frames ends early when the starter clears the flag.
int LoadingScreenThread(std::atomic<int>* runFlag);
// The same, clearing the back buffer and depth buffer to black before each frame.
int LoadingAnimationThread(std::atomic<int>* runFlag);

using LoadingThreadProcedure = int (*)(std::atomic<int>* runFlag);

// Runs work on the calling thread while a loading thread draws: starts the looping "nowload.pg8",
// raises the run flag and starts the thread, does the work, clears the flag and wakes the thread
// from its wait between frames, then waits for the thread's end.
void RunWithLoadingThread(LoadingThreadProcedure procedure, const std::function<void()>& work);

// Test-only: the loading threads' wait between frames (0 restores the 33 ms).
void SetLoadingFrameWaitForTesting(uint32_t ms);
