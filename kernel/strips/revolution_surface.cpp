// KAM_RevolutionSurface: binary form, evaluation (sweep body in sweep_angles.h), trim, seam change and exact NURBS
// form.
#include "kernel/strips/revolution_surface.h"

#include <cmath>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/sweep_angles.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/strip.h"

namespace {

int WriteInterval(KAM_BinaryWriter& writer, const KAM_Interval& interval) {
    const int a = writer.WriteDouble(interval.t0);
    if (a < 0) return a;
    const int b = writer.WriteDouble(interval.t1);
    return b < 0 ? b : a + b;
}

int ReadInterval(KAM_BinaryReader& reader, KAM_Interval& interval) {
    const int a = reader.ReadDouble(interval.t0);
    if (a < 0) return a;
    const int b = reader.ReadDouble(interval.t1);
    return b < 0 ? b : a + b;
}

KAM_NurbsCurve3d_ptr ProfileAsNurbs(const KAM_Curve3d_ptr& profile) {
    if (KAM_NurbsCurve3d_ptr nurbs(profile); nurbs) return nurbs;
    if (KAM_Ellipse3d_ptr ellipse(profile); ellipse) return ellipse->ToNurbsCurve();
    if (KAM_PolylineCurve3d_ptr polyline(profile); polyline) return polyline->ToNurbsCurve();
    if (KAM_CompositeCurve3d_ptr composite(profile); composite) return composite->ToNurbsCurve();
    if (KAM_Strip_ptr strip(profile); strip && strip->HasNurbsForm()) return strip->GetNurbsCurve();
    return KAM_NurbsCurve3d_ptr();
}

}  // namespace

KAM_RevolutionSurface::KAM_RevolutionSurface() : m_angles(0.0, KAM_TWO_PI), m_domain(0.0, KAM_TWO_PI) {}

KAM_RevolutionSurface::KAM_RevolutionSurface(const KAM_Curve3d_ptr& profile, const KAM_Line& axis, double startAngle,
                                             double endAngle)
    : m_profile(profile), m_axis(axis), m_angles(startAngle, endAngle), m_domain(startAngle, endAngle) {
    if (m_angles.IsDecreasing()) m_domain = KAM_Interval(-startAngle, -endAngle);
}

KAM_RevolutionSurface::KAM_RevolutionSurface(const KAM_RevolutionSurface& other) : KAM_Surface(other) { *this = other; }

KAM_RevolutionSurface& KAM_RevolutionSurface::operator=(const KAM_RevolutionSurface& other) {
    if (this == &other) return *this;
    m_profile = other.m_profile ? KAM_Curve3d_ptr(other.m_profile->Duplicate()) : KAM_Curve3d_ptr();
    m_axis = other.m_axis;
    m_angles = other.m_angles;
    m_domain = other.m_domain;
    m_transposed = other.m_transposed;
    return *this;
}

int KAM_RevolutionSurface::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!m_profile) return kProfileFailed;
    int total = 0;
    int n = m_profile->WriteElement(writer);
    if (n < 0) return kProfileFailed;
    total += n;
    if ((n = writer.WritePoint3d(m_axis.origin)) < 0) return kOriginFailed;
    total += n;
    if ((n = writer.WritePoint3d(m_axis.direction)) < 0) return kDirectionFailed;
    total += n;
    if ((n = WriteInterval(writer, m_angles)) < 0) return kAnglesFailed;
    total += n;
    if ((n = WriteInterval(writer, m_domain)) < 0) return kDomainFailed;
    total += n;
    if ((n = writer.WriteBool(m_transposed)) < 0) return kFlagFailed;
    return total + n;
}

int KAM_RevolutionSurface::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    KAM_Serializable_ptr element;
    int total = reader.ReadElement(element);
    if (total < 0) return kProfileFailed;
    const KAM_Curve3d_ptr profile(element);
    if (!profile) return kProfileFailed;
    KAM_Point3d origin, direction;
    KAM_Interval angles, domain;
    bool transposed = false;
    int n = reader.ReadPoint3d(origin);
    if (n < 0) return kOriginFailed;
    total += n;
    if ((n = reader.ReadPoint3d(direction)) < 0) return kDirectionFailed;
    total += n;
    if ((n = ReadInterval(reader, angles)) < 0) return kAnglesFailed;
    total += n;
    if ((n = ReadInterval(reader, domain)) < 0) return kDomainFailed;
    total += n;
    if ((n = reader.ReadBool(transposed)) < 0) return kFlagFailed;
    // Made unit unless it already is, so that a surface read and written again keeps its bytes.
    if (!(std::fabs(1.0 - direction.SquaredLength()) <= KAM_ZERO_TOLERANCE)) direction.Normalize();
    m_profile = profile;
    m_axis.origin = origin;
    m_axis.direction = direction;
    m_angles = angles;
    m_domain = domain;
    m_transposed = transposed;
    return total + n;
}

