// Character files: parsing (current, old, cut short at every section, bad magic, hostile
// fields), animation stepping and drawing, and voice-line picks with the seeded generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "characters/character_data.h"
#include "characters/characters_fixture.h"
#include "platform/random.h"
#include "resources/lzss_packer.h"

namespace {

// Builds character files in memory, parses them and checks what can be read back, drawn or picked.
// A test usually takes a CharacterFileWriter from MakeCharacter, changes some fields, calls Build
// for the bytes and hands them to CharacterData::Parse; the section ends in Layout tell where to
// cut or patch those bytes. Results are read from the parsed object, from the texture manager's
// entries and from the draw calls recorded by the test device. Those entries, the recorded calls
// and the global random generator outlive a single call, so tests clear the calls or set the seed
// just before the step they measure.
class CharacterDataTest : public ScratchFolderTest {
protected:
    // Looks the name up in the texture manager's own table, so it tells whether a name is
    // registered at this moment, not whether the parsed data claims it.
    bool TextureHeld(const std::string& key) { return TextureManager::GetInstance()->Entries().count(key) != 0; }

    // The bounding box of one draw call. The colour is that of the first vertex, which is enough
    // for the single alpha check made on it.
    struct DrawnQuad {
        float minX, minY, maxX, maxY;
        uint32_t color;
    };
    // Collects the quads drawn since the last ClearCalls, in drawing order, so index 0 is the
    // first layer drawn.
    std::vector<DrawnQuad> Drawn() {
        std::vector<DrawnQuad> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.kind != platform::GpuCallKind::DrawPrimitive && c.kind != platform::GpuCallKind::DrawPrimitiveUP)
                continue;
            auto v = Vertices(c);
            // Also guarantees that v[0] exists for the line below.
            if (v.size() < 4) continue;
            // The box starts at the first vertex rather than at zero; otherwise a quad lying
            // wholly to the right of x 0 would still report minX 0.
            DrawnQuad q{v[0].x, v[0].y, v[0].x, v[0].y, v[0].diffuse};
            for (const auto& p : v) {
                q.minX = std::min(q.minX, p.x);
                q.maxX = std::max(q.maxX, p.x);
                q.minY = std::min(q.minY, p.y);
                q.maxY = std::max(q.maxY, p.y);
            }
            out.push_back(q);
        }
        return out;
    }
};

