// KAM_CompositeStrip: member lookup, chain building and the chain edits.
#include "kernel/strips/composite_strip.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/cylinder_strip.h"

namespace {

// Normals count as parallel within a tenth of a degree.
constexpr double kParallelAngle = 0.001745329252;
// |N1 x N2|^2 above sin^2 of one degree: the normals differ by more than a degree.
constexpr double kTurnedNormalsSquared = 0.000304586490452135;

// The largest factor by which the 3x3 part stretches a vector: the square root of the largest
// eigenvalue of A^T A. 1 for every rigid motion, |s| for a uniform scale.
double LargestStretch(const KAM_Xform& xform) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += xform.m[k][i] * xform.m[k][j];
            m[i][j] = sum;
        }
    // The eigenvalues of a symmetric 3x3 matrix in closed form (trigonometric solution).
    const double p1 = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
    const double q = (m[0][0] + m[1][1] + m[2][2]) / 3.0;
    double largest;
    if (p1 == 0.0) {
        largest = std::max({m[0][0], m[1][1], m[2][2]});
    } else {
        const double p2 =
            (m[0][0] - q) * (m[0][0] - q) + (m[1][1] - q) * (m[1][1] - q) + (m[2][2] - q) * (m[2][2] - q) + 2.0 * p1;
        const double p = std::sqrt(p2 / 6.0);
        double b[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) b[i][j] = (m[i][j] - (i == j ? q : 0.0)) / p;
        const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                           b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                           b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
        const double r = std::clamp(det / 2.0, -1.0, 1.0);
        largest = q + 2.0 * p * std::cos(std::acos(r) / 3.0);
    }
    return std::sqrt(std::max(largest, 0.0));
}

KAM_Strip_ptr AsStrip(const KAM_Geometry_ptr& geometry) { return KAM_Strip_ptr(geometry); }

bool IsNativeCross(const KAM_Strip_ptr& member) {
    if (KAM_KindCast<KAM_CylinderStrip>(member)) return true;
    if (const KAM_CurveOnSurfaceStrip* strip = KAM_KindCast<KAM_CurveOnSurfaceStrip>(member)) {
        const KAM_CurveOnSurface_ptr curve = strip->CurveOnSurface();
        return curve && curve->IsValid() && curve->IsoDirection() != KAM_CurveOnSurface::kNone;
    }
    if (const KAM_CurveOverSurfaceStrip* strip = KAM_KindCast<KAM_CurveOverSurfaceStrip>(member))
        return strip->IsoDirection() != -1;
    return false;
}

// Two neighbours that their own join can merge into one member.
bool SameMergeKind(const KAM_Strip_ptr& a, const KAM_Strip_ptr& b) {
    const KAM_CurveOnSurfaceStrip* sa = KAM_KindCast<KAM_CurveOnSurfaceStrip>(a);
    const KAM_CurveOnSurfaceStrip* sb = KAM_KindCast<KAM_CurveOnSurfaceStrip>(b);
    if (sa && sb) {
        const KAM_CurveOnSurface_ptr ca = sa->CurveOnSurface(), cb = sb->CurveOnSurface();
        const int da = ca ? ca->IsoDirection() : KAM_CurveOnSurface::kNone;
        const int db = cb ? cb->IsoDirection() : KAM_CurveOnSurface::kNone;
        return da == db || da == KAM_CurveOnSurface::kNone || db == KAM_CurveOnSurface::kNone;
    }
    const KAM_CurveOverSurfaceStrip* oa = KAM_KindCast<KAM_CurveOverSurfaceStrip>(a);
    const KAM_CurveOverSurfaceStrip* ob = KAM_KindCast<KAM_CurveOverSurfaceStrip>(b);
    if (oa && ob) {
        // IsoDirection is -1 for an invalid curve as well as for a non-iso one.
        const int da = oa->IsoDirection(), db = ob->IsoDirection();
        return da == db || da == -1 || db == -1;
    }
    return KAM_KindCast<KAM_CurveStrip>(a) && KAM_KindCast<KAM_CurveStrip>(b);
}

double Speed(const KAM_Strip_ptr& member, double t, int side) { return member->DerivativeAt(t, side).Length(); }

}  // namespace

