#pragma once
// One model read from a .x file: a hierarchy of frames, the meshes of those frames with their
// materials and textures, key-frame tracks bound to frames, and the bounding box of the file's
// first mesh. The draw operations put it on the screen at a pose, with material and texture
// overrides and a planar shadow on the table plane y = 0.
//
// Loading is CPU work apart from texture registration; the device buffers of the meshes are made
// when they are first drawn, by the thread that draws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx.h"
#include "platform/gpu.h"

namespace platform {
class XFile;
struct XObject;
}  // namespace platform

struct TextureEntry;

struct XRotationKey {
    uint32_t time = 0;
    float x = 0, y = 0, z = 0, w = 1;
};

struct XVectorKey {
    uint32_t time = 0;
    float x = 0, y = 0, z = 0;
};

struct XMeshContainer {
    ~XMeshContainer();
    std::unique_ptr<platform::Mesh> mesh;
    std::vector<platform::Material> materials;  // one per subset
    // The texture of subset i by its bare file name (looked up in the texture manager when
    // drawn), or empty for none.
    std::vector<std::string> textures;
    std::string name;
    uint32_t materialCount = 0;
};

struct XFrame {
    ~XFrame();
    std::string name;
    XFrame* parent = nullptr;
    platform::Matrix transformMatrix = platform::Matrix::Identity();
    platform::Matrix animatedMatrix = platform::Matrix::Identity();
    int positionKeyCount = 0, rotationKeyCount = 0, scaleKeyCount = 0;
    std::vector<std::unique_ptr<XMeshContainer>> meshes;
    std::vector<XRotationKey> rotationKeys;
    std::vector<XVectorKey> scaleKeys;
    std::vector<XVectorKey> positionKeys;
};

// The result of a load that stops early.
constexpr int kXModelFail = static_cast<int>(0x80004005);  // E_FAIL

class XModel {
public:
    XModel();
    virtual ~XModel();
    XModel(const XModel&) = delete;
    XModel& operator=(const XModel&) = delete;

    // Reads and converts the whole file (through the resource archive): 1 on success, a failure
    // code otherwise, after which the model is empty. Failures are reported on stderr.
    int Load(const char* fileName);
    // Writes boxMax x, y, z then boxMin x, y, z into out (6 floats) and returns out.
    float* GetBoundingBox(float* out) const;
    // One track of the frame at animationTime; the identity for a track without keys.
    void SampleRotationKeys(const XFrame& frame, platform::Matrix* out) const;
    void SampleScaleKeys(const XFrame& frame, platform::Matrix* out) const;
    void SamplePositionKeys(const XFrame& frame, platform::Matrix* out) const;

    // position: 3 floats. rotation, colour (r, g, b, a) and euler (x pitch, y yaw, z roll, in
    // degrees) may be null.
    void Draw(const float* position);
    void DrawWithShadow(const float* position, const platform::Matrix* rotation);
    void DrawWithMaterial(const TextureEntry* placeholder, const TextureEntry* replacement, const float* colour,
                          const float* position, const float* euler);
    void DrawWithMaterialAndTexture(const TextureEntry* placeholder, const TextureEntry* replacement, int alpha,
                                    const float* colour, const float* position, const float* euler);
    void DrawShadow(XMeshContainer& container, const platform::Matrix& world);

    float boxMax[3] = {};
    float boxMin[3] = {};
    int animated = 0;
    std::vector<std::unique_ptr<XFrame>> frames;
    std::vector<std::unique_ptr<XFrame>> animations;  // only while loading
    float animationTime = 0;

    // How far the shadow is lifted above the table plane, after flattening.
    static constexpr float kShadowLift = 0.01f;

private:
    struct DrawStyle;
    void DrawFrames(const float* position, const DrawStyle& style);
    void Clear();
    void LoadDataObject(const platform::XFile& file, const platform::XObject& object, XFrame* frame);
    void LoadFrame(const platform::XFile& file, const platform::XObject& object, XFrame* parent);
    void LoadMesh(const platform::XFile& file, const platform::XObject& object, XFrame* frame);
    void LoadTransformMatrix(const platform::XObject& object, XFrame* frame);
    void LoadAnimationSet(const platform::XFile& file, const platform::XObject& object);
    void LoadAnimation(const platform::XFile& file, const platform::XObject& object);
    std::string displayName_;  // the file name in UTF-8, for messages
};
