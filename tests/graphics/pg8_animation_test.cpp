/*
 * Checks Pg8Animation on files built in memory: parsing both file versions, refusing damaged ones,
 * moving through frames, placing layers and giving resources back. A test usually builds bytes
 * with Pg8Writer, parses them into a player, and then compares the player's fields, the sprites on
 * the test device, the texture reference counts and the sound log. Those last three are shared by
 * the whole test, so they are cleared or accounted for before a result is read. Frames come in two
 * kinds, and much of the stepping logic is about passing over command frames, which show no
 * picture.
 */
#include "graphics/pg8_animation.h"

#include <cstring>

#include "animation_fixture.h"
#include "graphics/pg8_writer.h"

namespace {

class Pg8Test : public AnimationTest {
protected:
    // Images "p1.png" (40x20) at index 0 with offset (10, 0), "p2.png" (8x8) at 1, a sound at 2.
    static Pg8Writer Sample(bool old) {
        Pg8Writer w;
        w.oldVersion = old;
        w.title = "Title";
        w.caption = "Caption";
        w.kind = 3;
        w.resources.AddImage("p1.png", Png(40, 20), 10, 0);
        w.resources.AddImage("dir\\p2.png", Png(8, 8));
        w.resources.AddSound("s.wav", std::vector<uint8_t>(50, 1));
        // Frame 0 pairs a picture with the sound, and frame 1 carries only a command, so the
        // sample covers both layer targets and both frame kinds.
        w.frames = {MakePictureFrame({MakeLayer(0), MakeLayer(2)}), MakeCommandFrame(1, 0, 0, "msg"),
                    MakePictureFrame({MakeLayer(1, 5, 5, 80)}), MakePictureFrame({MakeLayer(0, 0, 0, 50)})};
        return w;
    }
    void Parse(Pg8Animation& a, const std::vector<uint8_t>& file) { a.Parse(file.data(), file.size()); }
};

TEST_F(Pg8Test, ParsesCurrentAndOldVersions) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old" : "current");
        Pg8Animation a;
        Parse(a, Sample(old).Build());
        EXPECT_EQ(a.frameCount, 4);
        EXPECT_EQ(a.current, 0);
        EXPECT_EQ(a.loop, 0);
        EXPECT_STREQ(a.title, "Title");
        EXPECT_STREQ(a.caption, "Caption");
        EXPECT_EQ(a.kind, 3);
        EXPECT_GT(a.titleExtent.x, 0);
        EXPECT_EQ(a.frames[1].command.type, 1);
        EXPECT_STREQ(a.frames[1].command.text, "msg");
        // The sound is not in this list, and "dir\\p2.png" has lost its folder: textures are
        // registered under the bare file name.
        EXPECT_EQ(a.resources.RegisteredImages(), (std::vector<std::string>{"p1.png", "p2.png"}));
        EXPECT_EQ(RefCount("p2.png"), 1);
        a.ReleaseResources();
        EXPECT_EQ(RefCount("p1.png"), 0);
    }
}

