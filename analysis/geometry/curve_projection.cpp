// Whole curves projected onto a surface, a polysurface or a mesh and refitted; see curve_projection.h.
#include "analysis/geometry/curve_projection.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/geometry/analysis_values.h"
#include "analysis/geometry/common_intervals.h"
#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/curve_deviation_sampling.h"
#include "analysis/geometry/fitting.h"
#include "analysis/geometry/polyline_utilities.h"
#include "analysis/geometry/projections.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The curve's vertices when it is a polyline of at least 3 points, otherwise its samples.
ON_PolylineCurve* CurveToPolyline(const ON_Curve& curve) {
    ON_3dPointArray vertices;
    ON_SimpleArray<double> parameters;
    if (curve.IsPolyline(&vertices, &parameters) >= kVertexSampledPolyline)
        return PolylineOfVertices(vertices, parameters);
    return SampleCurveToPolyline(&curve, kCurveProjectionSamples);
}

double MaxOf(const KAM_CurveDeviation& record, bool measured) {
    return measured && record.Valid ? record.MaxDeviation : kAnalysisUnsetValue;
}

bool ArgumentsUsable(const ON_Curve* curve, const ON_3dVector& D, int max_degree, double tolerance) {
    return curve && D.IsValid() && tolerance >= 0.0 && max_degree >= 1 && max_degree <= kMaxFitDegree;
}

// Projects a polyline into pieces the way the coarse projection did.
using PieceProjector = std::function<ON_SimpleArray<ON_PolylineCurve*>(const ON_PolylineCurve&)>;

// The curve sampled densely enough for both the input's spans and a result of result_spans spans.
ON_PolylineCurve* DenseSamples(const ON_Curve& curve, int result_spans) {
    const int n = std::max({kCurveProjectionDenseSamples, kCurveProjectionSamplesPerSpan * curve.SpanCount(),
                            kCurveProjectionMinSamplesPerSpan * result_spans});
    return SampleCurveToPolyline(&curve, n);
}

// Distance from p to the segments of v, searched forward from segment j (updated to the nearest); the
// samples march along v, so a short window past the best keeps the cost linear.
double MarchingDistance(const ON_Polyline& v, const ON_3dPoint& p, int& j) {
    const int segments = v.Count() - 1;
    if (segments < 1) return v.Count() == 1 ? p.DistanceTo(v[0]) : kAnalysisUnsetValue;
    double best = kAnalysisUnsetValue;
    int best_j = j;
    int since_best = 0;
    for (int k = std::max(0, j - 2); k < segments && since_best < kCurveProjectionMarchWindow; ++k) {
        const ON_3dPoint &a = v[k], &b = v[k + 1];
        const ON_3dVector ab = b - a;
        const double l2 = ab * ab;
        const double s = l2 > 0.0 ? std::clamp(((p - a) * ab) / l2, 0.0, 1.0) : 0.0;
        const double d = p.DistanceTo(a + ab * s);
        if (d < best) {
            best = d;
            best_j = k;
            since_best = 0;
        } else {
            ++since_best;
        }
    }
    j = best_j;
    return best;
}

// The larger of: the farthest exact projected point from N, and the farthest of N's dense samples
// from the projected points' polyline.
double DeviationFromProjection(const ON_NurbsCurve& N, const ON_PolylineCurve& exact) {
    const ON_Polyline& v = exact.m_pline;
    double worst = 0.0;
    for (int i = 0; i < v.Count(); ++i) {
        double t = 0.0;
        if (!N.GetClosestPoint(v[i], &t)) return kAnalysisUnsetValue;
        worst = std::max(worst, v[i].DistanceTo(N.PointAt(t)));
    }
    const int n = std::max(v.Count(), kCurveProjectionSamplesPerSpan * N.SpanCount());
    const ON_Interval d = N.Domain();
    int j = 0;
    for (int i = 0; i <= n; ++i)
        worst = std::max(worst, MarchingDistance(v, N.PointAt(d.ParameterAt(double(i) / n)), j));
    return worst;
}

// A clamped uniform knot source of the given degree and span count on [0, 1].
std::unique_ptr<ON_NurbsCurve> UniformKnotSource(int degree, int spans) {
    auto source = std::make_unique<ON_NurbsCurve>(3, false, degree + 1, degree + spans);
    if (!source->MakeClampedUniformKnotVector(1.0 / spans)) return nullptr;
    for (int i = 0; i < degree + spans; ++i) (void)source->SetCV(i, ON_3dPoint(double(i), 0.0, 0.0));
    return source;
}

// The exact projections of the curve's dense samples, split into pieces like the coarse ones: null
// when they do not pair with the coarse pieces one to one.
struct ExactPieces {
    ON_SimpleArray<ON_PolylineCurve*> pieces;
    ~ExactPieces() { DeleteArrayObjects(pieces); }
};

bool ProjectDensely(const ON_Curve& curve, int result_spans, int coarse_count, const PieceProjector& project,
                    ExactPieces& out) {
    DeleteArrayObjects(out.pieces);
    out.pieces.Empty();
    std::unique_ptr<ON_PolylineCurve> dense(DenseSamples(curve, result_spans));
    if (!dense) return false;
    out.pieces = project(*dense);
    return out.pieces.Count() == coarse_count;
}

