/*
 * Draws the 3D table of a match frame and, between its parts, the 2D panels. DrawTable fixes the
 * order: camera, table mesh, hands and melds, discards, riichi sticks, then the panels with the
 * dead wall among them. The row methods put a placement into the renderer's shared world matrix,
 * lay tiles along x in that local space through DrawTile, and take their steps from the tile
 * model's bounding box. Since that matrix keeps its last value, a drawing method must set its own
 * before it draws a model that needs one.
 */
#include "match/table_scene.h"

#include <cmath>

#include "graphics/model_cache.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "match/action_bar.h"
#include "match/hand_tile_picker.h"
#include "match/match_game.h"
#include "match/message_windows.h"
#include "match/score_panels.h"
#include "match/table_camera.h"
#include "options/config.h"
#include "rules/meld_record.h"
#include "rules/player.h"
#include "rules/table_state.h"

using platform::Matrix;

const char* const TableScene::kTileModel = "\x90\x9d\x94\x76.x";                              // 雀牌.x
const char* const TableScene::kStickModel = "\x93\x5f\x96\x5f.x";                             // 点棒.x
const char* const TableScene::kMarkerModel = "\x8b\x4e\x89\xc6\x83\x7d\x81\x5b\x83\x4e.x";  // 起家マーク.x
const char* const TableScene::kTableModel = "table.x";
const char* const TableScene::kPlaceholder = "mjtx0201.png";

namespace {

// Quarter turns about Y in radians, one per table position. The Euler angles handed to the model
// draws are in degrees instead.
constexpr float kSeatAngles[4] = {0.0f, -1.5707964f, -3.1415927f, -4.712389f};
// A fixed step, because the box DrawTile returns is that of the unturned model and so gives the
// wrong width for a sideways tile.
constexpr float kSidewaysAdvance = 3.8f;
constexpr float kMeldGap = 0.09f;

// Null when the cache has no entry or the entry holds no model; callers test for it and draw
// nothing.
XModel* Model(const char* name) {
    ModelEntry* e = ModelCache::GetInstance()->GetModel(name);
    return e ? e->model.get() : nullptr;
}

TextureEntry* Texture(const char* name) { return TextureManager::GetInstance()->Get(name); }

bool Sideways(TileCode w) { return (w & kTileSideways) != 0; }

}  // namespace

// Numbers count from 0, so number 4 is the five and the only one where the red flag matters. A
// null result means the word shows no tile: DrawTile then draws nothing, and DrawDiscards takes it
// as an empty slot.
const char* TableScene::TileFaceName(TileCode word) {
    static const char* const kCharacters[9] = {"mjtx0301.png", "mjtx0302.png", "mjtx0303.png", "mjtx0304.png", "mjtx0305.png",
                                               "mjtx0306.png", "mjtx0307.png", "mjtx0308.png", "mjtx0309.png"};
    static const char* const kCircles[9] = {"mjtx0401.png", "mjtx0402.png", "mjtx0403.png", "mjtx0404.png", "mjtx0405.png",
                                            "mjtx0406.png", "mjtx0407.png", "mjtx0408.png", "mjtx0409.png"};
    static const char* const kBamboo[9] = {"mjtx0501.png", "mjtx0502.png", "mjtx0503.png", "mjtx0504.png", "mjtx0505.png",
                                           "mjtx0506.png", "mjtx0507.png", "mjtx0508.png", "mjtx0509.png"};
    static const char* const kWinds[4] = {"mjtx0201.png", "mjtx0202.png", "mjtx0203.png", "mjtx0204.png"};
    const uint32_t number = TileNumber(word);
    const bool red = (word & kTileRedFive) != 0;
    switch (TileKind(word)) {
        case kKindCharacters:
            if (number > 8) return nullptr;
            return number == 4 && red ? "mjtx0305b.png" : kCharacters[number];
        case kKindCircles:
            if (number > 8) return nullptr;
            return number == 4 && red ? "mjtx0405b.png" : kCircles[number];
        case kKindBamboo:
            if (number > 8) return nullptr;
            return number == 4 && red ? "mjtx0505b.png" : kBamboo[number];
        case kKindWinds: return number < 4 ? kWinds[number] : nullptr;
        case kKindDragons:
            if (number == 0) return (word & kTileJoker) != 0 ? "mjtx0205b.png" : "mjtx0205.png";
            if (number == 1) return "mjtx0206.png";
            if (number == 2) return "mjtx0207.png";
            return nullptr;
        default: return nullptr;
    }
}