KAM_CompositeStrip::KAM_CompositeStrip(const KAM_Strip_ptr& strip) : KAM_Strip(strip.Get()) {
    if (!strip || !strip->IsValid()) {
        SetOrders(kInvalidOrder, kInvalidOrder);
        return;
    }
    if (const KAM_CompositeStrip* composite = KAM_KindCast<KAM_CompositeStrip>(strip)) {
        m_tolerance = composite->m_tolerance;
        m_members = composite->m_members;
        m_flips = composite->m_flips;
        return;
    }
    m_members.Append(strip);
    m_flips.Append(0);
}

KAM_CompositeStrip::KAM_CompositeStrip(const KAM_CompositeStrip& other)
    : KAM_Strip(other), m_tolerance(other.m_tolerance) {
    for (int i = 0; i < other.m_members.GetCount(); ++i) {
        const KAM_Strip_ptr copy = other.m_members[i] ? AsStrip(other.m_members[i]->Duplicate()) : KAM_Strip_ptr();
        if (!copy) continue;
        m_members.Append(copy);
        m_flips.Append(other.m_flips[i]);
    }
}

KAM_CompositeStrip::~KAM_CompositeStrip() = default;

KAM_Strip_ptr KAM_CompositeStrip::Member(int i) const {
    return i >= 0 && i < m_members.GetCount() ? m_members[i] : KAM_Strip_ptr();
}

bool KAM_CompositeStrip::IsValid() const { return KAM_Strip::IsValid() && !m_members.IsEmpty(); }

KAM_Geometry_ptr KAM_CompositeStrip::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_CompositeStrip(*this));
}

int KAM_CompositeStrip::FindMember(double t, int side) const {
    if (!KAM_IsSet(t)) return -1;
    const int n = m_members.GetCount();
    for (int k = 0; k < n; ++k) {
        const int i = side == 0 ? k : n - 1 - k;
        const KAM_Interval d = m_members[i]->Domain();
        // Written so that a NaN t is held by no member.
        if (d.IsSet() && t >= d.Min() - KAM_ZERO_TOLERANCE && t <= d.Max() + KAM_ZERO_TOLERANCE) return i;
    }
    return -1;
}

bool KAM_CompositeStrip::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!IsValid()) return false;
    if (!m_members[0]->GetBoundingBox(box)) return false;
    for (int i = 1; i < m_members.GetCount(); ++i) {
        KAM_BoundingBox local;
        if (!m_members[i]->GetBoundingBox(local)) return false;
        if (local.IsEmpty()) continue;
        (void)box.Union(local.m_min);  // whether the box grew does not matter here
        (void)box.Union(local.m_max);
    }
    return true;
}

bool KAM_CompositeStrip::Transform(const KAM_Xform& xform) {
    bool done = IsValid() && KAM_Strip::Transform(xform);
    for (int i = 0; done && i < m_members.GetCount(); ++i) done = m_members[i]->Transform(xform);
    // A distance tolerance scales with lengths, never with orientation.
    m_tolerance *= LargestStretch(xform);
    return done;
}

bool KAM_CompositeStrip::IsPeriodic() const { return m_members.GetCount() == 1 && m_members[0]->IsPeriodic(); }

KAM_Interval KAM_CompositeStrip::Domain() const {
    if (!IsValid()) return KAM_Interval();
    return KAM_Interval(m_members[0]->Domain().Min(), m_members[m_members.GetCount() - 1]->Domain().Max());
}

bool KAM_CompositeStrip::SetDomain(const KAM_Interval& domain) {
    if (!IsValid()) return false;
    const KAM_Interval current = Domain();
    if (!KAM_Strip::SetDomain(domain)) return false;
    if (domain == current) return true;
    if (m_members.GetCount() == 1) return m_members[0]->SetDomain(domain);
    const double c = current.Min(), d = current.Max();
    if (!domain.IsSet() || !current.IsSet() || !(d > c)) return false;
    for (KAM_Strip_ptr& member : m_members) {
        const KAM_Interval own = member->Domain();
        const double a = domain.ParameterAt((own.Min() - c) / (d - c));
        const double b = domain.ParameterAt((own.Max() - c) / (d - c));
        if (!member->SetDomain(KAM_Interval(a, b))) return false;
    }
    return true;
}

KAM_Point3d KAM_CompositeStrip::PointAt(double t, int side) const {
    const int i = IsValid() ? FindMember(t, side) : -1;
    return i < 0 ? KAM_Point3d(0, 0, 0) : m_members[i]->PointAt(t, side);
}