// Makes N honest against the exact projection of its piece: kept when within t of it, else refitted
// through the exact points with ever more spans until it is; null when no refit meets t.
ON_NurbsCurve* WithinProjection(ON_NurbsCurve* fitted, const ON_Curve& curve, ExactPieces& exact, int piece,
                                int coarse_count, int p, double t, const ON_Interval& domain,
                                const PieceProjector& project) {
    std::unique_ptr<ON_NurbsCurve> N(fitted);
    if (piece >= exact.pieces.Count() || !exact.pieces[piece]) return nullptr;
    if (N && DeviationFromProjection(*N, *exact.pieces[piece]) <= t) return N.release();
    for (int spans = 2; spans <= kCurveProjectionMaxSpans; spans *= 2) {
        const ON_PolylineCurve* points = exact.pieces[piece];
        if (points->PointCount() < kCurveProjectionMinSamplesPerSpan * spans) {
            if (!ProjectDensely(curve, spans, coarse_count, project, exact) || !exact.pieces[piece]) return nullptr;
            points = exact.pieces[piece];
        }
        const auto source = UniformKnotSource(p, spans);
        if (!source) return nullptr;
        N.reset(FitPolylineOnCurveKnots(points, source.get(), kCurveProjectionRefitFairing));
        if (!N) continue;
        (void)N->SetDomain(domain[0], domain[1]);
        if (DeviationFromProjection(*N, *points) <= t) return N.release();
    }
    return nullptr;
}

// A knot in the middle of every span.
bool SplitEverySpan(ON_NurbsCurve& C) {
    const int spans = C.SpanCount();
    std::vector<double> breaks(static_cast<size_t>(spans) + 1);
    if (spans < 1 || !C.GetSpanVector(breaks.data())) return false;
    for (int i = 0; i < spans; ++i)
        if (!C.InsertKnot(0.5 * (breaks[i] + breaks[i + 1]), 1)) return false;
    return true;
}

// The single-piece fit: the degree rises from p while the fit is off the piece or the target by more
// than t. domain, when given, is set on every fit.
ON_NurbsCurve* FitSinglePiece(const ON_PolylineCurve& piece, int p, int m, double t, const ON_Interval* domain,
                              const std::function<double(const ON_NurbsCurve&)>& target_deviation) {
    auto fit = [&](int degree) {
        ON_NurbsCurve* N = ApproximatePolylineByNurbs(&piece, degree);
        if (N && domain) N->SetDomain((*domain)[0], (*domain)[1]);
        return N;
    };
    // Off the piece or the target by more than t. Both measures are dear (closest points on a curve of
    // high degree, the target's own): the target is measured only when the piece is met, and neither
    // once the degree can rise no more.
    auto off = [&](const ON_NurbsCurve* N) {
        double e = kAnalysisUnsetValue, g = kAnalysisUnsetValue;
        if (N) {
            KAM_CurveDeviation to_piece;
            // Off the piece as soon as one point is: the rest would only raise e.
            e = MaxOf(to_piece, to_piece.MeasurePointsToCurve(&piece, N, t));
        }
        if (t < e) return true;
        if (N) g = target_deviation(*N);
        return t < g;
    };
    std::unique_ptr<ON_NurbsCurve> N(fit(p));
    while (p < m && off(N.get())) {
        ++p;
        N.reset(fit(p));
    }
    return N.release();
}

// The shared fitting of the surface and mesh projections, each fit then held to the exact projection
// of its piece.
ON_SimpleArray<ON_NurbsCurve*> FitPieces(const ON_Curve& curve, ON_SimpleArray<ON_PolylineCurve*>& pieces, int p, int m,
                                         double t, const ON_Interval& single_domain,
                                         const std::function<double(const ON_NurbsCurve&)>& target_deviation,
                                         const PieceProjector& project) {
    ON_SimpleArray<ON_NurbsCurve*> out;
    const int count = pieces.Count();
    const int refit_degree = std::clamp(std::max(p, 3), 1, m);
    // One dense projection for all pieces (made denser only when a refit needs more points).
    ExactPieces exact;
    if (count > 0 && !ProjectDensely(curve, 1, count, project, exact)) {
        DeleteArrayObjects(pieces);
        return out;
    }
    if (count == 1) {
        if (pieces[0])
            if (ON_NurbsCurve* N = FitSinglePiece(*pieces[0], p, m, t, &single_domain, target_deviation))
                if (ON_NurbsCurve* kept =
                        WithinProjection(N, curve, exact, 0, 1, refit_degree, t, single_domain, project))
                    out.Append(kept);
    } else {
        for (int i = 0; i < count; ++i)
            if (ON_NurbsCurve* N = RefitCurveWithinTolerance(pieces[i], t, m)) {
                const ON_Interval unit(N->Domain());
                if (ON_NurbsCurve* kept = WithinProjection(N, curve, exact, i, count, refit_degree, t, unit, project))
                    out.Append(kept);
            }
    }
    DeleteArrayObjects(pieces);
    return out;
}

}  // namespace