// Sections follow each other as header, table, resources, profile, voices and animations. A cut in
// one section must leave the ones before it readable and the ones after it unread.
TEST_F(CharacterDataTest, SectionsReadUpToTheFirstOneThatDoesNotFit) {
    CharacterFileWriter::Layout layout;
    const std::vector<uint8_t> full = MakeCharacter("abc").Build(&layout);
    // Both ends are indexed in the case table, so the test must stop here if the file does not
    // hold two animations.
    ASSERT_EQ(layout.animationEnds.size(), 2u);
    ASSERT_EQ(full.size(), layout.animationEnds[1]);

    struct Case {
        const char* what;
        size_t size;
        bool texture, profile, voices;
        int animations;
    };
    // The cuts sit just inside a section. A profile starts with two 4-byte sizes, so resourcesEnd
    // + 7 leaves the second one incomplete, and an animation head is 16 bytes, so voiceEnd + 15
    // lacks its last byte. The texture is expected from the profile cuts on, because the resources
    // are registered before the profile is read and stay registered when it fails.
    const Case cases[] = {
        {"shorter than the header", 200, false, false, false, 0},
        {"table cut", layout.tableEnd - 1, false, false, false, 0},
        {"resources cut", layout.resourcesEnd - 1, false, false, false, 0},
        {"profile sizes cut", layout.resourcesEnd + 7, true, false, false, 0},
        {"profile cut", layout.profileEnd - 1, true, false, false, 0},
        {"voices cut", layout.voiceEnd - 1, true, true, false, 0},
        {"first animation head cut", layout.voiceEnd + 15, true, true, true, 0},
        {"first animation cut", layout.animationEnds[0] - 1, true, true, true, 0},
        {"second animation cut", layout.animationEnds[1] - 1, true, true, true, 1},
        {"whole file", full.size(), true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held by pointer so that the data can be destroyed inside the loop body and the texture
        // table checked afterwards.
        auto data = std::make_unique<CharacterData>();
        // The buffer is still the full file and only the stated size shrinks, so a parser that
        // ignored the size would show up as one section too many.
        data->Parse(full.data(), c.size);
        EXPECT_EQ(TextureHeld("face_abc.png"), c.texture);
        EXPECT_EQ(std::string(data->Profile().displayName), c.profile ? "Name-abc" : "");
        // The written value is 10 plus the index, hence 13 for index 3, while 0 shows that the
        // profile was left untouched.
        EXPECT_EQ(data->Profile().params[3], c.profile ? 13 : 0);
        EXPECT_EQ(std::string(data->Voice(40).lines[3].text), c.voices ? "event 40" : "");
        EXPECT_EQ(data->AnimationCount(), c.animations);
        data.reset();
        EXPECT_FALSE(TextureHeld("face_abc.png")) << "the names are returned with the data";
    }
}

TEST_F(CharacterDataTest, FileWithNeitherMagicRegistersNothing) {
    CharacterFileWriter w = MakeCharacter("abc");
    w.magic = "ZRV-CE83000 not a known version";
    const auto bytes = w.Build();
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    EXPECT_FALSE(data.HasMagic());
    EXPECT_FALSE(TextureHeld("face_abc.png"));
    EXPECT_EQ(data.Profile().displayName[0], '\0');
    EXPECT_EQ(data.AnimationCount(), 0);
    EXPECT_EQ(data.PlayAnimation(0, nullptr, 1.0f, nullptr), 0);

    // The magic is found anywhere inside its field, and the old text is tested first.
    w.magic = std::string("xx ") + kCharacterMagicOld + " " + kCharacterMagicCurrent;
    // The body has to be written in the old layout too, since the old text wins even with the
    // current one beside it; reading old sections by the current layout would give other fields.
    w.oldVersion = true;
    const auto both = w.Build();
    CharacterData old;
    old.Parse(both.data(), both.size());
    EXPECT_TRUE(old.IsOldVersion());
    EXPECT_EQ(std::string(old.Profile().displayName), "Name-abc");
}

TEST_F(CharacterDataTest, OldFileGetsTheDefaultsOfTheMissingFields) {
    CharacterFileWriter w = MakeCharacter("old", "", true);
    // Events from 30 up are emptied in the writer, so event 29 is the last with a text and event
    // 30 is expected to read as an empty string.
    for (int e = 30; e < CharacterData::kVoiceRecords; ++e) w.voices[e] = VoiceLineRecord{};
    const auto bytes = w.Build();
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    ASSERT_TRUE(data.IsOldVersion());
    const CharacterProfile& p = data.Profile();
    EXPECT_STREQ(p.displayName, "Name-old");
    EXPECT_STREQ(p.idName, "old");
    EXPECT_STREQ(p.nickname, "");
    for (const auto& line : p.profileLines) EXPECT_STREQ(line, "");
    EXPECT_EQ(p.params[0], 10);
    EXPECT_EQ(p.params[2], 12);
    // The same indices hold 13 to 16 in a current file built by MakeCharacter, so a 2 here can
    // only be the default and not a value taken from the file. Indices 0 and 2 above do keep their
    // file values, 10 and 12.
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(p.params[i], 2) << i;
    for (int i = 7; i <= 16; ++i) EXPECT_EQ(p.params[i], 0) << i;
    EXPECT_EQ(p.idleAnimation, 1);
    EXPECT_STREQ(data.Voice(29).lines[3].text, "event 29");
    EXPECT_STREQ(data.Voice(30).lines[3].text, "");
    // Old 696-byte frames keep their first 11 layers; the others are empty.
    ASSERT_EQ(data.AnimationCount(), 2);
    // The second frame is checked because it begins 696 bytes into the unpacked block; stepping by
    // the current frame size would land in the wrong place and miss its x of 5.
    const FrameRecord& f = (*data.Frames(1))[1];
    EXPECT_TRUE(f.IsPicture());
    EXPECT_EQ(f.layers[0].x, 5.0f);
    // A negative resource index marks an empty layer, which is also where drawing stops.
    for (int l = 11; l < FrameRecord::kLayerCount; ++l) EXPECT_LT(f.layers[l].resourceIndex, 0);
}

TEST_F(CharacterDataTest, ShortOldProfileAndVoiceBlocksReadOnlyWhatWasDecoded) {
    // An old profile block of 20 bytes and a voice block of one record: the rest stays zero.
    CharacterFileWriter w = MakeCharacter("short", "", true);
    std::vector<uint8_t> bytes = w.Build();
    CharacterFileWriter::Layout layout;
    // The second build only fills the layout. The writer has not changed in between, so the
    // offsets fit the bytes built above.
    w.Build(&layout);
    // The animations are copied out before the resize below cuts them off, and are appended again
    // after the two replaced blocks.
    std::vector<uint8_t> tail(bytes.begin() + static_cast<long>(layout.voiceEnd), bytes.end());
    bytes.resize(layout.resourcesEnd);
    // Writes one block in the file's own form: unpacked size, packed size, then the packed bytes.
    // The sizes must describe this data exactly, or the parser would treat the block as damaged
    // instead of merely short.
    auto block = [&](const void* data, size_t size) {
        auto packed = LzssPacker::GetInstance()->Encode(data, size);
        uint32_t sizes[2] = {static_cast<uint32_t>(size), static_cast<uint32_t>(packed.size())};
        bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(sizes), reinterpret_cast<uint8_t*>(sizes) + 8);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    };
    // Nine letters, a NUL and ten x make the 20 bytes. The block ends inside the 256-byte
    // displayName, so idName and idleAnimation lie beyond it and must read as zero.
    block("ShortName\0xxxxxxxxxx", 20);
    // Only record 0 is supplied, so event 0 has its text while event 1 must come out empty rather
    // than hold leftover memory.
    block(&w.voices[0], sizeof(VoiceLineRecord));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    EXPECT_STREQ(data.Profile().displayName, "ShortName");
    EXPECT_STREQ(data.Profile().idName, "");
    EXPECT_EQ(data.Profile().idleAnimation, 0);
    EXPECT_STREQ(data.Voice(0).lines[3].text, "event 0");
    EXPECT_STREQ(data.Voice(1).lines[3].text, "");
    // Blocks that are short but complete do not stop the parse; the animations behind them are
    // still found.
    EXPECT_EQ(data.AnimationCount(), 2);
}

