// KAM_SurfaceApproxOperator: exact conversion, the piecewise fit and the deviation measurement.
#include "kernel/fitting/surface_approx_operator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/base/frame.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/fitting/fitting_parameters.h"
#include "kernel/fitting/profile_surface.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/queries/surface_surface_queries.h"

namespace {

// The angle reached at fraction s of a rational quadratic arc of angle a (weights 1, cos(a/2), 1),
// measured from the arc's start.
double QuadraticArcAngle(double s, double a) {
    const double h = 0.5 * a;
    const double x = std::cos(h) * ((1.0 - s) * (1.0 - s) + s * s) + 2.0 * s * (1.0 - s);
    const double y = std::sin(h) * (2.0 * s - 1.0);
    return h + std::atan2(y, x);
}

// Pieces of a knot vector split at its C0 break points, with the running control point offsets.
struct Pieces {
    KAM_ObjectArray<KAM_KnotVector> knots;
    bool Split(const KAM_KnotVector& k) { return k.SplitAtBreakpoints(knots) && !knots.IsEmpty(); }
    // The piece whose domain holds t (the last one past its end).
    int Find(double t) const {
        for (int i = 0; i + 1 < knots.GetCount(); ++i)
            if (t <= knots[i].Domain().Max()) return i;
        return knots.GetCount() - 1;
    }
};

// Sample parameters of one direction of the result for the measurement: every span cut into at
// least kCutsPerSpan, at least kMinSamples and at most kMaxSamples values in all.
constexpr int kCutsPerSpan = 6;
// Measurement samples: at least this many input values per piece; the result's Greville gaps cut
// into four, at most 400 values.
constexpr int kInputSampleMinimum = 30;
constexpr int kResultValuesPerGap = 3;
constexpr int kResultSampleMaximum = 400;
constexpr int kMinSamples = 24;
constexpr int kMaxSamples = 400;
// The highest grid maxima that are climbed to the true local maximum.
constexpr size_t kClimbs = 6;
// The gap from the result is climbed from the input's side as well once it exceeds this.
constexpr double kInputClimbFloor = 1e-6;

void MeasureParameters(const KAM_KnotVector& k, KAM_Array<double>& out) {
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    out.SetCount(0);
    if (!k.GetDistinctKnots(values, multiplicities) || values.GetCount() < 2) return;
    const int spans = values.GetCount() - 1;
    const int wanted = std::max(kCutsPerSpan, (kMinSamples + spans - 1) / spans);
    const int cuts = std::max(1, std::min(wanted, (kMaxSamples - 1) / spans));
    for (int i = 0; i < spans; ++i)
        for (int c = 0; c < cuts; ++c) out.Append(values[i] + (values[i + 1] - values[i]) * c / cuts);
    out.Append(values[spans]);
}

// Gauss-Newton steps on the foot point of r: the refinement stops at the parameter tolerance, far
// above the distances an exact conversion leaves. Keeps q, uv and the distance when a step gains,
// and stops at the first step that does not: from there every further step would repeat it.
constexpr int kFootPolishSteps = 3;
// A polish to convergence: as many steps as four polishes, which stops as early.
constexpr int kFootConvergeSteps = 4 * kFootPolishSteps;

// The surface's domains come from the caller, which takes them once for all its polishes.
double PolishFoot(const KAM_Surface& surface, const KAM_Interval domains[2], const KAM_Point3d& r, KAM_Point3d& q,
                  KAM_Point2d& uv, double distance, int steps = kFootPolishSteps) {
    const KAM_Interval& du = domains[0];
    const KAM_Interval& dv = domains[1];
    for (int step = 0; step < steps; ++step) {
        double values[9];
        if (!surface.Evaluate(uv.x, uv.y, values, 1, 0, 0)) break;
        const KAM_Point3d p{values[0], values[1], values[2]};
        const KAM_Point3d su{values[3], values[4], values[5]}, sv{values[6], values[7], values[8]};
        const KAM_Point3d e = r - p;
        const double a = DotProduct3d(su, su), b = DotProduct3d(su, sv), c = DotProduct3d(sv, sv);
        const double det = a * c - b * b;
        if (!(det > 0.0)) break;
        const double eu = DotProduct3d(e, su), ev = DotProduct3d(e, sv);
        const KAM_Point2d next(std::clamp(uv.x + (c * eu - b * ev) / det, du.Min(), du.Max()),
                               std::clamp(uv.y + (a * ev - b * eu) / det, dv.Min(), dv.Max()));
        const KAM_Point3d foot = surface.PointAt(next.x, next.y, 0, 0);
        const double d = (foot - r).Length();
        if (!(d < distance)) break;
        distance = d;
        q = foot;
        uv = next;
    }
    return distance;
}

// Weights of the fit rows per direction: end points, interior points, end derivatives, interior
// derivatives.
constexpr KAM_WeightPair kEndPointWeights{10.0, 10.0};
constexpr KAM_WeightPair kInteriorPointWeights{1.0, 1.0};
constexpr KAM_WeightPair kEndDerivativeWeights{1.0, 1.0};
constexpr KAM_WeightPair kInteriorDerivativeWeights{0.1, 0.1};

bool Usable(const KAM_Point3d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z); }

// A monotone table of fit parameters and the input parameters they map to.
struct ParameterTable {
    KAM_Array<double> fit, input;
    // The input parameter at t, interpolated between the table's entries.
    double At(double t) const {
        const int n = fit.GetCount();
        if (n == 0) return t;
        const double* end = fit.begin() + n;
        const double* hi = std::lower_bound(fit.begin(), end, t);
        if (hi == end) return input[n - 1];
        const int k = int(hi - fit.begin());
        if (k == 0 || KAM_IsExactly(*hi, t)) return input[k];
        const double f = (t - fit[k - 1]) / (fit[k] - fit[k - 1]);
        return input[k - 1] + f * (input[k] - input[k - 1]);
    }
};

// How the fit parameters of one piece pair map onto the input's, per direction.
struct PieceMaps {
    const ParameterTable* tables[2];
    KAM_Interval domains[2];
    double Input(int d, double t) const { return tables[d]->At(t); }
    // Evaluate from above except at the piece's upper end.
    int Side(int d, double t) const { return t < domains[d].Max() ? 1 : 0; }
};

// v scaled to the length of `to` (a zero v stays zero).
KAM_Point3d ScaledTo(const KAM_Point3d& v, const KAM_Point3d& to) {
    const double length = v.Length();
    return length > 0.0 ? v * (to.Length() / length) : v;
}

