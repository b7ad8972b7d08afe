#include "analysis/geometry/curve_projection.h"

#include <functional>
#include <memory>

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

// The single-piece fit: the degree rises from p while the fit is off the piece or the target by more
// than t. domain, when given, is set on every fit.
ON_NurbsCurve* FitSinglePiece(const ON_PolylineCurve& piece, int p, int m, double t, const ON_Interval* domain,
                              const std::function<double(const ON_NurbsCurve&)>& target_deviation) {
    auto fit = [&](int degree) {
        ON_NurbsCurve* N = ApproximatePolylineByNurbs(&piece, degree);
        if (N && domain) N->SetDomain((*domain)[0], (*domain)[1]);
        return N;
    };
    auto measure = [&](const ON_NurbsCurve* N, double& e, double& g) {
        e = g = kAnalysisUnsetValue;
        if (!N) return;
        KAM_CurveDeviation to_piece;
        e = MaxOf(to_piece, to_piece.MeasurePointsToCurve(&piece, N));
        g = target_deviation(*N);
    };
    std::unique_ptr<ON_NurbsCurve> N(fit(p));
    double e, g;
    measure(N.get(), e, g);
    while ((t < e || t < g) && p < m) {
        ++p;
        N.reset(fit(p));
        measure(N.get(), e, g);
    }
    return N.release();
}

// Steps 4 to 7 shared by the surface and mesh projections.
ON_SimpleArray<ON_NurbsCurve*> FitPieces(ON_SimpleArray<ON_PolylineCurve*>& pieces, int p, int m, double t,
                                         const ON_Interval* domain,
                                         const std::function<double(const ON_NurbsCurve&)>& target_deviation) {
    ON_SimpleArray<ON_NurbsCurve*> out;
    if (pieces.Count() == 1) {
        if (pieces[0])
            if (ON_NurbsCurve* N = FitSinglePiece(*pieces[0], p, m, t, domain, target_deviation)) out.Append(N);
    } else {
        for (int i = 0; i < pieces.Count(); ++i)
            if (ON_NurbsCurve* N = RefitCurveWithinTolerance(pieces[i], t, m)) out.Append(N);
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
    return FitPieces(pieces, curve->Degree(), max_degree, tolerance, &I, [S](const ON_NurbsCurve& N) {
        KAM_CurveDeviation to_target;
        return MaxOf(to_target, to_target.ComputeCurveToSurface(&N, S, kCurveProjectionCheckSamples));
    });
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
    return FitPieces(pieces, curve->Degree(), max_degree, tolerance, &unit, [M](const ON_NurbsCurve& N) {
        KAM_CurveDeviation to_target;
        return MaxOf(to_target, to_target.ComputeCurveToMesh(&N, M, kCurveProjectionCheckSamples));
    });
}

ON_NurbsCurve* ProjectCurveToBrepAlongVector(const ON_Curve* curve, const ON_3dVector& D, const ON_Brep* B, int degree,
                                             double tolerance) {
    const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(curve);
    if (!nurbs || !ArgumentsUsable(curve, D, degree, tolerance) || !B) return nullptr;
    std::unique_ptr<ON_PolylineCurve> polyline(CurveToPolyline(*nurbs));
    if (!polyline) return nullptr;
    std::unique_ptr<ON_PolylineCurve> projected(ProjectPolylineToBrep(polyline.get(), D, B, tolerance));
    if (!projected) return nullptr;
    ON_NurbsCurve* fit = FitPolylineOnCurveKnots(projected.get(), nurbs, 0.02);
    // The kernel's fit scales the knots to the polyline's parameters; back onto the curve's domain.
    if (fit) (void)fit->SetDomain(nurbs->Domain()[0], nurbs->Domain()[1]);
    return fit;
}
