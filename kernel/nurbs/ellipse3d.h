// KAM_Ellipse3d: an exact elliptic arc in space, circular arcs included.
#pragma once

#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"

class KAM_NurbsCurve3d;
KAM_DECLARE_PTR(KAM_NurbsCurve3d);

// An exact elliptic arc in space, circular arcs included: the point at angle a is
// C + cos(a) A + sin(a) B, and the parameter domain maps linearly onto the angle range, which may
// run backwards or over more than one turn. A and B need not be perpendicular.
KAM_DECLARE_BUILDER(KAM_Ellipse3d);
class KAM_Ellipse3d : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_Ellipse3d, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Ellipse3d, 110, 1)
public:
    // Largest angle of one rational quadratic piece: one unit in the last place above 2 pi / 3, so
    // that a full turn is three pieces and an arc of exactly 120 degrees one.
    static constexpr double kMaximumPieceAngle = 2.0943951023931957;
    // Axis tests of IsCircle: 0.1 degree and an absolute length difference.
    static constexpr double kCircleAngleTolerance = KAM_TENTH_DEGREE;
    static constexpr double kCircleLengthTolerance = 0.0001;

    // Construction: centre and axes at 0, angles and domain unset (not valid).
    KAM_Ellipse3d() = default;
    KAM_Ellipse3d(const KAM_Point3d& centre, const KAM_Point3d& firstAxis, const KAM_Point3d& secondAxis,
                  const KAM_Interval& angles, const KAM_Interval& domain)
        : m_centre(centre), m_firstAxis(firstAxis), m_secondAxis(secondAxis), m_angles(angles), m_domain(domain) {}
    KAM_Ellipse3d(const KAM_Ellipse3d& other) = default;
    KAM_Ellipse3d& operator=(const KAM_Ellipse3d& other) = default;

    // Binary body: centre, first axis, second axis (three doubles each), angles, domain (two each);
    // 104 bytes, or kNotRegistered, or the code of the first failing field. Read stores each field
    // as it arrives, so a failed read leaves the fields before the failure replaced.
    static constexpr int kCentreFailed = -2;
    static constexpr int kFirstAxisFailed = -3;
    static constexpr int kSecondAxisFailed = -4;
    static constexpr int kAnglesFailed = -5;
    static constexpr int kDomainFailed = -6;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Both axes longer than the zero tolerance (squared), set angles apart, and a set, increasing
    // domain of some extent.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the whole ellipse, whatever the angle range: C_i +- |(A_i, B_i)| in each coordinate;
    // emptied and false when not valid.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // The centre as a point, the axes by the linear part; angles and domain stay.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Start and end coincide within the zero tolerance.
    bool IsPeriodic() const override;
    bool IsLinear(double, double) const override { return false; }
    KAM_Interval Domain() const override { return m_domain; }
    // False for an unset end or equal ends; a decreasing domain is stored (and makes the ellipse
    // invalid).
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // No validity test: the unset point when the angle cannot be formed.
    KAM_Point3d PointAt(double t, int side) const override;
    // A parameter within 2^-23 outside the domain evaluates at its end; the side is not used.
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    // Angles swapped, domain [t0, t1] becomes [-t1, -t0]: the same points, run backwards.
    [[nodiscard]] bool Reverse() override;
    // Keeps [a, b] (a < b, inside the domain); an end within the tolerance of its domain end keeps
    // its angle.
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // The exact rational quadratic form; empty when not valid.
    KAM_NurbsCurve3d_ptr ToNurbsCurve() const;
    // Valid, axes perpendicular within 0.1 degree and of lengths within 0.0001.
    bool IsCircle() const;
    // The angle of a parameter; unset when angles, domain or t are unset.
    double AngleAt(double t) const;

    KAM_Point3d m_centre;
    KAM_Point3d m_firstAxis;
    KAM_Point3d m_secondAxis;
    KAM_Interval m_angles;
    KAM_Interval m_domain;
};
KAM_DECLARE_PTR(KAM_Ellipse3d);
