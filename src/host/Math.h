// Small value types for positions, rotations and colours: Vec2, Vec3, Quat, Color.
// World y is up; rotations are unit quaternions; Euler angles are in degrees and
// applied in the order Z, then X, then Y (yaw last), so a yaw of +90° turns +z into +x.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace host {

constexpr float Pi = 3.14159265358979f;
constexpr float Deg2Rad = Pi / 180.f;
constexpr float Rad2Deg = 180.f / Pi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    // Compares exactly, component by component; vectors reached by different arithmetic may differ
    // in the last bits and count as unequal.
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // The order of the operands sets the sign: Up().Cross(Forward()) is Right(), and the reverse
    // is its negative.
    constexpr Vec3 Cross(Vec3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float Length() const { return std::sqrt(Dot(*this)); }
    Vec3 Normalized() const {
        float l = Length();
        // A vector no longer than 1e-6 has no usable direction and gives zero, which avoids a
        // division by zero; callers cannot count on a result of length 1.
        return l > 1e-6f ? *this / l : Vec3{};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    // t is not clamped: between 0 and 10, a t of 0.5 gives 5 and a t of 1.5 gives 15.
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};

struct Quat {
    // The default is the identity rotation, which Normalized also falls back on for a quaternion
    // of almost no length.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Euler angles in degrees, applied Z, then X, then Y.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    // The right factor acts first: for unit quaternions (a * b) * v equals a * (b * v), so
    // swapping the factors generally gives another rotation.
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const;
    // This is the conjugate. It undoes the rotation only for a unit quaternion, since nothing is
    // divided by the squared length.
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
    constexpr float Dot(Quat o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Angle in degrees between two rotations.
    static float Angle(Quat a, Quat b);
    // Follows the shorter arc between two unit quaternions; t is not clamped, so values outside 0
    // to 1 run past the ends.
    static Quat Slerp(Quat a, Quat b, float t);
    Quat Normalized() const;
    // q and -q turn a vector the same way but compare unequal here; Angle gives 0 for such a pair.
    constexpr bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled along with the rest: White() * 0.5f is a half-transparent grey, not only a
    // darker white.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    static constexpr Color Lerp(Color p, Color q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                p.a + (q.a - p.a) * t};
    }
    // From "#RRGGBB" or "#RRGGBBAA"; false when the text is not such a colour.
    static bool FromHex(const std::string& hex, Color& out);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline bool Approximately(float a, float b) {
    // The tolerance is 1e-6 for values up to 1 and grows with the larger value beyond that, to
    // 0.001 near 1000. The fixed floor lets 0 and 5e-7 match, which a purely relative test would
    // refuse.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// a mod 360 into [0, 360).
inline float Repeat360(float a) {
    // fmod keeps the sign of a, so -90 is still -90 here and becomes 270 on the next line.
    float r = std::fmod(a, 360.f);
    if (r < 0) r += 360.f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 as a float, which is outside
    // the range; this turns it into 0.
    if (r >= 360.f) r -= 360.f;
    return r;
}

} // namespace host
