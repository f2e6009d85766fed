/*
 * Turns a parsed .x file into a flat list of frames linked by parent pointers, and draws it.
 * Loading first measures a bounding box, then walks the data objects recursively, collecting
 * meshes, matrices and key tracks, and last binds the tracks to frames by name. Drawing runs in
 * two passes: an animated model first samples its tracks at animationTime into each frame's
 * animatedMatrix, then each frame's matrix chain is multiplied up to the root and its meshes are
 * drawn subset by subset. The public draw calls differ only in the DrawStyle they hand to
 * DrawFrames.
 */
#include "graphics/x_model.h"

#include <cmath>
#include <cstdio>

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "options/config.h"
#include "platform/text_encoding.h"
#include "platform/xfile.h"
#include "resources/resource_archive.h"

using namespace platform;

namespace {

// Degrees to radians: 90 * kDegrees is about 1.5708.
constexpr float kDegrees = 0.017453292f;

ColorValue Rgba(const float* c) { return {c[0], c[1], c[2], c[3]}; }

Material ToMaterial(const MeshMaterialData& d) {
    Material m;
    m.diffuse = Rgba(d.diffuse);
    m.ambient = m.diffuse;  // the loader gives every material an ambient colour equal to its diffuse
    m.specular = {d.specular[0], d.specular[1], d.specular[2], 1.0f};
    m.emissive = {d.emissive[0], d.emissive[1], d.emissive[2], 1.0f};
    m.power = d.power;
    return m;
}

// Only the first piece of an entry is used. The pointer is borrowed, the entry keeps the texture;
// a null entry or one without pieces means no texture.
Texture* DeviceTexture(const TextureEntry* e) {
    return e && !e->pieces.empty() ? e->pieces[0].texture.get() : nullptr;
}

// A track sampled at time T: the index of the first key at or after the wrapped time and the
// blend factor from the key before it.
template <typename Key>
void Locate(const std::vector<Key>& keys, float T, const Key** a, const Key** b, float* f) {
    // The track must not be empty, because keys.back() is read next; the samplers return early for
    // empty tracks. Keys are expected in ascending time.
    const size_t n = keys.size();
    // The loop runs over the last key's time plus one unit; in double, so no count wraps to 0.
    const double loop = static_cast<double>(keys.back().time) + 1.0;
    // With keys at 0, 10 and 20 the loop is 21 units long. T = 25 wraps to 4, giving keys 0 and 10
    // with f = 0.4; T = 20.5 is past the last key, giving keys 20 and 0 with f = 0.5.
    const double t = std::fmod(static_cast<double>(T), loop);
    size_t i = 0;
    while (i < n && static_cast<double>(keys[i].time) < t) ++i;
    *a = &keys[i == 0 ? 0 : i - 1];
    *b = &keys[i == n ? 0 : i];
    // At or before the first key both pointers name that key, so it is held unblended.
    if (i == 0) {
        *f = 0;
    } else if (i == n) {
        *f = static_cast<float>(t - (*a)->time);  // towards the first key over one time unit
    } else {
        // Here a->time < t <= b->time, so f grows from just above 0 to 1 on key b.
        const double span = static_cast<double>((*b)->time) - (*a)->time;
        *f = span > 0 ? static_cast<float>((t - (*a)->time) / span) : 0.0f;
    }
}

void ReportFailure(const std::string& name, const char* what) {
    std::fprintf(stderr, "model %s: %s\n", name.c_str(), what);
}

}  // namespace

XMeshContainer::~XMeshContainer() = default;
XFrame::~XFrame() = default;

XModel::XModel() = default;
XModel::~XModel() = default;

// Empties what a load fills in, except displayName_. animationTime is also kept, so a newly loaded
// model is sampled at the time already set.
void XModel::Clear() {
    frames.clear();
    animations.clear();
    animated = 0;
    for (int i = 0; i < 3; ++i) boxMax[i] = boxMin[i] = 0;
}

// The maximum comes first: out[0..2] is boxMax and out[3..5] is boxMin.
float* XModel::GetBoundingBox(float* out) const {
    for (int i = 0; i < 3; ++i) {
        out[i] = boxMax[i];
        out[3 + i] = boxMin[i];
    }
    return out;
}

