// Fitting on host geometry.
#include "analysis/geometry/fitting.h"

#include <cmath>
#include <limits>
#include <memory>

#include "analysis/geometry/analysis_values.h"
#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/polyline_utilities.h"
#include "core/object_array.h"
#include "document/conversions/curve_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/curve_sampling.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/fitting/surface_approx_operator.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/control_point_relaxation.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// Points this close are one point; a control point that would move less stays.
constexpr double kFitPointTolerance = 1e-5;
constexpr double kPolylineFairing = 0.1;
constexpr double kBezierFairing = 0.02;
// The kernel's refit to a lower degree: its bending and jerk weights (a surface direction: bending
// only).
constexpr double kRefitWeight = 0.02;
constexpr int kRefinePasses = 20;
// The pattern search runs above this deviation (model units), with steps of this fraction of the
// neighbours' distance.
constexpr double kSearchThreshold = 0.1;
constexpr double kSearchStep = 0.1;
constexpr int kSampledCurvePoints = 200;

struct FitSettings {
    int mode;
    double fairing;
    bool keep_ends;
};

bool SingleSpanKnots(int p, KAM_KnotVector& knots) {
    knots.SetDegree(p);
    knots.SetCount(p + 1);
    return knots.Allocate() && knots.SetUniformKnots(KAM_Interval(0.0, 1.0));
}

KAM_Curve3d_ptr KernelPolyline(const ON_PolylineCurve& polyline) {
    KAM_Polyline3d kernel;
    if (!ConvertONPolylineCurveToPolyline3d(polyline, kernel)) return KAM_Curve3d_ptr();
    KAM_PolylineCurve3d curve;
    if (!curve.SetPoints(kernel.Points())) return KAM_Curve3d_ptr();
    return KAM_Curve3d_ptr(curve.ToNurbsCurve());
}

KAM_Curve3d_ptr KernelNurbs(const ON_NurbsCurve& curve) {
    if (!curve.IsValid()) return KAM_Curve3d_ptr();
    auto kernel = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    if (!ConvertONNurbsCurveToNurbsCurve3d(curve, *kernel)) return KAM_Curve3d_ptr();
    return KAM_Curve3d_ptr(kernel);
}

// One run of the kernel operator; the result into out, which the caller made.
bool Approximate(const KAM_Curve3d_ptr& input, const KAM_KnotVector& knots, const FitSettings& s, ON_NurbsCurve& out) {
    if (!input) return false;
    KAM_Curve3dApproxOperator op;
    op.SetCurve(input);
    op.ParameterMode = s.mode;
    op.FairingWeights[0] = op.FairingWeights[1] = s.fairing;
    op.FairingWeights[2] = 0.0;
    op.AlwaysFit = true;
    op.KeepStartPoint = op.KeepEndPoint = s.keep_ends;
    op.KeepStartTangent = op.KeepEndTangent = false;
    op.KnotVector = knots;
    if (!op.Approximate() || !op.ResultCurve()) return false;
    const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve().Get());
    return result && result->IsValid() && ConvertNurbsCurve3dToONNurbsCurve(*result, out);
}

// By reference: a caller's arguments may be evaluated in any order, and a moved-from holder would be
// null where the same call dereferences it.
ON_NurbsCurve* Finish(bool ok, std::unique_ptr<ON_NurbsCurve>& out) { return ok ? out.release() : nullptr; }

// The maximum deviation of the polyline's vertices from the curve; the unset value when nothing was
// measured.
double MeasureMax(const ON_PolylineCurve& polyline, const ON_NurbsCurve& curve, ON_3dPoint* max_point = nullptr) {
    KAM_CurveDeviation d;
    if (!d.MeasurePointsToCurve(&polyline, &curve) || !d.Valid || !d.SamplePoints || d.MaxIndex < 0)
        return kAnalysisUnsetValue;
    if (max_point) *max_point = d.MaxPoint;
    return d.MaxDeviation;
}

// The host surface as a new kernel surface; null unless it is valid and converts.
KAM_NurbsSurface_ptr KernelSurface(const ON_NurbsSurface& surface) {
    if (!surface.IsValid()) return KAM_NurbsSurface_ptr();
    auto kernel = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface());
    if (!ConvertONNurbsSurfaceToNurbsSurface(surface, *kernel) || !kernel->IsValid()) return KAM_NurbsSurface_ptr();
    return kernel;
}

