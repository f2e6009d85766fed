// The event script of .pg8 animations viewed as gallery pictures: a title phase, then the frames
// walked one logic step at a time. Command frames open message bars, wait for clicks, run timed
// sections with a countdown, gather clicks for a charge or a rapid-click section, and loop a
// stretch of pictures while the script waits. The wait flag and the return index belong to this
// player alone.
#include <algorithm>

#include "graphics/pa8_cache.h"
#include "graphics/pg8_animation.h"
#include "graphics/renderer.h"
#include "input/mouse.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kTickMs = 50;
constexpr int kMessageFontHeight = 32;
constexpr int kLineWidth = 44;
constexpr const char* kPromptBottom = "zrv_hitanykey_d.pa8";
constexpr const char* kPromptTop = "zrv_hitanykey_u.pa8";
constexpr const char* kCharge = "zrv_charge.pa8";
constexpr const char* kCountdown = "zrv_countdown.pa8";

enum Command : int32_t {
    kMessage = 1,
    kTimedMessage = 2,
    kEndTimedMessage = 3,
    kCountdown_ = 4,
    kEndTimeLimit = 5,
    kCharge_ = 6,
    kRapidClick = 7,
    kEndRapidClick = 8,
    kLoop = 9,
    kPause = 10,
    kSkippableMessage = 11,
    kMark = 12,
};

bool IsKnownCommand(int32_t type) { return type >= kMessage && type <= kMark; }

// A count the channel's steps run out: one started at 0 or below counts down from the largest
// unsigned count and in practice never does.
bool RunsOut(const ScriptChannel& channel) { return channel.value > 0; }

}  // namespace

bool Pg8Animation::IsViewComplete() const {
    if (titlePhase) return false;
    const FrameRecord* f = Frame(current);
    if (!f) return true;  // past the last frame: the script does nothing more
    const ScriptChannel* ch = channels;
    // A message, a charge and a skippable message go on with clicks; a time limit that runs
    // out jumps on; a pause that ends moves on.
    if (ch[1].GetType(wait) || ch[6].GetType(wait) || ch[11].GetType(wait)) return false;
    if (ch[4].GetType(wait) && RunsOut(ch[4])) return false;
    if (ch[10].GetType(wait) && RunsOut(ch[10])) return false;
    // A loop whose wait nothing can end plays on by itself, and the script stays where it is;
    // one asked to end (a charge met its target) hands back in the next step.
    if (ch[9].GetType(wait)) return !ch[9].loopEndRequest;
    if (ch[10].GetType(wait)) {
        // A pause that never ends keeps every step busy, so the frame at current is passed
        // through as a busy step does: it holds only on a pause, an end of a click section, a
        // command not known, or a picture once it is shown. A time limit that ran out or a
        // skipped message may have moved current off the pause, and the script walks on from
        // there (a mark, with no skippable message left, goes on at a click).
        if (f->IsPicture()) return shownFrame == current;
        const int32_t type = f->command.type;
        return type == kPause || type == kEndRapidClick || !IsKnownCommand(type);
    }
    if (ch[7].GetType(wait)) {
        // Clicks move a click section on, but never beyond the last frame: standing there, on the
        // last picture once it is shown or on a command that holds while a channel is busy, it
        // can go no further.
        if (current != frameCount - 1) return false;
        if (f->IsPicture()) return shownFrame == current;
        return f->command.type == kPause || !IsKnownCommand(f->command.type);
    }
    // Nothing runs: the frame at current is dispatched next. A command not known holds, and so
    // does a time limit whose countdown has no file to play.
    if (f->IsPicture()) return false;
    if (f->command.type == kCountdown_) return countdownHeld != 0;
    return !IsKnownCommand(f->command.type);
}

void Pg8Animation::UpdateView() {
    if (IsViewComplete() && !channels[9].GetType(wait)) return;
    UpdateEvent();
}

