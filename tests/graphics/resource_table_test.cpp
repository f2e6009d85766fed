/*
 * Builds resource tables and frame records in memory, reads them back and checks what gets
 * registered, above all when sizes in the data are wrong. A table goes through Read, which takes
 * in the entries, then Unpack, which walks the packed blobs behind them and hands images to the
 * texture manager and sounds to the sound hooks, and finally Release, which gives back what was
 * registered. The frame record tests cover the conversion of old frames and reads that run past
 * the end of the data.
 */
#include "graphics/resource_table.h"

#include <cstring>
#include <thread>

#include "animation_fixture.h"
#include "graphics/frame_record.h"
#include "graphics/resource_table_writer.h"
#include "platform/threads.h"
#include "resources/lzss_decoder.h"

namespace {

using ResourceTableTest = AnimationTest;

// Filler bytes without a sound header: these tests check only the name and size that reach the
// loader, not the content.
std::vector<uint8_t> Wave(size_t n) { return std::vector<uint8_t>(n, 0x7F); }

TEST_F(ResourceTableTest, UnpacksImagesAndSoundsInTableOrderAndSkipsOtherTypes) {
    // Slots 3 and 4 stay empty and slot 1 has a type that is neither image (1) nor sound (2).
    // Neither kind of gap may shift the position of the blobs that follow.
    ResourceTableWriter w;
    ASSERT_TRUE(w.Set(0, 1, "pics\\first.png", Png(8, 4)));
    ASSERT_TRUE(w.Set(1, 3, "ignored.png", Png(2, 2)));  // no blob, nothing registered
    ASSERT_TRUE(w.Set(2, 2, "voice.wav", Wave(300)));
    ASSERT_TRUE(w.Set(5, 1, "second.png", Png(16, 2)));
    std::vector<uint8_t> file = w.Build();
    const size_t blobsEnd = file.size();
    file.insert(file.end(), {0xAA, 0xBB});  // what follows the blobs

    ResourceTable t;
    ASSERT_TRUE(t.Read(file.data(), file.size(), 0));
    // The result is the position just after the last blob, not the end of the file, so a caller
    // can go on reading there. The two extra bytes make the positions differ.
    auto end = t.Unpack(file.data(), file.size(), ResourceTable::kSize);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, blobsEnd);
    EXPECT_EQ(t.RegisteredImages(), (std::vector<std::string>{"first.png", "second.png"}));
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"load voice.wav 300"}));

    // A reference to the live map, so the checks after Release see the entries disappear.
    const auto& entries = TextureManager::GetInstance()->Entries();
    ASSERT_TRUE(entries.count("first.png"));
    EXPECT_EQ(entries.at("first.png").level, 2);
    EXPECT_EQ(entries.at("second.png").imageWidth, 16);
    EXPECT_FALSE(entries.count("ignored.png"));
    // Looked up with its folder, the image is found under its bare name.
    EXPECT_TRUE(TextureManager::GetInstance()->Get("pics\\first.png"));

    t.Release();
    EXPECT_FALSE(entries.count("first.png"));
    EXPECT_FALSE(entries.count("second.png"));
    EXPECT_EQ(SoundLog().back(), "release voice.wav");
    // Release also clears the table itself, which is why a second Release has nothing left to
    // return.
    EXPECT_EQ(t.Entry(0).type, 0);
}

TEST_F(ResourceTableTest, EmptyTableHoldsNoBlobs) {
    std::vector<uint8_t> file = ResourceTableWriter().Build();
    ResourceTable t;
    ASSERT_TRUE(t.Read(file.data(), file.size(), 0));
    // With no blobs to walk, the end is the start position that was passed in.
    EXPECT_EQ(t.Unpack(file.data(), file.size(), ResourceTable::kSize), ResourceTable::kSize);
    EXPECT_TRUE(t.RegisteredImages().empty());
}

TEST_F(ResourceTableTest, PackedSizesPastTheFileRegisterNothing) {
    ResourceTableWriter w;
    w.AddImage("a.png", Png(4, 4));
    w.AddSound("b.wav", Wave(64));
    std::vector<uint8_t> file = w.Build();
    file.pop_back();  // the last blob runs short
    ResourceTable t;
    ASSERT_TRUE(t.Read(file.data(), file.size(), 0));
    // All or nothing: the blob of a.png is complete, yet it must not stay registered when a later
    // one runs past the end.
    EXPECT_FALSE(t.Unpack(file.data(), file.size(), ResourceTable::kSize));
    EXPECT_TRUE(TextureManager::GetInstance()->Entries().count("a.png") == 0);
    EXPECT_TRUE(SoundLog().empty());

    // A packed size near 4 GiB does not wrap the position round.
    std::vector<uint8_t> huge = w.Build();
    // In 32-bit arithmetic, adding 0xFFFFFFF0 is the same as stepping back 16 bytes, which would
    // land inside the file again and pass a careless bounds check. Offset 272 is the packed size
    // in the first entry.
    uint32_t big = 0xFFFFFFF0u;
    std::memcpy(huge.data() + 272, &big, 4);
    ASSERT_TRUE(t.Read(huge.data(), huge.size(), 0));
    EXPECT_FALSE(t.Unpack(huge.data(), huge.size(), ResourceTable::kSize));
}