// All failing returns come before the box is stored and the first frame is added, so the Clear at
// the top is enough to leave the model empty on failure. A mesh that fails later, in LoadMesh, is
// left out without failing the load.
int XModel::Load(const char* fileName) {
    Clear();
    // The name arrives in code page 932. Only the messages use the UTF-8 form; the archive is
    // asked with the original bytes.
    displayName_ = Cp932ToUtf8(fileName ? fileName : "");
    if (!fileName || !*fileName) return kXModelFail;
    auto bytes = ResourceArchive::GetInstance()->LoadFile(fileName);
    if (!bytes) {
        ReportFailure(displayName_, "file not found");
        return kXModelFail;
    }
    XFile file;
    if (!file.Parse(bytes->data(), bytes->size())) {
        ReportFailure(displayName_, "not a readable .x file");
        return kXModelFail;
    }
    // The bounding box is that of the second top-level data object, which must be a Mesh.
    const auto& objects = file.Objects();
    // The size test must come first, as it guards the access to objects[1].
    if (objects.size() < 2 || objects[1]->templateGuid != kXGuidMesh) {
        ReportFailure(displayName_, "the second data object is not a mesh");
        return kXModelFail;
    }
    {
        // This mesh serves only for measuring and is freed at the end of the block; the loop over
        // all objects builds the same mesh again for drawing. The materials are ignored here.
        std::unique_ptr<Mesh> boxMesh;
        std::vector<MeshMaterialData> materials;
        if (LoadMeshFromXof(file, *objects[1], &boxMesh, &materials) != kMeshOk) {
            ReportFailure(displayName_, "its first mesh cannot be built");
            return kXModelFail;
        }
        // The box is in the mesh's own coordinates: no frame matrix or animation is applied to it.
        Vec3 lo, hi;
        ComputeBoundingBox(boxMesh->Vertices().data(), boxMesh->GetNumVertices(), boxMesh->GetNumBytesPerVertex(),
                           &lo, &hi);
        boxMin[0] = lo.x, boxMin[1] = lo.y, boxMin[2] = lo.z;
        boxMax[0] = hi.x, boxMax[1] = hi.y, boxMax[2] = hi.z;
    }
    // Top-level objects have no enclosing frame, hence the null. Tracks are only collected during
    // this walk and bound after it, so an animation may stand before its frame in the file.
    for (const auto& o : objects) LoadDataObject(file, *o, nullptr);

    // Each animation record goes to the first frame of its name.
    for (auto& record : animations) {
        // Without this test a record that found no frame name would match the first unnamed frame.
        if (record->name.empty()) continue;
        for (auto& f : frames) {
            if (f->name != record->name) continue;
            // These are the counts declared in the file and can exceed the number of keys kept.
            // Sampling goes by the key vectors, not by these fields.
            f->positionKeyCount = record->positionKeyCount;
            f->rotationKeyCount = record->rotationKeyCount;
            f->scaleKeyCount = record->scaleKeyCount;
            f->rotationKeys.insert(f->rotationKeys.end(), record->rotationKeys.begin(), record->rotationKeys.end());
            f->scaleKeys.insert(f->scaleKeys.end(), record->scaleKeys.begin(), record->scaleKeys.end());
            f->positionKeys.insert(f->positionKeys.end(), record->positionKeys.begin(), record->positionKeys.end());
            break;
        }
    }
    animations.clear();
    return 1;
}

// Dispatches on the object's template; other kinds are ignored along with their children. frame is
// the enclosing frame, or null at the top level. Together with LoadFrame this forms the recursion
// that walks the hierarchy.
void XModel::LoadDataObject(const XFile& file, const XObject& object, XFrame* frame) {
    const XGuid& g = object.templateGuid;
    if (g == kXGuidMesh)
        LoadMesh(file, object, frame);
    else if (g == kXGuidFrameTransformMatrix)
        LoadTransformMatrix(object, frame);
    else if (g == kXGuidAnimationSet)
        LoadAnimationSet(file, object);
    else if (g == kXGuidAnimation)
        LoadAnimation(file, object);
    else if (g == kXGuidFrame)
        LoadFrame(file, object, frame);
}