// The input's cross derivatives along the tangent lines tu (u derivatives at the v samples) and tv
// (v derivatives at the u samples), at the speed of the first fit `net`, and the twists where the
// lines cross. False when the input does not evaluate there.
bool CrossTangents(const KAM_Surface& input, const PieceMaps& maps, const KAM_KnotVector& ku, const KAM_KnotVector& kv,
                   const KAM_Matrix<KAM_Point3d>& net, const KAM_Matrix<double>* weights, const KAM_Array<double>& us,
                   const KAM_Array<double>& vs, const KAM_Array<double>& tu, const KAM_Array<double>& tv,
                   KAM_Matrix<KAM_Point3d>& uTangents, KAM_Matrix<KAM_Point3d>& vTangents,
                   KAM_Matrix<KAM_Point3d>& twists) {
    const KAM_NurbsSurface trial(ku, kv, &net, weights);
    if (!trial.IsValid()) return false;
    if (!uTangents.SetSize(tu.GetCount(), tu.IsEmpty() ? 0 : vs.GetCount()) ||
        !vTangents.SetSize(tv.IsEmpty() ? 0 : us.GetCount(), tv.GetCount()) ||
        !twists.SetSize(tv.IsEmpty() ? 0 : tu.GetCount(), tu.IsEmpty() ? 0 : tv.GetCount()))
        return false;
    // One cross derivative: direction d at fit parameters (s, t) of the pair.
    auto cross = [&](int d, double u, double v, KAM_Point3d& out) {
        const int su = maps.Side(0, u), sv = maps.Side(1, v);
        const KAM_SurfaceDerivatives in = input.DerivativesAt(maps.Input(0, u), maps.Input(1, v), 1, su, sv);
        const KAM_SurfaceDerivatives fit = trial.DerivativesAt(u, v, 1, su, sv);
        if (in.order < 1 || fit.order < 1) return false;
        out = d == 0 ? ScaledTo(in.su, fit.su) : ScaledTo(in.sv, fit.sv);
        return Usable(out);
    };
    for (int a = 0; a < tu.GetCount(); ++a)
        for (int b = 0; b < uTangents.Columns(); ++b)
            if (!cross(0, tu[a], vs[b], uTangents(a, b))) return false;
    for (int a = 0; a < vTangents.Rows(); ++a)
        for (int b = 0; b < tv.GetCount(); ++b)
            if (!cross(1, us[a], tv[b], vTangents(a, b))) return false;
    // The input's twist in its own frame, its tangential parts rescaled to the fit's speeds.
    for (int a = 0; a < twists.Rows(); ++a)
        for (int b = 0; b < twists.Columns(); ++b) {
            const double u = tu[a], v = tv[b];
            const int su = maps.Side(0, u), sv = maps.Side(1, v);
            KAM_SurfaceDerivatives in = input.DerivativesAt(maps.Input(0, u), maps.Input(1, v), 2, su, sv);
            const KAM_SurfaceDerivatives fit = trial.DerivativesAt(u, v, 1, su, sv);
            if (in.order < 2 || fit.order < 1) return false;
            in.ComputeNormal();
            if (!Usable(in.normal)) return false;
            const KAM_Frame frame{in.point, in.su, in.sv, in.normal};
            KAM_Point3d c;
            frame.Coordinates(in.suv, c);
            if (!Usable(c)) return false;
            const double lu = in.su.Length(), lv = in.sv.Length();
            if (lu > 0.0) c.x *= fit.su.Length() / lu;
            if (lv > 0.0) c.y *= fit.sv.Length() / lv;
            twists(a, b) = in.su * c.x + in.sv * c.y + in.normal * c.z;
        }
    return true;
}

// Seam legs and kink legs that turn by less than half a degree count as tangent continuous.
constexpr double kTangentAngle = 0.008726646259971648;

// The control points of a net along direction d with the other index k.
struct NetLine {
    KAM_Matrix<KAM_Point3d>& net;
    int d, k;
    KAM_Point3d& operator[](int m) { return d == 0 ? net(m, k) : net(k, m); }
};

// Both seam legs of a closed line become collinear and keep the ratio of their lengths; below
// degree 3 the shared end point moves onto the line between its neighbours instead.
void SmoothClosure(NetLine p, int n, int degree) {
    const double a = (p[n - 1] - p[n - 2]).Length(), b = (p[0] - p[1]).Length(), s = a + b;
    if (!(s > 0.0)) return;
    if (degree < 3) {
        const KAM_Point3d q = (p[n - 2] * b + p[1] * a) * (1.0 / s);
        p[0] = p[n - 1] = q;
    } else {
        const KAM_Point3d w = p[1] - p[n - 2];
        p[n - 2] = p[n - 1] - w * (a / s);
        p[1] = p[0] + w * (b / s);
    }
}

// Makes the legs around control point j of a line collinear again.
void RestoreKink(NetLine v, int j, int degree) {
    const double e = (v[j] - v[j - 1]).Length(), f = (v[j] - v[j + 1]).Length(), s = e + f;
    if (!(s > 0.0)) return;
    if (degree < 3) {
        v[j] = (v[j - 1] * f + v[j + 1] * e) * (1.0 / s);
    } else {
        const KAM_Point3d w = v[j + 1] - v[j - 1];
        v[j - 1] = v[j] - w * (e / s);
        v[j + 1] = v[j] + w * (f / s);
    }
}

// Whether every line of the net in direction d turns by less than kTangentAngle from leg
// (before, at) to leg (at, after).
bool LinesTangent(KAM_Matrix<KAM_Point3d>& net, int d, int before, int at, int after) {
    const int lines = d == 0 ? net.Columns() : net.Rows();
    for (int k = 0; k < lines; ++k) {
        NetLine q{net, d, k};
        if (!(AngleBetween3d(q[at] - q[before], q[after] - q[at]) < kTangentAngle)) return false;
    }
    return true;
}

// Edge e's direction across (0 for edges 1 and 3) and its side of that direction (0 for 3 and 0).
int AcrossDirection(int e) { return e % 2 == 1 ? 0 : 1; }
int EdgeSide(int e) { return e == 0 || e == 3 ? 0 : 1; }

// The gap between the clamped end knot of side `side` and its neighbour, which scales the cross
// derivative of the end row: degree / gap x (second row - edge row).
double EndGap(const KAM_KnotVector& k, int side) {
    const int p = k.Degree(), c = k.Count();
    return side == 0 ? k.Knot(p) - k.Knot(p - 1) : k.Knot(c - 1) - k.Knot(c - 2);
}

}  // namespace

