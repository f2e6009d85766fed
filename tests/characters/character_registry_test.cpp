// Character folders, galleries, unlock lists, the registry and its blob, and name macros.

#include <gtest/gtest.h>

#include <cstring>

#include "characters/character.h"
#include "characters/character_registry.h"
#include "characters/characters_fixture.h"
#include "graphics/pg8_animation.h"
#include "platform/text_encoding.h"

namespace {

// Writes character folders into a scratch directory, lets the registry scan them, and checks
// galleries, unlock lists, the saved blob and name macros. ScanFolders has to run first, since it
// assigns the ids, counting up from 0 in folder order, that the other registry calls take. The
// registry is a singleton, so a test that needs a restart destroys it and scans again, and
// pointers and ids from before must not be used after that. Pictures are read by header during the
// scan and loaded in full only while viewed, which the tests follow through the texture manager's
// entries.
class CharacterRegistryTest : public ScratchFolderTest {
protected:
    CharacterRegistry* Registry() { return CharacterRegistry::GetInstance(); }
    // Registry keys have the form "folder:idName". The colon is part of the prefix searched for,
    // so folder "A" does not match one called "AB". Gives null when the folder was not registered.
    Character* ByFolder(const std::string& folder) {
        for (const auto& [key, c] : Registry()->Characters())
            if (key.rfind(folder + ":", 0) == 0) return c.get();
        return nullptr;
    }
    // One character folder with pictures of the given kinds, named in listing order.
    void GalleryFolder(const std::string& folder, const std::vector<std::pair<std::string, int>>& pictures) {
        // Each picture gets a texture name that starts with its folder, such as "g_a.pg8.png", so
        // that equal file names in two folders do not share one texture entry.
        WriteCharacter(folder, MakeCharacter(folder));
        for (const auto& [name, kind] : pictures)
            WriteFile(folder, name, MakePicture(kind, "title " + name, folder + "_" + name + ".png"));
    }
    bool TextureHeld(const std::string& key) { return TextureManager::GetInstance()->Entries().count(key) != 0; }
};

TEST_F(CharacterRegistryTest, GalleryIsOrderedByKindThenByListing) {
    GalleryFolder("g", {{"a.pg8", 2}, {"b.pg8", 0}, {"c.pg8", 2}});
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    Character* c = ByFolder("g");
    ASSERT_NE(c, nullptr);
    // A key holds the kind plus one in its upper 16 bits and the place among pictures of that kind
    // in the lower ones. Kind 0 gives 0x10000, and the two pictures of kind 2 give 0x30000 and
    // 0x30001. The ordinals passed in count from 1 across the sorted keys, so 0 and 4 have no key
    // here.
    EXPECT_EQ(c->GetGalleryKey(1), 0x10000);
    EXPECT_EQ(c->GetGalleryKey(2), 0x30000);
    EXPECT_EQ(c->GetGalleryKey(3), 0x30001);
    EXPECT_EQ(c->GetGalleryKey(0), Character::kNoKey);
    EXPECT_EQ(c->GetGalleryKey(4), Character::kNoKey);
    EXPECT_EQ(c->Gallery().at(0x10000).fileName, "b.pg8");
    EXPECT_EQ(c->Gallery().at(0x30001).title, "title c.pg8");
    EXPECT_EQ(c->Gallery().at(0x30001).caption, "caption of title c.pg8");
    EXPECT_EQ(c->Gallery().at(0x30001).kindPlusOne, 3);
    EXPECT_EQ(c->Gallery().at(0x30001).fileSize,
              static_cast<uint32_t>(platform::FileSize(platform::JoinPath(dir_, "g/c.pg8"))));
    EXPECT_EQ(Registry()->GetGalleryCount(c->id), 3);

    // One slot of 256 bytes per picture, in key order; the third title therefore starts at byte
    // 512.
    char titles[3 * 256] = {};
    Registry()->ListGalleryTitles(c->id, titles);
    // Two backslashes are appended to the title in each slot.
    EXPECT_STREQ(titles, "title b.pg8\\\\");
    EXPECT_STREQ(titles + 512, "title c.pg8\\\\");
}

TEST_F(CharacterRegistryTest, PicturesThatCannotBeIndexedAreLeftOut) {
    // The kind plus one must fit the upper half of a positive 32-bit key. 32767 would become
    // 0x8000 and set the sign bit, and -1 would become 0, so both are left out. 32766 gives 0x7FFF
    // and is the highest kind kept.
    GalleryFolder("g", {{"kind_high.pg8", 32767}, {"kind_low.pg8", -1}, {"kind_top.pg8", 32766}, {"ok.pg8", 0}});
    std::vector<uint8_t> bad = MakePicture(0, "bad", "g_bad.png");
    // Overwrites the start of the magic in otherwise complete data, so that the magic alone is the
    // reason to refuse the picture.
    std::memcpy(bad.data(), "ZRV-PG89999", 11);
    WriteFile("g", "bad_magic.pg8", bad);
    WriteFile("g", "short.pg8", std::vector<uint8_t>(bad.begin(), bad.begin() + 700));
    // A second character file in the folder is ignored; the first listed is used.
    WriteCharacter("g", MakeCharacter("second"), "z.ce8");
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    Character* c = ByFolder("g");
    ASSERT_NE(c, nullptr);
    // The id name comes from c.ce8, which is listed before z.ce8.
    EXPECT_STREQ(c->GetIdName(), "g");
    EXPECT_EQ(c->DataPath(), platform::JoinPath(dir_, "g/c.ce8"));
    ASSERT_EQ(c->GetGalleryCount(), 2);
    EXPECT_EQ(c->GetGalleryKey(1), 0x10000);
    EXPECT_EQ(c->GetGalleryKey(2), 0x7FFF0000);
}

TEST_F(CharacterRegistryTest, GalleryHoldsAtMost256Pictures) {
    WriteCharacter("big", MakeCharacter("big"));
    // The scan reads only the header, so header-long files are enough.
    std::vector<uint8_t> header = MakePicture(1, "t", "big.png");
    header.resize(Pg8Animation::kTableOffset);
    // Four files more than the gallery can hold.
    for (int i = 0; i < 260; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "p%03d.pg8", i);
        WriteFile("big", name, header);
    }
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    EXPECT_EQ(Registry()->GetGalleryCount(0), Character::kMaxGalleryItems);
    // Eight spare entries let the test see a flag written past the last picture instead of
    // corrupting memory.
    std::vector<int> flags(Character::kMaxGalleryItems + 8, 0);
    // Ordinal 256 is the last valid one, which corresponds to index 255 in the flags.
    Registry()->UnlockGalleryItem(0, 256);
    Registry()->GetUnlockedFlags(0, flags.data());
    EXPECT_EQ(flags[255], 1);
    EXPECT_EQ(flags[256], 0);
}

