/*
 * Checks that text, binary and compressed X files parse into the expected object tree, and that
 * the Mesh objects in them load into matching vertex, index and attribute buffers. Input is either
 * written by hand, as text or as token bytes, or generated by the writer from mesh descriptions.
 * The parser tests flatten the tree with Describe or read it value by value, while most mesh tests
 * send bytes through LoadFirstMesh, which parses and then loads. Where two encodings hold the same
 * objects, both are loaded and compared with each other. Damaged input has to be reported as a
 * failure through the return value.
 */
#include "platform/xfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3dx.h"
#include "platform/gpu.h"
#include "platform/xfile_writer.h"

namespace {

using namespace platform;

// Copies the characters without a terminating zero, so the parser sees the text's exact length and
// has to stop by size.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// One line per object: template[:name]/value count, children in braces, references as &name.
std::string Describe(const XObject& o) {
    std::string s = o.templateName;
    if (!o.name.empty()) s += ":" + o.name;
    // Arrays are flattened into values, so the count covers their elements too. A triangle mesh
    // gives 1 vertex count + 9 coordinates + 1 face count + 1 corner count + 3 indexes = 15.
    s += "/" + std::to_string(o.values.size());
    if (!o.children.empty()) {
        s += "{";
        for (size_t i = 0; i < o.children.size(); ++i) {
            if (i) s += ",";
            // A child without an object of its own is a reference. It is printed by name and not
            // followed, so a reference to an enclosing object cannot make this recursion endless.
            s += o.children[i].object ? Describe(*o.children[i].object) : "&" + o.children[i].reference;
        }
        s += "}";
    }
    return s;
}

// Joins the top-level objects with spaces in file order. Templates declared by a file are not
// expected here: the case that declares Foo expects "Foo:f/3" alone.
std::string Describe(const XFile& f) {
    std::string s;
    for (const auto& o : f.Objects()) {
        if (!s.empty()) s += " ";
        s += Describe(*o);
    }
    return s;
}

// One input and its expected outcome. A null shape on a case that should parse means that success
// alone is checked.
struct ParseCase {
    const char* what;
    std::string text;  // after the header line
    bool ok;
    const char* shape;  // Describe() of the result when ok
};

// Opens depth frames and then closes them all, so the braces balance and depth is the one thing
// that can make the parse fail. Nested(2) gives f0 holding f1.
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "Frame f" + std::to_string(i) + " {\n";
    for (int i = 0; i < depth; ++i) s += "}\n";
    return s;
}

// Templates each holding eight members of the next, sixteen deep, and a template S with an array
// of the first: measuring or reading one element walks a tree of 8^15 members.
std::string WideTemplateChain(const char* leaf = "DWORD x; ") {
    // Counting down from 16 declares each template before the one whose members use it, and S
    // comes last because it uses T1.
    std::string s;
    for (int i = 16; i >= 1; --i) {
        char text[80];
        // The index is padded to the twelve digits of the last GUID group, so the sixteen
        // templates get distinct GUIDs. The longest result is 54 characters, which fits the
        // 80-byte buffer.
        std::snprintf(text, sizeof text, "template T%d { <11111111-2222-3333-4444-%012d> ", i, i);
        s += text;
        // T16 ends the chain and is the one template that takes the leaf. With an empty leaf the
        // whole tree below T1 holds no values at all.
        if (i == 16) s += leaf;
        // The test on i stands in the loop condition so that T16 gets no members of a T17, which
        // is never declared.
        for (int k = 0; i < 16 && k < 8; ++k) {
            std::snprintf(text, sizeof text, "T%d m%d; ", i + 1, k);
            s += text;
        }
        s += "}\n";
    }
    return s + "template S { <11111111-2222-3333-4444-999999999999> DWORD n; array T1 v[n]; }\n";
}

// Left open on purpose: a case appends the child objects it needs and then the closing brace of
// the mesh.
const char* const kTriangle = "Mesh tri { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";

