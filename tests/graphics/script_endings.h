#pragma once
// Pictures whose event scripts end in each way the script knows after the last picture (a
// caption, messages, a pause, a hold, a click section, a time limit, a loop), and a driver that
// views one through a viewer the way a player does: clicking now and then until the wait-click
// cursor comes, watching it a while, then leaving with a left click.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/pa8_cache.h"
#include "graphics/pa8_writer.h"
#include "graphics/pg8_animation.h"
#include "graphics/pg8_writer.h"
#include "input/mouse.h"

struct ScriptEnding {
    const char* what;
    std::vector<FrameRecord> frames;
    std::vector<std::string> texts;  // the texts of the caption and message channels, in order
    std::set<int32_t> shown;         // the pictures on screen once the view has completed
    bool ends;                       // the script runs past its last frame (else it can go no further)
    bool playsOn;                    // a loop goes on moving the pictures under the wait-click cursor
};

inline std::vector<ScriptEnding> ScriptEndings() {
    const auto p = [] { return MakePictureFrame({MakeLayer(0)}); };
    const auto c = [](int32_t type, int32_t p1 = 0, int32_t p4 = 0, const char* text = "") {
        return MakeCommandFrame(type, p1, p4, text);
    };
    std::vector<FrameRecord> underLimit = {p(), c(4, 0, 6), c(7, 1)};
    for (int i = 0; i < 10; ++i) underLimit.push_back(p());
    return {
        {"the last picture", {p(), p(), p()}, {}, {2}, true, false},
        {"a caption", {p(), p(), c(2, 0, 40, "caption")}, {"caption"}, {1}, true, false},
        {"a caption ended by its end command", {p(), p(), c(2, 0, 40, "caption"), c(3)}, {"caption"}, {1}, true, false},
        {"two messages", {p(), p(), c(1, 0, 0, "m"), c(1, 1, 0, "n")}, {"m", "n"}, {1}, true, false},
        {"a caption, a pause and a message",
         {p(), p(), c(2, 0, 40, "caption"), c(10, 0, 40), c(1, 0, 0, "m")},
         {"caption", "m"},
         {1},
         true,
         false},
        {"a pause", {p(), p(), c(10, 0, 5)}, {}, {1}, true, false},
        {"a pause that never ends", {p(), p(), c(10, 0, 0)}, {}, {1}, false, false},
        {"a command that holds", {p(), p(), c(13)}, {}, {1}, false, false},
        {"a command that holds before the last picture", {p(), c(0), p()}, {}, {0}, false, false},
        {"a skippable message", {p(), p(), c(11, 0, 0, "s")}, {"s"}, {1}, true, false},
        {"a skippable message and its mark", {p(), p(), c(11, 0, 0, "s"), c(12)}, {"s"}, {1}, true, false},
        {"a charge", {p(), p(), c(6, 0, 20)}, {}, {1}, true, false},
        {"a click section to the last picture", {c(7, 1), p(), p(), p(), p()}, {}, {4}, false, false},
        {"a click section without fall-back to the last picture", {p(), c(7, 0), p(), p(), p()}, {}, {4}, false,
         false},
        {"a click section up to a command that holds", {c(7, 1), p(), p(), c(13)}, {}, {2}, false, false},
        {"a click section and its end", {p(), c(7, 1), p(), p(), c(8), p()}, {}, {5}, true, false},
        {"a click section at the last picture while a time limit runs",
         {p(), c(4, 0, 40), c(7, 1), p(), p(), p()},
         {},
         {5},
         true,
         false},
        {"a time limit that runs out in a click section", underLimit, {}, {12}, true, false},
        {"a time limit and its end", {p(), c(4, 0, 3), p(), p(), p(), p(), p(), p(), p(), c(5), p()}, {}, {10}, true,
         false},
        {"a loop with nothing to wait for", {p(), p(), c(9, 0, 1)}, {}, {1}, true, false},
        {"a loop while a message waits", {p(), p(), p(), c(9, 0, 2), c(1, 0, 0, "m")}, {"m"}, {1, 2}, true, false},
        {"a loop while a pause waits", {p(), p(), p(), c(9, 0, 2), c(10, 0, 20)}, {}, {1, 2}, true, false},
        {"a loop while a pause that never ends waits", {p(), p(), p(), c(9, 0, 2), c(10, 0, 0)}, {}, {1, 2}, false,
         true},
        {"a loop while a charge waits, a picture after it", {p(), p(), p(), c(9, 0, 2), c(6, 0, 20), p()}, {}, {5},
         true, false},
    };
}