ON_SimpleArray<ON_NurbsCurve*> ProjectCurveToSurfaceAlongVector(const ON_Curve* curve, bool join, bool normal_mode,
                                                                const ON_3dVector& D, const ON_Surface* S,
                                                                int max_degree, double tolerance) {
    if (!ArgumentsUsable(curve, D, max_degree, tolerance) || !S) return {};
    ON_Interval I = curve->Domain();
    if (normal_mode && !GetCommonParameterIntervalWithSurface(curve, S, I, 1e-6)) return {};
    std::unique_ptr<ON_Curve> part(ExtractSubCurve(curve, I));
    if (!part) return {};
    std::unique_ptr<ON_PolylineCurve> polyline(CurveToPolyline(*part));
    if (!polyline) return {};
    ON_SimpleArray<ON_PolylineCurve*> pieces =
        ProjectPolylineToSurfaceAlongVector(polyline.get(), join, normal_mode, D, S, tolerance);
    const PieceProjector project = [&](const ON_PolylineCurve& dense) {
        return ProjectPolylineToSurfaceAlongVector(&dense, join, normal_mode, D, S, tolerance);
    };
    return FitPieces(
        *part, pieces, curve->Degree(), max_degree, tolerance, I,
        [S](const ON_NurbsCurve& N) {
            KAM_CurveDeviation to_target;
            return MaxOf(to_target, to_target.ComputeCurveToSurface(&N, S, kCurveProjectionCheckSamples));
        },
        project);
}

ON_SimpleArray<ON_NurbsCurve*> ProjectCurveToMeshAlongVector(const ON_Curve* curve, bool join, bool normal_mode,
                                                             const ON_3dVector& D, const ON_Mesh* M, int max_degree,
                                                             double tolerance) {
    if (!ArgumentsUsable(curve, D, max_degree, tolerance) || !M) return {};
    std::unique_ptr<ON_PolylineCurve> polyline(CurveToPolyline(*curve));
    if (!polyline) return {};
    ON_SimpleArray<ON_PolylineCurve*> pieces =
        ProjectPolylineToMeshAlongVector(polyline.get(), join, normal_mode, D, M, tolerance);
    // The kernel's fit runs on the polyline's parameters; the single span is put back on [0, 1].
    const ON_Interval unit(0.0, 1.0);
    const PieceProjector project = [&](const ON_PolylineCurve& dense) {
        return ProjectPolylineToMeshAlongVector(&dense, join, normal_mode, D, M, tolerance);
    };
    return FitPieces(
        *curve, pieces, curve->Degree(), max_degree, tolerance, unit,
        [M](const ON_NurbsCurve& N) {
            KAM_CurveDeviation to_target;
            return MaxOf(to_target, to_target.ComputeCurveToMesh(&N, M, kCurveProjectionCheckSamples));
        },
        project);
}

ON_NurbsCurve* ProjectCurveToBrepAlongVector(const ON_Curve* curve, const ON_3dVector& D, const ON_Brep* B, int degree,
                                             double tolerance) {
    const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(curve);
    if (!nurbs || !ArgumentsUsable(curve, D, degree, tolerance) || !B) return nullptr;
    std::unique_ptr<ON_PolylineCurve> polyline(CurveToPolyline(*nurbs));
    if (!polyline) return nullptr;
    std::unique_ptr<ON_PolylineCurve> projected(ProjectPolylineToBrep(polyline.get(), D, B, tolerance));
    if (!projected) return nullptr;
    auto fit_on = [&](const ON_PolylineCurve* points, const ON_NurbsCurve& knots, double w) {
        std::unique_ptr<ON_NurbsCurve> fit(FitPolylineOnCurveKnots(points, &knots, w));
        // The kernel's fit scales the knots to the polyline's parameters; back onto the curve's domain.
        if (fit) (void)fit->SetDomain(nurbs->Domain()[0], nurbs->Domain()[1]);
        return fit;
    };
    std::unique_ptr<ON_NurbsCurve> fit = fit_on(projected.get(), *nurbs, kBrepProjectionFairing);
    // Held to the exact projection of dense samples: the faired fit, else an unfaired one through those
    // points on the input's knots, else on its spans split in halves until the fit meets it.
    ON_NurbsCurve knots(*nurbs);
    std::unique_ptr<ON_PolylineCurve> exact;
    for (int round = 0;; ++round) {
        if (!exact || exact->PointCount() < kCurveProjectionMinSamplesPerSpan * knots.SpanCount()) {
            std::unique_ptr<ON_PolylineCurve> dense(DenseSamples(*nurbs, knots.SpanCount()));
            exact.reset(dense ? ProjectPolylineToBrep(dense.get(), D, B, tolerance) : nullptr);
            if (!exact) return nullptr;
        }
        if (fit && DeviationFromProjection(*fit, *exact) <= tolerance) return fit.release();
        if (round > kBrepProjectionRefinements) return nullptr;
        if (round > 0 && !SplitEverySpan(knots)) return nullptr;
        fit = fit_on(exact.get(), knots, kCurveProjectionRefitFairing);
    }
}
