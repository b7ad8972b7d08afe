// KAM_SurfaceAlignOperator: preparation of the working copy, the target ranges and parameters, and
// the run of the edge alignment steps.
#include "kernel/fitting/surface_align_operator.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/iso_line_evaluator.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/fitting/approximate_curve_on_knots.h"
#include "kernel/fitting/surface_edge_align.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"

namespace {

// A surface counts as closed in a direction when its rows meet within the kernel's zero tolerance.
constexpr double kClosureTolerance = KAM_ZERO_TOLERANCE;
// Fairing of the row fits where the degree along an edge is high enough to oscillate.
constexpr double kHighDegreeSmoothing = 0.02;
constexpr int kHighDegree = 5;
constexpr int kMaxContinuity = 4;
// Rows that the plane rules own next to a plane edge: orders 1 to 3.
constexpr int kMaxPlaneRows = 3;
// Rounds of knot refinement along edges that miss their targets, and the spans they may reach.
constexpr int kMaxRefinements = 4;
constexpr int kMaxRefinedSpans = 64;

bool AtMaximum(int edge) { return edge == 1 || edge == 2; }

// The point of edge i of the surface at parameter t along it.
KAM_Point3d EdgePoint(const KAM_NurbsSurface& s, int edge, double t) {
    const int cross = 1 - edge % 2;
    const KAM_Interval d = s.Domain(cross);
    const double c = AtMaximum(edge) ? d.Max() : d.Min();
    return edge % 2 == 0 ? s.PointAt(t, c, 0, 0) : s.PointAt(c, t, 0, 0);
}

double FootParameter(const KAM_Point3d& p, const KAM_Curve3d& curve, double* distance) {
    KAM_Point3d q;
    double t = KAM_UNSET_VALUE, dist = KAM_UNSET_VALUE;
    ClosestPointOnCurve(p, curve, q, &t, &dist);
    if (distance) *distance = dist;
    return t;
}

// The foot parameter on the curve of the point of sample j of a run along an edge, the feet of the
// samples before it in `feet`: refined from the parameter those feet predict, and searched for over
// the whole curve when that does not come within `near` of the point, for the first sample and on a
// closed curve (two parameters there give its seam point).
double FootAlong(const KAM_Point3d& p, const KAM_Curve3d& curve, bool closed, const KAM_Array<double>& samples,
                 const KAM_Array<double>& feet, double near, double* distance) {
    const int j = feet.GetCount();
    const KAM_Interval domain = curve.Domain();
    if (!closed && j > 0 && j < samples.GetCount() && domain.IsSet() && KAM_IsSet(feet[j - 1]) &&
        std::isfinite(feet[j - 1])) {
        double seed = feet[j - 1];
        const double step = j > 1 ? samples[j - 1] - samples[j - 2] : 0.0;
        if (j > 1 && KAM_IsSet(feet[j - 2]) && std::isfinite(feet[j - 2]) && step != 0.0)
            seed += (feet[j - 1] - feet[j - 2]) * (samples[j] - samples[j - 1]) / step;
        if (std::isfinite(seed)) {
            seed = std::min(std::max(seed, domain.Min()), domain.Max());
            KAM_Interval window = domain;
            KAM_Point3d q;
            double at = KAM_UNSET_VALUE, gap = KAM_UNSET_VALUE;
            RefineClosestPointOnCurve(p, curve, seed, window, q, &at, &gap, nullptr);
            // The refinement stops once the point moves by less than the point tolerance; a second
            // one from there takes the foot to the accuracy of the whole-curve search.
            if (KAM_IsSet(at) && std::isfinite(at)) {
                window = domain;
                RefineClosestPointOnCurve(p, curve, at, window, q, &at, &gap, nullptr);
            }
            if (KAM_IsSet(at) && std::isfinite(at) && KAM_IsSet(gap) && gap <= near) {
                if (distance) *distance = gap;
                return at;
            }
        }
    }
    return FootParameter(p, curve, distance);
}

// Trim and cut tolerance of target copies.
constexpr double kTrimTolerance = 1.0 / 8388608.0;  // 2^-23
// Snapping distance, as a fraction of the neighbouring span, when the edge's and the target's knots merge.
constexpr double kKnotMergeFraction = 0.001;
// Accuracy of the arc-length parameters of the target.
constexpr double kArcLengthTolerance = 0.001;

double KnotTolerance(const KAM_KnotVector& k) {
    const KAM_Interval d = k.Domain();
    return d.IsSet() ? std::fabs(d.Length()) * KAM_ZERO_TOLERANCE : KAM_ZERO_TOLERANCE;
}

// Index (i, j) of control point k of the boundary row of side `side` in a net of count u x v.
void BoundaryIndex(int side, int k, int countU, int countV, int& i, int& j) {
    i = side == 1 ? countU - 1 : side == 3 ? 0 : k;
    j = side == 0 ? 0 : side == 2 ? countV - 1 : k;
}

int BoundaryCount(const KAM_NurbsSurface& s, int side) { return s.Count(side % 2); }

// A copy of the target cut to the range of the edge and running with it on the edge's domain.
bool FitCurveToEdge(KAM_NurbsCurve3d& curve, const KAM_Interval& range, bool reversed, const KAM_Interval& domain) {
    const KAM_Interval cut(range.Min(), range.Max());
    if (curve.Domain() != cut && !curve.Trim(cut, kTrimTolerance)) return false;
    if (reversed && !curve.Reverse()) return false;
    return curve.Domain() == domain || curve.SetDomain(domain);
}

bool FitSurfaceToEdge(KAM_NurbsSurface& s, int along, const KAM_Interval& range, bool reversed,
                      const KAM_Interval& domain) {
    const KAM_Interval cut(range.Min(), range.Max());
    if (s.Domain(along) != cut && !s.Trim(along, cut, kTrimTolerance)) return false;
    if (reversed && !s.Reverse(along)) return false;
    return s.Domain(along) == domain || s.SetDomain(along, domain);
}

// Knot refinement of an adopted target without NURBS form: the fit's limits (degree, spans, fits
// without progress) and where a new knot goes, as a fraction of its span from an existing one.
constexpr int kRefineMaxDegree = 5;
constexpr int kRefineMaxSpans = 100;
constexpr int kRefineHistory = 4;
constexpr double kRefineInsertFraction = 0.1;

struct Refinement {
    bool smoothKnots = false;
    double tolerance = 0.0;
};

// A strip that lies on a surface, or over one, along a curve that is no iso line of it.
bool FollowsNoIsoLine(const KAM_Strip& strip) {
    if (const KAM_CurveOnSurfaceStrip* on = KAM_KindCast<KAM_CurveOnSurfaceStrip>(&strip))
        return on->IsoDirection() == KAM_CurveOnSurface::kNone;
    if (const KAM_CurveOverSurfaceStrip* over = KAM_KindCast<KAM_CurveOverSurfaceStrip>(&strip))
        return over->IsoDirection() == -1;
    return false;
}

// Phase of adoption along edge direction t: the surface gets the union of its own knots and the
// target's (and the target's degree when higher), and the target's NURBS data are cut, turned and
// re-parameterized to run with the edge on its domain. False only when the surface cannot take
// the knots; a target that cannot be prepared simply gives no NURBS data.
bool AdoptTargetKnots(KAM_NurbsSurface& work, int t, const KAM_Strip_ptr& target, const KAM_Interval& range,
                      bool reversed, int order, int transferOrder, const Refinement& refinement,
                      KAM_NurbsCurve3d_ptr& curve, KAM_NurbsSurface_ptr& surface, int& side) {
    const KAM_Strip& strip = *target;
    const KAM_KnotVector K = work.Knots(t);
    const KAM_Interval d = work.Domain(t);
    if (!K.IsValid(false) || !range.IsSet() || !d.IsSet()) return true;
    KAM_KnotVector T = strip.GetKnotVector();
    const KAM_Interval cut(range.Min(), range.Max());
    if (T.Degree() < 1 || !T.IsValid(false)) return true;
    if (T.Domain() != cut && !T.Trim(cut, kTrimTolerance)) return true;
    if (reversed && !T.Reverse()) return true;
    KAM_ObjectArray<KAM_KnotVector> inputs;
    inputs.Append(K);
    inputs.Append(T);
    KAM_ObjectArray<KAM_Array<double>> lengths, maps;
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    KAM_KnotVector V(inputs, lengths, work.PeriodicContinuity(t), values, multiplicities, maps, nullptr,
                     kKnotMergeFraction, 0.0, 0);
    if (!V.IsValid(false)) return true;
    if (!strip.HasNurbsForm() && FollowsNoIsoLine(strip)) {
        // The merged knots need not carry the target: they are refined by fitting it on them (the
        // fit itself is not kept), over the range and running with the target.
        if (reversed && !V.Reverse()) return true;
        if (range.IsSet() && V.Degree() > 0 && !V.SetDomainInterval(cut)) return true;
        // Kinks that cannot be thinned stay.
        if (refinement.smoothKnots && V.Degree() >= 2) (void)V.CapInteriorMultiplicity();
        KAM_Curve3d_ptr fitted;
        double deviation = 0.0, bending = 0.0, jerk = 0.0;
        ApproximateCurveOnKnots(KAM_Curve3d_ptr(target), V, fitted, deviation, kRefineMaxDegree, kRefineMaxSpans,
                                kRefineHistory, work.PeriodicContinuity(t) >= 0, refinement.smoothKnots,
                                refinement.tolerance, kRefineInsertFraction, bending, jerk);
        if (reversed && !V.Reverse()) return true;
    }
    if (V.Domain() != d && !V.SetDomainInterval(d)) return true;
    if (V.Degree() > work.Degree(t) && !work.IncreaseDegree(t, V.Degree())) return false;
    KAM_Array<double> missing;
    const double tol = KnotTolerance(V);
    if (!V.GetMissingKnots(work.Knots(t), missing, tol)) return true;
    if (missing.GetCount() > 0 && !work.InsertKnotsAt(t, missing, tol)) return false;
    if (!strip.HasNurbsForm()) return true;
    const KAM_CurveOnSurfaceStrip* onSurface = KAM_KindCast<KAM_CurveOnSurfaceStrip>(&strip);
    side = onSurface ? onSurface->BoundarySide() : -1;
    if (side < 0 || strip.SampleCount() > 0 || order < 1 || transferOrder < order) {
        side = -1;
        const KAM_NurbsCurve3d_ptr source = strip.GetNurbsCurve();
        if (source) curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(*source));
        if (curve && !FitCurveToEdge(*curve, range, reversed, d)) curve = KAM_NurbsCurve3d_ptr();
    } else {
        surface = onSurface->NurbsSurface();
        if (surface && !FitSurfaceToEdge(*surface, side % 2, range, reversed, d)) surface = KAM_NurbsSurface_ptr();
        if (!surface) side = -1;
    }
    return true;
}

