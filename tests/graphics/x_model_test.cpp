/*
 * Checks how XModel loads .x files, samples animation keys and issues draw calls. The loading and
 * drawing tests describe a scene as a tree of write objects, save it as text to m.x and load that
 * file back; the sampling tests fill an XFrame by hand and call the samplers directly. Drawing is
 * judged from the calls the device records: a test clears the log, draws, then reads draws,
 * materials and transforms in the order they were made. The log must be cleared after loading and
 * right before the draw under test, or earlier calls would shift the indices.
 */
#include "graphics/x_model.h"

#include <cmath>

#include "model_fixture.h"

namespace {

using namespace platform;

constexpr float kPi = 3.14159265358979f;

// Uses EXPECT rather than ASSERT, so one run reports every element that differs. The tolerance
// absorbs the rounding of sines, cosines and matrix products.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, float eps = 1e-4f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "m[" << i << "][" << j << "]";
}

// The type number picks the track: 0 fills rotation keys, 1 scale keys and 2 position keys.
// Rotation values are given as w, x, y, z, the others as x, y, z.
XWriteObject Keys(uint32_t type, std::vector<XKeyDesc> keys) { return XAnimationKeyObject(type, keys); }

// An empty frameRef leaves the reference out altogether, which gives an animation that names no
// frame.
XWriteObject Animation(const std::string& frameRef, std::vector<XWriteObject> keys) {
    XWriteObject a;
    a.templateName = "Animation";
    if (!frameRef.empty()) a.children.push_back(XReferenceObject(frameRef));
    for (auto& k : keys) a.children.push_back(std::move(k));
    return a;
}

XWriteObject AnimationSet(std::vector<XWriteObject> animations) {
    XWriteObject s;
    s.templateName = "AnimationSet";
    s.children = std::move(animations);
    return s;
}

// Gives each test a renderer before it loads or draws anything, plus short cuts for loading a
// scene and listing its draws.
class XModelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // renderer.
        ASSERT_TRUE(CreateRenderer());
    }
    // Loads a model from objects written in text form.
    std::unique_ptr<XModel> LoadObjects(const std::vector<XWriteObject>& objects, int* result = nullptr) {
        // The same file name serves every call, so a second load within one test replaces the
        // first scene.
        WriteFile("m.x", WriteXText(objects));
        auto m = std::make_unique<XModel>();
        int r = m->Load("m.x");
        // A failed load is not reported here. A caller either passes result or notices through the
        // frames it then asserts on.
        if (result) *result = r;
        return m;
    }
    std::vector<GpuCall> Draws() { return CallsOf(GpuCallKind::DrawIndexedPrimitive); }
};

TEST_F(XModelTest, TopLevelMeshGetsAFrameOfItsOwn) {
    WritePng("mjtx0201.png", 0xFFFFFFFF);
    WritePng("back.png", 0xFF00FF00);
    int r = 0;
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox())}, &r);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(m->frames.size(), 1u);
    const XFrame& f = *m->frames[0];
    EXPECT_EQ(f.name, "tile");
    EXPECT_EQ(f.parent, nullptr);
    ASSERT_EQ(f.meshes.size(), 1u);
    const XMeshContainer& c = *f.meshes[0];
    EXPECT_EQ(c.name, "tile");
    EXPECT_EQ(c.materialCount, 3u);
    // Textures are held by bare file name; the folder part of "folder\back.png" is dropped.
    EXPECT_EQ(c.textures, (std::vector<std::string>{"mjtx0201.png", "", "back.png"}));
    EXPECT_FLOAT_EQ(c.materials[1].ambient.r, 0.5f);  // ambient follows diffuse
    float box[6];
    EXPECT_EQ(m->GetBoundingBox(box), box);
    // The box holds the largest x, y, z first and then the smallest x, y, z.
    const float want[6] = {1.3f, 1, 1.8f, -1.3f, -1, -1.8f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], want[i]) << i;
    EXPECT_EQ(m->animated, 0);
    EXPECT_TRUE(m->animations.empty());
}

