// NURBS surfaces laid onto a target surface, polysurface or mesh; see surface_projection.h.
#include "analysis/geometry/surface_projection.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "analysis/geometry/analysis_values.h"
#include "analysis/geometry/fitting.h"
#include "analysis/geometry/polyline_utilities.h"
#include "analysis/geometry/projections.h"
#include "analysis/geometry/surface_deviation.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/surface_cv_editing.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

double ReadMaximum(const KAM_SurfaceDeviation& d) {
    return d.Valid && d.MaxLine >= 0 && d.MaxLine < d.LineCount ? d.MaxDeviation : kAnalysisUnsetValue;
}

double MeasureToMesh(const ON_NurbsSurface& W, const ON_Mesh* mesh, int lines) {
    KAM_SurfaceDeviation d;
    ON_SimpleArray<ON_PolylineCurve*> iso = d.BuildIsoLineGraphs(&W, lines, lines);
    const bool ok = d.MeasureLinesToGeometry(iso, &W, mesh);
    DeleteArrayObjects(iso);
    return ok ? ReadMaximum(d) : kAnalysisUnsetValue;
}

double MeasureToSurface(const ON_NurbsSurface& W, const ON_Surface* target, int lines) {
    KAM_SurfaceDeviation d;
    ON_SimpleArray<ON_PolylineCurve*> iso = d.BuildIsoLineGraphs(&W, lines, lines);
    const bool ok = d.MeasureLinesToSurfaceAlongVector(iso, &W, target);
    DeleteArrayObjects(iso);
    return ok ? ReadMaximum(d) : kAnalysisUnsetValue;
}

double MeasureToBrep(const ON_NurbsSurface& W, const ON_Brep* brep) {
    KAM_SurfaceDeviation d;
    return d.ComputeSurfaceToBrep(&W, brep) ? ReadMaximum(d) : kAnalysisUnsetValue;
}

bool IsCorner(const ON_NurbsSurface& s, int i, int j) {
    return (i == 0 || i == s.CVCount(0) - 1) && (j == 0 || j == s.CVCount(1) - 1);
}

// The foot and factor of control point (i, j) of W; false when a closest point is not found.
bool FootOf(const ON_NurbsSurface& W, int i, int j, ON_3dPoint& P, ON_3dPoint& F, double& f) {
    if (!W.GetCV(i, j, P) || !P.IsValid()) return false;
    if (IsCorner(W, i, j)) {
        F = P;
        f = 1.0;
        return true;
    }
    double u, v;
    if (!W.GetClosestPoint(P, &u, &v)) return false;
    F = W.PointAt(u, v);
    f = 2.0;
    return F.IsValid();
}

// The nearest of the points to F; false for none.
bool NearestOf(const ON_SimpleArray<ON_3dPoint>& points, const ON_3dPoint& F, ON_3dPoint& out) {
    double best = kLargest;
    for (int k = 0; k < points.Count(); ++k) {
        const double d = F.DistanceTo(points[k]);
        if (points[k].IsValid() && d < best) {
            best = d;
            out = points[k];
        }
    }
    return best < kLargest;
}

using TargetPoint = std::function<bool(const ON_3dPoint& F, int i, int j, ON_3dPoint& G)>;

// The control-point step on W for (i, j).
void MoveControlPoint(ON_NurbsSurface& W, int i, int j, const TargetPoint& target) {
    ON_3dPoint P, F, G;
    double f;
    if (!FootOf(W, i, j, P, F, f) || !target(F, i, j, G)) return;
    (void)W.SetCV(i, j, P + (G - F) * f);
}

struct RefitRule {
    TargetPoint target;
    std::function<double(const ON_NurbsSurface&)> measure;
    double tolerance;
    bool stale_limit;
    bool smooth;
    int only_i = -1, only_j = -1;  // one control point, or all
};

void Refit(double& maximum, ON_NurbsSurface& surface, const RefitRule& rule) {
    ON_NurbsSurface W(surface);
    int stale = 0;
    for (int pass = 0; pass < kRefitPassLimit; ++pass) {
        if (maximum <= rule.tolerance || (rule.stale_limit && stale >= kRefitStalePassLimit)) return;
        if (rule.only_i >= 0) {
            MoveControlPoint(W, rule.only_i, rule.only_j, rule.target);
        } else {
            for (int i = 0; i < W.CVCount(0); ++i)
                for (int j = 0; j < W.CVCount(1); ++j) MoveControlPoint(W, i, j, rule.target);
        }
        if (rule.smooth)
            if (std::unique_ptr<ON_NurbsSurface> smoothed{SmoothSurface(&W, true, 0.01)}) W = *smoothed;
        const double d = rule.measure(W);
        if (std::fabs(maximum - d) < 1e-5) return;
        if (d < maximum) {
            maximum = d;
            surface = W;
        } else {
            ++stale;
        }
    }
}