TEST_F(CharacterDataTest, EmptyProfileAndVoiceBlocksGiveAnEmptyProfile) {
    // Both layouts are run because an old profile is filled in with defaults and a current one is
    // not.
    for (bool old : {false, true}) {
        SCOPED_TRACE(old);
        CharacterFileWriter w = MakeCharacter("empty", "", old);
        CharacterFileWriter::Layout layout;
        std::vector<uint8_t> bytes = w.Build(&layout);
        std::vector<uint8_t> tail(bytes.begin() + static_cast<long>(layout.voiceEnd), bytes.end());
        bytes.resize(layout.resourcesEnd);
        bytes.insert(bytes.end(), 16, 0);  // two blocks of unpacked size 0, packed size 0
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        CharacterData data;
        data.Parse(bytes.data(), bytes.size());
        EXPECT_STREQ(data.Profile().displayName, "");
        // The old-file default of 2 is applied even when nothing was decoded, whereas a current
        // file simply keeps its zero.
        EXPECT_EQ(data.Profile().params[3], old ? 2 : 0);
        EXPECT_STREQ(data.Voice(0).lines[3].text, "");
        // A block of size 0 counts as present, unlike one that is cut short, so reading goes on to
        // the animations.
        EXPECT_EQ(data.AnimationCount(), 2);
    }
}

