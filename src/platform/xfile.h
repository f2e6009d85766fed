#pragma once
// A reader of DirectX .x files in place of the DirectX file services: the text form
// ("xof 0303txt 0032") and the binary form ("xof 0303bin 0032"), 32- or 64-bit floats, and
// both compressed with deflate ("tzip", "bzip").
//
// A file is a list of templates and data objects. Templates say how a data object's values are
// laid out; the standard retained-mode templates and the three skinning templates are known
// before any file is read, and a file may declare more. Data objects come out in file order with
// their template's name and GUID, their own name, their member values flattened in member order
// (arrays element by element) and their children: nested data objects and references by name.
//
// The reader checks everything against the data: objects nest at most kMaxXNesting deep, every
// array count must fit in what remains of the file, and any syntax fault fails the whole parse.
// A data object whose template is unknown is skipped with its children.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kMaxXNesting = 64;

using XGuid = std::array<uint8_t, 16>;  // as the text form writes it: data1 data2 data3 data4[8]

// Parses "3D82AB46-62DA-11CF-AB39-0020AF71E433" (with or without angle brackets).
bool ParseXGuid(std::string_view text, XGuid* out);

struct XValue {
    enum class Kind : uint8_t { Integer, Float, String };
    Kind kind = Kind::Integer;
    uint32_t integer = 0;  // integers, and floats truncated
    double number = 0;     // floats, and integers converted
    std::string text;      // strings
};

struct XObject;

// A child of a data object: an object of its own, or a reference to a named one.
struct XChild {
    std::unique_ptr<XObject> object;  // null for a reference
    std::string reference;            // the name referred to
};

struct XObject {
    std::string templateName;
    XGuid templateGuid{};
    std::string name;
    std::vector<XValue> values;
    std::vector<XChild> children;
};

// Reads member values one after the other; every read past the end gives false (and 0).
class XValueReader {
public:
    explicit XValueReader(const XObject& object) : values_(object.values) {}
    bool Dword(uint32_t* out);
    bool Float(float* out);
    bool String(std::string* out);
    size_t Remaining() const { return values_.size() - next_; }

private:
    const std::vector<XValue>& values_;
    size_t next_ = 0;
};

class XFile {
public:
    XFile();
    ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // Adds the templates of a template source in either form (data objects in it are ignored).
    bool RegisterTemplates(const uint8_t* data, size_t size);
    // Parses a whole file; false (and no objects) on any fault.
    bool Parse(const uint8_t* data, size_t size);

    const std::vector<std::unique_ptr<XObject>>& Objects() const { return objects_; }
    // The first data object of that name anywhere in the file, or null.
    const XObject* Find(std::string_view name) const;
    // The object a child stands for: the child itself, or the object its reference names.
    const XObject* Resolve(const XChild& child) const;

    struct Template;

private:
    bool ParseInto(const uint8_t* data, size_t size, bool templatesOnly);
    void Index(const XObject& object);

    std::map<std::string, std::shared_ptr<Template>> templates_;
    std::vector<std::unique_ptr<XObject>> objects_;
    std::map<std::string, const XObject*, std::less<>> named_;
};

// The GUIDs of the templates the model loader acts on.
extern const XGuid kXGuidFrame;
extern const XGuid kXGuidFrameTransformMatrix;
extern const XGuid kXGuidMesh;
extern const XGuid kXGuidAnimationSet;
extern const XGuid kXGuidAnimation;
extern const XGuid kXGuidAnimationKey;
extern const XGuid kXGuidAnimationOptions;
extern const XGuid kXGuidMeshNormals;
extern const XGuid kXGuidMeshTextureCoords;
extern const XGuid kXGuidMeshMaterialList;
extern const XGuid kXGuidMaterial;
extern const XGuid kXGuidTextureFilename;

}  // namespace platform