void XModel::LoadFrame(const XFile& file, const XObject& object, XFrame* parent) {
    auto f = std::make_unique<XFrame>();
    f->name = object.name;
    f->parent = parent;
    // self stays valid while the children load: frames holds pointers, so growing the vector moves
    // the pointers and not the frames. A parent is also always stored ahead of its children.
    XFrame* self = f.get();
    frames.push_back(std::move(f));
    // The reader bounds the nesting, so this recursion is bounded too.
    for (const XChild& c : object.children)
        if (c.object) LoadDataObject(file, *c.object, self);
}

// The container is built completely before it is attached to a frame, so drawing finds materials,
// textures and materialCount in agreement.
void XModel::LoadMesh(const XFile& file, const XObject& object, XFrame* frame) {
    auto container = std::make_unique<XMeshContainer>();
    container->name = object.name;
    std::vector<MeshMaterialData> materials;
    const int32_t r = LoadMeshFromXof(file, object, &container->mesh, &materials);
    if (r != kMeshOk) {
        // Reported, and the container (with a frame made for it) is not kept.
        ReportFailure(displayName_, r == kMeshOutOfMemory ? "a mesh has more than 65535 vertices"
                                                          : "a mesh has bad data and is left out");
        return;
    }
    // Sorting the faces by subset suits DrawFrames, which draws one subset at a time.
    container->mesh->OptimizeInplace(kMeshOptCompact | kMeshOptAttrSort);
    // Drawing reaches meshes only through frames, so a mesh outside any frame gets a root frame of
    // its own, with identity matrices.
    if (!frame) {
        auto f = std::make_unique<XFrame>();
        f->name = object.name;
        frame = f.get();
        frames.push_back(std::move(f));
    }
    TextureManager* tm = TextureManager::GetInstance();
    for (const MeshMaterialData& d : materials) {
        container->materials.push_back(ToMaterial(d));
        // One string is pushed per material even when there is no texture, so textures[i] and
        // materials[i] describe the same subset.
        std::string texture;
        if (!d.textureFilename.empty()) {
            // A texture name from the file is used as a bare file name.
            texture = TextureManager::KeyFromPath(d.textureFilename.c_str());
            // The name is registered first and then looked up. If the manager has no entry for it,
            // the name is cleared and the subset is drawn without a texture.
            tm->LoadFromMemory(texture.c_str(), nullptr, 0, 0);
            if (!tm->Get(texture.c_str())) texture.clear();
        }
        container->textures.push_back(std::move(texture));
    }
    // Also the number of subsets drawn: DrawFrames runs its index from 0 up to this count.
    container->materialCount = static_cast<uint32_t>(container->materials.size());
    frame->meshes.push_back(std::move(container));
}

// The 16 values are read row by row, so value 13 lands in m[3][1], the y translation. The frame is
// written only after all of them were read; a short matrix leaves its transform unchanged.
void XModel::LoadTransformMatrix(const XObject& object, XFrame* frame) {
    // A matrix at the top level belongs to no frame and is ignored.
    if (!frame) return;
    XValueReader r(object);
    Matrix m;
    for (int i = 0; i < 16; ++i)
        if (!r.Float(&m.m[i / 4][i % 4])) return;
    frame->transformMatrix = m;
}

void XModel::LoadAnimationSet(const XFile& file, const XObject& object) {
    // Switches the whole model from transformMatrix to animatedMatrix when drawing. A frame
    // without keys then contributes the identity.
    animated = 1;
    for (const XChild& c : object.children)
        if (c.object && c.object->templateGuid == kXGuidAnimation) LoadAnimation(file, *c.object);
}

