/*
 * Steps the table camera frame by frame with simulated keys and checks the eye, target, up vector
 * and view matrix it hands to the renderer. The fixture replaces the key source with a lookup in
 * held_, so a test sets the held keys and then calls UpdateCamera once per frame. Distance and
 * turn carry over between frames, while tilt is worked out afresh from the keys and the action
 * bar. Camera and bar are singletons, so TearDown destroys both to keep one test's values out of
 * the next.
 */
#include "match/table_camera.h"

#include <set>

#include "graphics/graphics_fixture.h"
#include "match/action_bar.h"
#include "platform/window.h"

namespace {

class TableCameraTest : public NullRendererTest {
protected:
    void SetUp() override {
        // The set is consulted at each query, so assigning held_ takes effect with the next
        // UpdateCamera.
        TableCamera::SetKeySource([this](uint32_t key) { return held_.count(key) != 0; });
    }
    void TearDown() override {
        TableCamera::SetKeySource(nullptr);
        TableCamera::DestroyInstance();
        ActionBar::DestroyInstance();
        NullRendererTest::TearDown();
    }
    static void ExpectNear(const float* got, platform::Vec3 want, float tolerance) {
        EXPECT_NEAR(got[0], want.x, tolerance);
        EXPECT_NEAR(got[1], want.y, tolerance);
        EXPECT_NEAR(got[2], want.z, tolerance);
    }
    std::set<uint32_t> held_;
};

TEST_F(TableCameraTest, StartsAboveTheHumansSideOfTheTable) {
    ASSERT_TRUE(CreateRenderer());
    // Drops the calls made while the renderer was created, so that the single SetTransform counted
    // below belongs to the camera.
    Dev()->ClearCalls();
    TableCamera* camera = TableCamera::GetInstance();
    EXPECT_EQ(camera->UpdateCamera(), platform::kGpuOk);
    ExpectNear(renderer_->eye, {0.0f, 54.11f, -50.52f}, 0.01f);
    ExpectNear(renderer_->target, {0.0f, -5.31f, -1.51f}, 0.01f);
    EXPECT_NEAR(camera->up.x, 0.0f, 1e-3f);
    // The up vector follows the tilt of -41 degrees: sin 41 is 0.656 and cos 41 is 0.755.
    EXPECT_NEAR(camera->up.y, 0.656f, 1e-3f);
    EXPECT_NEAR(camera->up.z, 0.755f, 1e-3f);
    EXPECT_EQ(camera->tilt, -41.0f);

    // The view is the look-at of those points, and it is set on the device.
    const platform::Matrix look = platform::MatrixLookAtLH({renderer_->eye[0], renderer_->eye[1], renderer_->eye[2]},
                                                           {renderer_->target[0], renderer_->target[1], renderer_->target[2]},
                                                           camera->up);
    EXPECT_EQ(renderer_->viewMatrix, look);
    auto sets = CallsOf(platform::GpuCallKind::SetTransform);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].a, static_cast<uint32_t>(platform::TransformType::View));
    EXPECT_EQ(sets[0].matrix, look);
}

TEST_F(TableCameraTest, DistanceStopsAtHalfAUnitAndTurnAccumulates) {
    ASSERT_TRUE(CreateRenderer());
    TableCamera* camera = TableCamera::GetInstance();
    held_ = {'X'};
    // Enough frames to reach the lower limit; the extra update after the loop shows that the value
    // stays there.
    for (int frame = 0; frame < 80; ++frame) camera->UpdateCamera();
    EXPECT_EQ(camera->distance, 0.5f);
    camera->UpdateCamera();
    EXPECT_EQ(camera->distance, 0.5f);
    held_ = {'Z'};
    camera->UpdateCamera();
    // One frame of Z adds 1.0 to the limit of 0.5, so the way back out is not blocked.
    EXPECT_EQ(camera->distance, 1.5f);

    held_ = {platform::kVkUp};
    for (int frame = 0; frame < 30; ++frame) camera->UpdateCamera();
    held_ = {platform::kVkDown};
    for (int frame = 0; frame < 10; ++frame) camera->UpdateCamera();
    held_.clear();
    camera->UpdateCamera();
    // One degree per frame: 30 frames up less 10 frames down leave 20, and the frame without a key
    // neither adds to it nor resets it.
    EXPECT_EQ(camera->turn, 20.0f);
    // Turned 20 degrees about the vertical axis: the eye swings off the x = 0 plane.
    EXPECT_NE(renderer_->eye[0], 0.0f);
}

TEST_F(TableCameraTest, TiltLastsOneFrameAndFollowsTheActionBar) {
    ASSERT_TRUE(CreateRenderer());
    TableCamera* camera = TableCamera::GetInstance();
    held_ = {platform::kVkLeft};
    for (int frame = 0; frame < 5; ++frame) {
        camera->UpdateCamera();
        EXPECT_EQ(camera->tilt, -42.0f);  // recomputed from -41 every frame
    }
    held_ = {platform::kVkRight};
    camera->UpdateCamera();
    EXPECT_EQ(camera->tilt, -40.0f);
    held_.clear();
    camera->UpdateCamera();
    EXPECT_EQ(camera->tilt, -41.0f);

    // An open bar that has slid in tilts the view by its offset.
    ActionBar* bar = ActionBar::GetInstance();
    bar->open = 1;
    bar->slide = 20.5f;
    bar->scroll = -6.0f;
    camera->UpdateCamera();
    // Slide and scroll add up to 20.5 - 6.0 = 14.5, which is taken from the resting -41 to give
    // -55.5.
    EXPECT_FLOAT_EQ(camera->tilt, -41.0f - 14.5f);
}

TEST_F(TableCameraTest, TheCameraOutlivesAMatchAndRunsWithoutADevice) {
    TableCamera* camera = TableCamera::GetInstance();
    held_ = {platform::kVkUp};
    EXPECT_EQ(camera->UpdateCamera(), platform::kGpuInvalidCall);  // no device: values still move
    held_.clear();
    ActionBar::DestroyInstance();  // a match ends; the bar goes, the camera stays
    camera->UpdateCamera();
    // The single frame with the key counted although the call reported no device, and the turn
    // survived the end of the bar.
    EXPECT_EQ(TableCamera::GetInstance()->turn, 1.0f);
}

}  // namespace
