// The five models of the stand-in asset tree load through the model cache with the sizes the
// table scene is laid out for.

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <filesystem>

#include "graphics/model_cache.h"
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "resources/resource_archive.h"
#include "standin_tool.h"


namespace {

using namespace platform;

class StandinModels : public NullRendererTest {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/zorv_standin_models_XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
    void SetUp() override {
        platform::SetExecutableDir(dir_);
        ASSERT_TRUE(CreateRenderer());
    }
    void TearDown() override {
        ModelCache::DestroyInstance();
        NullRendererTest::TearDown();
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
    }
    static XModel* Model(const char* utf8) {
        ModelEntry* e = ModelCache::GetInstance()->GetModel(Utf8ToCp932(utf8).c_str());
        return e ? e->model.get() : nullptr;
    }
    static inline std::string dir_;
};

TEST_F(StandinModels, EveryModelLoadsWithItsTextures) {
    for (const char* name : {"雀牌.x", "点棒.x", "サイコロ.x", "table.x", "起家マーク.x"}) {
        SCOPED_TRACE(name);
        XModel* m = Model(name);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->frames.size(), 1u);
        ASSERT_EQ(m->frames[0]->meshes.size(), 1u);
        const XMeshContainer& c = *m->frames[0]->meshes[0];
        EXPECT_GE(c.materialCount, 1u);
        for (const std::string& t : c.textures) {
            if (!t.empty()) {
                EXPECT_TRUE(TextureManager::GetInstance()->Get(t.c_str())) << t;
            }
        }
    }
    EXPECT_EQ(Model("雀牌.x")->frames[0]->meshes[0]->textures[0], "mjtx0201.png");
    EXPECT_EQ(Model("点棒.x")->frames[0]->meshes[0]->textures[0], "mjtx0108.png");
    EXPECT_EQ(Model("起家マーク.x")->frames[0]->meshes[0]->textures[0], "mjtx0005.png");
    for (const char* face : {"mjtx0006.png", "mjtx0007.png", "mjtx0008.png"})
        EXPECT_TRUE(TextureManager::GetInstance()->Get(face)) << face;
}

// Tiles side by side (the dead wall, a face-down dora or ura row) show where one ends: the face,
// the sides and the back each have a rim unlike their fill, and the back's colour stands apart
// from the table's cloth.
TEST_F(StandinModels, TilesSideBySideShowTheirEdges) {
    const XMeshContainer& tile = *Model("雀牌.x")->frames[0]->meshes[0];
    ASSERT_EQ(tile.textures.size(), 3u);
    const auto texel = [](const std::string& name, int x, int y) {
        TextureEntry* e = TextureManager::GetInstance()->Get(name.c_str());
        EXPECT_NE(e, nullptr) << name;
        if (!e || e->pieces.empty()) return Color(0);
        const Texture& t = *e->pieces[0].texture;
        return t.Texel(static_cast<uint32_t>(x < 0 ? static_cast<int>(t.Width()) + x : x),
                       static_cast<uint32_t>(y < 0 ? static_cast<int>(t.Height()) + y : y));
    };
    const auto apart = [](Color a, Color b) {
        int most = 0;
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return most;
    };
    for (const std::string& name : tile.textures) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(name.empty());
        const Color fill = texel(name, 16, 16);
        for (const auto& [x, y] : {std::pair{0, 16}, {-1, 16}, {16, 0}, {16, -1}}) EXPECT_GE(apart(texel(name, x, y), fill), 0x30);
    }
    const Color back = texel(tile.textures[2], 16, 16);
    const ColorValue cloth = Model("table.x")->frames[0]->meshes[0]->materials[0].diffuse;
    const Color clothColour = static_cast<Color>(cloth.r * 255) << 16 | static_cast<Color>(cloth.g * 255) << 8 | static_cast<Color>(cloth.b * 255);
    EXPECT_GE(apart(back, clothColour), 0x60);
}