TEST_F(Pg8Test, DamagedFilesLoadNothing) {
    const std::vector<uint8_t> good = Sample(false).Build();
    // The frames are the last part of the file, so their start is found by counting back from the
    // end, whatever size the packed images and sound came to.
    const size_t framesAt = good.size() - 4 * FrameRecord::kSize;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    // The cuts fall around the borders of the layout: the title starts at 292, the resource table
    // at 808, and the table ends at 73512 (808 + 256 entries of 284 bytes). 73520 stops just after
    // the table, framesAt drops the frames alone, and framesAt + 1176 keeps one frame of the four.
    for (size_t cut : {size_t{0}, size_t{100}, size_t{291}, size_t{292}, size_t{808}, size_t{73511},
                       size_t{73512}, size_t{73520}, framesAt - 1, framesAt, framesAt + 1176, good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
    auto bad = good;
    std::memcpy(bad.data(), "ZRV-PG81200", 11);
    cases.push_back({"bad magic", bad});
    // The magic text straddles the end of its 256-byte field.
    auto straddle = good;
    std::memset(straddle.data(), 'x', 256);
    std::memcpy(straddle.data() + 240, Pg8Animation::kMagic, std::strlen(Pg8Animation::kMagic));
    cases.push_back({"magic past its field", straddle});
    auto negative = good;
    const int32_t minus = -1;
    // The frame count is the four bytes right after the 256-byte magic field.
    std::memcpy(negative.data() + 256, &minus, 4);
    cases.push_back({"negative count", negative});
    auto more = good;
    const int32_t five = 5;
    std::memcpy(more.data() + 256, &five, 4);
    cases.push_back({"more frames than stored", more});

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.file.size());
        Pg8Animation a;
        Parse(a, c.file);
        EXPECT_EQ(a.frameCount, 0);
        EXPECT_TRUE(a.IsFinished());
        EXPECT_EQ(a.GetProgress(), 1.0f);
        EXPECT_EQ(RefCount("p1.png"), 0);
        // Holds even for the cuts where the table and resources are complete and only frames are
        // lacking: a refused file must not leave a texture reference or a loaded sound behind.
        EXPECT_TRUE(SoundLog().empty());
        Dev()->ClearCalls();
        // An empty player has to accept each of these calls. With frameCount 0 there is no valid
        // index, so current must stay 0 and not be clamped to -1 or divided by the count.
        a.DrawAndStep();
        a.Draw(1.0f);
        a.Advance(2);
        a.AdvanceWrap(2);
        a.Step();
        EXPECT_TRUE(Drawn().empty());
        EXPECT_EQ(a.current, 0);
    }
    // The magic anywhere inside the field is accepted, the old one first.
    auto inside = good;
    std::memset(inside.data(), 'x', 256);
    std::memcpy(inside.data() + 10, Pg8Animation::kMagic, std::strlen(Pg8Animation::kMagic) + 1);
    Pg8Animation a;
    Parse(a, inside);
    EXPECT_EQ(a.frameCount, 4);
}

TEST_F(Pg8Test, OldFileAndCurrentTwinPlayAlike) {
    // The sound sits at index 0, which the spare layers of an old frame must not select.
    auto build = [](bool old) {
        Pg8Writer w;
        w.oldVersion = old;
        w.resources.AddSound("tick.wav", std::vector<uint8_t>(20, 2));
        w.resources.AddImage("twin.png", Png(16, 16));
        w.frames = {MakePictureFrame({MakeLayer(1), MakeLayer(0)}), MakeCommandFrame(3),
                    MakePictureFrame({MakeLayer(1, 30, 0, 60)}), MakePictureFrame({MakeLayer(1, 0, 30, 255)})};
        return w.Build();
    };
    auto play = [&](bool old) {
        // Cleared before parsing, so the two versions are compared on their loads as well as their
        // plays. The log is copied out before the player goes out of scope.
        SoundLog().clear();
        Pg8Animation a;
        Parse(a, build(old));
        a.Start(1);
        Dev()->ClearCalls();
        for (int i = 0; i < 7; ++i) a.DrawAndStep();
        auto drawn = Drawn();
        auto sounds = SoundLog();
        return std::make_pair(drawn.size(), sounds);
    };
    auto current = play(false);
    auto old = play(true);
    EXPECT_EQ(current.first, 7u);  // 0, 2, 3, 0, 2, 3, 0: command frame 1 passed over, looping to 0
    EXPECT_EQ(old, current);
    // Frame 0 holds the sound layer and is drawn on calls 1, 4 and 7, so the sound starts three
    // times. Spare layers left at index 0 would add plays here without changing the number of
    // sprites.
    EXPECT_EQ(std::count(current.second.begin(), current.second.end(), "play tick.wav"), 3);
}

