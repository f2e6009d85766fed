// Every tile face stays readable where the table draws it: on the OpenGL backend of an off-screen
// window, at the normal 800x600 back buffer and at the low-resolution 512x384 one with its
// half-size textures, each place that shows a face (the human's hand, discards, melds, the claimed
// tile, the winner's hand and winning tile in the win result, the other seats' discards) is drawn
// with every face in turn and read back; no two faces may look alike there.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "match/match_frames.h"
#include "match_screen_gl_fixture.h"
#include "match_screen_scene.h"
#include "standin_picture.h"

namespace {

// Every face the stand-in archive holds: the 27 suited tiles, the three red fives, the winds, the
// dragons and the joker.
std::vector<TileCode> EveryFace() {
    std::vector<TileCode> out;
    for (TileCode kind : {kKindCharacters, kKindCircles, kKindBamboo}) {
        for (TileCode n = 0; n < 9; ++n) out.push_back(kind | n);
        out.push_back(kind | 4 | kTileRedFive);
    }
    for (TileCode n = 0; n < 4; ++n) out.push_back(kKindWinds | n);
    for (TileCode n = 0; n < 3; ++n) out.push_back(kKindDragons | n);
    out.push_back(kTileWhite | kTileJoker);
    return out;
}

std::string FaceName(TileCode t) {
    static const char* const kWinds[4] = {"East", "South", "West", "North"};
    static const char* const kDragons[3] = {"White", "Green", "Red"};
    const int n = static_cast<int>(TileNumber(t));
    if (IsWind(t)) return kWinds[n];
    if (IsDragon(t)) return std::string(kDragons[n]) + ((t & kTileJoker) ? " joker" : "");
    const char* suit = TileKind(t) == kKindCharacters ? "m" : TileKind(t) == kKindCircles ? "p" : "s";
    return std::to_string(n + 1) + suit + ((t & kTileRedFive) ? " red" : "");
}

// One place that shows a face: the word drawn there and the display flags it keeps.
struct Place {
    std::string name;
    TileCode* word;
    TileCode flags;
    bool human;  // the human's own tiles, and the win result; false for the other seats' discards
};

// Two faces drawn at one place are told apart by their strokes: the distance between them is the
// number of the place's pixels where one face has a colour that the other has neither there nor a
// little beside it (no colour channel within kClearStep), counted both ways. A stroke that is
// missing or washed out in one face counts; a stroke drawn a pixel higher in the other does not.
constexpr int kClearStep = 48;

// The largest difference of one colour channel between two pixels.
int ChannelStep(uint32_t a, uint32_t b) {
    int step = 0;
    for (int shift = 0; shift < 24; shift += 8)
        step = std::max(step, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return step;
}

// The colour of a picture between pixels, interpolated from the four around.
uint32_t Between(const std::vector<uint32_t>& px, uint32_t width, float x, float y) {
    const uint32_t height = static_cast<uint32_t>(px.size() / width);
    const float fx = std::clamp(x, 0.0f, width - 1.0f), fy = std::clamp(y, 0.0f, height - 1.0f);
    const uint32_t x0 = static_cast<uint32_t>(fx), y0 = static_cast<uint32_t>(fy);
    const uint32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float ax = fx - x0, ay = fy - y0;
    const uint32_t c[4] = {px[y0 * width + x0], px[y0 * width + x1], px[y1 * width + x0], px[y1 * width + x1]};
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        auto v = [&](int k) { return static_cast<float>(c[k] >> shift & 0xFF); };
        const float top = v(0) + (v(1) - v(0)) * ax, bottom = v(2) + (v(3) - v(2)) * ax;
        out |= static_cast<uint32_t>(top + (bottom - top) * ay + 0.5f) << shift;
    }
    return out;
}

// Pixels of `a` at the place that `b` matches to within kClearStep neither there nor `reach`
// pixels from there in any of the eight directions.
int Unmatched(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<size_t>& mask,
              uint32_t width, float reach) {
    int n = 0;
    for (size_t p : mask) {
        const float x = static_cast<float>(p % width), y = static_cast<float>(p / width);
        bool matched = false;
        for (int dy = -1; dy <= 1 && !matched; ++dy)
            for (int dx = -1; dx <= 1 && !matched; ++dx)
                matched = ChannelStep(a[p], Between(b, width, x + reach * dx, y + reach * dy)) < kClearStep;
        n += matched ? 0 : 1;
    }
    return n;
}

// A shift of 1/27 of the face's size (its smaller side on the screen) is forgiven: one pixel for
// a hand tile at 800x600, less where faces are drawn smaller.
int ClearlyDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<size_t>& mask,
                     uint32_t width, size_t faceSize) {
    const float reach = std::min(1.0f, static_cast<float>(faceSize) / 27.0f);
    return Unmatched(a, b, mask, width, reach) + Unmatched(b, a, mask, width, reach);
}

