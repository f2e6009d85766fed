#pragma once
// One channel of a .pg8 event script: started by a command of its type, it counts steps, holds a
// message text, or (the loop channel) walks a stretch of picture frames while the script waits.
// The wait flag and the return index belong to the player that owns the channels.

#include <cstdint>

struct ScriptWaitState {
    int waitFlag = 0;          // set while a message, a charge or a pause waits
    int32_t returnIndex = 0;   // frame index of the command that started the current wait
};

class ScriptChannel {
public:
    static constexpr int kTextSize = 256;

    // Starts the channel with the clock's time, sets the owner's return index and copies the text
    // (at most 255 bytes). Types 1, 6 and 10 also set the wait flag.
    void Begin(int32_t type, int32_t value, int32_t value2, const char* text, int32_t returnIndex,
               ScriptWaitState& state);
    // The type, or 0 for a loop channel (type 9) while the wait flag is clear.
    int32_t GetType(const ScriptWaitState& state) const;
    // Counts the value down as an unsigned count; at 0 clears the channel and returns 1.
    int Tick();
    // The loop channel's next frame: after an end request the frame after the waiting command
    // (and the channel and the wait flag are cleared), else the next frame of the loop region.
    int32_t NextLoopFrame(ScriptWaitState& state);
    // Type, start time, values and text cleared; the loop fields stay.
    void Clear();

    int32_t loopStart = 0;
    int32_t loopPosition = 0;
    int loopEndRequest = 0;
    int32_t type = 0;
    uint32_t startTime = 0;
    int32_t value = 0;
    char text[kTextSize] = {};
    int32_t value2 = 0;
};
