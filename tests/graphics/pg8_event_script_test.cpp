#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>

#include "animation_fixture.h"
#include "graphics/pa8_cache.h"
#include "graphics/pg8_animation.h"
#include "graphics/script_endings.h"
#include "input/mouse.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

FrameRecord P() { return MakePictureFrame({MakeLayer(0)}); }
FrameRecord Cmd(int32_t type, int32_t p1 = 0, int32_t p4 = 0, const char* text = "") {
    return MakeCommandFrame(type, p1, p4, text);
}

// The countdown of a time limit is played from the current folder: a temporary one holding it is
// the working folder while the test runs, and is left and removed (with the cached countdown) after.
struct CountdownFolder {
    CountdownFolder() {
        char pattern[] = "/tmp/zorv-script-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path = pattern;
        ready = getcwd(cwd, sizeof cwd) != nullptr && chdir(pattern) == 0 &&
                platform::WriteFileAtomic("zrv_countdown.pa8", CountdownAnimation("cd.png"));
    }
    ~CountdownFolder() {
        Pa8Cache::DestroyInstance();
        if (cwd[0] != 0) {
            EXPECT_EQ(chdir(cwd), 0);
        }
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    char cwd[PATH_MAX] = {};
    std::string path;
    bool ready = false;
};

class EventScriptTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        clock_ = std::make_unique<platform::FakeClock>(1000);
    }
    void TearDown() override {
        players_.clear();
        Mouse::DestroyInstance();
        clock_.reset();
        AnimationTest::TearDown();
    }
    Pg8Animation& Build(std::vector<FrameRecord> frames, const char* caption = "") {
        Pg8Writer w;
        w.title = "T";
        w.caption = caption;
        w.resources.AddImage("ev.png", Png(4, 4));
        w.frames = std::move(frames);
        auto file = w.Build();
        players_.push_back(std::make_unique<Pg8Animation>());
        players_.back()->Parse(file.data(), file.size());
        return *players_.back();
    }
    // One 30 ms logic step with or without a left click: the update (a script step, or a view
    // step), then the draw. Returns the frame the draw showed.
    int32_t Step(Pg8Animation& a, bool click = false, void (Pg8Animation::*update)() = &Pg8Animation::UpdateEvent) {
        clock_->Advance(30);
        Mouse* m = Mouse::GetInstance();
        m->clickLeft = click ? 1 : 0;
        (a.*update)();
        const int32_t shown = a.shownFrame;
        a.DrawEvent(1.0f);
        m->ConsumeEvents();
        return shown;
    }
    // Leaves the title phase (an empty caption is complete at once) and returns the frames
    // current stands on (or the frames shown) in each of the following steps, clicking on the
    // steps listed.
    std::vector<int32_t> Run(Pg8Animation& a, int steps, std::set<int> clicks = {}, bool shown = false) {
        if (a.titlePhase) Step(a, true);
        std::vector<int32_t> out;
        for (int i = 0; i < steps; ++i) {
            const int32_t drawn = Step(a, clicks.count(i) != 0);
            out.push_back(shown ? drawn : a.current);
        }
        return out;
    }

    std::unique_ptr<platform::FakeClock> clock_;
    std::vector<std::unique_ptr<Pg8Animation>> players_;
};

TEST_F(EventScriptTest, TitlePhaseTypesTheCaptionAndEndsOnAClick) {
    Pg8Animation& a = Build({P(), P()}, "abcd");
    EXPECT_EQ(a.titlePhase, 1);
    Step(a);        // 30 ms: no tick yet
    Step(a, true);  // a click while typing with the tick completes the caption at once
    EXPECT_EQ(a.titlePhase, 1);
    EXPECT_TRUE(Renderer::GetInstance()->IsMessageComplete("abcd"));
    Step(a);
    EXPECT_EQ(a.titlePhase, 1);
    Step(a, true);
    EXPECT_EQ(a.titlePhase, 0);
    EXPECT_EQ(a.current, 0);

    // Without clicks the caption types one character per 50 ms tick.
    Pg8Animation& b = Build({P()}, "abcd");
    int steps = 0;
    while (!Renderer::GetInstance()->IsMessageComplete("abcd") && steps < 100) {
        Step(b);
        ++steps;
    }
    EXPECT_EQ(steps, 8);  // a tick every second 30 ms step
}

