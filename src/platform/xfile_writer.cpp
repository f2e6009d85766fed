/*
 * Turns trees of XWriteObject into the bytes of .x files. Helpers near the end fill each tree with
 * values in template member order, and put separators among them as values of their own.
 * TextObject and BinaryObject then walk the same tree recursively: the text form prints the
 * separators, while the binary form drops them and relies on counted lists. CompressX works on the
 * finished bytes of either form, so it runs last. Separators therefore matter only to text output,
 * and a mistake in them does not show in a binary file.
 */
#include "platform/xfile_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

XWriteObject& XWriteObject::Int(uint32_t v) {
    XWriteValue x;
    x.kind = XWriteValue::Kind::Integer;
    x.integer = v;
    values.push_back(std::move(x));
    return *this;
}

XWriteObject& XWriteObject::Float(float v) {
    XWriteValue x;
    x.kind = XWriteValue::Kind::Float;
    x.number = v;
    values.push_back(std::move(x));
    return *this;
}

XWriteObject& XWriteObject::Str(const std::string& s) {
    XWriteValue x;
    x.kind = XWriteValue::Kind::String;
    x.text = s;
    values.push_back(std::move(x));
    return *this;
}

XWriteObject& XWriteObject::Sep(char c) {
    XWriteValue x;
    x.kind = XWriteValue::Kind::Separator;
    x.text = std::string(1, c);
    values.push_back(std::move(x));
    return *this;
}

namespace {

void TextObject(const XWriteObject& o, int indent, std::string* out) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    if (!o.reference.empty()) {
        *out += pad + "{ " + o.reference + " }\n";
        return;
    }
    *out += pad + o.templateName;
    if (!o.name.empty()) *out += " " + o.name;
    *out += " {\n" + pad + " ";
    // Large enough for the longest number: the biggest float has 39 digits before the point, which
    // with sign, point, six decimals and NUL makes 48 characters.
    char buf[64];
    for (const XWriteValue& v : o.values) {
        switch (v.kind) {
            case XWriteValue::Kind::Integer:
                std::snprintf(buf, sizeof buf, "%u", v.integer);
                *out += buf;
                break;
            case XWriteValue::Kind::Float:
                // Six fixed decimals round the value, so 0.0000001 is written as 0.000000. The
                // binary form keeps the exact bits, and the two forms of one tree can differ
                // slightly.
                std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v.number));
                *out += buf;
                break;
            case XWriteValue::Kind::String: *out += "\"" + v.text + "\""; break;
            case XWriteValue::Kind::Separator:
                *out += v.text;
                // Line breaks are layout only and follow semicolons; values parted by commas stay
                // on one line.
                if (v.text == ";") *out += "\n" + pad + " ";
                break;
        }
    }
    *out += "\n";
    for (const XWriteObject& c : o.children) TextObject(c, indent + 1, out);
    *out += pad + "}\n";
}

// Low byte first, whatever the host's byte order; Put32 builds on this and writes the low half
// first.
void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Serves names (token 1) and strings (token 2) alike: token, 32-bit length, then the characters
// without a NUL.
void PutName(std::vector<uint8_t>* out, uint16_t token, const std::string& s) {
    Put16(out, token);
    Put32(out, static_cast<uint32_t>(s.size()));
    out->insert(out->end(), s.begin(), s.end());
}

