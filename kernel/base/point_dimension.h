// Overloads and traits that let one template body serve the plane point KAM_Point2d and the space
// point KAM_Point3d.
#pragma once

#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"

class KAM_String;

namespace kam_point {

template <class Point>
inline constexpr int kDimension = 0;
template <>
inline constexpr int kDimension<KAM_Point2d> = 2;
template <>
inline constexpr int kDimension<KAM_Point3d> = 3;

constexpr double Dot(const KAM_Point2d& a, const KAM_Point2d& b) { return DotProduct2d(a, b); }
constexpr double Dot(const KAM_Point3d& a, const KAM_Point3d& b) { return DotProduct3d(a, b); }

inline double AngleBetween(const KAM_Point2d& a, const KAM_Point2d& b) { return AngleBetween2d(a, b); }
inline double AngleBetween(const KAM_Point3d& a, const KAM_Point3d& b) { return AngleBetween3d(a, b); }

inline void AppendText(const KAM_Point2d& p, KAM_String& text) { AppendPoint2dText(p, text); }
inline void AppendText(const KAM_Point3d& p, KAM_String& text) { AppendPoint3dText(p, text); }

}  // namespace kam_point