TEST_F(XModelTest, BoundingBoxCoversEveryVertexOfTheFirstMesh) {
    // A vertex that no face uses still belongs to the mesh, and so to its box; the drawn mesh
    // leaves it out.
    XMeshDesc d = TileBox();
    // The new corner moves the largest x from 1.3 to 4, the largest y from 1 to 5 and the smallest
    // z from -1.8 to -6. The other three bounds stay those of the tile.
    d.positions.push_back({4, 5, -6});
    // Keeps one texture coordinate for each position.
    d.uvs.push_back({0, 0});
    auto m = LoadObjects({XHeaderObject(), XMeshObject(d)});
    float box[6];
    m->GetBoundingBox(box);
    const float want[6] = {4, 5, 1.8f, -1.3f, -1, -6};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], want[i]) << i;
    ASSERT_EQ(m->frames.size(), 1u);
    EXPECT_EQ(m->frames[0]->meshes[0]->mesh->GetNumVertices(), 24u);
}

// Whatever the reason for the failure, the model must end up without frames, report a box of zeros
// and draw nothing, so a caller can go on using it.
TEST_F(XModelTest, FailedLoadsLeaveAnEmptyModel) {
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
    };
    const auto mesh = XMeshObject(TileBox());
    // A valid start for the handwritten cases. The first of them has three vertices and a face
    // using 0, 1 and 7, where 2 is the highest valid index; the other stops after two of its three
    // vertices.
    const std::string text = "xof 0303txt 0032\nHeader { 1; 0; 1; }\n";
    const Case cases[] = {
        {"no file", ""},
        {"not a .x file", "hello"},
        {"second object a frame", [&] {
             // A mesh follows as the third object, yet the load must fail, because it is the
             // second object that has to be a mesh.
             auto b = WriteXText({XHeaderObject(), XFrameObject("f", nullptr, {mesh}), mesh});
             return std::string(b.begin(), b.end());
         }()},
        {"one object only", [&] {
             // The mesh is written without a header before it, so the file has no second object.
             auto b = WriteXText({mesh});
             return std::string(b.begin(), b.end());
         }()},
        {"first mesh with bad indices", text + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }"},
        {"damaged text", text + "Mesh { 3; 0;0;0;, 1;0;0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before; otherwise the case without a file would read a
        // leftover.
        std::filesystem::remove("m.x");
        if (!c.file.empty()) WriteText("m.x", c.file);
        XModel m;
        EXPECT_EQ(m.Load("m.x"), kXModelFail);
        EXPECT_TRUE(m.frames.empty());
        float box[6];
        // The array starts uninitialised, so the zeros below show that all six values are written
        // even after a failed load.
        m.GetBoundingBox(box);
        for (float v : box) EXPECT_EQ(v, 0.0f);
        Dev()->ClearCalls();
        const float at[3] = {0, 1, 0};
        m.DrawWithShadow(at, nullptr);
        EXPECT_TRUE(Draws().empty());
    }
}

TEST_F(XModelTest, AMeshThatCannotBeBuiltKeepsNoContainer) {
    XMeshDesc broken;
    broken.name = "bad";
    broken.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 9 is out of range for three vertices, so this mesh parses but cannot be built.
    broken.faces = {{0, 1, 9}};
    const XWriteObject bad = XMeshObject(broken);
    // The first mesh is good, so the load goes on; the bad one then appears both at top level and
    // inside a frame, to cover both places.
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox()), bad, XFrameObject("holder", nullptr, {bad})});
    // The good mesh's frame and the holder frame; the failed top-level mesh made no frame.
    ASSERT_EQ(m->frames.size(), 2u);
    EXPECT_EQ(m->frames[0]->name, "tile");
    EXPECT_EQ(m->frames[1]->name, "holder");
    EXPECT_TRUE(m->frames[1]->meshes.empty());
}

TEST_F(XModelTest, AMeshWithoutMaterialListDrawsWhite) {
    XMeshDesc d = TileBox();
    d.materials.clear();
    auto m = LoadObjects({XHeaderObject(), XMeshObject(d)});
    ASSERT_EQ(m->frames.size(), 1u);
    // One default material stands in for the empty list, so all 12 triangles form a single subset
    // and go out in one draw below, not the three draws of a normal tile.
    ASSERT_EQ(m->frames[0]->meshes[0]->materialCount, 1u);
    Dev()->ClearCalls();
    const float at[3] = {0, 0, 0};
    m->Draw(at);
    auto mats = CallsOf(GpuCallKind::SetMaterial);
    ASSERT_EQ(mats.size(), 1u);
    EXPECT_EQ(mats[0].material.diffuse.r, 1.0f);
    EXPECT_EQ(mats[0].material.diffuse.a, 1.0f);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveCount, 12u);
}

