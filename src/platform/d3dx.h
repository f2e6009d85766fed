#pragma once
// Vector, matrix, quaternion and plane helpers in Direct3D's conventions: row vectors multiplied
// on the left (v' = v * M), left-handed coordinates, projections giving depth 0..1. Matrices are
// stored row by row, m[row][col], with the translation in row 3. The GPU device maps depth to
// OpenGL's range itself, so callers never see the difference.

#include <cstdint>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// Plane a*x + b*y + c*z + d = 0.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct Matrix {
    float m[4][4] = {};
    static Matrix Identity();
    bool operator==(const Matrix&) const = default;
};

Matrix operator*(const Matrix& a, const Matrix& b);

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float s);

float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
// A zero vector stays zero.
Vec3 Vec3Normalize(const Vec3& v);
// v * M with w = 1, divided by the resulting w (when it is not 0).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// v * M with w = 0 (no translation).
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
// (x, y, z, 1) * M.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);

Matrix MatrixIdentity();
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);  // a then b
Matrix MatrixTranspose(const Matrix& m);
// Inverse of m; false (and *out untouched) when m is singular. determinant may be null.
bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant = nullptr);
float MatrixDeterminant(const Matrix& m);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// Rotations by an angle in radians, clockwise when looking along the axis towards the origin.
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
Matrix MatrixRotationQuaternion(const Quaternion& q);
// Yaw about y, pitch about x, roll about z: roll first, then pitch, then yaw.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
// Flattens geometry onto a plane as seen from a light: light.w = 0 for a directional light
// (x, y, z the direction towards the light), 1 for a point light at (x, y, z).
Matrix MatrixShadow(const Vec4& light, const Plane& plane);

Quaternion QuaternionIdentity();
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle);
// The rotation a followed by the rotation b.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
Quaternion QuaternionNormalize(const Quaternion& q);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);
// The rotation part of a matrix (which must be a pure rotation).
Quaternion QuaternionRotationMatrix(const Matrix& m);
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);

Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
Plane PlaneNormalize(const Plane& p);
float PlaneDotCoord(const Plane& p, const Vec3& v);

// True when the ray from origin along direction meets the axis-aligned box [boxMin, boxMax]
// (an origin inside the box counts as a hit).
bool BoxBoundProbe(const Vec3& boxMin, const Vec3& boxMax, const Vec3& origin, const Vec3& direction);

}  // namespace platform

// ---- Meshes (D3DX mesh in place) ----
// A triangle mesh built on the CPU from a .x Mesh object: vertices (position, then a normal and
// one texture coordinate pair when the file has them), 16-bit indices and one attribute (the
// material number) per face. Device buffers are made by the first draw, on the thread that draws,
// so a mesh may be built on any thread.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Device;
class VertexBuffer;
class IndexBuffer;
class XFile;
struct XObject;

// Results in the Windows form.
constexpr int32_t kMeshOk = 0;
constexpr int32_t kMeshOutOfMemory = static_cast<int32_t>(0x8007000E);   // E_OUTOFMEMORY
constexpr int32_t kMeshInvalidData = static_cast<int32_t>(0x88760B59);   // D3DXERR_INVALIDDATA
constexpr int32_t kMeshInvalidCall = static_cast<int32_t>(0x8876086C);   // D3DERR_INVALIDCALL

constexpr uint32_t kMeshOptCompact = 0x01000000, kMeshOptAttrSort = 0x02000000;
// The most vertices a mesh with 16-bit indices can address.
constexpr uint32_t kMaxMeshVertices = 65535;

// A material as the file gives it (D3DXMATERIAL): colours r, g, b(, a) and the texture file name
// exactly as written (empty for none).
struct MeshMaterialData {
    float diffuse[4] = {1, 1, 1, 1};
    float power = 0;
    float specular[3] = {};
    float emissive[3] = {};
    std::string textureFilename;
};

struct MeshAttributeRange {
    uint32_t attribId = 0, faceStart = 0, faceCount = 0, vertexStart = 0, vertexCount = 0;
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    uint32_t GetFVF() const { return fvf_; }
    uint32_t GetNumBytesPerVertex() const { return stride_; }
    uint32_t GetNumVertices() const { return stride_ ? static_cast<uint32_t>(vertices_.size() / stride_) : 0; }
    uint32_t GetNumFaces() const { return static_cast<uint32_t>(attributes_.size()); }
    const std::vector<uint8_t>& Vertices() const { return vertices_; }
    const std::vector<uint16_t>& Indices() const { return indices_; }
    const std::vector<uint32_t>& Attributes() const { return attributes_; }
    const std::vector<MeshAttributeRange>& AttributeTable() const { return ranges_; }

    // Sorts the faces by attribute (kMeshOptAttrSort) and drops unused vertices, renumbering the
    // rest in the order of first use (kMeshOptCompact).
    void OptimizeInplace(uint32_t flags);
    // Draws the faces of one attribute; a subset without faces draws nothing.
    int32_t DrawSubset(Device* device, uint32_t attribId);
    // Draws the faces of every attribute below attribEnd, as few draws as the face order allows
    // (one after kMeshOptAttrSort), for passes that draw all subsets with one material.
    int32_t DrawSubsetsBelow(Device* device, uint32_t attribEnd);

    // Built by LoadMeshFromXof.
    void Assign(uint32_t fvf, std::vector<uint8_t> vertices, std::vector<uint16_t> indices,
                std::vector<uint32_t> attributes);

private:
    // New faces: the device buffers are built again at the next draw, the attribute table now.
    void ReplaceFaces(std::vector<uint16_t> indices, std::vector<uint32_t> attributes);
    void BuildAttributeTable();
    bool BindBuffers(Device* device);

    uint32_t fvf_ = 0, stride_ = 0;
    std::vector<uint8_t> vertices_;
    std::vector<uint16_t> indices_;      // three per face
    std::vector<uint32_t> attributes_;   // one per face
    std::vector<MeshAttributeRange> ranges_;
    Device* bufferDevice_ = nullptr;
    std::unique_ptr<VertexBuffer> vertexBuffer_;
    std::unique_ptr<IndexBuffer> indexBuffer_;
};

// D3DXLoadMeshFromXof: a mesh from a Mesh data object and its MeshNormals, MeshTextureCoords and
// MeshMaterialList children (Material children inline or referenced by name). Polygons become
// triangle fans; a corner gets a vertex of its own when its normal differs; positions that no
// face uses follow as vertices of their own. A mesh without a material list gets one default
// white material. kMeshOk, kMeshInvalidData for any bad count or index, kMeshOutOfMemory for
// more than kMaxMeshVertices vertices.
int32_t LoadMeshFromXof(const XFile& file, const XObject& meshObject, std::unique_ptr<Mesh>* mesh,
                        std::vector<MeshMaterialData>* materials);

// D3DXComputeBoundingBox over count vertices of the given stride (positions first). False, and
// both corners (0, 0, 0), for no vertices.
bool ComputeBoundingBox(const uint8_t* vertices, uint32_t count, uint32_t stride, Vec3* boxMin, Vec3* boxMax);

}  // namespace platform