// An entry whose stated unpacked size its blob cannot fill (one byte more than it yields, or
// 64 MiB from a few bytes) is absent; the entries after it are read in place.
TEST_F(ResourceTableTest, OverstatedUnpackedSizesRegisterNothing) {
    const uint32_t overstated[] = {1, static_cast<uint32_t>(lzss::kMaxUnpackedSize)};
    for (uint32_t extra : overstated) {
        SCOPED_TRACE(extra);
        SoundLog().clear();
        ResourceTableWriter w;
        const auto png = Png(4, 4);
        w.AddImage("claims.png", png);
        w.AddSound("claims.wav", Wave(64));
        w.AddImage("after.png", Png(2, 2));
        std::vector<uint8_t> file = w.Build();
        for (size_t entry : {size_t{0}, size_t{1}}) {
            // The unpacked size is at offset 268 of each entry, just before the packed size. The
            // latter stays correct here, so the walk still knows where the next blob starts.
            const size_t at = entry * ResourceTableEntry::kSize + 268;
            uint32_t stated = 0;
            std::memcpy(&stated, file.data() + at, 4);
            // The large value replaces the size instead of being added, as the sum would go past
            // kMaxUnpackedSize.
            stated = extra == lzss::kMaxUnpackedSize ? extra : stated + extra;
            std::memcpy(file.data() + at, &stated, 4);
        }
        ResourceTable t;
        ASSERT_TRUE(t.Read(file.data(), file.size(), 0));
        // A bad unpacked size costs only its own entry, while a bad packed size fails the whole
        // table: here Unpack reaches the end of the file.
        ASSERT_EQ(t.Unpack(file.data(), file.size(), ResourceTable::kSize), file.size());
        EXPECT_EQ(t.RegisteredImages(), (std::vector<std::string>{"after.png"}));
        EXPECT_TRUE(SoundLog().empty());
        EXPECT_FALSE(TextureManager::GetInstance()->Entries().count("claims.png"));
        t.Release();
    }
}

// Blobs are unpacked without the resource lock: the sounds reach their player with the lock free
// (seen from another thread), and the pictures are registered.
TEST_F(ResourceTableTest, UnpacksWithoutHoldingTheResourceLock) {
    // The loader below captures nothing, so it counts in a static. The initialiser runs only once
    // per process, hence the separate reset for repeated runs.
    static int s_loadsUnderTheLock = 0;
    s_loadsUnderTheLock = 0;
    // Takes the place of the previous loader, so the sounds are checked through RegisteredSounds
    // instead of the log.
    GetPackedSoundHooks().loadFromMemory = [](const char*, const uint8_t*, size_t) {
        if (!ResourceLockIsFree()) ++s_loadsUnderTheLock;
        return 1;
    };
    ResourceTableWriter w;
    w.AddImage("before.png", Png(4, 4));
    w.AddSound("one.wav", Wave(64));
    w.AddSound("two.wav", Wave(32));
    std::vector<uint8_t> file = w.Build();
    ResourceTable t;
    ASSERT_TRUE(t.Read(file.data(), file.size(), 0));
    ASSERT_TRUE(t.Unpack(file.data(), file.size(), ResourceTable::kSize));
    EXPECT_EQ(s_loadsUnderTheLock, 0);
    EXPECT_EQ(t.RegisteredSounds().size(), 2u);
    EXPECT_EQ(t.RegisteredImages(), (std::vector<std::string>{"before.png"}));
    EXPECT_EQ(TextureManager::GetInstance()->Entries().at("before.png").imageWidth, 4);
}

TEST_F(ResourceTableTest, ReleaseReturnsOnlyTheReferencesItTook) {
    // Another holder has the same name already: the table adds one reference and returns one.
    auto png = Png(4, 4);
    TextureManager::GetInstance()->LoadFromMemory("shared.png", png.data(), png.size(), 2);
    ResourceTableWriter w;
    w.AddImage("shared.png", png);
    w.AddImage("huge.png", {});  // an empty image: nothing to register
    std::vector<uint8_t> file = w.Build();
    ResourceTable t;
    ASSERT_TRUE(t.Read(file.data(), file.size(), 0));
    ASSERT_TRUE(t.Unpack(file.data(), file.size(), ResourceTable::kSize));
    // One reference from the direct load and one from the table. The first Release brings the
    // count to 1, and the second must leave it there, or the other holder would lose its texture.
    EXPECT_EQ(RefCount("shared.png"), 2);
    t.Release();
    t.Release();
    EXPECT_EQ(RefCount("shared.png"), 1);
}