// A time limit whose countdown cannot be read before the last picture: it can go no further.
inline ScriptEnding TimeLimitWithoutItsCountdown() {
    const FrameRecord p = MakePictureFrame({MakeLayer(0)});
    return {"a time limit without its countdown", {p, p, MakeCommandFrame(4, 0, 40, ""), p}, {}, {1}, false, false};
}

// Views every ending above, then the time limit whose countdown is gone: before that one the
// countdown file at countdownPath is removed and the cached countdown dropped.
inline void ForEachEnding(const std::string& countdownPath, const std::function<void(const ScriptEnding&)>& view) {
    std::vector<ScriptEnding> endings = ScriptEndings();
    endings.push_back(TimeLimitWithoutItsCountdown());
    for (const ScriptEnding& ending : endings) {
        SCOPED_TRACE(ending.what);
        if (&ending == &endings.back()) {
            Pa8Cache::DestroyInstance();
            std::filesystem::remove(countdownPath);
        }
        view(ending);
    }
}

// A picture of that ending with one image, a title and a caption.
inline std::vector<uint8_t> PictureEndingThus(const ScriptEnding& ending, const std::string& title,
                                              const std::string& imageName, const std::vector<uint8_t>& png) {
    Pg8Writer w;
    w.title = title;
    w.caption = "caption of " + title;
    w.resources.AddImage(imageName, png);
    w.frames = ending.frames;
    return w.Build();
}

// The countdown a time limit plays before it starts: two frames of the named image.
inline std::vector<uint8_t> CountdownAnimation(const std::string& imageName) {
    Pa8Writer w;
    w.images = {imageName};
    for (int i = 0; i < 2; ++i) w.frames.push_back(MakePa8Frame({MakePa8Layer(imageName, {0, 0, 4, 4}, {0, 0, 4, 4})}));
    return w.Build();
}

// Notes the texts the caption and message channels hold, each once when it appears.
inline void NoteScriptTexts(const Pg8Animation& a, std::vector<std::string>& texts) {
    for (int k : {2, 1, 11}) {
        const std::string text = a.channels[k].type ? a.channels[k].text : "";
        if (!text.empty() && (texts.empty() || texts.back() != text)) texts.push_back(text);
    }
}

// What a viewer did with one picture.
struct ViewedPicture {
    std::vector<std::string> texts;
    bool leftEarly = false;       // the view was left before the wait-click cursor came
    bool completed = false;       // the wait-click cursor came
    std::vector<int32_t> shown;   // the pictures shown in the steps without clicks after that
    bool cursorStayed = true;     // the wait-click cursor stayed in those steps
    bool stayed = true;           // and the viewer kept showing the picture
    bool leftOnClick = false;     // a left click then left it
    int cursorAfterLeaving = -1;
};

// `step(click)` runs one logic step of the viewer and draws a frame; `viewing()` says whether the
// viewer still shows the picture. Clicks in runs of `run` steps, one step apart, until the cursor
// drawn after a step is the wait-click cursor, then watches six steps without clicks and clicks
// once.
inline ViewedPicture ViewPicture(const Pg8Animation& picture, const std::function<void(bool)>& step,
                                 const std::function<bool()>& viewing, int run = 1) {
    ViewedPicture r;
    Mouse* mouse = Mouse::GetInstance();
    for (int i = 0; i < 400 && viewing() && !r.completed; ++i) {
        step(i % (run + 1) != 0);
        NoteScriptTexts(picture, r.texts);
        r.completed = viewing() && mouse->cursorKind == kCursorWaitClick;
    }
    r.leftEarly = !viewing();
    if (!r.completed) return r;
    for (int i = 0; i < 6; ++i) {
        step(false);
        r.shown.push_back(picture.shownFrame);
        r.cursorStayed = r.cursorStayed && mouse->cursorKind == kCursorWaitClick;
        r.stayed = r.stayed && viewing();
    }
    step(true);
    r.leftOnClick = !viewing();
    r.cursorAfterLeaving = mouse->cursorKind;
    return r;
}

// Checks what the viewer did against the ending.
inline void ExpectViewedThus(const ViewedPicture& r, const ScriptEnding& ending) {
    EXPECT_FALSE(r.leftEarly);
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.texts, ending.texts);
    EXPECT_TRUE(r.cursorStayed);
    EXPECT_TRUE(r.stayed);
    const std::set<int32_t> distinct(r.shown.begin(), r.shown.end());
    for (int32_t f : distinct) EXPECT_TRUE(ending.shown.count(f)) << f;
    // A loop that plays on shows its pictures in turn; anything else holds one picture still.
    EXPECT_EQ(distinct.size() > 1, ending.playsOn);
    EXPECT_TRUE(r.leftOnClick);
    EXPECT_EQ(r.cursorAfterLeaving, kCursorNormal);
}
