// MatchCurveEnds: orientation of open and closed section curves and the correspondence of seams.
#include "kernel/fitting/curve_end_matching.h"

#include <cmath>
#include <utility>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/point2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/point_set_geometry.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/strip.h"

namespace {

// A curve whose ends lie this close counts as closed.
constexpr double kClosedTolerance = 0.001;
// Normals this parallel (as a cosine) describe one plane direction.
constexpr double kParallelNormals = 0.9;
// A seam tangent within this angle of the previous one takes the nearest point to the previous seam.
constexpr double kSeamAngle = 0.03490658503988659;
// Closed curves are sampled at no fewer knot values than this.
constexpr int kMinimumPlaneSamples = 9;
// Probes of an open curve at these fractions of its domain.
constexpr double kProbeFraction = 0.2;

struct Options {
    bool keepKnots;
    double spanFraction;
    bool unitizeKinks;
    double kinkAngle;
};

bool KnotsOf(const KAM_Curve3d& c, KAM_KnotVector& knots) {
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&c)) {
        knots = nurbs->Engine().Knots();
        return true;
    }
    if (const KAM_Strip* strip = KAM_KindCast<KAM_Strip>(&c)) {
        knots = strip->GetKnotVector();
        return true;
    }
    return false;
}

bool IsClosedSection(const KAM_Curve3d_ptr& c) {
    if (!c) return false;
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(c.Get()))
        return nurbs->Engine().PeriodicContinuity() >= 0 ||
               (nurbs->Engine().Knots().IsClamped(-1) && c->IsClosed(kClosedTolerance));
    if (const KAM_Strip* strip = KAM_KindCast<KAM_Strip>(c.Get()))
        return strip->ClosedContinuity() >= 0 ||
               (strip->GetKnotVector().IsClamped(-1) && c->IsClosed(kClosedTolerance));
    return false;
}

// The distinct knot values, those outside the domain counted as its ends.
void DistinctValues(const KAM_KnotVector& knots, const KAM_Interval& domain, KAM_Array<double>& out) {
    out.SetCount(0);
    for (int i = 0; i < knots.KnotCount(); ++i) {
        const double v = std::min(std::max(knots.Knot(i), domain.Min()), domain.Max());
        if (out.GetCount() == 0 || out[out.GetCount() - 1] != v) out.Append(v);
    }
}

void ChangeSeamTo(const KAM_Curve3d_ptr& c, double s, const Options& o, char& moved) {
    if (!c || !KAM_IsNumber(s)) return;
    const double before = c->Domain().Min();
    if (KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(c.Get())) {
        KAM_NurbsCurveBase& e = nurbs->Engine();
        if (!e.ChangeSeam(s, o.keepKnots, o.spanFraction)) return;
        // A curve without kinks or with a smooth seam has no speeds to match or knots to drop.
        (void)KAM_NurbsCurveBase::MatchSpeedAtKinks(e, nullptr, nullptr);
        (void)e.RemoveRedundantKnots();
        if (o.unitizeKinks) (void)nurbs->ReparametrizeAtKinks(o.kinkAngle, nullptr, nullptr);
    } else if (KAM_Strip* strip = KAM_KindCast<KAM_Strip>(c.Get())) {
        if (!strip->ChangeSeam(s, o.keepKnots, o.spanFraction)) return;
        (void)strip->MatchSpeedAtKinks(nullptr, nullptr);  // false only when there is no kink
        if (!strip->Prepare()) return;
    } else {
        return;
    }
    if (c->Domain().Min() != before) moved = 1;
}

struct Probes {
    KAM_Point3d p[4];
};

Probes OwnProbes(const KAM_Curve3d& c) {
    const KAM_Interval d = c.Domain();
    Probes r;
    r.p[0] = c.PointAt(d.t0, 1);
    r.p[1] = c.PointAt((1 - kProbeFraction) * d.t0 + kProbeFraction * d.t1, 0);
    r.p[2] = c.PointAt(kProbeFraction * d.t0 + (1 - kProbeFraction) * d.t1, 0);
    r.p[3] = c.PointAt(d.t1, 0);
    return r;
}

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