// A new host surface from a kernel one; null unless it is valid and converts.
ON_NurbsSurface* HostSurface(const KAM_NurbsSurface* kernel) {
    if (!kernel || !kernel->IsValid()) return nullptr;
    auto out = std::make_unique<ON_NurbsSurface>();
    if (!ConvertNurbsSurfaceToONNurbsSurface(*kernel, *out) || !out->IsValid()) return nullptr;
    return out.release();
}

bool Disjoint(const ON_BoundingBox& a, const ON_BoundingBox& b) {
    for (int k = 0; k < 3; ++k)
        if (a.m_min[k] > b.m_max[k] || b.m_min[k] > a.m_max[k]) return true;
    return false;
}

}  // namespace

ON_NurbsCurve* ApproximatePolylineByNurbs(const ON_PolylineCurve* polyline, int p) {
    if (!polyline || p < 1 || p > kMaxFitDegree) return nullptr;
    ON_PolylineCurve copy(*polyline);
    (void)copy.RemoveShortSegments(kFitPointTolerance);  // whether any went does not matter
    KAM_KnotVector knots;
    if (!SingleSpanKnots(p, knots)) return nullptr;
    auto out = std::make_unique<ON_NurbsCurve>(3, false, p + 1, p + 1);
    return Finish(Approximate(KernelPolyline(copy), knots,
                              {KAM_Curve3dApproxOperator::kByArcLength, kPolylineFairing, true}, *out),
                  out);
}

ON_NurbsCurve* FitPolylineOnCurveKnots(const ON_PolylineCurve* polyline, const ON_NurbsCurve* knot_source, double w) {
    if (!polyline || !knot_source || !(w >= 0.0 && w <= 1.0)) return nullptr;
    const KAM_Curve3d_ptr source = KernelNurbs(*knot_source);
    if (!source) return nullptr;
    const KAM_KnotVector knots = KAM_KindCast<KAM_NurbsCurve3d>(source.Get())->Engine().Knots();
    auto out = std::make_unique<ON_NurbsCurve>();
    return Finish(
        Approximate(KernelPolyline(*polyline), knots, {KAM_Curve3dApproxOperator::kByArcLength, w, true}, *out), out);
}

ON_NurbsCurve* SmoothCurve(const ON_NurbsCurve* curve, double w) {
    if (!curve || !(w >= 0.0 && w <= 1.0)) return nullptr;
    const KAM_Curve3d_ptr input = KernelNurbs(*curve);
    if (!input) return nullptr;
    const KAM_KnotVector knots = KAM_KindCast<KAM_NurbsCurve3d>(input.Get())->Engine().Knots();
    auto out = std::make_unique<ON_NurbsCurve>();
    return Finish(Approximate(input, knots, {KAM_Curve3dApproxOperator::kFollowInputParameter, w, false}, *out), out);
}

ON_NurbsCurve* MakeBezierCurve(const ON_NurbsCurve* curve, int p) {
    if (!curve || p < 1 || p > kMaxFitDegree) return nullptr;
    KAM_KnotVector knots;
    if (!SingleSpanKnots(p, knots)) return nullptr;
    auto out = std::make_unique<ON_NurbsCurve>(3, false, p + 1, p + 1);
    return Finish(
        Approximate(KernelNurbs(*curve), knots, {KAM_Curve3dApproxOperator::kByArcLength, kBezierFairing, true}, *out),
        out);
}

bool AlignEndTangentControlPoint(bool start, const ON_3dVector& T, ON_NurbsCurve& C) {
    const int n = C.CVCount();
    if (n < 2) return false;
    const int e = start ? 0 : n - 1, q = start ? 1 : n - 2;
    ON_3dPoint E, Q;
    if (!C.GetCV(e, E) || !C.GetCV(q, Q)) return false;
    const ON_3dPoint moved = E + T * E.DistanceTo(Q);
    if (moved.DistanceTo(Q) <= kFitPointTolerance) return false;
    return C.SetCV(q, moved);
}

double SearchControlPointOffsets(double x, const ON_PolylineCurve& polyline, ON_NurbsCurve& C) {
    if (!(x > kSearchThreshold)) return x;
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        for (int j = 1; j + 1 < C.CVCount(); ++j) {
            ON_3dPoint before, after, start;
            (void)C.GetCV(j - 1, before);  // j - 1, j and j + 1 are inner indices of the net
            (void)C.GetCV(j + 1, after);
            (void)C.GetCV(j, start);
            const double h = kSearchStep * before.DistanceTo(after);
            ON_3dPoint best = start;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b)
                    for (int c = -1; c <= 1; ++c) {
                        const ON_3dPoint trial = start + ON_3dVector(a * h, b * h, c * h);
                        (void)C.SetCV(j, trial);
                        const double d = MeasureMax(polyline, C);
                        if (d < x) {
                            x = d;
                            best = trial;
                        }
                    }
            (void)C.SetCV(j, best);
        }
        if (x <= kSearchThreshold) break;
    }
    return x;
}