const char* TableScene::DealerMarkerFace(int roundWind, int matchLength) {
    // In a match of length 4 the faces alternate: round wind 3 gives mjtx0005.png again, where
    // other lengths give mjtx0008.png.
    if (matchLength == 4) {
        if (roundWind == 1 || roundWind == 3) return "mjtx0005.png";
        if (roundWind == 2 || roundWind == 4) return "mjtx0007.png";
        return nullptr;
    }
    switch (roundWind) {
        case 1: return "mjtx0005.png";
        case 2: return "mjtx0006.png";
        case 3: return "mjtx0008.png";
        case 4: return "mjtx0007.png";
        default: return nullptr;
    }
}

// The wind now held by the seat that dealt hand 0. Seat winds shift by one as the deal passes, so
// that seat has wind 1 in hand 0, 4 in hand 1, 3 in hand 2 and 2 in hand 3. Other hand numbers
// give 0, which matches none of these winds.
int TableScene::FirstDealerWind(int handNumber) {
    static const int kWinds[4] = {1, 4, 3, 2};
    return handNumber >= 0 && handNumber < 4 ? kWinds[handNumber] : 0;
}

// Melds are laid leftwards from this x, so a larger start makes room for the longer row that open
// kans cause. Counts outside 0 to 4 start at 0.
float TableScene::MeldStartX(int openKans) {
    static const float kStart[5] = {0.0f, 1.0f, 2.0f, 6.0f, 10.0f};
    return openKans >= 0 && openKans <= 4 ? kStart[openKans] : 0.0f;
}

TileMetrics TableScene::GetTileMetrics() {
    TileMetrics m;
    XModel* model = Model(kTileModel);
    // Without the model the metrics keep their defaults, and DrawTile draws nothing either.
    if (!model) return m;
    float box[6];
    model->GetBoundingBox(box);
    // The box holds one corner in entries 0 to 2 and the opposite one in 3 to 5. W and D are full
    // extents, while Hy, Hz and maxX are distances from the model's origin: a box from -1.5 to 1.5
    // in x gives W = 3 and maxX = 1.5.
    m.W = std::fabs(box[0] - box[3]);
    m.D = std::fabs(box[2] - box[5]);
    m.Hy = std::fabs(box[1]);
    m.Hz = std::fabs(box[2]);
    m.maxX = std::fabs(box[0]);
    return m;
}

void TableScene::SetPlacement(int tablePosition, float x, float y, float z) {
    const float angle = kSeatAngles[tablePosition & 3];
    // Moved first, then turned about the table centre, so one set of offsets serves all four
    // seats. In the reverse order the seats' tiles would be turned on the spot and share one
    // place.
    Renderer::GetInstance()->worldMatrix = platform::MatrixTranslation(x, y, z) * platform::MatrixRotationY(angle);
}