// Where the result's knots along a kept edge hold the input's, the input's edge rows refined onto
// them share the result's along basis: the edge row becomes the input's and the next row follows
// the input's leg differences, scaled by one factor that keeps the fit's speed. The cross
// derivative is then the input's times that factor at every point of the edge. An edge that meets
// another such edge at a corner stays with the fitted rows: both cannot hold there.
void KAM_SurfaceApproxOperator::ExactEdgeTangents(const KAM_NurbsSurface& input, const KAM_Interval intervals[2],
                                                  const KAM_KnotVector knots[2], const bool tangentsAllowed[2],
                                                  KAM_Matrix<KAM_Point3d>& net) const {
    if (ParameterModes[0] != kFollowInput || ParameterModes[1] != kFollowInput) return;
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval domain = input.Domain(d);
        if (!KAM_IsExactly(domain.Min(), intervals[d].Min()) || !KAM_IsExactly(domain.Max(), intervals[d].Max()))
            return;
    }
    bool eligible[4] = {false, false, false, false};
    KAM_Ptr<KAM_NurbsSurface> refined[2];
    for (int e = 0; e < 4; ++e) {
        const int across = AcrossDirection(e), along = 1 - across, side = EdgeSide(e);
        if (!KeepEdgeTangents[e] || !tangentsAllowed[across]) continue;
        if (!knots[across].IsClamped(side) || !input.Knots(across).IsClamped(side) || input.Count(across) < 2) continue;
        if (!refined[along]) {
            KAM_Ptr<KAM_NurbsSurface> copy = KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface(input));
            const double tolerance = (intervals[along].Max() - intervals[along].Min()) * KAM_ZERO_TOLERANCE;
            KAM_Array<double> missing;
            if (copy->Degree(along) < knots[along].Degree() && !copy->IncreaseDegree(along, knots[along].Degree()))
                continue;
            if (!knots[along].GetMissingKnots(copy->Knots(along), missing, tolerance)) continue;
            if (!missing.IsEmpty() && !copy->InsertKnotsAt(along, missing, tolerance)) continue;
            if (copy->Count(along) != knots[along].Count()) continue;
            refined[along] = copy;
        }
        eligible[e] = true;
    }
    for (int e = 0; e < 4; ++e) {
        if (!eligible[e] || eligible[(e + 1) % 4] || eligible[(e + 3) % 4]) continue;
        const int across = AcrossDirection(e), along = 1 - across, side = EdgeSide(e);
        const KAM_NurbsSurface& q = *refined[along];
        KAM_Matrix<KAM_Point3d> qNet;
        if (!q.GetCVs(qNet)) continue;
        const int n = knots[across].Count(), m = q.Count(across), lines = knots[along].Count();
        const int r0 = side == 0 ? 0 : n - 1, r1 = side == 0 ? 1 : n - 2;
        const int q0 = side == 0 ? 0 : m - 1, q1 = side == 0 ? 1 : m - 2;
        auto at = [across](KAM_Matrix<KAM_Point3d>& g, int row, int i) -> KAM_Point3d& {
            return across == 0 ? g(row, i) : g(i, row);
        };
        const double ratio = (input.Degree(across) * EndGap(knots[across], side)) /
                             (knots[across].Degree() * EndGap(input.Knots(across), side));
        if (!KAM_IsNumber(ratio) || !(ratio > 0.0)) continue;
        // The factor closest to the fitted legs, by least squares over the row.
        double dot = 0.0, norm = 0.0;
        for (int i = 0; i < lines; ++i) {
            const KAM_Point3d leg = (at(qNet, q1, i) - at(qNet, q0, i)) * ratio;
            dot += DotProduct3d(at(net, r1, i) - at(net, r0, i), leg);
            norm += DotProduct3d(leg, leg);
        }
        const double factor = norm > 0.0 && dot > 0.0 && KAM_IsNumber(dot / norm) ? dot / norm : 1.0;
        for (int i = 0; i < lines; ++i) {
            const KAM_Point3d edge = at(qNet, q0, i);
            at(net, r1, i) = edge + (at(qNet, q1, i) - edge) * (ratio * factor);
            at(net, r0, i) = edge;
        }
    }
}

double MapFitParameterToInput(int mode, double t, const KAM_Interval& pieceDomain, const KAM_Interval& inputInterval) {
    const double d0 = pieceDomain.Min(), d1 = pieceDomain.Max();
    const double i0 = inputInterval.Min(), i1 = inputInterval.Max();
    if (!(d1 > d0)) return i0;
    const double s = std::clamp((t - d0) / (d1 - d0), 0.0, 1.0);
    const double a = i1 - i0;
    switch (mode) {
        case KAM_SurfaceApproxOperator::kQuadraticArcAngle: return i0 + QuadraticArcAngle(s, a);
        // The quartic's denominator is the square of the half-angle arc's: twice its angle.
        case KAM_SurfaceApproxOperator::kQuarticArcAngle: return i0 + 2.0 * QuadraticArcAngle(s, 0.5 * a);
        default: return i0 + s * a;
    }
}

KAM_SurfaceApproxOperator::KAM_SurfaceApproxOperator() {
    for (KAM_KnotVector& k : KnotVectors) {
        k = KAM_KnotVector(1, KAM_Interval(0.0, 1.0));
    }
}

KAM_SurfaceApproxOperator::~KAM_SurfaceApproxOperator() = default;

bool KAM_SurfaceApproxOperator::Approximate() {
    Result = KAM_Surface_ptr();
    MaxDeviation = 0.0;
    if (!Surface || !Surface->IsValid()) return false;
    KAM_Interval intervals[2];
    KAM_KnotVector knots[2];
    for (int d = 0; d < 2; ++d) {
        intervals[d] = Intervals[d].IsSet() ? Intervals[d] : Surface->Domain(d);
        if (!intervals[d].IsSet() || !(intervals[d].Max() > intervals[d].Min())) return false;
        knots[d] = KnotVectors[d];
        if (knots[d].Degree() > 0 && !knots[d].SetDomain(intervals[d].Min(), intervals[d].Max())) return false;
    }
    if (!AlwaysFit && KAM_KindCast<KAM_NurbsSurface>(Surface) && ConvertExactly(intervals, knots)) {
        if (MeasureDeviation) {
            for (int d = 0; d < 2; ++d) {
                InputParametersAtMax[d] = ResultParametersAtMax[d] = Result->Domain(d).ParameterAt(0.5);
            }
            InputPointAtMax = ResultPointAtMax =
                Result->PointAt(InputParametersAtMax[0], InputParametersAtMax[1], 0, 0);
        }
        return true;
    }
    if (!Fit(intervals, knots)) {
        Result = KAM_Surface_ptr();
        return false;
    }
    if (MeasureDeviation) {
        // The sampled searches can stop short of the largest gap where it lies between samples;
        // the climb on the result's own samples finishes them, and the larger answer stands.
        MeasureOnSamples();
        Measure(intervals);
    }
    return true;
}