// Along the given surface's normal at (i, j) onto the mesh, the hit nearest F.
TargetPoint MeshAlongNormal(const ON_Mesh* mesh, const ON_NurbsSurface& given) {
    return [mesh, &given](const ON_3dPoint& F, int i, int j, ON_3dPoint& G) {
        return NearestOf(ProjectPointsToMeshAlongVector(F, false, GetCVNormal(given, i, j), mesh), F, G);
    };
}

bool InNet(const ON_NurbsSurface& s, int i, int j) { return i >= 0 && j >= 0 && i < s.CVCount(0) && j < s.CVCount(1); }

bool ProjectionArguments(const ON_NurbsSurface* S, const ON_3dVector& D, double t, int m) {
    return S && D.IsValid() && t >= 0.0 && m <= kMaxFitDegree;
}

// Steps 4 to 6 of both projections: refit, raise while above tolerance, keep only an improvement.
// start_at_most(best) tells whether the given surface's measure is at most best.
ON_NurbsSurface* RefitProjection(const ON_NurbsSurface& S, std::unique_ptr<ON_NurbsSurface> R,
                                 const std::function<bool(double)>& start_at_most, int m, double t,
                                 const std::function<void(double&, ON_NurbsSurface&)>& fit,
                                 const std::function<double(const ON_NurbsSurface&)>& measure) {
    double best = kLargest;
    fit(best, *R);
    best = measure(*R);
    while (t < best && R->Degree(0) < m && R->Degree(1) < m) {
        if (!R->IncreaseDegree(0, R->Degree(0) + 1) || !R->IncreaseDegree(1, R->Degree(1) + 1)) break;
        fit(best, *R);
        best = measure(*R);
    }
    if (start_at_most(best)) return new ON_NurbsSurface(S);
    return R.release();
}

}  // namespace

void FitSurfaceToGeometry(double& maximum, double tolerance, const ON_Mesh* mesh, ON_NurbsSurface& surface) {
    if (!mesh) return;
    const ON_NurbsSurface given(surface);
    Refit(maximum, surface,
          {MeshAlongNormal(mesh, given),
           [mesh](const ON_NurbsSurface& W) { return MeasureToMesh(W, mesh, kRefitMeasureLines); }, tolerance, true,
           true});
}

void FitSurfaceToBrep(double& maximum, const ON_Brep* brep, ON_NurbsSurface& surface) {
    if (!brep) return;
    const ON_NurbsSurface given(surface);
    auto target = [brep, &given](const ON_3dPoint& F, int i, int j, ON_3dPoint& G) {
        return NearestOf(ProjectPointsToBrepAlongVector(F, false, GetCVNormal(given, i, j), brep), F, G);
    };
    Refit(maximum, surface,
          {target, [brep](const ON_NurbsSurface& W) { return MeasureToBrep(W, brep); }, kRefitTargetDeviation, true,
           true});
}

void FitSurfaceToSurface(double& maximum, double tolerance, const ON_Surface* target, ON_NurbsSurface& surface) {
    if (!target) return;
    auto to_target = [target](const ON_3dPoint& F, int, int, ON_3dPoint& G) {
        double u, v;
        if (!target->GetClosestPoint(F, &u, &v)) return false;
        G = target->PointAt(u, v);
        return G.IsValid();
    };
    Refit(maximum, surface,
          {to_target, [target](const ON_NurbsSurface& W) { return MeasureToSurface(W, target, kRefitMeasureLines); },
           tolerance, false, false});
}

void FitSurfaceControlPointToGeometry(double& maximum, const ON_Mesh* mesh, int i, int j, ON_NurbsSurface& surface) {
    if (!mesh || !InNet(surface, i, j)) return;
    const ON_NurbsSurface given(surface);
    Refit(maximum, surface,
          {MeshAlongNormal(mesh, given),
           [mesh](const ON_NurbsSurface& W) { return MeasureToMesh(W, mesh, kRefitMeasureLines); },
           kRefitTargetDeviation, true, false, i, j});
}