// Expected counts can be worked out by hand from the text. The AnimationKey has a type, a key
// count of 2, and two keys of time, value count and four numbers: 2 + 2 * 6 = 14. SkinWeights has
// a name, a count, one index, one weight and a 16-number matrix: 20. In the cases with huge array
// dimensions the outer array has length 0, so S keeps the single value n.
TEST(XFileText, ObjectKindsNestingReferencesAndBadData) {
    const ParseCase cases[] = {
        {"header", "Header { 1; 0; 1; }", true, "Header/3"},
        {"comments and a 64-bit header are fine", "// c\n# d\nHeader {1;0;1;} // e", true, "Header/3"},
        {"instance guid", "Header { <3D82AB43-62DA-11CF-AB39-0020AF71E433> 1;0;1; }", true, "Header/3"},
        {"frames nest with their matrix",
         "Frame a { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1;; } Frame b { } }", true,
         "Frame:a/0{FrameTransformMatrix/16,Frame:b/0}"},
        {"mesh with its children", std::string(kTriangle) +
             "MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; } MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; } "
             "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { \"a.png\"; } } } }",
         true,
         "Mesh:tri/15{MeshNormals/9,MeshTextureCoords/7,MeshMaterialList/3{Material/11{TextureFilename/1}}}"},
        {"reference by name", "Material red { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } " + std::string(kTriangle) +
             "MeshMaterialList { 1; 1; 0;; { red } } }",
         true, "Material:red/11 Mesh:tri/15{MeshMaterialList/3{&red}}"},
        {"animation keys", "AnimationSet s { Animation { { f } AnimationKey { 0; 2; 0;4;1,0,0,0;;, 10;4;0,1,0,0;;; } "
                           "AnimationOptions { 1; 0; } } }",
         true, "AnimationSet:s/0{Animation/0{&f,AnimationKey/14,AnimationOptions/2}}"},
        {"a template of the file's own", "template Foo { <11111111-2222-3333-4444-555555555555> DWORD n; "
                                         "array FLOAT v[n]; [...] } Foo f { 2; 1.5, 2.5;; }",
         true, "Foo:f/3"},
        {"restricted template and two dimensions",
         "template M { <11111111-2222-3333-4444-555555555555> array DWORD m[2][3]; [Material <3D82AB4D-62DA-11CF-AB39-"
         "0020AF71E433>, Header] } M { 1,2,3,4,5,6;; }",
         true, "M/6"},
        {"unknown objects are skipped whole", "Bar { 1; \"}\"; { x } Baz { 2; } } Header {1;0;1;}", true, "Header/3"},
        {"skin data parses", "XSkinMeshHeader { 1; 2; 3; } SkinWeights { \"bone\"; 1; 0;; 1.0;; "
                             "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }",
         true, "XSkinMeshHeader/3 SkinWeights/20"},
        {"nesting to the bound", Nested(kMaxXNesting), true, nullptr},
        {"nesting past the bound", Nested(kMaxXNesting + 1), false, nullptr},
        {"count past the data", "Mesh { 5; 0;0;0;, 1;1;1;; 0;; }", false, nullptr},
        {"huge count", "Mesh { 4294967295; 0;0;0;; 0;; }", false, nullptr},
        {"face count past the data", "Mesh { 1; 0;0;0;; 100; 3;0,0,0;; }", false, nullptr},
        {"truncated object", "Header { 1; 0;", false, nullptr},
        {"unterminated string", "TextureFilename { \"a.png; }", false, nullptr},
        {"unterminated guid", "Header { <3D82AB43 1;0;1; }", false, nullptr},
        {"unbalanced unknown object", "Bar { { }", false, nullptr},
        {"string where a number belongs", "Header { \"1\"; 0; 1; }", false, nullptr},
        {"child where a value belongs", "Header { 1; Frame { } }", false, nullptr},
        {"a template that contains itself", "template R { <11111111-2222-3333-4444-555555555555> R r; } R { }", false,
         nullptr},
        {"an array of empty elements", "template E { <11111111-2222-3333-4444-555555555551> } "
                                       "template S { <11111111-2222-3333-4444-555555555552> DWORD n; array E e[n]; } "
                                       "S { 1000000; }",
         false, nullptr},
        {"an empty array of a wide nested template", WideTemplateChain() + "S { 0; }", true, "S/1"},
        {"a wide nested template past the data", WideTemplateChain() + "S { 1; 5; }", false, nullptr},
        {"a wide nested template of no values", WideTemplateChain("") + "T1 { }", false, nullptr},
        {"fixed dimensions whose product overflows",
         "template A { <11111111-2222-3333-4444-555555555551> array DWORD a[4294967295][4294967295]; } "
         "template S { <11111111-2222-3333-4444-555555555552> DWORD n; array A v[n]; } S { 0; }",
         true, "S/1"},
        {"element sizes whose product overflows",
         "template A { <11111111-2222-3333-4444-555555555551> array DWORD a[4294967295]; } "
         "template B { <11111111-2222-3333-4444-555555555552> array A b[4294967295]; } "
         "template S { <11111111-2222-3333-4444-555555555553> DWORD n; array B v[n]; } S { 0; }",
         true, "S/1"},
        {"stray byte", "Header { 1; 0; 1; } \x01", false, nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is picked by the case's title: one containing "64-bit" gets 0064, the others
        // 0032. Rewording that title would silently change what the case tests.
        std::string header = std::string(c.what).find("64-bit") != std::string::npos ? "xof 0303txt 0064\n"
                                                                                       : "xof 0303txt 0032\n";
        auto bytes = Bytes(header + c.text);
        XFile f;
        EXPECT_EQ(f.Parse(bytes.data(), bytes.size()), c.ok);
        // A failed parse must not leave a partial tree, even when complete objects came before the
        // error, as in the stray byte case.
        if (!c.ok) {
            EXPECT_TRUE(f.Objects().empty());
        } else if (c.shape) {
            EXPECT_EQ(Describe(f), c.shape);
        }
    }
}

// The object text after the header is the same valid one throughout, so what varies is the header.
// "003" is one digit short, which makes the line break its sixteenth byte. The tzip and bzip
// headers are followed by plain text instead of compressed data.
TEST(XFileText, HeaderIsChecked) {
    for (const char* h : {"xof 0303zip 0032", "xof 0303txt 0016", "xog 0303txt 0032", "xof 0303txt 003", "",
                          "xof 0303tzip0032", "xof 0303bzip0032"}) {
        auto bytes = Bytes(std::string(h) + "\nHeader {1;0;1;}");
        XFile f;
        EXPECT_FALSE(f.Parse(bytes.data(), bytes.size())) << h;
    }
}

// Follows values from the text through to typed reads, and references through to the object they
// name.
TEST(XFileText, ValuesReferencesAndGuids) {
    auto bytes = Bytes("xof 0303txt 0032\nMaterial red { 1;0.5;-0.25;1;; 7; 0;0;0;; 0;0;0;; "
                       "TextureFilename { \"tex\\\\a.png\"; } }\nFrame f { { red } }");
    XFile f;
    ASSERT_TRUE(f.Parse(bytes.data(), bytes.size()));
    const XObject* red = f.Find("red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->templateGuid, kXGuidMaterial);
    XValueReader r(*red);
    float v[5];
    // The reader moves forward through the flattened values, so five reads give the four colour
    // components and then the 7 that follows them. The ASSERT stops the test before an unset
    // element is compared.
    for (float& x : v) ASSERT_TRUE(r.Float(&x));
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    EXPECT_FLOAT_EQ(v[2], -0.25f);
    EXPECT_FLOAT_EQ(v[4], 7.0f);
    std::string s;
    EXPECT_FALSE(r.String(&s));  // a float, not a string
    const XObject* frame = f.Find("f");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->children.size(), 1u);
    // Compares pointers: a resolved reference has to be the very object that Find returns, not an
    // equal copy.
    EXPECT_EQ(f.Resolve(frame->children[0]), red);
    const XObject* tex = red->children[0].object.get();
    XValueReader tr(*tex);
    ASSERT_TRUE(tr.String(&s));
    // The file text holds two backslashes and both are expected back, so the parser must not treat
    // a backslash as an escape.
    EXPECT_EQ(s, "tex\\\\a.png");
    EXPECT_FALSE(tr.String(&s));  // past the end
    XChild missing;
    // A child with a name but no object, as the parser leaves a reference. An unknown name
    // resolves to null.
    missing.reference = "nothing";
    EXPECT_EQ(f.Resolve(missing), nullptr);
}

// Cuts valid files at many lengths to show that truncation ends in a clean result wherever it
// falls, within a number, a name or a token.
TEST(XFileText, EveryPrefixFailsQuietly) {
    XMeshDesc d = XBoxMesh("box", {-1, -1, -1}, {1, 1, 1}, nullptr, nullptr);
    d.materials = {XMaterialDesc{}};
    auto text = WriteXText({XHeaderObject(), XMeshObject(d)});
    auto bin = WriteXBinary({XHeaderObject(), XMeshObject(d)});
    for (const auto* file : {&text, &bin}) {
        XFile full;
        ASSERT_TRUE(full.Parse(file->data(), file->size()));
        // Steps of 7 keep the number of parses down while still landing at varied offsets. Adding
        // 1 to n, rather than subtracting from the size, avoids unsigned wrap for an empty file.
        for (size_t n = 0; n + 1 < file->size(); n += 7) {
            XFile f;
            if (f.Parse(file->data(), n)) {
                // Only a cut between objects parses, and it holds the header alone.
                EXPECT_LE(f.Objects().size(), 1u) << n;
            }
        }
        XFile cut;
        // In the binary form a closing brace is a two-byte token, so removing two bytes leaves the
        // mesh open with its values intact.
        EXPECT_FALSE(cut.Parse(file->data(), file->size() - 2));  // the last closing brace cut
    }
}

// The bytes are put together by hand rather than by the writer, so a mistake shared by writer and
// reader cannot hide here.
TEST(XFileBinary, TokensOfEveryKind) {
    // A hand-made binary file: a template, single integers, a double-word string terminator,
    // 64-bit floats and a reference.
    std::vector<uint8_t> b;
    // Numbers go in low byte first: w16(31) appends 31, 0, and w32 sends its low half before its
    // high half.
    auto w16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto w32 = [&](uint32_t v) { w16(uint16_t(v)), w16(uint16_t(v >> 16)); };
    // Names and strings share one layout: token, 32-bit length, then the characters without a
    // terminator. Just the token differs, 1 for a name and 2 for a string.
    auto name = [&](uint16_t tok, const std::string& s) {
        w16(tok);
        w32(uint32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    // The 0064 makes the floats of this file eight bytes wide, which the double array below relies
    // on.
    const std::string head = "xof 0303bin 0064";
    b.assign(head.begin(), head.end());
    XGuid g{};
    ASSERT_TRUE(ParseXGuid("11111111-2222-3333-4444-555555555555", &g));
    // template Pair { <guid> DWORD a; array DOUBLE v[a]; STRING s; }
    w16(31);
    name(1, "Pair");
    w16(10);
    w16(5);
    b.insert(b.end(), g.begin(), g.end());
    // Spells "DWORD a;" as type token, name and semicolon. The next line names a again between the
    // brackets, so the length of v comes from the value read for a.
    w16(41), name(1, "a"), w16(20);
    w16(52), w16(43), name(1, "v"), w16(14), name(1, "a"), w16(15), w16(20);
    w16(49), name(1, "s"), w16(20);
    w16(11);
    // Pair p { 2; 1.5, -2.0; "x"; { other } }
    name(1, "Pair");
    name(1, "p");
    w16(10);
    w16(3), w32(2);
    // A list carries its own element count after the token. It is 2 here, agreeing with the value
    // just given to a.
    w16(7), w32(2);
    double d[2] = {1.5, -2.0};
    const uint8_t* db = reinterpret_cast<const uint8_t*>(d);
    // Two doubles of eight bytes each, copied as they lie in memory, so the test expects a
    // little-endian host.
    b.insert(b.end(), db, db + 16);
    name(2, "x");
    w32(20);  // terminator written as a double word
    w16(10), name(1, "other"), w16(11);
    w16(11);
    XFile f;
    ASSERT_TRUE(f.Parse(b.data(), b.size()));
    ASSERT_EQ(f.Objects().size(), 1u);
    const XObject& p = *f.Objects()[0];
    // The four values are a, the two elements of v, and s. The reference is a child and is not
    // counted, and it need not resolve for the parse to succeed.
    EXPECT_EQ(Describe(p), "Pair:p/4{&other}");
    EXPECT_EQ(p.templateGuid, g);
    XValueReader r(p);
    uint32_t a;
    float x, y;
    std::string s;
    // The reads run in declaration order and stop at the first failure. Float also has to narrow
    // values stored as doubles.
    ASSERT_TRUE(r.Dword(&a) && r.Float(&x) && r.Float(&y) && r.String(&s));
    EXPECT_EQ(a, 2u);
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, -2.0f);
    EXPECT_EQ(s, "x");

    // A list count past the end, and an unknown token, fail.
    auto bad = b;
    // Removes the two-byte closing brace of p and the high byte of the brace before it, so the
    // data ends in the middle of a token.
    bad.resize(bad.size() - 3);
    XFile g1;
    EXPECT_FALSE(g1.Parse(bad.data(), bad.size()));
    std::vector<uint8_t> list(head.begin(), head.end());
    // Token 6 followed by the count 0x3FFFFFFF, low byte first, and then no elements. The count
    // has to be checked against the bytes left before it is believed.
    list.insert(list.end(), {6, 0, 0xFF, 0xFF, 0xFF, 0x3F});
    EXPECT_FALSE(g1.Parse(list.data(), list.size()));
    std::vector<uint8_t> unknown(head.begin(), head.end());
    unknown.insert(unknown.end(), {99, 0});
    EXPECT_FALSE(g1.Parse(unknown.data(), unknown.size()));
}

// ---- meshes ----

struct LoadedMesh {
    // Stays -1 when the file does not parse or has no top-level mesh, so the loader was never
    // called.
    int32_t result = -1;
    std::unique_ptr<Mesh> mesh;
    std::vector<MeshMaterialData> materials;
};

// Looks at top-level objects alone, so a mesh inside a frame is not found. The parsed file is
// destroyed on return while the mesh and materials live on, so they must not point into it.
LoadedMesh LoadFirstMesh(const std::vector<uint8_t>& bytes) {
    LoadedMesh out;
    XFile f;
    if (!f.Parse(bytes.data(), bytes.size())) return out;
    for (const auto& o : f.Objects())
        if (o->templateGuid == kXGuidMesh) {
            out.result = LoadMeshFromXof(f, *o, &out.mesh, &out.materials);
            break;
        }
    return out;
}

// A box whose six faces use three materials, each with different fields set, so materials that are
// swapped or lose a field show up in the comparison. Fields not set here keep the defaults of
// XMaterialDesc.
XMeshDesc TexturedBox() {
    const uint32_t mats[6] = {0, 1, 1, 1, 1, 2};
    XMeshDesc d = XBoxMesh("box", {-1.3f, -1, -1.8f}, {1.3f, 1, 1.8f}, mats, nullptr);
    XMaterialDesc face;
    face.texture = "mjtx0201.png";
    XMaterialDesc body;
    body.diffuse[0] = 0.9f;
    body.power = 8;
    body.specular[1] = 0.5f;
    XMaterialDesc back;
    back.emissive[2] = 0.25f;
    back.texture = "folder\\back.png";
    d.materials = {face, body, back};
    return d;
}

TEST(XMesh, BoxFromTextAndBinaryIsTheSame) {
    const auto d = TexturedBox();
    auto text = LoadFirstMesh(WriteXText({XHeaderObject(), XMeshObject(d)}));
    auto bin = LoadFirstMesh(WriteXBinary({XHeaderObject(), XMeshObject(d)}));
    ASSERT_EQ(text.result, kMeshOk);
    ASSERT_EQ(bin.result, kMeshOk);
    EXPECT_EQ(text.mesh->GetFVF(), kFvfXyz | kFvfNormal | kFvfTex1);
    // Six faces with four corners each give 24 vertices, as neighbouring faces have different
    // normals. Each quad becomes two triangles, hence 12 faces.
    EXPECT_EQ(text.mesh->GetNumVertices(), 24u);
    EXPECT_EQ(text.mesh->GetNumFaces(), 12u);
    // Whole buffers are compared exactly, so the text form must write floats with enough digits to
    // read back the same bits.
    EXPECT_EQ(text.mesh->Vertices(), bin.mesh->Vertices());
    EXPECT_EQ(text.mesh->Indices(), bin.mesh->Indices());
    EXPECT_EQ(text.mesh->Attributes(), bin.mesh->Attributes());
    ASSERT_EQ(text.materials.size(), 3u);
    ASSERT_EQ(bin.materials.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::memcmp(text.materials[i].diffuse, bin.materials[i].diffuse, sizeof(float) * 4), 0);
        EXPECT_EQ(text.materials[i].power, bin.materials[i].power);
        EXPECT_EQ(text.materials[i].textureFilename, bin.materials[i].textureFilename);
    }
    EXPECT_EQ(text.materials[0].textureFilename, "mjtx0201.png");
    EXPECT_FLOAT_EQ(text.materials[1].specular[1], 0.5f);
    EXPECT_FLOAT_EQ(text.materials[2].emissive[2], 0.25f);
    Vec3 lo, hi;
    ASSERT_TRUE(ComputeBoundingBox(text.mesh->Vertices().data(), text.mesh->GetNumVertices(),
                                   text.mesh->GetNumBytesPerVertex(), &lo, &hi));
    EXPECT_FLOAT_EQ(lo.x, -1.3f);
    EXPECT_FLOAT_EQ(hi.z, 1.8f);
    EXPECT_FLOAT_EQ(hi.y, 1.0f);
    // Every triangle faces outwards (clockwise seen from outside): its normal from the cross
    // product agrees with the stored vertex normal.
    const auto& v = text.mesh->Vertices();
    const auto& ix = text.mesh->Indices();
    // A vertex is 32 bytes: three position floats, three normal floats and two texture
    // coordinates. So k from 0 to 2 is the position and 3 to 5 the normal; vertex 2 with k = 3 is
    // read at 2 * 32 + 12 = 76. The copy avoids reading a float through a byte pointer.
    auto at = [&](uint16_t i, int k) {
        float f;
        std::memcpy(&f, v.data() + i * 32 + k * 4, 4);
        return f;
    };
    for (size_t t = 0; t < ix.size(); t += 3) {
        Vec3 a{at(ix[t], 0), at(ix[t], 1), at(ix[t], 2)}, b{at(ix[t + 1], 0), at(ix[t + 1], 1), at(ix[t + 1], 2)},
            c{at(ix[t + 2], 0), at(ix[t + 2], 1), at(ix[t + 2], 2)};
        Vec3 n = Vec3Cross(b - a, c - a), stored{at(ix[t], 3), at(ix[t], 4), at(ix[t], 5)};
        // Strictly greater than zero, so a triangle without area fails as well as one wound the
        // wrong way.
        EXPECT_GT(Vec3Dot(n, stored), 0.0f) << t;
    }
}

TEST(XMesh, CornersSplitOnlyWhereNormalsDiffer) {
    // A cube of eight shared positions: six face normals split it into 24 vertices; one normal
    // per position keeps eight.
    XMeshDesc d;
    // The bits of i are the coordinates: i = 5, binary 101, gives x = 1, y = 0, z = 1. The face
    // lists below depend on this numbering.
    for (int i = 0; i < 8; ++i) d.positions.push_back({float(i & 1), float((i >> 1) & 1), float(i >> 2)});
    d.faces = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    d.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // All four corners of face f use normal f, so a position shared by three faces meets three
    // different normals: 8 * 3 = 24 vertices.
    for (uint32_t f = 0; f < 6; ++f) d.faceNormals.push_back({f, f, f, f});
    auto split = LoadFirstMesh(WriteXText({XMeshObject(d)}));
    ASSERT_EQ(split.result, kMeshOk);
    EXPECT_EQ(split.mesh->GetNumVertices(), 24u);
    EXPECT_EQ(split.mesh->GetNumFaces(), 12u);
    d.normals.clear();
    // Normals point from the cube's centre through each corner, one per position and in the same
    // order.
    for (int i = 0; i < 8; ++i) d.normals.push_back(Vec3Normalize(d.positions[i] - Vec3{0.5f, 0.5f, 0.5f}));
    // With the same indexes for normals as for positions, a position meets the same normal in all
    // its faces and need not be split.
    d.faceNormals = d.faces;
    auto smooth = LoadFirstMesh(WriteXText({XMeshObject(d)}));
    ASSERT_EQ(smooth.result, kMeshOk);
    EXPECT_EQ(smooth.mesh->GetNumVertices(), 8u);
    // Without normals or texture coordinates the vertex is the position alone, and without a
    // material list there is one white material for every face.
    d.normals.clear();
    d.faceNormals.clear();
    auto bare = LoadFirstMesh(WriteXText({XMeshObject(d)}));
    ASSERT_EQ(bare.result, kMeshOk);
    EXPECT_EQ(bare.mesh->GetFVF(), kFvfXyz);
    ASSERT_EQ(bare.materials.size(), 1u);
    EXPECT_EQ(bare.materials[0].diffuse[0], 1.0f);
    EXPECT_EQ(bare.materials[0].diffuse[3], 1.0f);
    EXPECT_TRUE(bare.materials[0].textureFilename.empty());
    for (uint32_t a : bare.mesh->Attributes()) EXPECT_EQ(a, 0u);
}

TEST(XMesh, BadCountsAndIndicesFailTheMesh) {
    struct Case {
        const char* what;
        std::string text;
        int32_t result;
    };
    // Three vertices and two triangles over them with opposite winding, left open for a child
    // list. The counts in the cases are to be read against 2 faces and 3 vertices.
    const std::string tri = "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;2,1,0;; ";
    const Case cases[] = {
        {"fine", tri + "}", kMeshOk},
        {"face index past the vertices", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",
         kMeshInvalidData},
        {"material index past the materials",
         tri + "MeshMaterialList { 1; 2; 0, 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }", kMeshInvalidData},
        {"fewer materials than counted", tri + "MeshMaterialList { 2; 2; 0, 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
         kMeshInvalidData},
        {"more face indexes than faces", tri + "MeshMaterialList { 1; 3; 0,0,0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
         kMeshInvalidData},
        {"normals for fewer faces", tri + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; } }", kMeshInvalidData},
        {"normal index past the normals", tri + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,1;; } }", kMeshInvalidData},
        {"normal face of another size", tri + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 4;0,0,0,0;; } }", kMeshInvalidData},
        {"too few texture coordinates", tri + "MeshTextureCoords { 2; 0;0;, 1;1;; } }", kMeshInvalidData},
        {"a reference to a missing material", tri + "MeshMaterialList { 1; 1; 0;; { gone } } }", kMeshInvalidData},
    };
    for (const Case& c : cases) {
        auto m = LoadFirstMesh(Bytes(c.text));
        EXPECT_EQ(m.result, c.result) << c.what;
        // The pointer must agree with the code: set on success and null on failure, so a caller
        // can rely on either.
        EXPECT_EQ(m.mesh != nullptr, c.result == kMeshOk) << c.what;
    }
    // A shorter material list repeats its last index.
    auto m = LoadFirstMesh(Bytes(tri + "MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } "
                                       "Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } } }"));
    ASSERT_EQ(m.result, kMeshOk);
    EXPECT_EQ(m.mesh->Attributes(), (std::vector<uint32_t>{1, 1}));
}

