#pragma once
// The writer of .x files, text or binary form, for the stand-in assets and the tests. Objects are
// built as a tree of values and children; helpers build the objects the model loader reads.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx.h"

namespace platform {

struct XWriteValue {
    enum class Kind : uint8_t { Integer, Float, String, Separator };
    Kind kind = Kind::Integer;
    uint32_t integer = 0;
    float number = 0;
    std::string text;  // a string, or the separator character
};

struct XWriteObject {
    std::string templateName;
    std::string name;
    std::string reference;  // set: the child is a reference "{ name }" and nothing else is written
    std::vector<XWriteValue> values;
    std::vector<XWriteObject> children;

    XWriteObject& Int(uint32_t v);
    XWriteObject& Float(float v);
    XWriteObject& Str(const std::string& s);
    XWriteObject& Sep(char c = ';');
};

// "xof 0303txt 0032", then the template source (without its own header line) and the objects.
std::vector<uint8_t> WriteXText(const std::vector<XWriteObject>& objects, const std::string& templates = {});
// "xof 0303bin 0032": integers as integer lists, floats as 32-bit float lists.
std::vector<uint8_t> WriteXBinary(const std::vector<XWriteObject>& objects);
// A text or binary file in its compressed form ("tzip", "bzip"): blocks of up to 32 KiB, each
// deflated with the previous block as its dictionary. Empty for anything else.
std::vector<uint8_t> CompressX(const std::vector<uint8_t>& file);

struct XMaterialDesc {
    float diffuse[4] = {1, 1, 1, 1};
    float power = 0;
    float specular[3] = {};
    float emissive[3] = {};
    std::string texture;  // TextureFilename child when not empty
};

struct XMeshDesc {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<std::vector<uint32_t>> faces;
    std::vector<Vec3> normals;                      // empty: no MeshNormals
    std::vector<std::vector<uint32_t>> faceNormals;
    std::vector<Vec2> uvs;                          // empty: no MeshTextureCoords
    std::vector<XMaterialDesc> materials;           // empty: no MeshMaterialList
    std::vector<uint32_t> faceMaterials;
};

XWriteObject XHeaderObject();
XWriteObject XMeshObject(const XMeshDesc& mesh);
XWriteObject XMaterialObject(const XMaterialDesc& material, const std::string& name = {});
// A Frame with a FrameTransformMatrix when transform is given, then the children.
XWriteObject XFrameObject(const std::string& name, const Matrix* transform, std::vector<XWriteObject> children);
struct XKeyDesc {
    uint32_t time = 0;
    std::vector<float> values;  // w, x, y, z for rotations; x, y, z for scales and positions
};
XWriteObject XAnimationKeyObject(uint32_t keyType, const std::vector<XKeyDesc>& keys);
XWriteObject XReferenceObject(const std::string& name);

// A box of six quads in the order +y, -y, +x, -x, +z, -z, each with its own four vertices,
// outward normals and clockwise front faces. faceMaterial gives each face's material number;
// faceUv each face's texture rectangle (u0, v0, u1, v1) with (u0, v0) at the face's top left as
// seen from outside (+y faces have their top towards +z, the sides towards +y, -y towards -z).
XMeshDesc XBoxMesh(const std::string& name, const Vec3& boxMin, const Vec3& boxMax, const uint32_t faceMaterial[6],
                   const Vec4 faceUv[6]);

}  // namespace platform