bool KAM_CompositeStrip::Evaluate(double t, double* values, int n, int side) const {
    const int i = IsValid() && n >= 0 ? FindMember(t, side) : -1;
    return i >= 0 && m_members[i]->Evaluate(t, values, n, side);
}

KAM_SurfaceDerivatives KAM_CompositeStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    const int i = IsValid() && n >= 0 ? FindMember(t, side) : -1;
    if (i < 0) return KAM_SurfaceDerivatives(-1);
    KAM_SurfaceDerivatives r = m_members[i]->SurfaceDerivativesAt(t, n, side);
    if (m_flips[i] && r.order >= 0) r.Transpose();
    return r;
}

KAM_SurfaceDerivatives KAM_CompositeStrip::StripDerivativesAt(double t, int n, int side) const {
    const int i = IsValid() && n >= 0 ? FindMember(t, side) : -1;
    if (i < 0) return KAM_SurfaceDerivatives(-1);
    KAM_SurfaceDerivatives r = m_members[i]->StripDerivativesAt(t, n, side);
    if (m_flips[i] && r.order >= 0) r.Reverse(0);
    return r;
}

bool KAM_CompositeStrip::FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame,
                                     const KAM_CurveDerivatives2d& c, KAM_StripFrameTurn& turn) const {
    const int i = IsValid() && n >= 0 ? FindMember(t, side) : -1;
    if (i < 0) return false;
    if (!m_flips[i]) return m_members[i]->FrameTurnAt(t, n, side, frame, c, turn);
    // A flipped member's frame is this one with the across parameter negated, F = diag(-1, 1): the
    // member sees F c and turns by F G F.
    KAM_SurfaceDerivatives own = frame;
    own.Reverse(0);
    KAM_CurveDerivatives2d curve = c;
    for (KAM_Point2d* p : {&curve.point, &curve.d1, &curve.d2, &curve.d3, &curve.d4}) p->x = -p->x;
    KAM_StripFrameTurn memberTurn;
    if (!m_members[i]->FrameTurnAt(t, n, side, own, curve, memberTurn)) return false;
    for (int l = 0; l < 4; ++l) {
        turn.across[l] = KAM_Point2d(memberTurn.across[l].x, -memberTurn.across[l].y);
        turn.along[l] = KAM_Point2d(-memberTurn.along[l].x, memberTurn.along[l].y);
    }
    return true;
}

bool KAM_CompositeStrip::AddStrips(const KAM_Strip_ptr& strip, bool atStart, double tolerance) {
    if (!strip || strip.Get() == this) return false;
    ResetCache();
    // Written so that a NaN tolerance leaves the tolerance as it is.
    if (tolerance > m_tolerance) m_tolerance = tolerance;
    if (!IsValid() || !strip->IsValid()) return false;
    const KAM_Interval own = Domain(), other = strip->Domain();
    if (!own.IsSet() || !other.IsSet()) return false;
    const double b = atStart ? own.Min() : own.Max();
    const double c = atStart ? other.Max() : other.Min();
    const int k = std::min({Order(), 1, strip->Order()});
    KAM_SurfaceDerivatives r1 = StripDerivativesAt(b, k, 0);
    KAM_SurfaceDerivatives r2 = strip->StripDerivativesAt(c, k, 0);
    if (r1.order < 0 || r2.order < 0) return false;
    // Written so that a NaN distance fails too.
    if (!(Distance3d(r1.point, r2.point) <= m_tolerance)) return false;

    const double length = other.Length();
    const KAM_Interval placed = atStart ? KAM_Interval(b - length, b) : KAM_Interval(b, b + length);
    if (!strip->SetDomain(placed)) return false;

    if (strip->Order() < Order()) LowerOrderForJoin(strip->Order());
    bool flip = false;
    if (Order() >= 1 && r1.order >= 1 && r2.order >= 1) {
        r1.ComputeNormal();
        r2.ComputeNormal();
        const KAM_Point3d n1 = r1.normal, n2 = r2.normal;
        const double dot = DotProduct3d(n1, n2);
        flip = AreParallel3d(n1, n2, kParallelAngle) ? dot < 0.0 : dot * DotProduct3d(r1.sv, r2.sv) < 0.0;
        const KAM_Point3d axis = CrossProduct3d(n1, n2);
        if (axis.SquaredLength() > kTurnedNormalsSquared &&
            (AreParallel3d(axis, r1.sv, kParallelAngle) || AreParallel3d(axis, r2.sv, kParallelAngle)))
            LowerOrderForJoin(0);
    }
    if (Order() < 1) flip = false;

    const KAM_CompositeStrip* composite = KAM_KindCast<KAM_CompositeStrip>(strip);
    const int added = composite ? composite->m_members.GetCount() : 1;
    for (int j = 0; j < added; ++j) {
        const int index = atStart ? added - 1 - j : j;
        const KAM_Strip_ptr member = composite ? composite->m_members[index] : strip;
        const char memberFlip = composite ? composite->m_flips[index] : 0;
        const char flag = static_cast<char>((memberFlip != 0) != flip ? 1 : 0);
        if (atStart) {
            m_members.Insert(0, member);
            m_flips.Insert(0, flag);
            PrependSamples(*member);
        } else {
            m_members.Append(member);
            m_flips.Append(flag);
            AppendSamples(*member);
        }
    }
    return true;
}

