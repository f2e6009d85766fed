#include "app/loading_screen_thread.h"

#include <thread>

#include "platform/clock.h"

namespace {

constexpr uint32_t kFrameMs = 33;
constexpr uint32_t kExitPollMs = 500;

}  // namespace

int LoadingScreenThread(std::atomic<int>* runFlag) {
    while (runFlag->load() != 0) {
        // Renderer: draw and present one frame of "nowload.pg8".
        platform::Sleep(kFrameMs);
    }
    return 0;
}

int LoadingAnimationThread(std::atomic<int>* runFlag) {
    while (runFlag->load() != 0) {
        // Renderer: clear the back buffer and depth buffer to black, then draw and present one
        // frame of "nowload.pg8".
        platform::Sleep(kFrameMs);
    }
    return 0;
}

void RunWithLoadingThread(LoadingThreadProcedure procedure, const std::function<void()>& work) {
    // Pg8Cache: play "nowload.pg8" and set it looping.
    std::atomic<int> runFlag{1};
    std::atomic<bool> ended{false};
    std::thread thread([&] {
        procedure(&runFlag);
        ended.store(true);
    });
    work();
    runFlag.store(0);
    do {
        platform::Sleep(kExitPollMs);
    } while (!ended.load());
    thread.join();
}
