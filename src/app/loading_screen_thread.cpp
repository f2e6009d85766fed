#include "app/loading_screen_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "platform/clock.h"
#include "platform/heap.h"

namespace {

constexpr uint32_t kFrameMs = 33;
constexpr const char* kLoadingAnimation = "nowload.pg8";

std::atomic<uint32_t> g_frameMs{kFrameMs};
// The starter clears the run flag under this lock and wakes the thread, so the work's end is
// not held up by the rest of the thread's wait between frames.
std::mutex g_wakeMutex;
std::condition_variable g_wake;

void WaitForNextFrame(std::atomic<int>* runFlag) {
    platform::SleepOrWait(g_frameMs.load(), [runFlag](uint32_t ms) {
        std::unique_lock<std::mutex> lock(g_wakeMutex);
        g_wake.wait_for(lock, std::chrono::milliseconds(ms), [runFlag] { return runFlag->load() == 0; });
    });
}

}  // namespace

void SetLoadingFrameWaitForTesting(uint32_t ms) { g_frameMs.store(ms != 0 ? ms : kFrameMs); }

int LoadingScreenThread(std::atomic<int>* runFlag) {
    while (runFlag->load() != 0) {
        Renderer::GetInstance()->RenderAnimationFrame(kLoadingAnimation);
        WaitForNextFrame(runFlag);
    }
    return 0;
}

int LoadingAnimationThread(std::atomic<int>* runFlag) {
    while (runFlag->load() != 0) {
        Renderer* renderer = Renderer::GetInstance();
        renderer->Clear(1);
        renderer->RenderAnimationFrame(kLoadingAnimation);
        WaitForNextFrame(runFlag);
    }
    return 0;
}

void RunWithLoadingThread(LoadingThreadProcedure procedure, const std::function<void()>& work) {
    Pg8Cache::GetInstance()->Play(kLoadingAnimation);
    Pg8Cache::GetInstance()->SetLoop(kLoadingAnimation, 1);
    // The thread draws through the device from its first call on and gives the GL context up at
    // its end; the calling thread gives it up first and takes it back with its next drawing call
    // after the thread has ended.
    if (platform::Device* dev = GetDevice()) dev->ReleaseContext();
    std::atomic<int> runFlag{1};
    std::thread thread([&] {
        procedure(&runFlag);
        if (platform::Device* dev = GetDevice()) dev->ReleaseContext();
    });
    work();
    {
        std::lock_guard<std::mutex> lock(g_wakeMutex);
        runFlag.store(0);
    }
    g_wake.notify_all();
    // The flag stays alive until the thread has ended; the starter goes on as soon as it has.
    thread.join();
    // What the loading read and decoded and has freed goes back to the system.
    platform::ReleaseFreeHeap();
}
