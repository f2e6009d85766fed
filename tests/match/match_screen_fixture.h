#pragma once
// The match screen on the recording null device: a stand-in tile, table, stick and marker model
// as loose files, every texture the match's frames name made blank (so each draw can be told by
// its texture), a match with four seats at table positions 0-3, and readers that turn the
// recorded calls back into tile draws and sprites.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "graphics/model_cache.h"
#include "graphics/model_fixture.h"
#include "graphics/pg8_cache.h"
#include "graphics/text_surface.h"
#include "input/mouse.h"
#include "match/action_bar.h"
#include "match/dice_pair.h"
#include "match/draw_panels.h"
#include "match/guidance_overlay.h"
#include "match/hand_tile_picker.h"
#include "match/match_frames.h"
#include "match/match_game.h"
#include "match/message_windows.h"
#include "match/score_panels.h"
#include "match/seat_speech.h"
#include "match/table_camera.h"
#include "match/table_scene.h"
#include "match/win_result.h"
#include "platform/clock.h"
#include "rules/table_state.h"

namespace match_screen_test {

// One draw of the tile model's face, read back from the recording.
struct TileDraw {
    std::string face;           // the texture bound for the face subset
    platform::Matrix world;     // the world transform of the draw
    bool tinted = false;        // drawn with the yellow emissive colour
    float X() const { return world.m[3][0]; }
    float Y() const { return world.m[3][1]; }
    float Z() const { return world.m[3][2]; }
};

// One sprite quad: destination corners in logical units, source in texels, the colour.
struct Sprite {
    std::string texture;  // empty for a plain fill
    float left = 0, top = 0, right = 0, bottom = 0;
    float srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
    uint32_t colour = 0;
    int Alpha() const { return static_cast<int>(colour >> 24); }
};

inline bool Near(float a, float b, float tolerance = 0.01f) { return std::fabs(a - b) <= tolerance; }

inline bool IsDraw(platform::GpuCallKind k) {
    return k == platform::GpuCallKind::DrawPrimitive || k == platform::GpuCallKind::DrawPrimitiveUP ||
           k == platform::GpuCallKind::DrawIndexedPrimitive || k == platform::GpuCallKind::DrawIndexedPrimitiveUP;
}

class MatchScreenTest : public ModelTest {
protected:
    void SetUp() override {
        ModelCache::DestroyInstance();
        ModelTest::SetUp();
        clock_ = std::make_unique<platform::FakeClock>(100000);
        ASSERT_TRUE(CreateRenderer());
        FontCache::Clear();
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 13 / 16, h, h / 2); });
        TableState::DestroyInstance();
        Mouse::DestroyInstance();
        MatchGame::DestroyInstance();
        MatchGame::Hooks() = MatchHooks{};
        MessageWindows::ResetRebuildTimes();
        MatchFrames::ForgetResets();
        HandTilePicker::SetProvider([this](const TileCode*) { return pick; });
        TableCamera::SetKeySource([](uint32_t) { return false; });
        WriteModels();
        MakeTextures();
        match = MatchGame::GetInstance();
        table = TableState::GetInstance();
        // The match deals when it is made: every test lays out its own tiles.
        for (TileCode& w : table->Wall) w = 0;
        table->ExtraIndicators = 0;
        for (int i = 0; i < 4; ++i) {
            Player& p = match->players[i];
            for (TileCode& w : p.hand) w = 0;
            for (TileCode& w : p.discards) w = 0;
            for (MeldRecord& m : p.melds) m = MeldRecord{};
            p.riichi = 0;
            p.speechAnimation = -1;
            p.speechText[0] = '\0';
            p.tablePosition = i;
            p.seatIndex = i;
            p.seatWind = i + 1;
            p.points = 25000;
            p.isCpu = i == 0 ? 0 : 1;
        }
        match->seatTable[4] = nullptr;
        Mouse::GetInstance()->logicalX = -1000;  // far from every panel
        Mouse::GetInstance()->logicalY = -1000;
    }
    void TearDown() override {
        MatchGame::DestroyInstance();
        MatchGame::Hooks() = MatchHooks{};
        HandTilePicker::SetProvider({});
        TableCamera::SetKeySource({});
        TableCamera::DestroyInstance();
        ActionBar::DestroyInstance();
        DicePair::DestroyInstance();
        GuidanceOverlay::DestroyInstance();
        Pg8Cache::DestroyInstance();
        TableState::DestroyInstance();
        Mouse::DestroyInstance();
        TextureManager::DeleteInstance();
        ModelTest::TearDown();
        FontCache::SetFactory(nullptr);
        FontCache::Clear();
        clock_.reset();
    }

    // The tile: 2.6 wide, 2.0 thick, 3.5 deep, its face (top) textured with the placeholder.
    void WriteModels() {
        const uint32_t tileFaces[6] = {0, 1, 1, 1, 1, 1};
        platform::XMeshDesc tile = platform::XBoxMesh("tile", {-1.3f, -1.0f, -1.75f}, {1.3f, 1.0f, 1.75f}, tileFaces, nullptr);
        platform::XMaterialDesc face, body;
        face.texture = "mjtx0201.png";
        body.diffuse[0] = 0.9f;
        tile.materials = {face, body};
        WriteXModel("雀牌.x", tile);
        WriteXModel("table.x", platform::XBoxMesh("table", {-55, -3, -55}, {55, 0, 55}, nullptr, nullptr));
        platform::XMeshDesc stick = platform::XBoxMesh("stick", {-0.4f, -5, -0.3f}, {0.4f, 5, 0}, nullptr, nullptr);
        platform::XMaterialDesc stickFace;
        stickFace.texture = "mjtx0108.png";
        stick.materials = {stickFace};
        WriteXModel("点棒.x", stick);
        platform::XMeshDesc marker = platform::XBoxMesh("marker", {-2.5f, -0.25f, -2.5f}, {2.5f, 0.25f, 2.5f}, nullptr, nullptr);
        platform::XMaterialDesc markerFace;
        markerFace.texture = "mjtx0005.png";
        marker.materials = {markerFace};
        WriteXModel("起家マーク.x", marker);
        WriteXModel("サイコロ.x", platform::XBoxMesh("die", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}, nullptr, nullptr));
    }
    static void WriteXModel(const char* utf8Name, const platform::XMeshDesc& mesh) {
        WriteFile(utf8Name, platform::WriteXText({platform::XHeaderObject(), platform::XMeshObject(mesh)}));
    }

    static std::vector<std::string> TextureNames() {
        std::vector<std::string> names = {"mjtx0201.png", "mjtx0202.png", "mjtx0203.png", "mjtx0204.png", "mjtx0205.png",
                                          "mjtx0205b.png", "mjtx0206.png", "mjtx0207.png", "mjtx0108.png", "mjtx0005.png",
                                          "mjtx0006.png", "mjtx0007.png", "mjtx0008.png", "mjtx0305b.png", "mjtx0405b.png",
                                          "mjtx0505b.png", "zrvres22.png", "zrvres24.png", "zrvres25.png", "zrvres26.png",
                                          "zrvres27.png", "zrvres53.png", "zvqr0406.png"};
        for (int s = 3; s <= 5; ++s)
            for (int n = 1; n <= 9; ++n) names.push_back("mjtx0" + std::to_string(s) + "0" + std::to_string(n) + ".png");
        names.push_back(ScorePanels::kRoundPanel);
        names.push_back(ScorePanels::kScorePanel);
        names.push_back(ScorePanels::kLetterFont);
        names.push_back(MessageWindows::kWindow);
        names.push_back(DrawPanels::kMenuPanel);
        return names;
    }
    // Every named texture as a small blank entry; the result sheets at the size they are cut from.
    void MakeTextures() {
        for (const std::string& n : TextureNames()) {
            const bool sheet = n == "zrvres24.png" || n == "zrvres25.png" || n == "zrvres26.png" || n == DrawPanels::kMenuPanel;
            const int size = sheet ? 2048 : 512;
            ASSERT_EQ(TextureManager::GetInstance()->CreateBlank(n.c_str(), size, size, 0, 0), 1) << n;
        }
    }
    // The size of the piece a texture pointer belongs to.
    void SizeOf(const platform::Texture* t, float* w, float* h) const {
        *w = *h = 1.0f;
        for (const auto& [key, e] : TextureManager::GetInstance()->Entries())
            for (const auto& p : e.pieces)
                if (p.texture.get() == t) *w = static_cast<float>(p.width), *h = static_cast<float>(p.height);
    }

    std::string NameOf(const platform::Texture* t) const {
        if (!t) return "";
        for (const auto& [key, e] : TextureManager::GetInstance()->Entries())
            for (const auto& p : e.pieces)
                if (p.texture.get() == t) return key;
        return "?";
    }

    // The tile draws recorded since the last ClearCalls, in order.
    std::vector<TileDraw> TileDraws() {
        std::vector<TileDraw> out;
        platform::Matrix world = platform::Matrix::Identity();
        platform::Material material;
        for (const auto& c : Dev()->Calls()) {
            if (c.kind == platform::GpuCallKind::SetTransform && c.a == static_cast<uint32_t>(platform::TransformType::World))
                world = c.matrix;
            if (c.kind == platform::GpuCallKind::SetMaterial) material = c.material;
            if (c.kind != platform::GpuCallKind::DrawIndexedPrimitive && c.kind != platform::GpuCallKind::DrawPrimitive &&
                c.kind != platform::GpuCallKind::DrawIndexedPrimitiveUP)
                continue;
            if (c.fvf == kSpriteFvf) continue;
            const std::string name = NameOf(c.texture);
            const bool face = name.rfind("mjtx02", 0) == 0 || name.rfind("mjtx03", 0) == 0 || name.rfind("mjtx04", 0) == 0 ||
                              name.rfind("mjtx05", 0) == 0;
            if (!face) continue;
            TileDraw d;
            d.face = name;
            d.world = world;
            d.tinted = Near(material.emissive.r, 0.7f) && Near(material.emissive.g, 0.7f);
            out.push_back(d);
        }
        return out;
    }

    // The sprites and fills recorded since the last ClearCalls, in order, in logical units.
    std::vector<Sprite> Sprites() {
        std::vector<Sprite> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.fvf != kSpriteFvf || !IsDraw(c.kind)) continue;
            const std::vector<SpriteVertex> v = Vertices(c);
            const float offset = c.texture ? 0.5f : 0.0f;  // quads sit half a pixel off, fills do not
            Sprite s;
            s.texture = NameOf(c.texture);
            if (v.size() >= 4) {
                s.left = v[0].x - offset, s.top = v[0].y - offset, s.right = v[3].x - offset, s.bottom = v[3].y - offset;
                float w, h;
                SizeOf(c.texture, &w, &h);
                s.srcLeft = v[0].u * w, s.srcTop = v[0].v * h, s.srcRight = v[3].u * w, s.srcBottom = v[3].v * h;
                s.colour = v[0].diffuse;
            }
            out.push_back(s);
        }
        return out;
    }
    std::vector<Sprite> SpritesOf(const std::string& texture) {
        std::vector<Sprite> out;
        for (const Sprite& s : Sprites())
            if (s.texture == texture) out.push_back(s);
        return out;
    }

    MatchGame* match = nullptr;
    TableState* table = nullptr;
    int pick = 0;
    std::unique_ptr<platform::FakeClock> clock_;
};

}  // namespace match_screen_test
