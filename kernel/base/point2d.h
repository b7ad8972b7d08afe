// KAM_Point2d: a point or vector of the parameter plane with its operators.
#pragma once

#include <concepts>
#include <type_traits>

#include "kernel/base/kernel_constants.h"

class KAM_String;

// A point or vector in a parameter plane (x = u, y = v).
struct KAM_Point2d {
    double x = 0.0;
    double y = 0.0;

    constexpr KAM_Point2d() = default;
    constexpr KAM_Point2d(double px, double py) : x(px), y(py) {}

    constexpr bool operator==(const KAM_Point2d& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const KAM_Point2d& o) const { return !(*this == o); }

    // Never refused: index 0 (and a negative one) gives x, every other index y.
    template <std::integral I>
    constexpr double operator[](I i) const {
        if constexpr (std::is_signed_v<I>)
            return i < 1 ? x : y;
        else
            return i == 0 ? x : y;
    }
    template <std::integral I>
    constexpr double& operator[](I i) {
        if constexpr (std::is_signed_v<I>)
            return i < 1 ? x : y;
        else
            return i == 0 ? x : y;
    }

    constexpr bool IsSet() const { return KAM_IsSet(x) && KAM_IsSet(y); }

    constexpr double SquaredLength() const { return x * x + y * y; }
    // 0 for a zero vector or a NaN coordinate.
    double Length() const;
    // As KAM_Point3d::UnitizeAndGetLength.
    double UnitizeAndGetLength();
    KAM_Point2d& Normalize() {
        UnitizeAndGetLength();
        return *this;
    }

    constexpr KAM_Point2d& operator+=(const KAM_Point2d& o) {
        x += o.x, y += o.y;
        return *this;
    }
    constexpr KAM_Point2d& operator-=(const KAM_Point2d& o) {
        x -= o.x, y -= o.y;
        return *this;
    }
    constexpr KAM_Point2d& operator*=(double s) {
        x *= s, y *= s;
        return *this;
    }
};

constexpr KAM_Point2d operator+(const KAM_Point2d& a, const KAM_Point2d& b) { return {a.x + b.x, a.y + b.y}; }
constexpr KAM_Point2d operator-(const KAM_Point2d& a, const KAM_Point2d& b) { return {a.x - b.x, a.y - b.y}; }
constexpr KAM_Point2d operator-(const KAM_Point2d& a) { return {-a.x, -a.y}; }
constexpr KAM_Point2d operator*(double s, const KAM_Point2d& a) { return {s * a.x, s * a.y}; }
constexpr KAM_Point2d operator*(const KAM_Point2d& a, double s) { return {s * a.x, s * a.y}; }

constexpr double DotProduct2d(const KAM_Point2d& a, const KAM_Point2d& b) { return a.x * b.x + a.y * b.y; }
// a.x b.y - a.y b.x: positive when b lies counter-clockwise of a.
constexpr double CrossProduct2d(const KAM_Point2d& a, const KAM_Point2d& b) { return a.x * b.y - a.y * b.x; }

double Distance2d(const KAM_Point2d& a, const KAM_Point2d& b);
// Radians in [0, pi]; 0 when either vector has length 0.
double AngleBetween2d(const KAM_Point2d& a, const KAM_Point2d& b);
// Anti-parallel vectors count as parallel; false when either vector has length 0.
bool AreParallel2d(const KAM_Point2d& a, const KAM_Point2d& b, double angleTolerance);
// asin of the normalised cross product, in [-pi/2, pi/2]; 0 when either vector has length 0.
double SignedAngle2d(const KAM_Point2d& a, const KAM_Point2d& b);
// Appends "( x, y )" in the form of the geometry dumps.
void AppendPoint2dText(const KAM_Point2d& point, KAM_String& text);
