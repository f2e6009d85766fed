#pragma once
// The camera over the 3D table, placed once per drawn table frame: it reads the camera keys,
// updates its distance and angles, and leaves eye, target and view matrix in the renderer (hand-
// tile picking inverts that view matrix). Its state lasts for the life of the program.

#include <cstdint>
#include <functional>

#include "platform/d3dx.h"
#include "platform/gpu.h"

class TableCamera {
public:
    static TableCamera* GetInstance();
    static void DestroyInstance();
    // Whether a virtual key is held (the keyboard state of the calling thread); an empty function
    // restores the window's keyboard state.
    static void SetKeySource(std::function<bool(uint32_t virtualKey)> source);

    // Reads the keys and the action bar's offset, moves the camera and sets the view transform.
    // The result of setting it; kGpuInvalidCall when there is no device.
    platform::GpuResult UpdateCamera();

    platform::Vec3 offset{0.0f, -4.0f, 0.0f};  // added to the eye and the target
    float distance = 77.0f;                    // never below 0.5
    float turn = 0.0f;                         // degrees about the vertical axis; accumulates
    float tilt = -41.0f;                       // degrees about the X axis; recomputed every call
    platform::Vec3 up;                         // the last up vector

private:
    TableCamera() = default;
};