bool KAM_SurfaceApproxOperator::ConvertExactly(const KAM_Interval intervals[2], const KAM_KnotVector knots[2]) {
    const KAM_NurbsSurface* input = KAM_KindCast<KAM_NurbsSurface>(Surface);
    // Always a copy: the input belongs to the caller and may be shared.
    KAM_Ptr<KAM_NurbsSurface> copy = KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface(*input));
    for (int d = 0; d < 2; ++d) {
        const double tolerance = (intervals[d].Max() - intervals[d].Min()) * KAM_ZERO_TOLERANCE;
        const KAM_Interval domain = copy->Domain(d);
        if ((std::fabs(domain.Min() - intervals[d].Min()) > tolerance ||
             std::fabs(domain.Max() - intervals[d].Max()) > tolerance) &&
            !copy->Trim(d, intervals[d], tolerance))
            return false;
        if (copy->Degree(d) < knots[d].Degree() && !copy->IncreaseDegree(d, knots[d].Degree())) return false;
        // A closure smoother than the target's is lowered to it (0: clamped at the seam), so that a
        // periodic input converts onto clamped or less smooth periodic knots.
        const int closure = knots[d].PeriodicContinuity();
        if (copy->Knots(d).PeriodicContinuity() > closure && !copy->SetPeriodicContinuity(d, closure)) return false;
        if (copy->Knots(d).IsEqual(knots[d], tolerance)) continue;
        KAM_Array<double> missing;
        if (!knots[d].GetMissingKnots(copy->Knots(d), missing, tolerance)) return false;
        if (!missing.IsEmpty() && !copy->InsertKnotsAt(d, missing, tolerance)) return false;
    }
    Result = KAM_Surface_ptr(copy);
    return true;
}