TEST_F(XModelTest, AnimationsBindToTheirOwnFrameReference) {
    XMeshDesc d = TileBox();
    auto mesh = XMeshObject(d);
    // Two keys, at times 0 and 10. Both must reach the first of the two frames named "a" and leave
    // the second one untouched.
    const std::vector<XKeyDesc> positions = {{0, {1, 2, 3}}, {10, {4, 5, 6}}};
    auto m = LoadObjects({
        XHeaderObject(),
        mesh,
        XFrameObject("a", nullptr, {}),
        XFrameObject("a", nullptr, {}),
        XFrameObject("b", nullptr, {}),
        AnimationSet({
            Animation("a", {Keys(2, positions)}),
            // No frame reference: these keys bind nowhere, not to the frame before.
            Animation("", {Keys(0, {{0, {1, 0, 0, 0}}})}),
            Animation("nothing", {Keys(1, {{0, {2, 2, 2}}})}),
            Animation("b", {}),
            // A key with too few values is dropped; the count is kept as read.
            Animation("b", {Keys(1, {{0, {1, 1}}, {5, {3, 3, 3}}})}),
        }),
    });
    // Frame 0 belongs to the top-level mesh, 1 and 2 are the two named "a", and 3 is "b".
    ASSERT_EQ(m->frames.size(), 4u);
    EXPECT_EQ(m->animated, 1);
    // Once bound, the keys live in the frames; the model keeps only the flag that it is animated.
    EXPECT_TRUE(m->animations.empty());
    const XFrame& a = *m->frames[1];
    EXPECT_EQ(a.positionKeyCount, 2);
    ASSERT_EQ(a.positionKeys.size(), 2u);
    EXPECT_EQ(a.positionKeys[1].time, 10u);
    EXPECT_FLOAT_EQ(a.positionKeys[1].z, 6.0f);
    EXPECT_TRUE(a.rotationKeys.empty());
    EXPECT_TRUE(a.scaleKeys.empty());
    const XFrame& a2 = *m->frames[2];
    EXPECT_TRUE(a2.positionKeys.empty() && a2.rotationKeys.empty() && a2.scaleKeys.empty());
    const XFrame& b = *m->frames[3];
    // The key at time 0 has two values where a scale needs three, so the count says 2 while one
    // key is stored. Code that walks the keys must go by the vector's size, not by this count.
    EXPECT_EQ(b.scaleKeyCount, 2);
    ASSERT_EQ(b.scaleKeys.size(), 1u);
    EXPECT_EQ(b.scaleKeys[0].time, 5u);
    EXPECT_TRUE(m->frames[0]->positionKeys.empty());
}

TEST_F(XModelTest, KeysAreSampledAtBetweenAndPastKeys) {
    // The samplers need only the model's time and a frame, so nothing is loaded here.
    XModel m;
    XFrame f;
    f.positionKeys = {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 10, 20, 0}};
    struct Case {
        float t;
        Vec3 want;
    };
    // The last key is at 20, so the loop is 21 long. Time 20.5 lies halfway between (10, 20, 0)
    // and (0, 0, 0), giving (5, 10, 0), and 26 wraps to 5. A negative time holds the first key;
    // wrapping -3 to 18 would give (10, 16, 0) instead.
    const Case cases[] = {
        {0, {0, 0, 0}},    {5, {5, 0, 0}},    {10, {10, 0, 0}},   {15, {10, 10, 0}}, {20, {10, 20, 0}},
        // Past the last key the track blends back to the first over one time unit, then loops.
        {20.5f, {5, 10, 0}}, {21, {0, 0, 0}}, {26, {5, 0, 0}}, {-3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        m.animationTime = c.t;
        Matrix out;
        m.SamplePositionKeys(f, &out);
        ExpectMatrixNear(out, MatrixTranslation(c.want.x, c.want.y, c.want.z));
    }
    // A key at the largest time: the loop length is taken in double and never wraps to 0.
    f.positionKeys = {{0, 0, 0, 0}, {0xFFFFFFFFu, 4, 0, 0}};
    // This is 2 to the power 31, half of the last key's time, so x lies halfway between 0 and 4.
    m.animationTime = 2147483648.0f;
    Matrix out;
    m.SamplePositionKeys(f, &out);
    EXPECT_NEAR(out.m[3][0], 2.0f, 1e-3f);
    // One key holds its value throughout.
    f.scaleKeys = {{7, 2, 3, 4}};
    // Covers times before, on and after the only key at 7, including the blend back and later
    // loops.
    for (float t : {0.0f, 3.0f, 7.0f, 7.5f, 100.0f}) {
        m.animationTime = t;
        m.SampleScaleKeys(f, &out);
        ExpectMatrixNear(out, MatrixScaling(2, 3, 4));
    }
    // No keys: the identity.
    XFrame empty;
    // The matrix still holds the scaling from the loop above, so the sampler has to write the
    // identity itself.
    m.SampleRotationKeys(empty, &out);
    EXPECT_EQ(out, Matrix::Identity());
}

