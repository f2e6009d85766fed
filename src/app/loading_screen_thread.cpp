#include "app/loading_screen_thread.h"

#include <thread>

#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "platform/clock.h"
#include "platform/heap.h"

namespace {

constexpr uint32_t kFrameMs = 33;
constexpr const char* kLoadingAnimation = "nowload.pg8";

}  // namespace

int LoadingScreenThread(std::atomic<int>* runFlag) {
    while (runFlag->load() != 0) {
        Renderer::GetInstance()->RenderAnimationFrame(kLoadingAnimation);
        platform::Sleep(kFrameMs);
    }
    return 0;
}

int LoadingAnimationThread(std::atomic<int>* runFlag) {
    while (runFlag->load() != 0) {
        Renderer* renderer = Renderer::GetInstance();
        renderer->Clear(1);
        renderer->RenderAnimationFrame(kLoadingAnimation);
        platform::Sleep(kFrameMs);
    }
    return 0;
}

void RunWithLoadingThread(LoadingThreadProcedure procedure, const std::function<void()>& work) {
    Pg8Cache::GetInstance()->Play(kLoadingAnimation);
    Pg8Cache::GetInstance()->SetLoop(kLoadingAnimation, 1);
    // The thread draws through the device from its first call on; the calling thread gives the
    // GL context up and takes it back with its next drawing call after the thread has ended.
    if (platform::Device* dev = GetDevice()) dev->ReleaseContext();
    std::atomic<int> runFlag{1};
    std::thread thread([&] { procedure(&runFlag); });
    work();
    runFlag.store(0);
    // The flag stays alive until the thread has ended; the starter goes on as soon as it has.
    thread.join();
    // What the loading read and decoded and has freed goes back to the system.
    platform::ReleaseFreeHeap();
}