bool KAM_CompositeStrip::Reverse() {
    if (!IsValid() || !KAM_Strip::Reverse()) return false;
    bool done = true;
    const int n = m_members.GetCount();
    for (int i = 0; done && i < n; ++i) {
        done = m_members[i]->Reverse();
        m_flips[i] = static_cast<char>(m_flips[i] ? 0 : 1);
    }
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        m_members.Swap(i, j);
        std::swap(m_flips[i], m_flips[j]);
    }
    return done;
}

bool KAM_CompositeStrip::Trim(const KAM_Interval& domain, double tolerance) {
    if (!KAM_Strip::Trim(domain, tolerance)) return false;
    if (m_members.GetCount() == 1) return m_members[0]->Trim(domain, tolerance);
    const double e = tolerance == 0.0 ? 0.0 : KAM_EDIT_TOLERANCE_RULE.Apply(tolerance);
    const double from = domain.Min(), to = domain.Max();
    KAM_ObjectArray<KAM_Strip_ptr> kept;
    KAM_Array<char> flags;
    for (int i = 0; i < m_members.GetCount(); ++i) {
        const KAM_Interval own = m_members[i]->Domain();
        const double g = own.Min(), m = own.Max();
        double h = std::max(from, g), o = std::min(to, m);
        if (g >= h - e) h = g;
        if (m <= o + e) o = m;
        if (std::fabs(h - g) > e || std::fabs(o - m) > e) {
            if (!KAM_IsSet(h) || !KAM_IsSet(o) || !(h < o)) continue;
            if (!m_members[i]->Trim(KAM_Interval(h, o), tolerance)) return false;
        }
        kept.Append(m_members[i]);
        flags.Append(m_flips[i]);
        if (std::fabs(m - to) <= e || m > to) break;
    }
    if (kept.IsEmpty()) return false;
    m_members = kept;
    m_flips = flags;
    return true;
}

bool KAM_CompositeStrip::Extend(const KAM_Interval& interval) {
    if (!KAM_Strip::Extend(interval)) return false;
    if (m_members.GetCount() == 1) return m_members[0]->Extend(interval);
    const double a = interval.Min(), b = interval.Max();
    bool done = true;
    const KAM_Strip_ptr first = m_members[0], last = m_members[m_members.GetCount() - 1];
    const KAM_Interval head = first->Domain();
    if (a < head.Min()) done = first->Extend(KAM_Interval(a, head.Max()));
    const KAM_Interval tail = last->Domain();
    if (done && b > tail.Max()) done = last->Extend(KAM_Interval(tail.Min(), b));
    return done;
}

bool KAM_CompositeStrip::SetClosedContinuity(int order) {
    if (!IsValid()) return false;
    if (m_members.GetCount() == 1) return m_members[0]->SetClosedContinuity(order);
    return ClosedContinuity() <= std::max(order, 0);
}

