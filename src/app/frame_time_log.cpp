/*
 * Times match frames and appends each one's milliseconds, redrawn share of the back buffer and
 * draw count to a log; builds without ZORV_TEST_HOOKS just draw.
 */
#include "app/frame_time_log.h"

#include <chrono>
#include <cstdlib>

#include "graphics/renderer.h"
#include "platform/gpu.h"

FrameTimeLog::FrameTimeLog(const char* path) {
    if (path != nullptr && *path != '\0') file_ = std::fopen(path, "a");
}

FrameTimeLog::~FrameTimeLog() {
    if (file_ != nullptr) std::fclose(file_);
}

void FrameTimeLog::Add(double ms, uint64_t redrawn, uint64_t screen, uint64_t draws) {
    if (file_ == nullptr) return;
    // 230400 pixels redrawn on a 1280 by 720 back buffer give 0.2500; a zero-sized one gives 0.
    const double share = screen > 0 ? double(redrawn) / double(screen) : 0.0;
    std::fprintf(file_, "%.3f %.4f %llu\n", ms, share, static_cast<unsigned long long>(draws));
    // Flushed per line, so a run that crashes keeps the frames logged before.
    std::fflush(file_);
}

void TimeMatchFrame(const std::function<void()>& draw) {
#if defined(ZORV_TEST_HOOKS)
    // Static, so the environment is read at the first call only and later frames share one open
    // file.
    static FrameTimeLog log(std::getenv("ZORV_FRAME_TIMES"));
    platform::Device* dev = GetDevice();
    if (!log.Active() || dev == nullptr) {
        draw();
        return;
    }
    // Taken before drawing, because the frame's own figures are the differences from these counts.
    const uint64_t redrawn = dev->RedrawnPixels(), draws = dev->SentDraws();
    const auto start = std::chrono::steady_clock::now();
    draw();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    // Only frames the device drew: a frame that changed nothing leaves the window as it was.
    if (dev->RedrawnPixels() == redrawn) return;
    const platform::PresentParams& params = GetDeviceState().presentParams;
    log.Add(took.count(), dev->RedrawnPixels() - redrawn,
            uint64_t(params.backBufferWidth) * uint64_t(params.backBufferHeight), dev->SentDraws() - draws);
#else
    draw();
#endif
}