TEST_F(XModelTest, RotationKeysAreConjugatedAndNormalised) {
    XModel m;
    XFrame f;
    // A quaternion stores half the angle: a quarter turn of pi/2 uses the sine and cosine of pi/4.
    const float s = std::sin(kPi / 4), c = std::cos(kPi / 4);
    // Stored (x, y, z, w): the identity at 0, a quarter turn about y at 10.
    f.rotationKeys = {{0, 0, 0, 0, 1}, {10, 0, s, 0, c}};
    Matrix out;
    m.animationTime = 0;
    m.SampleRotationKeys(f, &out);
    ExpectMatrixNear(out, Matrix::Identity());
    m.animationTime = 5;
    m.SampleRotationKeys(f, &out);
    ExpectMatrixNear(out, MatrixRotationY(-kPi / 4));  // halfway, turned the other way
    m.animationTime = 10;
    m.SampleRotationKeys(f, &out);
    ExpectMatrixNear(out, MatrixRotationY(-kPi / 2));
    // A key of length 2 samples to the same pure rotation as its unit form.
    f.rotationKeys = {{0, 0, 0, 0, 2}};
    m.SampleRotationKeys(f, &out);
    ExpectMatrixNear(out, Matrix::Identity());
    f.rotationKeys = {{0, 0, 2 * s, 0, 2 * c}};
    // The key has length 2 and must be normalised, or the matrix would carry a scale as well as
    // the turn.
    m.animationTime = 0;
    m.SampleRotationKeys(f, &out);
    ExpectMatrixNear(out, MatrixRotationY(-kPi / 2));
}

TEST_F(XModelTest, AnimatedModelsDrawFromTheirKeys) {
    const Matrix moved = MatrixTranslation(100, 0, 0);
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox("box")),
                          XFrameObject("spin", &moved, {XMeshObject(TileBox("inner"))}),
                          AnimationSet({Animation("spin", {Keys(2, {{0, {0, 5, 0}}, {100, {0, 50, 0}}})})})});
    ASSERT_EQ(m->frames.size(), 2u);
    Dev()->ClearCalls();
    const float at[3] = {1, 0, 0};
    m->Draw(at);
    auto worlds = CallsOf(GpuCallKind::SetTransform);
    // One world transform for each of the two meshes, in frame order. The position (1, 0, 0) plus
    // the key (0, 5, 0) gives (1, 5, 0); the frame's own 100 along x must not show.
    ASSERT_EQ(worlds.size(), 2u);
    // The animated frame takes its first key (time 0); its FrameTransformMatrix is ignored.
    ExpectMatrixNear(worlds[1].matrix, MatrixTranslation(1, 5, 0));
    ExpectMatrixNear(worlds[0].matrix, MatrixTranslation(1, 0, 0));
}

TEST_F(XModelTest, FrameTranslationsStayUnlessARotationIsGiven) {
    const Matrix moved = MatrixTranslation(5, 0, 0);
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox("box")),
                          XFrameObject("outer", &moved, {XFrameObject("inner", &moved, {XMeshObject(TileBox("in"))})})});
    ASSERT_EQ(m->frames.size(), 3u);
    // A non-identity renderer matrix shows which calls use it: Draw ignores it, while
    // DrawWithMaterial with a rotation applies it last.
    renderer_->worldMatrix = MatrixTranslation(0, 0, -30);
    const float at[3] = {1, 2, 3};
    Dev()->ClearCalls();
    m->Draw(at);
    auto w = CallsOf(GpuCallKind::SetTransform);
    ASSERT_EQ(w.size(), 2u);
    // x is 5 + 5 + 1 = 11. A z of 3 rather than -27 shows that the renderer's matrix was left out.
    ExpectMatrixNear(w[1].matrix, MatrixTranslation(11, 2, 3));  // two frames of 5, no seat placement

    Dev()->ClearCalls();
    // Angles are in degrees, one per axis: 90 here is the pi/2 about y expected below.
    const float euler[3] = {0, 90, 0};
    m->DrawWithMaterial(nullptr, nullptr, nullptr, at, euler);
    w = CallsOf(GpuCallKind::SetTransform);
    ASSERT_GE(w.size(), 2u);
    // The hierarchy's translation is dropped, the yaw applied, then the position and the seat.
    const Matrix want = MatrixRotationY(kPi / 2) * MatrixTranslation(1, 2, 3) * MatrixTranslation(0, 0, -30);
    ExpectMatrixNear(w[0].matrix, want);
}

