/*
 * Runs one script channel as a small state machine: Begin loads it, Tick or NextLoopFrame advances
 * it, and Clear returns it to type 0, with the wait state passed in by the caller.
 */
#include "graphics/script_channel.h"

#include <cstring>

#include "platform/clock.h"

void ScriptChannel::Begin(int32_t t, int32_t v, int32_t v2, const char* s, int32_t returnIndex,
                          ScriptWaitState& state) {
    type = t;
    value = v;
    value2 = v2;
    startTime = platform::TimeGetTime();
    state.returnIndex = returnIndex;
    std::memset(text, 0, sizeof text);
    if (s) std::strncpy(text, s, kTextSize - 1);
    if (t == 1 || t == 6 || t == 10) state.waitFlag = 1;
}

int32_t ScriptChannel::GetType(const ScriptWaitState& state) const {
    if (type == 9 && !state.waitFlag) return 0;
    return type;
}

int ScriptChannel::Tick() {
    // A value of 3 returns 1 on the third call; a value of 0 wraps round and keeps counting.
    const uint32_t left = static_cast<uint32_t>(value) - 1u;
    value = static_cast<int32_t>(left);
    if (left != 0) return 0;
    Clear();
    return 1;
}

int32_t ScriptChannel::NextLoopFrame(ScriptWaitState& state) {
    if (loopEndRequest) {
        Clear();
        state.waitFlag = 0;
        return state.returnIndex + 1;
    }
    loopPosition += 1;
    // With loopStart 20 and value2 10, position 19 steps to 20 and comes out as 9.
    if (loopPosition == loopStart) loopPosition = value2 - 1;
    return loopPosition;
}

void ScriptChannel::Clear() {
    type = 0;
    startTime = 0;
    value = 0;
    value2 = 0;
    std::memset(text, 0, sizeof text);
}