// Vertex indexes are 16 bits wide, which bounds the size of a mesh. The test meets the limit from
// both sides.
TEST(XMesh, MoreThan65535VerticesFail) {
    // Built directly: separate triangles whose corners are all distinct.
    auto build = [](uint32_t triangles) {
        XObject o;
        o.templateName = "Mesh";
        o.templateGuid = kXGuidMesh;
        // Sets both the integer and the floating-point field, so the value reads correctly as a
        // count, an index or a coordinate.
        auto put = [&](uint32_t v) {
            XValue x;
            x.integer = v;
            x.number = v;
            o.values.push_back(x);
        };
        // Values follow the order of the text form: vertex count, three coordinates per vertex,
        // face count, then a corner count and indexes per face. Using i as x keeps the positions
        // distinct.
        put(triangles * 3);
        for (uint32_t i = 0; i < triangles * 3; ++i) put(i), put(0), put(0);
        put(triangles);
        for (uint32_t t = 0; t < triangles; ++t) put(3), put(t * 3), put(t * 3 + 1), put(t * 3 + 2);
        return o;
    };
    XFile f;
    std::unique_ptr<Mesh> mesh;
    std::vector<MeshMaterialData> mats;
    EXPECT_EQ(LoadMeshFromXof(f, build(21845), &mesh, &mats), kMeshOk);  // 65535 vertices
    EXPECT_EQ(mesh->GetNumVertices(), 65535u);
    // One more triangle makes 21846 * 3 = 65538 vertices. The mesh pointer still holds the
    // previous result at this point, so the check after it shows that failure clears it.
    EXPECT_EQ(LoadMeshFromXof(f, build(21846), &mesh, &mats), kMeshOutOfMemory);
    EXPECT_FALSE(mesh);
}