TEST_F(CharacterDataTest, HostileFieldsAreBounded) {
    CharacterFileWriter w = MakeCharacter("h");
    // The whole field is filled, leaving no NUL. The expected length of 255 shows that the last
    // byte is given up for a terminator; the nickname and the 512-byte voice text follow the same
    // rule.
    std::memset(w.profile.displayName, 'A', 256);
    std::memset(w.profile.nickname, 'B', 256);
    std::memset(w.voices[3].lines[3].text, 'C', 512);
    CharacterFileWriter::Layout layout;
    std::vector<uint8_t> bytes = w.Build(&layout);
    // A huge animation count, and a frame count far above the frames unpacked.
    const int32_t hugeCount = 0x7FFFFFFF;
    // The header's animation count is at byte 256. The parse has to end with the data, giving the
    // 2 animations present, rather than loop or allocate by this number.
    std::memcpy(bytes.data() + 256, &hugeCount, 4);
    const int32_t hugeFrames = 1000000;
    // The frame count is the second word of the first animation's head. The block unpacks to one
    // frame, so the million stated here must be lowered to 1.
    std::memcpy(bytes.data() + layout.voiceEnd + 4, &hugeFrames, 4);
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    EXPECT_EQ(std::strlen(data.Profile().displayName), 255u);
    char name[256];
    data.CopyNickname(name);
    EXPECT_EQ(std::strlen(name), 255u);
    int anim = 0;
    char text[512];
    data.PickVoiceLine(3, &anim, text);
    EXPECT_EQ(std::strlen(text), 511u);
    EXPECT_EQ(data.AnimationCount(), 2);
    ASSERT_NE(data.Frames(0), nullptr);
    EXPECT_EQ(data.Frames(0)->size(), 1u);

    // A negative frame count gives an animation without frames, which draws nothing.
    const int32_t negative = -5;
    // The huge animation count stays in the buffer; only the frame count changes.
    std::memcpy(bytes.data() + layout.voiceEnd + 4, &negative, 4);
    CharacterData neg;
    neg.Parse(bytes.data(), bytes.size());
    // The animation still exists, just without frames, so it keeps its place in the numbering.
    ASSERT_NE(neg.Frames(0), nullptr);
    EXPECT_TRUE(neg.Frames(0)->empty());
    Dev()->ClearCalls();
    EXPECT_EQ(neg.PlayAnimation(0, nullptr, 1.0f, nullptr), 0);
    EXPECT_TRUE(Drawn().empty());
}

// A block whose stated unpacked size its packed bytes cannot fill (one byte more than it
// yields, or 64 MiB from a few bytes) is refused before a buffer of that size is made, like a
// block cut short: the sections from it on are not read.
TEST_F(CharacterDataTest, OverstatedBlockSizesAreRefused) {
    CharacterFileWriter::Layout layout;
    const std::vector<uint8_t> full = MakeCharacter("over").Build(&layout);
    struct Case {
        const char* what;
        size_t sizeAt;  // the block's unpacked-size word
        bool profile, voices;
        int animations;
    };
    // In a profile or voice block the unpacked size is the first word, so it lies right at the end
    // of the section before. An animation has two other words ahead of it, hence the 8.
    const Case cases[] = {
        {"profile", layout.resourcesEnd, false, false, 0},
        {"voices", layout.profileEnd, true, false, 0},
        {"first animation", layout.voiceEnd + 8, true, true, 0},
        {"second animation", layout.animationEnds[0] + 8, true, true, 1},
    };
    for (const Case& c : cases) {
        for (bool huge : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (huge ? " 64 MiB" : " one byte more"));
            // A fresh copy for each run, so that the damage of one case does not carry over into
            // the next.
            std::vector<uint8_t> bytes = full;
            uint32_t stated = 0;
            std::memcpy(&stated, bytes.data() + c.sizeAt, 4);
            stated = huge ? static_cast<uint32_t>(lzss::kMaxUnpackedSize) : stated + 1;
            std::memcpy(bytes.data() + c.sizeAt, &stated, 4);
            CharacterData data;
            data.Parse(bytes.data(), bytes.size());
            // What comes before the damaged block must survive: with the second animation
            // overstated, profile, voices and the first animation are still there.
            EXPECT_EQ(std::string(data.Profile().displayName), c.profile ? "Name-over" : "");
            EXPECT_EQ(std::string(data.Voice(40).lines[3].text), c.voices ? "event 40" : "");
            EXPECT_EQ(data.AnimationCount(), c.animations);
        }
    }
}

// Frames [picture, picture] and [picture, picture, command].
CharacterFileWriter SteppingCharacter() {
    CharacterFileWriter w = MakeCharacter("step");
    // The animations from MakeCharacter are dropped so that the numbers 0 and 1 mean the two
    // below.
    w.animations.clear();
    w.animations.push_back({MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)})});
    w.animations.push_back(
        {MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)}), MakeCommandFrame(1)});
    // Default and idle both name the looping animation, so a fallback can be seen as movement in
    // CurrentFrame(1) while CurrentFrame(0) stays at 0.
    w.profile.defaultAnimation = 1;
    w.profile.idleAnimation = 1;
    return w;
}

