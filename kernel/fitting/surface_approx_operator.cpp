// KAM_SurfaceApproxOperator: exact conversion, the piecewise fit and the deviation measurement.
#include "kernel/fitting/surface_approx_operator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"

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
constexpr int kMinSamples = 24;
constexpr int kMaxSamples = 400;
// The highest grid maxima that are climbed to the true local maximum.
constexpr size_t kClimbs = 6;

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

}  // namespace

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
            InputPointAtMax = ResultPointAtMax = Result->PointAt(InputParametersAtMax[0], InputParametersAtMax[1], 0, 0);
        }
        return true;
    }
    if (!Fit(intervals, knots)) {
        Result = KAM_Surface_ptr();
        return false;
    }
    if (MeasureDeviation) Measure(intervals);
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
    bool corner = true;
    for (int d = 0; d < 2; ++d) {
        const bool singleClosed = pieces[d].knots.GetCount() == 1 && pieceOrder[d] >= 0;
        const bool kept = d == 0 ? (KeepEdgePoints[1] || KeepEdgePoints[3]) : (KeepEdgePoints[0] || KeepEdgePoints[2]);
        corner = corner && !singleClosed && kept;
    }
    (void)intervals;  // pieces sample over their own knot domains, which the knots were mapped onto

    KAM_Matrix<KAM_Point3d> net(counts[0], counts[1]);
    const KAM_Matrix<KAM_Point3d> noDerivatives;
    const KAM_Array<double> noParameters;
    int uOffset = 0;
    for (int i = 0; i < pieces[0].knots.GetCount(); ++i) {
        const KAM_KnotVector& ku = pieces[0].knots[i];
        KAM_Array<double> us, mappedU;
        (void)ku.GetSpanParameters(us, pieceOrder[0], 2);  // an empty list makes the fit fail
        for (int a = 0; a < us.GetCount(); ++a)
            mappedU.Append(MapFitParameterToInput(ParameterModes[0], us[a], ku.Domain(), ku.Domain()));
        int vOffset = 0;
        for (int j = 0; j < pieces[1].knots.GetCount(); ++j) {
            const KAM_KnotVector& kv = pieces[1].knots[j];
            KAM_Array<double> vs, mappedV;
            (void)kv.GetSpanParameters(vs, pieceOrder[1], 2);  // as above
            for (int b = 0; b < vs.GetCount(); ++b)
                mappedV.Append(MapFitParameterToInput(ParameterModes[1], vs[b], kv.Domain(), kv.Domain()));
            KAM_Matrix<KAM_Point3d> grid;
            EvaluateSurfacePoints(Surface, mappedU, mappedV, grid);
            KAM_Matrix<double> block;
            if (weighted) {
                if (!block.SetSize(ku.Count(), kv.Count())) return false;
                for (int a = 0; a < ku.Count(); ++a)
                    for (int b = 0; b < kv.Count(); ++b) block(a, b) = Weights(uOffset + a, vOffset + b);
            }
            KAM_Matrix<KAM_Point3d> out(ku.Count(), kv.Count());
            if (!SolveSurfaceFit(grid, us, vs, noDerivatives, noDerivatives, noParameters, noParameters, noDerivatives,
                                 ku, kv, pieceOrder[0], pieceOrder[1], weighted ? &block : nullptr, out,
                                 FairingWeights[0], FairingWeights[1], FairingWeights[2], corner, {10.0, 10.0},
                                 {1.0, 1.0}, {1.0, 1.0}, {0.1, 0.1}))
                return false;
            if (out.Rows() != ku.Count() || out.Columns() != kv.Count() || uOffset + ku.Count() > counts[0] ||
                vOffset + kv.Count() > counts[1])
                return false;
            for (int a = 0; a < ku.Count(); ++a)
                for (int b = 0; b < kv.Count(); ++b) net(uOffset + a, vOffset + b) = out(a, b);
            vOffset += kv.Count() - 1;
        }
        uOffset += ku.Count() - 1;
    }
    KAM_Ptr<KAM_NurbsSurface> result =
        KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface(knots[0], knots[1], &net, weighted ? &Weights : nullptr));
    if (!result->IsValid()) return false;
    // Two control points across a direction that closes up: a collapsed result.
    for (int d = 0; d < 2; ++d)
        if (counts[d] == 2 && result->IsClosed(d, KAM_ZERO_TOLERANCE)) return false;
    Result = KAM_Surface_ptr(result);
    return true;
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
    auto inputParameter = [&](int d, double t) {
        const KAM_Interval domain = pieces[d].knots[pieces[d].Find(t)].Domain();
        return MapFitParameterToInput(ParameterModes[d], t, domain, domain);
    };
    // The distance from the result point at (s, t) to the input, found from the mapped parameters.
    auto gap = [&](double s, double t, KAM_Point3d& r, KAM_Point3d& q, KAM_Point2d& uv) {
        r = Result->PointAt(s, t, 0, 0);
        KAM_Interval box[2];
        double distance = KAM_UNSET_VALUE;
        int flags[2];
        const double u0 = inputParameter(0, s), v0 = inputParameter(1, t);
        RefineClosestPointOnSurface(r, Surface, u0, v0, box, q, &uv, &distance, flags);
        // The mapped point bounds the distance too; it wins where the projection stops short.
        const KAM_Point3d mapped = Surface->PointAt(u0, v0, 0, 0);
        const double direct = (mapped - r).Length();
        if (!KAM_IsSet(distance) || direct <= distance) {
            q = mapped;
            uv = KAM_Point2d(u0, v0);
            return direct;
        }
        return distance;
    };
    const int nu = samples[0].GetCount(), nv = samples[1].GetCount();
    KAM_Matrix<double> gaps(nu, nv);
    KAM_Point3d r, q;
    KAM_Point2d uv;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) gaps(i, j) = gap(samples[0][i], samples[1][j], r, q, uv);
    // The gap has several local maxima: climb from each one the grid shows, with compass steps
    // halved until far below the sample spacing.
    const KAM_Interval du = Result->Domain(0), dv = Result->Domain(1);
    const double spacing[2] = {(du.Max() - du.Min()) / std::max(1, nu - 1), (dv.Max() - dv.Min()) / std::max(1, nv - 1)};
    struct Peak {
        double gap;
        int i, j;
    };
    std::vector<Peak> peaks;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            const double g0 = gaps(i, j);
            if ((i > 0 && gaps(i - 1, j) > g0) || (i + 1 < nu && gaps(i + 1, j) > g0) || (j > 0 && gaps(i, j - 1) > g0) ||
                (j + 1 < nv && gaps(i, j + 1) > g0))
                continue;
            peaks.push_back({g0, i, j});
        }
    }
    const size_t climbs = std::min(peaks.size(), kClimbs);
    std::partial_sort(peaks.begin(), peaks.begin() + climbs, peaks.end(),
                      [](const Peak& a, const Peak& b) { return a.gap > b.gap; });
    double best = -1.0, bestS = 0.0, bestT = 0.0;
    for (size_t k = 0; k < climbs; ++k) {
        {
            const int i = peaks[k].i, j = peaks[k].j;
            const double g0 = peaks[k].gap;
            double peak = g0, s0 = samples[0][i], t0 = samples[1][j];
            double stepS = spacing[0], stepT = spacing[1];
            for (int round = 0; round < 40; ++round) {
                bool moved = false;
                const double tries[4][2] = {{stepS, 0}, {-stepS, 0}, {0, stepT}, {0, -stepT}};
                for (const auto& t : tries) {
                    const double s1 = std::clamp(s0 + t[0], du.Min(), du.Max());
                    const double t1 = std::clamp(t0 + t[1], dv.Min(), dv.Max());
                    const double g = gap(s1, t1, r, q, uv);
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
            }
        }
    }
    if (best < 0.0) return;
    (void)gap(bestS, bestT, r, q, uv);
    MaxDeviation = best;
    ResultPointAtMax = r;
    InputPointAtMax = q;
    ResultParametersAtMax[0] = bestS;
    ResultParametersAtMax[1] = bestT;
    InputParametersAtMax[0] = uv.x;
    InputParametersAtMax[1] = uv.y;
}
