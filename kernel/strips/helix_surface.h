// KAM_HelixSurface: the exact surface of a profile turning about an axis while rising along it.
#pragma once

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/line.h"
#include "kernel/base/surface.h"

struct KAM_Xform;

// The exact surface swept by a profile curve that turns about an axis while rising along it: every
// profile point moves on a helix with the same rise per radian. The point at angle parameter s and
// profile parameter t is X(theta) C(t), X(theta) the rotation by theta about the axis (right-handed
// about its direction n) followed by the shift theta * lift * n, and theta the angle onto which the
// angle domain maps linearly (theta = s when domain and angles are equal). Not transposed, u is the
// angle direction and v the profile's. The profile is shared with every copy, so edits of the
// profile direction are seen by all of them. Not serialisable.
class KAM_HelixSurface : public KAM_Surface {
    KAM_DECLARE_KIND(KAM_HelixSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Axes of IsEqual may differ by 0.1 degree.
    static constexpr double kAxisAngleTolerance = KAM_ANGLE_TOLERANCE;
    // Orders evaluated without touching the heap.
    static constexpr int kStackOrder = 8;

    // No profile, the z axis through the origin, angles and domain unset.
    KAM_HelixSurface() = default;
    // Shares the profile and keeps the axis as given; the angle domain is [a0, a1], or [-a0, -a1]
    // for decreasing angles, so that it always increases.
    KAM_HelixSurface(const KAM_Curve3d_ptr& profile, const KAM_Line& axis, double lift, double a0, double a1);
    // Shares the other's profile.
    KAM_HelixSurface(const KAM_HelixSurface& other);
    KAM_HelixSurface& operator=(const KAM_HelixSurface& other);
    ~KAM_HelixSurface() override = default;

    // A valid profile, a unit axis direction, a set lift, set and different ends of the angles and
    // of the angle domain.
    bool IsValid() const override;
    // A copy sharing the profile.
    KAM_Geometry_ptr Duplicate() const override;
    // A box that holds the surface: the boxes of the full circles of the profile box's corners,
    // spread over the rise of the whole angle range. Not tight.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // The shared profile and the axis; lift, angles and domain stay.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Angle direction: closed only without lift, for one full turn within the tolerance.
    bool IsClosed(int direction, double tolerance) const override;
    bool IsPeriodic(int direction) const override;
    KAM_Interval Domain(int direction) const override;
    [[nodiscard]] bool SetDomain(int direction, const KAM_Interval& domain) override;
    // Partials of any order; a parameter within 2^-23 outside a domain evaluates at its end. The
    // side of the angle direction is not used: the sweep is smooth in it.
    [[nodiscard]] bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const override;
    bool Reverse(int direction) override;
    [[nodiscard]] bool Trim(int direction, const KAM_Interval& domain, double tolerance) override;
    bool Transpose() override;
    // Angle direction fixed: the profile moved by that screw motion. Profile direction fixed: the
    // circle of that profile point, only without lift and off the axis.
    bool IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const override;

    // Lift, angles and domain within the tolerance, the same flag, axes within 0.1 degree and each
    // origin within the tolerance of the other axis, and NURBS profiles whose engines are equal within
    // it; other profile kinds compare false.
    bool IsEqual(const KAM_HelixSurface& other, double tolerance) const;
    bool IsSameSurface(const KAM_HelixSurface& other, double tolerance) const { return IsEqual(other, tolerance); }
    bool IsSameSurface(const KAM_Surface& other, double tolerance) const override;
    // The profile along the profile direction; the screw motion is smooth in the angle.
    const KAM_Curve3d* CarrierCurve(int direction) const override;
    // Makes the parameter speed of the profile direction continuous across its kinks; the lists,
    // when both are given, receive the kink parameters before and after. The angle direction has no
    // kinks and reports its domain ends.
    [[nodiscard]] bool MatchSpeedAtKinks(int direction, KAM_Array<double>* oldParameters,
                                         KAM_Array<double>* newParameters);
    bool SpeedRatiosAtKinks(int direction, KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters) {
        return MatchSpeedAtKinks(direction, oldParameters, newParameters);
    }

    // The direction numbers of the angle and of the profile.
    int AngleDirection() const { return m_transposed ? 1 : 0; }
    int ProfileDirection() const { return m_transposed ? 0 : 1; }
    // The angle of an angle parameter; unset when it cannot be formed.
    double AngleAt(double s) const;
    // The screw motion of an angle; false when the angle or the lift is unset.
    [[nodiscard]] bool ScrewMotion(double theta, KAM_Xform& xform) const;

    KAM_Curve3d_ptr m_profile;
    KAM_Line m_axis{KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)};
    KAM_Interval m_angles;
    double m_lift = KAM_UNSET_VALUE;
    KAM_Interval m_angleDomain;
    bool m_transposed = false;
};
KAM_DECLARE_PTR(KAM_HelixSurface);
