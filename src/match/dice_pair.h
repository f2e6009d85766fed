#pragma once
// The two dice thrown onto the table at the start of every hand. Each die is a small rigid body
// stepped once per logic step: it falls, bounces off the table surface (y = 0) with damping,
// spins about a fixed axis while every bounce slows the spin, and is nudged into an axis-aligned
// rest position, after which the face pointing up is read. The pair reports the sum once both
// dice show a face.

#include <functional>

#include "platform/d3dx.h"

// What the dice need from the dice model and where their sound goes, replaceable by tests. Unset
// entries use the model cache (a missing model has a zero box and draws nothing) and the
// sound-effect player.
struct DiceHooks {
    // The dice model's bounding box; false when the model is missing.
    std::function<bool(platform::Vec3* boxMin, platform::Vec3* boxMax)> boundingBox;
    // Draws the dice model at a position (3 floats) with a rotation, and its shadow.
    std::function<void(const float* position, const platform::Matrix& rotation)> drawModel;
    std::function<void(const char* name)> playSound;
};

class Die {
public:
    void Throw();
    // One logic step; returns the face (0 while none has been read).
    int Step();
    void Draw() const;

    // The die's placement for drawing: its rotation followed by its position.
    platform::Matrix WorldMatrix() const;

    platform::Vec3 position;
    platform::Vec3 velocity;
    platform::Vec3 angles;          // orientation in degrees
    platform::Vec3 previousAngles;  // before the last spin step
    platform::Vec3 angleDeltas;     // angles minus previous angles: the direction of the nudges
    float spinAngle = 0.0f;         // degrees turned about the spin axis
    float spinSpeed = 0.0f;         // degrees per step
    platform::Vec3 spinAxis{-5.0f, 2.0f, 6.0f};
    platform::Matrix rotation = platform::Matrix::Identity();
    platform::Matrix startOrientation = platform::Matrix::Identity();
    platform::Vec3 corners[8];
    platform::Vec3 boxMin;
    platform::Vec3 boxMax;
    int face = 0;  // 0 while no face has been read, else 1-6
    int visible = 0;

private:
    void FloorContact();
    void ReadFace();
};

class DicePair {
public:
    static DicePair* GetInstance();
    static void DestroyInstance();
    static DiceHooks& Hooks();

    // The dice model's file name.
    static const char* const kModelName;

    void Throw();
    // Steps both dice; 0 while rolling, 1 (with the sum set) once both show a face.
    int Update();
    void Draw() const;
    void Hide();

    int state = 0;  // 0 rolling, 1 settled
    int sum = 0;
    Die dieA;
    Die dieB;

private:
    DicePair() = default;
};

// Face of each unit normal of a die, in the order they are tested: +y, -y, +x, -x, +z, -z.
extern const int kDieNormalFaces[6];