TEST(XMesh, OptimizeSortsByAttributeAndCompacts) {
    // Four triangles of attributes 1, 0, 1, 0 over five positions, one of them unused.
    auto m = LoadFirstMesh(Bytes(
        "xof 0303txt 0032\nMesh { 5; 0;0;0;, 1;0;0;, 0;1;0;, 9;9;9;, 1;1;0;; 4; 3;0,1,2;, 3;1,4,2;, 3;2,4,0;, 3;4,1,0;; "
        "MeshMaterialList { 2; 4; 1,0,1,0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } "
        "Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } } }"));
    ASSERT_EQ(m.result, kMeshOk);
    EXPECT_EQ(m.mesh->AttributeTable().size(), 4u);  // unsorted: one range per run
    // Sorting must keep faces of equal attribute in their old order. Faces 1 and 3 come first,
    // then 0 and 2. Position 3, at (9, 9, 9), is used by no face and is dropped, leaving four
    // vertices.
    m.mesh->OptimizeInplace(kMeshOptCompact | kMeshOptAttrSort);
    EXPECT_EQ(m.mesh->Attributes(), (std::vector<uint32_t>{0, 0, 1, 1}));
    EXPECT_EQ(m.mesh->GetNumVertices(), 4u);
    const auto& t = m.mesh->AttributeTable();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].attribId, 0u);
    EXPECT_EQ(t[0].faceStart, 0u);
    EXPECT_EQ(t[0].faceCount, 2u);
    EXPECT_EQ(t[1].attribId, 1u);
    EXPECT_EQ(t[1].faceStart, 2u);
    // The first face of attribute 0 was (1, 4, 2): its corners come first after compaction.
    EXPECT_EQ(m.mesh->Indices()[0], 0);
    EXPECT_EQ(m.mesh->Indices()[1], 1);
    EXPECT_EQ(m.mesh->Indices()[2], 2);
    float x;
    // Vertex 0 is now the old position 1, at (1, 0, 0), so its x shows that the vertices moved
    // along with the renumbered indexes.
    std::memcpy(&x, m.mesh->Vertices().data(), 4);
    EXPECT_EQ(x, 1.0f);
}