void OpenHandling(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, const KAM_Array<char>& closed,
                  KAM_Array<char>& reversed, KAM_Array<char>& seamMoved, const Options& o,
                  const KAM_Point3d& reference) {
    const int n = curves.GetCount();
    const bool hasReference = reference.IsSet();
    Probes previous;
    if (curves[0]) previous = OwnProbes(*curves[0]);
    for (int j = 1; j < n; ++j) {
        const KAM_Curve3d_ptr& c = curves[j];
        const char p = reversed[j - 1];
        if (!c) {
            reversed[j] = p;
            continue;
        }
        Probes current;
        if (closed[j]) {
            double u[4];
            for (int k = 0; k < 4; ++k) {
                u[k] = KAM_UNSET_VALUE;
                ClosestPointOnCurve(previous.p[k], c, current.p[k], &u[k], nullptr);
            }
            const bool set = KAM_IsSet(u[0]) && KAM_IsSet(u[1]) && KAM_IsSet(u[2]) && KAM_IsSet(u[3]);
            const double lo = std::min(u[0], u[3]), hi = std::max(u[0], u[3]);
            if (set && lo <= u[1] && u[1] <= hi && lo <= u[2] && u[2] <= hi) {
                reversed[j] = u[3] > u[0] ? p : char(!p);
            } else {
                const double s = KAM_IsSet(u[0]) && KAM_IsSet(u[3]) ? 0.5 * (u[0] + u[3]) : KAM_UNSET_VALUE;
                ChangeSeamTo(c, s, o, seamMoved[j]);
                reversed[j] = u[0] > u[3] ? p : char(!p);
            }
        } else {
            current = OwnProbes(*c);
            bool same = true;
            if (hasReference) {
                const double dS = Distance(current.p[0], reference), dE = Distance(current.p[3], reference);
                const double pS = Distance(previous.p[0], reference), pE = Distance(previous.p[3], reference);
                same = std::min(dS + pE, dE + pS) >= std::min(dS + pS, dE + pE);
            } else {
                double s = 0, r = 0;
                for (int k = 0; k < 4; ++k) {
                    s += Distance(current.p[k], previous.p[k]);
                    r += Distance(current.p[k], previous.p[3 - k]);
                }
                same = r >= s;
            }
            reversed[j] = same ? p : char(!p);
        }
        previous = current;
    }
    for (int j = 1; j < n; ++j)
        if (reversed[j] && curves[j] && !curves[j]->Reverse()) reversed[j] = 0;
}

struct PlaneData {
    KAM_Point3d mean{0, 0, 0}, seam{0, 0, 0}, normal{0, 0, 0}, tangent{0, 0, 0};
};

KAM_Point2d InFrame(const KAM_Point3d& v, const KAM_Point3d& r, const KAM_Point3d& b) {
    return KAM_Point2d(DotProduct3d(v, r), DotProduct3d(v, b));
}

