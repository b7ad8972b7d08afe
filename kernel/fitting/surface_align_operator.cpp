// KAM_SurfaceAlignOperator: preparation of the working copy, the target ranges and parameters, and
// the run of the edge alignment steps.
#include "kernel/fitting/surface_align_operator.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/fitting/surface_edge_align.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

// A surface counts as closed in a direction when its rows meet within the kernel's zero tolerance.
constexpr double kClosureTolerance = KAM_ZERO_TOLERANCE;
// Fairing of the row fits where the degree along an edge is high enough to oscillate.
constexpr double kHighDegreeSmoothing = 0.02;
constexpr int kHighDegree = 5;
constexpr int kMaxContinuity = 4;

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

}  // namespace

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
    KAM_NurbsSurface_ptr work = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*input));
    if (!work->IsValid()) return false;

    // B. Targets and orders.
    int c[4];
    int maxOrder = -1;
    KAM_Strip_ptr strips[4];
    bool own[4] = {false, false, false, false};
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
    if (!work->IsValid()) return false;

    // F. Degrees across: where asked, high enough that the constrained rows of two opposite edges
    // fit side by side (edges 1 and 3 lie across u, edges 0 and 2 across v).
    for (int dir = 0; dir < 2; ++dir) {
        if (!AdaptDegree[dir]) continue;
        const int a = dir == 0 ? 1 : 0, b = a + 2;
        int need = std::max(c[a], c[b]);
        if (BlendFactor != 0.0 && (c[a] >= 0 || c[b] >= 0)) ++need;
        const int raise = std::max({c[a] + c[b] + 2 - work->Count(dir), need - work->Degree(dir), 0});
        if (raise > 0 && !work->IncreaseDegree(dir, work->Degree(dir) + raise)) return false;
    }

    // C, D. Frame of the edges and the range on each target.
    const bool closed[2] = {work->IsClosed(0, kClosureTolerance), work->IsClosed(1, kClosureTolerance)};
    const KAM_Interval domain[2] = {work->Domain(0), work->Domain(1)};
    KAM_Interval range[4];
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
            continue;
        }
        const KAM_Interval r = strip.Domain();
        range[i] = r;
        const KAM_Point3d R0 = strip.PointAt(0.8 * r.t0 + 0.2 * r.t1, 0);
        const KAM_Point3d R1 = strip.PointAt(0.2 * r.t0 + 0.8 * r.t1, 0);
        const bool flip = Distance3d(Q0, R0) + Distance3d(Q1, R1) > Distance3d(Q0, R1) + Distance3d(Q1, R0);
        if (flip) range[i] = KAM_Interval(r.t1, r.t0);
    }

    // H. Sample parameters on the surface and the matching target parameters.
    const int pc[2] = {work->PeriodicContinuity(0), work->PeriodicContinuity(1)};
    KAM_Array<double> S[2];
    for (int t = 0; t < 2; ++t) (void)work->Knots(t).GetSpanParameters(S[t], pc[t], 2);  // count of dropped leading values
    KAM_Array<double> P[4];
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
        bool mapped = false;
        if (!Adopt[i] && !ArcLengthMapping[i]) {
            // Foot points of the edge's samples; a sample too far away falls back to the linear map.
            mapped = true;
            for (int j = 0; j < n && mapped; ++j) {
                double dist = 0;
                P[i][j] = FootParameter(EdgePoint(*work, i, S[t][j]), *strips[i], &dist);
                if (KAM_IsUnset(P[i][j]) || !(dist <= FootPointTolerance)) mapped = false;
            }
            if (mapped && !strips[i]->IsClosed(kClosureTolerance) && range[i].IsSet()) {
                const double snap = std::fabs(range[i].t1 - range[i].t0) * KAM_ZERO_TOLERANCE;
                if (std::fabs(P[i][0] - range[i].t0) < snap) P[i][0] = range[i].t0;
                if (std::fabs(P[i][n - 1] - range[i].t1) < snap) P[i][n - 1] = range[i].t1;
            }
        }
        if (!mapped) {
            for (int j = 0; j < n; ++j) {
                const double s = d.NormalizedParameterAt(S[t][j]);
                P[i][j] = KAM_IsUnset(s) || !range[i].IsSet() ? KAM_UNSET_VALUE
                                                             : (1 - s) * range[i].t0 + s * range[i].t1;
            }
        }
    }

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
    if (!work->SetCVs(grid)) return false;
    Result = KAM_Surface_ptr(work);
    return true;
}