void Pg8Animation::RunCommand(int32_t c, const FrameCommand& cmd) {
    Renderer* renderer = Renderer::GetInstance();
    ScriptChannel* ch = channels;
    switch (cmd.type) {
        case kMessage:
            ch[1].Begin(kMessage, cmd.p4, cmd.p1, cmd.text, c, wait);
            ch[2].Clear();
            renderer->messageCanvas.ClearAndBlank();
            break;
        case kTimedMessage:
            ch[2].Begin(kTimedMessage, cmd.p4, cmd.p1, cmd.text, 0, wait);
            ch[1].Clear();
            renderer->messageCanvas.ClearAndBlank();
            ++current;
            break;
        case kEndTimedMessage:
            ch[2].Clear();
            ++current;
            break;
        case kCountdown_:
            if (!countdownDone) {
                countdownActive = 1;
                break;
            }
            countdownActive = 0;
            chargeCount = 0;
            current = c + 1;
            ch[4].Begin(kCountdown_, cmd.p4, 0, "", 0, wait);
            Pa8Cache::GetInstance()->Rewind(kCharge);
            countdownDone = 0;
            break;
        case kEndTimeLimit:
            ch[4].Clear();
            countdownDone = 0;
            ++current;
            break;
        case kCharge_:
            chargeCount = 0;
            // The channel's value keeps the charge's own frame, where the script resumes.
            ch[6].Begin(kCharge_, c, cmd.p4, "", c, wait);
            countdownDone = 0;
            break;
        case kRapidClick:
            rapidCount = 0;
            chargeCount = 0;
            ch[7].Begin(kRapidClick, cmd.p1, c, "", 0, wait);
            ++current;
            break;
        case kEndRapidClick:
            ch[7].Clear();
            ++current;
            break;
        case kLoop: {
            // The loop region runs from the p4-th picture frame to the frame before the command;
            // it starts only when that region lies inside the frames and begins with a picture.
            const int32_t n = FindPictureFrame(cmd.p4);
            if (n >= 1 && n <= c && IsPictureFrame(n - 1)) {
                ch[9].Begin(kLoop, 0, n, "", c, wait);
                ch[9].loopStart = c;
                ch[9].loopPosition = n - 1;
                ch[9].loopEndRequest = 0;
                wait.waitFlag = 0;
            }
            ++current;
            break;
        }
        case kPause:
            ch[10].Begin(kPause, cmd.p4, 0, "", c, wait);
            break;
        case kSkippableMessage:
            renderer->messageCanvas.ClearAndBlank();
            ch[11].Begin(kSkippableMessage, cmd.p4, cmd.p1, cmd.text, c, wait);
            ++current;
            break;
        case kMark:
            if (renderer->IsMessageComplete(ch[11].text) && !ch[11].GetType(wait)) ++current;
            break;
        default:  // an unknown command holds the script
            break;
    }
}

void Pg8Animation::RunBusyCommand(const FrameCommand& cmd, int click) {
    ScriptChannel* ch = channels;
    switch (cmd.type) {
        case kMessage:
            if (!ch[1].GetType(wait)) ++current;
            break;
        case kTimedMessage: RunCommand(current, cmd); break;
        case kEndTimedMessage:
            ch[2].Clear();
            ++current;
            break;
        case kCountdown_:
        case kCharge_:
        case kRapidClick:
        case kLoop:
        case kSkippableMessage: ++current; break;
        case kEndTimeLimit:
            ch[4].Clear();
            ++current;
            break;
        case kEndRapidClick:
            ch[7].Clear();
            ch[4].Clear();
            break;
        case kPause: break;
        case kMark:
            if (click && Renderer::GetInstance()->IsMessageComplete(ch[11].text)) {
                ch[11].Clear();
                ++current;
            }
            break;
        default: break;
    }
}

