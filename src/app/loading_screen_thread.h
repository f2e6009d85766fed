#pragma once
// The loading-screen threads: they keep an animation running while the main thread loads.

#include <atomic>
#include <functional>

// Draws and presents a frame of "nowload.pg8" every 33 ms while the run flag is non-zero.
int LoadingScreenThread(std::atomic<int>* runFlag);
// The same, clearing the back buffer and depth buffer to black before each frame.
int LoadingAnimationThread(std::atomic<int>* runFlag);

using LoadingThreadProcedure = int (*)(std::atomic<int>* runFlag);

// Runs work on the calling thread while a loading thread draws: starts the looping "nowload.pg8",
// raises the run flag and starts the thread, does the work, clears the flag, then waits for the
// thread's end.
void RunWithLoadingThread(LoadingThreadProcedure procedure, const std::function<void()>& work);