// The rows next to edge `edge` that the alignment steps recompute: up to its order, as far as the
// degree and the control points across allow beside the rows the opposite edge takes.
int OwnedRows(const KAM_NurbsSurface& s, int edge, const int* order) {
    const int across = 1 - edge % 2, count = s.Count(across), opposite = order[(edge + 2) % 4];
    int rows = 0;
    for (int d = 1; d <= order[edge] && d <= s.Degree(across); ++d) {
        const int others = opposite < 0 ? 0 : std::min(opposite, d) + 1;
        if (d + 1 + others > count) break;
        rows = d;
    }
    return rows;
}

// Control point k of the boundary row of `edge` takes weight w; the weights of the next `rows` rows
// at k are scaled alike, so that the ratios across the edge, which the cross derivatives carry,
// stay as they were and the steps can meet a target whose rows keep their own.
bool AdoptRowWeight(KAM_NurbsSurface& s, int edge, int k, double w, int rows) {
    const int cu = s.Count(0), cv = s.Count(1);
    int a, b;
    BoundaryIndex(edge, k, cu, cv, a, b);
    const double old = s.Weight(a, b);
    if (!(old > 0.0) || !s.SetWeight(a, b, w)) return false;
    const int di = edge == 1 ? -1 : edge == 3 ? 1 : 0, dj = edge == 0 ? 1 : edge == 2 ? -1 : 0;
    for (int d = 1; d <= rows; ++d)
        if (!s.SetWeight(a + d * di, b + d * dj, s.Weight(a + d * di, b + d * dj) * w / old)) return false;
    return true;
}

// Rules at the control points (the plane rules, the transfer of a target's own rows) hold at every
// point of the edge only with row weights that keep one ratio across along the edge: then each
// cross derivative of the surface is a combination of the control-point ones with the boundary's
// weights, and a target whose rows keep theirs can be met exactly. So the next `rows` rows of a
// constrained edge take that form, each its mean ratio to the boundary row; rows already in it
// stay. (With other weights no row can make the cross derivative normal to a plane all along.)
constexpr double kWeightRatioTolerance = 1e-12;

bool ProportionalRowWeights(KAM_NurbsSurface& s, int edge, int rows) {
    if (!s.IsRational()) return true;
    const int cu = s.Count(0), cv = s.Count(1), m = BoundaryCount(s, edge);
    const int di = edge == 1 ? -1 : edge == 3 ? 1 : 0, dj = edge == 0 ? 1 : edge == 2 ? -1 : 0;
    for (int d = 1; d <= rows; ++d) {
        double sum = 0.0, lo = 0.0, hi = 0.0;
        for (int k = 0; k < m; ++k) {
            int a, b;
            BoundaryIndex(edge, k, cu, cv, a, b);
            const double w0 = s.Weight(a, b), r = s.Weight(a + d * di, b + d * dj) / w0;
            if (!(w0 > 0.0) || !(r > 0.0) || !std::isfinite(r)) return false;
            sum += r;
            lo = k == 0 ? r : std::min(lo, r);
            hi = k == 0 ? r : std::max(hi, r);
        }
        if (hi - lo <= kWeightRatioTolerance * hi) continue;
        const double ratio = sum / m;
        for (int k = 0; k < m; ++k) {
            int a, b;
            BoundaryIndex(edge, k, cu, cv, a, b);
            if (!s.SetWeight(a + d * di, b + d * dj, ratio * s.Weight(a, b))) return false;
        }
    }
    return true;
}

// The strip's parameters at the two end positions: a kink (a knot of full degree multiplicity)
// or an end of the strip within the gap distance wins over the foot point.
KAM_Interval PositionRange(const KAM_Strip& strip, const KAM_Point3d positions[2], double gap2) {
    const KAM_Interval r = strip.Domain();
    KAM_Array<double> kinks;
    const KAM_KnotVector k = strip.GetKnotVector();
    if (k.Degree() > 0 && k.IsValid(false)) {
        const double* u = k.Knots();
        const int n = k.KnotCount();
        for (int a = 0; a < n;) {
            int b = a;
            while (b < n && u[b] == u[a]) ++b;
            if (u[a] > r.Min() && u[a] < r.Max() && b - a >= k.Degree()) kinks.Append(u[a]);
            a = b;
        }
    }
    const KAM_Point3d start = strip.PointAt(r.t0, 0), end = strip.PointAt(r.t1, 0);
    double ends[2];
    for (int e = 0; e < 2; ++e) {
        const KAM_Point3d& p = positions[e];
        double t = KAM_UNSET_VALUE;
        for (int j = 0; j < kinks.GetCount() && KAM_IsUnset(t); ++j) {
            const KAM_Point3d q = strip.PointAt(kinks[j], 0);
            if ((q - p).SquaredLength() < gap2) t = kinks[j];
        }
        if (KAM_IsUnset(t) && (start - p).SquaredLength() < gap2) t = r.Min();
        if (KAM_IsUnset(t) && (end - p).SquaredLength() < gap2) t = r.Max();
        if (KAM_IsUnset(t)) t = FootParameter(p, strip, nullptr);
        ends[e] = t;
    }
    return KAM_Interval(ends[0], ends[1]);
}

// Target parameters at the same fractions of arc length along the edge and along the range of the
// target (counted from the other end when the edge runs against it).
bool ArcLengthMap(const KAM_NurbsSurface& work, int edge, const KAM_Array<double>& samples, const KAM_Strip_ptr& strip,
                  const KAM_Interval& range, bool reversed, KAM_Array<double>& out) {
    const int n = samples.GetCount();
    const KAM_Interval d = work.Domain(edge % 2);
    if (n < 2 || !range.IsSet() || !d.IsSet()) return false;
    KAM_Array<double> at;
    const bool head = samples[0] != d.t0, tail = samples[n - 1] != d.t1;
    if (head) at.Append(d.t0);
    for (int j = 0; j < n; ++j) at.Append(samples[j]);
    if (tail) at.Append(d.t1);
    const KAM_Curve3d_ptr edgeCurve =
        KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(edge, KAM_Surface_ptr::Adopt(new KAM_NurbsSurface(work))));
    KAM_Array<double> lengths;
    if (!CurveLengthsAtParameters(edgeCurve, at, lengths) || lengths.GetCount() != at.GetCount()) return false;
    const double total = lengths[lengths.GetCount() - 1];
    if (!(total > 0.0)) return false;
    KAM_Array<double> fractions;
    for (int j = 0; j < n; ++j) {
        const double f = lengths[j + (head ? 1 : 0)] / total;
        fractions.Append(reversed ? 1.0 - f : f);
    }
    const KAM_Interval sub(range.Min(), range.Max());
    KAM_Array<double> params;
    if (!ArcLengthParameters3d(KAM_ARC_LENGTH, KAM_Curve3d_ptr(strip), fractions, params, &sub, kArcLengthTolerance) ||
        params.GetCount() != n)
        return false;
    out = params;
    return true;
}