bool KAM_CompositeStrip::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    if (!IsValid() || !IsClosed(m_tolerance)) return false;
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !KAM_IsSet(t) || !domain.Includes(t)) return false;
    if (KAM_IsExactly(t, domain.Min()) || KAM_IsExactly(t, domain.Max())) return true;
    if (m_members.GetCount() == 1) {
        if (!m_members[0]->ChangeSeam(t, toNearestKnot, fraction)) return false;
        ClearSamples();
        AppendSamples(*m_members[0]);
        return KAM_Strip::ChangeSeam(t, toNearestKnot, fraction);
    }
    const int n = m_members.GetCount();
    int f = -1;
    for (int i = 0; i < n && f < 0; ++i)
        if (KAM_IsExactly(m_members[i]->Domain().Max(), t)) f = i + 1;
    if (f < 0) {
        int i = 0;
        while (i < n && !m_members[i]->Domain().Includes(t)) ++i;
        if (i == n) return false;
        const KAM_KnotVector knots = m_members[i]->GetKnotVector();
        const int degree = knots.Degree();
        int u = -1;
        if (toNearestKnot) {
            u = knots.NearestKnotIndex(t);
        } else {
            const int s = knots.FindSpanFromBelow(t), a = knots.FindSpanFromAbove(t);
            if (s >= 0 && a >= 0 && a == s + 1) {
                const double ks = knots.Knot(s), ka = knots.Knot(a);
                const double r = (t - ks) / (ka - ks);
                if (fraction < r && r < 1.0 - fraction)
                    u = -1;
                else
                    u = t - ks >= ka - t ? a : s;
            } else if (s >= 0) {
                u = s + 1;
            }
        }
        const KAM_Interval own = m_members[i]->Domain();
        const double v = u < 0 ? t : knots.Knot(u);
        // A knot equal to a member end, whichever copy of it was found, is that end.
        if (u == degree - 1 || (u >= 0 && v <= own.Min())) {
            f = i;
        } else if (u == knots.Count() - 1 || (u >= 0 && v >= own.Max())) {
            f = i + 1;
        } else {
            const KAM_Strip_ptr second = AsStrip(m_members[i]->Duplicate());
            if (!second || !KAM_IsSet(v) || !(v > own.Min() && v < own.Max())) return false;
            if (!m_members[i]->Trim(KAM_Interval(own.Min(), v), KAM_PARAMETER_TOLERANCE) ||
                !second->Trim(KAM_Interval(v, own.Max()), KAM_PARAMETER_TOLERANCE))
                return false;
            m_members.Insert(i + 1, second);
            m_flips.Insert(i + 1, m_flips[i]);
            f = i + 1;
        }
    }
    const int count = m_members.GetCount();
    if (f == 0 || f == count) return true;

    // The moved members follow the old last one, their lengths scaled so that the speed is continuous
    // across the old seam.
    double o = m_members[count - 1]->Domain().Max();
    const double startSpeed = Speed(m_members[0], m_members[0]->Domain().Min(), 1);
    const double endSpeed = Speed(m_members[count - 1], o, 0);
    const double scale = endSpeed > 0.0 && startSpeed > 0.0 ? startSpeed / endSpeed : 1.0;
    KAM_ObjectArray<KAM_Strip_ptr> members;
    KAM_Array<char> flags;
    for (int i = f; i < count; ++i) {
        members.Append(m_members[i]);
        flags.Append(m_flips[i]);
    }
    for (int i = 0; i < f; ++i) {
        const KAM_Interval old = m_members[i]->Domain();
        const KAM_Interval moved(o, o + scale * old.Length());
        if (!m_members[i]->SetDomain(moved)) return false;
        RemapSampleParameters(old, moved);
        o = moved.t1;
        members.Append(m_members[i]);
        flags.Append(m_flips[i]);
    }
    m_members = members;
    m_flips = flags;
    return KAM_Strip::ChangeSeam(t, toNearestKnot, fraction);
}