// Returns the model's box for the caller's step along the row. When the model or the face is
// missing the box is all zeros, so a step computed from it is 0 and the next tile closes up.
ModelBox TableScene::DrawTile(TileCode word, const float position[3], const float* euler, int alpha) {
    ModelBox box{};
    XModel* model = Model(kTileModel);
    if (!model) return box;
    const char* face = TileFaceName(word);
    if (!face) return box;
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    if (euler) {
        rotation[0] = euler[0];
        rotation[1] = euler[1];
        rotation[2] = euler[2];
    }
    const bool faceDown = (word & kTileFaceDown) != 0;
    // Both flags add to the caller's angles: half a turn about Z for face down, three quarters of
    // a turn about Y for sideways.
    if (faceDown) rotation[2] += 180.0f;
    if (Sideways(word)) rotation[1] += 270.0f;
    TextureEntry* placeholder = Texture(kPlaceholder);
    static const float kHighlight[4] = {0.7f, 0.7f, 0.0f, 0.0f};
    // Tested before face down, so a claimed tile gets its real face and the highlight even if both
    // flags are set.
    if ((word & kTileClaimed) != 0) {
        model->DrawWithMaterialAndTexture(placeholder, Texture(face), alpha, kHighlight, position, rotation);
    } else if (faceDown) {
        model->DrawWithMaterialAndTexture(placeholder, placeholder, alpha, nullptr, position, rotation);
    } else {
        model->DrawWithMaterialAndTexture(placeholder, Texture(face), alpha, nullptr, position, rotation);
    }
    model->GetBoundingBox(box.data());
    return box;
}

void TableScene::DrawTableMesh() {
    static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    if (XModel* table = Model(kTableModel)) table->Draw(kOrigin);
}

void TableScene::DrawHand(MatchGame& /*match*/, Player& player, const TileMetrics& m) {
    // Standing tiles have the model's z axis pointing up or nearly so, hence Hz as the height here
    // where flat tiles use Hy.
    SetPlacement(player.tablePosition, -24.4f, m.Hz, -30.0f);
    player.ClearDrawFlags();
    // Only the human's slots are raised by the cursor; the pick is asked for once per hand.
    const int picked = player.tablePosition == 0 ? HandTilePicker::PickHandTile(player.hand) : 0;
    // 270 degrees about X stands a tile upright; the human's hand leans 20 degrees from that.
    const float standing = player.tablePosition == 0 ? 290.0f : 270.0f;
    float x = 0.0f;
    for (int slot = 0; slot < Player::kHandSlots; ++slot) {
        const TileCode flags = static_cast<TileCode>(player.GetTileDrawFlags(slot, picked));
        const TileCode word = player.hand[slot];
        // Either source can lay the tile flat: the flag stored in the hand word or the one
        // computed for this frame.
        const bool faceUp = ((word | flags) & kTileFaceUp) != 0;
        const float euler[3] = {faceUp ? 0.0f : standing, 0.0f, 0.0f};
        const float position[3] = {x, (flags & kTileHover) != 0 ? 1.0f : 0.0f, 0.0f};
        const ModelBox box = DrawTile(flags | word, position, euler, 100);
        x += std::fabs(box[0] - box[3]);
    }
}

void TableScene::DrawMelds(const Player& player, const TileMetrics& m) {
    static const float kFlat[3] = {0.0f, 0.0f, 0.0f};
    SetPlacement(player.tablePosition, 30.0f, m.Hy, -32.0f);
    int openKans = 0;
    // Counted before anything is drawn, because the start of the row depends on the total.
    // Concealed and added kans do not count.
    for (const MeldRecord& r : player.melds) openKans += r.type == kMeldOpenKan ? 1 : 0;
    float x = MeldStartX(openKans);
    auto place = [&](TileCode w, float extraZ) {
        float z;
        if (Sideways(w)) {
            x -= kSidewaysAdvance;
            // Lines a sideways tile up with its neighbours on the player's side. For a centred
            // tile with W = 3 and D = 4, an upright one spans z -2 to 2; the sideways one spans
            // -1.5 to 1.5 and moves by -0.5 to -2 to 1.
            z = (m.D - m.W) * -0.5f;
        } else {
            x -= m.W;
            z = 0.0f;
        }
        const float position[3] = {x, 0.0f, z + extraZ};
        DrawTile(w, position, kFlat, 100);
    };
    for (const MeldRecord& r : player.melds) {
        switch (r.type) {
            case kMeldPon:
            case kMeldChi:
                for (int k = 0; k < 3; ++k) place(r.tiles[k], 0.0f);
                break;
            case kMeldOpenKan:
            case kMeldConcealedKan:
                // Kans are laid from the last word to the first, so tiles[3] ends up rightmost,
                // whereas the other melds begin with tiles[0].
                for (int k = 3; k >= 0; --k) place(r.tiles[k], 0.0f);
                break;
            case kMeldAddedKan:
                // With the sideways word at index 1, the tiles drawn are 0, 1, 1 again beside it,
                // and 3.
                for (int k = 0; k < 4; ++k) {
                    const TileCode w = r.tiles[k];
                    place(w, 0.0f);
                    if (Sideways(w)) {
                        // The added tile lies beside the claimed one, towards the table centre;
                        // it stands for the next word, which is skipped (never a fifth word).
                        const float z = (m.D - m.W) * -0.5f + m.W;
                        const float position[3] = {x, 0.0f, z};
                        DrawTile(w, position, kFlat, 100);
                        ++k;
                    }
                }
                break;
            // A record of another type takes no space, not even the gap after a meld.
            default: continue;
        }
        x -= kMeldGap;
    }
}

