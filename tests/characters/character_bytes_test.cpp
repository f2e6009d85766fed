// Character files (current and old version) and the unlock blob written byte by byte at the
// offsets of their layouts.

#include <gtest/gtest.h>

#include <cstring>

#include "characters/character.h"
#include "characters/character_data.h"
#include "characters/character_registry.h"
#include "characters/characters_fixture.h"
#include "hand_bytes.h"

namespace {

class CharacterBytesTest : public ScratchFolderTest {
protected:
    static constexpr size_t kTable = 296;
    static constexpr size_t kBlobs = 73000;

    void SetUp() override {
        ScratchFolderTest::SetUp();
        GetPackedSoundHooks().loadFromMemory = [](const char* name, const uint8_t*, size_t size) {
            Loaded().push_back(std::string(name) + " " + std::to_string(size));
            return 1;
        };
        Loaded().clear();
    }
    // The sounds handed to the sound-effect player: "name size".
    static std::vector<std::string>& Loaded() {
        static std::vector<std::string> loaded;
        return loaded;
    }

    // Header, table and resources: entry 0 an 8x100 image with offset (3, -2), entry 1 of type 0
    // whose sizes must not be skipped, entry 2 a 10-byte sound. Returns where the profile starts.
    size_t Header(HandBytes& f, const char* magic, int32_t animations) {
        f.Text(0, std::string("hand ") + magic);
        f.I32(256, animations);
        f.Fill(260, 36, 0xEE);
        const std::vector<uint8_t> png = SolidPng(8, 100);
        const std::vector<uint8_t> image = LiteralLzss(png);
        const std::vector<uint8_t> sound = LiteralLzss(std::vector<uint8_t>(10, 0x42));
        f.I32(kTable, 1).Text(kTable + 4, "ce_face.png");
        f.U32(kTable + 268, static_cast<uint32_t>(png.size())).U32(kTable + 272, static_cast<uint32_t>(image.size()));
        f.I32(kTable + 276, 3).I32(kTable + 280, -2);
        f.I32(kTable + 284, 0).Text(kTable + 284 + 4, "ce_none.bin").U32(kTable + 284 + 268, 50).U32(kTable + 284 + 272, 50);
        f.I32(kTable + 568, 2).Text(kTable + 568 + 4, "ce_voice.wav");
        f.U32(kTable + 568 + 268, 10).U32(kTable + 568 + 272, static_cast<uint32_t>(sound.size()));
        f.Raw(kBlobs, image);
        f.Raw(kBlobs + image.size(), sound);
        return kBlobs + image.size() + sound.size();
    }
    // A block: unpacked size, packed size, the LZSS bytes. Returns the position after it.
    static size_t Block(HandBytes& f, size_t at, const std::vector<uint8_t>& data) {
        const std::vector<uint8_t> packed = LiteralLzss(data);
        f.U32(at, static_cast<uint32_t>(data.size())).U32(at + 4, static_cast<uint32_t>(packed.size()));
        f.Raw(at + 8, packed);
        return at + 8 + packed.size();
    }
    // An animation: 16-byte head (a word not read, frame count, unpacked size, packed size) and
    // the packed frames.
    static size_t AnimationBlock(HandBytes& f, size_t at, int32_t frames, const std::vector<uint8_t>& data) {
        const std::vector<uint8_t> packed = LiteralLzss(data);
        f.U32(at, 0x99999999u).I32(at + 4, frames);
        f.U32(at + 8, static_cast<uint32_t>(data.size())).U32(at + 12, static_cast<uint32_t>(packed.size()));
        f.Raw(at + 16, packed);
        return at + 16 + packed.size();
    }
    static void Layer(HandBytes& f, size_t at, int32_t index, float x, float y, int32_t alpha) {
        f.I32(at, index).F32(at + 4, x).F32(at + 8, y).I32(at + 12, 100).I32(at + 16, 100);
        f.I32(at + 20, 0x5A5A5A5A).I32(at + 24, 0).I32(at + 28, alpha);
    }
    // Voice record e, 2084 bytes: a word not read, four animation numbers, four lines of 512
    // bytes of text and a mode. Line 3 is set, with the event as its animation number.
    static void Voice(HandBytes& v, int e) {
        const size_t at = 2084 * static_cast<size_t>(e);
        v.I32(at, 0x77777777);
        v.I32(at + 4 + 12, e);
        v.Text(at + 20 + 516 * 3, "voice " + std::to_string(e));
        v.I32(at + 20 + 516 * 3 + 512, 3);
    }
    void CheckResources(const CharacterData& d) {
        EXPECT_EQ(d.Resources().Entry(0).type, 1);
        EXPECT_STREQ(d.Resources().Entry(0).name, "ce_face.png");
        EXPECT_EQ(d.Resources().Entry(0).offsetX, 3);
        EXPECT_EQ(d.Resources().Entry(0).offsetY, -2);
        EXPECT_EQ(d.Resources().RegisteredImages(), (std::vector<std::string>{"ce_face.png"}));
        EXPECT_EQ(d.Resources().RegisteredSounds(), (std::vector<std::string>{"ce_voice.wav"}));
        EXPECT_EQ(Loaded(), (std::vector<std::string>{"ce_voice.wav 10"}));
    }
    std::vector<SpriteVertex> DrawnQuad() {
        const auto draws = CallsOf(platform::GpuCallKind::DrawPrimitiveUP);
        const auto more = CallsOf(platform::GpuCallKind::DrawPrimitive);
        const auto& c = draws.empty() ? more : draws;
        if (c.size() != 1) return {};
        return Vertices(c[0]);
    }
};

TEST_F(CharacterBytesTest, CurrentVersion) {
    HandBytes f;
    size_t at = Header(f, kCharacterMagicCurrent, 2);
    HandBytes profile(2708);
    profile.Text(0, "Hand Name").Text(256, "handid").Text(512, "Hand Nick");
    for (int i = 0; i < 7; ++i) profile.Text(768 + 256 * i, "line " + std::to_string(i));
    profile.I32(2560, 0x5A5A5A5A).I32(2564, 1).I32(2568, 0).Fill(2572, 36, 0xEE);
    for (int i = 0; i < 25; ++i) profile.I32(2608 + 4 * i, 100 + i);
    at = Block(f, at, profile.Bytes());
    HandBytes voices(41 * 2084);
    Voice(voices, 0);
    Voice(voices, 40);
    at = Block(f, at, voices.Bytes());
    // Animation 0: one picture frame of the image at (5, 6), alpha word 80.
    HandBytes a0(1176);
    a0.I32(0, 1);
    Layer(a0, 4, 0, 5.0f, 6.0f, 80);
    for (int i = 1; i < 27; ++i) a0.I32(4 + 32 * i, -1);
    a0.Fill(868, 32, 0xEE);
    at = AnimationBlock(f, at, 1, a0.Bytes());
    // Animation 1: a picture, then a command frame.
    HandBytes a1(2 * 1176);
    a1.I32(0, 1);
    Layer(a1, 4, 0, 0, 0, 100);
    for (int i = 1; i < 27; ++i) a1.I32(4 + 32 * i, -1);
    a1.I32(1176, 0).I32(1176 + 900, 5).I32(1176 + 904, 11).Text(1176 + 920, "command");
    AnimationBlock(f, at, 2, a1.Bytes());

    CharacterData d;
    d.Parse(f.Data(), f.Size());
    EXPECT_TRUE(d.HasMagic());
    EXPECT_FALSE(d.IsOldVersion());
    CheckResources(d);
    const CharacterProfile& p = d.Profile();
    EXPECT_STREQ(p.displayName, "Hand Name");
    EXPECT_STREQ(p.idName, "handid");
    EXPECT_STREQ(p.nickname, "Hand Nick");
    EXPECT_STREQ(p.profileLines[6], "line 6");
    EXPECT_EQ(p.idleAnimation, 1);
    EXPECT_EQ(p.defaultAnimation, 0);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(p.params[i], 100 + i) << i;
    EXPECT_EQ(d.Voice(40).animation[3], 40);
    EXPECT_STREQ(d.Voice(40).lines[3].text, "voice 40");
    EXPECT_EQ(d.Voice(40).lines[3].mode, 3);
    EXPECT_EQ(d.Voice(1).lines[3].mode, 0);
    ASSERT_EQ(d.AnimationCount(), 2);
    ASSERT_EQ(d.Frames(0)->size(), 1u);
    ASSERT_EQ(d.Frames(1)->size(), 2u);
    EXPECT_EQ((*d.Frames(1))[1].command.type, 5);
    EXPECT_EQ((*d.Frames(1))[1].command.p1, 11);
    EXPECT_STREQ((*d.Frames(1))[1].command.text, "command");
    // The 8x100 image: left 400 - 4 + 3 + 5, top (300 - 50) - 1 - 2 + 6, at 80 percent.
    Dev()->ClearCalls();
    d.PlayAnimation(0, nullptr, 1.0f, nullptr);
    const std::vector<SpriteVertex> v = DrawnQuad();
    ASSERT_EQ(v.size(), 4u);
    float minX = v[0].x, minY = v[0].y;
    for (const SpriteVertex& q : v) minX = std::min(minX, q.x), minY = std::min(minY, q.y);
    EXPECT_NEAR(minX, 404.0f, 0.51f);
    EXPECT_NEAR(minY, 253.0f, 0.51f);
    EXPECT_EQ(v[0].diffuse >> 24, 204u);
    // Frames [picture, command] wrap at the end.
    EXPECT_EQ(d.PlayAnimation(1, nullptr, 1.0f, nullptr), 1);
}

TEST_F(CharacterBytesTest, OldVersion) {
    HandBytes f;
    size_t at = Header(f, kCharacterMagicOld, 1);
    // The old profile: names at 0 and 256, params 0-2 at 768, idle and default at 780 and 784;
    // the bytes where the current version keeps the nickname and lines hold text that is not read.
    HandBytes profile(788);
    profile.Text(0, "Old Name").Text(256, "oldid").Text(512, "not a nickname");
    profile.I32(768, 7).I32(772, 8).I32(776, 9).I32(780, 0).I32(784, 0);
    at = Block(f, at, profile.Bytes());
    HandBytes voices(30 * 2084);
    Voice(voices, 29);
    at = Block(f, at, voices.Bytes());
    // One 696-byte frame: eleven layers from byte 4 (the last at 324), unread bytes 356-419, the
    // command at 420; alpha words are taken whole.
    HandBytes a0(696);
    a0.I32(0, 1);
    for (int i = 0; i < 10; ++i) a0.I32(4 + 32 * i, -1);
    Layer(a0, 4, 0, 0, 0, 150);
    Layer(a0, 4 + 32 * 10, 0, 0, 0, 60);
    a0.Fill(356, 64, 0x01);
    a0.I32(420, 6).Text(440, "old command");
    AnimationBlock(f, at, 1, a0.Bytes());

    CharacterData d;
    d.Parse(f.Data(), f.Size());
    EXPECT_TRUE(d.IsOldVersion());
    CheckResources(d);
    const CharacterProfile& p = d.Profile();
    EXPECT_STREQ(p.displayName, "Old Name");
    EXPECT_STREQ(p.idName, "oldid");
    EXPECT_STREQ(p.nickname, "");
    EXPECT_STREQ(p.profileLines[0], "");
    EXPECT_EQ(p.params[0], 7);
    EXPECT_EQ(p.params[1], 8);
    EXPECT_EQ(p.params[2], 9);
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(p.params[i], 2) << i;
    for (int i = 7; i <= 16; ++i) EXPECT_EQ(p.params[i], 0) << i;
    EXPECT_STREQ(d.Voice(29).lines[3].text, "voice 29");
    EXPECT_EQ(d.Voice(30).lines[3].mode, 0);
    ASSERT_EQ(d.AnimationCount(), 1);
    const FrameRecord& r = (*d.Frames(0))[0];
    EXPECT_EQ(r.layers[0].alphaWord, 150);
    EXPECT_EQ(r.layers[10].resourceIndex, 0);
    EXPECT_EQ(r.layers[10].alphaWord, 60);
    for (int i = 11; i < 27; ++i) EXPECT_LT(r.layers[i].resourceIndex, 0) << i;
    EXPECT_EQ(r.command.type, 6);
    EXPECT_STREQ(r.command.text, "old command");
}

// The blob: header size 44, count, 36 zero bytes, a 268-byte entry per character (key length,
// key, list size), the lists, 256 zero bytes. A key not installed skips its own records.
TEST_F(CharacterBytesTest, UnlockBlob) {
    for (const char* folder : {"A", "B"}) {
        WriteCharacter(folder, MakeCharacter(folder));
        WriteFile(folder, "p1.pg8", MakePicture(0, "first", std::string(folder) + "_1.png"));
        WriteFile(folder, "p2.pg8", MakePicture(2, "second", std::string(folder) + "_2.png"));
    }
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    ASSERT_EQ(registry->ScanFolders(), 2);
    Character* a = registry->Characters().at("A:A").get();
    Character* b = registry->Characters().at("B:B").get();
    auto entry = [](Character* c, const std::string& name) -> const GalleryEntry& {
        for (const auto& [k, e] : c->Gallery())
            if (e.fileName == name) return e;
        throw std::runtime_error("no entry " + name);
    };
    // Records: int32 kind + 1, the name with its NUL, uint32 file size.
    auto records = [](std::initializer_list<const GalleryEntry*> entries) {
        HandBytes r;
        for (const GalleryEntry* e : entries) {
            const size_t at = r.Size();
            r.I32(at, e->kindPlusOne).Text(at + 4, e->fileName).U32(at + 4 + e->fileName.size() + 1, e->fileSize);
        }
        return r.Bytes();
    };
    const std::vector<uint8_t> listA = records({&entry(a, "p2.pg8")});
    const std::vector<uint8_t> listGone = records({&entry(a, "p1.pg8"), &entry(a, "p2.pg8")});
    const std::vector<uint8_t> listB = records({&entry(b, "p1.pg8"), &entry(b, "p2.pg8")});
    auto blob = [](const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lists) {
        HandBytes blob;
        blob.U32(0, 44).U32(4, static_cast<uint32_t>(lists.size())).Fill(8, 36, 0);
        size_t data = 44 + 268 * lists.size();
        for (size_t i = 0; i < lists.size(); ++i) {
            const size_t at = 44 + 268 * i;
            blob.U32(at, static_cast<uint32_t>(lists[i].first.size())).Fill(at + 4, 260, 0).Text(at + 4, lists[i].first);
            blob.U32(at + 264, static_cast<uint32_t>(lists[i].second.size()));
            blob.Raw(data, lists[i].second);
            data += lists[i].second.size();
        }
        blob.Fill(data, 256, 0);
        return blob.Bytes();
    };
    const std::vector<uint8_t> loaded = blob({{"A:A", listA}, {"Gone:x", listGone}, {"B:B", listB}});
    registry->LoadUnlocks(loaded.data(), loaded.size());
    EXPECT_EQ(a->Unlocks(), (std::vector<UnlockRecord>{{entry(a, "p2.pg8").kindPlusOne, "p2.pg8", entry(a, "p2.pg8").fileSize}}));
    ASSERT_EQ(b->Unlocks().size(), 2u);
    EXPECT_EQ(b->Unlocks()[0].fileName, "p1.pg8");
    EXPECT_EQ(b->Unlocks()[1].kindPlusOne, 3);
    // Saved, the blob holds the installed characters in key order, byte for byte.
    EXPECT_EQ(registry->SaveUnlocks(), blob({{"A:A", listA}, {"B:B", listB}}));
    // An empty blob is 300 bytes of which only the first 8 are not zero.
    registry->ClearUnlocks();
    CharacterRegistry::DestroyInstance();
    std::filesystem::remove_all(platform::JoinPath(dir_, "A"));
    std::filesystem::remove_all(platform::JoinPath(dir_, "B"));
    ASSERT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), 0);
    EXPECT_EQ(CharacterRegistry::GetInstance()->SaveUnlocks(), blob({}));
    EXPECT_EQ(blob({}).size(), 300u);
}

}  // namespace