void BinaryObject(const XWriteObject& o, std::vector<uint8_t>* out) {
    if (!o.reference.empty()) {
        // Tokens 10 and 11 stand where the text form has its opening and closing brace, here
        // around the name alone.
        Put16(out, 10);
        PutName(out, 1, o.reference);
        Put16(out, 11);
        return;
    }
    PutName(out, 1, o.templateName);
    if (!o.name.empty()) PutName(out, 1, o.name);
    Put16(out, 10);
    const auto& v = o.values;
    // The loop has no step of its own, so each branch must advance i. The number branch does too:
    // v[i] itself has kind k, so j ends at least one past i.
    for (size_t i = 0; i < v.size();) {
        const XWriteValue::Kind k = v[i].kind;
        if (k == XWriteValue::Kind::Separator) {
            ++i;
            continue;
        }
        if (k == XWriteValue::Kind::String) {
            PutName(out, 2, v[i].text);
            Put16(out, 20);
            ++i;
            continue;
        }
        // A run of numbers of one kind, separators between them left out.
        std::vector<uint32_t> words;
        // The list's count comes before its items, so the run is gathered first. The values 1;0;1;
        // become token 6, count 3, then 1, 0, 1. A string or a number of the other kind ends the
        // run and is left for the next pass; separators after the last number are swallowed with
        // it.
        size_t j = i;
        for (; j < v.size(); ++j) {
            if (v[j].kind == XWriteValue::Kind::Separator) continue;
            if (v[j].kind != k) break;
            uint32_t w = v[j].integer;
            // Copies the float's bit pattern, as a cast would turn 1.5 into 1.
            if (k == XWriteValue::Kind::Float) std::memcpy(&w, &v[j].number, 4);
            words.push_back(w);
        }
        Put16(out, k == XWriteValue::Kind::Integer ? 6 : 7);
        Put32(out, static_cast<uint32_t>(words.size()));
        for (uint32_t w : words) Put32(out, w);
        i = j;
    }
    for (const XWriteObject& c : o.children) BinaryObject(c, out);
    Put16(out, 11);
}

// An array of elements, each written by put, separated by commas and ended by a semicolon.
template <typename T, typename F>
void Array(XWriteObject& o, const std::vector<T>& items, F put) {
    // The separator here comes on top of those put writes itself. A single vector of zeros under
    // Vectors gives 1;0.000000;0.000000;0.000000;; where the last semicolon is the array's.
    for (size_t i = 0; i < items.size(); ++i) {
        put(items[i]);
        o.Sep(i + 1 < items.size() ? ',' : ';');
    }
    // An empty array still needs its end mark: after a count of 0 the text reads 0;;
    if (items.empty()) o.Sep(';');
}

// Two arrays nest here, the inner one being the indices of a face. One quad comes out as
// 1;4;0,1,2,3;; with the first of the two closing semicolons ending the indices and the second
// ending the faces.
void Faces(XWriteObject& o, const std::vector<std::vector<uint32_t>>& faces) {
    o.Int(static_cast<uint32_t>(faces.size())).Sep();
    Array(o, faces, [&](const std::vector<uint32_t>& f) {
        o.Int(static_cast<uint32_t>(f.size())).Sep();
        for (size_t k = 0; k < f.size(); ++k) {
            o.Int(f[k]);
            o.Sep(k + 1 < f.size() ? ',' : ';');
        }
    });
}

void Vectors(XWriteObject& o, const std::vector<Vec3>& vs) {
    o.Int(static_cast<uint32_t>(vs.size())).Sep();
    Array(o, vs, [&](const Vec3& v) { o.Float(v.x).Sep().Float(v.y).Sep().Float(v.z).Sep(); });
}

}  // namespace

