/*
 * Places the view of the table from a distance and two angles. Each UpdateCamera call takes one
 * step per held key, builds a single rotation and derives eye, target and up from it, so the three
 * turn together. The results reach the shared renderer before the device is checked, so they are
 * current even when the call fails.
 */
#include "match/table_camera.h"

#include "graphics/renderer.h"
#include "match/action_bar.h"
#include "platform/window.h"

using platform::Vec3;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kKeyZ = 'Z';
constexpr uint32_t kKeyX = 'X';

TableCamera* g_instance = nullptr;
std::function<bool(uint32_t)> g_keySource;

bool KeyHeld(uint32_t key) { return g_keySource ? g_keySource(key) : platform::IsKeyDown(key); }

}  // namespace

TableCamera* TableCamera::GetInstance() {
    if (!g_instance) g_instance = new TableCamera();
    return g_instance;
}

void TableCamera::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void TableCamera::SetKeySource(std::function<bool(uint32_t virtualKey)> source) { g_keySource = std::move(source); }

platform::GpuResult TableCamera::UpdateCamera() {
    // Starts afresh from the action bar's offset, so Left and Right shift the tilt by one degree
    // only while held; turn and distance add up over calls.
    tilt = -41.0f - ActionBar::GetInstance()->GetOffset();
    if (KeyHeld(kKeyZ)) distance += 1.0f;
    if (KeyHeld(kKeyX)) distance -= 1.0f;
    if (KeyHeld(platform::kVkRight)) tilt += 1.0f;
    if (KeyHeld(platform::kVkLeft)) tilt -= 1.0f;
    if (KeyHeld(platform::kVkUp)) turn += 1.0f;
    if (KeyHeld(platform::kVkDown)) turn -= 1.0f;
    // Without the floor, holding X would carry the eye through the offset point to its other side.
    if (distance < 0.5f) distance = 0.5f;

    // Turned about Y first, then tilted about X.
    const platform::Quaternion turnRotation = platform::QuaternionRotationAxis({0, 1, 0}, turn * kDegreesToRadians);
    const platform::Quaternion tiltRotation = platform::QuaternionRotationAxis({1, 0, 0}, tilt * kDegreesToRadians);
    const platform::Matrix m =
        platform::MatrixRotationQuaternion(platform::QuaternionMultiply(turnRotation, tiltRotation));

    // With no rotation, distance 77 and offset (0, -4, 0), the eye is at (0, 73, 0) and the target
    // at (0, -4, -2).
    const Vec3 eye = platform::Vec3TransformCoord({0, 1, 0}, m) * distance + offset;
    const Vec3 target = platform::Vec3TransformCoord({0, 0, -2}, m) + offset;
    up = platform::Vec3TransformCoord({0, 0, 1}, m);

    Renderer* renderer = Renderer::GetInstance();
    renderer->eye[0] = eye.x;
    renderer->eye[1] = eye.y;
    renderer->eye[2] = eye.z;
    renderer->target[0] = target.x;
    renderer->target[1] = target.y;
    renderer->target[2] = target.z;
    renderer->viewMatrix = platform::MatrixLookAtLH(eye, target, up);
    platform::Device* device = GetDevice();
    if (!device) return platform::kGpuInvalidCall;
    return device->SetTransform(platform::TransformType::View, renderer->viewMatrix);
}
