// A binary .x model written token by token: a header, a top-level mesh, a frame hierarchy with
// its transform and a mesh, and an animation set whose keys name a frame.

#include "graphics/x_model.h"
#include "hand_bytes.h"
#include "model_fixture.h"

namespace {

class XModelBytesTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(CreateRenderer());
    }
};

// Mesh { DWORD nVertices; array Vector vertices; DWORD nFaces; array MeshFace faces; } as the
// binary form stores its values: an integer list, a float list, an integer list.
void Triangle(XBinaryTokens& x, const char* name, std::initializer_list<float> vertices) {
    x.Name("Mesh").Name(name).Open();
    x.Integers({3}).Floats(vertices).Integers({1, 3, 0, 1, 2});
    x.Close();
}

TEST_F(XModelBytesTest, FramesMeshesTransformAndKeys) {
    XBinaryTokens x;
    x.Name("Header").Open().Integers({1, 0, 1}).Close();
    Triangle(x, "top", {-1, -2, -3, 4, 0, 0, 0, 5, 6});
    x.Name("Frame").Name("root").Open();
    x.Name("FrameTransformMatrix").Open();
    x.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1});
    x.Close();
    x.Name("Frame").Name("child").Open();
    Triangle(x, "inner", {0, 0, 0, 1, 0, 0, 0, 1, 0});
    x.Close();
    x.Close();
    x.Name("AnimationSet").Name("set").Open();
    x.Name("Animation").Open();
    x.Open().Name("root").Close();  // a reference to the frame
    // Rotation keys (type 0) carry w, x, y, z; position keys (type 2) x, y, z.
    x.Name("AnimationKey").Open().Integers({0, 1, 0, 4}).Floats({0.6f, 0.0f, 0.8f, 0.0f}).Close();
    x.Name("AnimationKey").Open().Integers({2, 1, 5, 3}).Floats({1.5f, 2.5f, 3.5f}).Close();
    x.Close();
    x.Close();
    WriteFile("hand.x", x.Bytes());

    XModel m;
    ASSERT_EQ(m.Load("hand.x"), 1);
    // The box is that of the second top-level object, the mesh "top".
    float box[6];
    m.GetBoundingBox(box);
    const float want[6] = {4, 5, 6, -1, -2, -3};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(box[i], want[i]) << i;
    ASSERT_EQ(m.frames.size(), 3u);
    EXPECT_EQ(m.frames[0]->name, "top");
    EXPECT_EQ(m.frames[0]->parent, nullptr);
    ASSERT_EQ(m.frames[0]->meshes.size(), 1u);
    EXPECT_EQ(m.frames[0]->meshes[0]->mesh->GetNumFaces(), 1u);
    const XFrame& root = *m.frames[1];
    const XFrame& child = *m.frames[2];
    EXPECT_EQ(root.name, "root");
    EXPECT_EQ(child.name, "child");
    EXPECT_EQ(child.parent, &root);
    ASSERT_EQ(child.meshes.size(), 1u);
    EXPECT_EQ(child.meshes[0]->name, "inner");
    EXPECT_EQ(root.transformMatrix.m[3][0], 7.0f);
    EXPECT_EQ(root.transformMatrix.m[3][1], 8.0f);
    EXPECT_EQ(root.transformMatrix.m[3][2], 9.0f);
    EXPECT_EQ(m.animated, 1);
    ASSERT_EQ(root.rotationKeys.size(), 1u);
    EXPECT_EQ(root.rotationKeyCount, 1);
    EXPECT_FLOAT_EQ(root.rotationKeys[0].w, 0.6f);
    EXPECT_FLOAT_EQ(root.rotationKeys[0].x, 0.0f);
    EXPECT_FLOAT_EQ(root.rotationKeys[0].y, 0.8f);
    ASSERT_EQ(root.positionKeys.size(), 1u);
    EXPECT_EQ(root.positionKeys[0].time, 5u);
    EXPECT_FLOAT_EQ(root.positionKeys[0].x, 1.5f);
    EXPECT_FLOAT_EQ(root.positionKeys[0].y, 2.5f);
    EXPECT_FLOAT_EQ(root.positionKeys[0].z, 3.5f);
    EXPECT_TRUE(child.positionKeys.empty());
}

}  // namespace