bool KAM_CompositeStrip::MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) {
    if (!IsValid()) return false;
    ResetCache();
    const int n = m_members.GetCount();
    KAM_ObjectArray<KAM_Array<double>> before(n), after(n);
    for (int i = 0; i < n; ++i) {
        KAM_Array<double> a, b;
        const bool done = m_members[i]->MatchSpeedAtKinks(&a, &b);
        before.Append(a);
        after.Append(b);
        if (!done || a.IsEmpty() || b.IsEmpty()) {
            if (oldKinks) *oldKinks = before[0];
            if (newKinks) *newKinks = after[0];
            return false;
        }
    }
    KAM_Array<double> oldList = before[0], newList = after[0];
    for (int k = 1; k < n; ++k) {
        for (int j = 1; j < before[k].GetCount(); ++j) oldList.Append(before[k][j]);
        const double b = newList[newList.GetCount() - 1];
        const double a = after[k][0];
        const double w = Speed(m_members[k - 1], b, 0);
        const double q = Speed(m_members[k], a, 0);
        const double ratio = w > 0.0 ? q / w : 1.0;
        // The member's breakpoints after its own matching, so that they follow its domain change.
        for (int j = 1; j < after[k].GetCount(); ++j) newList.Append(ratio * (after[k][j] - a) + b);
        if (!m_members[k]->SetDomain(KAM_Interval(b, newList[newList.GetCount() - 1]))) return false;
    }
    if (SampleCount() > 0 && !MapSampleParameters(oldList, newList)) return false;
    if (oldKinks) *oldKinks = oldList;
    if (newKinks) *newKinks = newList;
    return true;
}

bool KAM_CompositeStrip::Prepare() {
    ResetCache();
    if (!IsValid()) return false;
    if (m_members.GetCount() == 1) return m_members[0]->Prepare();
    bool done = true;
    for (int i = 0; done && i < m_members.GetCount(); ++i) done = m_members[i]->Prepare();

    if (done && Order() == 0 && HasNurbsForm()) {
        // An order-0 chain of NURBS members becomes one curve strip over the joined curve.
        const KAM_NurbsCurve3d_ptr joined = GetNurbsCurve();
        done = joined && KAM_NurbsCurveBase::MatchSpeedAtKinks(joined->Engine(), nullptr, nullptr) &&
               joined->Engine().RemoveRedundantKnots();
        if (done) {
            m_members.Clear();
            m_flips.SetCount(0);
            m_members.Append(KAM_Strip_ptr::Adopt(new KAM_CurveStrip(KAM_Curve3d_ptr(joined))));
            m_flips.Append(0);
        }
    }
    if (!done) return false;
    for (int i = 0; i + 1 < m_members.GetCount();) {
        if (!SameMergeKind(m_members[i], m_members[i + 1]) ||
            !m_members[i]->Append(m_members[i + 1], false, m_tolerance)) {
            ++i;
            continue;
        }
        // The merged member is prepared again; a failure there is the chain's.
        done = m_members[i]->Prepare() && done;
        m_members.RemoveAt(i + 1);
        m_flips.Remove(i + 1);
    }
    return done;
}

bool KAM_CompositeStrip::HasNurbsForm() const {
    if (!IsValid()) return false;
    for (const KAM_Strip_ptr& member : m_members)
        if (!member->HasNurbsForm()) return false;
    return true;
}

KAM_NurbsCurve3d_ptr KAM_CompositeStrip::GetNurbsCurve() const {
    if (!HasNurbsForm()) return KAM_NurbsCurve3d_ptr();
    const KAM_NurbsCurve3d_ptr first = m_members[0]->GetNurbsCurve();
    if (!first) return KAM_NurbsCurve3d_ptr();
    KAM_NurbsCurve3d_ptr joined = CopyNurbsCurve3d(*first);
    for (int i = 1; i < m_members.GetCount(); ++i) {
        const KAM_NurbsCurve3d_ptr next = m_members[i]->GetNurbsCurve();
        // A curve missing a member would be a plausible wrong answer.
        if (!next || !joined->Engine().Append(next->Engine(), false, m_tolerance)) return KAM_NurbsCurve3d_ptr();
    }
    return joined;
}