TEST_F(CharacterRegistryTest, UnlockStatusFollowsTheLastUnlock) {
    GalleryFolder("g", {{"a.pg8", 0}, {"b.pg8", 0}, {"c.pg8", 0}});
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    // The list starts as zeros, so an entry the registry does not write reads as 0.
    auto status = [&] {
        std::vector<int> s(3, 0);
        Registry()->GetGalleryStatus(0, s.data());
        return s;
    };
    auto unlocked = [&] {
        std::vector<int> s(3, 0);
        Registry()->GetUnlockedFlags(0, s.data());
        return s;
    };
    // The status is not the same as being unlocked: with an empty list the first picture already
    // reads 1, although its unlocked flag is 0.
    EXPECT_EQ(status(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(unlocked(), (std::vector<int>{0, 0, 0}));
    Registry()->UnlockGalleryItem(0, 1);
    Registry()->UnlockGalleryItem(0, 3);
    // The 2 marks the picture unlocked last. Picture 2 reads 1 here although it is still locked,
    // as the flags below show.
    EXPECT_EQ(status(), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(unlocked(), (std::vector<int>{1, 0, 1}));
    // Unlocking a picture again is not ignored: it adds another record, and that is what moves the
    // 2 back to picture 1.
    Registry()->UnlockGalleryItem(0, 1);
    EXPECT_EQ(status(), (std::vector<int>{2, 1, 1}));
    // Missing ordinals do nothing.
    Registry()->UnlockGalleryItem(0, 0);
    Registry()->UnlockGalleryItem(0, 4);
    // Three successful calls gave three records, and the two with missing ordinals added none.
    EXPECT_EQ(ByFolder("g")->Unlocks().size(), 3u);
    // The same picture twice gives two equal records, both serialised.
    const auto& u = ByFolder("g")->Unlocks();
    EXPECT_EQ(u[0], u[2]);
    // A record is 4 bytes of kind, the name, its NUL and 4 bytes of size. "a.pg8" has 5 letters,
    // so each record takes 5 + 9 = 14 bytes and the list 42.
    EXPECT_EQ(ByFolder("g")->SerializeUnlocks().size(), 3u * (5 + 9));
}

TEST_F(CharacterRegistryTest, UnlockRecordsMatchOnKindNameAndSize) {
    GalleryFolder("g", {{"a.pg8", 0}});
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    Character* c = ByFolder("g");
    const GalleryEntry& e = c->Gallery().begin()->second;
    // Each record differs from the real picture in one respect: the kind, the case of the name,
    // the size, or a NUL added to the name.
    std::vector<UnlockRecord> records = {
        {e.kindPlusOne + 1, e.fileName, e.fileSize},
        {e.kindPlusOne, "A.pg8", e.fileSize},
        {e.kindPlusOne, e.fileName, e.fileSize + 1},
        {e.kindPlusOne, e.fileName + std::string(1, '\0'), e.fileSize},
    };
    for (const UnlockRecord& r : records) {
        // Removes the record of the previous round, so that the flag depends on the current one
        // alone.
        c->ClearUnlocks();
        std::vector<uint8_t> bytes;
        // Writes the number low byte first, the order used in the serialised list.
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(static_cast<uint32_t>(r.kindPlusOne));
        // For the last record the name already ends in a NUL, so the reader stops there and takes
        // the second NUL as the low byte of the size. The size it sees is shifted up by eight bits
        // and does not match.
        bytes.insert(bytes.end(), r.fileName.begin(), r.fileName.end());
        bytes.push_back(0);
        put(r.fileSize);
        c->LoadUnlocks(bytes.data(), bytes.size());
        int flag = 0;
        // The gallery has one picture, so a single int is all the room this call needs.
        c->GetUnlockedFlags(&flag);
        EXPECT_EQ(flag, 0) << r.fileName;
    }
}

TEST_F(CharacterRegistryTest, SerialisedUnlockListsRoundTripAndStopAtAnIncompleteRecord) {
    // A Character with no folder and no data is enough, because the list is only stored here and
    // not compared with a gallery.
    Character c;
    std::vector<uint8_t> bytes;
    auto record = [&](int32_t kind, const std::string& name, uint32_t size) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(kind) >> (8 * i)));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
    };
    record(1, "abcde", 100);
    record(3, "abcdefg", 0xFFFFFFFF);
    // 4 + 5 + 1 + 4 = 14 bytes for the first record and 4 + 7 + 1 + 4 = 16 for the second. The
    // size 0xFFFFFFFF in the latter must come back unchanged.
    ASSERT_EQ(bytes.size(), 30u);
    const std::vector<uint8_t> whole = bytes;
    c.LoadUnlocks(whole.data(), whole.size());
    EXPECT_EQ(c.SerializeUnlocks(), whole);

    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
    };
    // The tails end after the kind, inside the name and one byte short of the size, so each part
    // of a record is cut once.
    const Case cases[] = {
        {"kind only", {1, 0, 0, 0}},
        {"name without its NUL", {1, 0, 0, 0, 'x', 'y', 'z', 'w', 'v', 'u'}},
        {"size cut", {1, 0, 0, 0, 'x', 0, 5, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Character d;
        std::vector<uint8_t> damaged = whole;
        damaged.insert(damaged.end(), k.tail.begin(), k.tail.end());
        d.LoadUnlocks(damaged.data(), damaged.size());
        // The two complete records are kept and nothing of the damaged one is added.
        EXPECT_EQ(d.SerializeUnlocks(), whole);
    }
    Character empty;
    // The pointer is valid but the length is 0, so nothing may be read.
    empty.LoadUnlocks(whole.data(), 0);
    EXPECT_TRUE(empty.SerializeUnlocks().empty());
}

TEST_F(CharacterRegistryTest, FoldersAreRegisteredInSortedOrder) {
    // Written as B, A, C so that the expected ids can only come from sorting and not from the
    // order of creation.
    WriteCharacter("B", MakeCharacter("b"));
    WriteCharacter("A", MakeCharacter("a"));
    Folder("empty");  // no character file: not registered, no id used
    WriteCharacter("C", MakeCharacter("c"));
    // Lies directly in the scanned directory rather than in a folder of its own, so it must not be
    // counted among the three.
    WriteFile(".", "loose.ce8", MakeCharacter("loose").Build());
    ASSERT_EQ(Registry()->ScanFolders(), 3);
    EXPECT_EQ(ByFolder("A")->id, 0);
    EXPECT_EQ(ByFolder("B")->id, 1);
    EXPECT_EQ(ByFolder("C")->id, 2);
    EXPECT_EQ(Registry()->Characters().begin()->first, "A:a");
    char name[256] = {};
    Registry()->CopyName(1, name);
    EXPECT_STREQ(name, "Name-b");
    Registry()->CopyNickname(2, name);
    EXPECT_STREQ(name, "Nick-c");
    ASSERT_NE(Registry()->GetParams(0), nullptr);
    // Parameters are written as 10 plus the index, hence 16 at index 6.
    EXPECT_EQ((*Registry()->GetParams(0))[6], 16);
    ASSERT_NE(Registry()->GetName(0), nullptr);
    EXPECT_STREQ(Registry()->GetName(0)->profileLines[0], "line one");
}

TEST_F(CharacterRegistryTest, UnknownIdsTakeTheirOwnResults) {
    WriteCharacter("A", MakeCharacter("a"));
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    // Only id 0 exists. The values test below the range, one past its end, and far beyond it.
    for (int id : {-1, 1, 1000}) {
        SCOPED_TRACE(id);
        char name[256] = "unchanged";
        Registry()->CopyName(id, name);
        Registry()->CopyNickname(id, name);
        // An unknown id leaves the caller's buffer alone instead of emptying it.
        EXPECT_STREQ(name, "unchanged");
        EXPECT_EQ(Registry()->GetName(id), nullptr);
        EXPECT_EQ(Registry()->GetParams(id), nullptr);
        // -1 keeps an unknown character apart from a known one whose gallery is empty.
        EXPECT_EQ(Registry()->GetGalleryCount(id), -1);
        // An unknown id counts as finished, so a caller waiting for the picture to end does not
        // wait forever. For a known character with a missing ordinal, Character itself answers 0.
        EXPECT_EQ(Registry()->IsGalleryItemFinished(id, 1), 1);
        int anim = 5;
        char text[512] = "keep";
        Registry()->GetVoiceLine(id, 0, &anim, text);
        EXPECT_STREQ(text, "keep");
        EXPECT_EQ(anim, 5);
        int flags[4] = {};
        Registry()->GetGalleryStatus(id, flags);
        EXPECT_EQ(flags[0], 0);
        Dev()->ClearCalls();
        // These two have no result to compare; it is enough that they return for an id without a
        // character.
        Registry()->PlayIdleAnimation(id, nullptr, 1.0f, nullptr);
        Registry()->DrawGalleryItem(id, 1, 1.0f);
    }
}

TEST_F(CharacterRegistryTest, HostileNamesAndKeys) {
    // A key "folder:id name" of 260 bytes or more is not registered.
    const std::string longId(255, 'i');
    // "toolong:" adds 8 bytes to the 255, which makes 263. The key that fits has 259, and with its
    // NUL it fills the 260-byte key field of the saved table exactly.
    WriteCharacter("toolong", MakeCharacter(longId));
    const std::string fitting(259 - 4, 'j');  // "fit:" + 255 = 259 bytes
    WriteCharacter("fit", MakeCharacter(fitting));
    // Names that hold a macro, and a folder name with spaces and non-ASCII bytes.
    WriteCharacter("sp ace\xE3\x81\x82", MakeCharacter("m", "\\chara(1)x"));
    ASSERT_EQ(Registry()->ScanFolders(), 2);
    EXPECT_NE(ByFolder("fit"), nullptr);
    EXPECT_EQ(ByFolder("toolong"), nullptr);
    Character* m = ByFolder("sp ace\xE3\x81\x82");
    ASSERT_NE(m, nullptr);
    // A name that itself holds the macro is inserted once and not expanded again.
    char text[512] = "\\chara(1)\\chara(1)";
    // The number 1 stands for the speaker, so the character's own id puts its own name in both
    // places.
    Character::ExpandNameMacros(m->id, text);
    EXPECT_STREQ(text, "\\chara(1)x\\chara(1)x");
    const auto blob = Registry()->SaveUnlocks();
    // A blob without characters takes 300 bytes and each character adds a 268-byte table entry.
    // Nothing has been unlocked, so no list adds to the size.
    EXPECT_EQ(blob.size(), 300u + 268u * 2u);
}

TEST_F(CharacterRegistryTest, NameMacrosAreReplacedLeftToRight) {
    WriteCharacter("A", MakeCharacter("a", "Alice"));
    WriteCharacter("B", MakeCharacter("b", "Bob"));
    ASSERT_EQ(Registry()->ScanFolders(), 2);
    // Called with the speaker's id and the macro's number, and answers with a character id. The
    // speaker's own number 1 does not depend on it: this hook would answer 7 for that, yet the
    // name is found. Both -1 and the unknown id 7 expand to nothing.
    CharacterRegistry::Hooks().characterForMacro = [](int speaker, int n) {
        if (n == 5) return 1;            // the showcase's pick
        if (n == 3) return 1 - speaker;  // the player opposite
        if (n == 9) return -1;           // no player with that rank
        return 7;                        // no such character
    };
    // Followed by "chara(1)", that trail byte looks like the backslash of a macro. The scan must
    // step over whole characters, or it would tear this one apart and insert a name.
    const std::string so = platform::Utf8ToCp932("ソ");  // its trail byte is 0x5C
    ASSERT_EQ(static_cast<uint8_t>(so[1]), 0x5C);
    const std::string a3 = platform::Utf8ToCp932("あいう");
    struct Case {
        std::string line, expected;
    };
    // A second argument picks the nickname when it is not 0, so (1,1) gives Nick-a and (1,0) gives
    // Alice. Well-formed numbers that lead to no character vanish, including one too large for an
    // int. Malformed macros stay in the text as they are, for example with no digits, no closing
    // bracket or an empty second argument.
    const Case cases[] = {
        {"\\chara(1) wins", "Alice wins"},
        {"\\chara(1,1)!", "Nick-a!"},
        {"\\chara(1,0)", "Alice"},
        {"\\chara(1) and \\chara(5,2)", "Alice and Nick-b"},
        {"\\chara(3)", "Bob"},
        {"[\\chara(9)][\\chara(0)][\\chara(11)][\\chara(99999999999)]", "[][][][]"},
        {"\\chara(x) \\chara(1 \\chara \\chara() \\chara(1,)", "\\chara(x) \\chara(1 \\chara \\chara() \\chara(1,)"},
        {"\\chara(1", "\\chara(1"},
        {so + "chara(1)", so + "chara(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char text[512] = {};
        // At most 511 bytes are copied into a zeroed buffer, so the text keeps its NUL.
        std::memcpy(text, c.line.data(), std::min<size_t>(c.line.size(), 511));
        Character::ExpandNameMacros(0, text);
        EXPECT_EQ(std::string(text), c.expected);
    }
    // The cut lands on a character boundary.
    char text[512] = {};
    const std::string line = std::string(500, 'x') + "\\chara(1)";
    std::memcpy(text, line.data(), line.size());
    std::string longName;
    // One hundred two-byte characters make 200 bytes, which still fits the 256-byte name field.
    for (int i = 0; i < 100; ++i) longName += a3.substr(0, 2);
    std::strcpy(Registry()->Find(0)->Data()->MutableProfile().displayName, longName.c_str());
    Character::ExpandNameMacros(0, text);
    // After 500 letters 11 bytes are left. Five two-byte characters take 10 of them and a sixth
    // would be split, so the line ends at 510 bytes.
    EXPECT_EQ(std::string(text), std::string(500, 'x') + longName.substr(0, 10));
    std::strcpy(Registry()->Find(0)->Data()->MutableProfile().displayName, a3.c_str());

    // Through the registry: the picked line is expanded for its speaker.
    std::strcpy(Registry()->Find(1)->Data()->MutableProfile().displayName, "Bob");
    // Voice gives read-only access, so the cast is what lets the test place a line with macros in
    // the loaded record.
    VoiceLineRecord& r = const_cast<VoiceLineRecord&>(Registry()->Find(1)->Data()->Voice(28));
    std::strcpy(r.lines[3].text, "I am \\chara(1), you are \\chara(3)");
    int anim = 0;
    char said[512] = {};
    Registry()->GetVoiceLine(1, 28, &anim, said);
    // Now the speaker is character 1. The first macro names Bob himself, and the hook turns 3 into
    // 1 - 1 = 0, whose name was set to the three characters above.
    EXPECT_EQ(std::string(said), "I am Bob, you are " + a3);
    EXPECT_EQ(anim, 28);
}

// An expansion longer than the line's 511 bytes is cut: once a character does not fit, nothing
// after it is kept, not even a shorter character that would.
TEST_F(CharacterRegistryTest, AnOverlongExpansionIsCutWhereTheFirstCharacterDoesNotFit) {
    WriteCharacter("A", MakeCharacter("a", std::string(100, 'N')));
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    const std::string wide = platform::Utf8ToCp932("あい");
    // The name takes 100 bytes and the letters 410, which leaves one free byte out of 511. The
    // next character needs two. Either "z" would fit in that byte, but keeping it would drop a
    // character from the middle of the line.
    const std::string line = "\\chara(1)" + std::string(410, 'x') + wide + "zz";
    char text[512] = {};
    std::memcpy(text, line.data(), line.size());
    Character::ExpandNameMacros(0, text);
    EXPECT_EQ(std::string(text), std::string(100, 'N') + std::string(410, 'x'));
}

TEST_F(CharacterRegistryTest, UnlocksOfARemovedCharacterAreSkipped) {
    GalleryFolder("X", {{"x1.pg8", 0}, {"x2.pg8", 1}});
    GalleryFolder("Y", {{"y1.pg8", 0}, {"y2.pg8", 0}, {"y3.pg8", 0}});
    GalleryFolder("Z", {{"z1.pg8", 4}});
    ASSERT_EQ(Registry()->ScanFolders(), 3);
    Registry()->UnlockGalleryItem(ByFolder("X")->id, 2);
    Registry()->UnlockGalleryItem(ByFolder("Y")->id, 1);
    Registry()->UnlockGalleryItem(ByFolder("Y")->id, 3);
    Registry()->UnlockGalleryItem(ByFolder("Z")->id, 1);
    Registry()->UnlockGalleryItem(ByFolder("X")->id, 1);
    // Copied by value, because the registry that owns these lists is destroyed further down.
    const std::vector<UnlockRecord> x = ByFolder("X")->Unlocks();
    const std::vector<UnlockRecord> z = ByFolder("Z")->Unlocks();
    const std::vector<uint8_t> blob = Registry()->SaveUnlocks();
    size_t lists = 0;
    for (const auto& [key, c] : Registry()->Characters()) lists += c->SerializeUnlocks().size();
    // The blob's base size, three table entries and the lists themselves, which have no fixed
    // length.
    EXPECT_EQ(blob.size(), 300u + 268u * 3u + lists);
    uint32_t keyLength;
    // The table starts at byte 44. An entry is a 4-byte key length, a 260-byte key and a 4-byte
    // list size, 268 bytes together. X comes first because the characters are kept in key order.
    std::memcpy(&keyLength, blob.data() + 44, 4);
    EXPECT_EQ(keyLength, 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(blob.data() + 48), "X:X");

    // Makes the next Registry() call create an empty registry, as after a restart, so that the
    // scan below sees the folders as they are then.
    CharacterRegistry::DestroyInstance();
    // Without Y, the id of Z drops from 2 to 1. Its list can only be found again if the blob is
    // matched by key and not by id or position.
    std::filesystem::remove_all(platform::JoinPath(dir_, "Y"));
    ASSERT_EQ(Registry()->ScanFolders(), 2);
    Registry()->LoadUnlocks(blob.data(), blob.size());
    EXPECT_EQ(ByFolder("X")->Unlocks(), x);
    EXPECT_EQ(ByFolder("Z")->Unlocks(), z);
    // Loading adds to what the characters hold; clearing empties every list.
    Registry()->LoadUnlocks(blob.data(), blob.size());
    // Z had one record and receives the same one a second time; loading does not merge equal
    // records.
    EXPECT_EQ(ByFolder("Z")->Unlocks().size(), 2u);
    Registry()->ClearUnlocks();
    EXPECT_TRUE(ByFolder("X")->Unlocks().empty());
}

TEST_F(CharacterRegistryTest, EmptyAndDamagedBlobs) {
    GalleryFolder("X", {{"x1.pg8", 0}});
    GalleryFolder("Z", {{"z1.pg8", 0}});
    ASSERT_EQ(Registry()->ScanFolders(), 2);
    // The new registry has not scanned yet, so it saves a blob with no characters at all.
    CharacterRegistry::DestroyInstance();
    const std::vector<uint8_t> empty = Registry()->SaveUnlocks();
    ASSERT_EQ(empty.size(), 300u);
    for (size_t i = 8; i < empty.size(); ++i) ASSERT_EQ(empty[i], 0) << i;
    // The first word is the header size, which is also where the table begins.
    EXPECT_EQ(empty[0], 44);
    ASSERT_EQ(Registry()->ScanFolders(), 2);
    Registry()->LoadUnlocks(empty.data(), empty.size());
    EXPECT_TRUE(ByFolder("X")->Unlocks().empty());

    Registry()->UnlockGalleryItem(0, 1);
    Registry()->UnlockGalleryItem(1, 1);
    const std::vector<uint8_t> good = Registry()->SaveUnlocks();
    // 44 + 536 = 580, the end of the table and the start of the first list.
    const size_t firstList = 44 + 268 * 2;
    auto u32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    struct Case {
        const char* what;
        std::vector<uint8_t> blob;
        size_t xRecords, zRecords;
    };
    std::vector<Case> cases;
    cases.push_back({"whole", good, 1, 1});
    cases.push_back({"nothing", {}, 0, 0});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), 0, 0});
    // The table is one byte short, and then not even its complete first entry is used.
    cases.push_back({"table cut", std::vector<uint8_t>(good.begin(), good.begin() + firstList - 1), 0, 0});
    // A record for "x1.pg8" takes 6 + 9 = 15 bytes, so this cut falls exactly between the two
    // lists: X is complete and nothing of Z is left.
    cases.push_back({"second list cut", std::vector<uint8_t>(good.begin(), good.begin() + firstList + 15), 1, 0});
    {
        auto b = good;
        u32(b, 4, 0xFFFFFFFF);
        cases.push_back({"huge count", b, 0, 0});
    }
    {
        auto b = good;
        // In 32 bits this value plus the 536 bytes of the table wraps around to 520, which lies
        // inside the blob. The bounds check must not be fooled by that sum.
        u32(b, 0, 0xFFFFFFF0);
        cases.push_back({"huge header size", b, 0, 0});
    }
    {
        auto b = good;
        // The size word of the first entry, 264 bytes into it. The second list follows the first,
        // so with this size unusable Z gets nothing either.
        u32(b, 44 + 264, 0xFFFFFFFF);
        cases.push_back({"first list size past the end", b, 0, 0});
    }
    {
        auto b = good;
        // Fills the key field of the first entry and leaves the size word behind it intact. X is
        // skipped, but the place of Z's list is still known.
        std::memset(b.data() + 48, 'k', 260);  // a key without its NUL
        cases.push_back({"unterminated key", b, 0, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading adds to the lists, so they must be emptied before each case for the counts to
        // mean anything.
        Registry()->ClearUnlocks();
        Registry()->LoadUnlocks(c.blob.data(), c.blob.size());
        EXPECT_EQ(ByFolder("X")->Unlocks().size(), c.xRecords);
        EXPECT_EQ(ByFolder("Z")->Unlocks().size(), c.zRecords);
    }
}

TEST_F(CharacterRegistryTest, IdleAnimationAtTheCentreDrawsWhereTheFilePlacesIt) {
    WriteCharacter("A", MakeCharacter("a"));
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    Dev()->ClearCalls();
    // The registry takes a screen position. The centre, 400 by 300, is where the file's own
    // coordinates are based, so it must give the same result as passing no offset.
    const platform::Vec2 centre{400.0f, 300.0f};
    Registry()->PlayIdleAnimation(0, &centre, 1.0f, nullptr);
    const auto atCentre = Dev()->Calls();
    // Reloading the data starts the animation from its first frame, so that both runs draw the
    // same frame and the vertices can be compared.
    Registry()->Find(0)->UnloadData();
    Registry()->Find(0)->LoadData();
    Dev()->ClearCalls();
    Registry()->Find(0)->PlayIdleAnimation(nullptr, 1.0f, nullptr);
    const auto unplaced = Dev()->Calls();
    ASSERT_EQ(atCentre.size(), unplaced.size());
    size_t draws = 0;
    for (size_t i = 0; i < atCentre.size(); ++i) {
        if (atCentre[i].kind != platform::GpuCallKind::DrawPrimitiveUP &&
            atCentre[i].kind != platform::GpuCallKind::DrawPrimitive)
            continue;
        ++draws;
        EXPECT_EQ(atCentre[i].vertices, unplaced[i].vertices);
    }
    // Makes sure that the loop compared a draw call at all.
    EXPECT_EQ(draws, 1u);
}

TEST_F(CharacterRegistryTest, GalleryPicturesLoadWhileViewedAndStop) {
    GalleryFolder("g", {{"a.pg8", 0}, {"b.pg8", 0}});
    ASSERT_EQ(Registry()->ScanFolders(), 1);
    Character* c = ByFolder("g");
    EXPECT_FALSE(TextureHeld("g_a.pg8.png")) << "the scan reads only the headers";
    Registry()->StartGalleryItem(0, 1);
    ASSERT_NE(c->Gallery().at(0x10000).player, nullptr);
    EXPECT_TRUE(TextureHeld("g_a.pg8.png"));
    Registry()->UpdateGalleryItem(0, 1);
    Registry()->DrawGalleryItem(0, 1, 1.0f);
    // The title phase holds the picture; past it, the script ends after its one frame.
    EXPECT_EQ(Registry()->IsGalleryItemFinished(0, 1), 0);
    // Skips the title phase, which would otherwise keep the picture from finishing for as long as
    // it lasts.
    c->Gallery().at(0x10000).player->titlePhase = 0;
    Registry()->UpdateGalleryItem(0, 1);
    EXPECT_EQ(Registry()->IsGalleryItemFinished(0, 1), 1);
    Registry()->StopGalleryItem(0, 1);
    // Stopping gives up the player and, with it, the texture that was registered when viewing
    // began.
    EXPECT_EQ(c->Gallery().at(0x10000).player, nullptr);
    EXPECT_FALSE(TextureHeld("g_a.pg8.png"));
    // A picture being viewed comes back from its file after the data is unloaded.
    Registry()->DrawGalleryItem(0, 2, 1.0f);
    ASSERT_NE(c->Gallery().at(0x10001).player, nullptr);
    // Drops the players as well as the character data, although the gallery entries remain.
    Registry()->UnloadAllData();
    EXPECT_EQ(c->Gallery().at(0x10001).player, nullptr);
    EXPECT_EQ(c->Data(), nullptr);
    Registry()->LoadAllData();
    EXPECT_NE(c->Data(), nullptr);
    // The entry has no player at this point, so updating it reads the picture from its file again.
    Registry()->UpdateGalleryItem(0, 2);
    EXPECT_NE(c->Gallery().at(0x10001).player, nullptr);
    // Missing ordinals.
    EXPECT_EQ(c->DrawGalleryItem(3, 1.0f), Character::kNoKey);
    // A missing ordinal of a known character is not finished, while the registry answers 1 for an
    // unknown character.
    EXPECT_EQ(c->IsGalleryItemFinished(0), 0);
    c->StopGalleryItem(7);
}

TEST_F(CharacterRegistryTest, DeviceResetDuringTheScanIsMadeUpAfterIt) {
    WriteCharacter("A", MakeCharacter("a"));
    CharacterFileWriter b = MakeCharacter("b");
    // B registers a sound first; the test's sound hook plays a device reset at that moment.
    ResourceTableWriter table;
    // The sound is added before the image, so the reset strikes while A is complete and B has not
    // yet registered its texture.
    table.AddSound("b_voice.wav", std::vector<uint8_t>(16, 1));
    table.AddImage("face_b.png", SolidPng(8, 100));
    b.resources = table;
    WriteCharacter("B", b);
    static int resets;
    // The lambda captures nothing and needs a static counter, which has to be set back here in
    // case the test runs more than once in one process.
    resets = 0;
    GetPackedSoundHooks().loadFromMemory = [](const char*, const uint8_t*, size_t) {
        // Only the first sound triggers the reset. B loads the same sound when it is read again,
        // and without this exit that would start another reset.
        if (resets++ > 0) return 1;
        // The order of a device reset: character data goes first, then the textures of level 3,
        // and then the data is loaded back. B is still being read and cannot be restored at this
        // point.
        CharacterRegistry::GetInstance()->UnloadAllData();
        TextureManager::GetInstance()->ReleaseLevel(3);
        CharacterRegistry::GetInstance()->LoadAllData();
        return 1;
    };
    ASSERT_EQ(Registry()->ScanFolders(), 2);
    // The hooks are global, so they are put back before the checks; a later test would otherwise
    // run into this reset.
    GetPackedSoundHooks() = PackedSoundHooks{};
    EXPECT_TRUE(TextureHeld("face_a.png"));
    EXPECT_TRUE(TextureHeld("face_b.png"));
    // One call comes from the interrupted read of B and one from the repeat.
    EXPECT_EQ(resets, 2) << "B was read again after the scan";
}

}  // namespace