// Pulls the first and last target parameters onto the range ends: n = 1 sets them, n > 1 blends
// the n samples at each end quadratically towards the end, else the whole list is mapped linearly
// from its old ends onto the range.
void BlendEnds(KAM_Array<double>& p, const KAM_Interval& range, int n) {
    const int count = p.GetCount();
    if (count < 2) return;
    if (n == 1) {
        p[0] = range.t0;
        p[count - 1] = range.t1;
        return;
    }
    if (n > 1 && 2 * n < count) {
        const KAM_Array<double> old = p;
        if (old[0] != range.t0 && old[0] != old[n]) {
            for (int j = 0; j < n; ++j) {
                const double w = (old[j] - old[n]) / (old[0] - old[n]);
                p[j] = old[j] + (range.t0 - old[0]) * w * w;
            }
        }
        const int last = count - 1, inner = count - 1 - n;
        if (old[last] != range.t1 && old[last] != old[inner]) {
            for (int j = last; j > inner; --j) {
                const double w = (old[j] - old[inner]) / (old[last] - old[inner]);
                p[j] = old[j] + (range.t1 - old[last]) * w * w;
            }
        }
        return;
    }
    const double a = p[0], b = p[count - 1];
    if ((a == range.t0 && b == range.t1) || a == b) return;
    for (int j = 0; j < count; ++j) p[j] = range.t0 + (p[j] - a) * (range.t1 - range.t0) / (b - a);
}

// A target turns at a corner when its one-sided tangents there differ by more than this.
constexpr double kCornerAngle = 0.7853981633974483;  // pi / 4

bool IsUsable(double v) { return KAM_IsSet(v) && std::isfinite(v); }

// The strip is replaced by a copy first when it is the caller's (shared) and is to change.
bool OwnCopy(KAM_Strip_ptr& strip, bool shared) {
    if (!shared) return true;
    const KAM_Strip_ptr copy(strip->Duplicate());
    if (!copy) return false;
    strip = copy;
    return true;
}

// Records the corners at the ends of the used part [lo, hi] of the strip (on a closed strip its
// domain ends meet, so the record beyond an end there comes from the other end) and cuts the strip
// to that part; the first and last parameters of p then lie on the cut's ends. False only when a
// copy for the corner records cannot be made.
bool CutTargetToRange(KAM_Strip_ptr& strip, bool shared, KAM_Array<double>& p) {
    const int n = p.GetCount();
    if (n < 2 || !IsUsable(p[0]) || !IsUsable(p[n - 1])) return true;
    const double lo = std::min(p[0], p[n - 1]), hi = std::max(p[0], p[n - 1]);
    const KAM_Interval r = strip->Domain();
    if (!r.IsSet() || !(lo < hi)) return true;
    const bool closedStrip = strip->IsClosed(kClosureTolerance);
    const int order = strip->Order();
    for (int end = 0; end < 2; ++end) {
        const double at = end == 0 ? lo : hi;
        const bool inside = end == 0 ? lo > r.t0 : hi < r.t1;
        if (!inside && !closedStrip) continue;
        const double belowAt = end == 1 || inside ? at : r.t1, aboveAt = end == 0 || inside ? at : r.t0;
        const KAM_CurveDerivatives below = strip->DerivativesAt(belowAt, order, -1);
        const KAM_CurveDerivatives above = strip->DerivativesAt(aboveAt, order, 1);
        if (below.order < 1 || above.order < 1) continue;
        const double angle = AngleBetween3d(below.d1, above.d1);
        if (!(angle > kCornerAngle)) continue;
        if (!OwnCopy(strip, shared)) return false;
        shared = false;
        strip->AddCrossDerivatives(end == 0 ? below : above, at);
    }
    // Parts that differ from the domain by less than the trim tolerance are the whole strip.
    const double snap = r.Length() * kTrimTolerance;
    const KAM_Interval part(lo - r.t0 < snap ? r.t0 : lo, r.t1 - hi < snap ? r.t1 : hi);
    if (part == r) return true;
    // Cut on a fresh copy, so that a cut that fails leaves the target whole (with its corner
    // records); only the cross data near the ends differ then.
    KAM_Strip_ptr cutStrip = strip;
    if (!OwnCopy(cutStrip, true) || !cutStrip->Trim(part, kTrimTolerance)) return true;
    strip = cutStrip;
    const KAM_Interval cut = strip->Domain();
    const bool increasing = p[0] <= p[n - 1];
    p[0] = increasing ? cut.t0 : cut.t1;
    p[n - 1] = increasing ? cut.t1 : cut.t0;
    return true;
}

// The aligned surface is measured along each constrained edge against its target, at its ends and
// at four stations between each two samples (between the knots): the row fits meet their targets at the
// samples, and between them only as far as the rows can follow the target. Per station the gap,
// the angle of the tangent planes and, order by order, what is left of the cross curve's k-th
// derivative off the target surface once the lower ones lie on it (the part no curve on the target
// with the same lower derivatives has), divided by the cross speed to the k-th, relative to the
// size of the same normal part near the station, and at least one over the edge's length to the k - 1.
// Orders 2 to 4 are relative measures of rounder quantities: they are held to ten times the tolerance.
constexpr double kHigherOrderTolerance = 10.0;
// Curvature is what a user reads across a seam: held, it is kept to a few percent whatever the
// length tolerance, and its size counts from a tenth of one over the edge's length, so that a gently
// curved side (a radius longer than the edge) is measured against its own curvature, not the floor.
// Relaxed, it takes the wider acceptance of the other orders.
constexpr double kCurvatureTolerance = 0.05;
constexpr double kCurvatureFloor = 0.1;
// Stations per interval between two samples.
constexpr int kStationsPerInterval = 4;

// The surface's records along edge `edge`, evaluated from inside across it.
bool BindEdge(const KAM_NurbsSurface& s, int edge, int order, KAM_IsoLineEvaluator& line) {
    const int along = edge % 2;
    const KAM_Interval d = s.Domain(1 - along);
    return line.Bind(s, along, AtMaximum(edge) ? d.Max() : d.Min(), AtMaximum(edge) ? 0 : 1, order);
}

// Fills `out`, a fresh record, with the line's partials up to n at t, in place (a record is large
// beside the evaluation); order -1 when the evaluation fails.
void FillRecord(const KAM_IsoLineEvaluator& line, double t, int n, int side, KAM_SurfaceDerivatives& out) {
    double values[3 * kam_bspline::PartialCount(kMaxContinuity)];
    if (n < 0 || n > kMaxContinuity || !line.Evaluate(t, values, n, side)) {
        out.order = -1;
        return;
    }
    out.order = n;
    out.Set(values);
}

// The cross curve of the surface at t along edge `edge`, running into the surface, of order `order`;
// `own` the surface's record there. `line` is the edge's evaluator (BindEdge) or unbound.
KAM_CurveDerivatives CrossCurve(const KAM_NurbsSurface& s, int edge, double t, int order, KAM_SurfaceDerivatives& own,
                                const KAM_IsoLineEvaluator& line) {
    const int along = edge % 2;
    const int into = AtMaximum(edge) ? 0 : 1, sideAlong = t >= s.Domain(along).Mid() ? 0 : 1;
    if (line.IsBound()) {
        FillRecord(line, t, order, sideAlong, own);
    } else {
        const KAM_Interval d = s.Domain(1 - along);
        const double c = AtMaximum(edge) ? d.Max() : d.Min();
        own =
            along == 0 ? s.DerivativesAt(t, c, order, sideAlong, into) : s.DerivativesAt(c, t, order, into, sideAlong);
    }
    // A failed evaluation is no point to measure from.
    if (own.order < 0) return KAM_CurveDerivatives();
    KAM_CurveDerivatives cur(own.point);
    if (own.order < order) return cur;
    const double sign = AtMaximum(edge) ? -1.0 : 1.0;
    double f = 1.0;
    cur.order = order;
    for (int m = 1; m <= order; ++m) {
        f *= sign;
        const KAM_Point3d p = *own.Partial(along == 0 ? 0 : m, along == 0 ? m : 0);
        if (m == 1)
            cur.d1 = f * p;
        else if (m == 2)
            cur.d2 = f * p;
        else if (m == 3)
            cur.d3 = f * p;
        else
            cur.d4 = f * p;
    }
    return cur;
}