void RefinePolylineFit(KAM_PolylineFitRecord& record, double tolerance, const ON_PolylineCurve& polyline,
                       ON_NurbsCurve& C) {
    if (C.CVCount() < 3 || tolerance >= record.MaxDeviation) return;
    ON_NurbsCurve W(C);
    ON_3dVector start_tangent, end_tangent;
    const bool tangents = GetPolylineEndTangents(&polyline, start_tangent, end_tangent);
    for (int pass = 1; pass <= kRefinePasses; ++pass) {
        if (pass == 1 && W.CVCount() == 3) {
            int crossings = 0;
            if (!Disjoint(polyline.BoundingBox(), W.BoundingBox())) {
                std::unique_ptr<ON_PolylineCurve> sampled(SampleCurveToPolyline(&W, kSampledCurvePoints));
                crossings = sampled ? CountPolylineIntersections(&polyline, sampled.get()) : 0;
            }
            if (crossings < 3) {
                ON_3dPoint M, Q1;
                record.MaxDeviation = MeasureMax(polyline, W, &M);
                if (W.GetCV(1, Q1)) (void)W.SetCV(1, M + (M - Q1));  // 1 is the middle of three
            }
        } else if (pass == 2 && tangents && W.CVCount() >= 4) {
            (void)AlignEndTangentControlPoint(true, start_tangent, W);  // an unmoved point is fine
            (void)AlignEndTangentControlPoint(false, end_tangent, W);
        } else {
            for (int j = 1; j + 1 < W.CVCount(); ++j) {
                ON_3dPoint Q;
                double t = 0.0, s = 0.0;
                if (!W.GetCV(j, Q) || !C.GetClosestPoint(Q, &t)) continue;
                const ON_3dPoint P = C.PointAt(t);
                if (!polyline.GetClosestPoint(P, &s)) continue;
                const ON_3dVector D = (polyline.PointAt(s) - P) * 2.0;
                if (std::fabs(D.x) + std::fabs(D.y) + std::fabs(D.z) < kFitPointTolerance) return;
                (void)W.SetCV(j, Q + D);  // j is an inner index
            }
        }
        const double d = MeasureMax(polyline, W);
        if (pass >= 2 && std::fabs(record.MaxDeviation - d) < kFitPointTolerance) return;
        if (d < record.MaxDeviation) {
            record.MaxDeviation = d;
            C = W;
        }
        if (record.MaxDeviation <= tolerance) return;
    }
}

ON_NurbsCurve* RefitCurveWithinTolerance(const ON_PolylineCurve* polyline, double t, int m) {
    if (!polyline || !(t >= 0.0) || m < 1 || m > kMaxFitDegree) return nullptr;
    const int n = polyline->PointCount();
    if (n < 2) return nullptr;
    const ON_Polyline& v = polyline->m_pline;
    ON_3dPoint P0 = v[0], P1 = v[n - 1];
    KAM_PolylineFitRecord record{P0.DistanceTo(P1)};
    int degree = 1;
    ON_3dPoint cvs[4] = {P0, P1, P1, P1};
    if (P0.DistanceTo(P1) < kFitPointTolerance) {
        if (n < 3) return nullptr;
        if (m > 2) {
            const int k = n / 3;
            degree = 3;
            cvs[1] = v[k];
            cvs[2] = v[2 * k];
            cvs[3] = P1;
            record.MaxDeviation = std::numeric_limits<double>::max();
        } else {
            cvs[1] = v[n / 2];
        }
    }
    auto curve = std::make_unique<ON_NurbsCurve>(3, false, degree + 1, degree + 1);
    if (!curve->MakeClampedUniformKnotVector(1.0)) return nullptr;
    for (int i = 0; i <= degree; ++i) (void)curve->SetCV(i, cvs[i]);  // i within the count made
    if (degree == 3) {
        RefinePolylineFit(record, t, *polyline, *curve);
        (void)SearchControlPointOffsets(record.MaxDeviation, *polyline, *curve);  // the curve is what counts
    }
    record.MaxDeviation = MeasureMax(*polyline, *curve);
    while (t < record.MaxDeviation) {
        if (curve->Degree() >= m) break;
        if (!curve->IncreaseDegree(curve->Degree() + 1)) break;
        RefinePolylineFit(record, t, *polyline, *curve);
    }
    return curve.release();
}