TEST_F(Pg8Test, SteppingPassesOverCommandFrames) {
    // Without looping, a step that finds no later picture stays where it is. With looping it goes
    // back to frame 0 without looking at that frame's kind, which is why the last case visits 0, a
    // command frame, between 2 and 1.
    struct Case {
        const char* what;
        std::vector<bool> pictures;
        int loop;
        std::vector<int32_t> visited;  // current after each step
    } cases[] = {
        {"picture, command", {true, false}, 0, {0, 0}},
        {"picture, command, looping", {true, false}, 1, {0, 0}},
        {"command, picture, picture", {false, true, true}, 0, {1, 2, 2}},
        {"command, picture, picture, looping", {false, true, true}, 1, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Writer w;
        w.resources.AddImage("step.png", Png(4, 4));
        for (bool p : c.pictures) w.frames.push_back(p ? MakePictureFrame({MakeLayer(0)}) : MakeCommandFrame(1));
        Pg8Animation a;
        Parse(a, w.Build());
        a.Start(c.loop);
        std::vector<int32_t> visited;
        for (size_t i = 0; i < c.visited.size(); ++i) {
            a.Step();
            visited.push_back(a.current);
        }
        EXPECT_EQ(visited, c.visited);
    }
    // Back on the command frame 0, drawing draws nothing until the next step.
    Pg8Writer w;
    w.resources.AddImage("step.png", Png(4, 4));
    w.frames = {MakeCommandFrame(1), MakePictureFrame({MakeLayer(0)})};
    Pg8Animation a;
    Parse(a, w.Build());
    Dev()->ClearCalls();
    a.Draw(1.0f);
    EXPECT_TRUE(Drawn().empty());
    // No picture was passed to get here; the step looks past frame 0 and stops on frame 1.
    a.Step();
    a.Draw(1.0f);
    EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(Pg8Test, PositionProgressAndFinish) {
    Pg8Writer w;
    w.resources.AddImage("pos.png", Png(4, 4));
    for (int i = 0; i < 11; ++i) w.frames.push_back(MakePictureFrame({MakeLayer(0)}));
    Pg8Animation a;
    Parse(a, w.Build());
    a.current = 5;
    // Progress is the position over the last index, not over the count: 5 / 10 with 11 frames.
    EXPECT_FLOAT_EQ(a.GetProgress(), 0.5f);
    a.current = 8;
    // 8 + 3 is one past the last index 10. Advance stops at 10, while AdvanceWrap below goes round
    // to 0.
    a.Advance(3);
    EXPECT_EQ(a.current, 10);
    EXPECT_TRUE(a.IsFinished());
    a.current = 8;
    a.AdvanceWrap(3);
    EXPECT_EQ(a.current, 0);

    // Without looping, an animation with no picture after the current frame has finished, so a
    // splash that ends on command frames is not held for ever.
    Pg8Writer tail;
    tail.resources.AddImage("pos.png", Png(4, 4));
    tail.frames = {MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)}), MakeCommandFrame(1),
                   MakeCommandFrame(3)};
    Pg8Animation b;
    Parse(b, tail.Build());
    EXPECT_FALSE(b.IsFinished());
    EXPECT_FLOAT_EQ(b.GetProgress(), 0.0f);
    // From here only the command frames 2 and 3 follow. The player counts as finished on frame 1,
    // and progress reads 1.0 although the index alone would give 1 / 3.
    b.Step();
    EXPECT_EQ(b.current, 1);
    EXPECT_TRUE(b.IsFinished());
    // A fade that follows its progress completes there.
    EXPECT_FLOAT_EQ(b.GetProgress(), 1.0f);
    b.Step();
    EXPECT_EQ(b.current, 1);
    // Looping means there is always a next frame, so the player is no longer finished and progress
    // falls back to the plain 1 / 3.
    b.loop = 1;
    EXPECT_FALSE(b.IsFinished());
    EXPECT_FLOAT_EQ(b.GetProgress(), 1.0f / 3.0f);
}

