// KAM_RevolutionSurface: the exact surface swept by a profile curve turning about an axis.
#pragma once

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/line.h"
#include "kernel/base/surface.h"

class KAM_NurbsSurface;
KAM_DECLARE_PTR(KAM_NurbsSurface);

// The exact surface swept by a profile curve turning about an axis through an angle range. The
// point at angle parameter s and profile parameter t is R(theta) P(t), with theta the angle that
// the domain maps linearly onto the angles (theta = s when both are equal) and R the right-handed
// rotation about the axis. Not transposed, u is the angle direction and v the profile's.
KAM_DECLARE_BUILDER(KAM_RevolutionSurface);
class KAM_RevolutionSurface : public KAM_Surface {
    KAM_DECLARE_KIND(KAM_RevolutionSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_RevolutionSurface, 206, 1)
public:
    // Axes of IsSameSurface may differ by 0.1 degree.
    static constexpr double kAxisAngleTolerance = KAM_ANGLE_TOLERANCE;
    // Largest sweep of one rational quadratic arc piece: one unit in the last place above 2 pi / 3.
    static constexpr double kMaximumPieceAngle = 2.0943951023931957;

    // No profile, the z axis through the origin, a full turn of angles and domain.
    KAM_RevolutionSurface();
    // Keeps a reference to the profile and the axis as given; the domain is [start, end], or
    // [-start, -end] for decreasing angles, so that it always increases.
    KAM_RevolutionSurface(const KAM_Curve3d_ptr& profile, const KAM_Line& axis, double startAngle, double endAngle);
    // The profile is duplicated.
    KAM_RevolutionSurface(const KAM_RevolutionSurface& other);
    KAM_RevolutionSurface& operator=(const KAM_RevolutionSurface& other);
    ~KAM_RevolutionSurface() override = default;

    // Body: the profile element, axis origin and direction, angles, domain, the flag as '1' or '0'.
    // The bytes, kNotRegistered or the code of the failing field; the direction read is made unit.
    // A failed read leaves the surface as it was.
    static constexpr int kProfileFailed = -2;  // also no profile, or (Read) no space curve
    static constexpr int kOriginFailed = -3;
    static constexpr int kDirectionFailed = -4;
    static constexpr int kAnglesFailed = -5;
    static constexpr int kDomainFailed = -6;
    static constexpr int kFlagFailed = -7;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // A valid profile, a unit axis direction, set and different angle ends and domain ends.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the full circles of the profile box's corners, whatever the angles.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // The profile and the axis; angles and domain stay.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Angle direction: closed for a sweep of one full turn within the tolerance.
    bool IsClosed(int direction, double tolerance) const override;
    bool IsPeriodic(int direction) const override;
    KAM_Interval Domain(int direction) const override;
    [[nodiscard]] bool SetDomain(int direction, const KAM_Interval& domain) override;
    // Partials of any order; a parameter within 2^-23 outside a domain evaluates at its end.
    [[nodiscard]] bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const override;
    bool Reverse(int direction) override;
    [[nodiscard]] bool Trim(int direction, const KAM_Interval& domain, double tolerance) override;
    bool Transpose() override;
    // Of the angle direction: the profile turned to that angle; of the profile direction: the circle
    // of that profile point, which fails on the axis.
    bool IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const override;

    // Same angles, domain, flag and axis within the tolerance, and NURBS profiles equal within it;
    // other profile kinds always compare false.
    bool IsSameSurface(const KAM_RevolutionSurface& other, double tolerance) const;
    bool IsSameSurface(const KAM_Surface& other, double tolerance) const override;
    // The profile along the profile direction; the angle direction is smooth throughout.
    const KAM_Curve3d* CarrierCurve(int direction) const override;
    // Moves the seam of direction 0 to t; needs a closed direction 0.
    [[nodiscard]] bool ChangeSeam(double t, double tolerance);
    // Reparametrises the profile so that its speed is continuous at its kinks; the lists receive the
    // kink parameters before and after, domain ends included.
    [[nodiscard]] bool SpeedRatiosAtKinks(int direction, KAM_Array<double>* oldParameters,
                                          KAM_Array<double>* newParameters);
    // The exact rational form: degree 2 and 2c + 1 points about the axis for c arc pieces of at
    // most 120 degrees, the profile's NURBS form along it. Empty when not valid or when the profile
    // has no NURBS form.
    KAM_NurbsSurface_ptr ToNurbsSurface() const;

    // The direction numbers of the angle and of the profile.
    int AngleDirection() const { return m_transposed ? 1 : 0; }
    int ProfileDirection() const { return m_transposed ? 0 : 1; }
    // The angle of an angle-direction parameter; unset when it cannot be formed.
    double AngleAt(double s) const;

    KAM_Curve3d_ptr m_profile;
    KAM_Line m_axis;
    KAM_Interval m_angles;
    KAM_Interval m_domain;
    bool m_transposed = false;
};
KAM_DECLARE_PTR(KAM_RevolutionSurface);
