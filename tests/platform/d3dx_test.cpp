#include "platform/d3dx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform;

constexpr float kPi = 3.14159265358979f;

void ExpectMatrixNear(const Matrix& a, const Matrix& b, float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "m[" << i << "][" << j << "]";
}

Matrix FromRows(std::initializer_list<float> v) {
    Matrix r;
    int k = 0;
    for (float f : v) {
        r.m[k / 4][k % 4] = f;
        ++k;
    }
    return r;
}

TEST(D3dxMath, LookAtLeftHanded) {
    // Eye above and behind the origin, looking at it: hand-computed axes x (1,0,0),
    // y (0, s, s), z (0, -s, s) with s = 1/sqrt(2); the eye sits 20s in front of the target.
    const float s = 1.0f / std::sqrt(2.0f);
    Matrix m = MatrixLookAtLH({0, 10, -10}, {0, 0, 0}, {0, 1, 0});
    ExpectMatrixNear(m, FromRows({1, 0, 0, 0,  //
                                  0, s, -s, 0,  //
                                  0, s, s, 0,   //
                                  0, 0, 20 * s, 1}));
    Vec3 eye = Vec3TransformCoord({0, 10, -10}, m);
    EXPECT_NEAR(Vec3Length(eye), 0.0f, 1e-5f);
}

TEST(D3dxMath, PerspectiveMapsNearAndFarToZeroAndOne) {
    Matrix p = MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3.0f, 1.0f, 400.0f);
    const float y = 2.4142136f, x = y * 0.75f;
    ExpectMatrixNear(p, FromRows({x, 0, 0, 0,  //
                                  0, y, 0, 0,  //
                                  0, 0, 400.0f / 399.0f, 1,  //
                                  0, 0, -400.0f / 399.0f, 0}));
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 400}, p).z, 1.0f, 1e-6f);
}

TEST(D3dxMath, QuaternionSlerpHalfway) {
    Quaternion a = QuaternionIdentity();
    Quaternion b = QuaternionRotationAxis({0, 0, 1}, kPi / 2);
    Quaternion h = QuaternionSlerp(a, b, 0.5f);
    EXPECT_NEAR(h.x, 0.0f, 1e-6f);
    EXPECT_NEAR(h.y, 0.0f, 1e-6f);
    EXPECT_NEAR(h.z, std::sin(kPi / 8), 1e-6f);
    EXPECT_NEAR(h.w, std::cos(kPi / 8), 1e-6f);
    // The shorter arc: the same rotation written with negated components interpolates the same way.
    Quaternion nb{-b.x, -b.y, -b.z, -b.w};
    Quaternion h2 = QuaternionSlerp(a, nb, 0.5f);
    EXPECT_NEAR(h2.z, h.z, 1e-6f);
    EXPECT_NEAR(h2.w, h.w, 1e-6f);
    Quaternion end = QuaternionSlerp(a, b, 1.0f);
    EXPECT_NEAR(end.z, b.z, 1e-6f);
}

TEST(D3dxMath, RotationsAgreeAcrossForms) {
    // Quaternion and matrix forms, composition order and the round trip through a matrix.
    ExpectMatrixNear(MatrixRotationQuaternion(QuaternionRotationAxis({1, 0, 0}, 0.7f)), MatrixRotationX(0.7f));
    ExpectMatrixNear(MatrixRotationAxis({0, 2, 0}, -1.1f), MatrixRotationY(-1.1f));
    Quaternion ypr = QuaternionRotationYawPitchRoll(0.3f, -0.4f, 1.2f);
    ExpectMatrixNear(MatrixRotationQuaternion(ypr), MatrixRotationYawPitchRoll(0.3f, -0.4f, 1.2f));
    Quaternion a = QuaternionRotationAxis({0, 1, 0}, 0.5f), b = QuaternionRotationAxis({1, 0, 0}, 0.9f);
    ExpectMatrixNear(MatrixRotationQuaternion(QuaternionMultiply(a, b)),
                     MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b));
    for (float angle : {0.2f, 2.0f, 3.1f}) {
        Matrix m = MatrixRotationYawPitchRoll(angle, 0.1f, -angle);
        ExpectMatrixNear(MatrixRotationQuaternion(QuaternionRotationMatrix(m)), m);
    }
    // A left-handed rotation about z by 90 degrees takes x to y.
    Vec3 v = Vec3TransformCoord({1, 0, 0}, MatrixRotationZ(kPi / 2));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
}

TEST(D3dxMath, ShadowMatrixFlattensOntoPlane) {
    // Directional light straight above onto y = 0: only y is dropped.
    Matrix m = MatrixShadow({0, 1, 0, 0}, {0, 1, 0, 0});
    Matrix expected = Matrix::Identity();
    expected.m[1][1] = 0;
    ExpectMatrixNear(m, expected);
    // Point light at (0,10,0): (5,5,0) lands where the ray from the light meets the floor, (10,0,0).
    Matrix p = MatrixShadow({0, 10, 0, 1}, {0, 2, 0, 0});  // the plane is normalised first
    ExpectMatrixNear(p, FromRows({10, 0, 0, 0,  //
                                  0, 0, 0, -1,  //
                                  0, 0, 10, 0,  //
                                  0, 0, 0, 10}));
    Vec3 s = Vec3TransformCoord({5, 5, 0}, p);
    EXPECT_NEAR(s.x, 10.0f, 1e-5f);
    EXPECT_NEAR(s.y, 0.0f, 1e-5f);
}

TEST(D3dxMath, InversePlaneAndProbe) {
    Matrix m = MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) * MatrixTranslation(3, -2, 7) * MatrixScaling(2, 2, 2);
    Matrix inv;
    float det = 0;
    ASSERT_TRUE(MatrixInverse(m, &inv, &det));
    EXPECT_NEAR(det, 8.0f, 1e-4f);
    ExpectMatrixNear(m * inv, Matrix::Identity());
    Matrix singular;  // all zero
    EXPECT_FALSE(MatrixInverse(singular, &inv));

    Plane pl = PlaneFromPoints({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
    EXPECT_NEAR(pl.b, 1.0f, 1e-6f);
    EXPECT_NEAR(pl.d, -1.0f, 1e-6f);
    EXPECT_NEAR(PlaneDotCoord(pl, {4, 3, 9}), 2.0f, 1e-6f);

    EXPECT_TRUE(BoxBoundProbe({-1, -1, -1}, {1, 1, 1}, {0, 0, -10}, {0, 0, 1}));
    EXPECT_FALSE(BoxBoundProbe({-1, -1, -1}, {1, 1, 1}, {0, 0, -10}, {0, 0, -1}));  // pointing away
    EXPECT_FALSE(BoxBoundProbe({-1, -1, -1}, {1, 1, 1}, {0, 3, -10}, {0, 0, 1}));
    EXPECT_TRUE(BoxBoundProbe({-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}));  // inside
}

}  // namespace