TEST_F(StandinModels, BoxesFitTheTableLayout) {
    float box[6];
    Model("雀牌.x")->GetBoundingBox(box);
    // W, thickness and D of a tile lying face up, centred on the origin: a sideways tile (3.8)
    // is wider than a tile is deep, and a standing tile at height Hz rests on the table.
    const float w = box[0] - box[3], d = box[2] - box[5];
    EXPECT_FLOAT_EQ(box[4], -box[1]);
    EXPECT_FLOAT_EQ(box[3], -box[0]);
    EXPECT_FLOAT_EQ(box[5], -box[2]);
    EXPECT_LT(d, 3.8f);
    EXPECT_GT(d, w);
    EXPECT_LT(2 * box[1], w);
    // A row of twelve discards from x -12.4 ends as far right of the centre line as it starts
    // left of it, and its last tile stays clear of the next seat's first row (its inner edge at
    // 17 - D / 2 along this seat's x).
    EXPECT_NEAR(-12.4f + 11 * w, 12.4f, 0.1f);
    EXPECT_LT(-12.4f + 11.5f * w, 17.0f - d / 2);
    Model("table.x")->GetBoundingBox(box);
    EXPECT_EQ(box[1], 0.0f);  // the table top is the plane y = 0
    EXPECT_GT(box[0], 38.0f + 2.5f);  // the dealer marker at (-38, -38) lies on it
    Model("サイコロ.x")->GetBoundingBox(box);
    EXPECT_FLOAT_EQ(box[0], -box[3]);
    EXPECT_FLOAT_EQ(box[0], box[1]);
    Model("起家マーク.x")->GetBoundingBox(box);
    EXPECT_FLOAT_EQ(box[4], -0.25f);  // drawn at height 0.25, it rests on the table
    // The stick, turned by (90, 90, 0), lies along x with its underside on the table.
    Model("点棒.x")->GetBoundingBox(box);
    const Matrix turn = MatrixRotationQuaternion(QuaternionRotationYawPitchRoll(1.5707964f, 1.5707964f, 0));
    const Vec3 lo = Vec3TransformCoord({box[3], box[4], box[5]}, turn), hi = Vec3TransformCoord({box[0], box[1], box[2]}, turn);
    EXPECT_NEAR(std::abs(hi.x - lo.x), 10.0f, 1e-4f);
    EXPECT_NEAR(std::min(lo.y, hi.y), 0.0f, 1e-4f);
}

TEST_F(StandinModels, DieFacesMatchTheFaceReading) {
    // The die's atlas has six distinct cells; the face up (+y) shows cell 1, opposite faces add to 7.
    XModel* die = Model("サイコロ.x");
    const Mesh& mesh = *die->frames[0]->meshes[0]->mesh;
    ASSERT_EQ(mesh.GetFVF(), kFvfXyz | kFvfNormal | kFvfTex1);
    const auto& v = mesh.Vertices();
    const uint32_t stride = mesh.GetNumBytesPerVertex();
    float u[6] = {}, w[6] = {};
    int n[6] = {};
    for (uint32_t i = 0; i < mesh.GetNumVertices(); ++i) {
        float f[8];
        std::memcpy(f, v.data() + static_cast<size_t>(i) * stride, sizeof f);
        const int axis = std::abs(f[3]) > 0.5f ? 2 : std::abs(f[4]) > 0.5f ? 0 : 4;  // +y, -y, +x, -x, +z, -z
        const int which = axis + ((f[3] + f[4] + f[5]) < 0 ? 1 : 0);
        u[which] += f[6];
        w[which] += f[7];
        ++n[which];
    }
    int cellOfNormal[6];
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(n[i], 4);
        // The cell under the middle of the face's texture rectangle.
        cellOfNormal[i] = static_cast<int>(u[i] / 4 * 3) + 3 * static_cast<int>(w[i] / 4 * 2);
    }
    const int want[6] = {0, 5, 3, 2, 1, 4};  // faces 1, 6, 4, 3, 2, 5 as cells 0-5
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cellOfNormal[i], want[i]) << i;
}

}  // namespace
