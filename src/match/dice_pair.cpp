/*
 * Simulates two tumbling dice in fixed steps and reads their upper faces. DicePair::Throw gives
 * both dice a random start; after that each Update steps them once, and Die::Step leads into
 * FloorContact, which handles bounces, spin and settling. spinSpeed decides the phase: above 15
 * the orientation comes from the spin, at 15 or below it comes from the angles, which are nudged
 * until ReadFace can run. The hooks can replace the model's box, the drawing and the sound.
 */
#include "match/dice_pair.h"

#include <cmath>
#include <cstdlib>

#include "audio/sound_effect_player.h"
#include "graphics/model_cache.h"
#include "platform/random.h"

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kGravity = 0.0245f;

DicePair* g_instance = nullptr;

// Whole degrees of |angle| within its quarter turn.
int QuarterDegrees(float angle) { return static_cast<int>(std::fabs(angle)) % 90; }

// Moves an angle by 4 degrees in the direction its last change went.
float Nudge(float angle, float delta) { return delta > 0.0f ? angle + 4.0f : angle - 4.0f; }

Vec3 ReadAngles(const Matrix& r) {
    const auto& m = r.m;
    Vec3 a;
    a.x = -std::atan2(m[2][1], std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2])) * kRadiansToDegrees;
    a.y = std::atan2(m[2][0], m[2][2]) * kRadiansToDegrees;
    a.z = std::atan2(m[0][1], std::sqrt(m[0][0] * m[0][0] + m[0][2] * m[0][2])) * kRadiansToDegrees;
    return a;
}

XModel* DiceModel() {
    ModelEntry* entry = ModelCache::GetInstance()->GetModel(DicePair::kModelName);
    return entry ? entry->model.get() : nullptr;
}

bool ModelBoundingBox(Vec3* boxMin, Vec3* boxMax) {
    XModel* model = DiceModel();
    if (!model) return false;
    float box[6];
    model->GetBoundingBox(box);  // max x, y, z, then min x, y, z
    *boxMax = {box[0], box[1], box[2]};
    *boxMin = {box[3], box[4], box[5]};
    return true;
}

// A quarter-turn angle from the generator: 0, 90, 180 or 270 degrees.
float RandomQuarterTurn() { return static_cast<float>((platform::Rand() % 4) * 90) * kDegreesToRadians; }

}  // namespace

// Opposite normals stand next to each other, and their faces add up to 7: 1 and 6, 4 and 3, 2 and
// 5.
const int kDieNormalFaces[6] = {1, 6, 4, 3, 2, 5};

const char* const DicePair::kModelName = "\x83\x54\x83\x43\x83\x52\x83\x8d.x";  // サイコロ.x

DiceHooks& DicePair::Hooks() {
    static DiceHooks hooks;
    return hooks;
}

void Die::Throw() {
    face = 0;
    position.x = static_cast<float>(platform::Rand() % 10 + 20);
    position.y = static_cast<float>(platform::Rand() % 10 + 10);
    position.z = static_cast<float>(platform::Rand() % 10 + 20);
    velocity.x = static_cast<float>(platform::Rand() % 3 + 3) * -0.05f;
    velocity.y = -0.105f;
    velocity.z = static_cast<float>(platform::Rand() % 3 + 3) * -0.05f;
    angles = {};
    previousAngles = {};
    angleDeltas = {};
    spinAngle = static_cast<float>((platform::Rand() % 10) * 90);
    spinSpeed = static_cast<float>(platform::Rand() % 10 + 66);
    spinAxis = {-5.0f, 2.0f, 6.0f};
    // Evaluated one by one so the generator is called in the order yaw, pitch, roll.
    const float yaw = RandomQuarterTurn();
    const float pitch = RandomQuarterTurn();
    const float roll = RandomQuarterTurn();
    startOrientation = platform::MatrixRotationYawPitchRoll(yaw, pitch, roll);
    rotation = Matrix::Identity();

    boxMin = {};
    boxMax = {};
    const DiceHooks& hooks = DicePair::Hooks();
    const bool found = hooks.boundingBox ? hooks.boundingBox(&boxMin, &boxMax) : ModelBoundingBox(&boxMin, &boxMax);
    // With a zero box the eight corners coincide at the die's position, so a die without a model
    // still falls, bounces and settles as a point.
    if (!found) {
        boxMin = {};
        boxMax = {};
    }
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y, (i & 4) ? boxMax.z : boxMin.z};
    }
    visible = 1;
}

int Die::Step() {
    position = position + velocity;
    velocity.y -= kGravity;
    spinAngle += spinSpeed;
    FloorContact();
    return face;
}