KAM_KnotVector KAM_CompositeStrip::GetKnotVector() const {
    if (!IsValid()) return KAM_KnotVector();
    if (m_members.GetCount() == 1) return m_members[0]->GetKnotVector();
    const int n = m_members.GetCount();
    KAM_ObjectArray<KAM_KnotVector> vectors(n);
    int degree = 0;
    for (const KAM_Strip_ptr& member : m_members) {
        KAM_KnotVector knots = member->GetKnotVector();
        if (!knots.IsValid(false)) return KAM_KnotVector();
        degree = std::max(degree, knots.Degree());
        vectors.Append(knots);
    }
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int i = 0; i < n; ++i) {
        KAM_KnotVector& knots = vectors[i];
        const int d = knots.Degree(), total = knots.KnotCount();
        const double start = knots.Knot(d - 1), end = knots.Knot(knots.Count() - 1);
        if (!KAM_IsSet(start) || !KAM_IsSet(end)) return KAM_KnotVector();
        for (int j = 0; j < d - 1; ++j)
            if (!knots.SetKnot(j, start)) return KAM_KnotVector();
        for (int j = knots.Count(); j < total; ++j)
            if (!knots.SetKnot(j, end)) return KAM_KnotVector();
        if (d < degree && !knots.IncreaseDegree(degree)) return KAM_KnotVector();
        KAM_Array<double> distinct;
        KAM_Array<int> counts;
        if (!knots.GetDistinctKnots(distinct, counts)) return KAM_KnotVector();
        for (int j = i == 0 ? 0 : 1; j < distinct.GetCount(); ++j) {
            values.Append(distinct[j]);
            multiplicities.Append(counts[j]);
        }
    }
    KAM_KnotVector result(degree, values, multiplicities);
    return result.IsValid(false) ? result : KAM_KnotVector();
}

void KAM_CompositeStrip::UnifyCrossDirections() {
    bool native = false, other = false;
    for (const KAM_Strip_ptr& member : m_members) (IsNativeCross(member) ? native : other) = true;
    if (!native || !other) return;
    for (KAM_Strip_ptr& member : m_members) {
        // Cross functions a member built with its old frame would outlive the flag.
        member->ResetCache();
        if (KAM_CylinderStrip* cylinder = KAM_KindCast<KAM_CylinderStrip>(member))
            cylinder->SetPerpendicularCross(true);
        if (KAM_CurveOnSurfaceStrip* strip = KAM_KindCast<KAM_CurveOnSurfaceStrip>(member))
            strip->SetGeneralFrame(true);
        if (KAM_CurveOverSurfaceStrip* over = KAM_KindCast<KAM_CurveOverSurfaceStrip>(member))
            over->SetForcePerpendicularCross(true);
    }
    ResetCache();
}

bool KAM_CompositeStrip::ConvertCurveEnds() {
    const int n = m_members.GetCount();
    if (n < 2 || Order() > 0) return false;
    auto isCurve = [this](int i) { return KAM_KindCast<KAM_CurveStrip>(m_members[i]) != nullptr; };
    auto convert = [this](int i, const KAM_Point3d& direction) {
        const KAM_CurveStrip* curve = KAM_KindCast<KAM_CurveStrip>(m_members[i]);
        m_members[i] = KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve->Curve(), direction));
    };
    bool converted = false;
    int first = 0;
    while (first < n && isCurve(first)) ++first;
    if (first >= 1 && first < n) {
        const KAM_Strip_ptr& real = m_members[first];
        const KAM_SurfaceDerivatives r = real->StripDerivativesAt(real->Domain().Min(), 1, 1);
        if (r.order >= 1) {
            for (int i = first - 1; i >= 0; --i) convert(i, r.su);
            converted = true;
        }
    }
    int last = n - 1;
    while (last >= 0 && isCurve(last)) --last;
    if (last >= 0 && last < n - 1) {
        const KAM_Strip_ptr& real = m_members[last];
        const KAM_SurfaceDerivatives r = real->StripDerivativesAt(real->Domain().Max(), 1, 0);
        if (r.order >= 1) {
            for (int i = last + 1; i < n; ++i) convert(i, r.su);
            converted = true;
        }
    }
    if (!converted) return false;
    ResetCache();
    int order = kMaxOrder;
    for (const KAM_Strip_ptr& member : m_members) order = std::min(order, member->Order());
    SetOrders(order, order);
    if (order <= 0) return true;
    for (int k = 0; k + 1 < n; ++k) {
        KAM_SurfaceDerivatives a = m_members[k]->StripDerivativesAt(m_members[k]->Domain().Max(), 1, 0);
        KAM_SurfaceDerivatives b = m_members[k + 1]->StripDerivativesAt(m_members[k + 1]->Domain().Min(), 1, 0);
        a.ComputeNormal();
        b.ComputeNormal();
        const bool opposite = DotProduct3d(a.normal, b.normal) < 0.0;
        m_flips[k + 1] = static_cast<char>((m_flips[k] != 0) != opposite ? 1 : 0);
    }
    return true;
}