// The surface curve at a station of edge `edge` along the straight parameter line that leaves the
// edge at right angles to it in 3d, into the surface, to `order` from the record `rec` (filled to
// it); the cross curve `cross` itself when the edge tangent vanishes. Measured along it, the curvature and
// its derivatives are those across the edge: along a slanted cross curve the twist of a turning
// side fills them and hides a miss.
KAM_CurveDerivatives AcrossCurve(KAM_SurfaceDerivatives& rec, int edge, int order, const KAM_CurveDerivatives& cross) {
    if (rec.order < order || cross.order < order) return cross;
    const int along = edge % 2;
    const KAM_Point3d su = *rec.Partial(1, 0), sv = *rec.Partial(0, 1);
    const KAM_Point3d& ta = along == 0 ? su : sv;
    const KAM_Point3d& tc = along == 0 ? sv : su;
    const double aa = DotProduct3d(ta, ta);
    if (!(aa > 0.0)) return cross;
    const double sign = AtMaximum(edge) ? -1.0 : 1.0;
    // Parameter steps: sign across, a along, with the 3d tangent normal to the edge's.
    const double a = -sign * DotProduct3d(tc, ta) / aa;
    const double du = along == 0 ? a : sign, dv = along == 0 ? sign : a;
    KAM_Point3d d[5];
    for (int m = 1; m <= order; ++m) {
        KAM_Point3d sum(0, 0, 0);
        double binom = 1.0;
        for (int k = 0; k <= m; ++k) {
            sum = sum + (binom * std::pow(du, k) * std::pow(dv, m - k)) * *rec.Partial(k, m - k);
            binom = binom * (m - k) / (k + 1);
        }
        d[m] = sum;
    }
    KAM_CurveDerivatives out = cross;
    out.d1 = d[1];
    if (order >= 2) out.d2 = d[2];
    if (order >= 3) out.d3 = d[3];
    if (order >= 4) out.d4 = d[4];
    return out;
}

// The mirror image of a surface record in the plane.
KAM_SurfaceDerivatives MirrorRecord(const KAM_SurfaceDerivatives& own, const KAM_Plane& plane) {
    const KAM_Point3d& n = plane.zAxis;
    KAM_SurfaceDerivatives m(own.order);
    m.point = own.point - (2.0 * plane.DistanceTo(own.point)) * n;
    KAM_SurfaceDerivatives copy = own;
    for (int k = 1; k <= own.order; ++k)
        for (int i = 0; i <= k; ++i) {
            const KAM_Point3d p = *copy.Partial(i, k - i);
            *m.Partial(i, k - i) = p - (2.0 * DotProduct3d(p, n)) * n;
        }
    return m;
}