TEST_F(EventScriptTest, MessageHoldsUntilTypedAndClicked) {
    Pg8Animation& a = Build({P(), Cmd(1, 0, 0, "abcdef"), P(), P()});
    // 0 -> 1 (the message starts and holds); typing needs ticks; an early click with the tick
    // completes the text, the next click dismisses it.
    EXPECT_EQ(Run(a, 4), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_TRUE(a.channels[1].type == 1);
    EXPECT_EQ(a.wait.waitFlag, 1);
    EXPECT_EQ(a.wait.returnIndex, 1);
    clock_->Advance(60);
    Step(a, true);  // tick and click: complete at once, still held
    EXPECT_EQ(a.current, 1);
    EXPECT_TRUE(Renderer::GetInstance()->IsMessageComplete("abcdef"));
    Step(a, true);
    EXPECT_EQ(a.channels[1].type, 0);
    // Past the message: the picture behind it is shown before the script moves on.
    EXPECT_EQ(a.current, 2);
    EXPECT_EQ(Run(a, 2, {}, true), (std::vector<int32_t>{2, 3}));

    // A command behind the message still runs in the step that dismisses it.
    Pg8Animation& b = Build({P(), Cmd(1, 0, 0, "m"), Cmd(2, 0, 5, "t"), P(), P()});
    Run(b, 5);
    Step(b, true);
    EXPECT_EQ(b.channels[2].type, 2);
    EXPECT_EQ(b.current, 3);
}

TEST_F(EventScriptTest, LoopCyclesItsRegionWhileAMessageWaits) {
    // [A B C][loop p4 = 2 at 3][D][message at 5][E]
    Pg8Animation& a = Build({P(), P(), P(), Cmd(9, 0, 2), P(), Cmd(1, 0, 0, "m"), P()});
    auto shown = Run(a, 12, {}, true);
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 2, 4, 4, 4, 2, 1, 2, 1, 2}));
    // Let the text complete, then click: the script continues at index 6.
    for (int i = 0; i < 4; ++i) Step(a);
    Step(a, true);
    EXPECT_EQ(a.current, 6);
    EXPECT_EQ(a.wait.waitFlag, 0);
    EXPECT_EQ(a.channels[9].type, 0);
    Step(a);
    EXPECT_EQ(a.shownFrame, 6);
}

TEST_F(EventScriptTest, PausesEndAfterTheirCountOrNever) {
    Pg8Animation& a = Build({Cmd(10, 0, 1), P(), P()});
    EXPECT_EQ(Run(a, 3), (std::vector<int32_t>{0, 1, 2}));
    // p4 = 0 wraps to the largest count: the pause holds, and the right click stays for the caller.
    Pg8Animation& b = Build({Cmd(10, 0, 0), P(), P()});
    Run(b, 200);
    EXPECT_EQ(b.current, 0);
    Mouse::GetInstance()->clickRight = 1;
    b.UpdateEvent();
    EXPECT_EQ(Mouse::GetInstance()->clickRight, 1);
}

