// KAM_HelixSurface: the screw motion, evaluation (sweep body in kernel/base/sweep_angles.h), trim, transposition
// and iso curves.
#include "kernel/strips/helix_surface.h"

#include <cmath>
#include <vector>

#include "kernel/base/sweep_angles.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/strip.h"

namespace {

constexpr double kTwoPi = KAM_TWO_PI;

void ReportEnds(const KAM_Interval& ends, KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters) {
    if (!oldParameters || !newParameters) return;
    oldParameters->SetCount(0);
    oldParameters->Append(ends.t0);
    oldParameters->Append(ends.t1);
    *newParameters = *oldParameters;
}

}  // namespace

KAM_HelixSurface::KAM_HelixSurface(const KAM_Curve3d_ptr& profile, const KAM_Line& axis, double lift, double a0,
                                   double a1)
    : m_profile(profile), m_axis(axis), m_angles(a0, a1), m_lift(lift), m_angleDomain(a0, a1) {
    if (m_angles.IsDecreasing()) m_angleDomain = KAM_Interval(-a0, -a1);
}

KAM_HelixSurface::KAM_HelixSurface(const KAM_HelixSurface& other) : KAM_Surface(other) { *this = other; }

KAM_HelixSurface& KAM_HelixSurface::operator=(const KAM_HelixSurface& other) {
    if (this == &other) return *this;
    m_profile = other.m_profile;
    m_axis = other.m_axis;
    m_angles = other.m_angles;
    m_lift = other.m_lift;
    m_angleDomain = other.m_angleDomain;
    m_transposed = other.m_transposed;
    return *this;
}

bool KAM_HelixSurface::IsValid() const {
    return m_profile && m_profile->IsValid() && m_axis.IsValid() && KAM_IsSet(m_lift) && SetAndDistinct(m_angles) &&
           SetAndDistinct(m_angleDomain);
}

KAM_Geometry_ptr KAM_HelixSurface::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_HelixSurface(*this)); }

double KAM_HelixSurface::AngleAt(double s) const {
    if (!SetAndDistinct(m_angles) || !SetAndDistinct(m_angleDomain) || KAM_IsUnset(s)) return KAM_UNSET_VALUE;
    if (m_angleDomain == m_angles) return s;
    // The fraction is exactly 0 and 1 at the domain ends, so the end angles are met exactly.
    const double fraction = (s - m_angleDomain.t0) / (m_angleDomain.t1 - m_angleDomain.t0);
    return (1.0 - fraction) * m_angles.t0 + fraction * m_angles.t1;
}

bool KAM_HelixSurface::ScrewMotion(double theta, KAM_Xform& xform) const {
    if (KAM_IsUnset(theta) || KAM_IsUnset(m_lift)) return false;
    xform.Rotation(m_axis.origin, m_axis.direction, theta, 1.0, theta * m_lift);
    return true;
}

bool KAM_HelixSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!m_profile) return false;
    const bool ok = IsValid() && m_profile->GetBoundingBox(box);
    if (box.IsEmpty()) return false;
    const KAM_Point3d& axis = m_axis.direction;
    const KAM_Point3d spread(std::sqrt(axis.y * axis.y + axis.z * axis.z), std::sqrt(axis.x * axis.x + axis.z * axis.z),
                             std::sqrt(axis.x * axis.x + axis.y * axis.y));
    const KAM_BoundingBox profileBox = box;
    for (int corner = 0; corner < 8; ++corner) {
        const KAM_Point3d cornerPoint(corner & 1 ? profileBox.m_max.x : profileBox.m_min.x,
                                      corner & 2 ? profileBox.m_max.y : profileBox.m_min.y,
                                      corner & 4 ? profileBox.m_max.z : profileBox.m_min.z);
        KAM_Point3d foot;
        if (!m_axis.ClosestPointTo(cornerPoint, foot)) continue;
        const double radius = (cornerPoint - foot).Length();
        box.Union(foot + radius * spread);
        box.Union(foot - radius * spread);
    }
    // The rise over the angle range: the box at the start angle and again at the end angle.
    if (KAM_IsSet(m_lift) && m_angles.IsSet()) {
        const KAM_Point3d start = (m_angles.t0 * m_lift) * axis;
        const KAM_Point3d rise = ((m_angles.t1 - m_angles.t0) * m_lift) * axis;
        const KAM_Point3d lo = box.m_min + start, hi = box.m_max + start;
        box = KAM_BoundingBox(lo, hi);
        box.Union(lo + rise);
        box.Union(hi + rise);
    }
    return ok;
}

bool KAM_HelixSurface::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    const bool profile = m_profile->Transform(xform);
    const bool axis = m_axis.Transform(xform);
    return profile && axis;
}

bool KAM_HelixSurface::IsClosed(int direction, double tolerance) const {
    if (!(tolerance >= 0.0)) return false;
    if (direction == ProfileDirection()) return m_profile && m_profile->IsValid() && m_profile->IsClosed(tolerance);
    if (direction == AngleDirection())
        return m_lift == 0.0 && m_angles.IsSet() &&
               std::fabs(kTwoPi - std::fabs(m_angles.t1 - m_angles.t0)) < tolerance;
    return false;
}

bool KAM_HelixSurface::IsPeriodic(int direction) const {
    if (direction == ProfileDirection()) return m_profile && m_profile->IsValid() && m_profile->IsPeriodic();
    if (direction == AngleDirection()) return IsClosed(direction, KAM_ZERO_TOLERANCE);
    return false;
}

KAM_Interval KAM_HelixSurface::Domain(int direction) const {
    if (direction == ProfileDirection())
        return m_profile && m_profile->IsValid() ? m_profile->Domain() : KAM_Interval();
    if (direction == AngleDirection()) return m_angleDomain;
    return KAM_Interval();
}