bool KAM_SurfaceApproxOperator::Fit(const KAM_Interval intervals[2], const KAM_KnotVector knots[2]) {
    if (knots[0].SpanCount() < 1 || knots[1].SpanCount() < 1) return false;
    const int counts[2] = {knots[0].Count(), knots[1].Count()};
    const bool weighted = Weights.Rows() == counts[0] && Weights.Columns() == counts[1];
    Pieces pieces[2];
    int closureOrder[2], pieceOrder[2];
    for (int d = 0; d < 2; ++d) {
        closureOrder[d] = Closed[d] && counts[d] > 3 ? knots[d].PeriodicContinuity() : -1;
        if (closureOrder[d] < 0) closureOrder[d] = -1;
        if (!pieces[d].Split(knots[d])) return false;
        pieceOrder[d] = pieces[d].knots.GetCount() == 1 ? closureOrder[d] : -1;
    }
    for (int d = 0; d < 2; ++d) {
        m_pieceInputs[d].SetCount(0);
        m_pieceDomains[d].SetCount(0);
        for (int i = 0; i < pieces[d].knots.GetCount(); ++i) {
            m_pieceInputs[d].Append(pieces[d].knots[i].Domain());
            m_pieceDomains[d].Append(pieces[d].knots[i].Domain());
        }
    }
    bool corner = true;
    for (int d = 0; d < 2; ++d) {
        const bool singleClosed = pieces[d].knots.GetCount() == 1 && pieceOrder[d] >= 0;
        const bool kept = d == 0 ? (KeepEdgePoints[1] || KeepEdgePoints[3]) : (KeepEdgePoints[0] || KeepEdgePoints[2]);
        corner = corner && !singleClosed && kept;
    }
    // The input's Euclidean net, for the closure and kink tests of a NURBS input.
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(Surface);
    KAM_Matrix<KAM_Point3d> inputNet;
    if (nurbs && !nurbs->GetCVs(inputNet)) nurbs = nullptr;
    bool smoothClose[2] = {false, false};
    for (int d = 0; d < 2 && nurbs; ++d) {
        const bool kept = d == 0 ? (KeepEdgePoints[1] || KeepEdgePoints[3]) : (KeepEdgePoints[0] || KeepEdgePoints[2]);
        const KAM_Interval domain = nurbs->Domain(d);
        const int n = nurbs->Count(d);
        // The same interval, exactly: the seam must be the input's own.
        smoothClose[d] = closureOrder[d] == 0 && KAM_IsExactly(domain.Min(), intervals[d].Min()) &&
                         KAM_IsExactly(domain.Max(), intervals[d].Max()) && !kept && n > 2 &&
                         LinesTangent(inputNet, d, n - 2, 0, 1);
    }

    KAM_Matrix<KAM_Point3d> net(counts[0], counts[1]);
    const KAM_Matrix<KAM_Point3d> noDerivatives;
    const KAM_Array<double> noParameters;
    // The tangent pass serves open directions of degree 2 and more with at least 4 control points.
    bool tangentsAllowed[2];
    for (int d = 0; d < 2; ++d) tangentsAllowed[d] = closureOrder[d] < 1 && counts[d] >= 4 && knots[d].Degree() >= 2;
    // Iso-curves along which the arc-length modes measure, and the input interval of every piece.
    for (int d = 0; d < 2; ++d) {
        m_iso[d] = KAM_Curve3d_ptr();
        if (ParameterModes[d] != kByArcLength && ParameterModes[d] != kByAngle) continue;
        const double middle = intervals[1 - d].ParameterAt(0.5);
        KAM_NurbsCurve3d_ptr nurbsIso;
        if (nurbs && Surface->IsoCurveAsNurbs(1 - d, middle, nurbsIso) && nurbsIso) {
            m_iso[d] = KAM_Curve3d_ptr(nurbsIso.Get());
        } else if (!Surface->IsoCurve(1 - d, middle, m_iso[d])) {
            m_iso[d] = KAM_Curve3d_ptr();
        }
        const int n = pieces[d].knots.GetCount();
        if (!m_iso[d] || n == 1) {
            if (m_iso[d]) m_pieceInputs[d][0] = intervals[d];
            continue;
        }
        KAM_Array<double> ends, fractions, parameters;
        for (int i = 0; i < n; ++i) ends.Append(pieces[d].knots[i].Domain().Min());
        ends.Append(pieces[d].knots[n - 1].Domain().Max());
        NormalizeParameters(ends, fractions);
        const KAM_Interval over(intervals[d].Min(), intervals[d].Max());
        const int measure = ParameterModes[d] == kByArcLength ? KAM_ARC_LENGTH : KAM_CURVATURE_WEIGHTED_LENGTH;
        const double accuracy =
            ParameterModes[d] == kByArcLength ? KAM_REPARAMETERIZE_LENGTH_ACCURACY : KAM_REPARAMETERIZE_ANGLE_ACCURACY;
        if (!ArcLengthParameters3d(measure, m_iso[d], fractions, parameters, &over, accuracy) ||
            parameters.GetCount() != n + 1)
            return false;
        for (int i = 0; i < n; ++i) m_pieceInputs[d][i] = KAM_Interval(parameters[i], parameters[i + 1]);
    }
    int uOffset = 0;
    for (int i = 0; i < pieces[0].knots.GetCount(); ++i) {
        const KAM_KnotVector& ku = pieces[0].knots[i];
        KAM_Array<double> us;
        (void)ku.GetSpanParameters(us, pieceOrder[0], 2);  // an empty list makes the fit fail
        KAM_Array<double> tu;
        if (tangentsAllowed[0]) TangentLines(0, i, pieces[0].knots.GetCount(), ku.Domain(), tu);
        ParameterTable uTable;
        if (!MapToInput(0, i, us, tu, uTable.fit, uTable.input)) return false;
        KAM_Array<double> mappedU;
        for (int a = 0; a < us.GetCount(); ++a) mappedU.Append(uTable.At(us[a]));
        int vOffset = 0;
        for (int j = 0; j < pieces[1].knots.GetCount(); ++j) {
            const KAM_KnotVector& kv = pieces[1].knots[j];
            KAM_Array<double> vs;
            (void)kv.GetSpanParameters(vs, pieceOrder[1], 2);  // as above
            KAM_Array<double> tv;
            if (tangentsAllowed[1]) TangentLines(1, j, pieces[1].knots.GetCount(), kv.Domain(), tv);
            ParameterTable vTable;
            if (!MapToInput(1, j, vs, tv, vTable.fit, vTable.input)) return false;
            KAM_Array<double> mappedV;
            for (int b = 0; b < vs.GetCount(); ++b) mappedV.Append(vTable.At(vs[b]));
            KAM_Matrix<KAM_Point3d> grid;
            EvaluateSurfacePoints(Surface, mappedU, mappedV, grid);
            KAM_Matrix<double> block;
            if (weighted) {
                if (!block.SetSize(ku.Count(), kv.Count())) return false;
                for (int a = 0; a < ku.Count(); ++a)
                    for (int b = 0; b < kv.Count(); ++b) block(a, b) = Weights(uOffset + a, vOffset + b);
            }
            const KAM_Matrix<double>* pieceWeights = weighted ? &block : nullptr;
            KAM_Matrix<KAM_Point3d> out(ku.Count(), kv.Count());
            if (!SolveSurfaceFit(grid, us, vs, noDerivatives, noDerivatives, noParameters, noParameters, noDerivatives,
                                 ku, kv, pieceOrder[0], pieceOrder[1], pieceWeights, out, FairingWeights[0],
                                 FairingWeights[1], FairingWeights[2], corner, kEndPointWeights, kInteriorPointWeights,
                                 kEndDerivativeWeights, kInteriorDerivativeWeights))
                return false;
            if (!tu.IsEmpty() || !tv.IsEmpty()) {
                const PieceMaps maps{{&uTable, &vTable}, {ku.Domain(), kv.Domain()}};
                KAM_Matrix<KAM_Point3d> uTangents, vTangents, twists;
                if (!CrossTangents(*Surface, maps, ku, kv, out, pieceWeights, us, vs, tu, tv, uTangents, vTangents,
                                   twists) ||
                    !SolveSurfaceFit(grid, us, vs, uTangents, vTangents, tu, tv, twists, ku, kv, pieceOrder[0],
                                     pieceOrder[1], pieceWeights, out, FairingWeights[0], FairingWeights[1],
                                     FairingWeights[2], corner, kEndPointWeights, kInteriorPointWeights,
                                     kEndDerivativeWeights, kInteriorDerivativeWeights))
                    return false;
            }
            if (out.Rows() != ku.Count() || out.Columns() != kv.Count() || uOffset + ku.Count() > counts[0] ||
                vOffset + kv.Count() > counts[1])
                return false;
            for (int a = 0; a < ku.Count(); ++a)
                for (int b = 0; b < kv.Count(); ++b) net(uOffset + a, vOffset + b) = out(a, b);
            vOffset += kv.Count() - 1;
        }
        uOffset += ku.Count() - 1;
    }
    for (int d = 0; d < 2 && nurbs && AlwaysFit; ++d) {
        const KAM_KnotVector& k = knots[d];
        const double tolerance = (intervals[d].Max() - intervals[d].Min()) * KAM_ZERO_TOLERANCE;
        if (k.Degree() <= 1 || !k.IsEqual(nurbs->Knots(d), tolerance)) continue;
        const int n = counts[d], lines = counts[1 - d];
        if (smoothClose[d] && n > 3 && lines >= 1)
            for (int line = 0; line < lines; ++line) SmoothClosure(NetLine{net, d, line}, n, k.Degree());
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        if (!k.GetDistinctKnots(values, multiplicities)) continue;
        for (int m = 1; m + 1 < values.GetCount(); ++m) {
            if (multiplicities[m] != k.Degree()) continue;
            const int span = k.FindSpanFromAbove(values[m]);
            if (span == KAM_KnotVector::kOutside) continue;
            const int j = span - k.Degree();
            if (j < 1 || j + 1 >= n || !LinesTangent(inputNet, d, j - 1, j, j + 1)) continue;
            for (int line = 0; line < lines; ++line) RestoreKink(NetLine{net, d, line}, j, k.Degree());
        }
    }
    if (nurbs && !nurbs->IsRational() && !weighted) ExactEdgeTangents(*nurbs, intervals, knots, tangentsAllowed, net);
    KAM_Ptr<KAM_NurbsSurface> result =
        KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface(knots[0], knots[1], &net, weighted ? &Weights : nullptr));
    if (!result->IsValid()) return false;
    // Two control points across a direction that closes up: a collapsed result.
    for (int d = 0; d < 2; ++d)
        if (counts[d] == 2 && result->IsClosed(d, KAM_ZERO_TOLERANCE)) return false;
    Result = KAM_Surface_ptr(result);
    return true;
}

bool KAM_SurfaceApproxOperator::MapToInput(int d, int piece, const KAM_Array<double>& samples,
                                           const KAM_Array<double>& lines, KAM_Array<double>& fit,
                                           KAM_Array<double>& inputs) const {
    fit = samples;
    for (int k = 0; k < lines.GetCount(); ++k) fit.Append(lines[k]);
    std::sort(fit.begin(), fit.end());
    fit.SetCount(int(std::unique(fit.begin(), fit.end()) - fit.begin()));
    const KAM_Interval& input = m_pieceInputs[d][piece];
    const KAM_Interval& domain = m_pieceDomains[d][piece];
    const int mode = ParameterModes[d];
    if ((mode == kByArcLength || mode == kByAngle) && m_iso[d]) {
        ReparameterizeSamples3d(mode, m_iso[d], input, fit, domain, inputs);
        if (inputs.GetCount() != fit.GetCount()) return false;
        for (int k = 0; k < inputs.GetCount(); ++k)
            if (!KAM_IsNumber(inputs[k])) return false;
        return true;
    }
    inputs.SetCount(0);
    for (int k = 0; k < fit.GetCount(); ++k) inputs.Append(MapFitParameterToInput(mode, fit[k], domain, input));
    return true;
}

