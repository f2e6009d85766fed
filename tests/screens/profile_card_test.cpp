/*
 * Checks the profile card of the character select screen, from the text built out of a parameter
 * record to the textures and the fade of cards that leave. The text helpers build a record, let
 * the screen format it and convert the result from code page 932, so that the expected strings can
 * be UTF-8 literals. The fan text tests write a fan.txt into the test directory and read back the
 * table LoadFanText fills from it. The texture tests compare hashes taken before and after a build
 * or a device reset.
 */
#include <cstring>
#include <fstream>

#include "characters/character_params.h"
#include "platform/text_encoding.h"
#include "rules/yaku_tables.h"
#include "screens/character_screen_fixture.h"

namespace {

using ProfileCardTest = CharacterScreenTest;

std::string Utf8(const char* cp932) { return platform::Cp932ToUtf8(cp932); }

// Starts from a neutral record in which index 3 gives the rank Ｂ and indices 4 to 6 name no
// tendency, then applies the listed overrides. A case thus spells out just what differs.
CharacterParams Params(std::initializer_list<std::pair<int, int>> values) {
    CharacterParams p;
    p.values[3] = 2;
    for (int i = 4; i <= 6; ++i) p.values[i] = 2;
    for (const auto& [index, value] : values) p.values[index] = value;
    return p;
}

std::string ProfileText(const CharacterParams& p) {
    char buffer[CharacterSelect::kProfileTextSize];
    // The buffer is filled with a non-zero byte first, so a text that BuildProfileText did not end
    // itself would run on and fail the comparison.
    std::memset(buffer, 0x55, sizeof(buffer));
    CharacterSelect::GetInstance()->BuildProfileText(p, buffer);
    return Utf8(buffer);
}

std::string TargetName(int id) { return Utf8(kTargetYakuNames[id]); }

// From index 7 on, values come in pairs of yaku id and weight. Ids 41, 42 and 43 take their name
// from the local table, at the position held in values 0, 1 and 2: with value 1 set to 5, id 42
// and weight 4 give local name 5. When no pair qualifies, the text says 特になし.
TEST_F(ProfileCardTest, ProfileTextFromTheParameterRecord) {
    const std::string none = "\\\\好きな役：特になし";
    struct Case {
        CharacterParams params;
        std::string expected;
    };
    const Case cases[] = {
        {Params({{3, 4}}), "雀力：Ｓ\\\\傾向：特になし" + none},
        {Params({{3, 1}}), "雀力：Ｃ\\\\傾向：特になし" + none},
        {Params({{3, 0}}), "雀力：Ｄ\\\\傾向：特になし" + none},
        {Params({{3, 7}}), "雀力：Ｄ\\\\傾向：特になし" + none},
        {Params({{4, 2}, {5, 4}, {6, 1}}), "雀力：Ｂ\\\\傾向：トイトイ系・やや低め狙い" + none},
        {Params({{4, 0}, {5, 3}, {6, 4}}), "雀力：Ｂ\\\\傾向：タンヤオ系・ややトイトイ系・高め狙い" + none},
        {Params({{4, 9}, {5, -1}, {6, 5}}), "雀力：Ｂ\\\\傾向：タンヤオ系・トイトイ系・低め狙い" + none},
        // A weight of 3 does not count, 4 does; id 0 never; ids 41-43 name the local yaku.
        {Params({{7, 1}, {8, 3}}), "雀力：Ｂ\\\\傾向：特になし" + none},
        {Params({{7, 1}, {8, 4}, {9, 0}, {10, 9}, {11, 40}, {12, 5}}),
         "雀力：Ｂ\\\\傾向：特になし\\\\好きな役：" + TargetName(1) + "　" + TargetName(40) + "　"},
        {Params({{1, 5}, {7, 42}, {8, 4}}),
         "雀力：Ｂ\\\\傾向：特になし\\\\好きな役：" + Utf8(kLocalYakuNames[5]) + "　"},
        // Damaged records: ids outside the table and local-yaku numbers outside 0..112 are passed over.
        {Params({{7, 44}, {8, 9}, {9, -3}, {10, 9}}), "雀力：Ｂ\\\\傾向：特になし" + none},
        {Params({{0, 113}, {7, 41}, {8, 9}}), "雀力：Ｂ\\\\傾向：特になし" + none},
        {Params({{2, -1}, {7, 43}, {8, 9}, {9, 1}, {10, 4}}),
         "雀力：Ｂ\\\\傾向：特になし\\\\好きな役：" + TargetName(1) + "　"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProfileText(c.params), c.expected);
    // The expected texts above come from the same table as the result, so a shifted table would go
    // unnoticed. These two literals pin it down.
    EXPECT_EQ(TargetName(1), "平和");
    EXPECT_EQ(TargetName(40), "天和");
}

class FanTextTest : public CharacterScreenTest {
protected:
    // Binary mode keeps the line ends exactly as the test spells them.
    void WriteFanText(const std::string& bytes) {
        std::ofstream(platform::JoinPath(dir_, "fan.txt"), std::ios::binary) << bytes;
    }
    std::string Text(int i) { return std::string(CharacterSelect::GetInstance()->fanText[i]); }
};

TEST_F(FanTextTest, LinesFillTheTableInOrderAndRunsOfLineEndsCountOnce) {
    std::string file;
    // Odd and even lines end in different runs of carriage returns and line feeds. Each run must
    // count as one line end, or empty entries would push "t1" out of slot 1.
    for (int i = 0; i < 230; ++i) file.append("t").append(std::to_string(i)).append(i % 2 ? "\r\n\r\n" : "\n\r\r");
    WriteFanText(file);
    CharacterSelect::GetInstance()->LoadFanText();
    EXPECT_EQ(Text(0), "t0");
    EXPECT_EQ(Text(1), "t1");
    EXPECT_EQ(Text(225), "t225");  // lines beyond the 226th are ignored
}

TEST_F(FanTextTest, MissingShortAndOverlongFiles) {
    CharacterSelect* s = CharacterSelect::GetInstance();
    // Old content in every slot shows that loading clears the table even when there is no file.
    std::memset(s->fanText, 'z', sizeof(s->fanText));
    s->LoadFanText();  // no file: every text empty
    for (int i = 0; i < CharacterSelect::kFanTexts; ++i) EXPECT_EQ(Text(i), "") << i;
    // A short file leaves the rest empty; a line over 255 bytes is cut before the character that
    // would cross the limit.
    const std::string kanji = "\x88\x9f";
    // The leading line end makes no empty first entry. In the long line, 254 bytes plus a two-byte
    // character would make 256, so the cut falls at 254, and "tail" is dropped with the rest of
    // the line instead of becoming the next entry.
    WriteFanText("\r\nname\r\n" + std::string(254, 'a') + kanji + "tail\r\nlast");
    s->LoadFanText();
    EXPECT_EQ(Text(0), "name");
    EXPECT_EQ(Text(1), std::string(254, 'a'));
    EXPECT_EQ(Text(2), "last");
    EXPECT_EQ(Text(3), "");
    EXPECT_EQ(Text(225), "");
}

TEST_F(ProfileCardTest, CardTexturesAndLineExtents) {
    AddCharacters(3);
    CharacterSelect* s = CharacterSelect::GetInstance();
    // Character 1: lines 1 and 2 filled, 3 empty and 4 filled; out-of-range local yaku.
    CharacterProfile* profile = const_cast<CharacterProfile*>(CharacterRegistry::GetInstance()->GetName(1));
    ASSERT_NE(profile, nullptr);
    SetText(profile->displayName, 256, platform::Utf8ToCp932("青井"));
    SetText(profile->profileLines[0], 256, "first line");
    SetText(profile->profileLines[1], 256, "second");
    SetText(profile->profileLines[2], 256, "");
    SetText(profile->profileLines[3], 256, "fourth");
    CharacterParams* params = const_cast<CharacterParams*>(CharacterRegistry::GetInstance()->GetParams(1));
    // All three numbers lie outside the local yaku range of 0 to 112, and the card must still be
    // built.
    params->values[0] = -1;
    params->values[1] = 113;
    params->values[2] = 1000000;
    const uint64_t blank = TextureHash("TEXTURE512_512");
    s->BuildProfileCard(1);
    // The extents stop at the empty third line, so the filled fourth line adds none.
    ASSERT_EQ(s->profileLineExtents.size(), 2u);
    EXPECT_EQ(s->profileLineExtents[0].first, 10 * 8);  // ten half-width characters of 8
    EXPECT_EQ(s->profileLineExtents[1].first, 6 * 8);
    EXPECT_EQ(s->cardNameWidth, 2 * 48);  // two full-width characters at size 48
    EXPECT_NE(TextureHash("TEXTURE512_512"), blank);
    // An id without a profile leaves the textures as they were.
    const uint64_t built = TextureHash("MESSAGETEXTURE");
    s->BuildProfileCard(7);
    EXPECT_EQ(TextureHash("MESSAGETEXTURE"), built);
    EXPECT_EQ(s->profileLineExtents.size(), 2u);
}

TEST_F(ProfileCardTest, TheCardIsWrittenAgainAfterTheDeviceTexturesWereReleased) {
    AddCharacters(2);
    CharacterSelect* s = EnterSelecting();
    Step(88, 88);
    const uint64_t built = TextureHash("MESSAGETEXTURE");
    ASSERT_TRUE(Renderer::GetInstance()->ResetDevice());
    // Without this check the last comparison would also pass if the reset had left the texture
    // alone and Draw had written nothing.
    ASSERT_NE(TextureHash("MESSAGETEXTURE"), built);  // the reset blanked it
    s->Draw(1.0f);
    EXPECT_EQ(TextureHash("MESSAGETEXTURE"), built);
}

TEST_F(ProfileCardTest, FadingCardsFadeFasterWhileSeveralFade) {
    CharacterSelect* s = CharacterSelect::GetInstance();
    s->fadingCards = {ProfileCard{1.0f, 1, 100.0f}};
    s->UpdateEffects();
    EXPECT_FLOAT_EQ(s->fadingCards[0].alpha, 0.92f);
    EXPECT_FLOAT_EQ(s->fadingCards[0].slide, 108.0f);
    // A lone card lost 0.08 of its alpha. With two fading, each loses 0.24: the first goes from
    // 0.92 to 0.68, while 0.2 falls below 0 and that card is removed.
    s->fadingCards.push_back(ProfileCard{0.2f, 2, 100.0f});
    s->UpdateEffects();
    ASSERT_EQ(s->fadingCards.size(), 1u);  // the second reached 0 or less and went
    EXPECT_FLOAT_EQ(s->fadingCards[0].alpha, 0.68f);
}

TEST_F(ProfileCardTest, ACutInForNoCharacterDrawsNothing) {
    AddCharacters(1);
    CharacterSelect* s = CharacterSelect::GetInstance();
    // Clears the calls recorded during set-up, so whatever is in the list afterwards came from
    // DrawCutIn.
    Dev()->ClearCalls();
    s->DrawCutIn(-1, 100);
    EXPECT_TRUE(Dev()->Calls().empty());
}

}  // namespace
