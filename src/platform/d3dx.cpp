/*
 * Does the matrix, vector, quaternion and plane maths of a left-handed 3D pipeline, then builds
 * and draws indexed triangle meshes with it. Points are row vectors multiplied from the left, so
 * in a product the left matrix acts first, and translation sits in row 3. LoadMeshFromXof turns a
 * parsed mesh object into vertex bytes, 16-bit indices and one attribute per triangle, and hands
 * them to Mesh::Assign. The mesh keeps these arrays as its master copy, derives attribute ranges
 * from them and uploads them to device buffers on the first draw. Replacing the faces rebuilds the
 * ranges and drops the buffers.
 */
#include "platform/d3dx.h"

#include <algorithm>
#include <cmath>

namespace platform {

Matrix Matrix::Identity() {
    Matrix r;
    // Only the diagonal is written; the other cells rely on a default-constructed Matrix being
    // zero, as they do in the multiply-free builders below.
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixMultiply(a, b); }

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Length(const Vec3& v) { return std::sqrt(Vec3Dot(v, v)); }

Vec3 Vec3Normalize(const Vec3& v) {
    float len = Vec3Length(v);
    // A zero vector has no direction, so a default Vec3 is returned instead of dividing by zero.
    if (len == 0.0f) return {};
    return v * (1.0f / len);
}

// Row vector times matrix: component j of the result is v dotted with column j, so row 3 is added
// in proportion to v.w.
Vec4 Vec4Transform(const Vec4& v, const Matrix& m) {
    Vec4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

Vec4 Vec3Transform(const Vec3& v, const Matrix& m) { return Vec4Transform({v.x, v.y, v.z, 1.0f}, m); }

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
    Vec4 r = Vec3Transform(v, m);
    // The divide by w completes a perspective projection. With w = 0 there is no finite point, and
    // the undivided x, y, z are returned.
    if (r.w != 0.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

// Uses w = 0 so that the translation in row 3 drops out: a direction is rotated and scaled but not
// moved. The result is not renormalized.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
    Vec4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

Matrix MatrixIdentity() { return Matrix::Identity(); }

// Cell (i, j) is row i of a dotted with column j of b, which makes v * (a * b) equal to (v * a) *
// b. Scaling by 2 times a translation of 5 along x takes x = 1 to 7; the reverse order takes it to
// 12.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

namespace {

// Cofactor expansion in double precision; returns the adjugate and determinant.
double Adjugate(const Matrix& src, double adj[4][4]) {
    // The 16 cells are flattened row by row, so a[4] is row 1, column 0. Working in double limits
    // the cancellation between the large products that the cofactors subtract.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = src.m[i / 4][i % 4];
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    for (int i = 0; i < 16; ++i) adj[i / 4][i % 4] = inv[i];
    // The determinant is row 0 of the source times column 0 of the adjugate, which reuses
    // cofactors 0, 4, 8 and 12 instead of computing more.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

float MatrixDeterminant(const Matrix& m) {
    double adj[4][4];
    return static_cast<float>(Adjugate(m, adj));
}

// Divides the adjugate by the determinant. When it returns false, out keeps its old contents,
// while determinant, if given, has still been written.
bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant) {
    double adj[4][4];
    double det = Adjugate(m, adj);
    if (determinant) *determinant = static_cast<float>(det);
    // Only an exact zero, an infinity or a NaN is refused; a nearly singular matrix passes and
    // yields very large cells.
    if (det == 0.0 || !std::isfinite(det)) return false;
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(adj[i][j] / det);
    *out = r;
    return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r = Matrix::Identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    // Cell (3, 3) must be 1 to keep w unchanged, since this matrix does not start from the
    // identity.
    r.m[3][3] = 1.0f;
    return r;
}

// A positive angle turns +y towards +z: at a quarter turn row 1 becomes (0, 0, 1), the image of
// the y axis.
Matrix MatrixRotationX(float angle) {
    Matrix r = Matrix::Identity();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in row 0 here and in the
// lower row for the X and Z rotations.
Matrix MatrixRotationY(float angle) {
    Matrix r = Matrix::Identity();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationZ(float angle) {
    Matrix r = Matrix::Identity();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// The axis need not be unit length, as the quaternion builder normalizes it. A zero axis gives x =
// y = z = 0 and so the identity matrix.
Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
    return MatrixRotationQuaternion(QuaternionRotationAxis(axis, angle));
}

// Expects a unit quaternion; with another length the 1 - 2 * (...) terms no longer describe a pure
// rotation. The signs of the w terms follow the row-vector layout, so the result matches
// MatrixRotationX, Y and Z for the same axis and angle.
Matrix MatrixRotationQuaternion(const Quaternion& q) {
    Matrix r = Matrix::Identity();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0][0] = 1 - 2 * (yy + zz);
    r.m[0][1] = 2 * (xy + wz);
    r.m[0][2] = 2 * (xz - wy);
    r.m[1][0] = 2 * (xy - wz);
    r.m[1][1] = 1 - 2 * (xx + zz);
    r.m[1][2] = 2 * (yz + wx);
    r.m[2][0] = 2 * (xz + wy);
    r.m[2][1] = 2 * (yz - wx);
    r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    // The leftmost factor acts first: roll about z, then pitch about x, then yaw about y.
    // QuaternionRotationYawPitchRoll keeps the same order, and the two must be changed together.
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

// Builds the camera axes with z pointing from eye to at, and stores them as columns, which is the
// inverse of the camera's own rotation. The up vector only fixes the roll and need not be
// perpendicular to z, but if it is parallel to z, or eye equals at, a cross product or
// normalization gives zero axes.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    Vec3 z = Vec3Normalize(at - eye);
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    Vec3 y = Vec3Cross(z, x);
    Matrix r = Matrix::Identity();
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    // The inverse translation is the eye position measured along each camera axis and negated, so
    // that the eye itself maps to the origin.
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

// fovY is the full vertical angle in radians and aspect is width over height. A 90 degree angle
// gives yScale = 1, and with aspect 2 xScale is 0.5. zNear and zFar must differ.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    Matrix r;
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    // Copies view z into w for the later divide. Cell (3, 3) has to stay zero for this, so the
    // matrix does not start from the identity.
    r.m[2][3] = 1.0f;
    // Together with cell (2, 2) this maps zNear to depth 0 and zFar to depth 1. For 1 and 101 the
    // cells are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101, which divided by w = 101 is
    // 1.
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

// Maps a box centred on the view axis to -1..1 in x and y and 0..1 in z, leaving w at 1. With
// width 800, x = 400 lands on 1.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    Matrix r = Matrix::Identity();
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = -zNear / (zFar - zNear);
    return r;
}

// Flattens geometry onto the plane as seen from the light. A light with w = 0 is a direction and
// one with w = 1 is a position, for which the result needs the divide by w. For the plane y = 0
// and light (1, 1, 0, 0), dot is 1, and the point (3, 5, 2) moves by -5 times the light to (-2, 0,
// 2).
Matrix MatrixShadow(const Vec4& light, const Plane& plane) {
    Plane p = PlaneNormalize(plane);
    float pv[4] = {p.a, p.b, p.c, p.d};
    float lv[4] = {light.x, light.y, light.z, light.w};
    float dot = p.a * light.x + p.b * light.y + p.c * light.z + p.d * light.w;
    // v * M = dot * v - (v . P) * L: a point on the plane stays put, others slide along L onto it.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = (i == j ? dot : 0.0f) - pv[i] * lv[j];
    return r;
}

Quaternion QuaternionIdentity() { return {0, 0, 0, 1}; }

// Half the angle goes into the sine and cosine because a quaternion acts on a vector twice. A unit
// axis gives a unit result.
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle) {
    Vec3 n = Vec3Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    // Hamilton product b * a: rotating by a first, then by b.
    Quaternion r;
    r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
    r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
    r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
    r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
    return r;
}

Quaternion QuaternionNormalize(const Quaternion& q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion comes back as zero, not as the identity, so it still stands for no
    // rotation at all.
    if (len == 0.0f) return {0, 0, 0, 0};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Interpolates along the arc between two unit quaternions at constant angular speed: t = 0 gives
// a, and t = 1 gives b or its negation, which is the same rotation.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means that -b is nearer. Flipping
    // the sign of b's weight takes the shorter way round.
    if (cosom < 0.0f) {
        cosom = -cosom;
        sign = -1.0f;
    }
    float s0, s1;
    // For nearly equal inputs sinom approaches zero and the division would break down, so plain
    // linear weights take over. From w = 1 to w = -1, the flip gives cosom = 1, and the weights 1
    // - t and -t keep w at 1 throughout.
    if (1.0f - cosom > 1e-6f) {
        float omega = std::acos(std::min(cosom, 1.0f));
        float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    s1 *= sign;
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

// Expects a pure rotation in the upper 3x3 cells. Each branch takes the square root for a
// component that is known to be large and divides by it, because dividing by one near zero would
// magnify rounding errors.
Quaternion QuaternionRotationMatrix(const Matrix& m) {
    Quaternion q;
    float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0.0f) {
        // For a rotation, trace + 1 equals 4 * w * w, so s is 4 * w and the differences of
        // mirrored cells divided by s give x, y and z.
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[2][0] - m.m[0][2]) / s;
        q.z = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        // Half a turn about x has the diagonal 1, -1, -1 and trace -1, so it lands here: s =
        // sqrt(4) * 2 = 4, which gives x = 1 and w = 0.
        float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q.w = (m.m[1][2] - m.m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m.m[0][1] + m.m[1][0]) / s;
        q.z = (m.m[0][2] + m.m[2][0]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q.w = (m.m[2][0] - m.m[0][2]) / s;
        q.x = (m.m[0][1] + m.m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m.m[1][2] + m.m[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q.w = (m.m[0][1] - m.m[1][0]) / s;
        q.x = (m.m[0][2] + m.m[2][0]) / s;
        q.y = (m.m[1][2] + m.m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
    Quaternion r = QuaternionRotationAxis({0, 0, 1}, roll);
    // QuaternionMultiply applies its first argument first, so each later rotation goes in as the
    // second one.
    r = QuaternionMultiply(r, QuaternionRotationAxis({1, 0, 0}, pitch));
    return QuaternionMultiply(r, QuaternionRotationAxis({0, 1, 0}, yaw));
}

// d is chosen so that PlaneDotCoord of the given point is zero. The normal is used as it is,
// without normalizing.
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
    return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    // The order of the points decides which side the normal faces; swapping b and c turns it
    // round. Points on one line give a zero normal.
    Vec3 n = Vec3Normalize(Vec3Cross(b - a, c - a));
    return PlaneFromPointNormal(a, n);
}

Plane PlaneNormalize(const Plane& p) {
    float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len == 0.0f) return p;
    // d is scaled with the normal, so the plane stays where it was: (0, 2, 0, -6) becomes (0, 1,
    // 0, -3). PlaneDotCoord then returns a signed distance, here 2 for a point at y = 5.
    return {p.a / len, p.b / len, p.c / len, p.d / len};
}

float PlaneDotCoord(const Plane& p, const Vec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// Clips the ray against the pair of box planes on each axis and keeps the stretch of t inside all
// of them. The direction need not be normalized, as only the order of the t values matters. A ray
// starting inside the box counts as a hit.
bool BoxBoundProbe(const Vec3& boxMin, const Vec3& boxMax, const Vec3& origin, const Vec3& direction) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float hi[3] = {boxMax.x, boxMax.y, boxMax.z};
    // Starting tNear at 0 rejects boxes behind the origin, and the infinite tFar sets no limit on
    // the length of the ray.
    float tNear = 0.0f, tFar = INFINITY;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of planes never crosses them, so it hits only if it starts
        // between them. Dividing here could give 0 / 0, a NaN that the comparisons below would let
        // through.
        if (d[i] == 0.0f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        // A negative direction meets the high plane first, so the two are put back in entry and
        // exit order.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    return true;
}

}  // namespace platform

// ---- Meshes ----

#include <cstring>
#include <map>

#include "platform/gpu.h"
#include "platform/xfile.h"

namespace platform {

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

// The vertex bytes must already be in the layout fvf describes, as the stride is derived from it.
// Needs three indices per attribute.
void Mesh::Assign(uint32_t fvf, std::vector<uint8_t> vertices, std::vector<uint16_t> indices,
                  std::vector<uint32_t> attributes) {
    fvf_ = fvf;
    stride_ = FvfStride(fvf);
    vertices_ = std::move(vertices);
    ReplaceFaces(std::move(indices), std::move(attributes));
}

void Mesh::ReplaceFaces(std::vector<uint16_t> indices, std::vector<uint32_t> attributes) {
    indices_ = std::move(indices);
    attributes_ = std::move(attributes);
    // Dropping the device buffers makes the next draw upload again. This also covers changed
    // vertices: Assign and OptimizeInplace store them first and then come through here.
    vertexBuffer_.reset();
    indexBuffer_.reset();
    bufferDevice_ = nullptr;
    BuildAttributeTable();
}

// Makes one range per run of equal attributes in face order, not one per attribute: 0, 0, 1, 0
// gives three ranges, with attribute 0 in two of them. Sorting by attribute first leaves one range
// for each.
void Mesh::BuildAttributeTable() {
    ranges_.clear();
    for (uint32_t f = 0; f < attributes_.size(); ++f) {
        if (ranges_.empty() || ranges_.back().attribId != attributes_[f]) {
            MeshAttributeRange r;
            r.attribId = attributes_[f];
            r.faceStart = f;
            ranges_.push_back(r);
        }
        ++ranges_.back().faceCount;
    }
    for (MeshAttributeRange& r : ranges_) {
        // Every range holds at least one face, so these start values are always replaced. Both
        // ends are included: indices 4, 9 and 6 give vertexStart 4 and vertexCount 6.
        uint32_t lo = 0xFFFFFFFFu, hi = 0;
        for (uint32_t i = r.faceStart * 3; i < (r.faceStart + r.faceCount) * 3; ++i) {
            lo = std::min<uint32_t>(lo, indices_[i]);
            hi = std::max<uint32_t>(hi, indices_[i]);
        }
        r.vertexStart = lo;
        r.vertexCount = hi - lo + 1;
    }
}

void Mesh::OptimizeInplace(uint32_t flags) {
    const uint32_t faces = GetNumFaces();
    std::vector<uint32_t> order(faces);
    for (uint32_t f = 0; f < faces; ++f) order[f] = f;
    // A stable sort keeps faces of the same attribute in their former order, so their drawing
    // order within a subset does not change.
    if (flags & kMeshOptAttrSort)
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    std::vector<uint16_t> indices(indices_.size());
    std::vector<uint32_t> attributes(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        attributes[f] = attributes_[order[f]];
        for (int k = 0; k < 3; ++k) indices[f * 3 + k] = indices_[order[f] * 3 + k];
    }
    // Runs after the faces are reordered, so vertices are numbered by first use in the new order:
    // indices 7, 2, 7 become 0, 1, 0. Vertices that no index names are never copied and so
    // disappear.
    if (flags & kMeshOptCompact) {
        const uint32_t n = GetNumVertices();
        std::vector<int32_t> remap(n, -1);
        std::vector<uint8_t> vertices;
        uint32_t next = 0;
        for (uint16_t& i : indices) {
            if (remap[i] < 0) {
                remap[i] = static_cast<int32_t>(next++);
                vertices.insert(vertices.end(), vertices_.begin() + static_cast<size_t>(i) * stride_,
                                vertices_.begin() + static_cast<size_t>(i + 1) * stride_);
            }
            i = static_cast<uint16_t>(remap[i]);
        }
        vertices_ = std::move(vertices);
    }
    ReplaceFaces(std::move(indices), std::move(attributes));
}

// Uploads the arrays if there are no buffers yet or they belong to another device, then binds
// them. On failure both buffers are dropped, so the next draw tries again.
bool Mesh::BindBuffers(Device* device) {
    if (!vertexBuffer_ || !indexBuffer_ || bufferDevice_ != device) {
        vertexBuffer_ = device->CreateVertexBuffer(static_cast<uint32_t>(vertices_.size()), fvf_);
        indexBuffer_ = device->CreateIndexBuffer(static_cast<uint32_t>(indices_.size()));
        void* v = nullptr;
        uint16_t* ix = nullptr;
        if (!vertexBuffer_ || !indexBuffer_ || !vertexBuffer_->Lock(&v) || !indexBuffer_->Lock(&ix)) {
            vertexBuffer_.reset();
            indexBuffer_.reset();
            return false;
        }
        std::memcpy(v, vertices_.data(), vertices_.size());
        vertexBuffer_->Unlock();
        // The index buffer was created with a number of indices, but the copy is measured in
        // bytes.
        std::memcpy(ix, indices_.data(), indices_.size() * sizeof(uint16_t));
        indexBuffer_->Unlock();
        bufferDevice_ = device;
    }
    device->SetVertexShader(fvf_);
    device->SetStreamSource(0, vertexBuffer_.get(), stride_);
    device->SetIndices(indexBuffer_.get(), 0);
    return true;
}

// One attribute may own several ranges, so the whole table is searched. An attribute that no face
// uses draws nothing, creates no buffers and still returns kMeshOk.
int32_t Mesh::DrawSubset(Device* device, uint32_t attribId) {
    if (!device) return kMeshInvalidCall;
    bool bound = false;
    for (const MeshAttributeRange& r : ranges_) {
        if (r.attribId != attribId || r.faceCount == 0) continue;
        if (!bound && !(bound = BindBuffers(device))) return kMeshInvalidCall;
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, r.vertexStart, r.vertexCount, r.faceStart * 3,
                                     r.faceCount);
    }
    return kMeshOk;
}

// Draws the faces whose attribute is below attribEnd in as few calls as their order allows, under
// whatever render state the caller has set. For ranges 0, 1, 5, 2 and attribEnd 3 it makes two
// draws: 0 with 1, then 2. An attribute-sorted mesh needs only one.
int32_t Mesh::DrawSubsetsBelow(Device* device, uint32_t attribEnd) {
    if (!device) return kMeshInvalidCall;
    bool bound = false;
    for (size_t i = 0; i < ranges_.size();) {
        if (ranges_[i].attribId >= attribEnd) {
            ++i;
            continue;
        }
        // A run of ranges that follow each other in face order becomes one draw.
        uint32_t faceStart = ranges_[i].faceStart, faceEnd = faceStart + ranges_[i].faceCount;
        // The merged draw must name a vertex span that covers the spans of all its ranges, so lo
        // and hi widen as ranges join.
        uint32_t lo = ranges_[i].vertexStart, hi = lo + ranges_[i].vertexCount;
        size_t j = i + 1;
        for (; j < ranges_.size() && ranges_[j].attribId < attribEnd && ranges_[j].faceStart == faceEnd; ++j) {
            faceEnd += ranges_[j].faceCount;
            lo = std::min(lo, ranges_[j].vertexStart);
            hi = std::max(hi, ranges_[j].vertexStart + ranges_[j].vertexCount);
        }
        if (!bound && !(bound = BindBuffers(device))) return kMeshInvalidCall;
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, lo, hi - lo, faceStart * 3, faceEnd - faceStart);
        i = j;
    }
    return kMeshOk;
}

namespace {

bool SameGuid(const XObject& o, const XGuid& g) { return o.templateGuid == g; }

// Per-face index lists as a MeshFace array gives them; false when the data runs short.
bool ReadFaces(XValueReader& r, uint32_t count, std::vector<std::vector<uint32_t>>* faces) {
    faces->clear();
    // Each face takes at least one value for its own corner count, so a larger count cannot be
    // met. Checking first keeps a damaged file from causing a huge allocation.
    if (count > r.Remaining()) return false;
    faces->resize(count);
    for (auto& face : *faces) {
        uint32_t n = 0;
        if (!r.Dword(&n) || n > r.Remaining()) return false;
        face.resize(n);
        for (uint32_t& i : face)
            if (!r.Dword(&i)) return false;
    }
    return true;
}

// Reads the colours and power in the order the file stores them, and writes out only if all were
// present. The first texture name among the children is used.
bool ReadMaterial(const XFile& file, const XObject& m, MeshMaterialData* out) {
    XValueReader r(m);
    MeshMaterialData d;
    bool ok = true;
    for (float& c : d.diffuse) ok &= r.Float(&c);
    ok &= r.Float(&d.power);
    for (float& c : d.specular) ok &= r.Float(&c);
    for (float& c : d.emissive) ok &= r.Float(&c);
    if (!ok) return false;
    for (const XChild& c : m.children) {
        const XObject* t = file.Resolve(c);
        if (t && SameGuid(*t, kXGuidTextureFilename)) {
            XValueReader tr(*t);
            tr.String(&d.textureFilename);
            break;
        }
    }
    *out = std::move(d);
    return true;
}

}  // namespace

// Works in stages: positions and faces, optional normals, texture coordinates and materials, then
// the merging of corners into vertices and the split into triangles. The mesh is emptied on entry
// and set only on success.
int32_t LoadMeshFromXof(const XFile& file, const XObject& meshObject, std::unique_ptr<Mesh>* mesh,
                        std::vector<MeshMaterialData>* materials) {
    mesh->reset();
    materials->clear();
    if (!SameGuid(meshObject, kXGuidMesh)) return kMeshInvalidData;
    XValueReader r(meshObject);
    uint32_t nVertices = 0, nFaces = 0;
    // The product is taken in 64 bits because 0x55555556 * 3 would wrap to 2 in 32 bits and pass
    // the check.
    if (!r.Dword(&nVertices) || static_cast<uint64_t>(nVertices) * 3 > r.Remaining()) return kMeshInvalidData;
    std::vector<Vec3> positions(nVertices);
    for (Vec3& p : positions)
        if (!r.Float(&p.x) || !r.Float(&p.y) || !r.Float(&p.z)) return kMeshInvalidData;
    std::vector<std::vector<uint32_t>> faces;
    if (!r.Dword(&nFaces) || !ReadFaces(r, nFaces, &faces)) return kMeshInvalidData;
    // Later steps index positions and uvs with these values without testing them again.
    for (const auto& face : faces)
        for (uint32_t i : face)
            if (i >= nVertices) return kMeshInvalidData;

    const XObject* normalsObject = nullptr;
    const XObject* uvObject = nullptr;
    const XObject* materialList = nullptr;
    for (const XChild& c : meshObject.children) {
        const XObject* o = file.Resolve(c);
        if (!o) continue;
        // The first child of each kind is used and later ones are ignored. References that do not
        // resolve are skipped.
        if (!normalsObject && SameGuid(*o, kXGuidMeshNormals)) normalsObject = o;
        if (!uvObject && SameGuid(*o, kXGuidMeshTextureCoords)) uvObject = o;
        if (!materialList && SameGuid(*o, kXGuidMeshMaterialList)) materialList = o;
    }

    std::vector<Vec3> normals;
    std::vector<std::vector<uint32_t>> faceNormals;
    if (normalsObject) {
        XValueReader nr(*normalsObject);
        uint32_t n = 0, nf = 0;
        if (!nr.Dword(&n) || static_cast<uint64_t>(n) * 3 > nr.Remaining()) return kMeshInvalidData;
        normals.resize(n);
        for (Vec3& v : normals)
            if (!nr.Float(&v.x) || !nr.Float(&v.y) || !nr.Float(&v.z)) return kMeshInvalidData;
        if (!nr.Dword(&nf) || nf != nFaces || !ReadFaces(nr, nf, &faceNormals)) return kMeshInvalidData;
        for (uint32_t f = 0; f < nFaces; ++f) {
            // The triangle loop uses one corner number for both lists, so each face needs as many
            // normal indices as position indices.
            if (faceNormals[f].size() != faces[f].size()) return kMeshInvalidData;
            for (uint32_t i : faceNormals[f])
                if (i >= n) return kMeshInvalidData;
        }
    }

    std::vector<Vec2> uvs;
    if (uvObject) {
        XValueReader ur(*uvObject);
        uint32_t n = 0;
        // Coordinates belong to positions, not corners, so there must be one for each position;
        // surplus ones are left unread.
        if (!ur.Dword(&n) || n < nVertices || static_cast<uint64_t>(n) * 2 > ur.Remaining()) return kMeshInvalidData;
        uvs.resize(nVertices);
        for (Vec2& v : uvs)
            if (!ur.Float(&v.x) || !ur.Float(&v.y)) return kMeshInvalidData;
    }

    std::vector<uint32_t> faceMaterial(nFaces, 0);
    if (materialList) {
        XValueReader mr(*materialList);
        uint32_t nMaterials = 0, nIndexes = 0;
        if (!mr.Dword(&nMaterials) || !mr.Dword(&nIndexes) || nIndexes > mr.Remaining() || nIndexes > nFaces)
            return kMeshInvalidData;
        for (uint32_t f = 0; f < nIndexes; ++f)
            if (!mr.Dword(&faceMaterial[f]) || faceMaterial[f] >= nMaterials) return kMeshInvalidData;
        // Faces past the list take the last index given.
        for (uint32_t f = nIndexes; f < nFaces && nIndexes > 0; ++f) faceMaterial[f] = faceMaterial[nIndexes - 1];
        // The order of the material children gives the indices that faceMaterial refers to, so the
        // number found has to match the declared one.
        for (const XChild& c : materialList->children) {
            if (materials->size() == nMaterials) break;
            const XObject* o = file.Resolve(c);
            if (!o || !SameGuid(*o, kXGuidMaterial)) continue;
            MeshMaterialData d;
            if (!ReadMaterial(file, *o, &d)) return kMeshInvalidData;
            materials->push_back(std::move(d));
        }
        if (materials->size() != nMaterials) {
            materials->clear();
            return kMeshInvalidData;
        }
    }
    // Without materials one default entry is added and every face points at it, so each attribute
    // is a valid index into the list.
    if (materials->empty()) {
        materials->push_back(MeshMaterialData{});
        std::fill(faceMaterial.begin(), faceMaterial.end(), 0);
    }

    const bool hasNormals = normalsObject != nullptr, hasUvs = uvObject != nullptr;
    const uint32_t fvf = kFvfXyz | (hasNormals ? kFvfNormal : 0) | (hasUvs ? kFvfTex1 : 0);
    const uint32_t stride = FvfStride(fvf);
    // One vertex per distinct (position, normal) corner.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> corners;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> attributes;
    std::vector<bool> positionUsed(nVertices, false);
    // n is kNoNormal for a position that no face uses.
    constexpr uint32_t kNoNormal = 0xFFFFFFFFu;
    auto vertexOf = [&](uint32_t p, uint32_t n, uint32_t* out) {
        // The map size is read before the insertion, so a new corner gets the next free number,
        // which is also its position in the vertex bytes.
        auto [it, fresh] = corners.emplace(std::make_pair(p, n), static_cast<uint32_t>(corners.size()));
        if (fresh) {
            // The refused corner is already in the map without any vertex bytes, so callers must
            // give up the load after a false return.
            if (it->second >= kMaxMeshVertices) return false;
            positionUsed[p] = true;
            // Position, normal and texture coordinates take at most 3 + 3 + 2 floats. They are
            // packed without gaps in the order fvf implies, and only stride bytes are copied.
            float v[8];
            int k = 0;
            v[k++] = positions[p].x;
            v[k++] = positions[p].y;
            v[k++] = positions[p].z;
            if (hasNormals) {
                const Vec3 normal = n == kNoNormal ? Vec3{} : normals[n];
                v[k++] = normal.x;
                v[k++] = normal.y;
                v[k++] = normal.z;
            }
            if (hasUvs) {
                v[k++] = uvs[p].x;
                v[k++] = uvs[p].y;
            }
            const uint8_t* b = reinterpret_cast<const uint8_t*>(v);
            vertices.insert(vertices.end(), b, b + stride);
        }
        *out = it->second;
        return true;
    };
    for (uint32_t f = 0; f < nFaces; ++f) {
        const auto& face = faces[f];
        // Splits a polygon into a fan around corner 0: a quad gives (0, 1, 2) and (0, 2, 3). Faces
        // with fewer than three corners give no triangle.
        for (size_t k = 1; k + 1 < face.size(); ++k) {
            const size_t corner[3] = {0, k, k + 1};
            for (size_t c : corner) {
                uint32_t v = 0;
                // Without normals every corner passes 0, so corners that share a position merge
                // into one vertex. The 16-bit cast below depends on the limit that vertexOf
                // enforces.
                if (!vertexOf(face[c], hasNormals ? faceNormals[f][c] : 0, &v)) {
                    materials->clear();
                    return kMeshOutOfMemory;
                }
                indices.push_back(static_cast<uint16_t>(v));
            }
            attributes.push_back(faceMaterial[f]);
        }
    }
    // Positions that no face uses stay in the mesh (they count towards its bounding box); the
    // compact step of OptimizeInplace drops them.
    for (uint32_t p = 0; p < nVertices; ++p) {
        uint32_t v = 0;
        if (!positionUsed[p] && !vertexOf(p, kNoNormal, &v)) {
            materials->clear();
            return kMeshOutOfMemory;
        }
    }
    auto m = std::make_unique<Mesh>();
    m->Assign(fvf, std::move(vertices), std::move(indices), std::move(attributes));
    *mesh = std::move(m);
    return kMeshOk;
}

// Expects the position as the first three floats of each vertex. Bad arguments return false with
// both corners set to zero.
bool ComputeBoundingBox(const uint8_t* vertices, uint32_t count, uint32_t stride, Vec3* boxMin, Vec3* boxMax) {
    *boxMin = {};
    *boxMax = {};
    if (!vertices || count == 0 || stride < 12) return false;
    for (uint32_t i = 0; i < count; ++i) {
        Vec3 p;
        // Copying the bytes avoids reading floats through a pointer that may not be aligned for
        // them.
        std::memcpy(&p, vertices + static_cast<size_t>(i) * stride, sizeof p);
        // The first vertex seeds both corners; starting from zero would pull the origin into every
        // box.
        if (i == 0) {
            *boxMin = *boxMax = p;
            continue;
        }
        boxMin->x = std::min(boxMin->x, p.x);
        boxMin->y = std::min(boxMin->y, p.y);
        boxMin->z = std::min(boxMin->z, p.z);
        boxMax->x = std::max(boxMax->x, p.x);
        boxMax->y = std::max(boxMax->y, p.y);
        boxMax->z = std::max(boxMax->z, p.z);
    }
    return true;
}

}  // namespace platform