bool IsFinitePoint(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The target strip's surface records at strip parameters. A curve-on-surface strip along an exact
// iso line of a NURBS surface is evaluated along that line, at the parameters and from the sides its
// curve on surface takes; other strips, and stations off the bound line, through the strip itself.
class TargetRecords {
public:
    TargetRecords(const KAM_Strip* strip, int order) : m_strip(strip), m_order(order) {
        const KAM_CurveOnSurfaceStrip* cos = strip ? KAM_KindCast<KAM_CurveOnSurfaceStrip>(strip) : nullptr;
        if (!cos || !cos->IsValid()) return;
        m_curve = cos->CurveOnSurface();
        if (!m_curve || m_curve->IsoDirection() == KAM_CurveOnSurface::kNone) return;
        m_surface = KAM_KindCast<KAM_NurbsSurface>(m_curve->Surface());
        m_curve2d = m_curve->Curve2d();
        m_iso = m_curve->IsoDirection();
        if (!m_curve2d) m_surface = nullptr;
    }

    // Into `out`, a fresh record.
    void At(double t, int n, int side, KAM_SurfaceDerivatives& out) {
        if (!m_surface || n < 0 || n > m_order) {
            out = m_strip->SurfaceDerivativesAt(t, n, side);
            return;
        }
        KAM_Point2d p, d1;
        if (!m_curve2d->Ev1Der(t, p, d1, side)) {
            out.order = -1;
            return;
        }
        // The sides KAM_CurveOnSurface::SurfaceDerivativesAt takes.
        const int flip = side == 1 ? 0 : 1;
        int sideU = d1.x < 0.0 ? flip : 1 - flip;
        int sideV = d1.y < 0.0 ? flip : 1 - flip;
        if (d1.x == 0.0 && d1.y != 0.0) sideU = d1.y > 0.0 ? 1 : 0;
        if (d1.y == 0.0 && d1.x != 0.0) sideV = d1.x > 0.0 ? 0 : 1;
        const double across = m_iso == 0 ? p.y : p.x, along = m_iso == 0 ? p.x : p.y;
        const int acrossSide = m_iso == 0 ? sideV : sideU, alongSide = m_iso == 0 ? sideU : sideV;
        // One line for each side across: the ends of the strip may be taken from the other one.
        KAM_IsoLineEvaluator& line = m_lines[acrossSide == 1 ? 1 : 0];
        if (!line.Serves(across, acrossSide) && !line.Bind(*m_surface, m_iso, across, acrossSide, m_order))
            out = m_surface->DerivativesAt(p.x, p.y, n, sideU, sideV);
        else
            FillRecord(line, along, n, alongSide, out);
    }

private:
    const KAM_Strip* m_strip;
    int m_order;
    KAM_CurveOnSurface_ptr m_curve;
    const KAM_NurbsSurface* m_surface = nullptr;  // held by m_curve
    KAM_Curve2d_ptr m_curve2d;
    int m_iso = KAM_CurveOnSurface::kNone;
    KAM_IsoLineEvaluator m_lines[2];
};

// One pass of the measure along an edge at `order`: the highest order up to it that every station
// meets (a miss in position -1), with the parameters where the asked order missed. `failed` when a
// record could not be had at `order`: the answer for a lower order then needs its own pass. With
// `acrossEdge` the orders from 2 are measured along the line across the edge at right angles (the
// seam as a user sees it) rather than along the cross iso curve the steps build.
struct EdgeReach {
    int reached = -1;
    bool failed = false;
};

EdgeReach MeasureEdge(const KAM_NurbsSurface& s, int edge, int order, const KAM_Strip* strip, const KAM_Plane* plane,
                      const KAM_Array<double>& samples, const KAM_Array<double>& params, double tolerance,
                      KAM_Array<double>& missed, bool acrossEdge = false, bool relaxed = false) {
    EdgeReach out;
    out.reached = order;
    const int n = samples.GetCount();
    if (n < 2 || (strip && params.GetCount() != n)) return out;
    auto fail = [&out]() {
        out.failed = true;
        return out;
    };
    // Strip parameters that follow the samples linearly hold between them too; others are found
    // again as foot points near the mapped value.
    const bool closedStrip = strip && strip->IsClosed(kClosureTolerance);
    const KAM_Interval domain = strip ? strip->Domain() : KAM_Interval();
    const double period = closedStrip ? domain.Length() : 0.0;
    bool linear = true;
    if (strip) {
        const double scale = (params[n - 1] - params[0]) / (samples[n - 1] - samples[0]);
        const double snap = std::fabs(params[n - 1] - params[0]) * KAM_ZERO_TOLERANCE;
        for (int j = 0; j < n && linear; ++j)
            linear = IsUsable(params[j]) && IsUsable(samples[j]) &&
                     std::fabs(params[0] + (samples[j] - samples[0]) * scale - params[j]) <= snap;
    }
    double length = 0.0;
    KAM_Point3d previous;
    bool first = true;
    // The edge and a target along an iso line are evaluated along their lines.
    KAM_IsoLineEvaluator line;
    (void)BindEdge(s, edge, order, line);  // unbound, the surface evaluates
    TargetRecords targetAt(strip, order);
    // The stations measured at orders 2 to 4, their defects and levels, for the relative test at the end.
    KAM_Array<double> stations, defects[kMaxContinuity + 1], levels[kMaxContinuity + 1];
    // A miss at order k leaves the orders below it.
    auto miss = [&](double t, int k) {
        out.reached = std::min(out.reached, k - 1);
        missed.Append(t);
    };
    // The two ends and stations between the samples, where the fits are farthest from them.
    const int last = (n - 1) * kStationsPerInterval + 1;
    const KAM_Interval along = s.Domain(edge % 2);
    if (order >= 2) {
        stations.Reserve(last + 1);
        for (int m = 2; m <= order; ++m) {
            defects[m].Reserve(last + 1);
            levels[m].Reserve(last + 1);
        }
    }
    // The records are large beside their evaluation: one pair serves every station, each filled
    // anew (to its order, the caches by whatever reads them) before it is read.
    KAM_SurfaceDerivatives own, target;
    for (int j = 0; j <= last; ++j) {
        const int a = j == 0 ? 0 : j == last ? n - 1 : (j - 1) / kStationsPerInterval;
        const int b = j == 0 ? 0 : j == last ? n - 1 : a + 1;
        const double f = j == 0 || j == last ? 0.0 : ((j - 1) % kStationsPerInterval + 0.5) / kStationsPerInterval;
        if (!IsUsable(samples[a]) || !IsUsable(samples[b])) continue;
        const double t = samples[a] + f * (samples[b] - samples[a]);
        if (!along.Includes(t)) continue;
        const KAM_CurveDerivatives cur = CrossCurve(s, edge, t, order, own, line);
        if (cur.order < order) return fail();
        if (!first) length += Distance3d(previous, own.point);
        previous = own.point;
        first = false;
        if (plane) {
            if (std::fabs(plane->DistanceTo(own.point)) > tolerance) {
                miss(t, 0);
                continue;
            }
            if (order < 1) continue;
            target = MirrorRecord(own, *plane);
        } else {
            if (!IsUsable(params[a]) || !IsUsable(params[b])) continue;
            double at = params[a] + f * (params[b] - params[a]), gap = KAM_UNSET_VALUE;
            // On a closed strip two samples may lie either side of its seam: between them the way
            // runs across the seam, not back along the whole strip.
            bool acrossSeam = false;
            if (!linear && closedStrip && std::fabs(params[b] - params[a]) > 0.5 * period) {
                acrossSeam = true;
                at = params[a] + f * (params[b] - params[a] + (params[b] > params[a] ? -period : period));
                if (at < domain.Min()) at += period;
                if (at > domain.Max()) at -= period;
            }
            // At the ends the strip is evaluated from inside the range.
            const int inward = params[n - 1] >= params[0] ? 1 : -1;
            const int side = j == 0 ? inward : j == last ? -inward : 0;
            if (linear) {
                // The target's record holds its point: one evaluation of the strip serves both.
                if (order >= 1) {
                    targetAt.At(at, order, side, target);
                    gap = target.order >= 0 ? Distance3d(own.point, target.point) : KAM_UNSET_VALUE;
                } else {
                    gap = Distance3d(own.point, strip->PointAt(at, side));
                }
            } else {
                const KAM_Interval d = strip->Domain();
                const double lo = params[std::max(a - 1, 0)], hi = params[std::min(b + 1, n - 1)];
                KAM_Interval window(std::max(std::min(lo, hi), d.Min()), std::min(std::max(lo, hi), d.Max()));
                if (acrossSeam || (closedStrip && std::fabs(hi - lo) > 0.5 * period)) window = d;
                KAM_Point3d foot;
                const double seed = at;
                RefineClosestPointOnCurve(own.point, *strip, seed, window, foot, &at, &gap, nullptr);
            }
            if (!IsUsable(gap) || gap > tolerance) {
                miss(t, 0);
                continue;
            }
            if (order < 1) continue;
            if (!linear) targetAt.At(at, order, side, target);
            if (target.order < order || !target.IsRegular()) continue;
        }
        own.ComputeNormal();
        target.ComputeNormal();
        if (!own.normal.IsSet() || !target.normal.IsSet()) return fail();
        const double angle = AngleBetween3d(own.normal, target.normal);
        if (!(std::min(angle, KAM_PI - angle) <= tolerance)) {
            miss(t, 1);
            continue;
        }
        if (order < 2) continue;
        const KAM_CurveDerivatives across = acrossEdge ? AcrossCurve(own, edge, order, cur) : cur;
        const KAM_CurveDerivatives on = target.ProjectCurveDerivatives(across);
        if (on.order < order) return fail();
        const double speed = across.d1.Length();
        if (!(speed > 0.0)) return fail();
        const KAM_Point3d ownD[5] = {across.point, across.d1, across.d2, across.d3, across.d4};
        const KAM_Point3d onD[5] = {on.point, on.d1, on.d2, on.d3, on.d4};
        double power = speed;
        const double facing = DotProduct3d(own.normal, target.normal) < 0.0 ? -1.0 : 1.0;
        stations.Append(t);
        for (int m = 2; m <= order; ++m) {
            power *= speed;
            if (!IsFinitePoint(ownD[m]) || !IsFinitePoint(onD[m])) return fail();
            levels[m].Append(std::fabs(DotProduct3d(ownD[m], own.normal)) / power);
            // Curvature as each side's own normal curvature: a slant of the normals within the angle
            // tolerance would hide a miss in the large part of c2 along the edge of a slanted cross curve.
            const double d =
                m == 2 ? std::fabs(DotProduct3d(ownD[2], own.normal) - facing * DotProduct3d(onD[2], target.normal)) /
                             power
                       : (ownD[m] - onD[m]).Length() / power;
            defects[m].Append(d);
        }
    }
    // The level is taken near each station, over the sample intervals next to it: a level that peaks
    // at one end would otherwise let a miss of its tenth pass along the rest of the edge.
    double floor = 1.0;
    for (int m = 2; m <= order; ++m) {
        floor = length > 0.0 ? floor / length : floor;
        const int count = defects[m].GetCount();
        for (int j = 0; j < count; ++j) {
            double near = 0.0;
            for (int i = std::max(j - kStationsPerInterval, 0); i <= std::min(j + kStationsPerInterval, count - 1); ++i)
                near = std::max(near, levels[m][i]);
            const bool held = m == 2 && !relaxed;
            const double allowed = held ? std::min(kHigherOrderTolerance * tolerance, kCurvatureTolerance) *
                                              std::max(near, kCurvatureFloor * floor)
                                        : kHigherOrderTolerance * tolerance * std::max(near, floor);
            if (defects[m][j] <= allowed) continue;
            miss(stations[j], m);
        }
    }
    return out;
}

// Whether edge `edge` of the aligned surface meets its target (a strip with the parameters of the
// samples, or a plane) to `order` within the tolerance, measured as above.
bool EdgeMeetsTarget(const KAM_NurbsSurface& s, int edge, int order, const KAM_Strip* strip, const KAM_Plane* plane,
                     const KAM_Array<double>& samples, const KAM_Array<double>& params, double tolerance,
                     KAM_Array<double>& missed, bool acrossEdge = false, bool relaxed = false) {
    const EdgeReach r =
        MeasureEdge(s, edge, order, strip, plane, samples, params, tolerance, missed, acrossEdge, relaxed);
    return !r.failed && r.reached >= order;
}

// The knot spans along each edge that hold a parameter where it missed are halved; false when no
// knot could go in (the spans limit reached, or spans too short to halve).
bool RefineWhereMissed(KAM_NurbsSurface& start, const KAM_Array<double> (&missed)[4]) {
    bool inserted = false;
    for (int t = 0; t < 2; ++t) {
        const KAM_KnotVector& K = start.Knots(t);
        if (start.PeriodicContinuity(t) >= 0 || K.SpanCount() >= kMaxRefinedSpans) continue;
        KAM_Array<int> spans;
        for (int i = t; i < 4; i += 2)
            for (int j = 0; j < missed[i].GetCount(); ++j) {
                const int span = K.SpanNumber(missed[i][j]);
                if (span >= 0 && std::find(spans.begin(), spans.end(), span) == spans.end()) spans.Append(span);
            }
        KAM_Array<double> knots;
        const double tol = KnotTolerance(K);
        for (int j = 0; j < spans.GetCount() && K.SpanCount() + knots.GetCount() < kMaxRefinedSpans; ++j) {
            const KAM_Interval span = K.SpanInterval(spans[j]);
            if (!span.IsSet() || !(span.Length() > 2 * tol)) continue;
            knots.Append(span.Mid());
        }
        if (knots.GetCount() == 0) continue;
        std::sort(knots.begin(), knots.end());
        if (!start.InsertKnotsAt(t, knots, tol)) return false;
        inserted = true;
    }
    return inserted;
}

}  // namespace

// The working state of one run of Align, shared by its stages.
struct KAM_SurfaceAlignOperator::Run {
    KAM_NurbsSurface_ptr work;    // the copy being aligned
    int c[4] = {-1, -1, -1, -1};  // the order each edge is aligned to, -1 free
    int maxOrder = -1;
    KAM_Strip_ptr strips[4];
    bool own[4] = {false, false, false, false};  // pinned to its own present form
    bool closed[2] = {false, false};
    KAM_Interval domain[2];
    KAM_Interval range[4];
    bool reversed[4] = {false, false, false, false};
    KAM_NurbsCurve3d_ptr targetCurve[4];
    KAM_NurbsSurface_ptr targetSurface[4];
    int targetSide[4] = {-1, -1, -1, -1};
    int pc[2] = {0, 0};
    KAM_Array<double> S[2];       // sample parameters on the surface
    KAM_Array<double> P[4];       // the matching target parameters
    KAM_Array<double> missed[4];  // parameters along each edge where the result missed its target
    KAM_Surface_ptr wider;        // the steps' result, when it missed only the curvature's few percent
};