ON_NurbsSurface* ProjectSurfaceToSurfaceAlongVector(const ON_NurbsSurface* S, bool normal_mode, const ON_3dVector& D,
                                                    const ON_Surface* T, int max_degree, double tolerance) {
    if (!ProjectionArguments(S, D, tolerance, max_degree) || !T) return nullptr;
    auto R = std::make_unique<ON_NurbsSurface>(*S);
    // The given surface's measure only decides whether the result improves on it, so it is taken
    // last: the maximum over all iso-lines is at least that over the first, which, when it lies
    // above the result's measure already, decides alone.
    auto start_at_most = [S, T](double best) {
        KAM_SurfaceDeviation initial;
        ON_SimpleArray<ON_PolylineCurve*> iso =
            initial.BuildIsoLineGraphs(S, kProjectionMeasureLines, kProjectionMeasureLines);
        bool decided = false;
        if (iso.Count() > 0) {
            ON_SimpleArray<ON_PolylineCurve*> first;
            first.Append(iso[0]);
            KAM_SurfaceDeviation one;
            const double part =
                one.MeasureLinesToSurfaceAlongVector(first, S, T) ? ReadMaximum(one) : kAnalysisUnsetValue;
            decided = part != kAnalysisUnsetValue && part > best;
        }
        // Undecided: the whole measure, on the lines already built.
        const double c0 = decided || !initial.MeasureLinesToSurfaceAlongVector(iso, S, T) ? kAnalysisUnsetValue
                                                                                          : ReadMaximum(initial);
        DeleteArrayObjects(iso);
        return !decided && c0 <= best;
    };
    for (int i = 0; i < S->CVCount(0); ++i)
        for (int j = 0; j < S->CVCount(1); ++j) {
            ON_3dPoint Q, G;
            if (!S->GetCV(i, j, Q)) continue;
            if (NearestOf(ProjectPointsToSurfaceAlongVector(Q, normal_mode, D, T), Q, G)) {
                (void)R->SetCV(i, j, G);
                continue;
            }
            // Without a projection the control point goes to its own surface point, and stays
            // where it is when that has none.
            double u, v;
            if (S->GetClosestPoint(Q, &u, &v)) {
                const ON_3dPoint F = S->PointAt(u, v);
                if (F.IsValid()) (void)R->SetCV(i, j, F);
            }
        }
    return RefitProjection(
        *S, std::move(R), start_at_most, max_degree, tolerance,
        [tolerance, T](double& best, ON_NurbsSurface& W) { FitSurfaceToSurface(best, tolerance, T, W); },
        [T](const ON_NurbsSurface& W) { return MeasureToSurface(W, T, kProjectionMeasureLines); });
}

ON_NurbsSurface* ProjectSurfaceToMeshAlongVector(const ON_NurbsSurface* S, bool normal_mode, const ON_3dVector& D,
                                                 const ON_Mesh* mesh, int max_degree, double tolerance) {
    if (!ProjectionArguments(S, D, tolerance, max_degree) || !mesh) return nullptr;
    auto R = std::make_unique<ON_NurbsSurface>(*S);
    const double e0 = MeasureToMesh(*S, mesh, kProjectionMeasureLines);
    for (int i = 0; i < S->CVCount(0); ++i)
        for (int j = 0; j < S->CVCount(1); ++j) {
            ON_3dPoint Q, G;
            if (!S->GetCV(i, j, Q)) continue;
            double u, v;
            const ON_3dPoint F = S->GetClosestPoint(Q, &u, &v) ? S->PointAt(u, v) : ON_3dPoint::UnsetPoint;
            if (!F.IsValid()) continue;
            if (!NearestOf(ProjectPointsToMeshAlongVector(F, normal_mode, D, mesh), F, G)) {
                ON_MESH_POINT mp;
                G = mesh->GetClosestPoint(F, &mp) ? mp.m_P : Q;
            }
            (void)R->SetCV(i, j, G);
        }
    return RefitProjection(
        *S, std::move(R), [e0](double best) { return e0 <= best; }, max_degree, tolerance,
        [tolerance, mesh](double& best, ON_NurbsSurface& W) { FitSurfaceToGeometry(best, tolerance, mesh, W); },
        [mesh](const ON_NurbsSurface& W) { return MeasureToMesh(W, mesh, kProjectionMeasureLines); });
}

ON_NurbsSurface* ProjectSurfaceControlPointToMesh(const ON_NurbsSurface* S, int i, int j, const ON_3dVector& D,
                                                  const ON_Mesh* mesh, double tolerance) {
    if (!S || !mesh || !D.IsValid() || !(tolerance >= 0.0) || !InNet(*S, i, j)) return nullptr;
    auto R = std::make_unique<ON_NurbsSurface>(*S);
    const ON_3dPoint F = GetSurfaceCVPoint(*S, i, j);
    if (F.IsValid()) {
        ON_3dPoint G;
        if (!NearestOf(ProjectPointsToMeshAlongVector(F, true, D, mesh), F, G)) {
            ON_MESH_POINT mp;
            G = mesh->GetClosestPoint(F, &mp) ? mp.m_P : ON_3dPoint::UnsetPoint;
        }
        if (G.IsValid()) (void)R->SetCV(i, j, G);
    }
    double best = kLargest;
    FitSurfaceControlPointToGeometry(best, mesh, i, j, *R);
    return R.release();
}