void ClosedHandling(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, KAM_Array<char>& reversed,
                    KAM_Array<char>& seamMoved, const Options& o, const KAM_Point3d& reference) {
    const int n = curves.GetCount();
    if (reference.IsSet()) {
        for (int j = 0; j < n; ++j) {
            const KAM_Curve3d_ptr& c = curves[j];
            KAM_KnotVector knots;
            if (!c || !KnotsOf(*c, knots)) continue;
            KAM_Array<double> values;
            DistinctValues(knots, c->Domain(), values);
            double best = (c->PointAtStart() - reference).SquaredLength(), chosen = KAM_UNSET_VALUE;
            for (int i = 1; i + 1 < values.GetCount(); ++i) {
                const double d = (c->PointAt(values[i], 0) - reference).SquaredLength();
                if (d < best) {
                    best = d;
                    chosen = values[i];
                }
            }
            if (KAM_IsSet(chosen)) ChangeSeamTo(c, chosen, o, seamMoved[j]);
        }
    }
    PlaneData previous, current;
    if (curves[0]) {
        (void)ClosedCurvePlane(curves[0], previous.mean, previous.seam, previous.normal);  // rejected: zeros stay
        previous.tangent = curves[0]->TangentAt(curves[0]->Domain().Min(), 0);
    }
    for (int j = 1; j < n; ++j) {
        const KAM_Curve3d_ptr& c = curves[j];
        if (!c) continue;
        (void)ClosedCurvePlane(c, current.mean, current.seam, current.normal);  // rejected: the slot's data stay
        const KAM_Point3d nj = current.normal, np = previous.normal;
        const double d = DotProduct3d(nj, np);
        bool flip = false;
        if (std::fabs(d) > kParallelNormals) {
            flip = d < 0;
        } else {
            const KAM_Point3d between = current.mean - previous.mean;
            flip = DotProduct3d(between, nj) * DotProduct3d(between, np) < 0;
        }
        if (flip && c->Reverse()) {
            reversed[j] = 1;
            current.normal = current.normal * -1.0;
        }
        const KAM_Point3d& n1 = current.normal;
        KAM_Point3d r;
        if (DotProduct3d(n1, np) > kParallelNormals) {
            const KAM_Point3d e = previous.seam - previous.mean;
            r = e - n1 * DotProduct3d(e, n1);
        } else {
            r = CrossProduct3d(np, n1);
        }
        if (r.Length() > 0) r.Normalize();
        const KAM_Point3d bp = CrossProduct3d(np, r), bj = CrossProduct3d(n1, r);
        KAM_Point3d e = previous.seam - previous.mean;
        if (e.Length() > 0) e.Normalize();
        const double x = DotProduct3d(e, r), y = DotProduct3d(e, bp);
        const double radius = (current.seam - current.mean).Length();
        const KAM_Point3d q = current.mean + (r * x + bj * y) * radius;

        const KAM_Point2d previousDirection = InFrame(previous.tangent, r, bp);
        KAM_Point3d foot;
        double ta = KAM_UNSET_VALUE, tb = KAM_UNSET_VALUE;
        ClosestPointOnCurve(previous.seam, c, foot, &ta, nullptr);
        ClosestPointOnCurve(q, c, foot, &tb, nullptr);
        const double aa =
            KAM_IsSet(ta) ? AngleBetween2d(InFrame(c->TangentAt(ta, 0), r, bj), previousDirection) : KAM_UNSET_VALUE;
        const double ab =
            KAM_IsSet(tb) ? AngleBetween2d(InFrame(c->TangentAt(tb, 0), r, bj), previousDirection) : KAM_UNSET_VALUE;
        const double s = (KAM_IsSet(aa) && (aa <= kSeamAngle || !KAM_IsSet(ab) || aa <= ab)) ? ta : tb;
        ChangeSeamTo(c, s, o, seamMoved[j]);
        KAM_Point3d point, derivative;
        if (c->Ev1Der(c->Domain().Min(), point, derivative, 1)) {
            current.seam = point;
            current.tangent = derivative;
        }
        std::swap(previous, current);
    }
}

}  // namespace