bool KAM_HelixSurface::SetDomain(int direction, const KAM_Interval& domain) {
    if (!SetAndDistinct(domain)) return false;
    if (direction == ProfileDirection()) return m_profile && m_profile->IsValid() && m_profile->SetDomain(domain);
    if (direction != AngleDirection()) return false;
    m_angleDomain = domain;
    return true;
}

bool KAM_HelixSurface::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const {
    if (!IsValid()) return false;
    if (n < 0) return true;
    if (!values) return false;
    auto screw = [&](double s, KAM_Xform& xform, double& rate) {
        if (!ScrewMotion(AngleAt(s), xform)) return false;
        rate = SweepAngleRate(m_angles, m_angleDomain);
        return true;
    };
    const KAM_Point3d rise = m_lift * m_axis.direction;
    // The profile is valid here: its domain once, not a validity check per direction as Domain makes.
    const KAM_Interval profile = m_profile->Domain();
    const bool angleFirst = AngleDirection() == 0;
    return EvaluateSweep(*m_profile, m_axis, angleFirst ? m_angleDomain : profile, angleFirst ? profile : m_angleDomain,
                         m_transposed, &rise, u, v, values, n, sideU, sideV, screw);
}

bool KAM_HelixSurface::Reverse(int direction) {
    if (direction == ProfileDirection()) return m_profile && m_profile->Reverse();
    return direction == AngleDirection() && ReverseSweepAngles(m_angles, m_angleDomain);
}

bool KAM_HelixSurface::Trim(int direction, const KAM_Interval& domain, double tolerance) {
    if (!(tolerance >= 0.0) || !SetAndDistinct(domain)) return false;
    if (direction == ProfileDirection()) {
        if (!m_profile || !m_profile->IsValid() || !m_profile->Domain().Includes(domain)) return false;
        return m_profile->Trim(domain, tolerance);
    }
    return direction == AngleDirection() && TrimSweepAngles(m_angles, m_angleDomain, domain, tolerance);
}

bool KAM_HelixSurface::Transpose() {
    if (!IsValid()) return false;
    m_transposed = !m_transposed;
    return true;
}

bool KAM_HelixSurface::IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const {
    if (!IsValid() || (direction != 0 && direction != 1) || !InsideDomain(Domain(direction), parameter)) return false;
    if (direction == AngleDirection()) {
        KAM_Curve3d_ptr copy(m_profile->Duplicate());
        KAM_Xform screw;
        if (!copy || !ScrewMotion(AngleAt(parameter), screw)) return false;
        out = copy;
        return copy->Transform(screw);
    }
    // Any rise makes the curve a helix, which has no exact kind here.
    if (m_lift != 0.0) return false;
    const KAM_Point3d profilePoint = m_profile->PointAt(parameter, 0);
    KAM_Point3d foot;
    if (!m_axis.ClosestPointTo(profilePoint, foot)) return false;
    const KAM_Point3d radial = profilePoint - foot;
    if (!(radial.SquaredLength() > KAM_ZERO_TOLERANCE)) return false;
    out = KAM_Curve3d_ptr::Adopt(
        new KAM_Ellipse3d(foot, radial, CrossProduct3d(m_axis.direction, radial), m_angles, m_angleDomain));
    return true;
}

bool KAM_HelixSurface::IsEqual(const KAM_HelixSurface& other, double tolerance) const {
    if (!IsValid() || !other.IsValid()) return false;
    if (!(std::fabs(m_lift - other.m_lift) <= tolerance)) return false;
    for (int i = 0; i < 2; ++i) {
        if (!(std::fabs(m_angles[i] - other.m_angles[i]) <= tolerance)) return false;
        if (!(std::fabs(m_angleDomain[i] - other.m_angleDomain[i]) <= tolerance)) return false;
    }
    if (m_transposed != other.m_transposed) return false;
    if (!(AngleBetween3d(m_axis.direction, other.m_axis.direction) <= kAxisAngleTolerance)) return false;
    if (!(m_axis.DistanceTo(other.m_axis.origin) <= tolerance) ||
        !(other.m_axis.DistanceTo(m_axis.origin) <= tolerance))
        return false;
    const KAM_NurbsCurve3d_ptr ownNurbs(m_profile), otherNurbs(other.m_profile);
    return ownNurbs && otherNurbs && ownNurbs->Engine().IsEqual(otherNurbs->Engine(), tolerance);
}

bool KAM_HelixSurface::MatchSpeedAtKinks(int direction, KAM_Array<double>* oldParameters,
                                         KAM_Array<double>* newParameters) {
    if (!IsValid() || (direction != 0 && direction != 1)) return false;
    if (direction == AngleDirection()) {
        ReportEnds(m_angleDomain, oldParameters, newParameters);
        return true;
    }
    if (KAM_NurbsCurve3d_ptr nurbs(m_profile); nurbs)
        return KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), oldParameters, newParameters);
    if (KAM_CompositeCurve3d_ptr composite(m_profile); composite)
        return composite->MatchSpeedAtKinks(oldParameters, newParameters);
    if (KAM_Strip_ptr strip(m_profile); strip) return strip->MatchSpeedAtKinks(oldParameters, newParameters);
    ReportEnds(m_profile->Domain(), oldParameters, newParameters);
    return true;
}

bool KAM_HelixSurface::IsSameSurface(const KAM_Surface& other, double tolerance) const {
    const KAM_HelixSurface* b = KAM_SameKindAs(*this, other);
    return b && IsSameSurface(*b, tolerance);
}

const KAM_Curve3d* KAM_HelixSurface::CarrierCurve(int direction) const {
    return direction == ProfileDirection() ? m_profile.Get() : nullptr;
}