TEST_F(XModelTest, TileTextureIsReplacedAndMaterialsFollowAlphaAndColour) {
    WritePng("mjtx0201.png", 0xFFFFFFFF);
    WritePng("back.png", 0xFF00FF00);
    WritePng("face.png", 0xFFFF0000);
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox())});
    TextureManager* tm = TextureManager::GetInstance();
    TextureEntry* placeholder = tm->Get("mjtx0201.png");
    TextureEntry* face = tm->Get("face.png");
    TextureEntry* back = tm->Get("back.png");
    ASSERT_TRUE(placeholder && face && back);
    Config::GetInstance()->SetOption(kOptionShadows, 0);

    Dev()->ClearCalls();
    const float at[3] = {0, 1, 0};
    // Full alpha and no colour: each material must reach the device with its own diffuse alpha and
    // emissive colour, as the loop below compares.
    m->DrawWithMaterialAndTexture(placeholder, face, 100, nullptr, at, nullptr);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);  // face, body, back; no shadow with the option off
    EXPECT_EQ(draws[0].texture, face->pieces[0].texture.get());
    EXPECT_EQ(draws[1].texture, nullptr);
    EXPECT_EQ(draws[2].texture, back->pieces[0].texture.get());
    auto mats = CallsOf(GpuCallKind::SetMaterial);
    ASSERT_EQ(mats.size(), 3u);
    const auto& own = m->frames[0]->meshes[0]->materials;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mats[i].material.diffuse.a, own[i].diffuse.a);
        EXPECT_EQ(mats[i].material.emissive.r, own[i].emissive.r);
    }

    Dev()->ClearCalls();
    const float yellow[4] = {0.7f, 0.7f, 0.0f, 0.0f};
    m->DrawWithMaterialAndTexture(placeholder, face, 50, yellow, at, nullptr);
    mats = CallsOf(GpuCallKind::SetMaterial);
    ASSERT_EQ(mats.size(), 3u);
    // An alpha of 50 is a percentage and becomes 0.5 in all four colours. It also overrides the 0
    // that the yellow carries as its own alpha.
    EXPECT_FLOAT_EQ(mats[1].material.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(mats[1].material.emissive.r, 0.7f);
    EXPECT_FLOAT_EQ(mats[1].material.emissive.a, 0.5f);
    EXPECT_FLOAT_EQ(mats[1].material.ambient.a, 0.5f);
    EXPECT_FLOAT_EQ(mats[1].material.specular.a, 0.5f);

    // DrawWithMaterial replaces the whole emissive colour; Draw never substitutes textures.
    Dev()->ClearCalls();
    m->DrawWithMaterial(placeholder, face, yellow, at, nullptr);
    mats = CallsOf(GpuCallKind::SetMaterial);
    EXPECT_FLOAT_EQ(mats[0].material.emissive.a, 0.0f);
    EXPECT_EQ(Draws()[0].texture, face->pieces[0].texture.get());
    Dev()->ClearCalls();
    m->Draw(at);
    EXPECT_EQ(Draws()[0].texture, placeholder->pieces[0].texture.get());
}

TEST_F(XModelTest, TexturesAreFoundByNameWhenDrawn) {
    // The texture manager lets go of every texture (as before a device reset) while the model
    // lives on: its draw finds the texture again by name instead of using a freed one.
    WritePng("mjtx0201.png", 0xFFFFFFFF);
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox())});
    // Level 3 empties the cache, so the entry made for this model is gone while its PNG is still
    // on disk.
    TextureManager::GetInstance()->ReleaseLevel(3);
    EXPECT_TRUE(TextureManager::GetInstance()->Entries().empty());
    Dev()->ClearCalls();
    const float at[3] = {0, 1, 0};
    m->Draw(at);
    // Asked for after the draw, so it returns the entry the draw brought back; the recorded
    // texture must be that one.
    TextureEntry* again = TextureManager::GetInstance()->Get("mjtx0201.png");
    ASSERT_TRUE(again);
    ASSERT_FALSE(Draws().empty());
    EXPECT_EQ(Draws()[0].texture, again->pieces[0].texture.get());
}