TEST(XMesh, BoundingBoxOfNothingIsZero) {
    // Starts from values other than zero, so the test can tell that the function writes both
    // corners even when it returns false.
    Vec3 lo{5, 5, 5}, hi{5, 5, 5};
    EXPECT_FALSE(ComputeBoundingBox(nullptr, 0, 12, &lo, &hi));
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(hi.z, 0.0f);
}

}  // namespace

namespace {

// Builds one mesh out of many boxes, in rows of 20 spaced 3 apart. Box 43 lies in column 3 of row
// 2, at x = 9 and z = 6. Heights grow by 0.01 per box, so the data does not simply repeat.
XMeshDesc ManyBoxes(int count) {
    XMeshDesc all;
    all.name = "boxes";
    for (int b = 0; b < count; ++b) {
        const float x = static_cast<float>(b % 20) * 3, z = static_cast<float>(b / 20) * 3;
        XMeshDesc one = XBoxMesh("", {x, 0, z}, {x + 1, 1 + b * 0.01f, z + 1}, nullptr, nullptr);
        // Taken before the inserts below: a box's indexes count from its own first vertex and have
        // to be shifted by what was there already. Positions and normals are indexed separately
        // and so have separate bases.
        const uint32_t base = static_cast<uint32_t>(all.positions.size()), nbase = static_cast<uint32_t>(all.normals.size());
        all.positions.insert(all.positions.end(), one.positions.begin(), one.positions.end());
        all.uvs.insert(all.uvs.end(), one.uvs.begin(), one.uvs.end());
        all.normals.insert(all.normals.end(), one.normals.begin(), one.normals.end());
        for (size_t f = 0; f < one.faces.size(); ++f) {
            std::vector<uint32_t> face, fn;
            for (uint32_t i : one.faces[f]) face.push_back(base + i);
            for (uint32_t i : one.faceNormals[f]) fn.push_back(nbase + i);
            all.faces.push_back(face);
            all.faceNormals.push_back(fn);
        }
    }
    return all;
}

TEST(XFileCompressed, BothCompressedFormsGiveTheSameMesh) {
    // Large enough for several 32 KiB blocks, each referring back to the one before.
    const std::vector<XWriteObject> objects = {XHeaderObject(), XMeshObject(ManyBoxes(300))};
    const auto text = WriteXText(objects), bin = WriteXBinary(objects);
    const auto tzip = CompressX(text), bzip = CompressX(bin);
    // Guards the premise of the test: over 131072 bytes of text cannot fit in four blocks. A
    // smaller mesh might leave references between blocks untried.
    ASSERT_GT(text.size(), 4u * 32768);
    ASSERT_FALSE(tzip.empty());
    ASSERT_FALSE(bzip.empty());
    EXPECT_EQ(std::string(tzip.begin(), tzip.begin() + 16), "xof 0303tzip0032");
    EXPECT_EQ(std::string(bzip.begin(), bzip.begin() + 16), "xof 0303bzip0032");
    EXPECT_LT(tzip.size(), text.size() / 3);
    // Pairs of pointers, so the large buffers are not copied into the list. Each packed file is
    // compared with its own unpacked form.
    for (const auto& [unpacked, packed] : {std::pair{&text, &tzip}, std::pair{&bin, &bzip}}) {
        auto plain = LoadFirstMesh(*unpacked);
        ASSERT_EQ(plain.result, kMeshOk);
        EXPECT_EQ(plain.mesh->GetNumVertices(), 300u * 24);
        auto m = LoadFirstMesh(*packed);
        ASSERT_EQ(m.result, kMeshOk);
        EXPECT_EQ(m.mesh->Vertices(), plain.mesh->Vertices());
        EXPECT_EQ(m.mesh->Indices(), plain.mesh->Indices());
    }
}

TEST(XFileCompressed, DamagedCompressedFilesFail) {
    const auto tzip = CompressX(WriteXText({XHeaderObject(), XMeshObject(ManyBoxes(40))}));
    ASSERT_FALSE(tzip.empty());
    // Returns a copy of the file with another unpacked size, stored in the four bytes after the
    // 16-byte header, low byte first. A size of 0x12345 is written as 45 23 01 00.
    auto sized = [&](uint32_t total) {
        auto b = tzip;
        for (int k = 0; k < 4; ++k) b[16 + k] = static_cast<uint8_t>(total >> (8 * k));
        return b;
    };
    // Reads the true size back from the same four bytes, so the cases can miss it by a known
    // amount in either direction.
    uint32_t total = 0;
    for (int k = 0; k < 4; ++k) total |= uint32_t(tzip[16 + k]) << (8 * k);
    auto noSignature = tzip;
    noSignature[24] = 'X';  // the first block's "CK"
    // Each case breaks one thing in a file that is otherwise valid. The stated size has to match
    // the output exactly: one byte too many and a hundred too few are both refused.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(tzip.begin(), tzip.end() - 10)},
        {"size past the output", sized(total + 1)},
        {"size short of the output", sized(total - 100)},
        {"huge size", sized(0xFFFFFFF0u)},
        {"no block signature", noSignature},
        {"header only", std::vector<uint8_t>(tzip.begin(), tzip.begin() + 20)},
    };
    for (const auto& c : cases) {
        XFile f;
        EXPECT_FALSE(f.Parse(c.bytes.data(), c.bytes.size())) << c.what;
    }
    // The undamaged file must parse, or the failures above would prove nothing about the damage.
    XFile ok;
    EXPECT_TRUE(ok.Parse(tzip.data(), tzip.size()));
}

}  // namespace