ON_NurbsSurface* MakeFourPointSurface(const ON_3dPoint& P00, const ON_3dPoint& P10, const ON_3dPoint& P11,
                                      const ON_3dPoint& P01, int du, int dv) {
    if (du > kMaxFitDegree || dv < 1 || dv > kMaxFitDegree) return nullptr;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    (void)s->SetCV(0, 0, P00);  // the four indices of the 2 x 2 net
    (void)s->SetCV(1, 0, P10);
    (void)s->SetCV(1, 1, P11);
    (void)s->SetCV(0, 1, P01);
    if (!s->MakeClampedUniformKnotVector(0, 1.0) || !s->MakeClampedUniformKnotVector(1, 1.0)) return nullptr;
    if (du > 1) (void)s->IncreaseDegree(0, du);  // validity below decides
    if (dv > 1) (void)s->IncreaseDegree(1, dv);
    return s->IsValid() ? s.release() : nullptr;
}

int MatchCurveDegrees(ON_NurbsCurve& A, ON_NurbsCurve& B, int d) {
    if (!A.IsValid() || !B.IsValid() || d < 1) return 0;
    int changed = 0;
    const ON_3dPoint a0 = A.PointAtStart(), a1 = A.PointAtEnd(), b0 = B.PointAtStart(), b1 = B.PointAtEnd();
    if (a0.DistanceTo(b0) > a0.DistanceTo(b1) && a0.DistanceTo(b1) < a1.DistanceTo(b1) && B.Reverse()) changed |= 2;
    if (A.Degree() < d && A.IncreaseDegree(d)) changed |= 1;
    if (B.Degree() < d && B.IncreaseDegree(d)) changed |= 2;
    auto single = [](const ON_NurbsCurve& c) { return c.CVCount() == c.Degree() + 1; };
    if (A.Degree() == B.Degree() && single(A) && single(B)) return changed;
    if (A.Degree() < B.Degree() && A.IncreaseDegree(B.Degree())) changed |= 1;
    if (B.Degree() < A.Degree() && B.IncreaseDegree(A.Degree())) changed |= 2;
    for (int k = 0; k < 2; ++k) {
        ON_NurbsCurve& c = k == 0 ? A : B;
        if (single(c)) continue;
        std::unique_ptr<ON_NurbsCurve> bezier(MakeBezierCurve(&c, c.Degree()));
        if (!bezier) continue;
        c = *bezier;
        changed |= 1 << k;
    }
    return changed;
}

ON_NurbsCurve* ChangeCurveDegree(const ON_NurbsCurve* curve, int p) {
    if (!curve || p < 1 || p > kMaxFitDegree) return nullptr;
    if (p >= curve->Degree()) {
        auto copy = std::make_unique<ON_NurbsCurve>(*curve);
        if (p > curve->Degree() && !copy->IncreaseDegree(p)) return nullptr;
        return copy.release();
    }
    const KAM_Curve3d_ptr kernel = KernelNurbs(*curve);
    if (!kernel) return nullptr;
    KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(kernel.Get());
    if (!nurbs->Engine().Refit(p, kRefitWeight, kRefitWeight, 0.0)) return nullptr;
    auto out = std::make_unique<ON_NurbsCurve>();
    return Finish(ConvertNurbsCurve3dToONNurbsCurve(*nurbs, *out), out);
}

ON_NurbsSurface* ChangeSurfaceDegree(const ON_NurbsSurface* surface, int du, int dv) {
    if (!surface || du < 1 || du > kMaxFitDegree || dv < 1 || dv > kMaxFitDegree || !surface->IsValid()) return nullptr;
    const int target[2] = {du, dv};
    auto copy = std::make_unique<ON_NurbsSurface>(*surface);
    for (int dir = 0; dir < 2; ++dir)
        if (copy->Degree(dir) < target[dir] && !copy->IncreaseDegree(dir, target[dir])) return nullptr;
    if (copy->Degree(0) == du && copy->Degree(1) == dv) return copy.release();
    const KAM_NurbsSurface_ptr kernel = KernelSurface(*copy);
    copy.reset();
    if (!kernel) return nullptr;
    for (int dir = 0; dir < 2; ++dir)
        if (kernel->Degree(dir) > target[dir] && !kernel->Refit(dir, target[dir], kRefitWeight, 0.0, 0.0))
            return nullptr;
    return HostSurface(kernel.Get());
}

