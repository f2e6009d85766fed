#include "match/hand_tile_picker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "input/mouse.h"
#include "match/action_bar.h"
#include "match/table_camera.h"
#include "graphics/renderer.h"

namespace {

using platform::Matrix;
using platform::Vec3;

const Matrix kProjection = platform::MatrixPerspectiveFovLH(0.7853982f, 4.0f / 3.0f, 1.0f, 400.0f);

class PickTest : public ::testing::Test {
protected:
    void SetUp() override {
        TableCamera::SetKeySource([](uint32_t) { return false; });
        TableCamera::GetInstance()->UpdateCamera();  // the starting camera, no device needed
        view_ = Renderer::GetInstance()->viewMatrix;
        HandTilePicker::FallbackTileBox(&boxMin_, &boxMax_);
        for (int i = 0; i < 14; ++i) hand_[i] = 0x1000 + (i % 9);
    }
    void TearDown() override {
        HandTilePicker::SetProvider(nullptr);
        HandTilePicker::SetTileBoxSource(nullptr);
        TableCamera::SetKeySource(nullptr);
        TableCamera::DestroyInstance();
        ActionBar::DestroyInstance();
        Mouse::DestroyInstance();
        Renderer::GetInstance()->viewMatrix = Matrix::Identity();
    }
    // The logical screen point of a world point under view and projection.
    static void Project(const Vec3& p, const Matrix& view, int* x, int* y) {
        const Vec3 ndc = platform::Vec3TransformCoord(p, platform::MatrixMultiply(view, kProjection));
        *x = static_cast<int>(std::lround((ndc.x + 1.0f) * 400.0f));
        *y = static_cast<int>(std::lround((1.0f - ndc.y) * 300.0f));
    }
    // The centre of the k-th tested box (k from 0) for a box of the given corners.
    static Vec3 BoxCentre(int k, const Vec3& lo, const Vec3& hi) {
        const float w = std::fabs(hi.x - lo.x);
        return {-24.4f + (lo.x + hi.x) * 0.5f + w * k, std::fabs(hi.y - lo.y) + (lo.y + hi.y) * 0.5f,
                -30.0f + (lo.z + hi.z) * 0.5f};
    }
    int Pick(int x, int y) { return HandTilePicker::PickHandTileWith(hand_, boxMin_, boxMax_, kProjection, view_, x, y); }
    Matrix view_;
    Vec3 boxMin_, boxMax_;
    TileCode hand_[14];
};

TEST_F(PickTest, TheCursorOverEachTileCentrePicksThatSlot) {
    for (int slot = 0; slot < 14; ++slot) {
        int x = 0, y = 0;
        Project(BoxCentre(slot, boxMin_, boxMax_), view_, &x, &y);
        EXPECT_EQ(Pick(x, y), slot + 1) << "slot " << slot << " at " << x << "," << y;
    }
    // Off every box.
    EXPECT_EQ(Pick(400, 40), 0);
    EXPECT_EQ(Pick(790, 590), 0);
    EXPECT_EQ(Pick(5, 5), 0);
}

TEST_F(PickTest, EmptySlotsNeitherTestNorMoveTheBox) {
    hand_[13] = 0;  // a 13-tile hand
    int x = 0, y = 0;
    Project(BoxCentre(13, boxMin_, boxMax_), view_, &x, &y);
    EXPECT_EQ(Pick(x, y), 0);
    for (int slot = 0; slot < 13; ++slot) {
        Project(BoxCentre(slot, boxMin_, boxMax_), view_, &x, &y);
        EXPECT_NE(Pick(x, y), 14);
    }

    // A hole at slot 5 (and a word of no kind at slot 6): the next tile takes the hole's box.
    hand_[5] = 0;
    hand_[6] = 0x00200000;  // display bits only
    Project(BoxCentre(5, boxMin_, boxMax_), view_, &x, &y);
    EXPECT_EQ(Pick(x, y), 8);
}

TEST_F(PickTest, ARayThroughSeveralBoxesPicksTheNearest) {
    // Looking along the row of tiles from either end, the ray crosses every box.
    const float y = std::fabs(boxMax_.y - boxMin_.y);
    const Matrix fromLeft = platform::MatrixLookAtLH({-80.0f, y, -30.0f}, {0.0f, y, -30.0f}, {0, 1, 0});
    const Matrix fromRight = platform::MatrixLookAtLH({80.0f, y, -30.0f}, {0.0f, y, -30.0f}, {0, 1, 0});
    EXPECT_EQ(HandTilePicker::PickHandTileWith(hand_, boxMin_, boxMax_, kProjection, fromLeft, 400, 300), 1);
    EXPECT_EQ(HandTilePicker::PickHandTileWith(hand_, boxMin_, boxMax_, kProjection, fromRight, 400, 300), 14);
    hand_[13] = 0;
    hand_[12] = 0;
    EXPECT_EQ(HandTilePicker::PickHandTileWith(hand_, boxMin_, boxMax_, kProjection, fromRight, 400, 300), 12);
}

TEST_F(PickTest, TheModelsBoxOrTheFixedMetricsWhenThereIsNone) {
    Mouse* mouse = Mouse::GetInstance();
    // No model: the fixed metrics.
    int x = 0, y = 0;
    Project(BoxCentre(9, boxMin_, boxMax_), view_, &x, &y);
    mouse->logicalX = x;
    mouse->logicalY = y;
    EXPECT_EQ(HandTilePicker::PickHandTile(hand_), 10);
    // A model that failed to load has a zero box: still the fixed metrics.
    HandTilePicker::SetTileBoxSource([](Vec3* lo, Vec3* hi) {
        *lo = {};
        *hi = {};
        return true;
    });
    EXPECT_EQ(HandTilePicker::PickHandTile(hand_), 10);

    // A wider model: its own boxes.
    const Vec3 lo{-2.0f, -1.0f, -2.0f}, hi{2.0f, 1.0f, 2.0f};
    HandTilePicker::SetTileBoxSource([&](Vec3* a, Vec3* b) {
        *a = lo;
        *b = hi;
        return true;
    });
    Project(BoxCentre(9, lo, hi), view_, &x, &y);
    mouse->logicalX = x;
    mouse->logicalY = y;
    EXPECT_EQ(HandTilePicker::PickHandTile(hand_), 10);

    // A provider answers for the whole pick.
    HandTilePicker::SetProvider([](const TileCode* hand) { return hand[2] != 0 ? 3 : 0; });
    EXPECT_EQ(HandTilePicker::PickHandTile(hand_), 3);
}

}  // namespace