TEST_F(Pg8Test, LayerPlacementAndAlpha) {
    // The alpha word carries both the percentage and the scaled-offsets flag, so the flag must be
    // masked off before the alpha is worked out; the second case would otherwise miss 255. The
    // caller's alpha multiplies the layer's: 80 percent at 0.5 gives 0.4. Positions count from the
    // screen centre, drawn at 400.5, so 20 units give 420.5.
    struct Case {
        const char* what;
        uint32_t alphaWord;
        float alpha;
        float wantCentreX;
        uint8_t wantAlphaByte;
    } cases[] = {
        // Entry offset 10 plus layer x 10: 20 units, or 10 when scaled by 50 percent.
        {"plain offsets", 100, 1.0f, 420.5f, 255},
        {"scaled offsets", 100 | kLayerScaledOffsets, 1.0f, 410.5f, 255},
        {"alpha 80 at 0.5", 80, 0.5f, 420.5f, AlphaByte(0.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pg8Writer w;
        w.resources.AddImage("place.png", Png(40, 20), 10, 0);
        w.frames = {MakePictureFrame({MakeLayer(0, 10, 0, static_cast<int32_t>(c.alphaWord), 50, 100)})};
        Pg8Animation a;
        Parse(a, w.Build());
        Dev()->ClearCalls();
        a.DrawFrame(0, c.alpha);
        auto d = Drawn();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_FLOAT_EQ(d[0].centreX, c.wantCentreX);
        EXPECT_FLOAT_EQ(d[0].centreY, 300.5f);
        EXPECT_FLOAT_EQ(d[0].width, 20.0f);  // 40 pixels at 50 percent
        EXPECT_EQ(d[0].color >> 24, c.wantAlphaByte);
        // An extra offset moves the whole frame.
        Dev()->ClearCalls();
        // The extra offset is added after scaling: the full -100 and 50 arrive, though the layer
        // is scaled to 50 percent across.
        Pg8Offset o{-100.0f, 50.0f};
        a.DrawFrame(0, c.alpha, &o);
        EXPECT_FLOAT_EQ(Drawn().at(0).centreX, c.wantCentreX - 100.0f);
        EXPECT_FLOAT_EQ(Drawn().at(0).centreY, 350.5f);
    }
}

TEST_F(Pg8Test, ReleaseResourcesReturnsOnlyItsOwnNames) {
    auto png = Png(40, 20);
    // Stands for another owner of the same name. It holds one reference, the parse adds a second,
    // and releasing the player must leave the first in place.
    TextureManager::GetInstance()->LoadFromMemory("p1.png", png.data(), png.size(), 2);
    Pg8Animation a;
    Parse(a, Sample(false).Build());
    EXPECT_EQ(RefCount("p1.png"), 2);
    a.ReleaseResources();
    EXPECT_EQ(RefCount("p1.png"), 1);
    EXPECT_EQ(RefCount("p2.png"), 0);
    EXPECT_EQ(a.frameCount, 0);
    EXPECT_EQ(a.current, 0);
    EXPECT_EQ(a.resources.Entry(0).type, 0);
    EXPECT_EQ(std::count(SoundLog().begin(), SoundLog().end(), "release s.wav"), 1);
    // A second release finds the table already emptied, so it must not take the other owner's
    // reference or release the sound again.
    a.ReleaseResources();
    EXPECT_EQ(RefCount("p1.png"), 1);
    EXPECT_EQ(std::count(SoundLog().begin(), SoundLog().end(), "release s.wav"), 1);
    // A picture whose texture is gone is skipped.
    Pg8Animation b;
    Parse(b, Sample(false).Build());
    TextureManager::GetInstance()->ReleaseLevel(3);
    Dev()->ClearCalls();
    // Frame 2 uses only p2.png, which has no other owner; p1.png still carries the reference from
    // the direct load.
    b.DrawFrame(2, 1.0f);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(Pg8Test, ReadHeaderTakesOnlyTheHeader) {
    // Not found: empty outputs.
    Pg8Animation a;
    // The outputs start with junk so that the checks show a failed read overwriting them. Zero is
    // free to mean "no kind" because a successful read stores the kind plus one.
    char title[256] = "x", caption[256] = "y";
    int32_t kindPlusOne = 7;
    EXPECT_EQ(a.ReadHeader("no-such-file.pg8", title, caption, &kindPlusOne), 0);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(kindPlusOne, 0);
    EXPECT_EQ(a.frameCount, 0);
}

}  // namespace
