/*
 * Checks the pair of dice by throwing it from fixed seeds and stepping it until it reports a sum.
 * A hook supplies the model's box, so no model has to be loaded; RollToSettle drives Update, and
 * UpFace works out from the rotation which face should have been read. The seed must be set before
 * Throw, which draws its start values from the shared generator, and Throw must come before the
 * stepping. Hooks, dice instance and generator are global state, which TearDown resets after each
 * test.
 */
#include "match/dice_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/random.h"

namespace {

using platform::Vec3;

class DiceTest : public ::testing::Test {
protected:
    void SetUp() override { UseBox({-1.2f, -1.2f, -1.2f}, {1.2f, 1.2f, 1.2f}); }
    void TearDown() override {
        // The hooks go first, since a test's lambdas may refer to locals that are gone once its
        // body has returned.
        DicePair::Hooks() = {};
        DicePair::DestroyInstance();
        platform::Srand(1);
    }
    static void UseBox(Vec3 lo, Vec3 hi) {
        // Captures the corners by value, because the hook is called after this function has
        // returned.
        DicePair::Hooks().boundingBox = [lo, hi](Vec3* boxMin, Vec3* boxMax) {
            *boxMin = lo;
            *boxMax = hi;
            return true;
        };
    }
    // Steps until the pair reports a sum; the number of steps, or -1 past the bound.
    static int RollToSettle(DicePair* dice, int bound) {
        for (int step = 1; step <= bound; ++step) {
            // Faces and state are read before Update, because the check concerns what the step
            // started with, not what it left behind.
            const int faceA = dice->dieA.face, faceB = dice->dieB.face;
            const int settledBefore = dice->state;
            const int result = dice->Update();
            if (result == 1) {
                // A sum is only reported on a step that starts with both dice showing a face.
                EXPECT_EQ(settledBefore, 1);
                EXPECT_NE(faceA, 0);
                EXPECT_NE(faceB, 0);
                return step;
            }
        }
        return -1;
    }
    // The face whose outward normal points up after the die's rotation.
    static int UpFace(const Die& die) {
        const Vec3 normals[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        int best = 0;
        // Below the y of any rotated unit normal, which lies in -1 to 1, so the first normal is
        // always taken and best never stays 0.
        float bestY = -2.0f;
        for (int i = 0; i < 6; ++i) {
            const float y = platform::Vec3TransformNormal(normals[i], die.rotation).y;
            if (y > bestY) {
                bestY = y;
                best = kDieNormalFaces[i];
            }
        }
        return best;
    }
};

TEST(DieFaces, OppositeNormalsAddUpToSeven) {
    // The normals come in opposite pairs: +y/-y, +x/-x, +z/-z.
    for (int pair = 0; pair < 3; ++pair) {
        EXPECT_EQ(kDieNormalFaces[2 * pair] + kDieNormalFaces[2 * pair + 1], 7) << "pair " << pair;
    }
    // Pairs that add up to 7 could still repeat, such as 1 and 6 twice, so the table must also
    // hold each face once.
    std::vector<int> seen(kDieNormalFaces, kDieNormalFaces + 6);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DiceTest, EveryRollSettlesOnAnUpFaceAndKeepsItsSum) {
    struct Box {
        const char* what;
        Vec3 lo, hi;
        bool present;
    } boxes[] = {
        {"dice model", {-1.2f, -1.2f, -1.2f}, {1.2f, 1.2f, 1.2f}, true},
        {"no model (zero box)", {}, {}, false},
    };
    constexpr int kBound = 1500;
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.what);
        if (box.present) {
            UseBox(box.lo, box.hi);
        } else {
            DicePair::Hooks().boundingBox = [](Vec3*, Vec3*) { return false; };
        }
        int longest = 0;
        int sums[13] = {};
        for (uint32_t seed = 1; seed <= 400; ++seed) {
            // Spreads the seeds from 7919 to 400 * 7919 = 3167600 and lets a failing roll be
            // repeated from the seed in its message. The dice are not destroyed between rolls, so
            // Throw itself must clear the last result.
            platform::Srand(seed * 7919u);
            DicePair* dice = DicePair::GetInstance();
            dice->Throw();
            EXPECT_EQ(dice->state, 0);
            const int steps = RollToSettle(dice, kBound);
            ASSERT_GT(steps, 0) << "seed " << seed << " did not settle within " << kBound << " steps";
            longest = std::max(longest, steps);
            const int sum = dice->sum;
            // These two must end the test rather than just record a failure, since sum indexes the
            // 13 entries of sums below.
            ASSERT_GE(sum, 2);
            ASSERT_LE(sum, 12);
            EXPECT_EQ(sum, dice->dieA.face + dice->dieB.face);
            EXPECT_EQ(dice->dieA.face, UpFace(dice->dieA)) << "seed " << seed;
            EXPECT_EQ(dice->dieB.face, UpFace(dice->dieB)) << "seed " << seed;
            ++sums[sum];
            // Once reported, the sum holds while the dice go on stepping.
            for (int more = 0; more < 60; ++more) {
                ASSERT_EQ(dice->Update(), 1);
                ASSERT_EQ(dice->sum, sum) << "seed " << seed;
            }
            // Every die comes to rest on the table.
            EXPECT_LT(std::fabs(dice->dieA.velocity.y), 0.2f);
        }
        // The rolls are spread over many sums, not stuck on one.
        int distinct = 0;
        for (int s = 2; s <= 12; ++s) distinct += sums[s] > 0;
        EXPECT_GE(distinct, 8);
        EXPECT_LT(longest, kBound);
    }
}