KAM_SurfaceAlignOperator::KAM_SurfaceAlignOperator() = default;

KAM_SurfaceAlignOperator::~KAM_SurfaceAlignOperator() {
    for (KAM_Plane*& plane : TargetPlanes) {
        delete plane;
        plane = nullptr;
    }
}

void KAM_SurfaceAlignOperator::SetTargetPlane(int edge, const KAM_Plane& plane) {
    if (edge < 0 || edge > 3) return;
    delete TargetPlanes[edge];
    TargetPlanes[edge] = new KAM_Plane(plane);
    TargetStrips[edge] = KAM_Strip_ptr();
}

bool KAM_SurfaceAlignOperator::Align() {
    Result = KAM_Surface_ptr();
    // A. The working surface is a copy: the caller's surface stays as it was.
    const KAM_NurbsSurface* input = KAM_KindCast<KAM_NurbsSurface>(Surface);
    if (!input || !input->IsValid() || !std::isfinite(BlendFactor)) return false;
    for (int i = 0; i < 4; ++i)
        if (Continuity[i] < -1 || Continuity[i] > kMaxContinuity) return false;
    for (int i = 0; i < 4; ++i)
        if (TargetPlanes[i] && !TargetPlanes[i]->IsValid()) return false;
    KAM_NurbsSurface start(*input);
    if (!start.IsValid()) return false;

    // A result that misses its target only between samples gets more spans along that edge where it
    // missed, and the run starts again on the refined copy (knot insertion keeps the shape). Once no
    // more spans can go in, the first result that missed only the curvature's few percent, and met
    // the alignment's wider acceptance, is taken: the seam measure (SurfaceEdgeContinuity) then
    // reports the miss.
    KAM_Surface_ptr wider;
    for (int round = 0;; ++round) {
        Run run;
        run.work = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(start));
        if (ChooseTargets(run) && TargetRanges(run) && RaiseDegrees(run) && MatchTargetKnots(run) && MapSamples(run) &&
            PrepareRows(run) && RunSteps(run))
            return true;
        if (!wider) wider = run.wider;
        if (round == kMaxRefinements || !RefineWhereMissed(start, run.missed)) {
            Result = wider;
            return bool(Result);
        }
    }
}

// B. Targets and orders; constrained ends clamped.
bool KAM_SurfaceAlignOperator::ChooseTargets(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    int(&c)[4] = run.c;
    int& maxOrder = run.maxOrder;
    KAM_Strip_ptr(&strips)[4] = run.strips;
    bool(&own)[4] = run.own;
    for (int i = 0; i < 4; ++i) {
        c[i] = Continuity[i];
        // An edge on the seam of a closed direction is no edge: clamping it would open the surface.
        if (work->IsClosed(1 - i % 2, kClosureTolerance)) c[i] = -1;
        if (TargetPlanes[i]) {
            maxOrder = std::max(maxOrder, c[i]);
        } else {
            strips[i] = TargetStrips[i];
            if (c[i] >= 0 && !strips[i] && BlendFactor != 0.0) {
                // Pinned to its present form while the other edges' changes spread through the net.
                strips[i] = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(i, KAM_Surface_ptr(work)));
                own[i] = true;
            }
            if (strips[i]) {
                if (!strips[i]->IsValid()) return false;
                const int usable = std::min(strips[i]->Order(), c[i]);
                strips[i]->SetActiveOrder(usable);
                c[i] = usable;
                maxOrder = std::max(maxOrder, c[i]);
            }
        }
        if (c[i] >= 0 && (TargetPlanes[i] || strips[i])) {
            const int cross = 1 - i % 2, end = AtMaximum(i) ? 1 : 0;
            if (!work->IsClamped(cross, end) && !work->ClampEnds(cross, end)) return false;
        }
    }
    return work->IsValid();
}

// C, D. Frame of the edges and the range on each target; adopted targets re-approximated.
bool KAM_SurfaceAlignOperator::TargetRanges(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    int(&c)[4] = run.c;
    KAM_Strip_ptr(&strips)[4] = run.strips;
    const bool(&own)[4] = run.own;
    const bool(&closed)[2] = run.closed;
    const KAM_Interval(&domain)[2] = run.domain;
    KAM_Interval(&range)[4] = run.range;
    bool(&reversed)[4] = run.reversed;
    KAM_NurbsCurve3d_ptr(&targetCurve)[4] = run.targetCurve;
    KAM_NurbsSurface_ptr(&targetSurface)[4] = run.targetSurface;
    int(&targetSide)[4] = run.targetSide;
    run.closed[0] = work->IsClosed(0, kClosureTolerance);
    run.closed[1] = work->IsClosed(1, kClosureTolerance);
    run.domain[0] = work->Domain(0);
    run.domain[1] = work->Domain(1);
    for (int i = 0; i < 4; ++i) {
        if (c[i] < 0 || TargetPlanes[i] || !strips[i] || own[i]) continue;
        const KAM_Strip& strip = *strips[i];
        const int t = i % 2;
        const KAM_Interval& d = domain[t];
        const bool byFootPoints = UseEndPositions[i] && !closed[t] &&
                                  (EndPositions[i][0] == KAM_UNSET_POINT || EndPositions[i][1] == KAM_UNSET_POINT ||
                                   EndPositions[i][0] == EndPositions[i][1]);
        const double a = byFootPoints ? d.t0 : 0.8 * d.t0 + 0.2 * d.t1;
        const double b = byFootPoints ? d.t1 : 0.2 * d.t0 + 0.8 * d.t1;
        const KAM_Point3d Q0 = EdgePoint(*work, i, a), Q1 = EdgePoint(*work, i, b);
        if (byFootPoints) {
            range[i] = KAM_Interval(FootParameter(Q0, strip, nullptr), FootParameter(Q1, strip, nullptr));
            reversed[i] = range[i].IsDecreasing();
        } else {
            const KAM_Interval r = strip.Domain();
            range[i] = r;
            const KAM_Point3d R0 = strip.PointAt(0.8 * r.t0 + 0.2 * r.t1, 0);
            const KAM_Point3d R1 = strip.PointAt(0.2 * r.t0 + 0.8 * r.t1, 0);
            const bool flip = Distance3d(Q0, R0) + Distance3d(Q1, R1) > Distance3d(Q0, R1) + Distance3d(Q1, R0);
            reversed[i] = flip;
            const bool usable = !(EndPositions[i][0] == KAM_UNSET_POINT || EndPositions[i][1] == KAM_UNSET_POINT ||
                                  EndPositions[i][0] == EndPositions[i][1]);
            if (UseEndPositions[i] && usable && !closed[t]) {
                range[i] = PositionRange(strip, EndPositions[i], GapTolerance * GapTolerance);
                if (strip.IsClosed(kClosureTolerance) && range[i].IsSet()) {
                    // The range must hold the foot point of the edge's middle: across the seam when not.
                    const double m = FootParameter(EdgePoint(*work, i, d.Mid()), strip, nullptr);
                    if (KAM_IsSet(m) && (m < range[i].Min() || m > range[i].Max())) {
                        if (range[i].t0 < range[i].t1) {
                            if (m < range[i].t0)
                                range[i].t1 = r.t0;
                            else
                                range[i].t0 = r.t1;
                        } else if (m > range[i].t0) {
                            range[i].t1 = r.t1;
                        } else {
                            range[i].t0 = r.t0;
                        }
                    }
                }
                if (PositionsGiveDirection)
                    reversed[i] = range[i].IsDecreasing();
                else if (range[i].IsDecreasing() != flip)
                    range[i] = KAM_Interval(range[i].t1, range[i].t0);
            } else if (flip) {
                range[i] = KAM_Interval(r.t1, r.t0);
            }
        }
        Refinement refinement;
        refinement.smoothKnots = SmoothKnots[t];
        refinement.tolerance = Tolerance;
        if (Adapt[i] && Adopt[i] &&
            !AdoptTargetKnots(*work, t, strips[i], range[i], reversed[i], c[i], TransferOrder[i], refinement,
                              targetCurve[i], targetSurface[i], targetSide[i]))
            return false;
    }
    return true;
}