TEST_F(CharacterDataTest, AnimationsHoldTheirLastPictureOrWrapAfterACommandFrame) {
    const auto bytes = SteppingCharacter().Build();
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    // The first call draws frame 0 and moves to 1. With no frame after it, later calls keep
    // drawing frame 1 and still return 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data.PlayAnimation(0, nullptr, 1.0f, nullptr), 0);
        EXPECT_EQ(data.CurrentFrame(0), 1);
    }
    EXPECT_EQ(data.PlayAnimation(1, nullptr, 1.0f, nullptr), 0);
    EXPECT_EQ(data.CurrentFrame(1), 1);
    // The second call draws frame 1 and then meets the command frame at 2, so the position goes
    // back to 0 and the return value 1 reports that the loop has ended.
    EXPECT_EQ(data.PlayAnimation(1, nullptr, 1.0f, nullptr), 1);
    EXPECT_EQ(data.CurrentFrame(1), 0);
    EXPECT_EQ(data.PlayAnimation(1, nullptr, 1.0f, nullptr), 0);
}

TEST_F(CharacterDataTest, NumbersOutsideTheAnimationsPlayTheDefault) {
    const auto bytes = SteppingCharacter().Build();
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    // The three calls share the position of animation 1, which moves 0 to 1, wraps to 0, and moves
    // to 1 again. That gives the results 0, 1, 0.
    EXPECT_EQ(data.PlayAnimation(99, nullptr, 1.0f, nullptr), 0);
    EXPECT_EQ(data.CurrentFrame(1), 1);
    EXPECT_EQ(data.PlayAnimation(-1, nullptr, 1.0f, nullptr), 1);
    EXPECT_EQ(data.CurrentFrame(1), 0);
    EXPECT_EQ(data.PlayAnimation(-7, nullptr, 1.0f, nullptr), 0);
    EXPECT_EQ(data.CurrentFrame(1), 1);
    // Shows that a bad number is replaced by the default, not clamped to animation 0.
    EXPECT_EQ(data.CurrentFrame(0), 0);

    // A default number that names no animation draws nothing.
    CharacterFileWriter w = SteppingCharacter();
    // The fallback number itself may be bad: 5 is past the two animations and the idle number is
    // negative, so both calls must give up without drawing.
    w.profile.defaultAnimation = 5;
    w.profile.idleAnimation = -3;
    const auto bad = w.Build();
    CharacterData none;
    none.Parse(bad.data(), bad.size());
    Dev()->ClearCalls();
    EXPECT_EQ(none.PlayAnimation(99, nullptr, 1.0f, nullptr), 0);
    EXPECT_EQ(none.PlayIdleAnimation(nullptr, 1.0f, nullptr), 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(CharacterDataTest, IdleAnimationKeepsItsPlaceInTheSharedFrame) {
    const auto bytes = SteppingCharacter().Build();
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    // The shared position goes from 0 to 1 here. The next call draws frame 1, reaches the command
    // frame, returns 1 and leaves the position at 3, the number of frames.
    EXPECT_EQ(data.PlayIdleAnimation(nullptr, 1.0f, nullptr), 0);
    EXPECT_EQ(data.SharedCurrentFrame(), 1);
    EXPECT_EQ(data.PlayIdleAnimation(nullptr, 1.0f, nullptr), 1);
    EXPECT_EQ(data.SharedCurrentFrame(), 3) << "past the end, not reset";
    EXPECT_EQ(data.CurrentFrame(1), 0) << "the per-animation position is not used";
    Dev()->ClearCalls();
    // Position 3 is outside the three frames, so this call begins again at frame 0, draws one quad
    // and ends at 1.
    EXPECT_EQ(data.PlayIdleAnimation(nullptr, 1.0f, nullptr), 0);
    EXPECT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(data.SharedCurrentFrame(), 1);
}

TEST_F(CharacterDataTest, FramesDrawOneUnitAboveCentreAndStopAtTheFirstEmptyLayer) {
    CharacterFileWriter w = MakeCharacter("draw");
    // The 3 is an x offset belonging to the resource entry itself and is added to the layer's
    // position.
    w.resources.AddImage("second_draw.png", SolidPng(20, 40), 3, 0);
    w.animations.clear();
    // Layer 3 names a valid picture on purpose: if empty layers were merely skipped, it would give
    // a third quad.
    FrameRecord frame = MakePictureFrame({MakeLayer(0, 0, 0, 80), MakeLayer(1, 10.7f, 0), MakeLayer(-1), MakeLayer(0)});
    w.animations.push_back({frame});
    w.profile.defaultAnimation = 0;
    const auto bytes = w.Build();
    CharacterData data;
    data.Parse(bytes.data(), bytes.size());
    Dev()->ClearCalls();
    data.PlayAnimation(0, nullptr, 0.5f, nullptr);
    auto quads = Drawn();
    ASSERT_EQ(quads.size(), 2u) << "the third layer is empty: the fourth is not drawn";
    // The first picture is 8 by 100 and centred on 400, 300. Its top is 300 - 50 - 1 = 249, its
    // bottom 349 and its left edge 400 - 4 = 396.
    EXPECT_NEAR(quads[0].minY, 249.0f, 0.51f);
    EXPECT_NEAR(quads[0].maxY, 349.0f, 0.51f);
    EXPECT_NEAR(quads[0].minX, 396.0f, 0.51f);
    // The layer's alpha word counts in hundredths and multiplies with the caller's alpha: 0.80 *
    // 0.5 = 0.40.
    EXPECT_EQ(quads[0].color >> 24, AlphaByte(0.40f)) << "alpha word 80 at alpha 0.5";
    // Entry offset 3 plus the truncated layer x 10.
    EXPECT_NEAR(quads[1].minX, 390.0f + 13.0f, 0.51f);
    // This picture is 20 by 40, so its top is 300 - 20 - 1 = 279.
    EXPECT_NEAR(quads[1].minY, 279.0f, 0.51f);

    // An offset and a scale.
    Dev()->ClearCalls();
    const platform::Vec2 offset{-100.9f, 20.0f};
    const platform::Vec2 scale{2.0f, 0.5f};
    // The single frame is held, so this draws the same picture again. The scale works about the
    // centre: width 16 puts the left edge at 392, and height 50 puts the top at 300 - 25 - 1 =
    // 274. The offset is added unscaled, with -100.9 truncated to -100.
    data.PlayAnimation(0, &offset, 1.0f, &scale);
    quads = Drawn();
    ASSERT_GE(quads.size(), 1u);
    EXPECT_NEAR(quads[0].minX, 392.0f - 100.0f, 0.51f);
    EXPECT_NEAR(quads[0].minY, 274.0f + 20.0f, 0.51f);
    EXPECT_NEAR(quads[0].maxY, 324.0f + 20.0f, 0.51f);
}

// ---- voice lines ----

struct LineSpec {
    const char* text;
    // Mode 0 is not taken on its own, 1 is taken in one draw of ten and 2 in five of ten. Modes 3
    // and 4 use no draw; with an empty text, 3 is still taken but 4 is passed over.
    int mode;
    int animation;
};

// Gives one event exactly these four lines. The holder owns the result, so the returned pointer is
// valid only as long as the holder keeps it.
CharacterData* VoiceCharacter(std::unique_ptr<CharacterData>& holder, int event, const LineSpec (&lines)[4]) {
    CharacterFileWriter w = MakeCharacter("voice");
    VoiceLineRecord& r = w.voices[event];
    // Clears what MakeCharacter put there, so the record holds nothing but the fields set below.
    r = VoiceLineRecord{};
    for (int i = 0; i < 4; ++i) {
        SetText(r.lines[i].text, 512, lines[i].text);
        r.lines[i].mode = lines[i].mode;
        r.animation[i] = lines[i].animation;
    }
    // These bytes are gone when the function returns, so the callers also depend on Parse keeping
    // its own copy of the voice lines.
    const auto bytes = w.Build();
    holder = std::make_unique<CharacterData>();
    holder->Parse(bytes.data(), bytes.size());
    return holder.get();
}

TEST_F(CharacterDataTest, VoiceLinePicksFollowTheModesAndTheGenerator) {
    struct Case {
        const char* what;
        int event;
        LineSpec lines[4];
        uint32_t seed;
        const char* text;  // expected
        int animation;
        int draws;  // random numbers used
    };
    const Case cases[] = {
        {"all never", 20, {{"a", 0, 1}, {"b", 0, 2}, {"c", 0, 3}, {"d", 0, 4}}, 1, "", -1, 0},
        {"riichi always answered", 5, {{"zero", 0, 7}, {"", 1, 1}, {"", 1, 2}, {"", 1, 3}}, 1, "zero", 7, 3},
        {"event 20 not always answered", 20, {{"zero", 0, 7}, {"", 1, 1}, {"", 1, 2}, {"", 1, 3}}, 1, "", -1, 3},
        {"always, empty text", 20, {{"x", 3, 1}, {"y", 0, 2}, {"", 3, 42}, {"", 4, 3}}, 1, "", 42, 0},
        {"unknown modes fall to the first text", 3, {{"", 9, 1}, {"one", 9, 2}, {"two", 9, 3}, {"", 9, 4}}, 1, "one",
         2, 0},
        {"event out of range", 41, {{"a", 3, 1}, {"b", 3, 2}, {"c", 3, 3}, {"d", 3, 4}}, 1, "", -1, 0},
        {"negative event", -1, {{"a", 3, 1}, {"b", 3, 2}, {"c", 3, 3}, {"d", 3, 4}}, 1, "", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CharacterData> holder;
        // An event outside 0 to 40 has no record to write to, so the lines go into record 0; the
        // pick must still return nothing from there.
        CharacterData* data = VoiceCharacter(holder, c.event < 0 || c.event > 40 ? 0 : c.event, c.lines);
        platform::Srand(c.seed);
        // A second generator with the same seed is advanced by the expected number of draws. Equal
        // states at the end prove that the pick used exactly that many, which a check of the text
        // alone would not.
        platform::Random reference(c.seed);
        for (int i = 0; i < c.draws; ++i) reference.Next();
        // Both outputs start with values no case expects, so an output left unwritten fails the
        // checks.
        int anim = 99;
        char text[512] = "before";
        data->PickVoiceLine(c.event, &anim, text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(anim, c.animation);
        EXPECT_EQ(platform::GlobalRandom().State(), reference.State());
    }
}

TEST_F(CharacterDataTest, ChanceLinesAgreeWithTheSeededGenerator) {
    std::unique_ptr<CharacterData> holder;
    CharacterData* data =
        VoiceCharacter(holder, 20, {{"fallback", 3, 10}, {"", 4, 11}, {"half", 2, 12}, {"rare", 1, 13}});
    int rare = 0, half = 0, fallback = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        platform::Srand(seed);
        platform::Random reference(seed);
        const int r1 = reference.Next();
        std::string expected;
        if (r1 % 10 < 1) {
            expected = "rare";
        } else {
            const int r2 = reference.Next();
            expected = r2 % 10 < 5 ? "half" : "fallback";
        }
        int anim = 0;
        char text[512] = {};
        data->PickVoiceLine(20, &anim, text);
        ASSERT_EQ(text, expected) << seed;
        rare += expected == "rare";
        half += expected == "half";
        fallback += expected == "fallback";
    }
    // Makes sure that the 300 seeds reach each of the three outcomes; otherwise the agreement
    // above could hold without testing one of them.
    EXPECT_GT(rare, 0);
    EXPECT_GT(half, 0);
    EXPECT_GT(fallback, 0);
}

TEST_F(CharacterDataTest, NothingTakenKeepsTheCallersBuffers) {
    std::unique_ptr<CharacterData> holder;
    // Unknown modes without a single text leave nothing to choose. This differs from four lines of
    // mode 0, where the pick does write an empty text and -1.
    CharacterData* data = VoiceCharacter(holder, 20, {{"", 5, 1}, {"", 6, 2}, {"", 7, 3}, {"", 8, 4}});
    int anim = 9;
    char text[512] = "keep";
    data->PickVoiceLine(20, &anim, text);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(anim, 9);
}

}  // namespace