void Pg8Animation::UpdateEvent() {
    Renderer* renderer = Renderer::GetInstance();
    if (IsPictureFrame(current)) shownFrame = current;
    // The countdown the last draw played for a waiting time limit had no file: it never ends.
    countdownHeld = countdownActive && countdownMissing ? 1 : 0;
    countdownActive = 0;
    tick = 0;
    const uint32_t now = platform::TimeGetTime();
    if (now - lastTickTime > kTickMs) {
        lastTickTime = now;
        tick = 1;
    }
    Mouse* mouse = Mouse::GetInstance();
    mouse->cursorKind = kCursorNormal;
    const int click = mouse->clickLeft != 0 ? 1 : 0;

    if (titlePhase) {
        if (renderer->IsMessageComplete(caption)) {
            if (click) titlePhase = 0;
            return;
        }
        // The caption is typed on the message canvas here; the draw step shows it.
        if (tick) renderer->messageCanvas.DrawTextIncremental(caption, kMessageFontHeight, click, kLineWidth);
        tick = 0;
        return;
    }
    if (!Frame(current)) return;

    ScriptChannel* ch = channels;
    bool busy = false;
    bool dismissed = false;
    bool pauseEnded = false;
    int32_t taken = -1;

    if (ch[1].GetType(wait)) {
        busy = true;
        if (renderer->IsMessageComplete(ch[1].text) && click) {
            ch[1].Clear();
            ch[9].loopEndRequest = 1;
            ++current;
            renderer->ResetTextCanvases();
            busy = false;
            dismissed = true;
        }
    }
    if (ch[2].GetType(wait)) ch[2].Tick();
    if (ch[10].GetType(wait)) {
        busy = true;
        if (ch[10].Tick()) {
            ch[9].loopEndRequest = 1;
            ++current;
            pauseEnded = true;
        }
    }
    if (ch[9].GetType(wait)) {
        busy = true;
        // The region holds a picture, so this ends within one round of it; the bound guards the rest.
        for (int32_t guard = 0; guard <= frameCount + 1; ++guard) {
            current = ch[9].NextLoopFrame(wait);
            if (!wait.waitFlag || IsPictureFrame(current)) break;
        }
        taken = current;
    }
    if (ch[4].GetType(wait) && ch[4].Tick()) {
        busy = true;
        current = std::clamp(current, 0, frameCount - 1);
        while (current < frameCount - 1) {
            const FrameRecord* f = Frame(current);
            if (!f->IsPicture() && f->command.type == kEndTimeLimit) break;
            ++current;
        }
        taken = current;
        ch[7].Clear();
        ch[4].Clear();
    }
    if (ch[6].GetType(wait)) {
        busy = true;
        if (click) chargeCount += 7;
        if (chargeCount >= ch[6].value2) {
            const int32_t own = ch[6].value;
            ch[6].Clear();
            ch[9].loopEndRequest = 1;
            current = own;
            taken = own;
        }
    }
    if (ch[7].GetType(wait)) {
        busy = true;
        if (click) rapidCount += 7;
        if (rapidCount > 0) --rapidCount;
        if (rapidCount != 0) {
            current = std::min(current + 1, frameCount - 1);
        } else if (ch[7].value != 0) {
            current = std::max(current - 1, ch[7].value2 + 1);
        }
        taken = current;
    }
    if (ch[11].GetType(wait) && click) {
        ch[11].Clear();
        renderer->ResetTextCanvases();
        int32_t mark = -1;
        for (int32_t i = std::max(current, 0); i < frameCount; ++i) {
            const FrameRecord* f = Frame(i);
            if (!f->IsPicture() && f->command.type == kMark) {
                mark = i;
                break;
            }
        }
        // To the frame before the mark, so the frames up to it run; standing on the mark
        // already, the script stays there rather than running the frame before it again (the
        // skippable message itself, which would start anew).
        current = mark >= 0 ? std::max(mark - 1, current) : frameCount - 1;
        taken = mark >= 0 ? mark : frameCount - 1;
    }

    if (!busy) {
        const FrameRecord* f = Frame(current);
        if (!f) return;
        if (f->IsPicture()) {
            // A picture reached by dismissing a message is shown in the next step, not passed over.
            if (!dismissed) ++current;
            return;
        }
        commandFrame = current;
        RunCommand(current, f->command);
        return;
    }
    // Only the frame a channel took in this step is examined, else the holding command itself:
    // the one at current, or a pause that ended in this step, which holds, so the frame behind
    // it is dispatched in the next step rather than passed over.
    if (ch[9].GetType(wait)) return;
    if (taken < 0 && pauseEnded) return;
    const FrameRecord* f = Frame(taken >= 0 ? taken : current);
    if (!f || f->IsPicture()) return;
    RunBusyCommand(f->command, click);
}

void Pg8Animation::ClickPrompt(int top) {
    if (top)
        Pa8Cache::GetInstance()->PlayAt(kPromptTop, 0, -470, 0);
    else
        Pa8Cache::GetInstance()->Play(kPromptBottom, 0);
}

void Pg8Animation::DrawEvent(float alpha) {
    Renderer* renderer = Renderer::GetInstance();
    Mouse* mouse = Mouse::GetInstance();
    // Once the view has completed, the viewer's wait-click cursor is the one drawn.
    if (!IsViewComplete()) mouse->cursorKind = kCursorNormal;
    const int click = mouse->clickLeft != 0 ? 1 : 0;
    ScriptChannel* ch = channels;

    if (titlePhase) {
        DrawFrame(shownFrame, alpha);
        renderer->DrawCenterMessageBar(title, alpha, &titleExtent.x);
        if (renderer->IsMessageComplete(caption)) {
            renderer->DrawMessageBar(0, 0, 1.0f);
            Pa8Cache::GetInstance()->Play(kPromptBottom, 0);
        } else if (tick) {
            renderer->DrawMessageBarText(caption, 0, 0, click, alpha);
        } else {
            renderer->DrawMessageBar(0, 0, alpha);
        }
        return;
    }
    DrawFrame(shownFrame, alpha);
    if (ch[1].GetType(wait)) {
        if (tick)
            renderer->DrawMessageBarText(ch[1].text, ch[1].value2, 0, click, 1.0f);
        else
            renderer->DrawMessageBar(ch[1].value2, 0, 1.0f);
        if (renderer->IsMessageComplete(ch[1].text)) ClickPrompt(ch[1].value2);
    }
    if (ch[2].GetType(wait)) renderer->DrawMessageBarText(ch[2].text, ch[2].value2, 1, 1, 1.0f);
    if (ch[11].GetType(wait)) {
        renderer->DrawMessageBarText(ch[11].text, ch[11].value2, 0, click, 1.0f);
        if (renderer->IsMessageComplete(ch[11].text)) ClickPrompt(ch[11].value2);
    }
    if (ch[6].GetType(wait)) Pa8Cache::GetInstance()->Play(kCharge, 0);
    if (ch[7].GetType(wait)) Pa8Cache::GetInstance()->Play(kCharge, 0);
    if (countdownActive) {
        Pa8Cache* pa8 = Pa8Cache::GetInstance();
        countdownDone = pa8->Play(kCountdown, 0);
        countdownMissing = pa8->Find(kCountdown) ? 0 : 1;
    }
}