void TableScene::DrawDiscards(const Player& player, const TileMetrics& m) {
    static const float kFlat[3] = {0.0f, 0.0f, 0.0f};
    float x = 0.0f;
    for (int i = 0; i < Player::kDiscardSlots; ++i) {
        // Every twelfth slot starts a new row, one tile depth nearer the player: slot 12 is the
        // first of the second row. Rows go by slot index, so an empty word does not pull a tile
        // over from the next row.
        if (i % 12 == 0) {
            SetPlacement(player.tablePosition, -12.4f, m.Hy, -17.0f - m.D * static_cast<float>(i / 12));
            x = 0.0f;
        }
        const TileCode w = player.discards[i];
        const float position[3] = {x, 0.0f, 0.0f};
        const ModelBox box = DrawTile(w, position, kFlat, 100);
        if (TileFaceName(w) == nullptr) continue;  // an empty word advances nothing
        x += Sideways(w) ? kSidewaysAdvance : std::fabs(box[0] - box[3]);
    }
}

void TableScene::DrawRiichiStick(const Player& player) {
    if (!player.IsRiichi()) return;
    XModel* stick = Model(kStickModel);
    if (!stick) return;
    // Only a turn, with no shift: kPosition already holds the distance from the table centre.
    Renderer::GetInstance()->worldMatrix = platform::MatrixRotationY(kSeatAngles[player.tablePosition & 3]);
    TextureEntry* t = Texture("mjtx0108.png");
    static const float kPosition[3] = {0.0f, 0.0f, -13.0f};
    static const float kEuler[3] = {90.0f, 90.0f, 0.0f};
    stick->DrawWithMaterial(t, t, nullptr, kPosition, kEuler);
}

void TableScene::DrawWall(const MatchGame& match) {
    const TileMetrics m = GetTileMetrics();
    const TableState* table = TableState::GetInstance();
    Renderer::GetInstance()->worldMatrix =
        platform::MatrixTranslation(-6.0f * m.maxX, 3.0f * m.Hy * match.wallAnimation.value, 0.0f);
    static const float kFlat[3] = {0.0f, 0.0f, 0.0f};
    const int n = table->ExtraIndicators + 14;
    float x = 0.0f;
    // Stacks from the end of the wall; words below 0 are never read.
    for (int k = 0; 2 * k < n && 134 - 2 * k >= 0; ++k) {
        const float upper[3] = {x, 0.0f, 0.0f};
        DrawTile(table->Wall[134 - 2 * k], upper, kFlat, 100);
        const float lower[3] = {x, -2.0f * m.Hy, 0.0f};
        const ModelBox box = DrawTile(table->Wall[135 - 2 * k], lower, kFlat, 100);
        x += std::fabs(box[0] - box[3]);
    }
}