TEST(FrameRecordTest, OldFramesConvertWithEmptySpareLayersAndMaskedAlpha) {
    // For .pg8 frames, alpha within 0..100 is kept and anything else is ANDed with 100 (64 + 32 +
    // 4): 150 is 128 + 16 + 4 + 2 and leaves 4, while 0x80000050 leaves 64. The mask is not
    // applied to values in range, as 50 would then become 32. Character frames keep the word
    // unchanged.
    struct Case {
        int32_t alpha;
        int32_t pg8;        // after conversion of a .pg8 frame
    } cases[] = {{255, 100}, {101, 100}, {50, 50}, {150, 4}, {100, 100}, {0, 0},
                 {static_cast<int32_t>(0x80000050u), 64}, {-1, 100}};
    for (const Case& c : cases) {
        FrameRecord f = MakePictureFrame({MakeLayer(3, 1.5f, -2.0f, c.alpha), MakeLayer(7)});
        // Fills the remaining layers with real indices and alpha, so a layer that should come out
        // empty cannot pass by having been empty before.
        for (int i = 2; i < FrameRecord::kLayerCount; ++i) f.layers[i] = MakeLayer(i, 0, 0, c.alpha);
        f.command = MakeCommandFrame(6, 1, 40, "text").command;
        for (FrameFileKind kind : {FrameFileKind::Pg8, FrameFileKind::Character}) {
            SCOPED_TRACE(testing::Message() << c.alpha << (kind == FrameFileKind::Pg8 ? " pg8" : " character"));
            std::vector<uint8_t> old;
            AppendOldFrame(old, f, kind);
            // ConvertOldFrame gets a bare pointer without a length, so the buffer must hold a full
            // old frame.
            ASSERT_EQ(old.size(), FrameRecord::kOldSize);
            FrameRecord r = ConvertOldFrame(old.data(), kind);
            // An old .pg8 frame carries 12 layers and an old character frame 11. The last carried
            // layer must keep its own index, and those from there on read as empty, with index -1.
            const int carried = kind == FrameFileKind::Pg8 ? 12 : 11;
            EXPECT_EQ(r.kind, 1);
            EXPECT_EQ(r.layers[0].resourceIndex, 3);
            EXPECT_EQ(r.layers[0].x, 1.5f);
            EXPECT_EQ(r.layers[0].alphaWord, kind == FrameFileKind::Pg8 ? c.pg8 : c.alpha);
            EXPECT_EQ(r.layers[carried - 1].resourceIndex, carried - 1);
            for (int i = carried; i < FrameRecord::kLayerCount; ++i) {
                EXPECT_EQ(r.layers[i].resourceIndex, -1) << i;
                EXPECT_EQ(r.layers[i].alphaWord, 0) << i;
            }
            EXPECT_EQ(r.command.type, 6);
            EXPECT_EQ(r.command.p4, 40);
            EXPECT_STREQ(r.command.text, "text");
        }
    }
}

TEST(FrameRecordTest, FramesThatRunShortAreAbsent) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3; ++i) AppendFrame(bytes, MakePictureFrame({MakeLayer(i)}));
    std::vector<FrameRecord> frames;
    EXPECT_TRUE(ReadFrames(bytes.data(), bytes.size(), 0, 3, false, FrameFileKind::Pg8, &frames));
    EXPECT_EQ(frames.size(), 3u);
    // One missing byte fails the whole read and empties the vector, so the three frames of the
    // successful read do not linger.
    EXPECT_FALSE(ReadFrames(bytes.data(), bytes.size() - 1, 0, 3, false, FrameFileKind::Pg8, &frames));
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(ReadFrames(bytes.data(), bytes.size(), 0, -1, false, FrameFileKind::Pg8, &frames));
    // Multiplied by the frame size, this count overflows 32 bits, so the length check must not be
    // done in that width.
    EXPECT_FALSE(ReadFrames(bytes.data(), bytes.size(), 0, 0x7FFFFFFF, true, FrameFileKind::Pg8, &frames));
    // A full command text keeps a NUL in its last byte.
    std::memset(bytes.data() + 900 + 20, 'x', 256);
    ASSERT_TRUE(ReadFrames(bytes.data(), bytes.size(), 0, 1, false, FrameFileKind::Pg8, &frames));
    EXPECT_EQ(std::strlen(frames[0].command.text), 255u);
}

}  // namespace