// Key data is a type (0 rotation, 1 scale, 2 position) and a key count, then for each key its
// time, a number of values and the values themselves.
void XModel::LoadAnimation(const XFile& file, const XObject& object) {
    // Every Animation fills a record of its own, named by its frame reference.
    auto record = std::make_unique<XFrame>();
    for (const XChild& c : object.children) {
        // A child without an object of its own is a reference. The first one that resolves to a
        // named frame gives the record its name; later ones do not change it.
        if (!c.object) {
            const XObject* target = file.Resolve(c);
            if (record->name.empty() && target && target->templateGuid == kXGuidFrame && !target->name.empty())
                record->name = target->name;
            continue;
        }
        if (c.object->templateGuid != kXGuidAnimationKey) continue;
        XValueReader r(*c.object);
        uint32_t type = 0, count = 0;
        if (!r.Dword(&type) || !r.Dword(&count)) continue;
        if (type > 2) continue;  // matrix keys are not used
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t time = 0, n = 0;
            // A key that claims more values than are left ends this block, but the keys already
            // read stay. It also stops a count larger than the data from running on.
            if (!r.Dword(&time) || !r.Dword(&n) || n > r.Remaining()) break;
            // Rotation values come as w, x, y, z and are stored as x, y, z, w: 0.7, 0, 0.7, 0
            // becomes x = 0, y = 0.7, z = 0, w = 0.7.
            float v[4] = {};
            // Values beyond the fourth are read and dropped, so that the reader stands at the
            // start of the next key.
            for (uint32_t i = 0; i < n; ++i) {
                float x;
                r.Float(&x);
                if (i < 4) v[i] = x;
            }
            // A key with fewer values than its kind needs is dropped.
            if (type == 0 && n >= 4)
                record->rotationKeys.push_back({time, v[1], v[2], v[3], v[0]});
            else if (type == 1 && n >= 3)
                record->scaleKeys.push_back({time, v[0], v[1], v[2]});
            else if (type == 2 && n >= 3)
                record->positionKeys.push_back({time, v[0], v[1], v[2]});
        }
        // Clamped so that the conversion to int cannot turn negative: 0xFFFFFFFF becomes
        // 2147483647.
        const int read = static_cast<int>(std::min<uint32_t>(count, 0x7FFFFFFF));
        if (type == 0) record->rotationKeyCount = read;
        if (type == 1) record->scaleKeyCount = read;
        if (type == 2) record->positionKeyCount = read;
    }
    // A record without keys would still overwrite the key counts of its frame, so it is not kept.
    if (record->rotationKeys.empty() && record->scaleKeys.empty() && record->positionKeys.empty()) return;
    animations.push_back(std::move(record));
}

// ---- sampling ----

void XModel::SampleRotationKeys(const XFrame& frame, Matrix* out) const {
    // This return also keeps an empty track away from Locate, which reads the last key.
    if (frame.rotationKeys.empty()) {
        *out = Matrix::Identity();
        return;
    }
    const XRotationKey *a, *b;
    float f;
    Locate(frame.rotationKeys, animationTime, &a, &b, &f);
    // The stored keys are conjugated before they are blended.
    const Quaternion qa{-a->x, -a->y, -a->z, a->w}, qb{-b->x, -b->y, -b->z, b->w};
    // Slerp turns at an even rate between the two keys; normalising removes any length the stored
    // keys had other than 1.
    Quaternion q = QuaternionNormalize(QuaternionSlerp(qa, qb, f));
    // A zero quaternion describes no rotation, so it is replaced by no turn at all.
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) q = QuaternionIdentity();
    *out = MatrixRotationQuaternion(q);
}

// Blends each axis linearly: from scale 1 to scale 3 at f = 0.25 gives 1 + 2 * 0.25 = 1.5.
void XModel::SampleScaleKeys(const XFrame& frame, Matrix* out) const {
    if (frame.scaleKeys.empty()) {
        *out = Matrix::Identity();
        return;
    }
    const XVectorKey *a, *b;
    float f;
    Locate(frame.scaleKeys, animationTime, &a, &b, &f);
    *out = MatrixScaling(a->x + (b->x - a->x) * f, a->y + (b->y - a->y) * f, a->z + (b->z - a->z) * f);
}

// The blend also closes the loop. With y = 0 at time 0 and y = 8 at time 4, time 4.5 is halfway
// from the last key back to the first and gives y = 4.
void XModel::SamplePositionKeys(const XFrame& frame, Matrix* out) const {
    if (frame.positionKeys.empty()) {
        *out = Matrix::Identity();
        return;
    }
    const XVectorKey *a, *b;
    float f;
    Locate(frame.positionKeys, animationTime, &a, &b, &f);
    *out = MatrixTranslation(a->x + (b->x - a->x) * f, a->y + (b->y - a->y) * f, a->z + (b->z - a->z) * f);
}

// ---- drawing ----