// F. Degrees: one more along adopted edges that transfer an order with both scale factors given,
// then, where asked, high enough across that the constrained rows of two opposite edges fit side
// by side (edges 1 and 3 lie across u, edges 0 and 2 across v).
bool KAM_SurfaceAlignOperator::RaiseDegrees(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    int(&c)[4] = run.c;
    KAM_Strip_ptr(&strips)[4] = run.strips;
    const bool(&own)[4] = run.own;
    int extra[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (!strips[i] || own[i] || TargetPlanes[i] || !RaiseDegree[i] || !Adopt[i] || !Adapt[i]) continue;
        for (int k = 1; k <= kMaxContinuity && !extra[i]; ++k)
            if (c[i] >= k && TransferOrder[i] >= k && EndContinuity[i][0] >= k && EndContinuity[i][1] >= k &&
                ScaleFactors[k - 1][i][0] != 0.0 && ScaleFactors[k - 1][i][1] != 0.0)
                extra[i] = 1;
    }
    for (int dir = 0; dir < 2; ++dir) {
        const int more = std::max(extra[dir], extra[dir + 2]);
        if (more > 0 && !work->IncreaseDegree(dir, work->Degree(dir) + more)) return false;
    }
    for (int dir = 0; dir < 2; ++dir) {
        if (!AdaptDegree[dir]) continue;
        const int a = dir == 0 ? 1 : 0, b = a + 2;
        int need = std::max(c[a], c[b]);
        if (BlendFactor != 0.0 && (c[a] >= 0 || c[b] >= 0)) ++need;
        const int raise = std::max({c[a] + c[b] + 2 - work->Count(dir), need - work->Degree(dir), 0});
        if (raise > 0 && !work->IncreaseDegree(dir, work->Degree(dir) + raise)) return false;
    }
    return true;
}

// G. Target NURBS data on the surface's knots along the edge; data that cannot take them is dropped.
bool KAM_SurfaceAlignOperator::MatchTargetKnots(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    KAM_NurbsCurve3d_ptr(&targetCurve)[4] = run.targetCurve;
    KAM_NurbsSurface_ptr(&targetSurface)[4] = run.targetSurface;
    int(&targetSide)[4] = run.targetSide;
    for (int i = 0; i < 4; ++i) {
        const KAM_KnotVector& K = work->Knots(i % 2);
        const double tol = KnotTolerance(K);
        KAM_Array<double> missing;
        if (targetCurve[i]) {
            KAM_NurbsCurveBase& engine = targetCurve[i]->Engine();
            if ((engine.Degree() < K.Degree() && !engine.IncreaseDegree(K.Degree())) ||
                !K.GetMissingKnots(engine.Knots(), missing, tol) ||
                (missing.GetCount() > 0 && !InsertKnotsAt(engine, missing, tol)))
                targetCurve[i] = KAM_NurbsCurve3d_ptr();
        } else if (targetSurface[i]) {
            KAM_NurbsSurface& ts = *targetSurface[i];
            const int along = targetSide[i] % 2;
            if ((ts.Degree(along) < K.Degree() && !ts.IncreaseDegree(along, K.Degree())) ||
                !K.GetMissingKnots(ts.Knots(along), missing, tol) ||
                (missing.GetCount() > 0 && !ts.InsertKnotsAt(along, missing, tol)))
                targetSurface[i] = KAM_NurbsSurface_ptr();
        }
    }
    return true;
}

// H. Sample parameters on the surface and the matching target parameters.
bool KAM_SurfaceAlignOperator::MapSamples(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    int(&c)[4] = run.c;
    KAM_Strip_ptr(&strips)[4] = run.strips;
    const bool(&own)[4] = run.own;
    const KAM_Interval(&domain)[2] = run.domain;
    KAM_Interval(&range)[4] = run.range;
    bool(&reversed)[4] = run.reversed;
    KAM_NurbsCurve3d_ptr(&targetCurve)[4] = run.targetCurve;
    KAM_NurbsSurface_ptr(&targetSurface)[4] = run.targetSurface;
    int(&targetSide)[4] = run.targetSide;
    const int(&pc)[2] = run.pc;
    KAM_Array<double>(&S)[2] = run.S;
    KAM_Array<double>(&P)[4] = run.P;
    // A strip edge asking for more orders than the degree across has rows for cannot be met.
    for (int i = 0; i < 4; ++i)
        if (c[i] > work->Degree(1 - i % 2) && !TargetPlanes[i] && strips[i] && !own[i]) return false;
    run.pc[0] = work->PeriodicContinuity(0);
    run.pc[1] = work->PeriodicContinuity(1);
    for (int t = 0; t < 2; ++t)
        (void)work->Knots(t).GetSpanParameters(S[t], pc[t], 2);  // count of dropped leading values
    for (int i = 0; i < 4; ++i) {
        if (c[i] < 0 || TargetPlanes[i] || !strips[i]) continue;
        const int t = i % 2;
        const KAM_Interval& d = domain[t];
        if (own[i]) {
            P[i] = S[t];
            continue;
        }
        const int n = S[t].GetCount();
        P[i].SetCount(n);
        if (Adopt[i] && (targetCurve[i] || targetSurface[i])) {
            // The target's weights along the edge become the surface's, its end weights the
            // surface's corner weights (a change of parameter with factor q).
            const int side = i, cu = work->Count(0), cv = work->Count(1), m = BoundaryCount(*work, side);
            int i0, j0, i1, j1;
            BoundaryIndex(side, 0, cu, cv, i0, j0);
            BoundaryIndex(side, m - 1, cu, cv, i1, j1);
            const double w0 = work->Weight(i0, j0), w1 = work->Weight(i1, j1);
            double q = 1.0;
            if (targetCurve[i] && (work->IsRational() || targetCurve[i]->IsRational())) {
                KAM_NurbsCurveBase& engine = targetCurve[i]->Engine();
                if (!engine.IsRational()) (void)engine.SetRational(true);  // a polynomial curve always can
                if (!engine.ChangeEndWeights(w0, w1, q) || engine.Count() != m || !work->SetRational(true))
                    return false;
                for (int k = 1; k + 1 < m; ++k)
                    if (!AdoptRowWeight(*work, side, k, engine.Weight(k), OwnedRows(*work, i, c))) return false;
            } else if (!targetCurve[i] && targetSurface[i] && (work->IsRational() || targetSurface[i]->IsRational())) {
                KAM_NurbsSurface& ts = *targetSurface[i];
                const int tside = targetSide[i], tu = ts.Count(0), tv = ts.Count(1);
                if (!ts.SetRational(true) || !ts.ChangeEndWeights(tside, w0, w1, &q) || BoundaryCount(ts, tside) != m ||
                    !work->SetRational(true))
                    return false;
                for (int k = 1; k + 1 < m; ++k) {
                    int ta, tb;
                    BoundaryIndex(tside, k, tu, tv, ta, tb);
                    if (!AdoptRowWeight(*work, side, k, ts.Weight(ta, tb), OwnedRows(*work, i, c))) return false;
                }
            }
            if (!targetCurve[i] || c[i] != 0) {
                if (targetSurface[i]) {
                    strips[i] = KAM_Strip_ptr::Adopt(
                        new KAM_CurveOnSurfaceStrip(targetSide[i], KAM_Surface_ptr(targetSurface[i])));
                    strips[i]->SetActiveOrder(std::min(strips[i]->Order(), c[i]));
                    range[i] = d;
                } else if (q != 1.0) {
                    for (int j = 0; j < n; ++j) {
                        const double s = d.NormalizedParameterAt(S[t][j]);
                        const double h = KAM_IsUnset(s) ? KAM_UNSET_VALUE : s * q / (1.0 - s * (1.0 - q));
                        P[i][j] = KAM_IsUnset(h) || !std::isfinite(h) || !range[i].IsSet()
                                      ? KAM_UNSET_VALUE
                                      : range[i].t0 + (range[i].t1 - range[i].t0) * h;
                    }
                    continue;
                }
            } else {
                strips[i] = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(KAM_Curve3d_ptr(targetCurve[i])));
                strips[i]->SetActiveOrder(std::min(0, strips[i]->Order()));
                range[i] = d;
            }
        }
        bool mapped = false;
        if (!Adopt[i]) {
            // Foot points of the edge's samples; a sample too far away switches to arc lengths.
            bool byLength = ArcLengthMapping[i];
            // Samples within the gap tolerance of the target refine their feet from the previous ones.
            const bool closedStrip = strips[i]->IsClosed(kClosureTolerance);
            KAM_Array<double> feet;
            feet.Reserve(n);
            for (int j = 0; j < n && !byLength; ++j) {
                double dist = 0;
                P[i][j] =
                    FootAlong(EdgePoint(*work, i, S[t][j]), *strips[i], closedStrip, S[t], feet, GapTolerance, &dist);
                feet.Append(P[i][j]);
                if (KAM_IsUnset(P[i][j]) || !(dist <= FootPointTolerance)) byLength = true;
            }
            mapped = !byLength;
            if (mapped && !strips[i]->IsClosed(kClosureTolerance) && range[i].IsSet()) {
                const double snap = std::fabs(range[i].t1 - range[i].t0) * KAM_ZERO_TOLERANCE;
                if (std::fabs(P[i][0] - range[i].t0) < snap) P[i][0] = range[i].t0;
                if (std::fabs(P[i][n - 1] - range[i].t1) < snap) P[i][n - 1] = range[i].t1;
            }
            if (byLength)
                mapped = ArcLengthMap(*work, i, S[t], strips[i], range[i], reversed[i], P[i]);
            else if (pc[t] < 0 && range[i].IsSet())
                BlendEnds(P[i], range[i], EndBlendSamples);
        }
        if (!mapped) {
            for (int j = 0; j < n; ++j) {
                const double s = d.NormalizedParameterAt(S[t][j]);
                P[i][j] =
                    KAM_IsUnset(s) || !range[i].IsSet() ? KAM_UNSET_VALUE : (1 - s) * range[i].t0 + s * range[i].t1;
            }
        }
    }
    return true;
}