bool ClosedCurvePlane(const KAM_Curve3d_ptr& curve, KAM_Point3d& mean, KAM_Point3d& seam, KAM_Point3d& normal) {
    if (!curve || !curve->IsValid() || !curve->IsClosed(kClosedTolerance)) return false;
    const KAM_Interval domain = curve->Domain();
    KAM_KnotVector knots;
    if (!KnotsOf(*curve, knots)) knots = KAM_KnotVector(1, KAM_Interval(domain.Min(), domain.Max()));
    const int d = knots.Degree();
    if (d < 1 || knots.Count() <= d || !knots.IsValid(false)) return false;
    for (int i = 0; i + d < knots.KnotCount(); ++i)
        if (knots.Knot(i) == knots.Knot(i + d)) return false;
    KAM_Array<double> values;
    DistinctValues(knots, domain, values);
    while (values.GetCount() >= 2 && values.GetCount() < kMinimumPlaneSamples) {
        KAM_Array<double> finer;
        for (int i = 0; i + 1 < values.GetCount(); ++i) {
            finer.Append(values[i]);
            finer.Append(0.5 * (values[i] + values[i + 1]));
        }
        finer.Append(values[values.GetCount() - 1]);
        values = finer;
    }
    if (values.GetCount() < 2) return false;
    KAM_ObjectArray<KAM_Point3d> samples;
    for (int i = 0; i + 1 < values.GetCount(); ++i) samples.Append(curve->PointAt(values[i], 0));
    KAM_Point3d m, a1, a2, a3;
    const bool fitted = samples.GetCount() >= 3 && ComputePrincipalAxes(samples, m, a1, a2, a3);
    if (!fitted && !ComputeCentroid(samples, m)) return false;
    const KAM_Point3d p0 = samples[0], t = curve->TangentAt(values[0], 0);
    KAM_Point3d nn;
    if (fitted) {
        nn = a3;
        if (DotProduct3d(CrossProduct3d(t, nn), p0 - m) < 0) nn = nn * -1.0;
    } else {
        nn = CrossProduct3d(p0 - m, t);
        if (nn.SquaredLength() >= KAM_ZERO_TOLERANCE)
            nn.Normalize();
        else
            nn = KAM_Point3d(0, 0, 1);
    }
    mean = m;
    seam = p0;
    normal = nn;
    return true;
}

void MatchCurveEnds(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, KAM_Array<char>& reversed,
                    KAM_Array<char>& seamMoved, bool keepKnots, double spanFraction, bool unitizeKinks,
                    double kinkAngle, const KAM_Point3d& reference) {
    const int n = curves.GetCount();
    reversed.SetCount(n);
    seamMoved.SetCount(n);
    for (int i = 0; i < n; ++i) reversed[i] = seamMoved[i] = 0;
    if (n < 2) return;
    KAM_Array<char> closed;
    bool allClosed = true;
    for (int i = 0; i < n; ++i) {
        closed.Append(IsClosedSection(curves[i]) ? 1 : 0);
        allClosed = allClosed && closed[i];
    }
    const Options o{keepKnots, spanFraction, unitizeKinks, kinkAngle};
    if (allClosed)
        ClosedHandling(curves, reversed, seamMoved, o, reference);
    else
        OpenHandling(curves, closed, reversed, seamMoved, o, reference);
}

namespace {

KAM_ObjectArray<KAM_Curve3d_ptr> CurveList(const KAM_ObjectArray<KAM_Geometry_ptr>& geometry) {
    KAM_ObjectArray<KAM_Curve3d_ptr> curves(geometry.GetCount());
    for (int i = 0; i < geometry.GetCount(); ++i) curves.Append(KAM_Curve3d_ptr(geometry[i]));
    return curves;
}

}  // namespace

void MatchCurveEndsOfCurves(const KAM_ObjectArray<KAM_Geometry_ptr>& geometry, KAM_Array<char>& reversed,
                            KAM_Array<char>& seamMoved, double spanFraction, double kinkAngle) {
    MatchCurveEnds(CurveList(geometry), reversed, seamMoved, true, spanFraction, true, kinkAngle, KAM_Point3d(0, 0, 0));
}

void MatchCurveEndsWithCondition(const KAM_ObjectArray<KAM_Geometry_ptr>& geometry, KAM_Array<char>& reversed,
                                 KAM_Array<char>& seamMoved, bool keepKnots, double spanFraction, double kinkAngle) {
    MatchCurveEnds(CurveList(geometry), reversed, seamMoved, keepKnots, spanFraction, false, kinkAngle,
                   KAM_UNSET_POINT);
}
