// The match's frames by state on the recording device: each state's layers in drawing order, the
// overlay alpha from the fade counter, a lost device, and the match's textures after a reset.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/character_file_writer.h"
#include "characters/character_registry.h"
#include "match/overlay_sprite.h"
#include "match_screen_fixture.h"
#include "platform/files.h"

namespace {

using match_screen_test::MatchScreenTest;
using match_screen_test::IsDraw;
using match_screen_test::Sprite;

// What one frame drew, as a list of layer names: "tile" for tile draws, "3d" for other models,
// the texture name of a sprite, "veil:N" for a fill of alpha byte N, "depth" for a depth clear
// of a rectangle. Repeats of one name in a row count once.
class MatchFramesTest : public MatchScreenTest {
protected:
    void SetUp() override {
        MatchScreenTest::SetUp();
        for (int i = 0; i < 4; ++i) match->players[i].hand[0] = 0x1000 + i;
        for (int w = 130; w < 136; ++w) table->Wall[w] = 0x0200 + (w % 4);
        Player& w = match->players[0];
        w.bestResult[0] = 3;
        w.bestResult[4] = 40;
        w.bestResult[5] = 3900;
        w.bestResult[6] = 1;
    }

    std::vector<std::string> Layers(int state, int counter) {
        match->state = state;
        match->counter = counter;
        Dev()->ClearCalls();
        match->Hooks().drawFrame = [](MatchGame& m, MatchFrame f) { MatchFrames::Draw(m, f); };
        match->Render();
        std::vector<std::string> out;
        const std::vector<std::string> faces = [&] {
            std::vector<std::string> v;
            for (const auto& t : TileDraws()) v.push_back(t.face);
            return v;
        }();
        for (const auto& c : Dev()->Calls()) {
            std::string token;
            if (c.kind == platform::GpuCallKind::Clear && !c.rects.empty() && c.a == platform::kClearZBuffer) {
                token = "depth";
            } else if (c.fvf == kSpriteFvf && IsDraw(c.kind)) {
                token = c.texture ? NameOf(c.texture) : "veil:" + std::to_string(Vertices(c)[0].diffuse >> 24);
            } else if (c.kind == platform::GpuCallKind::DrawIndexedPrimitive ||
                       c.kind == platform::GpuCallKind::DrawIndexedPrimitiveUP ||
                       c.kind == platform::GpuCallKind::DrawPrimitive) {
                const std::string name = NameOf(c.texture);
                token = name.rfind("mjtx0", 0) == 0 && name != "mjtx0005.png" && name != "mjtx0108.png" ? "tile" : "3d";
            } else {
                continue;
            }
            if (out.empty() || out.back() != token) out.push_back(token);
        }
        return out;
    }
    // True when `want` appears in `got` in this order (other layers may come between).
    static bool InOrder(const std::vector<std::string>& got, const std::vector<std::string>& want) {
        size_t i = 0;
        for (const std::string& g : got)
            if (i < want.size() && g == want[i]) ++i;
        return i == want.size();
    }
    static bool Has(const std::vector<std::string>& got, const std::string& name) {
        return std::find(got.begin(), got.end(), name) != got.end();
    }
};

TEST_F(MatchFramesTest, OverlayAlphaFollowsTheCounter) {
    const int cases[][2] = {{0, 0}, {2, 4}, {44, 97}, {45, 100}, {90, 100}};
    for (const auto& c : cases) EXPECT_EQ(MatchFrames::OverlayAlphaFromCounter(c[0]), c[1]) << c[0];
}

TEST_F(MatchFramesTest, EachStateDrawsItsLayersInOrder) {
    const std::string round = ScorePanels::kRoundPanel, panel = ScorePanels::kScorePanel;
    const std::string menu = DrawPanels::kMenuPanel;
    match->seatTable[4] = &match->players[0];
    const struct {
        int state, counter;
        std::vector<std::string> inOrder;
        std::vector<std::string> absent;
    } cases[] = {
        // Guidance: the table under a 25 percent veil.
        {0, 0, {"3d", "tile", round, panel, "zvqr0406.png", "veil:63"}, {}},
        // The hand's fade-in: the bare table, both panels, a depth clear, the veil from the counter.
        {1, 100, {"3d", round, panel, "depth", "veil:255"}, {"tile"}},
        {2, 100, {"3d", "tile", round, "tile", panel, "zvqr0406.png"}, {"veil:255"}},
        // Win result: tiles, the veil darkening to 45 percent, the result, no seat panels at 0.0.
        {17, 44, {"tile", "veil:112", "zrvres26.png", "tile"}, {}},
        // From state 18 the seat panels at 75 percent follow the result.
        {18, 45, {"tile", "veil:114", "zrvres26.png", "tile", panel}, {}},
        {20, 30, {"3d", round, panel, "depth", "veil:76", "zrvres26.png"}, {}},
        {34, 45, {"tile", "veil:114", menu}, {"zrvres26.png"}},
        {37, 45, {"tile", "veil:114", menu}, {}},
        {41, 60, {"tile", round, panel, "veil:153"}, {"zrvres26.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::vector<std::string> got = Layers(c.state, c.counter);
        std::string all;
        for (const auto& g : got) all += g + " ";
        EXPECT_TRUE(InOrder(got, c.inOrder)) << all;
        for (const std::string& a : c.absent) EXPECT_FALSE(Has(got, a)) << a << " in " << all;
    }
    // State 18's seat panels are at 75 / 2 percent, the draw panels at 75 percent.
    Layers(18, 45);
    bool seatPanel = false;
    for (const Sprite& s : SpritesOf(panel)) seatPanel = seatPanel || s.Alpha() == AlphaByte(0.37f);
    EXPECT_TRUE(seatPanel);
    Layers(34, 45);
    // The sheet is the action bar's too: the panel's frame and label are its last two sprites.
    const std::vector<Sprite> sheet = SpritesOf(menu);
    ASSERT_GE(sheet.size(), 2u);
    EXPECT_EQ(sheet[sheet.size() - 2].Alpha(), AlphaByte(0.75f));
    EXPECT_EQ(sheet.back().Alpha(), AlphaByte(0.75f));
    EXPECT_EQ(renderer_->overlayAlpha, 100);
}

TEST_F(MatchFramesTest, StateFifteenAndALostDeviceDrawNothing) {
    match->state = 15;
    match->Hooks().drawFrame = [](MatchGame& m, MatchFrame f) { MatchFrames::Draw(m, f); };
    Dev()->ClearCalls();
    match->Render();
    EXPECT_TRUE(Dev()->Calls().empty());

    renderer_->overlayAlpha = 12;
    Dev()->SimulateLoss(false);
    for (int state : {0, 1, 2, 17, 20, 22, 23, 28, 34, 37, 41}) {
        match->state = state;
        match->counter = 45;
        Dev()->ClearCalls();
        match->Render();
        EXPECT_TRUE(Dev()->Calls().empty()) << state;
    }
    EXPECT_EQ(renderer_->overlayAlpha, 12);
}

TEST_F(MatchFramesTest, TheThreeDimensionalStateComesBackAfterTheSprites) {
    match->players[0].speechAnimation = 0;
    TableScene::DrawTable(*match, 1);
    EXPECT_EQ(Dev()->GetRenderState(platform::kRsZEnable), 1u);
    EXPECT_EQ(Dev()->GetRenderState(platform::kRsLighting), 1u);
    const platform::Matrix world = Dev()->GetTransform(platform::TransformType::World);
    const platform::Matrix identity = platform::Matrix::Identity();
    EXPECT_EQ(std::memcmp(&world, &identity, sizeof(world)), 0);
}

int Inked(const char* textureName) {
    TextureEntry* e = TextureManager::GetInstance()->Get(textureName);
    if (!e || e->pieces.empty()) return -1;
    const platform::Texture* t = e->pieces[0].texture.get();
    int n = 0;
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 256; ++x) n += (t->Texel(x, y) >> 24) != 0 ? 1 : 0;
    return n;
}

TEST_F(MatchFramesTest, SpeechAndThePlayerListAreFilledAgainAfterADeviceReset) {
    Player& p = match->players[1];
    std::strcpy(p.speechText, "Ron!");
    p.speechAnimation = 0;
    SeatSpeech::RenderSpeech(p);
    Layers(2, 0);
    const int before = Inked("MESSAGE256_128_2");
    ASSERT_GT(before, 0);

    Dev()->SimulateLoss(true);  // recovered by the next frame: the blank textures are made again
    Layers(2, 0);
    // The frame after the recovery writes the seat's line again.
    EXPECT_EQ(Inked("MESSAGE256_128_2"), before);

    // In the player list the message textures hold the list's lines, and come back with them.
    MessageWindows::BuildPlayerMessageTextures(*match);
    const int list = Inked("MESSAGE256_128_1");
    ASSERT_GT(list, 0);
    Dev()->SimulateLoss(true);
    Layers(28, 0);
    EXPECT_EQ(Inked("MESSAGE256_128_1"), list);
    EXPECT_EQ(renderer_->panelTextRects.size(), 12u);
}

// The player information's cut-in is written through a hook (the character select's profile
// card). After a display switch the next frame writes it again while the card slides in, shows
// or slides out.
TEST_F(MatchFramesTest, TheCutInIsWrittenAgainAfterADisplaySwitch) {
    std::vector<int> built;
    MatchGame::Hooks().buildProfileCard = [&built](int id) {
        built.push_back(id);
        TextSurface& canvas = Renderer::GetInstance()->profileCanvas;
        canvas.Clear();
        canvas.DrawTextWrapped(("card of " + std::to_string(id)).c_str(), 48);
        canvas.UploadTo(TextureManager::GetInstance()->Get("MESSAGETEXTURE"));
    };
    match->infoCharacter = 1;
    for (int state : {MatchGame::kStateInfoCardIn, MatchGame::kStateInfoCard, MatchGame::kStateInfoCardOut}) {
        SCOPED_TRACE(state);
        MatchGame::Hooks().buildProfileCard(match->infoCharacter);
        Layers(state, 0);
        const int before = TextureInk("MESSAGETEXTURE");
        ASSERT_GT(before, 0);
        built.clear();
        renderer_->ToggleFullscreen();
        ASSERT_EQ(TextureInk("MESSAGETEXTURE"), 0);
        Layers(state, 0);
        EXPECT_EQ(TextureInk("MESSAGETEXTURE"), before);
        EXPECT_EQ(built, std::vector<int>{1});
    }
    MatchGame::Hooks().buildProfileCard = nullptr;
}

TEST_F(MatchFramesTest, NamesAndStandingsAreFilledAgainAfterADeviceReset) {
    CharacterFileWriter w;
    std::strncpy(w.profile.displayName, "Shown", 255);
    std::strncpy(w.profile.idName, "Shown", 255);
    std::strncpy(w.profile.nickname, "Nick", 255);
    const std::string folder = platform::JoinPath(dir_, "c");
    platform::CreateDirectory(folder);
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, "c.ce8"), w.Build()));
    platform::SetExecutableDir(dir_);
    ASSERT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), 1);
    for (Player& p : match->players) {
        p.characterId = 0;
        std::strcpy(p.characterName, "Shown");
        p.placing = 1 + p.seatIndex;
    }
    ScorePanels::BuildPlayerNameTexture(*match);
    Layers(2, 0);
    const int names = Inked("NAMETEXTURE");
    ASSERT_GT(names, 0);
    Dev()->SimulateLoss(true);
    Layers(2, 0);
    EXPECT_EQ(Inked("NAMETEXTURE"), names);

    // In the standings the lines come back at once, not at the next three-second rebuild.
    MessageWindows::BuildStandingsTextures(*match, true);
    const int lines = Inked("SCORETEXTURE01");
    ASSERT_GT(lines, 0);
    Dev()->SimulateLoss(true);
    Layers(MatchGame::kStateStandings, 0);
    EXPECT_EQ(Inked("SCORETEXTURE01"), lines);
    EXPECT_EQ(Inked("NAMETEXTURE"), names);
    CharacterRegistry::DestroyInstance();
    platform::SetExecutableDir("");
}

