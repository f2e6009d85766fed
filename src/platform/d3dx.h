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