void TableScene::DrawDealerMarker(const Player& player) {
    const TableState* table = TableState::GetInstance();
    // Only the seat that dealt hand 0 passes, so the marker stays with it as the deal moves on.
    if (player.GetSeatWind() != FirstDealerWind(table->HandNumber)) return;
    const char* face =
        DealerMarkerFace(table->RoundWind, static_cast<int>(Config::GetInstance()->GetOption(kOptionMatchLength)));
    XModel* marker = Model(kMarkerModel);
    if (!marker || !face) return;
    Renderer::GetInstance()->worldMatrix = platform::MatrixRotationY(kSeatAngles[player.tablePosition & 3]);
    static const float kPosition[3] = {-38.0f, 0.25f, -38.0f};
    marker->DrawWithMaterial(Texture("mjtx0005.png"), Texture(face), nullptr, kPosition, nullptr);
}

namespace {

// The tiles of one row of the table (a seat's hand, its melds, its discards, the dead wall) as a
// draw group: the device may draw them grouped by tile face. Tiles of a row meet only at their
// edges, so only pixels where two faces meet at equal depth may break the other way.
class TileRow {
public:
    // Opens the group for the lifetime of the object; the destructor goes back to group 0, so
    // whatever is drawn after the scope is not taken into the row.
    explicit TileRow(uint32_t group) {
        if (platform::Device* dev = GetDevice()) dev->SetDrawGroup(group);
    }
    ~TileRow() {
        if (platform::Device* dev = GetDevice()) dev->SetDrawGroup(0);
    }
    TileRow(const TileRow&) = delete;
    TileRow& operator=(const TileRow&) = delete;
};

// Group numbers must not overlap or be 0, which stands for no group. Seats 0 to 3 use 1 to 12,
// with SeatRow(3, kDiscardRow) = 3 * 3 + 3 = 12, and the wall takes 13.
enum : uint32_t { kHandRow = 1, kMeldRow = 2, kDiscardRow = 3, kRowsPerSeat = 3, kWallRow = 1 + 4 * kRowsPerSeat };

uint32_t SeatRow(int seat, uint32_t row) { return static_cast<uint32_t>(seat) * kRowsPerSeat + row; }

}  // namespace

void TableScene::DrawTable(MatchGame& match, int withMessageWindows) {
    // Must come before the hands, since picking the tile under the cursor uses this frame's view
    // matrix.
    TableCamera::GetInstance()->UpdateCamera();
    DrawTableMesh();
    const TileMetrics m = GetTileMetrics();
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        Player& p = match.players[i];
        {
            // The inner scope ends the hand's group before the one for the melds begins.
            const TileRow row(SeatRow(i, kHandRow));
            DrawHand(match, p, m);
        }
        const TileRow row(SeatRow(i, kMeldRow));
        DrawMelds(p, m);
    }
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const TileRow row(SeatRow(i, kDiscardRow));
        DrawDiscards(match.players[i], m);
    }
    for (const Player& p : match.players) DrawRiichiStick(p);

    Renderer* renderer = Renderer::GetInstance();
    renderer->worldMatrix = Matrix::Identity();
    platform::Device* dev = GetDevice();
    // The sprites bind their own vertex format and stream and leave depth and lighting as they
    // are; the wall's tiles drawn among them move the world transform, put back at the end.
    if (dev) dev->SetTransform(platform::TransformType::World, Matrix::Identity());
    ScorePanels::DrawRoundPanel(match, 100);
    ActionBar::GetInstance()->Draw();
    {
        const TileRow row(kWallRow);
        DrawWall(match);
    }
    // DrawWall left its own placement in the renderer, so it is reset before the score panels are
    // drawn.
    renderer->worldMatrix = Matrix::Identity();
    ScorePanels::DrawScorePanelsFaded(match, 100);
    if (withMessageWindows) MessageWindows::DrawSeatMessageWindows(match);
    renderer->worldMatrix = Matrix::Identity();
    if (dev) dev->SetTransform(platform::TransformType::World, Matrix::Identity());
}
