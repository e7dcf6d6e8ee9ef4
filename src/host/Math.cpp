/*
 * Does the rotation maths and the colour parsing behind the value types. AngleAxis builds single
 * turns, Euler combines three of them, and EulerAngles takes the result apart again with formulas
 * that hold only for Euler's order of factors. The rotation methods expect unit quaternions;
 * Normalized restores one after rounding or blending.
 */
#include "host/Math.h"

#include <cstdio>

namespace host {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about Up gives h = 45 degrees, so y and w are
    // both 0.7071.
    float h = degrees * Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 d) {
    Quat qx = AngleAxis(d.x, Vec3::Right());
    Quat qy = AngleAxis(d.y, Vec3::Up());
    Quat qz = AngleAxis(d.z, Vec3::Forward());
    return qy * qx * qz;
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.Cross(v) * 2.f;
    return v + t * w + u.Cross(t);
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    float sinX = 2.f * (w * x - y * z);
    // Rounding can push the value just past 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.f, 1.f);
    float ex, ey, ez;
    // Near a pitch of ±90 degrees yaw and roll turn about the same axis and cannot be told apart,
    // so roll becomes 0 and yaw takes the whole turn.
    if (std::fabs(sinX) > 0.99999f) {
        ex = std::copysign(90.f, sinX);
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z)) * Rad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * Rad2Deg;
        ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y)) * Rad2Deg;
        ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z)) * Rad2Deg;
    }
    auto tidy = [](float a) {
        float r = Repeat360(a);
        return (r > 359.9995f) ? 0.f : r;
    };
    return {tidy(ex), tidy(ey), tidy(ez)};
}

Quat Quat::Normalized() const {
    float l = std::sqrt(Dot(*this));
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
}

float Quat::Angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps acos within its
    // domain.
    float d = std::min(std::fabs(a.Dot(b)), 1.f);
    return d > 0.999999f ? 0.f : 2.f * std::acos(d) * Rad2Deg;
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float d = a.Dot(b);
    // Negating b keeps its rotation but makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) comes close to 0 and the division below would be
    // unstable, so a straight blend is used and brought back to unit length.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

bool Color::FromHex(const std::string& hex, Color& out) {
    std::string h = hex;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    // Alpha stays 255 when only six digits are given: "#FF8000" yields 1, 0.502, 0 and 1.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < h.size() / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = h[i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

} // namespace host