// H.3 Each open edge uses the part of its target between its first and last target parameters.
// At an end of that part where the target turns by more than the corner angle, the side left
// out gives the cross direction there; then the target is cut to the part. Both on a copy: the
// caller's strip stays as it was.
bool KAM_SurfaceAlignOperator::PrepareRows(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    int(&c)[4] = run.c;
    KAM_Strip_ptr(&strips)[4] = run.strips;
    const bool(&own)[4] = run.own;
    const int(&pc)[2] = run.pc;
    KAM_Array<double>(&P)[4] = run.P;
    for (int i = 0; i < 4; ++i) {
        if (c[i] < 0 || TargetPlanes[i] || !strips[i] || own[i] || pc[i % 2] >= 0) continue;
        if (!CutTargetToRange(strips[i], strips[i].operator->() == TargetStrips[i].operator->(), P[i])) return false;
    }

    // The rows the steps rebuild next to each constrained edge keep one weight ratio to its
    // boundary row (symmetry planes rebuild rows 1 to 3 at most: the order-4 step leaves them alone).
    for (int i = 0; i < 4; ++i) {
        if (c[i] < 1 || own[i] || (!TargetPlanes[i] && !strips[i])) continue;
        const int rows = OwnedRows(*work, i, c);
        if (!ProportionalRowWeights(*work, i, TargetPlanes[i] ? std::min(rows, kMaxPlaneRows) : rows)) return false;
    }
    return true;
}

// I, J. The steps in increasing order on the net; any failure, or a result that misses what
// was asked along an edge, fails the alignment.
bool KAM_SurfaceAlignOperator::RunSteps(Run& run) {
    KAM_NurbsSurface_ptr& work = run.work;
    int(&c)[4] = run.c;
    int& maxOrder = run.maxOrder;
    KAM_Strip_ptr(&strips)[4] = run.strips;
    const bool(&own)[4] = run.own;
    const int(&pc)[2] = run.pc;
    KAM_Array<double>(&S)[2] = run.S;
    KAM_Array<double>(&P)[4] = run.P;
    // I. Inputs of the steps.
    KAM_Matrix<KAM_Point3d> grid;
    KAM_Matrix<double> weights;
    if (!work->GetCVs(grid) || !work->GetWeights(weights)) return false;
    const KAM_KnotVector knots[2] = {work->Knots(0), work->Knots(1)};
    KAM_SurfaceEdgeAlignInputs in;
    in.grid = &grid;
    in.weights = &weights;
    in.knots[0] = &knots[0];
    in.knots[1] = &knots[1];
    in.blendFactor = BlendFactor;
    for (int t = 0; t < 2; ++t) {
        in.closedContinuity[t] = pc[t];
        in.sampleParams[t] = &S[t];
    }
    for (int i = 0; i < 4; ++i) {
        in.planes[i] = c[i] >= 0 ? TargetPlanes[i] : nullptr;
        in.strips[i] = c[i] >= 0 && !TargetPlanes[i] ? strips[i].operator->() : nullptr;
        in.stripParams[i] = &P[i];
        const double sw = SmoothingWeights[i];
        in.smoothingWeights[i] = KAM_IsSet(sw) ? sw : (work->Degree(i % 2) > kHighDegree ? kHighDegreeSmoothing : 0.0);
        int e = std::min(c[i], TransferOrder[i]);
        for (int k = 1; k <= kMaxContinuity; ++k)
            if (e >= k && ScaleFactors[k - 1][i][0] != 0.0 && ScaleFactors[k - 1][i][1] != 0.0) {
                e = k - 1;
                break;
            }
        in.edgeTransferOrder[i] = e;
        in.transferOrder[i] = TransferOrder[i];
        in.flipCrossDirection[i] = FlipCrossDirection[i];
        for (int end = 0; end < 2; ++end) in.endContinuity[i][end] = EndContinuity[i][end];
    }

    // J. The steps in increasing order; any failure fails the alignment.
    bool (*const steps[5])(const KAM_SurfaceEdgeAlignInputs&) = {AlignSurfaceEdgeOrder0, AlignSurfaceEdgeOrder1,
                                                                 AlignSurfaceEdgeOrder2, AlignSurfaceEdgeOrder3,
                                                                 AlignSurfaceEdgeOrder4};
    for (int k = 0; k <= std::min(maxOrder, kMaxContinuity); ++k) {
        if (k == 0 && !AlignPosition) continue;
        for (int i = 0; i < 4; ++i)
            for (int end = 0; end < 2; ++end) in.scaleFactors[i][end] = k >= 1 ? ScaleFactors[k - 1][i][end] : 0.0;
        if (!steps[k](in)) return false;
    }
    // A target with a non-finite value behind its rows makes the steps write non-finite points.
    const bool weighted = weights.Rows() == grid.Rows() && weights.Columns() == grid.Columns();
    for (int r = 0; r < grid.Rows(); ++r)
        for (int col = 0; col < grid.Columns(); ++col) {
            const KAM_Point3d& q = grid(r, col);
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                (weighted && !std::isfinite(weights(r, col))))
                return false;
        }
    if (!work->SetCVs(grid)) return false;
    // A result that misses what was asked along an edge is no alignment.
    bool met = true;
    for (int i = 0; i < 4; ++i) {
        if (c[i] < 0 || own[i] || (!TargetPlanes[i] && !strips[i])) continue;
        if (!EdgeMeetsTarget(*work, i, c[i], TargetPlanes[i] ? nullptr : strips[i].operator->(), TargetPlanes[i],
                             S[i % 2], P[i], Tolerance, run.missed[i]))
            met = false;
    }
    // Missed by the held curvature only: the wider acceptance may still take it.
    if (!met) {
        bool widerMet = true;
        for (int i = 0; i < 4 && widerMet; ++i) {
            if (c[i] < 0 || own[i] || (!TargetPlanes[i] && !strips[i])) continue;
            KAM_Array<double> ignored;
            widerMet = EdgeMeetsTarget(*work, i, c[i], TargetPlanes[i] ? nullptr : strips[i].operator->(),
                                       TargetPlanes[i], S[i % 2], P[i], Tolerance, ignored, false, true);
        }
        if (widerMet) run.wider = KAM_Surface_ptr(work);
    }
    if (!met) return false;
    Result = KAM_Surface_ptr(work);
    return true;
}

int SurfaceEdgeContinuity(const KAM_NurbsSurface& s, int edge, int order, const KAM_Strip& strip, double tolerance) {
    if (edge < 0 || edge > 3 || order < 0 || !s.IsValid() || !strip.IsValid()) return -1;
    KAM_Array<double> samples, feet;
    const int t = edge % 2;
    (void)s.Knots(t).GetSpanParameters(samples, s.PeriodicContinuity(t), 2);
    const int n = samples.GetCount();
    feet.Reserve(n);
    const bool closed = strip.IsClosed(kClosureTolerance);
    for (int j = 0; j < n; ++j)
        feet.Append(FootAlong(EdgePoint(s, edge, samples[j]), strip, closed, samples, feet, tolerance, nullptr));
    KAM_Array<double> missed;
    const int top = std::min(order, kMaxContinuity);
    // One pass at the asked order gives every lower one, unless a record of that order failed.
    const EdgeReach reach = MeasureEdge(s, edge, top, &strip, nullptr, samples, feet, tolerance, missed, true);
    if (!reach.failed) return reach.reached;
    for (int k = top - 1; k >= 0; --k) {
        missed.SetCount(0);
        if (EdgeMeetsTarget(s, edge, k, &strip, nullptr, samples, feet, tolerance, missed, true)) return k;
    }
    return -1;
}