bool KAM_RevolutionSurface::IsValid() const {
    return m_profile && m_profile->IsValid() && m_axis.IsValid() && SetAndDistinct(m_angles) &&
           SetAndDistinct(m_domain);
}

KAM_Geometry_ptr KAM_RevolutionSurface::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_RevolutionSurface(*this));
}

bool KAM_RevolutionSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!IsValid()) return false;
    KAM_BoundingBox profileBox;
    if (!m_profile->GetBoundingBox(profileBox)) return false;
    const KAM_Point3d& a = m_axis.direction;
    const KAM_Point3d spread(std::sqrt(a.y * a.y + a.z * a.z), std::sqrt(a.x * a.x + a.z * a.z),
                             std::sqrt(a.x * a.x + a.y * a.y));
    for (int corner = 0; corner < 8; ++corner) {
        const KAM_Point3d q(corner & 1 ? profileBox.m_max.x : profileBox.m_min.x,
                            corner & 2 ? profileBox.m_max.y : profileBox.m_min.y,
                            corner & 4 ? profileBox.m_max.z : profileBox.m_min.z);
        KAM_Point3d foot;
        if (!m_axis.ClosestPointTo(q, foot)) return false;
        const double radius = (q - foot).Length();
        box.Union(foot + radius * spread);
        box.Union(foot - radius * spread);
    }
    return true;
}

bool KAM_RevolutionSurface::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    const bool profile = m_profile->Transform(xform);
    const bool axis = m_axis.Transform(xform);
    return profile && axis;
}

bool KAM_RevolutionSurface::IsClosed(int direction, double tolerance) const {
    if (tolerance < 0.0) return false;
    if (direction == ProfileDirection()) return m_profile && m_profile->IsValid() && m_profile->IsClosed(tolerance);
    if (direction == AngleDirection())
        return m_angles.IsSet() && tolerance > std::fabs(KAM_TWO_PI - std::fabs(m_angles.t1 - m_angles.t0));
    return false;
}

bool KAM_RevolutionSurface::IsPeriodic(int direction) const {
    if (direction == ProfileDirection()) return m_profile && m_profile->IsValid() && m_profile->IsPeriodic();
    if (direction == AngleDirection()) return IsClosed(direction, KAM_ZERO_TOLERANCE);
    return false;
}

KAM_Interval KAM_RevolutionSurface::Domain(int direction) const {
    if (direction == ProfileDirection())
        return m_profile && m_profile->IsValid() ? m_profile->Domain() : KAM_Interval();
    if (direction == AngleDirection()) return m_domain;
    return KAM_Interval();
}

bool KAM_RevolutionSurface::SetDomain(int direction, const KAM_Interval& domain) {
    if (!SetAndDistinct(domain)) return false;
    if (direction == ProfileDirection()) return m_profile && m_profile->IsValid() && m_profile->SetDomain(domain);
    if (direction != AngleDirection()) return false;
    m_domain = domain;
    return true;
}

double KAM_RevolutionSurface::AngleAt(double s) const {
    if (m_domain == m_angles) return s;
    return m_angles.ParameterAt(m_domain.NormalizedParameterAt(s));
}

bool KAM_RevolutionSurface::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const {
    if (!IsValid()) return false;
    if (n < 0) return true;
    if (!values) return false;
    auto rotation = [&](double s, KAM_Xform& xform, double& rate) {
        const double theta = AngleAt(s);
        if (KAM_IsUnset(theta)) return false;
        rate = SweepAngleRate(m_angles, m_domain);
        xform.Rotation(m_axis.origin, m_axis.direction, theta);
        return true;
    };
    return EvaluateSweep(*m_profile, m_axis, Domain(0), Domain(1), m_transposed, nullptr, u, v, values, n, sideU, sideV,
                         rotation);
}

bool KAM_RevolutionSurface::Reverse(int direction) {
    if (direction == ProfileDirection()) return m_profile && m_profile->Reverse();
    return direction == AngleDirection() && ReverseSweepAngles(m_angles, m_domain);
}