TEST_F(EventScriptTest, CommandRightAfterAPauseRuns) {
    struct Case {
        const char* what;
        FrameRecord command;
        int channel;  // the channel the command starts
    } cases[] = {
        {"message", Cmd(1, 0, 0, "m"), 1},
        {"charge", Cmd(6, 0, 20), 6},
        {"skippable message", Cmd(11, 0, 0, "s"), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Animation& a = Build({P(), Cmd(10, 0, 1), c.command, P(), Cmd(12), P()});
        // 0 -> 1, the pause starts, ends on the next step, and the command behind it runs.
        Run(a, 4);
        EXPECT_EQ(a.channels[c.channel].type, c.command.command.type);
    }
}

TEST_F(EventScriptTest, ChargeNeedsClicksUpToItsTarget) {
    Pg8Animation& a = Build({P(), Cmd(6, 0, 20), P(), P(), P()});
    auto path = Run(a, 8, {3, 4, 5});
    // The charge starts, is passed over to the picture behind it, which holds; the third click
    // (21 >= 20) resumes from the charge's own frame.
    EXPECT_EQ(path, (std::vector<int32_t>{1, 1, 2, 2, 2, 2, 3, 4}));
    EXPECT_EQ(a.channels[6].type, 0);
    EXPECT_EQ(a.chargeCount, 21);
}

TEST_F(EventScriptTest, RapidClicksAdvanceThenFallBack) {
    std::vector<FrameRecord> frames = {Cmd(7, 1)};
    for (int i = 0; i < 12; ++i) frames.push_back(P());
    Pg8Animation& a = Build(frames);
    auto path = Run(a, 12, {1});
    // Step 0 starts the section (-> 1), the click gives 7 credits: six advances, then one frame
    // back per step down to the frame after the command.
    EXPECT_EQ(path, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(Run(a, 3), (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(EventScriptTest, TimeLimitJumpsToItsEnd) {
    // The countdown prompt has no file here, so countdown done is set by hand where the draw
    // would have played it to its end.
    struct Case {
        const char* what;
        std::vector<FrameRecord> frames;
        int32_t landing;  // current after the limit runs out and the next step
    } cases[] = {
        {"to command 5", {Cmd(4, 0, 3), P(), P(), P(), P(), P(), P(), Cmd(5), P()}, 8},
        {"no command 5: the last frame", {Cmd(4, 0, 3), P(), P(), P(), P(), P(), P(), P()}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Animation& a = Build(c.frames);
        Run(a, 2);
        EXPECT_EQ(a.current, 0);  // waiting for the countdown
        a.countdownDone = 1;
        Step(a);
        EXPECT_EQ(a.channels[4].type, 4);
        EXPECT_EQ(a.current, 1);
        Run(a, 3);
        EXPECT_EQ(a.channels[4].type, 0);
        EXPECT_EQ(a.current, c.landing);
    }
}

TEST_F(EventScriptTest, TimedMessageEndsWithoutHolding) {
    std::vector<FrameRecord> frames = {Cmd(2, 1, 40, "timed")};
    for (int i = 0; i < 60; ++i) frames.push_back(P());
    Pg8Animation& a = Build(frames);
    Run(a, 1);
    EXPECT_EQ(a.current, 1);
    EXPECT_EQ(a.channels[2].type, 2);
    Run(a, 39);
    EXPECT_EQ(a.channels[2].type, 2);
    Run(a, 1);
    EXPECT_EQ(a.channels[2].type, 0);
    EXPECT_EQ(a.current, 41);
}

TEST_F(EventScriptTest, TheScriptRunsToItsEndPastTheLastPicture) {
    // A viewer steps the script until it has ended, clicking from the fifth step on; the
    // command frames after the last picture run, and the last picture stays shown.
    struct Case {
        const char* what;
        std::vector<FrameRecord> frames;
        std::vector<int32_t> shown;           // the frames drawn, then two draws without an update
        std::vector<std::string> messages;    // the texts channels 1 and 2 showed, in order
    } cases[] = {
        {"ends on a picture", {P(), P(), P()}, {0, 1, 2, 2, 2}, {}},
        {"a caption and messages after the last picture",
         {P(), P(), Cmd(2, 0, 40, "caption"), Cmd(1, 0, 0, "m"), Cmd(1, 1, 0, "n")},
         {0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {"caption", "m", "n"}},
        {"after a message", {P(), Cmd(1, 0, 0, "m"), P()}, {0, 0, 0, 0, 0, 2, 2, 2}, {"m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Animation& a = Build(c.frames);
        if (a.titlePhase) Step(a, true);
        std::vector<int32_t> shown;
        std::vector<std::string> messages;
        while (!a.IsScriptEnded() && shown.size() < 50) {
            shown.push_back(Step(a, shown.size() >= 4));
            for (int k : {2, 1}) {
                const std::string text = a.channels[k].type ? a.channels[k].text : "";
                if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
            }
        }
        for (int i = 0; i < 2; ++i) {
            shown.push_back(a.shownFrame);
            a.DrawEvent(1.0f);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(messages, c.messages);
    }

    // A message after the last picture holds the script while nobody clicks, though no picture
    // follows; in the title phase the script has not ended either.
    Pg8Animation& b = Build({P(), Cmd(1, 0, 0, "m")});
    EXPECT_FALSE(b.IsScriptEnded());
    Run(b, 20);
    EXPECT_EQ(b.current, 1);
    EXPECT_TRUE(b.IsFinished());
    EXPECT_FALSE(b.IsScriptEnded());
    Step(b, true);
    EXPECT_TRUE(b.IsScriptEnded());
}

// Viewed as a viewer does, clicking at every other step, a picture comes to a view that can
// complete, whether its script ends or can go no further (a time limit without its countdown
// among them), after showing the texts that follow its last picture. Further view steps then
// hold the picture still (a loop plays on), and the draw leaves the viewer's cursor alone.
TEST_F(EventScriptTest, AViewCompletesOnceTheScriptHasEndedOrCanGoNoFurther) {
    const CountdownFolder folder;
    ASSERT_TRUE(folder.ready);
    ForEachEnding("zrv_countdown.pa8", [this](const ScriptEnding& ending) {
        Pg8Animation& a = Build(ending.frames, "caption");
        std::vector<std::string> texts;
        for (int i = 0; i < 400 && !a.IsViewComplete(); ++i) {
            Step(a, i % 2 == 1, &Pg8Animation::UpdateView);
            NoteScriptTexts(a, texts);
        }
        ASSERT_TRUE(a.IsViewComplete());
        EXPECT_EQ(a.titlePhase, 0);
        EXPECT_EQ(a.IsScriptEnded(), ending.ends);
        EXPECT_EQ(texts, ending.texts);
        std::set<int32_t> shown;
        for (int i = 0; i < 6; ++i) {
            shown.insert(Step(a, i == 3, &Pg8Animation::UpdateView));
            EXPECT_TRUE(a.IsViewComplete());
        }
        for (int32_t f : shown) EXPECT_TRUE(ending.shown.count(f)) << f;
        EXPECT_EQ(shown.size() > 1, ending.playsOn);
        Mouse::GetInstance()->cursorKind = kCursorWaitClick;
        a.DrawEvent(1.0f);
        EXPECT_EQ(Mouse::GetInstance()->cursorKind, kCursorWaitClick);
    });
}

// Random scripts viewed with clicks one step apart and in runs of two: every view completes,
// and only on the picture the script itself, stepped on with the same clicks, goes on showing
// (or with a loop that goes on playing).
TEST_F(EventScriptTest, EveryRandomScriptsViewCompletesOnTheLastPictureItReaches) {
    const CountdownFolder folder;
    ASSERT_TRUE(folder.ready);
    std::mt19937 rng(20261219);
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        const std::vector<FrameRecord> script = RandomScript(rng)();
        SCOPED_TRACE(DescribeScript(script));
        Pg8Animation& a = Build(script, "c");
        const int run = 1 + n % 2;
        const SettledView v = ViewUntilSettled(
            a, [&](bool click) { Step(a, click, &Pg8Animation::UpdateView); }, [&] { return a.IsViewComplete(); },
            [&](bool click) { Step(a, click); }, run);
        ASSERT_TRUE(v.completed);
        EXPECT_TRUE(v.settled) << "completed on " << v.shown << ", then showed " << a.shownFrame;
        players_.clear();
    }
}

// The view does not complete while a click or the script's own steps can still take it on: in
// the title phase, while a message waits, before a pause or a time limit runs out, and while a
// click section has not reached the last picture or a skippable message waits for its click.
TEST_F(EventScriptTest, AViewDoesNotCompleteWhileTheScriptCanGoOn) {
    struct Case {
        const char* what;
        std::vector<FrameRecord> frames;
        bool titleClicked;  // the title phase is clicked away first
        int steps;          // steps without clicks in which the view stays incomplete
    } cases[] = {
        {"the title phase", {P(), P()}, false, 20},
        {"a message after the last picture", {P(), Cmd(1, 0, 0, "m")}, true, 30},
        {"a pause after the last picture", {P(), Cmd(10, 0, 25)}, true, 25},
        {"a hold while a time limit runs", {P(), Cmd(4, 0, 30), Cmd(13), P()}, true, 25},
        {"a click section short of the last picture", {Cmd(7, 1), P(), P(), P()}, true, 30},
        {"a skippable message before its mark", {P(), Cmd(11, 0, 0, "s"), Cmd(12)}, true, 30},
        // Its click jumps past the hold to the last frame.
        {"a skippable message over a command that holds", {P(), Cmd(11, 0, 0, "s"), Cmd(13), P()}, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Animation& a = Build(c.frames);
        if (c.titleClicked) Step(a, true);
        // A time limit starts once its countdown has played; there is no countdown file here.
        for (int i = 0; i < c.steps; ++i) {
            if (a.countdownActive) a.countdownDone = 1;
            Step(a, false, &Pg8Animation::UpdateView);
            EXPECT_FALSE(a.IsViewComplete()) << i;
        }
    }
}

// A time limit whose countdown has no file holds the view once a draw has played the countdown
// and found nothing; steps with no draw between them do not take it for missing.
TEST_F(EventScriptTest, ATimeLimitWithoutItsCountdownHoldsTheViewOnceTheCountdownWasPlayed) {
    Pa8Cache::DestroyInstance();
    Pg8Animation& a = Build({P(), Cmd(4, 0, 40), P()});
    Step(a, true);
    Step(a, false, &Pg8Animation::UpdateView);
    for (int i = 0; i < 5; ++i) {
        a.UpdateView();
        EXPECT_EQ(a.current, 1);
        EXPECT_FALSE(a.IsViewComplete()) << i;
    }
    a.DrawEvent(1.0f);
    a.UpdateView();
    EXPECT_TRUE(a.IsViewComplete());
    EXPECT_FALSE(a.IsScriptEnded());
    Pa8Cache::DestroyInstance();
}

TEST_F(EventScriptTest, UnknownCommandsHold) {
    for (int32_t type : {0, 13, -5}) {
        Pg8Animation& a = Build({P(), Cmd(type), P(), P()});
        Run(a, 5);
        EXPECT_EQ(a.current, 1) << type;
        EXPECT_FALSE(a.IsFinished()) << type;
    }
}

TEST_F(EventScriptTest, SkippableMessageJumpsToItsMark) {
    Pg8Animation& a = Build({Cmd(11, 0, 0, "skip me"), P(), P(), P(), Cmd(12), P()});
    Run(a, 2);
    EXPECT_EQ(a.channels[11].type, 11);
    EXPECT_EQ(a.current, 2);
    Step(a, true);  // to the frame before the mark, which is dispatched at once
    EXPECT_EQ(a.channels[11].type, 0);
    EXPECT_EQ(a.current, 4);
    Run(a, 2);
    EXPECT_EQ(a.current, 6);
}

TEST_F(EventScriptTest, HostileLoopsEndInBoundedSteps) {
    struct Case {
        const char* what;
        std::vector<FrameRecord> frames;
    } cases[] = {
        {"region of commands only", {Cmd(3), Cmd(3), Cmd(9, 0, 1), Cmd(1, 0, 0, "x"), P()}},
        {"picture number past the frames", {P(), Cmd(9, 0, 50), Cmd(10, 0, 3), P()}},
        {"picture number 0", {P(), Cmd(9, 0, 0), Cmd(10, 0, 3), P()}},
        {"negative picture number", {P(), Cmd(9, 0, -7), Cmd(10, 0, 3), P()}},
        {"region after the loop", {Cmd(9, 0, 1), P(), Cmd(10, 0, 3), P()}},
        {"loop waits on a pause", {P(), P(), Cmd(9, 0, 1), Cmd(10, 0, 5), P()}},
        {"loop inside a loop", {P(), Cmd(9, 0, 1), P(), Cmd(9, 0, 2), Cmd(10, 0, 4), P()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Animation& a = Build(c.frames);
        if (a.titlePhase) Step(a, true);
        int steps = 0;
        while (a.current < a.frameCount - 1 && steps < 100) {
            Step(a, steps % 3 == 0);
            ++steps;
        }
        EXPECT_LT(steps, 100);
        EXPECT_GE(a.current, 0);
    }
}

// A loop starts only with a region of frames before it that begins with a picture; otherwise the
// command is passed over, and the message after it waits on its own picture.
TEST_F(EventScriptTest, ALoopWithoutARegionBeforeItDoesNotStart) {
    struct Case {
        const char* what;
        std::vector<FrameRecord> frames;
        int32_t message;  // the index of the message that waits
        int32_t shown;    // the picture shown while it waits
    } cases[] = {
        {"picture number 0", {P(), Cmd(9, 0, 0), Cmd(1, 0, 0, "m"), P()}, 2, 0},
        {"negative picture number", {P(), Cmd(9, 0, -7), Cmd(1, 0, 0, "m"), P()}, 2, 0},
        {"picture number past the frames", {P(), Cmd(9, 0, 50), Cmd(1, 0, 0, "m"), P()}, 2, 0},
        {"region after the loop", {P(), Cmd(9, 0, 2), P(), Cmd(1, 0, 0, "m"), P(), P()}, 3, 2},
        {"region of commands only", {Cmd(3), Cmd(3), Cmd(9, 0, 1), Cmd(1, 0, 0, "x"), P(), P()}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Animation& a = Build(c.frames);
        const std::vector<int32_t> shown = Run(a, 12, {}, true);
        EXPECT_EQ(a.channels[9].type, 0);
        EXPECT_EQ(a.current, c.message);
        EXPECT_EQ(a.wait.waitFlag, 1);
        EXPECT_EQ(shown.back(), c.shown);
        for (int32_t f : shown) EXPECT_LT(f, a.frameCount);
    }
}

TEST_F(EventScriptTest, EachPlayerKeepsItsOwnWait) {
    Pg8Animation& a = Build({P(), P(), P(), Cmd(9, 0, 2), P(), Cmd(1, 0, 0, "m"), P()});
    Run(a, 8);
    EXPECT_EQ(a.wait.waitFlag, 1);
    // Building and running another animation leaves the first one waiting in its loop.
    Pg8Animation& b = Build({P(), Cmd(9, 0, 1), P()});
    Run(b, 4);
    EXPECT_EQ(a.wait.waitFlag, 1);
    EXPECT_EQ(a.wait.returnIndex, 5);
    auto shown = Run(a, 4, {}, true);
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 1, 2}));
}

TEST(ScriptChannelTest, TickCountsUnsignedAndClears) {
    ScriptWaitState w;
    ScriptChannel c;
    c.Begin(10, 2, 5, "hello", 7, w);
    EXPECT_EQ(w.waitFlag, 1);
    EXPECT_EQ(w.returnIndex, 7);
    EXPECT_EQ(c.Tick(), 0);
    EXPECT_EQ(c.Tick(), 1);
    EXPECT_EQ(c.type, 0);
    EXPECT_STREQ(c.text, "");
    c.Begin(2, 0, 0, "", 0, w);
    EXPECT_EQ(c.Tick(), 0);
    EXPECT_EQ(static_cast<uint32_t>(c.value), 0xFFFFFFFFu);
    // A loop channel counts as active only while the wait flag is set.
    c.Begin(9, 0, 2, "", 3, w);
    w.waitFlag = 0;
    EXPECT_EQ(c.GetType(w), 0);
    w.waitFlag = 1;
    EXPECT_EQ(c.GetType(w), 9);
}

}  // namespace