ON_NurbsSurface* SmoothSurface(const ON_NurbsSurface* surface, bool keep_edges, double w) {
    if (!surface || !(w >= 0.0 && w <= 1.0)) return nullptr;
    const KAM_NurbsSurface_ptr kernel = KernelSurface(*surface);
    if (!kernel) return nullptr;
    KAM_SurfaceApproxOperator op;
    op.Surface = KAM_Surface_ptr(kernel.Get());
    for (int k = 0; k < 2; ++k) op.FairingWeights[k] = KAM_WeightPair{w, w};
    op.FairingWeights[2] = KAM_WeightPair{0.0, 0.0};
    op.AlwaysFit = true;
    for (bool& keep : op.KeepEdgePoints) keep = keep_edges;
    for (int dir = 0; dir < 2; ++dir) op.KnotVectors[dir] = kernel->Knots(dir);
    // Without its weights a rational net would come back polynomial.
    if (kernel->IsRational() && !kernel->GetWeights(op.Weights)) return nullptr;
    if (!op.Approximate()) return nullptr;
    const KAM_NurbsSurface_ptr fit(KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface().Get()));
    // The operator's kept edges hold only the corners: the rows next to a neighbour must not move.
    if (keep_edges && (!fit || !CopyEdgeControlRows(kernel, fit, 1, 1, 1, 1))) return nullptr;
    return HostSurface(fit.Get());
}

ON_NurbsCurve* ApproximateBySingleSpan(const ON_NurbsCurve* curve, int d) {
    if (!curve || !curve->IsValid() || d < 1 || d > kMaxFitDegree) return nullptr;
    const KAM_Curve3d_ptr input = KernelNurbs(*curve);
    KAM_KnotVector knots;
    if (!input || !SingleSpanKnots(d, knots)) return nullptr;
    KAM_Curve3dApproxOperator op;
    op.SetCurve(input);
    // A polynomial input keeps its parameter, so that a single span of at most degree d comes back
    // exactly; a rational one would come back rational by knot insertion: it is fitted by arc length.
    op.AlwaysFit = curve->IsRational();
    op.ParameterMode =
        op.AlwaysFit ? KAM_Curve3dApproxOperator::kByArcLength : KAM_Curve3dApproxOperator::kFollowInputParameter;
    op.KeepStartPoint = op.KeepEndPoint = true;
    op.KnotVector = knots;
    if (!op.Approximate() || !op.ResultCurve()) return nullptr;
    const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve().Get());
    auto out = std::make_unique<ON_NurbsCurve>(3, false, d + 1, d + 1);
    if (!result || !result->IsValid() || !ConvertNurbsCurve3dToONNurbsCurve(*result, *out)) return nullptr;
    // A rational input may come back rational from the conversion; the fit itself is polynomial.
    if (out->IsRational() || out->Order() != d + 1 || out->CVCount() != d + 1 || !out->IsValid()) return nullptr;
    return out.release();
}

int MakeCurvePairCompatible(ON_NurbsCurve& A, ON_NurbsCurve& B, int d) {
    if (!A.IsValid() || !B.IsValid() || d < 1) return 0;
    int changed = 0;
    const ON_3dPoint a0 = A.PointAtStart(), a1 = A.PointAtEnd(), b0 = B.PointAtStart(), b1 = B.PointAtEnd();
    const double crossed = a0.DistanceTo(b1);
    if (a0.DistanceTo(b0) > crossed && a1.DistanceTo(b1) > crossed && B.Reverse()) changed |= 2;
    if (A.Degree() < d && A.IncreaseDegree(d)) changed |= 1;
    if (B.Degree() < d && B.IncreaseDegree(d)) changed |= 2;
    auto single = [](const ON_NurbsCurve& c) { return c.CVCount() == c.Degree() + 1; };
    if (A.Degree() == B.Degree() && single(A) && single(B)) return changed;
    if (A.Degree() < B.Degree() && A.IncreaseDegree(B.Degree())) changed |= 1;
    if (B.Degree() < A.Degree() && B.IncreaseDegree(A.Degree())) changed |= 2;
    for (int k = 0; k < 2; ++k) {
        ON_NurbsCurve& c = k == 0 ? A : B;
        if (single(c)) continue;
        const std::unique_ptr<ON_NurbsCurve> span(ApproximateBySingleSpan(&c, c.Degree()));
        if (!span) continue;
        c = *span;
        changed |= 1 << k;
    }
    return changed;
}