TEST_F(XModelTest, ShadowIsFlattenedLiftedAndDrawnWithoutDepthWrites) {
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox())});
    const float above[3] = {2, 3, 4}, below[3] = {2, -0.5f, 4};
    struct Case {
        const char* what;
        bool option;
        const float* at;
        size_t draws;
    };
    const Case cases[] = {
        {"shadows off", false, above, 3},
        {"above the table", true, above, 4},  // one shadow draw for the three subsets
        {"below the table", true, below, 3},
    };
    // The tile has three subsets, so 3 draws mean no shadow and 4 mean one shadow pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config::GetInstance()->SetOption(kOptionShadows, c.option ? 1 : 0);
        Dev()->ClearCalls();
        m->DrawWithShadow(c.at, nullptr);
        EXPECT_EQ(Draws().size(), c.draws);
    }
    // The shadow pass of the last case above the table, call by call.
    Config::GetInstance()->SetOption(kOptionShadows, 1);
    Dev()->ClearCalls();
    m->DrawWithShadow(above, nullptr);
    // The loop replays the recorded state. A draw made while depth writes are off counts as a
    // shadow draw, and the last transform and material seen are kept, which relies on the shadow
    // pass coming after the model's own draws.
    bool depthWrites = true;
    int shadowDraws = 0;
    Matrix shadowWorld;
    Material shadowMaterial;
    for (const GpuCall& call : Dev()->Calls()) {
        if (call.kind == GpuCallKind::SetRenderState && call.a == kRsZWriteEnable) depthWrites = call.b != 0;
        if (call.kind == GpuCallKind::SetTransform) shadowWorld = call.matrix;
        if (call.kind == GpuCallKind::SetMaterial) shadowMaterial = call.material;
        if (call.kind == GpuCallKind::DrawIndexedPrimitive && !depthWrites) {
            ++shadowDraws;
            EXPECT_EQ(call.primitiveCount, 12u);  // every face of the box
        }
    }
    EXPECT_EQ(shadowDraws, 1);
    EXPECT_TRUE(depthWrites);  // restored afterwards
    EXPECT_EQ(Dev()->GetRenderState(kRsZWriteEnable), 1u);
    // Points at heights 1 and -1 must land on the same plane, shifted only by the position's x and
    // z: (1.3, 1, 1.8) goes to x 3.3 and z 5.8 at the lift height.
    for (Vec3 p : {Vec3{1.3f, 1, 1.8f}, Vec3{-1.3f, -1, 0}}) {
        Vec3 s = Vec3TransformCoord(p, shadowWorld);
        EXPECT_NEAR(s.y, XModel::kShadowLift, 1e-6f);
        EXPECT_NEAR(s.x, p.x + 2, 1e-5f);
        EXPECT_NEAR(s.z, p.z + 4, 1e-5f);
    }
    EXPECT_FLOAT_EQ(shadowMaterial.diffuse.a, 0.15f);
    EXPECT_FLOAT_EQ(shadowMaterial.ambient.a, 0.15f);
    EXPECT_FLOAT_EQ(shadowMaterial.specular.a, 0.15f);
    EXPECT_EQ(shadowMaterial.diffuse.r, 0.0f);
    EXPECT_EQ(shadowMaterial.emissive.a, 0.0f);
}

TEST_F(XModelTest, DieRotationTurnsTheModel) {
    auto m = LoadObjects({XHeaderObject(), XMeshObject(TileBox())});
    // With shadows on, the shadow pass would record a transform of its own, and the count of one
    // below would fail.
    Config::GetInstance()->SetOption(kOptionShadows, 0);
    const Matrix turn = MatrixRotationX(kPi / 2);
    const float at[3] = {20, 1, 20};
    Dev()->ClearCalls();
    m->DrawWithShadow(at, &turn);
    auto w = CallsOf(GpuCallKind::SetTransform);
    ASSERT_EQ(w.size(), 1u);
    // The turn comes first and the move second, so the model spins about its own origin; the other
    // order would swing its position around the x axis.
    ExpectMatrixNear(w[0].matrix, turn * MatrixTranslation(20, 1, 20));
}

}  // namespace