bool KAM_RevolutionSurface::Trim(int direction, const KAM_Interval& domain, double tolerance) {
    if (tolerance < 0.0 || !SetAndDistinct(domain)) return false;
    if (direction == ProfileDirection()) {
        if (!m_profile || !m_profile->IsValid() || !m_profile->Domain().Includes(domain)) return false;
        return m_profile->Trim(domain, tolerance);
    }
    return direction == AngleDirection() && TrimSweepAngles(m_angles, m_domain, domain, tolerance);
}

bool KAM_RevolutionSurface::Transpose() {
    if (!IsValid()) return false;
    m_transposed = !m_transposed;
    return IsValid();
}

bool KAM_RevolutionSurface::IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const {
    if (!IsValid() || (direction != 0 && direction != 1) || !InsideDomain(Domain(direction), parameter)) return false;
    if (direction == AngleDirection()) {
        KAM_Curve3d_ptr copy(m_profile->Duplicate());
        const double theta = AngleAt(parameter);
        if (!copy || KAM_IsUnset(theta)) return false;
        KAM_Xform rotation;
        rotation.Rotation(m_axis.origin, m_axis.direction, theta);
        out = copy;
        return copy->Transform(rotation);
    }
    const KAM_Point3d p = m_profile->PointAt(parameter, 0);
    KAM_Point3d foot;
    if (!m_axis.ClosestPointTo(p, foot)) return false;
    const KAM_Point3d r = p - foot;
    if (!(r.SquaredLength() > KAM_ZERO_TOLERANCE)) return false;
    out = KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(foot, r, CrossProduct3d(m_axis.direction, r), m_angles, m_domain));
    return true;
}

bool KAM_RevolutionSurface::IsSameSurface(const KAM_RevolutionSurface& other, double tolerance) const {
    if (!IsValid() || !other.IsValid()) return false;
    for (int i = 0; i < 2; ++i) {
        if (!(std::fabs(m_angles[i] - other.m_angles[i]) <= tolerance)) return false;
        if (!(std::fabs(m_domain[i] - other.m_domain[i]) <= tolerance)) return false;
    }
    if (m_transposed != other.m_transposed) return false;
    if (!(AngleBetween3d(m_axis.direction, other.m_axis.direction) <= kAxisAngleTolerance)) return false;
    if (!(m_axis.DistanceTo(other.m_axis.origin) <= tolerance) ||
        !(other.m_axis.DistanceTo(m_axis.origin) <= tolerance))
        return false;
    const KAM_NurbsCurve3d_ptr a(m_profile), b(other.m_profile);
    return a && b && a->Engine().IsEqual(b->Engine(), tolerance);
}

bool KAM_RevolutionSurface::ChangeSeam(double t, double tolerance) {
    if (!IsValid() || !IsClosed(0, tolerance)) return false;
    if (!m_transposed) {
        if (m_domain == m_angles) {
            m_angles = m_domain = KAM_Interval(t, t + KAM_TWO_PI);
            return true;
        }
        const double g = m_domain.NormalizedParameterAt(t);
        const double h = m_domain.t1 - m_domain.t0;
        const double start = m_angles.ParameterAt(g);
        const double end = m_angles.IsDecreasing() ? start - KAM_TWO_PI : start + KAM_TWO_PI;
        m_domain = KAM_Interval(t, t + h);
        m_angles = KAM_Interval(start, end);
        return true;
    }
    if (KAM_Strip_ptr strip(m_profile); strip) return strip->ChangeSeam(t, true, tolerance);
    // A closed profile's seam moves only by whole knots here: the knot nearest t becomes the start.
    KAM_NurbsCurve3d_ptr nurbs(m_profile);
    if (!nurbs) return false;
    KAM_NurbsCurveBase& engine = nurbs->Engine();
    const KAM_Interval domain = engine.Knots().Domain();
    if (!domain.IsSet() || std::fabs(t - domain.t0) <= tolerance || std::fabs(t - domain.t1) <= tolerance) return true;
    const int knot = engine.Knots().NearestKnotIndex(t);
    if (knot == KAM_KnotVector::kOutside) return false;
    return engine.RotateSeam(knot - (engine.Degree() - 1));
}