// The least distance between two faces over the places of a group, and where it was found.
struct Closest {
    int distance = 1 << 30;
    std::string where;
};

class TileFacesGlTest : public match_screen_gl::MatchScreenGlFixture, public ::testing::WithParamInterface<bool> {
protected:
    TileFacesGlTest() : MatchScreenGlFixture("tile faces test") {}
    void SetUp() override {
        if (!standin::Picture::HasFace()) GTEST_SKIP() << "no Japanese Gothic face installed";
        MatchScreenGlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Mouse::GetInstance()->logicalX = -1000;
        Mouse::GetInstance()->logicalY = -1000;
    }
    // The renderer at the resolution the parameter names.
    Renderer* CreateRendererOnWindow() override {
        platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
        Config::GetInstance()->LoadSystemOptions(nullptr);
        Config::GetInstance()->SetOption(kOptionLowResolution, GetParam() ? 1 : 0);
        Renderer* renderer = Renderer::GetInstance();
        if (renderer->Create(window_, 1) == 0) return renderer;
        renderer->Shutdown();
        return nullptr;
    }

    std::vector<uint32_t> Frame(const std::function<void()>& render) {
        render();
        std::vector<uint32_t> px;
        EXPECT_TRUE(Dev()->ReadBackBuffer(&px, &width_, &height_));
        return px;
    }

    // Draws every face at every place (all places showing the same face in one frame) and gives
    // per group of places the closest two faces. A place's pixels are those that change when that
    // place alone turns from the plain white dragon to the eight of circles, whose ground differs.
    std::vector<std::pair<std::string, Closest>> Measure(std::vector<Place>& places, const std::function<void()>& render) {
        // The seats' score panels (drawn over the right end of the hand) are switched off.
        MatchGame::GetInstance()->viewWord = (MatchGame::GetInstance()->viewWord & ~0xFFu) | 2;
        const std::vector<TileCode> faces = EveryFace();
        auto setAll = [&](TileCode t) {
            for (Place& p : places) *p.word = t | p.flags;
        };
        setAll(kTileWhite);
        const std::vector<uint32_t> plain = Frame(render);
        std::vector<std::vector<size_t>> masks(places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            *places[i].word = (kKindCircles | 7) | places[i].flags;
            const std::vector<uint32_t> one = Frame(render);
            *places[i].word = kTileWhite | places[i].flags;
            for (size_t p = 0; p < one.size(); ++p)
                if (one[p] != plain[p]) masks[i].push_back(p);
            EXPECT_GT(masks[i].size(), 20u) << places[i].name << " shows no face";
        }
        std::vector<std::vector<uint32_t>> drawn;
        for (TileCode t : faces) {
            setAll(t);
            drawn.push_back(Frame(render));
            const char* face = std::getenv("ZORV_TILE_FACES_FACE");
            // With ZORV_TILE_FACES_PNG set, the frame of 三萬 (or of the face ZORV_TILE_FACES_FACE
            // names, as "East" or "5p red") everywhere is written there.
            if (FaceName(t) == (face ? face : "3m"))
                match_screen_gl::DumpIfAsked("ZORV_TILE_FACES_PNG", drawn.back(), width_, height_);
        }
        const bool print = std::getenv("ZORV_TILE_FACE_DISTANCES") != nullptr;
        std::vector<std::pair<std::string, Closest>> groups;
        for (size_t i = 0; i < places.size(); ++i) {
            size_t x0 = width_, x1 = 0, y0 = height_, y1 = 0;
            for (size_t p : masks[i]) {
                x0 = std::min(x0, p % width_), x1 = std::max(x1, p % width_);
                y0 = std::min(y0, p / width_), y1 = std::max(y1, p / width_);
            }
            const size_t faceSize = x1 >= x0 && y1 >= y0 ? std::min(x1 - x0, y1 - y0) + 1 : 0;
            Closest here;
            int twoThree = 0;
            for (size_t a = 0; a < faces.size(); ++a)
                for (size_t b = a + 1; b < faces.size(); ++b) {
                    const int d = ClearlyDifferent(drawn[a], drawn[b], masks[i], width_, faceSize);
                    if (faces[a] == (kKindCharacters | 1) && faces[b] == (kKindCharacters | 2)) twoThree = d;
                    if (d < here.distance) {
                        here.distance = d;
                        here.where = places[i].name + ": " + FaceName(faces[a]) + " / " + FaceName(faces[b]);
                    }
                }
            if (print)
                std::printf("%-22s %3zu px face, %5zu px  closest %4d (%s)  2m/3m %d\n", places[i].name.c_str(), faceSize, masks[i].size(),
                            here.distance, here.where.c_str(), twoThree);
            const std::string group = places[i].human ? "human" : "others";
            auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == group; });
            if (g == groups.end()) {
                groups.push_back({group, here});
            } else if (here.distance < g->second.distance) {
                g->second = here;
            }
        }
        return groups;
    }

    uint32_t width_ = 0, height_ = 0;
};