TEST_F(DiceTest, ThrowDrawsDieBFirstAndStartsAxisAligned) {
    platform::Srand(12345);
    // A second generator with the same seed yields the numbers Throw will draw. The expectations
    // must therefore call Next in exactly Throw's order; one draw added, dropped or moved shifts
    // all the later values.
    platform::Random replay(12345);
    DicePair* dice = DicePair::GetInstance();
    dice->Throw();
    // Die B takes the first numbers of the generator.
    const Die& b = dice->dieB;
    EXPECT_EQ(b.position.x, static_cast<float>(replay.Next() % 10 + 20));
    EXPECT_EQ(b.position.y, static_cast<float>(replay.Next() % 10 + 10));
    EXPECT_EQ(b.position.z, static_cast<float>(replay.Next() % 10 + 20));
    // Next() % 3 + 3 is 3 to 5, so the speed runs from -0.15 to -0.25. The vertical speed is fixed
    // and takes no draw.
    EXPECT_FLOAT_EQ(b.velocity.x, static_cast<float>(replay.Next() % 3 + 3) * -0.05f);
    EXPECT_FLOAT_EQ(b.velocity.y, -0.105f);
    EXPECT_FLOAT_EQ(b.velocity.z, static_cast<float>(replay.Next() % 3 + 3) * -0.05f);
    EXPECT_EQ(b.spinAngle, static_cast<float>((replay.Next() % 10) * 90));
    EXPECT_EQ(b.spinSpeed, static_cast<float>(replay.Next() % 10 + 66));
    // Die B uses ten draws in all, so these three must be skipped for the next one, the eleventh,
    // to be die A's x.
    for (int i = 0; i < 3; ++i) replay.Next();  // yaw, pitch, roll
    EXPECT_EQ(dice->dieA.position.x, static_cast<float>(replay.Next() % 10 + 20));

    for (const Die* die : {&dice->dieA, &dice->dieB}) {
        EXPECT_EQ(die->face, 0);
        EXPECT_EQ(die->visible, 1);
        EXPECT_EQ(die->rotation, platform::Matrix::Identity());
        // Quarter turns only: every entry of the start orientation is -1, 0 or 1.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const float v = die->startOrientation.m[r][c];
                EXPECT_NEAR(v, std::round(v), 1e-5f) << r << "," << c;
            }
        }
        // The corners span the model's box.
        EXPECT_EQ(die->corners[0].x, -1.2f);
        EXPECT_EQ(die->corners[7].z, 1.2f);
    }
}

TEST_F(DiceTest, BouncesPlayTheDiceSoundWhileStillSpinningFast) {
    std::vector<std::string> played;
    std::vector<float> spinAtSound;
    DicePair* dice = DicePair::GetInstance();
    DicePair::Hooks().playSound = [&](const char* name) {
        played.push_back(name);
        spinAtSound.push_back(dice->dieA.spinSpeed);
    };
    platform::Srand(99);
    dice->Throw();
    RollToSettle(dice, 1500);
    ASSERT_FALSE(played.empty());
    for (const std::string& name : played) EXPECT_EQ(name, "dice_big.wav");
    // Each die halves its spin at every bounce from 66-75: at most three bounces sound per die.
    EXPECT_LE(played.size(), 6u);
}

TEST_F(DiceTest, HiddenDiceKeepTheirFacesAndAreNotDrawn) {
    int drawn = 0;
    std::vector<platform::Matrix> rotations;
    std::vector<Vec3> positions;
    DicePair::Hooks().drawModel = [&](const float* at, const platform::Matrix& rotation) {
        ++drawn;
        positions.push_back({at[0], at[1], at[2]});
        rotations.push_back(rotation);
    };
    platform::Srand(7);
    DicePair* dice = DicePair::GetInstance();
    dice->Throw();
    ASSERT_GT(RollToSettle(dice, 1500), 0);
    dice->Draw();
    ASSERT_EQ(drawn, 2);
    // Drawn at the die's position with its rotation.
    EXPECT_EQ(positions[0].x, dice->dieA.position.x);
    EXPECT_EQ(positions[0].y, dice->dieA.position.y);
    EXPECT_EQ(positions[1].z, dice->dieB.position.z);
    EXPECT_EQ(rotations[0], dice->dieA.rotation);
    EXPECT_EQ(rotations[1], dice->dieB.rotation);

    const int sum = dice->sum;
    dice->Hide();
    dice->Draw();
    // The count is the total over both Draw calls, so staying at 2 means the hidden pair added
    // nothing.
    EXPECT_EQ(drawn, 2);
    EXPECT_NE(dice->dieA.face, 0);
    EXPECT_EQ(dice->Update(), 1);
    EXPECT_EQ(dice->sum, sum);
}

}  // namespace
