// The dice and the hand-tile picking read their models through the model cache.

#include <cmath>

#include "graphics/model_fixture.h"
#include "match/dice_pair.h"
#include "match/hand_tile_picker.h"
#include "input/mouse.h"
#include "platform/random.h"

namespace {

using platform::Matrix;
using platform::Vec3;

// Checks that the dice and the hand-tile picking size themselves from model files, and that both
// still work with no file there. A test that needs a model writes a box first, then calls the code
// that reads it and compares bounds, recorded device calls or the picked slot. Cache, dice and
// mouse are singletons that would outlive a test, so set-up and tear-down drop them.
class MatchModelsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelCache::DestroyInstance();  // no entry left from a test run elsewhere
        ModelTest::SetUp();
    }
    void TearDown() override {
        DicePair::DestroyInstance();
        Mouse::DestroyInstance();
        ModelTest::TearDown();
    }
    static void WriteBoxModel(const char* utf8Name, Vec3 lo, Vec3 hi) {
        WriteFile(utf8Name, platform::WriteXText({platform::XHeaderObject(),
                                                  platform::XMeshObject(platform::XBoxMesh("box", lo, hi, nullptr, nullptr))}));
    }
};

TEST_F(MatchModelsTest, DiceTakeTheModelsBoxAndDrawItWhileVisible) {
    ASSERT_TRUE(CreateRenderer());
    WriteBoxModel("サイコロ.x", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f});
    platform::Srand(3);
    DicePair* dice = DicePair::GetInstance();
    dice->Throw();
    EXPECT_EQ(dice->dieA.boxMin.x, -0.6f);
    EXPECT_EQ(dice->dieB.boxMax.z, 0.6f);
    EXPECT_EQ(dice->dieA.corners[7].y, 0.6f);
    // Update returns 0 until the dice settle. The cap turns a throw that never settles into a
    // failed check instead of a hang.
    int steps = 0;
    while (dice->Update() == 0 && steps < 1500) ++steps;
    EXPECT_LT(steps, 1500);

    Dev()->ClearCalls();
    dice->Draw();
    // Sums three kinds of draw call, so the test holds whichever one the mesh goes through; two is
    // the least for two dice.
    const size_t drawn = CallsOf(platform::GpuCallKind::DrawIndexedPrimitive).size() +
                         CallsOf(platform::GpuCallKind::DrawIndexedPrimitiveUP).size() +
                         CallsOf(platform::GpuCallKind::DrawPrimitive).size();
    EXPECT_GE(drawn, 2u);
    // Placed at the die's position.
    bool placed = false;
    // Row 3 of a world matrix holds the translation, so one recorded transform must carry die A's
    // x and z exactly.
    for (const auto& call : CallsOf(platform::GpuCallKind::SetTransform)) {
        placed = placed || (call.matrix.m[3][0] == dice->dieA.position.x && call.matrix.m[3][2] == dice->dieA.position.z);
    }
    EXPECT_TRUE(placed);

    dice->Hide();
    Dev()->ClearCalls();
    dice->Draw();
    EXPECT_TRUE(CallsOf(platform::GpuCallKind::DrawIndexedPrimitive).empty());
    EXPECT_TRUE(CallsOf(platform::GpuCallKind::DrawPrimitive).empty());
}

TEST_F(MatchModelsTest, DiceWithoutTheirModelStillSettle) {
    ASSERT_TRUE(CreateRenderer());
    platform::Srand(4);
    DicePair* dice = DicePair::GetInstance();
    dice->Throw();
    // With no model written, the box stays at zero size.
    EXPECT_EQ(dice->dieA.boxMax.x, 0.0f);
    int steps = 0;
    while (dice->Update() == 0 && steps < 1500) ++steps;
    EXPECT_LT(steps, 1500);
    dice->Draw();  // draws nothing, and does not fail
}

TEST_F(MatchModelsTest, PickingUsesTheTileModelsBox) {
    ASSERT_TRUE(CreateRenderer());
    // A tile twice as wide as the fixed metrics: slot 5's box lies where slot 9 of the fixed ones
    // would be.
    WriteBoxModel("雀牌.x", {-2.6f, -1.0f, -1.75f}, {2.6f, 1.0f, 1.75f});
    Vec3 lo, hi;
    HandTilePicker::TileBox(&lo, &hi);
    EXPECT_EQ(lo.x, -2.6f);
    EXPECT_EQ(hi.z, 1.75f);

    TileCode hand[14];
    for (int i = 0; i < 14; ++i) hand[i] = 0x0800 + (i % 9);
    const Matrix projection = GetDevice()->GetTransform(platform::TransformType::Projection);
    const Matrix view = platform::MatrixLookAtLH({0, 60, -75}, {0, 0, -25}, {0, 1, 0});
    Renderer::GetInstance()->viewMatrix = view;
    // Slot 5 has index 4, so x is -24.4 + 20.8 = -3.6. At the fixed width of 2.6 the same 20.8 is
    // eight tiles along, which would give 9.
    const Vec3 centre{-24.4f + 5.2f * 4, 2.0f, -30.0f};
    const Vec3 ndc = platform::Vec3TransformCoord(centre, platform::MatrixMultiply(view, projection));
    Mouse* mouse = Mouse::GetInstance();
    // Maps -1..1 to the 800 by 600 logical screen; y is flipped because screen rows count
    // downwards.
    mouse->logicalX = static_cast<int>(std::lround((ndc.x + 1.0f) * 400.0f));
    mouse->logicalY = static_cast<int>(std::lround((1.0f - ndc.y) * 300.0f));
    EXPECT_EQ(HandTilePicker::PickHandTile(hand), 5);
    Renderer::GetInstance()->viewMatrix = Matrix::Identity();
}

TEST_F(MatchModelsTest, AMissingTileModelFallsBackToTheFixedMetrics) {
    Vec3 lo, hi, fixedLo, fixedHi;
    HandTilePicker::TileBox(&lo, &hi);
    HandTilePicker::FallbackTileBox(&fixedLo, &fixedHi);
    EXPECT_EQ(lo.x, fixedLo.x);
    EXPECT_EQ(hi.y, fixedHi.y);
    // Two empty boxes would also compare equal above, so the fallback must have a real width.
    EXPECT_GT(hi.x - lo.x, 0.0f);
}

}  // namespace