void KAM_SurfaceApproxOperator::TangentLines(int d, int piece, int pieces, const KAM_Interval& domain,
                                             KAM_Array<double>& out) const {
    const int startEdge = d == 0 ? 3 : 0, endEdge = d == 0 ? 1 : 2;
    out.SetCount(0);
    if (KeepEdgeTangents[startEdge] && piece == 0) out.Append(domain.Min());
    for (int k = 0; k < TangentParameters[d].GetCount(); ++k) {
        const double t = TangentParameters[d][k];
        if (KAM_IsNumber(t) && domain.Min() <= t && t <= domain.Max()) out.Append(t);
    }
    if (KeepEdgeTangents[endEdge] && piece == pieces - 1) out.Append(domain.Max());
    // The fit takes its derivative lines in increasing order, each once.
    std::sort(out.begin(), out.end());
    out.SetCount(int(std::unique(out.begin(), out.end()) - out.begin()));
}

void KAM_SurfaceApproxOperator::Measure(const KAM_Interval intervals[2]) {
    (void)intervals;  // the mapping runs piece by piece over the result's knot domains
    Pieces pieces[2];
    const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(Result);
    if (!result) return;
    KAM_Array<double> samples[2];
    for (int d = 0; d < 2; ++d) {
        if (!pieces[d].Split(result->Knots(d))) return;
        MeasureParameters(result->Knots(d), samples[d]);
    }
    // The arc-length modes map through tables of the samples, piece by piece.
    ParameterTable tables[2];
    bool byLength[2];
    for (int d = 0; d < 2; ++d) {
        byLength[d] = (ParameterModes[d] == kByArcLength || ParameterModes[d] == kByAngle) && m_iso[d] &&
                      pieces[d].knots.GetCount() == m_pieceInputs[d].GetCount();
        for (int p = 0; byLength[d] && p < pieces[d].knots.GetCount(); ++p) {
            const KAM_Interval domain = pieces[d].knots[p].Domain();
            KAM_Array<double> values, fit, input;
            for (int k = 0; k < samples[d].GetCount(); ++k)
                if (domain.Min() <= samples[d][k] && samples[d][k] <= domain.Max()) values.Append(samples[d][k]);
            if (!MapToInput(d, p, values, {}, fit, input)) {
                byLength[d] = false;
                break;
            }
            for (int k = tables[d].fit.GetCount() > 0 ? 1 : 0; k < fit.GetCount(); ++k) {
                tables[d].fit.Append(fit[k]);
                tables[d].input.Append(input[k]);
            }
        }
    }
    auto inputParameter = [&](int d, double t) {
        if (byLength[d]) return tables[d].At(t);
        const int p = pieces[d].Find(t);
        const KAM_Interval domain = pieces[d].knots[p].Domain();
        const KAM_Interval input = p < m_pieceInputs[d].GetCount() ? m_pieceInputs[d][p] : domain;
        return MapFitParameterToInput(ParameterModes[d], t, domain, input);
    };
    const KAM_Interval inputDomains[2] = {Surface->Domain(0), Surface->Domain(1)};
    const KAM_Interval resultDomains[2] = {Result->Domain(0), Result->Domain(1)};
    // One measured point's cheap half: the point measured from, its mapped or seeded foot polished
    // and that distance, kept so that a sample measured twice (bound, then answer) takes it once.
    struct Foot {
        KAM_Point3d from, near;
        KAM_Point2d seed, at;
        double direct = 0.0;
        bool ready = false;
    };
    // The distance from the result point at (s, t) to the input, found from the mapped parameters.
    // The answer is never above the polished mapped point's distance: when that is at most `floor`
    // (a climb's peak), the answer cannot beat it and the projection is not sought.
    auto gap = [&](double s, double t, KAM_Point3d& r, KAM_Point3d& q, KAM_Point2d& uv, double floor, Foot& f) {
        if (!f.ready) {
            f.from = Result->PointAt(s, t, 0, 0);
            f.seed = KAM_Point2d(inputParameter(0, s), inputParameter(1, t));
            // The mapped point, polished, bounds the distance too: it wins where the projection
            // stops short or leaves for another sheet of a self-overlapping input.
            f.near = Surface->PointAt(f.seed.x, f.seed.y, 0, 0);
            f.at = f.seed;
            f.direct = PolishFoot(*Surface, inputDomains, f.from, f.near, f.at, (f.near - f.from).Length());
            f.ready = true;
        }
        r = f.from;
        if (f.direct <= floor) {
            q = f.near;
            uv = f.at;
            return f.direct;
        }
        KAM_Interval box[2];
        double distance = KAM_UNSET_VALUE;
        int flags[2];
        RefineClosestPointOnSurface(r, Surface, f.seed.x, f.seed.y, box, q, &uv, &distance, flags);
        if (KAM_IsSet(distance)) distance = PolishFoot(*Surface, inputDomains, r, q, uv, distance);
        if (!KAM_IsSet(distance) || std::isnan(distance) || f.direct <= distance) {
            q = f.near;
            uv = f.at;
            return f.direct;
        }
        return distance;
    };
    // The other way: the input point at the mapped parameters of (s, t) and its foot on the result,
    // sought from (s, t). Gaps of the input that the result's own samples miss (a one-span result of
    // a wavy input) peak here. Bounded by the polished seed's distance as above.
    auto inputGap = [&](double s, double t, KAM_Point3d& r, KAM_Point3d& q, KAM_Point2d& uv, KAM_Point2d& st,
                        double floor, Foot& f) {
        if (!f.ready) {
            f.seed = KAM_Point2d(inputParameter(0, s), inputParameter(1, t));
            f.from = Surface->PointAt(f.seed.x, f.seed.y, 0, 0);
            f.near = Result->PointAt(s, t, 0, 0);
            f.at = KAM_Point2d(s, t);
            f.direct = PolishFoot(*Result, resultDomains, f.from, f.near, f.at, (f.near - f.from).Length(),
                                  kFootConvergeSteps);
            f.ready = true;
        }
        q = f.from;
        uv = f.seed;
        if (f.direct <= floor) {
            r = f.near;
            st = f.at;
            return f.direct;
        }
        KAM_Interval box[2];
        double distance = KAM_UNSET_VALUE;
        int flags[2];
        RefineClosestPointOnSurface(q, Result, s, t, box, r, &st, &distance, flags);
        // Polished to convergence: at an exact reproduction every remainder is noise of the search.
        if (KAM_IsSet(distance)) distance = PolishFoot(*Result, resultDomains, q, r, st, distance, kFootConvergeSteps);
        if (!KAM_IsSet(distance) || std::isnan(distance) || f.direct <= distance) {
            r = f.near;
            st = f.at;
            return f.direct;
        }
        return distance;
    };
    const int nu = samples[0].GetCount(), nv = samples[1].GetCount();
    const KAM_Interval du = Result->Domain(0), dv = Result->Domain(1);
    const double spacing[2] = {(du.Max() - du.Min()) / std::max(1, nu - 1),
                               (dv.Max() - dv.Min()) / std::max(1, nv - 1)};
    struct Peak {
        double gap;
        int i, j;
    };
    KAM_Point3d r, q;
    KAM_Point2d uv, st;
    double best = -1.0, bestS = 0.0, bestT = 0.0;
    bool bestFromInput = false;
    for (const bool fromInput : {false, true}) {
        // Below a micrometre the two ways differ only by the noise of the foot searches, and an
        // exact reproduction keeps the measure it has always had.
        if (fromInput && !(best > kInputClimbFloor)) break;
        // Below `floor` the answer may be any value not above it (see gap).
        auto measure = [&](double s, double t, double floor, Foot& f) {
            return fromInput ? inputGap(s, t, r, q, uv, st, floor, f) : gap(s, t, r, q, uv, floor, f);
        };
        auto measureOnce = [&](double s, double t, double floor) {
            Foot f;
            return measure(s, t, floor, f);
        };
        constexpr double kExact = -std::numeric_limits<double>::infinity();
        constexpr double kBound = std::numeric_limits<double>::infinity();
        // The grid's local maxima, found as from every sample's gap but measuring a sample only
        // where its bound (the gap's upper bound, see gap) leaves the answer open: a sample whose
        // bound is below a measured neighbour's gap is no maximum, and a neighbour whose bound is at
        // most a sample's gap cannot rise above it. The highest bounds are taken first, so their
        // gaps settle their neighbours. A NaN anywhere measures every sample.
        KAM_Matrix<double> bounds(nu, nv), gaps(nu, nv);
        std::vector<char> known(size_t(nu) * nv, 0);
        std::vector<Foot> feet(size_t(nu) * nv);
        bool usable = true;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                bounds(i, j) = measure(samples[0][i], samples[1][j], kBound, feet[size_t(i) * nv + j]);
                usable = usable && !std::isnan(bounds(i, j));
            }
        auto exact = [&](int i, int j) {
            if (!known[size_t(i) * nv + j]) {
                gaps(i, j) = measure(samples[0][i], samples[1][j], kExact, feet[size_t(i) * nv + j]);
                known[size_t(i) * nv + j] = 1;
                usable = usable && !std::isnan(gaps(i, j));
            }
            return gaps(i, j);
        };
        std::vector<char> isPeak(size_t(nu) * nv, 0);
        if (usable) {
            std::vector<int> order(size_t(nu) * nv);
            for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return bounds(a / nv, a % nv) > bounds(b / nv, b % nv); });
            for (const int k : order) {
                const int i = k / nv, j = k % nv;
                const int around[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
                auto inside = [&](const int* n) { return n[0] >= 0 && n[0] < nu && n[1] >= 0 && n[1] < nv; };
                bool below = false;
                for (const auto& n : around)
                    below = below || (inside(n) && known[size_t(n[0]) * nv + n[1]] && gaps(n[0], n[1]) > bounds(i, j));
                if (below) continue;
                const double g0 = exact(i, j);
                bool peak = true;
                for (const auto& n : around)
                    if (peak && inside(n) && !(bounds(n[0], n[1]) <= g0) && exact(n[0], n[1]) > g0) peak = false;
                if (!usable) break;
                isPeak[size_t(k)] = peak;
            }
        }
        if (!usable) {
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j) (void)exact(i, j);
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j) {
                    const double g0 = gaps(i, j);
                    isPeak[size_t(i) * nv + j] =
                        !((i > 0 && gaps(i - 1, j) > g0) || (i + 1 < nu && gaps(i + 1, j) > g0) ||
                          (j > 0 && gaps(i, j - 1) > g0) || (j + 1 < nv && gaps(i, j + 1) > g0));
                }
        }
        // The gap has several local maxima: climb from each one the grid shows, with compass steps
        // halved until far below the sample spacing.
        std::vector<Peak> peaks;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                if (isPeak[size_t(i) * nv + j]) peaks.push_back({gaps(i, j), i, j});
        const size_t climbs = std::min(peaks.size(), kClimbs);
        std::partial_sort(peaks.begin(), peaks.begin() + climbs, peaks.end(),
                          [](const Peak& a, const Peak& b) { return a.gap > b.gap; });
        // Every point a climb has measured gaps at most its peak, which only grows: a try that lands
        // on one again (a step back, a clamp at the domain's edge) cannot move it and is skipped.
        std::vector<KAM_Point2d> visited;
        for (size_t k = 0; k < climbs; ++k) {
            double peak = peaks[k].gap, s0 = samples[0][peaks[k].i], t0 = samples[1][peaks[k].j];
            double stepS = spacing[0], stepT = spacing[1];
            visited.assign(1, KAM_Point2d(s0, t0));
            for (int round = 0; round < 40; ++round) {
                bool moved = false;
                const double tries[4][2] = {{stepS, 0}, {-stepS, 0}, {0, stepT}, {0, -stepT}};
                for (const auto& t : tries) {
                    const double s1 = std::clamp(s0 + t[0], du.Min(), du.Max());
                    const double t1 = std::clamp(t0 + t[1], dv.Min(), dv.Max());
                    if (std::any_of(visited.begin(), visited.end(), [&](const KAM_Point2d& v) {
                            return KAM_IsExactly(v.x, s1) && KAM_IsExactly(v.y, t1);
                        }))
                        continue;
                    visited.push_back(KAM_Point2d(s1, t1));
                    // Only a gap above the peak moves the climb.
                    const double g = measureOnce(s1, t1, peak);
                    if (g > peak) {
                        peak = g;
                        s0 = s1;
                        t0 = t1;
                        moved = true;
                    }
                }
                if (!moved) {
                    stepS *= 0.5;
                    stepT *= 0.5;
                }
            }
            if (peak > best) {
                best = peak;
                bestS = s0;
                bestT = t0;
                bestFromInput = fromInput;
            }
        }
    }
    if (!(best > MaxDeviation)) return;
    if (bestFromInput) {
        Foot f;
        (void)inputGap(bestS, bestT, r, q, uv, st, -std::numeric_limits<double>::infinity(), f);
    } else {
        Foot f;
        (void)gap(bestS, bestT, r, q, uv, -std::numeric_limits<double>::infinity(), f);
        st = KAM_Point2d(bestS, bestT);
    }
    MaxDeviation = best;
    ResultPointAtMax = r;
    InputPointAtMax = q;
    ResultParametersAtMax[0] = st.x;
    ResultParametersAtMax[1] = st.y;
    InputParametersAtMax[0] = uv.x;
    InputParametersAtMax[1] = uv.y;
}