// The least number of unmatched pixels between two faces at one place: twice the most by which
// 二 and 三 differed in the hand at 800x600 when the faces' strokes were two texels thin and the
// middle stroke of 三 came out washed away (0 to 2 pixels).
constexpr int kMargin = 4;

void ExpectMargins(const std::vector<std::pair<std::string, Closest>>& groups) {
    for (const auto& [group, closest] : groups) {
        SCOPED_TRACE(group);
        EXPECT_GE(closest.distance, kMargin) << closest.where;
    }
}

TEST_P(TileFacesGlTest, EveryFaceDiffersFromEveryOtherOnTheTable) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    std::vector<Place> places;
    Player& human = match->players[0];
    for (int s = 0; s < 14; ++s) places.push_back({"hand " + std::to_string(s), &human.hand[s], 0, true});
    for (TileCode& d : human.discards) d = 0;
    for (int d = 0; d < 24; ++d) {
        // A riichi discard lies sideways; the last one is highlighted, as a discard a seat calls.
        const TileCode flags = d == 5 ? kTileSidewaysFaceUp : d == 23 ? kTileClaimed : 0;
        places.push_back({"discard " + std::to_string(d), &human.discards[d], flags, true});
    }
    human.melds[1] = {kMeldChi, {0, 0, 0, 0}};
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 3; ++k)
            places.push_back({"meld " + std::to_string(m) + "." + std::to_string(k), &human.melds[m].tiles[k],
                              k == 0 ? kTileSidewaysFaceUp : 0, true});
    for (int i = 1; i < 4; ++i)
        for (int d = 0; d < 12; ++d)
            places.push_back({"seat " + std::to_string(i) + " discard " + std::to_string(d), &match->players[i].discards[d],
                              d == 5 ? kTileSidewaysFaceUp : d == 11 ? kTileClaimed : 0, false});
    ExpectMargins(Measure(places, [&] { MatchFrames::RenderTableFrame(*match); }));
}

TEST_P(TileFacesGlTest, EveryFaceDiffersFromEveryOtherInTheWinResult) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    // The winner is shown only in the result's hand view, not on the table behind the veil.
    static Player winner;
    winner.bestResult[0] = 3;
    winner.bestResult[4] = 40;
    winner.bestResult[5] = 7700;
    winner.ronFlag = 1;
    winner.tsumoFlag = 0;
    for (MeldRecord& m : winner.melds) m = MeldRecord{};
    winner.melds[0] = {kMeldPon, {0, 0, 0, 0}};
    match->seatTable[4] = &winner;
    match->state = MatchGame::kStateWinSettled;
    match->counter = 45;
    std::vector<Place> places;
    for (int s = 0; s < 10; ++s) places.push_back({"hand " + std::to_string(s), &winner.hand[s], 0, true});
    for (int s = 10; s < 14; ++s) winner.hand[s] = 0;
    places.push_back({"winning tile", &winner.winningTile, 0, true});
    for (int k = 0; k < 3; ++k)
        places.push_back({"meld " + std::to_string(k), &winner.melds[0].tiles[k], k == 0 ? kTileSidewaysFaceUp : 0, true});
    ExpectMargins(Measure(places, [&] { MatchFrames::RenderWinResultFrame(*match, 1.0f); }));
    match->seatTable[4] = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, TileFacesGlTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Low" : "Normal"; });

}  // namespace
