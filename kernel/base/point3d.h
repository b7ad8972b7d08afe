// KAM_Point3d: a point or vector in space with its operators.
#pragma once

#include <concepts>
#include <type_traits>

#include "kernel/base/kernel_constants.h"

class KAM_String;

// A point, vector, direction, normal or derivative in space.
struct KAM_Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr KAM_Point3d() = default;
    constexpr KAM_Point3d(double px, double py, double pz) : x(px), y(py), z(pz) {}

    // Exact comparison; a NaN coordinate makes two points unequal.
    constexpr bool operator==(const KAM_Point3d& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const KAM_Point3d& o) const { return !(*this == o); }

    // Never refused: a signed index below 1 gives x and above 1 gives z; an unsigned index above 1 gives z.
    template <std::integral I>
    constexpr double operator[](I i) const {
        if constexpr (std::is_signed_v<I>)
            return i < 1 ? x : (i == 1 ? y : z);
        else
            return i == 0 ? x : (i == 1 ? y : z);
    }
    template <std::integral I>
    constexpr double& operator[](I i) {
        if constexpr (std::is_signed_v<I>)
            return i < 1 ? x : (i == 1 ? y : z);
        else
            return i == 0 ? x : (i == 1 ? y : z);
    }

    // True when no coordinate holds the unset value.
    constexpr bool IsSet() const { return KAM_IsSet(x) && KAM_IsSet(y) && KAM_IsSet(z); }

    constexpr double SquaredLength() const { return x * x + y * y + z * z; }
    // 0 for a zero vector or a NaN coordinate.
    double Length() const;
    // Scales to unit length in place and returns the previous length; a vector of length 0 is left
    // unchanged and gives 0.
    double UnitizeAndGetLength();
    KAM_Point3d& Normalize() {
        UnitizeAndGetLength();
        return *this;
    }

    constexpr KAM_Point3d& operator+=(const KAM_Point3d& o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    constexpr KAM_Point3d& operator-=(const KAM_Point3d& o) {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    constexpr KAM_Point3d& operator*=(double s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
};

constexpr KAM_Point3d operator+(const KAM_Point3d& a, const KAM_Point3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr KAM_Point3d operator-(const KAM_Point3d& a, const KAM_Point3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr KAM_Point3d operator-(const KAM_Point3d& a) { return {-a.x, -a.y, -a.z}; }
constexpr KAM_Point3d operator*(double s, const KAM_Point3d& a) { return {s * a.x, s * a.y, s * a.z}; }
constexpr KAM_Point3d operator*(const KAM_Point3d& a, double s) { return {s * a.x, s * a.y, s * a.z}; }

constexpr double DotProduct3d(const KAM_Point3d& a, const KAM_Point3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr KAM_Point3d CrossProduct3d(const KAM_Point3d& a, const KAM_Point3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Read-only process-wide points.
inline constexpr KAM_Point3d KAM_UNSET_POINT{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
inline constexpr KAM_Point3d KAM_WORLD_ORIGIN{0.0, 0.0, 0.0};

double Distance3d(const KAM_Point3d& a, const KAM_Point3d& b);
// Radians in [0, pi]; 0 when either vector has length 0.
double AngleBetween3d(const KAM_Point3d& a, const KAM_Point3d& b);
// The tolerance is an angle in radians; false when either vector has length 0.
bool AreOrthogonal3d(const KAM_Point3d& a, const KAM_Point3d& b, double angleTolerance);
// Anti-parallel vectors count as parallel; false when either vector has length 0.
bool AreParallel3d(const KAM_Point3d& a, const KAM_Point3d& b, double angleTolerance);
// a . (b x w)
double TripleProduct3d(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& w);
// Drops the coordinate of smallest magnitude and swaps the other two with one sign changed; not unitized.
KAM_Point3d PerpendicularVector3d(const KAM_Point3d& v);
// Appends "( x, y, z )" in the form of the geometry dumps: 0 below 1e-10, "%g" above 1e12, else "%f".
void AppendPoint3dText(const KAM_Point3d& point, KAM_String& text);