bool KAM_RevolutionSurface::SpeedRatiosAtKinks(int direction, KAM_Array<double>* oldParameters,
                                               KAM_Array<double>* newParameters) {
    if (!IsValid() || (direction != 0 && direction != 1)) return false;
    KAM_Interval ends = m_domain;
    if (direction == ProfileDirection()) {
        if (KAM_NurbsCurve3d_ptr nurbs(m_profile); nurbs)
            return KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), oldParameters, newParameters);
        if (KAM_CompositeCurve3d_ptr composite(m_profile); composite)
            return composite->MatchSpeedAtKinks(oldParameters, newParameters);
        if (KAM_Strip_ptr strip(m_profile); strip) return strip->MatchSpeedAtKinks(oldParameters, newParameters);
        ends = m_profile->Domain();
    }
    if (oldParameters) oldParameters->SetCount(0);
    if (newParameters) newParameters->SetCount(0);
    if (oldParameters && newParameters) {
        oldParameters->Append(ends.t0);
        oldParameters->Append(ends.t1);
        *newParameters = *oldParameters;
    }
    return true;
}

KAM_NurbsSurface_ptr KAM_RevolutionSurface::ToNurbsSurface() const {
    if (!IsValid()) return KAM_NurbsSurface_ptr();
    const KAM_NurbsCurve3d_ptr profile = ProfileAsNurbs(m_profile);
    if (!profile || !profile->IsValid()) return KAM_NurbsSurface_ptr();
    const KAM_NurbsCurveBase& engine = profile->Engine();
    const double sweep = m_angles.t1 - m_angles.t0;
    const int pieces = 1 + int(std::fabs(sweep) / kMaximumPieceAngle);
    const double delta = sweep / pieces;
    const int angleCount = 2 * pieces + 1;
    const int ad = AngleDirection(), pd = ProfileDirection();
    int degree[2], count[2];
    degree[ad] = 2;
    count[ad] = angleCount;
    degree[pd] = engine.Degree();
    count[pd] = engine.Count();

    KAM_NurbsSurface_ptr surface = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface);
    if (!surface->SetDegreesAndCounts(degree[0], degree[1], count[0], count[1]) || !surface->AllocateStorage() ||
        !surface->SetRational(true))
        return KAM_NurbsSurface_ptr();
    KAM_Array<double> knots;
    engine.Knots().GetKnots(knots);
    for (int i = 0; i < knots.GetCount(); ++i)
        if (!surface->Knots(pd).SetKnot(i, knots[i])) return KAM_NurbsSurface_ptr();
    for (int i = 0; i < angleCount + 1; ++i)
        if (!surface->Knots(ad).SetKnot(i, double(i / 2))) return KAM_NurbsSurface_ptr();
    if (!surface->SetDomain(ad, m_domain)) return KAM_NurbsSurface_ptr();

    const KAM_Point3d& a = m_axis.direction;
    const double halfCos = std::cos(0.5 * delta);
    for (int j = 0; j < engine.Count(); ++j) {
        KAM_Point3d q;
        const double wj = engine.IsRational() ? engine.Weight(j) : 1.0;
        if (!profile->GetCV(j, q) || !(wj != 0.0)) return KAM_NurbsSurface_ptr();
        KAM_Point3d centre;
        if (!m_axis.ClosestPointTo(q, centre)) return KAM_NurbsSurface_ptr();
        const KAM_Point3d r = q - centre, b = CrossProduct3d(a, r);
        for (int i = 0; i < angleCount; ++i) {
            KAM_Point3d cv;
            double w = wj;
            if (i == angleCount - 1) {
                cv = centre + std::cos(m_angles.t1) * r + std::sin(m_angles.t1) * b;
            } else if (i % 2 == 0) {
                const double phi = m_angles.t0 + (i / 2) * delta;
                cv = centre + std::cos(phi) * r + std::sin(phi) * b;
            } else {
                const double phi = m_angles.t0 + (i / 2) * delta + 0.5 * delta;
                cv = centre + (1.0 / halfCos) * (std::cos(phi) * r + std::sin(phi) * b);
                w = wj * halfCos;
            }
            const int iu = ad == 0 ? i : j, iv = ad == 0 ? j : i;
            if (!surface->SetCV(iu, iv, cv) || !surface->SetWeight(iu, iv, w)) return KAM_NurbsSurface_ptr();
        }
    }
    return surface;
}

bool KAM_RevolutionSurface::IsSameSurface(const KAM_Surface& other, double tolerance) const {
    const KAM_RevolutionSurface* b = KAM_SameKindAs(*this, other);
    return b && IsSameSurface(*b, tolerance);
}

const KAM_Curve3d* KAM_RevolutionSurface::CarrierCurve(int direction) const {
    return direction == ProfileDirection() ? m_profile.Get() : nullptr;
}