std::vector<uint8_t> WriteXText(const std::vector<XWriteObject>& objects, const std::string& templates) {
    std::string s = "xof 0303txt 0032\n";
    s += templates;
    for (const XWriteObject& o : objects) TextObject(o, 0, &s);
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> WriteXBinary(const std::vector<XWriteObject>& objects) {
    const char header[] = "xof 0303bin 0032";
    // Copies 16 characters and so leaves out the literal's NUL; the first token must follow the
    // header directly.
    std::vector<uint8_t> out(header, header + 16);
    for (const XWriteObject& o : objects) BinaryObject(o, &out);
    return out;
}

std::vector<uint8_t> CompressX(const std::vector<uint8_t>& file) {
    if (file.size() < 16 || file.size() > 0xFFFFFFFFu) return {};
    // Characters 8 to 11 name the format. A file that is already compressed has tzip or bzip there
    // and is refused.
    const std::string format(file.begin() + 8, file.begin() + 12);
    if (format != "txt " && format != "bin ") return {};
    std::vector<uint8_t> out(file.begin(), file.begin() + 16);
    out[8] = format == "txt " ? 't' : 'b';
    out[9] = 'z', out[10] = 'i', out[11] = 'p';
    // The stated size is that of the whole uncompressed file, its 16-byte header included, though
    // the header itself is not compressed.
    Put32(&out, static_cast<uint32_t>(file.size()));
    constexpr size_t kBlock = 32768;
    // Blocks are cut from the data after the header: a file of 40016 bytes gives one block of
    // 32768 and one of 7232.
    for (size_t at = 16; at < file.size(); at += kBlock) {
        const size_t n = std::min(kBlock, file.size() - at);
        z_stream z{};
        // Negative window bits ask for raw deflate, without zlib's header and checksum. Each block
        // is a complete stream of its own.
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
        // The dictionary is the uncompressed data just before the block and never reaches back
        // into the header. It has to be set after deflateInit2 and before deflate, and whoever
        // unpacks the block needs the same bytes.
        if (at > 16) {
            const size_t keep = std::min<size_t>(at - 16, 32768);
            deflateSetDictionary(&z, file.data() + at - keep, static_cast<uInt>(keep));
        }
        // With room for deflateBound bytes, a single Z_FINISH call can complete the stream, so any
        // result but Z_STREAM_END counts as failure.
        std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(n)));
        z.next_in = const_cast<Bytef*>(file.data() + at);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        const int r = deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        if (r != Z_STREAM_END || packed.size() + 2 > 0xFFFF) return {};
        Put16(&out, static_cast<uint16_t>(n));
        // The stored size counts the two bytes C and K as well: 100 deflated bytes are recorded as
        // 102. Both sizes are 16-bit fields, hence the limit checked above.
        Put16(&out, static_cast<uint16_t>(packed.size() + 2));
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

XWriteObject XHeaderObject() {
    XWriteObject o;
    o.templateName = "Header";
    o.Int(1).Sep().Int(0).Sep().Int(1).Sep();
    return o;
}

XWriteObject XMaterialObject(const XMaterialDesc& m, const std::string& name) {
    XWriteObject o;
    o.templateName = "Material";
    o.name = name;
    for (float c : m.diffuse) o.Float(c).Sep();
    // A second semicolon closes the nested colour after its last component has had its own. The
    // power is a plain float and gets just one.
    o.Sep();
    o.Float(m.power).Sep();
    for (float c : m.specular) o.Float(c).Sep();
    o.Sep();
    for (float c : m.emissive) o.Float(c).Sep();
    o.Sep();
    if (!m.texture.empty()) {
        XWriteObject t;
        t.templateName = "TextureFilename";
        t.Str(m.texture).Sep();
        o.children.push_back(std::move(t));
    }
    return o;
}

XWriteObject XMeshObject(const XMeshDesc& m) {
    XWriteObject o;
    o.templateName = "Mesh";
    o.name = m.name;
    Vectors(o, m.positions);
    Faces(o, m.faces);
    // Normals have a face table of their own, with indices into normals and not positions. Either
    // list being filled is enough to write the child.
    if (!m.normals.empty() || !m.faceNormals.empty()) {
        XWriteObject n;
        n.templateName = "MeshNormals";
        Vectors(n, m.normals);
        Faces(n, m.faceNormals);
        o.children.push_back(std::move(n));
    }
    if (!m.uvs.empty()) {
        XWriteObject t;
        t.templateName = "MeshTextureCoords";
        t.Int(static_cast<uint32_t>(m.uvs.size())).Sep();
        Array(t, m.uvs, [&](const Vec2& v) { t.Float(v.x).Sep().Float(v.y).Sep(); });
        o.children.push_back(std::move(t));
    }
    if (!m.materials.empty()) {
        XWriteObject l;
        l.templateName = "MeshMaterialList";
        l.Int(static_cast<uint32_t>(m.materials.size())).Sep();
        // This count comes from faceMaterials, not from faces; the caller keeps the two the same
        // length.
        l.Int(static_cast<uint32_t>(m.faceMaterials.size())).Sep();
        Array(l, m.faceMaterials, [&](uint32_t i) { l.Int(i); });
        for (const XMaterialDesc& mat : m.materials) l.children.push_back(XMaterialObject(mat));
        o.children.push_back(std::move(l));
    }
    return o;
}

XWriteObject XFrameObject(const std::string& name, const Matrix* transform, std::vector<XWriteObject> children) {
    XWriteObject o;
    o.templateName = "Frame";
    o.name = name;
    if (transform) {
        XWriteObject t;
        t.templateName = "FrameTransformMatrix";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t.Float(transform->m[r][c]).Sep(r == 3 && c == 3 ? ';' : ',');
        // The sixteenth number already ended the array with a semicolon; this one closes the
        // matrix around it.
        t.Sep();
        o.children.push_back(std::move(t));
    }
    for (XWriteObject& c : children) o.children.push_back(std::move(c));
    return o;
}

XWriteObject XAnimationKeyObject(uint32_t keyType, const std::vector<XKeyDesc>& keys) {
    XWriteObject o;
    o.templateName = "AnimationKey";
    o.Int(keyType).Sep().Int(static_cast<uint32_t>(keys.size())).Sep();
    // Three levels close at the end of a key: its values, the value group and the key array. A
    // last key at time 0 with values 1, 2, 3 reads 0;3;1.000000,2.000000,3.000000;;; and an
    // earlier one ends in ;;, instead.
    Array(o, keys, [&](const XKeyDesc& k) {
        o.Int(k.time).Sep().Int(static_cast<uint32_t>(k.values.size())).Sep();
        for (size_t i = 0; i < k.values.size(); ++i) o.Float(k.values[i]).Sep(i + 1 < k.values.size() ? ',' : ';');
        o.Sep();
    });
    return o;
}

XWriteObject XReferenceObject(const std::string& name) {
    XWriteObject o;
    o.reference = name;
    return o;
}

XMeshDesc XBoxMesh(const std::string& name, const Vec3& lo, const Vec3& hi, const uint32_t faceMaterial[6],
                   const Vec4 faceUv[6]) {
    XMeshDesc m;
    m.name = name;
    // Corners are built in a cube from -1 to 1, then scaled by the half size and moved to the
    // centre. For lo (0,0,0) and hi (2,4,6), c and h are both (1,2,3), and the +y face's first
    // corner (-1,1,1) lands on (0,4,6).
    const Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    // Outward normal and the face's rightward direction seen from outside; up = right x normal.
    const Vec3 normal[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vec3 right[6] = {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    auto scaled = [&](const Vec3& v) { return Vec3{v.x * h.x, v.y * h.y, v.z * h.z}; };
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = normal[f], u = right[f], v = Vec3Cross(u, n);
        // Top left, top right, bottom right, bottom left as seen from outside. The order of uv
        // below must match it corner by corner.
        const Vec3 corner[4] = {n - u + v, n + u + v, n + u - v, n - u - v};
        const Vec4 r = faceUv ? faceUv[f] : Vec4{0, 0, 1, 1};
        const Vec2 uv[4] = {{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}};
        std::vector<uint32_t> face, faceN;
        for (int k = 0; k < 4; ++k) {
            face.push_back(static_cast<uint32_t>(m.positions.size()));
            // The face's normal is pushed only after this loop, so all four corners get the same
            // index. Face 1 has positions 4, 5, 6, 7 and normals 1, 1, 1, 1.
            faceN.push_back(static_cast<uint32_t>(m.normals.size()));
            m.positions.push_back(c + scaled(corner[k]));
            m.uvs.push_back(uv[k]);
        }
        m.normals.push_back(n);
        m.faces.push_back(face);
        m.faceNormals.push_back(faceN);
        // Only the numbers are set here. The caller has to fill materials, or XMeshObject writes
        // no material list and these go unused.
        m.faceMaterials.push_back(faceMaterial ? faceMaterial[f] : 0);
    }
    return m;
}

}  // namespace platform