// The frames whose layers come from the front-end screens: the hooks mark their place with fills
// of their own alpha.
TEST_F(MatchFramesTest, StandingsMenuAndPlayerListFramesDrawTheirLayersInOrder) {
    MatchHooks& h = MatchGame::Hooks();
    h.drawScrollingBackground = [](TextureEntry*, float) { OverlaySprite::Veil(1); };
    h.drawMenuInGame = [](int alpha) { OverlaySprite::Veil(alpha == 100 ? 2 : 90); };
    int cutInId = 0, cutInSlide = 0;
    h.drawCutIn = [&](int id, int slide) {
        cutInId = id, cutInSlide = slide;
        OverlaySprite::Veil(3);
    };
    for (int i = 0; i < 4; ++i) match->players[i].placing = i + 1;
    MessageWindows::BuildPlayerMessageTextures(*match);
    const std::string panel = ScorePanels::kScorePanel;
    match->infoFade = 0.5f;
    match->infoSlide = 40;
    match->infoCharacter = 7;
    const struct {
        int state;
        std::vector<std::string> inOrder;
        std::vector<std::string> absent;
    } cases[] = {
        // The standings: the background picture, the scrolling layer, then the panels and lines.
        {22, {"zrvres22.png", "veil:2", panel, "SCORETEXTURE01"}, {"tile"}},
        {23, {"zrvres22.png", "veil:2", panel, "SCORETEXTURE04"}, {"tile"}},
        // The in-game menu over the table with its message windows.
        {26, {"tile", ScorePanels::kRoundPanel, panel, "veil:5"}, {}},
        // The player list: the table, a veil of half the fade, the four panels, the cut-in.
        {28, {"tile", ScorePanels::kRoundPanel, "veil:63", panel, "MESSAGE256_128_1", "MESSAGE256_128_4", "veil:7"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::vector<std::string> got = Layers(c.state, 0);
        std::string all;
        for (const auto& g : got) all += g + " ";
        EXPECT_TRUE(InOrder(got, c.inOrder)) << all;
        for (const std::string& a : c.absent) EXPECT_FALSE(Has(got, a)) << a << " in " << all;
        if (c.state == 22 || c.state == 23) { EXPECT_EQ(got.back(), "SCORETEXTURE04") << all; }
        if (c.state == 26 || c.state == 28) { EXPECT_EQ(got.back(), c.state == 26 ? "veil:5" : "veil:7") << all; }
    }
    EXPECT_EQ(cutInId, 7);
    EXPECT_EQ(cutInSlide, 40);
}

}  // namespace
