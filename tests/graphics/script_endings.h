#pragma once
// Pictures whose event scripts end in each way the script knows after the last picture (a
// caption, messages, a pause, a hold, a click section, a time limit, a loop), and a driver that
// views one through a viewer the way a player does: clicking now and then until the wait-click
// cursor comes, watching it a while, then leaving with a left click. Also random scripts from a
// seeded generator, and a driver that checks that a view completes only on the picture the
// script itself goes on showing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <random>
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
        {"a pause that never ends, left by a time limit that runs out, a picture after it",
         {p(), c(4, 0, 3), c(10, 0, 0), c(5), p()},
         {},
         {4},
         false,
         false},
        {"a pause that never ends, left by a time limit that runs out, an end of a click section after it",
         {p(), c(4, 0, 3), c(10, 0, 0), c(5), c(8), p()},
         {},
         {0},
         false,
         false},
        {"a pause that never ends, left by a skipped message, a picture after its mark",
         {p(), c(11, 0, 0, "s"), c(10, 0, 0), p(), c(12), p()},
         {"s"},
         {5},
         false,
         false},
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

// A short random script built as gallery scripts are: pictures, pauses (many of them endless),
// messages and loops, and sections that hold others: a time limit up to its end, a skippable
// message up to its mark, a click section up to its end, each end sometimes left out. Counts
// are small, so that limits run out, pauses end and loops wait within a few steps. The same
// generator state gives the same script.
class RandomScript {
public:
    explicit RandomScript(std::mt19937& rng) : rng_(rng) {}
    std::vector<FrameRecord> operator()() {
        frames_.clear();
        for (int n = 2 + Below(3); n > 0 && frames_.size() < 10; --n) Piece(0);
        return frames_;
    }

private:
    int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
    int32_t Pick(std::initializer_list<int32_t> values) { return *(values.begin() + Below(static_cast<int>(values.size()))); }
    void Command(int32_t type, int32_t p1 = 0, int32_t p4 = 0, const char* text = "") {
        frames_.push_back(MakeCommandFrame(type, p1, p4, text));
    }
    // A section: its opening command, one to three pieces, then (mostly) its closing command.
    void Section(int depth, int32_t open, int32_t p1, int32_t p4, const char* text, int32_t close) {
        Command(open, p1, p4, text);
        for (int n = 1 + Below(3); n > 0; --n) Piece(depth + 1);
        if (Below(3) != 0) Command(close);
    }
    void Piece(int depth) {
        // Inside a section mostly pictures and pauses, the pieces a limit or a skip jumps over.
        const int kind = depth == 0 ? Below(14) : Pick({0, 1, 3, 4, 4, 5, 9, depth < 2 ? 10 : 2, depth < 2 ? 12 : 3});
        switch (kind) {
            case 0:
            case 1:
            case 2: frames_.push_back(MakePictureFrame({MakeLayer(0)})); break;
            case 3:
            case 4: Command(10, 0, Pick({0, 0, 1, 3})); break;  // a pause; 0 never ends
            case 5: Command(1, Below(2), 0, "m"); break;
            case 6: Command(2, Below(2), Pick({3, 20}), "t"); break;
            case 7: Command(9, 0, Pick({0, 1, 2, 3})); break;
            case 8: Command(6, 0, Pick({0, 7, 20})); break;
            case 9: Command(Pick({0, 3, 5, 8, 12, 13})); break;  // an end out of place, or unknown
            case 10:
            case 11: Section(depth, 4, 0, Pick({0, 3, 6, 12}), "", 5); break;
            case 12: Section(depth, 11, Below(2), 0, "s", 12); break;
            default: Section(depth, 7, Below(2), 0, "", 8); break;
        }
    }
    std::mt19937& rng_;
    std::vector<FrameRecord> frames_;
};

// The frames in short: "p" a picture, "c(type,p1,p4)" a command.
inline std::string DescribeScript(const std::vector<FrameRecord>& frames) {
    std::string text;
    for (const FrameRecord& f : frames) {
        if (!text.empty()) text += ' ';
        text += f.IsPicture() ? "p"
                              : "c(" + std::to_string(f.command.type) + "," + std::to_string(f.command.p1) + "," +
                                    std::to_string(f.command.p4) + ")";
    }
    return text;
}

// What stepping a picture's script on showed once its view had completed.
struct SettledView {
    bool completed = false;  // the view completed
    int32_t shown = -1;      // the picture on screen then
    bool playsOn = false;    // a loop was moving the pictures then
    bool settled = true;     // the script stepped on showed no other picture (or the loop went on)
};

// Clicks in runs of `run` steps, one step apart, through `step` (a viewer's step, or the view's)
// until `completed()`; then steps the script itself on with the same clicks through
// `stepScript`, which must show the same picture from then on, or keep a loop that plays on.
inline SettledView ViewUntilSettled(const Pg8Animation& picture, const std::function<void(bool)>& step,
                                    const std::function<bool()>& completed,
                                    const std::function<void(bool)>& stepScript, int run) {
    SettledView r;
    int i = 0;
    for (; i < 400 && !r.completed; ++i) {
        step(i % (run + 1) != 0);
        r.completed = completed();
    }
    if (!r.completed) return r;
    r.shown = picture.shownFrame;
    r.playsOn = picture.channels[9].GetType(picture.wait) != 0;
    for (const int end = i + 60; i < end && r.settled; ++i) {
        stepScript(i % (run + 1) != 0);
        r.settled = r.playsOn ? picture.channels[9].GetType(picture.wait) != 0 : picture.shownFrame == r.shown;
    }
    return r;
}

// One step of a picture's own script as a viewer runs it: the update, then the draw.
inline void StepScript(Pg8Animation& picture, bool click) {
    Mouse* mouse = Mouse::GetInstance();
    mouse->clickLeft = click ? 1 : 0;
    picture.UpdateEvent();
    mouse->ConsumeEvents();
    picture.DrawEvent(1.0f);
}

// Views random scripts through a viewer: `show(script)` puts a picture of the script in the
// viewer and returns its player, `step(click)` runs one logic step of the viewer and draws a
// frame, `viewing()` says whether the viewer still shows the picture and `advance()` moves the
// clock by one step. Every view must come to the wait-click cursor on the picture its script goes
// on showing, and a left click must then leave it.
inline void ViewRandomPictures(int count, uint32_t seed, const std::function<Pg8Animation*(const ScriptEnding&)>& show,
                               const std::function<void(bool)>& step, const std::function<bool()>& viewing,
                               const std::function<void()>& advance) {
    std::mt19937 rng(seed);
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        const ScriptEnding script{"a random script", RandomScript(rng)(), {}, {}, false, false};
        SCOPED_TRACE(DescribeScript(script.frames));
        Pg8Animation* picture = show(script);
        ASSERT_NE(picture, nullptr);
        const SettledView v = ViewUntilSettled(
            *picture, step, [&] { return viewing() && Mouse::GetInstance()->cursorKind == kCursorWaitClick; },
            [&](bool click) {
                advance();
                StepScript(*picture, click);
            },
            1 + n % 2);
        ASSERT_TRUE(v.completed);
        EXPECT_TRUE(v.settled) << "the view completed on picture " << v.shown << ", the script went on to "
                               << picture->shownFrame;
        step(true);
        EXPECT_FALSE(viewing());
    }
}