struct XModel::DrawStyle {
    // When set, the frame hierarchy keeps only its rotation, which is combined with the one below.
    bool hasRotation = false;
    Quaternion rotation;
    // Applies the renderer's worldMatrix after the position.
    bool seatPlacement = false;
    bool shadow = false;
    // AsLoaded keeps materials and textures as they are. The other two override material values
    // and also enable the texture swap.
    enum class Materials { AsLoaded, Emissive, EmissiveAndAlpha } materials = Materials::AsLoaded;
    // Subsets whose texture is the placeholder's are drawn with the replacement's.
    const TextureEntry* placeholder = nullptr;
    const TextureEntry* replacement = nullptr;
    // Borrowed from the caller and read only during the draw call.
    const float* colour = nullptr;
    // In percent; read only for EmissiveAndAlpha.
    int alpha = 100;

    // The seat-placed, shadowed style of the material variants; euler (degrees) turns the model.
    static DrawStyle SeatPlaced(Materials materials, const TextureEntry* placeholder,
                                const TextureEntry* replacement, const float* colour, const float* euler) {
        DrawStyle s;
        s.shadow = true;
        s.seatPlacement = true;
        s.materials = materials;
        s.placeholder = placeholder;
        s.replacement = replacement;
        s.colour = colour;
        // Without euler hasRotation stays false, so the hierarchy keeps its scale and translation.
        // An euler of {0, 90, 0} is a pure yaw of about 1.5708 radians.
        if (euler) {
            s.hasRotation = true;
            s.rotation =
                QuaternionRotationYawPitchRoll(euler[1] * kDegrees, euler[0] * kDegrees, euler[2] * kDegrees);
        }
        return s;
    }
};

void XModel::Draw(const float* position) { DrawFrames(position, DrawStyle{}); }

// A null rotation is not the same as an identity matrix: any matrix given makes DrawFrames drop
// the hierarchy's translation and scale.
void XModel::DrawWithShadow(const float* position, const Matrix* rotation) {
    DrawStyle s;
    s.shadow = true;
    if (rotation) {
        s.hasRotation = true;
        s.rotation = QuaternionRotationMatrix(*rotation);
    }
    DrawFrames(position, s);
}

void XModel::DrawWithMaterial(const TextureEntry* placeholder, const TextureEntry* replacement, const float* colour,
                              const float* position, const float* euler) {
    DrawFrames(position, DrawStyle::SeatPlaced(DrawStyle::Materials::Emissive, placeholder, replacement, colour, euler));
}

void XModel::DrawWithMaterialAndTexture(const TextureEntry* placeholder, const TextureEntry* replacement, int alpha,
                                        const float* colour, const float* position, const float* euler) {
    DrawStyle s =
        DrawStyle::SeatPlaced(DrawStyle::Materials::EmissiveAndAlpha, placeholder, replacement, colour, euler);
    s.alpha = alpha;
    DrawFrames(position, s);
}