void Die::FloorContact() {
    // Combines the position just moved with the rotation left by the previous step, since the new
    // rotation is only built further down.
    const Matrix placed = WorldMatrix();
    float lowest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const float y = platform::Vec3TransformCoord(corners[i], placed).y;
        if (i == 0 || y < lowest) lowest = y;
    }

    if (lowest < 0.0f) {
        position.y -= lowest;
        velocity.y *= -0.5f;
        velocity.x *= 0.85f;
        velocity.z *= 0.75f;
        // Start spins of 66 to 75 halve to 33-37.5, then 16.5-18.75, then 8.25-9.375, so the third
        // contact begins the settling. The sound test below passes for these three contacts and
        // fails from the fourth, where at most 4.7 is left.
        spinSpeed *= 0.5f;
        // While the spin is above 15 the angles are recomputed below, so these jumps last only
        // from the contact that ends the spin phase. A pitch of 45 that was rising goes through
        // 49, 53 and so on to 69 and stops at 73.
        for (int q = QuarterDegrees(angles.x); q > 20 && q < 70; q = QuarterDegrees(angles.x)) {
            angles.x = Nudge(angles.x, angleDeltas.x);
        }
        for (int q = QuarterDegrees(angles.z); q > 20 && q < 70; q = QuarterDegrees(angles.z)) {
            angles.z = Nudge(angles.z, angleDeltas.z);
        }
        if (spinSpeed > 8.0f) {
            const DiceHooks& hooks = DicePair::Hooks();
            if (hooks.playSound) {
                hooks.playSound("dice_big.wav");
            } else {
                SoundEffectPlayer::GetInstance()->Play("dice_big.wav");
            }
        }
    }

    if (spinSpeed <= 15.0f) {
        // Settling: every angle off its quarter turn moves 4 degrees towards one.
        bool moved = false;
        float* const axes[3] = {&angles.x, &angles.y, &angles.z};
        const float deltas[3] = {angleDeltas.x, angleDeltas.y, angleDeltas.z};
        for (int i = 0; i < 3; ++i) {
            const int q = QuarterDegrees(*axes[i]);
            // The accepted band around a quarter turn is wider than the 4-degree nudge, so it
            // cannot be jumped over: 62 rising goes 66, 70, 74, 78, 82 and stops at 86.
            if (q > 5 && q < 85) {
                *axes[i] = Nudge(*axes[i], deltas[i]);
                moved = true;
            }
        }
        rotation = platform::MatrixRotationYawPitchRoll(angles.y * kDegreesToRadians, angles.x * kDegreesToRadians,
                                                        angles.z * kDegreesToRadians);
        if (!moved) ReadFace();
        return;
    }

    previousAngles = ReadAngles(rotation);
    // With row vectors the left factor acts first: the die turns about spinAxis, then
    // startOrientation is applied to the result.
    rotation = platform::MatrixMultiply(platform::MatrixRotationAxis(spinAxis, spinAngle * kDegreesToRadians),
                                        startOrientation);
    angles = ReadAngles(rotation);
    angleDeltas = angles - previousAngles;
}

void Die::ReadFace() {
    static const Vec3 kNormals[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        // At most one of the six normals can pass 0.9, which is about 26 degrees from straight up.
        // If none does, face keeps its value.
        if (platform::Vec3TransformNormal(kNormals[i], rotation).y > 0.9f) face = kDieNormalFaces[i];
    }
}

Matrix Die::WorldMatrix() const {
    Matrix world = rotation;
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
    return world;
}

void Die::Draw() const {
    if (!visible) return;
    const DiceHooks& hooks = DicePair::Hooks();
    const float at[3] = {position.x, position.y, position.z};
    if (hooks.drawModel) {
        hooks.drawModel(at, rotation);
    } else if (XModel* model = DiceModel()) {
        model->DrawWithShadow(at, &rotation);
    }
}

DicePair* DicePair::GetInstance() {
    if (!g_instance) g_instance = new DicePair();
    return g_instance;
}

void DicePair::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void DicePair::Throw() {
    state = 0;
    // dieB draws its random numbers before dieA; swapping the calls would give other throws for
    // the same generator sequence.
    dieB.Throw();
    dieA.Throw();
}

int DicePair::Update() {
    const int faceA = dieA.Step();
    const int faceB = dieB.Step();
    if (state == 0) {
        // The step that finds both faces still returns 0; the sum is set and 1 returned from the
        // next call on.
        if (faceA != 0 && faceB != 0) state = 1;
        return 0;
    }
    sum = dieA.face + dieB.face;
    return 1;
}

void DicePair::Draw() const {
    dieA.Draw();
    dieB.Draw();
}

void DicePair::Hide() {
    dieA.visible = 0;
    dieB.visible = 0;
}