void KAM_SurfaceApproxOperator::MeasureOnSamples() {
    MaxDeviation = 0.0;
    const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(Result);
    if (!result) return;
    Pieces pieces[2];
    for (int d = 0; d < 2; ++d)
        if (!pieces[d].Split(result->Knots(d)) || pieces[d].knots.GetCount() != m_pieceInputs[d].GetCount()) return;
    const int pu = pieces[0].knots.GetCount(), pv = pieces[1].knots.GetCount();
    bool stale = false;
    if (SampledIntervals[0].GetCount() != pu || SampledIntervals[1].GetCount() != pv || InputSampleGrids.Rows() != pu ||
        InputSampleGrids.Columns() != pv) {
        if (!InputSampleGrids.SetSize(pu, pv)) return;
        for (int d = 0; d < 2; ++d) {
            SampledIntervals[d].SetCount(0);
            for (int i = 0; i < (d == 0 ? pu : pv); ++i) SampledIntervals[d].Append(KAM_Interval());
        }
        stale = true;
    }
    for (int d = 0; d < 2; ++d) {
        const int n = d == 0 ? pu : pv;
        InputSampleParameters[d].SetCount(n);
        ResultSampleParameters[d].SetCount(n);
        for (int i = 0; i < n; ++i) {
            GetSurfaceSampleParameters(d, Surface, InputSampleParameters[d][i], &m_pieceInputs[d][i],
                                       kInputSampleMinimum, 0, 0);
            pieces[d].knots[i].GetSampleParameters(ResultSampleParameters[d][i], nullptr, 0, kResultValuesPerGap,
                                                   kResultSampleMaximum);
        }
    }
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(Surface);
    const bool separate = ParameterModes[0] != kFollowInput || ParameterModes[1] != kFollowInput ||
                          (nurbs && nurbs->Degree(0) == 1) || result->Degree(0) == 1 || result->Degree(1) == 1;
    const bool profile = KAM_KindCast<KAM_ProfileSurface>(Surface) != nullptr;
    // Which pieces' cached grids no longer hold: decided before any grid is refreshed, since a
    // piece's interval is shared by all pairs that it belongs to.
    std::vector<char> changed[2];
    for (int d = 0; d < 2; ++d) {
        const int n = d == 0 ? pu : pv;
        changed[d].assign(n, 0);
        for (int i = 0; i < n; ++i) {
            const KAM_Interval& a = SampledIntervals[d][i];
            const KAM_Interval& b = m_pieceInputs[d][i];
            changed[d][i] = stale || !KAM_IsExactly(a.t0, b.t0) || !KAM_IsExactly(a.t1, b.t1);
        }
    }
    // Shared parameters: the denser list serves both surfaces; a result list cannot be cached.
    std::vector<char> resultList[2] = {std::vector<char>(pu, 0), std::vector<char>(pv, 0)};
    for (int i = 0; i < pu; ++i) {
        for (int j = 0; j < pv; ++j) {
            KAM_Matrix<KAM_Point3d>& inputGrid = InputSampleGrids(i, j);
            KAM_Point3d pa, pb;
            KAM_Point2d uva, uvb;
            double deviation = KAM_UNSET_VALUE;
            if (separate) {
                const KAM_Array<double>& ius = InputSampleParameters[0][i];
                const KAM_Array<double>& ivs = InputSampleParameters[1][j];
                if (changed[0][i] || changed[1][j] || inputGrid.Rows() != ius.GetCount() ||
                    inputGrid.Columns() != ivs.GetCount())
                    EvaluateSurfacePoints(Surface, ius, ivs, inputGrid);
                const KAM_Array<double>& rus = ResultSampleParameters[0][i];
                const KAM_Array<double>& rvs = ResultSampleParameters[1][j];
                EvaluateSurfacePoints(Result, rus, rvs, ResultSampleGrid);
                deviation = ParameterModes[0] != kFollowInput || ParameterModes[1] != kFollowInput
                                ? MaxDeviationBetweenSurfaceGrids(Surface, Result, ius, ivs, rus, rvs, inputGrid,
                                                                  ResultSampleGrid, &pa, &pb, &uva, &uvb)
                                : MaxDeviationBetweenSurfacesByDomainMap(Surface, Result, ius, ivs, rus, rvs, inputGrid,
                                                                         ResultSampleGrid, &pa, &pb, &uva, &uvb);
            } else {
                const KAM_Array<double>* lists[2];
                bool fromResult[2];
                const int index[2] = {i, j};
                for (int d = 0; d < 2; ++d) {
                    const KAM_Array<double>& in = InputSampleParameters[d][index[d]];
                    const KAM_Array<double>& out = ResultSampleParameters[d][index[d]];
                    fromResult[d] = out.GetCount() > in.GetCount();
                    lists[d] = fromResult[d] ? &out : &in;
                }
                if (changed[0][i] || changed[1][j] || fromResult[0] || fromResult[1] ||
                    inputGrid.Rows() != lists[0]->GetCount() || inputGrid.Columns() != lists[1]->GetCount())
                    EvaluateSurfacePoints(Surface, *lists[0], *lists[1], inputGrid);
                if (fromResult[0]) resultList[0][i] = true;
                if (fromResult[1]) resultList[1][j] = true;
                if (profile) {
                    (void)ResultSampleGrid.SetSize(0, 0);  // emptying cannot fail
                } else {
                    EvaluateSurfacePoints(Result, *lists[0], *lists[1], ResultSampleGrid);
                }
                deviation = MaxDeviationBetweenSurfacesOnCommonParameters(
                    Surface, Result, *lists[0], *lists[1], inputGrid, ResultSampleGrid, &pa, &pb, &uva, &uvb);
            }
            if (KAM_IsNumber(deviation) && deviation > MaxDeviation) {
                MaxDeviation = deviation;
                InputPointAtMax = pa;
                ResultPointAtMax = pb;
                InputParametersAtMax[0] = uva.x;
                InputParametersAtMax[1] = uva.y;
                ResultParametersAtMax[0] = uvb.x;
                ResultParametersAtMax[1] = uvb.y;
            }
        }
    }
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < (d == 0 ? pu : pv); ++i)
            SampledIntervals[d][i] = resultList[d][i] ? KAM_Interval() : m_pieceInputs[d][i];
}