void XModel::DrawFrames(const float* position, const DrawStyle& style) {
    Device* dev = GetDevice();
    if (!dev || !position) return;
    // All local matrices are computed before any is combined, because the second pass reads those
    // of the parents too.
    if (animated) {
        for (auto& f : frames) {
            // Vectors multiply from the left, so scale acts first, then rotation, then position.
            // With scale 2 and a move of 5, x = 1 becomes 2 and then 7; the reverse order would
            // give 12.
            Matrix m = Matrix::Identity(), k;
            if (!f->scaleKeys.empty()) {
                SampleScaleKeys(*f, &k);
                m = m * k;
            }
            if (!f->rotationKeys.empty()) {
                SampleRotationKeys(*f, &k);
                m = m * k;
            }
            if (!f->positionKeys.empty()) {
                SamplePositionKeys(*f, &k);
                m = m * k;
            }
            f->animatedMatrix = m;
        }
    }
    const Texture* placeholder = DeviceTexture(style.placeholder);
    Texture* replacement = DeviceTexture(style.replacement);
    TextureManager* tm = TextureManager::GetInstance();
    for (auto& f : frames) {
        Matrix world = Matrix::Identity();
        // Walks from the frame to its root, adding each parent on the right, so a vertex passes
        // through its own frame first and the root last.
        for (const XFrame* p = f.get(); p; p = p->parent) world = world * (animated ? p->animatedMatrix : p->transformMatrix);
        if (style.hasRotation) {
            // The hierarchy's rotation first, then the caller's; translation and scale are dropped.
            Quaternion q = QuaternionNormalize(QuaternionMultiply(QuaternionRotationMatrix(world), style.rotation));
            if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) q = QuaternionIdentity();
            world = MatrixRotationQuaternion(q);
        }
        // The position comes after the rotation, so the model turns about its own origin and not
        // about the world's.
        world = world * MatrixTranslation(position[0], position[1], position[2]);
        // Applied last, so the caller's position is itself carried along by the seat's matrix.
        if (style.seatPlacement) world = world * Renderer::GetInstance()->worldMatrix;
        for (auto& c : f->meshes) {
            if (!c->mesh) continue;
            // Set again for each mesh, because DrawShadow leaves its flattened matrix on the
            // device.
            dev->SetTransform(TransformType::World, world);
            for (uint32_t i = 0; i < c->materialCount; ++i) {
                // A copy, so the overrides below never change the loaded material.
                Material m = c->materials[i];
                if (style.materials == DrawStyle::Materials::Emissive && style.colour) {
                    m.emissive = Rgba(style.colour);
                } else if (style.materials == DrawStyle::Materials::EmissiveAndAlpha) {
                    // Alpha 50 gives 0.5. Without a colour only the diffuse alpha changes; with
                    // one, all four alphas are set from the percentage and the fourth component of
                    // colour is not used.
                    const float a = static_cast<float>(style.alpha) * 0.01f;
                    m.diffuse.a = a;
                    if (style.colour) {
                        m.emissive.r = style.colour[0];
                        m.emissive.g = style.colour[1];
                        m.emissive.b = style.colour[2];
                        m.ambient.a = m.specular.a = m.emissive.a = a;
                    }
                }
                dev->SetMaterial(m);
                Texture* t = nullptr;
                // Looked up by name at each draw, so the model holds no texture pointer that could
                // outlive its entry.
                if (!c->textures[i].empty()) t = DeviceTexture(tm->Get(c->textures[i].c_str()));
                // The test for a null placeholder matters: without it, untextured subsets, whose t
                // is null, would match and receive the replacement. A null replacement draws the
                // matching subsets untextured.
                if (style.materials != DrawStyle::Materials::AsLoaded && placeholder && t == placeholder) t = replacement;
                // Set even when null, so that the previous subset's texture does not carry over.
                dev->SetTexture(0, t);
                c->mesh->DrawSubset(dev, i);
            }
            // Uses the same world matrix as the mesh, so the shadow follows its pose and seat
            // placement.
            if (style.shadow) DrawShadow(*c, world);
        }
    }
}

// Draws the mesh once more, flattened onto y = 0. It changes the device's world transform and
// material and does not restore them, so callers must set their own before drawing on.
void XModel::DrawShadow(XMeshContainer& container, const Matrix& world) {
    Device* dev = GetDevice();
    if (!dev || !container.mesh) return;
    // m[3][1] is the height of the mesh's origin; a mesh whose origin lies below the table plane
    // casts no shadow.
    if (!Config::GetInstance()->GetOption(kOptionShadows) || world.m[3][1] < 0.0f) return;
    // Three points with y = 0, which span the table plane.
    const Plane plane = PlaneFromPoints({10, 0, 10}, {-10, 0, 10}, {10, 0, -10});
    // The fourth component 0 makes the light directional, here straight down. A vertex at (3, 5,
    // 2) falls to (3, 0, 2) and is then lifted to y = 0.01.
    const Matrix shadow = MatrixShadow({0, -1, 0, 0}, plane);
    // Lifted after flattening, so the shadow lies just above the table instead of in it, and
    // drawn without depth writes so that overlapping shadows never hide each other.
    dev->SetTransform(TransformType::World, world * shadow * MatrixTranslation(0, kShadowLift, 0));
    // Colours stay at the defaults of Material; only the alphas are set, to 15 percent.
    Material m;
    m.diffuse.a = m.ambient.a = m.specular.a = 0.15f;
    dev->SetMaterial(m);
    // The previous value is saved instead of assuming 1, since the caller may have depth writes
    // switched off.
    const uint32_t zwrite = dev->GetRenderState(kRsZWriteEnable);
    dev->SetRenderState(kRsZWriteEnable, 0);
    // Every subset with the one shadow material, in as few draws as the mesh allows.
    container.mesh->DrawSubsetsBelow(dev, container.materialCount);
    dev->SetRenderState(kRsZWriteEnable, zwrite);
}
