#pragma once
// The match frames' own times, for the bench scripts: in a build with the tests' hooks, a file
// named by the environment's ZORV_FRAME_TIMES gets one line a drawn match frame,
// "MILLISECONDS SHARE DRAWS": the time the frame took to build and present, the share of the back
// buffer drawn again (1 for a whole frame) and the draws sent to GL. Other builds, and a run
// without the variable, time nothing.

#include <cstdint>
#include <cstdio>
#include <functional>

class FrameTimeLog {
public:
    // Appends to the file at `path`; a null or empty path, or one that cannot be opened, logs
    // nothing.
    explicit FrameTimeLog(const char* path);
    ~FrameTimeLog();
    FrameTimeLog(const FrameTimeLog&) = delete;
    FrameTimeLog& operator=(const FrameTimeLog&) = delete;

    bool Active() const { return file_ != nullptr; }
    // One frame: `redrawn` back-buffer pixels of `screen`, `draws` sent. Written at once, so that
    // a script can read the file while the game runs.
    void Add(double ms, uint64_t redrawn, uint64_t screen, uint64_t draws);

private:
    std::FILE* file_ = nullptr;
};

// Runs `draw`, which builds and presents one match frame, and notes its time in the log the
// environment names (builds with the tests' hooks only).
void TimeMatchFrame(const std::function<void()>& draw);
